// The fight result dialog on the application's own main game layer, built
// from the sample bundle by the router: a defeat with its hint, a win with
// money, the second amount and at most three items, a chest award, the
// hints a hero's level allows, and the buttons closing it.

#include "ui/screens/main/FightResultLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "net/packets/BattlePackets.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMHeroUnit.h"

namespace fightresult_test {

using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::FightFailedPrompt;
using Tessarine::FightResultLayer;
using Tessarine::NetPacket_BattleAward;

std::string ItemTable() {
    std::string text = "<Table>";
    for (int id = 10; id < 15; ++id)
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"7C0000" + std::to_string(id) +
                "-0000-0000-0000-0000000000" + std::to_string(id) + "\" Name=\"物品" + std::to_string(id) +
                "\" Quality=\"2\"/>";
    return text + "</Table>";
}

// Feeds award packets to the dialog and reads back what it shows. setResult() does all the
// filling, so most tests never open the dialog: they set the hero's level or experience, call
// setResult() and look at the parts by tag. One dialog serves a whole test, so each result must
// also undo what the previous one showed.
class FightResultTest : public OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        dialog = mainLayer->getFightResultLayer();
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(dialog, mainLayer->getFightResultLayer()) << "made once, kept";
    }

    void TearDown() override {
        // The layer with its item cells goes first, since the cells keep pointers to rows of the
        // swapped table.
        OwnMainLayerFixture::TearDown();
        items.reset();
    }

    static NetPacket_BattleAward Award(int copper, int experience, std::vector<unsigned> ids) {
        NetPacket_BattleAward packet(118);
        packet.copper = copper;
        packet.experience = experience;
        for (unsigned id : ids) {
            NetPacket_BattleAward::Item item;
            item.itemId = id;
            // Gives neighbouring items different counts: id 10 gets 1, id 11 gets 2, id 12 gets 3.
            item.count = id % 10 + 1;
            packet.items.push_back(item);
        }
        return packet;
    }
    cocos2d::CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(dialog, tag); }
    std::string text(int tag) {
        cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(part(tag));
        // getString() is checked as well, because building a std::string from a null pointer is
        // undefined.
        return label && label->getString() ? label->getString() : "<none>";
    }
    bool shown(int tag) { return part(tag) && part(tag)->isVisible(); }
    const Tessarine::ItemAttribute* cellItem(unsigned i) {
        Tessarine::CommonGrid* grid = dynamic_cast<Tessarine::CommonGrid*>(part(FightResultLayer::kItemGridTag));
        Tessarine::ItemIconCtl* cell = grid ? dynamic_cast<Tessarine::ItemIconCtl*>(grid->getUnit(i)) : nullptr;
        // Null can mean a missing grid, a cell of another type or an empty cell. Tests for empty
        // cells therefore first check that cell 0 holds its item.
        return cell ? cell->getItemAttribute() : nullptr;
    }
    void setLevel(int level) { hero->attribute->Level = level; }
    void setExp(unsigned exp) {
        hero->singleValues[Tessarine::SVC_Exp - Tessarine::QMHeroUnit::kSingleValueFirst] = exp;
    }
    void press(int tag) {
        cocos2d::CCNode* button = part(tag);
        ASSERT_NE(nullptr, button) << tag;
        // The callback tells the buttons apart by their sender, so the node itself is passed and
        // not null.
        dialog->btnCallback(button);
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    FightResultLayer* dialog = nullptr;
};

TEST_F(FightResultTest, ADefeatShowsAHintAndNoRewards) {
    setLevel(1);
    // Money -1 is a defeat whatever else the packet says.
    dialog->setResult(Award(-1, 500, {10, 11}), false);
    EXPECT_FALSE(dialog->isWon());
    EXPECT_EQ("失败", text(FightResultLayer::kTitleTag));
    ASSERT_NE(nullptr, dialog->getPrompt());
    EXPECT_EQ("强 化", std::string(dialog->getPrompt()->getText().c_str())) << "below level 2 only the fallback";
    EXPECT_TRUE(shown(FightResultLayer::kPromptTag));
    cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(part(FightResultLayer::kPromptTag));
    ASSERT_NE(nullptr, button);
    EXPECT_STREQ("强 化", dynamic_cast<cocos2d::CCLabelProtocol*>(button->getLabel())->getString());
    // Row parts are found by offsets from the row's tag: 1 is the name, 2 the level, 3 the
    // level-up mark and 4 the experience. The next row starts 10 further on.
    EXPECT_EQ("经验+0", text(FightResultLayer::kFirstRowTag + 4));
    EXPECT_EQ("Hero", text(FightResultLayer::kFirstRowTag + 1));
    EXPECT_EQ("Lv1", text(FightResultLayer::kFirstRowTag + 2));
    EXPECT_FALSE(shown(FightResultLayer::kItemGridTag));
    EXPECT_FALSE(shown(FightResultLayer::kMoneyTag));
    EXPECT_FALSE(shown(FightResultLayer::kWinMarkTag));
    EXPECT_TRUE(shown(FightResultLayer::kLoseMarkTag));
    // Only the hero's row: the others hide.
    EXPECT_EQ(1u, dialog->getRowCount());
    for (int r = 1; r < FightResultLayer::kRowCount; ++r) EXPECT_FALSE(shown(FightResultLayer::kFirstRowTag + 10 * r));
}

