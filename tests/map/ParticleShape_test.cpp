/*
 * Exercises particle shapes against a real layer, texture cache and files written by the fixture.
 * Most tests follow one path: write a plist and its picture, load a shape that names the plist,
 * call deliver() to complete the pending texture load, then inspect the particle system built from
 * it. Before that delivery a queued shape has no system, so the order load, deliver, inspect
 * matters. Shapes made without a layer cover the immediate build and the ownership of a system
 * that has no parent.
 */
#include "map/ParticleShape.h"

#include <gtest/gtest.h>

#include <string>

#include "base/VBase64Coder.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/ImageTestSupport.h"
#include "map/Layer.h"
#include "map/Shape.h"
#include "map/ShapeTestSupport.h"

using kdx_singlebyte::XString;
using Tessarine::ParticleShape;
using Tessarine::Shape;

namespace particleshape_test {

using shape_test_support::parseXml;
using shape_test_support::ShapeFixture;

// A particle plist: one emitter of the given start size and duration, its
// texture named by the given element (a "<string>" normally), if any.
std::string Plist(float startSize, float duration, const std::string& textureValue,
                  const std::string& extra = "") {
    // The values are pasted into the XML as they are, so extra and textureValue must already be
    // well-formed markup. std::to_string writes floats with six decimals, for example 2.5 as
    // 2.500000.
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>maxParticles</key><integer>4</integer>"
        "<key>particleLifespan</key><real>1</real>"
        "<key>emitterType</key><integer>0</integer>"
        "<key>duration</key><real>" +
        std::to_string(duration) + "</real><key>startParticleSize</key><real>" + std::to_string(startSize) +
        "</real>" + extra;
    // An empty textureValue leaves out the key as well as the value, which gives a plist that
    // names no texture at all.
    if (!textureValue.empty()) s += "<key>textureFileName</key>" + textureValue;
    return s + "</dict></plist>\n";
}

// Gives every test an 8 by 8 picture and a plist beside it with start size 16 and duration 2.5, so
// a test can load fx/spark.plist without writing files of its own.
class ParticleShapeTest : public ShapeFixture {
protected:
    void SetUp() override {
        ShapeFixture::SetUp();
        writePng("fx/spark.png", 8, 8);
        writeText("fx/spark.plist", Plist(16, 2.5f, "<string>spark.png</string>"));
    }

    // Builds the shape the way a layer's XML would: made from its class ID, filled from the
    // attributes, then added to the layer's list. It returns with the texture load still pending,
    // so callers must run deliver() before they use the system.
    REF<ParticleShape> Load(const std::string& attributes) {
        REF<Shape> made = Shape::makeShapeFromClassID(layer, Tessarine::kParticleShapeClassID);
        REF<ParticleShape> shape(static_cast<ParticleShape*>(made.get()));
        REF<kdx_singlebyte::XmlParse> doc = parseXml("<Shape " + attributes + "/>");
        // The flag true reads attributes into the shape and false writes them out. EXPECT is used
        // because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(shape->SerializeXml(*doc, true));
        layer->m_vShapes.push_back(made);
        return shape;
    }
};

TEST_F(ParticleShapeTest, TheSystemIsBuiltOnceItsTextureIsCached) {
    REF<ParticleShape> shape = Load(
        "Flags=\"1\" Name=\"smoke\" Location=\"50,60\" ZBias=\"3\" AnchorPoint=\"0.5,0\" Scale=\"1\" "
        "m_strFile=\"fx/spark.plist\"");
    // Reading the XML only queues the texture. Until it arrives there is no system, and the
    // duration reads -1.
    EXPECT_EQ(shape->GetParticle(), nullptr);
    EXPECT_FLOAT_EQ(shape->get_Duration(), -1);
    EXPECT_EQ(cocos2d::CCTextureCache::sharedTextureCache()->getAsyncPendingCount(), 1);
    ASSERT_TRUE(deliver());
    // The cache key is the plist's folder joined with the name inside it: spark.png from
    // fx/spark.plist becomes fx/spark.png.
    EXPECT_NE(cocos2d::CCTextureCache::sharedTextureCache()->textureForKey("fx/spark.png"), nullptr);

    cocos2d::CCParticleSystemQuad* system = shape->GetParticle();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getParent(), layer->GetNode());
    // Depth is ZBias plus 0x100000 minus y, so a shape lower on the layer gets a greater depth.
    // Here that is 3 + 1048576 - 60 = 1048519.
    EXPECT_EQ(depthOf(system), 3 + 0x100000 - 60);
    EXPECT_FLOAT_EQ(system->getPosition().x, 50);
    EXPECT_FLOAT_EQ(system->getAnchorPoint().y, 0);
    EXPECT_TRUE(system->isVisible());
    EXPECT_FLOAT_EQ(system->getScale(), 1);
    EXPECT_FLOAT_EQ(shape->get_Duration(), 2.5f);
    EXPECT_TRUE(shape->BoundBox.equals(cocos2d::CCRect(-16, 0, 32, 32)));  // at least 32 points

