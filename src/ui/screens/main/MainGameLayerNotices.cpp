// The main game layer's notices: the chat button's shake, the notice button
// and the main buttons lit by the hero's notices, the online-award, seven-day
// and achievement buttons, the main mission track, and the guide walk that
// offers newly opened functions and unfinished guide steps.

#include <cstddef>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/ccTypes.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMOnlineAwardSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CLevelUpInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/mission/CMissionTrackLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/social/CMailBoxLayer.h"
#include "ui/screens/social/ChatLayer.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"

namespace Tessarine {

namespace mainnotices_detail {

using kdx_singlebyte::XString;

// Marks the shake among the chat button's actions, so stopping it leaves other actions alone. It
// may equal a child tag such as kCountdownTag, because actions and child nodes are looked up
// separately.
const int kChatShakeActionTag = 1;
// The handlers look these buttons up again on each call and keep no pointer, so a button that is
// absent just makes the handler return.
const int kOnlineAwardButtonTag = 8003;
const int kAchievementButtonTag = 8008;
// Children of the online-award and achievement buttons.
const int kCountdownTag = 1;
const int kReadyMarkerTag = 2;
// The online award's drop-list icon.
const int kOnlineAwardIconTag = 101;
// Guide steps: a prerequisite of 9999 is never walked to.
const int kNeverWalkedStep = 9999;

// Returns an owning pointer, so a caller that stores it keeps the hero alive while using it. It is
// empty without an app delegate or a lead hero, and callers must check for that.
stl::shared_ptr<QMHeroUnit> leadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Letter case is ignored, so "Ann" and "ANN" count as the same player.
bool sameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Notices whose kind starts with "_" light a main button instead.
bool isMainBtnKind(const XString& kind) {
    return !kind.IsEmpty() && kind.c_str()[0] == '_';
}

// Accepts null, which lets callers test a mission's record without checking it first.
bool isMainLine(const MissionAttribute* record) {
    return record && record->TaskClassify == MissionClassify_Main;
}

}  // namespace mainnotices_detail

// ---- chat ----

void CMainGameLayer::onChatChanged(ChatEvent event, ChatType type, int, const kdx_singlebyte::XString&,
                                   const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString&,
                                   bool, unsigned int, unsigned int, unsigned char) {
    using namespace mainnotices_detail;
    // Only a newly added private message can start the shake. It is dropped when the hero sent it,
    // when the chat window shows the private channel, or when the private window is open on this
    // same sender.
    if (event != ChatEvent_Added || type != ChatType_Private) return;
    if (stl::shared_ptr<QMHeroUnit> hero = leadHero()) {
        // The hero's own words echoed back.
        if (sameName(sender, hero->get_ShowName())) return;
    }
    // The player reads it already.
    if (ChatLayer* chat = getChatLayer())
        if (chat->isVisible() && chat->getChannel() == ChatType_Private) return;
    // A private window open on someone else does not count as reading, so the shake still starts.
    if (ChatPrivateLayer* privateChat = getChatPrivateLayer())
        if (privateChat->isVisible() && sameName(privateChat->getTargetName(), sender)) return;
    if (!chatButton) return;
    // Stored before the shake starts, because stopChatAnimate compares against it. A later message
    // from another player replaces the name.
    chatSender = sender;
    runChatAnimate();
}

void CMainGameLayer::runChatAnimate() {
    using namespace mainnotices_detail;
    chatBlinking = true;
    if (!chatButton) return;
    // Two rounds of four turns at 0.05 seconds take 0.4 seconds, and the one-second pause makes a
    // loop of 1.4 seconds. The angles are absolute and each round ends at 0, so the tilt does not
    // build up over the loops.
    cocos2d::CCArray* steps = cocos2d::CCArray::create();
    for (int round = 0; round < 2; ++round) {
        const float angles[] = {-20.0f, 0.0f, 20.0f, 0.0f};
        for (float angle : angles) steps->addObject(cocos2d::CCRotateTo::create(0.05f, angle));
    }
    steps->addObject(cocos2d::CCDelayTime::create(1.0f));
    cocos2d::CCAction* shake = cocos2d::CCRepeatForever::create(cocos2d::CCSequence::create(steps));
    shake->setTag(kChatShakeActionTag);
    // A second message must not start a second shake that the stop would miss.
    chatButton->stopActionByTag(kChatShakeActionTag);
    chatButton->runAction(shake);
}

// An empty sender stops the shake whoever caused it. A name stops it only if it matches the stored
// sender, so reading one player's messages does not silence another's.
void CMainGameLayer::stopChatAnimate(const kdx_singlebyte::XString& sender) {
    using namespace mainnotices_detail;
    if (!sender.IsEmpty() && !sameName(sender, chatSender)) return;
    chatBlinking = false;
    // With no shake running, the rotation is left untouched.
    if (!chatButton || !chatButton->getActionByTag(kChatShakeActionTag)) return;
    chatButton->stopActionByTag(kChatShakeActionTag);
    // Stopped mid-swing, the button would stay tilted.
    chatButton->setRotation(0.0f);
}

// ---- notices ----

void CMainGameLayer::onTipInfoChanged(TipInfoEvent event, long long id, kdx_singlebyte::XString kind) {
    // The buttons are updated first and in all cases; the mailbox lists matter only while that
    // window is open.
    updateTipInfos(event, id, kind);
    CMailBoxLayer* mailBox = getMailBoxLayer();
    if (!mailBox || !mailBox->isVisible()) return;
    // Adding or deleting changes the lists. A change in content redraws the description, and only
    // if the changed notice is the selected one.
    if (event == TipInfoEvent_Add || event == TipInfoEvent_Del)
        mailBox->updateLists();
    else if (event == TipInfoEvent_Change && id == mailBox->getSelectedMailId())
        mailBox->updateMailDescLayer();
}

void CMainGameLayer::updateTipInfos(TipInfoEvent event, long long id, kdx_singlebyte::XString kind) {
    using namespace mainnotices_detail;
    stl::shared_ptr<QMHeroUnit> hero = leadHero();
    if (!hero || !hero->notices) return;
    const QMTipinfo& notices = *hero->notices;
    // Starts from the button's present state, so a notice that only concerns a main button leaves
    // the notice button as it is.
    bool lit = singleBtnB && singleBtnB->getRunAction();
    switch (event) {
        case TipInfoEvent_Refresh:
            // One notice without the "_" prefix is enough to light the notice button. Those with
            // the prefix each light the main button their kind names.
            for (const auto& entry : notices.entries) {
                if (!entry.second) continue;
                if (isMainBtnKind(entry.second->kind))
                    setMainBtnShowTip(entry.second->kind, true);
                else
                    lit = true;
            }
            break;
        case TipInfoEvent_Add:
            // An id that is not in the list lights nothing.
            if (stl::shared_ptr<QMTipinfoEntry> entry = notices.FindTipinfo(id)) {
                if (isMainBtnKind(kind))
                    setMainBtnShowTip(entry->kind, true);
                else
                    lit = true;
            }
            break;
        case TipInfoEvent_Del:
            // Decides by the kind passed in and does not look the deleted notice up by its id.
            if (isMainBtnKind(kind)) {
                setMainBtnShowTip(kind, false);
            } else {
                if (lit) {
                    // One ordinary notice left keeps the button lit, so the method returns before
                    // the lines below could switch it off. This relies on the deleted notice being
                    // out of entries already; otherwise it would count as remaining.
                    for (const auto& entry : notices.entries)
                        if (entry.second && !isMainBtnKind(entry.second->kind)) return;
                }
                lit = false;
            }
            break;
        default:
            // Other events, such as a change to an existing notice, alter no light.
            return;
    }
    if (!singleBtnB) return;
    // Animation, valid state and enabled state follow the same flag, so a lit button can be
    // pressed and an unlit one cannot.
    singleBtnB->setRunAction(lit);
    singleBtnB->setValid(lit);
    singleBtnB->setEnabled(lit);
}

// ---- online award, seven-day login, achievements and skills ----

void CMainGameLayer::onOnlineAwardChanged(QMOnlineAwardSubject* subject) {
    using namespace mainnotices_detail;
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kOnlineAwardButtonTag);
    if (!button) return;
    // No subject and no further award both hide the button. It comes back on the next call that
    // finds an award.
    if (!subject) {
        button->setVisible(false);
        return;
    }
    const OnlineAwardAttribute* award = subject->get_NextAward();
    if (!award) {
        button->setVisible(false);
        return;
    }
    button->setVisible(true);
    const ItemDropSumListAttribute* dropList =
        AttributeContent::__LoadAttributeList__<ItemDropSumListAttribute>("db/ItemDropSumListAttribute.xml")
            .FindAttributeByGuid(award->itemGuid);
    cocos2d::CCNode* icon = button->getChildByTag(kOnlineAwardIconTag);
    if (icon && dropList && !dropList->Image.IsEmpty())
        NodeUtil::createBgImage(icon, dropList->Image.c_str(), cocos2d::CCRectZero, -2, -3, false, false);
    // A CD of 0 or below means the award can be collected now. With 90 the countdown starts at 90
    // and OnCDTimerOut takes over at its end.
    const bool ready = subject->CD < 1;
    if (TimeCountCtl* countdown = dynamic_cast<TimeCountCtl*>(button->getChildByTag(kCountdownTag))) {
        countdown->setListener(this, static_cast<TimeCountCtl::EndHandler>(&CMainGameLayer::OnCDTimerOut));
        if (ready) {
            countdown->setSecs(0, 0, 0);
            cocos2d::CCNode* text = countdown->getChildByTag(TimeCountCtl::kLabelTag);
            if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(text))
                label->setString(__language_translate_utf8("可领取"));
            countdown->setColor(cocos2d::ccGREEN);
        } else {
            // CD is at least 1 in this branch, so the cast to unsigned cannot wrap.
            countdown->setSecs(static_cast<unsigned int>(subject->CD), 1, 0);
            countdown->setColor(cocos2d::ccWHITE);
        }
    }
    // Set in both cases, so a marker left from the previous award disappears when a new countdown
    // begins.
    if (cocos2d::CCNode* marker = button->getChildByTag(kReadyMarkerTag)) marker->setVisible(ready);
}

