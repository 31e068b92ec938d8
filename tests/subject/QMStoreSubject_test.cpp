// The hero's store limits and bought VIP gift bags: their pages, appending
// loads, the answers for bought and never-bought bags, and stored counts that
// name more records than the page holds.

#include "subject/QMStoreSubject.h"

#include <gtest/gtest.h>

#include <string>

#include "base/XmlParse.h"

namespace qmstoresubject_test {

using Tessarine::QMStoreSubject;
using Tessarine::QMSubjectVIPBag;

// ASSERT_NE returns from this helper alone, so a page that fails to parse marks the test as failed
// while the calling test still runs on.
void Page(kdx_singlebyte::XmlParse& doc, const std::string& xml) {
    ASSERT_NE(nullptr, doc.Parse(xml.c_str(), static_cast<unsigned long>(xml.size())));
}

TEST(QMSubjectVIPBagTest, BuyTimeOfBoughtAndNeverBoughtLevels) {
    QMSubjectVIPBag bags;
    // 13 is the answer for a level with no record, while a recorded level answers its stored time,
    // so 0 here means bought and not missing.
    EXPECT_EQ(13u, bags.GetBuyTime(3));
    bags.InsertVIPbagBuyTime(3);
    EXPECT_EQ(0u, bags.GetBuyTime(3));
    // Inserting a level that is already recorded adds no second record, which is why the count
    // stays at 1.
    bags.InsertVIPbagBuyTime(3);
    EXPECT_EQ(1u, bags.bags.size());
    EXPECT_EQ(13u, bags.GetBuyTime(4));
}

TEST(QMSubjectVIPBagTest, LoadingAppendsAndAMissingBuyTimeReadsZero) {
    kdx_singlebyte::XmlParse page;
    // VIP_1 has a level and no buy time. It must still become a record, because a dropped one
    // would answer 13 for level 7 instead of 0.
    Page(page, "<VIPStore BuyVIPBagsCount=\"2\" VIP_0_Lv=\"2\" VIP_0_BuyTime=\"5\" VIP_1_Lv=\"7\"/>");
    QMSubjectVIPBag bags;
    ASSERT_TRUE(bags.SerializeXml(page, 1, 0));
    ASSERT_EQ(2u, bags.bags.size());
    EXPECT_EQ(5u, bags.GetBuyTime(2));
    EXPECT_EQ(0u, bags.GetBuyTime(7));

    // A second load appends; the first matching record answers.
    kdx_singlebyte::XmlParse again;
    // The new record for level 2 carries 9, yet the lookup keeps answering 5 because the older
    // record stands earlier in the list.
    Page(again, "<VIPStore BuyVIPBagsCount=\"1\" VIP_0_Lv=\"2\" VIP_0_BuyTime=\"9\"/>");
    ASSERT_TRUE(bags.SerializeXml(again, 1, 0));
    EXPECT_EQ(3u, bags.bags.size());
    EXPECT_EQ(5u, bags.GetBuyTime(2));
}

TEST(QMSubjectVIPBagTest, SavedPageLoadsBack) {
    QMSubjectVIPBag bags;
    bags.InsertVIPbagBuyTime(1);
    bags.InsertVIPbagBuyTime(6);
    kdx_singlebyte::XmlParse page;
    // The second argument picks the direction: 0 writes the records into the page and 1 reads them
    // from it.
    ASSERT_TRUE(bags.SerializeXml(page, 0, 0));
    QMSubjectVIPBag loaded;
    ASSERT_TRUE(loaded.SerializeXml(page, 1, 0));
    ASSERT_EQ(2u, loaded.bags.size());
    EXPECT_EQ(0u, loaded.GetBuyTime(1));
    EXPECT_EQ(0u, loaded.GetBuyTime(6));
}

TEST(QMStoreSubjectTest, LoadsAppendsAndSavesTheLimits) {
    kdx_singlebyte::XmlParse page;
    // The left time is -2^33, which does not fit in 32 bits; cutting it to 32 bits would give 0.
    // The second record has only an id, so its other values must read as zero.
    Page(page, 
        "<Store StoreGoodsLCount=\"2\" SGL_0_ID=\"11\" SGL_0_ValidCountToday=\"3\" SGL_0_LeftTime=\"-8589934592\""
        " SGL_0_CurrentCount=\"1\" SGL_1_ID=\"12\"/>");
    QMStoreSubject store;
    ASSERT_TRUE(store.SerializeXml(page, 1, 0));
    ASSERT_EQ(2u, store.limits.size());
    EXPECT_EQ(11u, store.limits[0].goodsId);
    EXPECT_EQ(3u, store.limits[0].validCountToday);
    EXPECT_EQ(-8589934592LL, store.limits[0].timeLeft);
    EXPECT_EQ(1u, store.limits[0].currentCount);
    EXPECT_EQ(12u, store.limits[1].goodsId);
    EXPECT_EQ(0u, store.limits[1].currentCount);

    // Loading does not clear the list first, so the same page read twice gives 2 + 2 records.
    ASSERT_TRUE(store.SerializeXml(page, 1, 0));
    EXPECT_EQ(4u, store.limits.size());

    kdx_singlebyte::XmlParse saved;
    ASSERT_TRUE(store.SerializeXml(saved, 0, 0));
    QMStoreSubject loaded;
    ASSERT_TRUE(loaded.SerializeXml(saved, 1, 0));
    ASSERT_EQ(4u, loaded.limits.size());
    // Index 2 is the first record of the second load, so the wide negative time has survived both
    // the append and the save.
    EXPECT_EQ(-8589934592LL, loaded.limits[2].timeLeft);
    EXPECT_EQ(12u, loaded.limits[3].goodsId);
}

// A damaged count cannot make the load append more records than the page has
// attributes.
TEST(QMStoreSubjectTest, CountsBeyondThePageAreBounded) {
    kdx_singlebyte::XmlParse store;
    Page(store, "<Store StoreGoodsLCount=\"4000000000\" SGL_0_ID=\"5\"/>");
    QMStoreSubject limits;
    ASSERT_TRUE(limits.SerializeXml(store, 1, 0));
    // The element has two attributes, the count and one id, so at most two records may come out of
    // a count of four billion.
    EXPECT_LE(limits.limits.size(), 2u);
    EXPECT_EQ(5u, limits.limits[0].goodsId);

    kdx_singlebyte::XmlParse bagsPage;
    Page(bagsPage, "<VIPStore BuyVIPBagsCount=\"4294967295\"/>");
    QMSubjectVIPBag bags;
    ASSERT_TRUE(bags.SerializeXml(bagsPage, 1, 0));
    // The count is the element's only attribute here, which puts the bound at one record.
    EXPECT_LE(bags.bags.size(), 1u);
}

}  // namespace qmstoresubject_test
