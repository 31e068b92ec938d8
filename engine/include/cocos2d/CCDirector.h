#pragma once
// The director: owns the scene stack, the scheduler and the action manager,
// and runs one frame per mainLoop() call.

#include "cocos2d/CCArray.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCTime.h"

namespace cocos2d {

class CCAccelerometer;
class CCActionManager;
class CCEGLView;
class CCKeypadDispatcher;
class CCLabelTTF;
class CCNode;
class CCScene;
class CCScheduler;
class CCTouchDispatcher;
class rnNativeTouchDispatcher;

// How the director sets up the projection matrix.
enum ccDirectorProjection {
    // Orthographic over the design size; (0,0) bottom left, z in [-1024, 1024].
    kCCDirectorProjection2D,
    // Perspective with a 60 degree field of view, the camera at getZEye().
    kCCDirectorProjection3D,
    // The projection matrix is left as the game loads it.
    kCCDirectorProjectionCustom,
    // This engine is 2D first: the default is the orthographic projection.
    kCCDirectorProjectionDefault = kCCDirectorProjection2D,
};

class CCDirector : public CCObject {
public:
    CCDirector();
    ~CCDirector() override;

    // The one director (a CCDisplayLinkDirector), created on first use.
    static CCDirector* sharedDirector();

    virtual bool init();

    CCScene* getRunningScene() { return m_pRunningScene; }

    double getAnimationInterval() { return m_dAnimationInterval; }
    virtual void setAnimationInterval(double dValue) = 0;

    // Frame statistics, off by default: while on, four labels at the visible
    // origin show frames per second, seconds per frame, draw calls / live
    // nodes and a memory figure, refreshed once more than 0.1 s has gathered.
    bool isDisplayStats() { return m_bDisplayStats; }
    void setDisplayStats(bool bDisplayStats) { m_bDisplayStats = bDisplayStats; }
    // Off: frames still run whole (scheduler, visits, every GL call) but write
    // no pixel, behind an empty scissor box. Offscreen runs that step many
    // frames turn it off and on again for the frame they look at.
    bool isRasterizing() const { return m_bRasterizing; }
    void setRasterizing(bool on) { m_bRasterizing = on; }
    // The statistics labels in that order, bottom up; null until first shown
    // and after the purge.
    CCLabelTTF* getStatsLabel(int index);

    float getSecondsPerFrame() { return m_fSecondsPerFrame; }

    CCEGLView* getOpenGLView() { return m_pobOpenGLView; }
    void setOpenGLView(CCEGLView* pobOpenGLView);

    bool isNextDeltaTimeZero() { return m_bNextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool bNextDeltaTimeZero);

    bool isPaused() { return m_bPaused; }
    unsigned int getTotalFrames() { return m_uTotalFrames; }
    // Whether the scene being replaced gets cleanup() when the next one comes in.
    bool isSendCleanupToScene() { return m_bSendCleanupToScene; }

    // Visited after the running scene each frame.
    CCNode* getNotificationNode() { return m_pNotificationNode; }
    void setNotificationNode(CCNode* node);

    // Win size is the design resolution of the view (the frame size without one).
    CCSize getWinSize();
    CCSize getWinSizeInPixels();
    CCSize getVisibleSize();
    CCPoint getVisibleOrigin();

    // UI coordinates grow downwards, GL coordinates upwards.
    CCPoint convertToGL(const CCPoint& obPoint);
    CCPoint convertToUI(const CCPoint& obPoint);

    // Scene stack.
    void runWithScene(CCScene* pScene);
    void pushScene(CCScene* pScene);
    // Popping the last scene ends the director.
    void popScene();
    void popToRootScene();
    void popToSceneStackLevel(int level);
    void replaceScene(CCScene* pScene);
    unsigned int getSceneStackCount() const;

    // The director is purged on the next mainLoop().
    void end();
    void pause();
    void resume();

    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;

    // One frame: time step, scheduler, scene switch; then, with a GL view,
    // clear, visit the running scene (and the notification node) inside a
    // pushed model-view matrix, and swap buffers. Without GL the scene is
    // still visited (transforms and draw hooks run; nothing touches GL).
    void drawScene();

