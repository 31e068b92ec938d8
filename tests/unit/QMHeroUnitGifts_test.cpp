// The hero's gifts, newbie shop, shop checks and small requests: each
// refusal's toast or charge prompt, what is sent when a test passes, and the
// requests that refuse empty texts.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"
#include "net/packets/StorePackets.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemSetAttribute.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace qmherounitgifts_test {

using capturing_app_support::Bytes;
using goods_test_support::GuidOfId;
using goods_test_support::UnknownGuid;
using Tessarine::ItemAttribute;
using Tessarine::QMHeroUnit;
using Tessarine::QMWallet;
using Tessarine::WalletSynch_Silent;

// Compared as a whole, so the order and number of sent packets count as well as their bytes. An
// empty list in a case states that the call sent nothing.
typedef std::vector<Bytes> Frames;

// The packet is taken by non-const reference, so a temporary cannot be passed. That is why the
// expected packets of SmallRequests are named locals.
Bytes FrameOf(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }

// Builds the expected bytes of a request that carries one int, such as a gift index or a goods id.
Bytes IntFrame(unsigned short id, int value) { return test_support::IntPacketFrame(id, value); }

// Packet 240 with its three ints. A login gift that is granted sends it with 17, 0, 0 straight
// after its own request 238, and the expected list fixes that order.
Bytes OperateLogFrame(int a, int b, int c) {
    Tessarine::NetPacket_IntIntInt packet(240);
    packet.n1 = a;
    packet.n2 = b;
    packet.n3 = c;
    return FrameOf(packet);
}

// A hero whose backpack has 3 slots (2 used by default: an item that stacks
// to 20, held 5, and one that does not stack), the gift and charge tables
// set by each test, and the store's tables put back afterwards.
class HeroGifts : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_gifts"));
        // Puts the cocos2d clock on stepped time before the director runs, so what the tests see
        // does not depend on real time passing.
        cocos2d::CCClock::useSteppedTime(goods_test_support::NextClockStart());
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        // runWithScene only queues the scene; the director makes it the running one during a main
        // loop pass. Without the mainLoop call there would be no running scene for TakePrompt to
        // search.
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();

        // theAtt is shared by the whole program, so its three gift and charge tables are copied
        // and then emptied. A test's first added row is therefore gift 0.
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedLevelGifts = store.levelGifts;
        savedLoginGifts = store.totalLoginGifts;
        savedReturnCharges = store.newbieReturnCharges;
        store.levelGifts.clear();
        store.totalLoginGifts.clear();
        store.newbieReturnCharges.clear();

        stackable = AddPotion(7001, 20);
        single = AddItem(7002, "single");
        other = AddItem(7003, "other");
        swapToken = AddPotion(7004, 99);
        // The toast for too few swap items quotes this name, so the ShopGoods case can expect it
        // in brackets.
        swapToken->Name = "令牌";
        Tessarine::_AttributeList<Tessarine::NewbieSaleAttribute>& sales = NewbieSales();
        // Copies the list of references, not the records. That is enough to undo AddNewbieSale,
        // which puts in new record objects and leaves the loaded ones unchanged.
        savedSales = sales.records;

        hero = PreparedHero();
        ASSERT_TRUE(hero);
        // Level 20 is the boundary for IsAwardLevel: a gift at level 20 counts as reached and one
        // at 21 does not.
        hero->attribute->Level = 20;
        // Slots 0 and 1 are filled below and slot 2 stays free, so exactly one new item that does
        // not stack still fits.
        Backpack().ResizeSlot(3, WalletSynch_Silent);
        Backpack().PlaceItem(0, Goods(stackable, 5), WalletSynch_Silent);
        Backpack().PlaceItem(1, Goods(single, 1), WalletSynch_Silent);
        App()->setLeadHero(hero);
        // Drops the frames left by the set-up, so that a test reads only those its own call sends.
        TakeFrames();
    }

    void TearDown() override {
        // The app lets go of the hero before the fixture does. App() is tested because gtest runs
        // TearDown even when SetUp stopped at a failed assertion.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        ReleaseApp();
        NewbieSales().records = savedSales;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.levelGifts = savedLevelGifts;
        store.totalLoginGifts = savedLoginGifts;
        store.newbieReturnCharges = savedReturnCharges;
        HeroFixture::TearDown();
        Stop();
    }

