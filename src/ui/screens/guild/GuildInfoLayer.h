#pragma once
// The guild info tab: the hero's guild (name, master, level, experience,
// rank, members, announcement) over its member list, with leaving,
// dismissing and the announcement editor. Tapping another member shows the
// social strip over the row; its manage button opens the member edit dialog.

#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CommonLayer.h"
#include "ui/screens/guild/GuildSocietyBtnsLayer.h"
#include "ui/controls/CommonNode.h"

namespace Tessarine {

class CommonPageScroll;
class EditAnnouncementLayer;
class GuildMemberEdit;
struct QMGuildMemberInfo;

// One row of the member list, from the common control "guild_mem_unit".
class GuildMemberUnit : public CommonClickedNode {
public:
    static const char* const kTemplate;  // "guild_mem_unit"
    static constexpr int kNameTag = 100;
    static constexpr int kLevelTag = 101;
    static constexpr int kProfessionTag = 102;
    static constexpr int kContributionTag = 103;
    static constexpr int kPositionTag = 104;
    static constexpr int kCombatTag = 105;
    static constexpr int kColourCount = 4;
    static const cocos2d::ccColor3B kOfflineColour;  // (100, 100, 100)

    GuildMemberUnit();
    ~GuildMemberUnit() override;
    static GuildMemberUnit* create();

    bool init() override;
    // Remembers the colours the layout gave the labels 100 to 103.
    bool onAfterChildPrepared();

    void initData(const QMGuildMemberInfo& record);
    const kdx_singlebyte::XString& getName() const { return name; }
    void setName(const kdx_singlebyte::XString& value) { name = value; }
    const cocos2d::ccColor3B& getRememberedColour(int index) const { return colours[index]; }

protected:
    kdx_singlebyte::XString name;
    cocos2d::ccColor3B colours[kColourCount];
};

class GuildInfoLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;         // "ui/config/society/ui_config_guild_info.xml"
    static const char* const kEmptyAnnouncement;  // "你家宗主很懒，什么公告都没发布"
    static const char* const kLeaveAsk;  // "确定要离开宗门么？\n你的贡献值将被清空！"
    static const char* const kDismissAsk;  // "确定要解散宗门么？\n宗门的等级经验以及成员的贡献值都将被清空！"
    static constexpr int kLeaveTag = 26101;
    static constexpr int kListTag = 26102;
    static constexpr int kGuildNameTag = 26103;
    static constexpr int kLevelTag = 26104;
    static constexpr int kMembersTag = 26105;
    static constexpr int kRankTag = 26106;
    static constexpr int kExpBarTag = 26107;
    static constexpr int kExpTextTag = 26108;
    static constexpr int kAnnouncementTag = 26109;
    static constexpr int kAnnounceButtonTag = 26110;
    static constexpr int kDismissTag = 26111;
    static constexpr int kMasterNameTag = 26112;
    static constexpr int kStripLayerTag = GuildSocietyBtnsLayer::kHostLayerTag;
    static constexpr int kStripZOrder = GuildSocietyBtnsLayer::kHostZOrder;
    static constexpr float kExpSeconds = 1.0f;
    // Tag of the experience bar's progress, so a newer value replaces one under way.
    static constexpr int kExpActionTag = 26107;

    GuildInfoLayer();
    ~GuildInfoLayer() override;
    static GuildInfoLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    // "btnLeave", "btnDismiss" and "btnAnnouncement" only.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void updateInfo();
    void updateLevel(int level);
    void updateRank(int rank);
    void updateMemberCount(unsigned int count);
    void updateAmmouncement(const kdx_singlebyte::XString& text);
    void updateExp(unsigned int exp);
    // An empty name rebuilds the list; a name refills that member's row.
    void updateList(const kdx_singlebyte::XString& name);

    void onListPageChanged(CommonPageScroll* scroll, int page);
    void onListUnitClicked(cocos2d::CCNode* cell);
    void onOpenEditMemeber(cocos2d::CCNode* strip);

    void btnLeaveCallback(cocos2d::CCObject* sender);
    void btnDismissCallback(cocos2d::CCObject* sender);
    void btnAnnouncementCallback(cocos2d::CCObject* sender);

    CommonPageScroll* getList() const { return list; }
    GuildSocietyBtnsLayer* getStrip() const { return strip; }
    GuildMemberEdit* getMemberEdit() const { return memberEdit; }
    EditAnnouncementLayer* getAnnouncementLayer() const { return announcement; }

protected:
    // The manage button and the announcement button follow the hero's rank.
    void showRights(bool masterOrElder);
    // The hero is master or elder by its own record; without the record,
    // whether the guild names the hero its master.
    bool heroMasterOrElder();
    void refillEdit(const QMGuildMemberInfo& record);
    void detachStrip();
    void onLeaveConfirmed(unsigned int button);
    void onDismissConfirmed(unsigned int button);

    CommonPageScroll* list;
    EditAnnouncementLayer* announcement;
    GuildSocietyBtnsLayer* strip;  // retained
    GuildMemberEdit* memberEdit;
};

}  // namespace Tessarine
