#pragma once
// A row of the achievements screen: one stage of one achievement with its
// progress, the claim button and the rewards (one currency and one item),
// plus the rules that decide which stage a row shows and how its reward
// line is centred.

#include <cstdint>

#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "tables/FamousAttribute.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CMenuTTFLabel;
class CProgressTimer;
class CTTFLabel;
class CommonGrid;
struct AchievementProgress;

// Whether the gift of stage `index` was taken: only the 64 stages the mask
// can hold ever count as taken.
bool AchievementStageClaimed(uint64_t giftFlags, int index);

// What a row of one achievement shows.
struct AchievementRowState {
    bool shown = false;  // false: every stage reached and taken, no row
    int stage = 0;
    int percent = 0;  // 0..100
    bool claimable = false;
};

// The stage a row shows for a record and its progress (null: none yet): the
// first reached stage whose gift is still to take (100 %, claimable), else
// the first stage not reached (its share, truncated). With every stage
// reached and taken there is no row, unless keepLast: then the last stage
// stays at 100 %, not claimable. A reached stage the mask cannot hold (index
// 64 on) is shown at 100 % but never claimable.
AchievementRowState AchievementRowFor(const AchievementAttribute& record, const AchievementProgress* progress,
                                      bool keepLast);

// The currency of a stage's rewards: the first positive of Gold, Coin, Drug
// and Potential with its icon index of the icon-path list.
struct AchievementCurrency {
    bool shown = false;
    int amount = 0;
    unsigned int iconIndex = 0;
};
AchievementCurrency AchievementCurrencyOf(const Achievement_SubAttribute& stage);

// The x of each part of the reward line (centres of the caption and the
// amount, the item cell's left edge), the group centred in the row width.
struct AchievementRewardLine {
    float t = 0;
    float captionX = 0;
    float currencyX = 0;
    float itemX = 0;
};
// captionWidth and currencyWidth are the widths of the texts (currencyWidth
// is ignored without a currency).
AchievementRewardLine AchievementRewardLineFor(float captionWidth, float currencyWidth, bool hasCurrency,
                                               bool hasItem, float rowWidth);

class AchievementUnit : public CommonNode {
public:
    AchievementUnit();
    ~AchievementUnit() override;
};

class AchievementPreviewUnit : public AchievementUnit, public CallbackNodeProtocol {
public:
    static constexpr const char* kTemplate = "achievement_unit_ctl";
    static constexpr const char* kLoaderType = "achievement_preview_unit";
    static constexpr int kNameTag = 404;
    static constexpr int kSubTitleTag = 407;
    static constexpr int kCaptionTag = 405;
    static constexpr int kPercentTag = 403;
    static constexpr int kProgressTag = 499;
    static constexpr int kAwardTag = 401;
    static constexpr int kItemGridTag = 300;
    static constexpr int kCurrencyTag = 406;
    static constexpr int kCurrencyIconTag = 1;
    static constexpr const char* kItemTemplate = "common_item_icon";

    AchievementPreviewUnit();
    ~AchievementPreviewUnit() override;
    static AchievementPreviewUnit* create();
    // The row's element joins the layout manager (once).
    static void registerLoader();

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // False, leaving the row as it was, when one of its parts is missing.
    bool Refresh(const Achievement_SubAttribute& stage, int percent, bool claimable,
                 const kdx_singlebyte::XString& subTitle);
    // Asks for the gift of the row's stage; nothing unless claimable.
    void btnAward(cocos2d::CCObject* sender);

    int rowIndex;
    int achievementType;
    int stageIndex;
    bool claimable;

protected:
    bool findParts();
    void showCurrency(const AchievementCurrency& currency);
    bool showItem(const Achievement_SubAttribute& stage);
    void centreRewardLine(bool hasCurrency, bool hasItem);

    CTTFLabel* m_pName;
    CTTFLabel* m_pSubTitle;
    CTTFLabel* m_pCaption;
    CTTFLabel* m_pPercent;
    CProgressTimer* m_pProgress;
    CMenuTTFLabel* m_pAward;
    CommonGrid* m_pItemGrid;
    CTTFLabel* m_pCurrency;
};

}  // namespace Tessarine
