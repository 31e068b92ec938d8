/*
 * Draws the pet cells, the pet description popup and the dan slot by looking up child nodes by tag
 * and changing their pictures, texts and visibility. Binding a pet, unit or item to a widget
 * triggers its redraw, and a click is passed to a listener or, for PetIconCtl, opens the popup and
 * then raises clickEvent. Icons on the same running layer share one PetDescCtl, which is refilled
 * for whichever icon was clicked. A press on one of its buttons travels back through the anchor
 * icon to a handler on one of that icon's ancestors. Popups, listeners and anchors are linked by
 * raw pointers, so a static popup list lets a dying icon clear itself from them. Several redraws
 * stop early while there is no lead hero.
 */
#include "ui/controls/PetWidgets.h"

#include <algorithm>
#include <string>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/rnNativeTouchDispatcher.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/BuddyIconCtl.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonScene.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMGoods.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

// Indexed by PetDescFuncClassify, so the order must follow the enum: entry 1 is the devour caption
// and entry 2 the cancel caption. A new function needs a caption here as well as an enum value, or
// its entry would be a null pointer handed to the translator.
const char* const c_vPetDescFuncNames[PetDescFunc_Count] = {"无", "吞噬", "取消"};

namespace petwidgets_detail {

typedef kdx_singlebyte::XString XString;

const int kImageTag = -3;
const int kImageZOrder = -2;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const cocos2d::CCPoint kPetInset(5, 5);
const cocos2d::CCPoint kChooseFramePosition(-1, 1.5f);
const float kShakeDegrees = 20.0f;

// Empty while there is no app delegate or no lead hero, so callers test the result before use. It
// is an owning pointer: a caller that keeps it in a local keeps the hero alive while reading pets
// or wallets from it.
stl::shared_ptr<QMHeroUnit> leadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

cocos2d::CCNode* part(cocos2d::CCNode* widget, int tag) {
    return NodeUtil::getDeepChildByTag(widget, tag);
}

// A part missing from the layout is skipped, so callers can hide optional parts without checking
// for them first.
void hide(cocos2d::CCNode* widget, int tag) {
    if (cocos2d::CCNode* node = part(widget, tag)) node->setVisible(false);
}

void setBackground(cocos2d::CCNode* node, const XString& path) {
    NodeUtil::createBgImage(node, path.c_str(), kNoMargins, kImageZOrder, kImageTag, false, false);
}

// Shows node with the background of the entry formatted with number; false
// (node untouched) when the entry is empty or malformed.
bool showFormatted(cocos2d::CCNode* node, unsigned int index, int number) {
    const XString path = UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(index, number);
    if (path.IsEmpty()) return false;
    node->setVisible(true);
    setBackground(node, path);
    return true;
}

// The quality frame: untouched for quality 0.
void showQuality(cocos2d::CCNode* widget, int tag, unsigned int quality) {
    cocos2d::CCNode* frame = part(widget, tag);
    if (!frame || quality == 0) return;
    showFormatted(frame, petwidgets_paths::kQualityFormat, static_cast<int>(quality));
}

// The star picture: hidden for 0 stars, else the entry with stars - 1.
void showStars(cocos2d::CCNode* widget, int tag, unsigned int stars) {
    cocos2d::CCNode* star = part(widget, tag);
    if (!star) return;
    if (stars == 0) {
        star->setVisible(false);
        return;
    }
    // The pictures count from 0, so 1 star asks for number 0 and 6 stars for number 5. Zero stars
    // has to be handled above, as it would ask for -1.
    showFormatted(star, petwidgets_paths::kStarFormat, static_cast<int>(stars) - 1);
}

void setLabel(CTTFLabel* label, const XString& text) {
    if (label) label->setString(text.c_str());
}

// "%s %d" with the translated caption.
XString valueLine(const char* caption, long long value) {
    // Callers pass the untranslated source caption, as the translation happens here. The value is
    // a long long to match the %lld of the format, so both must change together.
    XString text;
    text.Format("%s %lld", __language_translate_utf8(caption), value);
    return text;
}

// Layer 1 of the running common scene, or null.
cocos2d::CCNode* runningFuncLayer() {
    // The cast gives null both when no scene is running and when the running scene is of another
    // kind, so a single test covers the two cases.
    CommonScene* scene = dynamic_cast<CommonScene*>(cocos2d::CCDirector::sharedDirector()->getRunningScene());
    return scene ? scene->getLayer(GLSLC_FuncLayer) : nullptr;
}

// The pet popup among layer's direct children, built there (hidden) when
// missing; null without a layer or when the build fails.
PetDescCtl* descLayerIn(cocos2d::CCNode* layer) {
    if (!layer) return nullptr;
    // The item popup shares the tag.
    if (PetDescCtl* popup = NodeUtil::getChildOfClassByTag<PetDescCtl>(layer, PetIconCtl::kDescLayerTag)) return popup;
    PetDescCtl* popup =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<PetDescCtl>(PetIconCtl::kDescLayoutPath, nullptr);
    if (!popup) {
        cocos2d::CCLog("PetIconCtl::getDescLayer() failed: cannot create m_sItemDescLayer from path[%s]",
                       PetIconCtl::kDescLayoutPath);
        return nullptr;
    }
    // The layer owns the popup from here on, and the tag lets the next call find this one instead
    // of building another. It has to have a parent before setItem is called, because setItem
    // refuses a popup without one; it stays hidden until setItem has given it content.
    layer->addChild(popup, popup->getUIZOrder(), PetIconCtl::kDescLayerTag);
    popup->setVisible(false);
    return popup;
}

// Shown popups, so that an icon going away can clear itself from them.
std::vector<PetDescCtl*>& livePopups() {
    // The PetDescCtl constructor adds an entry and the destructor removes it, so hidden popups are
    // listed as well. The pointers are raw and stay valid only because of that pairing.
    static std::vector<PetDescCtl*> popups;
    return popups;
}

}  // namespace petwidgets_detail

