#pragma once
// The animated figure of a unit: the state the unit model reads and the calls
// it makes. The scene, layers and .tpxml playback build on this class.

#include <cstdint>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"

namespace cocos2d {
class CCNode;
class CCSprite;
}  // namespace cocos2d

namespace Tessarine {

class QMUnit;

class ActionShape : public AuxIUnknown<ActionShape, VIUnknown, true, _AuxAllocator> {
public:
    ActionShape();
    ~ActionShape() override;

    // Takes the sprite file (action name to .tpxml); false when it is the
    // current one or does not load.
    bool set_SpriteFile(const char* file, bool reload);
    const kdx_singlebyte::XString& get_SpriteFile() const { return m_SpriteFile; }
    // Switches the action; false when the sprite file has no such action.
    bool set_ActName(const char* name, bool loop, bool restart, int flag);
    const kdx_singlebyte::XString& get_ActName() const { return ActName; }

    // Mirrors the figure; mirrored faces left.
    void SetFlip(bool faceLeft);
    bool IsFaceLeft() const { return m_bFaceLeft; }

    void set_Visible(bool visible);
    bool get_Visible() const { return m_bVisible; }
    void set_Scale(float scale) { m_fScale = scale; }
    float get_Scale() const { return m_fScale; }
    void set_Location(const cocos2d::CCPoint& point) { m_Location = point; }
    const cocos2d::CCPoint& get_Location() const { return m_Location; }

    // Preloads the animation files of every action, or of one action.
    void PrepareFile(int flag);
    void PrepareFileByActName(const char* name);

    // The engine sprite that draws the figure; null while it is not in a layer.
    cocos2d::CCNode* GetNode() const;
    cocos2d::CCSprite* GetSprite() const { return m_pSprite; }
    // Takes the engine sprite (retained; null lets go of it).
    void SetNode(cocos2d::CCSprite* sprite);
    // The animation moves the sprite's anchor to the frame's foot point.
    void SetAnchor(float ax, float ay);
    const cocos2d::CCPoint& GetAnchor() const { return m_ptAnchor; }

    // The unit this figure shows, and the unit whose pet it shows.
    stl::weak_ptr<QMUnit> GetUnit() const { return m_wpUnit; }
    void SetUnit(const stl::weak_ptr<QMUnit>& unit) { m_wpUnit = unit; }
    stl::weak_ptr<QMUnit> GetPetOwner() const { return m_wpPetOwner; }
    void SetPetOwner(const stl::weak_ptr<QMUnit>& owner) { m_wpPetOwner = owner; }
    // The body size its animation gives (its width places the pet).
    const cocos2d::CCSize& GetBodySize() const { return m_BodySize; }

    uint32_t Flags;
    // The current frame's hit point inside the frame, from its lower left.
    cocos2d::CCPoint HitPoint;

protected:
    stl::weak_ptr<QMUnit> m_wpUnit;
    stl::weak_ptr<QMUnit> m_wpPetOwner;
    cocos2d::CCPoint m_ptAnchor;
    kdx_singlebyte::XString m_SpriteFile;
    kdx_singlebyte::XString ActName;
    bool m_bFaceLeft;
    bool m_bVisible;
    float m_fScale;
    cocos2d::CCPoint m_Location;
    cocos2d::CCSize m_BodySize;
    cocos2d::CCSprite* m_pSprite;
};

}  // namespace Tessarine
