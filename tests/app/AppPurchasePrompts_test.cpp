// The charge, shop and stamina prompts: which box comes up, what its answer
// does, and when packet 149 goes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CapturingAppSupport.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "tables/AttributeContent.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace apppurchaseprompts_test {

using Tessarine::AppDelegate;
using Tessarine::MessageLayer;
using Tessarine::QMHeroUnit;
using Tessarine::theAtt;

const unsigned kFirst = MessageLayer::kResultFirst;
const unsigned kDontAsk = MessageLayer::kResultSwitchOff;

// A lead hero with gold, two VIP rows (3 and 6 purchases a day) and the
// price list 10, 20, 40.
class PurchasePrompts : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("purchase_prompts"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        savedVip = theAtt.vipCapabilities;
        savedPrices = theAtt.buyStamina;
        savedLoaded = theAtt.globalDatabaseLoaded.load();
        theAtt.vipCapabilities.assign(2, Tessarine::VipCapability());
        theAtt.vipCapabilities[0].buyStaminaCount = 3;
        theAtt.vipCapabilities[1].buyStaminaCount = 6;
        theAtt.buyStamina = {10, 20, 40};
        theAtt.globalDatabaseLoaded.store(true);
        hero = QMHeroUnit::make();
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 100, false, false, false, false);
        App()->setLeadHero(hero);
        TakeFrames();
    }
    void TearDown() override {
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        theAtt.vipCapabilities = savedVip;
        theAtt.buyStamina = savedPrices;
        theAtt.globalDatabaseLoaded.store(savedLoaded);
        Tessarine::TipInfoLayer::purgeData();
        Stop();
    }

    MessageLayer* Box() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        return running ? dynamic_cast<MessageLayer*>(running->getChildByTag(MessageLayer::kBoxTag)) : nullptr;
    }
    std::string BoxText() {
        MessageLayer* box = Box();
        cocos2d::CCLabelTTF* label =
            box ? dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent)) : nullptr;
        return label && label->getString() ? label->getString() : "(none)";
    }
    // The packet ids sent since the last call.
    std::vector<unsigned> SentIds() {
        std::vector<unsigned> ids;
        for (const capturing_app_support::Bytes& f : TakeFrames())
            if (f.size() >= 2) ids.push_back(f[0] | (f[1] << 8));
        return ids;
    }
    void SetValues(unsigned vip, unsigned bought, unsigned stamina) {
        hero->ModifySingleValue(Tessarine::SVC_Vip, vip, false, false);
        hero->ModifySingleValue(Tessarine::SVC_BuyStaNum, bought, false, false);
        hero->ModifySingleValue(Tessarine::SVC_Stamina, stamina, false, false);
    }

    stl::shared_ptr<QMHeroUnit> hero;
    std::vector<Tessarine::VipCapability> savedVip;
    std::vector<int> savedPrices;
    bool savedLoaded = false;
};

TEST_F(PurchasePrompts, PriceRowsClampToTheLastAndAnEmptyListHasNoPrice) {
    struct Case {
        unsigned bought;
        int price;
    };
    for (const Case& c : {Case{0, 10}, Case{2, 40}, Case{9, 40}}) {
        SCOPED_TRACE(c.bought);
        hero->ModifySingleValue(Tessarine::SVC_BuyStaNum, c.bought, false, false);
        int price = 0;
        ASSERT_TRUE(AppDelegate::NextStaminaPrice(*hero, price));
        EXPECT_EQ(c.price, price);
    }
    theAtt.buyStamina.clear();
    int price = -1;
    EXPECT_FALSE(AppDelegate::NextStaminaPrice(*hero, price));
    // Nothing to buy at: no box, nothing sent.
    App()->notifyBuyStamina(true);
    EXPECT_EQ(nullptr, Box());
    EXPECT_TRUE(SentIds().empty());
}