// ---- PetIconCtl ----

const char* const PetIconCtl::kDescLayoutPath = "ui/config/ui_config_petdesc.xml";
const char* const PetIconCtl::kChooseFrameTemplate = "choose_frame1";
const char* const PetIconCtl::kLockTemplate = "icon_locked";

// A new icon opens no popup until setIconClassify gives it a value other than 0. With showName and
// showLevel off, setBindUnit leaves the name and level parts as the layout has them, so set those
// flags before binding.
PetIconCtl::PetIconCtl()
    : showName(false), showLevel(false), iconClassify(0), iconInset(petwidgets_detail::kPetInset) {
    setTouchFlags(kDefaultTouchFlags);
}

// The hero's event and the popups both hold plain pointers to this icon. Both must be cleared
// here, or a later level event or button press would reach a destroyed object.
PetIconCtl::~PetIconCtl() {
    unsubscribeLevel();
    PetDescCtl::forgetAnchor(this);
}

// The result is autoreleased, so the caller has to add it to a parent or retain it to keep it.
// Null means that init failed. The other create functions below follow the same pattern.
PetIconCtl* PetIconCtl::create() {
    PetIconCtl* icon = new PetIconCtl();
    if (icon->init()) {
        icon->autorelease();
        return icon;
    }
    cocos2d::CCReleaseFailedInit(icon);
    return nullptr;
}

unsigned int PetIconCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    // The hooked bit is removed before the comparison, so a click counts whether or not it came
    // through a hook. The return value is the raw event masked with the touch flags, and it is
    // worked out before any callback runs.
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    const unsigned int result = event & getTouchFlags();
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventClick)) {
        // A subscriber may release the icon: nothing of it is used after.
        const int tag = getTag();
        // Keeps the icon alive through both calls, since clickEvent is a member of the icon and
        // must outlast its own raising. The matching release may run the destructor, so only the
        // locals are used after it.
        retain();
        showPetDesc();
        clickEvent(tag, 1);
        release();
    }
    return result;
}

// levelHero records which hero holds the delegate, because the lead hero may be a different one at
// the next bind and the old one must then be unsubscribed. The pointer is weak, so an icon does
// not keep a hero alive; once it has expired, the event is gone along with the hero and nothing is
// left to remove.
void PetIconCtl::subscribeLevel() {
    stl::shared_ptr<QMHeroUnit> hero = petwidgets_detail::leadHero();
    if (!hero) return;
    stl::shared_ptr<QMHeroUnit> previous = levelHero.lock();
    if (previous && previous.get() != hero.get())
        previous->singleValueEvent -= KDX::Delegate<void(SingleValueClassify, int, int)>(this, &PetIconCtl::OnLevChanged);
    hero->singleValueEvent += KDX::Delegate<void(SingleValueClassify, int, int)>(this, &PetIconCtl::OnLevChanged);
    levelHero = hero;
}

void PetIconCtl::unsubscribeLevel() {
    stl::shared_ptr<QMHeroUnit> hero = levelHero.lock();
    if (hero)
        hero->singleValueEvent -= KDX::Delegate<void(SingleValueClassify, int, int)>(this, &PetIconCtl::OnLevChanged);
    levelHero = stl::weak_ptr<QMHeroUnit>();
}

