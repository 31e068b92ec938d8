// The HUD's status area: the player panel, money tints, the level-up, the
// buff grid, the target panel, the talk-to-NPC button and the scene-name
// banner.
#include <algorithm>
#include <vector>

#include "app/AppDelegate.h"
#include "map/SceneWithRole.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCProtocols.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMLoginSevenDay.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/BuffWidgets.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/mission/CMissionTrackLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace maingamelayerhud_detail {

// These tags are looked up below this layer at run time, and a tag that finds nothing is skipped
// without a message. A number changed on one side only therefore shows up as a widget that stops
// updating.
constexpr int kTagHead = 4101;
constexpr int kTagVip = 4102;
constexpr int kTagStaminaBar = 4103;
constexpr int kTagStamina = 4104;
constexpr int kTagLevel = 4105;
constexpr int kTagExpBar = 4106;
constexpr int kTagExp = 4107;
constexpr int kTagMoney = 4108;
constexpr int kTagGold = 4109;
constexpr int kTagName = 4110;
constexpr int kTagCombat = 4111;
constexpr int kTagMoneyValue = 4003;
constexpr int kTagGoldValue = 9101;
constexpr int kTagChargeButton = 4263;
constexpr int kTagFirstChargeButton = 4264;
constexpr int kTagTargetName = 4351;
constexpr int kTagTargetProf = 4352;
constexpr int kTagTargetLevel = 4353;

// Function classify of the charge button.
constexpr int kChargeClassify = 41;
// Money from this amount on is shown in units of ten thousand.
constexpr int kMoneyShortFrom = 100000;
// The first-charge button never opens again once the player has paid.
constexpr unsigned int kNeverOpenLevel = 99999;
// Written into the charge button's levelRule once the first-charge button is gone. It has to stay
// below kChargeTestLevel, which is the level handed to the re-test.
constexpr unsigned int kChargeOpenLevel = 2;
// The level the charge button is re-tested with, above its open level.
constexpr unsigned int kChargeTestLevel = 3;
// State kinds whose value flushBuffGrid words as a percentage. All other kinds pass an empty extra
// text to their cell.
constexpr int kStateMoneyBonus = 201;
constexpr int kStateExpBonus = 200;
// Length of one bar movement. When setExp plays a level-up it chains two of them, so that case
// takes two seconds.
constexpr float kBarSeconds = 1.0f;
constexpr float kSlideSeconds = 0.2f;
constexpr float kTintSeconds = 0.2f;

// The result is null both when the tag is missing and when the node found is not a CCLabelTTF, so
// callers need only one check.
cocos2d::CCLabelTTF* labelOf(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(root, tag));
}

void setLabel(cocos2d::CCNode* root, int tag, const kdx_singlebyte::XString& text) {
    if (cocos2d::CCLabelTTF* label = labelOf(root, tag)) label->setString(text.c_str());
}

// Takes long long so that the argument matches %lld. The int amounts passed by the setters widen
// at the call.
kdx_singlebyte::XString decimal(long long value) {
    kdx_singlebyte::XString text;
    text.Format("%lld", value);
    return text;
}

// Compares pointers only and drops each occurrence without touching the button itself, so the
// caller still decides when the node goes away.
void removeButton(std::vector<MainFuncBtn*>& list, MainFuncBtn* button) {
    list.erase(std::remove(list.begin(), list.end(), button), list.end());
}

}  // namespace maingamelayerhud_detail

// The index is the unit's Profession value, so the order must not change. The entries are also the
// source texts that the target panel sends through the translation lookup.
const char* const CMainGameLayer::c_vProfNames[4] = {"无", "力煞", "武魂", "冥炎"};

// The bound comes from the array size, so 0 to 3 give a name, while -1 or 4 give an empty string.
// The result is never null and can go straight into the translation and format calls.
const char* CMainGameLayer::profName(int profession) {
    if (profession < 0 || profession >= static_cast<int>(sizeof(c_vProfNames) / sizeof(c_vProfNames[0])))
        return "";
    return c_vProfNames[profession];
}

// ---- status setters ----

