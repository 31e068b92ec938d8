#pragma once
// The animated figure of a unit: the state the unit model reads and the calls
// it makes. The scene, layers and .tpxml playback build on this class.

#include <cstdint>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCGeometry.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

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
    const kdx_singlebyte::XString& get_ActName() const { return m_ActName; }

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

    // The engine node that draws the figure; null while it is not in a layer.
    cocos2d::CCNode* GetNode() const { return m_pNode; }
    // Takes the engine node (retained; null lets go of it).
    void SetNode(cocos2d::CCNode* node);
    // The body size its animation gives (its width places the pet).
    const cocos2d::CCSize& GetBodySize() const { return m_BodySize; }

    uint32_t Flags;

protected:
    kdx_singlebyte::XString m_SpriteFile;
    kdx_singlebyte::XString m_ActName;
    bool m_bFaceLeft;
    bool m_bVisible;
    float m_fScale;
    cocos2d::CCPoint m_Location;
    cocos2d::CCSize m_BodySize;
    cocos2d::CCNode* m_pNode;
};

}  // namespace Tessarine