// Switches the button to its collectable look without asking the award subject again. Text, colour
// and marker repeat the ready case of onOnlineAwardChanged, so the two must be changed together.
void CMainGameLayer::OnCDTimerOut() {
    using namespace mainnotices_detail;
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kOnlineAwardButtonTag);
    if (!button) return;
    if (TimeCountCtl* countdown = dynamic_cast<TimeCountCtl*>(button->getChildByTag(kCountdownTag))) {
        if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(countdown->getChildByTag(TimeCountCtl::kLabelTag)))
            label->setString(__language_translate_utf8("可领取"));
        countdown->setColor(cocos2d::ccGREEN);
    }
    if (cocos2d::CCNode* marker = button->getChildByTag(kReadyMarkerTag)) marker->setVisible(true);
}

void CMainGameLayer::OnAchievementActive(bool on) {
    using namespace mainnotices_detail;
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kAchievementButtonTag);
    if (!button) return;
    if (cocos2d::CCNode* marker = button->getChildByTag(kReadyMarkerTag)) marker->setVisible(on);
}

void CMainGameLayer::onSkillChanged(SkillEventClassify event, SkillClassify classify, unsigned int, int) {
    // A new ordinary skill points at the skill button.
    if (static_cast<int>(event) == 0 && static_cast<int>(classify) == 0)
        setMainBtnEffect(static_cast<OpenMainBtnClassify>(12), true);
}

