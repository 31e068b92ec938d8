/*
 * Applies the world boss event's packets to the lead hero's "GlobalBoss" subject, to the units on
 * the running battle field and to the town's HUD. RegisterWorldBossPacketHandlers ties each packet
 * number to a handler, and the handlers reach their targets through small lookups that return
 * empty when the hero, subject, field or boss is absent. The subject keeps status, free revive and
 * shield count between packets, so later handlers and the status change logic depend on what
 * earlier ones stored. Field changes are skipped outside a world-boss battle, while status and
 * buttons are still kept up to date.
 */
#include "battle/WorldBossPacketHandlers.h"

#include <climits>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/RandomSource.h"
#include "base/TPoint.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "map/ActionShape.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/CombatPackets.h"
#include "net/packets/WorldBossPackets.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace worldbosspackethandlers_detail {

const unsigned short c_Start = 214;
const unsigned short c_Info = 216;
const unsigned short c_Award = 219;
const unsigned short c_Damages = 225;
const unsigned short c_Revive = 228;
const unsigned short c_Life = 231;
const unsigned short c_Visible = 232;
const unsigned short c_Shell = 233;
const unsigned short c_OtherRevive = 234;
const unsigned short c_Enter = 263;
// The buff packet the shield buff is made from; never sent.
const unsigned short c_BuffAddPacket = 289;

const int c_ChatChannel = 3;
const int c_ToastSeconds = 3;
const int c_BossEndMs = 15000;
// Main-button effects of the town's HUD that point at the event.
const int c_EventButtonA = 28;
const int c_EventButtonB = 39;

const char* const kShellEffect = "shell";
const char* const kPreparing = "世界BOSS活动准备开始，BOSS大人即将来袭";
const char* const kStarted = "世界BOSS活动开始了！";
const char* const kSurvived = "世界BOSS活动结束,BOSS未被击退";
const char* const kDrivenOff = "世界BOSS活动已结束，BOSS被众人合力击退了";
const char* const kAboutToStart = "战斗即将开始";

// Both running values count, so callers must not compare with GBS_Running alone. ShowEventButtons
// also applies this test to the thief event's state and the stamina state, which therefore have to
// use the same two numbers for running.
bool IsRunning(int status) {
    return status == GBS_Running || status == GBS_Running2;
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Empty while there is no app or lead hero, or when the hero has no such subject; handlers that
// need the subject drop their packet then.
stl::shared_ptr<QMGlobalBossSubject> BossSubject() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->QuerySubject<QMGlobalBossSubject>("GlobalBoss")
                : stl::shared_ptr<QMGlobalBossSubject>();
}

// The running field when it is a world-boss one.
stl::shared_ptr<BattleUnitsManager> BossField() {
    AppDelegate* app = sharedAppDelegate();
    stl::shared_ptr<BattleUnitsManager> field =
        app ? app->get_Battle() : stl::shared_ptr<BattleUnitsManager>();
    // The kind check keeps these packets from touching units of an ordinary battle, where the
    // boss's battle id 1 could belong to some other opponent.
    if (!field || field->get_Kind() != BFK_WorldBoss) return stl::shared_ptr<BattleUnitsManager>();
    return field;
}

// The boss of the world-boss field; empty outside one.
stl::shared_ptr<QMBattleUnit> Boss(const stl::shared_ptr<BattleUnitsManager>& field) {
    return field ? field->FindBattleUnit(c_WorldBossBattleId, BattleUnitsManager::kOpponents)
                 : stl::shared_ptr<QMBattleUnit>();
}

// The world-boss field, only while its boss is on it.
stl::shared_ptr<BattleUnitsManager> FieldWithBoss() {
    stl::shared_ptr<BattleUnitsManager> field = BossField();
    // Boss accepts an empty field and returns empty for it, so no separate check of the field is
    // needed here.
    return Boss(field) ? field : stl::shared_ptr<BattleUnitsManager>();
}

kdx_singlebyte::XString ShellEffectFile() {
    // Looked up with find, so a missing row gives an empty file name and does not add a row to the
    // shared table.
    const BuffStateShowMap::const_iterator row = theAtt.buffStateShows.find(c_ShellEffectRow);
    return row != theAtt.buffStateShows.end() ? row->second.text4 : kdx_singlebyte::XString();
}

