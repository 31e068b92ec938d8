// The main layer's notices: the chat button's shake on private messages, the
// notice button and the main buttons lit by the hero's notice list, the
// online-award countdown's end, the achievement marker, the skill button's
// effect, the main mission track's choice and tap, and the guide walk (the
// pending new-function lead and the first unfinished guide step).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/ccTypes.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/MissionAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"

namespace mainnotices_test {

using cocos2d::CCNode;
using main_layer_test_support::MainFixture;
using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLogged;
using Tessarine::CLeadInfoLayer;
using Tessarine::CMainGameLayer;
using Tessarine::MainFuncBtn;
using Tessarine::QMTipinfo;
using Tessarine::QMTipinfoEntry;

// Ordinary notices, those whose kind has no button of its own in the tip table, light this button.
const int kNoticeBtn = CMainGameLayer::kTagSingleButtonB;
const int kGuildBtn = 5001;  // in the social panel under 4616

// The layer with only the parts the notices use: the function areas, the
// chat button and the notice list's event.
class NoticesProbe : public CMainGameLayer {
public:
    using CMainGameLayer::m_pInteractiveLayer;
    using CMainGameLayer::pendingLevelUpInfo;

    // Handler() builds an equal delegate each time, so this removal finds the one added in
    // initAfterCreate(). Without it the notice list would go on calling a destroyed layer.
    ~NoticesProbe() override {
        if (notices) notices->tipEvent -= Handler();
    }
    // Stands in for the layer's full start-up and builds the function areas alone. A nonzero
    // result from initFuncBtnArea() means failure and is passed on as false.
    bool initAfterCreate() override {
        if (initFuncBtnArea() != 0) return false;
        chatButton =
            dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(this, kTagChatButton));
        Tessarine::AppDelegate* app = Tessarine::sharedAppDelegate();
        // Without an application or a lead hero the pointer stays empty. The subscription and the
        // destructor both test it, so such a layer neither adds nor removes a handler.
        if (app && app->getLeadHero()) notices = app->getLeadHero()->notices;
        if (notices) notices->tipEvent += Handler();
        return true;
    }
    cocos2d::CCMenuItem* chat() const { return chatButton; }

private:
    // The cast gives the delegate a target of the class that declares onTipInfoChanged(). Adding
    // and removing both go through here, so the two delegates cannot drift apart.
    QMTipinfo::TipEvent::DelegateType Handler() {
        return QMTipinfo::TipEvent::DelegateType(static_cast<CMainGameLayer*>(this),
                                                 &CMainGameLayer::onTipInfoChanged);
    }
    // Shared ownership keeps the list and its event alive until the destructor has unsubscribed,
    // even if the hero is released before the layer.
    stl::shared_ptr<QMTipinfo> notices;
};

// A mission record with these extra attributes.
std::string Mission(unsigned int id, const std::string& fields) {
    // The id goes into the first GUID group as six hex digits, so different ids give different
    // GUIDs: 20 becomes 71000014-0000-0000-0000-000000000001. The text is 36 characters long and
    // fits the buffer with its terminator.
    char guid[64];
    std::snprintf(guid, sizeof guid, "71%06X-0000-0000-0000-000000000001", id);
    // The extra attributes are pasted in as they are, so callers must supply well-formed, quoted
    // XML attributes.
    return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid + "\" Name=\"m\" " + fields + "/>";
}

// Mission 50 needs level 99, far above the test hero's 5, so level never offers it. It is there
// for the guide step that depends on a mission's state.
std::string Missions() {
    // 10 side and 20 main (past its level window) for the accepted list;
    // 30 (hidden), 31, 32 (side) and 33 offered by level.
    return "<Table>" + Mission(10, "TaskClassify=\"1\"") +
           Mission(20, "TaskClassify=\"0\" RequireMaxLevel=\"1\"") +
           Mission(30, "TaskClassify=\"0\" RequireMinLevel=\"1\" HideOnUI=\"1\"") +
           Mission(31, "TaskClassify=\"0\" RequireMinLevel=\"2\"") +
           Mission(32, "TaskClassify=\"1\" RequireMinLevel=\"1\"") +
           Mission(33, "TaskClassify=\"0\" RequireMinLevel=\"3\"") +
           Mission(50, "TaskClassify=\"1\" RequireMinLevel=\"99\"") + "</Table>";
}

