#pragma once
// One of a scene's eight parallax layers: a background picture, the shapes
// placed on it and, on the ground layer, the walk tile with the navigation
// mesh built from it. A layer's engine node is a CCLayer under the scene's
// host node.

#include <cstdint>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"

namespace cocos2d {
class CCLayer;
class CCNode;
class CCSprite;
}  // namespace cocos2d

namespace Tessarine {

class BattleNpcAttribute;
class CCWalkTile;
class MonsterShape;
class NavigateMeth;
class PopulaceAttribute;
class PopulaceFunctionEffector;
class PopulaceShape;
class Shape;

class Layer : public AuxIUnknown<Layer> {
public:
    // An NPC placement: the shape, its table record and its function (or null).
    struct NpcData {
        NpcData();
        NpcData(PopulaceShape* shape, PopulaceAttribute* record, PopulaceFunctionEffector* effector);
        NpcData(const NpcData& other);
        NpcData& operator=(const NpcData& other);
        ~NpcData();

        PopulaceShape* shape;
        PopulaceAttribute* record;
        // Special members live where the effector's type is complete.
        REF<PopulaceFunctionEffector> effector;
    };
    // A monster placement: the shape and its battle NPC record.
    struct MonsterData {
        MonsterShape* shape;
        BattleNpcAttribute* record;
    };

    Layer();
    ~Layer() override;

    // Creates the CCLayer under host (once) and puts the walk tile in it.
    void Attach(cocos2d::CCNode* host);
    // Removes every engine child, forgets the shapes and placements and drops
    // the navigation mesh; the CCLayer stays.
    void Detach();
    bool IsAttached() const { return m_pNode != nullptr; }
    cocos2d::CCLayer* GetNode() const { return m_pNode; }

    // Autoreleased points (the layer must be attached).
    cocos2d::CCPoint* LayerToWorld(const cocos2d::CCPoint* point) const;
    cocos2d::CCPoint* WorldToLayer(const cocos2d::CCPoint* point) const;
    // The point in walk-tile units; (0, 0) without a walk tile.
    void LayerToTile(const cocos2d::CCPoint* point, float& tx, float& ty) const;

    // The best shape under a layer point from shape `index` on; index advances
    // past the shapes looked at (see the scene's role-layer hit test).
    Shape* HitTest(const cocos2d::CCPoint* local, int& index);

    void set_Background(const kdx_singlebyte::XString& file);
    void UpdateBackgroundScale();
    void set_WalkTile(CCWalkTile* tile);
    CCWalkTile* get_WalkTile() const { return m_pWalkTile; }
    stl::shared_ptr<NavigateMeth> get_Navigate() const { return m_pNavigate; }
    void RemoveShape(Shape* shape);
    void ResetTiles(int width, int height);

    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load);
    bool SerializeXmlWithShape(kdx_singlebyte::XmlNode& node, bool load);

    void onEnter();
    void onExit();

    // The shapes in load order; shapes append themselves when cloned.
    std::vector<REF<Shape>> m_vShapes;
    int32_t Flags;
    kdx_singlebyte::XString Name;
    kdx_singlebyte::XString Background;
    float Scale;
    float Distance;
    int32_t ZOrder;
    std::vector<NpcData> m_vNpcs;
    std::vector<MonsterData> m_vMonsters;

protected:
    stl::shared_ptr<NavigateMeth> m_pNavigate;
    cocos2d::CCLayer* m_pNode;
    cocos2d::CCSprite* m_pBackground;
    CCWalkTile* m_pWalkTile;
};

}  // namespace Tessarine
