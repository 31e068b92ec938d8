/*
 * Holds what the activity lists share: finding the scroll layer and grid, making rows, and turning
 * activity events into row changes. A row's tag is its activity id, and that id links a cell, the
 * subject's record and the table entry. Derived lists fill the grid in InitLayer and write the
 * texts in UpdateUI, using the helpers here. Start, end, finish and count events find the row by
 * id and return false when there is none. A row that starts running may be replaced by a new cell
 * at the top, so cell pointers should not be kept across calls.
 */
#include "ui/screens/activity/GameActivityListLayer.h"

#include <algorithm>
#include <cstdint>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "extensions/CCScrollView.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/MissionPurpose.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/GameActivityLayer.h"
#include "ui/screens/activity/GameEveryDayActivityLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace gameactivitylist_detail {

const char* const kMissingLog = "GameActivityListLayer::initAfterCreate failed: %s";
const char* const kGlobalBossSubject = "GlobalBoss";

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// A list the hero leaves closes when it is on screen.
void CloseIfShown(GameActivityListLayer* list) {
    if (!list || !list->isVisible()) return;
    // The retain with its autorelease keeps the list alive until the pool drains, even if closing
    // it drops the last other reference.
    list->retain();
    list->autorelease();
    list->btnCloseCallback(nullptr);
}

void CloseShownLists(CMainGameLayer* main) {
    if (!main) return;
    CloseIfShown(main->getEveryDayActivityLayer());
    CloseIfShown(main->getGameActivity());
}

}  // namespace gameactivitylist_detail

namespace gald = gameactivitylist_detail;

const char* const GameActivityListLayer::kCellTemplate = "gameactivity";

GameActivityListLayer::GameActivityListLayer() : m_pScroll(nullptr), m_pGrid(nullptr) {}

GameActivityListLayer::~GameActivityListLayer() {}

// Any missing piece fails the build before the hooks run, so OnBuilt and InitLayer can count on
// hero, activity subject, scroll layer and grid. OnBuilt goes first, while the scroll layer still
// has the size the layout gave it.
bool GameActivityListLayer::initAfterCreate() {
    m_pHero = gald::LeadHero();
    if (!m_pHero || !m_pHero->gameActivity) {
        cocos2d::CCLog(gald::kMissingLog, "no hero or activity subject");
        return false;
    }
    m_pScroll = dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kScrollTag));
    if (!m_pScroll || !m_pScroll->getContainer()) {
        cocos2d::CCLog(gald::kMissingLog, "no scroll layer");
        return false;
    }
    m_pGrid = CommonGrid::FindInScroll(m_pScroll, kGridTag);
    if (!m_pGrid) {
        cocos2d::CCLog(gald::kMissingLog, "no grid");
        return false;
    }
    OnBuilt();
    InitLayer();
    return true;
}

QMGameActivity* GameActivityListLayer::Subject() const {
    return m_pHero ? m_pHero->gameActivity.get() : nullptr;
}

const GameActivity* GameActivityListLayer::Record(int id) const {
    QMGameActivity* subject = Subject();
    return subject ? subject->GetGameActivity(static_cast<uint32_t>(id)) : nullptr;
}

GameActivityCtl* GameActivityListLayer::Cell(int id) const {
    return m_pGrid ? dynamic_cast<GameActivityCtl*>(m_pGrid->getUnitByTag(id)) : nullptr;
}

CMenuTTFLabel* GameActivityListLayer::EnterButton(cocos2d::CCNode* cell) {
    return cell ? NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(cell, kEnterTag) : nullptr;
}

bool GameActivityListLayer::HeroLevelReached(const GameActivity& entry) const {
    // Both levels are widened before comparing, so a difference in signedness or width cannot
    // change the answer.
    return m_pHero && static_cast<long long>(m_pHero->get_Level()) >= static_cast<long long>(entry.record.nLevel);
}

