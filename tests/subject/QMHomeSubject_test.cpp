// The home subject: the XML page both ways, the farm requests with their
// refusals and prices, replies growing the farm (and refusing fields past
// the sixth), the pet house, steals from friends, the goddess throne and
// its gathered experience, and the function badges.

#include "subject/QMHomeSubject.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "subject/QMSocietySubject.h"
#include "subject/QMTimePoolSubject.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/MoneyClassify.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace qmhomesubject_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using capturing_app_support::VarInt;
using capturing_app_support::ZigZag;
using kdx_singlebyte::XString;
using Tessarine::FarmFieldUnit;
using Tessarine::HomeFuncEvent;
using Tessarine::QMHomeSubject;
using Tessarine::QMSocietySubject;
using Tessarine::QMTimePoolSubject;
using Tessarine::SocietyAttribute;
using Tessarine::TimePoolClassify;
using Strings = std::vector<std::string>;
using Frames = std::vector<Bytes>;

// Drives a home subject through its public calls and compares what comes out: captured frames for
// requests, recorded events for replies, toasts for refusals, and the subject's own fields. One
// fixture wires hero, home, time pool and friend list together, and its helpers put the farm, the
// purse and the friend entries into a known state before a call. Reading frames or events also
// drains them, so a check sees what happened since the previous one. Many tests walk a table of
// rows, set the state a row needs, make the call and name the row on failure. The game tables live
// in one global object, so they are swapped before a test and put back after it.
Tessarine::PlantAttribute Crop(uint32_t kind, uint32_t quality, uint32_t cost) {
    Tessarine::PlantAttribute row;
    row.value1 = kind;
    row.value2 = quality;
    // No test here looks at value3, so it is the same in all the rows; kind, quality and cost are
    // what the planting tests depend on.
    row.value3 = 10;
    row.value4 = cost;
    return row;
}

// The field's current level is the index of the row, counted from 0. A level 1 field reads
// UpLevel(10, 0, 500): hero level 10 and 500 copper. A level 2 field reads UpLevel(40, 1, 20):
// hero level 40 and 20 gold. Level 3 has no row and so is the top.
Tessarine::FarmfieldUpLevelAttribute UpLevel(int heroLevel, int currency, int price) {
    Tessarine::FarmfieldUpLevelAttribute row;
    row.value1 = heroLevel;
    row.value2 = currency;
    row.value3 = price;
    return row;
}

// The number of fields already owned picks the row. With two fields it is Open(20, 1000), so the
// third field needs hero level 20 and 1000 copper; with four fields there is no row left.
Tessarine::FarmfieldOpenAttribute Open(int heroLevel, int copper) {
    Tessarine::FarmfieldOpenAttribute row;
    row.value1 = heroLevel;
    row.value2 = copper;
    return row;
}

// Indexed by the throne's present level, counted from 0, so a level 2 throne needs the hero level
// of the third row, 50.
Tessarine::PrayUpLevelAtt Pray(int heroLevel) {
    Tessarine::PrayUpLevelAtt row;
    row.value1 = heroLevel;
    return row;
}

// Lets the case tables keep timer kinds as plain integers. The tests use 1 for the pet's gift, 3
// for the field at index 1, 11 for the hero's goddess and 12 for the guest.
TimePoolClassify Timer(int kind) {
    return static_cast<TimePoolClassify>(kind);
}

// The body is a zigzag integer followed by a string, the shape shared by the steal request (96)
// and the throne requests (105). An empty text is still encoded.
Bytes IntStringFrame(unsigned short id, int n, const std::string& text) {
    return Frame(id, Cat(ZigZag(n), Str(text)));
}