// The event's buttons on the town's HUD follow its status.
void ShowEventButtons(int status) {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (!layer) return;
    // A running boss event lights both buttons at once, without asking about the other events that
    // share them.
    if (IsRunning(status)) {
        AppSceneHooks* hooks = AppDelegate::getSceneHooks();
        hooks->setMainBtnEffect(layer, c_EventButtonA, 1);
        hooks->setMainBtnEffect(layer, c_EventButtonB, 1);
        return;
    }
    // The same buttons serve the thief event, the timed stamina and the award
    // goods: they stay lit while any of these still wants the player.
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    const stl::shared_ptr<QMRandSceneNpcActivitySubject> thief =
        hero->QuerySubject<QMRandSceneNpcActivitySubject>("RandSceneNpc");
    const stl::shared_ptr<QMFixTimeActivitySubject> fixTime = hero->QuerySubject<QMFixTimeActivitySubject>("FixTime");
    // If the hero or either subject is missing, the other events' state is unknown, so the buttons
    // stay as they are; they go dark only when all three checks say there is nothing left.
    if (!thief || !fixTime) return;
    if (IsRunning(thief->state) || IsRunning(fixTime->StartStamina) || hero->TestGetAwardGoods()) return;
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    hooks->setMainBtnEffect(layer, c_EventButtonA, 0);
    hooks->setMainBtnEffect(layer, c_EventButtonB, 0);
}

// The event is over: the hero stands again and the doors are final.
void EndFight(bool drivenOff) {
    // Does nothing for a player who is not on the world-boss field, so the end of the event can be
    // reported to everyone while only fighters are revived and have their doors set.
    const stl::shared_ptr<BattleUnitsManager> field = BossField();
    if (!field) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (hero && hero->controller) hero->controller->OnRevive();
    // drivenOff is the door state: true after the boss was driven off, false when it survived.
    field->set_DoorOpenOrClose(drivenOff, true);
    AppDelegate* app = sharedAppDelegate();
    if (CBattleScene* scene = app ? app->getBattleScene() : nullptr)
        AppDelegate::getSceneHooks()->OnWorldBossEnd(scene, c_BossEndMs);
}

// The battle scene's world-boss panel, when there is one, ends the ghost time.
void EndGhostTime() {
    AppDelegate* app = sharedAppDelegate();
    if (CBattleScene* scene = app ? app->getBattleScene() : nullptr)
        AppDelegate::getSceneHooks()->OnWorldBossTimerOut(scene);
}

}  // namespace worldbosspackethandlers_detail

namespace wbph = worldbosspackethandlers_detail;

// The effect name is the key for both calls, so the same name has to be used to add and to remove
// it. The count decides only between shown and gone: 1 and 5 shields look the same here.
void ShowWorldBossShell(QMBattleUnit& unit, unsigned int count) {
    if (count != 0)
        unit.AddEffect(wbph::kShellEffect, wbph::ShellEffectFile(), QMUnit::kEffectAtFeet, 1000);
    else
        unit.DelEffect(wbph::kShellEffect);
}

void SetWorldBossShellBuff(BattleManager& controller, unsigned int battleId, unsigned int count) {
    // An existing buff only gets its new count; adding again would put a second buff under the
    // same key.
    if (controller.HasBuff(c_ShellBuffKey)) {
        controller.BuffCount(c_ShellBuffKey, count);
        return;
    }
    // Filling a packet lets the shield go through the same AddBuff call that takes a buff packet,
    // so it needs no creation path of its own.
    NetPacket_BattleBuffAdd shield(wbph::c_BuffAddPacket);
    shield.key = c_ShellBuffKey;
    shield.battleId = battleId;
    shield.buffId = c_ShellBuffRecord;
    shield.count = count;
    shield.duration = 0;
    controller.AddBuff(shield);
}

