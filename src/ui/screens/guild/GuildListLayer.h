#pragma once
// The guild list tab: the server's guilds seven to a page with their rank,
// name, level, master, members and number, an apply / cancel button per
// guild, and the button that opens the create-guild dialog.

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CommonPageScroll;
class CreateGuildLayer;

// One row of the guild list, from the common control "guild_list_unit".
class GuildListUnit : public CommonNode, public CallbackNodeProtocol {
public:
    static const char* const kTemplate;      // "guild_list_unit"
    static const char* const kRankTemplate;  // "guild_rank"
    static constexpr int kRankTag = 100;
    static constexpr int kNameTag = 101;
    static constexpr int kLevelTag = 102;
    static constexpr int kMasterTag = 103;
    static constexpr int kMembersTag = 104;
    static constexpr int kApplyTag = 105;
    static constexpr int kNumberTag = 106;
    static constexpr int kBadgeTag = 107;
    // The layout manager's path format of the rank badges.
    static constexpr unsigned int kBadgeFormatIndex = 11;

    GuildListUnit();
    static GuildListUnit* create();

    void initData(int rank, const kdx_singlebyte::XString& name, const kdx_singlebyte::XString& master, int level,
                  int members, int maxMembers, unsigned int number);
    // The badge of a place among the ranked guilds; a negative rank, or a
    // badge that cannot be shown, takes the badge away.
    void setHundredWalkRankShow(int rank);
    void setApplyBtnEnableState(bool canApply, bool applied);

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnApplyCallback(cocos2d::CCObject* sender);

    const kdx_singlebyte::XString& getGuildName() const { return m_strName; }

protected:
    kdx_singlebyte::XString m_strName;
};

class GuildListLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild_list.xml"
    static constexpr int kScrollTag = 26202;
    static constexpr unsigned int kPageSize = 7;
    // The page before any list was shown.
    static constexpr int kNoPage = 99;

    GuildListLayer();
    static GuildListLayer* create();

    bool initAfterCreate() override;
    // Showing starts again at the first page.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void onListPageChanged(CommonPageScroll* scroll, int page);
    void btnCreateGuildCallback(cocos2d::CCObject* sender);

    // Refills the cells of records start .. start + 6 from the subject's
    // list, keeps a page per seven records, with cells on the pages shown
    // and refilled, and re-lays the pages.
    void updateList(int start);
    // The apply buttons from the hero's state: of the named guild, or of
    // every cell for an empty name.
    void updateApplyBtnState(const kdx_singlebyte::XString& name);

    CommonPageScroll* getScroll() const { return m_pScroll; }
    CreateGuildLayer* getCreateLayer() const { return m_pCreateLayer; }
    int getCurPage() const { return m_nCurPage; }

protected:
    // The cells of a page's records that it lacks; false when one can't be made.
    bool buildPageCells(unsigned int page, size_t records);
    // Those of the page shown (the last one past the end) and its neighbours.
    bool buildShownCells(int page, size_t records);

    CommonPageScroll* m_pScroll;
    CreateGuildLayer* m_pCreateLayer;
    int m_nCurPage;
};

}  // namespace Tessarine
