/*
 * Fills the stage, difficulty, chest and world-boss widgets from table rows, the lead hero's
 * progress and the values passed in, looking up their child nodes by tag. A missing part is
 * skipped, though in SetStageId a missing picture also ends the rest of the fill. SetStageId
 * drives the stage cell: it stores the table row, sets the locked look and then updates the marks,
 * whose methods read that stored row and so depend on it. The three clickable widgets pass a click
 * to one listener while their enabled flag is set.
 */
#include "ui/controls/StageWidgets.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace stagewidgets_detail {

typedef kdx_singlebyte::XString XString;

const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
// In cocos2d a child with a negative z-order is drawn before its parent, so such an image lies
// behind the part's own content.
const int kImageZOrder = -2;
// Negative, so that it cannot be mistaken for one of the widgets' parts, whose tags are all
// positive.
const int kImageTag = -3;
const char* const kChooseFrameName = "choose_frame";
const char* const kCountFormat = "x%d";
const char* const kRankFormat = "%u名";

void setPartVisible(cocos2d::CCNode* cell, int tag, bool visible) {
    if (cocos2d::CCNode* part = NodeUtil::getDeepChildByTag(cell, tag)) part->setVisible(visible);
}

// The pointer is borrowed: callers here use it within one call and do not keep it. It is null
// without an app delegate, so each caller tests it first.
QMHeroUnit* leadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero().get() : nullptr;
}

// Compares the whole value, not one bit, so an event that carries further bits is not a click.
bool isClick(unsigned int event) {
    return event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick);
}

}  // namespace stagewidgets_detail

// ---- StageUnitCtl ----

StageUnitCtl::StageUnitCtl() : stage(nullptr), enabled(false), listener(nullptr), listenerSelector(nullptr) {}

StageUnitCtl::~StageUnitCtl() {}

// The cell comes back autoreleased, so the caller must add it to a parent or retain it to keep it.
// A failed init gives null.
StageUnitCtl* StageUnitCtl::create() {
    StageUnitCtl* cell = new StageUnitCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool StageUnitCtl::getEnable() {
    return enabled;
}

void StageUnitCtl::setEnable(bool enable) {
    enabled = enable;
}

// The target is stored without a retain, so it must outlive the cell or be replaced by null before
// it goes.
void StageUnitCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN selector) {
    listener = target;
    listenerSelector = selector;
}

void StageUnitCtl::SetStageId(unsigned int stageId) {
    using namespace stagewidgets_detail;
    // Stored before the hero is checked, so getStageAttribute matches the new id even when the
    // cell ends up hidden. The row stays owned by the table.
    stage = stageId == 0 ? nullptr
                         : AttributeContent::__LoadAttributeList__<BattleStageAttribute>("db/BattleStageAttribute.xml")
                               .FindAttribute(stageId);
    QMHeroUnit* hero = leadHero();
    if (stageId == 0 || !hero) {
        setVisible(false);
        return;
    }
    // A stage the hero cannot enter yet stays on the map, but dark and deaf to clicks; only id 0
    // or a missing hero hides the cell.
    const bool visible = hero->TestBattleStageVisible(stageId);
    setEnable(visible);
    setGray(!visible);
    // Needed for a reused cell, which an earlier id 0 may have hidden.
    setVisible(true);
    // An id without a table row stops here: the lock state is already set, while picture, name and
    // marks keep what they had.
    if (!stage) return;
    cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(this, kPictureTag));
    if (!picture) return;
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(stage->StageIcon.c_str());
    if (!texture) return;
    picture->setTexture(texture);
    // Setting a texture leaves the sprite's old rectangle in place, so it is widened or narrowed
    // to the whole new image; otherwise a picture of another size would be cut or sampled past its
    // edge.
    picture->setTextureRect(cocos2d::CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
    if (CTTFLabel* name = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kNameTag)))
        name->setString(stage->Name.c_str());
    SetCompleteSign();
    SetTreasureBoxEffect();
}

