// The function overlay built from the bundle's layout on a running scene: its
// pools and their slots, the gain and text popups the hero's events make, the
// suppressed kind, the home bonus texts, items (automatically used ones are
// not announced), the one-shot effect, the subscriptions that hold only while
// it is on stage, and the scene hooks that find it.

#include "ui/screens/main/CMainGameFuncLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MainLayerTestSupport.h"
#include "base/VIUnknown.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/IconValueCtl_Anime.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace cmaingamefunclayer_test {

using main_layer_test_support::MainLayerFixture;
using Tessarine::CMainGameFuncLayer;
using Tessarine::IconValueCtl;
using Tessarine::ValueIconShow;

// Rows for ids 10, 11 and 12 only. The award test also passes id 99, which has no row here, to
// show that an unknown item brings no popup.
const char* const kItems =
    "<Table>"
    "<item ID=\"10\" Guid=\"7C00000A-0000-0000-0000-000000000010\" Name=\"铁矿\"/>"
    "<item ID=\"11\" Guid=\"7C00000B-0000-0000-0000-000000000011\" Name=\"经验丹\"/>"
    "<item ID=\"12\" Guid=\"7C00000C-0000-0000-0000-000000000012\" Name=\"体力丹\"/>"
    "</Table>";

// Holds one overlay per test, built from the layout and put on the scene. Tests drive it either
// through the hero's and the bag's events, which need the subscriptions, or by calling its
// handlers directly, then read the two pools back as lists of visible texts.
class FuncLayerTest : public MainLayerFixture {
protected:
    // The base fixture comes first because app, hero and scene are its members. The bag has to
    // exist before addChild, since the overlay subscribes when it enters the stage and the bag
    // events of the item tests must reach it.
    void SetUp() override {
        MainLayerFixture::SetUp();
        // The money test compares the recorded sounds with exactly this path, so both have to
        // change together.
        app->getConfig().AddAttribEx("Sound/AwardMoney") = "sound/money.ogg";
        // The bag whose stack changes the overlay announces.
        if (!hero->wallets[Tessarine::Wallet_1])
            hero->wallets[Tessarine::Wallet_1] =
                stl::shared_ptr<Tessarine::QMWallet>::make(hero.get(), Tessarine::Wallet_1);
        overlay = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CMainGameFuncLayer>(
            CMainGameFuncLayer::kLayoutPath, nullptr);
        // A fatal failure here leaves SetUp early and skips the test body, but TearDown still
        // runs, which is why TearDown checks overlay for null.
        ASSERT_NE(nullptr, overlay);
        scene->addChild(overlay, 11, 11);
    }
    // The overlay leaves the scene before the base fixture is torn down. The parent check covers a
    // test that has already taken it off the stage.
    void TearDown() override {
        if (overlay && overlay->getParent()) overlay->removeFromParentAndCleanup(true);
        overlay = nullptr;
        MainLayerFixture::TearDown();
    }

    // A missing control or label turns into a text that matches no expectation, so the test
    // reports a mismatch instead of dereferencing null.
    static std::string textOf(IconValueCtl* ctl) {
        return ctl && ctl->valueLabel ? ctl->valueLabel->getString() : std::string("<no label>");
    }
    // The texts of the visible controls of a pool, in slot order.
    template <class T>
    static std::vector<std::string> shown(const std::vector<T*>& pool) {
        // Slot order is not the order of appearance: once a pool wraps, the newest popup stands
        // first in this list because it took slot 0 again.
        std::vector<std::string> out;
        for (T* ctl : pool)
            if (ctl->isVisible()) out.push_back(textOf(ctl));
        return out;
    }
    std::vector<std::string> gains() const { return shown(overlay->getGainPool()); }
    std::vector<std::string> texts() const { return shown(overlay->getTextPool()); }
    // Lets every popup run out.
    void settle() { run(4.0f); }

    // The fixture takes no reference of its own; the scene's child list keeps the overlay alive. A
    // test that removes it and goes on using it has to call retain first.
    CMainGameFuncLayer* overlay = nullptr;
};

