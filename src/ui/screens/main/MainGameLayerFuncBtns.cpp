// The HUD's function buttons: the areas found in the layout, the total
// button's unfolding and folding, the second-level panels, opening buttons by
// level and mission, and the attention effects remembered per hero.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "subject/QMGameActivity.h"
#include "subject/QMLoginSevenDay.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/NotifyManager.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace mainfuncbtns_detail {

// Corner bits of the function area.
const unsigned int kAreaShown = 0x08;
// Together with 0x20 this makes kUnfoldBits 0x24. applyFuncAreaMask treats the area as open when
// either bit is set, and then handles the row and the column by their own bits.
const unsigned int kRowUnfolded = 0x04;
const unsigned int kColumnUnfolded = 0x20;
const unsigned int kUnfoldBits = kRowUnfolded | kColumnUnfolded;
const unsigned int kOpenClears = CMainGameLayer::kUnfoldClearedBits;
// 0x25 is 0x20 | 0x04 | 0x01, so closing takes away both unfold bits and bit 0x01 but keeps 0x08:
// a mask of 0x2D becomes 0x08, shown but folded.
const unsigned int kCloseClears = 0x25;

// The tag lets the hiding branch of applyFuncAreaMask stop the turn alone, without cutting short
// the sequence that gives the total button its clicks back.
const int kRotateActionTag = 1;
const float kAreaMoveSeconds = 0.5f;
// As long as kAreaMoveSeconds, so the total button takes no click while the areas are still
// moving. Change the two together.
const float kTotalBlockSeconds = 0.5f;
const float kTotalEffectDelay = 0.1f;
const float kTotalRotateSeconds = 0.3f;
const float kTotalEffectScale = 1.1f;
const float kPanelSeconds = 0.4f;
// The move and the shrink add up to kPanelSeconds (0.28 + 0.12 = 0.4), so a folding button is
// finished just as its panel hides. Keep the sum when changing one of them.
const float kFoldMoveSeconds = 0.28f;
const float kFoldShrinkSeconds = 0.12f;

const char* const kPopSoundKey = "Sound/PopBtn";
const char* const kStretchSoundKey = "Sound/StretchBtn";
const char* const kEffectKeyFormat = "Eff/%d";

const int kRankingFunc = 38;
const int kChargeFirstPayFunc = 26;
const int kSocialFunc = 19;
const int kPlatformFunc = 1;

void playConfiguredSound(const char* key) {
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound(key);
}

// Returns an empty pointer when there is no application object, so callers must test the result
// before using it.
stl::shared_ptr<QMHeroUnit> leadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The function-open record of classify, or the last one for a classify
// beyond the table; none for an empty table.
const MainBtnOpenRuleAtt* clampedOpenRule(int classify) {
    const std::vector<MainBtnOpenRuleAtt>& rows = theAtt.mainBtnOpenRules;
    // Must come before the clamp: with no records, rows.size() - 1 would wrap round to a huge
    // index.
    if (rows.empty() || classify < 0) return nullptr;
    // With 30 records, classify 36 takes the record at index 29. The pointer leads into the table
    // itself, so it holds only while the vector is left unchanged.
    const size_t index = static_cast<size_t>(classify) < rows.size() ? static_cast<size_t>(classify) : rows.size() - 1;
    return &rows[index];
}

// The seven-day button is open on the event's first day from the level of
// its function; without function-open records the level is unknown: shut.
bool sevenLoginOpen(const QMHeroUnit& hero) {
    const int kSevenLoginFunc = 36;
    const QMLoginSevenDay* sevenDay = hero.loginSevenDay.get();
    const MainBtnOpenRuleAtt* rule = clampedOpenRule(kSevenLoginFunc);
    // The order matters: sevenDay and rule are tested before they are read. Day 0 is the first
    // day, and from day 1 on the button is shut whatever the level.
    return sevenDay && sevenDay->isStartActivity() && sevenDay->m_CurDay == 0 && rule &&
           hero.get_Level() >= rule->requireLevel;
}

// The strict counterpart of clampedOpenRule: a classify beyond the table gives null instead of
// borrowing the last record, so UpdataSortBtnShow can tell that the level is unknown.
const MainBtnOpenRuleAtt* openRule(int classify) {
    const std::vector<MainBtnOpenRuleAtt>& rows = theAtt.mainBtnOpenRules;
    if (classify < 0 || static_cast<size_t>(classify) >= rows.size()) return nullptr;
    return &rows[static_cast<size_t>(classify)];
}

// Gives the first match in list order, locked or not. A second button of the same classify is
// never looked at.
MainFuncBtn* firstOfClassify(const std::vector<MainFuncBtn*>& list, int classify) {
    for (MainFuncBtn* button : list)
        if (static_cast<int>(button->getFuncClassify()) == classify) return button;
    return nullptr;
}

// The MainFuncBtn children of node in child order.
void collectButtons(cocos2d::CCNode* node, std::vector<MainFuncBtn*>& out) {
    // A cocos2d node that never had a child has no child array at all, so the null test is needed
    // even for a node that exists.
    if (!node || !node->getChildren()) return;
    cocos2d::CCObject* child = nullptr;
    CCARRAY_FOREACH(node->getChildren(), child) {
        // Children of other types are passed over. The list is added to, not cleared, and holds
        // plain pointers: the node tree owns the buttons, so the lists must not outlive it.
        if (MainFuncBtn* button = dynamic_cast<MainFuncBtn*>(child)) out.push_back(button);
    }
}

