// The original spirit's training: the prices over the cost table, the
// training request and its refusals, the roll and its confirmation, the red
// dot, the page, and packets 325 to 328 through the receive dispatch.

#include "subject/QMCultureGodSubject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "net/NetDispatch.h"
#include "net/packets/ProgressPackets.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace qmculturegodsubject_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using Tessarine::CultureAttribute;
using Tessarine::CultureGod;
using Tessarine::GodConsumeAtt;
using Tessarine::MessageLayer;
using Tessarine::QMCultureGodSubject;
using Tessarine::QMHeroUnit;
using Tessarine::theAtt;
typedef QMCultureGodSubject::attri Attri;

using subject_test_support::CaptureLog;
using subject_test_support::Log;
using subject_test_support::Logged;

// value1 is the gold that the red dot asks for and value3 the number of pills. The price of a
// training is not in this row; it comes from CostRow.
GodConsumeAtt Consume(int gold, int pills) {
    GodConsumeAtt e;
    e.value1 = gold;
    e.value3 = pills;
    return e;
}
CultureGod CostRow(int copper, int gold) {
    CultureGod r;
    r.value2 = copper;
    r.value3 = gold;
    return r;
}
// Only value2 is set, the progress needed at that level.
CultureAttribute LevelRow(int need) {
    CultureAttribute r;
    r.value2 = need;
    return r;
}

