/*
 * Cells are filled from table records or chat data, and clicks are handed on to a listener or a
 * delegate. Parts are found by layout tag and cast to the class they need, so a part that is
 * absent or of another class is skipped and the rest of the cell still works. The donation option
 * keeps the layout's number texts as formats at its first fill, which lets the same cell be filled
 * again. The voice cell has an order of calls: setVoiceChatTime must have found the length label
 * before updateState has any effect. Listeners are held as plain pointers, so they must outlive
 * their cells or be replaced.
 */
#include "ui/controls/FeatureCells.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

namespace featurecells_detail {

const int kImageTag = -3;
const int kImageZOrder = -2;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const cocos2d::ccColor3B kEnabledColor = {255, 255, 255};
// The tint multiplies the texture, so 150 of 255 draws the picture at about 59 percent of its
// brightness.
const cocos2d::ccColor3B kDisabledColor = {150, 150, 150};
// Captions of the option button by kind.
const char* const kContributionCaptions[] = {"小助宗门", "倾囊相助", "宗门财主"};
// Follows the caption table, now 3; initData compares the kind with it before indexing.
const unsigned int kContributionKinds = sizeof(kContributionCaptions) / sizeof(kContributionCaptions[0]);
const char* const kVoiceLengthFormat = "%u\"";

// The format only when it takes exactly one integer: layout texts come from
// data files and are used as printf formats.
bool isIntFormat(const kdx_singlebyte::XString& format) {
    return __language_format_conversions_match("%d", format.c_str());
}

void setPartVisible(cocos2d::CCNode* part, bool visible) {
    if (part) part->setVisible(visible);
}

}  // namespace featurecells_detail

// ---- ContributionCtl ----

ContributionCtl::ContributionCtl() : kind(0), cost(0), enabled(true), formatsRead(false) {}

ContributionCtl::~ContributionCtl() {}

ContributionCtl* ContributionCtl::create() {
    // The creation reference goes to the autorelease pool, so the caller must add the cell to a
    // parent or retain it before the pool drains.
    ContributionCtl* cell = new ContributionCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool ContributionCtl::getEnable() {
    return enabled;
}

// Changes the flag and the look only; whether the button can be pressed is decided on the button
// itself, in setListener.
void ContributionCtl::setEnable(bool enable) {
    using namespace featurecells_detail;
    enabled = enable;
    if (CommonSprite* picture = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kPictureTag)))
        picture->setColor(enable ? kEnabledColor : kDisabledColor);
    if (CommonSprite* mark = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kEnabledMarkTag)))
        mark->setVisible(enable);
}

void ContributionCtl::showNumber(int tag, kdx_singlebyte::XString& format, int number, const char* missingLog) {
    using namespace featurecells_detail;
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, tag));
    if (!label) {
        cocos2d::CCLog("%s", missingLog);
        return;
    }
    // The first fill overwrites the label, so its layout text has to be saved before that. With
    // "+%d" and 50 the label becomes "+50"; reading the label again at the next fill would yield a
    // text with no place for a number.
    if (!formatsRead) format = label->getString();
    if (format.IsEmpty()) return;
    // Checked at every fill, because a conversion that does not match the int argument is
    // undefined behaviour in a printf-style call.
    if (!isIntFormat(format)) {
        cocos2d::CCLog("ContributionCtl::initData: bad number format of part %d", tag);
        return;
    }
    kdx_singlebyte::XString text;
    text.Format(format.c_str(), number);
    label->setString(text.c_str());
}

