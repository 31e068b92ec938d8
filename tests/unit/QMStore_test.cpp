// The gold store's version answers, full fetches, purchases and events, and
// the VIP store's purchase answers with the hero's bought bags.

#include "unit/QMStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "net/packets/StorePackets.h"
#include "subject/QMStoreSubject.h"
#include "support/GameTestSupport.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace qmstore_test {

using capturing_app_support::Bytes;
using Tessarine::QMStore;
using Tessarine::QMStoreGoodsData;
using Tessarine::QMVIPStore;

class StoreModel : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        // A fatal failure in Start leaves SetUp here and skips the test body; otherwise the last
        // line drops whatever start-up sent, so tests count from zero.
        ASSERT_NO_FATAL_FAILURE(Start("unit_store"));
        TakeFrames();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after SetUp failed, so there may be no application to ask.
        // The lead hero is taken from the application while it still exists, before ReleaseApp and
        // the hero fixture's own teardown.
        if (App()) App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        ReleaseApp();
        Stop();
        HeroFixture::TearDown();
    }

    static Bytes StoreAllRequest() {
        Tessarine::NetPacket_StoreAll packet(377);
        return test_support::PacketFrame(packet);
    }

    // The store holding goods versions 5 and 6 after announcing (3, 4).
    void HoldVersions(QMStore& store) {
        // The announcement comes first because it records 3 and 4, and the full answer then
        // records 5 and 6. A fresh store holds zeros, so the announcement itself sends a fetch;
        // TakeFrames drops it, or the callers would count one frame too many.
        store.OnSyncStoreVersion(3, 4, 5, 6);
        QMStoreGoodsData data;
        store.OnSyncStoreAll(data, 5, 6);
        TakeFrames();
    }
};

