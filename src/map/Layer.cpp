/*
 * Keeps a layer's engine node, background, walk tile and shapes in step as it is attached, loaded,
 * entered and torn down. Attach makes the node; SerializeXml then reads the layer's own settings
 * and builds the navigation mesh from the walk tile, and SerializeXmlWithShape appends the shapes
 * and records NPC and monster placements. That order matters: the settings load empties the
 * placement lists, and without a node no background picture is created. m_vShapes holds the
 * counted references, while the placements only point at those shapes. Detach leaves the node and
 * the walk tile in place; the destructor releases them.
 */
#include "map/Layer.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleNpcAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/CCWalkTile.h"
#include "map/MonsterShape.h"
#include "map/NavigateMeth.h"
#include "map/PopulaceShape.h"
#include "map/Shape.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/PopulaceAttribute.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace layer_detail {

const int kWalkTileZOrder = 0x7FFFFFF;
// Side of a walk tile at Scale 1; a Scale of 0.5 gives tiles of 16.
const float kTileSide = 32.0f;

// The engine's points are plain values; a point handed out by pointer lives
// in one of these until the autorelease pool drains at the end of the frame.
class CCPointHolder : public cocos2d::CCObject {
public:
    explicit CCPointHolder(const cocos2d::CCPoint& p) : point(p) {}
    cocos2d::CCPoint point;
};

// The pointer leads into the holder, so a caller must neither delete nor release it, and has to
// copy the value to use it past the frame.
cocos2d::CCPoint* AutoreleasedPoint(const cocos2d::CCPoint& p) {
    CCPointHolder* holder = new CCPointHolder(p);
    holder->autorelease();
    return &holder->point;
}

// A counted hit ranks town NPCs above everyone else (players, the hero,
// buddies alike), so the tap reaches the NPC first.
int HitRank(const QMUnit& unit) {
    return unit.kind == QMUC_Populace ? 1 : 0;
}

}  // namespace layer_detail

// ---------------------------------------------------------------------------
// Layer::NpcData

Layer::NpcData::NpcData() : shape(nullptr), record(nullptr) {}

Layer::NpcData::NpcData(PopulaceShape* s, PopulaceAttribute* r, PopulaceFunctionEffector* e)
    : shape(s), record(r), effector(e) {}

Layer::NpcData::NpcData(const NpcData& other) : shape(other.shape), record(other.record), effector(other.effector) {}

Layer::NpcData& Layer::NpcData::operator=(const NpcData& other) {
    shape = other.shape;
    record = other.record;
    effector = other.effector;
    return *this;
}

Layer::NpcData::~NpcData() {}

// ---------------------------------------------------------------------------
// Layer

Layer::Layer()
    : Flags(0),
      Scale(1.0f),
      Distance(100.0f),
      ZOrder(0),
      m_pNode(nullptr),
      m_pBackground(nullptr),
      m_pWalkTile(nullptr) {}

// Shapes go first, while the node and walk tile still exist; the two release calls then give back
// the references taken in Attach and set_WalkTile.
Layer::~Layer() {
    Detach();
    if (m_pWalkTile) {
        m_pWalkTile->removeFromParentAndCleanup(true);
        m_pWalkTile->release();
        m_pWalkTile = nullptr;
    }
    if (m_pNode) {
        m_pNode->removeFromParentAndCleanup(true);
        m_pNode->release();
        m_pNode = nullptr;
    }
}

// Later calls ignore host and keep the first node, but put the walk tile back in after a Detach
// has removed it.
void Layer::Attach(cocos2d::CCNode* host) {
    if (!m_pNode) {
        if (!host) return;
        m_pNode = cocos2d::CCLayer::create();
        if (!m_pNode) return;
        m_pNode->retain();
        m_pNode->setVisible((Flags & 1) != 0);
        m_pNode->setPosition(cocos2d::CCPoint(0, 0));
        host->addChild(m_pNode, ZOrder);
    }
    if (m_pWalkTile && !m_pWalkTile->getParent()) m_pNode->addChild(m_pWalkTile, layer_detail::kWalkTileZOrder);
}

