/*
 * Fills and runs the NPC dialog, a fixed layout with four command buttons that are reused for each
 * NPC. refreshNpcUnit collects the entries an NPC has for the lead hero and passes them one by one
 * to setCommandCondition, which fills the button at m_nextTag and records the effector in
 * m_commands under that button's tag. A press travels back through btnCallback and activeEffector,
 * which look the effector up by the same tag. m_nextTag and m_commands must therefore be reset
 * together before a refill. Showing the dialog subscribes to the hero's level and mission events,
 * which trigger a refill, and plays the entrance. The icon document is static and has to be loaded
 * by create before icons can be looked up.
 */
#include "ui/screens/main/InteractiveLayer.h"

#include <algorithm>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionCamera.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MissionFunctionEffectors.h"
#include "unit/QMPopulaceUnit.h"

namespace Tessarine {

namespace interactivelayer_detail {

// Guide steps the entrance offers, first that shows wins.
const unsigned int c_GuideSteps[] = {6, 30, 44};

// Gives an empty pointer while there is no application object, so callers test the result before
// using it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// A tag that is missing or belongs to a node without label support is skipped silently. Null text
// becomes an empty string, which also clears what the previous NPC left there.
void SetText(cocos2d::CCNode* root, int tag, const char* text) {
    if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(NodeUtil::getDeepChildByTag(root, tag)))
        label->setString(text ? text : "");
}

// Shows the picture at path on the sprite; a missing picture leaves it as it is.
void SetPicture(cocos2d::CCSprite* sprite, const kdx_singlebyte::XString& path) {
    if (!sprite || path.IsEmpty()) return;
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    if (!texture) return;
    sprite->setTexture(texture);
    // setTexture does not change the sprite's rectangle, so it is reset to the full size of the
    // new picture. Otherwise a picture of another size would be cropped or sampled outside its
    // edges.
    sprite->setTextureRect(
        cocos2d::CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

// Accepting a mission and having it underway share one label. A kind without a label gives null,
// which setCommandCondition turns into an empty text.
const char* KindLabel(int classify) {
    switch (classify) {
        case PopulaceEffector_AcceptMission:
        case PopulaceEffector_MissionUnderway:
            return "接任务：";
        case PopulaceEffector_CompleteMission:
            return "交任务：";
        case PopulaceEffector_Shop:
        case PopulaceEffector_TreasureShop:
            return "商  店：";
        case PopulaceEffector_BattleActivity:
        case PopulaceEffector_FixTimeBattleActivity:
            return "活  动：";
        default:
            return nullptr;
    }
}

// Null has two causes: the entry is not a mission entry, or it is one whose record was not found.
// sortMission treats both alike.
const MissionAttribute* EntryMission(const REF<PopulaceFunctionEffector>& entry) {
    const PopulaceFunction_Mission_Effector* mission =
        dynamic_cast<const PopulaceFunction_Mission_Effector*>(entry.get());
    return mission ? mission->m_mission.get() : nullptr;
}

// Keeps a new entry for the mission when its check passes.
template <class Entry>
void Take(InteractiveLayer::EffectorList& list, unsigned int missionId, const stl::shared_ptr<QMHeroUnit>& hero) {
    REF<Entry> entry;
    entry.CreateInstance(missionId);
    // A negative result from CheckInteraction means the hero may not use the entry; zero and above
    // keep it. setCommandCondition applies the same test again when it fills a button.
    if (entry->CheckInteraction(hero) >= 0) list.push_back(REF<PopulaceFunctionEffector>(entry.get()));
}

}  // namespace interactivelayer_detail

using namespace interactivelayer_detail;

const char* const InteractiveLayer::kLayoutPath = "ui/config/ui_config_interactive.xml";
const char* const InteractiveLayer::kIconPath = "ui/config/icon.xml";
kdx_singlebyte::XmlParse InteractiveLayer::m_iconXml;
bool InteractiveLayer::s_iconLoaded = false;

InteractiveLayer::InteractiveLayer() : m_nextTag(kFirstCommandTag), m_positionsRecorded(false) {}

// The event delegates are bound to this object, so they must be removed before it goes away.
InteractiveLayer::~InteractiveLayer() {
    unsubscribe();
}

// The layer is built before the icons are loaded, so a failed icon load has to take the finished
// layer out of the running scene again before null is returned.
InteractiveLayer* InteractiveLayer::create() {
    cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    InteractiveLayer* layer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<InteractiveLayer>(kLayoutPath, running);
    if (!layer) return nullptr;
    if (!s_iconLoaded) {
        if (!LoadXmlFromFile(m_iconXml, kIconPath, true, false)) {
            // Clearing drops whatever a failed load left in the shared document. s_iconLoaded
            // stays false, so the next call tries again.
            m_iconXml.Clear();
            layer->removeFromParentAndCleanup(true);
            return nullptr;
        }
        s_iconLoaded = true;
    }
    return layer;
}

void InteractiveLayer::purgeData() {
    m_iconXml.Clear();
    s_iconLoaded = false;
}

bool InteractiveLayer::initAfterCreate() {
    if (!CommonLayer::initAfterCreate()) return false;
    // Checks tags 9211, 9215, 9219 and 9223. Only the buttons are required here; their icon, kind
    // and caption nodes are checked when a slot is filled.
    for (int tag = kFirstCommandTag; tag <= kLastCommandTag; tag += kCommandTagStep) {
        if (!NodeUtil::getDeepChildByTag(this, tag)) {
            cocos2d::CCLog("InteractiveLayer::initAfterCreate() failed: no command button [%d]", tag);
            return false;
        }
    }
    return true;
}

// ---- entries ----

void InteractiveLayer::setNpcUnit(stl::shared_ptr<QMPopulaceUnit> npc) {
    m_npc = npc;
    refreshNpcUnit();
}

void InteractiveLayer::showNpcHead() {
    const PopulaceAttribute* record = m_npc ? m_npc->GetPopulaceAttribute() : nullptr;
    if (!record) return;
    if (cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(this, kPictureTag))) {
        SetPicture(picture, record->HeadIcon);
        picture->setVisible(true);
    }
    SetText(this, kNameTag, record->Name.c_str());
    SetText(this, kTalkerTag, record->Name.c_str());
}

void InteractiveLayer::refreshNpcUnit() {
    // Both are reset before the early return below, so without an NPC or hero no old command can
    // still be started from a button.
    m_nextTag = kFirstCommandTag;
    m_commands.clear();
    if (!m_npc || !LeadHero()) return;
    showNpcHead();
    if (const PopulaceAttribute* record = m_npc->GetPopulaceAttribute()) SetText(this, kContentTag, record->Talk.c_str());
    EffectorList entries;
    getEffector(m_npc, entries);
    // At most four entries are offered. With three mission entries and two functions, the three
    // missions and the first function are passed on, because getEffector puts missions first.
    const size_t offered = std::min<size_t>(kCommandCount, entries.size());
    for (size_t i = 0; i < offered; ++i) setCommandCondition(entries[i].get());
    // A slot whose button is missing never advances: stop there.
    while (m_nextTag <= kLastCommandTag) {
        const int before = m_nextTag;
        setCommandCondition(nullptr);
        if (m_nextTag == before) break;
    }
}

void InteractiveLayer::getEffector(stl::shared_ptr<QMPopulaceUnit> npc, EffectorList& out) {
    out.clear();
    if (!npc) return;
    getMissionEffector(npc, out);
    if (const PopulaceAttribute* record = npc->GetPopulaceAttribute())
        for (const REF<PopulaceFunctionEffector>& function : record->Effectors)
            if (function) out.push_back(function);
}

// Appends to out without clearing it; getEffector does the clearing for its own callers. Nothing
// is added when the NPC record, the hero or the hero's mission subject is absent.
void InteractiveLayer::getMissionEffector(stl::shared_ptr<QMPopulaceUnit> npc, EffectorList& out) {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const PopulaceAttribute* record = npc ? npc->GetPopulaceAttribute() : nullptr;
    QMMissionSubject* missions = hero ? hero->missionSubject.get() : nullptr;
    if (!record || !missions) return;
    EffectorList handIn, acceptable, underway;
    // A mission the hero does not hold is skipped. A held one becomes a hand-in entry when it is
    // payable, otherwise an in-progress entry.
    for (unsigned int id : record->CompleteMission) {
        stl::shared_ptr<QMMission> held = missions->LookforMission(id);
        if (!held) continue;
        if (missions->IsPayable(held.get()))
            Take<CompleteTaskFunctionEffector>(handIn, id, hero);
        else
            Take<AcceptedTaskFunctionEffector>(underway, id, hero);
    }
    for (unsigned int id : record->AcceptMission) {
        const MissionAttribute* mission =
            AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml").FindAttribute(id);
        if (mission && missions->_CheckAcceptMission(mission, 0))
            Take<AcceptTaskFunctionEffector>(acceptable, id, hero);
    }
    // Each group is sorted on its own and then appended, so a hand-in entry comes before an
    // acceptable one whatever their levels or IDs.
    for (EffectorList* group : {&handIn, &acceptable, &underway}) {
        std::stable_sort(group->begin(), group->end(), &InteractiveLayer::sortMission);
        out.insert(out.end(), group->begin(), group->end());
    }
}

// Must remain a strict ordering for std::stable_sort: two entries without records compare false
// both ways. For example, class 1 at level 30 comes before class 2 at level 5; within one class,
// level 5 comes before level 30, and equal levels fall back to the lower ID.
bool InteractiveLayer::sortMission(const REF<PopulaceFunctionEffector>& a, const REF<PopulaceFunctionEffector>& b) {
    const MissionAttribute* left = EntryMission(a);
    const MissionAttribute* right = EntryMission(b);
    // Entries without a record are never offered; keep them last.
    if (!left || !right) return left != nullptr && right == nullptr;
    if (left->TaskClassify != right->TaskClassify)
        return static_cast<int>(left->TaskClassify) < static_cast<int>(right->TaskClassify);
    if (left->RequireMinLevel != right->RequireMinLevel) return left->RequireMinLevel < right->RequireMinLevel;
    return left->ID < right->ID;
}

// Works on the button at m_nextTag and moves that tag on by four when the slot is used up. Null
// hides the button and uses up the slot, which is how callers blank the remaining buttons. Past
// tag 9223, or when the button is missing, nothing changes.
void InteractiveLayer::setCommandCondition(PopulaceFunctionEffector* effector) {
    const int tag = m_nextTag;
    if (tag > kLastCommandTag) return;
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, tag);
    if (!button) return;
    // Cancels a guide check still waiting from playAction, since the buttons are about to change.
    stopActionByTag(kGuideActionTag);
    if (!effector) {
        button->setVisible(false);
        m_nextTag += kCommandTagStep;
        return;
    }
    // A refused entry hides the button but leaves m_nextTag alone, so the next entry takes the
    // same slot. If the second of three entries is refused at 9215, the third one appears there
    // and no gap is left.
    if (effector->CheckInteraction(LeadHero()) < 0) {
        button->setVisible(false);
        return;
    }
    button->setVisible(true);
    // The map's reference keeps the effector alive for as long as the button offers it.
    m_commands[tag] = effector;
    // For the button at 9215 these are icon 9216, kind 9217 and caption 9218.
    cocos2d::CCSprite* icon = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(this, tag + 1));
    cocos2d::CCNode* kind = NodeUtil::getDeepChildByTag(this, tag + 2);
    cocos2d::CCNode* caption = NodeUtil::getDeepChildByTag(this, tag + 3);
    if (icon) {
        const kdx_singlebyte::XString& name = effector->GetIconName();
        SetPicture(icon, getIcon(name.IsEmpty() ? "Default" : name.c_str()));
        icon->setVisible(true);
    }
    const char* label = KindLabel(effector->GetEffectorClassify());
    SetText(this, tag + 2, label ? __language_translate_utf8(label) : "");
    SetText(this, tag + 3, effector->Title.c_str());
    // The slot counts as taken only when all three parts exist; otherwise the next call works on
    // this button again.
    if (icon && kind && caption) m_nextTag += kCommandTagStep;
}

