#pragma once
// The head icon of the hero or of a buddy: the unit's head picture, and with
// the layout switches its name, level and profession picture. The level line
// follows the lead hero's level event for the bound unit.
//
// Parts by layout tag: 1 name (CTTFLabel), 3 head picture (CCSprite, made
// when absent), 5 choose frame (from the "choose_frame" template), 6 level
// (CTTFLabel), 7 profession picture (CommonSprite).
//
// headicon:: holds what the hero, buddy and pet icons share: the head
// picture scaled inside an inset and the choose frame.

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/UIProtocols.h"
#include "unit/QMHeroUnit.h"

namespace cocos2d {
class CCSprite;
class CCTexture2D;
}  // namespace cocos2d

namespace Tessarine {

class QMEquipableUnit;

// Valid classes are 1 and 2 (layout attribute icon_type).
typedef unsigned int BuddyIconClassify;

namespace headicon {

const int kHeadTag = 3;
const int kHeadZOrder = 2;
const int kChooseFrameTag = 5;
const int kChooseFrameZOrder = 100;

// Scales a picture to the icon's size less twice the inset on each axis (an
// axis with inset 0 keeps its scale) and centres it.
void fitInside(cocos2d::CCNode* picture, cocos2d::CCNode* icon, const cocos2d::CCPoint& inset);

// Gives the icon's head picture (a CCSprite tagged 3) the texture, or makes
// one (z 2) fitted inside the inset. False (with logText and the path in
// the log) when a sprite could not be made.
bool setHeadTexture(cocos2d::CCNode* icon, cocos2d::CCTexture2D* texture, const cocos2d::CCPoint& inset,
                    const char* logText, const char* path);

// Shows the choose frame (made from the template on first use with that
// size and position) or hides it. A template that does not build is logged
// and nothing is shown.
void setChooseFrame(cocos2d::CCNode* icon, bool chosen, const char* templateName, const cocos2d::CCSize& size,
                    const cocos2d::CCPoint& position);

// "Lv%d" (translated) with the level.
kdx_singlebyte::XString levelText(int level);

}  // namespace headicon

class BuddyIconCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kNameTag = 1;
    static constexpr int kLevelTag = 6;
    static constexpr int kProfessionTag = 7;
    // Touch down and double click.
    static constexpr unsigned int kDefaultTouchFlags = 0x20000E03u;
    static const char* const kChooseFrameTemplate;  // "choose_frame"

    BuddyIconCtl();
    ~BuddyIconCtl() override;
    static BuddyIconCtl* create();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    // 1 and 2; anything else is logged and fails the element.
    virtual bool initWithIconClassify(BuddyIconClassify classify);

    // Binds (an empty pointer unbinds) a hero or buddy; always true.
    bool setBindUnit(stl::shared_ptr<QMEquipableUnit> unit);
    void updateIconShow();
    // The lead hero's single-value event: the level of the bound unit.
    void OnLevChanged(SingleValueClassify kind, int value, int index);
    void setChoose(bool chosen);

    const stl::shared_ptr<QMEquipableUnit>& getBindUnit() const { return bindUnit; }
    const cocos2d::CCPoint& getIconInset() const { return iconInset; }

    // Raised with (engine tag, 1) on touch down and (engine tag, 2) on a
    // double click.
    KDX::MultDelegate<void(int, unsigned int)> clickEvent;
    bool showName;
    bool showLevel;

protected:
    void subscribeLevel();
    void unsubscribeLevel();

    stl::shared_ptr<QMEquipableUnit> bindUnit;
    cocos2d::CCPoint iconInset;
    // The hero whose event holds OnLevChanged: it is taken off that hero,
    // also when the lead hero has changed since.
    stl::weak_ptr<QMHeroUnit> levelHero;
};

}  // namespace Tessarine
