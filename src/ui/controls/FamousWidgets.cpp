/*
 * Links the buttons and parts of three layout widgets to code. Two of them look a button's name up
 * in a table of their own, and the handler found raises the widget's event with its eventId and a
 * fixed action number. The eventId is 0 until a screen writes it, so listeners can tell cards
 * apart only after that. The setters of the item card search for their part by tag at every call
 * and do nothing when it is absent.
 */
#include "ui/controls/FamousWidgets.h"

#include <cstring>

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCSprite.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace famouswidgets_detail {

const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
// In cocos2d a child with a negative z order is drawn before its parent's own content, so the
// image lies behind the children of order 0 and up.
const int kImageZOrder = -2;
const int kImageTag = -3;

struct NamedHandler {
    const char* name;
    cocos2d::SEL_MenuHandler handler;
};

// Exact, case-sensitive match: "btnIcon" finds none of btnIcon0 to btnIcon2. A null or unknown
// name gives null.
cocos2d::SEL_MenuHandler findHandler(const NamedHandler* table, size_t count, const char* name) {
    if (!name) return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0) return table[i].handler;
    return nullptr;
}

// Searched afresh each time, so no pointer can outlive a bar that was taken out of the tree. Null
// too when the tagged node is of another type.
CProgressTimer* progressBar(cocos2d::CCNode* card) {
    return dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(card, FamousItemIconCtl::kProgressTag));
}

}  // namespace famouswidgets_detail

// ---- FamousItemIconCtl ----

FamousItemIconCtl::FamousItemIconCtl() : eventId(0) {}

FamousItemIconCtl::~FamousItemIconCtl() {}

FamousItemIconCtl* FamousItemIconCtl::create() {
    FamousItemIconCtl* card = new FamousItemIconCtl();
    if (card->init()) {
        card->autorelease();
        return card;
    }
    cocos2d::CCReleaseFailedInit(card);
    return nullptr;
}

void FamousItemIconCtl::onExit() {
    CommonNode::onExit();
}

unsigned int FamousItemIconCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                     cocos2d::CCTouch*) {
    // The hooked flag is stripped for the comparison only, so a click raises the event with or
    // without it.
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    // Worked out before the event goes out, so nothing is read from the card after a listener has
    // run.
    const unsigned int result = event & getTouchFlags();
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventClick)) clickEvent(eventId, 1);
    return result;
}

cocos2d::SEL_MenuHandler FamousItemIconCtl::getMenuSelectorFunc(const char* name) {
    using famouswidgets_detail::NamedHandler;
    // Built once and shared by all cards. Each handler must keep the single CCObject* parameter
    // with which a SEL_MenuHandler is called.
    static const NamedHandler kHandlers[] = {
        {"btnHeadPhoto", menu_selector(FamousItemIconCtl::btnFamousHeadPhotoCallback)},
        {"btnExchange", menu_selector(FamousItemIconCtl::btnFamousExchange)},
        {"btnIcon0", menu_selector(FamousItemIconCtl::btnFamousIcon0)},
        {"btnIcon1", menu_selector(FamousItemIconCtl::btnFamousIcon1)},
        {"btnIcon2", menu_selector(FamousItemIconCtl::btnFamousIcon2)},
        {"btnAddSpeed", menu_selector(FamousItemIconCtl::btnFamousAddSpeed)},
        {"btnMeet", menu_selector(FamousItemIconCtl::btnMeet)},
        {"btnGetReward", menu_selector(FamousItemIconCtl::btnGetReward)},
    };
    return famouswidgets_detail::findHandler(kHandlers, sizeof(kHandlers) / sizeof(kHandlers[0]), name);
}

void FamousItemIconCtl::SetPorgress(float percent, bool delayed) {
    CProgressTimer* bar = famouswidgets_detail::progressBar(this);
    if (!bar) return;
    // The start value is read now, not when the delay ends. A bar at 20 sent to 80 with delay
    // waits 1 s, then runs from 20 to 80 and is done after 1.5 s.
    cocos2d::CCActionInterval* fill = cocos2d::CCProgressFromTo::create(kProgressSeconds, bar->getPercentage(), percent);
    if (delayed) fill = cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kProgressDelaySeconds), fill, nullptr);
    bar->runAction(fill);
}