public:
    // Returns the shared list itself, so edits made through it stay until TearDown puts the saved
    // records back.
    static Tessarine::_AttributeList<Tessarine::NewbieSaleAttribute>& NewbieSales() {
        return Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::NewbieSaleAttribute>(
            "db/NewbieSaleAttribute.xml");
    }

    // Newbie goods i (records kept in id order).
    void AddNewbieSale(uint32_t id, const _GUID& item, uint32_t count, uint32_t money) {
        REF<Tessarine::NewbieSaleAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Item = item;
        record->NItem = count;
        record->Money = money;
        std::vector<REF<Tessarine::NewbieSaleAttribute>>& rows = NewbieSales().records;
        // Finds the first row whose ID is not below id. With IDs 1, 4 and 6, adding 3 stops at
        // position 1 and gives 1, 3, 4, 6.
        size_t at = 0;
        while (at < rows.size() && rows[at]->ID < id) ++at;
        // A row with the same ID is replaced, not doubled. NewbieShop depends on this: its table
        // is added again for each case, and the sales are not cleared between cases.
        if (at < rows.size() && rows[at]->ID == id) rows[at] = record;
        else rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), record);
    }

    // Takes the last free slot. After this an item fits only on a stack with room, such as slot 0,
    // which holds 5 of 20.
    void FillBackpack() { Backpack().PlaceItem(2, Goods(single, 1), WalletSynch_Silent); }

    // The row's position in the table is the gift's number, used both as the call's argument and
    // as its bit in the taken flags. The level is only the condition for reaching it.
    void AddLevelGift(int level, const _GUID& item) {
        Tessarine::LevelGiftAtt row;
        row.level = level;
        row.itemGuid = item;
        Tessarine::theAtt.levelGifts.push_back(row);
    }

    // As with level gifts, the position is the gift's number and its bit, here in a 64-bit value.
    // The days are compared with the hero's login days, and count is how many of the item are
    // given.
    void AddLoginGift(int days, const _GUID& item, int count) {
        Tessarine::TotalLoginGiftAtt row;
        row.days = days;
        row.itemGuid = item;
        row.count = count;
        Tessarine::theAtt.totalLoginGifts.push_back(row);
    }

    // The content of the charge or shop prompt shown, then removed; empty
    // when none is shown.
    static std::string TakePrompt() {
        std::string content;
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        // Each box found is removed before the next search; the loop would never end otherwise. If
        // several boxes are up, the content of the last one that has a label is returned.
        while (Tessarine::MessageLayer* box = running ? dynamic_cast<Tessarine::MessageLayer*>(
                                                             running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                                                       : nullptr) {
            if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(
                    box->findPart(Tessarine::MessageLayer::kTagContent)))
                content = label->getString();
            box->removeFromParentAndCleanup(true);
        }
        return content;
    }

    // Dereferences the hero, so it can be used only after SetUp has prepared one.
    QMWallet& Backpack() { return *hero->wallets[Tessarine::Wallet_1]; }

    // Public, like the helpers above, because the Prepare lambdas are not members and reach the
    // fixture through a HeroGifts reference.
    stl::shared_ptr<QMHeroUnit> hero;
    ItemAttribute* stackable = nullptr;
    ItemAttribute* single = nullptr;
    ItemAttribute* other = nullptr;
    ItemAttribute* swapToken = nullptr;
    std::vector<Tessarine::LevelGiftAtt> savedLevelGifts;
    std::vector<Tessarine::TotalLoginGiftAtt> savedLoginGifts;
    std::vector<Tessarine::NewbieReturnChargeAtt> savedReturnCharges;
    std::vector<REF<Tessarine::NewbieSaleAttribute>> savedSales;
};