// The color multiplies the picture, so 50 of 255 leaves about a fifth of its brightness and white
// restores it. Only the tint changes here; SetStageId sets the enabled flag separately.
void StageUnitCtl::setGray(bool gray) {
    if (cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(this, kPictureTag)))
        picture->setColor(gray ? cocos2d::ccc3(50, 50, 50) : cocos2d::ccc3(255, 255, 255));
}

void StageUnitCtl::SetCompleteSign() {
    QMHeroUnit* hero = stagewidgets_detail::leadHero();
    if (!stage || !hero) return;
    // Clears tags 101 to 103 first, so a cell that goes from a stage with three difficulties to
    // one with two does not keep the third mark.
    for (int i = 0; i < 3; ++i) stagewidgets_detail::setPartVisible(this, kFirstLevelMarkTag + i, false);
    for (size_t i = 0; i < stage->DLvels.size(); ++i) {
        cocos2d::CCSprite* mark = dynamic_cast<cocos2d::CCSprite*>(
            NodeUtil::getDeepChildByTag(this, kFirstLevelMarkTag + static_cast<int>(i)));
        if (!mark) continue;
        mark->setVisible(true);
        const bool done = hero->TestBattleStageDLvelHaveComplete(stage->DLvels[i]);
        // An unfinished difficulty still shows its mark, only dimmed, so the player sees how many
        // there are.
        mark->setColor(done ? cocos2d::ccc3(255, 255, 255) : cocos2d::ccc3(120, 120, 120));
    }
}

void StageUnitCtl::SetTreasureBoxEffect() {
    QMHeroUnit* hero = stagewidgets_detail::leadHero();
    if (!stage || !hero || stage->DLvels.empty()) return;
    // The first difficulty alone decides the treasure mark; later ones are not looked at.
    const uint32_t first = stage->DLvels[0];
    const BattleStageDLevelAttribute* level =
        AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml")
            .FindAttribute(first);
    if (!level) return;
    // All three conditions must hold: the difficulty is open to the hero, not yet completed, and
    // of the treasure type. Completing it therefore removes the mark at the next call.
    if (cocos2d::CCSprite* mark = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(this, kTreasureTag)))
        mark->setVisible(!hero->TestBattleStageDLvelHaveComplete(first) && hero->TestBattleStageDLvelVisible(first) &&
                         level->Type == BST_TreasureBox);
}

void StageUnitCtl::ShowOrHideHightlight(bool show) {
    stagewidgets_detail::setPartVisible(this, kHighlightTag, show);
}

// At most one of the two signs shows: (true, false) gives the not-done sign, (true, true) the done
// sign, and show = false hides both whatever done says.
void StageUnitCtl::ShowMissionSign(bool show, bool done) {
    stagewidgets_detail::setPartVisible(this, kMissionDoneTag, show && done);
    stagewidgets_detail::setPartVisible(this, kMissionTodoTag, show && !done);
}

void StageUnitCtl::ShowMaterialSign(bool show) {
    stagewidgets_detail::setPartVisible(this, kMaterialTag, show);
}

void StageUnitCtl::ShowQiannengSign(bool show) {
    stagewidgets_detail::setPartVisible(this, kPotentialTag, show);
}

// The result does not depend on whether the listener ran: it is the event cut down to the bits in
// the touch flags. Those flags are read after the listener returns, so the listener must not
// destroy the cell during the call.
unsigned int StageUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                cocos2d::CCTouch* touch) {
    (void)point;
    (void)touch;
    if (stagewidgets_detail::isClick(event) && enabled && listener && listenerSelector)
        (listener->*listenerSelector)(this);
    return event & getTouchFlags();
}

// ---- BattleDlevChooseCtl ----

