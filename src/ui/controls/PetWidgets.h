#pragma once
// The pet widgets: the pet icon and its description popup, the pet slot of
// the star-up screen and the internal-dan slot.
//
// PetIconCtl parts: 1 name line (only shown or hidden), 3 head picture
// (made when absent), 4 lock mark ("icon_locked" template), 5 choose frame
// ("choose_frame1" template), 6 level (CTTFLabel), 10 quality frame, 11 star
// picture.
// PetDescCtl parts: 1-10 text lines (CTTFLabel), 20-23 function buttons
// (CMenuTTFLabel, 20 and 21 the upper row, 22 and 23 the lower).
// PetChooseCtl parts: 1 head, 2 quality frame, 11 star picture.
// PetInternalDanUnitCtl parts: 1 dan icon, 2 lock mark, 3 count (CTTFLabel),
// 4 quality frame, 5 filled mark, 6 can-open mark, 10 choose mark.

#include <cstdint>
#include <vector>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/UIProtocols.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class CMenuTTFLabel;
class CTTFLabel;
class ItemAttribute;
class PetAttribute;
class PetDescCtl;
class QMPetUnit;

// 0: no popup; 1: the popup offers devour; 2: it offers cancel.
typedef unsigned int PetIconClassify;

enum PetDescFuncClassify : unsigned int {
    PetDescFunc_None = 0,
    PetDescFunc_GobbleUp = 1,
    PetDescFunc_Cancel = 2,
    PetDescFunc_Count = 3,
};

// Captions of the popup's functions (source texts; translated when shown).
extern const char* const c_vPetDescFuncNames[PetDescFunc_Count];

// The ui_data.xml entries the pet widgets read.
namespace petwidgets_paths {
const unsigned int kDefaultHeadImg = 14;  // ImgPath: a pet without head picture
const unsigned int kQualityFormat = 12;   // PathFormat: quality frame by quality
const unsigned int kStarFormat = 15;      // PathFormat: star picture by stars - 1
const unsigned int kDanQualityFormat = 16;  // PathFormat: dan frame by item quality
}  // namespace petwidgets_paths

class PetIconCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kNameTag = 1;
    static constexpr int kLockTag = 4;
    static constexpr int kLevelTag = 6;
    static constexpr int kQualityTag = 10;
    static constexpr int kStarTag = 11;
    static constexpr int kLockZOrder = 10;
    static constexpr int kDescLayerTag = 9250;
    static constexpr unsigned int kDefaultTouchFlags = 0x20000E01u;
    static const char* const kDescLayoutPath;       // "ui/config/ui_config_petdesc.xml"
    static const char* const kChooseFrameTemplate;  // "choose_frame1"
    static const char* const kLockTemplate;         // "icon_locked"

    PetIconCtl();
    ~PetIconCtl() override;
    static PetIconCtl* create();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    virtual void showPetDesc();
    virtual PetIconClassify getIconClassify() const { return iconClassify; }
    virtual void setIconClassify(PetIconClassify classify) { iconClassify = classify; }

    // Binds (an empty pointer unbinds) a pet; binding the bound pet again
    // redraws it. Always true.
    bool setBindUnit(stl::shared_ptr<QMPetUnit> pet);
    void updateIconShow();
    // The hero raises level events for itself and its buddies only: a level
    // event refreshes the level line from the bound pet itself.
    void OnLevChanged(SingleValueClassify kind, int value, int index);
    void setChoose(bool chosen);
    void setLocked(bool locked);

    // The pet popup among the direct children of layer 1 of the running
    // common scene, built there on first use; null without such a layer or
    // when the build fails.
    static PetDescCtl* getDescLayer(PetIconCtl* icon);
    // Runs the named handler of the nearest ancestor that answers it, with
    // the icon as sender.
    void CallBackDescLayer(const kdx_singlebyte::XString& name);

    const stl::shared_ptr<QMPetUnit>& getBindPet() const { return bindPet; }

    // Raised with (engine tag, 1) on a click.
    KDX::MultDelegate<void(int, unsigned int)> clickEvent;
    bool showName;
    bool showLevel;

protected:
    void subscribeLevel();
    void unsubscribeLevel();

    PetIconClassify iconClassify;
    stl::shared_ptr<QMPetUnit> bindPet;
    cocos2d::CCPoint iconInset;
    stl::weak_ptr<QMHeroUnit> levelHero;
};

class PetDescCtl : public CommonLayer {
public:
    static constexpr int kLineCount = 10;
    static constexpr int kFirstLineTag = 1;
    static constexpr int kButtonCount = 4;
    static constexpr int kFirstButtonTag = 20;
    static constexpr int kImageTag = -3;
    // Touch-down and back key, before normal dispatch.
    static constexpr unsigned int kHookMask = 0x100200u;
    // Gap between the popup and its icon, and below the parent's top.
    static constexpr float kGap = 10.0f;

    PetDescCtl();
    ~PetDescCtl() override;

    // Finds the ten lines and four buttons and measures the button rows;
    // false (logged) when a part is missing.
    bool initAfterCreate() override;
    // "btnCallback".
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // Fills and shows the popup beside anchor, hooked to the touch
    // dispatcher; false without record, anchor or parent. The list is taken
    // over: afterwards it holds as many entries, all 0.
    bool setItem(const PetAttribute* record, const stl::shared_ptr<QMPetUnit>& pet, cocos2d::CCNode* anchor,
                 std::vector<PetDescFuncClassify>& funcs);
    void setBtnFunc(std::vector<PetDescFuncClassify>& funcs);
    void updateContent();
    void updatePosition(cocos2d::CCNode* anchor);
    void btnCallback(cocos2d::CCObject* sender);
    // Hides and leaves the touch dispatcher.
    void close();

