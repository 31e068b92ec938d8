/*
 * Gives the engine its screen through SDL: a window or offscreen surface with an OpenGL ES 2.0
 * context, or a bare frame size when the backend is none. setBackend stores a choice that
 * sharedOpenGLView reads when it makes the shared view, so the choice has to come first.
 * createGLWindow then starts video, makes window and context, and hands the drawable size to
 * CCEGLViewProtocol, whose scale and viewport turn design points into pixels here. pollEvents
 * works the other way, turning SDL input into frame pixels for the base class's touch handlers.
 * g_contextOwner limits the GL context to one view at a time.
 */
#include "cocos2d/CCEGLView.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCIMEDispatcher.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/ccGLStateCache.h"

namespace cocos2d {

namespace cceglview_detail {
CCEGLView* g_sharedView = nullptr;
// A screen of the size the game is designed for, so sizes are never 0.
const float kNoneFrameWidth = 1280.0f;
const float kNoneFrameHeight = 720.0f;

// What the next shared view is made with.
CCViewBackend g_chosenBackend = kCCViewBackendNone;
// Read once, when sharedOpenGLView makes the view; a later change shows up only after that view is
// destroyed and a new one is asked for.
float g_chosenWidth = kNoneFrameWidth;
float g_chosenHeight = kNoneFrameHeight;

// The view that holds the one GL context.
CCEGLView* g_contextOwner = nullptr;

// The video subsystem and the GL library stay loaded once started: unloading
// the GL driver between views costs a reload each time and takes its symbols
// away from the leak checker's reports.
bool g_glLibraryHeld = false;

// Starts SDL video with the driver the backend needs (again, when another
// driver runs now). False on failure.
bool startVideo(CCViewBackend backend) {
    bool wantOffscreen = backend == kCCViewBackendOffscreen;
    // SDL runs one video driver at a time, so video that already runs is kept only if it is
    // offscreen exactly when offscreen is wanted. Otherwise it is shut down and started again
    // below.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* current = SDL_GetCurrentVideoDriver();
        bool isOffscreen = current && std::strcmp(current, "offscreen") == 0;
        if (isOffscreen == wantOffscreen) return true;
        if (g_glLibraryHeld) {
            // The GL library belongs to the driver that loaded it, so it is given back before that
            // driver quits. Clearing the flag makes createGLWindow load it again under the new
            // driver.
            SDL_GL_UnloadLibrary();
            g_glLibraryHeld = false;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Offscreen is forced over any SDL_VIDEODRIVER; a window uses the user's choice or SDL's.
    if (wantOffscreen)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        CCLog("CCEGLView: SDL video init failed: %s", SDL_GetError());
        return false;
    }
    return true;
}

// Design points to frame pixels, rounded so adjacent rectangles share edges.
int pointsToPixels(float points, float scale, float offset) {
    // lround rounds halves away from zero: with offset 0 and scale 1.5, point 1 becomes pixel 2
    // and point 2 becomes pixel 3.
    return static_cast<int>(std::lround(points * scale + offset));
}
}  // namespace cceglview_detail

CCEGLView::CCEGLView()
    : m_eBackend(kCCViewBackendNone),
      m_pWindow(nullptr),
      m_pGLContext(nullptr),
      m_bCloseRequested(false),
      m_bMouseDown(false) {
    // There is no window yet, so this only stores the default size in the base class.
    setFrameSize(cceglview_detail::kNoneFrameWidth, cceglview_detail::kNoneFrameHeight);
}

// Tears down the GL side first, then forgets the shared pointer if it was this view, so that the
// next sharedOpenGLView makes a new one instead of returning a deleted object.
CCEGLView::~CCEGLView() {
    destroyGLWindow();
    if (cceglview_detail::g_sharedView == this) cceglview_detail::g_sharedView = nullptr;
}

// Makes the view on first use from the stored choice. It does not return null when GL cannot be
// had: callers must ask isOpenGLReady before they rely on a context.
CCEGLView* CCEGLView::sharedOpenGLView() {
    using namespace cceglview_detail;
    if (!g_sharedView) {
        g_sharedView = new CCEGLView();
        if (g_chosenBackend != kCCViewBackendNone) {
            // On failure the view stays a none view of the asked size.
            if (!g_sharedView->createGLWindow(g_chosenBackend, g_chosenWidth, g_chosenHeight))
                g_sharedView->setFrameSize(g_chosenWidth, g_chosenHeight);
        } else if (g_chosenWidth != kNoneFrameWidth || g_chosenHeight != kNoneFrameHeight) {
            g_sharedView->setFrameSize(g_chosenWidth, g_chosenHeight);
        }
    }
    return g_sharedView;
}

// Lets a caller test for the view without creating it, which sharedOpenGLView would do.
bool CCEGLView::hasSharedOpenGLView() {
    return cceglview_detail::g_sharedView != nullptr;
}

void CCEGLView::setBackend(CCViewBackend backend) {
    setBackend(backend, cceglview_detail::kNoneFrameWidth, cceglview_detail::kNoneFrameHeight);
}

// Stores the choice for the next shared view; a view that already exists is not touched. The size
// test is written as a negated "all in range", so a NaN, for which every comparison is false, also
// falls back to the default. If one side is out of range both are replaced: 0 x 600 becomes 1280 x
// 720.
void CCEGLView::setBackend(CCViewBackend backend, float frameWidth, float frameHeight) {
    cceglview_detail::g_chosenBackend = backend;
    // A frame needs a size; nonsense sizes fall back to the default.
    if (!(frameWidth >= 1.0f && frameHeight >= 1.0f && frameWidth <= 16384.0f && frameHeight <= 16384.0f)) {
        frameWidth = cceglview_detail::kNoneFrameWidth;
        frameHeight = cceglview_detail::kNoneFrameHeight;
    }
    cceglview_detail::g_chosenWidth = frameWidth;
    cceglview_detail::g_chosenHeight = frameHeight;
}

// Tells what was chosen, not what runs: after a failed createGLWindow this still names the wanted
// backend, while the view's own m_eBackend stays none.
CCViewBackend CCEGLView::getBackend() {
    return cceglview_detail::g_chosenBackend;
}

// Builds window, context and frame in that order. Members and g_contextOwner are set only once the
// context is current, so each failure return leaves the view as it was. The SDL video subsystem,
// and the GL library if it was loaded, stay up after a failure.
bool CCEGLView::createGLWindow(CCViewBackend backend, float width, float height) {
    using namespace cceglview_detail;
    if (g_contextOwner) {
        CCLog("CCEGLView: another view already holds the GL context");
        return false;
    }
    if (!startVideo(backend)) return false;
    // SDL keeps these attributes globally, so leftovers of an earlier window are cleared first.
    // They must be set before SDL_CreateWindow, which chooses the pixel format from them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Loaded once and held across views. The flag also keeps the loads balanced with the single
    // unload in startVideo.
    if (!g_glLibraryHeld) {
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            CCLog("CCEGLView: no GL library: %s", SDL_GetError());
            return false;
        }
        g_glLibraryHeld = true;
    }

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= backend == kCCViewBackendWindow ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(m_szViewName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(width), static_cast<int>(height), flags);
    if (!window) {
        CCLog("CCEGLView: SDL_CreateWindow failed: %s", SDL_GetError());
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // The context must be current on this thread before the GL calls further down. On failure
    // whatever was made is taken apart in reverse, the context before its window.
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        CCLog("CCEGLView: no OpenGL ES 2.0 context: %s", SDL_GetError());
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return false;
    }
    // The window follows the display; offscreen frames are never presented.
    SDL_GL_SetSwapInterval(backend == kCCViewBackendWindow ? 1 : 0);

