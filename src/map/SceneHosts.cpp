/*
 * Puts a role scene under an engine layer, replaces it on each load and turns touches into unit
 * selection; the battle scene reuses the same loading. The layer holds the scene by reference,
 * while the scene only borrows the layer as its host.
 */
#include "map/SceneHosts.h"

#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"

namespace Tessarine {

// ---------------------------------------------------------------------------
// CopyCCLayer

const unsigned int CopyCCLayer::kTouchMask;

CopyCCLayer::CopyCCLayer() {}

CopyCCLayer::~CopyCCLayer() {}

CopyCCLayer* CopyCCLayer::create() {
    CopyCCLayer* layer = new CopyCCLayer();
    if (!layer->init()) {
        cocos2d::CCReleaseFailedInit(layer);
        return nullptr;
    }
    // The menu frame spans the visible screen; before start-up the director's
    // visible size stands in for it.
    AppDelegate* app = sharedAppDelegate();
    cocos2d::CCNode* frame = app ? app->getAnchorNode(0) : nullptr;
    layer->setContentSize(frame ? frame->getContentSize() : cocos2d::CCDirector::sharedDirector()->getVisibleSize());
    layer->setTouchFlags(kTouchMask);
    layer->autorelease();
    return layer;
}

void CopyCCLayer::LoadScene(const kdx_singlebyte::XString& path) {
    // The old scene must let go of this layer before its reference is replaced.
    if (m_pScene) m_pScene->DetachScene();
    m_pScene.CreateInstance(true);
    // Attached before loading, because a failed load detaches the scene again.
    m_pScene->AttachScene(this);
    m_pScene->LoadScene(path);
}

unsigned int CopyCCLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                               cocos2d::CCTouch*) {
    // A hit on a shape without a unit clears the selection, just as a miss does.
    if (event == 1 && m_pScene) m_pScene->set_SelectedUnit(m_pScene->HitTest(&point));
    // Reports back only those event bits that the layer's touch mask takes.
    return event & getTouchFlags();
}

// ---------------------------------------------------------------------------
// SceneWithBattle

SceneWithBattle::SceneWithBattle() : SceneWithRole(true) {}

SceneWithBattle::~SceneWithBattle() {}

bool SceneWithBattle::InitBattle(const kdx_singlebyte::XString& path) {
    return LoadScene(path);
}

}  // namespace Tessarine