void CMainGameLayer::setHead(const kdx_singlebyte::XString& image) {
    cocos2d::CCNode* holder = NodeUtil::getDeepChildByTag(this, maingamelayerhud_detail::kTagHead);
    if (!holder) return;
    NodeUtil::createBgImage(holder, image.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, -3, false, false);
}

// The label keeps its layout position and style; only its text is replaced. The same holds for the
// level and combat setters, which turn their number into text first.
void CMainGameLayer::setName(const kdx_singlebyte::XString& name) {
    maingamelayerhud_detail::setLabel(this, maingamelayerhud_detail::kTagName, name);
}

void CMainGameLayer::setLevel(int level) {
    maingamelayerhud_detail::setLabel(this, maingamelayerhud_detail::kTagLevel,
                                      maingamelayerhud_detail::decimal(level));
}

// The label is rewritten for every value, but the button swap is one-way. After the first call
// with a vip above 0 the first-charge button is no longer found, so later calls return before they
// reach the charge button.
void CMainGameLayer::setVip(int vip) {
    using namespace maingamelayerhud_detail;
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("VIP %d"), vip);
    setLabel(this, kTagVip, text);
    if (vip <= 0) return;
    MainFuncBtn* firstCharge =
        dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, kTagFirstChargeButton));
    if (!firstCharge) return;
    // Paid once: the first-charge offer goes for good and the charge button
    // takes its place.
    firstCharge->levelRule = kNeverOpenLevel;
    // Both lists hold raw pointers. They must forget the button before it leaves its parent,
    // because that removal can release the last reference and leave dangling entries behind.
    removeButton(giftBtns, firstCharge);
    removeButton(allBtns, firstCharge);
    firstCharge->removeFromParentAndCleanup(true);
    if (MainFuncBtn* charge =
            dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, kTagChargeButton))) {
        // The new rule is stored before showMainBtn runs, so that call already meets open level 2
        // when it is given test level 3.
        charge->levelRule = kChargeOpenLevel;
        showMainBtn(static_cast<OpenMainBtnClassify>(kChargeClassify), MissionEvent_Progress, 0,
                    kChargeTestLevel);
    }
}

// A zero max leaves bar and text as they were, which also avoids a division by zero. Above the
// maximum only the bar is capped: 130 of 120 gives a full bar and the text "130/120", while 30 of
// 120 moves the bar to 25.
void CMainGameLayer::setStamina(unsigned int current, unsigned int max) {
    using namespace maingamelayerhud_detail;
    if (max == 0) return;
    const float percent =
        current >= max ? 100.0f : static_cast<float>(current) * 100.0f / static_cast<float>(max);
    if (cocos2d::CCProgressTimer* bar =
            dynamic_cast<cocos2d::CCProgressTimer*>(NodeUtil::getDeepChildByTag(this, kTagStaminaBar))) {
        // Without this stop, an update arriving within the second would leave two progress actions
        // setting the same bar to different values on each frame.
        bar->stopAllActions();
        bar->runAction(cocos2d::CCProgressTo::create(kBarSeconds, percent));
    }
    kdx_singlebyte::XString text;
    text.Format("%u/%u", current, max);
    setLabel(this, kTagStamina, text);
}

// Unlike stamina, a current value above max is refused outright, so neither the bar nor the text
// changes. 250 of 1000 gives a bar at 25 and the text "25.00%".
void CMainGameLayer::setExp(unsigned int current, unsigned int max) {
    using namespace maingamelayerhud_detail;
    if (max == 0 || current > max) return;
    const float percent = static_cast<float>(current) * 100.0f / static_cast<float>(max);
    if (cocos2d::CCProgressTimer* bar =
            dynamic_cast<cocos2d::CCProgressTimer*>(NodeUtil::getDeepChildByTag(this, kTagExpBar))) {
        bar->stopAllActions();
        // The comparison uses the percentage the bar has reached on screen, even if the last
        // movement was cut short. The 0.01 margin keeps float rounding from looking like a drop.
        // With the bar at 80 and a new value of 25 it runs 80 to 100, then 0 to 25; with a new
        // value of 90 it runs there directly.
        if (bar->getPercentage() > percent + 0.01f) {
            // Fewer points than shown: a level went by, so the bar fills up first.
            bar->runAction(cocos2d::CCSequence::create(
                cocos2d::CCProgressTo::create(kBarSeconds, 100.0f),
                cocos2d::CCProgressFromTo::create(kBarSeconds, 0.0f, percent), nullptr));
        } else {
            bar->runAction(cocos2d::CCProgressTo::create(kBarSeconds, percent));
        }
    }
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("%.2f%%"), static_cast<double>(percent));
    setLabel(this, kTagExp, text);
}