// The parent blocks touches while its panel moves.
void blockTouchesForPanel(cocos2d::CCNode* parent) {
    // Clicks come back only with the last step, after 0.4 s. Stopping the parent's actions before
    // that would leave it blocked.
    parent->runAction(cocos2d::CCSequence::create(cocos2d::CCTouchFlags::create(CMainGameLayer::kTouchBlocked),
                                                  cocos2d::CCDelayTime::create(kPanelSeconds),
                                                  cocos2d::CCTouchFlags::create(CMainGameLayer::kTouchClickable),
                                                  nullptr));
}

// The back-out easing runs a little past the target and settles on it, which gives an opening
// button its bounce.
cocos2d::CCFiniteTimeAction* easeOutMove(float seconds, const cocos2d::CCPoint& to) {
    return cocos2d::CCEaseBackOut::create(cocos2d::CCMoveTo::create(seconds, to));
}

// The back-in easing first draws away from the target and then speeds into it, the mirror of
// easeOutMove, and is used for folding.
cocos2d::CCFiniteTimeAction* easeInMove(float seconds, const cocos2d::CCPoint& to) {
    return cocos2d::CCEaseBackIn::create(cocos2d::CCMoveTo::create(seconds, to));
}

// Fans the unlocked buttons of a panel out around its parent, one parent
// height above (direction 1) or below (-1) it.
void fanOut(CMainGameLayer* layer, int parentTag, cocos2d::CCNode* panel, std::vector<MainFuncBtn*>& list,
            float direction) {
    if (!panel) return;
    cocos2d::CCNode* parent = NodeUtil::getDeepChildByTag(layer, parentTag);
    if (!parent) return;
    // Asked before setVisible(true) below, so the sound plays only when the panel really opens and
    // not when an open panel is fanned out again.
    if (!panel->isVisible()) playConfiguredSound(kPopSoundKey);
    // The parent and the buttons sit under different nodes, so the parent's anchor point goes
    // through world space into the panel's own coordinates, where the buttons are placed.
    const cocos2d::CCPoint p = panel->convertToNodeSpace(parent->convertToWorldSpace(parent->getAnchorPointInPoints()));
    const cocos2d::CCSize size = parent->getContentSize();
    blockTouchesForPanel(parent);
    // Also cancels the delayed CCHide of a fold still running, which would otherwise hide the
    // panel shortly after it opened.
    panel->stopAllActions();
    panel->setVisible(true);
    int unlocked = 0;
    // The unlocked buttons are counted first because the offset of the first one depends on how
    // many there are. Locked ones leave no gap.
    for (MainFuncBtn* button : list)
        if (button->getValid()) ++unlocked;
    // Centres the line on the parent. With a width of 80 and three unlocked buttons the first
    // offset is 80 * (1 - 3) / 2 = -80, so they land at -80, 0 and 80; a single one lands at 0.
    float d = size.width * static_cast<float>(1 - unlocked) / 2.0f;
    for (MainFuncBtn* button : list) {
        if (!button->getValid()) continue;
        // A fold still running would hide the button at its end.
        button->stopAllActions();
        button->setPosition(p);
        // setHorEasebackIn leaves a button hidden and shrunk to 0.01, so it has to be shown and
        // set back to full scale before it moves.
        static_cast<cocos2d::CCNode*>(button)->runAction(cocos2d::CCSequence::create(
            cocos2d::CCShow::create(), cocos2d::CCScaleTo::create(0.0f, 1.0f),
            easeOutMove(kPanelSeconds, cocos2d::CCPoint(p.x + d, p.y + direction * size.height)), nullptr));
        d += size.width;
    }
}

// Moves the unlocked buttons of list, last to first, into a line from the
// anchor by step per place.
void unfoldLine(std::vector<MainFuncBtn*>& list, const cocos2d::CCPoint& anchor, const cocos2d::CCPoint& step,
                bool show) {
    int k = 0;
    // Going backwards puts the last unlocked button on the anchor itself. The test with i-- inside
    // lets an unsigned index end after 0 without wrapping round, also for an empty list.
    for (size_t i = list.size(); i-- > 0;) {
        MainFuncBtn* button = list[i];
        // A locked button is skipped before k grows, so the line closes up over it.
        if (!button->getValid()) continue;
        button->stopAllActions();
        if (show) button->setVisible(true);
        // With an anchor x of 400 and a step of -90, three unlocked buttons go to 400, 310 and
        // 220.
        static_cast<cocos2d::CCNode*>(button)->runAction(
            easeOutMove(kAreaMoveSeconds, cocos2d::CCPoint(anchor.x + k * step.x, anchor.y + k * step.y)));
        ++k;
    }
}

// The area runs a delay then hides; its unlocked buttons fold to x and y
// (each null one: the button's own).
void foldArea(cocos2d::CCNode* area, std::vector<MainFuncBtn*>& list, const float* x, const float* y) {
    // Only the area is hidden, once the moves have ended; its buttons stay visible inside it. That
    // is why a later unfoldLine needs no show flag for the row and the main column.
    area->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kAreaMoveSeconds),
                                                cocos2d::CCHide::create(), nullptr));
    for (MainFuncBtn* button : list) {
        if (!button->getValid()) continue;
        button->stopAllActions();
        const cocos2d::CCPoint& at = button->getPosition();
        // The row passes only x and slides sideways to its right edge; a column passes only y and
        // drops to its bottom. The values are read here at once, so pointers to a caller's locals
        // are enough.
        static_cast<cocos2d::CCNode*>(button)->runAction(easeInMove(kAreaMoveSeconds, cocos2d::CCPoint(x ? *x : at.x, y ? *y : at.y)));
    }
}

}  // namespace mainfuncbtns_detail

// ---- the areas ----

