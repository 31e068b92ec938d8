#pragma once
// The value icon: the picture of a currency (or of an item standing for one)
// with an amount, a colour blink on change, and on touch-down a small popup
// that explains the currency. IconValueCtrlDesc is that popup.
//
// Parts by layout tag (searched in depth): 1 the amount label (CTTFLabel),
// 2 the currency picture, 3 the item picture; the pictures are the
// background images (tag -3) of parts 2 and 3.

#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"

namespace Tessarine {

class CTTFLabel;
class ItemAttribute;

// The currencies and counted values; entry i of the IconPath and IconStr
// lists of ui_data.xml is the picture and explanation of value i.
enum ValueIconShow : unsigned int {
    ValueIconShow_Copper = 0,
    ValueIconShow_Gold = 1,
    ValueIconShow_Bag = 9,
    ValueIconShow_Stamina = 10,
    ValueIconShow_Exp = 11,
    ValueIconShow_GuildContribution = 12,
    ValueIconShow_Vigour = 13,
    ValueIconShow_Relation = 14,
    ValueIconShow_ArenaPoint = 15,
    ValueIconShow_TrainPill = 16,
    ValueIconShow_Steal = 17,
    ValueIconShow_PetEgg = 18,
    ValueIconShow_IronCloth = 19,
    ValueIconShow_Gem = 20,
    ValueIconShow_Power = 21,
    ValueIconShow_Potential = 22,
    ValueIconShow_None = 23,
};

// Display names by ValueIconShow (2 to 8 and 23 are empty).
extern const char* const c_vValueIconShow[24];

class IconValueCtrlDesc;
class ItemDescCtl;

class IconValueCtl : public CommonNode {
public:
    static constexpr int kLabelTag = 1;
    static constexpr int kValuePictureTag = 2;
    static constexpr int kItemPictureTag = 3;
    static constexpr int kImageTag = -3;
    // The explanation list's word for "no popup".
    static const char* const kNoDescText;
    static const char* const kDescLayoutPath;  // "ui/config/ui_config_iconvaluectrl.xml"
    static constexpr float kBlinkStepSeconds = 0.2f;

    IconValueCtl();
    ~IconValueCtl() override;

    static IconValueCtl* create();

    // Called once after the layout build: finds the label and takes its
    // colour as the normal and the layout colour. Always true.
    virtual bool onAfterChildPrepared();

    // A currency and its amount; an amount of 0 leaves the label's text.
    bool initData(ValueIconShow show, int amount);
    // An item as the "currency", its count as plain number; clicks open the
    // item popup under descParent.
    bool initData(const ItemAttribute* item, int amount, cocos2d::CCNode* descParent);

    void setValue(int amount);
    void setString(const kdx_singlebyte::XString& text);
    void setStringPic(const kdx_singlebyte::XString& text, bool show);
    void setStringColor(const cocos2d::ccColor3B& color);
    void ReSetColor();
    void setFontSize(int size);
    // Green, red, normal, twice: six tints of 0.2 s on the label.
    void blink();
    // The item popup (without buttons or obtain ways) under descLayerParent.
    void openItemDesc();
    // The item popup under the icon's descLayerParent only; null without one
    // or when it cannot be built.
    static ItemDescCtl* getDescLayer(IconValueCtl* icon);

    // The value popup once built (null before the first touch-down that
    // opens one).
    IconValueCtrlDesc* getValueDesc() const { return valueDesc; }

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    const cocos2d::ccColor3B& getColor() override;
    void setColor(const cocos2d::ccColor3B& color) override;
    GLubyte getOpacity() override;
    void setOpacity(GLubyte opacity) override;

    // The label's colour outside a blink, and the layout's colour.
    cocos2d::ccColor3B stringColor;
    cocos2d::ccColor3B originalColor;
    int value;
    CTTFLabel* valueLabel;
    ValueIconShow valueClassify;
    const ItemAttribute* itemAttribute;
    // Parent of the item popup (not retained); null: no item popup.
    cocos2d::CCNode* descLayerParent;
    // Parent of the value popup, set by the screen (not retained).
    cocos2d::CCNode* valueDescParent;

protected:
    // The kept popup, or a new one under the popup parent; null when none
    // can be built.
    IconValueCtrlDesc* obtainValueDesc();
    void releaseValueDesc();

    // Retained while kept, so a parent that drops it leaves no dangling
    // pointer here.
    IconValueCtrlDesc* valueDesc;
};

// The small popup beside a value icon with its currency's explanation. It
// closes on a touch-down outside it and on the back key.
class IconValueCtrlDesc : public CommonLayer {
public:
    static constexpr int kTextTag = 0;
    // Touch-down and back key, before normal dispatch.
    static constexpr unsigned int kHookMask = 0x100200u;
    static constexpr float kDefaultMargin = 15.0f;
    // Gap between the popup and its icon, and below the parent's top.
    static constexpr float kGap = 10.0f;

    IconValueCtrlDesc();
    ~IconValueCtrlDesc() override;

    // Finds the text label (tag 0); false without it.
    bool initAfterCreate() override;

    // Takes the explanation of show, hooks the touch dispatcher, fits and
    // places itself beside anchor.
    void SetStr(ValueIconShow show, cocos2d::CCNode* anchor);
    void updateContent();
    // Left of the anchor, else right of it; kept below the parent's top.
    void updatePosition(cocos2d::CCNode* anchor);
    // Hides and unhooks.
    void close();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    CTTFLabel* textLabel;
    float margin;
    // The icon explained (not retained).
    cocos2d::CCNode* anchorNode;
    kdx_singlebyte::XString text;
};

}  // namespace Tessarine