// What a call did: its result, its toast, its prompt and the frames sent.
struct Outcome {
    bool result;
    std::string toast;
    // Refusals for lack of money show up here, while the other refusals that have a message use
    // the toast. A case expects both, so a message in the wrong place fails.
    std::string prompt;
    Frames sent;
};

// Changes the fixture after the reset and before the call. It may be null when the reset state is
// already what the case needs.
typedef std::function<void(HeroGifts&)> Prepare;
// Makes the one call under test on the hero and passes on its result.
typedef std::function<bool(QMHeroUnit&)> Call;

struct Case {
    // Added to each failed check, since all cases of a table share the same lines in RunCases.
    const char* what;
    Prepare prepare;
    Call call;
    Outcome expected;
};

// Runs a table of cases on one hero within a single test, so the state is reset between cases here
// and not by SetUp.
class HeroGiftCases : public HeroGifts {
protected:
    void RunCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // Resetting before the case, not after it, gives the first case the same start as the
            // later ones.
            SetUp_Case();
            if (c.prepare) c.prepare(*this);
            const bool result = c.call(*hero);
            EXPECT_EQ(result, c.expected.result) << c.what;
            // The Take helpers remove what they return, so each is called once per case and
            // nothing is left for the next one.
            EXPECT_EQ(TakeToast(), c.expected.toast) << c.what;
            EXPECT_EQ(TakePrompt(), c.expected.prompt) << c.what;
            EXPECT_EQ(TakeFrames(), c.expected.sent) << c.what;
            // The EXPECT checks above do not stop the run, so one wrong case still lets the others
            // report. Only a fatal failure ends the table.
            if (HasFatalFailure()) return;
        }
    }

    // Every case starts from the same hero and tables.
    void SetUp_Case() {
        TearDownCase();
        hero->ModifySingleValue(Tessarine::SVC_LevelAward, 0, false, false);
        // With 10 login days, a gift asking for 1 day is reached and one asking for 20 is not.
        hero->ModifySingleValue(Tessarine::SVC_LoginDays, 10, false, false);
        hero->ModifySingleValueUint64(Tessarine::SVC64_TotalLoginAward, 0, false);
        hero->newbieGoods = 0;
        hero->newbieCharge = 0;
        // The purse sets the price limits of the cases: 1000 copper pays a price of 1000 exactly,
        // and 50 gold pays 50 but not 51.
        hero->currencies[Tessarine::MoneyClassify_Copper] = 1000;
        hero->currencies[Tessarine::MoneyClassify_Gold] = 50;
        // Empties the slot that FillBackpack or the swap tokens may have used. Slots 0 and 1 are
        // not restored, so a case must leave them as they are.
        Backpack().DelSlot(2, WalletSynch_Silent);
        // Drained last, so that anything the reset itself sent or showed is not counted against
        // the case.
        TakeFrames();
        TakeToast();
        TakePrompt();
    }
    void TearDownCase() {
        // The newbie sales are not cleared here; they stay until the fixture's TearDown.
        Tessarine::theAtt.levelGifts.clear();
        Tessarine::theAtt.totalLoginGifts.clear();
        Tessarine::theAtt.newbieReturnCharges.clear();
    }
};

