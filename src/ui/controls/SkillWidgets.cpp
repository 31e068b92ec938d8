/*
 * Draws a skill record onto three kinds of widget by filling parts that the XML layout supplies
 * and that are found by tag, so nearly every step tolerates a part that is not there. The icon and
 * the key take either a unit, which they hold by shared pointer and ask for its record, or a bare
 * record, and turn touches into a delegate call or a listener call. The key also runs a cooldown
 * in which a shade, an icon tint and a scheduled counter start and end together. The popup
 * measures its layout once in initAfterCreate, and setSkill then hooks it to touches, fills and
 * resizes it, and places it beside an anchor, in that order. Records, listeners and parts are kept
 * as plain pointers, so their owners must outlive their use here.
 */
#include "ui/controls/SkillWidgets.h"

#include <algorithm>

#include "app/Language.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/rnNativeTouchDispatcher.h"
#include "extensions/CCScale9Sprite.h"
#include "ui/controls/BuddyIconCtl.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/MagicEquipLevCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

namespace skillwidgets_detail {

typedef kdx_singlebyte::XString XString;

// Tag and z-order of the picture that is put inside an icon part or a holder; showIcon uses the
// same tag to fetch the sprite again, so both sides must agree.
const int kImageTag = -3;
const int kImageZOrder = -2;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const cocos2d::CCPoint kSkillInset(5, 5);
const cocos2d::ccColor3B kCoolingColour = {76, 150, 29};
const cocos2d::ccColor3B kNormalColour = {255, 255, 255};
const cocos2d::ccColor3B kUnaffordableColour = {166, 166, 166};
// A cooldown's shade runs from 99 down to 0, while a disabled key is covered by a still shade at
// 100.
const float kShadeStart = 99.0f;
const float kShadeFull = 100.0f;

// Searches the whole subtree, so a part may sit inside other layout nodes. The result can be null
// and callers have to test it or pass it to showPart.
cocos2d::CCNode* part(cocos2d::CCNode* widget, int tag) {
    return NodeUtil::getDeepChildByTag(widget, tag);
}

// Accepts null, which lets callers hand over the result of part() or of a failed cast unchecked.
void showPart(cocos2d::CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}

// The record's icon, or the ImgPath entry of a skill without one.
XString iconPathOf(const SkillAttribute* record) {
    // The record must not be null; updateIconShow and SkillKeyCtl::setSkillAtt both test it before
    // they call this.
    if (!record->IconPath.IsEmpty()) return record->IconPath;
    return UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(skillwidgets_paths::kDefaultSkillIcon);
}

// The format is translated before it is filled in, so a translation has to keep exactly one
// integer placeholder.
XString formatted(const char* format, int value) {
    XString text;
    text.Format(__language_translate_format_utf8(format), value);
    return text;
}

void setProgram(cocos2d::CCSprite* sprite, const char* key) {
    sprite->setShaderProgram(cocos2d::CCShaderCache::sharedShaderCache()->programForKey(key));
}

// A mark of the icon from its template, added with its z-order and tag;
// null (logged) when the template does not build.
template <class T>
T* makeMark(SkillIconCtl* icon, const char* templateName, int z, int tag, const char* failure) {
    T* mark = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<T>(templateName, nullptr);
    if (!mark) {
        cocos2d::CCLog("%s", failure);
        return nullptr;
    }
    icon->addChild(mark, z, tag);
    return mark;
}

// Works in the icon's own coordinates: an 80 by 60 icon puts the mark's anchor point at (40, 30).
void centre(cocos2d::CCNode* mark, cocos2d::CCNode* icon) {
    const cocos2d::CCSize& box = icon->getContentSize();
    mark->setPosition(cocos2d::CCPoint(box.width / 2, box.height / 2));
}

}  // namespace skillwidgets_detail

// ---- SkillIconCtl ----

