#pragma once
// The skill widgets: the skill icon of the skill pages, the skill key of the
// battle screen and of the shortcut slots, and the assist-skill popup.
//
// SkillIconCtl parts: 1 icon (background image), 2 name (CTTFLabel), 3 key
// mark, 4 key number (CTTFLabel), 5 lock mark ("icon_locked_skill"), 6
// question mark, 7 choose frame ("choose_frame"), 9 level plate, 10 level
// (CTTFLabel), 11 can-learn mark ("can_learn_skill"), 12 can-level-up mark
// ("can_uplev_skill", CTTFLabel).
// SkillKeyCtl parts: 101 name (CTTFLabel), 1000 icon holder, 1001 cooldown
// shade (CProgressTimer), 1003 ready flash (direct CommonSprite), 1010
// special-skill name, 1011 consumable count (direct CTTFLabels), 1012 gold
// cost (direct IconValueCtl).
// SkillDescCtl parts: 1-11 text lines (CTTFLabel), 18 the magic-equipment
// level widget, 9999 hidden, 20-23 buttons (CMenuTTFLabel, hidden).

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/UIProtocols.h"

namespace cocos2d {
class CCSprite;
class CCTouch;
}  // namespace cocos2d

namespace Tessarine {

class CMenuTTFLabel;
class CProgressTimer;
class CTTFLabel;
class CommonSprite;
class QMSkillUnit;
class SkillAttribute;

// The ui_data.xml entry the skill widgets read.
namespace skillwidgets_paths {
const unsigned int kDefaultSkillIcon = 13;  // ImgPath: a skill without icon
}  // namespace skillwidgets_paths

class SkillIconCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kIconTag = 1;
    static constexpr int kNameTag = 2;
    static constexpr int kKeyMarkTag = 3;
    static constexpr int kKeyNumberTag = 4;
    static constexpr int kLockTag = 5;
    static constexpr int kQuestionTag = 6;
    static constexpr int kChooseTag = 7;
    static constexpr int kLevelPlateTag = 9;
    static constexpr int kLevelTag = 10;
    static constexpr int kCanLearnTag = 11;
    static constexpr int kCanUpLevTag = 12;
    static constexpr int kLockZOrder = 10;
    static constexpr int kMarkZOrder = 11;
    static constexpr int kChooseZOrder = 100;
    // The key mark of a key that is set but has no number.
    static constexpr int kTickKey = 999;
    // Click and double click.
    static constexpr unsigned int kDefaultTouchFlags = 0x20000E03u;
    static const char* const kLockTemplate;      // "icon_locked_skill"
    static const char* const kCanLearnTemplate;  // "can_learn_skill"
    static const char* const kCanUpLevTemplate;  // "can_uplev_skill"
    static const char* const kChooseTemplate;    // "choose_frame"

    SkillIconCtl();
    ~SkillIconCtl() override;
    static SkillIconCtl* create();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    virtual bool getShowQuestion() const { return showQuestion; }
    virtual void setShowQuestion(bool show) { showQuestion = show; }

    // Shows the unit's record, or an empty slot for an empty pointer; true.
    bool setBindUnit(stl::shared_ptr<QMSkillUnit> unit);
    // Shows a record without a unit; true.
    bool setSkillAtt(const SkillAttribute* record);
    void updateIconShow();
    // Below 1 no mark, kTickKey a tick, else the number.
    void setSkillUnitKey(int key);
    void setChoose(bool chosen);
    void setLocked(bool locked);
    void setCanLearn(bool can);
    // The mark in its layout colour when affordable, else grey.
    void setCanUpLev(bool can, bool affordable);

    const stl::shared_ptr<QMSkillUnit>& getBindUnit() const { return bindUnit; }
    const SkillAttribute* getSkill() const { return skill; }
    bool isLocked() const { return locked; }

    // Raised with (this icon, 1) for a click and (this icon, 2) for a double click.
    KDX::MultDelegate<void(SkillIconCtl*, unsigned int)> clickEvent;
    // From the layout (show_name, show_lev); the level follows the lock only.
    bool showName;
    bool showLevel;

protected:
    // The name line with the record's name (or the unnamed text).
    void showNameOf(const SkillAttribute* record);

    stl::shared_ptr<QMSkillUnit> bindUnit;
    const SkillAttribute* skill;
    bool locked;
    cocos2d::CCPoint iconInset;
    bool showQuestion;
};

class SkillKeyCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    typedef void (cocos2d::CCObject::*KeyHandler)(cocos2d::CCNode*);

    static constexpr int kNameTag = 101;
    static constexpr int kHolderTag = 1000;
    static constexpr int kShadeTag = 1001;
    static constexpr int kFlashTag = 1003;
    static constexpr int kSpecialNameTag = 1010;
    static constexpr int kCountTag = 1011;
    static constexpr int kCostTag = 1012;
    // Click, sliding and sliding end.
    static constexpr unsigned int kTouchFlags = 0x20000E0Du;
    // Double click with press, reserved and leave: set on the skill pages.
    static constexpr unsigned int kPageOnlyFlags = 0xE02u;
    // Cleared in battle, so that a click comes at once.
    static constexpr unsigned int kDoubleClickFlag = 0x2u;
    static constexpr float kTickSeconds = 0.1f;
    static constexpr unsigned int kNoCount = 0xFFFFFFFFu;
    static const char* const kPotionIcon;  // "ui/image/function/fight/xueping.png"

    SkillKeyCtl();
    ~SkillKeyCtl() override;
    static SkillKeyCtl* create();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    virtual bool getEnable() const { return enabled; }
    virtual void setEnable(bool enable);

    // Finds the shade and the flash; always true.
    bool initAfterCreate();

    // target is not retained; both handlers get the key.
    void setListener(cocos2d::CCObject* target, KeyHandler touchHandler, KeyHandler stopTouchHandler);
    void setUseInBattle(bool inBattle);
    // True when a unit's record is shown; an empty pointer clears the key (false).
    bool setBindUnit(stl::shared_ptr<QMSkillUnit> unit);
    // Icon and name of a record without a unit; false for null.
    bool setSkillAtt(const SkillAttribute* record);
    // The potion key's icon on holder; false for null.
    bool setSkillIcon(cocos2d::CCSprite* holder);
    void setItemCount(unsigned int count, unsigned int price);
    void setCost(unsigned int cost);
    void setSkillName(const kdx_singlebyte::XString& name);
    // Starts a cooldown of ms milliseconds, or ends it with 0.
    void setCDMSecs(unsigned int ms);
    void updateSecs(float dt);

    bool getUseInBattle() const { return useInBattle; }
    const stl::shared_ptr<QMSkillUnit>& getBindUnit() const { return bindUnit; }
    float getCDSeconds() const { return cdSeconds; }
    float getCDElapsed() const { return cdElapsed; }
    CProgressTimer* getCDProgress() const { return cdProgress; }
    CommonSprite* getReadyFlash() const { return readyFlash; }
    cocos2d::CCSprite* getIconSprite() const { return iconSprite; }
    const cocos2d::CCRect& getTouchRect() const { return touchRect; }

protected:
    // The holder's picture loaded at once, shown, and its sprite kept.
    void showIcon(cocos2d::CCNode* holder, const char* path);
    void playReadyFlash();

    bool enabled;
    cocos2d::CCObject* listener;
    KeyHandler touchHandler;
    KeyHandler stopTouchHandler;
    bool useInBattle;
    float cdSeconds;
    float cdElapsed;
    stl::shared_ptr<QMSkillUnit> bindUnit;
    CProgressTimer* cdProgress;
    CommonSprite* readyFlash;
    cocos2d::CCSprite* iconSprite;
    cocos2d::CCRect touchRect;
};

class SkillDescCtl : public CommonLayer {
public:
    static constexpr int kLineCount = 11;
    static constexpr int kFirstLineTag = 1;
    static constexpr int kMagicEquipTag = 18;
    static constexpr int kHiddenTag = 9999;
    static constexpr int kButtonCount = 4;
    static constexpr int kFirstButtonTag = 20;
    static constexpr int kImageTag = -3;
    // Touch-down and back key, before normal dispatch.
    static constexpr unsigned int kHookMask = 0x100200u;
    static constexpr float kGap = 10.0f;
    // Mana from this on is a share of the owner's mana, in tenths of a percent.
    static constexpr unsigned int kManaShareBase = 10000;
    static const char* const kLayoutPath;  // "ui/config/ui_config_itemdesc.xml"

    SkillDescCtl();
    ~SkillDescCtl() override;

    // Finds the lines, and with the magic-equipment widget the buttons; true.
    bool initAfterCreate() override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // Fills and places the popup beside anchor (the caller shows it) and
    // hooks it to the touch dispatcher; true.
    bool setSkill(const SkillAttribute* record, cocos2d::CCNode* anchor);
    // Needs every line and button: a popup missing one is logged and left.
    void updateContent();
    void updatePosition(cocos2d::CCNode* anchor);
    // Hides and leaves the touch dispatcher.
    void close();

    const SkillAttribute* getSkill() const { return skill; }
    CTTFLabel* getLine(int i) const { return i >= 0 && i < kLineCount ? lines[i] : nullptr; }
    CMenuTTFLabel* getButton(int i) const { return i >= 0 && i < kButtonCount ? funcButtons[i] : nullptr; }
    float getBottomMargin() const { return bottomMargin; }
    const cocos2d::CCPoint& getButtonOrigin() const { return buttonOrigin; }

protected:
    const SkillAttribute* skill;
    CTTFLabel* lines[kLineCount];
    float bottomMargin;
    // Only used while placing; not retained.
    cocos2d::CCNode* anchorNode;
    cocos2d::CCNode* magicEquipLev;
    CMenuTTFLabel* funcButtons[kButtonCount];
    cocos2d::CCPoint buttonOrigin;
};

}  // namespace Tessarine