// Two separate readouts are fed, and either may be absent: the icon widget gets the exact amount,
// the label the short form. 99999 is written in full, 100000 becomes 10万, and 123456 becomes 12万
// because the integer division drops the rest.
void CMainGameLayer::setMoney(int money) {
    using namespace maingamelayerhud_detail;
    if (IconValueCtl* widget = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kTagMoneyValue)))
        widget->setValue(money);
    kdx_singlebyte::XString text;
    if (money < kMoneyShortFrom)
        text.Format("%d", money);
    else
        text.Format(__language_translate_format_utf8("%d万"), money / 10000);
    setLabel(this, kTagMoney, text);
}

// Gold has no short form, so the label and the icon widget carry the same full number.
void CMainGameLayer::setGold(int gold) {
    using namespace maingamelayerhud_detail;
    if (IconValueCtl* widget = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kTagGoldValue)))
        widget->setValue(gold);
    setLabel(this, kTagGold, decimal(gold));
}

void CMainGameLayer::setCombat(int value) {
    maingamelayerhud_detail::setLabel(this, maingamelayerhud_detail::kTagCombat,
                                      maingamelayerhud_detail::decimal(value));
}

// ---- hero events ----

void CMainGameLayer::OnMoneyChanged(MoneyClassify kind, int value, int change) {
    using namespace maingamelayerhud_detail;
    // Remembers which label was just rewritten, so the blink below lands on the currency that
    // changed. Kinds other than gold and copper return before that.
    int tag = 0;
    if (kind == MoneyClassify_Gold) {
        setGold(value);
        tag = kTagGold;
    } else if (kind == MoneyClassify_Copper) {
        setMoney(value);
        tag = kTagMoney;
    } else {
        return;
    }
    // Gains and zero changes update the number without a blink.
    if (change >= 0) return;
    // Six tints of 0.2 seconds take 1.2 seconds in total. The last one, 255,192,0, is the colour
    // the label keeps afterwards, so it has to be its resting colour.
    cocos2d::CCNode* label = NodeUtil::getDeepChildByTag(this, tag);
    if (!label) return;
    // A spend blinks the amount through green, red and gold twice.
    label->runAction(cocos2d::CCSequence::create(cocos2d::CCTintTo::create(kTintSeconds, 10, 255, 10),
                                                 cocos2d::CCTintTo::create(kTintSeconds, 255, 10, 10),
                                                 cocos2d::CCTintTo::create(kTintSeconds, 255, 192, 0),
                                                 cocos2d::CCTintTo::create(kTintSeconds, 10, 255, 10),
                                                 cocos2d::CCTintTo::create(kTintSeconds, 255, 10, 10),
                                                 cocos2d::CCTintTo::create(kTintSeconds, 255, 192, 0),
                                                 nullptr));
}

void CMainGameLayer::OnSingleValueChanged(SingleValueClassify kind, int value, int who) {
    // Other value kinds, and level changes with a nonzero who, end here. For the rest the order is
    // level-up notice, main buttons, seven-day login.
    if (kind != SVC_Level || who != 0) return;
    // Off the running scene the notice waits for the next mission-track guide.
    if (isRunning())
        openLevelUpInfoDialog();
    else
        pendingLevelUpInfo = true;
    // A negative level becomes 0 first. Cast directly, -1 would turn into 4294967295 and reach the
    // button checks as an enormous level.
    const unsigned int level = value < 0 ? 0u : static_cast<unsigned int>(value);
    // Classifies start at 1 and the last one is included. Each is offered the new level, and
    // showMainBtn decides what happens to its button.
    for (int i = 1; i <= kLastFuncClassify; ++i)
        showMainBtn(static_cast<OpenMainBtnClassify>(i), MissionEvent_Dropped, 0, level);
    // Once per run (shared with the main scene's entry), the seven-day login
    // dialog when today's gift waits.
    AppDelegate* app = sharedAppDelegate();
    // Holding the shared pointer in a local keeps the hero alive through the login check. Without
    // an app delegate it is simply empty.
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    // The flag is tested first and set before the dialog opens, so another level-up during the
    // same run cannot open it again.
    if (!MainGameScene::s_bSevenLoginShown && hero && hero->loginSevenDay && hero->loginSevenDay->isGetReward()) {
        MainGameScene::s_bSevenLoginShown = true;
        openSevenLogin();
    }
}

