// The hero's notices: the executor registry, the computed titles (translated),
// adding, changing, removing and finding notices with their events, the
// "list is empty" and acknowledgement packets checked as bytes through the
// game connection's capture mode, the three notice packets, and what every
// executor does on the lead hero (acknowledgement, message box).

#include "unit/QMTipinfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/Language.h"
#include "ui/screens/entry/MessageLayer.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "unit/QMHeroUnit.h"

namespace qmtipinfo_test {

using kdx_singlebyte::XString;
using namespace Tessarine;

using capturing_app_support::Bytes;
typedef std::vector<Bytes> Frames;
typedef bool (*ExecutorFn)(QMHeroUnit*, QMTipinfoEntry*, const XString&);

// (event, id, kind) as fired.
typedef std::tuple<int, long long, std::string> Event;

stl::shared_ptr<QMTipinfoEntry> Entry(long long id, const char* kind, const char* title = "",
                                      const char* text = "", const char* param = "") {
    // The executor is left as made: AddTipinfo looks it up from the kind. The title is the raw
    // one, which for LossItem is a number and is replaced by the computed title on adding.
    stl::shared_ptr<QMTipinfoEntry> e = stl::shared_ptr<QMTipinfoEntry>::make();
    e->id = id;
    e->kind = kind;
    e->title = title;
    e->text = text;
    e->param = param;
    return e;
}

struct LeadHeroSetter {
    static void Set(AppDelegate& app, const stl::shared_ptr<QMHeroUnit>& hero) { app.setLeadHero(hero); }
};

// Packet 136 (acknowledge) with the id as a zigzag variable-length number.
Bytes AckFrame(unsigned char zigzagByte) {
    // Both 16-bit header fields go low byte first: packet number 136 is 0x88, and the length 5
    // counts the four header bytes plus the single payload byte. It fits only ids whose encoded
    // form is one byte; id 5 becomes zigzag 10, shifted left once to 0x14.
    return Bytes{0x88, 0x00, 0x05, 0x00, zigzagByte};
}
// Packet 135 without payload: the list is empty.
const Bytes kEmptyListFrame = {0x87, 0x00, 0x04, 0x00};

// Every event of a notice list.
struct EventLog {
    std::vector<Event> events;
    void Attach(QMTipinfo& list) {
        // The handler keeps the address of this log's vector, so the log must stay in place and
        // alive for as long as the list can fire.
        std::vector<Event>* into = &events;
        list.tipEvent += [into](TipInfoEvent event, long long id, XString kind) {
            into->push_back(Event(static_cast<int>(event), id, kind.c_str()));
        };
    }
    std::vector<Event> Take() {
        std::vector<Event> out;
        out.swap(events);
        return out;
    }
};

// A notice list on its own, with the registry filled.
class TipinfoList : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry lives outside the list and AddTipinfo looks executors up in it, so it is
        // filled before a test adds anything.
        QMTipinfo::_RegisterAllExecutor();
        log.Attach(list);
    }
    QMTipinfo list;
    EventLog log;
};

