#include "cocos2d/CCDirector.h"

#include <algorithm>
#include <cstdio>

#include "cocos2d/CCAccelerometer.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCAnimationCache.h"
#include "cocos2d/CCApplication.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCConfiguration.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCKeypadDispatcher.h"
#include "cocos2d/CCLabelBMFont.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCNotificationCenter.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "cocos2d/CCUserDefault.h"
#include "cocos2d/ccMacros.h"
#include "cocos2d/ccGLStateCache.h"
#include "cocos2d/CCQuadBatch.h"
#include "cocos2d/rnNativeTouchDispatcher.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/kazmath.h"

namespace cocos2d {

namespace ccdirector_detail {
CCDisplayLinkDirector* g_sharedDirector = nullptr;
const double kDefaultFrameInterval = 1.0 / 60.0;
// Frame interval while paused: nothing moves, so a few frames a second do.
const double kPausedFrameInterval = 1.0 / 4.0;
// Depth range of the 2D projection.
const float kOrthoNear = -1024.0f;
const float kOrthoFar = 1024.0f;

// What the projection was last set up for, so a changed design size or
// viewport is noticed at the next frame.
CCSize g_projectedWinSize;
CCRect g_projectedViewPort;
// The depth test is on (setDepthTest): frames clear depth and stencil too.
bool g_depthTest = false;

bool viewHasGL(CCEGLView* view) {
    return view && view->isOpenGLReady() && ccGLIsAvailable();
}

// Frame time gathered before the statistics texts change.
const float kStatsInterval = 0.1f;
const char* const kStatsFont = "Arial";
const char* const kStatsInitialTexts[] = {"00.0", "0.000", "0000 / 0000", "00.00"};
}  // namespace ccdirector_detail

CCDirector* CCDirector::sharedDirector() {
    if (!ccdirector_detail::g_sharedDirector) {
        ccdirector_detail::g_sharedDirector = new CCDisplayLinkDirector();
        ccdirector_detail::g_sharedDirector->init();
    }
    return ccdirector_detail::g_sharedDirector;
}

bool CCDirector::hasSharedDirector() {
    return ccdirector_detail::g_sharedDirector != nullptr;
}

CCDirector::CCDirector()
    : m_bPurgeDirecotorInNextLoop(false),
      m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_pTouchDispatcher(nullptr),
      m_pKeypadDispatcher(nullptr),
      m_pAccelerometer(nullptr),
      m_pNativeTouchDispatcher(nullptr),
      m_pobOpenGLView(nullptr),
      m_dAnimationInterval(ccdirector_detail::kDefaultFrameInterval),
      m_dOldAnimationInterval(ccdirector_detail::kDefaultFrameInterval),
      m_bLandscape(false),
      m_bDisplayStats(false),
      m_fAccumDt(0.0f),
      m_fFrameRate(0.0f),
      m_bPaused(false),
      m_uTotalFrames(0),
      m_uFrames(0),
      m_fSecondsPerFrame(0.0f),
      m_pStatsLabels(),
      m_pszFPS(),
      m_pRunningScene(nullptr),
      m_pNextScene(nullptr),
      m_bSendCleanupToScene(false),
      m_pobScenesStack(nullptr),
      m_sLastUpdate{0, 0},
      m_bLastUpdateValid(false),
      m_fDeltaTime(0.0f),
      m_bNextDeltaTimeZero(false),
      m_fContentScaleFactor(1.0f),
      m_pNotificationNode(nullptr),
      m_eProjection(kCCDirectorProjectionDefault) {}

bool CCDirector::init() {
    setDefaultValues();

    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pNotificationNode = nullptr;
    m_pobScenesStack = new CCArray();
    m_pobScenesStack->init();

    m_fAccumDt = 0.0f;
    m_fFrameRate = 0.0f;
    m_uTotalFrames = m_uFrames = 0;
    m_bPaused = false;
    m_bPurgeDirecotorInNextLoop = false;
    m_obWinSizeInPoints = CCSizeZero;
    m_pobOpenGLView = nullptr;
    m_fContentScaleFactor = 1.0f;

    m_pScheduler = new CCScheduler();
    m_pActionManager = new CCActionManager();
    // Actions step before any game selector of the frame.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kCCPrioritySystem, false);

    m_pTouchDispatcher = new CCTouchDispatcher();
    m_pTouchDispatcher->init();
    m_pKeypadDispatcher = new CCKeypadDispatcher();
    m_pAccelerometer = new CCAccelerometer();
    return true;
}

CCDirector::~CCDirector() {
    // The dispatchers hold their delegates (layers): they go before the scenes,
    // and a delegate freed meanwhile finds none to leave.
    CCTouchDispatcher* touchDispatcher = m_pTouchDispatcher;
    CCKeypadDispatcher* keypadDispatcher = m_pKeypadDispatcher;
    m_pTouchDispatcher = nullptr;
    m_pKeypadDispatcher = nullptr;
    CC_SAFE_RELEASE(touchDispatcher);
    CC_SAFE_RELEASE(keypadDispatcher);
    CC_SAFE_RELEASE(m_pRunningScene);
    CC_SAFE_RELEASE(m_pNotificationNode);
    CC_SAFE_RELEASE(m_pobScenesStack);
    if (m_pScheduler) m_pScheduler->unscheduleAllSelectors();
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pNativeTouchDispatcher);
    delete m_pAccelerometer;
    m_pAccelerometer = nullptr;
    releaseStatsLabels();