const char* const SkillIconCtl::kLockTemplate = "icon_locked_skill";
const char* const SkillIconCtl::kCanLearnTemplate = "can_learn_skill";
const char* const SkillIconCtl::kCanUpLevTemplate = "can_uplev_skill";
const char* const SkillIconCtl::kChooseTemplate = "choose_frame";

SkillIconCtl::SkillIconCtl()
    : showName(false),
      showLevel(false),
      skill(nullptr),
      locked(false),
      iconInset(skillwidgets_detail::kSkillInset),
      showQuestion(true) {
    setTouchFlags(kDefaultTouchFlags);
}

SkillIconCtl::~SkillIconCtl() {}

// The icon comes back autoreleased, so the caller has to add it to a parent or retain it to keep
// it.
SkillIconCtl* SkillIconCtl::create() {
    SkillIconCtl* icon = new SkillIconCtl();
    if (icon->init()) {
        icon->autorelease();
        return icon;
    }
    cocos2d::CCReleaseFailedInit(icon);
    return nullptr;
}

// The hook bit is stripped only for comparing the event code. The answer is taken from the raw
// event and holds the bits this icon's touch flags also contain; it is computed before the
// subscribers run, so nothing they change alters it.
unsigned int SkillIconCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    const unsigned int result = event & getTouchFlags();
    unsigned int kind = 0;
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventClick))
        kind = 1;
    else if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventDoubleClick))
        kind = 2;
    if (kind != 0) {
        // A subscriber may release the icon.
        retain();
        clickEvent(this, kind);
        release();
    }
    return result;
}

// A null record and a record with an empty name both give the translated placeholder text, so the
// line is not left blank.
void SkillIconCtl::showNameOf(const SkillAttribute* record) {
    CTTFLabel* name = dynamic_cast<CTTFLabel*>(skillwidgets_detail::part(this, kNameTag));
    if (!name) return;
    const char* text = record && !record->Name.IsEmpty() ? record->Name.c_str()
                                                         : __language_translate_utf8("未命名技能");
    name->setString(text);
    name->setVisible(true);
}

// Binds a unit in one of three ways. The same unit again only fetches its record anew and redraws
// level and picture; name and question mark stay as they are. Another unit replaces the bound one
// and its name is written if the layout asks for names. An empty pointer drops unit and record and
// hides the name.
bool SkillIconCtl::setBindUnit(stl::shared_ptr<QMSkillUnit> unit) {
    using namespace skillwidgets_detail;
    if (unit && unit.get() == bindUnit.get()) {
        skill = unit->GetSkillAttribute();
        updateIconShow();
        return true;
    }
    if (unit) {
        bindUnit = unit;
        skill = unit->GetSkillAttribute();
        if (showName) showNameOf(skill);
    } else {
        bindUnit.reset();
        skill = nullptr;
        if (showName) showPart(part(this, kNameTag), false);
    }
    // Tests the member after it was updated, so the question mark shows exactly when the slot has
    // no unit.
    if (showQuestion) showPart(part(this, kQuestionTag), !bindUnit);
    updateIconShow();
    return true;
}

// Drops the unit first, so a later setBindUnit with that same unit takes the full path again. The
// comparison is by address: a record whose contents changed in place gets its level and picture
// redrawn, but not its name. The record is not owned and must stay valid as long as the icon shows
// it.
bool SkillIconCtl::setSkillAtt(const SkillAttribute* record) {
    using namespace skillwidgets_detail;
    bindUnit.reset();
    if (record != skill) {
        skill = record;
        if (showName) {
            if (record)
                showNameOf(record);
            else
                cocos2d::CCLog("SkillIconCtl::setSkillAtt : no skill record to name");
        }
        if (showQuestion) showPart(part(this, kQuestionTag), false);
    }
    updateIconShow();
    return true;
}