    // GL defaults: alpha blending on, depth test off, the projection, black
    // clear colour. Runs when a view with a context is set and when the
    // projection changes; does nothing without GL.
    void setGLDefaultValues();
    void setAlphaBlending(bool bOn);
    void setDepthTest(bool bOn);
    ccDirectorProjection getProjection() { return m_eProjection; }
    // Sets the viewport to the view's design area and loads the projection
    // and an identity model-view matrix on the kmGL stacks.
    void setProjection(ccDirectorProjection kProjection);
    // Re-applies the current projection (after a frame or design size change).
    void reshapeProjection(const CCSize& newWindowSize);
    // The viewport over the design area (through the view).
    void setViewport();
    // Distance of the 3D camera from the z = 0 plane.
    float getZEye();
    // Drops cached resources that can be loaded again.
    void purgeCachedData();
    void setDefaultValues();

    virtual void mainLoop() = 0;

    float getContentScaleFactor() { return m_fContentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    virtual CCScheduler* getScheduler();
    virtual void setScheduler(CCScheduler* pScheduler);
    virtual CCActionManager* getActionManager();
    virtual void setActionManager(CCActionManager* pActionManager);

    // The engine's touch dispatcher: gets the view's touches while no native
    // dispatcher is set. Made by init(); the director holds one reference.
    virtual CCTouchDispatcher* getTouchDispatcher();
    virtual void setTouchDispatcher(CCTouchDispatcher* pTouchDispatcher);
    // The game's touch dispatcher; the view hands it raw touches while set.
    virtual rnNativeTouchDispatcher* getNativeTouchDispatcher();
    virtual void setNativeTouchDispatcher(rnNativeTouchDispatcher* pDispatcher);
    // Back and menu keys while no native dispatcher takes them. Made by init().
    virtual CCKeypadDispatcher* getKeypadDispatcher();
    virtual void setKeypadDispatcher(CCKeypadDispatcher* pKeypadDispatcher);
    // Made by init(); the director owns the one it holds and deletes it when
    // another is set.
    virtual CCAccelerometer* getAccelerometer();
    virtual void setAccelerometer(CCAccelerometer* pAccelerometer);

    // Seconds between the last two frames.
    float getDeltaTime() const { return m_fDeltaTime; }

    // Whether a director exists now (tests use it to purge between cases).
    static bool hasSharedDirector();

protected:
    static const int kStatsLabelCount = 4;

    void purgeDirector();
    void setNextScene();
    void calculateDeltaTime();
    // Counts the frame and, while the statistics are on, refreshes and draws them.
    void showStats();
    void createStatsLabels();
    void placeStatsLabels();
    void releaseStatsLabels();

    bool m_bPurgeDirecotorInNextLoop;
    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    CCTouchDispatcher* m_pTouchDispatcher;
    CCKeypadDispatcher* m_pKeypadDispatcher;
    CCAccelerometer* m_pAccelerometer;
    rnNativeTouchDispatcher* m_pNativeTouchDispatcher;
    CCEGLView* m_pobOpenGLView;

    double m_dAnimationInterval;
    double m_dOldAnimationInterval;

    bool m_bLandscape;
    bool m_bDisplayStats;
    bool m_bRasterizing = true;
    float m_fAccumDt;
    float m_fFrameRate;
    bool m_bPaused;
    unsigned int m_uTotalFrames;
    unsigned int m_uFrames;
    float m_fSecondsPerFrame;
    // Frames per second, seconds per frame, draw calls / live nodes, memory.
    CCLabelTTF* m_pStatsLabels[kStatsLabelCount];
    char m_pszFPS[128];

    CCScene* m_pRunningScene;
    CCScene* m_pNextScene;
    bool m_bSendCleanupToScene;
    CCArray* m_pobScenesStack;

    cc_timeval m_sLastUpdate;
    bool m_bLastUpdateValid;
    float m_fDeltaTime;
    bool m_bNextDeltaTimeZero;

    CCSize m_obWinSizeInPoints;
    float m_fContentScaleFactor;
    CCNode* m_pNotificationNode;
    ccDirectorProjection m_eProjection;
};

// The director used on every platform: one frame per mainLoop() call while
// the animation runs.
class CCDisplayLinkDirector : public CCDirector {
public:
    CCDisplayLinkDirector() : m_bInvalid(false) {}

    void mainLoop() override;
    void setAnimationInterval(double dValue) override;
    void startAnimation() override;
    void stopAnimation() override;
    bool isAnimationRunning() const { return !m_bInvalid; }

protected:
    bool m_bInvalid;
};

}  // namespace cocos2d