    // Objects autoreleased during the teardown go now. The pool manager stays
    // for whatever runs after the director (a new one, or the tests).
    CCPoolManager::sharedPoolManager()->pop();

    if (ccdirector_detail::g_sharedDirector == this) ccdirector_detail::g_sharedDirector = nullptr;
}

void CCDirector::setDefaultValues() {
    m_dOldAnimationInterval = m_dAnimationInterval = ccdirector_detail::kDefaultFrameInterval;
    m_bDisplayStats = false;
}

// ---- frame ----

void CCDirector::calculateDeltaTime() {
    cc_timeval now;
    if (CCTime::gettimeofdayCocos2d(&now, nullptr) != 0) {
        CCLog("error in gettimeofday");
        m_fDeltaTime = 0;
        return;
    }
    // Without a time of reference (first frame) or right after a resume the step is 0.
    if (m_bNextDeltaTimeZero || !m_bLastUpdateValid) {
        m_fDeltaTime = 0;
        m_bNextDeltaTimeZero = false;
    } else {
        m_fDeltaTime = static_cast<float>((now.tv_sec - m_sLastUpdate.tv_sec) +
                                          (now.tv_usec - m_sLastUpdate.tv_usec) / 1000000.0);
        if (m_fDeltaTime < 0) m_fDeltaTime = 0;
    }
    m_sLastUpdate = now;
    m_bLastUpdateValid = true;
}