// Builds a path such as "Default/icon" and looks it up in the shared document, so create must have
// loaded that first.
kdx_singlebyte::XString InteractiveLayer::getIcon(const char* name) {
    if (!name || !name[0]) return kdx_singlebyte::XString();
    kdx_singlebyte::XString key(name);
    key += "/icon";
    return m_iconXml.FindAttribValueEx(key.c_str());
}

// The pointer is borrowed from the map. Hold a REF to it if the dialog may be refilled while it is
// in use.
PopulaceFunctionEffector* InteractiveLayer::getCommandEffector(int tag) const {
    std::map<int, REF<PopulaceFunctionEffector>>::const_iterator found = m_commands.find(tag);
    return found == m_commands.end() ? nullptr : found->second.get();
}

void InteractiveLayer::activeEffector(int tag) {
    std::map<int, REF<PopulaceFunctionEffector>>::const_iterator found = m_commands.find(tag);
    if (found != m_commands.end() && found->second) {
        // The command may rebuild this dialog (and its map) while it runs.
        const REF<PopulaceFunctionEffector> effector = found->second;
        // The NPC is copied for the same reason: a command that switches the dialog to another NPC
        // replaces m_npc during the call.
        const stl::shared_ptr<QMPopulaceUnit> npc = m_npc;
        effector->OnInteraction(LeadHero(), npc);
    }
    // Written whether or not the slot held a command.
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(3, 2, 0);
}