// Bytes of a u32 field.
Bytes U32(uint32_t v) {
    // Lowest byte first, the order in which the packets carry a u32: 326 becomes 46 01 00 00.
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// The three tables taken away for a test and given back afterwards.
class TablesSwap {
public:
    // The tables are globals, so copies are kept and the originals emptied. The loaded flag is
    // forced on because rows count as missing while it is off, and a test's own rows would then be
    // ignored.
    TablesSwap()
        : consumes(theAtt.godConsumes),
          costs(theAtt.cultureGods),
          levels(theAtt.cultures),
          loaded(theAtt.globalDatabaseLoaded.load()) {
        theAtt.godConsumes.clear();
        theAtt.cultureGods.clear();
        theAtt.cultures.clear();
        theAtt.globalDatabaseLoaded.store(true);
    }
    // The flag goes back with the tables, since EmptyTablesGiveNoRow switches it off and would
    // otherwise leave it off for later tests.
    ~TablesSwap() {
        theAtt.godConsumes = consumes;
        theAtt.cultureGods = costs;
        theAtt.cultures = levels;
        theAtt.globalDatabaseLoaded.store(loaded);
    }

private:
    std::vector<GodConsumeAtt> consumes;
    std::vector<CultureGod> costs;
    std::vector<CultureAttribute> levels;
    bool loaded;
};

// Prices by today's count: copper 1, 10, 100, 1000, 10000 and gold twice
// that, so a sum tells which rows it took.
void FiveCostRows() {
    theAtt.cultureGods = {CostRow(1, 2), CostRow(10, 20), CostRow(100, 200), CostRow(1000, 2000),
                          CostRow(10000, 20000)};
}

// ---- prices and tables (no application needed) ----

class CultureTables : public ::testing::Test {
protected:
    // A plain member is enough: GoogleTest makes a new fixture object for each test, so the tables
    // are emptied before the body and restored after it.
    TablesSwap swap;
};

TEST_F(CultureTables, PricesFollowModeAndTodaysCount) {
    FiveCostRows();
    struct Case {
        unsigned mode;
        unsigned today;
        uint64_t copper;
        uint64_t gold;
    };
    // Modes 0 and 1 cost copper, 2 and 3 cost gold; 1 and 3 are ten trainings at once, each priced
    // by its own row from today's count on. From count 0 that is 1 + 10 + 100 + 1000 + 6 * 10000 =
    // 61111. With the largest count, a wrapping index would fall back to row 0 and charge 61111
    // where 100000 is due.
    const Case cases[] = {
        {0, 0, 1, 0},
        {0, 3, 1000, 0},
        {0, 99, 10000, 0},  // past the table: the last row
        {1, 0, 1 + 10 + 100 + 1000 + 6 * 10000, 0},
        {1, 3, 1000 + 9 * 10000, 0},      // rows 3, 4, 4, ... 4
        {1, 0xFFFFFFFFu, 10 * 10000, 0},  // the row index does not wrap
        {2, 3, 0, 2000},
        {3, 3, 0, 2000 + 9 * 20000},
        {4, 0, 0, 0},
        {7, 3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.copper, QMCultureGodSubject::CopperCostOf(c.mode, c.today)) << c.mode << "/" << c.today;
        EXPECT_EQ(c.gold, QMCultureGodSubject::GoldCostOf(c.mode, c.today)) << c.mode << "/" << c.today;
    }
}

TEST_F(CultureTables, PriceSumsDoNotWrapOrPayBack) {
    // With one row, all ten trainings use it, whatever today's count is. The sum, 21474836470,
    // does not fit in 32 bits, so the addition has to be done in 64.
    theAtt.cultureGods = {CostRow(INT_MAX, INT_MAX)};
    EXPECT_EQ(10ull * INT_MAX, QMCultureGodSubject::CopperCostOf(1, 0));
    EXPECT_EQ(10ull * INT_MAX, QMCultureGodSubject::GoldCostOf(3, 5));
    // A negative cell is no refund.
    theAtt.cultureGods = {CostRow(-50, -7), CostRow(30, 4)};
    EXPECT_EQ(0u, QMCultureGodSubject::CopperCostOf(0, 0));
    EXPECT_EQ(9u * 30, QMCultureGodSubject::CopperCostOf(1, 0));
    EXPECT_EQ(9u * 4, QMCultureGodSubject::GoldCostOf(3, 0));
}

TEST_F(CultureTables, EmptyTablesGiveNoRow) {
    // With no rows there is no last row to fall back on, so the lookup gives null and the prices
    // and needs read 0. Callers must check the pointer before use.
    EXPECT_EQ(nullptr, QMCultureGodSubject::ConsumeOf(0));
    EXPECT_EQ(0u, QMCultureGodSubject::CopperCostOf(1, 3));
    EXPECT_EQ(0u, QMCultureGodSubject::GoldCostOf(2, 0));
    EXPECT_EQ(0u, QMCultureGodSubject::ProgressNeedOf(1));
    // Tables not loaded yet read as empty.
    theAtt.godConsumes = {Consume(1, 1)};
    theAtt.globalDatabaseLoaded.store(false);
    EXPECT_EQ(nullptr, QMCultureGodSubject::ConsumeOf(0));
}

TEST_F(CultureTables, ConsumeAndLevelRowsStopAtTheLast) {
    // The index counts from 0 and is held at the last row, so 1 gives the second entry and both 7
    // and UINT_MAX give the third.
    theAtt.godConsumes = {Consume(0, 1), Consume(0, 2), Consume(0, 3)};
    EXPECT_EQ(2, QMCultureGodSubject::ConsumeOf(1)->value3);
    EXPECT_EQ(3, QMCultureGodSubject::ConsumeOf(7)->value3);
    EXPECT_EQ(3, QMCultureGodSubject::ConsumeOf(UINT_MAX)->value3);
    theAtt.cultures = {LevelRow(10), LevelRow(20), LevelRow(-5)};
    EXPECT_EQ(20u, QMCultureGodSubject::ProgressNeedOf(1));
    EXPECT_EQ(0u, QMCultureGodSubject::ProgressNeedOf(9)) << "a negative need reads 0";
}

TEST_F(CultureTables, InitializeTakesTheCultureValueOfRowOne) {
    struct Case {
        std::vector<CultureAttribute> rows;
        uint32_t value;
    };
    const Case cases[] = {
        {{}, 0},
        {{LevelRow(7)}, 7},
        {{LevelRow(7), LevelRow(30), LevelRow(90)}, 30},
    };
    for (const Case& c : cases) {
        theAtt.cultures = c.rows;
        QMCultureGodSubject subject;
        // The 9s are there to be overwritten: Initialize must reset the level to 1 and take the
        // value from row 1, or from the last row when there are fewer, or 0 when there are none.
        subject.cultureLevel = 9;
        subject.cultureValue = 9;
        EXPECT_TRUE(subject.Initialize(nullptr, 1, nullptr));
        EXPECT_EQ(1u, subject.cultureLevel);
        EXPECT_EQ(c.value, subject.cultureValue) << c.rows.size() << " rows";
    }
}

// ---- the subject on a hero ----

// The application capturing frames, a running scene for toasts and boxes,
// and a lead hero holding the subject; the tables start empty.
class CultureGodFixture : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // The order matters. The scene must be running before toasts and boxes can appear, and the
    // tables are swapped after Start, so what is saved is their state with the application up. The
    // dirty mask, frames and log are cleared last, so that a test sees only what it causes itself.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("subject_culturegod"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        swap.reset(new TablesSwap());
        hero = subject_test_support::MakeHero(40);
        subject = stl::shared_ptr<QMCultureGodSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->cultureGodSubject = subject;
        hero->dirtyMask = 0;
        App()->setLeadHero(hero);
        TakeFrames();
        Log().clear();
        cocos2d::CCSetLogHandler(CaptureLog);
    }
    // The log handler goes first, so nothing is captured during the teardown. The hero and subject
    // are released before the tables come back and while the application still exists. App() may
    // be null if Start failed.
    void TearDown() override {
        cocos2d::CCSetLogHandler(nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        subject.reset();
        swap.reset();
        Tessarine::TipInfoLayer::purgeData();
        ReleaseApp();
        Stop();
    }

    // These calls set totals and do not add to them: RequestsAndRefusals goes from 1000 copper to
    // 999 and then expects to read exactly 999.
    void Hold(unsigned pills, int copper, int gold) {
        hero->ModifySingleValue(Tessarine::SVC_Drug, pills, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, copper, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, gold, false, false, false, false);
    }
    // Looks the box up by tag in the running scene. The result is null without a scene, without a
    // child of that tag, or when the child is not a MessageLayer.
    MessageLayer* Box() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        return running ? dynamic_cast<MessageLayer*>(running->getChildByTag(MessageLayer::kBoxTag)) : nullptr;
    }
    // The open box's text ("" without one); the box is closed.
    std::string TakeBox() {
        // The text is copied before the box is closed, because the label belongs to the box. A box
        // without a readable label gives "(none)", so it cannot be mistaken for no box at all.
        // Closing it lets the next case start clean.
        MessageLayer* box = Box();
        if (!box) return "";
        cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent));
        const std::string text = label && label->getString() ? label->getString() : "(none)";
        box->onCloseMessageBox(MessageLayer::kResultSecond);
        return text;
    }
    static Bytes CultureRequest(uint32_t mode) { return Frame(326, U32(mode)); }

    std::unique_ptr<TablesSwap> swap;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMCultureGodSubject> subject;
};