bool ContributionCtl::initData(const GuildContributionAtt& option, unsigned int optionKind) {
    using namespace featurecells_detail;
    // Sets the flag alone. A caller that wants the option shown as disabled calls setEnable(false)
    // after this.
    enabled = true;

    if (dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kPictureTag))) {
        const kdx_singlebyte::XString path =
            UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(kPictureFormatIndex, static_cast<int>(optionKind));
        if (!path.IsEmpty()) {
            // The cache holds the cell until the picture arrives.
            cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(
                path.c_str(), this, callfuncO_selector(ContributionCtl::asynchUpdateIconShow));
        }
    }

    showNumber(kContributionTag, contributionFormat, option.value1, "tagContribution  is null");
    showNumber(kPrestigeTag, prestigeFormat, option.value2, "tagPrestige  is null");
    // Set only after both labels, since they share the flag: raised inside showNumber, it would
    // keep the second format from being read.
    formatsRead = true;

    if (IconValueCtl* costPart = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kCostTag))) {
        // The sign picks the currency: 20 shows gold and costs 20, while -500 shows 500 copper and
        // costs 0. Zero takes the copper side too. Negating in 64 bits matters for the lowest int,
        // whose positive value 2147483648 does not fit an int and is cut to 2147483647.
        if (option.value3 < 1) {
            // A refund; its size held to the int range.
            const int64_t amount = -static_cast<int64_t>(option.value3);
            // An amount of 0 makes the part change its icon without writing its label; the text
            // comes from the setString that follows.
            costPart->initData(ValueIconShow_Copper, 0);
            costPart->setString(MoneyConvert(amount > INT_MAX ? INT_MAX : static_cast<int>(amount)));
            cost = 0;
        } else {
            costPart->initData(ValueIconShow_Gold, 0);
            costPart->setString(MoneyConvert(option.value3));
            cost = option.value3;
        }
    } else {
        // The same rule without a cost part, so that getCost does not depend on the layout.
        cost = option.value3 < 1 ? 0 : option.value3;
    }

    // A kind of 3 or more has no caption and clears the button's text, yet it is still stored as
    // the kind.
    if (CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kButtonTag)))
        button->setString(optionKind < kContributionKinds
                              ? __language_translate_utf8(kContributionCaptions[optionKind])
                              : "");
    kind = optionKind;
    return true;
}

// Replaces the button's target and makes it pressable, whatever the enabled flag says.
void ContributionCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler selector) {
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kButtonTag))) {
        button->setTarget(target, selector);
        button->setEnabled(true);
    }
}

void ContributionCtl::asynchUpdateIconShow(cocos2d::CCObject* object) {
    cocos2d::CCTexture2D* texture = dynamic_cast<cocos2d::CCTexture2D*>(object);
    if (!texture) {
        cocos2d::CCLog("ContributionCtl::setFuncImg cannot create pFuncImg");
        return;
    }
    // Looked up on arrival rather than remembered from initData, because the children may have
    // changed while the file was loading.
    if (CommonSprite* picture = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kPictureTag))) {
        picture->setTexture(texture);
        // The sprite's rectangle still belongs to the former texture; without this a picture of
        // another size would be drawn cropped or stretched past its edge.
        picture->setTextureRect(cocos2d::CCRect(0, 0, texture->getContentSize().width,
                                                texture->getContentSize().height));
    }
}

// ---- GlobalMapUnitCtl ----

GlobalMapUnitCtl::GlobalMapUnitCtl()
    : enabled(true), listener(nullptr), listenerSelector(nullptr), place(nullptr) {
    // Added to the flags the base class set, not put in their place.
    setTouchFlags(getTouchFlags() | kClickTouchFlags);
}

GlobalMapUnitCtl::~GlobalMapUnitCtl() {}

GlobalMapUnitCtl* GlobalMapUnitCtl::create() {
    GlobalMapUnitCtl* cell = new GlobalMapUnitCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

cocos2d::SEL_MenuHandler GlobalMapUnitCtl::getMenuSelectorFunc(const char* name) {
    // The name comes from outside and must match exactly, case included; any other name, or null,
    // yields no selector.
    if (name && std::strcmp(name, "btnCallback") == 0) return menu_selector(GlobalMapUnitCtl::btnCallback);
    return nullptr;
}

bool GlobalMapUnitCtl::getEnable() {
    return enabled;
}

// Only stores the flag; the button is switched by SetLocked.
void GlobalMapUnitCtl::setEnable(bool enable) {
    enabled = enable;
}

void GlobalMapUnitCtl::SetUnit(const GlobalMapAttribute* record) {
    using namespace featurecells_detail;
    if (!record) return;
    // Kept as a pointer, not a copy, so the record must live as long as the cell uses it.
    place = record;
    // A record without a picture still becomes the place; the button then keeps the image it had.
    if (record->Pic.IsEmpty()) return;
    if (cocos2d::CCMenuItemLabel* button =
            dynamic_cast<cocos2d::CCMenuItemLabel*>(NodeUtil::getDeepChildByTag(this, kButtonTag)))
        NodeUtil::createBgImage(button, record->Pic.c_str(), kNoMargins, kImageZOrder, kImageTag, false, false);
}

void GlobalMapUnitCtl::SetLocked(bool locked) {
    featurecells_detail::setPartVisible(NodeUtil::getDeepChildByTag(this, kLockTag), locked);
    if (cocos2d::CCMenuItemLabel* button =
            dynamic_cast<cocos2d::CCMenuItemLabel*>(NodeUtil::getDeepChildByTag(this, kButtonTag)))
        button->setEnabled(!locked);
}

void GlobalMapUnitCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector) {
    listener = target;
    listenerSelector = selector;
}

