// The text-on-picture face: its text, its picture loaded in the background
// or handed over, what it logs without its parts, the disabled grey and its
// touch answer.

#include "ui/controls/CLabelSpriteCtl.h"

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/ValueWidgetsTestSupport.h"

namespace clabelspritectl_test {

using cells_test_support::cellsLog;
using cells_test_support::cellsLogCount;
using Tessarine::CLabelSpriteCtl;
using Tessarine::CTTFLabel;
using value_widgets_test_support::ValueWidgetsFixture;

// Fixture for the text-on-picture face. The layout keeps the label under tag 1 and the sprite
// under tag 2, and the tests recognise a picture by its width: 9 for the layout's own, 6 for
// value_1 and 13 for state_3.
class CLabelSpriteCtlTest : public ValueWidgetsFixture {
protected:
    CLabelSpriteCtl* makeFace(const char* tmpl = "vw_lb_sprite") {
        CLabelSpriteCtl* face = build<CLabelSpriteCtl>(tmpl);
        // The tag 42 appears in the log lines about missing parts, which is how those lines name
        // the face.
        if (face) face->setUITag(42);
        return face;
    }
    // Null when the template has no sprite. spriteWidth uses the result unchecked, so call it only
    // on faces built from the full layout.
    static cocos2d::CCSprite* sprite(CLabelSpriteCtl* face) {
        return dynamic_cast<cocos2d::CCSprite*>(Tessarine::NodeUtil::getDeepChildByTag(face, 2));
    }
    static int spriteWidth(CLabelSpriteCtl* face) {
        return static_cast<int>(sprite(face)->getContentSize().width);
    }
};

TEST_F(CLabelSpriteCtlTest, TextGoesToTheLabel) {
    CLabelSpriteCtl* face = makeFace();
    face->setString("出售");
    EXPECT_EQ("出售", std::string(
                          dynamic_cast<CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(face, 1))->getString()));
    EXPECT_TRUE(cellsLog().empty());
}

TEST_F(CLabelSpriteCtlTest, PictureArrivesInTheBackgroundOrAtOnce) {
    CLabelSpriteCtl* face = makeFace();
    EXPECT_EQ(9, spriteWidth(face));  // the layout's picture
    face->setImg("cells/value_1.png");
    // setImg only asks for the picture; the new width is there once delivery has run. setTexture
    // below needs no such step.
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(6, spriteWidth(face));

    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage("cells/state_3.png");
    ASSERT_NE(nullptr, texture);
    face->setTexture(texture);
    EXPECT_EQ(13, spriteWidth(face));
    EXPECT_TRUE(cellsLog().empty());
}

TEST_F(CLabelSpriteCtlTest, MissingPartsAndPicturesAreLogged) {
    // The bare template has neither label nor sprite. A missing file and a null texture end in the
    // same line, which carries no tag.
    const struct {
        const char* what;
        const char* tmpl;
        int action;  // 0 setString, 1 setImg of a missing file, 2 setImg, 3 setTexture(null)
        const char* line;
    } cases[] = {
        {"no label", "vw_lb_sprite_bare", 0, "CLabelSpriteCtl::setString cannot find label, tag=[42]"},
        {"no sprite", "vw_lb_sprite_bare", 2, "CLabelSpriteCtl::setImg cannot find sprite, tag=[42]"},
        {"no picture file", "vw_lb_sprite", 1, "CLabelSpriteCtl::setFuncImg cannot create pFuncImg"},
        {"no texture", "vw_lb_sprite", 3, "CLabelSpriteCtl::setFuncImg cannot create pFuncImg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLabelSpriteCtl* face = makeFace(c.tmpl);
        // Cleared after the face is built, so the single line counted below comes from the action
        // alone.
        cellsLog().clear();
        switch (c.action) {
        case 0:
            face->setString("x");
            break;
        case 1:
            face->setImg("cells/missing.png");
            break;
        case 2:
            face->setImg("cells/value_1.png");
            break;
        default:
            face->setTexture(nullptr);
            break;
        }
        ASSERT_TRUE(deliverPictures());
        EXPECT_EQ(1u, cellsLogCount(c.line));
        // The other two actions use the bare template, which has no sprite to measure.
        if (c.action == 1 || c.action == 3) {
            EXPECT_EQ(9, spriteWidth(face));  // the picture stays
        }
    }
}

TEST_F(CLabelSpriteCtlTest, DisabledFacesAreGrey) {
    CLabelSpriteCtl* face = makeFace();
    EXPECT_TRUE(face->getEnable());
    face->setEnable(false);
    EXPECT_FALSE(face->getEnable());
    // Disabling tints the sprite to 150 in its colour channels, and enabling sets it back to 255.
    EXPECT_EQ(150, sprite(face)->getColor().r);
    EXPECT_EQ(150, sprite(face)->getColor().b);
    face->setEnable(true);
    EXPECT_EQ(255, sprite(face)->getColor().g);

    CLabelSpriteCtl* bare = makeFace("vw_lb_sprite_bare");
    bare->setEnable(false);  // nothing to colour
    // The enabled state is kept even when there is no sprite to show it.
    EXPECT_FALSE(bare->getEnable());
}

TEST_F(CLabelSpriteCtlTest, TouchAnswersWithItsClickFlags) {
    CLabelSpriteCtl* face = CLabelSpriteCtl::create();
    // Masked, because the face may carry other touch flags besides its own.
    EXPECT_EQ(CLabelSpriteCtl::kTouchFlags, face->getTouchFlags() & CLabelSpriteCtl::kTouchFlags);
    EXPECT_EQ(0x1u, face->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), 0x1, nullptr));
    face->setTouchFlags(0);
    // The answer depends on the flags: with none set, the same click is no longer taken.
    EXPECT_EQ(0u, face->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), 0x1, nullptr));
}

}  // namespace clabelspritectl_test
