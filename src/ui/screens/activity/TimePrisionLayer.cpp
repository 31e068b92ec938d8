/*
 * Drives the tower screen, its reusable floor units and its ranking popup as views over the lead
 * hero's timePrisionSubject. Six slots are placed and filled around the next floor, and each
 * refresh reads the subject and the global floor table again. Button presses go to the subject,
 * some through a message box first, and its events come back through OnTimePrisionChanged to
 * redraw the affected parts. The layer must record the slot positions before it first moves them,
 * and must drop its event subscription before it dies. Ranking packets pass through the layer to
 * the popup, which takes them only while visible.
 */
#include "ui/screens/activity/TimePrisionLayer.h"

#include <climits>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCProtocols.h"
#include "net/packets/ActivityPackets.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/CRuleLayer.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace timeprisionlayer_detail {

using kdx_singlebyte::XString;

const char* const kFloorFormat = "%u层";
const char* const kFixedBuffFormat = "%s：+%d%%";
const char* const kRandomBuffFormat = "%s：+%d%%~%d%%";
const char* const kNoBuffText = "无";
const char* const kOwnValueFormat = "%u";
const char* const kEmptyRowText = "--";
const char* const kOneKeyLockedText = "需要挑战到十一层之后才可开启一键挑战";
const char* const kOneKeyUsedText = "今日挑战次数已用尽";
const char* const kOneKeyTitle = "一键挑战";
const char* const kOneKeyFormat = "一键挑战消耗%d元宝， 使用%d元宝可额外开启每层光阴狱的元宝宝箱，是否使用元宝？";
const char* const kWithBoxesText = "使用元宝";
const char* const kWithoutBoxesText = "不用元宝";
const char* const kResetFormat = "要花费%d元宝重置今天的进度吗?";
const char* const kConfirmText = "确 定";
const cocos2d::ccColor3B kGrey = {100, 100, 100};
const unsigned int kLogAttack = 0;
const unsigned int kLogReset = 1;

// The floor rows, empty until the global database is read.
const std::vector<TimePrisionAtt>& Floors() {
    // Static, so the returned reference stays valid. Callers see a size of 0 before loading and
    // need no separate check.
    static const std::vector<TimePrisionAtt> none;
    return theAtt.isGlobalDatabaseLoaded() ? theAtt.timePrisions : none;
}

// Looks the subject up afresh on each call, so a change of lead hero is followed. The result is
// null without an app, a hero or a subject, and callers must test it.
QMTimePrisionSubject* LeadTower() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    return hero ? hero->timePrisionSubject.get() : nullptr;
}

void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), 3, false);
}

// Accepts a null node or one that is not a label and then does nothing, which lets callers pass a
// tag lookup straight in. Null text is shown as empty.
void SetText(cocos2d::CCNode* node, const char* text) {
    if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node))
        label->setString(text ? text : "");
}

XString Unsigned(const char* format, unsigned int value) {
    XString text;
    text.Format(__language_translate_format_utf8(format), value);
    return text;
}

XString Decimal(long long value) {
    XString text;
    text.Format("%lld", value);
    return text;
}

// The shown buffs: life, attack and defence; other kinds show as none.
bool ShownKind(int kind) {
    return kind == BDC_MaxLife || kind == BDC_PhysicDamage || kind == BDC_PhysicDefence;
}

XString Title(int kind) {
    return BattleDataTitle(static_cast<BattleDataClassify>(kind), true, true);
}

// The value is in tenths of a percent and the division drops the remainder: 125 shows as +12%, and
// 9 as +0%.
XString FixedBuff(int kind, int value) {
    if (!ShownKind(kind)) return XString(__language_translate_utf8(kNoBuffText));
    XString text;
    text.Format(__language_translate_format_utf8(kFixedBuffFormat), Title(kind).c_str(), value / 10);
    return text;
}

// Both ends are cut to whole percents like the fixed buff, so 50 and 125 show as +5%~12%.
XString RandomBuff(int kind, int minimum, int maximum) {
    if (!ShownKind(kind)) return XString(__language_translate_utf8(kNoBuffText));
    XString text;
    text.Format(__language_translate_format_utf8(kRandomBuffFormat), Title(kind).c_str(), minimum / 10, maximum / 10);
    return text;
}

