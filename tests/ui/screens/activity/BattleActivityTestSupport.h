/*
 * Builds the small world the battle activity tests run in. The text builders produce XML tables
 * that refer to one another by GUID: a game activity names an activity, an activity lists its
 * battles, and a battle may name an item. The fixture swaps these tables into the global store
 * before the main layer is entered, then gives the hero money, stamina, VIP level and the two
 * subjects. Tests open a screen through the application's scene hooks, act on it with the helpers
 * and compare captured frames. TearDown lets go of the screens and subjects before the tables are
 * put back.
 */
#pragma once
// Shared by the battle activity screen tests: the application's own main
// game layer with a lead hero (level 30, VIP 2, 1000 gold, 100000 copper,
// 100 stamina) holding the battle-activity and game-activity subjects, and
// tables of the test's own (put back afterwards):
// - activities: 1 the practice room (battles 1, 2, 3), 2 the spirit island
//   (21, 22), 3 "抓捕逃犯" (41, 42, 43, level 10), 4 a fixed-time trial (31
//   with item 2, 32 with an unknown item), 5 a fixed-time trial of one
//   battle (33), 6 "木人桩" (45, no entry limit);
// - game activities (counterparts): 3 -> 1 (5 a day), 4 -> 2 (no limit),
//   5 -> 4, 6 -> 5, 7 -> 3, 8 -> 6;
// - items 2 and 3; VIP levels 0-5 with the kind-5 capability
//   from level 4 on and five stamina purchases a day at 20 gold.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "net/NetDispatch.h"
#include "net/packets/BattlePackets.h"
#include "subject/QMBattleActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "support/GameTestSupport.h"
#include "tables/GlobalTables.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/Battleactivityfixtimelayer.h"
#include "ui/screens/activity/LotteryTestSupport.h"

