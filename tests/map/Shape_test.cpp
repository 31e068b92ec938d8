/*
 * Checks the base behaviour of map shapes: depth ordering, placement and hit testing, creation by
 * class id, and texture loading with its callback. ProbeShape is a minimal concrete Shape that
 * writes each load callback into a log owned by the test, so the log and the destroyed flag can
 * still be read after the probe is gone. A load is requested, deliver() hands the result over on
 * the main thread, and the callback logs it; a texture already cached skips the wait. The log and
 * the flag must outlive the probes that point at them.
 */
#include "map/Shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/Layer.h"
#include "map/ParticleShape.h"
#include "map/ShapeTestSupport.h"

using kdx_singlebyte::XString;
using Tessarine::Shape;

namespace shape_test {

using shape_test_support::ShapeFixture;

// What a load reported back.
struct Delivery {
    cocos2d::CCTexture2D* texture;
    std::string path;
    long tag;
    kdx_singlebyte::XmlNode* node;
};

// A shape of no kind: records its loads and its end.
class ProbeShape : public Shape {
public:
    ProbeShape(std::vector<Delivery>* log, bool* destroyed) : m_log(log), m_destroyed(destroyed) {}
    ~ProbeShape() override {
        // The flag is optional: tests that do not watch the probe's end pass null.
        if (m_destroyed) *m_destroyed = true;
    }
    unsigned long long get_ClassID() const override { return 1; }
    void set_ZBias(int zBias) override { ZBias = zBias; }
    REF<Shape> Clone() const override { return REF<Shape>(); }
    bool SerializeXml(kdx_singlebyte::XmlNode&, bool) override { return true; }
    void OnAsynchLoadFinished(cocos2d::CCTexture2D* texture, const XString& path, long tag,
                              kdx_singlebyte::XmlNode* node) override {
        m_log->push_back(Delivery{texture, path.c_str(), tag, node});
    }

private:
    std::vector<Delivery>* m_log;
    bool* m_destroyed;
};

// A probe whose only reference the holder keeps.
REF<ProbeShape> MakeProbe(std::vector<Delivery>* log, bool* destroyed) {
    REF<ProbeShape> probe(new ProbeShape(log, destroyed));
    // A new object starts with one reference and the holder adds a second, so the first is given
    // back here. Otherwise the probe would outlive its holders and the destroyed flag would stay
    // false.
    probe->Release();
    return probe;
}

TEST(ShapeDepthTest, ShapesAndShadowsSortByTheirFeet) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int zBias;
        float y;
        int shape;
        int shadow;
    };
    // The depth is 0x100000 for a shape or 0x200000 for a shadow, plus zBias, minus y. With zBias
    // 5 and y 100.7, y is cut to 100 first, which gives 0x100000 - 95; cutting the whole sum would
    // give one less. A NaN y counts as 0.
    const Case cases[] = {
        {0, 0.0f, 0x100000, 0x200000},
        {5, 100.7f, 0x100000 + 5 - 100, 0x200000 + 5 - 100},  // y truncates
        {0, -20.5f, 0x100000 + 20, 0x200000 + 20},
        {-3, 0x100000, -3, 0x100000 - 3},
        // Values from files that would overflow int stay at its ends.
        {INT_MAX, 0.0f, INT_MAX, INT_MAX},
        {INT_MIN, 1e10f, INT_MIN, INT_MIN},
        {0, -1e12f, INT_MAX, INT_MAX},
        {7, nan, 0x100000 + 7, 0x200000 + 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tessarine::ShapeDepth(c.zBias, c.y), c.shape) << c.zBias << " " << c.y;
        EXPECT_EQ(Tessarine::ShadowDepth(c.zBias, c.y), c.shadow) << c.zBias << " " << c.y;
    }
}

