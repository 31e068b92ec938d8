/*
 * Tests a shape that shows a picture in a layer through a sprite: its XML keys, size and scale,
 * picture files, animations, cloning, hits and changes of owner. A shape comes from Load, which
 * reads it from a Shape element, from Owned, which leaves it blank in the layer, or from plain new
 * without an owner. Setting a file makes the sprite at once, while a texture that is not cached
 * arrives when deliver() brings the load in. A check before that call therefore sees a bare
 * sprite, unless the texture was cached.
 */
#include "map/ImageShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "map/Layer.h"
#include "map/Shape.h"
#include "map/ShapeTestSupport.h"

using kdx_singlebyte::XString;
using Tessarine::ImageShape;
using Tessarine::Shape;

namespace imageshape_test {

using shape_test_support::hasPicture;
using shape_test_support::parseXml;
using shape_test_support::ShapeFixture;

class ImageShapeTest : public ShapeFixture {
protected:
    void SetUp() override {
        ShapeFixture::SetUp();
        writePng("img/p200.png", 200, 200);
    }

    // An image shape of the layer read from a "Shape" element.
    REF<ImageShape> Load(const std::string& attributes) {
        REF<Shape> made = Shape::makeShapeFromClassID(layer, Tessarine::kImageShapeClassID);
        REF<ImageShape> shape(static_cast<ImageShape*>(made.get()));
        REF<kdx_singlebyte::XmlParse> doc = parseXml("<Shape " + attributes + "/>");
        EXPECT_TRUE(shape->SerializeXml(*doc, true));
        // The factory does not enter the shape in the layer's list, so the helper does it; the
        // tests for clones and for a new owner count the entries.
        layer->m_vShapes.push_back(made);
        return shape;
    }

    // An ownerless image shape of the layer's kind, placed in the layer.
    REF<ImageShape> Owned() {
        REF<Shape> made = Shape::makeShapeFromClassID(layer, Tessarine::kImageShapeClassID);
        layer->m_vShapes.push_back(made);
        return REF<ImageShape>(static_cast<ImageShape*>(made.get()));
    }
};

// The expected scale per axis is Size over the picture's 200 pixels, times ConstantScale, times
// the layer's Scale, with the sign turned by a mirror flag. The third case gives 100 / 200 * 2 = 1
// and, mirrored, -(50 / 200 * 2) = -0.5. A ConstantScale at or very near 0 counts as 1, while a
// negative one is kept and flips both axes.
TEST_F(ImageShapeTest, ReadsItsKeysAndFitsThePictureToItsSize) {
    struct Case {
        const char* attributes;
        float layerScale;
        float scaleX, scaleY;
        float sizeW, sizeH;
    };
    const Case cases[] = {
        {"Size=\"100,50\"", 1, 0.5f, 0.25f, 100, 50},
        {"Size=\"100,50\" MirrorX=\"True\"", 1, -0.5f, 0.25f, 100, 50},
        {"Size=\"100,50\" MirrorY=\"True\" ConstantScale=\"2\"", 1, 1.0f, -0.5f, 100, 50},
        {"Size=\"100,50\"", 2, 1.0f, 0.5f, 100, 50},
        {"", 1, 1, 1, 200, 200},                     // no Size: the picture's own
        {"ConstantScale=\"0\"", 1, 1, 1, 200, 200},  // 0 reads as 1
        {"ConstantScale=\"0.0000001\"", 1, 1, 1, 200, 200},
        {"ConstantScale=\"-2\"", 1, -2, -2, 200, 200},
        {"IgnoreShow=\"True\" Size=\"100,50\"", 1, 1, 1, 100, 50},  // the animation's scale, 1 here
    };
    for (const Case& c : cases) {
        layer->Scale = c.layerScale;
        // Each case loads on the loader thread.
        cocos2d::CCTextureCache::sharedTextureCache()->removeTextureForKey("img/p200.png");
        REF<ImageShape> shape = Load(std::string("Flags=\"1\" Name=\"rock\" Location=\"30,40\" ZBias=\"5\" "
                                                 "AnchorPoint=\"0,0.5\" m_strFile=\"img/p200.png\" ") +
                                     c.attributes);
        EXPECT_STREQ(shape->Name.c_str(), "rock");
        cocos2d::CCSprite* sprite = shape->GetSprite();
        ASSERT_NE(sprite, nullptr);
        // The sprite is in the layer at once, textured when the load is in.
        EXPECT_EQ(sprite->getParent(), layer->GetNode());
        // Holds because the cache entry was removed above: a cached texture would be in the sprite
        // already.
        EXPECT_FALSE(hasPicture(sprite));
        ASSERT_TRUE(deliver());
        ASSERT_TRUE(hasPicture(sprite)) << c.attributes;
        // The depth is ZBias + 0x100000 - y, so of two shapes with the same bias the one lower on
        // the screen is drawn in front.
        EXPECT_EQ(depthOf(sprite), 5 + 0x100000 - 40);
        EXPECT_FLOAT_EQ(sprite->getPosition().x, 30);
        EXPECT_FLOAT_EQ(sprite->getPosition().y, 40);
        EXPECT_FLOAT_EQ(sprite->getAnchorPoint().x, 0);
        EXPECT_FLOAT_EQ(sprite->getAnchorPoint().y, 0.5f);
        EXPECT_TRUE(sprite->isVisible());
        EXPECT_FLOAT_EQ(shape->Size.width, c.sizeW) << c.attributes;
        EXPECT_FLOAT_EQ(shape->Size.height, c.sizeH) << c.attributes;
        EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scaleX) << c.attributes;
        EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scaleY) << c.attributes;
        EXPECT_FLOAT_EQ(shape->BoundBox.size.width, std::fabs(c.scaleX) * 200) << c.attributes;
        EXPECT_FLOAT_EQ(shape->BoundBox.size.height, std::fabs(c.scaleY) * 200) << c.attributes;
    }
}

