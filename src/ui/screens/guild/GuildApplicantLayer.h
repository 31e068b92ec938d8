#pragma once
// The applicant tab of the guild screen: the players who asked to join the
// hero's guild (filled for the master only), each with accept and refuse,
// the member and applicant counts, and the check box that opens or closes
// the guild to applications. Tapping a row shows the social strip over it.

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"
#include "ui/screens/guild/GuildSocietyBtnsLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CheckBoxButton;
class CommonPageScroll;

// One row of the applicant list, from the common control "guild_applicant_unit".
class GuildApplicantUnit : public CommonClickedNode, public CallbackNodeProtocol {
public:
    static const char* const kTemplate;  // "guild_applicant_unit"
    static constexpr int kNameTag = 100;
    static constexpr int kLevelTag = 101;
    static constexpr int kProfessionTag = 102;

    GuildApplicantUnit();
    ~GuildApplicantUnit() override;

    // "btnAgree" and "btnDeny".
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void initData(const kdx_singlebyte::XString& name, int level, int profession);
    const kdx_singlebyte::XString& getName() const { return name; }
    const kdx_singlebyte::XString& getClickName() const { return clickName; }
    void setClickName(const kdx_singlebyte::XString& value) { clickName = value; }

    void btnAgreeCallback(cocos2d::CCObject* sender);
    void btnDenyCallback(cocos2d::CCObject* sender);

protected:
    kdx_singlebyte::XString name;
    kdx_singlebyte::XString clickName;
};

class GuildApplicantLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild_applicant.xml"
    static constexpr int kListTag = 26401;
    static constexpr int kMembersTag = 26402;
    static constexpr int kCheckBoxTag = 26403;
    static constexpr int kApplicantsTag = 26404;
    static constexpr int kStripLayerTag = GuildSocietyBtnsLayer::kHostLayerTag;
    static constexpr int kStripZOrder = GuildSocietyBtnsLayer::kHostZOrder;
    static constexpr int kTabTag = 26400;
    // The second number of the applicant count.
    static constexpr int kApplicantLimit = 50;

    GuildApplicantLayer();
    ~GuildApplicantLayer() override;
    static GuildApplicantLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    // "chkboxForbid" only.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // An empty name rebuilds the list; a name refills that applicant's row.
    void updateList(const kdx_singlebyte::XString& name);
    void updateApplicantCount();
    void updateMemberCount(unsigned int count);
    void updateForbidCheckBox();

    void onListPageChanged(CommonPageScroll* scroll, int page);
    void onListUnitClicked(cocos2d::CCNode* cell);
    void chkboxForbidCallback(cocos2d::CCObject* sender);

    CommonPageScroll* getList() const { return list; }
    GuildSocietyBtnsLayer* getStrip() const { return strip; }

protected:
    void detachStrip();
    CheckBoxButton* checkBox();

    CommonPageScroll* list;
    GuildSocietyBtnsLayer* strip;  // retained
};

}  // namespace Tessarine