// A guide step pointing at the host itself.
Tessarine::LeadInfoAttribute Step(int id, int prerequisite = 0, int hostTag = 0) {
    Tessarine::LeadInfoAttribute row;
    row.id = id;
    // A tag of 0 ties the step to no particular host. Any other tag has to match the layer's own:
    // in the walk test 3000 does and 4242 does not.
    row.value3 = hostTag;
    row.value5 = 2;
    row.text4 = "点这里";
    // The id of a step that must be finished before this one is offered, with 0 for no such wait.
    // Step(105, 106) therefore stays back until 106 is saved as finished.
    row.value9 = prerequisite;
    return row;
}

// The function overlay with its award-result dialogs in reach.
class OverlayProbe : public Tessarine::CMainGameFuncLayer {
public:
    using Tessarine::CMainGameFuncLayer::awardResultLayers;
};

// Hooks that hand out one function overlay for the main scene.
class OverlayHooks : public Tessarine::AppSceneHooks {
public:
    // The scene argument is ignored: whichever scene asks gets the same overlay, or null until a
    // test sets one.
    Tessarine::CMainGameFuncLayer* getMainFuncLayer(cocos2d::CCScene*) override { return overlay; }
    // A borrowed pointer; the scene the overlay was added to keeps it alive.
    Tessarine::CMainGameFuncLayer* overlay = nullptr;
};

// Tests call build() first: probe(), part(), button() and track() all work on the layer it leaves
// in the fixture. Notices then travel from the hero's list through the probe's handler to the
// layer, while missions are put on the hero's list directly.
class NoticesTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        closeRulesUpTo(CMainGameLayer::kLastFuncClassify);
        // The sample missions stay in place until TearDown() resets this pointer, so each test
        // chooses from the same seven records.
        missions.reset(new table_test_support::StoreTableSwap<Tessarine::MissionAttribute>(
            Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::MissionAttribute>(
                "db/MissionAttribute.xml"),
            Missions()));
        // Level 5 meets the minimums of 30, 31, 32 and 33 (1, 2, 1 and 3), is past 20's maximum of
        // 1 and falls short of 50's 99. The expected mission ids below depend on it.
        setLevel(5);
    }
    void TearDown() override {
        // Hooks belong to a single test body, so they are cleared here too in case the body
        // returned early.
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        // The guide is reached through static calls and not through the fixture's layer. Closing
        // it keeps a step shown in one test from being read as the result of the next.
        CLeadInfoLayer::Close(nullptr);
        MainLayerFixture::TearDown();
        // Reset after the base teardown, so whatever that takes down still finds the sample
        // missions.
        missions.reset();
    }

    // A fatal assertion cannot be used in a function that returns a value, so this one only
    // records the failure. Callers wrap the call in ASSERT_NE to stop there.
    NoticesProbe* build() {
        NoticesProbe* built = buildLayer<NoticesProbe>(MainFixture("notices_main.xml"));
        EXPECT_NE(nullptr, built);
        return built;
    }
    // The unchecked cast holds because build() creates the layer as a NoticesProbe; a layer made
    // another way must not be read through it.
    NoticesProbe* probe() { return static_cast<NoticesProbe*>(layer); }
    CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(layer, tag); }
    // Null both when the tag is missing and when the node is of another type, so one null check in
    // a test covers the two.
    MainFuncBtn* button(int tag) { return dynamic_cast<MainFuncBtn*>(part(tag)); }
    Tessarine::MainMissionTrackCtl* track() { return layer->getMainMissionTrackCtl(); }

    // Goes through AddTipinfo(), which raises the list's event and so reaches the layer at once.
    // Tests that want a silent change write to the entries themselves.
    void addNotice(long long id, const char* kind) {
        stl::shared_ptr<QMTipinfoEntry> entry = stl::shared_ptr<QMTipinfoEntry>::make();
        entry->id = id;
        entry->kind = kind;
        hero->notices->AddTipinfo(entry);
    }
    // Appends to the accepted list without telling the layer, so the track changes only when the
    // test asks for an update. Order matters, since the first main mission in the list wins.
    void acceptRecord(unsigned int id) {
        hero->missionSubject->accepted.push_back(Tessarine::QMMission::make(id));
    }
    // Whether a toast line shows the text.
    static bool toasted(const char* text) {
        Tessarine::TipInfoLayer* toast = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!toast) return false;
        // The message may stand on any line, so all of them are compared. A line without text is
        // skipped first, because a std::string must not be built from a null pointer.
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            Tessarine::CTTFLabel* line = toast->getLine(i);
            if (line && line->getString() && std::string(line->getString()) == text) return true;
        }
        return false;
    }
    CLeadInfoLayer* guide() { return CLeadInfoLayer::Ref(nullptr, false); }
    // Returns 0 both when there is no guide and when it is hidden. No step in these tests has the
    // id 0, so 0 can only mean that nothing is shown.
    unsigned int shownStep() {
        CLeadInfoLayer* shown = guide();
        return shown && shown->isVisible() ? shown->getShownStep() : 0;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::MissionAttribute>> missions;
};

