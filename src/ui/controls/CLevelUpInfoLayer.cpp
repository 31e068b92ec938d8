/*
 * Fills and animates the level-up notice from the lead hero and the data tables. initAfterCreate
 * records the sizes and positions the layout gives and subscribes to the hero's value event;
 * RefreshData works from those records, so running it again does not add up shifts. It leaves
 * newSkill, chosenGiftButton, giftIndex and checkFunction for the entrance animation, the event
 * handler and the skill button, so it has to run before setVisible(true) starts the animation. The
 * button handlers close the notice first and go on through the application object, because the
 * notice may be gone by then.
 */
#include "ui/controls/CLevelUpInfoLayer.h"

#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCImage.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GoodsDrop.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/AwardItemsUnit.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/ItemEffectors.h"

namespace Tessarine {

namespace clevelupinfolayer_detail {

using cocos2d::CCNode;

// Parts the layout must have. initAfterCreate and RefreshData return false when one is absent,
// which is why they use the panel, inner background, title and stats without a null test. Other
// parts are tested where they are used.
const int kRequiredTags[] = {CommonLayer::kPopupPanelTag,         CLevelUpInfoLayer::kInnerBgTag,
                             CLevelUpInfoLayer::kSkillSectionTag, CLevelUpInfoLayer::kGiftSectionTag,
                             CLevelUpInfoLayer::kStatsTag,        CLevelUpInfoLayer::kTitleTag};

// The claimed-gift bit set is one 32-bit value.
const int kGiftBits = 32;

CCNode* Part(CCNode* root, int tag) {
    return NodeUtil::getDeepChildByTag(root, tag);
}

// Null both when no node has the tag and when the node is of another type, so one test covers the
// two cases.
template <class T>
T* PartAs(CCNode* root, int tag) {
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

bool HasRequiredParts(CCNode* root) {
    for (int tag : kRequiredTags)
        if (!Part(root, tag)) return false;
    return true;
}

// Empty when there is no application object or no lead hero; callers test the pointer before use.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

const ItemAttribute* FindItem(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
        .FindAttributeByGuid(guid);
}

const SkillAttribute* FindSkill(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml")
        .FindAttributeByGuid(guid);
}

void SetText(CCNode* root, int tag, const char* text) {
    if (CTTFLabel* label = PartAs<CTTFLabel>(root, tag)) label->setString(text);
}

void SetVisible(CCNode* root, int tag, bool visible) {
    if (CCNode* node = Part(root, tag)) node->setVisible(visible);
}

// The old size is copied before setContentSize overwrites it, because the background update is
// given the previous size to work from.
void Resize(CCNode* node, const cocos2d::CCSize& size) {
    const cocos2d::CCSize old = node->getContentSize();
    node->setContentSize(size);
    NodeUtil::updateBgImageSize(node, old, -3);
}

// Hidden now, shown after delay, then faded in over fade (0: no fade).
void Reveal(CCNode* node, float delay, float fade) {
    if (!node) return;
    // A second showing may come while the first is still animating; without this the old sequence
    // would go on and show the node too early.
    node->stopAllActions();
    node->setVisible(false);
    if (fade > 0) {
        // CCShow comes before CCFadeIn because changing the opacity of an invisible node draws
        // nothing.
        node->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(delay),
                                                    cocos2d::CCShow::create(),
                                                    cocos2d::CCFadeIn::create(fade), nullptr));
    } else {
        node->runAction(cocos2d::CCSequence::createWithTwoActions(cocos2d::CCDelayTime::create(delay),
                                                                  cocos2d::CCShow::create()));
    }
}

}  // namespace clevelupinfolayer_detail

const char* const CLevelUpInfoLayer::kLayoutPath = "ui/config/activity/ui_config_levelup_info.xml";
const char* const CLevelUpInfoLayer::kGiftIconTemplate = "lev_info_icon_ctl";

// giftIndex -1 means no gift is shown, so onSingleValueChanged ignores events that arrive before
// the first RefreshData.
CLevelUpInfoLayer::CLevelUpInfoLayer()
    : skillSectionHeight(0), checkFunction(0), newSkill(false), giftIndex(-1), chosenGiftButton(0) {}

// Unsubscribes from the hero that was subscribed to, even if the lead hero has changed since.
// Without this the event would call into a destroyed notice. The weak pointer covers a hero that
// was destroyed first.
CLevelUpInfoLayer::~CLevelUpInfoLayer() {
    if (stl::shared_ptr<QMHeroUnit> hero = subscribedHero.lock())
        hero->singleValueEvent -=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &CLevelUpInfoLayer::onSingleValueChanged);
}