// Reading replaces the constructor's defaults even where a key is missing: a new shape writes
// Flags as 1, yet one read without Flags is hidden. ConstantScale is different and ends at 1,
// since a 0 reads as 1.
TEST_F(ImageShapeTest, MissingValuesReadAsZeroAndZeroValuesAreNotWritten) {
    REF<ImageShape> hidden = Load("m_strFile=\"img/p200.png\"");
    EXPECT_FALSE(hidden->IsVisible());  // no "Flags"
    EXPECT_FLOAT_EQ(hidden->AnchorPoint.x, 0);
    EXPECT_FLOAT_EQ(hidden->ConstantScale, 1);
    ASSERT_TRUE(deliver());
    EXPECT_FALSE(hidden->GetSprite()->isVisible());

    ImageShape* fresh = new ImageShape();
    REF<kdx_singlebyte::XmlParse> out = parseXml("<Shape/>");
    EXPECT_TRUE(fresh->SerializeXml(*out, false));
    for (const char* absent :
         {"Name", "Location", "ZBias", "m_strFile", "MirrorX", "MirrorY", "IgnoreShow", "Size"})
        EXPECT_EQ(out->FindAttrib(absent), nullptr) << absent;
    EXPECT_STREQ(out->FindAttribValue("Flags").c_str(), "1");
    EXPECT_STREQ(out->FindAttribValue("ConstantScale").c_str(), "1.0");
    fresh->Release();

    // Everything written reads back.
    REF<ImageShape> full = Load(
        "Flags=\"9\" Name=\"n\" Location=\"1,2\" ZBias=\"-4\" AnchorPoint=\"0.25,1\" "
        "m_strFile=\"img/p200.png\" "
        "ConstantScale=\"1.5\" MirrorX=\"True\" IgnoreShow=\"True\" Size=\"7,8\"");
    REF<kdx_singlebyte::XmlParse> written = parseXml("<Shape/>");
    EXPECT_TRUE(full->SerializeXml(*written, false));
    EXPECT_STREQ(written->FindAttribValue("MirrorX").c_str(), "True");
    // A false flag is left out, and the missing key then reads back as false.
    EXPECT_EQ(written->FindAttrib("MirrorY"), nullptr);
    REF<ImageShape> back = Owned();
    EXPECT_TRUE(back->SerializeXml(*written, true));
    EXPECT_EQ(back->Flags, 9);
    EXPECT_STREQ(back->Name.c_str(), "n");
    EXPECT_FLOAT_EQ(back->Location.y, 2);
    EXPECT_EQ(back->ZBias, -4);
    EXPECT_FLOAT_EQ(back->AnchorPoint.x, 0.25f);
    EXPECT_STREQ(back->m_strFile.c_str(), "img/p200.png");
    EXPECT_FLOAT_EQ(back->ConstantScale, 1.5f);
    EXPECT_TRUE(back->MirrorX);
    EXPECT_FALSE(back->MirrorY);
    EXPECT_TRUE(back->IgnoreShow);
    EXPECT_FLOAT_EQ(back->Size.width, 7);
}