// ---- chat ----

TEST_F(NoticesTest, PrivateMessagesFromOthersShakeTheChatButton) {
    ASSERT_NE(nullptr, build());
    ASSERT_NE(nullptr, probe()->chat());
    // Only an added private message from someone else shakes the button. The second row differs
    // from the hero's name in letter case alone and must still count as the hero's own.
    struct Case {
        Tessarine::ChatEvent event;
        Tessarine::ChatType type;
        const char* sender;
        bool shakes;
    } cases[] = {
        {Tessarine::ChatEvent_Added, Tessarine::ChatType_Private, "Hero", false},
        {Tessarine::ChatEvent_Added, Tessarine::ChatType_Private, "hERO", false},
        {Tessarine::ChatEvent_Added, Tessarine::ChatType_Private, "Friend", true},
        {Tessarine::ChatEvent_Added, Tessarine::ChatType_World, "Friend", false},
        {Tessarine::ChatEvent_Dropped, Tessarine::ChatType_Private, "Friend", false},
    };
    for (const Case& c : cases) {
        layer->onChatChanged(c.event, c.type, 0, "text", c.sender, "Hero", false, 0, 0, 0);
        EXPECT_EQ(c.shakes, probe()->chat()->getActionByTag(1) != nullptr) << c.sender << " " << c.type;
        EXPECT_EQ(c.shakes, layer->isChatBlinking()) << c.sender << " " << c.type;
        // An empty name stops a shake whoever caused it. Without this the shake from the third
        // case would still be running when the fourth expects none.
        layer->stopChatAnimate("");
    }
}

TEST_F(NoticesTest, OnlyTheSenderOrAnyoneStopsTheShake) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCMenuItem* chat = probe()->chat();
    ASSERT_NE(nullptr, chat);
    // Two messages in a row shake once: one stop is enough.
    layer->onChatChanged(Tessarine::ChatEvent_Added, Tessarine::ChatType_Private, 0, "a", "Friend", "Hero",
                         false, 0, 0, 0);
    layer->onChatChanged(Tessarine::ChatEvent_Added, Tessarine::ChatType_Private, 0, "b", "Friend", "Hero",
                         false, 0, 0, 0);
    // The second message finds the button already shaking and must not stack another action on it,
    // or one stop would leave the button moving.
    EXPECT_EQ(1u, chat->numberOfRunningActions());
    // Gives the shake time to turn the button, so the rotation check after the stop shows that it
    // is set back to 0 and not merely left there.
    run(0.07f);

    // A name other than the last sender's leaves both the flag and the action alone.
    layer->stopChatAnimate("Stranger");
    EXPECT_TRUE(layer->isChatBlinking());
    EXPECT_NE(nullptr, chat->getActionByTag(1));

    // The sender is matched without regard to letter case, so this stops the shake begun by
    // "Friend".
    layer->stopChatAnimate("FRIEND");
    EXPECT_FALSE(layer->isChatBlinking());
    EXPECT_EQ(0u, chat->numberOfRunningActions());
    EXPECT_FLOAT_EQ(0.0f, chat->getRotation());

    layer->onChatChanged(Tessarine::ChatEvent_Added, Tessarine::ChatType_Private, 0, "c", "Other", "Hero",
                         false, 0, 0, 0);
    // The shake came from "Other", yet no name has to be given: empty text matches any sender.
    layer->stopChatAnimate("");
    EXPECT_EQ(nullptr, chat->getActionByTag(1));
}