bool CLevelUpInfoLayer::initAfterCreate() {
    using namespace clevelupinfolayer_detail;
    if (!HasRequiredParts(this)) return false;
    CCNode* panel = Part(this, kPopupPanelTag);
    panelSize = panel->getContentSize();
    // The panel is placed by its corner but pops up from its middle.
    if (!panel->isIgnoreAnchorPointForPosition()) {
        const cocos2d::CCPoint& anchor = panel->getAnchorPoint();
        // Turns the anchored position into the lower-left corner. A 400 x 300 panel anchored at
        // its middle and placed at (480, 320) has its corner at (280, 170). With the anchor
        // ignored for positioning, the (0.5, 0.5) set below serves only as the pivot for scaling.
        const cocos2d::CCPoint corner(panel->getPositionX() - anchor.x * panelSize.width,
                                      panel->getPositionY() - anchor.y * panelSize.height);
        panel->ignoreAnchorPointForPosition(true);
        panel->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        panel->setPosition(corner);
    }
    // These are the untouched layout values. RefreshData subtracts from them and not from the
    // current ones, so they must be read before it first runs.
    innerSize = Part(this, kInnerBgTag)->getContentSize();
    titlePos = Part(this, kTitleTag)->getPosition();
    statsPos = Part(this, kStatsTag)->getPosition();
    if (CCNode* footer = Part(this, kFooterTag)) footerPos = footer->getPosition();
    skillSectionHeight = Part(this, kSkillSectionTag)->getContentSize().height;
    if (CTTFLabel* hint = PartAs<CTTFLabel>(this, kGiftHintTag)) giftHintPos = hint->getPosition();
    // The only place that subscribes: with no lead hero at this point, a later claim does not
    // switch the gift buttons.
    if (stl::shared_ptr<QMHeroUnit> hero = LeadHero()) {
        hero->singleValueEvent +=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &CLevelUpInfoLayer::onSingleValueChanged);
        subscribedHero = hero;
    }
    return true;
}