    m_pWindow = window;
    m_pGLContext = context;
    m_eBackend = backend;
    g_contextOwner = this;

    // The drawable is measured in pixels and can be larger than the size asked for on a
    // high-density display. The asked size stands in when SDL reports nothing usable.
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    if (drawableW <= 0 || drawableH <= 0) {
        drawableW = static_cast<int>(width);
        drawableH = static_cast<int>(height);
    }
    // The base version is called on purpose: this class's own setFrameSize would resize the window
    // that was just made.
    CCEGLViewProtocol::setFrameSize(static_cast<float>(drawableW), static_cast<float>(drawableH));

    // glGetString may return null, hence the "?" in the log line.
    const GLubyte* version = glGetString(GL_VERSION);
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const char* driver = SDL_GetCurrentVideoDriver();
    CCLog("CCEGLView: %s on %s (%s), %d x %d", version ? reinterpret_cast<const char*>(version) : "?",
          renderer ? reinterpret_cast<const char*>(renderer) : "?", driver ? driver : "?", drawableW, drawableH);

    // Raised only now that a context is current. It comes before the shader reload, which needs
    // working GL.
    ccGLSetAvailable(true);
    glViewport(0, 0, drawableW, drawableH);
    // Programs made before the context (or in an earlier one) compile now.
    if (CCShaderCache::hasSharedShaderCache()) CCShaderCache::sharedShaderCache()->reloadDefaultShaders();
    return true;
}

