#pragma once
// The helper screen: one tab per topic of db/HelperAttribute.xml, each
// listing its options of db/HelperOptionAttribute.xml with an icon, a name, a
// description and a go-to button enabled while the feature is available (the
// row says why when it is not). The same source keeps the start-up table of
// can-do checks.

#include <vector>

#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "tables/FamousAttribute.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace cocos2d {
namespace extension {
class CCScrollView;
}  // namespace extension
}  // namespace cocos2d

namespace Tessarine {

class CMainGameLayer;
class CommonGrid;
class CTabControlButton;
class QMGameActivity;
class QMHeroUnit;

// What an option's go-to opens on the main game layer.
enum HelperGoto : int {
    HelperGoto_None = 0,
    HelperGoto_VIP,               // openVIPDialog
    HelperGoto_Gem,               // openEquipGemDialg(0)
    HelperGoto_GemCompose,        // openEquipGemComposeDialg
    HelperGoto_Forge,             // openEquipForgeDialg(0)
    HelperGoto_Advance,           // openEquipAdvancedDialg(0)
    HelperGoto_Original,          // openOriginalDialog
    HelperGoto_Skill,             // openSkillDialog(-1, -1)
    HelperGoto_GameActivity,      // openGameActivity
    HelperGoto_StageChoose,       // openBattleStageChooseDialog
    HelperGoto_Athletics,         // btnScdAthleticsCallback
    HelperGoto_EveryDayActivity,  // openEveryDayGameActivity
    HelperGoto_TotalLogin,        // openTotalLoginAwardDialog
    HelperGoto_NewbieShop,        // openNewbicActivityShopDialog
    HelperGoto_LotteryDraw,       // openActivityLotteryDrawLayer
    HelperGoto_BuyStamina,        // btnBuyStamina
};

// Whether an option's feature is available now, and the text telling why
// not (empty for the features that are always there).
struct HelperLimit {
    bool available = false;
    kdx_singlebyte::XString reason;
};

// An option row (common control "helper_ctl"): 1 the icon's background, 2 the
// name, 3 the description, 4 the go-to button ("btnGoto"), 5 the reason.
class HelperUnit : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kIconTag = 1;
    static constexpr int kNameTag = 2;
    static constexpr int kDescTag = 3;
    static constexpr int kGotoTag = 4;
    static constexpr int kReasonTag = 5;
    static constexpr unsigned int kTouchFlags = 0x20000E01u;
    static constexpr const char* kTemplate = "helper_ctl";
    static constexpr const char* kLoaderType = "helper_unit";
    // The newbie shop's refusal once its time is over.
    static constexpr const char* kClosedText = "该功能已关闭";

    // Opens a go-to target on the layer; replaceable so the targets can be
    // watched without building every screen.
    typedef void (*GotoOpener)(CMainGameLayer* layer, HelperGoto target);

    HelperUnit();
    ~HelperUnit() override;
    static HelperUnit* create();
    // The row's element joins the layout manager (once).
    static void registerLoader();

    bool init() override;
    // The row's touch bits join those the layout gave it.
    bool onAfterChildPrepared();
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // Nothing for null; an option without an icon leaves the row empty.
    void SetUnit(const HelperOptionAttribute* option);
    // Shows the reason and enables the go-to by the feature's availability;
    // the row stays as it is without the lead hero or its activity subject.
    void SetLimit(HelperOptionClassify classify);
    void btnGotoCallback(cocos2d::CCObject* sender);
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    const HelperOptionAttribute* getOption() const { return m_pOption; }

    // The availability of a classify for that hero and activity subject.
    static HelperLimit LimitOf(HelperOptionClassify classify, const QMHeroUnit& hero,
                               const QMGameActivity& activity);
    static HelperGoto GotoOf(HelperOptionClassify classify);
    // The real openers of the main game layer.
    static void OpenOnLayer(CMainGameLayer* layer, HelperGoto target);
    // Installs an opener (null: the real one); the previous one is returned.
    static GotoOpener SetGotoOpener(GotoOpener opener);

protected:
    bool m_bEnabled;
    const HelperOptionAttribute* m_pOption;
};

class HelperLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kTabsTag = 102;
    static constexpr int kFirstTabTag = 1000;
    static constexpr int kListTag = 2000;
    static constexpr int kContainerTag = 2001;
    static constexpr int kGridTag = 2002;

    HelperLayer();
    ~HelperLayer() override;
    static HelperLayer* create();

    // Always succeeds; a missing part is logged with its tag.
    bool initAfterCreate() override;
    // Each topic's tab button (1000 + its ID) shows the topic's name and
    // takes the ID as its tag.
    void initBtns();
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    // Stores the tab, shows its button active (without its handler) and
    // rebuilds the rows.
    void setChoose(unsigned int tab);
    // The rows of the topic whose ID is tab; an unknown tab leaves none.
    void updataUnit(unsigned int tab);
    // The tab buttons: the tapped one's tag becomes the selected tab.
    void btnCallback(cocos2d::CCObject* sender);

    unsigned int getChoose() const { return m_unChoose; }
    CommonGrid* getGrid() const { return m_pGrid; }
    CTabControlButton* getTabs() const;

protected:
    CommonGrid* m_pGrid;
    cocos2d::extension::CCScrollView* m_pList;
    unsigned int m_unChoose;
};

// ---- the can-do checks ----

// Whether the player can do something now; some checks write a count.
typedef bool (*HelperCanDoCheck)(int& count);

struct HelperCanDoEntry {
    int id;
    const char* name;
    HelperCanDoCheck check;
};

// Fills the table of thirty checks (ids 0..29); running it again keeps one table.
void RegisterHelperCanDoChecks();
const std::vector<HelperCanDoEntry>& HelperCanDoChecks();
// The entry of that id, or null (also before registration).
const HelperCanDoEntry* FindHelperCanDoCheck(int id);

}  // namespace Tessarine