// One application object capturing the game connection's frames, a running
// scene for the message boxes, the registry filled and a lead hero.
class TipinfoApp : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("unit_tipinfo"));
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        // runWithScene only queues the scene; one turn of the main loop makes it the running one,
        // and TakeMessage looks for boxes among its children.
        director->runWithScene(scene);
        director->mainLoop();

        QMTipinfo::_RegisterAllExecutor();
        hero = QMHeroUnit::make();
        ASSERT_TRUE(hero);
        ASSERT_TRUE(hero->notices);
        LeadHeroSetter::Set(*App(), hero);
        // The log listens to the hero's own list, so events caused through the hero's methods and
        // the packet handlers are seen as well.
        log.Attach(*hero->notices);
    }
    void TearDown() override {
        // The application lets go of the hero first, then the fixture does, both before the
        // application is released. The guard is for a SetUp that failed before there was an
        // application.
        if (App()) LeadHeroSetter::Set(*App(), stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        ReleaseApp();
        // The translation table is global; a test that loaded one must not pass it on to the next.
        __language_destroy();
        Stop();
    }

    // The message box shown as (content, title), then removed; false when
    // none is shown. More than one box fails the test.
    bool TakeMessage(std::string& content, std::string& title) {
        content.clear();
        title.clear();
        int boxes = 0;
        // Each pass takes the first child with the box tag and removes it, which is what ends the
        // loop. With several boxes the strings are those of the last one, and the check after the
        // loop fails without stopping the caller.
        while (MessageLayer* box = dynamic_cast<MessageLayer*>(scene->getChildByTag(MessageLayer::kBoxTag))) {
            ++boxes;
            if (cocos2d::CCLabelTTF* c = dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent)))
                content = c->getString();
            if (cocos2d::CCLabelTTF* t = dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagTitle)))
                title = t->getString();
            box->removeFromParentAndCleanup(true);
        }
        EXPECT_LE(boxes, 1);
        return boxes > 0;
    }

    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    stl::shared_ptr<QMHeroUnit> hero;
    EventLog log;
};

// ---- the registry ----

TEST(TipinfoRegistry, EveryKindHasItsExecutorAndOthersNone) {
    QMTipinfo::_RegisterAllExecutor();
    struct Case {
        const char* kind;
        ExecutorFn executor;
    } const cases[] = {
        {"_ForgeEquip", &TipExecutor_ShowForgeEquipment},
        {"_EquipGem", &TipExecutor_ShowGemEquipment},
        {"_GhostFireEnd", &TipExecutor_GhostFireEnd},
        {"_PlantRipe", &TipExecutor_PlantRipe},
        {"_CleanPet", &TipExecutor_GoldEgg},
        {"RedeemCode", &TipExecutor_RedeemCode},
        {"SystemAward", &TipExecutor_SystemAward},
        {"AthleticsAward", &TipExecutor_SystemAward},
        {"SystemGift", &TipExecutor_SystemAward},
        {"LossItem", &TipExecutor_SystemAward},
        {"GlobalBossAward", &TipExecutor_SystemAward},
        {"KillBoss", &TipExecutor_SystemAward},
        {"ShootSunAward", &TipExecutor_ShootSunTopAward},
        {"TimePrisionAward", &TipExecutor_SystemAward},
    };
    // The size check makes the table complete: a newly registered kind fails here until it gets a
    // row. It also depends on other tests removing names they add.
    EXPECT_EQ(QMTipinfo::_GetTipinfoExecutorFactory().size(), sizeof(cases) / sizeof(cases[0]));
    for (const Case& c : cases) {
        TipinfoExecutor found = QMTipinfo::_FindExecutor(XString(c.kind));
        EXPECT_FALSE(found.IsEmpty()) << c.kind;
        EXPECT_TRUE(found == TipinfoExecutor(c.executor)) << c.kind;
    }
    // Names match exactly: case, prefix and neighbours find nothing.
    for (const char* other : {"", "_forgeequip", "ForgeEquip", "_ForgeEquip ", "Mail", "ShootSun"})
        EXPECT_TRUE(QMTipinfo::_FindExecutor(XString(other)).IsEmpty()) << other;
}

TEST(TipinfoRegistry, RegisteringAgainReplacesAndKeepsOtherNames) {
    QMTipinfo::ExecutorMap& registry = QMTipinfo::_GetTipinfoExecutorFactory();
    // A wrong executor under a built-in name shows that registering overwrites, and a name of the
    // test's own shows that it does not clear the map first.
    registry[XString("SystemAward")] = TipinfoExecutor(&TipExecutor_GoldEgg);
    registry[XString("CustomKind")] = TipinfoExecutor(&TipExecutor_RedeemCode);
    QMTipinfo::_RegisterAllExecutor();
    EXPECT_TRUE(QMTipinfo::_FindExecutor(XString("SystemAward")) == TipinfoExecutor(&TipExecutor_SystemAward));
    EXPECT_TRUE(QMTipinfo::_FindExecutor(XString("CustomKind")) == TipinfoExecutor(&TipExecutor_RedeemCode));
    // The map outlives the test; left in, this name would make 15 entries where the registry test
    // expects 14.
    registry.erase(XString("CustomKind"));
}

