/*
 * Turns each (value, kind) reply into changes of the hero's activity subject, of the lists already
 * built and of the main screen's button highlights. The kind picks the case. The value is an
 * activity id for a start, entry, finish, end or bought entry, but the hunt's state in the two
 * hunt cases. Where both are told, the subject comes before the lists, so that rows are redrawn
 * from data already updated. A reply that arrives without a hero is dropped whole.
 */
#include "ui/screens/activity/GameActivityPacketHandlers.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "net/NetDispatch.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "subject/QMSubjectFactory.h"
#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/GameActivityLayer.h"
#include "ui/screens/activity/GameEveryDayActivityLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace gameactivitypackethandlers_detail {

const int kChatChannel = 3;
const char kHuntOpened[] = "抓贼活动已经开启";
const char kHuntOver[] = "本次抓捕逃犯活动结束，谢谢大家对光阴空间做出的贡献";
// Main screen buttons the replies light: the daily list, the game list,
// and the activity hall holding both.
const int kDailyButton = 28;
const int kGameButton = 34;
const int kHallButton = 39;

// The world boss's statuses from which it no longer keeps the buttons lit.
const int kBossOverStatus = 2;

// The first reply of a run decides the main buttons' highlights.
bool s_firstReplySeen = false;

// A null main layer makes this a no-op, so the cases below can call it without a check of their
// own.
void Effect(CMainGameLayer* main, int button, bool on) {
    if (main) main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(button), on);
}

void HuntLine(QMHeroUnit& hero, const char* text) {
    hero.Chat_receivedMoudleNewMsg(kChatChannel, __language_translate_utf8(text), kdx_singlebyte::XString(),
                                   kdx_singlebyte::XString(), 0);
}

}  // namespace gameactivitypackethandlers_detail

// Clears just the flag and leaves the highlights alone; they are decided when the next reply finds
// both a hero and a main layer.
void ResetGameActivityFirstReply() {
    gameactivitypackethandlers_detail::s_firstReplySeen = false;
}

void ProcessPacket_GameActivity(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace gameactivitypackethandlers_detail;
    AppDelegate* app = sharedAppDelegate();
    // The shared pointer is held for the whole call, since the raw subject pointer taken below is
    // borrowed from the hero and must not outlive it.
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero) return;
    CMainGameLayer* main = app->getMainGameLayer();
    // Only lists already built are told; a reply builds none.
    CGameActivityLayer* game = main ? main->getGameActivity() : nullptr;
    CGameEveryDayActivityLayer* daily = main ? main->getEveryDayActivityLayer() : nullptr;
    QMGameActivity* subject = hero->gameActivity.get();

    // The flag is set only once the main layer exists, so a reply that comes earlier leaves the
    // decision to a later one. This block can only light buttons: when both tests fail, the
    // highlights stay as they are.
    if (!s_firstReplySeen && main) {
        s_firstReplySeen = true;
        if (hero->TestGetAwardGoods()) {
            Effect(main, kDailyButton, true);
            Effect(main, kHallButton, true);
        }
        if (subject && subject->IsStartOneActivity()) {
            Effect(main, kGameButton, true);
            Effect(main, kHallButton, true);
        }
    }

    const int value = packet.n1;
    // The subject's calls take the id unsigned and the lists take it signed, hence the two copies
    // of one number.
    const uint32_t id = static_cast<uint32_t>(value);
    switch (packet.n2) {
        case QMGameActivity::c_CodeStart:
            if (subject) subject->ActivityStart(id);
            if (game) game->ActivityStart(value);
            if (daily) daily->ActivityStart(value);
            break;
        case QMGameActivity::c_CodeEnter:
            // Once per reply, whichever lists are built.
            GameActivityListLayer::PerformEntry(value);
            break;
        case QMGameActivity::c_CodeFinish:
            if (subject) subject->ActivityFinish(id);
            if (game) game->ActivityFinish(value);
            if (daily) daily->ActivityFinish(value);
            // The battle screen is redrawn only if it is already built; the cast gives null for a
            // missing layer or one of another type, and the step is then skipped. It runs after
            // the subject has recorded the finish.
            if (main)
                if (CBattleActivityLayer* battle =
                        dynamic_cast<CBattleActivityLayer*>(main->getBuiltBattleActivityLayer()))
                    battle->UpdateUI();
            break;
        case QMGameActivity::c_CodeEnd:
            if (subject) subject->ActivityEnd(id);
            if (game) game->ActivityEnd(value);
            if (daily) daily->ActivityEnd(value);
            break;
        case QMGameActivity::c_CodeBought:
            // Counted here once; the lists only redraw the row.
            if (subject) subject->SynAddGoldNum(id);
            if (game) game->SynGameActivityNum(value);
            if (daily) daily->SynGameActivityNum(value);
            break;
        case QMGameActivity::c_CodeHuntOpened:
            HuntLine(*hero, kHuntOpened);
            // The value is stored as the hunt's state, which the daily list reads for its hunt
            // row. With 4 the state becomes 4 and both buttons light; with 2 the state is stored
            // but the highlights do not change.
            if (hero->randSceneNpcSubject) hero->randSceneNpcSubject->state = value;
            if (value == 1 || value == 4) {
                Effect(main, kDailyButton, true);
                Effect(main, kHallButton, true);
            }
            // The reply names no activity id, so there is no single row to refresh and the whole
            // list is redrawn, after the state is stored.
            if (daily) daily->UpdateAllUI();
            break;
        case QMGameActivity::c_CodeHuntOver: {
            HuntLine(*hero, kHuntOver);
            if (hero->randSceneNpcSubject) hero->randSceneNpcSubject->state = value;
            QMFixTimeActivitySubject* fixTime = hero->fixTimeSubject.get();
            const stl::shared_ptr<QMGlobalBossSubject> boss = hero->QuerySubject<QMGlobalBossSubject>("GlobalBoss");
            // The highlights go out only when all of these tests pass, because the daily button
            // also stands for awards, stamina and the boss. If either subject is missing, nothing
            // is known about it and the buttons keep their state.
            if (fixTime && boss && !hero->TestGetAwardGoods() &&
                fixTime->StartStamina != QMFixTimeActivitySubject::c_FirstPeriod &&
                fixTime->StartStamina != QMFixTimeActivitySubject::c_SecondPeriod && boss->status >= kBossOverStatus) {
                Effect(main, kDailyButton, false);
                Effect(main, kHallButton, false);
            }
            if (daily) daily->UpdateAllUI();
            break;
        }
        case QMGameActivity::c_CodeClear:
            if (subject) subject->ClearGameActivityData();
            break;
        default:
            break;
    }
}

// The packet type and the handler are template arguments, so both must change together if the
// packet's layout does.
void RegisterGameActivityPacketHandlers() {
    NetDispatch::SetGamePacketHandler(QMGameActivity::c_ActivityPacket,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_GameActivity>);
}

}  // namespace Tessarine
