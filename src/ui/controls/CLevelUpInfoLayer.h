#pragma once
// The notice shown when the hero reaches a new level: the new level with an
// entrance animation, the profession's three level values before and after,
// the skill the level unlocks and the next level gift (levels still missing,
// or claim it now, with its items). Built from its layout file by the main
// game layer, filled by RefreshData() and animated each time it is shown.

#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class CLevelUpInfoLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;        // "ui/config/activity/ui_config_levelup_info.xml"
    static const char* const kGiftIconTemplate;  // "lev_info_icon_ctl"

    static constexpr int kInnerBgTag = 70998;
    static constexpr int kTitleTag = 33001;
    static constexpr int kStatsTag = 34009;
    static constexpr int kFooterTag = 34005;
    static constexpr int kBannerTag = 34003;
    static constexpr int kNewLevelTag = 34002;
    static constexpr int kBeforeValueTags[3] = {34010, 34012, 34014};
    static constexpr int kAfterValueTags[3] = {34011, 34013, 34015};
    static constexpr int kSkillSectionTag = 34019;
    static constexpr int kSkillIconTag = 34020;
    static constexpr int kSkillNameTag = 34021;
    static constexpr int kGiftSectionTag = 34029;
    static constexpr int kGiftGridTag = 34031;
    static constexpr int kClaimGiftTag = 34032;
    static constexpr int kViewGiftTag = 34033;
    static constexpr int kMissingLevelsTag = 34034;
    static constexpr int kGiftHintTag = 34035;
    static constexpr int kStarTag = 34006;
    static constexpr int kFlashTag = 34007;
    static constexpr int kGlowTag = 107;
    // The skill screen, as "btnCheckFunc" opens it.
    static constexpr int kCheckSkill = 12;
    // Guide steps started when a new skill comes at these levels.
    static constexpr unsigned int kSkillGuideStepLevel6 = 350;
    static constexpr unsigned int kSkillGuideStepLevel14 = 360;

    CLevelUpInfoLayer();
    ~CLevelUpInfoLayer() override;

    bool initAfterCreate() override;
    // Fills the notice for the hero's current level.
    bool RefreshData();
    // The entrance animation.
    void startAction();

    void setVisible(bool visible) override;
    void callbackVisibleFalse() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void onSingleValueChanged(SingleValueClassify kind, int value, int old);

    void btnCloseCallback(cocos2d::CCObject* sender) override;
    void btnSureCallBack(cocos2d::CCObject* sender);
    void btnCheckGiftCallBack(cocos2d::CCObject* sender);
    void btnCheckFuncCallBack(cocos2d::CCObject* sender);

    cocos2d::CCSize panelSize;
    cocos2d::CCSize innerSize;
    cocos2d::CCPoint titlePos;
    cocos2d::CCPoint statsPos;
    cocos2d::CCPoint footerPos;
    cocos2d::CCPoint giftHintPos;
    float skillSectionHeight;
    int checkFunction;
    bool newSkill;
    int giftIndex;
    // The gift button RefreshData chose (34032 or 34033), 0 for none: the
    // entrance reveals only that one.
    int chosenGiftButton;

private:
    // The hero whose event this notice listens to.
    stl::weak_ptr<QMHeroUnit> subscribedHero;
};

}  // namespace Tessarine