// ---- main mission track ----

MainMissionTrackCtl* CMainGameLayer::getMainMissionTrackCtl() {
    return dynamic_cast<MainMissionTrackCtl*>(NodeUtil::getDeepChildByTag(this, kTagMissionTrackCtl));
}

// An accepted main-line mission takes precedence over those merely on offer. False means that the
// control, the hero or the mission subject is absent; true is also returned when no main-line
// mission was found.
bool CMainGameLayer::updateMainMissionTrack() {
    using namespace mainnotices_detail;
    MainMissionTrackCtl* track = getMainMissionTrackCtl();
    stl::shared_ptr<QMHeroUnit> hero = leadHero();
    if (!track || !hero || !hero->missionSubject) return false;
    const QMMissionSubject& missions = *hero->missionSubject;
    for (const stl::shared_ptr<QMMission>& mission : missions.accepted) {
        if (mission && isMainLine(mission->record)) {
            track->setMissionUnit(static_cast<int>(mission->GetID()));
            return true;
        }
    }
    std::vector<const MissionAttribute*> offered;
    missions.LookforAcceptableMission(offered, true);
    // Walks backwards, so the last suitable offer wins. The test reads i before lowering it: three
    // offers visit 2, 1, 0, and an empty list is skipped without the unsigned index wrapping.
    for (std::size_t i = offered.size(); i-- > 0;) {
        const MissionAttribute* record = offered[i];
        // isMainLine comes first because it also rules out a null record before HideOnUI is read.
        if (isMainLine(record) && !record->HideOnUI) {
            track->setMissionUnit(static_cast<int>(record->ID));
            break;
        }
    }
    return true;
}

