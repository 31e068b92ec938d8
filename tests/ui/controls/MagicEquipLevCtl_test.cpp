// The tier widget of magic equipment: its five stars made after the build,
// lit by forge level % 6, the tier text, and no stars without both star
// pictures.

#include "ui/controls/MagicEquipLevCtl.h"

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCSprite.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/ItemWidgetsTestSupport.h"

namespace magicequiplevctl_test {

using item_widgets_test_support::ItemWidgetsFixture;
using Tessarine::MagicEquipLevCtl;

// Builds the widget the way the game does, from a layout file, so that its star row is made by the
// regular build step and not by the test.
class MagicEquipLevTest : public ItemWidgetsFixture {
protected:
    // The widget of a layout with the given star sprites; null when the
    // element failed.
    MagicEquipLevCtl* build(const std::string& stars, const std::string& name) {
        // The tags are what the tests look up later: 18 for the widget, 1 for its text label, 2
        // and 3 for the unlit and lit star pictures passed in.
        writeLayout(name, "<layer csize=\"0,0,1,1\"><child ctype=\"magicequip_lev_ctl\" t=\"18\" csize=\"270,30,0,0\">"
                          "<child ctype=\"label\" t=\"1\" str=\" \" fontSize=\"18\" csize=\"60,30,0,0\"/>" +
                              stars + "</child></layer>");
        Tessarine::CommonLayer* layer =
            mgr()->createLayerWithXmlByPath<Tessarine::CommonLayer>(("ui/config/" + name).c_str(), scene);
        EXPECT_NE(nullptr, layer);
        // A failed layout and a child of another type both come back as null, so the callers
        // assert on the result first.
        return layer ? dynamic_cast<MagicEquipLevCtl*>(layer->getChildByTag(18)) : nullptr;
    }
};

// The pattern for the whole row: the stars made by the widget take their place, scale and unlit
// picture from this sprite.
const char* const kUnlit = "<child ctype=\"sprite\" t=\"2\" tfile=\"ui/image/itemdesc/star_off.png\" scale=\"1,20,20,0,0\""
                           " position=\"4,4,70,0,0,0\"/>";
// Needs no position or scale, since the tests use it for nothing but its texture.
const char* const kLit = "<child ctype=\"sprite\" t=\"3\" tfile=\"ui/image/itemdesc/star_on.png\"/>";

TEST_F(MagicEquipLevTest, StarsAreLitByForgeLevelWithinTheTier) {
    MagicEquipLevCtl* tier = build(std::string(kUnlit) + kLit, "tier.xml");
    ASSERT_NE(nullptr, tier);
    cocos2d::CCSprite* unlit = dynamic_cast<cocos2d::CCSprite*>(tier->getChildByTag(2));
    cocos2d::CCSprite* lit = dynamic_cast<cocos2d::CCSprite*>(tier->getChildByTag(3));
    ASSERT_NE(nullptr, unlit);
    ASSERT_NE(nullptr, lit);
    // Five stars in a row from the unlit star's place, at its scale.
    for (int i = 0; i < 5; ++i) {
        // The made stars carry the tags 5 to 9 from left to right, each 20 further along x than
        // the one before.
        cocos2d::CCSprite* star = dynamic_cast<cocos2d::CCSprite*>(tier->getChildByTag(5 + i));
        ASSERT_NE(nullptr, star) << i;
        EXPECT_FLOAT_EQ(unlit->getScaleX(), star->getScaleX()) << i;
        EXPECT_FLOAT_EQ(unlit->getPositionX() + 20.0f * static_cast<float>(i), star->getPositionX()) << i;
        EXPECT_FLOAT_EQ(unlit->getPositionY(), star->getPositionY()) << i;
    }
    // The tier is level / 6 + 1 and the lit stars are level % 6. Level 13 gives 13 / 6 + 1 = 3 and
    // one star; level 29 gives tier 5 with all five lit.
    const struct {
        unsigned int level;
        int litStars;
        const char* text;
    } cases[] = {{0, 0, "1阶"}, {1, 1, "1阶"}, {5, 5, "1阶"}, {6, 0, "2阶"}, {13, 1, "3阶"}, {29, 5, "5阶"}};
    for (const auto& c : cases) {
        // The same widget takes all levels in turn, so going from 5 to 6 also shows that lit stars
        // go back to the unlit picture.
        EXPECT_TRUE(tier->setData(c.level));
        for (int i = 0; i < 5; ++i) {
            cocos2d::CCSprite* star = dynamic_cast<cocos2d::CCSprite*>(tier->getChildByTag(5 + i));
            // Lit or not is told by the texture alone: the stars share the texture of one of the
            // two pictures.
            EXPECT_EQ(i < c.litStars ? lit->getTexture() : unlit->getTexture(), star->getTexture())
                << c.level << " star " << i;
        }
        Tessarine::CTTFLabel* text = dynamic_cast<Tessarine::CTTFLabel*>(tier->getChildByTag(1));
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(c.text, text->getString()) << c.level;
    }
}

// A picture can be missing, or its tag can belong to a node of another type; either way the row is
// left out as a whole while the tier text goes on working.
TEST_F(MagicEquipLevTest, WithoutBothStarPicturesThereAreNoStars) {
    const struct {
        const char* what;
        std::string stars;
    } cases[] = {
        {"no lit star", kUnlit},
        {"no unlit star", kLit},
        {"an unlit star that is no sprite", std::string(kLit) + "<child ctype=\"node\" t=\"2\" csize=\"10,10,0,0\"/>"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case a layout file of its own.
        MagicEquipLevCtl* tier = build(c.stars, "stars_" + std::to_string(n++) + ".xml");
        ASSERT_NE(nullptr, tier) << c.what << ": the build does not look at the result";
        // Called a second time by hand, because the result of the call made during the build
        // cannot be seen from here.
        EXPECT_FALSE(tier->onAfterChildPrepared()) << c.what;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(nullptr, tier->getChildByTag(5 + i)) << c.what;
        // Success is reported even without stars: 8 / 6 + 1 = 2 still reaches the label.
        EXPECT_TRUE(tier->setData(8)) << c.what;
        Tessarine::CTTFLabel* text = dynamic_cast<Tessarine::CTTFLabel*>(tier->getChildByTag(1));
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ("2阶", text->getString()) << c.what;
    }
}

}  // namespace magicequiplevctl_test