namespace battleactivity_test_support {

// Whole frames as bytes in sending order, so one comparison checks number, order and content
// together.
typedef std::vector<std::vector<unsigned char>> Frames;

// These GUIDs appear both in the activity table and as nBattleID in the counterpart table; the two
// must agree or an index no longer leads to its activity.
const char* const kPracticeGuid = "EDE20FF3-62E0-44aa-B290-269301C0C9DE";
const char* const kIslandGuid = "4CD3529B-A1DA-4fed-AB79-70BE27286BDE";
const char* const kCatchGuid = "BA000013-0000-0000-0000-000000000013";
const char* const kPlainGuid = "BA000016-0000-0000-0000-000000000016";
// Deliberately has no row in ItemTable(), for the battle whose item cannot be found.
const char* const kUnknownItem = "1A0000FF-0000-0000-0000-0000000000FF";

inline _GUID Guid(const char* text) {
    return PropertyGridEditor::PropertyConvert<_GUID, kdx_singlebyte::XString>::FromString(text);
}

// Activity() and Unit() both take battle GUIDs from here, so a battle id is enough to link the two
// tables.
inline std::string UnitGuid(unsigned int id) {
    return lottery_test_support::GuidText(0xBB00, id);
}

// The order of units is the order of the panels. Texts go into the XML unescaped, so they must not
// hold quotes, angle brackets or ampersands; extra is a run of ready-made attributes and is pasted
// in as it is.
inline std::string Activity(unsigned int id, const char* guid, const char* name, const char* desc,
                            const std::vector<unsigned int>& units, const char* extra = "") {
    std::string t = "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid + "\" Name=\"" + name +
                    "\" Desc=\"" + desc + "\" " + extra + ">";
    for (unsigned int unit : units) t += "<battleGUID Guid=\"" + UnitGuid(unit) + "\"/>";
    return t + "</item>";
}

// The numbers follow the order level, stamina, copper, gold, entries, all plain integers that are
// easy to swap by mistake. Zero entries means no limit. The id is repeated in the name and the
// description so that a test can tell which battle a panel shows.
inline std::string Unit(unsigned int id, int level, int stamina, int copper, int gold, int entries,
                        const char* item = "") {
    const std::string n = std::to_string(id);
    std::string t = "<item ID=\"" + n + "\" Guid=\"" + UnitGuid(id) + "\" Name=\"战斗" + n + "\" nLevel=\"" +
                    std::to_string(level) + "\" nPhysical=\"" + std::to_string(stamina) + "\" nMoney=\"" +
                    std::to_string(copper) + "\" nGold=\"" + std::to_string(gold) + "\" nNum=\"" +
                    std::to_string(entries) +
                    "\" sIconPath=\"ui/image/function/battleactivity/icon_easy.png\""
                    " sPicture0=\"ui/image/function/battleactivity/scene_easy.png\""
                    " sPicture1=\"ui/image/function/battleactivity/prize_easy.png\" strDesc0=\"说明" +
                    n + "\"";
    // Without an item the attribute is left out altogether instead of being written empty.
    if (*item) t += std::string(" Itemid=\"") + item + "\"";
    return t + "/>";
}

// The double backslashes in the practice room's description put the escape into the table as
// visible characters, which is what the screen has to convert. The two fixed-time activities share
// one set of rule texts and pictures.
inline std::string ActivityTable() {
    const std::string fixed =
        "Desc1=\"规则一\" Desc2=\"规则二\" Desc3=\"规则三\" "
        "strPath=\"ui/image/function/battleactivity/rule_time.png\" "
        "strPath1=\"ui/image/function/battleactivity/rule_fight.png\" "
        "strPath2=\"ui/image/function/battleactivity/rule_prize.png\"";
    return "<Table>" + Activity(1, kPracticeGuid, "练功房", "第一行\\r\\n第二行", {1, 2, 3}) +
           Activity(2, kIslandGuid, "灵兽岛", "灵兽", {21, 22}) +
           Activity(3, kCatchGuid, "抓捕逃犯", "抓贼", {41, 42, 43}) +
           Activity(4, "BA000014-0000-0000-0000-000000000014", "限时试炼", "定时开放", {31, 32},
                    fixed.c_str()) +
           Activity(5, "BA000015-0000-0000-0000-000000000015", "单档试炼", "只有一档", {33}, fixed.c_str()) +
           Activity(6, kPlainGuid, "木人桩", "", {45}) + "</Table>";
}

// Tests count on these figures. Battle 3 is the one practice battle that costs gold, the three
// practice battles differ in stamina and copper, and 41 to 43 are equal except for their ids, so
// any difference between their panels comes from the position.
inline std::string UnitTable() {
    return "<Table>" + Unit(1, 1, 5, 100, 0, 3) + Unit(2, 1, 8, 300, 0, 3) + Unit(3, 1, 10, 500, 5, 3) +
           Unit(21, 1, 5, 200, 0, 2) + Unit(22, 1, 10, 400, 0, 2) +
           Unit(31, 10, 5, 100, 0, 0, lottery_test_support::GuidText(0x1A00, 2).c_str()) +
           Unit(32, 20, 10, 300, 50, 0, kUnknownItem) +
           Unit(33, 1, 5, 100, 0, 0, lottery_test_support::GuidText(0x1A00, 3).c_str()) +
           Unit(41, 10, 5, 100, 0, 2) + Unit(42, 10, 5, 100, 0, 2) + Unit(43, 10, 5, 100, 0, 2) +
           Unit(45, 1, 1, 10, 0, 0) + "</Table>";
}

// Items 2 and 3 (the lottery tests' GUIDs) with a picture of the bundle.
inline std::string ItemTable() {
    std::string t = "<Table>";
    for (unsigned int k = 2; k <= 3; ++k)
        t += "<item ID=\"" + std::to_string(k) + "\" Guid=\"" + lottery_test_support::GuidText(0x1A00, k) +
             "\" Name=\"宝物" + std::to_string(k) +
             "\" Wallet=\"1\" IconPath=\"ui/image/icon/item/chest.png\"/>";
    return t + "</Table>";
}

// The id of a row is the index given to open() or openFix(). Type 1 marks the two fixed-time
// trials, and a daily number of 0 means no limit, so just index 3 shows a daily count.
inline std::string CounterpartTable() {
    const struct {
        unsigned int id;
        const char* battle;
        int type;
        int perDay;
    } rows[] = {{3, kPracticeGuid, 0, 5},
                {4, kIslandGuid, 0, 0},
                {5, "BA000014-0000-0000-0000-000000000014", 1, 0},
                {6, "BA000015-0000-0000-0000-000000000015", 1, 0},
                {7, kCatchGuid, 0, 0},
                {8, kPlainGuid, 0, 0}};
    std::string t = "<Table>";
    for (const auto& row : rows)
        t += "<item ID=\"" + std::to_string(row.id) + "\" Guid=\"" +
             lottery_test_support::GuidText(0x7A00, row.id) + "\" Name=\"活动" + std::to_string(row.id) +
             "\" type=\"" + std::to_string(row.type) + "\" nNum=\"" + std::to_string(row.perDay) +
             "\" nLevel=\"1\" nBattleID=\"" + row.battle + "\"/>";
    return t + "</Table>";
}

class BattleActivityFixture : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    typedef Tessarine::CBattleActivityLayer Screen;
    typedef Tessarine::CBattleactivityfixtimelayer FixScreen;