// Counts accepted missions only, so it can return 0 while the track shows one that is on offer.
// For an accepted mission it picks the same first match as updateMainMissionTrack.
int CMainGameLayer::GetCurMainMissionID() {
    using namespace mainnotices_detail;
    stl::shared_ptr<QMHeroUnit> hero = leadHero();
    if (!hero || !hero->missionSubject) return 0;
    for (const stl::shared_ptr<QMMission>& mission : hero->missionSubject->accepted)
        if (mission && isMainLine(mission->record)) return static_cast<int>(mission->GetID());
    return 0;
}

void CMainGameLayer::onMainMissionTrackClicked(cocos2d::CCNode* control) {
    CLeadInfoLayer::Close(nullptr);
    if (m_pInteractiveLayer) {
        for (const ui_stack_info& entry : uiStack) {
            // With the interactive layer on the stack, the tap only closes the open windows, and
            // another tap is needed to follow the mission. The return directly after closeAllUI
            // matters, as the loop must not go on over a stack that was just emptied.
            if (entry.node != m_pInteractiveLayer) continue;
            m_pInteractiveLayer->setVisible(false);
            closeAllUI();
            return;
        }
    }
    MainMissionTrackCtl* track = dynamic_cast<MainMissionTrackCtl*>(control);
    // A control of another type counts as 0, the same as a track without a mission, and both lead
    // to the hint.
    const int id = track ? track->getMissionAttId() : 0;
    if (id < 1) {
        TipInfoLayer::create(__language_translate_utf8("无主线任务，请做支线或者日常任务升级"), 3, false);
        return;
    }
    if (m_pMissionTrackLayer) m_pMissionTrackLayer->onMissionTrackUnitClicked(static_cast<unsigned int>(id));
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(0, static_cast<unsigned int>(id), 0);
}

void CMainGameLayer::updateMainMissionTrackAnimChanged(float) {
    // The track animates exactly when no guide is visible; a guide that does not exist counts as
    // not visible.
    CLeadInfoLayer* guide = CLeadInfoLayer::Ref(nullptr, false);
    showMainMissionTrackAnimation(!guide || !guide->isVisible());
}

void CMainGameLayer::showMainMissionTrackAnimation(bool on) {
    if (MainMissionTrackCtl* track = getMainMissionTrackCtl()) track->showAnimation(on);
}

// ---- guide ----

