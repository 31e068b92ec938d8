#pragma once
// The rankings dialog: combat value, level, recharged gold and pet combat
// value on four tabs, each a page of ranked rows with the award each rank
// earns, plus the player's own standing and the leader's figure and title.
// The whole list of a ranking arrives in one answer; tabs only ask for it.

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/PetPackets.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class ActionShape;
class CommonGrid;
class CTTFLabel;
class ItemDescCtl;
struct SortListAwardAtt;
class TopListBtn;

typedef NetPacket_SoltTopList::Entry QMSoltBaseInfo;
typedef NetPacket_PetSoltTopList::Entry QMSoltPetSerizeBaseInfo;

namespace combatsort {

// Ranking kinds as the pages show them; any other answer kind is recharge.
enum SortKind : unsigned char {
    kSortCombat = 0,
    kSortLevel = 1,
    kSortMoney = 2,
    kSortPet = 3,
};

// The page kind of an answer's ranking kind.
unsigned char PageKind(unsigned int rankingKind);
// The badge picture of a 1-based rank on a page of that kind.
kdx_singlebyte::XString BadgePath(unsigned char kind, unsigned int rank);
// The award item and count of a kind in one award row.
void AwardOf(const SortListAwardAtt& row, unsigned char kind, _GUID& item, int& count);

}  // namespace combatsort

// What both ranking rows share: the rank index, the page that hosts the
// award's description popup, and the click listener.
class SortUnitCtlBase : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr unsigned int kTouchFlags = 0x20000E01u;
    // The player's name on either row.
    static constexpr int kNameTag = 101;

    // The item description popup under the host page (or the running
    // scene's popup layer without one).
    ItemDescCtl* getDescLayer();
    void setDescLayerParent(cocos2d::CCNode* host) { descHost = host; }
    cocos2d::CCNode* getDescLayerParent() const { return descHost; }

    virtual bool getEnable();
    virtual void setEnable(bool enable);
    // target is not retained; a click while enabled calls (target->*selector)(row).
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector);
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    unsigned int getIndex() const { return index; }

protected:
    SortUnitCtlBase();

    unsigned int index;
    cocos2d::CCNode* descHost;
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncO listenerSelector;
};

// Parts: 100 rank number, 101 name, 102 value, 103 badge (sprite), 104 award
// count, 105 award item (label button "btnAward1").
class SortNormalUnitCtl : public SortUnitCtlBase {
public:
    static const char* const kTemplateName;  // "sort_normal_unit"
    static constexpr int kRankTag = 100;
    static constexpr int kValueTag = 102;
    static constexpr int kBadgeTag = 103;
    static constexpr int kCountTag = 104;
    static constexpr int kAwardTag = 105;

    SortNormalUnitCtl();
    static SortNormalUnitCtl* create();

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Rank badge (or number) of index + 1 and the award of row index.
    void SetIndex(unsigned int index, unsigned char kind);
    void UpDataUI(const QMSoltBaseInfo& info);
    void btnAwardCallback(cocos2d::CCObject* sender);

    unsigned char getKind() const { return kind; }

protected:
    unsigned char kind;
};

// Parts: 100 rank number, 101 owner name, 102 value, 103 badge, 104 pet
// name, 105 award item (label button "btnAward2"), 106 award count.
class SortPetUnitCtl : public SortUnitCtlBase {
public:
    static const char* const kTemplateName;  // "sort_pet_unit"
    static constexpr int kRankTag = 100;
    static constexpr int kValueTag = 102;
    static constexpr int kBadgeTag = 103;
    static constexpr int kPetNameTag = 104;
    static constexpr int kAwardTag = 105;
    static constexpr int kCountTag = 106;

    static SortPetUnitCtl* create();

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void SetIndex(unsigned int index);
    void UpDataUI(const QMSoltPetSerizeBaseInfo& info);
    void btnAwardCallback(cocos2d::CCObject* sender);
};

