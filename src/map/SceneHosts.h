#pragma once
// The engine-side hosts of a scene: the cut-scene layer that owns and shows a
// town-type scene and lets the player tap its units, and the battle scene,
// a town-type scene loaded for one battle.

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "map/SceneWithRole.h"

namespace cocos2d {
class CCTouch;
}

namespace Tessarine {

class CopyCCLayer : public cocos2d::CCLayer {
public:
    // The touch events the layer takes after create.
    static const unsigned int kTouchMask = 0x20000E01;

    CopyCCLayer();
    ~CopyCCLayer() override;

    // Autoreleased, as large as the visible screen.
    static CopyCCLayer* create();

    // Drops the scene held (detached) and loads the file into a fresh one
    // attached to this layer. A failed load leaves an empty, detached scene.
    void LoadScene(const kdx_singlebyte::XString& path);
    SceneWithRole* GetScene() const { return m_pScene.get(); }

    // A touch that begins selects the unit under it, or nothing.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    REF<SceneWithRole> m_pScene;
};

class SceneWithBattle : public SceneWithRole {
public:
    SceneWithBattle();
    ~SceneWithBattle() override;

    // Loads the battle's scene file; false (logged) when it does not load.
    virtual bool InitBattle(const kdx_singlebyte::XString& path);
};

}  // namespace Tessarine