std::vector<GameActivity> GameActivityListLayer::SortedActivities() const {
    std::vector<GameActivity> list;
    QMGameActivity* subject = Subject();
    if (!subject || !m_pHero) return list;
    // The flags set below land on this copy; the subject's own StartActivity values stay as they
    // are.
    list = subject->activities;
    const long long level = m_pHero->get_Level();
    for (GameActivity& entry : list) {
        const uint32_t type = entry.record.type;
        // The test for level 0 matters when the record's level is 0 too: without it the entry
        // would count as running for a hero whose level is 0.
        if ((type == kTypeBattle || type == kTypeThiefHunt) && level != 0 &&
            level >= static_cast<long long>(entry.record.nLevel))
            entry.StartActivity = true;
    }
    // Stable: rows keep the table's order within running and not running.
    std::stable_sort(list.begin(), list.end(), [](const GameActivity& a, const GameActivity& b) {
        // Running entries come first: ids 1, 2, 3, 4 with 2 and 4 running become 2, 4, 1, 3.
        return a.StartActivity && !b.StartActivity;
    });
    return list;
}

GameActivityCtl* GameActivityListLayer::AddCell(int id, unsigned int index) {
    if (!m_pGrid) return nullptr;
    GameActivityCtl* cell = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<GameActivityCtl>(kCellTemplate,
                                                                                                  nullptr);
    if (!cell) return nullptr;
    cell->SetActivityUnit(static_cast<unsigned int>(id));
    if (!m_pGrid->addUnit(cell, index, static_cast<unsigned int>(id), false)) return nullptr;
    cell->buttonEvent += KDX::MultDelegate<void(int, unsigned int)>::DelegateType(
        this, &GameActivityListLayer::btnEnterActivity);
    // Cell, RowIds and GetIndexForTag all find the row by this tag, so it must stay the activity
    // id.
    cell->setTag(id);
    return cell;
}

void GameActivityListLayer::PlaceRows() {
    if (!m_pGrid) return;
    m_pGrid->placeUnits(true);
    // The scroll layer takes the grid's size so that its scrolling range follows the number of
    // rows. Call this after adding or removing rows.
    if (m_pScroll) m_pScroll->setContentSize(m_pGrid->getContentSize());
}

// Returns a copy, so UpdateAllUI can go on safely even if an update replaces cells in the grid.
// Empty slots are left out, so a position in this list need not be a grid index; use
// GetIndexForTag for that.
std::vector<int> GameActivityListLayer::RowIds() const {
    std::vector<int> ids;
    if (!m_pGrid) return ids;
    for (cocos2d::CCNode* unit : m_pGrid->getUnits())
        if (unit) ids.push_back(unit->getTag());
    return ids;
}

void GameActivityListLayer::UpdateAllUI() {
    for (int id : RowIds()) UpdateUI(id);
}

// Empty slots are skipped but still counted, which keeps the result usable as the index for
// removeUnit. The result is -1 if no row has the id.
int GameActivityListLayer::GetIndexForTag(int id) const {
    if (!m_pGrid) return -1;
    const std::vector<cocos2d::CCNode*>& units = m_pGrid->getUnits();
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i] && units[i]->getTag() == id) return static_cast<int>(i);
    return -1;
}

void GameActivityListLayer::btnEnterActivity(int id, unsigned int kind) {
    // A press may close or rebuild this list.
    retain();
    autorelease();
    if (kind == GameActivityCtl::kAddNumCode) {
        if (QMGameActivity* subject = Subject()) subject->AddActivityNum(static_cast<uint32_t>(id));
        return;
    }
    OnActivity(id);
}

void GameActivityListLayer::EnterActivity(int id) {
    PerformEntry(id);
}