// Hero "Me" (level 30) with home, time pool and friend list on a captured
// connection; the home's events and the toasts recorded; small crop, field,
// expansion and throne tables in place of the game's.
class HomeSubject : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        // A plain ASSERT inside Start would end only Start; this wrapper also ends SetUp, so
        // nothing below runs on an app that failed to start.
        ASSERT_NO_FATAL_FAILURE(Start("home_subject"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // In cocos2d, runWithScene only queues the scene. One pass of the main loop makes it the
        // running scene.
        director->mainLoop();
        Tessarine::AttributeContent& att = Tessarine::theAtt;
        // The five tables are copied before they are replaced, because theAtt is shared by the
        // whole process and TearDown has to hand the old rows back.
        savedPlants = att.plants;
        savedUpLevels = att.farmfieldUpLevels;
        savedOpens = att.farmfieldOpens;
        savedPrayLevels = att.prayUpLevels;
        savedPrayRates = att.prayExpPerMin;
        // The second (1, 2) row is never the price: the first match is.
        att.plants = {Crop(0, 1, 0), Crop(1, 2, 5), Crop(2, 5, 7), Crop(1, 2, 99)};
        // Row n: from level n to n + 1.
        att.farmfieldUpLevels = {UpLevel(1, 0, 1), UpLevel(10, 0, 500), UpLevel(40, 1, 20)};
        att.farmfieldOpens = {Open(1, 0), Open(1, 100), Open(20, 1000), Open(50, 100)};
        att.prayUpLevels = {Pray(1), Pray(20), Pray(50)};
        // Experience per minute by throne level, with level 1 at the first entry: level 2 gathers
        // 20 a minute, and levels past 3 stay at 30.
        att.prayExpPerMin = {10, 20, 30};

        // Hero level 30 lies between the thresholds of the tables: it passes the rows asking for
        // 10 and 20 and fails those asking for 40 and 50.
        hero = subject_test_support::MakeHero(30, "Me");
        home = stl::shared_ptr<QMHomeSubject>::make();
        ASSERT_TRUE(home->Initialize(hero.get(), 1u << 22, nullptr));
        // The home is handed only the hero when it is initialised, so the pool and the friend list
        // have to hang on the hero as well. Tests take the time pool away by clearing the hero's
        // pointer.
        hero->homeSubject = home;
        pool = stl::shared_ptr<QMTimePoolSubject>::make();
        ASSERT_TRUE(pool->Initialize(hero.get(), 1u << 23, nullptr));
        hero->timePoolSubject = pool;
        society = stl::shared_ptr<QMSocietySubject>::make();
        ASSERT_TRUE(society->Initialize(hero.get(), 1u << 21, nullptr));
        hero->societySubject = society;
        App()->setLeadHero(hero);
        // Writes a farm event as "code:a:b", with ":text" added when there is a text. A plant
        // reply for field 4 with value 37 becomes "8:4:37".
        home->farmEvent += QMHomeSubject::FarmEventT::DelegateType(
            [this](HomeFuncEvent code, int a, int b, const XString& text) {
                std::ostringstream out;
                out << static_cast<int>(code) << ":" << a << ":" << b;
                if (!text.IsEmpty()) out << ":" << text.c_str();
                fired.push_back(out.str());
            });
        // Throne events go into the same list with a leading T, so one comparison covers both
        // events and the order they came in.
        home->throneEvent += QMHomeSubject::ThroneEventT::DelegateType(
            [this](HomeFuncEvent code, int value, const XString& text) {
                std::ostringstream out;
                out << "T" << static_cast<int>(code) << ":" << value;
                if (!text.IsEmpty()) out << ":" << text.c_str();
                fired.push_back(out.str());
            });
        // Frames and toasts left over from the wiring are dropped here, otherwise the first check
        // of a test would find them.
        TakeFrames();
        Tessarine::TipInfoLayer::purgeData();
        table_test_support::StartLogCapture();
    }
    void TearDown() override {
        table_test_support::StopLogCapture();
        Tessarine::AttributeContent& att = Tessarine::theAtt;
        att.plants = savedPlants;
        att.farmfieldUpLevels = savedUpLevels;
        att.farmfieldOpens = savedOpens;
        att.prayUpLevels = savedPrayLevels;
        att.prayExpPerMin = savedPrayRates;
        // The app is absent if Start failed, and TearDown runs even then, so both the app and the
        // hero are tested before use.
        if (App()) App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        if (hero) {
            // The hero and the fixture both hold the subjects. The hero's references go first, so
            // that the resets below release the last ones the fixture knows of.
            hero->homeSubject.reset();
            hero->timePoolSubject.reset();
            hero->societySubject.reset();
        }
        // The home goes before the pool because it leaves the pool's event when it is destroyed,
        // and the hero goes last because the subjects were initialised with a plain pointer to it.
        home.reset();
        pool.reset();
        society.reset();
        hero.reset();
        Tessarine::TipInfoLayer::purgeData();
        ReleaseApp();
        Stop();
    }

    void Gold(int amount) { hero->currencies[Tessarine::MoneyClassify_Gold] = amount; }
    void Copper(int amount) { hero->currencies[Tessarine::MoneyClassify_Copper] = amount; }

    // One field per state, each of the given level.
    void SetFields(const std::vector<int>& states, uint32_t level = 1) {
        // Replaces the farm instead of adding to it. Kind and quality keep their defaults, which
        // is why such fields read "state/level/0/0" in the dumps.
        home->fields.clear();
        for (int state : states) {
            stl::shared_ptr<FarmFieldUnit> field = stl::shared_ptr<FarmFieldUnit>::make();
            field->state = state;
            field->level = level;
            home->fields.push_back(field);
        }
    }
    // "state/level/kind/quality" per field.
    Strings FieldDump() const { return DumpOf(*home); }
    // Static and given the subject, so that the round-trip test can also dump a second home that
    // is not the fixture's.
    static Strings DumpOf(const QMHomeSubject& subject) {
        Strings out;
        for (const stl::shared_ptr<FarmFieldUnit>& f : subject.fields)
            out.push_back(std::to_string(f->state) + "/" + std::to_string(f->level) + "/" +
                          std::to_string(static_cast<int>(f->kind)) + "/" + std::to_string(f->quality));
        return out;
    }
    // Bit i of stealable stands for field i, so 0x0C offers the fields 2 and 3. An entry already
    // held under that name is overwritten.
    void SetEntry(const char* name, uint8_t flags, uint8_t stealable = 0) {
        SocietyAttribute record;
        record.flags = flags;
        record.stealableFields = stealable;
        society->entries[XString(name)] = record;
    }

    Strings TakeFired() {
        Strings out;
        // The swap empties the record, so the next call returns only events raised after this one.
        out.swap(fired);
        return out;
    }
    static std::string TakeToast() { return test_support::TakeToast(); }
    // The seconds the newest toast stays (its display mode); 0 without one.
    static int ToastMode() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        // Adding a half rounds to the nearest second, so a toast with 2.98 seconds left still
        // reads as 3 after a little time has passed.
        return tip ? static_cast<int>(tip->getRemainingTime() + 0.5f) : 0;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    stl::shared_ptr<QMHomeSubject> home;
    stl::shared_ptr<QMTimePoolSubject> pool;
    stl::shared_ptr<QMSocietySubject> society;
    // Filled by both recorders in the order the events fire, and emptied by TakeFired.
    Strings fired;
    std::vector<Tessarine::PlantAttribute> savedPlants;
    std::vector<Tessarine::FarmfieldUpLevelAttribute> savedUpLevels;
    std::vector<Tessarine::FarmfieldOpenAttribute> savedOpens;
    std::vector<Tessarine::PrayUpLevelAtt> savedPrayLevels;
    std::vector<int> savedPrayRates;
};

// ---- the page ----

TEST_F(HomeSubject, PageFarmKeepsAtMostSixFieldsAndAtLeastOneWhenPresent) {
    struct Case {
        const char* name;
        const char* farm;
        Strings fields;
    };
    // Seven field children with an x child among them. The x must not take a place: if it did, its
    // State 2 would show up in the dump and push the level 5 field back by one. Attributes that
    // are left out load as 0, the level included.
    const std::string seven =
        "<farm><field State=\"3\" Level=\"2\" Quality=\"4\" Classify=\"1\"/><x State=\"2\"/>"
        "<field State=\"2\"/><field/><field State=\"1\" Level=\"5\"/><field/><field/><field State=\"3\"/></farm>";
    const Case cases[] = {
        {"seven fields load six", seven.c_str(),
         {"3/2/1/4", "2/0/0/0", "0/0/0/0", "1/5/0/0", "0/0/0/0", "0/0/0/0"}},
        {"a farm without fields has one ploughed field", "<farm><x/></farm>", {"1/1/0/0"}},
        {"no farm child, no fields", "", {}},
    };
    for (const Case& c : cases) {
        // Three growing fields are there before each load, so a load that only appended, or that
        // left the old farm alone when the page has no farm child, would fail.
        SetFields({2, 2, 2});
        const std::string page = std::string("<Home FeedCount=\"1\">") + c.farm + "</Home>";
        ASSERT_TRUE(Tessarine::LoadSubjectPage(*home, XString(page.c_str()))) << c.name;
        EXPECT_EQ(c.fields, FieldDump()) << c.name;
    }
}

