/*
 * Draws a unit's head picture with an optional name, level and profession, and keeps the level
 * current through an event of the lead hero. setBindUnit stores the unit, fills the parts that
 * showName and showLevel ask for and ends in updateIconShow, which loads the picture and passes it
 * to headicon::setHeadTexture. subscribeLevel and unsubscribeLevel share levelHero to know which
 * hero holds the handler. The switches and the inset have to be set before a unit is bound, since
 * they are read at that time.
 */
#include "ui/controls/BuddyIconCtl.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMEquipableUnit.h"

namespace Tessarine {

namespace buddyiconctl_detail {

const cocos2d::CCPoint kInset(5, 5);
const cocos2d::CCSize kChooseFrameGrowth(10, 10);
// Half the growth, negated, so that a frame placed by its lower left corner reaches 5 past the
// icon on every side: an 80 by 80 icon gets a 90 by 90 frame.
const cocos2d::CCPoint kChooseFramePosition(-5, -5);
const char* const kProfessionIconPath = "fightscene/ProfessionIcon%d";

// Empty when there is no application object, so callers test the result before using it.
stl::shared_ptr<QMHeroUnit> leadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CTTFLabel* labelPart(cocos2d::CCNode* icon, int tag) {
    return dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(icon, tag));
}

}  // namespace buddyiconctl_detail

// ---- shared by the head icons ----

namespace headicon {

void fitInside(cocos2d::CCNode* picture, cocos2d::CCNode* icon, const cocos2d::CCPoint& inset) {
    const cocos2d::CCSize& own = picture->getContentSize();
    const cocos2d::CCSize& box = icon->getContentSize();
    // With an inset of 5, a box 100 wide leaves 90, and a picture 60 wide is scaled by 1.5. A
    // picture of zero width is skipped because it would be the divisor.
    if (inset.x != 0 && own.width != 0) picture->setScaleX((box.width - 2 * inset.x) / own.width);
    if (inset.y != 0 && own.height != 0) picture->setScaleY((box.height - 2 * inset.y) / own.height);
    picture->setPosition(cocos2d::CCPoint(box.width / 2, box.height / 2));
}

bool setHeadTexture(cocos2d::CCNode* icon, cocos2d::CCTexture2D* texture, const cocos2d::CCPoint& inset,
                    const char* logText, const char* path) {
    // An existing head sprite, from the layout or an earlier call, keeps its scale and position;
    // only one made below is fitted.
    if (cocos2d::CCSprite* head = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(icon, kHeadTag))) {
        head->setTexture(texture);
        return true;
    }
    cocos2d::CCSprite* head = cocos2d::CCSprite::createWithTexture(texture);
    if (!head) {
        // logText serves as the format itself, so it must take exactly one string argument, the
        // path.
        cocos2d::CCLog(logText, path);
        return false;
    }
    icon->addChild(head, kHeadZOrder, kHeadTag);
    fitInside(head, icon, inset);
    return true;
}

void setChooseFrame(cocos2d::CCNode* icon, bool chosen, const char* templateName, const cocos2d::CCSize& size,
                    const cocos2d::CCPoint& position) {
    if (!NodeUtil::showTemplateFrame(icon, chosen, templateName, kChooseFrameTag, kChooseFrameZOrder, size,
                                     position))
        cocos2d::CCLog("choose frame: cannot create template [%s]", templateName);
}

kdx_singlebyte::XString levelText(int level) {
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("Lv%d"), level);
    return text;
}

}  // namespace headicon

// ---- BuddyIconCtl ----

const char* const BuddyIconCtl::kChooseFrameTemplate = "choose_frame";

BuddyIconCtl::BuddyIconCtl() : showName(false), showLevel(false), iconInset(0, 0) {
    setTouchFlags(kDefaultTouchFlags);
}