void CCDirector::drawScene() {
    calculateDeltaTime();

    if (!m_bPaused) m_pScheduler->update(m_fDeltaTime);

    if (m_pNextScene) setNextScene();

    bool hasGL = ccdirector_detail::viewHasGL(m_pobOpenGLView);
    if (hasGL) {
        // Anything queued outside a frame belongs before the clear.
        ccGLFlushBatch();
        // A design size or viewport changed since the projection was made.
        if (!m_pobOpenGLView->getDesignResolutionSize().equals(ccdirector_detail::g_projectedWinSize) ||
            !m_pobOpenGLView->getViewPortRect().equals(ccdirector_detail::g_projectedViewPort))
            setProjection(m_eProjection);
        if (!m_bRasterizing) {
            // Clips inside the frame intersect with this box, so they stay empty too.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 0, 0);
            ccGLSetBatchDiscarding(true);
        }
        // Depth and stencil only while the depth test is on: nothing else reads
        // them, and clearing them costs a software renderer as much as a frame of
        // sprites. The stencil goes with the depth: clearing depth alone makes the
        // driver keep the packed stencil intact, which costs far more than both.
        glClear(ccdirector_detail::g_depthTest
                    ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                    : GL_COLOR_BUFFER_BIT);
    }
    // Draw calls are counted per frame.
    g_uNumberOfDraws = 0;

    // Without GL the tree is still visited: transforms and draw hooks run,
    // and draws skip their GL calls.
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    if (m_pRunningScene) m_pRunningScene->visit();
    if (m_pNotificationNode) m_pNotificationNode->visit();
    if (m_bDisplayStats) {
        // The scene's queued sprites count as draws of this frame.
        ccGLFlushBatch();
        showStats();
    }
    // The frame's last sprites, under the matrices they were queued with.
    ccGLFlushBatch();
    kmGLPopMatrix();

    m_uTotalFrames++;
    if (m_pobOpenGLView) {
        ccGLFlushBatch();
        if (hasGL && !m_bRasterizing) glDisable(GL_SCISSOR_TEST);
        m_pobOpenGLView->swapBuffers();
    }
    ccGLSetBatchDiscarding(false);
    if (m_fDeltaTime > 0) m_fSecondsPerFrame = m_fDeltaTime;
}

// ---- statistics ----

CCLabelTTF* CCDirector::getStatsLabel(int index) {
    return index >= 0 && index < kStatsLabelCount ? m_pStatsLabels[index] : nullptr;
}

void CCDirector::createStatsLabels() {
    releaseStatsLabels();
    const CCSize size = getWinSize();
    const int fontSize = static_cast<int>(std::min(size.width, size.height) / 320.0f * 24.0f);
    for (int i = 0; i < kStatsLabelCount; ++i) {
        CCLabelTTF* label = CCLabelTTF::create(ccdirector_detail::kStatsInitialTexts[i],
                                               ccdirector_detail::kStatsFont, static_cast<float>(fontSize));
        if (!label) continue;
        label->retain();
        label->setAnchorPoint(CCPoint(0.5f, 0.5f));
        m_pStatsLabels[i] = label;
    }
    placeStatsLabels();
}

void CCDirector::placeStatsLabels() {
    // One above the other from the visible origin up; a text change changes
    // a label's size, so this runs after every refresh.
    const CCPoint origin = getVisibleOrigin();
    for (int i = 0; i < kStatsLabelCount; ++i) {
        CCLabelTTF* label = m_pStatsLabels[i];
        if (!label) continue;
        const CCSize size = label->getContentSize();
        const float middle = static_cast<float>(i) + 0.5f;
        label->setPosition(CCPoint(origin.x + size.width / 2, origin.y + size.height * middle));
    }
}

void CCDirector::releaseStatsLabels() {
    for (CCLabelTTF*& label : m_pStatsLabels) CC_SAFE_RELEASE_NULL(label);
}

void CCDirector::showStats() {
    ++m_uFrames;
    m_fAccumDt += m_fDeltaTime;
    if (!m_pStatsLabels[0]) createStatsLabels();
    if (m_fAccumDt > ccdirector_detail::kStatsInterval) {
        m_fFrameRate = static_cast<float>(m_uFrames) / m_fAccumDt;
        m_uFrames = 0;
        m_fAccumDt = 0.0f;
        CCLabelTTF** labels = m_pStatsLabels;
        if (labels[0]) {
            std::snprintf(m_pszFPS, sizeof(m_pszFPS), "%.1f", static_cast<double>(m_fFrameRate));
            labels[0]->setString(m_pszFPS);
        }
        if (labels[1]) {
            std::snprintf(m_pszFPS, sizeof(m_pszFPS), "%.3f", static_cast<double>(m_fSecondsPerFrame));
            labels[1]->setString(m_pszFPS);
        }
        if (labels[2]) {
            std::snprintf(m_pszFPS, sizeof(m_pszFPS), "%lu / %lu",
                          static_cast<unsigned long>(g_uNumberOfDraws),
                          static_cast<unsigned long>(s_globalNumberOfNode.load()));
            labels[2]->setString(m_pszFPS);
        }
        // The memory figure keeps its first text: nothing measures it here.
        placeStatsLabels();
    }
    for (CCLabelTTF* label : m_pStatsLabels)
        if (label) label->visit();
}