bool CLevelUpInfoLayer::RefreshData() {
    using namespace clevelupinfolayer_detail;
    stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!HasRequiredParts(this) || !hero) return false;
    const int level = hero->get_Level();

    // The skill this level unlocks (the list is in ascending unlock level).
    checkFunction = 0;
    newSkill = false;
    if (hero->heroAttribute) {
        for (const _GUID& guid : hero->heroAttribute->GetLearnSkills(0)) {
            const SkillAttribute* skill = FindSkill(guid);
            if (!skill) continue;
            // Relies on the ascending order. At level 6 with unlocks at 1, 3, 6 and 10, the first
            // two are passed over and the third is taken; at level 7 the loop stops at 10 and
            // newSkill stays false. If several skills unlock at the same level, the first one
            // found is shown.
            if (static_cast<long long>(skill->Level) > level) break;
            if (static_cast<long long>(skill->Level) != level) continue;
            newSkill = true;
            checkFunction = kCheckSkill;
            if (CCNode* icon = Part(this, kSkillIconTag))
                NodeUtil::createBgImage(icon, skill->IconPath.c_str(), cocos2d::CCRectZero, -2, -3, false,
                                        false);
            SetText(this, kSkillNameTag, skill->Name.c_str());
            break;
        }
    }

    // The next level gift.
    giftIndex = -1;
    chosenGiftButton = 0;
    // Null until the global tables are loaded; the notice then has no gift and giftIndex stays -1.
    const std::vector<LevelGiftAtt>* gifts = theAtt.isGlobalDatabaseLoaded() ? &theAtt.levelGifts : nullptr;
    const LevelGiftAtt* gift = nullptr;
    if (gifts) {
        for (size_t i = 0; i < gifts->size(); ++i) {
            // Takes the first gift at or above the hero's level, which is the nearest one as long
            // as the list ascends. With gifts at 5, 10 and 15, a hero at level 7 gets index 1 with
            // 3 levels missing, and at level 10 gets index 1 ready to claim. Past the last gift
            // there is none.
            if ((*gifts)[i].level >= level) {
                gift = &(*gifts)[i];
                giftIndex = static_cast<int>(i);
                break;
            }
        }
    }
    if (gift) {
        CMenuTTFLabel* claim = PartAs<CMenuTTFLabel>(this, kClaimGiftTag);
        CMenuTTFLabel* view = PartAs<CMenuTTFLabel>(this, kViewGiftTag);
        CTTFLabel* missing = PartAs<CTTFLabel>(this, kMissingLevelsTag);
        CTTFLabel* hint = PartAs<CTTFLabel>(this, kGiftHintTag);
        if (!claim || !view || !missing || !hint) {
            // Clears the index already set above, so that the event handler does not act on a gift
            // that was never laid out.
            giftIndex = -1;
            return false;
        }
        if (gift->level == level) {
            claim->setVisible(true);
            view->setVisible(false);
            missing->setVisible(false);
            hint->setVisible(true);
            // An earlier run may have moved the hint to the right of the missing-levels text, so
            // it goes back to its layout position.
            hint->setPosition(giftHintPos);
            chosenGiftButton = kClaimGiftTag;
        } else {
            kdx_singlebyte::XString text;
            text.Format(__language_translate_format_utf8("再升%d级"), gift->level - level);
            missing->setString(text.c_str());
            // The layout fixes a label's box; this one is as wide as its text
            // so that the hint can follow it.
            int textWidth = 0;
            int textHeight = 0;
            // If measuring fails, the label keeps its present box and the hint is placed by that
            // width. On success only the width changes; the height stays as it was.
            if (cocos2d::CCImage::getTextDrawSize(textWidth, textHeight, text.c_str(), 0,
                                                  missing->getFontName(),
                                                  _kdxTruncToInt32(missing->getFontSize()))) {
                const cocos2d::CCSize box(static_cast<float>(textWidth), missing->getContentSize().height);
                missing->setDimensions(box);
                missing->setContentSize(box);
            }
            claim->setVisible(false);
            view->setVisible(true);
            missing->setVisible(true);
            hint->setVisible(true);
            // The hint follows the text.
            hint->setPosition(
                cocos2d::CCPoint(missing->getContentSize().width + giftHintPos.x, giftHintPos.y));
            // With a text 120 wide and a hint recorded at x 10, the hint lands at x 130.
            chosenGiftButton = kViewGiftTag;
        }

        if (CommonGrid* grid = PartAs<CommonGrid>(this, kGiftGridTag)) {
            // Emptied before the item lookups, so a gift whose item is unknown or has no drop
            // effector shows an empty grid and not the previous gift's items.
            grid->clear();
            const ItemAttribute* giftItem = FindItem(gift->itemGuid);
            const Item_Drop_Effector* drop =
                giftItem ? dynamic_cast<const Item_Drop_Effector*>(giftItem->m_pEffector.get()) : nullptr;
            if (drop) {
                unsigned int index = 0;
                for (const ItemCountDroprate& entry : drop->Items) {
                    const ItemAttribute* record = FindItem(entry.GuidItem);
                    // An unknown item or a cell that can't be built is skipped without using up an
                    // index, so the grid has no gaps.
                    if (!record) continue;
                    ItemIconCtlWithCount* cell =
                        UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ItemIconCtlWithCount>(
                            kGiftIconTemplate, nullptr);
                    if (!cell) continue;
                    // Counts come from the data files: the product is held to the int range.
                    long long count = entry.ItemCount;
                    const Item_AddValue_Effector* add =
                        dynamic_cast<const Item_AddValue_Effector*>(record->m_pEffector.get());
                    // An item that adds a value is shown as that value and not as the item: 3
                    // items adding 1000 each appear as one value icon with the count 3000.
                    if (add) count *= _kdxClampToInt32(add->Value.x);
                    if (ItemIconCtl* icon = cell->GetItemIconCtl()) {
                        if (add)
                            icon->setValueItem(
                                AwardItemsUnit::transItemAddClassifyToIconClassify(add->Classify), 0);
                        else
                            icon->setItemAtt(record, 0);
                        icon->setDescLayerParent(this);
                    }
                    cell->SetCount(_kdxClampToInt32(count));
                    grid->addUnit(cell, index++, 0, false);
                }
            }
            grid->placeUnits(true);
            // Centres the grid in its holder: a grid 240 wide in a holder 400 wide gets x 80.
            if (CCNode* holder = grid->getParent())
                grid->setPositionX(holder->getContentSize().width * 0.5f -
                                   grid->getContentSize().width * 0.5f);
        }
    }

    // The panel loses the skill section when there is no new skill.
    CCNode* panel = Part(this, kPopupPanelTag);
    CCNode* inner = Part(this, kInnerBgTag);
    CCNode* title = Part(this, kTitleTag);
    CCNode* stats = Part(this, kStatsTag);
    CCNode* footer = Part(this, kFooterTag);
    // The height taken out of the panel, 0 when the section stays. With a section of 100, a panel
    // of 600 shrinks to 500, and the title, stats and footer move down by 100 to keep their
    // distance from the lowered top edge.
    const float drop = newSkill ? 0.0f : skillSectionHeight;
    Resize(panel, cocos2d::CCSize(panelSize.width, panelSize.height - drop));
    Resize(inner, cocos2d::CCSize(innerSize.width, innerSize.height - drop));
    title->setPosition(cocos2d::CCPoint(titlePos.x, titlePos.y - drop));
    stats->setPosition(cocos2d::CCPoint(statsPos.x, statsPos.y - drop));
    if (footer) footer->setPosition(cocos2d::CCPoint(footerPos.x, footerPos.y - drop));
    // Only hiding is done here. Showing the section is left to startAction, which reveals it when
    // newSkill is set.
    if (!newSkill) SetVisible(this, kSkillSectionTag, false);
    const cocos2d::CCSize& box = getContentSize();
    const cocos2d::CCSize& panelBox = panel->getContentSize();
    // The position is the panel's corner, as set up in initAfterCreate, so half the panel is
    // subtracted: a 400 x 500 panel in a 960 x 640 layer goes to (280, 70).
    panel->setPosition(cocos2d::CCPoint(box.width * 0.5f - panelBox.width * 0.5f,
                                        box.height * 0.5f - panelBox.height * 0.5f));

    // The level values of the profession, before and after.
    const AttFromLevelMap& byProfession = theAtt.attFromLevelByProfession;
    AttFromLevelMap::const_iterator rows = theAtt.isGlobalDatabaseLoaded()
                                               ? byProfession.find(static_cast<uint32_t>(hero->profession))
                                               : byProfession.end();
    // An unloaded table and an unknown profession both end up as end(), and rows must not be
    // dereferenced then; the return below guards the later lookup as well.
    const AttFromLevel* now = rows == byProfession.end() ? nullptr : FindLevelRow(rows->second, level);
    // By now the skill, gift and panel size have been updated; false means that the level and
    // value labels still hold their former text.
    if (!now) return false;
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("%u级"), static_cast<unsigned int>(level));
    SetText(this, kNewLevelTag, text.c_str());
    const int after[3] = {now->value1, now->value2, now->value3};
    for (int i = 0; i < 3; ++i) {
        text.Format("%d", after[i]);
        SetText(this, kAfterValueTags[i], text.c_str());
    }
    // The first level has no row before it.
    const AttFromLevel* before = FindLevelRow(rows->second, static_cast<long>(level) - 1);
    for (int i = 0; i < 3; ++i) {
        if (before) {
            const int values[3] = {before->value1, before->value2, before->value3};
            text.Format("%d", values[i]);
        } else {
            text = "";
        }
        SetText(this, kBeforeValueTags[i], text.c_str());
    }
    return true;
}