// ---- titles ----

struct TitleCase {
    const char* kind;
    const char* title;
    const char* shown;             // without a translation table
    const char* shownTranslated;   // with the fixture's table
};

// Only 1, 2 and 4 add a place to the LossItem title; 3, other numbers and text that is no number
// give the plain one. Reading stops at the first character after the digits, so "2abc" counts as
// 2. The row of nines exceeds 64 bits and still gives the plain title.
const TitleCase kTitleCases[] = {
    {"LossItem", "1", "遗失物品-首杀奖励", "Lost item - first kill"},
    {"LossItem", "2", "遗失物品-大转盘", "Lost item - wheel"},
    {"LossItem", "3", "遗失物品", "Lost item"},
    {"LossItem", "4", "遗失物品-宝箱关卡奖励", "Lost item - chest stage"},
    {"LossItem", "0", "遗失物品", "Lost item"},
    {"LossItem", "", "遗失物品", "Lost item"},
    {"LossItem", "-2", "遗失物品", "Lost item"},
    {"LossItem", " 2", "遗失物品-大转盘", "Lost item - wheel"},  // read like atoi
    {"LossItem", "2abc", "遗失物品-大转盘", "Lost item - wheel"},
    {"LossItem", "abc", "遗失物品", "Lost item"},
    {"LossItem", "99999999999999999999", "遗失物品", "Lost item"},
    {"LossItem", "4294967298", "遗失物品", "Lost item"},  // 2^32 + 2 is no place, not 2
    {"lossitem", "2", "2", "2"},  // only the exact kind has computed titles
    {"SystemAward", "2", "2", "2"},
    {"SystemAward", "遗失物品", "遗失物品", "遗失物品"},  // other kinds are never translated
    {"", "标题", "标题", "标题"},
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay next to the type;
// without it a failing row prints as raw bytes.
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.kind << " \"" << c.title << "\"";
}

class TipinfoTitles : public ::testing::TestWithParam<TitleCase> {
protected:
    void TearDown() override {
        // The loaded table and the file utilities with their fixture root are process-wide, so
        // both are dropped before the next test.
        __language_destroy();
        cocos2d::CCFileUtils::purgeFileUtils();
    }
};

TEST_P(TipinfoTitles, ComputedAndTranslatedAsTheKindSays) {
    const TitleCase& c = GetParam();
    // Untranslated text is checked first, with any table from before dropped. The second check
    // builds a new entry, so the title goes in as the raw number again.
    __language_destroy();
    EXPECT_EQ(std::string(QMTipinfo::GetTipinfoTitle(Entry(1, c.kind, c.title)).c_str()), c.shown);

    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    ASSERT_TRUE(__language_initialize("tipinfo"));
    EXPECT_EQ(std::string(QMTipinfo::GetTipinfoTitle(Entry(1, c.kind, c.title)).c_str()), c.shownTranslated);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TipinfoTitles, ::testing::ValuesIn(kTitleCases));

TEST(TipinfoTitle, AnEmptyEntryHasNoTitle) {
    EXPECT_TRUE(QMTipinfo::GetTipinfoTitle(stl::shared_ptr<QMTipinfoEntry>()).IsEmpty());
}

// ---- the list without an application ----