void CCDirector::setNextScene() {
    // Already showing it (a pop back to the scene that is up): nothing to switch.
    if (m_pNextScene == m_pRunningScene) {
        m_pNextScene = nullptr;
        return;
    }
    if (m_pRunningScene) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
    }
    if (m_bSendCleanupToScene && m_pRunningScene) m_pRunningScene->cleanup();
    if (m_pRunningScene) m_pRunningScene->release();

    m_pRunningScene = m_pNextScene;
    m_pNextScene->retain();
    m_pNextScene = nullptr;

    if (m_pRunningScene) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }
}

void CCDirector::setNextDeltaTimeZero(bool bNextDeltaTimeZero) {
    m_bNextDeltaTimeZero = bNextDeltaTimeZero;
}

void CCDirector::setNotificationNode(CCNode* node) {
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(m_pNotificationNode);
    m_pNotificationNode = node;
}

// ---- view and sizes ----

void CCDirector::setOpenGLView(CCEGLView* pobOpenGLView) {
    CCAssert(pobOpenGLView != nullptr, "opengl view should not be null");
    if (m_pobOpenGLView != pobOpenGLView) {
        // Views are not reference counted: the director owns the one it shows.
        if (m_pobOpenGLView) delete m_pobOpenGLView;
        m_pobOpenGLView = pobOpenGLView;
        m_obWinSizeInPoints = m_pobOpenGLView->getDesignResolutionSize();
        m_pobOpenGLView->setTouchDelegate(m_pNativeTouchDispatcher);
        if (ccdirector_detail::viewHasGL(m_pobOpenGLView)) setGLDefaultValues();
    }
}

// ---- GL state ----