// A label in its layout colour, or grey.
void Colour(cocos2d::CCNode* root, int tag, bool keep) {
    CTTFLabel* label = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(root, tag);
    // Units are refilled for other floors, so the layout colour has to be put back explicitly
    // after a label was greyed.
    if (label) label->setColor(keep ? label->layoutColor : kGrey);
}

void SetPicture(cocos2d::CCNode* node, const XString& path) {
    if (node) NodeUtil::createBgImage(node, path.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, -3, false, false);
}

const ItemSetAttribute* FindSet(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemSetAttribute>("db/ItemSetAttribute.xml")
        .FindAttributeByGuid(guid);
}

const ItemAttribute* FindItem(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(guid);
}

void WriteLog(unsigned int kind) {
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(CTimePrisionLayer::kOperationLog, kind, 0);
}

// The floor unit the layout slot holds, or null.
TimePrisionFloorUnit* UnitOf(cocos2d::CCNode* slot) {
    // A cocos2d node that never had a child returns a null array rather than an empty one.
    cocos2d::CCArray* children = slot ? slot->getChildren() : nullptr;
    if (!children) return nullptr;
    for (unsigned int i = 0; i < children->count(); ++i)
        if (TimePrisionFloorUnit* unit = dynamic_cast<TimePrisionFloorUnit*>(children->objectAtIndex(i))) return unit;
    return nullptr;
}

CMenuTTFLabel* Button(cocos2d::CCNode* root, int tag) {
    return NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(root, tag);
}

}  // namespace timeprisionlayer_detail

namespace tpd = timeprisionlayer_detail;

// ---- a floor ----

TimePrisionFloorUnit::TimePrisionFloorUnit() : m_unFloor(0), m_guidAward(), m_bHasAward(false) {}

TimePrisionFloorUnit::~TimePrisionFloorUnit() {}