BattleDlevChooseCtl::BattleDlevChooseCtl()
    : enabled(true), listener(nullptr), listenerSelector(nullptr), chosen(false) {
    // Added to the inherited flags rather than replacing them. rnOnNativeTouchEvent returns only
    // bits found in these flags, so without them it would report 0 for events the base does not
    // already cover.
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

BattleDlevChooseCtl::~BattleDlevChooseCtl() {}

BattleDlevChooseCtl* BattleDlevChooseCtl::create() {
    BattleDlevChooseCtl* cell = new BattleDlevChooseCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool BattleDlevChooseCtl::getEnable() {
    return enabled;
}

void BattleDlevChooseCtl::setEnable(bool enable) {
    enabled = enable;
}

// Unlike the stage cell's listener, this selector takes a CCObject, so the receiver has to cast
// the argument back to the cell. The target is not retained.
void BattleDlevChooseCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector) {
    listener = target;
    listenerSelector = selector;
}

void BattleDlevChooseCtl::initData(int index) {
    using namespace stagewidgets_detail;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // A negative index reads as out of range: the first entry stands in.
    XString path = index < 0 ? XString() : mgr->get_BattleDlevChooseImgPath(static_cast<uint32_t>(index));
    // Covers both a negative index and an entry with no path: initData(-1) starts with an empty
    // path and ends up with entry 0.
    if (path.IsEmpty()) path = mgr->get_BattleDlevChooseImgPath(0);
    cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(this, kPictureTag);
    if (!picture) return;
    NodeUtil::createBgImageNoDelay(picture, path.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
    picture->setVisible(true);
}

void BattleDlevChooseCtl::setMissionHighlight(bool show) {
    stagewidgets_detail::setPartVisible(this, kMissionHighlightTag, show);
}

void BattleDlevChooseCtl::setMaterialHighlight(bool show) {
    stagewidgets_detail::setPartVisible(this, kMaterialHighlightTag, show);
}

void BattleDlevChooseCtl::setQiannengHighlight(bool show) {
    stagewidgets_detail::setPartVisible(this, kPotentialHighlightTag, show);
}

// Does more than the stage cell's setGray: it also switches clicks off and shows the locked text.
// Without the picture it returns early, leaving the enabled flag unchanged too.
void BattleDlevChooseCtl::setGray(bool gray) {
    cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(this, kPictureTag));
    if (!picture) return;
    picture->setColor(gray ? cocos2d::ccc3(120, 120, 120) : cocos2d::ccc3(255, 255, 255));
    setEnable(!gray);
    if (CTTFLabel* locked = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kLockedTextTag)))
        locked->setVisible(gray);
}

// n = 2 shows tags 7 and 8; zero or less shows nothing. Keep n at 5 or below, since a sixth star
// would land on tag 12, the locked text.
void BattleDlevChooseCtl::setStarsLight(int n) {
    for (int i = 0; i < n; ++i) stagewidgets_detail::setPartVisible(this, kFirstStarTag + i, true);
}

void BattleDlevChooseCtl::setChoose(bool choose) {
    // Recorded before the frame is built, so isChosen reports the choice even if the template
    // fails and only a log line results.
    chosen = choose;
    if (!NodeUtil::showTemplateFrame(this, choose, stagewidgets_detail::kChooseFrameName, kChooseFrameTag,
                                     kChooseFrameZOrder, getContentSize(), cocos2d::CCPoint(0, 0)))
        cocos2d::CCLog("BattleDlevChooseCtl::setChoose: template [%s] did not build",
                       stagewidgets_detail::kChooseFrameName);
}

unsigned int BattleDlevChooseCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                       cocos2d::CCTouch* touch) {
    (void)point;
    (void)touch;
    if (stagewidgets_detail::isClick(event) && enabled && listener && listenerSelector)
        (listener->*listenerSelector)(this);
    return event & getTouchFlags();
}

// ---- BattleChestCtl ----

BattleChestCtl::BattleChestCtl()
    : cost(0), opened(false), enabled(true), listener(nullptr), listenerSelector(nullptr) {
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

BattleChestCtl::~BattleChestCtl() {}

BattleChestCtl* BattleChestCtl::create() {
    BattleChestCtl* chest = new BattleChestCtl();
    if (chest->init()) {
        chest->autorelease();
        return chest;
    }
    cocos2d::CCReleaseFailedInit(chest);
    return nullptr;
}

bool BattleChestCtl::getEnable() {
    return enabled;
}

void BattleChestCtl::setEnable(bool enable) {
    enabled = enable;
}

void BattleChestCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN selector) {
    listener = target;
    listenerSelector = selector;
}