    // Moving the shape and changing its bias must both reach the existing system at once. The
    // depth goes to 1048379 at y 200, then to 1048373 with bias -3.
    shape->set_Location(cocos2d::CCPoint(7, 200), 0);
    EXPECT_EQ(depthOf(system), 3 + 0x100000 - 200);
    shape->set_ZBias(-3);
    EXPECT_EQ(depthOf(system), -3 + 0x100000 - 200);
    shape->set_Visible(0);
    EXPECT_FALSE(system->isVisible());

    REF<kdx_singlebyte::XmlParse> out = parseXml("<Shape/>");
    EXPECT_TRUE(shape->SerializeXml(*out, false));
    EXPECT_STREQ(out->FindAttribValue("m_strFile").c_str(), "fx/spark.plist");
    EXPECT_STREQ(out->FindAttribValue("Name").c_str(), "smoke");
    // A zero value is left out of the XML rather than written as 0. Hiding the shape cleared the
    // flag that was loaded as 1.
    EXPECT_EQ(out->FindAttrib("Flags"), nullptr);  // 0 now
}

TEST_F(ParticleShapeTest, TheHitBoxFollowsStartSizeAndScale) {
    struct Case {
        float startSize;
        const char* scale;
        float layerScale;
        const char* anchor;
        cocos2d::CCRect box;
        float systemScale;
    };
    // The box side is the start size, raised to at least 32, times the shape's scale times the
    // layer's scale; the anchor then shifts the origin. The first row gives max(20, 32) * 2 * 1 =
    // 64 with origin -0.5 * 64 = -32. The last gives 100 * 0.5 * 3 = 150 with origin -150, -75.
    // The system's own scale is the product of the two scales, without the start size.
    const Case cases[] = {
        {20, "2", 1, "0.5,0.5", cocos2d::CCRect(-32, -32, 64, 64), 2},
        {80, "1", 1, "0.5,0.5", cocos2d::CCRect(-40, -40, 80, 80), 1},
        {20, "1", 2, "0,0", cocos2d::CCRect(0, 0, 64, 64), 2},
        {100, "0.5", 3, "1,0.5", cocos2d::CCRect(-150, -75, 150, 150), 1.5f},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = "fx/p" + std::to_string(n++) + ".plist";
        writeText(file, Plist(c.startSize, -1, "<string>spark.png</string>"));
        REF<ParticleShape> shape = Load(std::string("Flags=\"1\" Scale=\"") + c.scale + "\" AnchorPoint=\"" +
                                        c.anchor + "\" m_strFile=\"" + file + "\"");
        ASSERT_TRUE(deliver());
        ASSERT_NE(shape->GetParticle(), nullptr) << file;
        // The layer scale is passed in directly, so the layer's own Scale field plays no part in
        // these rows.
        shape->UpdateScale(c.layerScale);
        EXPECT_TRUE(shape->BoundBox.equals(c.box))
            << file << ": " << shape->BoundBox.origin.x << "," << shape->BoundBox.origin.y << " "
            << shape->BoundBox.size.width;
        EXPECT_FLOAT_EQ(shape->GetParticle()->getScale(), c.systemScale);
        // A shape without a system also reports -1, so this check means something only because the
        // system was found non-null above.
        EXPECT_FLOAT_EQ(shape->get_Duration(), -1);  // endless
    }

    // set_Scale applies the owner's scale.
    layer->Scale = 2;
    REF<ParticleShape> shape = Load("Flags=\"1\" Scale=\"1\" m_strFile=\"fx/spark.plist\"");
    ASSERT_TRUE(deliver());
    EXPECT_FLOAT_EQ(shape->GetParticle()->getScale(), 1);  // built at the shape's own scale
    // The shape keeps its own 1.5 while the system shows 1.5 * 2 = 3. The two values must not be
    // mixed up when the scale is read back.
    shape->set_Scale(1.5f);
    EXPECT_FLOAT_EQ(shape->get_Scale(), 1.5f);
    EXPECT_FLOAT_EQ(shape->GetParticle()->getScale(), 3);
}