void GlobalMapUnitCtl::btnCallback(cocos2d::CCObject*) {
    // The cell is passed on instead of the pressed button, so the listener can ask it for
    // getPlace.
    if (listener && listenerSelector) (listener->*listenerSelector)(this);
}

unsigned int GlobalMapUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                    cocos2d::CCTouch*) {
    // Answers just the event bits this cell listens for: 0x200 comes back as 0x200, while 0x2
    // gives 0 unless the base flags already held it.
    return event & getTouchFlags();
}

// ---- VoiceChatInfoCtl ----

VoiceChatInfoCtl::VoiceChatInfoCtl()
    : voiceId(0),
      playing(nullptr),
      idle(nullptr),
      idle2(nullptr),
      playing2(nullptr),
      lengthLabel(nullptr),
      ready(false) {}

VoiceChatInfoCtl::~VoiceChatInfoCtl() {}

VoiceChatInfoCtl* VoiceChatInfoCtl::create() {
    VoiceChatInfoCtl* cell = new VoiceChatInfoCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

cocos2d::SEL_MenuHandler VoiceChatInfoCtl::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "voiceControlClicked") == 0)
        return menu_selector(VoiceChatInfoCtl::btnVoiceChatClicked);
    return nullptr;
}

void VoiceChatInfoCtl::btnVoiceChatClicked(cocos2d::CCObject*) {
    // Held: a subscriber may drop the chat row.
    retain();
    clickEvent(voiceId, 0u);
    release();
}

void VoiceChatInfoCtl::InitCtrls() {
    playing = getChildByTag(kPlayingTag);
    idle = getChildByTag(kIdleTag);
    idle2 = getChildByTag(kIdleTag2);
    playing2 = getChildByTag(kPlayingTag2);
    lengthLabel = getChildByTag(kLengthTag);
    featurecells_detail::setPartVisible(playing, false);
    featurecells_detail::setPartVisible(playing2, false);
}

void VoiceChatInfoCtl::setVoiceChatTime(unsigned int secs) {
    // Also hides the playing marks, so setting a length puts a reused cell back to not playing.
    InitCtrls();
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(lengthLabel);
    if (!label) return;
    kdx_singlebyte::XString text;
    // 7 seconds read as 7 followed by a double quote; a translation may supply another format,
    // which must still take one unsigned number.
    text.Format(__language_translate_format_utf8(featurecells_detail::kVoiceLengthFormat), secs);
    label->setString(text.c_str());
    ready = true;
}

void VoiceChatInfoCtl::updateState(unsigned int state) {
    using featurecells_detail::setPartVisible;
    if (!ready) return;
    // The part pointers are not retained, so they are fetched again before each use.
    InitCtrls();
    if (state != 0 && state != 1) return;
    const bool play = state == 1;
    setPartVisible(playing, play);
    setPartVisible(playing2, play);
    setPartVisible(idle, !play);
    setPartVisible(idle2, !play);
}

// ---- CCeremonyIconCtl ----

CCeremonyIconCtl::CCeremonyIconCtl() {}

CCeremonyIconCtl::~CCeremonyIconCtl() {}

CCeremonyIconCtl* CCeremonyIconCtl::create() {
    CCeremonyIconCtl* icon = new CCeremonyIconCtl();
    if (icon->init()) {
        icon->autorelease();
        return icon;
    }
    cocos2d::CCReleaseFailedInit(icon);
    return nullptr;
}

// The base setVisible is not called, so isVisible of the icon does not tell whether its parts are
// shown.
void CCeremonyIconCtl::setVisible(bool visible) {
    if (CommonSprite* picture = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kPictureTag)))
        picture->setVisible(visible);
    if (CTTFLabel* text = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTextTag)))
        text->setVisible(visible);
}

}  // namespace Tessarine