// Refills a unit in place for another floor, so every label, colour, picture and marker is set
// again rather than assumed fresh. The award icon and the slot scale are reset too. updateFloors
// calls it after stopping the slot's old actions, because the scaling started here runs on that
// same slot.
void TimePrisionFloorUnit::setData(unsigned int floor, bool animated) {
    const std::vector<TimePrisionAtt>& floors = tpd::Floors();
    // Leaves the unit wholly unchanged for a floor outside the table, before any member is
    // written.
    if (floor >= floors.size()) return;
    const QMTimePrisionSubject* tower = tpd::LeadTower();
    m_unFloor = floor;
    const TimePrisionAtt& row = floors[floor];
    const int next = tower ? tower->GetNextFloor() : -1;
    // A negative next floor means none is left, so all floors count as passed. With next at 5,
    // floors up to 4 are passed and 5 is not. Without a tower next is also -1, so the name and
    // fixed buff keep their layout colour.
    const bool passed = next < 0 || static_cast<long long>(floor) < next;
    // Asked of the subject separately from passed, and it governs the random buff and the
    // completion label. Without a tower it is false, so those two turn grey.
    const bool completed = tower && tower->HasFloorComplete(floor);

    tpd::SetText(NodeUtil::getDeepChildByTag(this, kNumberTag), tpd::Decimal(floor).c_str());
    tpd::SetText(NodeUtil::getDeepChildByTag(this, kNameTag), row.name.c_str());
    tpd::SetText(NodeUtil::getDeepChildByTag(this, kFixedBuffTag), tpd::FixedBuff(row.buffKind, row.buffValue).c_str());
    tpd::SetText(NodeUtil::getDeepChildByTag(this, kRandomBuffTag),
                 tpd::RandomBuff(row.randomBuffKind, row.randomBuffMin, row.randomBuffMax).c_str());
    tpd::Colour(this, kNameTag, passed);
    tpd::Colour(this, kFixedBuffTag, passed);
    tpd::Colour(this, kRandomBuffTag, completed);
    tpd::Colour(this, kCompleteTag, completed);
    tpd::SetPicture(NodeUtil::getDeepChildByTag(this, kPictureTag),
                    row.text2.IsEmpty() ? UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(kDefaultPictureImage) : row.text2);

    m_guidAward = _GUID();
    // An all-default GUID in the table row means the floor has no award. The flag is kept even
    // when the icon is hidden, since getAwardGuid depends on it.
    m_bHasAward = row.itemGuid != _GUID();
    if (m_bHasAward) m_guidAward = row.itemGuid;
    cocos2d::CCNode* award = NodeUtil::getDeepChildByTag(this, kAwardTag);
    const ItemSetAttribute* set = m_bHasAward ? tpd::FindSet(m_guidAward) : nullptr;
    // The award shows only for floors still to be won, and only when its item set exists and has
    // an entry to take the icon from.
    const bool showAward = set && !set->Entries.empty() && !passed;
    if (award) award->setVisible(showAward);
    if (showAward && award) {
        if (cocos2d::CCNode* icon = NodeUtil::getDeepChildByTag(award, kAwardIconTag)) {
            // The first entry of the set stands for the whole award. If its item or icon path is
            // missing, layout image 0 is used.
            const ItemAttribute* item = tpd::FindItem(set->Entries.front().GuidItem);
            const kdx_singlebyte::XString path = item && !item->IconPath.IsEmpty()
                                                     ? item->IconPath
                                                     : UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(0);
            tpd::SetPicture(icon, path);
            // The unit is refilled many times, so the old wobble is stopped and the angle zeroed
            // first. Otherwise the endless actions would pile up and the new one could start from
            // a tilted icon.
            icon->stopAllActions();
            icon->setRotation(0.0f);
            // Turns 15 degrees and back in 0.3 seconds each way, so the angle returns to zero
            // after every 0.6 second cycle and does not drift.
            icon->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCSequence::createWithTwoActions(
                cocos2d::CCRotateBy::create(kWobbleSeconds, kWobbleDegrees),
                cocos2d::CCRotateBy::create(kWobbleSeconds, -kWobbleDegrees))));
        }
    }

    // When all floors are done, CurrentFloor gives the last one, so that floor is marked current
    // although it also counts as passed.
    const bool current = tower && floor == CTimePrisionLayer::CurrentFloor(*tower);
    if (cocos2d::CCNode* marker = NodeUtil::getDeepChildByTag(this, kCurrentTag)) marker->setVisible(current);
    // Scales the slot rather than the unit. The 1.0 case matters as well, because it shrinks a
    // slot that held the current floor before.
    if (cocos2d::CCNode* slot = getParent()) {
        const float scale = current ? kCurrentScale : 1.0f;
        if (animated) {
            slot->runAction(cocos2d::CCScaleTo::create(kMoveSeconds, scale));
        } else {
            slot->setScale(scale);
        }
    }
}

// ---- the ranking ----

const char* const CTimePrisionTopListLayer::kLayoutPath = "ui/config/activity/ui_config_time_prision_toplist.xml";

CTimePrisionTopListLayer::CTimePrisionTopListLayer() {}

CTimePrisionTopListLayer::~CTimePrisionTopListLayer() {}

// Builds the 70 rows once with ranks and rewards, which come from the local table. Names start as
// "--" and stay so until updateList brings a packet.
bool CTimePrisionTopListLayer::initAfterCreate() {
    skipNextHideAnimation = false;
    CommonGrid* grid = NodeUtil::getDeepChildOfClassByTag<CommonGrid>(this, kGridTag);
    if (!grid) {
        cocos2d::CCLog("CTimePrisionTopListLayer::initAfterCreate faild : cannot find node by tag[%d]", kGridTag);
        return true;
    }
    const std::vector<int>& rewards = theAtt.timePrisionList;
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    grid->clear();
    for (unsigned int i = 0; i < kRowCount; ++i) {
        cocos2d::CCNode* row = ui->createCommonCtrlByName(kRowTemplate, nullptr);
        // Stops at the first row that cannot be built or added, so the grid has no gaps and
        // updateList can stop at the first missing unit.
        if (!row) break;
        if (!grid->addUnit(row, i, i, false)) break;
        tpd::SetText(NodeUtil::getDeepChildByTag(row, kRankTag), tpd::Decimal(i + 1).c_str());
        tpd::SetText(NodeUtil::getDeepChildByTag(row, kNameTag), tpd::kEmptyRowText);
        // The reward list may be shorter than 70 or hold negative numbers; both show as 0. Rank 1
        // reads rewards[0].
        const int reward = i < rewards.size() && rewards[i] > 0 ? rewards[i] : 0;
        if (IconValueCtl* icon = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(row, kRewardTag))
            icon->setValue(reward);
    }
    grid->placeUnits(true);
    if (cocos2d::CCNode* scroll = NodeUtil::getDeepChildByTag(this, kScrollTag))
        scroll->setContentSize(grid->getContentSize());
    return true;
}

void CTimePrisionTopListLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // Only showing sends the query; hiding returns above. The answer arrives later through
    // CTimePrisionLayer::updateList.
    if (QMTimePrisionSubject* tower = tpd::LeadTower()) tower->QueryTopList();
}

void CTimePrisionTopListLayer::btnCloseCallback(cocos2d::CCObject*) {
    setVisible(false);
}

void CTimePrisionTopListLayer::keyBackClicked() {
    setVisible(false);
}

// Updates the existing rows in place and leaves rank and reward alone. The player's own value
// comes from the subject, not from the packet.
void CTimePrisionTopListLayer::updateList(const NetPacket_TimePrisionTopList& packet) {
    if (const QMTimePrisionSubject* tower = tpd::LeadTower())
        tpd::SetText(NodeUtil::getDeepChildByTag(this, kOwnValueTag),
                     tpd::Unsigned(tpd::kOwnValueFormat, tower->tFloor).c_str());
    if (TimeCountCtl* count = NodeUtil::getDeepChildOfClassByTag<TimeCountCtl>(this, kCountdownTag))
        count->setSecs(packet.secondsToSettle, 1, kCountdownFormat);
    CommonGrid* grid = NodeUtil::getDeepChildOfClassByTag<CommonGrid>(this, kGridTag);
    if (!grid) return;
    // Bounded by both counts, so neither the packet array nor the grid is read past its end if one
    // of them changes size.
    for (unsigned int i = 0; i < kRowCount && i < NetPacket_TimePrisionTopList::c_EntryCount; ++i) {
        cocos2d::CCNode* row = grid->getUnit(i);
        if (!row) break;
        const NetPacket_TimePrisionTopList::Entry& entry = packet.entries[i];
        // A value of 0 marks an empty place: its name and floor go back to "--", which also clears
        // what an earlier packet wrote there.
        const bool ranked = entry.value != 0;
        tpd::SetText(NodeUtil::getDeepChildByTag(row, kNameTag),
                     ranked ? entry.playerName.c_str() : tpd::kEmptyRowText);
        tpd::SetText(NodeUtil::getDeepChildByTag(row, kFloorTag),
                     ranked ? tpd::Decimal(entry.value).c_str() : tpd::kEmptyRowText);
    }
}

// ---- the screen ----

const char* const CTimePrisionLayer::kAffirmResetKey = "Affirm/timeprision/reset";
const char* const CTimePrisionLayer::kLayoutPath = "ui/config/activity/ui_config_time_prision.xml";

CTimePrisionLayer::CTimePrisionLayer() : m_pRuleLayer(nullptr), m_pTopListLayer(nullptr), m_pSlots(), m_tAnchors() {}

// The delegate holds a plain pointer to this layer, and the subject can outlive it. Without the
// unsubscribe, a later event would call into a destroyed object.
CTimePrisionLayer::~CTimePrisionLayer() { unsubscribe(); }

QMTimePrisionSubject* CTimePrisionLayer::tower() const { return tpd::LeadTower(); }

