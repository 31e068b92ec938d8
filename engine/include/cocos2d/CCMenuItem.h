#pragma once
// Menu items: a node that calls a bound handler when activated, highlights
// while pressed and can be disabled; the sprite, image and label variants.
// Items react to the game's native touch events themselves (press, leave,
// click) and to a CCMenu's engine touch path.

#include <string>

#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"

namespace cocos2d {

class CCSpriteFrame;

// Tag of the label item's press zoom action.
const unsigned int kZoomActionTag = 0xc0c05002u;

// Child tags of the sprite item's images.
enum {
    kCCMenuItemNormalTag = 0x1,
    kCCMenuItemSelectedTag = 0x2,
    kCCMenuItemDisabledTag = 0x3,
};

class CCMenuItem : public CCNode {
public:
    // Plays a click sound file; the application installs it (null = silent).
    typedef void (*ClickSoundPlayer)(const char* file);
    static void setClickSoundPlayer(ClickSoundPlayer player);
    static ClickSoundPlayer getClickSoundPlayer();

    CCMenuItem();
    ~CCMenuItem() override;

    static CCMenuItem* create();
    static CCMenuItem* create(CCObject* rec, SEL_MenuHandler selector);
    bool initWithTarget(CCObject* rec, SEL_MenuHandler selector);

    // The item's box in its parent's space (position less anchor share).
    CCRect rect();
    // When enabled: the click sound (only while the item has a parent), then
    // the handler with the item as sender.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled();
    virtual void setEnabled(bool value);
    virtual bool isSelected();
    // The target is not retained: it must outlive the binding.
    void setTarget(CCObject* rec, SEL_MenuHandler selector);
    CCObject* getTarget() const { return m_pListener; }
    SEL_MenuHandler getSelector() const { return m_pfnSelector; }

    // Sound file played on activation; empty (the default) plays nothing.
    void setClickSound(const char* file);
    const char* getClickSound() const { return m_clickSound.c_str(); }

    // Press (512) selects, leave (2048) unselects, click (1) activates, all
    // only while enabled; answers the code masked by the touch flags either way.
    unsigned int rnOnNativeTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch) override;

protected:
    bool m_bSelected;
    bool m_bEnabled;
    CCObject* m_pListener;
    SEL_MenuHandler m_pfnSelector;
    std::string m_clickSound;
};

// An item showing a label child (any node with CCLabelProtocol); zooms to
// 1.2 times its scale while pressed and greys the label while disabled.
class CCMenuItemLabel : public CCMenuItem, public CCRGBAProtocol {
public:
    CCMenuItemLabel();
    ~CCMenuItemLabel() override;

    static CCMenuItemLabel* create(CCNode* label, CCObject* target, SEL_MenuHandler selector);
    static CCMenuItemLabel* create(CCNode* label);
    bool initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector);

    // Sets the label's text and takes its new size.
    void setString(const char* label);

    const ccColor3B& getDisabledColor() { return m_tDisabledColor; }
    void setDisabledColor(const ccColor3B& color) { m_tDisabledColor = color; }
    CCNode* getLabel() { return m_pLabel; }
    // Replaces the label child; the item takes the label's size.
    void setLabel(CCNode* label);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // ---- CCRGBAProtocol: passed to the label ----
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override;
    void setOpacity(GLubyte opacity) override;
    GLubyte getOpacity() override;
    void setOpacityModifyRGB(bool bValue) override {}
    bool isOpacityModifyRGB() override { return false; }

protected:
    ccColor3B m_tDisabledColor;
    ccColor3B m_tColorBackup;  // the label's colour before it was disabled
    float m_fOriginalScale;
    CCNode* m_pLabel;
    // Answered when the label has no colour of its own.
    ccColor3B m_tColor;
    GLubyte m_cOpacity;
};

// An item showing one of three image children: normal, selected (while
// pressed) and disabled. Missing selected or disabled images fall back to
// the normal one.
class CCMenuItemSprite : public CCMenuItem, public CCRGBAProtocol {
public:
    CCMenuItemSprite();
    ~CCMenuItemSprite() override;

    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite,
                                    CCNode* disabledSprite = nullptr);
    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                                    SEL_MenuHandler selector);
    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                    CCObject* target, SEL_MenuHandler selector);
    bool initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                              CCObject* target, SEL_MenuHandler selector);

    CCNode* getNormalImage() { return m_pNormalImage; }
    CCNode* getSelectedImage() { return m_pSelectedImage; }
    CCNode* getDisabledImage() { return m_pDisabledImage; }
    // Each replaces the image child (null removes it). The item's content
    // size is the normal image's.
    virtual void setNormalImage(CCNode* image);
    virtual void setSelectedImage(CCNode* image);
    virtual void setDisabledImage(CCNode* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool bEnabled) override;

    // ---- CCRGBAProtocol: set on every image, read from the normal one ----
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override;
    void setOpacity(GLubyte opacity) override;
    GLubyte getOpacity() override;
    void setOpacityModifyRGB(bool bValue) override {}
    bool isOpacityModifyRGB() override { return false; }

protected:
    virtual void updateImagesVisibility();

    CCNode* m_pNormalImage;
    CCNode* m_pSelectedImage;
    CCNode* m_pDisabledImage;
    ccColor3B m_tColor;
    GLubyte m_cOpacity;
};

// A sprite item whose images are loaded from files.
class CCMenuItemImage : public CCMenuItemSprite {
public:
    CCMenuItemImage() {}
    ~CCMenuItemImage() override {}

    // No images and no handler.
    static CCMenuItemImage* create();
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage,
                                   const char* disabledImage);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage, CCObject* target,
                                   SEL_MenuHandler selector);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage,
                                   const char* disabledImage, CCObject* target, SEL_MenuHandler selector);

    bool init() override;
    // False when the normal image is named but can't be loaded. A selected or
    // disabled image that can't be loaded is left out.
    bool initWithNormalImage(const char* normalImage, const char* selectedImage, const char* disabledImage,
                             CCObject* target, SEL_MenuHandler selector);

    void setNormalSpriteFrame(CCSpriteFrame* frame);
    void setSelectedSpriteFrame(CCSpriteFrame* frame);
    void setDisabledSpriteFrame(CCSpriteFrame* frame);
};

}  // namespace cocos2d