TEST_F(HeroGiftCases, LevelGifts) {
    const _GUID missing = UnknownGuid();
    // 41 gifts whose items are missing; every bit of the taken flags set.
    const Prepare manyTaken = [missing](HeroGifts& f) {
        // Gift i sits at position i, so numbers 32 and 40 are in the table although the taken
        // flags have only bits 0 to 31.
        for (int i = 0; i <= 40; ++i) f.AddLevelGift(i, missing);
        f.hero->ModifySingleValue(Tessarine::SVC_LevelAward, 0xFFFFFFFFu, false, false);
    };
    // The toast tells which check refused. Gifts 5 and 31 stop at their set bit, while 32 and 40
    // get past the flags and fail only on the missing item. With an empty table the refusal is
    // silent.
    RunCases({
        {"no such gift", nullptr, [](QMHeroUnit& h) { return h.AwardLevelGift(0); }, {false, "", "", {}}},
        {"gift 5 taken", manyTaken, [](QMHeroUnit& h) { return h.AwardLevelGift(5); },
         {false, "你已经领过这个等级的奖励了", "", {}}},
        {"gift 31 taken", manyTaken, [](QMHeroUnit& h) { return h.TestAwardLevelGift(31); },
         {false, "你已经领过这个等级的奖励了", "", {}}},
        {"gift 40 has no bit: never taken", manyTaken, [](QMHeroUnit& h) { return h.TestAwardLevelGift(40); },
         {false, "未找到礼包数据", "", {}}},
        {"gift 32 has no bit either", manyTaken, [](QMHeroUnit& h) { return h.TestAwardLevelGift(32); },
         {false, "未找到礼包数据", "", {}}},
    });
}

TEST_F(HeroGifts, IsAwardLevelNeedsAReachedGiftNotTaken) {
    struct Row {
        const char* what;
        std::vector<int> levels;
        uint32_t taken;
        bool expected;
    };
    // The flags go by position, not by level: 0x3 marks the gifts at 5 and 10 as taken and leaves
    // the third. In the last row 33 gifts face 32 set bits, so the gift at position 32 still
    // counts.
    const Row rows[] = {
        {"an empty table", {}, 0, false},
        {"every gift taken", {5, 10, 20}, 0x7, false},
        {"the untaken gift is above the hero", {5, 10, 21}, 0x3, false},
        {"the hero's own level", {5, 10, 20}, 0x3, true},
        {"a gift beyond bit 31 counts as untaken", std::vector<int>(33, 1), 0xFFFFFFFFu, true},
    };
    for (const Row& r : rows) {
        // This test uses the plain fixture, with no reset between rows, so each row clears the
        // table and sets the flags itself.
        Tessarine::theAtt.levelGifts.clear();
        for (int level : r.levels) AddLevelGift(level, GuidOfId(7001));
        hero->ModifySingleValue(Tessarine::SVC_LevelAward, r.taken, false, false);
        EXPECT_EQ(hero->IsAwardLevel(), r.expected) << r.what;
    }
}

TEST_F(HeroGiftCases, TotalLoginGifts) {
    // Gift 0: 1 stackable (fits); 1: count 0; 2: 20 days; 3: a missing item;
    // 4: 3 of a non-stacking item (one free slot).
    const Prepare table = [](HeroGifts& f) {
        f.AddLoginGift(1, GuidOfId(7001), 1);
        f.AddLoginGift(1, GuidOfId(7001), 0);
        f.AddLoginGift(20, GuidOfId(7001), 1);
        f.AddLoginGift(1, UnknownGuid(), 1);
        // Three of an item that does not stack need three slots, and only slot 2 is free.
        f.AddLoginGift(1, GuidOfId(7003), 3);
    };
    // Builds a Prepare that adds the same table and then sets the given taken bits: 0x1 marks gift
    // 0 and 0x2 marks gift 1.
    const auto taking = [table](unsigned long long bits) {
        return Prepare([table, bits](HeroGifts& f) {
            table(f);
            f.hero->ModifySingleValueUint64(Tessarine::SVC64_TotalLoginAward, bits, false);
        });
    };
    // Gift 1 gives the wrong-data toast even with its bit set, so the count is checked before the
    // taken flag. A number past the table and days not reached are refused without a message.
    RunCases({
        {"a gift that fits", table, [](QMHeroUnit& h) { return h.AwardTotalLoginGift(0); },
         {true, "", "", {IntFrame(238, 0), OperateLogFrame(17, 0, 0)}}},
        {"past the table", table, [](QMHeroUnit& h) { return h.AwardTotalLoginGift(5); }, {false, "", "", {}}},
        {"days not reached", table, [](QMHeroUnit& h) { return h.AwardTotalLoginGift(2); }, {false, "", "", {}}},
        {"count 0", table, [](QMHeroUnit& h) { return h.AwardTotalLoginGift(1); },
         {false, "错误的奖品数据", "", {}}},
        {"count 0 even when taken", taking(0x2), [](QMHeroUnit& h) { return h.AwardTotalLoginGift(1); },
         {false, "错误的奖品数据", "", {}}},
        {"taken", taking(0x1), [](QMHeroUnit& h) { return h.AwardTotalLoginGift(0); },
         {false, "你已经领过这个奖励了", "", {}}},
        {"a missing item", table, [](QMHeroUnit& h) { return h.AwardTotalLoginGift(3); },
         {false, "未找到物品据", "", {}}},
        {"no room", table, [](QMHeroUnit& h) { return h.AwardTotalLoginGift(4); },
         {false, "你的背包空间不足", "", {}}},
        {"gift 64 never counts",
         [](HeroGifts& f) {
             // Makes 65 gifts, so number 64 is inside the table, reached and not taken. The silent
             // refusal can then come only from the number itself.
             for (int i = 0; i <= 64; ++i) f.AddLoginGift(1, GuidOfId(7001), 1);
         },
         [](QMHeroUnit& h) { return h.AwardTotalLoginGift(64); }, {false, "", "", {}}},
        {"gift 63 has its bit",
         [](HeroGifts& f) {
             for (int i = 0; i <= 63; ++i) f.AddLoginGift(1, GuidOfId(7001), 1);
             // The shift needs a 64-bit operand; shifting a plain int by 63 is undefined. Bit 63
             // is the highest one, so gift 63 is the last that can be marked as taken.
             f.hero->ModifySingleValueUint64(Tessarine::SVC64_TotalLoginAward, 1ULL << 63, false);
         },
         [](QMHeroUnit& h) { return h.AwardTotalLoginGift(63); }, {false, "你已经领过这个奖励了", "", {}}},
    });
}

