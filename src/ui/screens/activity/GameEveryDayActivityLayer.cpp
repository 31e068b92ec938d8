/*
 * Builds the rows of the daily activities and keeps each cell's texts, colours, button and
 * highlight in step with the hero's subjects. InitLayer fills the grid from the sorted records,
 * UpdateUI redraws one row by id, and OnActivity answers a press on it. A row's look comes from
 * its activity record plus, by type, the stamina, hunt, boss or monthly card subject. UpdateUI and
 * OnActivity choose by the same record fields, so a label and what its button does must be changed
 * together.
 */
#include "ui/screens/activity/GameEveryDayActivityLayer.h"

#include <algorithm>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMMonthlyCardSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace everydayactivity_detail {

// Looked up afresh on each call instead of being kept as a member; it can be null, so callers test
// it.
CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

bool IsSlot(int32_t slot) {
    return slot == QMFixTimeActivitySubject::c_FirstPeriod || slot == QMFixTimeActivitySubject::c_SecondPeriod ||
           slot == QMFixTimeActivitySubject::c_ThirdPeriod;
}

}  // namespace everydayactivity_detail

namespace edad = everydayactivity_detail;

const char* const CGameEveryDayActivityLayer::kLayoutPath = "ui/config/activity/ui_config_game_activity.xml";

CGameEveryDayActivityLayer::CGameEveryDayActivityLayer() {}

CGameEveryDayActivityLayer::~CGameEveryDayActivityLayer() {}

// Two-step creation: a layer whose init succeeds goes to the autorelease pool, so the caller must
// add it to a parent or retain it to keep it. A failed init gives null.
CGameEveryDayActivityLayer* CGameEveryDayActivityLayer::create() {
    CGameEveryDayActivityLayer* layer = new CGameEveryDayActivityLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// The base call comes first either way. Hiding turns off the highlight of this list's main button,
// whatever state the activities are in, and redraws nothing.
void CGameEveryDayActivityLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) {
        UpdateAllUI();
        return;
    }
    if (CMainGameLayer* main = edad::MainLayer())
        main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kMainButton), false);
}

// A full rebuild. When the hero, subject or grid is missing it returns before the clear, so
// existing rows stay.
void CGameEveryDayActivityLayer::InitLayer() {
    if (!m_pHero || !Subject() || !m_pGrid) return;
    std::vector<GameActivity> list = SortedActivities();
    // A zero end time means the newbie offers do not apply, so the shop and treasure bowl entries
    // are taken out of the copied list; the subject's own records are untouched and the order of
    // the rest is kept.
    if (m_pHero->newbieEndTime == 0) {
        for (uint32_t type : {kTypeNewbieShop, kTypeTreasureBowl})
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [type](const GameActivity& entry) { return entry.record.type == type; }),
                       list.end());
    }
    m_pGrid->clear();
    for (const GameActivity& entry : list) {
        if (entry.record.nActivityType != kActivityClass) continue;
        // The position is the number of cells already in the grid, not the loop's index, so
        // skipped classes leave no gap: if the second of three entries is skipped, the third goes
        // to position 1.
        AddCell(static_cast<int>(entry.record.ID), m_pGrid->getUnitCount());
    }
    PlaceRows();
}

