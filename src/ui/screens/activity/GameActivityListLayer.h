#pragma once
// What the two game-activity lists share: the rows of the hero's "Activity"
// subject of one class, each a "gameactivity" cell in grid 20024 of scroll
// layer 20022, running activities first. The lists never poll: the activity
// packet (329) and the other handlers call their operations, and showing a
// list refreshes it. Entering an activity once the server let the hero in
// is one shared step, run once per reply whatever lists are built.

#include <cstdint>
#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class CMenuTTFLabel;
class CommonGrid;
class CommonScrollLayer;
class GameActivityCtl;
class QMGameActivity;
class QMHeroUnit;
struct GameActivity;

class GameActivityListLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kScrollTag = 20022;
    static constexpr int kGridTag = 20024;
    static const char* const kCellTemplate;  // "gameactivity"
    // Parts of a cell.
    static constexpr int kDescTag = 3;
    static constexpr int kCountTag = 4;
    static constexpr int kLevelTag = 5;
    static constexpr int kEnterTag = 6;
    static constexpr int kTime1Tag = 7;
    static constexpr int kHighlightTag = 8;
    static constexpr int kAddNumTag = 9;
    static constexpr int kTime2Tag = 10;
    static constexpr int kTime3Tag = 11;
    static constexpr int kMonthlyTag = 12;
    // Activity types.
    static constexpr uint32_t kTypeBattle = 0;
    static constexpr uint32_t kTypeStamina = 1;
    static constexpr uint32_t kTypeWorldBoss = 2;
    static constexpr uint32_t kTypeThiefHunt = 3;
    static constexpr uint32_t kTypeLevelGift = 4;
    static constexpr uint32_t kTypeTower = 5;
    static constexpr uint32_t kTypeCard = 6;
    static constexpr uint32_t kTypeSevenDay = 7;
    static constexpr uint32_t kTypeNewbieShop = 8;
    static constexpr uint32_t kTypeTreasureBowl = 9;

    GameActivityListLayer();
    ~GameActivityListLayer() override;

    // Fails without a hero, the activity subject, the scroll layer, its
    // container or the grid; else builds the rows.
    bool initAfterCreate() override;

    virtual void InitLayer() = 0;
    void UpdateAllUI();
    virtual bool UpdateUI(int id) = 0;

    // A cell's event: kind 9 buys one more entry, any other presses enter.
    void btnEnterActivity(int id, unsigned int kind);
    virtual void OnActivity(int id) = 0;
    // The server let the hero in (the shared entry step).
    void EnterActivity(int id);

    bool ActivityStart(int id);
    virtual bool ActivityEnd(int id);
    bool ActivityFinish(int id);
    // A bought entry: the subject has already counted it (once per reply),
    // so the row is only refreshed.
    bool SynGameActivityNum(int id);
    bool BtnEnable(int id);
    bool InsertGameActivity(int id);
    // Position of the cell of that id, -1 when none.
    int GetIndexForTag(int id) const;
    // Shows the sign of every cell whose activity has that name.
    virtual void setSign(const kdx_singlebyte::XString& name);

    // Carries out the entry the server allowed: by the activity's type,
    // walk to a battle activity's NPC, open the stamina lamp, enter the
    // world boss, go to the thief hunt or open the tower. Nothing for an
    // unknown id. Lists that are shown close where the hero leaves them.
    static void PerformEntry(int id);

    CommonGrid* getGrid() const { return m_pGrid; }
    CommonScrollLayer* getScroll() const { return m_pScroll; }
    // The activity ids of the rows, top to bottom.
    std::vector<int> RowIds() const;

protected:
    // The subject's activities copied, open battle activities and thief
    // hunts marked running, running ones first (order otherwise kept).
    std::vector<GameActivity> SortedActivities() const;
    // A "gameactivity" cell for the id at that position, subscribed; null
    // when it cannot be made.
    GameActivityCtl* AddCell(int id, unsigned int index);
    void PlaceRows();
    virtual void OnBuilt() {}
    // Signs the matching cells; the position of the last one, -1 for none.
    int SignRows(const kdx_singlebyte::XString& name);

    QMGameActivity* Subject() const;
    const GameActivity* Record(int id) const;
    GameActivityCtl* Cell(int id) const;
    static CMenuTTFLabel* EnterButton(cocos2d::CCNode* cell);
    bool HeroLevelReached(const GameActivity& entry) const;

    // Part helpers on a cell (nothing when the part is missing).
    static void SetText(cocos2d::CCNode* cell, int tag, const char* text);
    static void SetColour(cocos2d::CCNode* cell, int tag, unsigned char r, unsigned char g, unsigned char b);
    static void Show(cocos2d::CCNode* cell, int tag, bool shown);
    static void Enable(cocos2d::CCNode* cell, bool enabled);
    // "%d/%d" with the entries used and the limit plus the bought ones.
    static kdx_singlebyte::XString CountText(const GameActivity& entry);
    static kdx_singlebyte::XString LevelText(const GameActivity& entry);

    stl::shared_ptr<QMHeroUnit> m_pHero;
    CommonScrollLayer* m_pScroll;
    CommonGrid* m_pGrid;
};

}  // namespace Tessarine
