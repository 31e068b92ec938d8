#include "cocos2d/CCEGLView.h"

namespace cocos2d {

namespace cceglview_detail {
CCEGLView* g_sharedView = nullptr;
// A screen of the size the game is designed for, so sizes are never 0.
const float kNoneFrameWidth = 1280.0f;
const float kNoneFrameHeight = 720.0f;
}  // namespace cceglview_detail

CCEGLView::CCEGLView() {
    setFrameSize(cceglview_detail::kNoneFrameWidth, cceglview_detail::kNoneFrameHeight);
}

CCEGLView::~CCEGLView() {
    if (cceglview_detail::g_sharedView == this) cceglview_detail::g_sharedView = nullptr;
}

CCEGLView* CCEGLView::sharedOpenGLView() {
    if (!cceglview_detail::g_sharedView) cceglview_detail::g_sharedView = new CCEGLView();
    return cceglview_detail::g_sharedView;
}

bool CCEGLView::hasSharedOpenGLView() {
    return cceglview_detail::g_sharedView != nullptr;
}

bool CCEGLView::isOpenGLReady() {
    return false;
}

void CCEGLView::end() {
    delete this;
}

void CCEGLView::swapBuffers() {}

void CCEGLView::setIMEKeyboardState(bool bOpen) {
    (void)bOpen;
}

}  // namespace cocos2d