// StartX, StartY, Width and Height are fractions of the texture. On the 256 x 128 sheet the first
// file gives 0.5 * 256 = 128 for x and width and 0.5 * 128 = 64 for the height. These shapes have
// no Size of their own, so they take that of the rectangle.
TEST_F(ImageShapeTest, PicFilesShowTheirRectangleOfTheTexture) {
    writePng("img/sheet.png", 256, 128);
    writeText("img/part.pic",
              "<pic><!-- the first element counts -->"
              "<Rect StartX=\"0.5\" StartY=\"0\" Width=\"0.5\" Height=\"0.5\" File=\"img/sheet.png\"/>"
              "<Rect StartX=\"0\" StartY=\"0\" Width=\"1\" Height=\"1\" File=\"img/p200.png\"/></pic>");
    writeText("img/UPPER.PIC",
              "<pic><Rect StartX=\"0\" StartY=\"0.5\" Width=\"0.25\" Height=\"0.5\" "
              "File=\"img/sheet.png\"/></pic>");
    struct Case {
        const char* file;
        cocos2d::CCRect rect;
    };
    const Case cases[] = {
        {"img/part.pic", cocos2d::CCRect(128, 0, 128, 64)},
        {"img/UPPER.PIC", cocos2d::CCRect(0, 64, 64, 64)},  // the extension in any case
    };
    for (const Case& c : cases) {
        REF<ImageShape> shape = Owned();
        shape->set_SpriteFile(c.file);
        ASSERT_TRUE(deliver());
        cocos2d::CCSprite* sprite = shape->GetSprite();
        ASSERT_TRUE(hasPicture(sprite)) << c.file;
        EXPECT_TRUE(sprite->getTextureRect().equals(c.rect)) << c.file;
        EXPECT_FLOAT_EQ(shape->Size.width, c.rect.size.width);
        EXPECT_FLOAT_EQ(shape->Size.height, c.rect.size.height);
    }
}

// A file that parses but names no picture, files cut off in the middle and one that does not exist
// end alike: the sprite is made but stays bare, and nothing is queued.
TEST_F(ImageShapeTest, DescriptionsThatCannotBeReadStartNoLoad) {
    writeText("img/empty.pic", "<pic/>");
    writeText("img/bad.pic", "<pic><Rect");
    writeText("img/bad.tpxml", "<tpxml");
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    for (const char* file : {"img/empty.pic", "img/bad.pic", "img/bad.tpxml", "img/missing.tpxml"}) {
        REF<ImageShape> shape = Owned();
        shape->set_SpriteFile(file);
        EXPECT_EQ(cache->getAsyncPendingCount(), 0) << file;
        ASSERT_NE(shape->GetSprite(), nullptr);
        EXPECT_FALSE(hasPicture(shape->GetSprite()));
        EXPECT_EQ(shape->Duration, 0);
    }
    EXPECT_TRUE(shape_test_support::shapeLogHas("LoadXmlFromFile(img/bad.pic) failed"));
    EXPECT_TRUE(shape_test_support::shapeLogHas("LoadXmlFromFile(img/missing.tpxml) failed"));
}