// ---- the mission view ----

void InteractiveLayer::setNpcMission(stl::shared_ptr<QMPopulaceUnit> npc, const PopulaceFunction_Mission_Effector* entry) {
    if (!entry) return;
    // The entry usually lives in the map cleared below.
    const REF<PopulaceFunctionEffector> keep(const_cast<PopulaceFunction_Mission_Effector*>(entry));
    m_npc = npc;
    m_nextTag = kFirstCommandTag;
    m_commands.clear();
    showNpcHead();
    SetText(this, kContentTag, entry->getTalkContent().c_str());
    // The mission view offers a single command, the entry's own m_interactEffector. The loop below
    // hides the other buttons and stops when m_nextTag no longer moves, as it would on a missing
    // button.
    setCommandCondition(entry->m_interactEffector.get());
    while (m_nextTag <= kLastCommandTag) {
        const int before = m_nextTag;
        setCommandCondition(nullptr);
        if (m_nextTag == before) break;
    }
}

// ---- the application's calls ----

void InteractiveLayer::showNpcInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc, bool missionsOnly,
                                          bool closeIfEmpty) {
    InteractiveLayer* dialog = layer ? layer->getInteractiveLayer() : nullptr;
    if (!dialog) return;
    if (!npc) {
        layer->popTopmostUI(dialog, false);
        return;
    }
    // With missionsOnly, an NPC that has no mission entries never fills the dialog. If the dialog
    // is open or closeIfEmpty is set, it is closed and the main mission track opens instead;
    // otherwise nothing happens.
    if (missionsOnly) {
        EffectorList missions;
        getMissionEffector(npc, missions);
        if (missions.empty()) {
            if (dialog->isVisible() || closeIfEmpty) {
                layer->popTopmostUI(dialog, false);
                CLeadInfoLayer::Close(nullptr);
                layer->openLeadLayerForMainMissionTrack(0, 0);
            }
            return;
        }
    }
    dialog->setNpcUnit(npc);
    // A missionsOnly call brings a hidden dialog up to date but does not open it.
    if (missionsOnly && !dialog->isVisible()) return;
    layer->replaceCenterUI(dialog);
}

