#pragma once
// The dialog reporting a fight the server settles with the battle-award
// packet: win, chest award or defeat, each role's experience with its
// level-up mark, money, a second amount and up to three items; on a defeat a
// random improvement hint whose button opens the matching dialog.

#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class NetPacket_BattleAward;
class QMEquipableUnit;
class RoleAttribute;

// A hint after a lost fight; pressing it opens the dialog that helps.
class FightFailedPrompt : public cocos2d::CCObject {
public:
    struct Hint {
        const char* text;
        int minLevel;
    };
    static const Hint kHints[12];
    static const char* const kFallback;  // "强 化"

    // A random hint the hero's level allows when text is null or empty.
    static FightFailedPrompt* create(const char* text);
    // The hint's candidate texts for a hero of that level, in table order.
    static std::vector<const char*> Candidates(int level);

    void DoPrompt();
    const kdx_singlebyte::XString& getText() const { return m_strText; }

protected:
    kdx_singlebyte::XString m_strText;
};

class FightResultLayer : public CommonLayer {
public:
    static constexpr int kFirstRowTag = 6050;  // rows 6050, 6060, 6070, 6080
    static constexpr int kRowCount = 4;
    static constexpr int kCloseTag = 6001;
    static constexpr int kPromptTag = 6002;
    static constexpr int kTitleTag = 6003;
    static constexpr int kCloseTag2 = 6606;
    static constexpr int kMoneyTag = 6601;
    static constexpr int kSecondLabelTag = 6602;
    static constexpr int kSecondAmountTag = 6603;
    static constexpr int kItemGridTag = 6604;
    static constexpr int kWinMarkTag = 6605;
    static constexpr int kLoseMarkTag = 6607;
    static constexpr int kItemCells = 3;
    static constexpr unsigned int kItemIconClass = 4;
    static const char* const kItemTemplate;  // "common_item_icon"

    // One role's row: base tag b, name b+1, level b+2, level-up mark b+3,
    // experience b+4, head b+5.
    class RoleState {
    public:
        RoleState(FightResultLayer* dialog, int baseTag) : m_pDialog(dialog), m_nBase(baseTag) {}
        void setVisible(bool visible);
        void setExp(const RoleAttribute* record, int exp, bool levelUp);
        void hideRewards();
        void setLevelUpVisible(bool visible);

    private:
        cocos2d::CCNode* part(int offset) const;
        FightResultLayer* m_pDialog;
        int m_nBase;
    };

    FightResultLayer();
    ~FightResultLayer() override;

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void setResult(const NetPacket_BattleAward& packet, bool chest);
    void btnCallback(cocos2d::CCObject* sender);

    bool isWon() const { return m_bWon; }
    FightFailedPrompt* getPrompt() const { return m_pPrompt; }
    size_t getRowCount() const { return m_vRows.size(); }

protected:
    void setCommon();
    void lose();
    void win(const NetPacket_BattleAward& packet, bool chest);
    void setRewards(const NetPacket_BattleAward& packet);
    void setMoney(int money);
    void setTitle(const char* text);
    void close();

    std::vector<stl::weak_ptr<QMEquipableUnit>> m_vRoles;
    std::vector<stl::shared_ptr<RoleState>> m_vRows;
    FightFailedPrompt* m_pPrompt;
    bool m_bWon;
};

}  // namespace Tessarine