// Pills 2/3/4/5 for modes 0-3 (and the last entry for any mode past them),
// gold 100 asked by the dot of mode 2 and 1000 by mode 3; the five price rows.
class CultureGodTraining : public CultureGodFixture {
protected:
    // A failed ASSERT in the base SetUp returns from that function alone, so the failure has to be
    // checked here before going on.
    void SetUp() override {
        CultureGodFixture::SetUp();
        if (HasFatalFailure()) return;
        theAtt.godConsumes = {Consume(0, 2), Consume(0, 3), Consume(100, 4), Consume(1000, 5)};
        FiveCostRows();
    }
};

TEST_F(CultureGodTraining, RequestsAndRefusals) {
    struct Case {
        const char* what;
        unsigned mode;
        unsigned today;
        unsigned pills;
        int copper;
        int gold;
        bool sent;
        const char* toast;
        const char* box;
    };
    // Two kinds of refusal are told apart: too few pills give a toast, too little money opens a
    // box. The amounts sit on the edge: ten for copper from count 3 costs 1000 + 9 * 10000 =
    // 91000, so 91000 passes and 90999 does not. Mode 7 takes the pills of the last entry, 5, and
    // costs nothing.
    const Case cases[] = {
        {"one for copper", 0, 3, 2, 1000, 0, true, "", ""},
        {"one for copper, a coin short", 0, 3, 2, 999, 0, false, "", "铜币不足"},
        {"one for copper, a pill short", 0, 3, 1, 1000, 0, false, "你的培养丹不足", ""},
        {"ten for copper, rows 3,4,...,4", 1, 3, 3, 91000, 0, true, "", ""},
        {"ten for copper, a coin short", 1, 3, 3, 90999, 0, false, "", "铜币不足"},
        {"one for gold", 2, 0, 4, 0, 2, true, "", ""},
        {"one for gold, short", 2, 1, 4, 0, 19, false, "", "元宝不足"},
        {"ten for gold", 3, 3, 5, 0, 182000, true, "", ""},
        {"ten for gold, short", 3, 3, 5, 1000000, 181999, false, "", "元宝不足"},
        {"past the modes: last entry's pills, no price", 7, 3, 5, 0, 0, true, "", ""},
        {"past the modes, a pill short", 7, 3, 4, 0, 0, false, "你的培养丹不足", ""},
    };
    for (const Case& c : cases) {
        // Pills, money and today's count are set afresh for each case, so the cases do not depend
        // on their order.
        Hold(c.pills, c.copper, c.gold);
        subject->todayCultureGodTimes = c.today;
        EXPECT_EQ(c.sent, subject->Startculture(c.mode)) << c.what;
        const std::vector<Bytes> frames = TakeFrames();
        if (c.sent) {
            EXPECT_EQ(std::vector<Bytes>{CultureRequest(c.mode)}, frames) << c.what;
        } else {
            EXPECT_TRUE(frames.empty()) << c.what;
        }
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.what;
        EXPECT_EQ(c.box, TakeBox()) << c.what;
        EXPECT_EQ(c.copper, hero->GetCurrency(Tessarine::MoneyClassify_Copper)) << "nothing is paid here";
    }
}