TEST_F(ParticleShapeTest, AnElementWithoutScaleBuildsItsSystemAtZero) {
    // With no Scale attribute the shape reads 0, not 1. The 32 point minimum is applied before
    // scaling, so it doesn't rescue the box: 32 * 0 is 0.
    REF<ParticleShape> shape = Load("Flags=\"1\" m_strFile=\"fx/spark.plist\"");
    EXPECT_FLOAT_EQ(shape->Scale, 0);
    ASSERT_TRUE(deliver());
    ASSERT_NE(shape->GetParticle(), nullptr);
    EXPECT_FLOAT_EQ(shape->GetParticle()->getScale(), 0);
    EXPECT_FLOAT_EQ(shape->BoundBox.size.width, 0);
}

TEST_F(ParticleShapeTest, TheTexturePathComesFromThePlist) {
    // An empty path stands for a plist with no usable texture name, whether it is absent,
    // malformed or refused.
    struct Case {
        const char* file;
        std::string text;
        const char* path;
    };
    // The name is resolved against the plist's folder and the result is lower-cased, so
    // Img/Spark.PNG in FX/Sub/B.plist gives fx/sub/img/spark.png. A leading ./ is dropped. Parent
    // steps, with either kind of slash, and absolute paths give an empty result.
    const Case cases[] = {
        {"fx/a.plist", Plist(1, 1, "<string>spark.png</string>"), "fx/spark.png"},
        {"FX/Sub/B.plist", Plist(1, 1, "<string>Img/Spark.PNG</string>"), "fx/sub/img/spark.png"},
        {"top.plist", Plist(1, 1, "<string>./t.png</string>"), "t.png"},
        {"fx/c.plist", Plist(1, 1, "<integer>3</integer>"), ""},  // not a string: the search stops
        {"fx/d.plist", Plist(1, 1, ""), ""},
        {"fx/e.plist", Plist(1, 1, "<string>../../etc/x.png</string>"), ""},  // leaves its folder
        {"fx/f.plist", Plist(1, 1, "<string>/etc/x.png</string>"), ""},
        {"fx/g.plist", Plist(1, 1, "<string>..\\x.png</string>"), ""},
        {"fx/h.plist", "<plist><array/></plist>", ""},
        {"fx/i.plist", "<plist><dict><key>textureFileName", ""},
    };
    for (const Case& c : cases) writeText(c.file, c.text);
    // An XML comment ahead of the key must be passed over without ending the search.
    writeText("fx/k.plist",
              "<plist><dict><!-- a note --><key>textureFileName</key><string>k.png</string></dict></plist>");
    for (const Case& c : cases) EXPECT_STREQ(ParticleShape::GetTexturePath(c.file).c_str(), c.path) << c.file;
    EXPECT_STREQ(ParticleShape::GetTexturePath("fx/k.plist").c_str(), "fx/k.png");
    EXPECT_STREQ(ParticleShape::GetTexturePath("fx/missing.plist").c_str(), "");
    EXPECT_STREQ(ParticleShape::GetTexturePath("").c_str(), "");
    EXPECT_TRUE(
        shape_test_support::shapeLogHas("the texture ../../etc/x.png of fx/e.plist leaves its folder"));
}

