// The formation page: which levels can be upgraded, the two lists and their
// cards, the upgrade request and its refusals, the upgrade effect, and the
// bonus popup's button.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/NetFrame.h"
#include "net/NetStream.h"
#include "ui/screens/hero/FamousFormationTestSupport.h"

namespace famousformationlayer_test {

using famous_formation_test_support::FormationFixture;
using famous_test_support::kJi;

// Adds nothing to the fixture but a suite name, and serves as the base of the screenshot suite
// below.
class FormationPageTest : public FormationFixture {};

// IsUpLev is given the current level but judges the persons asked by the next one. For level 11 it
// looks at level 12, which asks state 2 of 纪晓岚 and state 1 of 曾国藩.
TEST_F(FormationPageTest, UpgradeNeedsANextLevelWhosePersonsAreMet) {
    ASSERT_NE(nullptr, openPage());
    struct Case {
        unsigned int level;
        unsigned int jiState;
        bool up;
        const char* why;
    };
    // The refused cases with state 4 put 纪晓岚 above every state the table asks, so the refusal must
    // come from the end of the chain or from another person.
    const Case cases[] = {
        {21, 2, true, "the next level asks nobody"},     {13, 4, false, "the last level of a chain"},
        {22, 4, false, "the last level, asking nobody"}, {11, 2, true, "益友 and 初识 reached"},
        {12, 2, false, "纪晓岚 is 益友, 知己 needed"},   {12, 3, true, "纪晓岚 reached 知己"},
        {31, 4, false, "林则徐 not acquainted"},
    };
    for (const Case& c : cases) {
        // The state is written straight into the hero's unit and the page is not rebuilt, so
        // IsUpLev has to read the live value.
        famousOf().getUnitByID(kJi)->relationState = c.jiState;
        EXPECT_EQ(c.up, page->IsUpLev(level(c.level))) << c.level << ": " << c.why;
    }
    // A null level is a valid argument and counts as not upgradable.
    EXPECT_FALSE(page->IsUpLev(nullptr));
}

TEST_F(FormationPageTest, AllListsEveryChainAtItsOwnedLevelWithItsMarks) {
    own({12});
    ASSERT_NE(nullptr, openPage());
    EXPECT_EQ(P::kModeAll, page->getMode());
    // Tag: the chain's first level; card id: the level shown.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{11, 12}, {21, 21}, {31, 31}, {41, 41}, {51, 51}}), cards());

    struct Case {
        unsigned int card;
        const char* level;
        const char* size;
        bool up, got;
    };
    const Case cases[] = {
        {0, "LV.2", "2人阵", false, true},     // owned, 13 not reachable
        {1, "未获得", "0人阵", true, false},   // 22 asks nobody
        {2, "未获得", "1人阵", false, false},  // 32 asks 林则徐
    };
    // Tags 23 to 26 follow from the two flags: card 0 shows only 26, card 1 only 24 and card 2
    // only 23. The size text counts the persons of the level shown, not of the next: level 31 has
    // one and reads 1人阵, though 32 has two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        EXPECT_EQ(c.level, text(part(c.card, P::kLevelTag)));
        EXPECT_EQ(c.size, text(part(c.card, P::kSizeTag)));
        EXPECT_EQ(c.up, shown(c.card, P::kUpgradeMarkTag));
        EXPECT_EQ(c.up, shown(c.card, P::kUpgradeButtonTag));
        EXPECT_EQ(!c.got, shown(c.card, P::kNotObtainedTag));
        EXPECT_EQ(!c.got && !c.up, shown(c.card, 23));
        EXPECT_EQ(!c.got && c.up, shown(c.card, 24));
        EXPECT_EQ(c.got && c.up, shown(c.card, 25));
        EXPECT_EQ(c.got, shown(c.card, 26));
    }
    EXPECT_EQ("文臣阵", text(part(0, P::kNameTag)));
}