bool PetIconCtl::setBindUnit(stl::shared_ptr<QMPetUnit> pet) {
    using namespace petwidgets_detail;
    // Binding the same pet again is a plain refresh: the level text and the pictures are redrawn
    // and the subscription is left alone. Callers use this after the pet's data has changed, as
    // the pointer stays equal while its fields differ.
    if (pet && pet.get() == bindPet.get()) {
        // A redraw shows the level the pet has now (it may have devoured).
        if (showLevel)
            if (CTTFLabel* level = dynamic_cast<CTTFLabel*>(part(this, kLevelTag)))
                level->setString(headicon::levelText(static_cast<int>(pet->level)).c_str());
        updateIconShow();
        return true;
    }
    if (pet) {
        bindPet = pet;
        if (showName) {
            if (cocos2d::CCNode* name = part(this, kNameTag)) name->setVisible(true);
        }
        if (showLevel) {
            subscribeLevel();
            if (CTTFLabel* level = dynamic_cast<CTTFLabel*>(part(this, kLevelTag))) {
                level->setString(headicon::levelText(static_cast<int>(pet->level)).c_str());
                level->setVisible(true);
            }
        }
    } else {
        // Runs before bindPet is cleared, because bindPet shows whether an earlier bind may have
        // subscribed. unsubscribeLevel does nothing when levelHero is empty, so a pet bound with
        // showLevel off is fine here too.
        if (bindPet) unsubscribeLevel();
        bindPet.reset();
        if (showName) hide(this, kNameTag);
        if (showLevel) hide(this, kLevelTag);
    }
    updateIconShow();
    return true;
}

void PetIconCtl::updateIconShow() {
    using namespace petwidgets_detail;
    if (!bindPet) {
        // The head picture is removed rather than hidden, unlike the frame and the stars, which
        // stay in the tree as hidden parts for the next pet.
        if (cocos2d::CCNode* head = part(this, headicon::kHeadTag)) head->removeFromParentAndCleanup(true);
        hide(this, kQualityTag);
        hide(this, kStarTag);
        return;
    }
    // A pet without an attribute record and a pet with an empty HeadIcon both get the default
    // head. If that path is empty as well, no texture is requested and the function logs and
    // returns.
    XString path = bindPet->petAttribute ? bindPet->petAttribute->HeadIcon : XString();
    if (path.IsEmpty()) path = UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(petwidgets_paths::kDefaultHeadImg);
    cocos2d::CCTexture2D* texture =
        path.IsEmpty() ? nullptr : cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    if (!texture) {
        cocos2d::CCLog("PetIconCtl::updateIconShow failed: cannot find icon path [%s]", path.c_str());
        return;
    }
    if (!headicon::setHeadTexture(this, texture, iconInset,
                                  "PetIconCtl::updateIconShow failed: cannot create pIconImg with texture file[%s]",
                                  path.c_str()))
        return;
    showQuality(this, kQualityTag, bindPet->quality);
    showStars(this, kStarTag, bindPet->stars);
    // A completed redraw clears the lock mark, so code that wants a locked icon must call
    // setLocked(true) after setBindUnit or updateIconShow, not before.
    setLocked(false);
}

void PetIconCtl::OnLevChanged(SingleValueClassify kind, int, int) {
    // The event's index names a hero or buddy, never a pet: the pet's own
    // level is shown again instead of the event's value.
    if (kind != SVC_Level || !showLevel || !bindPet) return;
    if (CTTFLabel* level = dynamic_cast<CTTFLabel*>(petwidgets_detail::part(this, kLevelTag)))
        level->setString(headicon::levelText(static_cast<int>(bindPet->level)).c_str());
}

void PetIconCtl::setChoose(bool chosen) {
    headicon::setChooseFrame(this, chosen, kChooseFrameTemplate, getContentSize(),
                             petwidgets_detail::kChooseFramePosition);
}

// The mark is built on the first lock and then only shown or hidden. Unlocking an icon that never
// had a mark creates nothing, which keeps the setLocked(false) in updateIconShow cheap for
// ordinary icons.
void PetIconCtl::setLocked(bool locked) {
    cocos2d::CCNode* mark = petwidgets_detail::part(this, kLockTag);
    if (!locked) {
        if (mark) mark->setVisible(false);
        return;
    }
    if (!mark) {
        CommonSprite* made = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite>(kLockTemplate, nullptr);
        if (!made) {
            cocos2d::CCLog("PetIconCtl::setLocked : cannot create pLockedImg");
            return;
        }
        addChild(made, kLockZOrder, kLockTag);
        headicon::fitInside(made, this, iconInset);
        mark = made;
    }
    mark->setVisible(true);
}

// The classify chooses the button list: 1 gives devour, 2 gives cancel, and any other value except
// 0 gives an empty list, so the popup opens without buttons. A pet without an attribute record is
// turned down by setItem.
void PetIconCtl::showPetDesc() {
    if (!bindPet || iconClassify == 0) return;
    PetDescCtl* popup = getDescLayer(this);
    if (!popup) return;
    std::vector<PetDescFuncClassify> list;
    if (iconClassify == 1)
        list.push_back(PetDescFunc_GobbleUp);
    else if (iconClassify == 2)
        list.push_back(PetDescFunc_Cancel);
    popup->setItem(bindPet->petAttribute, bindPet, this, list);
}

PetDescCtl* PetIconCtl::getDescLayer(PetIconCtl*) {
    return petwidgets_detail::descLayerIn(petwidgets_detail::runningFuncLayer());
}

