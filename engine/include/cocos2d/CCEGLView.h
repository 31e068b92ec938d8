#pragma once
// The GL view, with three backends chosen by the shell before the view is
// made (game code never chooses):
//   none      - no window, no GL context; sizes, resolution policy and the
//               touch delegate still work, nothing is drawn. The default, so
//               model and screen logic run without a display.
//   window    - an SDL2 window with an OpenGL ES 2.0 context.
//   offscreen - the same through SDL's "offscreen" video driver (no display);
//               for render tests and screenshots.
//
//   CCEGLView::setBackend(kCCViewBackendOffscreen, 960, 640);
//   CCEGLView* view = CCEGLView::sharedOpenGLView();   // window + context made here
//   view->setDesignResolutionSize(480, 320, kResolutionShowAll);
//   CCDirector::sharedDirector()->setOpenGLView(view);
//
// When the window or context can't be made the error is logged and the view
// runs as the none backend (isOpenGLReady() false, getViewBackend() none).
// Only one view with a context exists at a time.

#include "cocos2d/CCEGLViewProtocol.h"

namespace cocos2d {

enum CCViewBackend {
    kCCViewBackendNone,
    kCCViewBackendWindow,
    kCCViewBackendOffscreen,
};

class CCEGLView : public CCEGLViewProtocol {
public:
    // A none-backend view with a 1280 x 720 frame.
    CCEGLView();
    ~CCEGLView() override;

    // The one view, made on first use with the chosen backend and frame size.
    static CCEGLView* sharedOpenGLView();
    // Whether the shared view exists now.
    static bool hasSharedOpenGLView();

    // Chooses what the next sharedOpenGLView() that makes the view uses
    // (frame size in pixels; default none, 1280 x 720). Doesn't touch an
    // existing view.
    static void setBackend(CCViewBackend backend);
    static void setBackend(CCViewBackend backend, float frameWidth, float frameHeight);
    static CCViewBackend getBackend();
    // What this view runs: the chosen backend, or none when making it failed.
    CCViewBackend getViewBackend() const { return m_eBackend; }

    // True while the view has its GL context (window and offscreen backends).
    bool isOpenGLReady() override;
    // Destroys the GL context and window, then the view (the shared one included).
    void end() override;
    // Presents the frame (SDL_GL_SwapWindow); nothing without a context.
    void swapBuffers() override;
    // Starts or stops SDL text input (nothing without a window).
    void setIMEKeyboardState(bool bOpen) override;
    // Resizes the window's drawable too, when there is one (an offscreen view
    // moves its context to a new surface: GL objects stay). As for every view,
    // the design resolution becomes the frame size until set again.
    void setFrameSize(float width, float height) override;
    void setWindowTitle(const char* title);

    // In design points: scaled by the resolution policy and offset by the
    // viewport, then handed to GL. Nothing happens without a context.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    // Whether GL_SCISSOR_TEST is on (false without a context).
    virtual bool isScissorEnabled();
    // The GL scissor box in design points (zero rect without a context).
    virtual CCRect getScissorRect();

    // Reads pending window-system events (the director calls it once per
    // frame). A window close request ends the director. The left mouse button
    // is touch 0 and fingers are touches (both in frame pixels); Escape and
    // the Android back key are key 1, F1 and the menu key key 2; typed text,
    // Backspace and Return go to the IME dispatcher.
    void pollEvents();
    // Whether the window was asked to close.
    bool isCloseRequested() const { return m_bCloseRequested; }

private:
    // Makes the SDL window and context for the backend; false on failure.
    bool createGLWindow(CCViewBackend backend, float width, float height);
    void destroyGLWindow();
    enum TouchFeed { kFeedBegin, kFeedMove, kFeedEnd, kFeedCancel };
    // One touch at frame pixels to the touch entry points.
    void feedTouch(TouchFeed phase, int id, float x, float y);
    // A mouse position (window coordinates) in frame pixels.
    CCPoint mouseToFrame(int x, int y) const;

    CCViewBackend m_eBackend;
    void* m_pWindow;     // SDL_Window*
    void* m_pGLContext;  // SDL_GLContext
    bool m_bCloseRequested;
    // The left button is held: the mouse is touch 0, last seen at m_obMousePos.
    bool m_bMouseDown;
    CCPoint m_obMousePos;
};

}  // namespace cocos2d