// Returns false when the id has no row or no record. Cells are redrawn in place, so whatever an
// earlier call set must be set again here or it stays.
bool CGameEveryDayActivityLayer::UpdateUI(int id) {
    if (!m_pGrid || !m_pHero) return false;
    GameActivityCtl* cell = Cell(id);
    const GameActivity* entry = Record(id);
    if (!cell || !entry) return false;
    const CounterpartData& record = entry->record;
    CMenuTTFLabel* button = EnterButton(cell);
    const bool levelReached = HeroLevelReached(*entry);

    SetText(cell, kDescTag, record.Desc.c_str());
    // The hunt's description keeps the colour it already has.
    if (record.type != kTypeThiefHunt) SetColour(cell, kDescTag, 255, 255, 255);

    // For the card type, nNum 1 marks the monthly card; other values are the login award row,
    // whose highlight just follows the waiting awards.
    if (record.type == kTypeCard && record.nNum == 1) {
        // Enabled first, because an earlier redraw may have disabled it after the day's gold was
        // taken.
        if (button) button->setEnabled(true);
        if (QMMonthlyCardSubject* card = m_pHero->monthlyCardSubject.get()) {
            const int32_t days = card->CanGetNum;
            const bool taken = card->Geted != 0;
            const char* text = "领取";
            // The label must match what OnActivity does. With 5 days left and a card that can be
            // added, an untaken day keeps the claim label and a taken one shows the renewal label;
            // with 0 days it offers the subscription. If no card can be added and the day is
            // taken, the button is disabled.
            if (card->CanAddCard()) {
                if (days <= 0) {
                    text = "包月";
                } else if (taken) {
                    text = "续费";
                }
            } else if (taken && button) {
                button->setEnabled(false);
            }
            SetText(cell, kEnterTag, __language_translate_utf8(text));
            SetColour(cell, kMonthlyTag, 255, 0, 0);
            if (days > 0) {
                kdx_singlebyte::XString left;
                left.Format(__language_translate_format_utf8("包月剩余天数%d"), static_cast<int>(days));
                SetText(cell, kMonthlyTag, left.c_str());
                Show(cell, kHighlightTag, true);
            } else {
                SetText(cell, kMonthlyTag, "");
                Show(cell, kHighlightTag, false);
            }
        }
    } else if (record.type == kTypeCard) {
        Show(cell, kHighlightTag, m_pHero->TestGetAwardGoods());
    }

    if (record.nNum != 0) {
        SetText(cell, kCountTag, CountText(*entry).c_str());
        Show(cell, kCountTag, false);
    }

    SetText(cell, kLevelTag, LevelText(*entry).c_str());
    if (levelReached) {
        SetColour(cell, kLevelTag, 0, 0, 0);
    } else {
        SetColour(cell, kLevelTag, 255, 0, 0);
    }

    if (record.type == kTypeStamina) {
        SetText(cell, kTime1Tag, record.strStartTime.c_str());
        SetText(cell, kTime2Tag, record.strEndTime.c_str());
        SetText(cell, kTime3Tag, record.strStartTime1.c_str());
        QMFixTimeActivitySubject* fixTime = m_pHero->fixTimeSubject.get();
        const int32_t slot = fixTime ? fixTime->period : 0;
        // Stamina has three periods, shown through the record's start, end and second start texts.
        // The label of the current period turns green and the others red: in the second period,
        // time 2 is green while 1 and 3 are red.
        const struct {
            int tag;
            int32_t slot;
        } labels[] = {{kTime1Tag, QMFixTimeActivitySubject::c_FirstPeriod},
                      {kTime2Tag, QMFixTimeActivitySubject::c_SecondPeriod},
                      {kTime3Tag, QMFixTimeActivitySubject::c_ThirdPeriod}};
        for (const auto& label : labels) {
            if (label.slot == slot) {
                SetColour(cell, label.tag, 0, 255, 0);
            } else {
                SetColour(cell, label.tag, 255, 0, 0);
            }
        }
        const bool open = fixTime && edad::IsSlot(slot) && levelReached;
        Enable(cell, open);
        // Without the stamina subject open is false, so the pointer is not read. Once the reward
        // flag is set the highlight goes, but the button stays enabled.
        Show(cell, kHighlightTag, open && !fixTime->GetRewardFlg());
    } else if (record.type == kTypeThiefHunt) {
        SetText(cell, kTime2Tag, record.strStartTime.c_str());
        SetText(cell, kTime3Tag, record.strEndTime.c_str());
        // State 1 colours the start time green and state 4 the end time; whether the row can be
        // entered is left to IsRunning and the hero's level.
        const int32_t state = m_pHero->randSceneNpcSubject ? m_pHero->randSceneNpcSubject->state : 0;
        if (state == 1) {
            SetColour(cell, kTime2Tag, 0, 255, 0);
        } else {
            SetColour(cell, kTime2Tag, 255, 0, 0);
        }
        if (state == 4) {
            SetColour(cell, kTime3Tag, 0, 255, 0);
        } else {
            SetColour(cell, kTime3Tag, 255, 0, 0);
        }
        const bool open = m_pHero->randSceneNpcSubject && m_pHero->randSceneNpcSubject->IsRunning() && levelReached;
        Enable(cell, open);
        Show(cell, kHighlightTag, open);
    } else if (record.type == kTypeWorldBoss) {
        const stl::shared_ptr<QMGlobalBossSubject> boss = m_pHero->QuerySubject<QMGlobalBossSubject>("GlobalBoss");
        if (!boss) return true;
        const int status = boss->status;
        // Status 1 or 4 opens the row, if the level is reached. With status 4 the start time is
        // red, the end time green and the button enabled.
        const bool open = (status == 1 || status == 4) && levelReached;
        Enable(cell, open);
        Show(cell, kHighlightTag, open);
        if (status == 1) {
            SetColour(cell, kTime2Tag, 0, 255, 0);
        } else {
            SetColour(cell, kTime2Tag, 255, 0, 0);
        }
        if (status == 4) {
            SetColour(cell, kTime3Tag, 0, 255, 0);
        } else {
            SetColour(cell, kTime3Tag, 255, 0, 0);
        }
        SetText(cell, kTime2Tag, record.strStartTime.c_str());
        SetText(cell, kTime3Tag, record.strEndTime.c_str());
    } else if (record.type == kTypeNewbieShop || record.type == kTypeTreasureBowl) {
        Show(cell, kHighlightTag, true);
    }

    // This part's event buys one more entry, so it is shown only for records that carry the flag.
    Show(cell, kAddNumTag, record.nAddNumFlg != 0);
    return true;
}

// Card, seven-day and newbie rows are handled here through dialogs or the card subject; other
// types only ask to enter, and the hero moves when the server's reply reaches PerformEntry.
void CGameEveryDayActivityLayer::OnActivity(int id) {
    const GameActivity* entry = Record(id);
    if (!entry || !m_pHero) return;
    CMainGameLayer* main = edad::MainLayer();
    switch (entry->record.type) {
        case kTypeCard: {
            if (entry->record.nNum != 1) {
                if (main) main->openTotalLoginAwardDialog();
                return;
            }
            QMMonthlyCardSubject* card = m_pHero->monthlyCardSubject.get();
            if (!card) return;
            const bool taken = card->Geted != 0;
            if (!card->CanAddCard()) {
                if (!taken) card->GetDayGold();
                return;
            }
            // A waiting day is claimed before any payment is offered: with 5 days left and nothing
            // taken, the press claims, and the next one, once the day counts as taken, opens the
            // charge dialog.
            if (card->CanGetNum > 0 && !taken) {
                card->GetDayGold();
                return;
            }
            if (main) main->openChargeInputDialog();
            return;
        }
        case kTypeSevenDay:
            if (main) main->openSevenLogin();
            return;
        case kTypeNewbieShop:
            if (main) main->openNewbicActivityShopDialog();
            return;
        case kTypeTreasureBowl:
            if (main) main->openNewbicActivityTreasureBowlDialog();
            return;
        default:
            if (QMGameActivity* subject = Subject()) subject->EnterGameActivity(static_cast<uint32_t>(id));
            return;
    }
}

}  // namespace Tessarine
