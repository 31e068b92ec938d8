#pragma once
// Shared by the scene, layer and scene-host tests: the fixture folder as
// bundle with the figure texture already cached (so figures get their
// texture as soon as they ask, with no frames to wait for), a 1280 x 720 host
// node, the engine log captured, and figures owned by units of a given kind.
//
// The figure (scene/town/figure.xml, idle only) is 32 x 32 points standing on
// its feet: its box spans x - 16 .. x + 16 and y .. y + 32 around its
// location; the left half is opaque, the right half transparent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCTextureCache.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Shape.h"
#include "tables/TableTestSupport.h"
#include "unit/QMUnit.h"

namespace scene_test_support {

const char* const kFigureFile = "scene/town/figure.xml";
const char* const kFigureTexture = "scene/town/figure.png";

// Points of a figure standing at p: on its opaque half, on its transparent half.
inline cocos2d::CCPoint OpaquePoint(const cocos2d::CCPoint& p) {
    return cocos2d::CCPoint(p.x - 8, p.y + 16);
}
inline cocos2d::CCPoint ClearPoint(const cocos2d::CCPoint& p) {
    return cocos2d::CCPoint(p.x + 8, p.y + 16);
}

// A unit that counts how often the scene selects it.
class SelectRecorder : public Tessarine::QMUnit {
public:
    void OnSelect(const stl::shared_ptr<Tessarine::QMUnit>& self) override {
        ++selected;
        selectedWith = self.get();
    }
    int selected = 0;
    Tessarine::QMUnit* selectedWith = nullptr;
};

inline bool ParseText(kdx_singlebyte::XmlParse& doc, const std::string& text) {
    return doc.Parse(text.c_str(), static_cast<unsigned long>(text.size())) != nullptr;
}

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        ASSERT_NE(cocos2d::CCTextureCache::sharedTextureCache()->addImage(kFigureTexture), nullptr);
        host = cocos2d::CCNode::create();
        host->retain();
        host->setContentSize(cocos2d::CCSize(1280, 720));
        table_test_support::StartLogCapture();
    }
    void TearDown() override {
        table_test_support::StopLogCapture();
        units.clear();
        if (host) host->release();
        host = nullptr;
    }

    // A figure on layer, standing at p, listed in the layer, owned by a new
    // unit of kind (none for kind -1).
    REF<Tessarine::ActionShape> AddFigure(Tessarine::Layer* layer, const cocos2d::CCPoint& p, int kind) {
        REF<Tessarine::Shape> made = Tessarine::Shape::makeShapeFromClassID(layer, Tessarine::kActionShapeClassID);
        REF<Tessarine::ActionShape> figure(dynamic_cast<Tessarine::ActionShape*>(made.get()));
        EXPECT_TRUE(figure);
        if (!figure) return figure;
        figure->set_SpriteFile(kdx_singlebyte::XString(kFigureFile), true);
        figure->set_Location(p, 0);
        layer->m_vShapes.push_back(made);
        if (kind >= 0) {
            stl::shared_ptr<SelectRecorder> unit = stl::shared_ptr<SelectRecorder>::make();
            unit->kind = static_cast<Tessarine::QMUnitClassify>(kind);
            unit->SetActionShape(figure.get());
            figure->SetUnit(stl::shared_ptr<Tessarine::QMUnit>(unit));
            units.push_back(unit);
        }
        return figure;
    }

    SelectRecorder* UnitOf(const REF<Tessarine::ActionShape>& figure) {
        stl::shared_ptr<Tessarine::QMUnit> unit = figure->GetUnit().lock();
        return static_cast<SelectRecorder*>(unit.get());
    }

    cocos2d::CCNode* host = nullptr;
    std::vector<stl::shared_ptr<SelectRecorder>> units;
};

}  // namespace scene_test_support
