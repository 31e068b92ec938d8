/*
 * Shows the places of the world map, locks those the lead hero may not enter yet and sends the
 * transfer request for the chosen one. Each showing refreshes the places from the attribute table;
 * if a target scene was set beforehand and a command is pending, it also schedules an automatic
 * choice. That choice runs through callbackChoose and callbackTransTo into TransToScene, where a
 * tap ends as well. m_strPendingText carries the command from setVisible to the packet.
 */
#include "ui/screens/activity/GlobalMapLayer.h"

#include <algorithm>

#include "app/AppDelegate.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCNode.h"
#include "net/NetPacket.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/FeatureCells.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace globalmaplayer_detail {

const char kMissingLog[] = "GlobalMapLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char kTransferSoundKey[] = "Sound/ChuanSong";

_AttributeList<GlobalMapAttribute>& Places() {
    return AttributeContent::__LoadAttributeList__<GlobalMapAttribute>("db/GlobalMapAttribute.xml");
}

// The record's position in the table; -1 when it is not (or no longer) there,
// so a delayed choice never reads a record the table dropped.
int PositionOf(const void* record) {
    const auto& records = Places().records;
    // A null record fails the loop condition at once and gives -1. The pointer is only compared,
    // not read, so a stale one can be passed in.
    for (size_t i = 0; record && i < records.size(); ++i)
        if (records[i].get() == record) return static_cast<int>(i);
    return -1;
}

}  // namespace globalmaplayer_detail

const char* const GlobalMapLayer::kLayoutPath = "ui/config/ui_config_global_map_layer.xml";

GlobalMapLayer::GlobalMapLayer() {
    // Places that are never collected stay null, which UpdateData and getUnit's callers test for.
    std::fill(m_pUnits, m_pUnits + kUnitCount, nullptr);
}

GlobalMapLayer::~GlobalMapLayer() {}

GlobalMapLayer* GlobalMapLayer::create() {
    GlobalMapLayer* layer = new GlobalMapLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool GlobalMapLayer::initAfterCreate() {
    for (int i = 0; i < kUnitCount; ++i) {
        GlobalMapUnitCtl* unit =
            dynamic_cast<GlobalMapUnitCtl*>(NodeUtil::getDeepChildByTag(this, kFirstUnitTag + i));
        if (!unit) {
            cocos2d::CCLog(globalmaplayer_detail::kMissingLog, kFirstUnitTag + i);
            // The remaining places stay null even if their tags exist: with 1004 missing, only
            // places 0 to 2 are filled.
            break;
        }
        unit->setUITag(i);
        m_pUnits[i] = unit;
    }
    return true;
}

void GlobalMapLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // Runs before the early returns below, so the locks are brought up to date on a plain showing
    // too.
    UpdateData();
    // Emptied here and not after sending, so a tap on a plain showing sends no text from an
    // earlier command.
    m_strPendingText.Empty();
    // A choice still pending from an earlier showing never transfers as well.
    stopActionByTag(kChooseActionTag);
    if (m_strTargetSceneFile.IsEmpty()) return;

    AppDelegate* app = sharedAppDelegate();
    const kdx_singlebyte::XString pending =
        app ? AppDelegate::getSceneHooks()->takePendingCommand(app->getMainScene())
            : kdx_singlebyte::XString();
    if (pending.IsEmpty()) {
        // Without a command the target is dropped, so later showings do not try it again.
        m_strTargetSceneFile.Empty();
        return;
    }
    m_strPendingText = pending;
    for (const auto& record : globalmaplayer_detail::Places().records) {
        if (!record || MainGameScene::MapNameOf(record->Scene) != m_strTargetSceneFile) continue;
        // The action carries the bare record pointer through the delay, which is why
        // callbackChoose looks it up again. Only the first matching record is chosen.
        cocos2d::CCAction* choose = cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(kChooseDelaySeconds),
            cocos2d::CCCallFuncND::create(this, callfuncND_selector(GlobalMapLayer::callbackChoose),
                                          const_cast<GlobalMapAttribute*>(record.get())),
            nullptr);
        choose->setTag(kChooseActionTag);
        runAction(choose);
        return;
    }
    // No place matches. The pending text is kept, so a place tapped by hand in this showing still
    // forwards the command.
    m_strTargetSceneFile.Empty();
}

unsigned int GlobalMapLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                  cocos2d::CCTouch*) {
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack)) keyBackClicked();
    return event & getTouchFlags();
}

void GlobalMapLayer::UpdateData() {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero) return;
    const _AttributeList<GlobalMapAttribute>& places = globalmaplayer_detail::Places();
    const QMMissionSubject* missions = hero->missionSubject.get();
    for (int i = 0; i < kUnitCount; ++i) {
        GlobalMapUnitCtl* unit = m_pUnits[i];
        const GlobalMapAttribute* record = places.FindAttribute(static_cast<uint32_t>(i + 1));
        if (!unit || !record) continue;
        unit->SetUnit(record);
        unit->setListener(this, callfuncO_selector(GlobalMapLayer::btnUnitCtlCallBack));
        // Without a mission subject, or with Mission 0, this is false and IsUnlocked decides from
        // that and the hero's level.
        const bool missionDone = record->Mission != 0 && missions && missions->IsCompleted(record->Mission);
        unit->SetLocked(!record->IsUnlocked(hero->get_Level(), missionDone));
    }
}

void GlobalMapLayer::btnUnitCtlCallBack(cocos2d::CCObject* control) {
    if (GlobalMapUnitCtl* unit = dynamic_cast<GlobalMapUnitCtl*>(control)) TransToScene(unit->getPlace());
}

void GlobalMapLayer::TransToScene(const GlobalMapAttribute* record) {
    if (!record) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    app->closeTopmostUI();
    NetPacket_IntString request(kTransToScenePacket);
    request.n1 = static_cast<int>(record->ID);
    request.str1 = m_strPendingText;
    app->netSend(request);
    app->PlayConfiguredSound(globalmaplayer_detail::kTransferSoundKey);
}

void GlobalMapLayer::callbackChoose(cocos2d::CCNode*, void* data) {
    // The row position doubles as the place index, while UpdateData fills places by ID, so the
    // animated place is the right one as long as ID i + 1 stands in row i.
    const int position = globalmaplayer_detail::PositionOf(data);
    if (position < 0) return;
    // A record beyond the eight places transfers without the animation.
    GlobalMapUnitCtl* unit = getUnit(position);
    if (!unit) {
        callbackTransTo(nullptr, data);
        return;
    }
    // Also stops an animation still running on this place, whose last step would otherwise send a
    // second transfer.
    unit->stopAllActions();
    unit->runAction(cocos2d::CCSequence::create(
        cocos2d::CCScaleTo::create(kChooseScaleSeconds, kChooseScale), cocos2d::CCScaleTo::create(0.0f, 1.0f),
        cocos2d::CCCallFuncND::create(this, callfuncND_selector(GlobalMapLayer::callbackTransTo), data),
        nullptr));
}

void GlobalMapLayer::callbackTransTo(cocos2d::CCNode*, void* data) {
    // Looked up once more, because the table may have changed while the animation ran.
    if (globalmaplayer_detail::PositionOf(data) < 0) return;
    TransToScene(static_cast<const GlobalMapAttribute*>(data));
}

GlobalMapUnitCtl* GlobalMapLayer::getUnit(int index) const {
    return index >= 0 && index < kUnitCount ? m_pUnits[index] : nullptr;
}

}  // namespace Tessarine
