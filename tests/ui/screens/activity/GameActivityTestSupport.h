/*
 * Puts the hero, the tables and the subjects in place for the activity list tests and reads the
 * lists back by activity id. A test changes a subject through the fixture's pointer, or sends a
 * reply through the normal receive path, and then looks at a row: cell() finds it in the grid, and
 * helpers such as part(), colour() and enabled() search inside that cell. Order matters at both
 * ends: the test's table goes in before the main layer and the subjects are made, and comes out
 * after the base fixture has been torn down.
 */
#pragma once
// Shared by the two activity list tests: the application's own main game
// layer with a level-30 lead hero (1000 gold) holding the activity, stamina,
// thief hunt, monthly card and world boss subjects, the 329 handler
// registered, and an activity table of the test's own (put back afterwards):
//   class 1: 1 world boss (type 2, level 30, 1 a day), 2 stamina (type 1),
//            6 thief hunt (type 3), 8 monthly card (type 6, nNum 1),
//            9 cumulative login (type 6), 10 seven-day (7), 11 newbie shop
//            (8), 12 treasure bowl (9);
//   class 0: 3 spirit island (type 0, level 50), 4 practice room (type 0,
//            5 a day, entries can be bought), 7 tower (5), 13 level-up
//            gifts (4), 14 "高级练功房" (type 0);
//   class 3: 5 (neither list).
// The monthly card table lets a card be bought with 5 days left or fewer.

#include <gtest/gtest.h>

#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "net/NetDispatch.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMMonthlyCardSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "support/GameTestSupport.h"
#include "tables/GlobalTables.h"
#include "tables/SceneAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/screens/activity/GameActivityLayer.h"
#include "ui/screens/activity/GameActivityPacketHandlers.h"
#include "ui/screens/activity/GameEveryDayActivityLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace gameactivity_test_support {

// Rows that lead to a battle carry this NPC in the table, and the entry test expects the recorded
// walk to aim at it.
const char* const kPracticeNpc = "4C00000A-0000-0000-0000-00000000000A";
const char* const kPracticeBattle = "EDE20FF3-62E0-44aa-B290-269301C0C9DE";

// Notes each walk to an NPC; it starts when `starts` says so.
class EntryHooks : public main_layer_test_support::PresetMainSceneHooks {
public:
    // Stands in for the real walk: it keeps a copy of the target and reports the value of starts,
    // so a test can count walks without the hero moving.
    bool navigateToNpc(cocos2d::CCScene*, Tessarine::NavigateRefPopulace& ref) override {
        walks.push_back(ref);
        return starts;
    }
    std::vector<Tessarine::NavigateRefPopulace> walks;
    bool starts = true;
};

// Builds one table element, with everything that can follow from the id taken from it. Id 10 gives
// icon_10.png, "说明10" and a Guid beginning 7A00000A: decimal in the texts, hexadecimal in the
// Guid. Nothing is escaped, so name and extra must already be valid inside XML, and extra must
// consist of whole attributes.
inline std::string Row(unsigned int id, const char* name, int type, int perDay, int level, int cls,
                       const char* extra = "") {
    const std::string n = std::to_string(id);
    char guid[64];
    std::snprintf(guid, sizeof guid, "7A00%04X-0000-0000-0000-%012X", id, id);
    return "<item ID=\"" + n + "\" Guid=\"" + guid + "\" Name=\"" + name +
           "\" Icon=\"ui/image/function/gameactivity/icon_" + n +
           ".png\" AwardIcon=\"ui/image/function/gameactivity/award_" + n + ".png\" Desc=\"说明" + n +
           "\" type=\"" + std::to_string(type) + "\" nNum=\"" + std::to_string(perDay) + "\" nLevel=\"" +
           std::to_string(level) + "\" nActivityType=\"" + std::to_string(cls) + "\" " + extra + "/>";
}