// The name is read afresh from the lead hero, because the event brings only its kind and an unused
// number.
void CMainGameLayer::OnPlayerChanged(PlayerEvent event, int) {
    if (event != PlayerEvent_NameChanged) return;
    AppDelegate* app = sharedAppDelegate();
    if (app && app->getLeadHero()) setName(app->getLeadHero()->get_ShowName());
}

// The arguments are not needed: whichever state changed, the grid is matched again against the
// subject's complete list.
void CMainGameLayer::onHeroStateChanged(PassiveSkillState, int, int, int) {
    flushBuffGrid();
}

// ---- buff grid ----

void CMainGameLayer::flushBuffGrid() {
    using namespace maingamelayerhud_detail;
    // Cells are matched to states by position, so cell 0 shows the first state. Existing cells are
    // reused, missing ones are created and surplus ones are dropped. Going from five states to
    // three rewrites cells 0 to 2, removes 4 and then 3, and lays the grid out once.
    CommonGrid* grid = dynamic_cast<CommonGrid*>(buffGrid);
    AppDelegate* app = sharedAppDelegate();
    if (!grid || !app || !app->getLeadHero()) return;
    stl::shared_ptr<QMHeroStateSubject> states =
        app->getLeadHero()->QuerySubject<QMHeroStateSubject>("HeroState");
    if (!states) return;
    // Records only cells added or removed. New data in an existing cell does not move it, so it
    // needs no new layout.
    bool changed = false;
    unsigned int shown = 0;
    for (const HeroStateField& state : states->states) {
        BuffUnitCtl* unit = dynamic_cast<BuffUnitCtl*>(grid->getUnit(shown));
        if (!unit) {
            unit = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<BuffUnitCtl>("common_buff_unit",
                                                                                        nullptr);
            // A cell that cannot be created or added ends the filling. shown then holds the number
            // of cells handled so far, and the trimming below works with that number.
            if (!unit || !grid->addUnit(unit, shown, 0, false)) break;
            changed = true;
        }
        kdx_singlebyte::XString text;
        // The value counts tenths of a percent, so 125 is shown as +12.5%.
        const double bonus = static_cast<double>(state.value) * 0.1;
        if (static_cast<int>(state.kind) == kStateMoneyBonus)
            text.Format(__language_translate_format_utf8("活动期间，额外获得铜币+%.1f%%"), bonus);
        else if (static_cast<int>(state.kind) == kStateExpBonus)
            text.Format(__language_translate_format_utf8("活动期间，额外获得经验+%.1f%%"), bonus);
        const BuffStateShowMap::const_iterator row =
            theAtt.buffStateShows.find(static_cast<uint32_t>(state.kind));
        // A negative count is passed on as 0, since the plain cast to unsigned would make it a
        // huge number.
        if (row != theAtt.buffStateShows.end())
            unit->SetData(row->second.text3, state.count < 0 ? 0u : static_cast<unsigned int>(state.count),
                          state.endTime, text);
        ++shown;
    }
    // Removing from the end keeps the indexes of the remaining cells valid. The count is read
    // again on each pass because removeUnit shrinks it.
    while (grid->getUnitCount() > shown) {
        grid->removeUnit(grid->getUnitCount() - 1);
        changed = true;
    }
    // The layout runs once after all changes and is skipped when the number of cells stayed the
    // same.
    if (changed) grid->placeUnits(false);
}

// ---- target panel ----

