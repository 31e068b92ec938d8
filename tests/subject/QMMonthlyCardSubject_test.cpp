// The monthly card: its page, whether a new card may be bought by the
// global table, the day's gold request, and the three refreshes with their
// event codes.

#include "subject/QMMonthlyCardSubject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "unit/QMHeroUnit.h"

namespace qmmonthlycardsubject_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using Tessarine::MonthlyCardAttribute;
using Tessarine::QMHeroUnit;
using Tessarine::QMMonthlyCardSubject;
using Tessarine::theAtt;

// The day limit is read from the fourth number: for CardRow(30, 300, 100, 25) the tests below
// expect GetAddCardDayLimit() to give 25.
MonthlyCardAttribute CardRow(int a, int b, int c, int d) {
    MonthlyCardAttribute row;
    row.value1 = a;
    row.value2 = b;
    row.value3 = c;
    row.value4 = d;
    return row;
}

// The global table kept aside and given back; a hero holding the subject.
class MonthlyCard : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // Copies the shared table and its loaded flag before anything that can fail, because TearDown
    // runs even after a failed ASSERT here and writes both copies back.
    void SetUp() override {
        savedCards = theAtt.monthlyCards;
        savedLoaded = theAtt.globalDatabaseLoaded.load();
        theAtt.monthlyCards = {CardRow(30, 300, 100, 25)};
        // CanAddCard refuses while this flag is off, whatever the table holds, so the fixture has
        // to set it next to the row.
        theAtt.globalDatabaseLoaded.store(true);
        ASSERT_NO_FATAL_FAILURE(Start("subject_monthlycard"));
        hero = subject_test_support::MakeHero(10);
        subject = stl::shared_ptr<QMMonthlyCardSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        // The handler checks the sender and keeps the codes in order of arrival. It captures the
        // fixture, which is fine because TearDown drops the subject while the fixture still
        // exists.
        subject->event +=
            KDX::Delegate<void(QMMonthlyCardSubject*, int)>([this](QMMonthlyCardSubject* s, int code) {
                EXPECT_EQ(s, subject.get());
                codes.push_back(code);
            });
        // Throws away the frames captured during start-up, so that a later TakeFrames() returns
        // only what the test itself caused.
        TakeFrames();
    }
    // The subject and the hero go before the application stops, and the global table comes back
    // last. Without the restore, the next test in this process would read this fixture's row.
    void TearDown() override {
        subject.reset();
        hero.reset();
        ReleaseApp();
        Stop();
        theAtt.monthlyCards = savedCards;
        theAtt.globalDatabaseLoaded.store(savedLoaded);
    }

    std::vector<MonthlyCardAttribute> savedCards;
    bool savedLoaded = false;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMMonthlyCardSubject> subject;
    std::vector<int> codes;
};

// Runs without the fixture, since reading and writing the page needs neither the table nor a hero.
TEST(MonthlyCardPage, LoadsAndSavesDaysAndTheCollectedFlag) {
    QMMonthlyCardSubject subject;
    EXPECT_STREQ("MonthlyCard", subject.get_SubjectName());
    EXPECT_EQ(1, subject.get_Version());
    ASSERT_TRUE(Tessarine::LoadSubjectPage(subject, "<MonthlyCard Geted=\"1\" CanGetNum=\"17\"/>"));
    EXPECT_EQ(1, subject.Geted);
    EXPECT_EQ(17, subject.CanGetNum);

    // One node serves both directions: the second argument 0 writes the subject into it, and 1
    // reads it back into another subject.
    kdx_singlebyte::XmlNode written;
    ASSERT_TRUE(subject.SerializeXml(written, 0, 0));
    ASSERT_NE(nullptr, written.FindAttrib("Geted"));
    // Geted is one byte wide, so a writer that treated it as a character would put out the
    // character with code 1 instead of the digit. Comparing the text catches that, where the round
    // trip alone might not.
    EXPECT_STREQ("1", written.FindAttrib("Geted")->c_str()) << "a number, not a character";
    QMMonthlyCardSubject again;
    ASSERT_TRUE(again.SerializeXml(written, 1, 0));
    EXPECT_EQ(1, again.Geted);
    EXPECT_EQ(17, again.CanGetNum);

    // A page without the attributes still loads, and both values read as 0.
    QMMonthlyCardSubject empty;
    ASSERT_TRUE(Tessarine::LoadSubjectPage(empty, "<MonthlyCard/>"));
    EXPECT_EQ(0, empty.Geted);
    EXPECT_EQ(0, empty.CanGetNum);
}

TEST_F(MonthlyCard, InitializeStoresOwnerBitAndParent) {
    QMMonthlyCardSubject card;
    EXPECT_TRUE(card.Initialize(hero.get(), 1u << 5, subject.get()));
    EXPECT_EQ(hero.get(), card.owner);
    EXPECT_EQ(1u << 5, card.dirtyBit);
    EXPECT_EQ(subject.get(), card.parent);
}