TEST_F(ParticleShapeTest, OversizedTexturesAreEvictedAndNotShown) {
    // The two widths sit on either side of the limit: 2048 is still shown, 2049 is not.
    writePng("fx/big.png", 2049, 4);
    writePng("fx/edge.png", 2048, 4);
    writeText("fx/big.plist", Plist(16, -1, "<string>big.png</string>"));
    writeText("fx/edge.plist", Plist(16, -1, "<string>edge.png</string>"));
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();

    REF<ParticleShape> big = Load("Flags=\"1\" Scale=\"1\" m_strFile=\"fx/big.plist\"");
    REF<ParticleShape> edge = Load("Flags=\"1\" Scale=\"1\" m_strFile=\"fx/edge.plist\"");
    // One delivery completes both queued loads, so a rejected texture doesn't hold up the accepted
    // one.
    ASSERT_TRUE(deliver());
    EXPECT_EQ(big->GetParticle(), nullptr);
    EXPECT_EQ(cache->textureForKey("fx/big.png"), nullptr);
    EXPECT_NE(edge->GetParticle(), nullptr);
    EXPECT_NE(cache->textureForKey("fx/edge.png"), nullptr);

    // Built at once, the texture is evicted as well.
    REF<ParticleShape> now;
    now.CreateInstance();
    now->set_ParticleSysFile("fx/big.plist", false);
    EXPECT_EQ(now->GetParticle(), nullptr);
    EXPECT_EQ(cache->textureForKey("fx/big.png"), nullptr);
}

// A system no layer took is held by the scheduler it joined when it was
// made; letting go of it must take it out of there, or it stays and runs on.
TEST_F(ParticleShapeTest, ASystemNoLayerTookGoesWithTheShapeThatLetsGoOfIt) {
    enum How { kDetach, kOtherFile, kNoFile, kShapeGoes };
    // Runs four ways of giving up the system, with a fresh shape for each: detaching, naming a
    // missing file, naming no file, and dropping the last reference to the shape.
    for (How how : {kDetach, kOtherFile, kNoFile, kShapeGoes}) {
        REF<ParticleShape> shape;
        shape.CreateInstance();
        shape->set_ParticleSysFile("fx/spark.plist", false);
        cocos2d::CCParticleSystemQuad* system = shape->GetParticle();
        ASSERT_NE(system, nullptr);
        ASSERT_EQ(system->getParent(), nullptr);
        // This extra reference keeps the pointer valid after the shape lets go, so the count can
        // be read. A result of 1 then means that the test is the last holder; a scheduler still
        // holding the system would make it 2.
        system->retain();
        frame(0.0f);
        switch (how) {
            case kDetach: shape->Detach(); break;
            case kOtherFile: shape->set_ParticleSysFile("fx/missing.plist", false); break;
            case kNoFile: shape->set_ParticleSysFile("", false); break;
            case kShapeGoes: shape = nullptr; break;
        }
        frame(0.0f);
        EXPECT_EQ(system->retainCount(), 1u) << "case " << how;
        system->release();
    }
}