// A ten-times price past int's range can never be paid, however much the
// hero holds.
TEST_F(CultureGodTraining, APricePastIntRangeIsRefused) {
    // Ten times 1 << 30 is 10737418240. Cut to a signed 32-bit int this would be -2147483648, a
    // price that anyone could pay, so the comparison must be made in the wide type. A single
    // training costs 1073741824, which is below INT_MAX.
    theAtt.cultureGods = {CostRow(1 << 30, 1 << 30)};
    Hold(9, INT_MAX, INT_MAX);
    for (unsigned mode : {1u, 3u}) {
        EXPECT_FALSE(subject->RandAttri(mode)) << mode;
        EXPECT_TRUE(TakeFrames().empty()) << mode;
        EXPECT_EQ(mode == 1 ? "铜币不足" : "元宝不足", TakeBox()) << mode;
    }
    EXPECT_TRUE(subject->RandAttri(0)) << "one training still fits";
}

TEST_F(CultureGodTraining, EmptyTablesRefuseWithALog) {
    // The hero has plenty of pills and money, so the refusals can come only from the missing rows
    // and not from a shortage.
    Hold(9, 1000000, 1000000);
    theAtt.cultureGods.clear();
    for (unsigned mode : {0u, 1u, 2u, 3u}) EXPECT_FALSE(subject->RandAttri(mode)) << mode;
    EXPECT_TRUE(Logged("no culture price rows"));
    EXPECT_TRUE(subject->RandAttri(7)) << "a mode without a price needs no price row";
    // Drops the request that mode 7 has just sent, so the check for no frames further down sees
    // only the second half of the test.
    TakeFrames();

    Log().clear();
    theAtt.godConsumes.clear();
    // The price rows are put back so that the consume table is the only one missing. This refusal
    // goes to the log alone; the player sees neither toast nor box.
    FiveCostRows();
    EXPECT_FALSE(subject->RandAttri(0));
    EXPECT_TRUE(Logged("no consume entry"));
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ("", test_support::TakeToast());
    EXPECT_EQ("", TakeBox());
}

TEST_F(CultureGodTraining, AcceptingSendsModeFour) {
    // The result is false although the request goes out, so a caller must not read it as a
    // failure. Acceptance shares packet 326 with training and is told apart by mode 4.
    EXPECT_FALSE(subject->SureCulture());
    EXPECT_EQ(std::vector<Bytes>{CultureRequest(4)}, TakeFrames());
}

TEST_F(CultureGodTraining, NothingIsSentWithoutAnOwner) {
    // This subject was never added to a hero. The lead hero is made rich, so the refusals show
    // that a subject does not fall back on the lead hero when it has no owner.
    QMCultureGodSubject loose;
    Hold(9, 1000000, 1000000);
    EXPECT_FALSE(loose.RandAttri(0));
    EXPECT_FALSE(loose.SureCulture());
    EXPECT_FALSE(loose.IsShowNotify());
    EXPECT_TRUE(TakeFrames().empty());
}

// Copper modes show the dot on pills alone; gold modes also ask for the
// entry's first value in gold.
TEST_F(CultureGodTraining, RedDot) {
    struct Case {
        unsigned pills;
        int gold;
        bool shown;
    };
    // The dot shows as soon as one entry can be met. With 1 pill only the third entry is in reach,
    // and it also asks for 100 gold, so 99 hides the dot and 100 shows it. With 5 pills the first
    // entry is met without gold.
    theAtt.godConsumes = {Consume(0, 5), Consume(0, 50), Consume(100, 1), Consume(1000, 10)};
    const Case cases[] = {
        {0, 1000000, false}, {1, 99, false}, {1, 100, true}, {9, 999, true}, {5, 0, true}, {50, 0, true},
    };
    for (const Case& c : cases) {
        Hold(c.pills, 0, c.gold);
        EXPECT_EQ(c.shown, subject->IsShowNotify()) << c.pills << " pills, " << c.gold << " gold";
    }
    theAtt.godConsumes.clear();
    Hold(99, 99, 99);
    EXPECT_FALSE(subject->IsShowNotify()) << "no entries";
    // Asking about the dot must stay silent: no request and no toast, even when pills or gold are
    // lacking.
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ("", test_support::TakeToast());
}