    // The order matters: tables first, then the main layer, then the hero's values and subjects,
    // which need the hero that the layer brings.
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // A fatal assertion in the base class returns from that function alone, so the failure has
        // to be asked for here before going on.
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(store.m_ItemAttribute,
                                                                                     ItemTable()));
        activities.reset(new table_test_support::StoreTableSwap<Tessarine::BattleActivityAttribute>(
            store.m_BattleActivityAttribute, ActivityTable()));
        units.reset(new table_test_support::StoreTableSwap<Tessarine::BattleActivityUnit>(
            store.m_BattleActivityUnit, UnitTable()));
        counterparts.reset(new table_test_support::StoreTableSwap<Tessarine::CounterpartData>(
            store.m_CounterpartData, CounterpartTable()));
        // These two lists are plain members of the store without a swap object, so they are copied
        // here and written back in TearDown.
        savedVips = store.vipCapabilities;
        savedStaminaPrices = store.buyStamina;
        store.vipCapabilities.assign(6, Tessarine::VipCapability());
        for (size_t i = 0; i < store.vipCapabilities.size(); ++i) {
            // Sets the capability for levels 4 and 5 of the six rows. With the hero at VIP 2 this
            // leaves the requirement unmet by default.
            store.vipCapabilities[i].flag57 = i >= 4;
            store.vipCapabilities[i].buyStaminaCount = 5;
        }
        store.buyStamina = {20};
        // Remembered choices outlive a screen, so they are cleared before and after a test to keep
        // one test's tick out of the next.
        Screen::ForgetSessionChoices();

        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        // Gives the entry sound a known path that tests can look for in app->sounds.
        app->getConfig().AddAttribEx("Sound/OpenFight") = "sound/openfight.wav";
        Tessarine::RegisterBattleActivityPacketHandlers();
        setLevel(30);
        battles = stl::shared_ptr<Tessarine::QMBattleActivitySubject>::make();
        ASSERT_TRUE(hero->AddSubject(battles));
        // The subject is registered with the hero and also reachable through its own member; the
        // fixture's battles points to the same object, so a change made through it is what the
        // screen sees.
        hero->battleActivitySubject = battles;
        games = stl::shared_ptr<Tessarine::QMGameActivity>::make();
        ASSERT_TRUE(hero->AddSubject(games));
        hero->gameActivity = games;
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1000, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 100000, false, false, false, false);
        hero->ModifySingleValue(Tessarine::SVC_Stamina, 100, false, false);
        hero->ModifySingleValue(Tessarine::SVC_Vip, 2, false, false);
        // Drops whatever the set-up sent, so the first takeFrames() of a test starts empty.
        takeFrames();
    }
    void TearDown() override {
        // Takes the handlers for the two count packets out again, since they are registered
        // globally and not per test.
        Tessarine::NetDispatch::SetGamePacketHandler(381, nullptr);
        Tessarine::NetDispatch::SetGamePacketHandler(382, nullptr);
        screen = nullptr;
        fixScreen = nullptr;
        if (hero) {
            // The hero's references and the fixture's own are released before the base class takes
            // the main layer down.
            hero->battleActivitySubject.reset();
            hero->gameActivity.reset();
        }
        battles.reset();
        games.reset();
        OwnMainLayerFixture::TearDown();
        Screen::ForgetSessionChoices();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.vipCapabilities = savedVips;
        store.buyStamina = savedStaminaPrices;
        // The swaps end after the layer is gone, so no screen is left that still shows rows of
        // these tables, and in the reverse order of their creation.
        counterparts.reset();
        units.reset();
        activities.reset();
        items.reset();
    }

    // The screen as the activity's NPC opens it.
    Screen* open(const char* guid, unsigned int index) {
        Tessarine::AppSceneHooks* hooks = Tessarine::AppDelegate::getSceneHooks();
        hooks->setBattleActivityID(mainLayer, Guid(guid), index);
        hooks->openBattleActivityDialog(mainLayer);
        screen = mainLayer->getBattleActivityLayer();
        frame(0.0f);
        takeFrames();
        return screen;
    }
    // The fixed-time screen as its NPC opens it (null when it stays closed).
    FixScreen* openFix(unsigned int counterpart) {
        Tessarine::AppDelegate::getSceneHooks()->enterBattleActivityFixTime(mainLayer, counterpart);
        fixScreen = mainLayer->getBattleactivityfixtimelayer();
        frame(0.0f);
        takeFrames();
        // The layer object may exist without being on display, so the pointer alone does not prove
        // an opening; it has to be in the main layer's UI stack too.
        return fixScreen && stacked(fixScreen) ? fixScreen : nullptr;
    }
    bool stacked(cocos2d::CCNode* node) const {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }
    // A press of a panel's choose button (its tag is the panel's).
    template <class S>
    static void choose(S* on, int panelTag) {
        cocos2d::CCNode* button = cocos2d::CCNode::create();
        button->setTag(panelTag);
        on->btnSelect(button);
    }
    // Searches in two steps, panel first, because the panels use the same tags for their parts and
    // a search from the screen would not tell them apart. Gives null when either is missing.
    static cocos2d::CCNode* part(cocos2d::CCNode* on, int panelTag, int tag) {
        cocos2d::CCNode* panel = Tessarine::NodeUtil::getDeepChildByTag(on, panelTag);
        return panel ? Tessarine::NodeUtil::getDeepChildByTag(panel, tag) : nullptr;
    }
    static std::string partText(cocos2d::CCNode* on, int panelTag, int tag) {
        return labelText(part(on, panelTag, tag));
    }
    // A missing part counts as not shown; it reports the part's own flag and does not look at
    // whether the panel around it is visible.
    static bool partShown(cocos2d::CCNode* on, int panelTag, int tag) {
        cocos2d::CCNode* node = part(on, panelTag, tag);
        return node && node->isVisible();
    }
    static std::string cost(cocos2d::CCNode* on, int tag) {
        cocos2d::CCNode* icon = Tessarine::NodeUtil::getDeepChildByTag(on, tag);
        return icon ? text(icon, Tessarine::IconValueCtl::kLabelTag) : "<none>";
    }
    static cocos2d::CCMenuItem* enterButton(cocos2d::CCNode* on) {
        return dynamic_cast<cocos2d::CCMenuItem*>(
            Tessarine::NodeUtil::getDeepChildByTag(on, Screen::kEnterTag));
    }
    // False also when there is no such button, so an expected false alone does not prove that the
    // button exists.
    static bool enterEnabled(cocos2d::CCNode* on) {
        cocos2d::CCMenuItem* button = enterButton(on);
        return button && button->isEnabled();
    }
    static std::vector<unsigned char> logFrame(int a, int b, int c) {
        Tessarine::NetPacket_IntIntInt log(240);
        log.n1 = a;
        log.n2 = b;
        log.n3 = c;
        return test_support::PacketFrame(log);
    }
    // The expected entry request, with doubleMode fixed at 0; a test that expects another mode has
    // to build its own packet.
    static std::vector<unsigned char> enterFrame(unsigned int unit, unsigned int activity) {
        Tessarine::NetPacket_BattleActivityServer packet(364);
        packet.unitId = unit;
        packet.activityId = activity;
        packet.doubleMode = 0;
        return test_support::PacketFrame(packet);
    }
    std::string lastToast() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!tip || !tip->getParent()) return "";
        // Goes through the lines from index 0 and stops at the first one that is visible and not
        // empty, so hidden lines with old text are passed over.
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible() && line->getString() && *line->getString())
                return line->getString();
        }
        return "";
    }
    void clearToasts() {
        Tessarine::TipInfoLayer::closeTip();
        // Gives the closing time to finish before the next check looks for a toast.
        run(0.3f);
    }
    // Closes a message box the last step opened.
    void dismissBox() {
        // Does nothing when no box is open, so the loops can call it after steps that ended in a
        // toast.
        if (Tessarine::MessageLayer* on = box())
            on->onCloseMessageBox(Tessarine::MessageLayer::kResultSecond);
        frame(0.0f);
    }

    // Held by pointer so that TearDown decides when the tables go back, and so that a test can
    // replace one halfway.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BattleActivityAttribute>> activities;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BattleActivityUnit>> units;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::CounterpartData>> counterparts;
    std::vector<Tessarine::VipCapability> savedVips;
    std::vector<int> savedStaminaPrices;
    stl::shared_ptr<Tessarine::QMBattleActivitySubject> battles;
    stl::shared_ptr<Tessarine::QMGameActivity> games;
    // Not owned: the main layer holds the screens, and these are cleared before it is taken down.
    Screen* screen = nullptr;
    FixScreen* fixScreen = nullptr;
};

}  // namespace battleactivity_test_support