TEST_F(FormationPageTest, SwitchingListsRemovesSurplusCardsAndKeepsChainTags) {
    // Level 22 is owned before 12 on purpose: the obtained list follows this order, while the full
    // list follows the table.
    own({22, 12});
    ASSERT_NE(nullptr, openPage());
    ASSERT_EQ(5u, cards().size());

    // Goes from five cards to two. Card 0 was chain 11 and now shows chain 21, so a reused card
    // needs a new tag as well as new texts.
    page->btnGet(nullptr);
    EXPECT_EQ(P::kModeObtained, page->getMode());
    // In the owned order; the reused cards name their own chain.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{21, 22}, {11, 12}}), cards());
    EXPECT_EQ("LV.2", text(part(0, P::kLevelTag)));

    // Going back must add the three missing cards and give the two kept ones their earlier chains
    // again.
    page->btnAll(nullptr);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{11, 12}, {21, 22}, {31, 31}, {41, 41}, {51, 51}}), cards());
}

TEST_F(FormationPageTest, RebuildKeepsThePageShownWhileItExists) {
    own({12});
    ASSERT_NE(nullptr, openPage());
    Tessarine::CommonPageScroll* grid = page->getGrid();
    // Five cards at four a page make pages 0 and 1, the second holding a single card.
    ASSERT_EQ(2u, grid->getPageCount()) << "five cards, four a page";
    grid->setChoosedPageIndex(1, false, true);
    // -1 is no level id of the table, so this is a rebuild without an upgraded level, and page 1
    // must stay chosen.
    page->SynFormationLayer(-1);
    EXPECT_EQ(1u, grid->getChoosedPageIndex());
    // One card left: the last page there is.
    page->btnGet(nullptr);
    EXPECT_EQ(1u, grid->getPageCount());
    EXPECT_EQ(0u, grid->getChoosedPageIndex());
}

TEST_F(FormationPageTest, WithoutGridOrHeroNothingIsBuilt) {
    // Created without its layout, so the page has no grid. It does get a hero, which leaves the
    // missing grid as the one reason for the calls below to do nothing.
    P* bare = P::create();
    ASSERT_NE(nullptr, bare);
    EXPECT_FALSE(bare->initAfterCreate()) << "no grid";
    bare->SetMaster(hero);
    bare->SynFormationLayer(11);
    bare->SetEffect(12);
    EXPECT_EQ(nullptr, bare->getGrid());

    ASSERT_NE(nullptr, openPage());
    page->SetMaster(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(hero, page->getMaster()) << "a null hero is ignored";
    // A card or level missing changes nothing.
    page->UpdateAttribute(card(0), nullptr);
    page->UpdateAttribute(nullptr, level(11));
    EXPECT_EQ("未获得", text(part(0, P::kLevelTag)));
}

TEST_F(FormationPageTest, CardShowsTheFirstFourBonusSlots) {
    ASSERT_NE(nullptr, openPage());
    // 31: life 5 %, mana, anger, attack, defence (magic attack never listed).
    const char* const expected[][2] = {
        {"生    命:", "+5%"}, {"法    力:", "+40"}, {"初始怒气:", "+3"}, {"攻    击:", "+25"}};
    // Rows come in pairs of tags: row k has its name at kFirstStatTag + 2k and its value one
    // above. Level 31 also gives defence, but four rows are all a card has, so it is left out.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(shown(2, P::kFirstStatTag + 2 * k)) << k;
        EXPECT_EQ(expected[k][0], text(part(2, P::kFirstStatTag + 2 * k))) << k;
        EXPECT_EQ(expected[k][1], text(part(2, P::kFirstStatTag + 2 * k + 1))) << k;
    }
    // A one-slot level hides the rows a fuller one filled before.
    page->UpdateAttribute(card(2), level(32));
    EXPECT_EQ("物    防:", text(part(2, P::kFirstStatTag)));
    for (int tag = P::kFirstStatTag + 2; tag < P::kFirstStatTag + 8; ++tag)
        EXPECT_FALSE(shown(2, tag)) << tag;
}