    // A shown popup whose icon goes away forgets it (the anchor is not
    // retained).
    static void forgetAnchor(cocos2d::CCNode* anchor);

    cocos2d::CCNode* getAnchorNode() const { return anchorNode; }
    const std::vector<PetDescFuncClassify>& getFuncs() const { return funcs; }
    CMenuTTFLabel* getButton(int i) const { return i >= 0 && i < kButtonCount ? funcButtons[i] : nullptr; }
    CTTFLabel* getLine(int i) const { return i >= 0 && i < kLineCount ? lines[i] : nullptr; }
    const cocos2d::CCPoint& getButtonOrigin() const { return buttonOrigin; }
    float getBottomMargin() const { return bottomMargin; }

protected:
    cocos2d::CCNode* anchorNode;
    const PetAttribute* petAttribute;
    stl::shared_ptr<QMPetUnit> bindPet;
    CMenuTTFLabel* funcButtons[kButtonCount];
    std::vector<PetDescFuncClassify> funcs;
    cocos2d::CCPoint buttonOrigin;
    CTTFLabel* lines[kLineCount];
    float bottomMargin;
};

class PetChooseCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kHeadTag = 1;
    static constexpr int kQualityTag = 2;
    static constexpr int kStarTag = 11;
    static constexpr unsigned int kDefaultTouchFlags = 0x20000E01u;

    PetChooseCtl();
    ~PetChooseCtl() override;
    static PetChooseCtl* create();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    virtual bool getEnable() const { return enabled; }
    virtual void setEnable(bool enable) { enabled = enable; }

    // target is not retained.
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler);
    // True when a pet is shown; an empty pointer hides the parts (false).
    bool setBindUnit(stl::shared_ptr<QMPetUnit> pet);
    const stl::shared_ptr<QMPetUnit>& getBindPet() const { return bindPet; }

protected:
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_MenuHandler listenerHandler;
    stl::shared_ptr<QMPetUnit> bindPet;
};

// One thing the devour dialog may feed to a pet.
enum PetGobbleUpKind : uint32_t {
    PetGobbleUp_Pet = 0,
    PetGobbleUp_Egg = 1,  // item Classify 10
    PetGobbleUp_Dan = 2,  // item Classify 11
};

struct PetGobbleUpUnit {
    uint32_t kind = PetGobbleUp_Pet;
    // A pet's 1-based slot in the hero's pet list, an item's 0-based slot in
    // the backpack.
    uint32_t slot = 0;
    // The pet's quality or the item's Quality.
    uint32_t quality = 0;
};

// A devour candidate's cell (template "pet_gobble_up_unit"). Parts: 1 icon,
// 2 quality frame, 4 chosen mark ("icon_locked2", made on first use), 11
// star picture.
class PetGobbleUpCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kIconTag = 1;
    static constexpr int kQualityTag = 2;
    static constexpr int kLockTag = 4;
    static constexpr int kStarTag = 11;
    static constexpr int kLockZOrder = 10;
    static constexpr unsigned int kTouchFlags = 0x20000E01u;

    PetGobbleUpCtl();
    ~PetGobbleUpCtl() override;
    static PetGobbleUpCtl* create();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    // Makes sure the pet description popup exists (tag 9250 of the running
    // scene's layer 1) while a unit is bound.
    virtual void showPetDesc();

    // Binds and draws the cell; needs the lead hero. The unit is not owned.
    void setBindUnit(PetGobbleUpUnit* unit);
    PetGobbleUpUnit* getBindUnit() const { return bindUnit; }
    void setLocked(bool locked);
    bool getLocked() const { return locked; }
    bool getEnable() const { return enabled; }
    void setEnable(bool enable) { enabled = enable; }
    // target is not retained; called with the cell on a click.
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler);
    void setDescParent(cocos2d::CCNode* parent) { descParent = parent; }

protected:
    PetGobbleUpUnit* bindUnit;
    bool enabled;
    bool locked;
    cocos2d::CCObject* listener;
    cocos2d::SEL_MenuHandler listenerHandler;
    cocos2d::CCPoint lockMargin;
    cocos2d::CCNode* descParent;
};

class PetInternalDanUnitCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kIconTag = 1;
    static constexpr int kLockTag = 2;
    static constexpr int kCountTag = 3;
    static constexpr int kQualityTag = 4;
    static constexpr int kFilledTag = 5;
    static constexpr int kOpenTag = 6;
    static constexpr int kChooseTag = 10;
    static constexpr unsigned int kTouchFlags = 0x20000E01u;
    static constexpr float kShakeWaitSeconds = 1.5f;
    static constexpr float kShakeStepSeconds = 0.1f;

    PetInternalDanUnitCtl();
    ~PetInternalDanUnitCtl() override;
    static PetInternalDanUnitCtl* create();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    virtual bool getEnable() const { return enabled; }
    virtual void setEnable(bool enable) { enabled = enable; }

    // A dan of a list with its count (null does nothing).
    void SetUnit(const ItemAttribute* item, unsigned int count);
    // A pet's dan slot: -1 (any negative) locked, 0 open and empty, else the
    // dan's item id.
    void SetUnit(int itemId);
    // Locked: the lock mark shows and shakes every 1.5 s.
    void SetLocked(bool locked);
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler);
    void setChoose(bool chosen);
    void setOpenState(bool open);

    const ItemAttribute* getItem() const { return item; }
    int getItemId() const { return itemId; }

protected:
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_MenuHandler listenerHandler;
    const ItemAttribute* item;
    int itemId;
};

}  // namespace Tessarine