TEST_F(FuncLayerTest, TheLayoutBuildsBothPoolsHiddenAndCentred) {
    ASSERT_EQ(overlay->getTextPool().size(), CMainGameFuncLayer::kTextPoolSize);
    ASSERT_EQ(overlay->getGainPool().size(), CMainGameFuncLayer::kGainPoolSize);
    for (size_t i = 0; i < overlay->getTextPool().size(); ++i) {
        Tessarine::IconValueCtl_Anime* ctl = overlay->getTextPool()[i];
        // Tags run from 100 in both pools, so slot i is the child tagged 100 + i. For the texts
        // the z-order follows the same count, which puts a later slot in front of an earlier one.
        EXPECT_EQ(ctl->getTag(), 100 + static_cast<int>(i));
        EXPECT_EQ(ctl->getZOrder(), 100 + static_cast<int>(i));
        EXPECT_FALSE(ctl->isVisible());
        EXPECT_NE(ctl->valueLabel, nullptr);
    }
    for (size_t i = 0; i < overlay->getGainPool().size(); ++i) {
        IconValueCtl* ctl = overlay->getGainPool()[i];
        EXPECT_EQ(ctl->getTag(), 100 + static_cast<int>(i));
        EXPECT_FALSE(ctl->isVisible());
        EXPECT_FLOAT_EQ(ctl->getAnchorPoint().x, 0.5f);
        EXPECT_FLOAT_EQ(ctl->getAnchorPoint().y, 0.5f);
        EXPECT_NE(ctl->valueLabel, nullptr);
    }
    // The spare text is a child of the overlay with its own tag and z-order, and starts hidden
    // like the pooled slots.
    cocos2d::CCNode* spare = overlay->getChildByTag(CMainGameFuncLayer::kSpareTextTag);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->getZOrder(), CMainGameFuncLayer::kSpareTextZOrder);
    EXPECT_FALSE(spare->isVisible());
    EXPECT_NE(overlay->getChildByTag(CMainGameFuncLayer::kEffectHostTag), nullptr);
    EXPECT_FALSE(main_layer_test_support::mainLogged("cannot create IconValueCtl"));
    EXPECT_EQ(overlay->getValueIconShow(), Tessarine::ValueIconShow_None);
}

TEST_F(FuncLayerTest, ElevenGainsStaggerAndTheEleventhReusesSlot100) {
    // Values 1 to 10 fill slots 0 to 9, and the eleventh call wraps round to slot 0 although that
    // popup is still on show.
    for (int i = 1; i <= 11; ++i) overlay->addValueCtlData(Tessarine::ValueIconShow_Copper, i);
    const std::vector<IconValueCtl*>& pool = overlay->getGainPool();
    EXPECT_EQ(textOf(pool[0]), "铜币+11") << "the oldest slot is taken again";
    // The other nine slots keep their first text: slot 1 still reads +2 and slot 9 reads +10.
    for (int i = 1; i < 10; ++i) EXPECT_EQ(textOf(pool[static_cast<size_t>(i)]), "铜币+" + std::to_string(i + 1));
    EXPECT_EQ(gains().size(), 10u);

    // Slot 100 starts at once at 0.7 h, each further slot 0.05 s later and 40 lower.
    const cocos2d::CCSize size = overlay->getContentSize();
    // Only a hundredth of a second passes here. Slot 0 is already due, while slot 9 has to wait 9
    // * 0.05 = 0.45 s, so its position must still differ from its final place.
    frame(0.0f);
    frame(0.01f);
    EXPECT_FLOAT_EQ(pool[0]->getPositionY(), size.height * 0.7f);
    EXPECT_FLOAT_EQ(pool[0]->getPositionX(), size.width / 2);
    EXPECT_NE(pool[9]->getPositionY(), size.height * 0.7f - 9 * 40) << "not placed yet";
    // Half a second is past the 0.45 s delay of the last slot, which now stands 360 below the
    // first. With a height of 720 that is 504 - 360 = 144.
    run(0.5f);
    EXPECT_FLOAT_EQ(pool[9]->getPositionY(), size.height * 0.7f - 9 * 40);
    settle();
    EXPECT_TRUE(gains().empty());
}

