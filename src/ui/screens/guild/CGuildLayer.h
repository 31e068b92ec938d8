#pragma once
// The guild screen: the player's one entry to guilds. A player without a
// guild sees only the guild list; a member gets the tab bar of the list, the
// guild info, the activities and the applicants. The screen owns the four tab
// layers, routes every event of the hero's guild subject to them, shows the
// guild's total combat value and the red dots of two tabs.

#include <cstdint>

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "subject/QMGuildSubject.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class GuildListLayer;
class GuildInfoLayer;
class GuildActivityLayer;
class GuildApplicantLayer;

class CGuildLayer : public CommonFullScreenFuncLayer, public CTabControlButtonDelegate {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild.xml"
    static constexpr int kTabBarTag = 26001;
    static constexpr int kNoGuildTag = 26002;
    static constexpr int kTotalCombatTag = 102;
    static constexpr int kTabInfo = 26100;
    static constexpr int kTabList = 26200;
    static constexpr int kTabActivity = 26300;
    static constexpr int kTabApplicant = 26400;
    static constexpr int kTabDotTag = 3;

    CGuildLayer();
    ~CGuildLayer() override;
    static CGuildLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;
    bool BeforeUnitBtnActive(unsigned int index) override;

    void switchChildLayer(int tag);
    void tabGuildListCallback(cocos2d::CCObject* sender);
    void tabGuildInfoCallback(cocos2d::CCObject* sender);
    void tabGuildActivityCallback(cocos2d::CCObject* sender);
    void tabGuildApplicantCallback(cocos2d::CCObject* sender);

    // "总战力：%d" on label 102.
    void SetTotalCombatValue(uint64_t value);
    // The red dots of the activity and applicant tabs.
    void SetTabNotifyVisible();
    void updateMemberCount();
    void OnGuildChanged(GuildEvent event, int value, const kdx_singlebyte::XString& text);

    // The tab layers; null until first shown.
    GuildListLayer* getListLayer() const { return m_pListLayer; }
    GuildInfoLayer* getInfoLayer() const { return m_pInfoLayer; }
    GuildActivityLayer* getActivityLayer() const { return m_pActivityLayer; }
    GuildApplicantLayer* getApplicantLayer() const { return m_pApplicantLayer; }

protected:
    CTabControlButton* m_pTabBar;
    cocos2d::CCNode* m_pNoGuildNode;
    GuildListLayer* m_pListLayer;
    GuildInfoLayer* m_pInfoLayer;
    GuildActivityLayer* m_pActivityLayer;
    GuildApplicantLayer* m_pApplicantLayer;
    int m_nListStart;
    // The subject subscribed to, so the destructor takes the same one off.
    stl::shared_ptr<QMGuildSubject> m_spSubject;
};

}  // namespace Tessarine