void GameActivityListLayer::PerformEntry(int id) {
    // The lead hero is fetched anew rather than taken from m_pHero, and this local pointer keeps
    // it alive for the whole call, including after the lists are closed.
    const stl::shared_ptr<QMHeroUnit> hero = gald::LeadHero();
    QMGameActivity* subject = hero ? hero->gameActivity.get() : nullptr;
    const GameActivity* entry = subject ? subject->GetGameActivity(static_cast<uint32_t>(id)) : nullptr;
    if (!entry) return;
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* main = gald::MainLayer();
    switch (entry->record.type) {
        case kTypeBattle: {
            if (main) {
                // The battle screen gets its ids before the hero is sent to the NPC, so they are
                // already in place on arrival.
                if (CBattleActivityLayer* battle = main->getBattleActivityLayer())
                    battle->SetBattleActivityID(entry->record.nBattleID, static_cast<unsigned int>(id));
            }
            NavigateRefPopulace ref;
            ref.target = entry->record.npcID;
            ref.kind = 0;
            // The lists close only when navigation reports success; otherwise the player stays on
            // the list.
            if (app && AppDelegate::getSceneHooks()->navigateToNpc(app->getMainScene(), ref))
                gald::CloseShownLists(main);
            return;
        }
        case kTypeStamina:
            if (main) main->openFixTimeActivity();
            return;
        case kTypeWorldBoss:
            if (const stl::shared_ptr<QMGlobalBossSubject> boss =
                    hero->QuerySubject<QMGlobalBossSubject>(gald::kGlobalBossSubject))
                boss->EnterScene();
            return;
        case kTypeThiefHunt:
            gald::CloseShownLists(main);
            if (hero->randSceneNpcSubject) hero->randSceneNpcSubject->Transmit();
            return;
        case kTypeTower:
            if (main) main->openTimePrisionDialog();
            return;
        default:
            return;
    }
}

bool GameActivityListLayer::ActivityStart(int id) {
    CMenuTTFLabel* button = Subject() ? EnterButton(Cell(id)) : nullptr;
    if (!button) return false;
    // This state is final for types BtnEnable does not handle. For the boss and stamina types
    // BtnEnable then sets the button from their own subjects, possibly on a new cell, so the local
    // button pointer must not be used after that call.
    button->setEnabled(true);
    BtnEnable(id);
    return true;
}

bool GameActivityListLayer::ActivityEnd(int id) {
    CMenuTTFLabel* button = Subject() ? EnterButton(Cell(id)) : nullptr;
    if (!button) return false;
    button->setEnabled(false);
    return true;
}

bool GameActivityListLayer::ActivityFinish(int id) {
    if (!Subject() || !EnterButton(Cell(id))) return false;
    UpdateUI(id);
    if (CMainGameLayer* main = gald::MainLayer())
        if (CBattleActivityLayer* battle = dynamic_cast<CBattleActivityLayer*>(main->getBuiltBattleActivityLayer()))
            battle->UpdateUI();
    return true;
}

bool GameActivityListLayer::SynGameActivityNum(int id) {
    if (!Subject() || !EnterButton(Cell(id))) return false;
    UpdateUI(id);
    return true;
}

// Only the boss and stamina types have a running state of their own to ask for. Other types return
// true with button, position and flag untouched, while a missing subject, record or row returns
// false. A row that is not running keeps its place and has its button disabled.
bool GameActivityListLayer::BtnEnable(int id) {
    GameActivity* entry = Subject() ? Subject()->GetGameActivity(static_cast<uint32_t>(id)) : nullptr;
    if (!entry || !m_pHero || !Cell(id)) return false;
    bool running = false;
    switch (entry->record.type) {
        case kTypeWorldBoss: {
            const stl::shared_ptr<QMGlobalBossSubject> boss =
                m_pHero->QuerySubject<QMGlobalBossSubject>(gald::kGlobalBossSubject);
            if (!boss) return false;
            running = boss->status == 1;
            break;
        }
        case kTypeStamina:
            if (!m_pHero->fixTimeSubject) return false;
            running = m_pHero->fixTimeSubject->IsStaminaRunning();
            break;
        default:
            return true;
    }
    if (running) InsertGameActivity(id);
    // The moved row is a fresh cell: the button is set on it.
    if (CMenuTTFLabel* button = EnterButton(Cell(id))) button->setEnabled(running);
    // Written to the subject's own record, so the next SortedActivities places the row by it.
    entry->StartActivity = running;
    return true;
}

