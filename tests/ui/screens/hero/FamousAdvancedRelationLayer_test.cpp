// The famous person's gift dialog: the gifts with their relation, gold
// price, held count and button (a gold-only gift's price, its count hidden
// and no item in its icon; a fifth gift's icon only), giving at once or
// through the gold question (asked unless the person's key holds "1"; the
// switch turned off stores the key, with or without giving), a stranger
// refused, the slide out before hiding, the flying gain that refreshes the
// details' bar, and a screenshot.

#include "ui/screens/hero/FamousAdvancedRelationLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FamousDetailTestSupport.h"
#include "net/packets/FamousPackets.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "cocos2d/CCMenuItem.h"
#include "ui/screens/hero/FamousInfoLayer.h"

namespace famousadvancedrelationlayer_test {

using namespace famous_detail_test_support;
using Tessarine::CFamousAdvancedRelationLayer;
using Tessarine::MessageLayer;
typedef CFamousAdvancedRelationLayer G;

const char* const kGoldQuestion = "你没有物品，将使用元宝进行兑换，是否同意";

// The tests set up bag, gift record and profile key first and then store the dialog from
// openGifts() in gifts. The expectations depend on that order, since rows, counts and button
// states are read straight after opening.
class FamousGiftTest : public FamousDetailFixture {
protected:
    // Question boxes are looked up among the running scene's direct children, not inside the gift
    // dialog, so they are removed here separately. getChildByTag finds one box at a time, hence
    // the loop. The scene must still be running, so this comes before the base teardown; director
    // may be null.
    void TearDown() override {
        if (cocos2d::CCScene* running = director ? director->getRunningScene() : nullptr)
            while (cocos2d::CCNode* shownBox = running->getChildByTag(MessageLayer::kBoxTag))
                shownBox->removeFromParentAndCleanup(true);
        FamousDetailFixture::TearDown();
    }

    cocos2d::CCNode* row(unsigned int k) { return part(gifts, G::kFirstGiftTag + static_cast<int>(k)); }
    // Button tags go up in steps of ten while row tags go up by one: button(3) looks for
    // kFirstButtonTag + 30, row(3) for kFirstGiftTag + 3. The search starts at the dialog, not at
    // the row.
    Tessarine::CMenuTTFLabel* button(unsigned int k) {
        return Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CMenuTTFLabel>(
            gifts, G::kFirstButtonTag + 10 * static_cast<int>(k));
    }
    // Null when the row has no icon control and also when its icon carries no item; the first
    // test's table writes the latter as item 0.
    const Tessarine::ItemAttribute* iconItem(unsigned int k) {
        Tessarine::ItemIconCtl* icon =
            Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::ItemIconCtl>(row(k), G::kIconTag);
        return icon ? icon->getItemAttribute() : nullptr;
    }
    std::string key() { return app->getProfile().FindAttribValueEx(G::GoldAskKey(kJi).c_str()).c_str(); }
    // The gift frame (251) of gift index with its price.
    static std::vector<unsigned char> giftFrame(unsigned int index, unsigned int gold) {
        // Every field is set, even the unused one, because the frames are compared byte for byte.
        Tessarine::NetPacket_FamousConnect packet(251);
        packet.famousId = kJi;
        packet.kind = Tessarine::NetPacket_FamousConnect::c_GiveGoodsKind;
        packet.giftIndex = index;
        packet.unused = 0;
        packet.goldPrice = gold;
        return test_support::PacketFrame(packet);
    }
    // Taking the frames uses them up, so a second call sees only what was sent in between. Frames
    // that differ in any byte are skipped: a result of 0 means this gift was not sent, not that
    // nothing was.
    int sentGifts(unsigned int index, unsigned int gold) {
        const std::vector<unsigned char> expected = giftFrame(index, gold);
        int count = 0;
        for (const std::vector<unsigned char>& frame : takeFrames())
            if (frame == expected) ++count;
        return count;
    }