// ---- notices ----

TEST_F(NoticesTest, TheNoticeButtonGlowsWhileOrdinaryNoticesRemain) {
    ASSERT_NE(nullptr, build());
    MainFuncBtn* notice = button(kNoticeBtn);
    ASSERT_NE(nullptr, notice);

    addNotice(1, "SystemAward");
    addNotice(2, "RedeemCode");
    EXPECT_TRUE(notice->getRunAction());
    EXPECT_TRUE(notice->getValid());
    EXPECT_TRUE(notice->isEnabled());

    // Removing one notice must look at what is left: 2 is still listed, so the glow cannot simply
    // follow the last event.
    hero->notices->DelTipinfo(1);
    EXPECT_TRUE(notice->getRunAction()) << "another ordinary notice keeps it";
    EXPECT_TRUE(notice->getValid());

    // With the list empty the button loses its effect and is also made invalid, hidden and
    // disabled, so it cannot be pressed while there is nothing to open.
    hero->notices->DelTipinfo(2);
    EXPECT_FALSE(notice->getRunAction());
    EXPECT_FALSE(notice->getValid());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(notice->isEnabled());

    // Looking at every notice again lights it for one still listed.
    hero->notices->entries[5] = stl::shared_ptr<QMTipinfoEntry>::make();
    hero->notices->entries[5]->kind = "LossItem";
    // The entry above was written straight into the list and raised no event. Only this refresh,
    // with id 0 and no kind, can make the layer find it by going through the whole list.
    layer->updateTipInfos(Tessarine::TipInfoEvent_Refresh, 0, "");
    EXPECT_TRUE(notice->getRunAction());
}

TEST_F(NoticesTest, MainButtonNoticesLightTheirButtonAndItsParent) {
    Tessarine::TipInfoAtt guild;
    guild.key = "_x";
    guild.value = kGuildBtn;
    // The table leads from a notice's kind to the tag of the button it lights, here from "_x" to
    // 5001. That button sits inside the social panel, so the button opening the panel has to light
    // as well or the notice would go unseen.
    Tessarine::theAtt.tipInfoByKey.emplace(guild.key, guild);
    ASSERT_NE(nullptr, build());
    MainFuncBtn* target = button(kGuildBtn);
    MainFuncBtn* parent = button(CMainGameLayer::kTagSocialParent);
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, parent);

    addNotice(7, "_x");
    EXPECT_TRUE(target->getRunAction());
    EXPECT_TRUE(parent->getRunAction());
    EXPECT_FALSE(button(kNoticeBtn)->getRunAction()) << "not an ordinary notice";

    // This was the only notice for the button, so the parent has to go dark together with it.
    hero->notices->DelTipinfo(7);
    EXPECT_FALSE(target->getRunAction());
    EXPECT_FALSE(parent->getRunAction());

    // The whole list at once.
    hero->notices->entries[8] = stl::shared_ptr<QMTipinfoEntry>::make();
    hero->notices->entries[8]->kind = "_x";
    // As with ordinary notices, a silent entry is found only by the refresh, which must send it to
    // its own button and leave the notice button dark.
    layer->updateTipInfos(Tessarine::TipInfoEvent_Refresh, 0, "");
    EXPECT_TRUE(target->getRunAction());
    EXPECT_FALSE(button(kNoticeBtn)->getRunAction());
}

// ---- online award, achievements, skills ----