// Moves a row to the top by removing its cell and making a new one at index 0: rows A, B, C with C
// moved become C, A, B. The old cell is no longer the row afterwards, so callers must look it up
// again.
bool GameActivityListLayer::InsertGameActivity(int id) {
    if (!Cell(id) || !m_pScroll || !Record(id)) return false;
    const int position = GetIndexForTag(id);
    if (position < 0) return false;
    m_pGrid->removeUnit(static_cast<unsigned int>(position));
    // The fresh cell shows the activity's state, not the template's.
    if (AddCell(id, 0)) UpdateUI(id);
    PlaceRows();
    return true;
}

// Names come from the table by each cell's tag, not from the subject. Every match is signed and
// the last index is returned: matches at 1 and 4 give 4, no match gives -1.
int GameActivityListLayer::SignRows(const kdx_singlebyte::XString& name) {
    int last = -1;
    if (!m_pGrid) return last;
    const _AttributeList<CounterpartData>& table =
        AttributeContent::__LoadAttributeList__<CounterpartData>("db/CounterpartData.xml");
    const std::vector<cocos2d::CCNode*>& units = m_pGrid->getUnits();
    for (size_t i = 0; i < units.size(); ++i) {
        GameActivityCtl* cell = dynamic_cast<GameActivityCtl*>(units[i]);
        if (!cell) continue;
        const CounterpartData* record = table.FindAttribute(static_cast<uint32_t>(cell->getTag()));
        if (!record || record->Name != name) continue;
        cell->SetSign(true);
        last = static_cast<int>(i);
    }
    return last;
}

void GameActivityListLayer::setSign(const kdx_singlebyte::XString& name) {
    SignRows(name);
}

// The tag may belong to a plain label or a menu label, so both are tried. A null text blanks it,
// and a missing node is ignored.
void GameActivityListLayer::SetText(cocos2d::CCNode* cell, int tag, const char* text) {
    if (!cell) return;
    cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(cell, tag);
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node)) {
        label->setString(text ? text : "");
    } else if (CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(node)) {
        button->setString(text ? text : "");
    }
}

void GameActivityListLayer::SetColour(cocos2d::CCNode* cell, int tag, unsigned char r, unsigned char g,
                                      unsigned char b) {
    if (!cell) return;
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(cell, tag)))
        label->setColor(cocos2d::ccc3(r, g, b));
}

void GameActivityListLayer::Show(cocos2d::CCNode* cell, int tag, bool shown) {
    if (!cell) return;
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(cell, tag)) node->setVisible(shown);
}

void GameActivityListLayer::Enable(cocos2d::CCNode* cell, bool enabled) {
    if (CMenuTTFLabel* button = EnterButton(cell)) button->setEnabled(enabled);
}

kdx_singlebyte::XString GameActivityListLayer::CountText(const GameActivity& entry) {
    kdx_singlebyte::XString text;
    // Summed wide: a bought count near the top must not wrap the limit.
    const long long limit = static_cast<long long>(entry.record.nNum) + static_cast<long long>(entry.nGoldAddNum);
    // Both numbers are capped at INT32_MAX to fit %d. With 3 used, a base limit of 5 and 2 bought,
    // the arguments are 3 and 7, giving "3/7".
    text.Format(__language_translate_format_utf8("%d/%d"), static_cast<int>(std::min<long long>(entry.nNum, INT32_MAX)),
                static_cast<int>(std::min<long long>(limit, INT32_MAX)));
    return text;
}

kdx_singlebyte::XString GameActivityListLayer::LevelText(const GameActivity& entry) {
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("%d级开启"),
                static_cast<int>(std::min<long long>(entry.record.nLevel, INT32_MAX)));
    return text;
}

}  // namespace Tessarine