TEST_F(HeroGifts, TestGetAwardGoodsLooksAtTheFirst64Gifts) {
    struct Row {
        const char* what;
        size_t gifts;
        int days;
        unsigned long long taken;
        bool expected;
    };
    // With two reached gifts, 0x1 leaves the second to take and 0x3 leaves none. In the last row
    // all 64 bits are set and gift 64 has no flag, yet the answer is still false.
    const Row rows[] = {
        {"an empty table", 0, 1, 0, false},
        {"a reached gift not taken", 2, 10, 0x1, true},
        {"every reached gift taken", 2, 10, 0x3, false},
        {"days not reached", 2, 11, 0, false},
        {"a 65th gift is not looked at", 65, 10, ~0ULL, false},
    };
    // The plain fixture does not set the login days, so they are fixed here: 10 reaches the rows
    // asking for 10 and not the one asking for 11.
    hero->ModifySingleValue(Tessarine::SVC_LoginDays, 10, false, false);
    for (const Row& r : rows) {
        Tessarine::theAtt.totalLoginGifts.clear();
        for (size_t i = 0; i < r.gifts; ++i) AddLoginGift(r.days, GuidOfId(7001), 1);
        hero->ModifySingleValueUint64(Tessarine::SVC64_TotalLoginAward, r.taken, false);
        EXPECT_EQ(hero->TestGetAwardGoods(), r.expected) << r.what;
    }
}

TEST_F(HeroGiftCases, TopListGift) {
    // These calls only test, so even the accepted one sends nothing. With the backpack full, 7003
    // finds no slot while one 7001 still joins the stack of 5 in slot 0.
    RunCases({
        {"the null GUID", nullptr, [](QMHeroUnit& h) { return h.TestAwardTopListGift(_GUID()); },
         {false, "错误的奖品数据", "", {}}},
        {"a missing item", nullptr, [](QMHeroUnit& h) { return h.TestAwardTopListGift(UnknownGuid()); },
         {false, "未找到物品据", "", {}}},
        {"no room", [](HeroGifts& f) { f.FillBackpack(); },
         [](QMHeroUnit& h) { return h.TestAwardTopListGift(GuidOfId(7003)); },
         {false, "你的背包空间不足", "", {}}},
        {"a stack with room", [](HeroGifts& f) { f.FillBackpack(); },
         [](QMHeroUnit& h) { return h.TestAwardTopListGift(GuidOfId(7001)); }, {true, "", "", {}}},
    });
}

