#pragma once
// The member management dialog of the guild info tab: the member's name,
// level, profession, contribution and position, and the four appointments
// the hero's position allows on that member (hand the master position over,
// make an elder, demote to a plain member, expel). Three of them ask first.

#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

struct QMGuildMemberInfo;

class GuildMemberEdit : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild_member_edit.xml"
    static constexpr int kNameTag = 1000;
    static constexpr int kLevelTag = 1001;
    static constexpr int kProfessionTag = 1002;
    static constexpr int kContributionTag = 1003;
    static constexpr int kPositionTag = 1004;
    static constexpr int kMasterTag = 2000;
    static constexpr int kViceMasterTag = 2001;
    static constexpr int kNewbieTag = 2002;
    static constexpr int kKickoutTag = 2003;
    static const char* const kAbdicateAsk;  // "确定要将宗主的位置让位给【%s】么？"
    static const char* const kElderAsk;  // "确定要将【%s】升至长老职位么？\n长老将与宗主拥有相同的操作权限"
    static const char* const kExpelAsk;  // "确定要开除【%s】么？"

    // The four buttons' rights by the hero's position (mine) and the
    // member's (target), in the order 2000 to 2003.
    struct Rights {
        bool master;
        bool viceMaster;
        bool newbie;
        bool kickout;
    };
    static Rights RightsFor(int mine, int target);

    GuildMemberEdit();
    ~GuildMemberEdit() override;
    static GuildMemberEdit* create();

    // Only "btnClose" (which hides) and the four appointments.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void initData(const QMGuildMemberInfo& record);
    const kdx_singlebyte::XString& getName() const { return name; }

    void btnCloseCallback(cocos2d::CCObject* sender) override;
    void btnMasterCallback(cocos2d::CCObject* sender);
    void btnViceMasterCallback(cocos2d::CCObject* sender);
    void btnNewbieCallback(cocos2d::CCObject* sender);
    void btnKickoutCallback(cocos2d::CCObject* sender);

protected:
    enum PendingAction { kNone, kAbdicate, kElder, kExpel };
    // Asks with the member's name in text; the answer runs the action.
    void confirm(PendingAction action, const char* format);
    void onConfirmed(unsigned int button);

    kdx_singlebyte::XString name;
    // The question asked last and the member it was asked about.
    PendingAction pending;
    kdx_singlebyte::XString pendingName;
};

}  // namespace Tessarine