// Works on the remembered subject instead of tower(), because the lead hero may have changed since
// the subscription. The weak pointer covers a subject that died first, and clearing it makes a
// second call do nothing.
void CTimePrisionLayer::unsubscribe() {
    if (const stl::shared_ptr<QMTimePrisionSubject> subscribed = m_wpTower.lock())
        subscribed->event -= QMTimePrisionSubject::TowerEvent::DelegateType(this, &CTimePrisionLayer::OnTimePrisionChanged);
    m_wpTower = stl::weak_ptr<QMTimePrisionSubject>();
}

// Sets up in a fixed order: positions, floor units, first drawing, then the subscription. Seven
// anchors serve six slots: tag 33019 gives anchor 0, and slots 1 to 6 under tags 33020 to 33025
// give anchors 1 to 6.
bool CTimePrisionLayer::initAfterCreate() {
    if (cocos2d::CCNode* anchor = NodeUtil::getDeepChildByTag(this, kAnchorTag)) m_tAnchors[0] = anchor->getPosition();
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    for (unsigned int slot = 1; slot <= kSlotCount; ++slot) {
        cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(this, kAnchorTag + static_cast<int>(slot));
        m_pSlots[slot - 1] = node;
        if (!node) continue;
        // Must be taken before updateFloors runs, since that moves the slots away from their
        // layout positions.
        m_tAnchors[slot] = node->getPosition();
        TimePrisionFloorUnit* unit = ui->createNodeFromCommonCtlName<TimePrisionFloorUnit>(TimePrisionFloorUnit::kTemplate, node);
        if (!unit) continue;
        if (CMenuTTFLabel* award = tpd::Button(unit, TimePrisionFloorUnit::kAwardTag))
            award->setTarget(this, menu_selector(CTimePrisionLayer::onUnitClicked));
    }
    updateFloors(false);
    updateHistoryFloor();
    updateTodayFloor();
    updateBuff();
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    // Drops any earlier subscription first, so that running the setup again cannot make each event
    // arrive twice.
    unsubscribe();
    if (hero && hero->timePrisionSubject) {
        hero->timePrisionSubject->event +=
            QMTimePrisionSubject::TowerEvent::DelegateType(this, &CTimePrisionLayer::OnTimePrisionChanged);
        m_wpTower = hero->timePrisionSubject;
    }
    QMTimePrisionSubject* subject = tower();
    if (CMenuTTFLabel* reset = tpd::Button(this, kResetTag)) reset->setEnabled(subject && !subject->resetUsed);
    if (IconValueCtl* icon = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(this, kValueIconTag))
        icon->setValue(kValueIconAmount);
    return true;
}

void CTimePrisionLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // The popups are children kept between uses, so one left open would otherwise reappear
    // together with the screen.
    if (m_pRuleLayer) m_pRuleLayer->setVisible(false);
    if (m_pTopListLayer) m_pTopListLayer->setVisible(false);
    EnableEnterBt();
}

cocos2d::SEL_MenuHandler CTimePrisionLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    // The base class answers first, so a name it already handles cannot be taken over by the list
    // below.
    if (cocos2d::SEL_MenuHandler inherited = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return inherited;
    if (std::strcmp(name, "btnAttack") == 0) return menu_selector(CTimePrisionLayer::btnAttackCallBack);
    if (std::strcmp(name, "btnRandom") == 0) return menu_selector(CTimePrisionLayer::btnRandomCallBack);
    if (std::strcmp(name, "btnReset") == 0) return menu_selector(CTimePrisionLayer::btnResetCallBack);
    if (std::strcmp(name, "btnRule") == 0) return menu_selector(CTimePrisionLayer::btnRuleCallBack);
    if (std::strcmp(name, "btnTopList") == 0) return menu_selector(CTimePrisionLayer::btnTopListCallBack);
    return nullptr;
}