TEST_F(StoreModel, VersionAnswersFetchOnlyWhenStale) {
    struct Case {
        unsigned v1, v2, d1, d2;
        bool fetches;
    };
    // The first pair is compared for any difference, the second pair only for a larger value: 2
    // against the held 3 fetches, while 2 against the held 5 does not.
    const Case cases[] = {
        {3, 4, 5, 6, false},  // all as held
        {3, 4, 7, 6, true},   // a newer goods version C
        {3, 4, 5, 9, true},   // a newer goods version D
        {3, 4, 2, 6, false},  // only a larger C or D counts
        {2, 4, 5, 6, true},   // another store version A
        {3, 8, 5, 6, true},   // another store version B
    };
    for (const Case& c : cases) {
        // A new store for each row: an answer also records its first two values, so after {2, 4,
        // 5, 6} a reused store would hold 2 instead of 3.
        QMStore store;
        HoldVersions(store);
        store.OnSyncStoreVersion(c.v1, c.v2, c.d1, c.d2);
        const std::vector<Bytes> sent = TakeFrames();
        SCOPED_TRACE(std::to_string(c.v1) + "," + std::to_string(c.v2) + "," + std::to_string(c.d1) + "," +
                     std::to_string(c.d2));
        if (c.fetches) {
            ASSERT_EQ(1u, sent.size());
            EXPECT_EQ(StoreAllRequest(), sent[0]);
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(StoreModel, ResetMakesTheNextAnswerFetch) {
    QMStore store;
    HoldVersions(store);
    store.OnSyncStoreVersion(3, 4, 5, 6);
    // The same answer sends nothing before the reset, so the fetch afterwards comes from the reset
    // alone.
    EXPECT_TRUE(TakeFrames().empty());
    store.ReSetStoreVersion();
    store.OnSyncStoreVersion(3, 4, 5, 6);
    EXPECT_EQ(1u, TakeFrames().size());
    // A fresh store compares with zeros too.
    QMStore fresh;
    // Zero goods versions are not larger than the held zeros; 5 and 7 differing from zero cause
    // this fetch.
    fresh.OnSyncStoreVersion(5, 7, 0, 0);
    EXPECT_EQ(1u, TakeFrames().size());
}

TEST_F(StoreModel, RequestsCarryTheirValues) {
    QMStore store;
    store.RequestStoreVersion();
    store.RequestBuyGoods(21, 0);
    Tessarine::NetPacket_Store_Version version(374);
    Tessarine::NetPacket_StoreBuy buy(378);
    buy.goodsId = 21;
    // A quantity of 0 is sent as given, neither refused nor raised to 1.
    buy.quantity = 0;
    const std::vector<Bytes> sent = TakeFrames();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(test_support::PacketFrame(version), sent[0]);
    EXPECT_EQ(test_support::PacketFrame(buy), sent[1]);

    QMVIPStore vip;
    vip.RequestBuyGoods(4);
    Tessarine::NetPacket_VIPStore_Buy bag(379);
    bag.bagId = 4;
    EXPECT_EQ(std::vector<Bytes>{test_support::PacketFrame(bag)}, TakeFrames());
}

TEST_F(StoreModel, FullFetchReplacesTheHeldContentAndTellsSubscribers) {
    QMStore store;
    Tessarine::NetPacket_StoreAll packet(377);
    Tessarine::StorePageNetDefine page;
    page.tabIndex = 1;
    page.name = "道具";
    packet.pages.push_back(page);
    Tessarine::StoreGoodsNetDefine goods;
    goods.goodsId = 8;
    goods.gameItemId = 3;
    goods.price = 120;
    goods.buyCount = 5;
    goods.page = 1;
    goods.value = -2;
    packet.goods[8] = goods;
    QMStoreGoodsData data;
    QMStore::FromPacket(packet, data);

    int fired = 0;
    const QMStoreGoodsData* seen = nullptr;
    store.dataEvent += KDX::Delegate<void(QMStoreGoodsData&)>([&](QMStoreGoodsData& held) {
        ++fired;
        seen = &held;
    });
    // The address is taken before the fetch: the store refills the object it already has and hands
    // that same object to subscribers, so a pointer taken earlier sees the new content.
    const QMStoreGoodsData* held = store.goodsData.get();
    store.OnSyncStoreAll(data, 9, 10);
    EXPECT_EQ(1, fired);
    EXPECT_EQ(held, seen);
    EXPECT_EQ(held, store.goodsData.get());
    EXPECT_EQ(9u, store.heldVersion1);
    EXPECT_EQ(10u, store.heldVersion2);
    ASSERT_EQ(1u, store.goodsData->pages.size());
    EXPECT_EQ(std::string("道具"), store.goodsData->pages[0].name.c_str());
    const Tessarine::StoreGoodsAttribute* found = store.GetGoodsInfo(8);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(3u, found->gameItemID);
    EXPECT_EQ(120u, found->price);
    EXPECT_EQ(5u, found->buyCount);
    EXPECT_EQ(1u, found->storePage);
    EXPECT_EQ(-2, found->packetValue);
    EXPECT_EQ(nullptr, store.GetGoodsInfo(9));

    // The next fetch replaces, it does not add.
    QMStoreGoodsData empty;
    // The versions equal the held 9 and 10, yet the content is still replaced: OnSyncStoreAll does
    // not skip on equal versions.
    store.OnSyncStoreAll(empty, 9, 10);
    EXPECT_EQ(nullptr, store.GetGoodsInfo(8));
    EXPECT_TRUE(store.goodsData->pages.empty());
}

TEST_F(StoreModel, BuyAnswerFiresItsFourValues) {
    QMStore store;
    std::vector<unsigned> got;
    store.buyEvent += KDX::Delegate<void(unsigned, unsigned, unsigned, unsigned)>(
        [&](unsigned a, unsigned b, unsigned c, unsigned d) { got = {a, b, c, d}; });
    store.OnBuyGoodsComplete(7, 2, 3, 1);
    EXPECT_EQ((std::vector<unsigned>{7, 2, 3, 1}), got);
}

TEST_F(StoreModel, VipBagAnswerRecordsOnlyABoughtBag) {
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = PreparedHero();
    ASSERT_TRUE(hero);
    // The bought bags are recorded in the lead hero's subject, so both must be in place before the
    // answers arrive.
    hero->vipStoreSubject = stl::shared_ptr<Tessarine::QMSubjectVIPBag>::make();
    App()->setLeadHero(hero);
    QMVIPStore vip;
    std::vector<unsigned> fired;
    vip.buyEvent += KDX::Delegate<void(unsigned, unsigned)>([&](unsigned bag, unsigned result) {
        fired.push_back(bag);
        fired.push_back(result);
    });
    // Only result 1 counts as bought: result 2 leaves GetBuyTime(3) at 13, result 1 brings it to
    // 0. The event fires for both.
    vip.BuyVIPBagComplete(3, 2);
    EXPECT_EQ((std::vector<unsigned>{3, 2}), fired);
    EXPECT_EQ(13u, hero->vipStoreSubject->GetBuyTime(3));
    vip.BuyVIPBagComplete(3, 1);
    EXPECT_EQ(0u, hero->vipStoreSubject->GetBuyTime(3));

    // Without the subject or the hero the event still fires.
    hero->vipStoreSubject.reset();
    vip.BuyVIPBagComplete(4, 1);
    App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    vip.BuyVIPBagComplete(5, 1);
    EXPECT_EQ(8u, fired.size());
}

}  // namespace qmstore_test