TEST_F(FuncLayerTest, TheSuppressedKindSwallowsOnePopupOfItsKind) {
    // The suppression works once: the first gold event uses it up and sets it back to None, so the
    // second event of the same kind shows normally.
    overlay->setValueIconShow(Tessarine::ValueIconShow_Gold);
    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 500, 100);
    EXPECT_TRUE(gains().empty()) << "swallowed";
    EXPECT_EQ(overlay->getValueIconShow(), Tessarine::ValueIconShow_None);
    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 600, 100);
    EXPECT_EQ(gains(), std::vector<std::string>{"元宝+100"});
    settle();

    // Another kind passes and leaves the suppression in place.
    overlay->setValueIconShow(Tessarine::ValueIconShow_Gold);
    // A copper event does not match the suppressed gold, so it shows and the suppression goes on
    // waiting for a gold event.
    hero->moneyEvent(Tessarine::MoneyClassify_Copper, 600, 20);
    EXPECT_EQ(gains(), std::vector<std::string>{"铜币+20"});
    EXPECT_EQ(overlay->getValueIconShow(), Tessarine::ValueIconShow_Gold);
}

TEST_F(FuncLayerTest, MoneyGainsShowWithTheirSound) {
    // The value is the amount after the change and delta the change itself. A popup needs a known
    // kind, a value other than zero and a positive delta; a null text means that neither popup nor
    // sound is expected.
    struct Case {
        Tessarine::MoneyClassify kind;
        int value, delta;
        const char* shown;
    } cases[] = {
        {Tessarine::MoneyClassify_Copper, 99, 9, "铜币+9"},
        {Tessarine::MoneyClassify_Copper, 99, 0, nullptr},
        {Tessarine::MoneyClassify_Copper, 99, -5, nullptr},
        {Tessarine::MoneyClassify_Copper, 0, 5, nullptr},
        {static_cast<Tessarine::MoneyClassify>(8), 99, 5, nullptr},
    };
    for (const Case& c : cases) {
        // The app collects sounds across events, so the list is emptied for each case; otherwise a
        // silent case would see the sound of an earlier one.
        app->sounds.clear();
        hero->moneyEvent(c.kind, c.value, c.delta);
        if (c.shown) {
            EXPECT_EQ(gains(), std::vector<std::string>{c.shown});
            EXPECT_EQ(app->sounds, std::vector<std::string>{"sound/money.ogg"});
        } else {
            EXPECT_TRUE(gains().empty()) << c.value << " " << c.delta;
            EXPECT_TRUE(app->sounds.empty());
        }
        // Popups outlive the event that made them. Without this wait the text of one case would
        // still be visible in the next one's list.
        settle();
    }
}

TEST_F(FuncLayerTest, SingleValuesAnnounceTheirGains) {
    // The stamina rows mark the threshold: a gain of 1 is silent and a gain of 2 is announced.
    // Kind 21 stays silent even with a positive delta, because not every single value has a popup.
    struct Case {
        int kind, value, delta;
        const char* gain;
    } cases[] = {
        {20, 51, 1, nullptr},  // stamina that comes back by itself
        {20, 52, 2, "体力+2"},
        {23, 500, 0, nullptr},
        {23, 500, 30, "经验+30"},
        {35, 9, 3, "培养丹+3"},
        {36, 9, 4, "潜能+4"},
        {36, 9, -4, nullptr},
        {21, 9, 4, nullptr},
    };
    for (const Case& c : cases) {
        hero->singleValueEvent(static_cast<Tessarine::SingleValueClassify>(c.kind), c.value, c.delta);
        if (c.gain)
            EXPECT_EQ(gains(), std::vector<std::string>{c.gain}) << c.kind;
        else
            EXPECT_TRUE(gains().empty()) << c.kind << " " << c.delta;
        // These kinds use the gain pool alone; combat power is the single value that goes to the
        // text pool, as the next test shows.
        EXPECT_TRUE(texts().empty());
        settle();
    }
}

TEST_F(FuncLayerTest, CombatPowerCountsInAnUpperTextSlotEvenWhenItFalls) {
    // The label starts from value minus delta, 1000 - (-50) = 1050, and counts towards the target
    // of 1000. Unlike the gains, a negative delta is shown too.
    hero->singleValueEvent(Tessarine::SVC_Combat, 1000, -50);
    Tessarine::IconValueCtl_Anime* slot = overlay->getTextPool()[0];
    EXPECT_TRUE(slot->isVisible());
    EXPECT_EQ(slot->targetValue, 1000);
    EXPECT_EQ(slot->delta, -50);
    EXPECT_EQ(textOf(slot), "1050") << "the old value while the change counts";
    // It sinks from its start point.
    const float startY = overlay->getContentSize().height / 2;
    // The start point is half the layer's height. After 0.6 s a falling value must stand below it,
    // whereas rising texts end above theirs.
    run(0.6f);
    EXPECT_LT(slot->getPositionY(), startY);
    settle();
    hero->singleValueEvent(Tessarine::SVC_Combat, 1000, 0);
    EXPECT_TRUE(texts().empty()) << "no change, no popup";
}

