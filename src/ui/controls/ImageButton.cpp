#include "ui/controls/ImageButton.h"

#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"

namespace Tessarine {

namespace imagebutton_detail {

const float kSquashStepDuration = 0.1f;
const float kSquashWidthFactor = 1.1f;
const float kSquashHeightFactor = 0.7f;
const float kReleaseDuration = 0.1f;

template <typename T>
T* createButton(const char* normalImage, const char* selectedImage, const char* disabledImage) {
    T* button = new T();
    if (button->initWithNormalImage(normalImage, selectedImage, disabledImage, nullptr, nullptr)) {
        button->autorelease();
        return button;
    }
    cocos2d::CCReleaseFailedInit(button);
    return nullptr;
}

}  // namespace imagebutton_detail

// ---- ImageButton ----

ImageButton::ImageButton() : savedScaleX(1.0f), savedScaleY(1.0f), pressEffect(true), pressUnderway(false) {}

ImageButton::~ImageButton() {}

ImageButton* ImageButton::create(const char* normalImage, const char* selectedImage,
                                 const char* disabledImage) {
    return imagebutton_detail::createButton<ImageButton>(normalImage, selectedImage, disabledImage);
}

void ImageButton::stopPressOrSaveScale() {
    if (pressUnderway) {
        // Mid-squash (or cut short by someone stopping every action of the
        // button) the current scale is not the button's own: keep the saved one.
        if (cocos2d::CCAction* running = getActionByTag(static_cast<int>(kPressActionTag))) stopAction(running);
    } else {
        // At rest (never pressed, or the squash is over): the current scale is
        // the button's own, whatever the layout did since the last press.
        savedScaleX = getScaleX();
        savedScaleY = getScaleY();
    }
}

void ImageButton::selected() {
    using namespace imagebutton_detail;
    if (!m_bEnabled) return;
    cocos2d::CCMenuItemSprite::selected();
    if (!pressEffect) return;
    const int tag = static_cast<int>(kPressActionTag);
    stopPressOrSaveScale();
    cocos2d::CCAction* squash = cocos2d::CCSequence::create(
        cocos2d::CCScaleTo::create(kSquashStepDuration, savedScaleX * kSquashWidthFactor,
                                   savedScaleY * kSquashHeightFactor),
        cocos2d::CCScaleTo::create(kSquashStepDuration, savedScaleX, savedScaleY),
        cocos2d::CCCallFunc::create(this, callfunc_selector(ImageButton::pressSettled)), nullptr);
    squash->setTag(tag);
    runAction(squash);
    pressUnderway = true;
}

void ImageButton::unselected() {
    if (!m_bEnabled) return;
    cocos2d::CCMenuItemSprite::unselected();
    if (!pressEffect) return;
    const int tag = static_cast<int>(kPressActionTag);
    stopPressOrSaveScale();
    cocos2d::CCAction* back = cocos2d::CCSequence::createWithTwoActions(
        cocos2d::CCScaleTo::create(imagebutton_detail::kReleaseDuration, savedScaleX, savedScaleY),
        cocos2d::CCCallFunc::create(this, callfunc_selector(ImageButton::pressSettled)));
    back->setTag(tag);
    runAction(back);
    pressUnderway = true;
}

void ImageButton::pressSettled() {
    pressUnderway = false;
}

void ImageButton::visit() {
    // Screens stop every action of their buttons when they move or fold
    // them; a squash cut short that way must not leave the button squashed.
    if (pressUnderway && !getActionByTag(static_cast<int>(kPressActionTag))) {
        setScaleX(savedScaleX);
        setScaleY(savedScaleY);
        pressUnderway = false;
    }
    cocos2d::CCMenuItemImage::visit();
}

// ---- CommandButton ----

CommandButton::CommandButton() {}

CommandButton::~CommandButton() {}

CommandButton* CommandButton::create(const char* normalImage, const char* selectedImage,
                                     const char* disabledImage) {
    return imagebutton_detail::createButton<CommandButton>(normalImage, selectedImage, disabledImage);
}

unsigned int CommandButton::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                 cocos2d::CCTouch* touch) {
    const unsigned int answer = event & m_uTouchFlags;
    if (!m_bEnabled) return answer;
    switch (event) {
        case cocos2d::kCCTouchEventPress:
            selected();
            activate();
            break;
        case cocos2d::kCCTouchEventLeave:
            unselected();
            break;
        default:
            break;
    }
    return answer;
}

}  // namespace Tessarine