// ---- the roll ----

TEST_F(CultureGodFixture, ARollIsShownThenConfirmed) {
    // A starting value of 7 shows that confirming adds to what is there: 7 - 20 = -13. Until
    // CultureOk the roll is merely pending, so the getters show it while the dirty mask stays 0.
    subject->battleData.PhysicDefence.x = 7;
    subject->SetPktAttri({Attri(0, 50), Attri(3, -20)});
    EXPECT_EQ(50, subject->GetAddAttributeValue());
    EXPECT_EQ(-20, subject->GetSubTractAttributeValue());
    EXPECT_EQ(50, subject->GetChangeAttriValue(0));
    EXPECT_EQ(-20, subject->GetChangeAttriValue(3));
    EXPECT_EQ(0, subject->GetChangeAttriValue(2));
    EXPECT_EQ(0u, hero->dirtyMask);

    EXPECT_TRUE(subject->CultureOk());
    EXPECT_EQ(50, subject->GetAttriValue(QMCultureGodSubject::Kind_MaxLife));
    EXPECT_EQ(-13, subject->GetAttriValue(QMCultureGodSubject::Kind_PhysicDefence));
    EXPECT_EQ(50, subject->battleData.MaxLife.x);
    EXPECT_EQ(0, subject->battleData.MaxLife.y);
    // The pending roll is emptied on confirmation; if it were kept, a second confirmation would
    // add the same amounts again.
    EXPECT_TRUE(subject->pending.empty());
    EXPECT_EQ(0, subject->GetAddAttributeValue());
    EXPECT_EQ(0, subject->GetSubTractAttributeValue());
    EXPECT_NE(0u, hero->dirtyMask & 1u) << "the hero re-sums its battle data";
}

// Mana and unknown kinds are shown but add nothing; each kind lands on its
// own pair.
TEST_F(CultureGodFixture, EachKindAddsToItsPair) {
    // Kind 0 appears twice on purpose. The getter for display returns the first amount, 1, while
    // confirming adds both, 1 + 10 = 11. Kind 1 (mana) and the unknown kind 9 must leave the
    // battle data unchanged.
    subject->SetPktAttri({Attri(1, 70), Attri(9, 5), Attri(0, 1), Attri(2, 2), Attri(3, 3), Attri(4, 4),
                          Attri(5, 5), Attri(0, 10)});
    EXPECT_EQ(70, subject->GetChangeAttriValue(1));
    EXPECT_EQ(1, subject->GetChangeAttriValue(0)) << "the first change of a kind";
    subject->CultureOk();
    const Tessarine::BattleData& bd = subject->battleData;
    EXPECT_EQ(0, bd.MaxMana.x);
    EXPECT_EQ(0, subject->GetAttriValue(QMCultureGodSubject::Kind_MaxMana));
    EXPECT_EQ(11, bd.MaxLife.x);
    EXPECT_EQ(2, bd.PhysicDamage.x);
    EXPECT_EQ(3, bd.PhysicDefence.x);
    EXPECT_EQ(4, bd.MagicDamage.x);
    EXPECT_EQ(5, bd.MagicDefence.x);
    // Two pairs that no kind maps to are checked as well, so an unknown kind cannot spill into a
    // field outside the table unnoticed.
    EXPECT_EQ(0, bd.OriginAnger.x);
    EXPECT_EQ(0, bd.Critical.x);
    EXPECT_EQ(0, subject->GetAttriValue(9));
}

TEST_F(CultureGodFixture, GettersTakeTheFirstOfEachSign) {
    struct Case {
        std::vector<Attri> roll;
        int add;
        int sub;
    };
    // The order of the roll decides, not the size of the amounts: the third case gives 8 and -4
    // although -9 is the larger loss. In the second case the 0 comes first and counts as a gain,
    // so it hides the 30 behind it.
    const Case cases[] = {
        {{}, 0, 0},
        {{Attri(2, 0), Attri(4, 30)}, 0, 0},  // 0 counts as a gain
        {{Attri(2, -4), Attri(4, -9), Attri(5, 8), Attri(0, 6)}, 8, -4},
    };
    for (const Case& c : cases) {
        subject->SetPktAttri(c.roll);
        EXPECT_EQ(c.add, subject->GetAddAttributeValue()) << c.roll.size();
        EXPECT_EQ(c.sub, subject->GetSubTractAttributeValue()) << c.roll.size();
    }
}