void InteractiveLayer::showMissionInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc,
                                              const PopulaceFunction_Mission_Effector* entry) {
    InteractiveLayer* dialog = layer ? layer->getInteractiveLayer() : nullptr;
    if (!dialog) return;
    // The content is set before the dialog is brought to the centre, so it does not appear with
    // the previous view.
    dialog->setNpcMission(npc, entry);
    layer->replaceCenterUI(dialog);
}

// ---- buttons, showing and hiding ----

cocos2d::SEL_MenuHandler InteractiveLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler handler = CommonLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnClose") == 0) return menu_selector(InteractiveLayer::btnCloseCallback);
    if (std::strcmp(name, "btnCallback") == 0) return menu_selector(InteractiveLayer::btnCallback);
    return nullptr;
}

// The sender is not used, which lets keyBackClicked pass null.
void InteractiveLayer::btnCloseCallback(cocos2d::CCObject*) {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
    CLeadInfoLayer::Close(nullptr);
}

void InteractiveLayer::keyBackClicked() {
    btnCloseCallback(nullptr);
}

void InteractiveLayer::btnCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    // Accepts only the four button tags. 9215 passes because its distance of 4 from 9211 divides
    // evenly by the step; 9216, an icon, leaves a remainder of 1 and is ignored.
    if (tag < kFirstCommandTag || tag > kLastCommandTag || (tag - kFirstCommandTag) % kCommandTagStep != 0) return;
    // The command can rebuild or close the dialog while its button is still handling the press.
    // The extra reference keeps the sender alive, and autorelease gives it up later rather than
    // inside this call.
    sender->retain();
    activeEffector(tag);
    sender->autorelease();
}