void SkillIconCtl::updateIconShow() {
    using namespace skillwidgets_detail;
    CTTFLabel* level = dynamic_cast<CTTFLabel*>(part(this, kLevelTag));
    cocos2d::CCNode* plate = part(this, kLevelPlateTag);
    // Both level parts are required: a layout that lacks either one returns here, before the
    // picture is touched.
    if (!level || !plate) return;
    if (skill) {
        level->setString(formatted("%d", static_cast<int>(skill->Level)).c_str());
        // The level is written even while locked, so it is already right when setLocked(false)
        // shows the line again.
        level->setVisible(!locked);
        plate->setVisible(!locked);
    } else {
        level->setVisible(false);
        plate->setVisible(false);
    }
    cocos2d::CCNode* icon = part(this, kIconTag);
    if (!icon) return;
    if (!skill) {
        icon->setVisible(false);
        return;
    }
    // Shown again: an empty slot hid it.
    icon->setVisible(true);
    NodeUtil::createBgImage(icon, iconPathOf(skill).c_str(), kNoMargins, kImageZOrder, kImageTag, false, false);
}

// A key of 0 or less hides mark and number, 5 shows the mark with "5", and 999 shows it with the
// tick. The mark appears even if the layout has no number label.
void SkillIconCtl::setSkillUnitKey(int key) {
    using namespace skillwidgets_detail;
    cocos2d::CCNode* mark = part(this, kKeyMarkTag);
    CTTFLabel* number = dynamic_cast<CTTFLabel*>(part(this, kKeyNumberTag));
    if (key < 1) {
        showPart(mark, false);
        showPart(number, false);
        return;
    }
    showPart(mark, true);
    if (!number) return;
    // The string made by formatted() lives until the end of this statement, so setString can still
    // read it; storing the pointer in a variable first would leave it dangling.
    number->setString(key == kTickKey ? __language_translate_utf8("√") : formatted("%d", key).c_str());
    number->setVisible(true);
}

// Asks for a frame of the icon's own size at its lower left corner, with a z-order of 100 that
// puts it above the lock (10) and the other marks (11).
void SkillIconCtl::setChoose(bool chosen) {
    using namespace skillwidgets_detail;
    if (!NodeUtil::showTemplateFrame(this, chosen, kChooseTemplate, kChooseTag, kChooseZOrder, getContentSize(),
                                     cocos2d::CCPoint(0, 0)))
        cocos2d::CCLog("SkillIconCtl::setChoose : cannot create pChooseImg");
}

// The lock mark is built on the first lock and from then on only shown or hidden. It is fitted to
// the icon, less the inset, just once when it is built, so a later change of the icon's size does
// not refit it.
void SkillIconCtl::setLocked(bool isLocked) {
    using namespace skillwidgets_detail;
    cocos2d::CCNode* mark = part(this, kLockTag);
    if (isLocked) {
        if (!mark) {
            mark = makeMark<CommonNode>(this, kLockTemplate, kLockZOrder, kLockTag,
                                        "SkillIconCtl::setLocked : cannot create pLockedImg");
            if (mark) headicon::fitInside(mark, this, iconInset);
        }
        showPart(mark, true);
    } else {
        showPart(mark, false);
    }
    // Goes on after a failed mark: the level follows the lock either way.
    locked = isLocked;
    showPart(part(this, kLevelTag), !locked);
    showPart(part(this, kLevelPlateTag), !locked);
}

// Builds the mark the first time it is wanted and reuses it afterwards; asking to hide a mark that
// was not built does nothing.
void SkillIconCtl::setCanLearn(bool can) {
    using namespace skillwidgets_detail;
    cocos2d::CCNode* mark = part(this, kCanLearnTag);
    if (!can) {
        showPart(mark, false);
        return;
    }
    if (!mark) {
        mark = makeMark<CommonNode>(this, kCanLearnTemplate, kMarkZOrder, kCanLearnTag,
                                    "SkillIconCtl::setCanLearn : cannot create pLockedImg");
        if (!mark) return;
        const float markWidth = mark->getContentSize().width;
        // Scales the mark to the icon's width: a mark 40 wide on an icon 80 wide gets scale 2. The
        // test keeps an empty mark from causing a division by zero.
        if (markWidth != 0) mark->setScale(getContentSize().width / markWidth);
        centre(mark, this);
    }
    mark->setVisible(true);
}