// ---- the page ----

TEST_F(CultureGodFixture, PageRoundTrip) {
    REF<kdx_singlebyte::XmlNode> in;
    in.CreateInstance(kdx_singlebyte::XString("CultureGod"));
    // The values include both ends of the int range, and 4000000000, which is above INT_MAX and
    // survives only if the field is read and written as unsigned. Mana is kept on the page even
    // though a roll never adds to it.
    const char* const values[][2] = {
        {"nMaxLife", "120"},
        {"nMaxMana", "7"},
        {"nPhysicDamage", "-30"},
        {"nPhysicDefence", "40"},
        {"nMagicDamage", "2147483647"},
        {"nMagicDefence", "-2147483648"},
        {"nLastUseProficiency", "4000000000"},
        {"nTodayCultureGodTimes", "6"},
    };
    for (const auto& v : values) in->AddAttrib(kdx_singlebyte::XString(v[0])) = v[1];
    ASSERT_TRUE(subject->SerializeXml(*in, true, 0));
    const Tessarine::BattleData& bd = subject->battleData;
    EXPECT_EQ(120, bd.MaxLife.x);
    EXPECT_EQ(7, bd.MaxMana.x);
    EXPECT_EQ(-30, bd.PhysicDamage.x);
    EXPECT_EQ(40, bd.PhysicDefence.x);
    EXPECT_EQ(INT32_MAX, bd.MagicDamage.x);
    EXPECT_EQ(INT32_MIN, bd.MagicDefence.x);
    EXPECT_EQ(4000000000u, subject->lastUseProficiency);
    EXPECT_EQ(6u, subject->todayCultureGodTimes);
    EXPECT_EQ(0u, hero->dirtyMask) << "the hero re-sums at the end of loading";

    REF<kdx_singlebyte::XmlNode> out;
    out.CreateInstance(kdx_singlebyte::XString("CultureGod"));
    ASSERT_TRUE(subject->SerializeXml(*out, false, 0));
    // The written text must match the text that was read, character for character, so the names
    // and number format of the page stay the same in both directions.
    for (const auto& v : values) EXPECT_STREQ(v[1], out->FindAttribValue(v[0]).c_str()) << v[0];

    // Missing attributes read 0.
    REF<kdx_singlebyte::XmlNode> empty;
    empty.CreateInstance(kdx_singlebyte::XString("CultureGod"));
    // The subject still holds the values loaded above, so this shows that loading replaces them:
    // an absent attribute sets its field to 0 and does not leave the old value.
    ASSERT_TRUE(subject->SerializeXml(*empty, true, 0));
    EXPECT_EQ(Tessarine::BattleData(), subject->battleData);
    EXPECT_EQ(0u, subject->lastUseProficiency);
    EXPECT_EQ(0u, subject->todayCultureGodTimes);
}

// ---- packets ----

// The application notes sounds instead of playing them.
TEST_F(CultureGodFixture, FactoryMakesTheKindAndTheViewedHeroCachesIt) {
    Tessarine::QMSubjectFactory::RegisterAllFactory();
    EXPECT_TRUE(subject_test_support::As<QMCultureGodSubject>(
        Tessarine::QMSubjectFactory::CreateSubject("CultureGod")));

    // Packet 42 for the player on show fills its typed pointer from the page.
    const stl::shared_ptr<QMHeroUnit> viewed = subject_test_support::MakeHero(30, "Other");
    Tessarine::NetPacket_EnableSubject page(42);
    page.owner = 1;
    page.name = "CultureGod";
    page.xml = "<CultureGod nMaxLife=\"70\" nMagicDefence=\"-3\"/>";
    // The lead hero is passed as null, so the page has to be applied to the viewed hero. That hero
    // has no such subject yet; it is made from the name in the packet and filled from the XML.
    EXPECT_TRUE(Tessarine::ApplyEnableSubject(stl::shared_ptr<QMHeroUnit>(), viewed, page));
    ASSERT_TRUE(viewed->cultureGodSubject);
    EXPECT_EQ(viewed->cultureGodSubject, viewed->FindSubject("CultureGod"));
    EXPECT_EQ(70, viewed->cultureGodSubject->GetAttriValue(QMCultureGodSubject::Kind_MaxLife));
    EXPECT_EQ(-3, viewed->cultureGodSubject->GetAttriValue(QMCultureGodSubject::Kind_MagicDefence));
    TakeFrames();
}