// Delays are counted from the moment of showing. The title settles first, then the sections come
// in from 0.3 s, the buttons and footer at 0.8 s, and the level number, flash, star and glow
// together at 1.0 s.
void CLevelUpInfoLayer::startAction() {
    using namespace clevelupinfolayer_detail;
    if (CCNode* title = Part(this, kTitleTag)) {
        using namespace clevelupinfolayer_detail;
        title->stopAllActions();
        title->setScaleX(1.1f);
        title->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(0.2f),
                                                     cocos2d::CCShow::create(),
                                                     cocos2d::CCScaleTo::create(0.1f, 1.0f), nullptr));
    }
    Reveal(Part(this, kStatsTag), 0.3f, 0.1f);
    Reveal(Part(this, kBannerTag), 0.4f, 0.2f);
    if (CCNode* level = Part(this, kNewLevelTag)) {
        level->stopAllActions();
        level->setVisible(false);
        // Starts at five times its size while hidden, then shrinks to normal within 0.1 s of
        // appearing, so the number seems to drop into place.
        level->setScale(5.0f);
        level->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(1.0f),
                                                     cocos2d::CCShow::create(),
                                                     cocos2d::CCScaleTo::create(0.1f, 1.0f), nullptr));
    }
    if (CommonSprite* flash = PartAs<CommonSprite>(this, kFlashTag)) {
        flash->stopAllActions();
        flash->setVisible(false);
        // Without a manual animation to copy, the flash just stays hidden. With one, CCHide at the
        // end keeps its last frame from remaining on screen.
        if (cocos2d::CCFiniteTimeAction* play = flash->copyManualAnimationOnce())
            flash->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(1.0f),
                                                         cocos2d::CCShow::create(), play,
                                                         cocos2d::CCHide::create(), nullptr));
    }
    Reveal(Part(this, kStarTag), 1.0f, 0.0f);
    if (newSkill) Reveal(Part(this, kSkillSectionTag), 0.35f, 0.1f);
    Reveal(Part(this, kGiftSectionTag), 0.4f, 0.1f);
    Reveal(Part(this, kGiftGridTag), 0.5f, 0.15f);
    Reveal(Part(this, kFooterTag), 0.8f, 0.15f);
    // Only the gift button RefreshData chose comes in; the other stays hidden.
    if (chosenGiftButton == kClaimGiftTag) {
        Reveal(Part(this, kClaimGiftTag), 0.8f, 0.15f);
    } else if (CCNode* claim = Part(this, kClaimGiftTag)) {
        claim->stopAllActions();
        claim->setVisible(false);
    }
    Reveal(Part(this, kGlowTag), 1.0f, 0.0f);

    // The guide steps belong to the new skill, so reaching level 6 or 14 without one starts none.
    // Without a hero the level is 0, which matches neither.
    if (!newSkill) return;
    stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const int level = hero ? hero->get_Level() : 0;
    if (level == 14)
        CLeadInfoLayer::ShowLead(kSkillGuideStepLevel14, this, nullptr);
    else if (level == 6)
        CLeadInfoLayer::ShowLead(kSkillGuideStepLevel6, this, nullptr);
}

void CLevelUpInfoLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // Has to come before startAction, which may open a guide of its own that would otherwise be
    // hidden at once. btnCloseCallback brings the hidden overlay back through Show.
    CLeadInfoLayer::Hide(nullptr);
    startAction();
}

void CLevelUpInfoLayer::callbackVisibleFalse() {
    CommonFullScreenFuncLayer::callbackVisibleFalse();
}

cocos2d::SEL_MenuHandler CLevelUpInfoLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it already handles can't be taken over here.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnCheckFunc") == 0) return menu_selector(CLevelUpInfoLayer::btnCheckFuncCallBack);
    if (std::strcmp(name, "btnCheckGift") == 0) return menu_selector(CLevelUpInfoLayer::btnCheckGiftCallBack);
    if (std::strcmp(name, "btnSure") == 0) return menu_selector(CLevelUpInfoLayer::btnSureCallBack);
    return nullptr;
}

void CLevelUpInfoLayer::onSingleValueChanged(SingleValueClassify kind, int value, int) {
    using namespace clevelupinfolayer_detail;
    // The gift's index in the table is also its bit in the claimed set. The range test comes
    // before the shift, because shifting a 32-bit value by a negative amount or by 32 or more is
    // undefined.
    if (kind != SVC_LevelAward || giftIndex < 0 || giftIndex >= kGiftBits) return;
    // For giftIndex 3 the mask is 8: a value of 12 has that bit and switches the buttons, while a
    // value of 4 means another gift was claimed and changes nothing.
    if ((static_cast<uint32_t>(value) & (1u << giftIndex)) == 0) return;
    // The shown gift was just claimed.
    SetVisible(this, kClaimGiftTag, false);
    SetVisible(this, kViewGiftTag, true);
}

void CLevelUpInfoLayer::btnCloseCallback(cocos2d::CCObject* sender) {
    // Closing may destroy the notice: nothing of it is used afterwards.
    CommonFullScreenFuncLayer::btnCloseCallback(sender);
    // True means a guide overlay was brought back, so no search for another step is started on top
    // of it.
    if (CLeadInfoLayer::Show(nullptr)) return;
    // Nothing to bring back: the main game layer looks for the next guide
    // step (mode -2: this notice may still be visible while it closes).
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->openLeadLayerForMainMissionTrack(layer, 0, -2);
}

void CLevelUpInfoLayer::btnSureCallBack(cocos2d::CCObject*) {
    btnCloseCallback(nullptr);
}

void CLevelUpInfoLayer::btnCheckGiftCallBack(cocos2d::CCObject*) {
    // Closing comes first, so the gift dialog opens after the notice and its guide handling are
    // done. Only the application object is used from here on.
    btnCloseCallback(nullptr);
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->openLevelUpgradeGiftDialog(layer);
}

void CLevelUpInfoLayer::btnCheckFuncCallBack(cocos2d::CCObject*) {
    // Read before closing, which may destroy the notice.
    const bool openSkills = checkFunction == kCheckSkill;
    btnCloseCallback(nullptr);
    if (!openSkills) return;
    // The skill screen on its first page.
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->openSkillDialog(layer, 0, -1);
}

}  // namespace Tessarine