// Does nothing without a window, so end and the destructor can both call it. The order matters: GL
// is marked unavailable, the context is unbound and deleted, and the window it drew to goes last.
void CCEGLView::destroyGLWindow() {
    if (!m_pWindow) return;
    ccGLSetAvailable(false);
    if (m_pGLContext) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_pWindow), nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_pGLContext));
    }
    SDL_DestroyWindow(static_cast<SDL_Window*>(m_pWindow));
    m_pWindow = nullptr;
    m_pGLContext = nullptr;
    m_eBackend = kCCViewBackendNone;
    // A press still held is forgotten without a cancel being sent, so a new window does not start
    // with the button down.
    m_bMouseDown = false;
    // Releases the claim on the GL context, so that createGLWindow can succeed again for this or
    // another view.
    if (cceglview_detail::g_contextOwner == this) cceglview_detail::g_contextOwner = nullptr;
}

bool CCEGLView::isOpenGLReady() {
    return m_pGLContext != nullptr;
}

// The view deletes itself here, so it must have been made with new, and no member or pointer to it
// may be used after the call.
void CCEGLView::end() {
    destroyGLWindow();
    delete this;
}

void CCEGLView::swapBuffers() {
    if (!m_pWindow || !m_pGLContext) return;
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_pWindow));
    // A swap of an offscreen surface presents nothing and lets the software
    // renderer queue every frame's work (and its memory) without end: each
    // frame is finished here, as a window's swap finishes it.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The running driver is asked rather than m_eBackend, because a view with the window backend
    // can also end up on the offscreen driver.
    if (driver && std::strcmp(driver, "offscreen") == 0) glFinish();
}