void CTimePrisionLayer::keyBackClicked() {
    // This screen is closed through the app's UI stack, unlike the ranking popup, which just hides
    // itself.
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

cocos2d::CCNode* CTimePrisionLayer::getSlot(unsigned int slot) const {
    // Slots count from 1, so slot 4 is m_pSlots[3]; 0 and 7 give null.
    return slot >= 1 && slot <= kSlotCount ? m_pSlots[slot - 1] : nullptr;
}

unsigned int CTimePrisionLayer::CurrentFloor(const QMTimePrisionSubject& tower) {
    const int next = tower.GetNextFloor();
    if (next >= 0) return static_cast<unsigned int>(next);
    const size_t count = tpd::Floors().size();
    // With no floor left, the last table index is used: 20 rows give floor 19. The test for an
    // empty table keeps count - 1 from wrapping around.
    return count > 0 ? static_cast<unsigned int>(count - 1) : 0;
}

kdx_singlebyte::XString CTimePrisionLayer::BuffText(const QMTimePrisionSubject& tower) {
    kdx_singlebyte::XString text;
    const int attack = tower.GetBuffValue(BDC_PhysicDamage);
    const int defence = tower.GetBuffValue(BDC_PhysicDefence);
    const int life = tower.GetBuffValue(BDC_MaxLife);
    if (attack != 0) text += tpd::FixedBuff(BDC_PhysicDamage, attack);
    if (defence != 0) text += tpd::FixedBuff(BDC_PhysicDefence, defence);
    if (life != 0) {
        // Life gets its own line only when both other buffs are present; with just one of them it
        // follows on the same line.
        if (attack != 0 && defence != 0) text += "\n";
        text += tpd::FixedBuff(BDC_MaxLife, life);
    }
    if (text.IsEmpty()) text = __language_translate_utf8(tpd::kNoBuffText);
    return text;
}

// Lays out the window so that slot 4 holds the current floor, with three slots before it and two
// after. At rest slot n stands at anchor n - 1. An animated refresh first puts each slot back at
// anchor n, then slides it one place, so the floors seem to move along while the nodes are merely
// refilled.
void CTimePrisionLayer::updateFloors(bool animated) {
    const QMTimePrisionSubject* subject = tower();
    const long long count = static_cast<long long>(tpd::Floors().size());
    const int next = subject ? subject->GetNextFloor() : -1;
    // With next at 5, base is 4 and slots 1 to 6 show floors 2 to 7. With all 20 rows done, base
    // is 18 and slot 4 shows floor 19, the last. The signed 64-bit type lets base go below zero
    // near the start.
    const long long base = next >= 0 ? next - 1 : count - 2;
    for (unsigned int slot = 1; slot <= kSlotCount; ++slot) {
        cocos2d::CCNode* node = m_pSlots[slot - 1];
        if (!node) continue;
        const long long floor = base + slot - 3;
        // Row 0 of the table is never shown. With next at 1, slots 1 to 3 would be floors -2 to 0
        // and are hidden; slots past the table's end are hidden too.
        if (!subject || floor < 1 || floor >= count) {
            node->setVisible(false);
            continue;
        }
        node->setVisible(true);
        // Ends a move or scaling still running from an earlier refresh, which would otherwise
        // fight the new position. It has to come before setData, which may start a new scaling on
        // this node.
        node->stopAllActions();
        if (animated) {
            node->setPosition(m_tAnchors[slot]);
            node->runAction(cocos2d::CCMoveTo::create(TimePrisionFloorUnit::kMoveSeconds, m_tAnchors[slot - 1]));
        } else {
            node->setPosition(m_tAnchors[slot - 1]);
        }
        if (TimePrisionFloorUnit* unit = tpd::UnitOf(node)) unit->setData(static_cast<unsigned int>(floor), animated);
    }
    // The buffs are redrawn with the floors, so events that call updateFloors need no separate
    // call for them.
    updateBuff();
}

void CTimePrisionLayer::updateBuff() {
    const QMTimePrisionSubject* subject = tower();
    cocos2d::CCNode* label = NodeUtil::getDeepChildByTag(this, kBuffTag);
    if (!label) return;
    tpd::SetText(label, subject ? BuffText(*subject).c_str() : __language_translate_utf8(tpd::kNoBuffText));
}

void CTimePrisionLayer::updateHistoryFloor() {
    if (const QMTimePrisionSubject* subject = tower())
        tpd::SetText(NodeUtil::getDeepChildByTag(this, kHistoryTag),
                     tpd::Unsigned(tpd::kFloorFormat, subject->highestFloor).c_str());
}

void CTimePrisionLayer::updateTodayFloor() {
    if (const QMTimePrisionSubject* subject = tower())
        tpd::SetText(NodeUtil::getDeepChildByTag(this, kTodayTag),
                     tpd::Unsigned(tpd::kFloorFormat, subject->todayFloor).c_str());
}

// Redraws only what an event touches. Reset and floor completion slide the window, while the two
// record events change a single label each.
void CTimePrisionLayer::OnTimePrisionChanged(TimePrisionEvent event, int value) {
    switch (event) {
        case TPE_HighestChanged:
            updateHistoryFloor();
            return;
        case TPE_TodayChanged:
            updateTodayFloor();
            return;
        case TPE_Reset:
            updateTodayFloor();
            updateFloors(true);
            // A value of 0 leaves the reset button usable; any other value disables it.
            if (CMenuTTFLabel* reset = tpd::Button(this, kResetTag)) reset->setEnabled(value == 0);
            return;
        case TPE_FloorComplete:
            // Stored in the subject first, because updateTodayFloor reads the number from there
            // and not from the event.
            if (QMTimePrisionSubject* subject = tower()) subject->todayFloor = static_cast<unsigned int>(value);
            updateTodayFloor();
            updateFloors(true);
            return;
        default:
            return;
    }
}

void CTimePrisionLayer::btnAttackCallBack(cocos2d::CCObject*) {
    if (QMTimePrisionSubject* subject = tower()) subject->AttackNextFloor();
    tpd::WriteLog(tpd::kLogAttack);
    CMenuTTFLabel* button = tpd::Button(this, kAttackTag);
    if (!button) return;
    // One press, one request: the battle's start or the time re-enables it.
    button->setEnabled(false);
    // Cancels the timer of an earlier press, which would otherwise unlock the button before the
    // new 10 seconds are over.
    button->stopActionByTag(kAttackActionTag);
    cocos2d::CCAction* unlock = cocos2d::CCSequence::createWithTwoActions(
        cocos2d::CCDelayTime::create(kAttackLockSeconds),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CTimePrisionLayer::EnableEnterBt)));
    // The tag lets EnableEnterBt find and cancel this timer when the button is released early.
    unlock->setTag(kAttackActionTag);
    button->runAction(unlock);
}