int CMainGameLayer::initTargetRoleArea() {
    // A missing panel is reported by returning its tag; 0 means success. initMissionArea follows
    // the same convention.
    targetPanel = getChildByTag(kTagTargetPanel);
    if (!targetPanel) return kTagTargetPanel;
    const cocos2d::CCPoint at = targetPanel->getPosition();
    // The layout holds the shown position, and home lies one panel width to its left. With x 200
    // and width 200, home is 0 and showing slides back to 200. Run this only once: a second call
    // would start from home and shift it by another width.
    targetPanelHome = cocos2d::CCPoint(at.x - targetPanel->getContentSize().width, at.y);
    targetPanel->setPosition(targetPanelHome);
    targetPanel->setVisible(false);
    talkButton = dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, kTagTalkButton));
    return 0;
}

// Sliding the panel in pushes the two single buttons left by the panel's width, and sliding it out
// brings them back. The texts come from the weak target reference, so target must be set before
// calling this with true.
void CMainGameLayer::setTargetRoleDataShowOrHide(bool show) {
    using namespace maingamelayerhud_detail;
    if (!targetPanel) return;
    const float width = targetPanel->getContentSize().width;
    // A new slide replaces the one still running.
    targetPanel->stopAllActions();
    if (show) {
        // Starting from home again makes the panel play its full slide even when it is already
        // out, for instance when the target changes.
        targetPanel->setPosition(targetPanelHome);
        targetPanel->setVisible(true);
        targetPanel->runAction(cocos2d::CCEaseBackOut::create(cocos2d::CCMoveTo::create(
            kSlideSeconds, cocos2d::CCPoint(targetPanelHome.x + width, targetPanelHome.y))));
        // The lock keeps the unit alive while its name and attributes are read.
        stl::shared_ptr<QMUnit> unit = target.lock();
        if (!unit) return;
        setLabel(targetPanel, kTagTargetName, unit->get_ShowName());
        // A unit without attributes counts as profession 0, which is the first entry of the name
        // table, and is shown as Lv0.
        const int profession = unit->attribute ? static_cast<int>(unit->attribute->Profession) : 0;
        kdx_singlebyte::XString prof;
        prof.Format(__language_translate_format_utf8("%s"), __language_translate_utf8(profName(profession)));
        setLabel(targetPanel, kTagTargetProf, prof);
        kdx_singlebyte::XString level;
        level.Format(__language_translate_format_utf8("Lv%d"), unit->attribute ? unit->attribute->Level : 0);
        setLabel(targetPanel, kTagTargetLevel, level);
        // The goal is computed from the stored home and not from the current position, so repeated
        // shows do not push the button further. With home 500 and a panel width of 200 it stops at
        // 300 each time.
        if (singleBtnA)
            static_cast<cocos2d::CCNode*>(singleBtnA)
                ->runAction(cocos2d::CCEaseBackIn::create(cocos2d::CCMoveTo::create(
                    kSlideSeconds, cocos2d::CCPoint(singleBtnAHome.x - width, singleBtnAHome.y))));
        if (singleBtnB)
            static_cast<cocos2d::CCNode*>(singleBtnB)
                ->runAction(cocos2d::CCEaseBackIn::create(cocos2d::CCMoveTo::create(
                    kSlideSeconds, cocos2d::CCPoint(singleBtnBHome.x - width, singleBtnBHome.y))));
        return;
    }
    // The hide step comes last in the sequence, so the panel stays visible while it slides out.
    // Hiding it directly would swallow the movement.
    targetPanel->runAction(cocos2d::CCSequence::create(
        cocos2d::CCEaseBackIn::create(cocos2d::CCMoveTo::create(kSlideSeconds, targetPanelHome)),
        cocos2d::CCHide::create(), nullptr));
    // The buttons return to their stored homes, which also corrects a slide that was cut short
    // halfway.
    if (singleBtnA)
        static_cast<cocos2d::CCNode*>(singleBtnA)
            ->runAction(
                cocos2d::CCEaseBackOut::create(cocos2d::CCMoveTo::create(kSlideSeconds, singleBtnAHome)));
    if (singleBtnB)
        static_cast<cocos2d::CCNode*>(singleBtnB)
            ->runAction(
                cocos2d::CCEaseBackOut::create(cocos2d::CCMoveTo::create(kSlideSeconds, singleBtnBHome)));
}

// ---- mission tracker ----