TEST_F(TipinfoList, AddingSetsTitleAndExecutorAndReplacesTheSameId) {
    stl::shared_ptr<QMTipinfoEntry> lost = Entry(7, "LossItem", "2", "text", "param");
    list.AddTipinfo(lost);
    // The title is read from the entry passed in: AddTipinfo lists that very object and writes
    // title and executor into it, so the caller's entry changes.
    EXPECT_EQ(std::string(lost->title.c_str()), "遗失物品-大转盘");
    EXPECT_TRUE(lost->executor == TipinfoExecutor(&TipExecutor_SystemAward));
    EXPECT_EQ(list.FindTipinfo(7), lost);

    // No executor for an unknown kind; the notice is listed all the same.
    stl::shared_ptr<QMTipinfoEntry> unknown = Entry(3, "Unknown", "t");
    // An executor set beforehand shows that adding overwrites it with an empty one when the kind
    // is unknown.
    unknown->executor = TipinfoExecutor(&TipExecutor_GoldEgg);
    list.AddTipinfo(unknown);
    EXPECT_TRUE(unknown->executor.IsEmpty());
    EXPECT_EQ(list.FindTipinfo(3), unknown);

    // The same id again replaces the notice and fires again.
    stl::shared_ptr<QMTipinfoEntry> again = Entry(7, "_PlantRipe", "ripe");
    list.AddTipinfo(again);
    EXPECT_EQ(list.FindTipinfo(7), again);
    EXPECT_EQ(list.entries.size(), 2u);
    EXPECT_TRUE(again->executor == TipinfoExecutor(&TipExecutor_PlantRipe));

    // An empty entry changes nothing.
    list.AddTipinfo(stl::shared_ptr<QMTipinfoEntry>());
    EXPECT_EQ(list.entries.size(), 2u);

    // Replacing id 7 fires another add event (0) and no removal (1) for the notice that gave way;
    // the empty entry fires nothing.
    EXPECT_EQ(log.Take(), (std::vector<Event>{Event(0, 7, "LossItem"), Event(0, 3, "Unknown"),
                                              Event(0, 7, "_PlantRipe")}));
}

TEST_F(TipinfoList, ChangingTakesTextAndParamOnlyForAListedId) {
    stl::shared_ptr<QMTipinfoEntry> listed = Entry(5, "SystemAward", "title", "old text", "old param");
    list.AddTipinfo(listed);
    log.Take();

    // The event names the kind of the entry handed in, OtherKind, though the listed notice keeps
    // SystemAward. A listener that needs the listed kind has to look it up by id.
    struct Case {
        const char* name;
        stl::shared_ptr<QMTipinfoEntry> given;
        bool changed;
        std::vector<Event> events;
    } const cases[] = {
        {"listed", Entry(5, "OtherKind", "other title", "new text", "new param"), true,
         {Event(2, 5, "OtherKind")}},
        {"unlisted", Entry(6, "SystemAward", "t", "x", "y"), false, {}},
        {"empty", stl::shared_ptr<QMTipinfoEntry>(), false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.ChangeTipinfoData(c.given), c.changed) << c.name;
        EXPECT_EQ(log.Take(), c.events) << c.name;
    }
    // The listed notice keeps its own title, kind and executor.
    EXPECT_EQ(list.FindTipinfo(5), listed);
    EXPECT_EQ(std::string(listed->text.c_str()), "new text");
    EXPECT_EQ(std::string(listed->param.c_str()), "new param");
    EXPECT_EQ(std::string(listed->title.c_str()), "title");
    EXPECT_EQ(std::string(listed->kind.c_str()), "SystemAward");
    EXPECT_TRUE(listed->executor == TipinfoExecutor(&TipExecutor_SystemAward));
    EXPECT_FALSE(list.FindTipinfo(6));
}