TEST_F(FuncLayerTest, HomeBonusesNameTheirBattleValue) {
    // Only event 26 with an index from 1 to 14 gives a text. Index 4 is written as a percentage, 1
    // and 14 as plain numbers. A bonus of zero is still shown, unlike a zero gain elsewhere.
    struct Case {
        int event, index, value;
        const char* text;
    } cases[] = {
        {26, 0, 5, nullptr},   // "无" is no value
        {26, 15, 5, nullptr},  // beyond the names
        {26, 4, -5, nullptr},  // a falling text finds no slot
        {26, 4, 0, "物攻 +0%"},
        {26, 1, 7, "生命 +7"},
        {26, 14, 2, "智慧 +2"},
        {25, 1, 7, nullptr},
    };
    for (const Case& c : cases) {
        // The handler is called directly, so this test covers the choice of name and format but
        // not the subscription that would normally lead here.
        overlay->onHomeFuncChanged(static_cast<Tessarine::HomeFuncEvent>(c.event), c.index, c.value, "");
        if (c.text)
            EXPECT_EQ(texts(), std::vector<std::string>{c.text}) << c.index;
        else
            EXPECT_TRUE(texts().empty()) << c.event << "/" << c.index << "/" << c.value;
        settle();
    }
}

// The pool has three slots. The first two texts take slots 0 and 1, the empty one takes none, the
// fourth call takes slot 2 and the fifth wraps to slot 0. That is why the last text is expected
// first.
TEST_F(FuncLayerTest, TextPopupsStackThenReuseTheOldestSlot) {
    const cocos2d::ccColor3B red = {255, 0, 0};
    overlay->setValueCtlData(Tessarine::ValueIconShow_None, "生命+10", true, red);
    overlay->setValueCtlData(Tessarine::ValueIconShow_None, "法力+5", true);
    overlay->setValueCtlData(Tessarine::ValueIconShow_None, "", true);
    overlay->setValueCtlData(Tessarine::ValueIconShow_None, "物攻 +1", true);
    overlay->setValueCtlData(Tessarine::ValueIconShow_None, "物防 +1", true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"物防 +1", "法力+5", "物攻 +1"}));
    const std::vector<Tessarine::IconValueCtl_Anime*>& pool = overlay->getTextPool();
    EXPECT_EQ(pool[1]->valueLabel->getColor().r, pool[1]->originalColor.r) << "reset colour";
    // The slots stand 75 apart, each 50 above its start once it has risen.
    run(0.6f);
    // With a height of 720 the three slots come to rest at 410, 485 and 560: 360 for the middle,
    // 75 for each slot and 50 for the rise.
    const float h = overlay->getContentSize().height;
    for (size_t i = 0; i < pool.size(); ++i)
        EXPECT_FLOAT_EQ(pool[i]->getPositionY(), h / 2 + 75.0f * static_cast<float>(i) + 50.0f) << i;
    settle();
    EXPECT_TRUE(texts().empty());
}

TEST_F(FuncLayerTest, GuildEventsSetTheSuppressedKindAndShowContributions) {
    // The rows share one overlay and depend on their order. The row with 0x02 expects copper only
    // because the row before it set that kind, and the contribution rows check that it is left
    // alone.
    struct Case {
        int event, value;
        ValueIconShow suppressed;
        const char* gain;
    } cases[] = {
        {31, 0x21, Tessarine::ValueIconShow_Gold, nullptr},
        {31, 0x30, Tessarine::ValueIconShow_Copper, nullptr},
        {31, 0x02, Tessarine::ValueIconShow_Copper, nullptr},  // neither: unchanged
        {26, 15, Tessarine::ValueIconShow_Copper, "宗门贡献度+15"},
        {26, 0, Tessarine::ValueIconShow_Copper, nullptr},
    };
    for (const Case& c : cases) {
        // Event 31 only chooses the kind to suppress and shows nothing itself. Event 26 shows its
        // value as a contribution, and a value of zero gives no popup.
        overlay->OnGuildChanged(static_cast<Tessarine::GuildEvent>(c.event), c.value, "");
        EXPECT_EQ(overlay->getValueIconShow(), c.suppressed) << c.event << "/" << c.value;
        if (c.gain)
            EXPECT_EQ(gains(), std::vector<std::string>{c.gain});
        else
            EXPECT_TRUE(gains().empty());
        settle();
    }
}