class QuietApp : public Tessarine::AppDelegate {
public:
    // Records the file name in place of playing it. A null name is stored as an empty string,
    // because building a std::string from null is undefined.
    unsigned int PlaySound(const char* file, bool) override {
        sounds.push_back(file ? file : "");
        return 0;
    }
    std::vector<std::string> sounds;
};

// The main layer's hooks, with the original spirit screen built or not.
class SpiritHooks : public main_layer_hooks_support::RecordingMainLayerHooks {
public:
    // The question itself is recorded, not just the actions, so a test can tell that the handler
    // asked whether the screen exists and then stopped.
    bool originalspiritBuilt(Layer_t* l) override {
        Note(l, "originalspiritBuilt()");
        return built;
    }
    void originalspiritStartculture(Layer_t* l) override { Note(l, "originalspiritStartculture()"); }
    void originalspiritCultureOk(Layer_t* l) override { Note(l, "originalspiritCultureOk()"); }
    void originalspiritUpdateCosts(Layer_t* l) override { Note(l, "originalspiritUpdateCosts()"); }
    bool built = false;

private:
    // Checks that each hook gets the layer that was entered, then records the call. Take() later
    // gives the calls back in order, joined by "; ".
    void Note(Layer_t* l, const char* call) {
        EXPECT_EQ(l, Layer()) << call;
        calls.push_back(call);
    }
};

class CulturePackets : public CultureGodFixture {
protected:
    // The application keeps a pointer to the hooks member, so TearDown must clear it before the
    // fixture is destroyed. The sound path is put in the configuration so that LevUps can
    // recognise it.
    void SetUp() override {
        CultureGodFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::RegisterCultureGodPacketHandlers();
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        App()->getConfig().AddAttribEx("Sound/LevUp") = "sound/levup.wav";
    }
    void TearDown() override {
        // The handlers are set in a process-wide dispatch table and are removed here, before the
        // base class takes the application down.
        for (unsigned short id : {325, 326, 327, 328})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        CultureGodFixture::TearDown();
    }
    // Makes the fixture run on a QuietApp, which is what the static_cast in Sounds() depends on.
    Tessarine::AppDelegate* NewApp() override { return new QuietApp(); }

    // Entering the main layer causes frames, hook calls and sounds of its own, so they are dropped
    // here. An ASSERT ends only this helper, which is why the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void EnterTown() {
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        TakeFrames();
        hooks.Take();
        Sounds().clear();
    }
    std::vector<std::string>& Sounds() { return static_cast<QuietApp*>(App())->sounds; }
    // Counts the level-up sounds and then clears the whole list, so each call reports only what
    // was played since the one before.
    size_t LevUps() {
        size_t n = 0;
        for (const std::string& s : Sounds()) n += s == "sound/levup.wav";
        Sounds().clear();
        return n;
    }
    // 326 as the server writes it: u32 count, then u32 kind and u32 amount.
    static Bytes Roll(const std::vector<std::pair<uint32_t, int32_t>>& pairs) {
        Bytes fields = U32(static_cast<uint32_t>(pairs.size()));
        for (const auto& p : pairs) {
            // The signed amount travels as its unsigned bit pattern: -20 becomes 0xFFFFFFEC, sent
            // as EC FF FF FF. The receiver has to turn it back into a signed value.
            const Bytes k = U32(p.first), a = U32(static_cast<uint32_t>(p.second));
            fields.insert(fields.end(), k.begin(), k.end());
            fields.insert(fields.end(), a.begin(), a.end());
        }
        return Frame(326, fields);
    }
    static Bytes Today(uint32_t n) { return Frame(328, U32(n)); }

    SpiritHooks hooks;
};