TEST_F(NoticesTest, AwardCountdownEndAndAchievementMarker) {
    ASSERT_NE(nullptr, build());
    CCNode* award = part(8003);
    ASSERT_NE(nullptr, award);
    Tessarine::TimeCountCtl* countdown = dynamic_cast<Tessarine::TimeCountCtl*>(award->getChildByTag(1));
    ASSERT_NE(nullptr, countdown);
    // Called directly in place of letting a countdown run out, so the test needs no subject and no
    // elapsed time.
    layer->OnCDTimerOut();
    Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(countdown->getChildByTag(1));
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("可领取", label->getString());
    EXPECT_EQ(cocos2d::ccGREEN.g, countdown->getColor().g);
    // Green alone would not tell the colour from white, as both have 255 there. Red is 0 in
    // ccGREEN and 255 in white, so the two checks together do.
    EXPECT_EQ(cocos2d::ccGREEN.r, countdown->getColor().r);
    EXPECT_TRUE(award->getChildByTag(2)->isVisible());

    // Without the award subject the button goes away.
    layer->onOnlineAwardChanged(nullptr);
    EXPECT_FALSE(award->isVisible());

    CCNode* marker = part(8008)->getChildByTag(2);
    ASSERT_NE(nullptr, marker);
    layer->OnAchievementActive(true);
    EXPECT_TRUE(marker->isVisible());
    layer->OnAchievementActive(false);
    EXPECT_FALSE(marker->isVisible());
}

// ---- main mission track ----

TEST_F(NoticesTest, TheTrackShowsTheFirstMainMissionOrTheNextOffered) {
    ASSERT_NE(nullptr, build());
    ASSERT_NE(nullptr, track());
    // In the first row 10 is passed over as a side mission, and 20 is chosen although the hero is
    // past its level window: an accepted mission is not held to it. In the other rows the current
    // id is 0 while the track still shows an offer.
    struct Case {
        const char* what;
        std::vector<unsigned int> accepted;
        int current;  // GetCurMainMissionID
        int shown;    // the track's mission
    } cases[] = {
        {"a main mission after a side one", {10, 20}, 20, 20},
        // Offered (highest level first): 33, 31, then 30 (hidden) and 32
        // (side); the lowest-level main mission not hidden is shown.
        {"only a side mission", {10}, 0, 31},
        {"nothing accepted", {}, 0, 31},
    };
    for (const Case& c : cases) {
        // The hero is shared by the cases, so missions accepted for one must not stay for the
        // next.
        hero->missionSubject->accepted.clear();
        for (unsigned int id : c.accepted) acceptRecord(id);
        // Empties the track first. The last two cases both expect 31, and a value left from the
        // one before would hide an update that did nothing.
        track()->setMissionUnit(0);
        EXPECT_TRUE(layer->updateMainMissionTrack()) << c.what;
        EXPECT_EQ(c.current, layer->GetCurMainMissionID()) << c.what;
        EXPECT_EQ(c.shown, track()->getMissionAttId()) << c.what;
    }

    // Without the mission subject nothing is chosen.
    hero->missionSubject = stl::shared_ptr<Tessarine::QMMissionSubject>();
    // The false result tells this apart from the offered missions above, where the current id is 0
    // as well but the update succeeds.
    EXPECT_FALSE(layer->updateMainMissionTrack());
    EXPECT_EQ(0, layer->GetCurMainMissionID());
}

