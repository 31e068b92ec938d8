/*
 * Implements the items a menu can hold: a base item that calls a handler, and variants that show a
 * label or up to three images. Presses come in either from the menu, which calls selected,
 * unselected and activate directly, or through rnOnNativeTouchEvent, which maps event codes to the
 * same three methods. The variants override these to add a zoom or swap pictures, and leave the
 * flags, the click sound and the handler call to the base class. Labels and images live as
 * children of the item, with plain pointers kept beside them for quick access.
 */
#include "cocos2d/CCMenuItem.h"

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCSprite.h"

namespace cocos2d {

namespace ccmenuitem_detail {
// One player shared by all items; while it is null, activate plays no sound.
CCMenuItem::ClickSoundPlayer g_clickSoundPlayer = nullptr;

// Hit-test, pass on, and the click events (press, 1024, leave, click).
const unsigned int kMenuItemTouchFlags = 0x60000E01u;
const float kLabelZoomDuration = 0.1f;
const float kLabelZoomFactor = 1.2f;

// Gives null both for a null node and for one that has no colour interface, so callers need a
// single test.
CCRGBAProtocol* rgba(CCNode* node) {
    return node ? dynamic_cast<CCRGBAProtocol*>(node) : nullptr;
}
}  // namespace ccmenuitem_detail

// ---- CCMenuItem ----

void CCMenuItem::setClickSoundPlayer(ClickSoundPlayer player) {
    ccmenuitem_detail::g_clickSoundPlayer = player;
}

CCMenuItem::ClickSoundPlayer CCMenuItem::getClickSoundPlayer() {
    return ccmenuitem_detail::g_clickSoundPlayer;
}

// An item starts disabled, and activate does nothing until initWithTarget enables it.
CCMenuItem::CCMenuItem()
    : m_bSelected(false), m_bEnabled(false), m_pListener(nullptr), m_pfnSelector(nullptr) {
    m_uTouchFlags = ccmenuitem_detail::kMenuItemTouchFlags;
}

CCMenuItem::~CCMenuItem() {}

CCMenuItem* CCMenuItem::create() {
    return create(nullptr, nullptr);
}

CCMenuItem* CCMenuItem::create(CCObject* rec, SEL_MenuHandler selector) {
    CCMenuItem* item = new CCMenuItem();
    item->initWithTarget(rec, selector);
    item->autorelease();
    return item;
}

bool CCMenuItem::initWithTarget(CCObject* rec, SEL_MenuHandler selector) {
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    // The target is stored without a retain, so it must outlive the item or be cleared with
    // setTarget.
    m_pListener = rec;
    m_pfnSelector = selector;
    m_bEnabled = true;
    m_bSelected = false;
    return true;
}

// The item's box in its parent's coordinates, with scale left out. Position (200, 100), size 100
// by 40 and a centred anchor give an origin of (150, 80).
CCRect CCMenuItem::rect() {
    return CCRect(m_obPosition.x - m_obContentSize.width * m_obAnchorPoint.x,
                  m_obPosition.y - m_obContentSize.height * m_obAnchorPoint.y, m_obContentSize.width,
                  m_obContentSize.height);
}

void CCMenuItem::selected() {
    m_bSelected = true;
}

void CCMenuItem::unselected() {
    m_bSelected = false;
}

void CCMenuItem::activate() {
    if (!m_bEnabled) return;
    // A handler may drop the last other reference to the item.
    retain();
    ClickSoundPlayer player = ccmenuitem_detail::g_clickSoundPlayer;
    // The sound starts before the handler, which may change the item or its parent. An item
    // outside any parent stays silent but still calls its handler.
    if (m_pParent && !m_clickSound.empty() && player) player(m_clickSound.c_str());
    if (m_pListener && m_pfnSelector) (m_pListener->*m_pfnSelector)(this);
    // This may destroy the item, so nothing may touch a member after it.
    release();
}

bool CCMenuItem::isEnabled() {
    return m_bEnabled;
}

void CCMenuItem::setEnabled(bool value) {
    m_bEnabled = value;
}

bool CCMenuItem::isSelected() {
    return m_bSelected;
}

void CCMenuItem::setTarget(CCObject* rec, SEL_MenuHandler selector) {
    m_pListener = rec;
    m_pfnSelector = selector;
}

void CCMenuItem::setClickSound(const char* file) {
    // A null pointer is replaced first, because a string cannot be assigned from null.
    m_clickSound = file ? file : "";
}

// Returns the bits of the code that the item's flags accept, whether or not the item is enabled; a
// disabled item answers the same but does not react. The switch compares the whole code, so a
// reaction needs exactly one event value and not a combination.
unsigned int CCMenuItem::rnOnNativeTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch) {
    // Worked out before the switch, since activate may end with the item destroyed.
    const unsigned int answer = m_uTouchFlags & code;
    if (m_bEnabled) {
        switch (code) {
            case kCCTouchEventClick:
                activate();
                break;
            case kCCTouchEventPress:
                selected();
                break;
            case kCCTouchEventLeave:
                unselected();
                break;
            default:
                break;
        }
    }
    return answer;
}