TEST_F(HomeSubject, PageRoundTripKeepsEverySavedValue) {
    // Every attribute differs from a fresh subject's value, so one that is lost on either way
    // shows. The name lists end in a semicolon, which must not produce an extra empty name.
    const char* page =
        "<Home FeedCount=\"2\" ChickenState=\"3\" FeedAward=\"7\" IFed=\"Ann;Bob;\" FedMine=\"Cid;\" "
        "StealTimes=\"4\" CemeteryLev=\"2\" MyFireLive=\"Ann\" GuestName=\"Bob\">"
        "<farm><field State=\"2\" Level=\"3\" Quality=\"5\" Classify=\"2\"/><field State=\"1\" Level=\"1\"/></farm>"
        "</Home>";
    ASSERT_TRUE(Tessarine::LoadSubjectPage(*home, XString(page)));
    EXPECT_EQ(2, home->feedCount);
    EXPECT_EQ(QMHomeSubject::Chicken_GiftReady, home->chickenState);
    EXPECT_EQ(7u, home->feedAward);
    EXPECT_EQ(4u, home->stealCount);
    EXPECT_EQ(2u, home->throneLevel);
    EXPECT_STREQ("Ann", home->goddessHost.c_str());
    EXPECT_STREQ("Bob", home->throneGuest.c_str());

    REF<kdx_singlebyte::XmlNode> saved;
    saved.CreateInstance(XString("Home"));
    // The second argument gives the direction: 0 writes the subject into the node, 1 reads it
    // back. The copy below is loaded from the very node written here.
    ASSERT_TRUE(home->SerializeXml(*saved, 0, 0));
    stl::shared_ptr<QMHomeSubject> copy = stl::shared_ptr<QMHomeSubject>::make();
    ASSERT_TRUE(copy->Initialize(hero.get(), 1u << 22, nullptr));
    ASSERT_TRUE(copy->SerializeXml(*saved, 1, 0));
    // Classify lands in the third place and Quality in the fourth, so State 2, Level 3, Quality 5
    // and Classify 2 read "2/3/2/5".
    EXPECT_EQ(Strings({"2/3/2/5", "1/1/0/0"}), DumpOf(*copy));
    EXPECT_EQ(2, copy->feedCount);
    EXPECT_EQ(QMHomeSubject::Chicken_GiftReady, copy->chickenState);
    EXPECT_EQ(7u, copy->feedAward);
    EXPECT_EQ(4u, copy->stealCount);
    EXPECT_EQ(2u, copy->throneLevel);
    ASSERT_EQ(2u, copy->cleanedByMe.size());
    EXPECT_STREQ("Bob", copy->cleanedByMe[1].c_str());
    ASSERT_EQ(1u, copy->cleanedMine.size());
    EXPECT_STREQ("Cid", copy->cleanedMine[0].c_str());
    EXPECT_STREQ("Ann", copy->goddessHost.c_str());
    EXPECT_STREQ("Bob", copy->throneGuest.c_str());
}

// The page never holds a farm without a field: an empty farm is written as one field of state 1,
// matching what loading gives for a farm child that has no fields.
TEST_F(HomeSubject, SavingAnEmptyFarmWritesOnePloughedField) {
    SetFields({});
    REF<kdx_singlebyte::XmlNode> saved;
    saved.CreateInstance(XString("Home"));
    ASSERT_TRUE(home->SerializeXml(*saved, 0, 0));
    kdx_singlebyte::XmlNode* farm = saved->FindFirstNode("farm");
    ASSERT_NE(nullptr, farm);
    ASSERT_EQ(1u, farm->m_Nodes.size());
    EXPECT_STREQ("1", farm->m_Nodes[0]->FindAttribValue("State").c_str());
}

TEST_F(HomeSubject, FollowsTheTimePoolOnceAndLeavesItWhenDestroyed) {
    // Counted as a difference, so the test does not depend on who else listens to the pool.
    const size_t before = pool->event.size();
    home->FinishSerializeXml(1, 1);
    // Finishing a load can happen more than once for the same home. A second subscription would
    // make it handle each pool event twice.
    home->FinishSerializeXml(1, 1);
    EXPECT_EQ(before + 1, pool->event.size());
    // Both owners must let go before the home is destroyed; with the hero's reference still held,
    // the subscription would stay.
    hero->homeSubject.reset();
    home.reset();
    EXPECT_EQ(before, pool->event.size());
    pool->AddTimer(Timer(1), 10, false, false);  // no subscriber left behind to run
}

// ---- farm requests ----

TEST_F(HomeSubject, HarvestSpeedUpCostsHalfAGoldAStartedMinuteAtLeastOne) {
    // The prices fit started minutes halved downwards, with 1 as the least. 90 s is 2 started
    // minutes, so 1 gold; 3600 s is 60, so 30; 121 s is 3, so 1; 59 s is 1, whose half would be 0,
    // so the minimum of 1 applies.
    struct Case {
        int seconds;
        int gold;
        bool sent;
    };
    const Case cases[] = {
        {90, 1, true}, {90, 0, false},   {3600, 30, true}, {3600, 29, false},
        {59, 1, true}, {59, 0, false},   {121, 1, true},   {121, 0, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.seconds) + "s with " + std::to_string(c.gold) + " gold";
        SetFields({1, 2});
        Gold(c.gold);
        // Kind 3 is the timer of field index 1, the one being harvested. The pool is not cleared
        // between rows, so a new timer has to take the place of the earlier one of its kind: 59 s
        // follows 3600 s.
        pool->AddTimer(Timer(3), c.seconds, false, false);
        EXPECT_EQ(c.sent, home->Harvest(1, true)) << what;
        EXPECT_EQ(c.sent ? "" : "你的元宝不足", TakeToast()) << what;
        EXPECT_EQ(c.sent ? Frames{Frame(93, Cat(ZigZag(1), ZigZag(1)))} : Frames{}, TakeFrames()) << what;
    }
}

TEST_F(HomeSubject, HarvestRefusalsAndFreePasses) {
    // The checks run from the outside in: the index, then the field, then its state, and only for
    // a growing field the speed-up, the time pool and the timer. The first row owns seven fields,
    // so index 6 is refused for being past the limit of six and not for being missing.
    struct Case {
        const char* name;
        std::vector<int> states;
        unsigned index;
        bool speedUp;
        bool withPool;
        bool pass;
        const char* toast;
    };
    const Case cases[] = {
        {"index past the farm", {3, 3, 3, 3, 3, 3, 3}, 6, false, true, false, "该块农田还未开垦"},
        {"missing field", {3}, 2, false, true, false, "该块农田还未开垦"},
        {"not ploughed", {0}, 0, true, true, false, "该块农田还未开垦"},
        {"empty field", {1}, 0, true, true, false, "该块农田中没有作物"},
        {"growing, no speed-up", {2}, 0, false, true, false, "作物尚未成熟"},
        {"growing without time pool", {2}, 0, true, false, false, "作物时间计算错误"},
        {"growing without a timer costs nothing", {2}, 0, true, true, true, ""},
        {"ripe", {3}, 0, false, true, true, ""},
    };
    for (const Case& c : cases) {
        SetFields(c.states);
        // Takes the pool from the hero but keeps it alive in the fixture, so a later row can put
        // the same one back.
        hero->timePoolSubject = c.withPool ? pool : stl::shared_ptr<QMTimePoolSubject>();
        EXPECT_EQ(c.pass, home->TestHarvest(c.index, c.speedUp, true)) << c.name;
        EXPECT_EQ(c.toast, TakeToast()) << c.name;
    }
}