int CMainGameLayer::initFuncBtnArea() {
    using namespace mainfuncbtns_detail;
    // The lists are emptied so that a second run neither doubles the buttons nor keeps old
    // pointers. The result is 0 on success, or the tag of the first required part that the layout
    // lacks; in that case the steps after it do not run.
    rowBtns.clear();
    columnBtns.clear();
    columnAltBtns.clear();
    giftBtns.clear();
    socialBtns.clear();
    activityBtns.clear();
    allBtns.clear();

    socialPanel = getChildByTag(kTagSocialPanel);
    // Adds to socialBtns and allBtns, so it must come after the clearing above.
    SetHorInitScdBtnPt(kTagSocialParent, socialPanel, socialBtns);
    // A layout may give the activity group a list of its own; it starts folded.
    activityPanel = getChildByTag(kTagActivityPanel);
    if (activityPanel) activityPanel->setVisible(false);

    totalBtn = getChildByTag(kTagTotalButton);
    if (!totalBtn) return kTagTotalButton;

    funcColumn = getChildByTag(kTagFuncColumn);
    funcColumnAlt = getChildByTag(kTagFuncColumnAlt);
    if (funcColumnAlt) {
        funcColumnAlt->setVisible(false);
        // These buttons are not put into allBtns. Code that has to reach them as well, such as
        // setMainBtnEffect and setMainBtnValid, walks both lists.
        collectButtons(funcColumnAlt, columnAltBtns);
    }
    if (!funcColumn) return kTagFuncColumn;
    funcColumn->setVisible(false);
    // Starts at the top of the area so that the loop below can lower it to the bottommost button:
    // with a height of 300 and buttons at y 40, 120 and 200, the anchor becomes the one at 40.
    columnAnchor = cocos2d::CCPoint(0.0f, funcColumn->getContentSize().height);
    collectButtons(funcColumn, columnBtns);
    for (MainFuncBtn* button : columnBtns) {
        allBtns.push_back(button);
        // The social button opens with its panel's buttons, never by itself.
        if (static_cast<int>(button->getFuncClassify()) == kSocialFunc) button->fixed = true;
        if (button->getPositionY() < columnAnchor.y) columnAnchor = button->getPosition();
    }

    funcRow = getChildByTag(kTagFuncRow);
    if (!funcRow) return kTagFuncRow;
    funcRow->setVisible(false);
    rowAnchor = cocos2d::CCPoint(0.0f, 0.0f);
    collectButtons(funcRow, rowBtns);
    for (MainFuncBtn* button : rowBtns) {
        allBtns.push_back(button);
        // The rightmost button becomes the anchor, and unfoldLine fills the row from there to the
        // left.
        if (button->getPositionX() > rowAnchor.x) rowAnchor = button->getPosition();
    }
    // The gap of the first two row buttons, such as |300 - 210| = 90, also serves the columns and
    // the gift buttons. It must be measured before the row is folded below, which puts all its
    // buttons on one x. With fewer than two buttons, spacing keeps its earlier value.
    if (rowBtns.size() >= 2) spacing = std::fabs(rowBtns[0]->getPositionX() - rowBtns[1]->getPositionX());

    // The row starts folded to its right edge, the column to its bottom.
    const float rowWidth = funcRow->getContentSize().width;
    for (MainFuncBtn* button : rowBtns) button->setPosition(cocos2d::CCPoint(rowWidth, button->getPositionY()));
    for (MainFuncBtn* button : columnBtns) button->setPosition(cocos2d::CCPoint(button->getPositionX(), 0.0f));

    giftAnchor = cocos2d::CCPoint(0.0f, 0.0f);
    giftGroup = getChildByTag(kTagGiftGroup);
    // The gift group is optional: without it giftBtns stays empty and updateDailyGiftBtns has
    // nothing to place.
    if (giftGroup) {
        collectButtons(giftGroup, giftBtns);
        for (MainFuncBtn* button : giftBtns) {
            allBtns.push_back(button);
            if (button->getPositionX() > giftAnchor.x) giftAnchor = button->getPosition();
        }
    }

    singleBtnA = dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, kTagSingleButtonA));
    if (!singleBtnA) return kTagSingleButtonA;
    singleBtnAHome = singleBtnA->getPosition();
    allBtns.push_back(singleBtnA);
    singleBtnB = dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, kTagSingleButtonB));
    if (!singleBtnB) return kTagSingleButtonB;
    singleBtnBHome = singleBtnB->getPosition();
    allBtns.push_back(singleBtnB);

    stl::shared_ptr<QMHeroUnit> hero = leadHero();
    // A missing hero counts as no newbie time left, so both newbie buttons are then locked.
    const bool newbieTimeLeft = hero && hero->newbieEndTime != 0;
    newbieShopBtn = dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, kTagNewbieShopButton));
    newbieBowlBtn = dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, kTagNewbieBowlButton));
    MainFuncBtn* newbieButtons[] = {newbieShopBtn, newbieBowlBtn};
    for (MainFuncBtn* button : newbieButtons) {
        if (!button) continue;
        allBtns.push_back(button);
        if (!newbieTimeLeft) button->setValid(false);
    }
    // Looked up before UpdataSortBtnShow, which returns at once while rankingBtn is null. A layout
    // without this button is accepted.
    rankingBtn = NodeUtil::getDeepChildByTag(this, kTagRankingButton);

    UpdataSortBtnShow();
    // Clears the unfold bits from the mask, so the area starts out folded, matching the button
    // positions set above.
    showCorner(cornerMask & ~kCloseClears);
    closeScdBtns(true);
    return 0;
}

void CMainGameLayer::SetHorInitScdBtnPt(int parentTag, cocos2d::CCNode* panel, std::vector<MainFuncBtn*>& list) {
    if (!panel) return;
    // If the tag finds no MainFuncBtn, the buttons are still listed but get a null parentButton,
    // which setMainBtnShowTip tests for.
    MainFuncBtn* parent = dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, parentTag));
    std::vector<MainFuncBtn*> found;
    mainfuncbtns_detail::collectButtons(panel, found);
    for (MainFuncBtn* button : found) {
        list.push_back(button);
        allBtns.push_back(button);
        // The link lets a tip on a second-level button light the button that opens its panel too.
        button->parentButton = parent;
    }
}

