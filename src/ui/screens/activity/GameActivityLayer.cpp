/*
 * Lists the activities of class 0 and reacts to presses on their rows. Showing the layer rebuilds
 * the rows from the subject's sorted records and then fills in their texts, while hiding it
 * switches off an effect on the main screen's button. Presses either open a dialog of the main
 * layer or go to the subject. The grid, the cells and the row lookups come from the base class;
 * this class decides which records get a row and what a row shows.
 */
#include "ui/screens/activity/GameActivityLayer.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "subject/QMGameActivity.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace gameactivitylayer_detail {

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

}  // namespace gameactivitylayer_detail

namespace gald2 = gameactivitylayer_detail;

const char* const CGameActivityLayer::kLayoutPath = "ui/config/activity/ui_config_everydaygame_activity.xml";
const char* const CGameActivityLayer::kExcludedName = "高级练功房";

CGameActivityLayer::CGameActivityLayer() : m_tContentSize(0.0f, 0.0f) {}

CGameActivityLayer::~CGameActivityLayer() {}

CGameActivityLayer* CGameActivityLayer::create() {
    CGameActivityLayer* layer = new CGameActivityLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Must run before the first InitLayer: PlaceRows overwrites the scroll layer's content size with
// the grid's, and setSign needs the height from before that.
void CGameActivityLayer::OnBuilt() {
    if (m_pScroll) m_tContentSize = m_pScroll->getContentSize();
}

void CGameActivityLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) {
        // InitLayer comes first because UpdateAllUI walks the rows it has just made.
        InitLayer();
        UpdateAllUI();
        return;
    }
    if (CMainGameLayer* main = gald2::MainLayer())
        main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kMainButton), false);
}

void CGameActivityLayer::InitLayer() {
    if (!m_pHero || !Subject() || !m_pGrid) return;
    const std::vector<GameActivity> list = SortedActivities();
    const kdx_singlebyte::XString excluded(__language_translate_utf8(kExcludedName));
    m_pGrid->clear();
    for (const GameActivity& entry : list) {
        if (entry.record.nActivityType != kActivityClass || entry.record.Name == excluded) continue;
        const int id = static_cast<int>(entry.record.ID);
        // Each row is appended, then BtnEnable may move a running stamina or boss row to the top.
        // Two such rows, X then Y, therefore end as Y, X. The loop walks a copy of the records, so
        // these changes do not disturb it.
        if (AddCell(id, m_pGrid->getUnitCount())) BtnEnable(id);
    }
    PlaceRows();
}

bool CGameActivityLayer::UpdateUI(int id) {
    if (!m_pGrid || !m_pHero) return false;
    GameActivityCtl* cell = Cell(id);
    const GameActivity* entry = Record(id);
    if (!cell || !entry) return false;
    const CounterpartData& record = entry->record;
    SetText(cell, kDescTag, record.Desc.c_str());
    if (record.nNum != 0) {
        SetText(cell, kCountTag, CountText(*entry).c_str());
        Show(cell, kCountTag, true);
    } else {
        Show(cell, kCountTag, false);
    }
    SetText(cell, kTime1Tag, record.strStartTime.c_str());
    Show(cell, kAddNumTag, record.nAddNumFlg != 0);
    SetText(cell, kLevelTag, LevelText(*entry).c_str());
    // Reached includes equality: for an activity of level 30, a hero of level 29 sees red text and
    // a disabled button, and one of level 30 sees black text and an enabled one.
    const bool reached = HeroLevelReached(*entry);
    if (reached) {
        SetColour(cell, kLevelTag, 0, 0, 0);
    } else {
        SetColour(cell, kLevelTag, 255, 0, 0);
    }
    Enable(cell, reached);
    return true;
}

void CGameActivityLayer::OnActivity(int id) {
    const GameActivity* entry = Record(id);
    if (!entry) return;
    CMainGameLayer* main = gald2::MainLayer();
    switch (entry->record.type) {
        case kTypeTower:
            if (main) main->openTimePrisionDialog();
            return;
        case kTypeLevelGift:
            if (main) main->openLevelUpgradeGiftDialog();
            return;
        default:
            if (QMGameActivity* subject = Subject()) subject->EnterGameActivity(static_cast<uint32_t>(id));
            return;
    }
}

// The subject is told only if the base found the row and its button; an activity without a row
// stops here.
bool CGameActivityLayer::ActivityEnd(int id) {
    if (!GameActivityListLayer::ActivityEnd(id)) return false;
    if (QMGameActivity* subject = Subject()) subject->ActivityEnd(static_cast<uint32_t>(id));
    return true;
}

void CGameActivityLayer::setSign(const kdx_singlebyte::XString& name) {
    const int last = SignRows(name);
    if (!m_pScroll || !m_pGrid) return;
    const int position = last < 0 ? 0 : last;
    const int count = static_cast<int>(m_pGrid->getUnitCount());
    // The last two rows cannot scroll further than the second row.
    const float rows = position < count - 2 ? static_cast<float>(position / 2) * kSignRowHeight : kSignRowHeight;
    // With a built height of 300, a grid height of 800 and 16 rows, a match at index 5 gives 5 / 2
    // = 2, so 200 + 300 - 800 = -300. Index 4 gives the same offset, and index 0 gives -500.
    const float y = rows + m_tContentSize.height - m_pGrid->getContentSize().height;
    m_pScroll->setContentOffset(cocos2d::CCPoint(0.0f, y), false);
}

}  // namespace Tessarine