void CCDirector::setGLDefaultValues() {
    if (!ccdirector_detail::viewHasGL(m_pobOpenGLView)) return;
    setAlphaBlending(true);
    // 2D: draw order decides what is in front.
    setDepthTest(false);
    setProjection(m_eProjection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void CCDirector::setAlphaBlending(bool bOn) {
    if (bOn)
        ccGLBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
    else
        ccGLBlendFunc(GL_ONE, GL_ZERO);
    CHECK_GL_ERROR_DEBUG();
}

void CCDirector::setDepthTest(bool bOn) {
    if (!ccGLIsAvailable()) return;
    ccGLFlushBatch();
    ccdirector_detail::g_depthTest = bOn;
    if (bOn) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    CHECK_GL_ERROR_DEBUG();
}

float CCDirector::getZEye() {
    return getWinSize().height / 1.1566f;
}

void CCDirector::setViewport() {
    if (!ccdirector_detail::viewHasGL(m_pobOpenGLView)) return;
    CCSize size = getWinSize();
    m_pobOpenGLView->setViewPortInPoints(0, 0, size.width, size.height);
}

void CCDirector::setProjection(ccDirectorProjection kProjection) {
    // Queued quads keep the viewport and projection they were queued under.
    ccGLFlushBatch();
    CCSize size = getWinSize();
    if (m_pobOpenGLView) {
        ccdirector_detail::g_projectedWinSize = m_pobOpenGLView->getDesignResolutionSize();
        ccdirector_detail::g_projectedViewPort = m_pobOpenGLView->getViewPortRect();
    }
    setViewport();

    switch (kProjection) {
        case kCCDirectorProjection2D: {
            kmGLMatrixMode(KM_GL_PROJECTION);
            kmGLLoadIdentity();
            kmMat4 orthoMatrix;
            kmMat4OrthographicProjection(&orthoMatrix, 0, size.width, 0, size.height, ccdirector_detail::kOrthoNear,
                                         ccdirector_detail::kOrthoFar);
            kmGLMultMatrix(&orthoMatrix);
            kmGLMatrixMode(KM_GL_MODELVIEW);
            kmGLLoadIdentity();
            break;
        }
        case kCCDirectorProjection3D: {
            float zeye = getZEye();
            kmGLMatrixMode(KM_GL_PROJECTION);
            kmGLLoadIdentity();
            kmMat4 perspective;
            kmMat4PerspectiveProjection(&perspective, 60, size.height > 0 ? size.width / size.height : 1.0f, 0.1f,
                                        zeye * 2);
            kmGLMultMatrix(&perspective);
            kmGLMatrixMode(KM_GL_MODELVIEW);
            kmGLLoadIdentity();
            kmVec3 eye, center, up;
            kmVec3Fill(&eye, size.width / 2, size.height / 2, zeye);
            kmVec3Fill(&center, size.width / 2, size.height / 2, 0.0f);
            kmVec3Fill(&up, 0.0f, 1.0f, 0.0f);
            kmMat4 lookAt;
            kmMat4LookAt(&lookAt, &eye, &center, &up);
            kmGLMultMatrix(&lookAt);
            break;
        }
        case kCCDirectorProjectionCustom:
            // The game loads its own matrices.
            break;
        default:
            CCLog("cocos2d: Director: unrecognized projection");
            break;
    }
    m_eProjection = kProjection;
    ccSetProjectionMatrixDirty();
}

void CCDirector::reshapeProjection(const CCSize& newWindowSize) {
    (void)newWindowSize;
    setProjection(m_eProjection);
}

CCSize CCDirector::getWinSize() {
    // Read through, so a design resolution set after setOpenGLView counts.
    if (m_pobOpenGLView) return m_pobOpenGLView->getDesignResolutionSize();
    return m_obWinSizeInPoints;
}

CCSize CCDirector::getWinSizeInPixels() {
    return getWinSize() * m_fContentScaleFactor;
}

CCSize CCDirector::getVisibleSize() {
    if (m_pobOpenGLView) return m_pobOpenGLView->getVisibleSize();
    return CCSizeZero;
}

CCPoint CCDirector::getVisibleOrigin() {
    if (m_pobOpenGLView) return m_pobOpenGLView->getVisibleOrigin();
    return CCPointZero;
}

CCPoint CCDirector::convertToGL(const CCPoint& uiPoint) {
    CCSize s = getWinSize();
    return CCPoint(uiPoint.x, s.height - uiPoint.y);
}

CCPoint CCDirector::convertToUI(const CCPoint& glPoint) {
    CCSize s = getWinSize();
    return CCPoint(glPoint.x, s.height - glPoint.y);
}

void CCDirector::setContentScaleFactor(float scaleFactor) {
    m_fContentScaleFactor = scaleFactor;
}

// ---- scene stack ----

void CCDirector::runWithScene(CCScene* pScene) {
    CCAssert(pScene != nullptr,
             "This command can only be used to start the CCDirector. There is already a scene present.");
    CCAssert(m_pRunningScene == nullptr, "m_pRunningScene should be null");
    pushScene(pScene);
    startAnimation();
}

void CCDirector::replaceScene(CCScene* pScene) {
    CCAssert(pScene != nullptr, "the scene should not be null");
    unsigned int index = m_pobScenesStack->count();
    if (index == 0) {
        // Nothing to replace yet: start with it.
        if (!m_pRunningScene) {
            runWithScene(pScene);
            return;
        }
        // The last scene was popped: the new one takes its place.
        m_pobScenesStack->addObject(pScene);
    } else {
        m_pobScenesStack->replaceObjectAtIndex(index - 1, pScene);
    }
    m_bSendCleanupToScene = true;
    m_pNextScene = pScene;
}

void CCDirector::pushScene(CCScene* pScene) {
    CCAssert(pScene != nullptr, "the scene should not null");
    m_bSendCleanupToScene = false;
    m_pobScenesStack->addObject(pScene);
    m_pNextScene = pScene;
}

void CCDirector::popScene() {
    if (m_pobScenesStack->count() > 0) m_pobScenesStack->removeLastObject();
    unsigned int c = m_pobScenesStack->count();
    if (c == 0) {
        end();
    } else {
        m_bSendCleanupToScene = true;
        m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->objectAtIndex(c - 1));
    }
}

void CCDirector::popToRootScene() {
    popToSceneStackLevel(1);
}

void CCDirector::popToSceneStackLevel(int level) {
    int c = static_cast<int>(m_pobScenesStack->count());
    // Level 0 means no scene at all.
    if (level <= 0) {
        end();
        return;
    }
    if (level >= c) return;

    bool poppedRunning = false;
    while (c > level) {
        CCScene* current = static_cast<CCScene*>(m_pobScenesStack->lastObject());
        if (current == m_pRunningScene) {
            // The switch to the next scene takes it down, once.
            poppedRunning = true;
        } else {
            if (current->isRunning()) {
                current->onExitTransitionDidStart();
                current->onExit();
            }
            current->cleanup();
        }
        m_pobScenesStack->removeLastObject();
        c--;
    }
    m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->lastObject());
    m_bSendCleanupToScene = poppedRunning;
}