TEST_F(CulturePackets, TheRollReachesTheSubjectAndTheScreen) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Receive(Roll({{0, 50}, {3, -20}}));
    ASSERT_EQ(2u, subject->pending.size());
    EXPECT_EQ(-20, subject->GetSubTractAttributeValue()) << "amounts are signed";
    EXPECT_EQ(50, subject->GetChangeAttriValue(0));
    EXPECT_EQ("originalspiritStartculture()", hooks.Take());

    // A roll with count 0 is still a roll: it empties the pending list, and the screen is told
    // just as for a full one.
    Receive(Roll({}));
    EXPECT_TRUE(subject->pending.empty()) << "a new roll replaces the old";
    EXPECT_EQ("originalspiritStartculture()", hooks.Take());
    EXPECT_TRUE(TakeFrames().empty()) << "replies are not answered";
}

TEST_F(CulturePackets, AcceptanceAppliesOnlyWithTheScreenBuilt) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    subject->SetPktAttri({Attri(0, 50), Attri(3, -20)});

    // The screen is reported as not built, so the handler stops after asking. The roll stays
    // pending and can still be confirmed by a later 327.
    Receive(test_support::IntPacketFrame(327, 900));
    EXPECT_EQ("originalspiritBuilt()", hooks.Take());
    EXPECT_EQ(2u, subject->pending.size()) << "no screen: no values change";
    EXPECT_EQ(0, subject->battleData.MaxLife.x);
    EXPECT_EQ(0u, subject->lastUseProficiency);
    EXPECT_EQ(1u, LevUps()) << "the sound plays all the same";

    hooks.built = true;
    // The same packet now takes effect. The hooks here just record, so it is the handler that
    // confirms the roll on the subject, and the packet's number, 900, is stored as
    // lastUseProficiency.
    Receive(test_support::IntPacketFrame(327, 900));
    EXPECT_EQ("originalspiritBuilt(); originalspiritCultureOk()", hooks.Take());
    EXPECT_TRUE(subject->pending.empty());
    EXPECT_EQ(50, subject->battleData.MaxLife.x);
    EXPECT_EQ(-20, subject->battleData.PhysicDefence.x);
    EXPECT_EQ(900u, subject->lastUseProficiency);
    EXPECT_EQ(1u, LevUps());
}

TEST_F(CulturePackets, TodaysCountIsKeptAndTheCostsRefresh) {
    // Sent before EnterTown on purpose: unlike the other packets, 328 stores its value without the
    // main layer, and only the refresh of the screen is left out.
    Receive(Today(4));
    EXPECT_EQ(4u, subject->todayCultureGodTimes) << "kept without the main layer";
    EXPECT_EQ("", hooks.Take());

    ASSERT_NO_FATAL_FAILURE(EnterTown());
    // The largest count is stored as it comes and not clamped. The price functions cope with it by
    // staying on the last row.
    Receive(Today(0xFFFFFFFFu));
    EXPECT_EQ(0xFFFFFFFFu, subject->todayCultureGodTimes);
    EXPECT_EQ("originalspiritUpdateCosts()", hooks.Take());
}

TEST_F(CulturePackets, NothingHappensWithoutTheMainLayerHeroOrSubject) {
    // The screen is reported as built, so in this first part it is the missing main layer alone
    // that stops the packets. Not even the question about the screen is asked, and no sound is
    // played.
    hooks.built = true;
    Receive(Roll({{0, 50}}));
    Receive(test_support::IntPacketFrame(327, 5));
    Receive(test_support::IntIntPacketFrame(325, 1, 2));
    EXPECT_TRUE(subject->pending.empty());
    EXPECT_EQ(0u, subject->lastUseProficiency);
    EXPECT_EQ("", hooks.Take());
    EXPECT_EQ(0u, LevUps());

    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Receive(test_support::IntIntPacketFrame(325, 1, 2));
    EXPECT_EQ("", hooks.Take()) << "the experience is ignored";

    // Only the hero's typed pointer is cleared. The subject stays alive in the fixture, so the
    // test can still see that nothing reached it, including today's count, which does not need the
    // main layer.
    hero->cultureGodSubject.reset();
    Receive(Roll({{0, 50}}));
    Receive(test_support::IntPacketFrame(327, 5));
    Receive(Today(3));
    EXPECT_TRUE(subject->pending.empty());
    EXPECT_EQ(0u, subject->todayCultureGodTimes);
    EXPECT_EQ("", hooks.Take()) << "no subject";

    // The pointer is put back first, so in this last part the missing lead hero is the only reason
    // for the packets to be dropped.
    hero->cultureGodSubject = subject;
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    Receive(Roll({{0, 50}}));
    Receive(Today(3));
    EXPECT_TRUE(subject->pending.empty());
    EXPECT_EQ("", hooks.Take()) << "no hero";
}

}  // namespace qmculturegodsubject_test