TEST_F(TipinfoList, FindingByKindGivesTheSmallestIdWithExactlyThatKind) {
    // Added out of order, so the expected 12 is neither the first nor the last one added. Ids
    // compare as signed numbers: -5 comes before 20.
    for (long long id : {40LL, 12LL, 30LL}) list.AddTipinfo(Entry(id, "_PlantRipe"));
    list.AddTipinfo(Entry(-5, "SystemAward"));
    list.AddTipinfo(Entry(20, "SystemAward"));
    list.AddTipinfo(Entry(LLONG_MAX, "KillBoss"));
    struct Case {
        const char* kind;
        long long id;
    } const cases[] = {
        {"_PlantRipe", 12}, {"SystemAward", -5}, {"KillBoss", LLONG_MAX},
        {"_PlantRip", 0},   {"_plantripe", 0},   {"", 0},
        {nullptr, 0},
    };
    // By kind, the result is an id and 0 means none found, so a notice with id 0 could not be told
    // from a miss. By id, the result is the entry or an empty pointer.
    for (const Case& c : cases) EXPECT_EQ(list.FindTipinfo(c.kind), c.id) << (c.kind ? c.kind : "(null)");
    EXPECT_FALSE(list.FindTipinfo(13));
    EXPECT_EQ(list.FindTipinfo(-5)->kind, XString("SystemAward"));
}

TEST_F(TipinfoList, RemovingWithoutAnApplicationSendsNothingAndStillFires) {
    // A guard on the setting: with an application left over, emptying the list would go on to send
    // packet 135.
    ASSERT_EQ(sharedAppDelegate(), nullptr);
    list.AddTipinfo(Entry(1, "KillBoss"));
    log.Take();
    EXPECT_TRUE(list.DelTipinfo(1));
    // An id that is not listed still fires the removal event, with an empty kind because there is
    // no entry to take it from.
    EXPECT_FALSE(list.DelTipinfo(1));
    EXPECT_EQ(log.Take(), (std::vector<Event>{Event(1, 1, "KillBoss"), Event(1, 1, "")}));
}

// ---- removing, with the packets it sends ----