// Climbs from the parent towards the root. An ancestor that is no CallbackNodeProtocol, or that
// returns no handler for this name, is passed over, so an inner container does not block an outer
// one that knows the name. The first handler found runs and the walk ends; if none is found,
// nothing happens.
void PetIconCtl::CallBackDescLayer(const kdx_singlebyte::XString& name) {
    for (cocos2d::CCNode* node = getParent(); node; node = node->getParent()) {
        CallbackNodeProtocol* owner = dynamic_cast<CallbackNodeProtocol*>(node);
        if (!owner) continue;
        cocos2d::SEL_MenuHandler handler = owner->getMenuSelectorFunc(name.c_str());
        if (!handler) continue;
        (node->*handler)(this);
        return;
    }
}

// ---- PetDescCtl ----

PetDescCtl::PetDescCtl()
    : anchorNode(nullptr), petAttribute(nullptr), buttonOrigin(0, 0), bottomMargin(0) {
    // The null entries let setBtnFunc and updateContent recognise a popup whose parts have not
    // been looked up yet and return early.
    std::fill(funcButtons, funcButtons + kButtonCount, nullptr);
    std::fill(lines, lines + kLineCount, nullptr);
    petwidgets_detail::livePopups().push_back(this);
}

PetDescCtl::~PetDescCtl() {
    std::vector<PetDescCtl*>& popups = petwidgets_detail::livePopups();
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
}

// The anchor is only compared, never dereferenced, which is why an icon can call this from its own
// destructor. close hides and unhooks the popup but leaves the popup list alone, so calling it
// inside the loop does not disturb the iteration.
void PetDescCtl::forgetAnchor(cocos2d::CCNode* anchor) {
    if (!anchor) return;
    for (PetDescCtl* popup : petwidgets_detail::livePopups()) {
        if (popup->anchorNode != anchor) continue;
        popup->anchorNode = nullptr;
        if (popup->isVisible()) popup->close();
    }
}

bool PetDescCtl::initAfterCreate() {
    int missingLine = 0;
    for (int i = 0; i < kLineCount; ++i) {
        // Lines are looked up in tag order and the search stops at the first gap, so a last line
        // that was found means all ten were. updateContent relies on this when it tests only the
        // last entry. A missing line is reported after the buttons have been measured.
        lines[i] = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kFirstLineTag + i));
        if (!lines[i]) {
            missingLine = kFirstLineTag + i;
            break;
        }
    }
    for (int i = 0; i < kButtonCount; ++i) {
        funcButtons[i] = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kFirstButtonTag + i));
        if (!funcButtons[i]) {
            cocos2d::CCLog("PetDescCtl::initAfterCreate failed: cannot find child by tag[%d]", kFirstButtonTag + i);
            return false;
        }
        // setBtnFunc places buttons by their centre, which needs this anchor. It must be set
        // before the measurements below, because changing the anchor shifts where the button's
        // corner lies.
        funcButtons[i]->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        funcButtons[i]->setVisible(false);
    }
    CMenuTTFLabel* upper = funcButtons[0];
    CMenuTTFLabel* lower = funcButtons[2];
    // Despite its name, buttonOrigin holds two different things: x is the left edge of the upper
    // left button in popup coordinates, y is the free gap between the two rows. With row centres
    // at 90 and 40 and a button height of 30, the gap is 90 - 40 - 30 = 20. bottomMargin is the
    // distance from the popup's bottom to the lower button.
    buttonOrigin.x = convertToNodeSpace(upper->convertToWorldSpace(cocos2d::CCPoint(0, 0))).x;
    buttonOrigin.y = upper->getPositionY() - lower->getPositionY() - upper->getContentSize().height;
    bottomMargin = convertToNodeSpace(lower->convertToWorldSpace(cocos2d::CCPoint(0, 0))).y;
    if (missingLine != 0) {
        cocos2d::CCLog("PetDescCtl::initAfterCreate failed: cannot find child by tag[%d]", missingLine);
        return false;
    }
    return true;
}

cocos2d::SEL_MenuHandler PetDescCtl::getMenuSelectorFunc(const char* name) {
    if (name && std::string(name) == "btnCallback") return menu_selector(PetDescCtl::btnCallback);
    return nullptr;
}

bool PetDescCtl::setItem(const PetAttribute* record, const stl::shared_ptr<QMPetUnit>& pet, cocos2d::CCNode* anchor,
                         std::vector<PetDescFuncClassify>& list) {
    // Nothing is changed on refusal, so a popup that is already open keeps its pet and anchor. The
    // pet itself may be empty: updateContent then shows zeros beside the record's name.
    if (!record || !anchor || !getParent()) return false;
    bindPet = pet;
    petAttribute = record;
    // The order matters. The buttons come first because updateContent reads their visibility to
    // work out the height, and the popup is positioned once its final size is known. It is shown
    // and hooked last, when its content is in place.
    setBtnFunc(list);
    updateContent();
    updatePosition(anchor);
    anchorNode = anchor;
    setVisible(true);
    NodeUtil::hookPopupEvents(this, kHookMask);
    return true;
}