TEST_F(HeroGiftCases, NewbieShop) {
    // Goods 3: 2 of the stackable for 30 gold; 4: 1 of the non-stacking item
    // for 10; 5: a missing item; 6: free; 7: nothing; 8: a price no currency
    // holds.
    const Prepare table = [](HeroGifts& f) {
        f.AddNewbieSale(3, GuidOfId(7001), 2, 30);
        f.AddNewbieSale(4, GuidOfId(7003), 1, 10);
        f.AddNewbieSale(5, UnknownGuid(), 1, 10);
        f.AddNewbieSale(6, GuidOfId(7001), 1, 0);
        f.AddNewbieSale(7, GuidOfId(7001), 0, 10);
        // Read as a signed 32-bit number this price would be -16, which any purse covers.
        // Expecting the gold prompt shows that it is compared as the large amount it is.
        f.AddNewbieSale(8, GuidOfId(7001), 1, 0xFFFFFFF0u);
    };
    const Prepare full = [table](HeroGifts& f) {
        table(f);
        f.FillBackpack();
    };
    const Prepare poor = [table](HeroGifts& f) {
        table(f);
        // One gold less than the price of goods 3.
        f.hero->currencies[Tessarine::MoneyClassify_Gold] = 29;
    };
    // A purchase sends request 331 with the goods id. TestBuyGoods with false as its second
    // argument leaves out the gold check, so it passes with 29 gold, and being only a test it
    // sends nothing.
    RunCases({
        {"goods that fit and are paid", table, [](QMHeroUnit& h) { return h.NewbieActivity_BuyGoods(3); },
         {true, "", "", {IntFrame(331, 3)}}},
        {"bought already",
         [table](HeroGifts& f) {
             table(f);
             // The goods already bought are kept as bits numbered by goods id, so goods 3 is the
             // value 8.
             f.hero->newbieGoods = 1 << 3;
         },
         [](QMHeroUnit& h) { return h.NewbieActivity_BuyGoods(3); }, {false, "已经购买过该商品了", "", {}}},
        {"no record", table, [](QMHeroUnit& h) { return h.NewbieActivity_BuyGoods(40); }, {false, "", "", {}}},
        {"a missing item", table, [](QMHeroUnit& h) { return h.NewbieActivity_BuyGoods(5); }, {false, "", "", {}}},
        {"free goods", table, [](QMHeroUnit& h) { return h.NewbieActivity_BuyGoods(6); }, {false, "", "", {}}},
        {"no count", table, [](QMHeroUnit& h) { return h.NewbieActivity_BuyGoods(7); }, {false, "", "", {}}},
        {"short of gold", poor, [](QMHeroUnit& h) { return h.NewbieActivity_BuyGoods(3); },
         {false, "", "元宝不足", {}}},
        {"short of gold, not checked", poor, [](QMHeroUnit& h) { return h.NewbieActivity_TestBuyGoods(3, false); },
         {true, "", "", {}}},
        {"a price beyond any purse", table, [](QMHeroUnit& h) { return h.NewbieActivity_BuyGoods(8); },
         {false, "", "元宝不足", {}}},
        {"no room", full, [](QMHeroUnit& h) { return h.NewbieActivity_BuyGoods(4); },
         {false, "您的背包已满", "", {}}},
    });
}