// ---- CCMenuItemLabel ----

CCMenuItemLabel::CCMenuItemLabel()
    : m_tDisabledColor(ccc3(126, 126, 126)),
      m_tColorBackup(ccWHITE),
      m_fOriginalScale(1.0f),
      m_pLabel(nullptr),
      m_tColor(ccWHITE),
      m_cOpacity(255) {}

CCMenuItemLabel::~CCMenuItemLabel() {}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label, CCObject* target, SEL_MenuHandler selector) {
    CCMenuItemLabel* item = new CCMenuItemLabel();
    item->initWithLabel(label, target, selector);
    item->autorelease();
    return item;
}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label) {
    return create(label, nullptr, nullptr);
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector) {
    // Enables the item and stores the handler before the label is attached.
    CCMenuItem::initWithTarget(target, selector);
    m_fOriginalScale = 1.0f;
    m_tColorBackup = ccWHITE;
    setDisabledColor(ccc3(126, 126, 126));
    setLabel(label);
    return true;
}

// Replaces the label and takes over its size, which the menu's hit test relies on. The child list
// keeps the label alive; m_pLabel itself takes no reference.
void CCMenuItemLabel::setLabel(CCNode* label) {
    // Without this return, the same label would be added a second time and then removed as the old
    // one.
    if (label == m_pLabel) return;
    if (label) {
        addChild(label);
        // The label's lower left corner sits on the item's origin, so the label fills exactly the
        // item's box.
        label->setAnchorPoint(CCPoint(0, 0));
        setContentSize(label->getContentSize());
    }
    if (m_pLabel) removeChild(m_pLabel, true);
    m_pLabel = label;
}

void CCMenuItemLabel::setString(const char* text) {
    CCLabelProtocol* protocol = m_pLabel ? dynamic_cast<CCLabelProtocol*>(m_pLabel) : nullptr;
    if (!protocol) return;
    protocol->setString(text);
    // New text can change the label's size, and the touch area has to follow it.
    setContentSize(m_pLabel->getContentSize());
}

// Puts the resting scale back at once, without animating, before the handler runs. Every action on
// the item is stopped, not just the zoom.
void CCMenuItemLabel::activate() {
    if (!m_bEnabled) return;
    // The press zoom must not outlive the press.
    stopAllActions();
    setScale(m_fOriginalScale);
    CCMenuItem::activate();
}

// Starts the press zoom from the saved resting scale. Pressed at scale 1.0, the item grows towards
// 1.2. If it is pressed again while passing 1.1, the tagged action is still found, so the saved
// value stays 1.0 and the target stays 1.2 instead of becoming 1.32.
void CCMenuItemLabel::selected() {
    if (!m_bEnabled) return;
    CCMenuItem::selected();
    const int tag = static_cast<int>(kZoomActionTag);
    if (CCAction* running = getActionByTag(tag)) {
        // Pressed again mid-zoom: keep the scale saved by the first press.
        stopAction(running);
    } else {
        m_fOriginalScale = getScaleX();
    }
    CCAction* zoom = CCScaleTo::create(ccmenuitem_detail::kLabelZoomDuration,
                                       m_fOriginalScale * ccmenuitem_detail::kLabelZoomFactor);
    zoom->setTag(tag);
    runAction(zoom);
}

// Zooms back to the saved scale under the same tag, so that a press during the way back also finds
// a running zoom and does not save a scale from halfway.
void CCMenuItemLabel::unselected() {
    if (!m_bEnabled) return;
    CCMenuItem::unselected();
    const int tag = static_cast<int>(kZoomActionTag);
    stopActionByTag(tag);
    CCAction* zoom = CCScaleTo::create(ccmenuitem_detail::kLabelZoomDuration, m_fOriginalScale);
    zoom->setTag(tag);
    runAction(zoom);
}

void CCMenuItemLabel::setEnabled(bool enabled) {
    // The colour is swapped only on a real change. Disabling a white label twice would otherwise
    // save the grey (126, 126, 126) as the backup, and enabling it would leave it grey.
    if (m_bEnabled != enabled) {
        if (CCRGBAProtocol* label = ccmenuitem_detail::rgba(m_pLabel)) {
            if (!enabled) {
                m_tColorBackup = label->getColor();
                label->setColor(m_tDisabledColor);
            } else {
                label->setColor(m_tColorBackup);
            }
        }
    }
    // Comes last because the test above needs the old value of m_bEnabled.
    CCMenuItem::setEnabled(enabled);
}