TEST_F(ParticleShapeTest, SettingAFileAtOnceOrAgain) {
    REF<ParticleShape> shape;
    shape.CreateInstance();
    EXPECT_STREQ(shape->set_ParticleSysFile("fx/spark.plist", false).c_str(), "fx/spark.plist");
    cocos2d::CCParticleSystemQuad* system = shape->GetParticle();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getParent(), nullptr);  // no owner, no layer
    EXPECT_FLOAT_EQ(system->getScale(), 1);
    // Setting the path it already has keeps the same system instead of building another, hence the
    // pointer comparison.
    shape->set_ParticleSysFile("fx/spark.plist", false);
    EXPECT_EQ(shape->GetParticle(), system);

    // A plist the engine cannot read leaves no system.
    writeText("fx/bad.plist", "<plist><dict>");
    shape->set_ParticleSysFile("fx/bad.plist", true);
    ASSERT_TRUE(deliver());
    EXPECT_EQ(shape->GetParticle(), nullptr);

    // A texture kept inside the plist: the load of no path reports back and
    // the system is built from the plist's own picture.
    const image_test_support::Bytes png = image_test_support::solidPng(4, 2, 1, 2, 3);
    VBase64Coder coder;
    coder.Encode(png.data(), png.size());
    // The string is built from the encoder's text and its explicit length, so it doesn't depend on
    // a terminator.
    const std::string data(coder.GetEncodedText(), coder.GetEncodedLength());
    writeText("fx/embedded.plist",
              Plist(16, 1, "", "<key>textureImageData</key><string>" + data + "</string>"));
    shape->set_ParticleSysFile("fx/embedded.plist", true);
    ASSERT_TRUE(deliver());
    ASSERT_NE(shape->GetParticle(), nullptr);
    // Width 4 matches the embedded picture, while spark.png is 8 wide, so this tells the two
    // sources apart.
    EXPECT_FLOAT_EQ(shape->GetParticle()->getTexture()->getContentSize().width, 4);
}

TEST_F(ParticleShapeTest, ClonesJoinTheOwnerAndHitTheirBox) {
    REF<ParticleShape> shape = Load(
        "Flags=\"1\" Location=\"100,100\" AnchorPoint=\"0.5,0.5\" Scale=\"1\" m_strFile=\"fx/spark.plist\"");
    ASSERT_TRUE(deliver());
    REF<Shape> made = shape->Clone();
    // Clone adds the copy to the owner's list itself. Pushing it again, as Load does for a new
    // shape, would list it twice.
    ASSERT_EQ(layer->m_vShapes.size(), 2u);
    EXPECT_EQ(layer->m_vShapes.back().get(), made.get());
    ParticleShape* clone = static_cast<ParticleShape*>(made.get());
    EXPECT_FLOAT_EQ(clone->Scale, 1);
    EXPECT_FLOAT_EQ(clone->Location.x, 100);
    // The clone queues a load of its own and ends up with a separate system, even though the
    // texture is the same.
    ASSERT_TRUE(deliver());
    ASSERT_NE(clone->GetParticle(), nullptr);
    EXPECT_NE(clone->GetParticle(), shape->GetParticle());
    EXPECT_EQ(clone->GetParticle()->getParent(), layer->GetNode());

    struct Case {
        float x, y;
        int hit;
    };
    // The box is 32 wide and centred on 100,100, so it spans 84 to 116 on both axes. 85 and 115
    // fall inside and return 2; 83 and 117 fall outside and return 0.
    const Case cases[] = {{100, 100, 2}, {85, 85, 2}, {115, 115, 2}, {83, 100, 0}, {100, 117, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(clone->HitTest(cocos2d::CCPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST_F(ParticleShapeTest, LeavingTheSceneDropsTheSystemAndEnteringRebuildsIt) {
    REF<ParticleShape> shape = Load("Flags=\"1\" Scale=\"1\" m_strFile=\"fx/spark.plist\"");
    ASSERT_TRUE(deliver());
    // Leaving drops the system but keeps the file name, which is what onEnter loads from again.
    // That load is queued too, so it needs its own deliver().
    shape->onExit();
    EXPECT_EQ(shape->GetParticle(), nullptr);
    EXPECT_STREQ(shape->m_strFile.c_str(), "fx/spark.plist");
    shape->onEnter();
    ASSERT_TRUE(deliver());
    ASSERT_NE(shape->GetParticle(), nullptr);
    EXPECT_EQ(shape->GetParticle()->getParent(), layer->GetNode());

    // Unlike onExit, detaching also clears the owner. The layer node must end with no children,
    // which shows that neither the first system nor the rebuilt one was left behind.
    shape->Detach();
    EXPECT_EQ(shape->GetParticle(), nullptr);
    EXPECT_EQ(shape->m_pOwner, nullptr);
    EXPECT_EQ(layer->GetNode()->getChildrenCount(), 0u);
}

}  // namespace particleshape_test