void CTimePrisionLayer::btnRandomCallBack(cocos2d::CCObject*) {
    QMTimePrisionSubject* subject = tower();
    if (!subject) return;
    // Needs a record of at least 11: 10 is refused and 11 passes. Testing this first gives the
    // "locked" text, since a record of 10 would also fail the next test and show the "used up"
    // text.
    if (subject->highestFloor <= kOneKeyMinHighest) {
        tpd::Toast(tpd::kOneKeyLockedText);
        return;
    }
    // Today's floor must be more than ten below the record: with a record of 25, today's 14 passes
    // and 15 is refused. The sum is widened to 64 bits so that it cannot wrap.
    if (!(static_cast<unsigned long long>(subject->todayFloor) + kOneKeyFloors < subject->highestFloor)) {
        tpd::Toast(tpd::kOneKeyUsedText);
        return;
    }
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(tpd::kOneKeyFormat), subject->GetAttackRandomFloorGold(),
                subject->GetRandomFloorGoldBox());
    // The first button answers with kResultFirst and the second with kResultSecond; callbackRandom
    // turns these into attacks with and without the gold boxes.
    MessageLayer* box = MessageLayer::create(text.c_str(), MessageLayer::kResultFirst | MessageLayer::kResultSecond,
                                             __language_translate_utf8(tpd::kOneKeyTitle));
    if (!box) return;
    box->setBtnText(1, __language_translate_utf8(tpd::kWithBoxesText));
    box->setBtnText(2, __language_translate_utf8(tpd::kWithoutBoxesText));
    // The back key answers neither button: only a button press spends.
    box->setDefaultCallback(0);
    box->setMessageCallback(this, static_cast<MessageLayer::SEL_MessageCallback>(&CTimePrisionLayer::callbackRandom));
}