void Layer::Detach() {
    if (m_pNode) m_pNode->removeAllChildrenWithCleanup(true);
    // The sprite was held by the node alone, so the pointer is dead once the children are gone.
    // The walk tile survives through the layer's own reference.
    m_pBackground = nullptr;
    // A shape's Detach may reach back into the layer; work on a list of our own.
    std::vector<REF<Shape>> shapes;
    shapes.swap(m_vShapes);
    for (const REF<Shape>& shape : shapes)
        if (shape) shape->Detach();
    shapes.clear();
    m_vNpcs.clear();
    m_vMonsters.clear();
    if (m_pNavigate) {
        m_pNavigate->FinalCleanup();
        m_pNavigate.reset();
    }
}

// A null point stands for the layer's origin. Only the node's offset is applied, not Scale: with
// the node at (-50, 0), layer point (80, 20) becomes (30, 20).
cocos2d::CCPoint* Layer::LayerToWorld(const cocos2d::CCPoint* point) const {
    cocos2d::CCPoint p = point ? *point : cocos2d::CCPoint(0, 0);
    if (m_pNode) {
        const cocos2d::CCPoint& at = m_pNode->getPosition();
        p = cocos2d::CCPoint(p.x + at.x, p.y + at.y);
    }
    return layer_detail::AutoreleasedPoint(p);
}

// Undoes LayerToWorld as long as the node has not moved: with the node at (-50, 0), (30, 20) gives
// (80, 20) again.
cocos2d::CCPoint* Layer::WorldToLayer(const cocos2d::CCPoint* point) const {
    cocos2d::CCPoint p = point ? *point : cocos2d::CCPoint(0, 0);
    if (m_pNode) {
        const cocos2d::CCPoint& at = m_pNode->getPosition();
        p = cocos2d::CCPoint(p.x - at.x, p.y - at.y);
    }
    return layer_detail::AutoreleasedPoint(p);
}

// The results are fractions of a tile and are not clamped to the grid: with tiles of 16, x 40
// gives 2.5. Both outputs are zeroed first, so the early returns leave (0, 0).
void Layer::LayerToTile(const cocos2d::CCPoint* point, float& tx, float& ty) const {
    tx = 0;
    ty = 0;
    if (!m_pWalkTile || !point) return;
    const cocos2d::CCSize& tile = m_pWalkTile->getTileSize();
    // A layer of Scale 0 has tiles of no size; nothing maps onto them.
    if (!(tile.width > 0) || !(tile.height > 0)) return;
    tx = point->x / tile.width;
    ty = point->y / tile.height;
}

Shape* Layer::HitTest(const cocos2d::CCPoint* local, int& index) {
    if (!local) return nullptr;
    if (index < 0) index = 0;
    Shape* best = nullptr;
    int bestRank = 0;
    int bestDepth = 0;
    const size_t count = m_vShapes.size();
    for (size_t i = static_cast<size_t>(index); i < count; ++i) {
        Shape* shape = m_vShapes[i].get();
        if (!shape || !shape->IsVisible() || shape->HitTest(*local) != 2) {
            ++index;
            continue;
        }
        ActionShape* figure = dynamic_cast<ActionShape*>(shape);
        // A shape counts only with a living unit: other shapes, and figures whose unit has gone,
        // give a null pointer here and cannot be returned.
        stl::shared_ptr<QMUnit> unit = figure ? figure->GetUnit().lock() : stl::shared_ptr<QMUnit>();
        if (!unit) continue;
        ++index;
        const int rank = layer_detail::HitRank(*unit);
        const int depth = ShapeDepth(shape->ZBias, shape->Location.y);
        // Rank decides before depth: an NPC at depth 10 beats a player at depth 500. On a full tie
        // the strict comparison keeps the shape earlier in the list.
        if (!best || rank > bestRank || (rank == bestRank && depth > bestDepth)) {
            best = shape;
            bestRank = rank;
            bestDepth = depth;
        }
    }
    return best;
}