// ---- unfolding and folding ----

void CMainGameLayer::applyFuncAreaMask(unsigned int mask) {
    using namespace mainfuncbtns_detail;
    // initFuncBtnArea may have stopped early, so the three required parts are tested before
    // anything is changed.
    if (!totalBtn || !funcRow || !funcColumn) return;
    // Without bit 0x08 everything is hidden at once and the unfold bits are not looked at.
    if ((mask & kAreaShown) == 0) {
        // The button may be hidden in the middle of its 0.5 s block, so its clicks are restored
        // here.
        totalBtn->setTouchFlags(kTouchClickable);
        cocos2d::CCNode* parts[] = {totalBtn, funcRow, funcColumn, socialPanel, activityPanel};
        for (cocos2d::CCNode* part : parts)
            if (part) part->setVisible(false);
        // A turn still running would leave the hidden button askew.
        totalBtn->stopActionByTag(kRotateActionTag);
        totalBtn->setRotation(0.0f);
        // Runs after the row has been hidden, because the function takes a visible row to mean
        // that the area is unfolded.
        setTotalBtnEffect();
        return;
    }

    const bool open = (mask & kUnfoldBits) != 0;
    // True only when the state really changes. With a visible row only closing animates; with a
    // hidden row, the column's visibility must differ from open. Row and column both hidden and
    // mask 0x28 gives true; the same mask again, with the column now visible, gives false.
    const bool animate = funcRow->isVisible() ? !open : funcColumn->isVisible() != open;
    totalBtn->setVisible(true);
    if (!animate) {
        totalBtn->setTouchFlags(kTouchClickable);
    } else {
        // Drops an earlier turn and an earlier block sequence, so that two of them cannot work on
        // the button at once when it is switched back quickly.
        totalBtn->stopAllActions();
        totalBtn->runAction(cocos2d::CCSequence::create(
            cocos2d::CCTouchFlags::create(kTouchBlocked), cocos2d::CCDelayTime::create(kTotalBlockSeconds),
            cocos2d::CCTouchFlags::create(kTouchClickable), cocos2d::CCDelayTime::create(kTotalEffectDelay),
            cocos2d::CCCallFunc::create(this, callfunc_selector(CMainGameLayer::setTotalBtnEffect)), nullptr));
        cocos2d::CCAction* rotate = cocos2d::CCRotateTo::create(kTotalRotateSeconds, open ? 90.0f : 0.0f);
        rotate->setTag(kRotateActionTag);
        totalBtn->runAction(rotate);
        // When closing, the social panel goes at once and without its own fold.
        if (!open && socialPanel) socialPanel->setVisible(false);
    }

    const float rowWidth = funcRow->getContentSize().width;
    if (mask & kRowUnfolded) {
        if (!funcRow->isVisible()) playConfiguredSound(kPopSoundKey);
        // Cancels the delayed CCHide of an earlier fold; without this a row opened again within
        // 0.5 s would disappear while open.
        funcRow->stopAllActions();
        funcRow->setVisible(true);
        unfoldLine(rowBtns, rowAnchor, cocos2d::CCPoint(-spacing, 0.0f), false);
    } else {
        if (funcRow->isVisible()) playConfiguredSound(kStretchSoundKey);
        funcRow->stopAllActions();
        foldArea(funcRow, rowBtns, &rowWidth, nullptr);
    }

    funcColumn->stopAllActions();
    const float bottom = 0.0f;
    // Upwards, because columnAnchor is the lowest button; the row steps to the left instead.
    const cocos2d::CCPoint columnStep(0.0f, spacing);
    if (mask & kColumnUnfolded) {
        funcColumn->setVisible(true);
        unfoldLine(columnBtns, columnAnchor, columnStep, false);
        // The two columns take turns: while the main one is unfolded the alternate one folds away,
        // and the else branch does the reverse. Both line up from the same anchor.
        if (funcColumnAlt) {
            funcColumnAlt->stopAllActions();
            foldArea(funcColumnAlt, columnAltBtns, nullptr, &bottom);
        }
    } else {
        foldArea(funcColumn, columnBtns, nullptr, &bottom);
        if (funcColumnAlt) {
            funcColumnAlt->stopAllActions();
            funcColumnAlt->setVisible(true);
            // The true flag also makes each unlocked alternate button visible, which the main
            // column does not need.
            unfoldLine(columnAltBtns, columnAnchor, columnStep, true);
        }
    }
}

void CMainGameLayer::setFuncBtnOpenOrClose(bool open) {
    using namespace mainfuncbtns_detail;
    funcAreaUnfolded = open;
    // cornerMask is not written here; showCorner receives a copy with the bits for this direction
    // cleared.
    showCorner(cornerMask & ~(open ? kOpenClears : kCloseClears));
    // The second-level panels are closed both when the area opens and when it closes.
    closeScdBtns(true);
}

// Direction 1 places the buttons one parent height above the parent.
void CMainGameLayer::setHorEasebackOut(int parentTag, cocos2d::CCNode* panel, std::vector<MainFuncBtn*>& list) {
    mainfuncbtns_detail::fanOut(this, parentTag, panel, list, 1.0f);
}

// The same fan as setHorEasebackOut, but with direction -1, below the parent.
void CMainGameLayer::setLorEasebackOut(int parentTag, cocos2d::CCNode* panel, std::vector<MainFuncBtn*>& list) {
    mainfuncbtns_detail::fanOut(this, parentTag, panel, list, -1.0f);
}