// Looks the tower up again, since it may be gone by the time the box is answered. Flags with
// neither button bit start nothing.
void CTimePrisionLayer::callbackRandom(unsigned int flags) {
    QMTimePrisionSubject* subject = tower();
    if (!subject) return;
    if (flags & MessageLayer::kResultFirst) {
        subject->AttackRandomFloor(true);
    } else if (flags & MessageLayer::kResultSecond) {
        subject->AttackRandomFloor(false);
    }
}

void CTimePrisionLayer::btnResetCallBack(cocos2d::CCObject*) {
    if (MessageWithValueLayer::isAffirmed(kAffirmResetKey)) {
        // A remembered confirmation skips the box and acts as if its first button had just been
        // pressed, so both paths end in the same code.
        callbackReset(MessageLayer::kResultFirst);
        return;
    }
    QMTimePrisionSubject* subject = tower();
    if (!subject || !subject->TestReset(false)) return;
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(tpd::kResetFormat), kResetGold);
    // The same constant fills the text and the gold icon, so the two amounts cannot differ.
    MessageWithValueLayer* box =
        MessageWithValueLayer::create(text, ValueIconShow_Gold, static_cast<unsigned int>(kResetGold), nullptr, false);
    if (!box) return;
    box->setBtnText(1, __language_translate_utf8(tpd::kConfirmText));
    box->setMessageCallback(this, static_cast<MessageLayer::SEL_MessageCallback>(&CTimePrisionLayer::callbackReset));
}

void CTimePrisionLayer::callbackReset(unsigned int flags) {
    // Any answer but the first button leaves the progress as it is, and nothing is remembered or
    // logged.
    if (!(flags & MessageLayer::kResultFirst)) return;
    MessageWithValueLayer::rememberAffirmed(flags, kAffirmResetKey);
    if (QMTimePrisionSubject* subject = tower()) subject->Reset();
    tpd::WriteLog(tpd::kLogReset);
}

void CTimePrisionLayer::btnRuleCallBack(cocos2d::CCObject*) {
    // Built on the first press and reused after that. If building fails the pointer stays null, so
    // the next press tries again.
    if (!m_pRuleLayer)
        m_pRuleLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CRuleLayer>(CRuleLayer::kTimePrisonRulePath, this);
    if (m_pRuleLayer) m_pRuleLayer->setVisible(true);
}

void CTimePrisionLayer::btnTopListCallBack(cocos2d::CCObject*) {
    if (!m_pTopListLayer)
        m_pTopListLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CTimePrisionTopListLayer>(
            CTimePrisionTopListLayer::kLayoutPath, this);
    // Showing it asks for the list.
    if (m_pTopListLayer) m_pTopListLayer->setVisible(true);
}

void CTimePrisionLayer::onUnitClicked(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    TimePrisionFloorUnit* unit = nullptr;
    // The sender is the award button inside the unit, so this climbs until it meets the unit or
    // runs out of parents.
    for (; node && !unit; node = node->getParent()) unit = dynamic_cast<TimePrisionFloorUnit*>(node);
    // A floor without an award returns null here, so no dialog is opened.
    if (!unit || !unit->getAwardGuid()) return;
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr) main->openItemSetListDialog(*unit->getAwardGuid());
}

void CTimePrisionLayer::updateList(const NetPacket_TimePrisionTopList& packet) {
    // The list may arrive after the popup was closed, or before it was ever built; it is then
    // dropped, as the next showing asks again.
    if (m_pTopListLayer && m_pTopListLayer->isVisible()) m_pTopListLayer->updateList(packet);
}

// Frees the attack button on return from a battle without waiting out the rest of the 10 seconds.
void CTimePrisionLayer::OnBattleSceneExit() { EnableEnterBt(); }

// The common end of the attack lock, reached from the timer, from showing the screen and from
// leaving a battle. It removes the pending timer too, so calling it twice does no harm.
void CTimePrisionLayer::EnableEnterBt() {
    CMenuTTFLabel* button = tpd::Button(this, kAttackTag);
    if (!button) return;
    button->stopActionByTag(kAttackActionTag);
    button->setEnabled(true);
}

}  // namespace Tessarine