// The File key is taken relative to the description's own folder: fx/glow.tpxml names glow.png and
// gets fx/glow.png. A Duration on RelativeParams wins, as the 600 of the timed file does over its
// frame's 100; without one the frames' Duraion values are added up, 100 + 150.
TEST_F(ImageShapeTest, TpxmlPicturesLoopTheirAnimation) {
    writePng("fx/glow.png", 64, 32);
    writeText("fx/glow.tpxml",
              "<tpxml File=\"glow.png\"><RelativeParams Box=\"32,0\" HeightLight=\"True\">"
              "<F Locate=\"0,0\" Size=\"0.5,1\" Duraion=\"100\"/><F Locate=\"0.5,0\" Size=\"0.5,1\" "
              "Duraion=\"150\"/>"
              "</RelativeParams></tpxml>");
    writeText("fx/timed.tpxml",
              "<tpxml File=\"glow.png\"><RelativeParams Box=\"64,0\" Duration=\"600\">"
              "<F Locate=\"0,0\" Size=\"0.5,1\" Duraion=\"100\"/></RelativeParams></tpxml>");
    writeText("fx/noframes.tpxml", "<tpxml File=\"glow.png\"><RelativeParams Duration=\"300\"/></tpxml>");

    REF<ImageShape> glow = Owned();
    glow->set_SpriteFile("fx/glow.tpxml");
    EXPECT_EQ(glow->Duration, 250);  // known before the texture: the frames' sum
    cocos2d::CCSprite* sprite = glow->GetSprite();
    ASSERT_TRUE(deliver());
    ASSERT_NE(glow->GetAction(), nullptr);
    EXPECT_EQ(sprite->numberOfRunningActions(), 1u);
    EXPECT_TRUE(hasPicture(sprite));
    EXPECT_FLOAT_EQ(glow->m_fActScale, 0.5f);  // Box.x over the texture width
    EXPECT_EQ(sprite->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(sprite->getBlendFunc().dst, static_cast<GLenum>(GL_ONE));
    // The first frame (32 x 32) at the animation's scale.
    EXPECT_FLOAT_EQ(glow->Size.width, 16);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f);
    // The frame is half of the 64 pixel wide texture, 32, and the scale of 0.5 makes it 16.
    EXPECT_FLOAT_EQ(glow->get_BoundBox().size.width, 16);
    // Still playing after more than one run.
    frame(0.3f);
    // Together 0.6 seconds, more than twice the 250 milliseconds of one run, so an action that did
    // not repeat would have ended.
    frame(0.3f);
    EXPECT_EQ(sprite->numberOfRunningActions(), 1u);

    REF<ImageShape> timed = Owned();
    timed->set_SpriteFile("fx/timed.tpxml");
    EXPECT_EQ(timed->Duration, 600);

    // An animation that cannot be built leaves the sprite bare.
    REF<ImageShape> bare = Owned();
    bare->set_SpriteFile("fx/noframes.tpxml");
    // The duration comes from the description, so it is known even though there are no frames to
    // play.
    EXPECT_EQ(bare->Duration, 300);
    ASSERT_TRUE(deliver());
    EXPECT_EQ(bare->GetAction(), nullptr);
    EXPECT_FALSE(hasPicture(bare->GetSprite()));
    EXPECT_FLOAT_EQ(bare->Size.width, 0);
    EXPECT_FLOAT_EQ(bare->Size.height, 0);
}