TEST_F(FormationPageTest, SlotTextsAndNames) {
    struct Text {
        long value, permille;
        const char* text;
    };
    // A per mille other than zero wins over the value and is divided by ten without rounding: 25
    // becomes 2 %, and the 7 beside it is ignored. The plus sign is a fixed prefix, hence "+-3".
    const Text texts[] = {{100, 0, "+100"}, {0, 50, "+5%"}, {7, 25, "+2%"}, {-3, 0, "+-3"}};
    for (const Text& t : texts)
        EXPECT_EQ(t.text, std::string(P::SlotText(t.value, t.permille).c_str())) << t.text;
    struct Name {
        unsigned int slot;
        const char* name;
    };
    // Slots 4 and 6 share one name. 4000000000 does not fit a signed int, so a slot turned into
    // one could become negative and slip past an upper bound check.
    const Name names[] = {{1, "生    命"},  {4, "攻    击"}, {6, "攻    击"},
                          {14, "智    慧"}, {15, "无"},      {4000000000u, "无"}};
    for (const Name& n : names) EXPECT_EQ(n.name, std::string(P::SlotName(n.slot).c_str())) << n.slot;
}

TEST_F(FormationPageTest, PersonRowsShowTheNextLevelsStatesInGreenWhenMet) {
    ASSERT_NE(nullptr, openPage());
    cocos2d::CCNode* row15 = part(0, 15);
    cocos2d::CCNode* row16 = part(0, 16);
    ASSERT_NE(nullptr, row15);
    ASSERT_NE(nullptr, row16);
    // The fallback colour 1, 2, 3 is neither the white nor the green expected below, so a missing
    // label fails the comparison.
    auto stateColour = [](cocos2d::CCNode* row) {
        Tessarine::CTTFLabel* label =
            dynamic_cast<Tessarine::CTTFLabel*>(row->getChildByTag(P::kRowStateTag));
        const cocos2d::ccColor3B c = label ? label->getColor() : cocos2d::ccColor3B{1, 2, 3};
        return std::vector<int>{c.r, c.g, c.b};
    };
    // Card 0 shows level 11; level 12 asks 纪晓岚 益友 and 曾国藩 初识.
    EXPECT_TRUE(row15->isVisible());
    EXPECT_EQ("清", text(row15->getChildByTag(P::kRowEraTag)));
    EXPECT_EQ("纪晓岚", text(row15->getChildByTag(P::kRowNameTag)));
    EXPECT_EQ("益友/益友", text(row15->getChildByTag(P::kRowStateTag)));
    EXPECT_EQ("初识/初识", text(row16->getChildByTag(P::kRowStateTag)));
    // Level 12 asks two persons, so the third and fourth rows stay hidden.
    EXPECT_FALSE(part(0, 17)->isVisible());
    EXPECT_FALSE(part(0, 18)->isVisible());

    // Level 12 shown: 13 asks 知己 of a 益友 (white), then of a 知己 (green).
    page->UpdateAttribute(card(0), level(12));
    EXPECT_EQ("益友/知己", text(row15->getChildByTag(P::kRowStateTag)));
    EXPECT_EQ((std::vector<int>{255, 255, 255}), stateColour(row15));
    EXPECT_FALSE(row16->isVisible()) << "13 asks one person";
    // Raises 纪晓岚 from 2 to 3, exactly what level 13 asks. Reaching the state is enough for green,
    // but the card changes only when UpdateAttribute runs again.
    famousOf().getUnitByID(kJi)->relationState = 3;
    page->UpdateAttribute(card(0), level(12));
    EXPECT_EQ("知己/知己", text(row15->getChildByTag(P::kRowStateTag)));
    EXPECT_EQ((std::vector<int>{0, 255, 0}), stateColour(row15));

    // The last level lists its own persons; one not acquainted is 未结识.
    page->UpdateAttribute(card(2), level(32));
    EXPECT_EQ("林则徐", text(part(2, 15)->getChildByTag(P::kRowNameTag)));
    EXPECT_EQ("未结识/初识", text(part(2, 15)->getChildByTag(P::kRowStateTag)));
}