// Adds a small item table with known effectors, so that what is announced depends on these rows
// alone.
class FuncLayerItemsTest : public FuncLayerTest {
protected:
    void SetUp() override {
        FuncLayerTest::SetUp();
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, kItems));
        // 11 is used on arrival, 12 is kept in the bag though it has a use.
        setEffector(11, true);
        setEffector(12, false);
    }
    // The overlay goes first because its gain controls keep pointers to rows of the swapped table.
    // The swap is dropped only when nothing on the stage can still refer to them.
    void TearDown() override {
        FuncLayerTest::TearDown();
        items.reset();
    }
    void setEffector(uint32_t id, bool autoUse) {
        Tessarine::ItemAttribute* item = Tessarine::theAtt.m_ItemAttribute.FindAttribute(id);
        // A failed assertion returns from this helper only, so SetUp carries on, but the fatal
        // failure still keeps the test body from running.
        ASSERT_NE(item, nullptr);
        REF<Tessarine::Item_AddValue_Effector> add;
        add.CreateInstance();
        add->Value.x = 10;
        add->AutoUse = autoUse;
        item->m_pEffector = add.get();
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
};

TEST_F(FuncLayerItemsTest, AnAutomaticallyUsedItemIsNotAnnounced) {
    // Each pair is an item id and a count. Item 10 has no effector and 12 is not used
    // automatically, so both are announced; 11 and the unknown 99 are passed over without stopping
    // the rest of the list.
    std::vector<std::pair<unsigned int, unsigned int>> award{{10, 2}, {11, 1}, {12, 3}, {99, 1}};
    overlay->awardItem(award);
    EXPECT_EQ(gains(), (std::vector<std::string>{"获得 铁矿*2", "获得 体力丹*3"}));
    const IconValueCtl* first = overlay->getGainPool()[0];
    // The control keeps the table row itself, not just the text made from it.
    EXPECT_EQ(first->itemAttribute, Tessarine::theAtt.m_ItemAttribute.FindAttribute(10));
    settle();
    // The overload for a single item follows the same rule, whatever the count.
    overlay->awardItem(11, 4);
    EXPECT_TRUE(gains().empty());
}

TEST_F(FuncLayerItemsTest, TheBagsStackChangesAnnounceTheItem) {
    stl::shared_ptr<Tessarine::QMWallet> bag = hero->GetWallet(Tessarine::Wallet_1);
    ASSERT_TRUE(bag);
    // The change is raised on the bag, not on the overlay, so the popup also proves that the
    // overlay is subscribed to this wallet.
    bag->InfoItemStackChg(10, 0);
    EXPECT_TRUE(gains().empty()) << "no count";
    bag->InfoItemStackChg(10, 4);
    EXPECT_EQ(gains(), std::vector<std::string>{"获得 铁矿*4"});
}

TEST_F(FuncLayerItemsTest, EventsReachTheOverlayOnlyWhileItIsOnStage) {
    stl::shared_ptr<Tessarine::QMWallet> bag = hero->GetWallet(Tessarine::Wallet_1);
    ASSERT_TRUE(bag);
    EXPECT_TRUE(overlay->isSubscribed());
    // Removal gives up the scene's reference. This one keeps the overlay alive so that its pools
    // can be read while it is off stage.
    overlay->retain();
    overlay->removeFromParentAndCleanup(false);
    EXPECT_FALSE(overlay->isSubscribed());
    hero->moneyEvent(Tessarine::MoneyClassify_Copper, 100, 10);
    hero->singleValueEvent(Tessarine::SVC_Exp, 100, 10);
    bag->InfoItemStackChg(10, 1);
    EXPECT_TRUE(gains().empty()) << "silent off stage";

    // Entering twice still gives one popup per event.
    scene->addChild(overlay);
    // addChild has already entered the overlay on the running scene, so this is a second entry. If
    // it subscribed again, the copper event would fill two slots and the list would hold the text
    // twice.
    overlay->onEnter();
    // The scene holds the overlay again, so the test's own reference can go.
    overlay->release();
    hero->moneyEvent(Tessarine::MoneyClassify_Copper, 100, 10);
    EXPECT_EQ(gains(), std::vector<std::string>{"铜币+10"});
    // Balances the extra onEnter above, before TearDown takes the overlay off the stage.
    overlay->onExit();
}

