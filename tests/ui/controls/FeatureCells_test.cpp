// The contribution option (its number formats, cost, caption and picture),
// the world-map place, the voice part of a chat message, the ceremony icon,
// and the loaders of the feature cell elements in one layout.

#include "ui/controls/FeatureCells.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/FarmCells.h"
#include "ui/controls/FeatureCellsTestSupport.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"

namespace featurecells_test {

using cells_test_support::cellsLog;
using cells_test_support::cellsLogCount;
using cocos2d::CCNode;
using cocos2d::CCObject;
using feature_cells_test_support::FeatureCellsFixture;
using Tessarine::ContributionCtl;
using Tessarine::CTTFLabel;
using Tessarine::NodeUtil::getDeepChildByTag;

// Records the sender of each call in order. It derives from CCObject so that onObject can serve as
// a menu or call selector. The pointers are not retained, so they are only good for comparison
// while the sender lives.
struct Receiver : CCObject {
    void onObject(CCObject* sender) { senders.push_back(sender); }
    std::vector<CCObject*> senders;
};

// The helpers read what a cell shows through its tags. A missing part yields a marker text or 0
// instead of a null access, so a broken layout appears as a readable mismatch.
class FeatureCellsTest : public FeatureCellsFixture {
protected:
    static std::string text(CCNode* cell, int tag) {
        CTTFLabel* label = dynamic_cast<CTTFLabel*>(getDeepChildByTag(cell, tag));
        return label ? label->getString() : std::string("(no label)");
    }
    // The caption belongs to the label inside the button with tag 4, so it is reached through the
    // menu item and not by a tag of its own.
    static std::string caption(CCNode* cell) {
        cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(getDeepChildByTag(cell, 4));
        cocos2d::CCLabelTTF* label = button ? dynamic_cast<cocos2d::CCLabelTTF*>(button->getLabel()) : nullptr;
        return label ? label->getString() : std::string("(no caption)");
    }
    static std::string costText(CCNode* cell) {
        Tessarine::IconValueCtl* cost = dynamic_cast<Tessarine::IconValueCtl*>(getDeepChildByTag(cell, 5));
        return cost && cost->valueLabel ? cost->valueLabel->getString() : std::string("(no cost)");
    }
    // Measures the texture and not the node, so scaling does not change the result. A null node, a
    // node that is not a sprite and a sprite without a texture all give 0.
    static int textureWidth(CCNode* node) {
        cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(node);
        return sprite && sprite->getTexture() ? static_cast<int>(sprite->getTexture()->getContentSize().width) : 0;
    }
    // Fixes the meaning of the three values for these tests: value1 is the contribution, value2
    // the prestige and value3 the cost.
    static Tessarine::GuildContributionAtt option(int contribution, int prestige, int cost) {
        Tessarine::GuildContributionAtt att;
        att.value1 = contribution;
        att.value2 = prestige;
        att.value3 = cost;
        return att;
    }
};

TEST_F(FeatureCellsTest, ContributionShowsOptionWithItsFormats) {
    ContributionCtl* cell = build<ContributionCtl>("fc_contribution");
    ASSERT_NE(nullptr, cell);
    // costShown and keptCost differ for negative costs: -50 is shown as 50, while getCost returns
    // 0. From 10000 up the text counts in units of 万: 200000 / 10000 gives 20万. INT_MIN has the
    // magnitude 2147483648, which does not fit an int, and is shown as 214748万.
    struct Case {
        int contribution, prestige, cost;
        unsigned int kind;
        const char* contributionText;
        const char* prestigeText;
        const char* costShown;
        int keptCost;
        const char* caption;
        int picture;  // width of the option picture; 0 none loaded
    };
    // In order: the layout's formats stay in use when the cell is filled again.
    const Case cases[] = {
        {1500, 30, 200000, 1, "贡献+1500", "声望+30", "20万", 200000, "倾囊相助", 41},
        {10, 2, -50, 0, "贡献+10", "声望+2", "50", 0, "小助宗门", 40},
        {7, 8, 0, 2, "贡献+7", "声望+8", "0", 0, "宗门财主", 42},
        {1, 1, INT_MIN, 3, "贡献+1", "声望+1", "214748万", 0, "", 0},
    };
    for (const Case& c : cases) {
        // The log is emptied for each case, so the count of 1 below belongs to this case alone.
        cellsLog().clear();
        // Disabled first, so that the check after initData proves that filling the cell enables it
        // again.
        cell->setEnable(false);
        EXPECT_TRUE(cell->initData(option(c.contribution, c.prestige, c.cost), c.kind));
        EXPECT_TRUE(cell->getEnable());
        EXPECT_EQ(c.contributionText, text(cell, 2)) << c.kind;
        EXPECT_EQ(c.prestigeText, text(cell, 3)) << c.kind;
        EXPECT_EQ(c.costShown, costText(cell)) << c.kind;
        EXPECT_EQ(c.keptCost, cell->getCost()) << c.kind;
        EXPECT_EQ(c.kind, cell->getKind());
        EXPECT_EQ(c.caption, caption(cell)) << c.kind;
        // Pictures arrive asynchronously. Neither the texture width nor the message about a
        // missing picture can be checked before they are delivered.
        ASSERT_TRUE(deliverPictures());
        if (c.picture) {
            // The fixture writes option pictures 40 + kind pixels wide, so kind 1 must give 41.
            // The width thus shows that the kind went into the path.
            EXPECT_EQ(c.picture, textureWidth(getDeepChildByTag(cell, 1))) << c.kind;
        } else {
            // The fixture writes pictures for kinds 0 to 2 only, so kind 3 has no file and must
            // log one failure.
            EXPECT_EQ(1u, cellsLogCount("ContributionCtl::setFuncImg cannot create pFuncImg")) << c.kind;
        }
    }

    // Captions are translated.
    translate({{"宗门财主", "Patron"}});
    // The cell is filled again because the caption is set by initData; the new table has to be
    // current before that call.
    cell->initData(option(1, 1, 1), 2);
    EXPECT_EQ("Patron", caption(cell));
}

// Formats come from layout and data files, so they are checked before a number is put in. With
// printf rules, %s would take the number for a pointer and %n would write to memory. A refused
// format is logged, and the rest of the cell is still filled.
TEST_F(FeatureCellsTest, ContributionRefusesFormatsThatDoNotTakeOneNumber) {
    ContributionCtl* cell = build<ContributionCtl>("fc_contribution_bad");
    ASSERT_NE(nullptr, cell);
    EXPECT_TRUE(cell->initData(option(5, 6, 70), 0));
    // The refused format stays in the label as plain text.
    EXPECT_EQ("贡献%s%n", text(cell, 2));
    EXPECT_EQ(1u, cellsLogCount("ContributionCtl::initData: bad number format of part 2"));
    EXPECT_EQ(1u, cellsLogCount("tagPrestige  is null"));
    EXPECT_EQ(1u, cellsLogCount("IconValueCtl::setString failed: should call initData() first"));
    // The cost is kept although the cost part could not show it.
    EXPECT_EQ(70, cell->getCost());

    // A picture format from the data that asks for a text is not used.
    writeText("ui/config/ui_data.xml", "<ui_data><PathFormat>0;1;2;3;4;5;6;7;8;fc/option_%s.png</PathFormat></ui_data>");
    // Purged after the file is rewritten and before the next cell is built, so that the new
    // PathFormat is the one read. Its entries count from 0: the digits 0 to 8 fill the places
    // before entry 9, the option picture.
    Tessarine::UIXMLMgr::purgeData();
    ContributionCtl* other = build<ContributionCtl>("fc_contribution");
    ASSERT_NE(nullptr, other);
    // Drops the messages of the first cell, so the count below is for this one only.
    cellsLog().clear();
    other->initData(option(1, 2, 3), 1);
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(1u, cellsLogCount("PathFormat entry 9 [fc/option_%s.png] does not take one number"));
    EXPECT_EQ(5, textureWidth(getDeepChildByTag(other, 1)));  // the layout's picture
    // Only the picture is given up; the number texts are still formatted.
    EXPECT_EQ("贡献+1", text(other, 2));
}

TEST_F(FeatureCellsTest, ContributionEnableAndButton) {
    ContributionCtl* cell = build<ContributionCtl>("fc_contribution");
    ASSERT_NE(nullptr, cell);
    Tessarine::CommonSprite* picture = dynamic_cast<Tessarine::CommonSprite*>(getDeepChildByTag(cell, 1));
    CCNode* mark = getDeepChildByTag(cell, 6);
    ASSERT_TRUE(picture && mark);
    // Ends with false on purpose: the button checks further down run on a disabled cell.
    for (bool enabled : {false, true, false}) {
        cell->setEnable(enabled);
        EXPECT_EQ(enabled, cell->getEnable());
        // A disabled cell is dimmed by colour, from 255 to 150, and its mark is hidden; the
        // picture itself stays in place.
        EXPECT_EQ(enabled ? 255 : 150, picture->getColor().r);
        EXPECT_EQ(enabled ? 255 : 150, picture->getColor().b);
        EXPECT_EQ(enabled, mark->isVisible());
    }

    Receiver receiver;
    cell->setListener(&receiver, menu_selector(Receiver::onObject));
    cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(getDeepChildByTag(cell, 4));
    ASSERT_NE(nullptr, button);
    // The loop left the cell disabled, yet the button still accepts clicks. Disabling changes the
    // look only, so a listener has to ask getEnable itself if it matters.
    EXPECT_TRUE(button->isEnabled());
    button->activate();
    ASSERT_EQ(1u, receiver.senders.size());
    // The listener gets the button as sender, not the cell.
    EXPECT_EQ(button, receiver.senders[0]);
}

TEST_F(FeatureCellsTest, GlobalMapPlaceLockAndChoice) {
    Tessarine::GlobalMapUnitCtl* cell = build<Tessarine::GlobalMapUnitCtl>("fc_globalmap");
    ASSERT_NE(nullptr, cell);
    // Masked, so these bits must be set while others may be set as well.
    EXPECT_EQ(0x20000E01u, cell->getTouchFlags() & 0x20000E01u);
    EXPECT_EQ(0x1u, cell->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), 0x1, nullptr));
    cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(getDeepChildByTag(cell, 1));
    CCNode* lock = getDeepChildByTag(cell, 2);
    ASSERT_TRUE(button && lock);

    // Null is accepted and leaves the cell without a place.
    cell->SetUnit(nullptr);
    EXPECT_EQ(nullptr, cell->getPlace());
    Tessarine::GlobalMapAttribute place;
    place.Pic = "cells/value_2.png";
    cell->SetUnit(&place);
    // The cell keeps the address and not a copy, so a place must outlive its use by the cell.
    EXPECT_EQ(&place, cell->getPlace());
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(7, pictureSize(button));
    Tessarine::GlobalMapAttribute noPicture;
    cell->SetUnit(&noPicture);
    EXPECT_EQ(&noPicture, cell->getPlace());
    // A place without a picture replaces the place but not the picture: the button keeps the 7
    // from the place before.
    EXPECT_EQ(7, pictureSize(button));

    // Goes both ways, since locking must show the lock and disable the button, and unlocking must
    // undo both.
    for (bool locked : {true, false, true}) {
        cell->SetLocked(locked);
        EXPECT_EQ(locked, lock->isVisible());
        EXPECT_EQ(!locked, button->isEnabled());
    }

    // The button is bound to the cell by name; the cell reports itself.
    cell->SetLocked(false);
    button->activate();  // no listener yet
    Receiver receiver;
    cell->setListener(&receiver, callfuncO_selector(Receiver::onObject));
    button->activate();
    ASSERT_EQ(1u, receiver.senders.size());
    EXPECT_EQ(cell, receiver.senders[0]);
    // A name the cell does not know gives a null selector.
    EXPECT_EQ(nullptr, cell->getMenuSelectorFunc("btnOther"));
}