// Resets the cost only; the opened flag keeps its value.
bool BattleChestCtl::initAfterCreate() {
    cost = 0;
    return true;
}

// An amount below 1 hides its control. setCost(100, 0) shows "x100" in the first, hides the second
// and leaves cost at 100.
void BattleChestCtl::setCost(int first, int second) {
    using namespace stagewidgets_detail;
    const int amounts[2] = {first, second};
    const int tags[2] = {kFirstCostTag, kSecondCostTag};
    for (int i = 0; i < 2; ++i) {
        IconValueCtl* value = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, tags[i]));
        if (!value) continue;
        if (amounts[i] < 1) {
            value->setVisible(false);
            continue;
        }
        XString text;
        text.Format(kCountFormat, amounts[i]);
        // Logs and leaves the text when the value has no label yet.
        value->setString(text);
        value->setVisible(true);
        // The member follows the first amount alone, and only when that amount is shown.
        if (i == 0) cost = first;
    }
}

// Changes the picture only. The opened flag belongs to SetBoxState, so a caller that wants both
// must call both.
void BattleChestCtl::setChestAward(const ItemAttribute* item, int count) {
    // The opened chest only; the dialog draws the award itself.
    (void)item;
    (void)count;
    stagewidgets_detail::setPartVisible(this, kClosedTag, false);
    stagewidgets_detail::setPartVisible(this, kOpenedTag, true);
    stagewidgets_detail::setPartVisible(this, kOpenedTag2, true);
}

// Sets the flag without touching the closed and opened parts.
void BattleChestCtl::SetBoxState(bool isOpened) {
    opened = isOpened;
}

unsigned int BattleChestCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                  cocos2d::CCTouch* touch) {
    (void)point;
    (void)touch;
    if (stagewidgets_detail::isClick(event) && enabled && listener && listenerSelector)
        (listener->*listenerSelector)(this);
    return event & getTouchFlags();
}

// ---- GlobalBossAwardCtl ----

GlobalBossAwardCtl::GlobalBossAwardCtl() : awardCountLabel(nullptr), lastCount(0) {}

GlobalBossAwardCtl::~GlobalBossAwardCtl() {}

GlobalBossAwardCtl* GlobalBossAwardCtl::create() {
    GlobalBossAwardCtl* icon = new GlobalBossAwardCtl();
    if (icon->init()) {
        icon->autorelease();
        return icon;
    }
    cocos2d::CCReleaseFailedInit(icon);
    return nullptr;
}

void GlobalBossAwardCtl::setItemCount(unsigned int count) {
    using namespace stagewidgets_detail;
    // Looked up once and then kept, so the label must stay a child of this icon for as long as the
    // icon is used.
    if (!awardCountLabel) awardCountLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kAwardCountTag));
    if (awardCountLabel) {
        if (count == 0) {
            awardCountLabel->setVisible(false);
        } else {
            XString text;
            text.Format(kCountFormat, static_cast<int>(count));
            awardCountLabel->setString(text.c_str());
            awardCountLabel->setVisible(true);
            // Only growth pulses: 3 to 5 does, 5 to 3 does not, and the first count above 0 does
            // because lastCount starts at 0.
            if (count > lastCount) {
                // Ends a pulse still running, so two do not fight over the scale. Both steps scale
                // to absolute values, so a label caught halfway still finishes at 1.0.
                awardCountLabel->stopAllActions();
                awardCountLabel->runAction(cocos2d::CCSequence::createWithTwoActions(
                    cocos2d::CCScaleTo::create(kPulseUpSeconds, kPulseScale),
                    cocos2d::CCScaleTo::create(kPulseDownSeconds, 1.0f)));
            }
        }
    }
    // Updated even when the label is hidden or missing, so going from 5 to 0 and then to 3 counts
    // as growth and pulses.
    lastCount = count;
}

