/*
 * Decides what an achievement row shows and draws it. The free functions hold the rules and touch
 * no nodes: they pick the stage, its currency and the positions of the reward line. Refresh takes
 * a chosen stage, finds the row's parts by tag, fills them, and then has the reward line placed
 * from the widths of the texts just set. The claim button sends the stored type and stage through
 * the lead hero. Refresh sets neither of these, so the row's owner must keep them in step with the
 * stage it passes.
 */
#include "ui/screens/activity/AchievementPreviewUnit.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "subject/QMAchievementSubject.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader_CustomController.h"
#include "unit/QMHeroUnit.h"

namespace achievementpreviewunit_detail {

const int kGiftBits = 64;
// Icon-path list entries of the four currencies, in the order they are tried.
const unsigned int kGoldIcon = 1;
const unsigned int kCoinIcon = 0;
const unsigned int kDrugIcon = 16;
const unsigned int kPotentialIcon = 22;
const float kCurrencyIconSize = 40.0f;
const float kCurrencyIconScale = 0.4f;
const float kItemScale = 0.5f;
const float kCountFontSize = 35.0f;

// The width of a label's text as drawn, whatever box the layout gave it.
float TextWidth(cocos2d::CCLabelTTF* label) {
    // A second label with the same text and font is made just to be measured, since the real one
    // reports its layout box. Null or empty text counts as width 0.
    if (!label || !label->getString() || !label->getString()[0]) return 0.0f;
    cocos2d::CCLabelTTF* probe =
        cocos2d::CCLabelTTF::create(label->getString(), label->getFontName(), label->getFontSize());
    return probe ? probe->getContentSize().width : 0.0f;
}

}  // namespace achievementpreviewunit_detail

namespace Tessarine {

bool AchievementStageClaimed(uint64_t giftFlags, int index) {
    // The bounds come first because shifting a 64-bit value by a negative count or by 64 and more
    // is undefined. For example, flags 5 (binary 101) mean stages 0 and 2 are taken and stage 1 is
    // not.
    if (index < 0 || index >= achievementpreviewunit_detail::kGiftBits) return false;
    return ((giftFlags >> index) & 1u) != 0;
}

// Walks the stages in order and stops at the first that is unreached or has a gift to take. Take
// steps of 10, 50 and 100 with progress 30: with flags 0, stage 0 is returned at 100 and
// claimable; with flags 1, stage 0 is passed over and stage 1 is returned at 30 * 100 / 50 = 60.
AchievementRowState AchievementRowFor(const AchievementAttribute& record, const AchievementProgress* progress,
                                      bool keepLast) {
    AchievementRowState row;
    // Without progress the row shows stage 0 at 0 percent, not claimable.
    if (!progress) {
        row.shown = true;
        return row;
    }
    const int count = static_cast<int>(record.Steps.size());
    for (int i = 0; i < count; ++i) {
        const Achievement_SubAttribute* stage = record.Steps[static_cast<size_t>(i)].get();
        if (!stage) continue;
        if (stage->Num > progress->nParameter) {
            row.shown = true;
            row.stage = i;
            // Floating point: a large progress times 100 must not overflow.
            const double share = stage->Num > 0 ? static_cast<double>(progress->nParameter) * 100.0 / stage->Num : 0.0;
            // Truncation keeps an unreached stage below 100: 299 of 300 gives 99. A negative
            // share, from negative progress, is raised to 0.
            row.percent = share <= 0.0 ? 0 : share >= 100.0 ? 100 : static_cast<int>(share);
            return row;
        }
        if (AchievementStageClaimed(progress->giftFlags, i)) {
            // Only the very last index can keep the row. If that entry is null it was skipped
            // above, and the row stays hidden.
            if (keepLast && i == count - 1) {
                row.shown = true;
                row.stage = i;
                row.percent = 100;
            }
            continue;
        }
        row.shown = true;
        row.stage = i;
        row.percent = 100;
        row.claimable = i < achievementpreviewunit_detail::kGiftBits;
        return row;
    }
    return row;
}

AchievementCurrency AchievementCurrencyOf(const Achievement_SubAttribute& stage) {
    using namespace achievementpreviewunit_detail;
    AchievementCurrency currency;
    const struct {
        int amount;
        unsigned int icon;
    } candidates[] = {{stage.Gold, kGoldIcon}, {stage.Coin, kCoinIcon}, {stage.Drug, kDrugIcon},
                      {stage.Potential, kPotentialIcon}};
    // The first positive amount wins and the rest are ignored: Gold 0, Coin 50 and Drug 5 give 50
    // with the Coin icon.
    for (const auto& c : candidates) {
        if (c.amount <= 0) continue;
        currency.shown = true;
        currency.amount = c.amount;
        currency.iconIndex = c.icon;
        break;
    }
    return currency;
}

// Adds up the parts with fixed gaps and halves what the row leaves over. Caption 100, currency 60,
// an item and a row of 600 give w = 80 and v = 120, a total of 331 and t = 50 + 269 / 2 = 184.5.
// The amount then sits at 329.5 and the item at 405.5. If the parts are wider than the row, the
// remainder is negative and the group moves left.
AchievementRewardLine AchievementRewardLineFor(float captionWidth, float currencyWidth, bool hasCurrency,
                                               bool hasItem, float rowWidth) {
    AchievementRewardLine line;
    const float a = captionWidth;
    // Without a currency the caption's width stands in for the amount's, so the item keeps a gap
    // after the caption.
    const float b = hasCurrency ? currencyWidth : a;
    const float w = b + 20.0f;
    const float v = hasItem ? 120.0f : 0.0f;
    line.t = a / 2.0f + (rowWidth - (a + w + v + 31.0f)) / 2.0f;
    line.captionX = line.t;
    line.currencyX = line.t + a / 2.0f + w / 2.0f + 55.0f;
    line.itemX = line.t + a / 2.0f + w + 91.0f;
    return line;
}

AchievementUnit::AchievementUnit() {}

AchievementUnit::~AchievementUnit() {}

// The part pointers stay null until the first Refresh. They hold no reference, as the parts belong
// to the node tree.
AchievementPreviewUnit::AchievementPreviewUnit()
    : rowIndex(-1),
      achievementType(0),
      stageIndex(0),
      claimable(false),
      m_pName(nullptr),
      m_pSubTitle(nullptr),
      m_pCaption(nullptr),
      m_pPercent(nullptr),
      m_pProgress(nullptr),
      m_pAward(nullptr),
      m_pItemGrid(nullptr),
      m_pCurrency(nullptr) {}

AchievementPreviewUnit::~AchievementPreviewUnit() {}

// The row comes back autoreleased, so a caller that keeps it must add it to a parent or retain it.
AchievementPreviewUnit* AchievementPreviewUnit::create() {
    AchievementPreviewUnit* unit = new AchievementPreviewUnit();
    if (unit->init()) {
        unit->autorelease();
        return unit;
    }
    cocos2d::CCReleaseFailedInit(unit);
    return nullptr;
}

void AchievementPreviewUnit::registerLoader() {
    // The element table is the layout manager's; the row joins it once.
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    if (!mgr->getXmlLoader(kLoaderType)) mgr->registXmlLoader(kLoaderType, CTypeXmlLoader<AchievementPreviewUnit>::create());
}

// Maps a handler name to a method; any name other than btnAward, or null, gives no handler.
cocos2d::SEL_MenuHandler AchievementPreviewUnit::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnAward") == 0) return menu_selector(AchievementPreviewUnit::btnAward);
    return nullptr;
}