BuddyIconCtl::~BuddyIconCtl() {
    // The hero's event holds a delegate to this icon and the hero can live longer, so the handler
    // has to come off before the icon is gone.
    unsubscribeLevel();
}

BuddyIconCtl* BuddyIconCtl::create() {
    BuddyIconCtl* icon = new BuddyIconCtl();
    if (icon->init()) {
        icon->autorelease();
        return icon;
    }
    cocos2d::CCReleaseFailedInit(icon);
    return nullptr;
}

unsigned int BuddyIconCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    // The hooked bit is masked out so that hooked and plain touches compare alike. The result is
    // worked out before clickEvent runs, so this method reads no member after a listener returns.
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    const unsigned int result = event & getTouchFlags();
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventPress))
        clickEvent(getTag(), 1);
    else if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventDoubleClick))
        clickEvent(getTag(), 2);
    return result;
}

bool BuddyIconCtl::initWithIconClassify(BuddyIconClassify classify) {
    if (classify != 1 && classify != 2) {
        cocos2d::CCLog("BuddyIconCtl::initWithBgFile faild: error iconClassify=[%d] with tag=[%d]",
                       static_cast<int>(classify), getUITag());
        return false;
    }
    // Both classes get the same inset. Until this runs the inset is 0, and a new head picture is
    // centred but not scaled.
    iconInset = buddyiconctl_detail::kInset;
    return true;
}

void BuddyIconCtl::subscribeLevel() {
    stl::shared_ptr<QMHeroUnit> hero = buddyiconctl_detail::leadHero();
    if (!hero) return;
    stl::shared_ptr<QMHeroUnit> previous = levelHero.lock();
    // When the lead hero has changed, the handler first leaves the old one, whose level changes
    // would otherwise still arrive here. The weak pointer lets this icon remember the hero without
    // keeping it alive.
    if (previous && previous.get() != hero.get())
        previous->singleValueEvent -= KDX::Delegate<void(SingleValueClassify, int, int)>(this, &BuddyIconCtl::OnLevChanged);
    hero->singleValueEvent += KDX::Delegate<void(SingleValueClassify, int, int)>(this, &BuddyIconCtl::OnLevChanged);
    levelHero = hero;
}

void BuddyIconCtl::unsubscribeLevel() {
    stl::shared_ptr<QMHeroUnit> hero = levelHero.lock();
    // A hero that no longer exists took its event with it, so only the stored pointer is left to
    // clear.
    if (hero)
        hero->singleValueEvent -= KDX::Delegate<void(SingleValueClassify, int, int)>(this, &BuddyIconCtl::OnLevChanged);
    levelHero = stl::weak_ptr<QMHeroUnit>();
}