void CMainGameLayer::setHorEasebackIn(int parentTag, cocos2d::CCNode* panel, std::vector<MainFuncBtn*>& list) {
    using namespace mainfuncbtns_detail;
    if (!panel) return;
    cocos2d::CCNode* parent = NodeUtil::getDeepChildByTag(this, parentTag);
    if (!parent) return;
    // Must be asked while the panel is still visible; the hiding itself comes 0.4 s later.
    if (panel->isVisible()) playConfiguredSound(kStretchSoundKey);
    blockTouchesForPanel(parent);
    const cocos2d::CCPoint q = panel->convertToNodeSpace(parent->convertToWorldSpace(cocos2d::CCPoint(0.0f, 0.0f)));
    const cocos2d::CCSize size = parent->getContentSize();
    panel->stopAllActions();
    panel->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kPanelSeconds),
                                                 cocos2d::CCHide::create(), nullptr));
    // q is the parent's lower left corner in panel coordinates, so half the size is added: a
    // corner at (100, 40) and a size of 80 by 80 give the centre (140, 80), where all the buttons
    // meet.
    const cocos2d::CCPoint centre(q.x + size.width / 2.0f, q.y + size.height / 2.0f);
    for (size_t i = list.size(); i-- > 0;) {
        MainFuncBtn* button = list[i];
        if (!button->getValid()) continue;
        button->stopAllActions();
        // The scale is first set to 1, in case a stopped action left the button small. It then
        // moves, shrinks and hides; fanOut undoes the last two on the next opening.
        static_cast<cocos2d::CCNode*>(button)->runAction(cocos2d::CCSequence::create(cocos2d::CCScaleTo::create(0.0f, 1.0f),
                                                      easeInMove(kFoldMoveSeconds, centre),
                                                      cocos2d::CCScaleTo::create(kFoldShrinkSeconds, 0.01f),
                                                      cocos2d::CCHide::create(), nullptr));
    }
}

void CMainGameLayer::closeScdBtns(bool animated) {
    if (!socialPanel) return;
    if (!animated) {
        // Removes a pending fold or delayed hide before hiding directly; the buttons may stop
        // halfway, since fanOut sets their place and scale anew.
        socialPanel->stopAllActions();
        socialPanel->setVisible(false);
    } else if (socialPanel->isVisible()) {
        // Folds only a visible panel, so repeated closing neither plays the sound nor blocks the
        // parent again.
        setHorEasebackIn(kTagSocialParent, socialPanel, socialBtns);
    }
    closeLcdBtns(animated);
}

void CMainGameLayer::closeLcdBtns(bool) {
    if (!activityPanel) return;
    // Folded at once: it must not stand over the hero a moment longer.
    activityPanel->stopAllActions();
    activityPanel->setVisible(false);
}

// ---- effects ----

void CMainGameLayer::setMainBtnEffect(OpenMainBtnClassify classify, bool on) {
    using namespace mainfuncbtns_detail;
    if (AppDelegate* app = sharedAppDelegate()) {
        char key[32];
        // The key carries the classify as passed in, before the mapping below: 9 is stored as
        // Eff/9 although button 8 is the one that lights. 32 bytes hold the prefix and any int.
        std::snprintf(key, sizeof key, kEffectKeyFormat, static_cast<int>(classify));
        app->setDataToHeroConfig(key, on ? "1" : "0");
    }
    // Several functions share one button: 40 lights button 3; 18, 32 and 33 light 17; 9, 10 and 11
    // light 8.
    int mapped = static_cast<int>(classify);
    if (mapped == 40) {
        mapped = 3;
    } else if (mapped == 17 || mapped == 18 || mapped == 32 || mapped == 33) {
        mapped = 17;
    } else if (mapped >= 8 && mapped <= 11) {
        // The forge layer gets the unmapped classify, so this must come before mapped becomes 8.
        // The cast is unchecked: m_pEquipForgeLayer must really hold a CEquipmentForgeLayer.
        if (m_pEquipForgeLayer) static_cast<CEquipmentForgeLayer*>(m_pEquipForgeLayer)->setMainBtnEffect(classify, on);
        mapped = 8;
    }
    const std::vector<MainFuncBtn*>* lists[] = {&allBtns, &columnAltBtns};
    for (const std::vector<MainFuncBtn*>* list : lists) {
        for (MainFuncBtn* button : *list) {
            if (static_cast<int>(button->getFuncClassify()) != mapped) continue;
            // Switching off ends the whole call when the first match is locked or has no effect
            // running, so the alternate column and the total button are then left as they are.
            if (!on && (!button->getValid() || !button->getRunAction())) return;
            if (button->getValid()) {
                button->setRunAction(on);
                // Leaves only the inner loop, so a matching button in the alternate column is
                // handled as well.
                break;
            }
        }
    }
    setTotalBtnEffect();
}

void CMainGameLayer::initMainBtnEffect() {
    using namespace mainfuncbtns_detail;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    bool any = false;
    // Restores the effects saved for this hero, for the row buttons only, since these are the ones
    // the folded total button stands for.
    for (MainFuncBtn* button : rowBtns) {
        char key[32];
        std::snprintf(key, sizeof key, kEffectKeyFormat, static_cast<int>(button->getFuncClassify()));
        const kdx_singlebyte::XString value = app->getDataFromHeroConfig(key);
        // A missing value, "0" or text without a leading number leaves the effect off, because
        // atoi gives 0 for such text.
        if (value.IsEmpty() || std::atoi(value.c_str()) == 0) continue;
        button->setRunAction(true);
        any = true;
    }
    if (!any || !totalBtn) return;
    if (cocos2d::CCNode* effect = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite>(
            MainFuncBtn::kEffectControlName, totalBtn))
        effect->setScale(kTotalEffectScale);
}