// Parts already found are kept and only missing ones are searched again. A node with the right tag
// but another class fails the cast and counts as missing.
bool AchievementPreviewUnit::findParts() {
    if (!m_pName) m_pName = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kNameTag));
    if (!m_pSubTitle) m_pSubTitle = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kSubTitleTag));
    if (!m_pCaption) m_pCaption = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kCaptionTag));
    if (!m_pPercent) m_pPercent = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kPercentTag));
    if (!m_pProgress) m_pProgress = dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(this, kProgressTag));
    if (!m_pAward) m_pAward = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kAwardTag));
    if (!m_pItemGrid) m_pItemGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kItemGridTag));
    if (!m_pCurrency) m_pCurrency = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kCurrencyTag));
    return m_pName && m_pSubTitle && m_pCaption && m_pPercent && m_pProgress && m_pAward && m_pItemGrid &&
           m_pCurrency;
}

bool AchievementPreviewUnit::Refresh(const Achievement_SubAttribute& stage, int percent, bool canClaim,
                                     const kdx_singlebyte::XString& subTitle) {
    // Checked before anything is written, so a failed call leaves no half-filled row.
    if (!findParts()) return false;
    claimable = canClaim;
    m_pName->setString(stage.Name.c_str());
    m_pAward->setEnabled(canClaim);
    m_pProgress->setPercentage(static_cast<float>(percent));
    kdx_singlebyte::XString percentText;
    // The percent sign goes in as an argument, so the translated format needs no escaped one; 60
    // becomes "60%".
    percentText.Format(__language_translate_format_utf8("%d%s"), percent, "%");
    m_pPercent->setString(percentText.c_str());
    // A subtitle takes the place of the progress bar, green when the gift can be claimed and grey
    // otherwise. Both branches set both visibilities because a row can be refreshed again with the
    // other kind.
    if (!subTitle.IsEmpty()) {
        m_pSubTitle->setString(subTitle.c_str());
        m_pSubTitle->setColor(canClaim ? cocos2d::ccc3(0, 255, 0) : cocos2d::ccc3(128, 128, 128));
        m_pSubTitle->setVisible(true);
        m_pProgress->setVisible(false);
    } else {
        m_pSubTitle->setVisible(false);
        m_pProgress->setVisible(true);
    }
    const AchievementCurrency currency = AchievementCurrencyOf(stage);
    // The amount must be set before centreRewardLine, which measures its text.
    showCurrency(currency);
    const bool hasItem = showItem(stage);
    centreRewardLine(currency.shown, hasItem);
    return true;
}