void FamousItemIconCtl::SetQualityStr(kdx_singlebyte::XString path) {
    using namespace famouswidgets_detail;
    if (cocos2d::CCNode* frame = NodeUtil::getDeepChildByTag(this, kQualityTag))
        NodeUtil::createBgImage(frame, path.c_str(), kNoMargins, kImageZOrder, kImageTag, false, false);
}

void FamousItemIconCtl::SetProgressColor(kdx_singlebyte::XString path) {
    CProgressTimer* bar = famouswidgets_detail::progressBar(this);
    // An empty path or a bar without a sprite leaves the present picture in place.
    if (!bar || !bar->getSprite() || path.IsEmpty()) return;
    // This sprite only serves to load the picture. It is autoreleased, while the bar's sprite
    // holds its own reference to the texture.
    cocos2d::CCSprite* picture = cocos2d::CCSprite::create(path.c_str());
    if (!picture) return;
    // setTexture leaves the texture rect as it was, so the new picture should have the size and
    // layout of the old one.
    bar->getSprite()->setTexture(picture->getTexture());
}

// The sender is ignored in all these handlers: a listener knows the card by eventId and the button
// by the action number, so a changed number must be changed in the listeners too.
void FamousItemIconCtl::btnFamousHeadPhotoCallback(cocos2d::CCObject*) {
    clickEvent(eventId, 1);
}
void FamousItemIconCtl::btnFamousExchange(cocos2d::CCObject*) {
    clickEvent(eventId, 2);
}
void FamousItemIconCtl::btnFamousIcon0(cocos2d::CCObject*) {
    clickEvent(eventId, 3);
}
void FamousItemIconCtl::btnFamousIcon1(cocos2d::CCObject*) {
    clickEvent(eventId, 4);
}
void FamousItemIconCtl::btnFamousIcon2(cocos2d::CCObject*) {
    clickEvent(eventId, 5);
}
void FamousItemIconCtl::btnFamousAddSpeed(cocos2d::CCObject*) {
    clickEvent(eventId, 10);
}
void FamousItemIconCtl::btnMeet(cocos2d::CCObject*) {
    clickEvent(eventId, 12);
}
void FamousItemIconCtl::btnGetReward(cocos2d::CCObject*) {
    clickEvent(eventId, 11);
}

// ---- FamousFormationIconCtl ----

FamousFormationIconCtl::FamousFormationIconCtl() : formationId(0) {}

FamousFormationIconCtl::~FamousFormationIconCtl() {}

FamousFormationIconCtl* FamousFormationIconCtl::create() {
    FamousFormationIconCtl* slot = new FamousFormationIconCtl();
    if (slot->init()) {
        slot->autorelease();
        return slot;
    }
    cocos2d::CCReleaseFailedInit(slot);
    return nullptr;
}

// With null for every name, the slot raises no event of its own.
cocos2d::SEL_MenuHandler FamousFormationIconCtl::getMenuSelectorFunc(const char*) {
    return nullptr;
}

// ---- VistFamousInfoCtl ----

VistFamousInfoCtl::VistFamousInfoCtl() : eventId(0) {}

VistFamousInfoCtl::~VistFamousInfoCtl() {}

VistFamousInfoCtl* VistFamousInfoCtl::create() {
    VistFamousInfoCtl* card = new VistFamousInfoCtl();
    if (card->init()) {
        card->autorelease();
        return card;
    }
    cocos2d::CCReleaseFailedInit(card);
    return nullptr;
}

// Zero claims no part of the event, whereas the item card answers with the bits it shares with its
// touch flags.
unsigned int VistFamousInfoCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int, cocos2d::CCTouch*) {
    return 0;
}

cocos2d::SEL_MenuHandler VistFamousInfoCtl::getMenuSelectorFunc(const char* name) {
    using famouswidgets_detail::NamedHandler;
    static const NamedHandler kHandlers[] = {
        {"btnVisitAddSpeed", menu_selector(VistFamousInfoCtl::btnVisitAddSpeed)},
        {"btnVisit", menu_selector(VistFamousInfoCtl::btnVisit)},
    };
    return famouswidgets_detail::findHandler(kHandlers, sizeof(kHandlers) / sizeof(kHandlers[0]), name);
}

void VistFamousInfoCtl::btnVisitAddSpeed(cocos2d::CCObject*) {
    buttonEvent(eventId, 1);
}

// Visit is action 0, so a listener must not read 0 as "no action".
void VistFamousInfoCtl::btnVisit(cocos2d::CCObject*) {
    buttonEvent(eventId, 0);
}

}  // namespace Tessarine
