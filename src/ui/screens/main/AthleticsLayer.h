#pragma once
// The arena: the player's rank and the award it earns, today's challenges,
// the cool-down after a lost fight and six opponent cards. Selecting a card
// opens an action menu beside it (challenge, and for players: look, chat,
// add as a friend); the history and the top list open from here too. The
// dialog reads the hero's "Athletics" subject, asks for a fresh record on
// every show and listens to the subject only while shown.
//
// Parts by layout tag (searched in depth): 80815 the card grid (CommonGrid),
// 20000 the action menu (20001-20003 the player-only buttons), 80830 the
// challenge button, 80801 rank, 80810 challenges left, 4112 hero level,
// 4111 hero combat value, 80812 buy-challenges button, 80806 award money and
// 80805 award prestige (IconValueCtl), 80808 the refresh countdown and 80813
// the cool-down countdown (TimeCountCtl), 80825 the cool-down sign, 80885 the
// stand of the player's figure (CommonLayer).
//
// Card parts: 1 rank, 2 portrait, 3 name, 4 level, 5 combat value (a label)
// or the award money of the card's rank (an IconValueCtl), 6 award prestige,
// 101 the anchor the action menu centres on.

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class ActionShape;
class QMAthleticsSubject;

// One opponent card.
class AthleticsUnit : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_athletics_unit.xml"

    static constexpr int kRankTag = 1;
    static constexpr int kPortraitTag = 2;
    static constexpr int kNameTag = 3;
    static constexpr int kLevelTag = 4;
    static constexpr int kCombatTag = 5;
    static constexpr int kPrestigeTag = 6;
    static constexpr int kAnchorTag = 101;

    AthleticsUnit();

    bool initAfterCreate() override;
    // A click selects the card in the main game layer's arena dialog.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    unsigned int getIndex() const { return m_unIndex; }
    void setIndex(unsigned int index) { m_unIndex = index; }
    bool isNpc() const { return m_bNpc; }
    void setNpc(bool npc) { m_bNpc = npc; }
    // The text of the name part ("" without one).
    kdx_singlebyte::XString getName();
    // The name part's text as the layout built it, which an NPC card shows.
    const kdx_singlebyte::XString& getLayoutName() const { return m_layoutName; }

private:
    unsigned int m_unIndex;
    bool m_bNpc;
    kdx_singlebyte::XString m_layoutName;
};

// The fight history, shown when a history asked for from the arena arrives.
class AthleticsHistoryUnit : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_jjc_history.xml"
    static const char* const kLineTemplate;  // "common_label_AthleticsHistory"
    static constexpr int kListTag = 80803;
    static constexpr int kLineLabelTag = 1;

    AthleticsHistoryUnit();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Kind 3 fills the list (and shows the dialog when it was asked for);
    // every kind ends the wait.
    void Refresh(QMAthleticsSubject* subject, int kind);
    void keyBackClicked() override;
    void btnCloseCallBack(cocos2d::CCObject* sender);

    bool isPending() const { return m_bPending; }
    void setPending(bool pending) { m_bPending = pending; }

private:
    bool m_bPending;
};

class AthleticsLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_athletics_layer.xml"

    static constexpr int kGridTag = 80815;
    static constexpr int kActionMenuTag = 20000;
    static constexpr int kInfoButtonTag = 20001;
    static constexpr int kChatButtonTag = 20002;
    static constexpr int kAddFriendButtonTag = 20003;
    static constexpr int kChallengeButtonTag = 80830;
    static constexpr int kRankTag = 80801;
    static constexpr int kChallengesLeftTag = 80810;
    static constexpr int kLevelTag = 4112;
    static constexpr int kCombatTag = 4111;
    static constexpr int kBuyButtonTag = 80812;
    static constexpr int kAwardMoneyTag = 80806;
    static constexpr int kAwardPrestigeTag = 80805;
    static constexpr int kRefreshCountTag = 80808;
    static constexpr int kCoolDownCountTag = 80813;
    static constexpr int kCoolDownSignTag = 80825;
    static constexpr int kStandTag = 80885;

    static constexpr unsigned int kCardCount = 6;
    static constexpr int kFigureZOrder = 999;
    static constexpr float kFigureScale = 1.1f;
    static constexpr unsigned int kShowGuideStep = 600;
    static constexpr unsigned int kSelectGuideStep = 601;
    // The main HUD's arena button.
    static constexpr int kArenaButtonEffect = 29;
    static const char* const kCoolDownAffirmKey;  // "Affirm/athletics/cooldown"

    AthleticsLayer();
    ~AthleticsLayer() override;

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // The subject's event: 0 and 1 the record, 2 the opponents, 3 the history.
    void Refresh(QMAthleticsSubject* subject, int kind);
    // Selects a card, or deselects it when it is the selected one.
    void SetSelect(AthleticsUnit* card);
    // The special head of a player's head tier (1 to 3); out stays as it is
    // for any other tier or profession.
    static void GetVipHeadString(unsigned int tier, unsigned char profession, kdx_singlebyte::XString& out);
    // The award of a rank: money and prestige of its row, the money of the
    // brackets above rank 50 by their formulas; 0 and 0 without a table.
    static void GetAward(int& money, int& prestige, int rank);

    void OnTimerOut();
    void OnCDTimerOut();
    // The cool-down questions' answers (mask of pressed buttons). They act on
    // the lead hero's subject and the pending slot only, so a box answered
    // after the dialog went away is still safe.
    static void CooldownAndChallenge(unsigned int flags);
    static void SetCooldown(unsigned int flags);
    // The card place (1-6) a challenge behind a cool-down question waits for;
    // 0 when none.
    static unsigned int getPendingSlot();
    static void setPendingSlot(unsigned int slot);

    void btnBuyChallengeNum(cocos2d::CCObject* sender);
    void btnInfo(cocos2d::CCObject* sender);
    void btnChat(cocos2d::CCObject* sender);
    void btnAddFriend(cocos2d::CCObject* sender);
    void btnChallenge(cocos2d::CCObject* sender);
    void btnCooldown(cocos2d::CCObject* sender);
    void btnTopList(cocos2d::CCObject* sender);
    void btnHistory(cocos2d::CCObject* sender);

    AthleticsUnit* getCard(unsigned int index);
    AthleticsUnit* getSelected() const { return m_pSelected; }
    ActionShape* getFigure() const { return m_pFigure.get(); }

protected:
    void refreshRecord(QMAthleticsSubject& subject);
    void refreshRivals(QMAthleticsSubject& subject);
    void rebuildFigure();
    void dropFigure();
    void subscribe();
    void unsubscribe();

    AthleticsUnit* m_pSelected;
    REF<ActionShape> m_pFigure;
    stl::weak_ptr<QMAthleticsSubject> m_wpSubject;
};

}  // namespace Tessarine
