#pragma once
// The guild academy: the guild's skills as a row of icons, each locked or
// open by the guild's level, and the chosen skill's details (this level and
// the next, the guild level the next step needs, the experience put in).
// Its contribution button opens the material donation dialog. A child of the
// activity tab; the guild-skill packet refreshes one icon through it.

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CTTFLabel;
class CommonPageScroll;
class GuildContributionLayer;
class QMGuild;
class QMHeroUnit;
class SkillAttribute;
class SkillIconCtl;

class CGuildLearningLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/society/ui_config_guild_learning.xml"
    static const char* const kIconTemplate;  // "common_skill_unit"
    static constexpr int kScrollTag = 16002;
    static constexpr int kNameTag = 1001;
    static constexpr int kDescTag = 1002;
    static constexpr int kNextNameTag = 1003;
    static constexpr int kNextDescTag = 1004;
    static constexpr int kRequirementHeadTag = 1005;
    static constexpr int kGuildLevelTag = 1007;
    static constexpr int kExpTag = 1009;
    static constexpr int kLevelTag = 1017;
    static constexpr int kNextLevelTag = 1019;

    CGuildLearningLayer();
    ~CGuildLearningLayer() override;
    static CGuildLearningLayer* create();

    // Takes the lead hero and its guild, finds the labels and builds the
    // icons; false (nothing logged) without the hero, its skill or guild
    // subject, the guild, or a required label.
    bool initAfterCreate() override;
    // Showing rebuilds the icons, their locks and the chosen details.
    void setVisible(bool visible) override;
    // "btnContribution" after the base's buttons.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void InitUi();
    void UpdateLock();
    void UpdateChoose(unsigned int index);
    void OnSkillIconClicked(SkillIconCtl* icon, unsigned int kind);
    void UpdateUI(const SkillAttribute* record);
    // After the server changed guild skill `index`.
    void UpdateSkillInfo(unsigned int index);
    // After a change of the guild: 1007 shows again the guild level the
    // chosen skill's next step needs.
    void UpdateGuildInfo();
    unsigned int getChosenIndex() const { return m_nChosen; }

    void btnContributionCallback(cocos2d::CCObject* sender);

    CommonPageScroll* getScroll() const { return m_pScroll; }
    GuildContributionLayer* getContributionLayer() const { return m_pContributionLayer; }
    SkillIconCtl* getIcon(unsigned int index) const;

protected:
    CTTFLabel* label(int tag) const;
    // 1007: the guild level the chosen skill's next step needs.
    void ShowNeededGuildLevel(const SkillAttribute* record);

    CommonPageScroll* m_pScroll;
    stl::shared_ptr<QMHeroUnit> m_spHero;
    stl::shared_ptr<QMGuild> m_spGuild;
    unsigned int m_nChosen;
    GuildContributionLayer* m_pContributionLayer;
};

}  // namespace Tessarine