TEST_F(FeatureCellsTest, VoicePartFollowsPlayStateOnceItsLengthIsShown) {
    Tessarine::VoiceChatInfoCtl* cell = build<Tessarine::VoiceChatInfoCtl>("fc_voice");
    ASSERT_NE(nullptr, cell);
    // Looks among direct children only and expects the tag to exist; a missing part would be a
    // null access.
    auto shown = [cell](int tag) { return cell->getChildByTag(tag)->isVisible(); };
    // Before the length: play states are ignored.
    cell->updateState(1);
    // All four parts are still visible, playing and idle ones together, which no known play state
    // would leave.
    for (int tag : {60, 61, 63, 64}) EXPECT_TRUE(shown(tag)) << tag;
    EXPECT_FALSE(cell->isReady());

    // Setting the length fills label 65 and makes the cell ready; from here on updateState takes
    // effect.
    cell->setVoiceChatTime(12);
    EXPECT_TRUE(cell->isReady());
    EXPECT_EQ("12\"", text(cell, 65));
    struct Case {
        unsigned int state;
        bool playing;  // 60, 64
        bool idle;     // 61, 63
    };
    // In order; an unknown state hides the playing parts (InitCtrls) and no more.
    const Case cases[] = {{1, true, false}, {0, false, true}, {1, true, false}, {7, false, false}, {0, false, true}};
    // Each case starts from what the one before left, so state 1 is entered from both the initial
    // look and the idle look.
    for (const Case& c : cases) {
        if (c.state == 7) {
            // Hides the idle parts by hand, so the check that follows shows that an unknown state
            // does not bring them back.
            for (int tag : {61, 63}) cell->getChildByTag(tag)->setVisible(false);
        }
        cell->updateState(c.state);
        EXPECT_EQ(c.playing, shown(60)) << c.state;
        EXPECT_EQ(c.playing, shown(64)) << c.state;
        EXPECT_EQ(c.idle, shown(61)) << c.state;
        EXPECT_EQ(c.idle, shown(63)) << c.state;
    }

    std::vector<std::pair<unsigned int, unsigned int>> clicks;
    // Collects the clicks as pairs; the handler refers to a local vector, so the button must not
    // be clicked after this test ends.
    cell->clickEvent += [&clicks](unsigned int id, unsigned int value) { clicks.emplace_back(id, value); };
    cell->voiceId = 4242;
    cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(getDeepChildByTag(cell, 7));
    ASSERT_NE(nullptr, button);
    button->activate();
    ASSERT_EQ(1u, clicks.size());
    // The first value is the voiceId set after the handler was added, so it is read at the click.
    // The second is 0.
    EXPECT_EQ(std::make_pair(4242u, 0u), clicks[0]);

    // Without a length text the cell never becomes ready.
    Tessarine::VoiceChatInfoCtl* bare = Tessarine::VoiceChatInfoCtl::create();
    // A cell made by create alone has no layout and so no label 65.
    bare->setVoiceChatTime(3);
    EXPECT_FALSE(bare->isReady());
}