TEST_F(NoticesTest, TappingTheTrackWithoutAMainMissionToasts) {
    ASSERT_NE(nullptr, build());
    ASSERT_NE(nullptr, track());
    const char* const text = "无主线任务，请做支线或者日常任务升级";
    // A track holding mission 0 is what makes the tap answer with the toast.
    track()->setMissionUnit(0);
    layer->onMainMissionTrackClicked(track());
    EXPECT_TRUE(toasted(text));

    // Drops the earlier toast; otherwise toasted() would find its text again and the check below
    // would fail.
    Tessarine::TipInfoLayer::purgeData();
    acceptRecord(20);
    track()->setMissionUnit(20);
    layer->onMainMissionTrackClicked(track());
    EXPECT_FALSE(toasted(text));

    // With the NPC dialog on the stack the tap only closes it.
    CCNode* npcDialog = CCNode::create();
    npcDialog->retain();  // the layer's own hold on its NPC dialog
    layer->addChild(npcDialog);
    probe()->m_pInteractiveLayer = npcDialog;
    layer->pushCenterUI(npcDialog);
    // Back to mission 0, which would toast by itself. The missing toast shows that the tap ended
    // once it had closed the dialog.
    track()->setMissionUnit(0);
    layer->onMainMissionTrackClicked(track());
    EXPECT_TRUE(layer->getUIStack().empty());
    EXPECT_FALSE(npcDialog->isVisible());
    EXPECT_FALSE(toasted(text));
}

// ---- guide ----

TEST_F(NoticesTest, PendingLeadsShowTheirNewFunctionStep) {
    Tessarine::theAtt.leadInfos = {Step(5), Step(1025), Step(1000)};
    ASSERT_NE(nullptr, build());
    // The leads reach their steps in different ways: 2005 opens step 5, 25 opens 1025, and 12
    // opens 1000, the only one of the three to show the picture panel.
    struct Case {
        int lead;
        unsigned int step;
        bool functionPanel;  // a function classify shows its picture panel
    } cases[] = {{2005, 5, false}, {25, 1025, false}, {12, 1000, true}};
    for (const Case& c : cases) {
        // Starts each case without a guide, so the step read below was opened by this lead and not
        // by the one before.
        CLeadInfoLayer::Close(nullptr);
        layer->setPendingLead(c.lead);
        // The first argument 0 names no step, which leaves the choice to the pending lead.
        layer->openLeadLayerForMainMissionTrack(0, 0);
        EXPECT_EQ(c.step, shownStep()) << c.lead;
        ASSERT_NE(nullptr, guide());
        CCNode* panel = Tessarine::NodeUtil::getDeepChildByTag(guide(), CLeadInfoLayer::kNewFuncPanelTag);
        ASSERT_NE(nullptr, panel);
        EXPECT_EQ(c.functionPanel, panel->isVisible()) << c.lead;
        EXPECT_EQ(c.lead, layer->getPendingLead()) << "stays pending";
    }
}

TEST_F(NoticesTest, TheWalkOffersTheFirstUnfinishedStep) {
    Tessarine::theAtt.leadInfos = {
        Step(101, 9999),     // never walked to
        Step(102, 0, 4242),  // for another host
        Step(103),           // finished below
        Step(104),           // its mission is not in the required state
        Step(105, 106),      // waits for 106
        Step(106, 0, 3000),  // this layer's own tag
        Step(107),
    };
    // Index 3 is step 104. It asks for a state of mission 50, which the hero has not accepted, so
    // the walk has to pass it by.
    Tessarine::theAtt.leadInfos[3].value7 = 50;
    Tessarine::theAtt.leadInfos[3].value12 = 1;
    ASSERT_NE(nullptr, build());
    ASSERT_EQ(3000, layer->getTag());
    CLeadInfoLayer::SaveLeadInfo(103);

    layer->openLeadLayerForMainMissionTrack(0, 0);
    // The walk goes in table order: 101 waits for 9999, 102 has another host, 103 is finished, 104
    // lacks its mission and 105 waits for 106. So 106 is the first left, ahead of 107, and the
    // logged index 5 counts from zero.
    EXPECT_EQ(106u, shownStep());
    EXPECT_TRUE(mainLogged("lead-------main:index=5"));

    // Finished, 106 opens the way to 105.
    CLeadInfoLayer::SaveLeadInfo(106);
    CLeadInfoLayer::Close(nullptr);
    layer->openLeadLayerForMainMissionTrack(0, -2);
    // The walk starts again from the front, so 105, now free, comes before 107 even though it was
    // passed over the first time.
    EXPECT_EQ(105u, shownStep());
}