void ProcessPacket_GlobalBossStart(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    using namespace worldbosspackethandlers_detail;
    const stl::shared_ptr<QMGlobalBossSubject> subject = BossSubject();
    if (!subject) return;
    // Read before SetStatus overwrites it; the survived case below needs to know whether the event
    // was running until now.
    const int previous = subject->status;
    const int status = packet.n1;
    subject->SetStatus(status);
    // Done before the switch, so the buttons follow every status, including those that announce
    // nothing.
    ShowEventButtons(status);

    const char* message = nullptr;
    switch (status) {
        case GBS_Preparing:
            message = kPreparing;
            break;
        case GBS_Running:
        case GBS_Running2:
            message = kStarted;
            // Boss returns empty away from the world-boss field, so a player in town gets the
            // message only.
            if (const stl::shared_ptr<QMBattleUnit> boss = Boss(BossField())) boss->setVisible(true);
            break;
        // Going from 1 or 4 to 2 announces the end and closes the fight. Going from 0 to 2, or
        // receiving 2 twice, changes only the stored status and the buttons.
        case GBS_Survived:
            // Only an end seen from a running event is announced.
            if (!IsRunning(previous)) break;
            message = kSurvived;
            EndFight(false);
            break;
        case GBS_DrivenOff:
            message = kDrivenOff;
            EndFight(true);
            break;
        default:
            break;
    }
    // Statuses without a message, and a survived end not seen from a running event, stop here.
    if (!message) return;
    if (const stl::shared_ptr<QMHeroUnit> hero = LeadHero())
        hero->Chat_receivedMoudleNewMsg(c_ChatChannel, __language_translate_utf8(message),
                                        kdx_singlebyte::XString(), kdx_singlebyte::XString(), 0);
}

void ProcessPacket_GlobalBossInfo(Iocp::Android::TcpClient*, NetPacket_GlobalBoss_Info& packet) {
    using namespace worldbosspackethandlers_detail;
    const stl::shared_ptr<QMGlobalBossSubject> subject = BossSubject();
    if (!subject) return;
    // Comes first because the visibility and the toast below read the status back from the
    // subject, not from the packet.
    subject->FlushInfo(packet);
    if (const stl::shared_ptr<QMBattleUnit> boss = Boss(BossField())) {
        const long maxLife = static_cast<long>(packet.bossMaxLife);
        // The second part holds the maximum shifted right by 16 bits: 6553600 gives (6553600,
        // 100). The maximum is set before SetLife, so the current life is applied with the new
        // maximum already in place.
        if (boss->battleData) boss->battleData->MaxLife = TPoint<long>(maxLife, maxLife >> 16);
        boss->SetLife(packet.bossLife);
        boss->setVisible(IsRunning(subject->status));
    }
    // This packet can both grant and withdraw the free revive, while the revive packet only grants
    // it. The ghost time is ended only on a grant.
    subject->freeRevive = packet.freeReturn != 0;
    if (subject->freeRevive) EndGhostTime();
    if (subject->status == GBS_Preparing)
        PlayerNotices::Get().Toast(__language_translate_utf8(kAboutToStart), c_ToastSeconds, false);
}

void ProcessPacket_GlobalBossAward(Iocp::Android::TcpClient*, NetPacket_GlobalBoss_Award&) {
    // The awards come by mail; the packet is read and left.
}

// Only shows numbers over the boss; its life is not changed here but by the info and life packets.
void ProcessPacket_GlobalBossDamages(Iocp::Android::TcpClient*, NetPacket_GlobalBoss_Damages& packet) {
    const stl::shared_ptr<QMBattleUnit> boss = wbph::Boss(wbph::BossField());
    if (!boss) return;
    // The numbers are marked as coming from the side the boss faces: a boss facing right is hit
    // from the right.
    const bool fromRight = !boss->IsFaceLeft();
    for (unsigned int value : packet.damages) {
        // A value past the int range would turn into a heal number.
        const int damage = value > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(value);
        // Each value is shown as a random number of hits spread over a random time. A draw of 25
        // gives 25 % 9 + 1 = 8 hits, and a draw of 25 for the time gives 225 ms; non-negative
        // draws stay within 1 to 9 hits and 200 to 999 ms.
        const unsigned count = 1u + static_cast<unsigned>(KDX::RandomSource::Next() % 9);
        const unsigned totalMs = 200u + static_cast<unsigned>(KDX::RandomSource::Next() % 800);
        boss->battleSkill.ShowDamages(damage, 0, count, totalMs, fromRight, 0);
    }
}

// Records the free revive in the subject even when no battle scene is open; the panel's ghost time
// is ended only if there is one.
void ProcessPacket_GlobalBossRevive(Iocp::Android::TcpClient*, NetPacket_Null&) {
    const stl::shared_ptr<QMGlobalBossSubject> subject = wbph::BossSubject();
    if (!subject) return;
    subject->freeRevive = true;
    wbph::EndGhostTime();
}

void ProcessPacket_GlobalBossLife(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // Only the current life changes; the maximum stays as the last info packet set it.
    if (const stl::shared_ptr<QMBattleUnit> boss = wbph::Boss(wbph::BossField()))
        boss->SetLife(static_cast<unsigned>(packet.n1));
}