// setVisible on this icon acts on the parts with tags 1 and 2. The icon itself and its child with
// tag -3 stay visible, so isVisible on the icon does not tell whether its parts are shown.
TEST_F(FeatureCellsTest, CeremonyIconShowsPartsNotItself) {
    Tessarine::CCeremonyIconCtl* icon = build<Tessarine::CCeremonyIconCtl>("fc_ceremony");
    ASSERT_NE(nullptr, icon);
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(4, pictureSize(icon));  // the frame
    for (bool visible : {false, true, false}) {
        icon->setVisible(visible);
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(visible, getDeepChildByTag(icon, 1)->isVisible());
        EXPECT_EQ(visible, getDeepChildByTag(icon, 2)->isVisible());
        EXPECT_TRUE(icon->getChildByTag(-3)->isVisible());
    }
}

TEST_F(FeatureCellsTest, LayoutBuildsTheFeatureCellElements) {
    // Rows 1 and 2 of the opening rules, for the buttons' classify.
    Tessarine::MainBtnOpenRuleAtt row;
    // One row variable is changed and pushed three times; each push copies it. Row 0 keeps the
    // defaults and only moves the others to indexes 1 and 2. The rows go in before the layout is
    // built, and the fixture puts the old table back in TearDown.
    Tessarine::theAtt.mainBtnOpenRules.push_back(row);
    row.finishMission = 11;
    Tessarine::theAtt.mainBtnOpenRules.push_back(row);
    // Cleared again, so row 2 carries a level rule only and row 1 a mission rule only. A mix-up of
    // the two fields would show in the checks.
    row.finishMission = 0;
    row.requireLevel = 22;
    Tessarine::theAtt.mainBtnOpenRules.push_back(row);

    Tessarine::CommonLayer* layer =
        mgr()->createLayerWithXmlByPath<Tessarine::CommonLayer>("ui/config/ui_config_feature_cells.xml", scene);
    ASSERT_NE(nullptr, layer);
    ASSERT_TRUE(deliverPictures());

    Tessarine::CFarmlandUnitCtl* field = dynamic_cast<Tessarine::CFarmlandUnitCtl*>(getDeepChildByTag(layer, 10));
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(getDeepChildByTag(field, 9), field->getHitArea());  // the after-children hook ran
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CFarmHuntCtl*>(getDeepChildByTag(layer, 11)));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CCeremonyIconCtl*>(getDeepChildByTag(layer, 12)));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::GlobalMapUnitCtl*>(getDeepChildByTag(layer, 13)));
    EXPECT_EQ(nullptr, getDeepChildByTag(layer, 23));  // no img_normal: left out

    struct Case {
        int tag;
        // An element that names only img_normal uses it for all three states: 5, 5 and 5 for tag
        // 21.
        int normal, selected, disabled;  // image widths in pixels
        // The scale is csize divided by the image size: 62 / 31 = 2 across and 93 / 31 = 3 down
        // for tag 22. The widths above are unscaled, so they stay 31.
        float scaleX, scaleY;
        int classify;
        // Expected from the row whose index is classify: 1 gives mission 11 and no level, 2 gives
        // no mission and level 22.
        unsigned int completeRule, levelRule;
    };
    const Case cases[] = {
        // Only img_normal in the element: the template's img_sel and img_dis are not taken.
        {21, 5, 5, 5, 1.0f, 1.0f, 0, 0, 0},
        // csize 62 x 93 on a 31-pixel image.
        {22, 31, 31, 31, 2.0f, 3.0f, 1, 11, 0},
        {24, 6, 6, 5, 1.0f, 1.0f, 2, 0, 22},
    };
    for (const Case& c : cases) {
        Tessarine::MainFuncBtn* button = dynamic_cast<Tessarine::MainFuncBtn*>(getDeepChildByTag(layer, c.tag));
        ASSERT_NE(nullptr, button) << c.tag;
        CCNode* images[] = {button->getNormalImage(), button->getSelectedImage(), button->getDisabledImage()};
        const int widths[] = {c.normal, c.selected, c.disabled};
        // Scale is checked on each of the three images, because the button is drawn with a
        // different one in each state and would change size if one were missed.
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(nullptr, images[i]) << c.tag;
            EXPECT_EQ(widths[i], textureWidth(images[i])) << c.tag << " image " << i;
            EXPECT_FLOAT_EQ(c.scaleX, images[i]->getScaleX()) << c.tag << " image " << i;
            EXPECT_FLOAT_EQ(c.scaleY, images[i]->getScaleY()) << c.tag << " image " << i;
        }
        EXPECT_EQ(c.classify, static_cast<int>(button->getFuncClassify())) << c.tag;
        EXPECT_EQ(c.completeRule, button->completeMissionRule) << c.tag;
        EXPECT_EQ(c.levelRule, button->levelRule) << c.tag;
    }
}

}  // namespace featurecells_test