int CMainGameLayer::initMissionArea() {
    m_pMissionTrackLayer = createLayer<CMissionTrackLayer>(CMissionTrackLayer::kLayoutPath);
    if (!m_pMissionTrackLayer) return kTagMissionTrackLayer;
    // The tracker starts in its mini form, with a time of 0 passed along.
    m_pMissionTrackLayer->setMini(true, 0.0f, false);
    return 0;
}

// ---- talk-to-NPC button ----

void CMainGameLayer::ShowTalkToNpcBtn(const QMPopulaceUnit* npc) {
    if (!talkButton) return;
    // Passing null is how a caller withdraws the button; its position stays as it was.
    if (!npc) {
        talkButton->setValid(false);
        return;
    }
    cocos2d::CCPoint at;
    npc->GetNameWorldPos(at);
    // The two offsets apply in different spaces: 20 downward before the conversion, 50 to the left
    // after it. If this layer is scaled, only the first one scales with it.
    at.y -= 20.0f;
    at = convertToNodeSpace(at);
    talkButton->setPosition(cocos2d::CCPoint(at.x - 50.0f, at.y));
    talkButton->setValid(true);
    // Position and valid state are already set here. The pop-in that follows is extra and plays
    // only while the status panel is visible.
    cocos2d::CCNode* status = NodeUtil::getDeepChildByTag(this, kTagStatusPanel);
    if (!status || !status->isVisible()) return;
    // Clears a pop-in still running, which would fight over the scale. The new one goes from 0.5
    // to 1.2 and settles at 1.0 within a quarter of a second.
    talkButton->stopAllActions();
    talkButton->setScale(0.5f);
    talkButton->setVisible(true);
    static_cast<cocos2d::CCNode*>(talkButton)
        ->runAction(cocos2d::CCSequence::create(cocos2d::CCScaleTo::create(0.2f, 1.2f),
                                                cocos2d::CCScaleTo::create(0.05f, 1.0f), nullptr));
}

// ---- scene-name banner ----

void CMainGameLayer::showSceneName(const kdx_singlebyte::XString& name) {
    cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(sceneNameLabel);
    if (!label) return;
    // Works on a copy, because an empty argument is replaced by the map's own name below.
    kdx_singlebyte::XString text = name;
    if (text.IsEmpty()) {
        // The main scene's map names itself; without one there is nothing to show.
        AppDelegate* app = sharedAppDelegate();
        MainGameScene* scene = app ? dynamic_cast<MainGameScene*>(app->getMainScene()) : nullptr;
        SceneWithRole* world = scene ? scene->getWorldScene() : nullptr;
        if (!world) return;
        text = world->SceneName;
    }
    // A repeated name hides the label and does not replay the banner, so the animation belongs to
    // a change of name.
    if (text == shownSceneName) {
        label->setVisible(false);
        return;
    }
    shownSceneName = text;
    label->stopAllActions();
    label->setVisible(true);
    label->setString(text.c_str());
    // The label is visible from here on but still stands where the last banner left it. Zero
    // opacity hides that until the sequence places it and fades it in.
    label->setOpacity(0);
    // Read after setString, because the height depends on the new text.
    const float h = label->getContentSize().height;
    const cocos2d::CCPoint& home = sceneNameHome;
    // The banner sinks through its home while it fades. With home y 300 and height 40 it goes from
    // 340 to 300 in one second, rests for one second, then drops to 280 in 0.8 seconds, 2.8
    // seconds in all.
    label->runAction(cocos2d::CCSequence::create(
        cocos2d::CCPlace::create(cocos2d::CCPoint(home.x, home.y + h)), cocos2d::CCShow::create(),
        cocos2d::CCSpawn::create(cocos2d::CCFadeIn::create(1.0f), cocos2d::CCMoveTo::create(1.0f, home),
                                 nullptr),
        cocos2d::CCDelayTime::create(1.0f),
        cocos2d::CCSpawn::create(cocos2d::CCFadeOut::create(0.8f),
                                 cocos2d::CCMoveTo::create(0.8f, cocos2d::CCPoint(home.x, home.y - h / 2)),
                                 nullptr),
        cocos2d::CCHide::create(), nullptr));
}

}  // namespace Tessarine