bool BuddyIconCtl::setBindUnit(stl::shared_ptr<QMEquipableUnit> unit) {
    using namespace buddyiconctl_detail;
    if (unit) {
        // Binding the same unit again redraws nothing; a caller that needs the picture reloaded
        // calls updateIconShow.
        if (unit.get() == bindUnit.get()) return true;
        bindUnit = unit;
        if (showName) {
            if (CTTFLabel* name = labelPart(this, kNameTag)) {
                name->setString(unit->get_ShowName().c_str());
                name->setVisible(true);
            }
        }
        if (showLevel) {
            subscribeLevel();
            if (CTTFLabel* level = labelPart(this, kLevelTag)) {
                level->setString(headicon::levelText(unit->attribute ? unit->attribute->Level : 0).c_str());
                level->setVisible(true);
            }
            if (CommonSprite* profession =
                    dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kProfessionTag))) {
                kdx_singlebyte::XString key;
                // The configuration maps this key to a picture file: profession 2 looks up
                // "fightscene/ProfessionIcon2". With no entry or no texture, the part is shown
                // with the picture it already has.
                key.Format(kProfessionIconPath,
                           unit->attribute ? static_cast<int>(unit->attribute->Profession) : 0);
                AppDelegate* app = sharedAppDelegate();
                const kdx_singlebyte::XString file =
                    app ? app->getConfig().FindAttribValueEx(key.c_str()) : kdx_singlebyte::XString();
                cocos2d::CCTexture2D* texture =
                    file.IsEmpty() ? nullptr : cocos2d::CCTextureCache::sharedTextureCache()->addImage(file.c_str());
                if (texture) {
                    profession->setTexture(texture);
                    // The rect is set to the whole new texture, whose size can differ from that of
                    // the previous one.
                    profession->setTextureRect(cocos2d::CCRect(0, 0, texture->getContentSize().width,
                                                               texture->getContentSize().height));
                }
                profession->setVisible(true);
            }
        }
    } else {
        // Unbinding stops the level event and hides the text and profession parts instead of
        // removing them, so a later binding can fill and show them again.
        if (bindUnit) unsubscribeLevel();
        bindUnit.reset();
        if (showName) {
            if (cocos2d::CCNode* name = NodeUtil::getDeepChildByTag(this, kNameTag)) name->setVisible(false);
        }
        if (showLevel) {
            if (cocos2d::CCNode* level = NodeUtil::getDeepChildByTag(this, kLevelTag)) level->setVisible(false);
            if (cocos2d::CCNode* profession = NodeUtil::getDeepChildByTag(this, kProfessionTag))
                profession->setVisible(false);
        }
    }
    updateIconShow();
    return true;
}

// An unbound icon loses its head sprite. For a bound unit, a missing path or a texture that does
// not load is logged and leaves the head part as it was.
void BuddyIconCtl::updateIconShow() {
    if (!bindUnit) {
        if (cocos2d::CCNode* head = NodeUtil::getDeepChildByTag(this, headicon::kHeadTag))
            head->removeFromParentAndCleanup(true);
        return;
    }
    const kdx_singlebyte::XString path =
        bindUnit->attribute ? bindUnit->attribute->HeadIcon : kdx_singlebyte::XString();
    if (path.IsEmpty()) {
        cocos2d::CCLog("cannot find buddy or hero's head icon from unit id=[%d]", static_cast<int>(bindUnit->unitId));
        return;
    }
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    if (!texture) {
        cocos2d::CCLog("BuddyIconCtl::updateIconShow failed: cannot find icon path [%s]", path.c_str());
        return;
    }
    headicon::setHeadTexture(this, texture, iconInset,
                             "BuddyIconCtl::updateIconShow failed: cannot create pIconImg with texture file[%s]",
                             path.c_str());
}

void BuddyIconCtl::OnLevChanged(SingleValueClassify kind, int value, int index) {
    // A negative index is refused here because the cast to unsigned below would turn -1 into a
    // huge slot number.
    if (kind != SVC_Level || !showLevel || !bindUnit || index < 0) return;
    stl::shared_ptr<QMHeroUnit> hero = buddyiconctl_detail::leadHero();
    if (!hero) return;
    stl::shared_ptr<QMEquipableUnit> unit = hero->get_EquipableUnit(static_cast<unsigned>(index));
    // The event gives a slot of the hero, not a unit, so the slot's unit is compared by address
    // with the bound one. A level change in another slot ends here.
    if (!unit || unit.get() != bindUnit.get()) return;
    if (CTTFLabel* level = buddyiconctl_detail::labelPart(this, kLevelTag)) {
        level->setString(headicon::levelText(value).c_str());
        level->setVisible(true);
    }
}

void BuddyIconCtl::setChoose(bool chosen) {
    const cocos2d::CCSize& size = getContentSize();
    headicon::setChooseFrame(
        this, chosen, kChooseFrameTemplate,
        cocos2d::CCSize(size.width + buddyiconctl_detail::kChooseFrameGrowth.width,
                        size.height + buddyiconctl_detail::kChooseFrameGrowth.height),
        buddyiconctl_detail::kChooseFramePosition);
}

}  // namespace Tessarine