void PetDescCtl::setBtnFunc(std::vector<PetDescFuncClassify>& list) {
    // A private copy is kept because btnCallback later uses a button's index to look up its
    // function here. Entries past the fourth get no button.
    funcs.assign(list.begin(), list.end());
    std::fill(list.begin(), list.end(), PetDescFunc_None);
    if (!funcButtons[0]) return;
    const size_t n = funcs.size();
    for (int i = 0; i < kButtonCount; ++i) {
        CMenuTTFLabel* button = funcButtons[i];
        if (static_cast<size_t>(i) >= n) {
            button->setVisible(false);
            continue;
        }
        // Functions outside the caption table read as "none".
        const unsigned int func = funcs[i] < PetDescFunc_Count ? funcs[i] : PetDescFunc_None;
        button->setString(__language_translate_utf8(c_vPetDescFuncNames[func]));
        button->setVisible(true);
    }
    CMenuTTFLabel* first = funcButtons[0];
    CMenuTTFLabel* second = funcButtons[1];
    const cocos2d::CCSize size = first->getContentSize();
    // This function never moves the fourth button, so its position is a stable reference for the
    // lower row. One function is centred in that row and two sit side by side in it.
    const cocos2d::CCPoint lowerRight = funcButtons[3]->getPosition();
    if (n == 1) {
        first->setPosition(cocos2d::CCPoint(getContentSize().width / 2, lowerRight.y));
    } else if (n == 2) {
        first->setPosition(cocos2d::CCPoint(buttonOrigin.x + size.width / 2, lowerRight.y));
        second->setPosition(lowerRight);
    } else if (n == 3 || n == 4) {
        // Earlier calls may have moved the first two buttons down into the lower row, so the upper
        // row is computed again from the lower one. With a lower centre at 40, a height of 30 and
        // a gap of 20, y is 40 + 30 + 20 = 90, the upper centre of the layout.
        const float y = lowerRight.y + size.height + buttonOrigin.y;
        first->setPosition(cocos2d::CCPoint(buttonOrigin.x + size.width / 2, y));
        second->setPosition(cocos2d::CCPoint(second->getPositionX(), y));
    }
}

void PetDescCtl::updateContent() {
    using namespace petwidgets_detail;
    if (!petAttribute || !lines[kLineCount - 1] || !funcButtons[0]) return;
    // Height kept free below the text. With a margin of 10, a button height of 30 and a row gap of
    // 20, it is 10 without buttons, 10 + 30 + 10 = 50 with one row, and 50 + 20 + 30 = 100 with
    // two. The first button stands for any row at all and the third for a second one, as buttons
    // are filled in order.
    float buttonArea = bottomMargin;
    if (funcButtons[0]->isVisible()) buttonArea += funcButtons[0]->getContentSize().height + bottomMargin;
    if (funcButtons[2]->isVisible()) buttonArea += buttonOrigin.y + funcButtons[2]->getContentSize().height;
    if (!leadHero()) return;

    const unsigned int quality = bindPet ? bindPet->quality : 0;
    const long long strength = bindPet ? bindPet->strengthGrowth : 0;
    const long long physique = bindPet ? bindPet->intelligenceGrowth : 0;
    const long long wisdom = bindPet ? bindPet->muscleGrowth : 0;

    setLabel(lines[0], petAttribute->Name);
    XString qualityText;
    qualityText.Format("%s %s", __language_translate_utf8("品质:"),
                       __language_translate_utf8(GetQualityName(quality)));
    setLabel(lines[1], qualityText);
    lines[1]->setColor(GetQualityColor(quality));
    // The growths are added before the division, so this can exceed the sum of the three separate
    // lines below. Three growths of 150 give 450 / 100 = 4 here, while each separate line shows 1,
    // since integer division drops the rest.
    setLabel(lines[2], valueLine("资质:", (strength + physique + wisdom) / 100));
    setLabel(lines[3], valueLine("等级:", bindPet ? bindPet->level : 0));
    setLabel(lines[4], valueLine("力量:", bindPet ? bindPet->get_Strenth() : 0));
    setLabel(lines[5], valueLine("体质:", bindPet ? bindPet->get_Intelligence() : 0));
    setLabel(lines[6], valueLine("智慧:", bindPet ? bindPet->get_Muscle() : 0));
    setLabel(lines[7], valueLine("力量资质:", strength / 100));
    setLabel(lines[8], valueLine("体质资质:", physique / 100));
    setLabel(lines[9], valueLine("智慧资质:", wisdom / 100));
    for (int i = 1; i < kLineCount; ++i) lines[i]->setVisible(true);

    // The extra bottomMargin is the space above the first line. With a button area of 50, a margin
    // of 10 and ten lines of 20, the total is 50 + 10 + 200 = 260.
    float total = buttonArea + bottomMargin;
    for (int i = 0; i < kLineCount; ++i) total += lines[i]->getContentSize().height;
    const cocos2d::CCSize old = getContentSize();
    setContentSize(cocos2d::CCSize(old.width, total));
    NodeUtil::updateBgImageSize(this, old, kImageTag);

    // Lines are stacked from the top down, each lowered by its own height before it is placed.
    // With a total of 260 and a margin of 10, y starts at 250, the first of ten lines of 20 lands
    // at 230 and the last at 50, exactly on top of the button area.
    float y = total - bottomMargin;
    for (int i = 0; i < kLineCount; ++i) {
        if (!lines[i]->isVisible()) continue;
        y -= lines[i]->getContentSize().height;
        lines[i]->setPosition(cocos2d::CCPoint(lines[i]->getPositionX(), y));
    }
}