inline std::string CounterpartTable() {
    // Shared by rows 3, 4 and 14, which therefore lead to the same battle and NPC and differ in
    // level, daily limit and buying.
    const std::string battle =
        std::string("nBattleID=\"") + kPracticeBattle + "\" npcID=\"" + kPracticeNpc + "\" strStartTime=\"全天开放\"";
    return "<Table>" +
           Row(1, "世界BOSS", 2, 1, 30, 1, "strStartTime=\"12:00:00\" strEndTime=\"12:30:00\"") +
           Row(2, "定时体力", 1, 0, 1, 1,
               "strStartTime=\"12:00-14:00\" strEndTime=\"18:00-20:00\" strStartTime1=\"21:00-23:00\"") +
           Row(3, "灵兽岛", 0, 0, 50, 0, battle.c_str()) +
           Row(4, "练功房", 0, 5, 1, 0, (battle + " nAddNumFlg=\"1\"").c_str()) +
           Row(5, "限时试炼", 1, 0, 1, 3) +
           Row(6, "抓捕逃犯", 3, 0, 1, 1, "strStartTime=\"10:00-11:00\" strEndTime=\"19:00-20:00\"") +
           Row(7, "光阴狱", 5, 0, 1, 0, "strStartTime=\"全天开放\"") + Row(8, "包月卡", 6, 1, 1, 1) +
           Row(9, "累计登录", 6, 0, 1, 1) + Row(10, "七日登录", 7, 0, 1, 1) + Row(11, "新手商城", 8, 0, 1, 1) +
           Row(12, "聚宝盆", 9, 0, 1, 1) + Row(13, "升级礼包", 4, 0, 1, 0) +
           Row(14, "高级练功房", 0, 3, 40, 0, battle.c_str()) + "</Table>";
}