void CCMenuItemLabel::setColor(const ccColor3B& color) {
    m_tColor = color;
    if (CCRGBAProtocol* label = ccmenuitem_detail::rgba(m_pLabel)) label->setColor(color);
}

// The label's own colour wins over the stored one, so a disabled item reports the disabled colour.
// The stored value serves only when there is no label with a colour interface.
const ccColor3B& CCMenuItemLabel::getColor() {
    if (CCRGBAProtocol* label = ccmenuitem_detail::rgba(m_pLabel)) return label->getColor();
    return m_tColor;
}

void CCMenuItemLabel::setOpacity(GLubyte opacity) {
    m_cOpacity = opacity;
    if (CCRGBAProtocol* label = ccmenuitem_detail::rgba(m_pLabel)) label->setOpacity(opacity);
}

GLubyte CCMenuItemLabel::getOpacity() {
    if (CCRGBAProtocol* label = ccmenuitem_detail::rgba(m_pLabel)) return label->getOpacity();
    return m_cOpacity;
}

// ---- CCMenuItemSprite ----

CCMenuItemSprite::CCMenuItemSprite()
    : m_pNormalImage(nullptr),
      m_pSelectedImage(nullptr),
      m_pDisabledImage(nullptr),
      m_tColor(ccWHITE),
      m_cOpacity(255) {}

CCMenuItemSprite::~CCMenuItemSprite() {}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite,
                                           CCNode* disabledSprite) {
    return create(normalSprite, selectedSprite, disabledSprite, nullptr, nullptr);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                                           SEL_MenuHandler selector) {
    return create(normalSprite, selectedSprite, nullptr, target, selector);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite,
                                           CCNode* disabledSprite, CCObject* target,
                                           SEL_MenuHandler selector) {
    CCMenuItemSprite* item = new CCMenuItemSprite();
    item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
    item->autorelease();
    return item;
}

// The base class goes first because it sets m_bEnabled, which the image setters read through
// updateImagesVisibility to decide what to show.
bool CCMenuItemSprite::initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                            CCNode* disabledSprite, CCObject* target,
                                            SEL_MenuHandler selector) {
    CCMenuItem::initWithTarget(target, selector);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    return true;
}