    // Null until a test opens the dialog; row(), button() and iconItem() search in it, so they are
    // of use only after that.
    G* gifts = nullptr;
};

// ---- the gifts ----

TEST_F(FamousGiftTest, ShowingFillsTheGiftsValuesCountsAndButtons) {
    // A failed ASSERT inside a helper leaves only that helper; the wrapper makes the test stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(bagItem(0, kJade, 3));
    gifts = openGifts();
    ASSERT_NE(nullptr, gifts);
    EXPECT_EQ(gifts->getChosenIndex(), 0u);
    EXPECT_EQ(textOf(gifts, G::kLikeTag), "书画、美玉");
    EXPECT_EQ(textOf(gifts, G::kSkillDescTag), "暂无描述") << "the details give no skill";

    // A button is enabled when the item is held or when the gift costs gold only. The lute has a
    // price of 50 but none is held, so its button stays disabled. The gold-only row hides its
    // count label, yet that label still holds the text "100".
    const struct {
        const char* relation;
        bool goldShown;
        const char* gold;
        bool countShown;
        const char* count;
        bool enabled;
        unsigned int item;
    } rows[] = {
        {"10", false, nullptr, true, "3", true, kJade},
        {"20", true, "50", true, "0", false, kLute},
        {"50", true, "100", false, "100", true, 0},  // gold only
        {"30", false, nullptr, true, "0", false, kScroll},
    };
    for (unsigned int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto& r = rows[k];
        ASSERT_NE(nullptr, row(k));
        EXPECT_EQ(iconText(row(k), G::kRelationTag), r.relation);
        EXPECT_EQ(shown(row(k), G::kGoldTag), r.goldShown);
        // The price text is compared only when shown: r.gold is null in the other rows and cannot
        // be compared with a string.
        if (r.goldShown) {
            EXPECT_EQ(iconText(row(k), G::kGoldTag), r.gold);
        }
        EXPECT_EQ(shown(row(k), G::kCountTag), r.countShown);
        EXPECT_EQ(labelText(part(row(k), G::kCountTag)), r.count);
        ASSERT_NE(nullptr, button(k));
        EXPECT_EQ(button(k)->isEnabled(), r.enabled);
        const Tessarine::ItemAttribute* item = iconItem(k);
        EXPECT_EQ(item ? item->ID : 0u, r.item);
    }
    // The fifth gift: its picture only.
    ASSERT_NE(nullptr, row(4));
    EXPECT_TRUE(row(4)->isVisible());
    ASSERT_NE(nullptr, iconItem(4));
    EXPECT_EQ(iconItem(4)->ID, kScroll);
    EXPECT_EQ(nullptr, part(row(4), G::kRelationTag));
}

TEST_F(FamousGiftTest, RowsPastTheRecordsGiftsAreHidden) {
    // Shortened before opening, so the dialog fills from two gifts: rows 0 and 1 are visible, rows
    // 2 to 4 hidden.
    edit(kJi).ItemGuids.resize(2);
    gifts = openGifts();
    ASSERT_NE(nullptr, gifts);
    for (unsigned int k = 0; k < 5; ++k) EXPECT_EQ(row(k)->isVisible(), k < 2) << k;
}

// ---- giving ----

TEST_F(FamousGiftTest, GiftZeroGivesAtOnceOrAsksTheGoldQuestion) {
    // A held item is sent at once, and its frame still carries the price (50 for the held lute).
    // With none held, a price leads to the question, or straight to sending when the key is "1";
    // with no price nothing happens. The enabled column is separate: a lute not held has a
    // disabled button, yet the handler still asks or sends.
    const struct {
        const char* name;
        unsigned int item;  // 0: gold only
        unsigned int held;
        uint32_t gold;
        const char* key;
        bool enabled;
        bool asks;
        bool sends;
    } cases[] = {
        {"held item", kJade, 2, 0, "0", true, false, true},
        {"held item with a price", kLute, 1, 50, "0", true, false, true},
        {"none held, a price", kLute, 0, 50, "0", false, true, false},
        {"none held, a price, not asked again", kLute, 0, 50, "1", false, false, true},
        {"gold only", 0, 0, 100, "0", true, true, false},
        {"gold only, not asked again", 0, 0, 100, "1", true, false, true},
        {"none held, no price", kJade, 0, 0, "0", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit(kJi).ItemGuids[0] = gift(c.item, 10, c.gold);
        // Empties bag slot 0, or the lute held in the second case would still count as held in the
        // third.
        hero->wallets[Tessarine::Wallet_1]->SwapItem(0, stl::shared_ptr<Tessarine::QMGoods>(),
                                                     Tessarine::WalletSynch_Silent);
        if (c.held) {
            ASSERT_NO_FATAL_FAILURE(bagItem(0, c.item, c.held));
        }
        app->getProfile().AddAttribEx(G::GoldAskKey(kJi).c_str()) = c.key;
        gifts = openGifts();
        ASSERT_NE(nullptr, gifts);
        EXPECT_EQ(button(0)->isEnabled(), c.enabled);

        // The handler is called directly, past the button's enabled state, so the cases with a
        // disabled button are exercised too. It gives the chosen gift, which is index 0 after
        // opening.
        gifts->btnGiveGold(nullptr);
        EXPECT_EQ(box() != nullptr, c.asks);
        if (c.asks) {
            EXPECT_EQ(boxText(), kGoldQuestion);
            // The box is removed unanswered, so no frame is expected and the next case's box()
            // cannot find this one.
            box()->removeFromParentAndCleanup(true);
        }
        EXPECT_EQ(sentGifts(0, c.gold), c.sends ? 1 : 0);
        // Closes the details and lets 0.6 s pass before the next case opens the dialog again;
        // toasts are cleared so that none carries over.
        details->setVisible(false);
        run(0.6f);
        clearToasts();
    }
}

TEST_F(FamousGiftTest, AGiftButtonChoosesItsGift) {
    // The fourth gift is the scroll, which has no price; holding one makes it go out at once, as
    // index 3 with gold 0.
    ASSERT_NO_FATAL_FAILURE(bagItem(0, kScroll, 1));
    gifts = openGifts();
    ASSERT_NE(nullptr, gifts);
    gifts->OnBtnCallBack(button(3));
    EXPECT_EQ(gifts->getChosenIndex(), 3u);
    EXPECT_EQ(sentGifts(3, 0), 1);
}

TEST_F(FamousGiftTest, TheGoldQuestionsAnswers) {
    // The two inputs act independently: the pressed button decides whether the gift is sent, the
    // switch decides the key. Cancelling with the switch off therefore sends nothing but still
    // stores "1".
    const struct {
        const char* name;
        bool switchOn;
        int pressed;  // 1 or 2
        bool sends;
        const char* keyAfter;
    } answers[] = {
        {"confirm", true, 1, true, "0"},
        {"confirm, not again", false, 1, true, "1"},
        {"cancel", true, 2, false, "0"},
        {"cancel, not again", false, 2, false, "1"},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        // Reset for each answer, because a "1" left by a "not again" case would skip the question
        // and leave no box to test.
        app->getProfile().AddAttribEx(G::GoldAskKey(kJi).c_str()) = "0";
        gifts = openGifts();
        ASSERT_NE(nullptr, gifts);
        gifts->OnBtnCallBack(button(2));  // the gold-only gift
        MessageLayer* asked = box();
        ASSERT_NE(nullptr, asked);
        Tessarine::CheckBoxButton* check =
            dynamic_cast<Tessarine::CheckBoxButton*>(asked->findPart(MessageLayer::kTagSwitch));
        ASSERT_NE(nullptr, check);
        EXPECT_TRUE(check->getChecked()) << "asked with the switch on";
        cocos2d::CCMenuItemLabel* confirm =
            dynamic_cast<cocos2d::CCMenuItemLabel*>(asked->findPart(MessageLayer::kTagButton1));
        ASSERT_NE(nullptr, confirm);
        EXPECT_EQ(labelText(confirm->getLabel()), "兑换");
        // Set before the answer is given, since the key checked below depends on the switch's
        // state at that moment.
        check->setChecked(a.switchOn);
        // The callback tells the answers apart by the sender, so the box's own button node is
        // passed in.
        asked->defaultCallback(asked->findPart(a.pressed == 1 ? MessageLayer::kTagButton1 : MessageLayer::kTagButton2));
        EXPECT_EQ(sentGifts(2, 100), a.sends ? 1 : 0);
        EXPECT_EQ(key(), a.keyAfter);
        details->setVisible(false);
        run(0.6f);
    }
}

TEST_F(FamousGiftTest, AStrangerGetsNoGift) {
    // The stranger gets the same gifts and the bag holds the jade, so neither an empty list nor a
    // missing item can be the cause of the refusal.
    edit(kLin).ItemGuids = edit(kJi).ItemGuids;
    ASSERT_NO_FATAL_FAILURE(bagItem(0, kJade, 3));
    gifts = openGifts(kLin);
    ASSERT_NE(nullptr, gifts);
    gifts->btnGiveGold(nullptr);
    EXPECT_EQ(lastToast(), "此名人尚未结识无法送礼");
    // sentGifts() would not do here, as it builds frames for kJi only; this checks that no frame
    // of any kind went out.
    EXPECT_TRUE(takeFrames().empty());
}

// ---- sliding and the flying gain ----

TEST_F(FamousGiftTest, HidingSlidesThePanelOutFirst) {
    gifts = openGifts();
    ASSERT_NE(nullptr, gifts);
    cocos2d::CCNode* panel = part(gifts, G::kPanelTag);
    cocos2d::CCNode* rest = part(gifts, G::kRestTag);
    ASSERT_NE(nullptr, panel);
    ASSERT_NE(nullptr, rest);
    // The rest node marks the panel's x when fully in; the slid-out position is measured from it
    // as well.
    EXPECT_FLOAT_EQ(panel->getPositionX(), rest->getPositionX()) << "slid in";

    // Hiding only starts the slide, and the dialog reports itself visible until it ends: still
    // visible after 0.3 s, hidden after 0.6 s in total.
    gifts->setVisible(false);
    EXPECT_TRUE(gifts->isVisible()) << "still sliding";
    run(0.3f);
    EXPECT_TRUE(gifts->isVisible());
    run(0.3f);
    EXPECT_FALSE(gifts->isVisible());
    EXPECT_FLOAT_EQ(panel->getPositionX(), rest->getPositionX() - G::kSlideDistance);
}

TEST_F(FamousGiftTest, TheGainFliesToTheBarAndRefreshesIt) {
    ASSERT_NO_FATAL_FAILURE(bagItem(0, kJade, 3));
    gifts = openGifts();
    ASSERT_NE(nullptr, gifts);
    // Counted before the effect starts: children are indexed from zero, so the old count is the
    // index of the one child added.
    const unsigned int children = gifts->getChildrenCount();
    // The server's answer raised the relation.
    unit(kJi)->relation = 160;
    // The relation must be raised before this call. The bar keeps 150 while the gain is in flight
    // and shows 160 once it has landed; the gain's "10" matches both that step and the first
    // gift's relation.
    details->SetEffect();
    ASSERT_EQ(gifts->getChildrenCount(), children + 1) << "the gain";
    Tessarine::IconValueCtl* gain =
        dynamic_cast<Tessarine::IconValueCtl*>(gifts->getChildren()->objectAtIndex(children));
    ASSERT_NE(nullptr, gain);
    EXPECT_EQ(labelText(gain->valueLabel), "10");
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(G::kGuideGainStep));
    EXPECT_EQ(textOf(details, 7), "150/400") << "refreshed when the gain lands";
    run(1.1f);
    EXPECT_EQ(textOf(details, 7), "160/400");
    EXPECT_EQ(gifts->getChildrenCount(), children) << "the gain is gone";
}

// ---- the screenshot ----

class FamousGiftShot : public FamousGiftTest {
protected:
    // Answers true for this fixture alone; the tests on FamousGiftTest keep the base's answer.
    bool offscreen() const override { return true; }
};

TEST_F(FamousGiftShot, Screenshot) {
    ASSERT_NO_FATAL_FAILURE(bagItem(0, kJade, 3));
    // Unlike in the first test a scroll is held, so the fourth row shows count 1 and its button is
    // enabled.
    ASSERT_NO_FATAL_FAILURE(bagItem(1, kScroll, 1));
    gifts = openGifts();
    ASSERT_NE(nullptr, gifts);
    run(1.1f);
    ASSERT_NO_FATAL_FAILURE(snapView("FamousAdvancedRelationLayer", "gifts"));
    // What the picture is for: what the person likes, and per gift its
    // relation, its gold price or the count held, and whether it can be given.
    EXPECT_EQ("书画、美玉", textOf(gifts, G::kLikeTag));
    const struct {
        const char* relation;
        const char* gold;   // nullptr: hidden
        const char* count;  // nullptr: hidden
        bool enabled;
    } rows[] = {
        {"10", nullptr, "3", true},
        {"20", "50", "0", false},
        {"50", "100", nullptr, true},
        {"30", nullptr, "1", true},
    };
    for (unsigned int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto& r = rows[k];
        ASSERT_NE(nullptr, row(k));
        EXPECT_TRUE(row(k)->isVisible());
        EXPECT_EQ(r.relation, iconText(row(k), G::kRelationTag));
        EXPECT_EQ(r.gold != nullptr, shown(row(k), G::kGoldTag));
        // The null entries stand for hidden labels, so the text is compared only where there is
        // one.
        if (r.gold) EXPECT_EQ(r.gold, iconText(row(k), G::kGoldTag));
        EXPECT_EQ(r.count != nullptr, shown(row(k), G::kCountTag));
        if (r.count) EXPECT_EQ(r.count, labelText(part(row(k), G::kCountTag)));
        ASSERT_NE(nullptr, button(k));
        EXPECT_EQ(r.enabled, button(k)->isEnabled());
    }
}

}  // namespace famousadvancedrelationlayer_test