void AchievementPreviewUnit::showCurrency(const AchievementCurrency& currency) {
    using namespace achievementpreviewunit_detail;
    if (!currency.shown) {
        // The icon is a child of this label, so it disappears with it.
        m_pCurrency->setVisible(false);
        return;
    }
    kdx_singlebyte::XString amount;
    amount.Format(__language_translate_format_utf8("%d"), currency.amount);
    m_pCurrency->setString(amount.c_str());
    m_pCurrency->setVisible(true);
    cocos2d::CCSprite* icon = dynamic_cast<cocos2d::CCSprite*>(m_pCurrency->getChildByTag(kCurrencyIconTag));
    if (!icon) return;
    const kdx_singlebyte::XString path = UIXMLMgr::sharedUIXMLMgr()->get_IconPath(currency.iconIndex);
    // With no path the sprite keeps the image it had.
    if (!path.IsEmpty()) icon->initWithFile(path.c_str());
    const cocos2d::CCSize size = icon->getContentSize();
    // Only an image of exactly 40 by 40 is drawn at full size; others are scaled by 0.4, so 100 by
    // 100 also ends up as 40.
    icon->setScale(size.width == kCurrencyIconSize && size.height == kCurrencyIconSize ? 1.0f : kCurrencyIconScale);
    // Just left of the amount's text, which is centred in its box.
    const float textWidth = TextWidth(m_pCurrency);
    const cocos2d::CCSize box = m_pCurrency->getContentSize();
    icon->setAnchorPoint(cocos2d::CCPoint(1.0f, 0.5f));
    // With the anchor on its right edge, the icon ends 4 units before the text: a box of 200 and a
    // text of 60 put that edge at 66.
    icon->setPosition(cocos2d::CCPoint((box.width - textWidth) / 2.0f - 4.0f, box.height / 2.0f));
}

bool AchievementPreviewUnit::showItem(const Achievement_SubAttribute& stage) {
    using namespace achievementpreviewunit_detail;
    // Emptied first, so a refreshed row does not gather icons and an unknown item leaves none
    // behind.
    m_pItemGrid->clear();
    const ItemAttribute* item = AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(stage.good1);
    if (!item) {
        m_pItemGrid->setVisible(false);
        return false;
    }
    ItemIconCtl* icon = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ItemIconCtl>(kItemTemplate, nullptr);
    if (!icon) {
        m_pItemGrid->setVisible(false);
        return false;
    }
    // A single item is passed as count 0, while 5 stays 5.
    const unsigned int count = stage.good1Num >= 2 ? static_cast<unsigned int>(stage.good1Num) : 0;
    icon->setItemAtt(item, count);
    icon->setEnable(false);
    if (CTTFLabel* countLabel = dynamic_cast<CTTFLabel*>(icon->getChildByTag(ItemIconCtl::kCountTag))) {
        countLabel->setFontSize(kCountFontSize);
        countLabel->setColor(cocos2d::ccc3(255, 255, 0));
    }
    icon->setScale(kItemScale);
    icon->setVisible(true);
    m_pItemGrid->addUnit(icon, 0, 0, false);
    m_pItemGrid->placeUnits(false);
    m_pItemGrid->setVisible(true);
    return true;
}

// Places only the parts on show: without a currency the caption keeps its x, and without an item
// the grid keeps its own.
void AchievementPreviewUnit::centreRewardLine(bool hasCurrency, bool hasItem) {
    using namespace achievementpreviewunit_detail;
    const AchievementRewardLine line = AchievementRewardLineFor(
        TextWidth(m_pCaption), hasCurrency ? TextWidth(m_pCurrency) : 0.0f, hasCurrency, hasItem,
        getContentSize().width);
    if (hasCurrency) {
        m_pCaption->setPositionX(line.captionX);
        m_pCurrency->setPositionX(line.currencyX);
    }
    if (hasItem) m_pItemGrid->setPositionX(line.itemX);
}

// The request needs a lead hero and is dropped without one. The row itself is not changed here.
void AchievementPreviewUnit::btnAward(cocos2d::CCObject*) {
    if (!claimable) return;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero) return;
    hero->AwardAchievementGift(static_cast<unsigned>(achievementType), stageIndex);
}

}  // namespace Tessarine