void CMainGameLayer::setTotalBtnEffect() {
    using namespace mainfuncbtns_detail;
    if (!totalBtn) return;
    cocos2d::CCNode* effect = totalBtn->getChildByTag(kTagTotalEffect);
    // An unfolded row shows its own effects, so the total button's effect is switched off and a
    // waiting lead is shown instead.
    if (funcRow && funcRow->isVisible()) {
        CLeadInfoLayer::Close(this);
        if (pendingLead != 0) {
            // Turns the waiting value into a lead step: a function number below 2000 gets 1000
            // added, so 12 gives 1012; a larger value gets 1999 taken off, so 2322 gives 323.
            const unsigned int step = pendingLead < 2000 ? static_cast<unsigned int>(pendingLead + 1000)
                                                         : static_cast<unsigned int>(pendingLead - 1999);
            // Reset before the lead is shown, so another call of this function does not show the
            // same lead twice.
            pendingLead = 0;
            CLeadInfoLayer::ShowNewFuncLead(static_cast<OpenMainBtnClassify>(0), step, this, nullptr);
        }
        if (effect) effect->setVisible(false);
        return;
    }
    bool running = false;
    // While the row is folded, one row button with a running effect is enough to light the total
    // button.
    for (MainFuncBtn* button : rowBtns)
        if (button->getRunAction()) running = true;
    if (!running) {
        if (effect) effect->setVisible(false);
        return;
    }
    // The effect node is made only when first needed and afterwards just shown or hidden; if it
    // cannot be made, the button stays without one.
    if (!effect) {
        effect = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite>(MainFuncBtn::kEffectControlName,
                                                                                      totalBtn);
        if (!effect) return;
        effect->setScale(kTotalEffectScale);
    }
    effect->setVisible(true);
}

void CMainGameLayer::setMainBtnShowTip(const kdx_singlebyte::XString& name, bool on) {
    TipInfoMap::const_iterator found = theAtt.tipInfoByKey.find(name);
    if (found == theAtt.tipInfoByKey.end()) return;
    // The table gives the button's tag for the name. An unknown name or a tag without a
    // MainFuncBtn is ignored.
    MainFuncBtn* button = dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, found->second.value));
    if (!button) return;
    button->setRunAction(on);
    // The parent takes the same state, so the tip can be seen while the second-level panel is
    // folded.
    if (button->parentButton) button->parentButton->setRunAction(on);
}

// ---- opening buttons ----

void CMainGameLayer::setMainBtnValid() {
    using namespace mainfuncbtns_detail;
    stl::shared_ptr<QMHeroUnit> hero = leadHero();
    // Without the hero or either subject nothing is judged, and the buttons keep the state they
    // had.
    if (!hero || !hero->missionSubject || !hero->homeSubject) return;
    const unsigned int level = static_cast<unsigned int>(hero->get_Level());
    const std::vector<MainFuncBtn*>* lists[] = {&allBtns, &columnAltBtns};
    for (const std::vector<MainFuncBtn*>* list : lists) {
        for (MainFuncBtn* button : *list) {
            button->initValid(hero->missionSubject, level, hero->homeSubject);
            // Asked after initValid, because switching an effect on passes over a locked button.
            if (static_cast<int>(button->getFuncClassify()) == kChargeFirstPayFunc)
                setMainBtnEffect(button->getFuncClassify(), true);
        }
    }
    // Runs after the loop, so its opening of the platform button stands over what initValid
    // decided. The gift buttons are placed last, once it is settled which of them are unlocked.
    initPlatformBtnState();
    updateDailyGiftBtns();
}

bool CMainGameLayer::isMainBtnValid(int tag) {
    MainFuncBtn* button = dynamic_cast<MainFuncBtn*>(NodeUtil::getDeepChildByTag(this, tag));
    return button && button->getValid();
}

void CMainGameLayer::initPlatformBtnState() {
    for (MainFuncBtn* button : allBtns) {
        if (static_cast<int>(button->getFuncClassify()) != mainfuncbtns_detail::kPlatformFunc) continue;
        button->setValid(true);
        button->setVisible(true);
    }
}

// Returns true only when this call opens a button. One that is already open gives false, so
// onMissionChanged goes on to the next function.
bool CMainGameLayer::showMainBtn(OpenMainBtnClassify classify, MissionEvent event, unsigned int missionId,
                                 unsigned int level) {
    using namespace mainfuncbtns_detail;
    const int kind = static_cast<int>(classify);
    MainFuncBtn* first = firstOfClassify(allBtns, kind);
    if (first && first->getValid()) return false;
    MainFuncBtn* firstAlt = firstOfClassify(columnAltBtns, kind);
    if (firstAlt && firstAlt->getValid()) return false;
    // Sends each function to the group where its button lives: row, column, gifts or newbie.
    // Numbers not listed, such as 9, 10, 11 and 40, are not opened here.
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 12:
        case 17:
        case 20:
        case 21:
        case 22:
            return showMainToolFunBtn(classify, event, missionId, level, rowBtns);
        case 5:
            return showMainToolFunBtn(classify, event, missionId, level, columnBtns);
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 34:
        case 36:
        case 37:
        case 39:
        case 41:
            return showGiftFunBtn(classify, event, missionId, level);
        case 30:
        case 31:
            return showNewbicFunBtn(classify, event, missionId, level);
        default:
            return false;
    }
}