TEST_F(FightResultTest, AWinShowsExperienceMoneyAndAtMostThreeItems) {
    struct Case {
        int copper;
        int second;
        unsigned expNow;
        bool moneyShown;
        bool levelUp;
    };
    // Both cases award 300 experience. A hero now at 900 can have gained that within the level,
    // but one at 100 holds less than was just gained, so the counter must have restarted and the
    // level-up mark shows. The first case also proves that copper 0 is still a win, only without a
    // money line.
    for (const Case& c : {Case{0, 0, 900, false, false}, Case{120, 7, 100, true, true}}) {
        SCOPED_TRACE(c.copper);
        setExp(c.expNow);
        NetPacket_BattleAward packet = Award(c.copper, 300, {10, 11, 12, 13});
        packet.secondAmount = c.second;
        dialog->setResult(packet, false);
        EXPECT_TRUE(dialog->isWon());
        EXPECT_EQ(nullptr, dialog->getPrompt());
        EXPECT_EQ("胜利", text(FightResultLayer::kTitleTag));
        EXPECT_EQ("经验+300", text(FightResultLayer::kFirstRowTag + 4));
        EXPECT_EQ(c.levelUp, shown(FightResultLayer::kFirstRowTag + 3)) << "the counter started again";
        // The second case runs on the same dialog, so the money hidden by the first has to be
        // shown again.
        EXPECT_EQ(c.moneyShown, shown(FightResultLayer::kMoneyTag));
        EXPECT_EQ(c.second != 0, shown(FightResultLayer::kSecondAmountTag));
        EXPECT_TRUE(shown(FightResultLayer::kItemGridTag));
        // Four items were awarded; the first three, 10 to 12, fill the cells in packet order and
        // 13 is left out.
        for (unsigned i = 0; i < 3; ++i) {
            ASSERT_NE(nullptr, cellItem(i)) << i;
            EXPECT_EQ(10 + i, cellItem(i)->ID);
        }
        EXPECT_TRUE(shown(FightResultLayer::kWinMarkTag));
        EXPECT_FALSE(shown(FightResultLayer::kLoseMarkTag));
        EXPECT_FALSE(shown(FightResultLayer::kPromptTag));
    }
    // Fewer items empty the other cells.
    dialog->setResult(Award(5, 10, {12}), false);
    ASSERT_NE(nullptr, cellItem(0));
    EXPECT_EQ(12u, cellItem(0)->ID);
    // Cells 1 and 2 still held items 11 and 12 from the result before, so they have to be cleared
    // and not just skipped.
    EXPECT_EQ(nullptr, cellItem(1));
    EXPECT_EQ(nullptr, cellItem(2));
}

TEST_F(FightResultTest, AChestAwardShowsNeitherMarkNorHint) {
    setLevel(30);
    // A defeat comes first so that there is a hint for the chest award to remove. Without it the
    // null check below would prove nothing.
    dialog->setResult(Award(-1, 0, {}), false);
    ASSERT_NE(nullptr, dialog->getPrompt());
    dialog->setResult(Award(50, 0, {10}), true);
    EXPECT_EQ("宝箱奖励", text(FightResultLayer::kTitleTag));
    EXPECT_EQ(nullptr, dialog->getPrompt()) << "a win lets the hint go";
    EXPECT_FALSE(shown(FightResultLayer::kWinMarkTag));
    EXPECT_FALSE(shown(FightResultLayer::kLoseMarkTag));
    EXPECT_FALSE(shown(FightResultLayer::kPromptTag));
}