void PetDescCtl::updatePosition(cocos2d::CCNode* anchor) {
    NodeUtil::placeBesideAnchor(this, anchor, kGap);
}

// The popup stays a child of its layer, so descLayerIn finds it again. Its pet, anchor and
// functions are kept as well until the next setItem replaces them.
void PetDescCtl::close() {
    setVisible(false);
    // Also reached while the engine shuts down.
    NodeUtil::unhookPopupEvents(this);
}

void PetDescCtl::btnCallback(cocos2d::CCObject* sender) {
    int index = -1;
    // The button is matched by pointer and its index selects the entry in funcs. funcs can be
    // shorter than the button array, so the index is checked against its size as well.
    for (int i = 0; i < kButtonCount; ++i)
        if (sender && funcButtons[i] == sender) index = i;
    if (index < 0 || static_cast<size_t>(index) >= funcs.size()) return;
    const PetDescFuncClassify func = funcs[index];
    if (func == PetDescFunc_None) return;
    if (!petwidgets_detail::leadHero()) return;
    if (func != PetDescFunc_GobbleUp && func != PetDescFunc_Cancel) return;
    // The cast gives null when forgetAnchor has cleared the anchor or when the anchor is some
    // other node; the press then just closes the popup. Otherwise the handler runs while the popup
    // is still open.
    if (PetIconCtl* icon = dynamic_cast<PetIconCtl*>(anchorNode)) {
        icon->CallBackDescLayer(func == PetDescFunc_Cancel ? "itemcallback_Pet_GobbleUp_Cancel"
                                                           : "itemcallback_Pet_GobbleUp");
    }
    close();
}

unsigned int PetDescCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                              cocos2d::CCTouch* touch) {
    if (NodeUtil::isPopupDismissEvent(this, point, event)) {
        // The answer is fetched before close, while the popup is still visible and hooked.
        const unsigned int answer = NodeUtil::popupDismissAnswer(this, event);
        close();
        return answer;
    }
    return CommonLayer::rnOnNativeTouchEvent(point, event, touch);
}

// ---- PetChooseCtl ----

PetChooseCtl::PetChooseCtl() : enabled(true), listener(nullptr), listenerHandler(nullptr) {
    setTouchFlags(kDefaultTouchFlags);
}

PetChooseCtl::~PetChooseCtl() {}

PetChooseCtl* PetChooseCtl::create() {
    PetChooseCtl* cell = new PetChooseCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

unsigned int PetChooseCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    // A disabled cell does not call its listener but still answers the event with its touch flags.
    // PetGobbleUpCtl differs here: it returns 0 when disabled.
    const unsigned int result = event & getTouchFlags();
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && enabled && listener && listenerHandler)
        (listener->*listenerHandler)(this);
    return result;
}

// The target must be cleared with a null call before it is destroyed, as the cell keeps only the
// bare pointer. Clicks do nothing unless both target and handler are set.
void PetChooseCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler) {
    listener = target;
    listenerHandler = handler;
}

bool PetChooseCtl::setBindUnit(stl::shared_ptr<QMPetUnit> pet) {
    using namespace petwidgets_detail;
    if (!pet) {
        hide(this, kHeadTag);
        hide(this, kQualityTag);
        hide(this, kStarTag);
        bindPet.reset();
        return false;
    }
    bindPet = pet;
    // The pet is already bound at this point, so false can mean two things: no pet was given, or
    // there is no lead hero and the parts were not redrawn. In the second case getBindPet still
    // returns the new pet.
    if (!leadHero()) return false;
    showQuality(this, kQualityTag, pet->quality);
    const XString head = pet->petAttribute ? pet->petAttribute->HeadIcon : XString();
    cocos2d::CCNode* headPart = part(this, kHeadTag);
    if (headPart && !head.IsEmpty()) {
        headPart->setVisible(true);
        setBackground(headPart, head);
    }
    showStars(this, kStarTag, pet->stars);
    return true;
}

// ---- PetGobbleUpCtl ----