// Swaps the normal image, which alone decides the item's size and so its touch area. Passing null
// removes the image and leaves a size of zero.
void CCMenuItemSprite::setNormalImage(CCNode* image) {
    // Setting the current image again must stop here, or the code below would remove the very node
    // it keeps.
    if (image == m_pNormalImage) return;
    if (image) {
        addChild(image, 0, kCCMenuItemNormalTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    // Removed by pointer and not by tag, because for a moment the old and new images both carry
    // the same tag.
    if (m_pNormalImage) removeChild(m_pNormalImage, true);
    m_pNormalImage = image;
    setContentSize(image ? image->getContentSize() : CCSizeZero);
    updateImagesVisibility();
}

// Works like setNormalImage but leaves the item's size alone, so a larger pressed picture does not
// widen the touch area.
void CCMenuItemSprite::setSelectedImage(CCNode* image) {
    if (image == m_pSelectedImage) return;
    if (image) {
        addChild(image, 0, kCCMenuItemSelectedTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (m_pSelectedImage) removeChild(m_pSelectedImage, true);
    m_pSelectedImage = image;
    updateImagesVisibility();
}

void CCMenuItemSprite::setDisabledImage(CCNode* image) {
    if (image == m_pDisabledImage) return;
    if (image) {
        addChild(image, 0, kCCMenuItemDisabledTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (m_pDisabledImage) removeChild(m_pDisabledImage, true);
    m_pDisabledImage = image;
    updateImagesVisibility();
}

// Without a normal image nothing is swapped and only the flag changes. Without a selected image
// the normal one stays up, so a press is never shown as an empty item.
void CCMenuItemSprite::selected() {
    CCMenuItem::selected();
    if (!m_pNormalImage) return;
    if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
    if (m_pSelectedImage) {
        m_pNormalImage->setVisible(false);
        m_pSelectedImage->setVisible(true);
    } else {
        m_pNormalImage->setVisible(true);
    }
}

// Shows the normal image even if the item was disabled during the press; the disabled picture
// comes from updateImagesVisibility.
void CCMenuItemSprite::unselected() {
    CCMenuItem::unselected();
    if (!m_pNormalImage) return;
    m_pNormalImage->setVisible(true);
    if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
    if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
}

void CCMenuItemSprite::setEnabled(bool bEnabled) {
    if (m_bEnabled == bEnabled) return;
    // The flag has to change before the update below, which reads it.
    CCMenuItem::setEnabled(bEnabled);
    updateImagesVisibility();
}

void CCMenuItemSprite::updateImagesVisibility() {
    // Without a disabled image a disabled item keeps showing the normal one.
    const bool showDisabled = !m_bEnabled && m_pDisabledImage;
    // Sets the resting look: a disabled item that has a disabled image shows that one, and
    // otherwise the normal one is visible. The selected image is hidden in both cases, so changing
    // an image or the enabled flag during a press ends the pressed look until selected() runs
    // again.
    if (m_pNormalImage) m_pNormalImage->setVisible(!showDisabled);
    if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
    if (m_pDisabledImage) m_pDisabledImage->setVisible(showDisabled);
}

void CCMenuItemSprite::setColor(const ccColor3B& color) {
    using ccmenuitem_detail::rgba;
    m_tColor = color;
    // Hidden images are coloured too, so the tint stays the same when the pictures are swapped.
    if (CCRGBAProtocol* p = rgba(m_pNormalImage)) p->setColor(color);
    if (CCRGBAProtocol* p = rgba(m_pSelectedImage)) p->setColor(color);
    if (CCRGBAProtocol* p = rgba(m_pDisabledImage)) p->setColor(color);
}

const ccColor3B& CCMenuItemSprite::getColor() {
    // The normal image speaks for all three; the stored value is used when it is missing or has no
    // colour interface.
    if (CCRGBAProtocol* p = ccmenuitem_detail::rgba(m_pNormalImage)) return p->getColor();
    return m_tColor;
}

void CCMenuItemSprite::setOpacity(GLubyte opacity) {
    using ccmenuitem_detail::rgba;
    m_cOpacity = opacity;
    if (CCRGBAProtocol* p = rgba(m_pNormalImage)) p->setOpacity(opacity);
    if (CCRGBAProtocol* p = rgba(m_pSelectedImage)) p->setOpacity(opacity);
    if (CCRGBAProtocol* p = rgba(m_pDisabledImage)) p->setOpacity(opacity);
}

GLubyte CCMenuItemSprite::getOpacity() {
    if (CCRGBAProtocol* p = ccmenuitem_detail::rgba(m_pNormalImage)) return p->getOpacity();
    return m_cOpacity;
}

// ---- CCMenuItemImage ----

CCMenuItemImage* CCMenuItemImage::create() {
    CCMenuItemImage* item = new CCMenuItemImage();
    // Succeeds with no pictures at all; they can be set later through the sprite frame setters.
    if (item->init()) {
        item->autorelease();
        return item;
    }
    CCReleaseFailedInit(item);
    return nullptr;
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage) {
    return create(normalImage, selectedImage, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage) {
    return create(normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage, CCObject* target,
                                         SEL_MenuHandler selector) {
    return create(normalImage, selectedImage, nullptr, target, selector);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage, CCObject* target,
                                         SEL_MenuHandler selector) {
    CCMenuItemImage* item = new CCMenuItemImage();
    if (item->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector)) {
        item->autorelease();
        return item;
    }
    CCReleaseFailedInit(item);
    return nullptr;
}

bool CCMenuItemImage::init() {
    return initWithNormalImage(nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Loads up to three files and hands the sprites to initWithNormalSprite. A null name means no
// picture and is not an error. Only a normal image that fails to load makes the item fail; the
// other two are logged and left out, so the item falls back to its normal picture in those states.
bool CCMenuItemImage::initWithNormalImage(const char* normalImage, const char* selectedImage,
                                          const char* disabledImage, CCObject* target,
                                          SEL_MenuHandler selector) {
    CCNode* normalSprite = nullptr;
    if (normalImage) {
        normalSprite = CCSprite::create(normalImage);
        // Tested before the other files are loaded, so a failure here costs no further loading.
        if (!normalSprite) {
            CCLog("CCMenuItemImage: can't load the normal image %s", normalImage);
            return false;
        }
    }
    CCNode* selectedSprite = selectedImage ? CCSprite::create(selectedImage) : nullptr;
    if (selectedImage && !selectedSprite)
        CCLog("CCMenuItemImage: can't load the selected image %s", selectedImage);
    CCNode* disabledSprite = disabledImage ? CCSprite::create(disabledImage) : nullptr;
    if (disabledImage && !disabledSprite)
        CCLog("CCMenuItemImage: can't load the disabled image %s", disabledImage);
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
}

// Each call builds a new sprite, so passing the same frame twice replaces the old sprite. A null
// frame removes the image.
void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame* frame) {
    setNormalImage(frame ? CCSprite::createWithSpriteFrame(frame) : nullptr);
}

void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame* frame) {
    setSelectedImage(frame ? CCSprite::createWithSpriteFrame(frame) : nullptr);
}

void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame* frame) {
    setDisabledImage(frame ? CCSprite::createWithSpriteFrame(frame) : nullptr);
}

}  // namespace cocos2d