void SkillIconCtl::setCanUpLev(bool can, bool affordable) {
    using namespace skillwidgets_detail;
    CTTFLabel* mark = dynamic_cast<CTTFLabel*>(part(this, kCanUpLevTag));
    if (!can) {
        showPart(mark, false);
        return;
    }
    if (!mark) {
        mark = makeMark<CTTFLabel>(this, kCanUpLevTemplate, kMarkZOrder, kCanUpLevTag,
                                   "SkillIconCtl::setCanUpLev : cannot create pLockedImg");
        if (!mark) return;
        centre(mark, this);
    }
    mark->setVisible(true);
    // The colour is set on each showing because the label is reused: a mark greyed by an earlier
    // call returns to its layout colour once the skill is affordable.
    mark->setColor(affordable ? mark->layoutColor : kUnaffordableColour);
}

// ---- SkillKeyCtl ----

const char* const SkillKeyCtl::kPotionIcon = "ui/image/function/fight/xueping.png";

// A negative cdSeconds means that no cooldown is running. The empty touchRect makes the key refuse
// sliding fingers until a unit is bound.
SkillKeyCtl::SkillKeyCtl()
    : enabled(true),
      listener(nullptr),
      touchHandler(nullptr),
      stopTouchHandler(nullptr),
      useInBattle(true),
      cdSeconds(-1.0f),
      cdElapsed(0),
      cdProgress(nullptr),
      readyFlash(nullptr),
      iconSprite(nullptr),
      touchRect(0, 0, 0, 0) {
    // Adds to the flags the node already has instead of replacing them.
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

SkillKeyCtl::~SkillKeyCtl() {}

// Does not look up any parts: shade and flash stay null until initAfterCreate has run on the
// finished layout.
SkillKeyCtl* SkillKeyCtl::create() {
    SkillKeyCtl* key = new SkillKeyCtl();
    if (key->init()) {
        key->autorelease();
        return key;
    }
    cocos2d::CCReleaseFailedInit(key);
    return nullptr;
}

// Looks up the shade at any depth but the flash only among direct children. Both pointers are kept
// without a retain, so these parts must stay in the key as long as it is used.
bool SkillKeyCtl::initAfterCreate() {
    cdProgress = dynamic_cast<CProgressTimer*>(skillwidgets_detail::part(this, kShadeTag));
    readyFlash = dynamic_cast<CommonSprite*>(getChildByTag(kFlashTag));
    if (readyFlash) readyFlash->setVisible(false);
    // Idle: no shade until a cooldown starts.
    if (cdProgress) cdProgress->setVisible(false);
    cdSeconds = -1.0f;
    return true;
}

// Follows one of two schemes. In battle a press or a finger sliding onto the key calls the press
// handler, and leaving the key calls the stop handler. On the pages a click calls the press
// handler; a double click calls the stop handler if a unit is bound, and counts as a click on an
// empty slot. The enabled flag is consulted only on the pages.
unsigned int SkillKeyCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                               cocos2d::CCTouch*) {
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    const unsigned int result = event & getTouchFlags();
    KeyHandler handler = nullptr;
    if (useInBattle) {
        switch (code) {
            case cocos2d::kCCTouchEventPress:
                cocos2d::CCLog("%s", __language_translate_utf8("TouchBegin 技能"));
                handler = touchHandler;
                break;
            case cocos2d::kCCTouchEventDrag:
                // A finger sliding onto the key from outside counts only inside it.
                // An unbound key has an empty box, which takes nothing (not even its corner).
                if (touchRect.size.width <= 0 || touchRect.size.height <= 0 || !touchRect.containsPoint(point))
                    return 0;
                cocos2d::CCLog("%s", __language_translate_utf8("Sliding 技能"));
                handler = touchHandler;
                break;
            case cocos2d::kCCTouchEventDragEnd:
                cocos2d::CCLog("%s", __language_translate_utf8("SlidingEnd 技能"));
                break;
            case cocos2d::kCCTouchEventLeave:
                cocos2d::CCLog("%s", __language_translate_utf8("TouchLeave 技能"));
                handler = stopTouchHandler;
                break;
            default:
                break;
        }
    } else if (enabled) {
        if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventClick))
            handler = touchHandler;
        else if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventDoubleClick))
            handler = bindUnit ? stopTouchHandler : touchHandler;
    }
    // Either handler may be null, in which case its event is answered without a call.
    if (listener && handler) {
        // The handler may release the key.
        retain();
        (listener->*handler)(this);
        release();
    }
    return result;
}