// Setting the name that is already set does nothing, so the Size of 10 from the XML stays. Reload
// makes a new sprite and loads again, and the size becomes the picture's 200.
TEST_F(ImageShapeTest, TheCurrentNameKeepsTheSpriteAndReloadRenewsIt) {
    REF<ImageShape> shape = Load("Flags=\"1\" m_strFile=\"img/p200.png\" Size=\"10,10\"");
    ASSERT_TRUE(deliver());
    cocos2d::CCSprite* first = shape->GetSprite();
    // Keeps the old sprite alive past Reload: its parent is asked for afterwards, and a freed
    // address could be reused for the new sprite and spoil the comparison.
    first->retain();
    shape->set_SpriteFile("img/p200.png");
    EXPECT_EQ(shape->GetSprite(), first);
    EXPECT_FLOAT_EQ(shape->Size.width, 10);

    shape->Reload();  // with a size reset
    EXPECT_NE(shape->GetSprite(), first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(shape->GetSprite()->getParent(), layer->GetNode());
    ASSERT_TRUE(deliver());
    EXPECT_FLOAT_EQ(shape->Size.width, 200);
    first->release();
}

TEST_F(ImageShapeTest, AnOlderLoadArrivingLateDoesNotReplaceThePicture) {
    writePng("img/a.png", 10, 10);
    writePng("img/b.png", 20, 20);
    // Puts b into the cache, so that its request overtakes the one for a, which still waits for
    // the loader.
    cocos2d::CCTextureCache::sharedTextureCache()->addImage("img/b.png");
    REF<ImageShape> shape = Owned();
    shape->set_SpriteFile("img/a.png");  // on the loader thread
    shape->set_SpriteFile("img/b.png");  // cached: handed over at once
    EXPECT_FLOAT_EQ(shape->GetSprite()->getContentSize().width, 20);
    ASSERT_TRUE(deliver());
    // By now a has arrived too, and its result must be dropped because b was asked for later. The
    // widths 10 and 20 tell the two apart.
    EXPECT_FLOAT_EQ(shape->GetSprite()->getContentSize().width, 20);
    EXPECT_FLOAT_EQ(shape->Size.width, 20);
}

// Without a texture the content size is 0, and dividing Size by it would give no finite number, so
// the scale is ConstantScale alone. With the texture in, it is 100 / 200 * 3 = 1.5 and 50 / 200 *
// 3 = 0.75.
TEST_F(ImageShapeTest, AnUntexturedSpriteKeepsAFiniteScale) {
    REF<ImageShape> shape = Load("Flags=\"1\" m_strFile=\"img/p200.png\" Size=\"100,50\"");
    shape->set_ConstantScale(3);
    EXPECT_FLOAT_EQ(shape->GetSprite()->getScaleX(), 3);
    EXPECT_FLOAT_EQ(shape->GetSprite()->getScaleY(), 3);
    ASSERT_TRUE(deliver());
    EXPECT_FLOAT_EQ(shape->GetSprite()->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(shape->GetSprite()->getScaleY(), 0.75f);
}

// A clone gets a sprite of its own but shares the texture. It carries over owner, Size and mirror
// flag, hence the scale of 100 / 200 with the sign turned, and it goes to the end of the owner's
// list.
TEST_F(ImageShapeTest, ClonesJoinTheOwnerLayerWithTheSamePicture) {
    REF<ImageShape> shape = Load(
        "Flags=\"1\" Name=\"n\" Location=\"3,4\" ZBias=\"2\" m_strFile=\"img/p200.png\" "
        "Size=\"100,50\" MirrorX=\"True\"");
    ASSERT_TRUE(deliver());
    REF<Shape> made = shape->Clone();
    ASSERT_NE(made.get(), nullptr);
    ASSERT_EQ(layer->m_vShapes.size(), 2u);
    EXPECT_EQ(layer->m_vShapes.back().get(), made.get());
    ImageShape* clone = static_cast<ImageShape*>(made.get());
    EXPECT_EQ(clone->m_pOwner, layer.get());
    EXPECT_STREQ(clone->Name.c_str(), "n");
    EXPECT_EQ(clone->ZBias, 2);
    EXPECT_TRUE(clone->MirrorX);
    ASSERT_NE(clone->GetSprite(), shape->GetSprite());
    EXPECT_EQ(clone->GetSprite()->getParent(), layer->GetNode());
    ASSERT_TRUE(deliver());
    EXPECT_EQ(clone->GetSprite()->getTexture(), shape->GetSprite()->getTexture());
    EXPECT_FLOAT_EQ(clone->Size.width, 100);  // no size reset
    EXPECT_FLOAT_EQ(clone->GetSprite()->getScaleX(), -0.5f);

    // A shape without an owner gives a clone whose sprite has no parent, and the layer's list
    // stays at two entries.
    ImageShape* loose = new ImageShape();
    loose->set_SpriteFile("img/p200.png");
    REF<Shape> looseClone = loose->Clone();
    EXPECT_EQ(static_cast<ImageShape*>(looseClone.get())->GetSprite()->getParent(), nullptr);
    EXPECT_EQ(layer->m_vShapes.size(), 2u);
    loose->Release();
}

// onExit takes the sprite out of the layer's node, while the shape keeps its owner and file name;
// onEnter builds a new sprite from these. The child count shows that the old sprite is really gone
// and that a second onEnter adds none.
TEST_F(ImageShapeTest, LeavingTheSceneDropsTheSpriteAndEnteringRebuildsIt) {
    REF<ImageShape> shape = Load("Flags=\"1\" m_strFile=\"img/p200.png\"");
    ASSERT_TRUE(deliver());
    const unsigned children = layer->GetNode()->getChildrenCount();
    shape->onExit();
    EXPECT_EQ(shape->GetSprite(), nullptr);
    EXPECT_EQ(layer->GetNode()->getChildrenCount(), children - 1);
    shape->onEnter();
    ASSERT_NE(shape->GetSprite(), nullptr);
    ASSERT_TRUE(deliver());
    EXPECT_TRUE(hasPicture(shape->GetSprite()));
    shape->onEnter();  // a sprite is there: nothing to do
    EXPECT_EQ(layer->GetNode()->getChildrenCount(), children);

    // Detach goes further than onExit and clears the owner as well. The test's own reference keeps
    // the shape alive for the checks.
    shape->Detach();
    EXPECT_EQ(shape->GetSprite(), nullptr);
    EXPECT_EQ(shape->m_pOwner, nullptr);
    EXPECT_EQ(layer->GetNode()->getChildrenCount(), children - 1);
}

// The 40 x 20 picture is centred on (100, 100) and covers x 80 to 120 and y 90 to 110, its left
// half opaque. A hit is 2 on an opaque pixel, 1 on a transparent one inside the box and 0 outside:
// (130, 100) misses in x, (85, 115) in y.
TEST_F(ImageShapeTest, HitsTellOpaquePixelsFromTransparentOnes) {
    bundle.write("img/half.png", shape_test_support::halfOpaquePng(40, 20));
    REF<ImageShape> shape =
        Load("Flags=\"1\" Location=\"100,100\" AnchorPoint=\"0.5,0.5\" m_strFile=\"img/half.png\"");
    ASSERT_TRUE(deliver());
    struct Case {
        float x, y;
        int hit;
    };
    const Case cases[] = {{90, 100, 2}, {110, 100, 1}, {130, 100, 0}, {85, 115, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(shape->HitTest(cocos2d::CCPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

// The changes are made before the texture is in and must survive its arrival. At y = 300 the depth
// is 1048576 - 300 = 1048276, and a bias of 10 raises it to 1048286.
TEST_F(ImageShapeTest, MovesAndBiasResortTheSprite) {
    REF<ImageShape> shape = Load("Flags=\"1\" m_strFile=\"img/p200.png\"");
    shape->set_Location(cocos2d::CCPoint(5, 300), 0);
    EXPECT_EQ(depthOf(shape->GetSprite()), 0x100000 - 300);
    EXPECT_FLOAT_EQ(shape->GetSprite()->getPosition().x, 5);
    shape->set_ZBias(10);
    EXPECT_EQ(depthOf(shape->GetSprite()), 10 + 0x100000 - 300);
    shape->set_Visible(0);
    EXPECT_FALSE(shape->GetSprite()->isVisible());
    ASSERT_TRUE(deliver());
    EXPECT_FALSE(shape->GetSprite()->isVisible());  // the load keeps the flag
    EXPECT_FLOAT_EQ(shape->GetSprite()->getPosition().y, 300);
}

// A change of owner moves the list entry and the sprite together: the old layer's list ends empty,
// and the sprite hangs under the new layer's node before the texture is back.
TEST_F(ImageShapeTest, AnotherOwnerTakesTheShapeAndItsPicture) {
    REF<Tessarine::Layer> other = newLayer();
    other->Scale = 2;
    REF<ImageShape> shape = Load("Flags=\"1\" m_strFile=\"img/p200.png\" Size=\"100,100\"");
    ASSERT_TRUE(deliver());
    shape->SetOwner(other);
    EXPECT_EQ(shape->m_pOwner, other.get());
    EXPECT_TRUE(layer->m_vShapes.empty());
    ASSERT_EQ(other->m_vShapes.size(), 1u);
    EXPECT_EQ(other->m_vShapes[0].get(), shape.get());
    EXPECT_EQ(shape->GetSprite()->getParent(), other->GetNode());
    ASSERT_TRUE(deliver());
    // Loaded again with a size reset, at the new layer's scale.
    EXPECT_FLOAT_EQ(shape->Size.width, 200);
    // The size is the picture's own again, so 200 / 200 * 2 = 2; with the old Size of 100 it would
    // be 1.
    EXPECT_FLOAT_EQ(shape->GetSprite()->getScaleX(), 2);

    // A null owner is ignored, so this call does not take a shape out of its layer; Detach does
    // that.
    shape->SetOwner(nullptr);  // no destination: nothing moves
    EXPECT_EQ(shape->m_pOwner, other.get());
}

}  // namespace imageshape_test