bool CMainGameLayer::showMainToolFunBtn(OpenMainBtnClassify classify, MissionEvent event, unsigned int missionId,
                                        unsigned int level, std::vector<MainFuncBtn*>& list) {
    MainFuncBtn* taken = nullptr;
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->getFuncClassify() != classify) continue;
        // A matching button that refuses the event ends the search. The alternate column is asked
        // only when this list has no button of the classify.
        if (!list[i]->onEvent(event, missionId, level)) return false;
        taken = list[i];
        break;
    }
    bool fromAlternate = false;
    if (!taken) {
        for (MainFuncBtn* button : columnAltBtns) {
            if (button->getFuncClassify() == classify && button->onEvent(event, missionId, level)) {
                taken = button;
                fromAlternate = true;
                break;
            }
        }
        if (!taken) return false;
    }
    taken->setValid(true);
    taken->setVisible(true);
    // Validated first: the effect skips a locked button.
    if (fromAlternate) setMainBtnEffect(classify, true);
    if (notifyManager) notifyManager->AutoAddAllMainBtnNotify();
    return true;
}

bool CMainGameLayer::showGiftFunBtn(OpenMainBtnClassify classify, MissionEvent event, unsigned int missionId,
                                    unsigned int level) {
    MainFuncBtn* taken = nullptr;
    const std::vector<MainFuncBtn*>* lists[] = {&giftBtns, &activityBtns, &columnAltBtns};
    for (const std::vector<MainFuncBtn*>* list : lists) {
        for (size_t i = list->size(); i-- > 0;) {
            MainFuncBtn* button = (*list)[i];
            // Here a button that refuses the event is passed over and the search goes on, unlike
            // in showMainToolFunBtn.
            if (button->getFuncClassify() == classify && button->onEvent(event, missionId, level)) {
                taken = button;
                break;
            }
        }
    }
    if (!taken) return false;
    taken->setValid(true);
    taken->setVisible(true);
    // Both this and the effect below need the button unlocked first: the layout gives places only
    // to unlocked buttons, and the effect skips locked ones.
    updateDailyGiftBtns();
    setMainBtnEffect(classify, true);
    return true;
}

bool CMainGameLayer::showNewbicFunBtn(OpenMainBtnClassify classify, MissionEvent event, unsigned int missionId,
                                      unsigned int level) {
    stl::shared_ptr<QMHeroUnit> hero = mainfuncbtns_detail::leadHero();
    if (!hero) return false;
    MainFuncBtn* button = nullptr;
    if (static_cast<int>(classify) == 30) button = newbieShopBtn;
    if (static_cast<int>(classify) == 31) button = newbieBowlBtn;
    if (!button) return false;
    // The event and a newbie end time other than 0 are both needed; if either fails, the button is
    // hidden.
    const bool open = button->onEvent(event, missionId, level) && hero->newbieEndTime != 0;
    if (open) button->setValid(true);
    button->setVisible(open);
    return open;
}

void CMainGameLayer::onMissionChanged(QMMissionSubject*, MissionEvent event, unsigned int missionId, long) {
    using namespace mainfuncbtns_detail;
    if (event == MissionEvent_Accepted || event == MissionEvent_Completed) {
        pendingLead = 0;
        // Functions are tried in rising order and the first that opens ends the loop, so one
        // mission change opens at most one button here. The level passed is 0, as the mission is
        // the trigger.
        for (int i = 1; i <= kLastFuncClassify; ++i) {
            const OpenMainBtnClassify classify = static_cast<OpenMainBtnClassify>(i);
            if (showMainBtn(classify, event, missionId, 0)) {
                if (i == 2 || i == 3 || i == 8 || i == 12 || i == 16 || i == 20 || i == 21) {
                    pendingLead = i;
                    openLeadLayerForMainMissionTrack(0, 0);
                }
                break;
            }
            // These functions light a button shared with another function, so showMainBtn cannot
            // open them. Their missions are compared with the rule directly below.
            if (i != 9 && i != 10 && i != 11 && i != 40) continue;
            const MainBtnOpenRuleAtt* rule = clampedOpenRule(i);
            if (!rule) continue;
            // A completed mission is held against finishMission and an accepted one against
            // acceptMission.
            const int ruleMission = event == MissionEvent_Completed ? rule->finishMission : rule->acceptMission;
            if (static_cast<unsigned int>(ruleMission) != missionId) continue;
            setMainBtnEffect(classify, true);
            // Kept until setTotalBtnEffect finds the row visible; 9 then becomes lead step 1009.
            pendingLead = i;
            openLeadLayerForMainMissionTrack(0, 0);
            break;
        }
        // Guide steps that wait for a mission change.
        struct GuideStep {
            unsigned int step;
            int lead;
        };
        static const GuideStep kGuideSteps[] = {{320, 2322}, {550, 4}, {152, 4}};
        for (const GuideStep& guide : kGuideSteps) {
            // A negative result skips the step. There is no break, so a later step that passes
            // replaces the lead of an earlier one, and also the one set by the loop above.
            if (CLeadInfoLayer::CheckShow(guide.step, this) < 0) continue;
            pendingLead = guide.lead;
            openLeadLayerForMainMissionTrack(0, 0);
        }
    }
    // Runs for every mission event, not only for accepted and completed ones.
    updateMainMissionTrack();
}

void CMainGameLayer::updateDailyGiftBtns() {
    int k = 0;
    // Places the unlocked gifts from the rightmost spot to the left, the last in the list first:
    // with an anchor x of 500 and a spacing of 90 they stand at 500, 410 and 320. Locked gifts
    // leave no gap.
    for (size_t i = giftBtns.size(); i-- > 0;) {
        MainFuncBtn* button = giftBtns[i];
        if (!button->getValid()) continue;
        button->setPosition(cocos2d::CCPoint(giftAnchor.x - k * spacing, giftAnchor.y));
        ++k;
    }
}

// ---- other buttons ----

void CMainGameLayer::UpdataSortBtnShow() {
    using namespace mainfuncbtns_detail;
    if (!rankingBtn) return;
    stl::shared_ptr<QMHeroUnit> hero = leadHero();
    // Without a hero there is no level to compare, and the button is shown.
    if (!hero) {
        rankingBtn->setVisible(true);
        return;
    }
    // Without its record the ranking's open level is unknown: kept hidden.
    const MainBtnOpenRuleAtt* rule = openRule(kRankingFunc);
    rankingBtn->setVisible(rule && hero->get_Level() >= rule->requireLevel);
}