// The target is a plain pointer: a listener that goes away before the key has to be replaced here
// first, for instance by null, which silences the key.
void SkillKeyCtl::setListener(cocos2d::CCObject* target, KeyHandler press, KeyHandler release) {
    listener = target;
    touchHandler = press;
    stopTouchHandler = release;
}

// Starting from kTouchFlags alone, 0x20000E0D, switching to the pages gives 0x20000E0F, and
// switching back to battle removes only the 0x2 bit and gives 0x20000E0D again.
void SkillKeyCtl::setUseInBattle(bool inBattle) {
    useInBattle = inBattle;
    // Battle keeps press and leave (0xE00), which it lives on: only the
    // double click goes, so that a click comes at once.
    if (inBattle)
        setTouchFlags(getTouchFlags() & ~kDoubleClickFlag);
    else
        setTouchFlags(getTouchFlags() | kPageOnlyFlags);
}

// The holder must not be null. The sprite is fetched again after each change of picture because
// setCDMSecs tints it through iconSprite; if the picture is not a CCSprite the pointer becomes
// null and the tint is skipped.
void SkillKeyCtl::showIcon(cocos2d::CCNode* holder, const char* path) {
    using namespace skillwidgets_detail;
    NodeUtil::createBgImageNoDelay(holder, path, kNoMargins, kImageZOrder, kImageTag, false);
    holder->setVisible(true);
    iconSprite = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getBgImg(holder, kImageTag));
}

bool SkillKeyCtl::setBindUnit(stl::shared_ptr<QMSkillUnit> unit) {
    using namespace skillwidgets_detail;
    // Forgotten before the picture changes, so that no pointer to an old sprite remains; showIcon
    // sets it again when there is a holder.
    iconSprite = nullptr;
    cocos2d::CCNode* holder = part(this, kHolderTag);
    CTTFLabel* name = dynamic_cast<CTTFLabel*>(part(this, kNameTag));
    if (unit) {
        enabled = true;
        bindUnit = unit;
        const cocos2d::CCSize& size = getContentSize();
        // Taken from the key's size at this moment, so a key resized later needs binding again to
        // accept slides over its new area.
        touchRect = cocos2d::CCRect(0, 0, size.width, size.height);
        return setSkillAtt(unit->GetSkillAttribute());
    }
    showPart(holder, false);
    if (name) name->setString("");
    bindUnit.reset();
    return false;
}

// Unlike the icon's method of the same name, this leaves the bound unit alone, which is why
// setBindUnit can finish with it. A null record changes nothing on the key.
bool SkillKeyCtl::setSkillAtt(const SkillAttribute* record) {
    using namespace skillwidgets_detail;
    if (!record) return false;
    if (cocos2d::CCNode* holder = part(this, kHolderTag)) showIcon(holder, iconPathOf(record).c_str());
    if (CTTFLabel* name = dynamic_cast<CTTFLabel*>(part(this, kNameTag))) name->setString(record->Name.c_str());
    return true;
}

// The potion picture becomes iconSprite too, so a cooldown tints it just like a skill's picture.
bool SkillKeyCtl::setSkillIcon(cocos2d::CCSprite* holder) {
    if (!holder) return false;
    showIcon(holder, kPotionIcon);
    return true;
}