void Layer::set_Background(const kdx_singlebyte::XString& file) {
    Background = file;
    if (!m_pNode) return;
    if (m_pBackground) {
        m_pNode->removeChild(m_pBackground, true);
        m_pBackground = nullptr;
    }
    if (Background.IsEmpty()) return;
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::create(Background.c_str());
    if (!sprite) return;
    sprite->setAnchorPoint(cocos2d::CCPoint(0, 0));
    sprite->setPosition(cocos2d::CCPoint(0, 0));
    m_pNode->addChild(sprite, 0);
    m_pBackground = sprite;
    UpdateBackgroundScale();
}

void Layer::UpdateBackgroundScale() {
    if (m_pBackground) m_pBackground->setScale(Scale);
    if (m_pWalkTile)
        m_pWalkTile->setTileSize(cocos2d::CCSize(layer_detail::kTileSide * Scale, layer_detail::kTileSide * Scale),
                                 true);
}

// The mesh is not rebuilt here. NavigateMeth copies the blocked flags, and it is the load in
// SerializeXml that builds a new one, so the tile has to be set before loading.
void Layer::set_WalkTile(CCWalkTile* tile) {
    if (tile == m_pWalkTile) return;
    if (tile) tile->retain();
    CCWalkTile* old = m_pWalkTile;
    m_pWalkTile = tile;
    if (old) {
        // The old grid's picture must not stay behind in the layer.
        if (m_pNode && old->getParent() == m_pNode) m_pNode->removeChild(old, true);
        old->release();
    }
    if (!tile) return;
    tile->setTileSize(cocos2d::CCSize(layer_detail::kTileSide * Scale, layer_detail::kTileSide * Scale), true);
    tile->setPosition(cocos2d::CCPoint(0, 0));
    tile->setAnchorPoint(cocos2d::CCPoint(0, 0));
    if (m_pNode && !tile->getParent()) m_pNode->addChild(tile, layer_detail::kWalkTileZOrder);
    // The grid picture is a debugging aid.
    tile->setVisible(false);
}

void Layer::RemoveShape(Shape* shape) {
    if (!shape) return;
    std::vector<REF<Shape>>::iterator it =
        std::find_if(m_vShapes.begin(), m_vShapes.end(), [shape](const REF<Shape>& s) { return s.get() == shape; });
    if (it == m_vShapes.end()) return;
    // This reference holds the shape alive once the list's own is erased. Erasing before Detach
    // means a call back into the layer no longer finds the shape.
    REF<Shape> keep = *it;
    m_vShapes.erase(it);
    keep->Detach();
}

void Layer::ResetTiles(int width, int height) {
    if (!m_pWalkTile) return;
    // Negative sizes become 0; cast directly, -1 would turn into 4294967295.
    m_pWalkTile->setTiles(static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)), true,
                          true);
}

bool Layer::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    const signed char io = load ? 1 : 0;
    SerializeXmlAttCvtEx(io, node, "Flags", Flags);
    // On a save the result is ignored and Scale stays as it is. On a load its value must be
    // settled here, before the tiles and the background are sized below.
    if (!SerializeXmlAttCvtEx(io, node, "Scale", Scale) && load) Scale = 1.0f;
    SerializeXmlAttCvtEx(io, node, "Distance", Distance);
    SerializeXmlAttCvtEx(io, node, "Background", Background);

    if (!load) {
        if (m_pWalkTile) {
            kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("walktile"));
            if (child) m_pWalkTile->SerializeXml(*child, false);
        }
        return true;
    }

    // A layer element without a walktile child empties the grid, so cells from an earlier load do
    // not linger, and Build then yields an empty mesh.
    if (m_pWalkTile) {
        if (kdx_singlebyte::XmlNode* child = node.FindFirstNode("walktile"))
            m_pWalkTile->SerializeXml(*child, true);
        else
            m_pWalkTile->setTiles(0, 0, true, true);
        m_pWalkTile->setTileSize(cocos2d::CCSize(layer_detail::kTileSide * Scale, layer_detail::kTileSide * Scale),
                                 true);
        // A fresh object rather than a rebuild in place: whoever still holds the former mesh from
        // get_Navigate keeps it unchanged.
        m_pNavigate = stl::shared_ptr<NavigateMeth>::make();
        m_pNavigate->Build(*m_pWalkTile);
    }
    m_vNpcs.clear();
    m_vMonsters.clear();
    set_Background(Background);
    if (m_pNode) m_pNode->setVisible((Flags & 1) != 0);
    return true;
}