TEST_F(FormationPageTest, UpgradeSendsTheLevelIdAndLogsIt) {
    ASSERT_NE(nullptr, openPage());
    cocos2d::CCMenuItem* button = upgradeButton(0);
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(button->isVisible());
    // Only frames sent during the press are collected. The count is asserted first because the
    // checks below index both frames.
    const Frames sent = framesOf([&] { button->activate(); });
    ASSERT_EQ(2u, sent.size());
    ASSERT_EQ(P::c_UpgradePacket, Tessarine::NetFrameId(sent[0].data()));
    // The request carries the id of the level on the card, 11, not that of level 12 it leads to.
    // The expected bytes come from the same stream class, so the test does not spell out their
    // layout; the frame header is skipped.
    Tessarine::NetWriteStream id;
    id.WriteInt(11);
    EXPECT_EQ(std::vector<unsigned char>(id.buffer.begin(), id.buffer.end()),
              std::vector<unsigned char>(sent[0].begin() + Tessarine::c_NetFrameHeaderSize, sent[0].end()));
    ASSERT_EQ(240, Tessarine::NetFrameId(sent[1].data()));
    Tessarine::NetWriteStream log;
    for (int v : {12, 2, 0}) log.WriteInt(v);
    EXPECT_EQ(std::vector<unsigned char>(log.buffer.begin(), log.buffer.end()),
              std::vector<unsigned char>(sent[1].begin() + Tessarine::c_NetFrameHeaderSize, sent[1].end()));
    EXPECT_TRUE(toasts().empty());
}

TEST_F(FormationPageTest, RefusedUpgradesSendNothing) {
    struct Case {
        bool otherPlayer;
        unsigned int card;
        const char* toast;
    };
    // In the first case the card's button is hidden, yet activate() still reaches the handler, so
    // the handler must check the condition itself. In the second the persons are met, and only the
    // foreign hero causes the refusal and its toast.
    const Case cases[] = {
        {false, 2, ""},                      // 32 asks 林则徐: silently nothing
        {true, 0, "其他人的缘分,不能操作"},  // met, but not the player's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        ASSERT_NE(nullptr, openPage(c.otherPlayer ? otherHero() : hero));
        cocos2d::CCMenuItem* button = upgradeButton(c.card);
        ASSERT_NE(nullptr, button);
        // Proves that nothing was pending before the press, so the same check afterwards speaks
        // for the press alone.
        EXPECT_TRUE(sentIds().empty());
        button->activate();
        EXPECT_TRUE(sentIds().empty());
        EXPECT_EQ(c.toast, lastToast());
    }
}

TEST_F(FormationPageTest, UpgradeEffectSitsOnTheChainsCardForASecond) {
    own({12});
    ASSERT_NE(nullptr, openPage());
    // The hero must own level 13 before the page is rebuilt, since the card reads its level from
    // the hero. Level 13 replaces 12, and the effect goes to the card of their shared chain.
    famousOf().SynFormation(13);
    page->SynFormationLayer(13);
    cocos2d::CCNode* glow = card(0)->getChildByTag(P::kEffectTag);
    ASSERT_NE(nullptr, glow);
    EXPECT_TRUE(glow->isVisible());
    EXPECT_EQ(nullptr, card(1)->getChildByTag(P::kEffectTag));
    EXPECT_EQ("LV.3", text(part(0, P::kLevelTag)));
    // The two runs bracket the effect's length: still present after 0.9 seconds, gone after 1.1.
    run(0.9f);
    EXPECT_EQ(glow, card(0)->getChildByTag(P::kEffectTag));
    run(0.2f);
    EXPECT_EQ(nullptr, card(0)->getChildByTag(P::kEffectTag));

    // A level without record leaves every card alone.
    page->SetEffect(99);
    // The loop ends at the first index without a card, so it covers the whole grid whatever its
    // size.
    for (unsigned int n = 0; card(n); ++n) EXPECT_EQ(nullptr, card(n)->getChildByTag(P::kEffectTag)) << n;
}