TEST_F(NoticesTest, TheWalkWaitsForWhatIsInFront) {
    // The walk finds 7 first, so 300 can appear only when it is asked for by id.
    Tessarine::theAtt.leadInfos = {Step(7), Step(300)};
    ASSERT_NE(nullptr, build());

    // An explicit step is shown as it is.
    layer->openLeadLayerForMainMissionTrack(300, 0);
    EXPECT_EQ(300u, shownStep());
    CLeadInfoLayer::Close(nullptr);

    // A full-screen dialog in front.
    CCNode* dialog = CCNode::create();
    layer->addChild(dialog);
    layer->pushFullscreenUI(dialog, 0);
    layer->openLeadLayerForMainMissionTrack(0, 0);
    // Step 7 is ready, so 0 means that the dialog held the walk back and not that there was
    // nothing to show.
    EXPECT_EQ(0u, shownStep());
    layer->closeAllUI();

    // An award dialog of the function overlay in front.
    OverlayHooks hooks;
    OverlayProbe* overlay = new OverlayProbe();
    ASSERT_TRUE(overlay->init());
    // Gives up the test's own reference. Adding the overlay to the scene straight after takes a
    // new one, which keeps it alive once the pool drains.
    overlay->autorelease();
    scene->addChild(overlay);
    Tessarine::CommonLayer* award = Tessarine::CommonLayer::create();
    overlay->addChild(award);
    overlay->awardResultLayers.push_back(award);
    hooks.overlay = overlay;
    Tessarine::AppDelegate::setSceneHooks(&hooks);
    layer->openLeadLayerForMainMissionTrack(0, 0);
    EXPECT_EQ(0u, shownStep());
    // The dialog stays in the overlay's list and is only hidden. The walk then goes on, so what
    // blocks it is a visible award, not a listed one.
    award->setVisible(false);
    layer->openLeadLayerForMainMissionTrack(0, 0);
    EXPECT_EQ(7u, shownStep());
    // The hooks object is local to this test and must not stay registered once the body ends.
    Tessarine::AppDelegate::setSceneHooks(nullptr);
    CLeadInfoLayer::Close(nullptr);

    // The pending level-up notice comes first and is taken.
    probe()->pendingLevelUpInfo = true;
    layer->openLeadLayerForMainMissionTrack(0, 0);
    // The call uses itself up on the notice: the flag is cleared and no step is shown, though 7 is
    // ready. A later call reaches the guide after the notice has been closed.
    EXPECT_FALSE(probe()->pendingLevelUpInfo);
    EXPECT_EQ(0u, shownStep());
    layer->closeAllUI();
    layer->openLeadLayerForMainMissionTrack(0, -2);
    EXPECT_EQ(7u, shownStep());
    CLeadInfoLayer::Close(nullptr);

    // Off the running scene nothing happens.
    layer->retain();
    // The retain above keeps the layer alive when the scene lets go of it. Passing false leaves
    // its actions and schedules in place, so it can be put back.
    layer->removeFromParentAndCleanup(false);
    layer->openLeadLayerForMainMissionTrack(0, 0);
    EXPECT_EQ(0u, shownStep());
    // Added back before the release, so the scene holds the layer again and the fixture can tear
    // it down as usual.
    scene->addChild(layer);
    layer->release();
}

TEST_F(NoticesTest, ANewSkillLightsTheSkillButton) {
    ASSERT_NE(nullptr, build());
    MainFuncBtn* skills = button(4611);
    ASSERT_NE(nullptr, skills);
    skills->setValid(true);
    // Only event 0 with classify 0 lights the button. That row comes last because nothing turns
    // the effect off between cases.
    struct Case {
        int event;
        int classify;
        bool lit;
    } cases[] = {{1, 0, false}, {0, 1, false}, {0, 0, true}};
    for (const Case& c : cases) {
        layer->onSkillChanged(static_cast<Tessarine::SkillEventClassify>(c.event),
                              static_cast<Tessarine::SkillClassify>(c.classify), 1, 0);
        EXPECT_EQ(c.lit, skills->getRunAction()) << c.event << " " << c.classify;
    }
}

}  // namespace mainnotices_test