TEST_F(FuncLayerTest, AHeroThatGoesFirstLeavesNothingToUnsubscribe) {
    ASSERT_TRUE(overlay->isSubscribed());
    // A weak pointer watches the hero without keeping it alive. The app and the fixture each hold
    // a strong reference, and both must be dropped; the lock below then shows that the overlay
    // holds none either.
    const stl::weak_ptr<Tessarine::QMHeroUnit> gone = hero;
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    hero = stl::shared_ptr<Tessarine::QMHeroUnit>();
    ASSERT_FALSE(gone.lock()) << "the hero is destroyed while the overlay still follows it";
    overlay->retain();
    // Leaving the stage would normally unsubscribe from the hero, which no longer exists. The
    // overlay has to cope with that and still end up unsubscribed.
    overlay->removeFromParentAndCleanup(true);
    EXPECT_FALSE(overlay->isSubscribed()) << "leaving forgets the hero that went";
    // Back on stage without a lead hero: nothing to follow.
    scene->addChild(overlay);
    EXPECT_FALSE(overlay->isSubscribed());
    overlay->removeFromParentAndCleanup(true);
    overlay->release();
    // The test has given up its reference, so the pointer is cleared to keep TearDown from
    // touching the overlay.
    overlay = nullptr;
}

TEST_F(FuncLayerTest, TheEffectReplacesTheLastInTheCentreOfItsHost) {
    cocos2d::CCNode* host = overlay->getChildByTag(CMainGameFuncLayer::kEffectHostTag);
    ASSERT_NE(host, nullptr);
    // A plain node with a recognisable tag plays the earlier effect. It need not come from
    // showEffect, since the host's old children are cleared whoever added them.
    host->addChild(cocos2d::CCNode::create(), 0, 4242);
    overlay->showEffect("ui/image/effect/mission_accept.png", 1.0f);
    EXPECT_EQ(host->getChildByTag(4242), nullptr) << "the old effect goes";
    ASSERT_EQ(host->getChildrenCount(), 1u);
    cocos2d::CCNode* effect = static_cast<cocos2d::CCNode*>(host->getChildren()->objectAtIndex(0));
    EXPECT_FLOAT_EQ(effect->getPositionX(), host->getContentSize().width / 2);
}