TEST_F(HomeSubject, PlantTestsTheFieldTheCropAndTheGold) {
    // The field is tested before the crop, and the crop before the gold. The price row is the
    // first match on kind and quality: (1, 2) costs 5, so 4 gold is refused and 5 passes, though a
    // later row says 99.
    struct Case {
        const char* name;
        std::vector<int> states;
        unsigned index;
        int kind;
        int quality;
        int gold;
        bool withPool;
        bool pass;
        const char* toast;
    };
    const Case cases[] = {
        {"missing field", {1}, 3, 0, 1, 0, true, false, "该块农田还未开垦"},
        {"not ploughed", {0}, 0, 0, 1, 0, true, false, "该块农田还未开垦"},
        {"growing", {2}, 0, 0, 1, 0, true, false, "该块农田中尚有作物"},
        {"ripe", {3}, 0, 0, 1, 0, true, false, "该块农田中尚有作物"},
        {"unknown crop", {1}, 0, 9, 9, 100, true, false, "获取作物数据错误"},
        {"first row's price unpayable", {1}, 0, 1, 2, 4, true, false, "你的元宝不足"},
        {"first row's price paid", {1}, 0, 1, 2, 5, true, true, ""},
        {"free crop without gold", {1}, 0, 0, 1, 0, true, true, ""},
        {"no time pool", {1}, 0, 0, 1, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SetFields(c.states);
        Gold(c.gold);
        // Without a time pool planting is refused with no toast, unlike the other refusals in this
        // table.
        hero->timePoolSubject = c.withPool ? pool : stl::shared_ptr<QMTimePoolSubject>();
        EXPECT_EQ(c.pass, home->Plant(c.index, c.kind, c.quality, false)) << c.name;
        EXPECT_EQ(c.toast, TakeToast()) << c.name;
        // The index goes out as a plain varint, while kind and quality are zigzag encoded, where 1
        // becomes 2. Mixing the two up would send other numbers.
        const Bytes sent = Frame(91, Cat(Cat(VarInt(c.index), ZigZag(c.kind)), ZigZag(c.quality)));
        EXPECT_EQ(c.pass ? Frames{sent} : Frames{}, TakeFrames()) << c.name;
    }
    EXPECT_EQ(5, QMHomeSubject::GetPlantCost(1, 2));
    // Kind 2 exists only with quality 5, so both values have to match. -1 means no such crop and
    // cannot be confused with a free one, which costs 0.
    EXPECT_EQ(-1, QMHomeSubject::GetPlantCost(2, 4));
}

TEST_F(HomeSubject, ExpandFieldNeedsARowTheLevelAndTheCopper) {
    // The limit of six is tested before the table, which is why six fields and four fields are
    // refused in different words although neither has a row. After that come the hero level and
    // then the copper: 999 is short of the 1000 for the third field.
    struct Case {
        const char* name;
        size_t fields;
        int copper;
        bool pass;
        const char* toast;
    };
    const Case cases[] = {
        {"six fields", 6, 100000, false, "你的农田已没有待开垦的土地了"},
        {"no row", 4, 100000, false, "未找到开垦数据"},
        {"level 50 needed", 3, 100000, false, "你的等级不足"},
        {"copper short", 2, 999, false, "你的铜币不足"},
        {"copper enough", 2, 1000, true, ""},
        {"free first field", 0, 0, true, ""},
    };
    for (const Case& c : cases) {
        SetFields(std::vector<int>(c.fields, 1));
        Copper(c.copper);
        EXPECT_EQ(c.pass, home->ExpandField()) << c.name;
        EXPECT_EQ(c.toast, TakeToast()) << c.name;
        EXPECT_EQ(c.pass ? Frames{Frame(94, {})} : Frames{}, TakeFrames()) << c.name;
        // The index is still the old field count even after a request that passed. Asking does not
        // add the field; the reply with code 11 does.
        EXPECT_EQ(c.fields < 6 ? static_cast<int>(c.fields) : -1, home->GetExpandbleFieldIndex()) << c.name;
    }
}

TEST_F(HomeSubject, FieldUpLevelRefusalsAndPrices) {
    // An index past the six possible fields and a field not opened yet get different toasts. The
    // state comes next, then the top level, then the price. The pay flag matters for gold only: a
    // copper price is tested either way, so 499 of 500 is refused even with the flag off.
    struct Case {
        const char* name;
        std::vector<int> states;
        uint32_t level;
        unsigned index;
        bool pay;
        int copper;
        int gold;
        bool pass;
        const char* toast;
    };
    const Case cases[] = {
        {"index past the farm", {1}, 1, 6, true, 0, 0, false, "该块土地还未开垦"},
        {"missing field", {1}, 1, 2, true, 0, 0, false, "需要先开垦土地才能升级"},
        {"not ploughed", {0}, 1, 0, true, 0, 0, false, "需要先开垦土地才能升级"},
        {"growing", {2}, 1, 0, true, 0, 0, false, "需要先收取作物才能进行土地升级"},
        {"ripe", {3}, 1, 0, true, 0, 0, false, "需要先收取作物才能进行土地升级"},
        {"top level", {1}, 3, 0, true, 0, 0, false, "该块土地已达到最大等级"},
        {"copper is tested even without paying", {1}, 1, 0, false, 499, 0, false, "你的铜币不足"},
        {"copper paid", {1}, 1, 0, true, 500, 0, true, ""},
        {"gold untested without paying", {1}, 2, 0, false, 0, 0, true, ""},
        {"gold short", {1}, 2, 0, true, 0, 19, false, "你的元宝不足"},
    };
    for (const Case& c : cases) {
        SetFields(c.states, c.level);
        Copper(c.copper);
        Gold(c.gold);
        EXPECT_EQ(c.pass, home->TestFieldUpLevel(c.index, c.pay)) << c.name;
        EXPECT_EQ(c.toast, TakeToast()) << c.name;
    }
    // With the flag off the request is still sent, and it carries the index alone.
    SetFields({1}, 1);
    Copper(500);
    EXPECT_TRUE(home->FieldUpLevel(0, false));
    EXPECT_EQ(Frames{Frame(95, ZigZag(0))}, TakeFrames());
}

TEST_F(HomeSubject, FieldUpLevelStateNamesWhatIsMissing) {
    // 0 means the upgrade is open, -1 that this field cannot be upgraded now, and -2 that the
    // hero's level is too low. The level 30 hero gets -2 for the level 2 field, whose row asks for
    // 40, and 0 for the level 1 field, whose row asks for 10.
    struct Case {
        const char* name;
        std::vector<int> states;
        uint32_t level;
        unsigned index;
        int expected;
    };
    const Case cases[] = {
        {"missing", {1}, 1, 1, -1},          {"not empty", {2}, 1, 0, -1},
        {"top level", {1}, 3, 0, -1},        {"hero level 40 needed", {1}, 2, 0, -2},
        {"hero level 10 reached", {1}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SetFields(c.states, c.level);
        EXPECT_EQ(c.expected, home->GetFieldUpLevelState(c.index)) << c.name;
    }
}

// ---- farm replies ----

TEST_F(HomeSubject, PlantReplyPastTheFarmAddsTheFieldsBetween) {
    SetFields({3, 3});
    // The third value packs the crop: kind times 16 plus quality. 2 * 16 + 5 = 37 unpacks to kind
    // 2 (37 / 16) and quality 5 (37 % 16).
    home->OnSynchClientData(8, 4, 2 * 16 + 5);
    // Fields 2, 3 and 4 are opened first, each with its own event 11, and the planting is reported
    // last. A listener therefore learns of a field before it hears that something grows there.
    EXPECT_EQ(Strings({"11:2:0", "11:3:0", "11:4:0", "8:4:37"}), TakeFired());
    EXPECT_EQ(Strings({"3/1/0/0", "3/1/0/0", "1/1/0/0", "1/1/0/0", "2/1/2/5"}), FieldDump());
}

TEST_F(HomeSubject, FieldRepliesChangeTheFieldAndReport) {
    struct Case {
        int code;
        int b;
        const char* field;
    };
    // Code 9 makes the field ripe (state 3), 10 leaves it empty (state 1) and 12 sets the level.
    // The value of 12 is the new level itself and not a step: 4 turns level 1 into 4, and the
    // state stays at 2.
    const Case cases[] = {{9, 0, "3/1/0/0"}, {10, 0, "1/1/0/0"}, {12, 4, "2/4/0/0"}};
    for (const Case& c : cases) {
        SetFields({2});
        home->OnSynchClientData(c.code, 0, c.b);
        EXPECT_EQ(Strings({std::to_string(c.code) + ":0:" + std::to_string(c.b)}), TakeFired()) << c.code;
        EXPECT_EQ(Strings({c.field}), FieldDump()) << c.code;
    }
    SetFields({1});
    // Index 2 on a farm of one field opens index 1 as well, since the fields are kept in a row
    // without gaps.
    home->OnSynchClientData(11, 2, 0);
    EXPECT_EQ(Strings({"11:1:0", "11:2:0"}), TakeFired());
    home->OnSynchClientData(99, 0, 0);
    EXPECT_EQ(Strings(), TakeFired());
}

TEST_F(HomeSubject, FarmRepliesPastTheSixthFieldAreRefused) {
    struct Case {
        int code;
        int index;
    };
    // The largest valid index is 5. 100000 would grow the farm without bound if it were followed,
    // and -1 would turn into a huge number if it were taken as unsigned, so both ends are covered.
    const Case cases[] = {{8, 6}, {9, 6}, {10, 7}, {11, 6}, {12, 100000}, {9, -1}, {11, -1}};
    for (const Case& c : cases) {
        SetFields({2, 2});
        // Cleared per row, so the count below is that of this one reply: a refusal logs a single
        // line, raises no event and leaves the farm as it was.
        table_test_support::ClearLog();
        // 17 is a well-formed crop value (kind 1, quality 1), so the index is the only reason left
        // for a refusal.
        home->OnSynchClientData(c.code, c.index, 17);
        const std::string what = std::to_string(c.code) + " @" + std::to_string(c.index);
        EXPECT_EQ(Strings(), TakeFired()) << what;
        EXPECT_EQ(Strings({"2/1/0/0", "2/1/0/0"}), FieldDump()) << what;
        EXPECT_EQ(1u, table_test_support::TakeLog().size()) << what;
    }
    // Opening a field directly keeps the same limit, and does not depend on the reply handler
    // having tested the index first.
    home->OnExpandField(6);
    EXPECT_EQ(2u, home->fields.size());
}

// ---- pet house ----

TEST_F(HomeSubject, PetHouseStateSetsTheFeedCount) {
    struct Case {
        int state;
        int feedCount;
        size_t cleanedMine;
    };
    // State 1 starts a new round: the count goes to 0 and the names of those who cleaned are
    // dropped. States 2 and 3 mean the round is complete, so the count becomes 2. State 0 leaves
    // both alone.
    const Case cases[] = {{1, 0, 0}, {2, 2, 1}, {3, 2, 1}, {0, 1, 1}};
    for (const Case& c : cases) {
        // The count starts at 1 because the states set it to 0 or 2; a 1 afterwards proves it was
        // not touched.
        home->feedCount = 1;
        home->cleanedMine = {XString("Ann")};
        home->OnSynchClientData(5, c.state, 0);
        EXPECT_EQ(c.state, static_cast<int>(home->GetChickenState())) << c.state;
        EXPECT_EQ(c.feedCount, home->GetFeedCount()) << c.state;
        EXPECT_EQ(c.cleanedMine, home->cleanedMine.size()) << c.state;
        EXPECT_EQ(Strings({"5:" + std::to_string(c.state) + ":0"}), TakeFired()) << c.state;
    }
    home->OnSynchClientData(2, 1, 0);
    EXPECT_EQ(1, home->GetFeedCount());
    EXPECT_EQ(Strings({"2:1:0"}), TakeFired());
}

TEST_F(HomeSubject, FeedNamesFillTheListsAndTellWhoCleaned) {
    // A value of -1 means the hero cleaned the named friend's house: event 3, and the hero's own
    // count stays. Any other value here is the new count of the hero's own house, the name being
    // the cleaner's: event 2, with the gift added to the toast at 2. If the cleaner is the hero,
    // in whatever case, the name goes into both lists.
    struct Case {
        const char* name;
        int a;
        const char* toast;
        Strings events;
        size_t byMe;
        size_t mine;
        int feedCount;
    };
    const Case cases[] = {
        {"Ann", -1, "你清扫了Ann的宠舍", {"3:-1:0:Ann"}, 1, 0, 0},
        {"me", 2, "你清扫了自己的宠舍，宠物已经去准备感谢礼物了", {"2:2:0"}, 1, 1, 2},
        {"Me", 1, "你清扫了自己的宠舍", {"2:1:0"}, 1, 1, 1},
        {"Bob", 2, "Bob清扫了你的宠舍，宠物已经去准备感谢礼物了", {"2:2:0"}, 0, 1, 2},
        {"Bob", 1, "Bob清扫了你的宠舍", {"2:1:0"}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        home->cleanedByMe.clear();
        home->cleanedMine.clear();
        home->feedCount = 0;
        home->AddFeedName(XString(c.name), c.a);
        EXPECT_EQ(3, ToastMode()) << c.name << c.a;
        EXPECT_EQ(c.toast, TakeToast()) << c.name << c.a;
        EXPECT_EQ(c.events, TakeFired()) << c.name << c.a;
        EXPECT_EQ(c.byMe, home->cleanedByMe.size()) << c.name << c.a;
        EXPECT_EQ(c.mine, home->cleanedMine.size()) << c.name << c.a;
        EXPECT_EQ(c.feedCount, home->GetFeedCount()) << c.name << c.a;
    }
    // A repeated reply names the cleaner once.
    home->AddFeedName(XString("Bob"), 1);
    // The table's last row already left Bob in the list, so both calls are repeats. BOB is found
    // to be the same name because case is ignored.
    home->AddFeedName(XString("BOB"), 1);
    EXPECT_EQ(1u, home->cleanedMine.size());
}

TEST_F(HomeSubject, FeedChickenRules) {
    // Pet state and count matter only for the hero's own house; for a friend's house the list of
    // names cleaned is what decides. A ready gift (state 3) passes even when the hero is already
    // in that list, because the request then has something to collect.
    struct Case {
        const char* name;
        const char* owner;
        int state;
        int feedCount;
        std::vector<XString> cleaned;
        bool pass;
        const char* toast;
    };
    const Case cases[] = {
        {"own pet preparing a gift", "Me", 2, 0, {}, false, "宠物正在准备礼物"},
        {"own gift ready", "Me", 3, 2, {XString("Me")}, true, ""},
        {"own house without a pet state", "me", 0, 2, {}, true, ""},
        {"own house already clean", "Me", 1, 2, {}, false, "宠舍已经很干净了"},
        {"own house cleaned today", "Me", 1, 1, {XString("ME")}, false, "同一个宠舍每天只能清扫一次"},
        {"own house waiting", "Me", 1, 1, {}, true, ""},
        {"friend's house cleaned today", "Ann", 2, 2, {XString("ann")}, false, "同一个宠舍每天只能清扫一次"},
        {"friend's house", "Ann", 2, 2, {XString("Bob")}, true, ""},
    };
    for (const Case& c : cases) {
        home->chickenState = static_cast<QMHomeSubject::ChickenState>(c.state);
        home->feedCount = c.feedCount;
        home->cleanedByMe = c.cleaned;
        EXPECT_EQ(c.pass, home->FeedChicken(XString(c.owner))) << c.name;
        EXPECT_EQ(c.toast, TakeToast()) << c.name;
        // The frame carries the name just as it was passed in: "me" is sent as "me", though it was
        // recognised as the hero.
        EXPECT_EQ(c.pass ? Frames{Frame(90, Str(c.owner))} : Frames{}, TakeFrames()) << c.name;
    }
    // An empty name must stop before anything is sent.
    EXPECT_FALSE(home->FeedChicken(XString()));
    EXPECT_EQ(Frames{}, TakeFrames());
}

// ---- steals ----

TEST_F(HomeSubject, StealRules) {
    struct Case {
        const char* name;
        const char* target;
        unsigned index;
        bool show;
        uint32_t steals;
        // One bit per field, as in the stealable mask: 0x04 marks field 2 as already stolen from
        // today.
        uint32_t stolenBits;
        bool pass;
        const char* toast;
    };
    SetEntry("Ann", SocietyAttribute::c_FriendFlag, 0x0C);
    // Cid offers all six fields but lacks the friend flag, so the refusal has to come from the
    // relation and not from the mask.
    SetEntry("Cid", 0, 0x3F);
    // The daily limit is five steals, and it is tested before the field's own bit. The last row
    // passes on both: four steals are used, and 0x04 blocks field 2 but not field 3, which Ann's
    // 0x0C offers.
    const Case cases[] = {
        {"empty name", "", 2, true, 0, 0, false, ""},
        {"index past the farm", "Ann", 6, true, 0, 0, false, ""},
        {"no steals left", "Ann", 2, true, 5, 0, false, "你今天已经没有偷菜的机会了"},
        {"field already stolen", "Ann", 2, true, 1, 0x04, false, "你今天已经偷过这块地了"},
        {"not in the list", "Bob", 2, true, 0, 0, false, "对方不是你的好友，无法偷取"},
        {"black list", "Cid", 2, true, 0, 0, false, "对方不是你的好友，无法偷取"},
        {"field not stealable", "Ann", 1, true, 0, 0, false, "无法偷取这块地"},
        {"refusal kept quiet", "Ann", 1, false, 0, 0, false, ""},
        {"stealable field", "Ann", 3, true, 4, 0x04, true, ""},
    };
    for (const Case& c : cases) {
        home->stolenToday.clear();
        home->stolenToday[XString("Ann")] = c.stolenBits;
        home->stealCount = c.steals;
        EXPECT_EQ(c.pass, home->StealPlant(XString(c.target), c.index, c.show)) << c.name;
        // The duration is read before the toast is taken, and only where a toast is expected.
        if (*c.toast) {
            EXPECT_EQ(3, ToastMode()) << c.name;
        }
        EXPECT_EQ(c.toast, TakeToast()) << c.name;
        EXPECT_EQ(c.pass ? Frames{IntStringFrame(96, static_cast<int>(c.index), c.target)} : Frames{}, TakeFrames())
            << c.name;
    }
}

TEST_F(HomeSubject, StealReplyCountsAndTheSixthIsRefused) {
    SetEntry("Ann", SocietyAttribute::c_FriendFlag, 0x3F);
    // The reply brings the new totals, not increments: the mask of fields taken from Ann and the
    // number of steals today. With 4 used, 5 - 4 = 1 is left.
    home->OnStealFriendPlant(XString("Ann"), 0x01, 4);
    EXPECT_EQ(Strings({"7:4:0"}), TakeFired());
    EXPECT_EQ(1u, home->GetLastStealTimes());
    EXPECT_FALSE(home->TestStealPlant(XString("Ann"), 0, true));
    EXPECT_EQ("你今天已经偷过这块地了", TakeToast());
    EXPECT_TRUE(home->TestStealPlant(XString("Ann"), 1, true));

    // 0x03 covers the fields 0 and 1, so field 2 below would be free to take. It is the used-up
    // count of 5 that refuses it.
    home->OnStealFriendPlant(XString("Ann"), 0x03, 5);
    EXPECT_EQ(0u, home->GetLastStealTimes());
    EXPECT_FALSE(home->StealPlant(XString("Ann"), 2));
    EXPECT_EQ("你今天已经没有偷菜的机会了", TakeToast());
    // A count above the limit must read as none left. In unsigned arithmetic 5 - 7 would wrap
    // around to 4294967294.
    home->stealCount = 7;
    EXPECT_EQ(0u, home->GetLastStealTimes());
}

TEST_F(HomeSubject, FriendFarmQueryNeedsAName) {
    EXPECT_FALSE(home->QueryFriendFarmData(XString()));
    EXPECT_TRUE(home->QueryFriendFarmData(XString("Ann")));
    // Both calls have been made by now, so a single frame also proves that the empty name sent
    // nothing.
    EXPECT_EQ(Frames{Frame(98, Str("Ann"))}, TakeFrames());
}

// ---- the throne ----

TEST_F(HomeSubject, ThroneRepliesMoveTheGoddessesAndTell) {
    struct Step {
        int code;
        int value;
        const char* text;
        const char* toast;
        Strings events;
        const char* host;
        const char* guest;
    };
    // The steps run in order on one subject, and each starts from the host and guest the previous
    // one left. 13 and 15 move the hero's goddess in and out of a host's throne, 14 and 17 do the
    // same for a guest in the hero's own, and 16 changes nothing.
    const Step steps[] = {
        {13, 0, "Ann", "", {"T13:0:Ann"}, "Ann", ""},
        {14, 2, "Bob", "", {"T14:2:Bob"}, "Ann", "Bob"},
        {15, 0, "Cid", "女神被Cid驱赶了出来", {"T15:0"}, "", "Bob"},
        {17, 1, "x", "成功驱逐了Bob的女神", {"T17:1:Bob", "T17:1:x"}, "", ""},
        {14, 0, "Dan", "", {"T14:0:Dan"}, "", "Dan"},
        {17, 0, "", "Dan的女神离开了你的王座", {"T17:0:Dan", "T17:0"}, "", ""},
        {17, 0, "Eve", "", {"T17:0", "T17:0:Eve"}, "", ""},
        {13, 0, "me", "", {"T13:0:me"}, "me", ""},
        {15, 0, "ME", "", {"T15:0"}, "", ""},
        {15, 0, "", "", {"T15:0"}, "", ""},
        {16, 0, "Ann", "", {}, "", ""},
    };
    for (const Step& s : steps) {
        const std::string what = std::to_string(s.code) + " " + s.text;
        // Code 17 raises two events: the first names the guest who leaves, the second carries the
        // reply's own text. The guest has to be reported before it is emptied. A value of 1 words
        // the toast as driven out, 0 as left, and without a guest there is no toast.
        home->OnCemeterySynchClientData(s.code, s.value, XString(s.text));
        EXPECT_EQ(s.toast, TakeToast()) << what;
        EXPECT_EQ(s.events, TakeFired()) << what;
        EXPECT_STREQ(s.host, home->goddessHost.c_str()) << what;
        EXPECT_STREQ(s.guest, home->throneGuest.c_str()) << what;
    }
    // The last departures were from home and from no throne, which leave this empty. Leaving Ann's
    // throne below stores her name here while goddessHost is emptied.
    EXPECT_STREQ("", home->lastThrone.c_str());
    home->OnCemeterySynchClientData(13, 0, XString("Ann"));
    home->OnCemeterySynchClientData(15, 0, XString("Bob"));
    // Being driven out is shown for 5 seconds, longer than the 3 of the cleaning and steal toasts.
    EXPECT_EQ(5, ToastMode());
    EXPECT_STREQ("Ann", home->lastThrone.c_str());
}

TEST_F(HomeSubject, ThroneRequests) {
    // Each entry isolates one condition: Ann is a friend with a free throne, Bob a friend whose
    // throne is not free, and Cid has a free throne but is no friend. Cid is refused as a
    // non-friend, so friendship is tested before the throne.
    SetEntry("Ann", SocietyAttribute::c_FriendFlag | SocietyAttribute::c_ThroneFreeFlag);
    SetEntry("Bob", SocietyAttribute::c_FriendFlag);
    SetEntry("Cid", SocietyAttribute::c_ThroneFreeFlag);
    struct Case {
        const char* name;
        const char* host;
        const char* guest;
        // Holding the call as a function lets one table cover different requests. It runs inside
        // the loop, after host and guest have been set for its row.
        std::function<bool()> request;
        bool sent;
        const char* toast;
        Frames frames;
    };
    QMHomeSubject& h = *home;
    // Ending a stay looks at one side only: with true it needs a guest and sends 16, with false it
    // needs a host and sends 15. A speed-up without a timer is free, so it passes with no gold
    // given.
    const Case cases[] = {
        {"find: not praying", "", "", [&] { return h.Cemetery_FindMyGodness(); }, false, "我的女神不在祈祷中", {}},
        {"find: at home", "ME", "", [&] { return h.Cemetery_FindMyGodness(); }, false, "我的女神在家里呢", {}},
        {"find: away", "Ann", "", [&] { return h.Cemetery_FindMyGodness(); }, true, "", {Frame(102, {})}},
        {"drive out: no guest", "Ann", "", [&] { return h.Cemetery_EndExpAward(true); }, false,
         "王座中没有正在聚灵的其它女神", {}},
        {"drive out", "", "Bob", [&] { return h.Cemetery_EndExpAward(true); }, true, "",
         {IntStringFrame(105, 16, "")}},
        {"end stay: not gathering", "", "Bob", [&] { return h.Cemetery_EndExpAward(false); }, false,
         "你的女神没有在聚灵中", {}},
        {"end stay", "Ann", "", [&] { return h.Cemetery_EndExpAward(false); }, true, "",
         {IntStringFrame(105, 15, "")}},
        {"live at home: throne closed", "", "", [&] { return h.Cemetery_LiveInCemetery(XString("me")); }, false,
         "功能尚未开启", {}},
        {"live: stranger", "", "", [&] { return h.Cemetery_LiveInCemetery(XString("Dan")); }, false,
         "对方不是你的好友", {}},
        {"live: black list", "", "", [&] { return h.Cemetery_LiveInCemetery(XString("Cid")); }, false,
         "对方不是你的好友", {}},
        {"live: throne taken", "", "", [&] { return h.Cemetery_LiveInCemetery(XString("Bob")); }, false,
         "对方的王座已经有女神在聚灵了", {}},
        {"live: free throne", "", "", [&] { return h.Cemetery_LiveInCemetery(XString("Ann")); }, true, "",
         {IntStringFrame(105, 13, "Ann")}},
        {"speed up: not gathering", "", "", [&] { return h.Cemetery_SpeedUpExpAward(); }, false,
         "你的女神没有在聚灵中", {}},
        {"speed up without a timer", "Ann", "", [&] { return h.Cemetery_SpeedUpExpAward(); }, true, "",
         {IntStringFrame(105, 25, "")}},
    };
    for (const Case& c : cases) {
        home->goddessHost = c.host;
        home->throneGuest = c.guest;
        EXPECT_EQ(c.sent, c.request()) << c.name;
        EXPECT_EQ(c.toast, TakeToast()) << c.name;
        EXPECT_EQ(c.frames, TakeFrames()) << c.name;
    }
}

TEST_F(HomeSubject, ThroneSpeedUpIsPricedByTheTimeLeft) {
    home->goddessHost = "Ann";
    // 90 seconds cost 1 gold, as for a harvest: none is refused, 1 is enough.
    pool->AddTimer(Timer(11), 90, false, false);
    EXPECT_FALSE(home->Cemetery_SpeedUpExpAward());
    EXPECT_EQ("你的元宝不足", TakeToast());
    // Still without gold, yet this passes: false leaves the price out of the test.
    EXPECT_TRUE(home->Cemetery_TestSpeedUpExpAward(false));
    Gold(1);
    EXPECT_TRUE(home->Cemetery_SpeedUpExpAward());
    EXPECT_EQ(Frames{IntStringFrame(105, 25, "")}, TakeFrames());
}

TEST_F(HomeSubject, OwnThroneTakesOneGuestOnceOpen) {
    // The throne is not open on a fresh subject, and a closed one has no upgrade to offer whatever
    // its level.
    EXPECT_EQ(-1, home->GetPrayUpLevelState());
    home->throneOpen = 1;
    home->throneGuest = "Bob";
    EXPECT_FALSE(home->Cemetery_TestLiveInCemetery(XString("Me")));
    EXPECT_EQ("我的王座内有女神了", TakeToast());
    home->throneGuest.Empty();
    EXPECT_TRUE(home->Cemetery_TestLiveInCemetery(XString("Me")));
    // Without the time pool the throne cannot take anyone, even though it is open and empty, and
    // the refusal is silent.
    hero->timePoolSubject.reset();
    EXPECT_FALSE(home->Cemetery_TestMyCemeteryCanLive());
    EXPECT_EQ("", TakeToast());

    struct Case {
        uint32_t level;
        int expected;
    };
    // The level 30 hero meets the rows asking for 1 and 20, so levels 0 and 1 give 0. Level 2
    // needs 50 and gives -2, and level 3 has no row and gives -1.
    const Case cases[] = {{0, 0}, {1, 0}, {2, -2}, {3, -1}};
    for (const Case& c : cases) {
        home->throneLevel = c.level;
        EXPECT_EQ(c.expected, home->GetPrayUpLevelState()) << c.level;
    }
}

TEST_F(HomeSubject, GatheredExperienceAndTimeLeft) {
    struct Case {
        const char* name;
        int code;
        const char* host;
        const char* guest;
        uint32_t ownLevel;
        uint32_t hostLevel;
        int timer;      // 0: none
        int advance;    // seconds on the clock after the timer started
        int expected;
    };
    // Codes 18 and 19 are the experience of the hero's goddess and of the guest: whole minutes
    // times the rate. 150 s at a level 2 host is 2 * 20 = 40, and 59 s is 0. A missing timer means
    // the stay is over and gives twice the rate, 2 * 20 = 40. Codes 20 and 21 are the seconds
    // left, 600 - 100 = 500, and never below 0. 23 and 24 return the two levels.
    const Case cases[] = {
        {"no host", 18, "", "", 1, 1, 11, 120, 0},
        {"at a friend's: rate of the host's level", 18, "Ann", "", 1, 2, 11, 150, 40},
        {"at home: own level", 18, "me", "", 1, 2, 11, 150, 20},
        {"just started", 18, "Ann", "", 1, 2, 11, 0, 0},
        {"under a minute", 18, "Ann", "", 1, 2, 11, 59, 0},
        {"stay over: twice the rate", 18, "Ann", "", 1, 2, 0, 0, 40},
        {"level 0 gathers nothing", 18, "Ann", "", 1, 0, 0, 0, 0},
        {"levels past the table use the last rate", 18, "Ann", "", 1, 9, 11, 120, 60},
        {"guest: own level, timer 12", 19, "", "Bob", 3, 1, 12, 180, 90},
        {"guest's stay over", 19, "", "Bob", 3, 1, 0, 0, 60},
        {"no guest", 19, "", "", 3, 1, 12, 180, 0},
        {"host's time left", 20, "Ann", "", 1, 1, 11, 100, 500},
        {"host's time run out", 20, "Ann", "", 1, 1, 11, 700, 0},
        {"no host, no time", 20, "", "", 1, 1, 11, 100, 0},
        {"guest's time left", 21, "", "Bob", 1, 1, 12, 550, 50},
        {"own throne level", 23, "", "", 4, 7, 0, 0, 4},
        {"host throne level", 24, "", "", 4, 7, 0, 0, 7},
        {"unknown code", 22, "Ann", "Bob", 4, 7, 11, 10, 0},
    };
    for (const Case& c : cases) {
        // The timer of the row before would otherwise still run and turn a "stay over" row into
        // one with time left.
        pool->timers.clear();
        home->goddessHost = c.host;
        home->throneGuest = c.guest;
        home->throneLevel = c.ownLevel;
        home->hostThroneLevel = c.hostLevel;
        if (c.timer) pool->AddTimer(Timer(c.timer), 600, false, false);
        // The clock only moves forward over the whole loop. That is harmless because a timer
        // counts from the moment it was added, just above.
        cocos2d::CCClock::advance(c.advance);
        EXPECT_EQ(c.expected, home->Cemetery_GetData(c.code)) << c.name;
    }
    home->goddessHost = "Ann";
    // No time pool gives 0, unlike a pool without the timer, which gives twice the rate. The host
    // level is still 7 from the last row, so the latter would be 60.
    hero->timePoolSubject.reset();
    EXPECT_EQ(0, home->Cemetery_GetData(18));
}

TEST_F(HomeSubject, FunctionBadges) {
    struct Case {
        const char* name;
        int code;
        std::vector<int> fields;
        int chickenState;
        bool cleanedOwn;
        const char* host;
        int timer;
        bool withPool;
        int expected;
    };
    // Code 27 answers for the first field that is empty (1) or ripe (2), so their order decides:
    // 2, 1, 3 gives 1 and 2, 3, 1 gives 2. Codes 28 and 29 return seconds left, with 0 for nothing
    // to wait for, and use negative numbers for the rest: -1 without a time pool, -2 for a house
    // the hero has cleaned and -3 for one not yet cleaned.
    const Case cases[] = {
        {"farm: no fields", 27, {}, 0, false, "", 0, true, 0},
        {"farm: first empty field", 27, {2, 1, 3}, 0, false, "", 0, true, 1},
        {"farm: first ripe field", 27, {2, 3, 1}, 0, false, "", 0, true, 2},
        {"farm: all growing", 27, {2, 0, 2}, 0, false, "", 0, true, 0},
        {"pet: gift ready", 28, {}, 3, false, "", 0, true, 0},
        {"pet: preparing", 28, {}, 2, false, "", 1, true, 600},
        {"pet: preparing, timer run out", 28, {}, 2, false, "", 0, true, 0},
        {"pet: preparing without time pool", 28, {}, 2, false, "", 1, false, -1},
        {"pet: cleaned own house", 28, {}, 1, true, "", 0, true, -2},
        {"pet: own house not cleaned", 28, {}, 0, false, "", 0, true, -3},
        {"goddess at home", 29, {}, 0, false, "", 11, true, 0},
        {"goddess away", 29, {}, 0, false, "Ann", 11, true, 600},
        {"goddess away without time pool", 29, {}, 0, false, "Ann", 11, false, -1},
        {"unknown", 26, {1}, 0, false, "", 0, true, -1},
    };
    for (const Case& c : cases) {
        SetFields(c.fields);
        home->chickenState = static_cast<QMHomeSubject::ChickenState>(c.chickenState);
        home->cleanedByMe.clear();
        // Stored as ME while the hero is Me, so the badge has to ignore case when it looks for the
        // hero in the list.
        if (c.cleanedOwn) home->cleanedByMe.push_back(XString("ME"));
        home->goddessHost = c.host;
        pool->timers.clear();
        if (c.timer) pool->AddTimer(Timer(c.timer), 600, false, false);
        // Set in each row, in both directions, since a row without the pool is followed by one
        // that needs it.
        hero->timePoolSubject = c.withPool ? pool : stl::shared_ptr<QMTimePoolSubject>();
        EXPECT_EQ(c.expected, home->CheckFuncAvailable(c.code)) << c.name;
    }
    // A run-out timer still reads as a count-down, never as a refusal code.
    hero->timePoolSubject = pool;
    home->chickenState = QMHomeSubject::Chicken_Preparing;
    pool->AddTimer(Timer(1), 1, false, false);
    // 5 seconds on a 1 second timer would leave -4 by plain subtraction, and a caller would take a
    // negative number for a refusal. The result has to stop at 0.
    cocos2d::CCClock::advance(5);
    EXPECT_EQ(0, home->CheckFuncAvailable(28));
}

}  // namespace qmhomesubject_test