TEST_F(HeroGiftCases, NewbieChargeReturn) {
    const Prepare steps = [](HeroGifts& f) {
        Tessarine::NewbieReturnChargeAtt row;
        row.value1 = 0;
        // newbieCharge holds the position of the step now due. At 1, step 0 is refused with a
        // toast even though it lies behind the hero.
        f.hero->newbieCharge = 1;
        Tessarine::theAtt.newbieReturnCharges.push_back(row);
        // push_back copies the row, so the same local can be changed and added again. The steps
        // ask for 0, 50 and 51 gold.
        row.value1 = 50;
        Tessarine::theAtt.newbieReturnCharges.push_back(row);
        row.value1 = 51;
        Tessarine::theAtt.newbieReturnCharges.push_back(row);
    };
    // With 50 gold, step 1 is paid exactly and sends request 330 with its number. Step 3 is past
    // the three rows and is refused silently.
    RunCases({
        {"the current step paid", steps, [](QMHeroUnit& h) { return h.NewbieActivity_ReturnCharge(1); },
         {true, "", "", {IntFrame(330, 1)}}},
        {"past the list", steps, [](QMHeroUnit& h) { return h.NewbieActivity_ReturnCharge(3); },
         {false, "", "", {}}},
        {"not the current step", steps, [](QMHeroUnit& h) { return h.NewbieActivity_ReturnCharge(0); },
         {false, "需要先完成前一档的反馈", "", {}}},
        {"short of gold",
         [steps](HeroGifts& f) {
             steps(f);
             // Makes step 2 the one due, so the refusal comes from its 51 gold against the hero's
             // 50 and not from the order of steps.
             f.hero->newbieCharge = 2;
         },
         [](QMHeroUnit& h) { return h.NewbieActivity_ReturnCharge(2); }, {false, "", "元宝不足", {}}},
    });
}

TEST_F(HeroGiftCases, ShopGoods) {
    // Builds a sale that costs copper, swap items or both. The item record is looked up from the
    // same GUID, so the two fields agree.
    const auto sale = [](const _GUID& item, int count, int money, const _GUID& swap, int swapCount) {
        Tessarine::ItemSaleAttribute s;
        s.Item = item;
        s.NItem = count;
        s.MoneyT = Tessarine::MoneyClassify_Copper;
        s.Money = money;
        s.Swap = swap;
        s.NSwap = swapCount;
        s.pItemAtt = goods_test_support::StoreItems().FindAttributeByGuid(item);
        return s;
    };
    const _GUID none = {};
    const Tessarine::ItemSaleAttribute paid = sale(GuidOfId(7003), 1, 1000, none, 0);
    // Costs no copper but two swap tokens, so only the tokens and the room decide the result.
    const Tessarine::ItemSaleAttribute swapped = sale(GuidOfId(7003), 1, 0, GuidOfId(7004), 2);
    const Tessarine::ItemSaleAttribute lostSwap = sale(GuidOfId(7003), 1, 0, UnknownGuid(), 1);
    const Tessarine::ItemSaleAttribute noCount = sale(GuidOfId(7003), 0, 1, none, 0);
    const Prepare twoTokens = [](HeroGifts& f) {
        // The two tokens fill the last slot, yet the sale is expected to pass: it takes both,
        // which gives that slot back for the new item.
        f.Backpack().PlaceItem(2, HeroGifts::Goods(f.swapToken, 2), WalletSynch_Silent);
    };
    // Copper is tried at the limit, 1000 against a price of 1000 and then 999. A count of 0 and a
    // swap item without a record are refused with no message.
    RunCases({
        {"paid with copper", nullptr, [paid](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyGoods(paid); },
         {true, "", "", {}}},
        {"no count", nullptr, [noCount](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyGoods(noCount); },
         {false, "", "", {}}},
        {"short of copper",
         [](HeroGifts& f) { f.hero->currencies[Tessarine::MoneyClassify_Copper] = 999; },
         [paid](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyGoods(paid); }, {false, "", "铜币不足", {}}},
        {"no room", [](HeroGifts& f) { f.FillBackpack(); },
         [paid](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyGoods(paid); },
         {false, "您的背包已满", "", {}}},
        {"swap items held, the backpack full", twoTokens,
         [swapped](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyGoods(swapped); }, {true, "", "", {}}},
        {"too few swap items",
         [](HeroGifts& f) { f.Backpack().PlaceItem(2, HeroGifts::Goods(f.swapToken, 1), WalletSynch_Silent); },
         [swapped](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyGoods(swapped); },
         {false, "您的[令牌]不足", "", {}}},
        {"a swap item without a record", nullptr,
         [lostSwap](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyGoods(lostSwap); }, {false, "", "", {}}},
    });
}