void CMainGameLayer::openLeadLayerForMainMissionTrack(int step, int mode) {
    using namespace mainnotices_detail;
    // The checks below are in order of precedence and each one that applies returns, so a single
    // call shows at most one thing: the requested step, the waiting level-up notice, the pending
    // lead, then the table walk.
    if (!isRunning()) return;
    if (step != 0) {
        CLeadInfoLayer::ShowLead(static_cast<unsigned int>(step), this, nullptr);
        return;
    }
    // Set by OnSingleValueChanged when the level rose while this layer was not running.
    if (pendingLevelUpInfo) {
        openLevelUpInfoDialog();
        return;
    }
    // An open level-up dialog holds the guide back, except with mode -2, which goes ahead
    // regardless.
    if (mode != -2 && m_pLevelUpInfoLayer && m_pLevelUpInfoLayer->isVisible()) return;
    AppDelegate* app = sharedAppDelegate();
    CMainGameFuncLayer* overlay =
        app ? AppDelegate::getSceneHooks()->getMainFuncLayer(app->getMainScene()) : nullptr;
    if ((overlay && overlay->isAwardItemLayerShow()) || isFullscreenUIShowed()) return;

    if (pendingLead != 0) {
        // The interactive layer is taken off before the lead appears. The skip flag must be set
        // before the pop, since it concerns the hide that the pop brings about.
        if (m_pInteractiveLayer && m_pInteractiveLayer->isVisible()) {
            static_cast<InteractiveLayer*>(m_pInteractiveLayer)->skipNextHideAnimation = true;
            popTopmostUI(m_pInteractiveLayer, false);
        }
        // The lead stays pending until the total button shows it.
        int classify = pendingLead;
        // pendingLead packs three cases into one number. 2005 gives classify 0 and step 5, 26
        // gives classify 0 and step 1026, and 12 stays classify 12 with the default step 1000.
        int leadStep = 1000;
        if (pendingLead > 1999) {
            classify = 0;
            leadStep = pendingLead - 2000;
        } else if (pendingLead >= 24 && pendingLead <= 31) {
            classify = 0;
            leadStep = pendingLead + 1000;
        }
        CLeadInfoLayer::ShowNewFuncLead(static_cast<OpenMainBtnClassify>(classify),
                                        static_cast<unsigned int>(leadStep), this, nullptr);
        return;
    }

    if (!leadHero()) return;
    // The steps are filled by the table loader's worker until it is done.
    if (!theAtt.isGlobalDatabaseLoaded()) return;
    // A reference into the shared table, taken only after the load check. While the worker is
    // still adding rows, the vector could move its storage under this loop.
    const std::vector<LeadInfoAttribute>& steps = theAtt.leadInfos;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const LeadInfoAttribute& row = steps[index];
        const int prerequisite = row.value9;
        const int hostTag = row.value3;
        const int missionId = row.value7;
        const unsigned int missionState = static_cast<unsigned int>(row.value12);
        if (prerequisite == kNeverWalkedStep) continue;
        // A host tag of 0 fits any layer; otherwise the row must name this one.
        if (hostTag != 0 && hostTag != getTag()) continue;
        // Steps already saved are passed over, so the walk resumes at the first unfinished one.
        if (CLeadInfoLayer::HasSaveLead(static_cast<unsigned int>(row.id))) continue;
        if (missionId != 0 &&
            !CLeadInfoLayer::CheckMissionState(static_cast<unsigned int>(missionId), missionState))
            continue;
        // The prerequisite must have been saved before. A row with id 7 and prerequisite 6 is
        // offered once 6 is saved and 7 is not.
        if (prerequisite != 0 && !CLeadInfoLayer::HasSaveLead(static_cast<unsigned int>(prerequisite)))
            continue;
        CLeadInfoLayer* guide = CLeadInfoLayer::Ref(nullptr, true);
        if (!guide) return;
        // OpenDialog takes the row's position in the table, while the saved-step checks take its
        // id. If it returns false the walk moves on to the next row, and the first success ends
        // it.
        if (guide->OpenDialog(static_cast<int>(index), this, false)) {
            cocos2d::CCLog("lead-------main:index=%d", static_cast<int>(index));
            return;
        }
    }
}

}  // namespace Tessarine