// Hiding stops the pending guide check but keeps the event subscriptions. Those end in the
// destructor or when subscribe finds a different lead hero.
void InteractiveLayer::setVisible(bool visible) {
    if (visible) {
        CommonLayer::setVisible(true);
        subscribe();
        playAction();
        return;
    }
    CommonLayer::setVisible(false);
    stopAllActions();
    CLeadInfoLayer::Hide(nullptr);
}

void InteractiveLayer::subscribe() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // When the lead hero has changed, the delegates are first removed from the old objects. The
    // members keep those objects, because LeadHero would already return the new one.
    if (hero != m_subscribedHero) {
        unsubscribe();
        m_subscribedHero = hero;
        m_subscribedMissions = hero ? hero->missionSubject : stl::shared_ptr<QMMissionSubject>();
    }
    if (m_subscribedHero)
        m_subscribedHero->singleValueEvent +=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &InteractiveLayer::onLevelChanged);
    if (m_subscribedMissions)
        m_subscribedMissions->event +=
            QMMissionSubject::MissionEventT::DelegateType(this, &InteractiveLayer::onMissionChanged);
}

// Dropping the pointers at the end makes a second call do nothing, so subscribe and the destructor
// can both call it without checking.
void InteractiveLayer::unsubscribe() {
    if (m_subscribedHero)
        m_subscribedHero->singleValueEvent -=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &InteractiveLayer::onLevelChanged);
    if (m_subscribedMissions)
        m_subscribedMissions->event -=
            QMMissionSubject::MissionEventT::DelegateType(this, &InteractiveLayer::onMissionChanged);
    m_subscribedHero = stl::shared_ptr<QMHeroUnit>();
    m_subscribedMissions = stl::shared_ptr<QMMissionSubject>();
}

// Does not test visibility, so a matching level event also refills a hidden dialog.
void InteractiveLayer::onLevelChanged(SingleValueClassify kind, int, int last) {
    if (kind == SVC_Level && last == 0) refreshNpcUnit();
}

void InteractiveLayer::onMissionChanged(QMMissionSubject*, MissionEvent, unsigned int, long) {
    // Mission events are ignored while the dialog is hidden or off stage; showNpcInteraction
    // refills it before it is shown again.
    if (isRunning() && isVisible()) refreshNpcUnit();
}

// ---- entrance ----

