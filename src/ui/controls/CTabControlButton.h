#pragma once
// The tab bar: a grid whose cells are tab buttons, exactly one of them on.
// The bar alone takes the touches of its tabs; a delegate may refuse a switch.

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

// Implemented by screens that open some tabs only once their function is
// available (they show the reason themselves).
class CTabControlButtonDelegate {
public:
    virtual ~CTabControlButtonDelegate() = default;
    // True lets the tab at index be switched on; false keeps the current tab.
    virtual bool BeforeUnitBtnActive(unsigned int index) = 0;
};

// One tab: the child with tag 1 is shown while the tab is on, the child with
// tag 2 while it is off.
class CTabBtnUnit : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kChosenFaceTag = 1;
    static constexpr int kNormalFaceTag = 2;

    CTabBtnUnit();
    ~CTabBtnUnit() override;

    static CTabBtnUnit* create();

    // Shows the chosen face; with fire, runs the handler with this unit; then,
    // fired or not, plays the click sound.
    virtual void On(bool fire);
    // Shows the normal face.
    virtual void Off();
    virtual void setTarget(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler);
    // Sets the text of each face that is a label, as given.
    virtual void setString(const kdx_singlebyte::XString& text);
    // Takes the faces from the children built by the layout.
    virtual void onAfterChildPrepared();

    cocos2d::CCNode* getChosenFace() const { return chosenFace; }
    cocos2d::CCNode* getNormalFace() const { return normalFace; }

    // A sound name played through the application; empty: none.
    kdx_singlebyte::XString clickSound;

protected:
    // Held while the unit holds them, so a face removed later stays valid.
    cocos2d::CCNode* chosenFace;
    cocos2d::CCNode* normalFace;
    // Not retained: the target usually owns the bar.
    cocos2d::CCObject* target;
    cocos2d::SEL_MenuHandler handler;
};

class CTabControlButton : public CommonGrid {
public:
    // Hit test, click, slide and slide end, touch-down and leave.
    static constexpr unsigned int kTouchFlags = 0x20000E0Du;

    CTabControlButton();
    ~CTabControlButton() override;

    // Autoreleased and initialised as a grid; null when that fails.
    static CTabControlButton* createWithData(const cocos2d::CCSize& unitSize, unsigned int rows, unsigned int cols,
                                             const cocos2d::CCSize& margin, unsigned int rowSpace,
                                             unsigned int colSpace);

    virtual unsigned int getChoosedIndex();
    // Stores index, then activates it without firing; the index stays stored
    // even when the switch is refused or the index is out of range.
    virtual void setChoosedIndex(unsigned int index);

    // Click or slide end: the first unit under the touch is activated with
    // fire. No units: 0; else the event masked by the touch flags.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // Switches the tab at index on (unless the delegate refuses) and every
    // other tab off. False when index is out of range or the switch refused.
    bool activateBtn(unsigned int index, bool fire);
    // The first unit with that tag; false when none has it.
    bool activateBtnByTag(int tag, bool fire);
    // The tag of the unit at index, -1 out of range.
    int getBtnTagByIndex(unsigned int index);
    // Not owned; a null delegate is ignored.
    void setDelegate(CTabControlButtonDelegate* delegate);
    CTabControlButtonDelegate* getDelegate() const { return delegate; }

protected:
    unsigned int choosedIndex;
    CTabControlButtonDelegate* delegate;
};

}  // namespace Tessarine