TEST(ShapeBaseTest, PlacementVisibilityAndBoxHit) {
    std::vector<Delivery> log;
    REF<ProbeShape> shape = MakeProbe(&log, nullptr);
    EXPECT_TRUE(shape->IsVisible());
    EXPECT_EQ(shape->Flags, Tessarine::kShapeVisible);
    EXPECT_EQ(shape->ZBias, 0);
    EXPECT_FLOAT_EQ(shape->m_fActScale, 1.0f);
    EXPECT_FLOAT_EQ(shape->get_LayerScale(), 1.0f);
    EXPECT_TRUE(shape->get_BoundBox().equals(cocos2d::CCRect(0, 0, 100, 100)));

    // A second flag is set so that the test can tell whether set_Visible touches its own bit
    // alone.
    shape->Flags |= Tessarine::kShapeNoShadow;
    shape->set_Visible(0);
    EXPECT_FALSE(shape->IsVisible());
    EXPECT_EQ(shape->Flags, Tessarine::kShapeNoShadow);  // other bits stay
    shape->set_Visible(5);
    EXPECT_TRUE(shape->IsVisible());

    shape->set_Location(cocos2d::CCPoint(10, 20), 99);  // the height offset is not the base's
    EXPECT_FLOAT_EQ(shape->Location.x, 10);
    EXPECT_FLOAT_EQ(shape->Location.y, 20);
    struct Case {
        float x, y;
        int hit;
    };
    // The 100 by 100 box starts at Location, so it spans x 10 to 110 and y 20 to 120: (109, 119)
    // is inside, (9, 20) lies one to the left and (60, 121) one above.
    const Case cases[] = {{10, 20, 1}, {109, 119, 1}, {9, 20, 0}, {60, 121, 0}, {50, 50, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(shape->HitTest(cocos2d::CCPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;

    REF<Tessarine::Layer> owner;
    owner.CreateInstance();
    owner->Scale = 2.5f;
    // Without an owner the layer scale was 1; with one it is the owner's Scale.
    shape->m_pOwner = owner;
    EXPECT_FLOAT_EQ(shape->get_LayerScale(), 2.5f);
    shape->Detach();
    EXPECT_EQ(shape->m_pOwner, nullptr);
}

class ShapeMakeTest : public ShapeFixture {};

TEST_F(ShapeMakeTest, ShapesAreMadeByClassIdForAnAttachedLayer) {
    struct Case {
        unsigned long long id;
        bool made;
    };
    // Ids must match exactly: zero, a known id plus one and all bits set give null.
    const Case cases[] = {
        {Tessarine::kImageShapeClassID, true},      {Tessarine::kParticleShapeClassID, true},
        {Tessarine::kActionShapeClassID, true},     {Tessarine::kPopulaceShapeClassID, true},
        {Tessarine::kMonsterShapeClassID, true},    {0, false},
        {Tessarine::kImageShapeClassID + 1, false}, {0xFFFFFFFFFFFFFFFFULL, false},
    };
    for (const Case& c : cases) {
        REF<Shape> shape = Shape::makeShapeFromClassID(layer, c.id);
        ASSERT_EQ(shape.get() != nullptr, c.made) << std::hex << c.id;
        if (!shape) continue;
        EXPECT_EQ(shape->get_ClassID(), c.id);
        EXPECT_EQ(shape->m_pOwner, layer.get());
        EXPECT_EQ(shape->GetRefCount(), 1);  // the caller's only
    }
    EXPECT_TRUE(layer->m_vShapes.empty());  // the caller lists them

    // A layer that was created but not attached gets no shape, whatever the id, and neither does a
    // null layer.
    REF<Tessarine::Layer> detached;
    detached.CreateInstance();
    EXPECT_EQ(Shape::makeShapeFromClassID(detached, Tessarine::kActionShapeClassID).get(), nullptr);
    EXPECT_EQ(Shape::makeShapeFromClassID(detached, Tessarine::kImageShapeClassID).get(), nullptr);
    EXPECT_EQ(Shape::makeShapeFromClassID(nullptr, Tessarine::kImageShapeClassID).get(), nullptr);
}

class ShapeLoadTest : public ShapeFixture {};

TEST_F(ShapeLoadTest, LoadsReportBackOnTheMainThreadAndKeepTheShapeAlive) {
    writePng("img/a.png", 4, 2);
    std::vector<Delivery> log;
    bool destroyed = false;
    REF<kdx_singlebyte::XmlParse> doc = shape_test_support::parseXml("<tpxml File=\"a.png\"/>");
    {
        // The inner scope drops the test's own reference while both loads are pending, so after it
        // the loads alone keep the probe alive.
        REF<ProbeShape> shape = MakeProbe(&log, &destroyed);
        shape->AsynchLoadTexture("img/a.png", 0x101, doc);
        shape->AsynchLoadTexture("img/missing.png", 7, nullptr);
    }
    // Nothing arrives before the main thread hands it over, and the pending
    // loads hold the shape.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(destroyed);
    // The pending load holds the node as well, so the caller may let go of the document before the
    // callback runs.
    EXPECT_GT(doc->GetRefCount(), 1);
    ASSERT_TRUE(deliver());

    // Both results come from one delivery, in the order of the requests, with path, tag and node
    // passed back unchanged.
    ASSERT_EQ(log.size(), 2u);
    ASSERT_NE(log[0].texture, nullptr);
    EXPECT_FLOAT_EQ(log[0].texture->getContentSize().width, 4);
    EXPECT_EQ(log[0].path, "img/a.png");
    EXPECT_EQ(log[0].tag, 0x101);
    EXPECT_EQ(log[0].node, doc.get());
    EXPECT_EQ(log[1].texture, nullptr);  // a failed load reports null
    EXPECT_EQ(log[1].path, "img/missing.png");
    EXPECT_EQ(log[1].tag, 7);
    EXPECT_EQ(log[1].node, nullptr);
    EXPECT_TRUE(destroyed);
    // Back to the test's own reference: the finished load has released the node.
    EXPECT_EQ(doc->GetRefCount(), 1);

    // A cached texture is handed over at once.
    log.clear();
    destroyed = false;
    REF<ProbeShape> shape = MakeProbe(&log, &destroyed);
    shape->AsynchLoadTexture("img/a.png", 3, nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].texture, nullptr);
    // No deliver() was needed, and a count of 1 shows that no pending load still holds the shape.
    EXPECT_EQ(shape->GetRefCount(), 1);
}

}  // namespace shape_test