// The price tag appears only when there is a price and nothing in stock. With a price of 50, a
// count of 3 shows "3" alone, a count of 0 shows "0" and the price, and kNoCount shows just the
// price.
void SkillKeyCtl::setItemCount(unsigned int count, unsigned int price) {
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(getChildByTag(kCountTag));
    if (!label) return;
    label->setString(IntegerConvert(static_cast<int>(count)).c_str());
    label->setVisible(true);
    if (IconValueCtl* cost = dynamic_cast<IconValueCtl*>(getChildByTag(kCostTag)))
        cost->setVisible((count == 0 || count == kNoCount) && price != 0);
    // Comes last because the label was filled and shown above; for kNoCount its text would be
    // meaningless.
    if (count == kNoCount) label->setVisible(false);
}

// Since this hides the price each time, call it before setItemCount, not after. A cost of 0 keeps
// the number set earlier.
void SkillKeyCtl::setCost(unsigned int cost) {
    IconValueCtl* icon = dynamic_cast<IconValueCtl*>(getChildByTag(kCostTag));
    if (!icon) return;
    if (cost != 0) icon->setValue(static_cast<int>(cost));
    // setItemCount decides whether it shows.
    icon->setVisible(false);
}

// Writes the special-skill label, a different part from the name that setSkillAtt fills.
void SkillKeyCtl::setSkillName(const kdx_singlebyte::XString& name) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(getChildByTag(kSpecialNameTag))) label->setString(name.c_str());
}

// Disabling stops the shade's movement and covers the key fully. Enabling only sets the flag; the
// shade itself is taken away or restarted by setCDMSecs.
void SkillKeyCtl::setEnable(bool enable) {
    enabled = enable;
    if (enable || !cdProgress) return;
    cdProgress->setVisible(true);
    cdProgress->stopAllActions();
    cdProgress->setPercentage(skillwidgets_detail::kShadeFull);
}

// Restarts cleanly when a cooldown is already running, as the old timer is removed and the elapsed
// time cleared first. For 1500 ms the shade shrinks from 99 to 0 over 1.5 seconds, while
// updateSecs counts the same span in steps of about 0.1 second. The counter, not the shade, ends
// the cooldown, so a key without a shade works as well.
void SkillKeyCtl::setCDMSecs(unsigned int ms) {
    using namespace skillwidgets_detail;
    unschedule(schedule_selector(SkillKeyCtl::updateSecs));
    cdElapsed = 0;
    if (ms > 0) {
        const float seconds = static_cast<float>(ms) * 0.001f;
        if (cdProgress) {
            cdProgress->setVisible(true);
            // An earlier cooldown's progress action would otherwise keep running and move the
            // shade against the new one.
            cdProgress->stopAllActions();
            cdProgress->setPercentage(kShadeStart);
            cdProgress->runAction(cocos2d::CCProgressTo::create(seconds, 0));
        }
        cdSeconds = seconds;
        schedule(schedule_selector(SkillKeyCtl::updateSecs), kTickSeconds);
        if (iconSprite) {
            // Tint and shader program are changed as a pair, and the branch for 0 below restores
            // both.
            iconSprite->setColor(kCoolingColour);
            setProgram(iconSprite, kCCShader_PositionTextureDot3Color);
        }
        return;
    }
    cdSeconds = -1.0f;
    if (cdProgress) {
        cdProgress->stopAllActions();
        cdProgress->setVisible(false);
    }
    if (iconSprite) {
        iconSprite->setColor(kNormalColour);
        setProgram(iconSprite, kCCShader_PositionTextureColor);
    }
}

// Adds up the real time passed, so the end comes at the first tick at or after cdSeconds. The
// flash belongs to this path alone: ending a cooldown from outside with setCDMSecs(0) does not
// play it.
void SkillKeyCtl::updateSecs(float dt) {
    if (cdSeconds < 0) return;
    cdElapsed += dt;
    if (cdElapsed < cdSeconds) return;
    setCDMSecs(0);
    playReadyFlash();
}