namespace petwidgets_detail {

const char* const kGobbleUpLockTemplate = "icon_locked2";
const cocos2d::CCPoint kGobbleUpLockMargin(5, 5);
// Qualities with a name, and stars with a picture (star_0 .. star_5): values
// from packets past them draw no frame or star.
const unsigned int kKnownQualities = sizeof(c_vPegQualityClassify) / sizeof(c_vPegQualityClassify[0]);
const unsigned int kStarPictures = 6;

}  // namespace petwidgets_detail

PetGobbleUpCtl::PetGobbleUpCtl()
    : bindUnit(nullptr),
      enabled(true),
      locked(false),
      listener(nullptr),
      listenerHandler(nullptr),
      lockMargin(petwidgets_detail::kGobbleUpLockMargin),
      descParent(nullptr) {
    setTouchFlags(kTouchFlags);
}

PetGobbleUpCtl::~PetGobbleUpCtl() {}

PetGobbleUpCtl* PetGobbleUpCtl::create() {
    PetGobbleUpCtl* cell = new PetGobbleUpCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

unsigned int PetGobbleUpCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    if (!enabled) return 0;
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    const unsigned int result = event & getTouchFlags();
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && listener && listenerHandler)
        (listener->*listenerHandler)(this);
    return result;
}

void PetGobbleUpCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler) {
    listener = target;
    listenerHandler = handler;
}

void PetGobbleUpCtl::setBindUnit(PetGobbleUpUnit* unit) {
    using namespace petwidgets_detail;
    // The pointer is kept as it is, so the unit must outlive the binding or be unbound with null
    // first. It is stored even when a missing lead hero stops the drawing below.
    bindUnit = unit;
    if (!unit) {
        hide(this, kIconTag);
        hide(this, kQualityTag);
        hide(this, kStarTag);
        // Nothing is made for an empty cell: it may be going away.
        locked = false;
        hide(this, kLockTag);
        return;
    }
    const stl::shared_ptr<QMHeroUnit> hero = leadHero();
    if (!hero) return;

    if (unit->quality < kKnownQualities) showQuality(this, kQualityTag, unit->quality);
    XString icon;
    unsigned int stars = 0;
    if (unit->kind == PetGobbleUp_Pet) {
        // A unit carries only a slot number, so the pet or item is looked up anew at each bind. If
        // the slot holds nothing, icon stays empty and the icon part is not touched.
        if (const stl::shared_ptr<QMPetUnit> pet = hero->get_PetUnit(unit->slot)) {
            if (pet->petAttribute) icon = pet->petAttribute->HeadIcon;
            stars = pet->stars;
        }
    } else {
        const stl::shared_ptr<QMWallet> backpack = hero->GetWallet(Wallet_1);
        const stl::shared_ptr<QMGoods> goods = backpack ? (*backpack)[unit->slot] : stl::shared_ptr<QMGoods>();
        if (goods && goods->item) icon = goods->item->IconPath;
    }
    cocos2d::CCNode* iconPart = part(this, kIconTag);
    if (iconPart && !icon.IsEmpty()) {
        iconPart->setVisible(true);
        setBackground(iconPart, icon);
    }
    // Items have no stars. For pets, 6 is the last count with a picture, as it asks for number 5;
    // a count of 0 reaches showStars, which hides the part.
    if (unit->kind != PetGobbleUp_Pet || stars > kStarPictures)
        hide(this, kStarTag);
    else
        showStars(this, kStarTag, stars);
    // Drawing a unit resets the cell to unlocked and enabled, so setLocked(true) and
    // setEnable(false) must come after setBindUnit to have an effect.
    setLocked(false);
    enabled = true;
}

void PetGobbleUpCtl::setLocked(bool lock) {
    locked = lock;
    // Unlike PetIconCtl::setLocked, this builds the mark on unlocking too, so the first drawn unit
    // already prepares a hidden mark. The locked flag is set beforehand and holds even when the
    // mark cannot be built.
    if (cocos2d::CCNode* mark = getChildByTag(kLockTag)) {
        mark->setVisible(lock);
        return;
    }
    CommonSprite* made = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite>(
        petwidgets_detail::kGobbleUpLockTemplate, nullptr);
    if (!made) {
        cocos2d::CCLog("PetGobbleUpCtl::setLocked : cannot create pLockedImg");
        return;
    }
    addChild(made, kLockZOrder, kLockTag);
    headicon::fitInside(made, this, lockMargin);
    made->setVisible(lock);
}

void PetGobbleUpCtl::showPetDesc() {
    if (!bindUnit) return;
    petwidgets_detail::descLayerIn(descParent ? descParent : petwidgets_detail::runningFuncLayer());
}

// ---- PetInternalDanUnitCtl ----