void CMainGameLayer::hideSevenLogin() {
    if (CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagSevenLoginButton)))
        button->setEnabled(false);
}

void CMainGameLayer::updateSevenLoginBtn() {
    using namespace mainfuncbtns_detail;
    CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagSevenLoginButton));
    const stl::shared_ptr<QMHeroUnit> hero = leadHero();
    // Leaves the button as it is when the hero or the seven-day data is missing, instead of
    // disabling it.
    if (!button || !hero || !hero->loginSevenDay) return;
    button->setEnabled(sevenLoginOpen(*hero));
}

// Every 0.5 s: the seven-day button follows the day and the level, and while
// it is open it asks for attention for 20 s after a random 20-39 s rest. The
// clock and the rest are kept across main layers.
void CMainGameLayer::updateOnlineAwardChanged(float dt) {
    using namespace mainfuncbtns_detail;
    const int kRestingTag = 8004;
    const int kAttentionTag = 8005;
    const int kMarkTag = 8006;
    const float kAttentionSeconds = 20.0f;
    static float s_fClock = 0.0f;
    // Negative means that no rest has been drawn yet; the first pass with an open button draws
    // one.
    static float s_fThreshold = -1.0f;
    const stl::shared_ptr<QMHeroUnit> hero = leadHero();
    // The clock stands still on each early return, so the rest counts only time during which the
    // button is open.
    if (!hero || !hero->loginSevenDay || !hero->loginSevenDay->isStartActivity()) return;
    CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagSevenLoginButton));
    if (!button) return;
    if (!sevenLoginOpen(*hero)) {
        if (button->isEnabled()) button->setEnabled(false);
        return;
    }
    button->setEnabled(true);
    // rand() % 20 gives 0 to 19, so the rest is 20 to 39 seconds.
    if (s_fThreshold < 0.0f) s_fThreshold = static_cast<float>(std::rand() % 20 + 20);
    cocos2d::CCNode* resting = NodeUtil::getDeepChildByTag(button, kRestingTag);
    cocos2d::CCNode* attention = NodeUtil::getDeepChildByTag(button, kAttentionTag);
    cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(button, kMarkTag);
    // With a rest of 25, attention lasts from clock 25 to 45. If any of the three children is
    // missing, the button stays in its resting look.
    if (s_fClock >= s_fThreshold && resting && attention && mark) {
        attention->setVisible(true);
        resting->setVisible(false);
        // The mark pops up once per attention period; without this test the scaling would start
        // again on every tick.
        if (!mark->isVisible()) {
            mark->setVisible(true);
            mark->runAction(cocos2d::CCSequence::createWithTwoActions(cocos2d::CCScaleTo::create(0.2f, 1.2f),
                                                                      cocos2d::CCScaleTo::create(0.05f, 1.0f)));
        }
        if (s_fClock >= s_fThreshold + kAttentionSeconds) {
            attention->setVisible(false);
            resting->setVisible(true);
            mark->setVisible(false);
            // Starts a new round with a newly drawn rest. The line at the end still adds dt, so
            // the clock leaves this call at dt and not at 0.
            s_fClock = 0.0f;
            s_fThreshold = static_cast<float>(std::rand() % 20 + 20);
        }
    } else if (resting) {
        resting->setVisible(true);
    }
    s_fClock += dt;
}

bool CMainGameLayer::testisOpenActivityEffect(unsigned int level) {
    // An activity that the new level opens (above the hero's level, at or
    // below the new one) and that can still be entered today.
    stl::shared_ptr<QMHeroUnit> hero = mainfuncbtns_detail::leadHero();
    if (!hero || !hero->gameActivity) return false;
    const int heroLevel = hero->get_Level();
    for (const GameActivity& entry : hero->gameActivity->activities) {
        const uint32_t open = entry.record.nLevel;
        // Widened to 64 bits so that a large unsigned level is not compared as a negative number.
        // Going from 29 to 30, an activity of level 30 counts and one of level 29 does not.
        if (static_cast<int64_t>(open) <= heroLevel || open > level) continue;
        // A limit of 0 means no limit; otherwise the entry's own count must still be below it.
        if (entry.record.nNum == 0 || entry.nNum < entry.record.nNum) return true;
    }
    return false;
}

void CMainGameLayer::DelayFunctionCallback(int code) {
    // Removes the delayed action that carries this tag, so it cannot call again.
    stopActionByTag(kDelayedCallActionTag);
    const unsigned int bits = static_cast<unsigned int>(code);
    // The low 16 bits name the function and the high 16 bits its argument: 0x00020008 opens the
    // forge with 2. Shifting the unsigned copy keeps the argument within 0 to 65535.
    const int high = static_cast<int>(bits >> 16);
    switch (bits & 0xFFFFu) {
        case 3:
            openPetDialog(0);
            break;
        case 8:
            openEquipForgeDialg(high);
            break;
        case 9:
            openEquipAdvancedDialg(high);
            break;
        case 10:
            openEquipGemDialg(high);
            break;
        case 11:
            openEquipGemComposeDialg();
            break;
        case 12:
            openSkillDialog(-1, -1);
            break;
        case 17:
            openFamousDialog();
            break;
        case 29:
            // The arena button of the HUD; "btnAthletics" names no button.
            btnScdAthleticsCallback(nullptr);
            break;
        case 34:
            openGameActivity();
            break;
        // A function number without a case opens nothing; the delayed action has been removed all
        // the same.
        default:
            break;
    }
}

}  // namespace Tessarine