TEST_F(FuncLayerTest, AwardPopupsArePooledAndTheMaterialPopupIsBuiltOnce) {
    std::vector<std::pair<unsigned int, unsigned int>> award{{10, 2}};
    // With a title the call returns a popup layer, while the overloads without one fill the gain
    // slots.
    Tessarine::CommonLayer* first = overlay->awardItem("获得下列物品：", award);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), overlay);
    EXPECT_TRUE(overlay->isAwardItemLayerShow());
    // A popup on show is never reused: a second award gets its own.
    Tessarine::CommonLayer* second = overlay->awardItem("获得下列物品：", 10, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Visibility alone decides whether a popup is free. Once hidden, the first one is handed out
    // again and the pool stays at two layers.
    first->setVisible(false);
    EXPECT_EQ(overlay->awardItem("获得下列物品：", award), first);
    EXPECT_EQ(overlay->getAwardResultLayers().size(), 2u);
    // The material popup is built on first use, as the overlay's child.
    Tessarine::CommonLayer* material = overlay->showMaterialLayer(nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(overlay->getMaterialLayer(), material);
    EXPECT_EQ(material->getParent(), overlay);
    EXPECT_EQ(overlay->showMaterialLayer(nullptr), material);
    // Hiding keeps the layer, so a later showMaterialLayer can return the same one.
    overlay->setMaterialVisible(false);
    EXPECT_FALSE(material->isVisible());
}

TEST_F(FuncLayerTest, TheSceneHooksFindTheOverlayAndForwardToIt) {
    Tessarine::MainSceneHooks& hooks = Tessarine::MainSceneHooks::shared();
    EXPECT_EQ(hooks.getMainFuncLayer(scene), overlay);
    // A scene without the overlay and a null scene both give null, so callers have to expect it.
    EXPECT_EQ(hooks.getMainFuncLayer(cocos2d::CCScene::create()), nullptr);
    EXPECT_EQ(hooks.getMainFuncLayer(nullptr), nullptr);
    std::vector<std::pair<unsigned int, unsigned int>> none;
    // These three calls carry no expectation: the test passes if the hooks simply return when
    // there is no overlay.
    hooks.awardItem(nullptr, none);
    hooks.setMaterialVisible(nullptr, false);
    hooks.showEffect(nullptr, "x.png", 1.0f);
    hooks.showEffect(overlay, "ui/image/effect/mission_done.png", 1.0f);
    EXPECT_EQ(overlay->getChildByTag(CMainGameFuncLayer::kEffectHostTag)->getChildrenCount(), 1u);
}

// Draws the popups offscreen and checks pixels. It builds on the item fixture because the
// announced item 10 needs its table row.
class FuncLayerRender : public FuncLayerItemsTest {
protected:
    bool offscreen() const override { return true; }

    // Steps at 30 frames a second, so 0.8 s is 24 frames. Pictures are delivered again afterwards
    // for whatever the frames asked for, and two more frames draw them before the pixels are read.
    // A failed assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void draw(float seconds) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(static_cast<int>(seconds * 30), 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
    }
    // A point counts as blank when it shows the background colour within a tolerance of 6, so this
    // only works with the background layer in the scene.
    bool blank(float x, float y) const {
        return render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(x, y), background, 6);
    }
    // Whether anything is drawn in the box.
    bool drawn(float left, float bottom, float right, float top) const {
        // Samples every second point in both directions with the edges included; something thinner
        // than that can slip through.
        for (float y = bottom; y <= top; y += 2)
            for (float x = left; x <= right; x += 2)
                if (!blank(x, y)) return true;
        return false;
    }

    const cocos2d::ccColor4B background = cocos2d::ccc4(40, 70, 60, 255);
};

TEST_F(FuncLayerRender, GainsAndTextsFloatOverTheScene) {
    // The layer lies at z-order -1, beneath the overlay, and covers the whole 1280 by 720 picture,
    // so any other colour comes from something drawn above it.
    scene->addChild(cocos2d::CCLayerColor::create(background, 1280, 720), -1);
    hero->moneyEvent(Tessarine::MoneyClassify_Copper, 9000, 1200);
    hero->singleValueEvent(Tessarine::SVC_Exp, 500, 30);
    overlay->awardItem(10, 2);
    overlay->onHomeFuncChanged(static_cast<Tessarine::HomeFuncEvent>(26), 4, 12, "");
    overlay->setValueCtlData(Tessarine::ValueIconShow_None, "生命+120", true, cocos2d::ccc3(255, 80, 80));
    // By 0.8 s the third gain is past its 0.1 s delay and the texts have finished their rise of
    // 50, while the popups are still on show.
    ASSERT_NO_FATAL_FAILURE(draw(0.8f));
    EXPECT_TRUE(renderer.saveScreenshot("FuncLayerRender", "popups"));
    // The gains stand in a column from 0.7 of the height down, the texts
    // from the middle up; the corners stay clear.
    EXPECT_TRUE(drawn(480, 720 * 0.7f - 4, 800, 720 * 0.7f + 4)) << "the first gain";
    // The first text rests at 360 + 50 = 410, so a strip from 406 to 414 has to cross it.
    EXPECT_TRUE(drawn(480, 360 + 50 - 4, 800, 360 + 50 + 4)) << "the first text";
    EXPECT_FALSE(drawn(0, 0, 300, 716));
    EXPECT_FALSE(drawn(980, 0, 1276, 716));
    // The same four seconds that settle allows, after which the middle of the picture has to show
    // plain background again.
    ASSERT_NO_FATAL_FAILURE(draw(4.0f));
    EXPECT_FALSE(drawn(300, 100, 980, 700)) << "all gone again";
}

}  // namespace cmaingamefunclayer_test