unsigned int CCDirector::getSceneStackCount() const {
    return m_pobScenesStack ? m_pobScenesStack->count() : 0;
}

void CCDirector::end() {
    m_bPurgeDirecotorInNextLoop = true;
}

void CCDirector::pause() {
    if (m_bPaused) return;
    m_dOldAnimationInterval = m_dAnimationInterval;
    setAnimationInterval(ccdirector_detail::kPausedFrameInterval);
    m_bPaused = true;
}

void CCDirector::resume() {
    if (!m_bPaused) return;
    setAnimationInterval(m_dOldAnimationInterval);
    // Time spent paused is not handed to the scheduler.
    if (CCTime::gettimeofdayCocos2d(&m_sLastUpdate, nullptr) == 0) m_bLastUpdateValid = true;
    m_bPaused = false;
    m_fDeltaTime = 0;
}

void CCDirector::purgeCachedData() {
    CCLabelBMFont::purgeCachedData();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}

// ---- purge ----

void CCDirector::purgeDirector() {
    // Held until the end, so the steps below can't free the director under us.
    retain();
    ccGLFlushBatch();
    ccGLReleaseBatch();

    m_pScheduler->unscheduleAllSelectors();
    if (m_pTouchDispatcher) m_pTouchDispatcher->removeAllDelegates();

    if (m_pNativeTouchDispatcher) m_pNativeTouchDispatcher->handleTouchesCancel(0, nullptr, nullptr, nullptr);

    // The application's exit comes first, while the running scene is still attached.
    if (CCApplication* app = CCApplication::sharedApplication()) app->onExit();

    if (m_pRunningScene) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        m_pRunningScene->release();
    }
    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pobScenesStack->removeAllObjects();
    // An action holds its target and every node holds the action manager: an
    // action left on a node off the stage would keep both alive for good.
    m_pActionManager->removeAllActions();

    stopAnimation();
    releaseStatsLabels();

    // Caches, in this order.
    CCLabelBMFont::purgeCachedData();
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCFileUtils::purgeFileUtils();
    CCConfiguration::purgeConfiguration();
    CCUserDefault::purgeSharedUserDefault();
    CCNotificationCenter::purgeNotificationCenter();
    CCImage::purgeFontCached();
    ccGLInvalidateStateCache();
    kmGLFreeAll();

    if (m_pobOpenGLView) {
        m_pobOpenGLView->end();
        m_pobOpenGLView = nullptr;
    }

    release();  // the hold taken above
    release();  // the director itself
}

// ---- scheduler, action manager, dispatchers ----

CCScheduler* CCDirector::getScheduler() {
    return m_pScheduler;
}

void CCDirector::setScheduler(CCScheduler* pScheduler) {
    if (m_pScheduler != pScheduler) {
        CC_SAFE_RETAIN(pScheduler);
        CC_SAFE_RELEASE(m_pScheduler);
        m_pScheduler = pScheduler;
    }
}