void ProcessPacket_GlobalBossVisible(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (const stl::shared_ptr<QMBattleUnit> boss = wbph::Boss(wbph::BossField()))
        boss->setVisible(packet.n1 != 0);
}

// n1 is the battle id of a unit on the hero's side and n2 its shield count. The lead hero gets the
// stored count, the buff and the effect; another player gets the effect alone.
void ProcessPacket_GlobalBoss_Shell(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace worldbosspackethandlers_detail;
    const stl::shared_ptr<BattleUnitsManager> field = FieldWithBoss();
    const stl::shared_ptr<QMBattleUnit> unit =
        field ? field->FindBattleUnit(static_cast<unsigned>(packet.n1), BattleUnitsManager::kHeroSide)
              : stl::shared_ptr<QMBattleUnit>();
    if (!unit) return;
    const unsigned int count = static_cast<unsigned int>(packet.n2);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Compares the objects themselves, so the buff and the count are touched only when the
    // packet's unit is this client's own hero.
    if (hero && hero.get() == unit.get()) {
        // Subject and controller are checked separately, so a missing one does not keep the other
        // from getting the count.
        if (const stl::shared_ptr<QMGlobalBossSubject> subject = BossSubject()) subject->SetShellCount(count);
        if (const stl::shared_ptr<BattleManager> controller = hero->controller)
            SetWorldBossShellBuff(*controller, unit->battleId, count);
    }
    // Outside the hero's branch, so that other players' shields are visible too.
    ShowWorldBossShell(*unit, count);
}

// Brings back the unit whose battle id is in n1. The packet carries no life value, so the unit
// gets 1, enough to be above zero.
void ProcessPacket_GlobalBossOtherRevive(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    const stl::shared_ptr<BattleUnitsManager> field = wbph::FieldWithBoss();
    const stl::shared_ptr<QMBattleUnit> player =
        field ? field->FindBattleUnit(static_cast<unsigned>(packet.n1), BattleUnitsManager::kHeroSide)
              : stl::shared_ptr<QMBattleUnit>();
    if (!player) return;
    player->SetLife(1);
    // The shape may be absent, in which case the life is still restored and only the colour change
    // is skipped.
    if (ActionShape* shape = player->GetActionShape()) shape->SetGray(false);
}

// Needs neither the subject nor a field, since this is the packet that leads into the boss scene;
// its contents are handed on to the app unchanged.
void ProcessPacket_EnterWorldBoss(Iocp::Android::TcpClient*, NetPacket_EnterWroldBoss& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_WorldBossScene(packet);
}

// ReadThen ties a packet class to its handler, so the class named here has to match both the
// handler's parameter and what the server sends under that number. The award packet is registered
// too, although its handler does nothing. c_BuffAddPacket is left out because it only labels the
// packet built for the shield.
void RegisterWorldBossPacketHandlers() {
    using namespace worldbosspackethandlers_detail;
    NetDispatch::SetGamePacketHandler(c_Start,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_GlobalBossStart>);
    NetDispatch::SetGamePacketHandler(
        c_Info, &NetDispatch::ReadThen<NetPacket_GlobalBoss_Info, &ProcessPacket_GlobalBossInfo>);
    NetDispatch::SetGamePacketHandler(
        c_Award, &NetDispatch::ReadThen<NetPacket_GlobalBoss_Award, &ProcessPacket_GlobalBossAward>);
    NetDispatch::SetGamePacketHandler(
        c_Damages, &NetDispatch::ReadThen<NetPacket_GlobalBoss_Damages, &ProcessPacket_GlobalBossDamages>);
    NetDispatch::SetGamePacketHandler(
        c_Revive, &NetDispatch::ReadThen<NetPacket_Null, &ProcessPacket_GlobalBossRevive>);
    NetDispatch::SetGamePacketHandler(c_Life,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_GlobalBossLife>);
    NetDispatch::SetGamePacketHandler(
        c_Visible, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_GlobalBossVisible>);
    NetDispatch::SetGamePacketHandler(
        c_Shell, &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_GlobalBoss_Shell>);
    NetDispatch::SetGamePacketHandler(
        c_OtherRevive, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_GlobalBossOtherRevive>);
    NetDispatch::SetGamePacketHandler(
        c_Enter, &NetDispatch::ReadThen<NetPacket_EnterWroldBoss, &ProcessPacket_EnterWorldBoss>);
}

}  // namespace Tessarine