bool Layer::SerializeXmlWithShape(kdx_singlebyte::XmlNode& node, bool load) {
    if (!load) {
        for (const REF<Shape>& shape : m_vShapes) {
            if (!shape) continue;
            kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("Shape"));
            if (!child) continue;
            unsigned long long id = shape->get_ClassID();
            SerializeXmlAttCvtEx<unsigned long long>(0, *child, "ClassID", id);
            // A shape may refuse to be saved, as a monster marked ignored does; its element is
            // taken out again so no half-written entry remains.
            if (!shape->SerializeXml(*child, false)) node.DelNode(child);
        }
        return true;
    }

    long pos = 0;
    while (kdx_singlebyte::XmlNode* child = node.FindNextNode(pos, "Shape")) {
        unsigned long long id = 0;
        SerializeXmlAttCvtEx<unsigned long long>(1, *child, "ClassID", id);
        REF<Shape> shape = Shape::makeShapeFromClassID(this, id);
        if (!shape) continue;
        if (!shape->SerializeXml(*child, true)) {
            shape->Detach();
            continue;
        }
        if (PopulaceShape* npc = dynamic_cast<PopulaceShape*>(shape.get())) {
            PopulaceAttribute* record =
                AttributeContent::__LoadAttributeList__<PopulaceAttribute>("db/PopulaceAttribute.xml")
                    .FindAttributeByGuid(npc->Populace);
            // Without a table record the shape still joins the layer below, but no placement is
            // kept for it.
            if (record) {
                REF<PopulaceFunctionEffector> effector;
                if (kdx_singlebyte::XmlNode* element = child->FindFirstNode("Effector")) {
                    unsigned long long effectorId = 0;
                    SerializeXmlAttCvtEx<unsigned long long>(1, *element, "ID", effectorId);
                    effector = PopulaceFunctionEffector::CreateEffector(effectorId);
                    if (effector) {
                        effector->Index = 0;
                        effector->SerializeXml(*element, 1);
                    }
                }
                m_vNpcs.push_back(NpcData(npc, record, effector.get()));
            }
        } else if (MonsterShape* monster = dynamic_cast<MonsterShape*>(shape.get())) {
            BattleNpcAttribute* record =
                AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml")
                    .FindAttributeByGuid(monster->Monster);
            if (record) {
                MonsterData data;
                data.shape = monster;
                data.record = record;
                m_vMonsters.push_back(data);
            }
        }
        m_vShapes.push_back(shape);
    }
    return true;
}

void Layer::onEnter() {
    // A shape's onEnter may add clones to the list; walk by position.
    for (size_t i = 0; i < m_vShapes.size(); ++i) {
        // The counted copy keeps the shape valid if its callback moves or shrinks the list. The
        // size is read again each round, so clones appended meanwhile get their onEnter too.
        REF<Shape> shape = m_vShapes[i];
        if (shape) shape->onEnter();
    }
}

void Layer::onExit() {
    for (size_t i = m_vShapes.size(); i > 0; --i) {
        // The callback may have removed shapes: if five become two, positions 4 and 3 are skipped
        // and the walk goes on at 2.
        if (i > m_vShapes.size()) continue;
        REF<Shape> shape = m_vShapes[i - 1];
        if (shape) shape->onExit();
    }
}

}  // namespace Tessarine