void SkillKeyCtl::playReadyFlash() {
    if (!readyFlash) return;
    cocos2d::CCFiniteTimeAction* once = readyFlash->copyManualAnimationOnce();
    if (!once) return;
    readyFlash->setVisible(true);
    // The hide action at the end takes the flash away again once the animation has played.
    cocos2d::CCSequence* run = cocos2d::CCSequence::createWithTwoActions(once, cocos2d::CCHide::create());
    readyFlash->runAction(run);
    // Applies the start of the animation at once instead of at the next scheduler tick. It has to
    // follow runAction, which gives the sequence its target.
    run->update(0);
}

// ---- SkillDescCtl ----

const char* const SkillDescCtl::kLayoutPath = "ui/config/ui_config_itemdesc.xml";

SkillDescCtl::SkillDescCtl()
    : skill(nullptr), bottomMargin(0), anchorNode(nullptr), magicEquipLev(nullptr), buttonOrigin(0, 0) {
    // Null marks a part that was not found. initAfterCreate stops at the first gap, so the entries
    // after it must already be null.
    std::fill(lines, lines + kLineCount, nullptr);
    std::fill(funcButtons, funcButtons + kButtonCount, nullptr);
}

SkillDescCtl::~SkillDescCtl() {
    // Covers a popup destroyed while still open, which has not been through close().
    NodeUtil::unhookPopupEvents(this);
}

// Expects lines and buttons under consecutive tags, 1 to 11 and 20 to 23. Without the
// magic-equipment widget the buttons are not looked up, and updateContent will then refuse to fill
// the popup, although this still returns true.
bool SkillDescCtl::initAfterCreate() {
    using namespace skillwidgets_detail;
    for (int i = 0; i < kLineCount; ++i) {
        lines[i] = dynamic_cast<CTTFLabel*>(part(this, kFirstLineTag + i));
        if (!lines[i]) break;
    }
    anchorNode = nullptr;
    magicEquipLev = dynamic_cast<MagicEquipLevCtl*>(part(this, kMagicEquipTag));
    if (!magicEquipLev) return true;
    showPart(part(this, kHiddenTag), false);
    magicEquipLev->setVisible(false);
    for (int i = 0; i < kButtonCount; ++i) {
        funcButtons[i] = dynamic_cast<CMenuTTFLabel*>(part(this, kFirstButtonTag + i));
        if (!funcButtons[i]) break;
        funcButtons[i]->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        funcButtons[i]->setVisible(false);
    }
    // Measured as the pet popup does: the rows' gap and the lower row's height.
    CMenuTTFLabel* upper = funcButtons[0];
    // Buttons 0 and 2 stand for the two rows. With the upper at y 100, the lower at y 60 and a
    // height of 30, the gap kept in buttonOrigin.y is 10. The margin is the height of the lower
    // button's bottom edge in popup coordinates; going through world space keeps it right for
    // nested buttons.
    CMenuTTFLabel* lower = funcButtons[2];
    if (upper && lower) {
        buttonOrigin.x = convertToNodeSpace(upper->convertToWorldSpace(cocos2d::CCPoint(0, 0))).x;
        buttonOrigin.y = upper->getPositionY() - lower->getPositionY() - upper->getContentSize().height;
        bottomMargin = convertToNodeSpace(lower->convertToWorldSpace(cocos2d::CCPoint(0, 0))).y;
    }
    return true;
}

// Filling comes before placing because updateContent changes the popup's height. The record is
// kept by pointer and not owned.
bool SkillDescCtl::setSkill(const SkillAttribute* record, cocos2d::CCNode* anchor) {
    skill = record;
    anchorNode = anchor;
    NodeUtil::hookPopupEvents(this, kHookMask);
    updateContent();
    updatePosition(anchor);
    return true;
}