TEST_F(TipinfoApp, RemovingTellsTheServerEachTimeTheListIsEmpty) {
    QMTipinfo& list = *hero->notices;
    stl::shared_ptr<QMTipinfoEntry> a = Entry(1, "SystemGift");
    stl::shared_ptr<QMTipinfoEntry> b = Entry(2, "_EquipGem");
    list.AddTipinfo(a);
    list.AddTipinfo(b);
    log.Take();

    // The steps run in order on one list. The packet depends on the list being empty after the
    // call, not on something having been removed: id 9 sends nothing while two notices remain, and
    // the second removal of id 2 sends again.
    struct Step {
        long long id;
        stl::shared_ptr<QMTipinfoEntry> returned;
        Event event;
        Frames frames;
        size_t left;
    } const steps[] = {
        {9, stl::shared_ptr<QMTipinfoEntry>(), Event(1, 9, ""), {}, 2},  // unlisted, list not empty
        {1, a, Event(1, 1, "SystemGift"), {}, 1},
        {2, b, Event(1, 2, "_EquipGem"), {kEmptyListFrame}, 0},  // the last one
        {2, stl::shared_ptr<QMTipinfoEntry>(), Event(1, 2, ""), {kEmptyListFrame}, 0},  // already empty
        {0, stl::shared_ptr<QMTipinfoEntry>(), Event(1, 0, ""), {kEmptyListFrame}, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(list.DelTipinfo(s.id), s.returned) << s.id;
        EXPECT_EQ(log.Take(), std::vector<Event>{s.event}) << s.id;
        EXPECT_EQ(TakeFrames(), s.frames) << s.id;
        EXPECT_EQ(list.entries.size(), s.left) << s.id;
    }
}

// ---- the hero's operations ----

TEST_F(TipinfoApp, ExecutingSendsTheIdOnlyForAListedNotice) {
    hero->AddTipinfo(Entry(5, "SystemAward"), false);
    hero->AddTipinfo(Entry(-3, "SystemAward"), true);
    hero->AddTipinfo(Entry(1000, "SystemAward"), false);
    hero->AddTipinfo(Entry(LLONG_MAX, "SystemAward"), false);
    TakeFrames();

    // The low bits of the first byte tell how many bytes follow. Zigzag 2000 needs two in all:
    // 2000 << 2 | 1 is 0x1F41, stored as 41 1F, length 4 + 2 = 6. LLONG_MAX gives
    // 0xFFFFFFFFFFFFFFFE, which takes a 0xFF byte and then all eight bytes, low first: 4 + 9 = 13,
    // or 0x0D.
    struct Case {
        long long id;
        bool sent;
        Bytes frame;
    } const cases[] = {
        {5, true, AckFrame(0x14)},                 // zigzag 10, one byte (value << 1)
        {-3, true, AckFrame(0x0A)},                // zigzag 5
        {1000, true, {0x88, 0x00, 0x06, 0x00, 0x41, 0x1F}},  // zigzag 2000 in two bytes
        {LLONG_MAX, true, {0x88, 0x00, 0x0D, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {6, false, {}},
        {0, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hero->ExecuteTipinfo(c.id), c.sent) << c.id;
        EXPECT_EQ(TakeFrames(), c.sent ? Frames{c.frame} : Frames{}) << c.id;
    }
    // Acknowledging leaves the notice listed: the server removes it.
    EXPECT_EQ(hero->notices->entries.size(), 4u);
}

TEST_F(TipinfoApp, AddingAndUpdatingThroughTheHero) {
    // UpdateTipinfo falls back to adding when the id is not listed, so an empty entry has to be
    // refused on that way too.
    hero->AddTipinfo(stl::shared_ptr<QMTipinfoEntry>(), true);
    hero->UpdateTipinfo(stl::shared_ptr<QMTipinfoEntry>());
    EXPECT_TRUE(log.Take().empty());

    hero->AddTipinfo(Entry(4, "LossItem", "1", "t", "p"), false);
    EXPECT_EQ(std::string(hero->notices->FindTipinfo(4)->title.c_str()), "遗失物品-首杀奖励");
    // Listed: text and param change; unlisted: added.
    hero->UpdateTipinfo(Entry(4, "LossItem", "2", "t2", "p2"));
    hero->UpdateTipinfo(Entry(8, "LossItem", "2", "t8", "p8"));
    EXPECT_EQ(log.Take(), (std::vector<Event>{Event(0, 4, "LossItem"), Event(2, 4, "LossItem"),
                                              Event(0, 8, "LossItem")}));
    // Id 4 keeps the title computed from its first number, 1, even though the update says 2; id 8
    // is new, so adding computes its title from 2.
    stl::shared_ptr<QMTipinfoEntry> four = hero->notices->FindTipinfo(4);
    EXPECT_EQ(std::string(four->title.c_str()), "遗失物品-首杀奖励");
    EXPECT_EQ(std::string(four->text.c_str()), "t2");
    EXPECT_EQ(std::string(four->param.c_str()), "p2");
    EXPECT_EQ(std::string(hero->notices->FindTipinfo(8)->title.c_str()), "遗失物品-大转盘");
    EXPECT_TRUE(TakeFrames().empty());
}

// ---- the notice packets ----

TEST_F(TipinfoApp, PacketsReachTheListAndNothingWithoutAHero) {
    NetPacket_Tipinfo add(135);
    add.tipId = 77;
    add.flag = 1;
    add.kind = "RedeemCode";
    // data1 becomes the title, data2 the text and data3 the param.
    add.data1 = "兑换码";
    add.data2 = "恭喜获得";
    add.data3 = "1001,2";
    ApplyTipinfoAdd(hero.get(), add);
    ApplyTipinfoAdd(nullptr, add);
    stl::shared_ptr<QMTipinfoEntry> got = hero->notices->FindTipinfo(77);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(got->kind.c_str()), "RedeemCode");
    EXPECT_EQ(std::string(got->title.c_str()), "兑换码");
    EXPECT_EQ(std::string(got->text.c_str()), "恭喜获得");
    EXPECT_EQ(std::string(got->param.c_str()), "1001,2");
    EXPECT_TRUE(got->executor == TipinfoExecutor(&TipExecutor_RedeemCode));

    // An id beyond the signed range keeps its 64 bits.
    add.tipId = 0xFFFFFFFFFFFFFFFFull;
    ApplyTipinfoAdd(hero.get(), add);
    EXPECT_TRUE(hero->notices->FindTipinfo(-1));
    EXPECT_EQ(log.Take(), (std::vector<Event>{Event(0, 77, "RedeemCode"), Event(0, -1, "RedeemCode")}));

    // The mail list: a listed id gets its (empty) text and param, an unlisted
    // one is added with the record's title.
    NetPacket_MailList mails(137);
    mails.entries.resize(2);
    mails.entries[0].id = 77;
    mails.entries[0].kind = "RedeemCode";
    // Id 77 is listed, and changing takes no title, so this text goes nowhere; for id 90 the same
    // field is the title number.
    mails.entries[0].data = "ignored title";
    mails.entries[1].id = 90;
    mails.entries[1].kind = "LossItem";
    mails.entries[1].data = "4";
    mails.refresh = 1;
    ApplyTipinfoMailList(hero.get(), mails);
    ApplyTipinfoMailList(nullptr, mails);
    EXPECT_EQ(log.Take(), (std::vector<Event>{Event(2, 77, "RedeemCode"), Event(0, 90, "LossItem")}));
    EXPECT_TRUE(got->text.IsEmpty());
    EXPECT_TRUE(got->param.IsEmpty());
    EXPECT_EQ(std::string(got->title.c_str()), "兑换码");
    EXPECT_EQ(std::string(hero->notices->FindTipinfo(90)->title.c_str()), "遗失物品-宝箱关卡奖励");

    NetPacket_Int64 del(136);
    del.n1 = 77;
    ApplyTipinfoDel(nullptr, del);
    EXPECT_TRUE(hero->notices->FindTipinfo(77));
    ApplyTipinfoDel(hero.get(), del);
    EXPECT_FALSE(hero->notices->FindTipinfo(77));
    del.n1 = -1;
    ApplyTipinfoDel(hero.get(), del);
    del.n1 = 90;
    ApplyTipinfoDel(hero.get(), del);
    EXPECT_EQ(log.Take(), (std::vector<Event>{Event(1, 77, "RedeemCode"), Event(1, -1, "RedeemCode"),
                                              Event(1, 90, "LossItem")}));
    // Three notices were listed, and the removals leave 2, 1 and 0; only the last one sends the
    // packet.
    EXPECT_EQ(TakeFrames(), Frames{kEmptyListFrame});

    // A hero without a notice list ignores the packets.
    stl::shared_ptr<QMHeroUnit> bare = QMHeroUnit::make();
    // The list has to be taken away: an empty list would answer the removal with packet 135, so
    // silence here shows the packet was ignored.
    bare->notices.reset();
    ApplyTipinfoDel(bare.get(), del);
    EXPECT_TRUE(TakeFrames().empty());
}

// ---- the executors ----

struct ExecutorCase {
    const char* kind;
    const char* title;
    const char* text;
    bool acknowledges;
    bool message;
    const char* messageTitle;  // as shown
};

// _CleanPet neither acknowledges nor shows a box, yet its executor still returns true. LossItem
// shows the title computed on adding, and ShootSunAward puts its own title in place of the one
// received.
const ExecutorCase kExecutorCases[] = {
    {"_ForgeEquip", "", "", true, false, ""},
    {"_EquipGem", "", "", true, false, ""},
    {"_GhostFireEnd", "", "", true, false, ""},
    {"_PlantRipe", "", "", true, false, ""},
    {"_CleanPet", "", "", false, false, ""},
    {"RedeemCode", "兑换成功", "获得元宝100", true, true, "兑换成功"},
    {"SystemAward", "系统奖励", "请查收", true, true, "系统奖励"},
    {"AthleticsAward", "竞技场奖励", "第3名", true, true, "竞技场奖励"},
    {"SystemGift", "礼包", "礼物", true, true, "礼包"},
    {"LossItem", "2", "找回的物品", true, true, "Lost item - wheel"},
    {"GlobalBossAward", "世界Boss", "伤害奖励", true, true, "世界Boss"},
    {"KillBoss", "击杀", "最后一击", true, true, "击杀"},
    {"ShootSunAward", "原标题", "第1名", true, true, "Wheel ranking reward"},
    {"TimePrisionAward", "时光牢狱", "奖励", true, true, "时光牢狱"},
};

void PrintTo(const ExecutorCase& c, std::ostream* os) {
    *os << c.kind;
}

// TipinfoApp already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TipinfoExecutors : public TipinfoApp, public ::testing::WithParamInterface<ExecutorCase> {};

TEST_P(TipinfoExecutors, ActOnTheLeadHeroWhateverHeroTheyAreGiven) {
    const ExecutorCase& c = GetParam();
    // Loaded before the notice is added, because adding is when LossItem's title is computed and
    // translated.
    ASSERT_TRUE(__language_initialize("tipinfo"));
    hero->AddTipinfo(Entry(5, c.kind, c.title, c.text), false);
    stl::shared_ptr<QMTipinfoEntry> entry = hero->notices->FindTipinfo(5);
    ASSERT_TRUE(entry);
    ASSERT_FALSE(entry->executor.IsEmpty());
    TakeFrames();
    log.Take();

    // Handed another hero (which does not list the notice) and any text.
    stl::shared_ptr<QMHeroUnit> other = QMHeroUnit::make();
    // The other hero does not list id 5, and an id is acknowledged only where it is listed, so the
    // frame shows that the call went through the lead hero.
    EXPECT_TRUE(entry->executor(other.get(), entry.get(), XString("ignored")));
    EXPECT_EQ(TakeFrames(), c.acknowledges ? Frames{AckFrame(0x14)} : Frames{});
    std::string content, title;
    EXPECT_EQ(TakeMessage(content, title), c.message);
    if (c.message) {
        EXPECT_EQ(content, c.text);
        EXPECT_EQ(title, c.messageTitle);
    }
    // The notice stays until the server removes it; no event fires.
    EXPECT_TRUE(hero->notices->FindTipinfo(5));
    EXPECT_TRUE(log.Take().empty());

    // Without a lead hero nothing is acknowledged; the box still shows.
    LeadHeroSetter::Set(*App(), stl::shared_ptr<QMHeroUnit>());
    // The listing hero is passed in, but with no lead hero set the acknowledgement is left out;
    // the result is still true.
    EXPECT_TRUE(entry->executor(hero.get(), entry.get(), XString()));
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(TakeMessage(content, title), c.message);

    // A null notice is refused.
    EXPECT_FALSE(entry->executor(hero.get(), nullptr, XString()));
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_FALSE(TakeMessage(content, title));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TipinfoExecutors, ::testing::ValuesIn(kExecutorCases));

TEST_F(TipinfoApp, AnAwardWithoutTitleShowsTheBoxsOwnTitle) {
    hero->AddTipinfo(Entry(2, "SystemAward", "", "内容"), false);
    stl::shared_ptr<QMTipinfoEntry> entry = hero->notices->FindTipinfo(2);
    // No hero is passed at all, and the acknowledgement still goes through the lead hero: id 2 is
    // zigzag 4, sent as 0x08.
    EXPECT_TRUE(entry->executor(nullptr, entry.get(), XString()));
    std::string content, title;
    ASSERT_TRUE(TakeMessage(content, title));
    EXPECT_EQ(content, "内容");
    EXPECT_EQ(title, "提 示");
    EXPECT_EQ(TakeFrames(), Frames{AckFrame(0x08)});
}

}  // namespace qmtipinfo_test
