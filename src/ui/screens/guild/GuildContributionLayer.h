#pragma once
// The material donation of the academy: three offerings (rows 3 to 5 of the
// guild offering list) that add materials to the academy's chosen skill and
// contribution to the member. A child of the learning dialog, whose chosen
// skill it reads at each tap.

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class QMHeroUnit;

class GuildContributionLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild_contribution.xml"
    static constexpr int kOfferingCount = 3;
    // Offering k is row kFirstRow + k of the offering list and node k + 2.
    static constexpr int kFirstRow = 3;
    static constexpr int kFirstOfferingTag = 2;
    static constexpr int kOfferingLabelTag = 2;
    static constexpr int kOfferingPriceTag = 5;

    GuildContributionLayer();
    ~GuildContributionLayer() override;
    static GuildContributionLayer* create();

    // Takes the lead hero and writes the offerings it finds; always true.
    bool initAfterCreate() override;
    // "btnContribution0..2" after the base's buttons.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void btnContribution0(cocos2d::CCObject* sender);
    void btnContribution1(cocos2d::CCObject* sender);
    void btnContribution2(cocos2d::CCObject* sender);

    // The academy's chosen skill at the last donation.
    unsigned int getSkillIndex() const { return m_nSkillIndex; }

protected:
    void donate(int offering);

    stl::shared_ptr<QMHeroUnit> m_spHero;
    unsigned int m_nSkillIndex;
};

}  // namespace Tessarine