void CCEGLView::setIMEKeyboardState(bool bOpen) {
    // Text input belongs to SDL's video subsystem, which only a window starts.
    if (!m_pWindow) return;
    if (bOpen)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// Changes the surface first and then records the size it really got. A view without a window takes
// any size as given. With a window, a refused size or a failed offscreen resize returns early and
// leaves both the surface and the stored size as they were.
void CCEGLView::setFrameSize(float width, float height) {
    // A GL surface needs a real size.
    if (m_pWindow && !(width >= 1.0f && height >= 1.0f && width <= 16384.0f && height <= 16384.0f)) {
        CCLog("CCEGLView: frame size %g x %g ignored", width, height);
        return;
    }
    const char* driver = m_pWindow ? SDL_GetCurrentVideoDriver() : nullptr;
    // SDL may fall back to the offscreen driver for a window when there is no display.
    bool offscreenSurface = driver && std::strcmp(driver, "offscreen") == 0;
    if (m_pWindow && offscreenSurface) {
        // An offscreen surface keeps its size: move the context (and every GL
        // object in it) onto a new surface of the new size.
        SDL_Window* resized = SDL_CreateWindow(m_szViewName, 0, 0, static_cast<int>(width),
                                               static_cast<int>(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // The context is bound to the new surface before the old one is destroyed, so textures,
        // programs and buffers live on and there is a usable surface throughout. If either step
        // fails, the old window stays in m_pWindow.
        if (resized && SDL_GL_MakeCurrent(resized, static_cast<SDL_GLContext>(m_pGLContext)) == 0) {
            SDL_DestroyWindow(static_cast<SDL_Window*>(m_pWindow));
            m_pWindow = resized;
        } else {
            CCLog("CCEGLView: offscreen resize failed: %s", SDL_GetError());
            if (resized) SDL_DestroyWindow(resized);
            return;
        }
    }
    if (m_pWindow) {
        SDL_Window* window = static_cast<SDL_Window*>(m_pWindow);
        // An offscreen surface already has its size from the replacement above; a real window is
        // resized in place. Fractions are cut off, so 800.7 asks for 800.
        if (!offscreenSurface) SDL_SetWindowSize(window, static_cast<int>(width), static_cast<int>(height));
        // The window system may grant another size, or count in points. The pixel size it reports
        // replaces the wanted one, so the base class computes its scale from real pixels.
        int drawableW = 0, drawableH = 0;
        SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
        if (drawableW > 0 && drawableH > 0) {
            width = static_cast<float>(drawableW);
            height = static_cast<float>(drawableH);
        }
    }
    CCEGLViewProtocol::setFrameSize(width, height);
}

// The name is stored even without a window, and createGLWindow and the offscreen resize use it for
// windows made later. A null title is ignored. An empty one leaves the stored name alone but still
// clears the title of an open window.
void CCEGLView::setWindowTitle(const char* title) {
    if (!title) return;
    setViewName(title);
    if (m_pWindow) SDL_SetWindowTitle(static_cast<SDL_Window*>(m_pWindow), title);
}

// Both edges are converted to pixels and the size is their difference. At scale 1.5 with no
// offset, a rectangle at x 1 of width 1 covers pixels 2 to 3, and its neighbour at x 2 starts at
// 3. Converting the width by itself would give 2 and overlap the neighbour.
void CCEGLView::setViewPortInPoints(float x, float y, float w, float h) {
    if (!isOpenGLReady()) return;
    // Draws still waiting in the batch belong to the old viewport, so they are sent before it
    // changes.
    ccGLFlushBatch();
    using cceglview_detail::pointsToPixels;
    int x0 = pointsToPixels(x, m_fScaleX, m_obViewPortRect.origin.x);
    int y0 = pointsToPixels(y, m_fScaleY, m_obViewPortRect.origin.y);
    int x1 = pointsToPixels(x + w, m_fScaleX, m_obViewPortRect.origin.x);
    int y1 = pointsToPixels(y + h, m_fScaleY, m_obViewPortRect.origin.y);
    // GL rejects negative sizes with an error, so a rectangle with a negative width or height
    // becomes empty.
    glViewport(x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0);
}

// Uses the same edge rounding as setViewPortInPoints, so a clip and a viewport given the same
// points cover the same pixels. It sets the box only; whether the scissor test is enabled is left
// as it is.
void CCEGLView::setScissorInPoints(float x, float y, float w, float h) {
    if (!isOpenGLReady()) return;
    ccGLFlushBatch();
    using cceglview_detail::pointsToPixels;
    int x0 = pointsToPixels(x, m_fScaleX, m_obViewPortRect.origin.x);
    int y0 = pointsToPixels(y, m_fScaleY, m_obViewPortRect.origin.y);
    int x1 = pointsToPixels(x + w, m_fScaleX, m_obViewPortRect.origin.x);
    int y1 = pointsToPixels(y + h, m_fScaleY, m_obViewPortRect.origin.y);
    glScissor(x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0);
}

bool CCEGLView::isScissorEnabled() {
    if (!isOpenGLReady()) return false;
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

// Undoes the mapping of setScissorInPoints: at scale 2 with a viewport origin of 100, a box at
// pixel 300 that is 200 wide gives x 100 and width 100. As the box was rounded to whole pixels,
// the result can differ slightly from what was set. Without GL or a scale it is the zero
// rectangle.
CCRect CCEGLView::getScissorRect() {
    if (!isOpenGLReady() || m_fScaleX == 0.0f || m_fScaleY == 0.0f) return CCRectZero;
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    float x = (box[0] - m_obViewPortRect.origin.x) / m_fScaleX;
    float y = (box[1] - m_obViewPortRect.origin.y) / m_fScaleY;
    return CCRect(x, y, box[2] / m_fScaleX, box[3] / m_fScaleY);
}

CCPoint CCEGLView::mouseToFrame(int x, int y) const {
    // Window coordinates may be points on a high-density display; the frame is pixels.
    int windowW = 0, windowH = 0;
    // The sizes stay 0 without a window, and the factors below are then 1. With a window 800 wide
    // and a frame of 1600, the factor is 2 and mouse x 100 becomes 200.
    if (m_pWindow) SDL_GetWindowSize(static_cast<SDL_Window*>(m_pWindow), &windowW, &windowH);
    float fx = windowW > 0 ? m_obScreenSize.width / windowW : 1.0f;
    float fy = windowH > 0 ? m_obScreenSize.height / windowH : 1.0f;
    return CCPoint(x * fx, y * fy);
}

// Wraps one touch in one-element arrays, the form the base class handlers take. x and y are frame
// pixels; the handlers turn them into design points.
void CCEGLView::feedTouch(TouchFeed phase, int id, float x, float y) {
    int ids[1] = {id};
    float xs[1] = {x};
    float ys[1] = {y};
    switch (phase) {
        case kFeedBegin:
            handleTouchesBegin(1, ids, xs, ys);
            break;
        case kFeedMove:
            handleTouchesMove(1, ids, xs, ys);
            break;
        case kFeedEnd:
            handleTouchesEnd(1, ids, xs, ys);
            break;
        case kFeedCancel:
            handleTouchesCancel(1, ids, xs, ys);
            break;
    }
}

// Empties SDL's queue and handles each event at once. The mouse acts as one finger with id 0,
// followed from a left press to its release or to the loss of focus. A request to close is only
// noted in the loop and acted on afterwards, when no event is left half handled.
void CCEGLView::pollEvents() {
    if (!m_pWindow) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                m_bCloseRequested = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    m_bCloseRequested = true;
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_bMouseDown) {
                    // The button-up goes elsewhere now: the touch ends here.
                    m_bMouseDown = false;
                    feedTouch(kFeedCancel, 0, m_obMousePos.x, m_obMousePos.y);
                }
                break;
            // Mouse events SDL makes from fingers are skipped: the fingers come on their own.
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || m_bMouseDown)
                    break;
                // Set before the touch is sent, so a second press cannot begin the same touch
                // again. Motion and release are ignored until it is set.
                m_bMouseDown = true;
                m_obMousePos = mouseToFrame(event.button.x, event.button.y);
                feedTouch(kFeedBegin, 0, m_obMousePos.x, m_obMousePos.y);
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID || !m_bMouseDown) break;
                m_obMousePos = mouseToFrame(event.motion.x, event.motion.y);
                feedTouch(kFeedMove, 0, m_obMousePos.x, m_obMousePos.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !m_bMouseDown)
                    break;
                m_bMouseDown = false;
                m_obMousePos = mouseToFrame(event.button.x, event.button.y);
                feedTouch(kFeedEnd, 0, m_obMousePos.x, m_obMousePos.y);
                break;
            // Likewise finger events SDL makes from the mouse.
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                TouchFeed phase = event.type == SDL_FINGERDOWN     ? kFeedBegin
                                  : event.type == SDL_FINGERMOTION ? kFeedMove
                                                                   : kFeedEnd;
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the frame size: 0.5 on a frame 1280 wide is pixel 640.
                feedTouch(phase, static_cast<int>(event.tfinger.fingerId), event.tfinger.x * m_obScreenSize.width,
                          event.tfinger.y * m_obScreenSize.height);
                break;
            }
            case SDL_KEYDOWN: {
                SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                    // A held key is one press.
                    if (!event.key.repeat) handleKeypad(1);
                } else if (key == SDLK_F1 || key == SDLK_MENU) {
                    if (!event.key.repeat) handleKeypad(2);
                } else if (key == SDLK_BACKSPACE) {
                    // Key repeats are let through here, unlike for the back and menu keys, so
                    // holding backspace keeps deleting.
                    CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
                } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                    // SDL sends no text event for Return, so the line break is inserted from the
                    // key press.
                    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
                }
                break;
            }
            case SDL_TEXTINPUT: {
                const char* text = event.text.text;
                // The length is limited to SDL's fixed array, so the scan ends there even without
                // a terminator. The count is in bytes of UTF-8, not in characters.
                int len = static_cast<int>(strnlen(text, sizeof(event.text.text)));
                if (len > 0) CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text, len);
                break;
            }
            default:
                break;
        }
    }
    // The request stays set, so a close that arrives before the director uses this view is acted
    // on by a later poll. A director that shows another view is not ended.
    if (m_bCloseRequested && CCDirector::hasSharedDirector()) {
        CCDirector* director = CCDirector::sharedDirector();
        if (director->getOpenGLView() == this) director->end();
    }
}

}  // namespace cocos2d