// Base of the list tests. The fixture keeps its own pointer to each subject, so tests can set
// states directly and see the rows follow.
class GameActivityFixture : public main_layer_test_support::OwnMainLayerFixture<EntryHooks> {
protected:
    typedef Tessarine::CGameEveryDayActivityLayer Daily;
    typedef Tessarine::CGameActivityLayer Game;
    // Common base of both lists, which lets one set of helpers serve either.
    typedef Tessarine::GameActivityListLayer List;

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // Going on after a failed base SetUp would use an app and a hero that may not be there.
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        // Held by pointer so that TearDown can choose the moment the former table returns.
        counterparts.reset(new table_test_support::StoreTableSwap<Tessarine::CounterpartData>(
            store.m_CounterpartData, CounterpartTable()));
        savedCards = store.monthlyCards;
        store.monthlyCards.assign(1, Tessarine::MonthlyCardAttribute());
        store.monthlyCards[0].value4 = 5;
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        Tessarine::RegisterGameActivityPacketHandlers();
        // Whether a first reply has come is kept outside the fixture. It is reset here and in
        // TearDown, so no test inherits it from another.
        Tessarine::ResetGameActivityFirstReply();
        // Enough for all rows of the table but 3 (level 50) and 14 (level 40).
        setLevel(30);
        games = stl::shared_ptr<Tessarine::QMGameActivity>::make();
        // The subject is both added to the hero and set in its direct field. Both must be the
        // object kept in games, or a test would change one subject while the lists read another.
        ASSERT_TRUE(hero->AddSubject(games));
        hero->gameActivity = games;
        fixTime = stl::shared_ptr<Tessarine::QMFixTimeActivitySubject>::make();
        ASSERT_TRUE(hero->AddSubject(fixTime));
        hero->fixTimeSubject = fixTime;
        hunt = stl::shared_ptr<Tessarine::QMRandSceneNpcActivitySubject>::make();
        ASSERT_TRUE(hero->AddSubject(hunt));
        hero->randSceneNpcSubject = hunt;
        card = stl::shared_ptr<Tessarine::QMMonthlyCardSubject>::make();
        ASSERT_TRUE(hero->AddSubject(card));
        hero->monthlyCardSubject = card;
        boss = stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make();
        // The boss goes in through AddSubject alone; no field of the hero is set, so TearDown has
        // none to clear.
        ASSERT_TRUE(hero->AddSubject(boss));
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1000, false, false, false, false);
        // Records the text of each message on this chat. The handler captures the fixture itself,
        // so it must be gone before the fixture is.
        hero->chats[3]->chatEvent += [this](Tessarine::ChatEvent, Tessarine::ChatType, int,
                                            const kdx_singlebyte::XString& text, const kdx_singlebyte::XString&,
                                            const kdx_singlebyte::XString&, bool, unsigned, unsigned,
                                            unsigned char) { said.push_back(text.c_str()); };
        // Drops what the set-up sent, so tests start with no frames waiting.
        takeFrames();
    }
    void TearDown() override {
        Tessarine::NetDispatch::SetGamePacketHandler(329, nullptr);
        Tessarine::ResetGameActivityFirstReply();
        // No hero may exist if SetUp failed early, and TearDown runs even then.
        if (hero) {
            hero->chats[3]->chatEvent.clear();
            hero->gameActivity.reset();
            hero->fixTimeSubject.reset();
            hero->randSceneNpcSubject.reset();
            hero->monthlyCardSubject.reset();
        }
        // Gives up the fixture's own references before the base removes the hero and the layer.
        games.reset();
        fixTime.reset();
        hunt.reset();
        card.reset();
        boss.reset();
        OwnMainLayerFixture::TearDown();
        Tessarine::theAtt.monthlyCards = savedCards;
        // Puts the former table back last, once the screens and the hero that worked with the
        // test's rows are gone.
        counterparts.reset();
    }

    // The lists as the main screen's buttons open them.
    Daily* openDaily() {
        mainLayer->openEveryDayGameActivity();
        frame(0.0f);
        // This getter does not build, so the result is null when opening produced no list; callers
        // assert on it.
        return mainLayer->getEveryDayActivityLayer();
    }
    Game* openGame() {
        mainLayer->openGameActivity();
        frame(0.0f);
        return mainLayer->getGameActivity();
    }
    // A 329 reply through the receive dispatch.
    void reply(int value, int kind) {
        // Goes through the registered handler rather than calling the subject, then runs a frame,
        // so checks see the lists after the reply has been handled.
        Tessarine::NetPacket_IntInt packet(329);
        packet.n1 = value;
        packet.n2 = kind;
        test_support::ReceiveGamePacket(*app, packet);
        frame(0.0f);
    }
    // Null for a null list, a list without a grid or an id without a row; button(), partShown()
    // and colour() rely on this.
    static cocos2d::CCNode* cell(List* list, int id) {
        return list && list->getGrid() ? list->getGrid()->getUnitByTag(id) : nullptr;
    }
    static cocos2d::CCMenuItem* button(List* list, int id) {
        cocos2d::CCNode* on = cell(list, id);
        // Rows share the same tags, so the search starts at the row's cell; started at the list,
        // it could find another row's button.
        return on ? dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(on, List::kEnterTag))
                  : nullptr;
    }
    static bool enabled(List* list, int id) {
        cocos2d::CCMenuItem* item = button(list, id);
        // A missing row or button also gives false, so a row's presence needs its own check.
        return item && item->isEnabled();
    }
    static std::string part(List* list, int id, int tag) {
        return main_layer_test_support::MainLayerFixture::text(cell(list, id), tag);
    }
    static bool partShown(List* list, int id, int tag) {
        cocos2d::CCNode* on = cell(list, id);
        return on && main_layer_test_support::MainLayerFixture::shown(on, tag);
    }
    // A part's colour as "r,g,b".
    static std::string colour(List* list, int id, int tag) {
        cocos2d::CCNode* on = cell(list, id);
        cocos2d::CCLabelTTF* label =
            on ? dynamic_cast<cocos2d::CCLabelTTF*>(Tessarine::NodeUtil::getDeepChildByTag(on, tag)) : nullptr;
        if (!label) return "<none>";
        const cocos2d::ccColor3B c = label->getColor();
        // to_string() turns the byte channels into numbers, for example "255,0,0" for red.
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }
    static std::string buttonText(List* list, int id) {
        cocos2d::CCMenuItemLabel* item = dynamic_cast<cocos2d::CCMenuItemLabel*>(button(list, id));
        return item ? main_layer_test_support::MainLayerFixture::labelText(item->getLabel()) : "<none>";
    }
    bool stacked(cocos2d::CCNode* node) const {
        // Compares nodes on the UI stack, so a dialog that is built but closed does not count.
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }
    std::string effect(int classify) {
        // The highlight of button 28 is read from the hero's settings under "Eff/28", as "1" for
        // on and "0" for off.
        const std::string key = "Eff/" + std::to_string(classify);
        return app->getDataFromHeroConfig(key.c_str()).c_str();
    }
    // How many of the frames are packets of that id.
    static size_t count(const std::vector<std::vector<unsigned char>>& frames, const std::vector<unsigned char>& frame) {
        size_t n = 0;
        // Compares whole frames, so a packet with the same id but other contents is not counted.
        for (const auto& f : frames) n += f == frame ? 1 : 0;
        return n;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::CounterpartData>> counterparts;
    // Copy of the application's card table, which SetUp replaces with a single entry.
    std::vector<Tessarine::MonthlyCardAttribute> savedCards;
    stl::shared_ptr<Tessarine::QMGameActivity> games;
    stl::shared_ptr<Tessarine::QMFixTimeActivitySubject> fixTime;
    stl::shared_ptr<Tessarine::QMRandSceneNpcActivitySubject> hunt;
    stl::shared_ptr<Tessarine::QMMonthlyCardSubject> card;
    stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss;
    // Chat texts in order of arrival; back() is the latest.
    std::vector<std::string> said;
};

}  // namespace gameactivity_test_support