// The limit is inclusive: with 25 in the first row, 25 days left still allow a card and 26 do not.
// With two rows the second one's 99 is ignored, so 6 days against the first row's 5 are refused.
TEST_F(MonthlyCard, NewCardOnlyWithinTheFirstRowsDayLimit) {
    struct Case {
        const char* what;
        std::vector<MonthlyCardAttribute> rows;
        int daysLeft;
        bool allowed;
    };
    const Case cases[] = {
        {"no card running", {CardRow(30, 300, 100, 25)}, 0, true},
        {"days left at the limit", {CardRow(30, 300, 100, 25)}, 25, true},
        {"days left above the limit", {CardRow(30, 300, 100, 25)}, 26, false},
        {"only the first row counts", {CardRow(30, 300, 100, 5), CardRow(30, 300, 100, 99)}, 6, false},
        {"empty table", {}, 0, false},
    };
    for (const Case& c : cases) {
        theAtt.monthlyCards = c.rows;
        subject->CanGetNum = c.daysLeft;
        EXPECT_EQ(c.allowed, subject->CanAddCard()) << c.what;
    }
    // The row is good and no days are left, so only the cleared flag can cause this refusal.
    theAtt.globalDatabaseLoaded.store(false);
    theAtt.monthlyCards = {CardRow(30, 300, 100, 25)};
    subject->CanGetNum = 0;
    EXPECT_FALSE(subject->CanAddCard()) << "tables not read yet";
}

TEST_F(MonthlyCard, RowWithFewerThanFourNumbersAllowsNoCard) {
    // Read through the global table's own loader: a short row is not taken.
    struct Case {
        const char* text;
        bool allowed;
    };
    // The numbers are separated by an ampersand, which has to be written as an entity to be legal
    // inside XML text.
    const Case cases[] = {
        {"30&amp;300&amp;100&amp;25", true},
        {"30&amp;300&amp;100", false},
        {"30", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::string xml =
            std::string("<Global><MonthlyCardAttribute>") + c.text + "</MonthlyCardAttribute></Global>";
        kdx_singlebyte::XmlParse doc;
        ASSERT_NE(nullptr, doc.Parse(xml.c_str(), static_cast<unsigned long>(xml.size()))) << c.text;
        Tessarine::AttributeGlobalTables tables;
        tables.LoadGlobalXmlLists(doc);
        // CanAddCard and GetAddCardDayLimit read the shared table, so the rows parsed into the
        // local object have to be copied there first.
        theAtt.monthlyCards = tables.monthlyCards;
        subject->CanGetNum = 0;
        EXPECT_EQ(c.allowed, subject->CanAddCard()) << c.text;
        // A missing row gives the limit 0, yet the card is refused with 0 days left. The refusal
        // therefore comes from the missing row and not from comparing 0 with 0.
        EXPECT_EQ(c.allowed ? 25 : 0, QMMonthlyCardSubject::GetAddCardDayLimit()) << c.text;
    }
}

TEST_F(MonthlyCard, DayGoldIsAskedOnlyWhenThereIsSomethingToCollect) {
    struct Case {
        const char* what;
        bool owned;
        int daysLeft;
        int collected;
        bool sent;
    };
    // Each refused case breaks just one of the three conditions: an owner, more than zero days
    // left, and nothing collected yet. The count is signed, so -3 has to be refused like 0.
    const Case cases[] = {
        {"card days left, nothing collected", true, 10, 0, true},
        {"no days left", true, 0, 0, false},
        {"negative days", true, -3, 0, false},
        {"already collected", true, 10, 1, false},
        {"no owner", false, 10, 0, false},
    };
    for (const Case& c : cases) {
        QMMonthlyCardSubject card;
        card.Initialize(c.owned ? hero.get() : nullptr, 1, nullptr);
        card.CanGetNum = c.daysLeft;
        card.Geted = static_cast<uint8_t>(c.collected);
        EXPECT_EQ(c.sent, card.GetDayGold()) << c.what;
        // TakeFrames() empties the capture on every pass, so a frame sent by a refused case shows
        // up in its own row and not in the next one.
        EXPECT_EQ(TakeFrames(), c.sent ? std::vector<Bytes>{Frame(335, {})} : std::vector<Bytes>{}) << c.what;
    }
}

// Calls the refresh methods directly with packets built here, so the receive dispatch plays no
// part. The steps share one subject, and each starts from the values the last one left.
TEST_F(MonthlyCard, RefreshesStoreTheirValuesAndRaiseTheirCodes) {
    Tessarine::NetPacket_IntInt all(336);
    all.n1 = 20;
    all.n2 = 1;
    subject->RefreshAll(all);
    EXPECT_EQ(20, subject->CanGetNum);
    EXPECT_EQ(1, subject->Geted);

    // The packet carries the new total and not an increase: 20 days followed by 50 gives 50, not
    // 70. It has no second number, which is why the flag set to 1 above must survive.
    Tessarine::NetPacket_Int added(337);
    added.n1 = 50;
    subject->RefreshAddCard(added);
    EXPECT_EQ(50, subject->CanGetNum);
    EXPECT_EQ(1, subject->Geted) << "adding a card leaves the day's flag";

    Tessarine::NetPacket_IntInt gold(335);
    gold.n1 = 49;
    gold.n2 = 0;
    subject->RefreshGetDayGold(gold);
    EXPECT_EQ(49, subject->CanGetNum);
    EXPECT_EQ(0, subject->Geted);

    // The codes show which refresh ran: 0 for all values, 1 for an added card, 2 for the day's
    // gold. Listeners tell the three apart by this number alone.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), codes);
    EXPECT_TRUE(TakeFrames().empty());
}

// The factory's registrations are static, so they are made before the lookup and cleared
// afterwards to keep them from leaking into other tests.
TEST_F(MonthlyCard, FactoryMakesTheKind) {
    Tessarine::QMSubjectFactory::RegisterAllFactory();
    stl::shared_ptr<Tessarine::QMSubject> made = Tessarine::QMSubjectFactory::CreateSubject("MonthlyCard");
    EXPECT_NE(nullptr, subject_test_support::As<QMMonthlyCardSubject>(made));
    Tessarine::QMSubjectFactory::ClearAllFactory();
}

}  // namespace qmmonthlycardsubject_test