void SkillDescCtl::updateContent() {
    using namespace skillwidgets_detail;
    if (!skill) return;
    // Lines stop at the first missing one and buttons likewise: the last of
    // each stands for all.
    if (!lines[kLineCount - 1] || !funcButtons[kButtonCount - 1]) {
        cocos2d::CCLog("SkillDescCtl::updateContent : the popup lacks its lines or buttons");
        return;
    }
    // Must be measured before the buttons are hidden below, since it depends on which rows are
    // visible. With a margin of 12, a gap of 10 and buttons 30 high, both rows give 12 + 42 + 40 =
    // 94, and no visible row gives 12.
    float buttonArea = bottomMargin;
    if (funcButtons[0]->isVisible()) buttonArea += funcButtons[0]->getContentSize().height + bottomMargin;
    if (funcButtons[2]->isVisible()) buttonArea += buttonOrigin.y + funcButtons[2]->getContentSize().height;
    for (CTTFLabel* line : lines) line->setVisible(false);
    for (CMenuTTFLabel* button : funcButtons) button->setVisible(false);

    XString text;
    text.Format(__language_translate_format_utf8("援助技:%s"), skill->Name.c_str());
    lines[0]->setString(text.c_str());
    // The multiplier is stored in tenths of a percent: 1500 shows as 150%, and 1505 also shows as
    // 150% because the fraction is dropped.
    lines[1]->setString(formatted("技能伤害:%d%%", skill->DamageMul / 10).c_str());
    lines[3]->setString(formatted("附加伤害:%d", skill->Damage).c_str());
    if (skill->Mana >= kManaShareBase)
        lines[4]->setString(formatted("消耗能量:%d%%", static_cast<int>((skill->Mana - kManaShareBase) / 1000)).c_str());
    else
        lines[4]->setString(formatted("消耗能量:%d", static_cast<int>(skill->Mana)).c_str());
    lines[5]->setString(skill->Desc.c_str());
    // Lists the lines in use from top to bottom. The same list drives showing, measuring and
    // placing, so a line added to the popup must be entered here.
    const int shown[] = {0, 1, 3, 4, 5};
    for (int i : shown) lines[i]->setVisible(true);
    // A free skill loses its cost line. The loops below skip hidden lines, so the description
    // moves up and leaves no gap.
    if (skill->Mana == 0) lines[4]->setVisible(false);

    float total = buttonArea + bottomMargin;
    for (int i : shown)
        if (lines[i]->isVisible()) total += lines[i]->getContentSize().height;
    // A copy of the size before the change, which the background needs to adapt itself to the new
    // one.
    const cocos2d::CCSize old = getContentSize();
    setContentSize(cocos2d::CCSize(old.width, total));
    NodeUtil::updateBgImageSize(this, old, kImageTag);

    // Lays the lines downwards from the top margin. With a button area and margin of 12 each and
    // five lines of 20, the total is 124, the lines land at 92, 72, 52, 32 and 12, and the last
    // one rests exactly on the button area.
    float y = total - bottomMargin;
    for (int i : shown) {
        if (!lines[i]->isVisible()) continue;
        y -= lines[i]->getContentSize().height;
        lines[i]->setPosition(cocos2d::CCPoint(lines[i]->getPositionX(), y));
    }
}

void SkillDescCtl::updatePosition(cocos2d::CCNode* anchor) {
    NodeUtil::placeBesideAnchor(this, anchor, kGap);
}

// The popup keeps its object and contents; setSkill hooks it again, but the caller has to make it
// visible.
void SkillDescCtl::close() {
    setVisible(false);
    NodeUtil::unhookPopupEvents(this);
}

unsigned int SkillDescCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                cocos2d::CCTouch* touch) {
    if (NodeUtil::isPopupDismissEvent(this, point, event)) {
        // Asked before close(), while the popup is still visible and hooked, because closing
        // changes that state.
        const unsigned int answer = NodeUtil::popupDismissAnswer(this, event);
        close();
        return answer;
    }
    return CommonLayer::rnOnNativeTouchEvent(point, event, touch);
}

}  // namespace Tessarine