PetInternalDanUnitCtl::PetInternalDanUnitCtl()
    : enabled(true), listener(nullptr), listenerHandler(nullptr), item(nullptr), itemId(-1) {
    // Adds to the flags the node already has, where the other widgets here replace them.
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

PetInternalDanUnitCtl::~PetInternalDanUnitCtl() {}

PetInternalDanUnitCtl* PetInternalDanUnitCtl::create() {
    PetInternalDanUnitCtl* slot = new PetInternalDanUnitCtl();
    if (slot->init()) {
        slot->autorelease();
        return slot;
    }
    cocos2d::CCReleaseFailedInit(slot);
    return nullptr;
}

unsigned int PetInternalDanUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                         cocos2d::CCTouch*) {
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    const unsigned int result = event & getTouchFlags();
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && enabled && listener && listenerHandler)
        (listener->*listenerHandler)(this);
    return result;
}

void PetInternalDanUnitCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler) {
    listener = target;
    listenerHandler = handler;
}

void PetInternalDanUnitCtl::SetUnit(const ItemAttribute* record, unsigned int count) {
    using namespace petwidgets_detail;
    if (!record) return;
    // The record is not copied, so it has to outlive the slot or the next SetUnit call. A record
    // without an icon path still updates the id and the filled mark, but the icon, count and frame
    // below are left alone.
    item = record;
    itemId = static_cast<int>(record->ID);
    if (cocos2d::CCNode* filled = part(this, kFilledTag)) filled->setVisible(itemId > 0);
    if (record->IconPath.IsEmpty()) return;
    if (cocos2d::CCNode* icon = part(this, kIconTag)) {
        setBackground(icon, record->IconPath);
        icon->setVisible(true);
    }
    if (CTTFLabel* countLabel = dynamic_cast<CTTFLabel*>(part(this, kCountTag))) {
        // A count of 0 or 1 shows no number; 2 is the first one written out.
        if (count < 2) {
            countLabel->setVisible(false);
        } else {
            XString text;
            text.Format("%u", count);
            countLabel->setString(text.c_str());
            countLabel->setVisible(true);
        }
    }
    if (cocos2d::CCNode* quality = part(this, kQualityTag))
        showFormatted(quality, petwidgets_paths::kDanQualityFormat, static_cast<int>(record->Quality));
}

void PetInternalDanUnitCtl::SetUnit(int id) {
    using namespace petwidgets_detail;
    itemId = id;
    // Only positive ids are looked up. The test also keeps a negative id out of the unsigned cast,
    // where -1 would turn into 4294967295.
    item = id > 0 ? AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
                        .FindAttribute(static_cast<uint32_t>(id))
                  : nullptr;
    SetLocked(id < 0);
    if (cocos2d::CCNode* filled = part(this, kFilledTag)) filled->setVisible(id > 0);
    cocos2d::CCNode* icon = part(this, kIconTag);
    if (!icon) return;
    icon->setVisible(id > 0);
    if (id >= 0) {
        if (!item || item->IconPath.IsEmpty()) return;
        setBackground(icon, item->IconPath);
        icon->setVisible(true);
    }
    cocos2d::CCNode* quality = part(this, kQualityTag);
    if (!quality) return;
    quality->setVisible(id > 0);
    if (id >= 0 && item) showFormatted(quality, petwidgets_paths::kDanQualityFormat, static_cast<int>(item->Quality));
}

void PetInternalDanUnitCtl::SetLocked(bool locked) {
    cocos2d::CCNode* mark = petwidgets_detail::part(this, kLockTag);
    // Without a lock mark in the layout nothing below runs, so the icon button is not disabled
    // either.
    if (!mark) return;
    mark->setVisible(locked);
    if (cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(petwidgets_detail::part(this, kIconTag)))
        button->setEnabled(!locked);
    // Ends the shake of an earlier call. Without this, locking a slot twice would run two endless
    // shakes on the same mark.
    mark->stopAllActions();
    if (!locked) return;
    const float degrees = petwidgets_detail::kShakeDegrees;
    cocos2d::CCArray* steps = cocos2d::CCArray::create();
    // One cycle waits 1.5 s and then turns by 20, -40 and 20 degrees in 0.1 s each, 1.8 s in all.
    // The turns add up to 0, so the mark does not drift however often the cycle repeats.
    steps->addObject(cocos2d::CCDelayTime::create(kShakeWaitSeconds));
    steps->addObject(cocos2d::CCRotateBy::create(kShakeStepSeconds, degrees));
    steps->addObject(cocos2d::CCRotateBy::create(kShakeStepSeconds, -2 * degrees));
    steps->addObject(cocos2d::CCRotateBy::create(kShakeStepSeconds, degrees));
    mark->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCSequence::create(steps)));
}

void PetInternalDanUnitCtl::setChoose(bool chosen) {
    // Only a slot that holds a dan can be marked as chosen. SetUnit does not update this mark, so
    // call setChoose again after the slot's content changes.
    if (cocos2d::CCNode* mark = petwidgets_detail::part(this, kChooseTag)) mark->setVisible(chosen && itemId > 0);
}

void PetInternalDanUnitCtl::setOpenState(bool open) {
    if (cocos2d::CCNode* mark = petwidgets_detail::part(this, kOpenTag)) mark->setVisible(open);
}

}  // namespace Tessarine