TEST_F(PurchasePrompts, StaminaPurchaseAsksOrRefuses) {
    struct Case {
        const char* label;
        unsigned vip, bought, stamina;
        const char* box;  // the box's text; null: no box
        bool toast;       // "体力已满，无须购买"
    };
    const Case cases[] = {
        // VIP 5 is past the table: the last row's six purchases apply; the
        // sixth purchase is past the price list and costs its last price.
        {"VIP past the table", 5, 5, 10, "要花费40元宝购买50体力吗?", false},
        {"purchases used up", 0, 3, 10, "购买体力次数已用完,提高VIP等级可以增加购买体力次数，是否充值？", false},
        // The limit is the maximum plus 10000, not the maximum.
        {"stamina at its maximum", 0, 0, QMHeroUnit::kMaxStamina, "要花费10元宝购买50体力吗?", false},
        {"stamina far above the maximum", 0, 0, QMHeroUnit::kMaxStamina + 10000, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetValues(c.vip, c.bought, c.stamina);
        App()->notifyBuyStamina(false);
        EXPECT_EQ(c.box ? c.box : "(none)", BoxText());
        EXPECT_EQ(c.toast, Tessarine::TipInfoLayer::sharedTipInfo() != nullptr &&
                               Tessarine::TipInfoLayer::sharedTipInfo()->getParent() != nullptr);
        EXPECT_TRUE(SentIds().empty());
        if (MessageLayer* box = Box()) box->onCloseMessageBox(MessageLayer::kResultSecond);
        Tessarine::TipInfoLayer::purgeData();
    }
    // Out of stamina, the question says so.
    SetValues(0, 0, 0);
    App()->notifyBuyStamina(true);
    EXPECT_EQ("体力不足,要花费10元宝购买50体力吗?", BoxText());
}

TEST_F(PurchasePrompts, TheAnswerBuysStoresTheChoiceOrAsksForGold) {
    SetValues(0, 1, 10);
    // Declining stores nothing and sends nothing.
    App()->notifyBuyStamina(true);
    ASSERT_NE(nullptr, Box());
    Box()->onCloseMessageBox(MessageLayer::kResultSecond | kDontAsk);
    EXPECT_TRUE(SentIds().empty());
    EXPECT_EQ("", std::string(App()->getProfile().FindAttribValueEx("Affirm/BuyStamina/Value").c_str()));

    // Buying with "don't ask again" stores the choice; the next purchase
    // goes out without a box.
    App()->notifyBuyStamina(true);
    ASSERT_NE(nullptr, Box());
    Box()->onCloseMessageBox(kFirst | kDontAsk);
    EXPECT_EQ(std::vector<unsigned>{149}, SentIds());
    EXPECT_EQ("1", std::string(App()->getProfile().FindAttribValueEx("Affirm/BuyStamina/Value").c_str()));
    EXPECT_FALSE(App()->getProfile().FindAttribValueEx("Affirm/BuyStamina/Name").IsEmpty());
    App()->notifyBuyStamina(false);
    EXPECT_EQ(nullptr, Box());
    EXPECT_EQ(std::vector<unsigned>{149}, SentIds());

    // Without the gold for the price the charge prompt comes instead.
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 19, false, false, false, false);
    App()->notifyBuyStamina(false);
    EXPECT_TRUE(SentIds().empty());
    ASSERT_NE(nullptr, Box());
    EXPECT_EQ("元宝不足，是否充值？", BoxText());
}

TEST_F(PurchasePrompts, ChargePromptsFormatTheCallersText) {
    App()->notifyChargeGold("元宝不足%d", 5);
    ASSERT_NE(nullptr, Box());
    EXPECT_EQ("元宝不足5", BoxText());
    Box()->onCloseMessageBox(kFirst);
    App()->notifyChargeCoin("铜币不足");
    ASSERT_NE(nullptr, Box());
    Box()->onCloseMessageBox(MessageLayer::kResultSecond);
    EXPECT_EQ(nullptr, Box());
    EXPECT_TRUE(SentIds().empty());
}

}  // namespace apppurchaseprompts_test