TEST_F(HeroGiftCases, TreasureGoods) {
    // Makes new goods on each call, so the price and the bought mark of one case do not carry over
    // to another.
    const auto goods = [](ItemAttribute* item, uint32_t money, bool bought) {
        stl::shared_ptr<Tessarine::QMGoods> g = HeroGifts::Goods(item, 1);
        g->moneyKind = Tessarine::MoneyClassify_Gold;
        g->money = money;
        g->inBuy = bought;
        return g;
    };
    // The cases capture by reference, which holds because RunCases calls them before this test
    // body ends. The hero's 50 gold covers the price of 50 and not 51. An empty pointer is a plain
    // refusal.
    RunCases({
        {"affordable, with room", nullptr,
         [&](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyTreasureGoods(goods(other, 50, false)); },
         {true, "", "", {}}},
        {"no goods", nullptr,
         [](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyTreasureGoods(stl::shared_ptr<Tessarine::QMGoods>()); },
         {false, "", "", {}}},
        {"no price", nullptr,
         [&](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyTreasureGoods(goods(other, 0, false)); },
         {false, "", "", {}}},
        {"bought already", nullptr,
         [&](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyTreasureGoods(goods(other, 50, true)); },
         {false, "不可重复购买", "", {}}},
        {"short of the currency", nullptr,
         [&](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyTreasureGoods(goods(other, 51, false)); },
         {false, "", "铜币不足", {}}},
        {"no room", [](HeroGifts& f) { f.FillBackpack(); },
         [&](QMHeroUnit& h) { return h.PopulaceFunction_TestBuyTreasureGoods(goods(other, 50, false)); },
         {false, "您的背包已满", "", {}}},
    });
}

TEST_F(HeroGiftCases, SmallRequests) {
    // The expected packets are filled field by field with the values the calls are given, so a
    // swapped or changed field shows up as different bytes.
    Tessarine::NetPacket_IntString rename(390);
    rename.n1 = 7;
    rename.str1 = "新名字";
    Tessarine::NetPacket_String redeem(213);
    redeem.str1 = "ABCD-1234";
    Tessarine::NetPacket_AchievementAwardGift gift(342);
    gift.achievementType = 12;
    // A negative index is expected to go out unchanged; this request does no range check on it.
    gift.awardIndex = -3;
    // The call takes no value for these last two fields, so the request must fill in -1 and 0
    // itself.
    gift.result = -1;
    gift.giftFlags = 0;
    // Empty texts are refused without a toast, a prompt or a packet, so the false result is the
    // only sign the caller gets.
    RunCases({
        {"a new name", nullptr, [](QMHeroUnit& h) { return h.ChangeName(7, "新名字"); },
         {true, "", "", {FrameOf(rename)}}},
        {"an empty name", nullptr, [](QMHeroUnit& h) { return h.ChangeName(7, ""); }, {false, "", "", {}}},
        {"a code", nullptr, [](QMHeroUnit& h) { return h.SubmitRedeemCode("ABCD-1234"); },
         {true, "", "", {FrameOf(redeem)}}},
        {"an empty code", nullptr, [](QMHeroUnit& h) { return h.SubmitRedeemCode(""); }, {false, "", "", {}}},
        {"an achievement gift", nullptr, [](QMHeroUnit& h) { return h.AwardAchievementGift(12, -3); },
         {true, "", "", {FrameOf(gift)}}},
        {"the newbie rewards asked for", nullptr,
         [](QMHeroUnit& h) {
             // The result here is the lambda's own, so this case really checks only that packet
             // 333 goes out with an empty body.
             h.NewbieActivity_QueryReward();
             return true;
         },
         {true, "", "", {capturing_app_support::Frame(333, {})}}},
    });
}

}  // namespace qmherounitgifts_test