void InteractiveLayer::playAction() {
    stopAllActions();
    cocos2d::CCNode* buttons[kCommandCount];
    for (int i = 0; i < kCommandCount; ++i) {
        buttons[i] = NodeUtil::getDeepChildByTag(this, kFirstCommandTag + i * kCommandTagStep);
        if (buttons[i]) buttons[i]->stopAllActions();
    }
    // Home positions are taken once, before the first slide moves anything. Reading them on a
    // later run could catch a button in mid-slide, up to 200 to the right, and make that its new
    // home.
    if (!m_positionsRecorded) {
        for (int i = 0; i < kCommandCount; ++i)
            if (buttons[i]) m_commandPositions[i] = buttons[i]->getPosition();
        m_positionsRecorded = true;
    }
    if (cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kFlipInPanelTag)) {
        // The first orbit takes no time and turns the panel to 180 degrees; the second brings it
        // back to 0 in 0.3 seconds. A short vertical squeeze to 0.9 then snaps back to full size.
        panel->stopAllActions();
        panel->runAction(cocos2d::CCSequence::create(
            cocos2d::CCOrbitCamera::create(0.0f, 1.0f, 0.0f, 0.0f, 180.0f, 0.0f, 0.0f),
            cocos2d::CCOrbitCamera::create(0.3f, 1.0f, 0.0f, 180.0f, -180.0f, 0.0f, 0.0f),
            cocos2d::CCScaleTo::create(0.1f, 1.0f, 0.9f), cocos2d::CCScaleTo::create(0.0f, 1.0f), nullptr));
    }
    // The counterpart panel starts visible, turns away during the same 0.3 seconds and is then
    // hidden.
    if (cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kFlipOutPanelTag)) {
        panel->stopAllActions();
        panel->runAction(cocos2d::CCSequence::create(
            cocos2d::CCShow::create(), cocos2d::CCOrbitCamera::create(0.3f, 1.0f, 0.0f, 0.0f, -180.0f, 0.0f, 0.0f),
            cocos2d::CCHide::create(), nullptr));
    }
    float delay = 0.0f;
    // Slots are filled from the first button on, so the number of commands also tells which
    // buttons should slide in.
    const size_t shown = std::min<size_t>(kCommandCount, m_commands.size());
    for (size_t i = 0; i < shown; ++i) {
        cocos2d::CCNode* button = buttons[i];
        if (!button) continue;
        const cocos2d::CCPoint& at = m_commandPositions[i];
        // Each button starts hidden 200 to the right of its home, and the relative move of -200
        // brings it back exactly. CCShow reveals it only when its own delay is over.
        button->setPosition(cocos2d::CCPoint(at.x + kSlideDistance, at.y));
        button->setVisible(false);
        button->runAction(cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(delay), cocos2d::CCShow::create(),
            cocos2d::CCEaseBackInOut::create(
                cocos2d::CCMoveBy::create(kSlideSeconds, cocos2d::CCPoint(-kSlideDistance, 0.0f))),
            nullptr));
        delay += kSlideStagger;
    }
    // With four commands the slides start at 0, 0.06, 0.12 and 0.18 seconds and the last ends at
    // 0.48. The delay has then reached 0.24, so the guide check runs at 0.64, after the buttons
    // have settled. Without commands it runs at 0.4.
    cocos2d::CCAction* guide = cocos2d::CCSequence::createWithTwoActions(
        cocos2d::CCDelayTime::create(delay + kGuideDelay),
        cocos2d::CCCallFunc::create(this, callfunc_selector(InteractiveLayer::callbackAnimeEnd)));
    // The tag lets setCommandCondition stop this one action without touching others on the layer.
    guide->setTag(kGuideActionTag);
    runAction(guide);
}

void InteractiveLayer::callbackAnimeEnd() {
    // Tries steps 6, 30 and 44 in that order and stops at the first one ShowLead accepts, so at
    // most one guide is started per entrance.
    for (unsigned int step : c_GuideSteps)
        if (CLeadInfoLayer::ShowLead(step, this, nullptr)) break;
}

}  // namespace Tessarine