void GlobalBossAwardCtl::setAwardState(int state, unsigned int count, unsigned int rank) {
    using namespace stagewidgets_detail;
    CommonNode* picture = dynamic_cast<CommonNode*>(NodeUtil::getDeepChildByTag(this, kAwardPictureTag));
    // An animation stopped midway would leave the icon at an odd size, hence the scale reset. Only
    // actions on the icon itself stop; a pulse on the count label runs on.
    if (state != 1) {
        stopAllActions();
        setScale(1.0f);
    }
    if (cocos2d::CCLabelTTF* rankText = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, kRankTag))) {
        XString text;
        // The rank is shown in every state, attained or not.
        text.Format(__language_translate_format_utf8(kRankFormat), rank);
        rankText->setString(text.c_str());
        rankText->setVisible(true);
    }
    setItemCount(count);
    // Any state other than 0, 1 and 2 leaves the tint and the attained mark as they were, though
    // rank and count are already updated.
    if (state == 2) {
        if (picture) picture->setColor(cocos2d::ccc3(255, 255, 255));
        setPartVisible(this, kAttainedTag, true);
    } else if (state == 0 || state == 1) {
        if (picture) picture->setColor(cocos2d::ccc3(100, 100, 100));
        setPartVisible(this, kAttainedTag, false);
    }
}

// Looks among direct children only, unlike the deep searches elsewhere, so a nested node with the
// same tag is not picked up.
void GlobalBossAwardCtl::updateIconShow() {
    using namespace stagewidgets_detail;
    cocos2d::CCNode* quality = getChildByTag(kQualityTag);
    // With no item the quality frame is hidden, but the item picture is left alone.
    if (!itemAttribute) {
        if (quality) quality->setVisible(false);
        return;
    }
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // A quality below 1 has no frame image to build, so the frame node is not touched.
    if (quality && static_cast<int>(itemAttribute->Quality) >= 1) {
        // The checked form: an entry that does not take one number gives no path.
        const XString path = mgr->formatPathFormat(kQualityFormatIndex, static_cast<int>(itemAttribute->Quality));
        if (!path.IsEmpty()) {
            quality->setVisible(true);
            NodeUtil::createBgImage(quality, path.c_str(), kNoMargins, kImageZOrder, kImageTag, false, false);
        }
    }
    if (cocos2d::CCNode* picture = getChildByTag(kAwardPictureTag)) {
        // An item without an icon path falls back to image entry 0.
        const XString icon = itemAttribute->IconPath.IsEmpty() ? mgr->get_ImgPath(0) : itemAttribute->IconPath;
        NodeUtil::createBgImageNoDelay(picture, icon.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
    }
}

// ---- GlobalBossInfoCtl ----

GlobalBossInfoCtl* GlobalBossInfoCtl::create() {
    GlobalBossInfoCtl* row = new GlobalBossInfoCtl();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    cocos2d::CCReleaseFailedInit(row);
    return nullptr;
}

// The index counts from 0 and the place from 1, so index 0 reads "1".
void GlobalBossInfoCtl::setData(unsigned int index, const kdx_singlebyte::XString& name, unsigned long long damage,
                                unsigned long long total) {
    typedef kdx_singlebyte::XString XString;
    if (CTTFLabel* place = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kPlaceTag)))
        place->setString(IntegerConvert(static_cast<int>(index + 1)).c_str());
    if (CTTFLabel* who = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kNameTag)))
        who->setString(name.c_str());
    if (CTTFLabel* amount = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kDamageTag))) {
        XString text;
        text.Format("%llu", damage);
        amount->setString(text.c_str());
    }
    if (CTTFLabel* share = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kShareTag))) {
        XString text;
        // Avoids a division by zero before any damage is dealt; the text is then a bare "0"
        // without a percent sign.
        if (total == 0) {
            text = "0";
        } else {
            // Both values become floats before the division, since whole-number division would
            // give 0 for any share below the total. Damage 250 of 1000 gives "25.00%".
            const float percent = static_cast<float>(damage) / static_cast<float>(total) * 100.0f;
            text.Format("%.2f%%", static_cast<double>(percent));
        }
        share->setString(text.c_str());
    }
}

}  // namespace Tessarine
