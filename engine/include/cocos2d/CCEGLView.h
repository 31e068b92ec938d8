#pragma once
// The GL view. This build has only the "none" backend: no window and no GL
// context; sizes, resolution policy and the touch delegate still work, so
// model and screen logic run without a display.

#include "cocos2d/CCEGLViewProtocol.h"

namespace cocos2d {

class CCEGLView : public CCEGLViewProtocol {
public:
    CCEGLView();
    ~CCEGLView() override;

    // The one view, created on first use with a 1280 x 720 frame.
    static CCEGLView* sharedOpenGLView();
    // Whether the shared view exists now.
    static bool hasSharedOpenGLView();

    bool isOpenGLReady() override;
    // Destroys the view (the shared one included).
    void end() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool bOpen) override;
};

}  // namespace cocos2d