TEST_F(FormationPageTest, EffectFindsItsCardAfterTheListsSwitched) {
    own({22});
    ASSERT_NE(nullptr, openPage());
    page->btnGet(nullptr);
    // The one card left was the first chain's in the full list.
    ASSERT_EQ((std::vector<std::pair<int, int>>{{21, 22}}), cards());
    // The effect has to be placed by the chain the card stands for now, 21, not by the one it
    // showed in the full list.
    page->SetEffect(22);
    EXPECT_NE(nullptr, card(0)->getChildByTag(P::kEffectTag));
    // A second effect before the first ended takes over its timer.
    run(0.6f);
    // Restarts the effect at 0.6 seconds. At 1.2 the first timer would have ended, but the second
    // is only 0.6 in; at 1.7 it has run 1.1 and the effect is gone.
    page->SetEffect(22);
    run(0.6f);
    EXPECT_NE(nullptr, card(0)->getChildByTag(P::kEffectTag));
    run(0.5f);
    EXPECT_EQ(nullptr, card(0)->getChildByTag(P::kEffectTag));
}

TEST_F(FormationPageTest, BonusButtonShowsThePopupOrSaysThereIsNone) {
    struct Case {
        std::vector<unsigned int> owned;
        bool popup;
        const char* toast;
    };
    // Level 13 is owned, yet its bonuses are not among the totalled slots, so it counts the same
    // as owning nothing.
    const std::vector<Case> cases = {
        {{12, 22}, true, ""},
        {{13}, false, "目前没有阵型获得属性"},  // slots 12..14 only
        {{}, false, "目前没有阵型获得属性"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned.size());
        // The reset contains fatal assertions, which would otherwise end only the reset and let
        // the case run on stale data.
        ASSERT_NO_FATAL_FAILURE(resetFamous());
        for (unsigned int id : c.owned) famousOf().SynFormation(id);
        ASSERT_NE(nullptr, openPage());
        page->btnAllAttributeValue(nullptr);
        A* popup = page->getAttributeLayer();
        // The popup exists as a child of the page even when there is nothing to show; only its
        // visibility differs. openPage cleared earlier toasts, so the last one belongs to this
        // press.
        ASSERT_NE(nullptr, popup);
        EXPECT_EQ(page, popup->getParent());
        EXPECT_EQ(c.popup, popup->isVisible());
        EXPECT_EQ(c.toast, lastToast());
    }
}

// ---- screenshots ----

class FormationPageRender : public FormationPageTest {
protected:
    // The one difference from the ordinary page tests; the snapshots below rely on it.
    bool offscreen() const override { return true; }
};

TEST_F(FormationPageRender, EveryFormationAndTheBonusPopup) {
    own({12, 31});
    ASSERT_NE(nullptr, openPage());
    screen->SetTabIndex(2);
    screen->setPosition(cocos2d::CCPoint(72, 40));
    // Chain 21 is not owned but can be upgraded, so the first picture includes an upgrade button
    // beside owned and locked cards.
    ASSERT_TRUE(upgradeButton(1)->isVisible());
    snapView("FamousFormationRender", "all_formations");
    // Level 32 replaces 31 in the hero before the rebuild, so the picture shows the new level
    // under the effect.
    famousOf().SynFormation(32);
    page->SynFormationLayer(32);
    snapView("FamousFormationRender", "upgrade_effect");
    // Lets the effect run out before the popup is opened for the last picture. Levels 12 and 32
    // give life and defence, so the popup has rows to show.
    run(1.0f);
    page->btnAllAttributeValue(nullptr);
    ASSERT_TRUE(page->getAttributeLayer()->isVisible());
    snapView("FamousFormationRender", "bonus_popup");
}

}  // namespace famousformationlayer_test