// One player ranking (combat, level or recharge): rows in grid 32003 inside
// the scroll layer 32001, the value column's title in label 102.
class CombatSortChildNormalLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/newbie/ui_config_combatsort_normal.xml"
    static constexpr int kScrollTag = 32001;
    static constexpr int kGridTag = 32003;
    static constexpr int kColumnTitleTag = 102;

    CombatSortChildNormalLayer();
    ~CombatSortChildNormalLayer() override;

    bool initAfterCreate() override;
    void UpdataCommonUI(NetPacket_SoltTopList& packet);
    using CommonLayer::setVisible;
    // The kind is not used: the page keeps the one of its last answer.
    void setVisible(bool visible, unsigned char kind);
    void btnCombatCallback(cocos2d::CCObject* row);

    CommonGrid* getGrid() const { return grid; }
    TopListBtn* getPopup() const { return popup; }
    unsigned char getKind() const { return kind; }

protected:
    CommonGrid* grid;
    TopListBtn* popup;
    unsigned char kind;
};

// The pet ranking page: the same grid with pet rows.
class CombatSortChildPetLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/newbie/ui_config_combatsort_pet.xml"
    static constexpr int kScrollTag = 32001;
    static constexpr int kGridTag = 32003;

    CombatSortChildPetLayer();
    ~CombatSortChildPetLayer() override;

    bool initAfterCreate() override;
    void UpdataPetUI(NetPacket_PetSoltTopList& packet);
    void btnPetCallback(cocos2d::CCObject* row);

    CommonGrid* getGrid() const { return grid; }
    TopListBtn* getPopup() const { return popup; }

protected:
    CommonGrid* grid;
    TopListBtn* popup;
};

class CombatSortLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/newbie/ui_config_combatsort_layer.xml"
    static constexpr int kSectionTitleTag = 80817;
    static constexpr int kOwnRankTag = 80807;
    static constexpr int kOwnValueTag = 80809;
    static constexpr int kLeaderTitleTag = 80802;
    static constexpr int kStandTag = 80885;
    static constexpr int kFigureZOrder = 999;
    static constexpr int kLookPacket = 52;
    static constexpr unsigned int kToastSeconds = 3;
    static constexpr int kNormalPageCount = 3;

    CombatSortLayer();
    ~CombatSortLayer() override;

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void setVisible(bool visible) override;

    // Asks for the combat ranking (kind 0).
    void OpenDialg();
    void UpdataCommonUI(NetPacket_SoltTopList& packet);
    void UpdataPetUI(NetPacket_PetSoltTopList& packet);
    // The leader's figure from an action file, on the stand 80885.
    void UpdataShap(kdx_singlebyte::XString file);

    void btnCombatSort(cocos2d::CCObject* sender);
    void btnLevelSort(cocos2d::CCObject* sender);
    void btnMoneySort(cocos2d::CCObject* sender);
    void btnPetSort(cocos2d::CCObject* sender);
    void btnLookFirst(cocos2d::CCObject* sender);

    CombatSortChildNormalLayer* getNormalPage(int kind) const {
        return kind >= 0 && kind < kNormalPageCount ? normalPages[kind] : nullptr;
    }
    CombatSortChildPetLayer* getPetPage() const { return petPage; }
    cocos2d::CCNode* getShownPage() const { return shownPage; }
    ActionShape* getFigure() const { return figure.get(); }
    const kdx_singlebyte::XString& getLeaderName() const { return leaderName; }

protected:
    void hidePages();
    void dropFigure();

    REF<ActionShape> figure;
    CombatSortChildNormalLayer* normalPages[kNormalPageCount];
    CombatSortChildPetLayer* petPage;
    CTTFLabel* sectionTitle;
    CTTFLabel* ownRank;
    CTTFLabel* ownValue;
    CTTFLabel* leaderTitle;
    kdx_singlebyte::XString leaderName;
    cocos2d::CCNode* shownPage;
};

}  // namespace Tessarine