TEST_F(FightResultTest, TheHintsALevelAllows) {
    struct Case {
        int level;
        std::vector<std::string> texts;
    };
    // Higher levels add hints between the earlier ones and not only at the end, and the comparison
    // below includes their order.
    for (const Case& c : {Case{1, {}}, Case{4, {"强 化", "阵 型", "招 募"}},
                          Case{19, {"强 化", "宝 石", "阵 型", "天 魂", "招 募", "鬼 品"}}}) {
        SCOPED_TRACE(c.level);
        std::vector<std::string> got;
        for (const char* t : FightFailedPrompt::Candidates(c.level)) got.push_back(t);
        EXPECT_EQ(c.texts, got);
        setLevel(c.level);
        // The chosen hint may differ from call to call, so twenty tries check only that it is
        // among the candidates. With no candidates it must be the fallback.
        for (int i = 0; i < 20; ++i) {
            const std::string chosen = FightFailedPrompt::create(nullptr)->getText().c_str();
            if (c.texts.empty())
                EXPECT_EQ("强 化", chosen);
            else
                EXPECT_NE(c.texts.end(), std::find(c.texts.begin(), c.texts.end(), chosen)) << chosen;
        }
    }
    // A text passed in is used as it is, even though it is not among the candidates for level 19.
    EXPECT_EQ("菜 肴", std::string(FightFailedPrompt::create("菜 肴")->getText().c_str()));
}

TEST_F(FightResultTest, TheButtonsCloseTheDialog) {
    for (int tag : {FightResultLayer::kCloseTag, FightResultLayer::kCloseTag2, FightResultLayer::kPromptTag}) {
        SCOPED_TRACE(tag);
        setLevel(4);
        // A defeat is needed for the third tag, as the hint button is hidden after a win.
        dialog->setResult(Award(-1, 0, {}), false);
        mainLayer->pushCenterUI(dialog);
        ASSERT_FALSE(mainLayer->getUIStack().empty());
        ASSERT_NO_FATAL_FAILURE(press(tag));
        EXPECT_TRUE(mainLayer->getUIStack().empty());
    }
    // Another sender does nothing.
    mainLayer->pushCenterUI(dialog);
    // The dialog was pushed again just before, so a stack that is not empty shows that the null
    // sender closed nothing.
    dialog->btnCallback(nullptr);
    EXPECT_FALSE(mainLayer->getUIStack().empty());
    EXPECT_EQ(nullptr, dialog->getMenuSelectorFunc("other"));
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("btnCallback"));
}

class FightResultRender : public FightResultTest {
protected:
    // Turns on offscreen drawing for the fixture, which the screenshots need.
    bool offscreen() const override { return true; }
};

TEST_F(FightResultRender, AWinAndADefeat) {
    // The sample bundle's own items.
    items.reset();
    setLevel(4);
    // Less than the 300 awarded next, so the hero's row counts as a level gained.
    setExp(100);
    dialog->setResult(Award(360, 300, {1, 2, 3}), false);
    mainLayer->pushCenterUI(dialog);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("FightResultRender", "win"));
    // What the pictures are for: the win with its experience, money and
    // items; then the defeat with its prompt in their place.
    EXPECT_EQ("胜利", text(FightResultLayer::kTitleTag));
    EXPECT_EQ("经验+300", text(FightResultLayer::kFirstRowTag + 4));
    EXPECT_TRUE(shown(FightResultLayer::kWinMarkTag));
    EXPECT_TRUE(shown(FightResultLayer::kMoneyTag));
    EXPECT_TRUE(shown(FightResultLayer::kItemGridTag));
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_NE(nullptr, cellItem(i)) << i;
        EXPECT_EQ(1 + i, cellItem(i)->ID);
    }
    EXPECT_FALSE(shown(FightResultLayer::kPromptTag));
    // The dialog is still open and is refilled in place, with no second push. The parts of the win
    // must give way to the defeat's mark and hint.
    dialog->setResult(Award(-1, 0, {}), false);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("FightResultRender", "defeat"));
    EXPECT_EQ("失败", text(FightResultLayer::kTitleTag));
    EXPECT_TRUE(shown(FightResultLayer::kLoseMarkTag));
    EXPECT_FALSE(shown(FightResultLayer::kWinMarkTag));
    EXPECT_FALSE(shown(FightResultLayer::kItemGridTag));
    EXPECT_TRUE(shown(FightResultLayer::kPromptTag));
}

}  // namespace fightresult_test