CCActionManager* CCDirector::getActionManager() {
    return m_pActionManager;
}

void CCDirector::setActionManager(CCActionManager* pActionManager) {
    if (m_pActionManager != pActionManager) {
        CC_SAFE_RETAIN(pActionManager);
        CC_SAFE_RELEASE(m_pActionManager);
        m_pActionManager = pActionManager;
    }
}

CCTouchDispatcher* CCDirector::getTouchDispatcher() {
    return m_pTouchDispatcher;
}

void CCDirector::setTouchDispatcher(CCTouchDispatcher* pTouchDispatcher) {
    if (m_pTouchDispatcher != pTouchDispatcher) {
        CC_SAFE_RETAIN(pTouchDispatcher);
        CC_SAFE_RELEASE(m_pTouchDispatcher);
        m_pTouchDispatcher = pTouchDispatcher;
    }
}

CCKeypadDispatcher* CCDirector::getKeypadDispatcher() {
    return m_pKeypadDispatcher;
}

void CCDirector::setKeypadDispatcher(CCKeypadDispatcher* pKeypadDispatcher) {
    if (m_pKeypadDispatcher != pKeypadDispatcher) {
        CC_SAFE_RETAIN(pKeypadDispatcher);
        CC_SAFE_RELEASE(m_pKeypadDispatcher);
        m_pKeypadDispatcher = pKeypadDispatcher;
    }
}

CCAccelerometer* CCDirector::getAccelerometer() {
    return m_pAccelerometer;
}

void CCDirector::setAccelerometer(CCAccelerometer* pAccelerometer) {
    if (m_pAccelerometer == pAccelerometer) return;
    delete m_pAccelerometer;
    m_pAccelerometer = pAccelerometer;
}

rnNativeTouchDispatcher* CCDirector::getNativeTouchDispatcher() {
    return m_pNativeTouchDispatcher;
}

void CCDirector::setNativeTouchDispatcher(rnNativeTouchDispatcher* pDispatcher) {
    if (pDispatcher == m_pNativeTouchDispatcher) return;
    CC_SAFE_RETAIN(pDispatcher);
    if (m_pNativeTouchDispatcher) {
        // The old one forgets any touch in progress before it is let go.
        m_pNativeTouchDispatcher->handleTouchesCancel(0, nullptr, nullptr, nullptr);
        m_pNativeTouchDispatcher->release();
    }
    m_pNativeTouchDispatcher = pDispatcher;
    if (m_pobOpenGLView) m_pobOpenGLView->setTouchDelegate(pDispatcher);
}

// ---- display link ----

void CCDisplayLinkDirector::mainLoop() {
    if (m_bPurgeDirecotorInNextLoop) {
        m_bPurgeDirecotorInNextLoop = false;
        // The director is gone after this.
        purgeDirector();
    } else if (!m_bInvalid) {
        // A window close request ends the director (purged on the next call).
        if (m_pobOpenGLView) m_pobOpenGLView->pollEvents();
        drawScene();
        // Objects autoreleased during the frame go now.
        CCPoolManager::sharedPoolManager()->pop();
    }
}

void CCDisplayLinkDirector::setAnimationInterval(double dValue) {
    m_dAnimationInterval = dValue;
    if (!m_bInvalid) {
        stopAnimation();
        startAnimation();
    }
}

void CCDisplayLinkDirector::startAnimation() {
    if (CCTime::gettimeofdayCocos2d(&m_sLastUpdate, nullptr) == 0)
        m_bLastUpdateValid = true;
    else
        CCLog("DisplayLinkDirector: Error on gettimeofday");
    m_bInvalid = false;
    if (CCApplication* app = CCApplication::sharedApplication())
        app->setAnimationInterval(m_dAnimationInterval);
}

void CCDisplayLinkDirector::stopAnimation() {
    m_bInvalid = true;
}

}  // namespace cocos2d
