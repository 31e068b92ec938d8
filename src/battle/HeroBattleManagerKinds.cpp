// The hero controller's kinds, one per sort of battle.
#include "battle/HeroBattleManager.h"

#include <climits>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "net/NetPacket.h"
#include "net/packets/CombatPackets.h"
#include "subject/QMAthleticsSubject.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/SceneAttribute.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace Tessarine {

namespace herobattlemanagerkinds_detail {

// This text and the ones below pass through the translation calls where they are used, so an edit
// here also changes what those calls are given.
const char* const kIdleAct = "待机";
const char* const kInBattle = "你已经进入战斗了";
// The %d is filled with kReviveGold when Revive() formats the question. A changed text must keep
// exactly one integer placeholder.
const char* const kReviveAsk = "是否花费%d元宝立即进入战斗?";
const char* const kConfirm = "确 定";
// Profile key that remembers the player's wish not to be asked again. OnReviveAffirmed() writes
// "1" under it and Revive() reads it back with atoi, so a missing or non-numeric value means the
// question is still shown.
const char* const kReviveAffirmKey = "Affirm/globalBoss/Revive";
const int kInBattleToastKind = 5;
// The stage HUD's death countdown, ms.
const int kStageDeadCountdownMs = 15000;

// Gives an empty pointer for a null hero, so callers can pass Hero() unchecked and test only the
// result.
stl::shared_ptr<QMGlobalBossSubject> BossSubject(const QMHeroUnit* hero) {
    return hero ? hero->QuerySubject<QMGlobalBossSubject>("GlobalBoss")
                : stl::shared_ptr<QMGlobalBossSubject>();
}

}  // namespace herobattlemanagerkinds_detail

// ---- stages ----

stl::shared_ptr<BattleManager> HeroBattleManager_Normal::make(QMHeroUnit* hero) {
    return stl::shared_ptr<BattleManager>(stl::shared_ptr<HeroBattleManager_Normal>::make(hero));
}

// Acts only while auto-fight is on. A win switches it off; with win false it stays on and the hero
// is sent toward the transfer door, either through it when close enough or by a queued walk.
void HeroBattleManager_Normal::BattleComplete(bool win) {
    if (!m_bAutoFight) return;
    if (win) {
        OpenOrCloseAutoFight(false);
        return;
    }
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    // Only the lead hero heads for the door. Another hero run by this controller stops here and
    // keeps its auto-fight setting.
    if (!m_pOwner || !app || !battle || app->getLeadHero().get() != m_pOwner) return;
    // Without a shown door there is no point to walk to.
    const stl::shared_ptr<QMPopulaceUnit> gate = battle->get_TransDoor();
    if (!gate || !gate->GetActionShape()) return;
    cocos2d::CCPoint door;
    // Both branches use door, so BeCloseToDoor() has to fill it in whether it returns true or
    // false.
    if (battle->BeCloseToDoor(m_pOwner->battlePos, door))
        WalkThroughDoor(door, BAS_LeavingByDoor,
                        __language_translate_utf8(herobattlemanagerkinds_detail::kIdleAct));
    else
        AddGoToNextAreaAI(door);
}

// The base revives first and the scene is told afterwards, so the hook sees the hero in its
// revived state. Without a battle scene the revive still takes effect and just the hook is left
// out.
void HeroBattleManager_Normal::OnRevive() {
    HeroBattleManager::OnRevive();
    AppSceneHooks* hooks = nullptr;
    if (CBattleScene* scene = BattleScene(hooks)) hooks->OnRevie(scene);
}

void HeroBattleManager_Normal::OnDead() {
    HeroBattleManager::OnDead();
    AppSceneHooks* hooks = nullptr;
    if (CBattleScene* scene = BattleScene(hooks))
        hooks->OnHeroDead(scene, herobattlemanagerkinds_detail::kStageDeadCountdownMs);
}

// ---- the world boss ----

stl::shared_ptr<BattleManager> HeroBattleManager_Boss::make(QMHeroUnit* hero) {
    // The controller cannot take a weak pointer to itself while it is being constructed, so self
    // is set here once the shared pointer exists. Revive() hands self to the question's callback;
    // a controller made without this step would have its answer dropped, because locking an empty
    // self gives null.
    stl::shared_ptr<HeroBattleManager_Boss> made = stl::shared_ptr<HeroBattleManager_Boss>::make(hero);
    stl::shared_ptr<BattleManager> out(made);
    made->self = out;
    return out;
}

// The skill plays no part in the answer. The hero can be hit by any skill unless it is dead,
// invulnerable or in the dead battle state.
bool HeroBattleManager_Boss::TestBeAtkBySkill(const SkillAttribute*) const {
    if (!m_pOwner || m_pOwner->IsDead() || IsSuperMan() || HasBattleState(BBS_Dead)) return false;
    return true;
}

// Carries out one segment of a skill against the boss: strike, report to the server, then show the
// result. It replaces a search by range with a direct pick of one target, so hits ends up as 0 or
// 1.
void HeroBattleManager_Boss::SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) {
    if (!skill || !m_pOwner) return;
    const SkillAttribute* record = skill->GetSkillAttribute();
    if (!record || !skill->GetActingAttribute()) return;
    // The segment and its index are read before Attack() runs, so the steps below work with the
    // segment being struck whatever Attack() does to the skill's progress.
    const SkillSegmentAttribute* segment = skill->GetCurSegment();
    const bool firstSegment = skill->get_SegmentIndex() == 0;
    skill->Attack();
    if (segment) AddFirstSegmentSuperArmour(*skill);

    if (const stl::shared_ptr<BattleUnitsManager> battle = get_Battle()) {
        NetPacket_SkillAttack report =
            MakeAttackReport(NetPacket_SkillAttack::c_SourceSkill, *battle, *m_pOwner, *record,
                             m_pOwner->cell.x, m_pOwner->cell.y);
        unsigned hits = 0;
        // A segment with a trail hits nothing at this point. It becomes a skill sprite, and the
        // report goes out without a target from this method.
        if (segment && segment->STrail != SSTC_None) {
            AddSkillSprite(skill);
        } else if (segment) {
            // The boss is hit wherever it stands: the first unit with a controller.
            const bool faceLeft = m_pOwner->IsFaceLeft();
            // Only the lowest bit of the show code is kept, so a code of 3 is passed on as 1.
            const int showCode = ShowCodeOf(*m_pOwner, faceLeft) & 1;
            m_pOwner->battleSkill.ShowSkillRange(segment);
            stl::shared_ptr<QMBattleUnit> target;
            for (const auto& entry : battle->getEnemyBattleRoleMap(m_pOwner->party)) {
                if (entry.second && entry.second->controller) {
                    target = entry.second;
                    break;
                }
            }
            if (target && m_pOwner->isVisible()) {
                const stl::shared_ptr<BattleManager> other = target->controller;
                // The target is recorded before the damage is tried, so the report names it even
                // when it is invulnerable or AttackTarget() fails. Only the local hit count
                // depends on that outcome.
                RecordTarget(report, *target);
                if (!other->IsSuperMan() &&
                    AttackTarget(record, segment, target.get(), segment->HitTimes, showCode))
                    ++hits;
            }
        }
        // Sent for every attack made in a battle, including one that found no target or has no
        // current segment.
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(report);
        if (segment) {
            m_pOwner->Show_AddAttackUnit(segment, hits != 0);
            if (hits != 0) CountContinuous(hits);
        }
    }
    // Done for the first segment only, so a skill of several segments passes its cooldown on once
    // per cast and not once per segment. It stands outside the battle block and so also runs when
    // there is no battle.
    if (firstSegment && Hero() && Hero()->skillSubject)
        Hero()->skillSubject->AfterAttack(record->ID, record->CD);
}

// Without the world boss subject the hit is refused. Otherwise the shield is tried before the base
// class, so a hit it absorbs returns true without reaching the base damage handling.
bool HeroBattleManager_Boss::BeAttack(const SkillAttribute* skill, const SkillSegmentAttribute* segment,
                                      const SkillDamageAttribute& damage, const QMBattleUnit* attacker,
                                      int showCode) {
    const stl::shared_ptr<QMGlobalBossSubject> boss = herobattlemanagerkinds_detail::BossSubject(Hero());
    if (!boss) return false;
    // A shield takes the whole hit.
    if (boss->DecShellCount()) return true;
    return HeroBattleManager::BeAttack(skill, segment, damage, attacker, showCode);
}

void HeroBattleManager_Boss::OnRevive() {
    HeroBattleManager::OnRevive();
    AppSceneHooks* hooks = nullptr;
    if (CBattleScene* scene = BattleScene(hooks))
        hooks->OnWorldBossRevie(scene);
}

// The free revive is withdrawn at each death, after the base handling and the scene's countdown
// hook. Revive() then takes the paid route until something sets freeRevive again.
void HeroBattleManager_Boss::OnDead() {
    HeroBattleManager::OnDead();
    AppSceneHooks* hooks = nullptr;
    if (CBattleScene* scene = BattleScene(hooks))
        hooks->OnWorldBossHeroDead(scene, kDeadCountdownMs);
    if (const stl::shared_ptr<QMGlobalBossSubject> boss = herobattlemanagerkinds_detail::BossSubject(Hero()))
        boss->freeRevive = false;
}

// Tries the cheapest route first: a free revive sends the request at once, a remembered consent
// does the same without a question, and otherwise the player is asked and OnReviveAffirmed()
// finishes the job. A hero that is not dead only gets a notice.
void HeroBattleManager_Boss::Revive() {
    using namespace herobattlemanagerkinds_detail;
    if (!HasBattleState(BBS_Dead)) {
        PlayerNotices::Get().Toast(__language_translate_utf8(kInBattle), kInBattleToastKind, false);
        return;
    }
    const stl::shared_ptr<QMGlobalBossSubject> boss = BossSubject(Hero());
    if (boss && boss->freeRevive) {
        SendRequest(kRevivePacketId);
        return;
    }
    AppDelegate* app = sharedAppDelegate();
    if (app && std::atoi(app->getProfile().FindAttribValueEx(kReviveAffirmKey).c_str()) != 0) {
        SendRequest(kRevivePacketId);
        return;
    }
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(kReviveAsk), kReviveGold);
    PlayerQuestion question;
    question.text = text.c_str();
    question.withValue = true;
    question.valueIcon = PlayerNotices::kValueIconGold;
    question.value = static_cast<unsigned>(kReviveGold);
    question.firstCaption = __language_translate_utf8(kConfirm);
    // The box may be answered after the battle has gone: it holds the controller weakly.
    const stl::weak_ptr<BattleManager> controller = self;
    const PlayerAnswer answer([controller](unsigned int buttons) {
        HeroBattleManager_Boss::OnReviveAffirmed(controller, buttons);
    });
    PlayerNotices::Get().Ask(question, answer);
}

// Static because the controller may be gone by the time the player answers. The weak pointer is
// locked for the length of the call, and a dead or empty one casts to null and ends it quietly.
void HeroBattleManager_Boss::OnReviveAffirmed(const stl::weak_ptr<BattleManager>& controller,
                                              unsigned buttons) {
    using namespace herobattlemanagerkinds_detail;
    // buttons is a set of flags, so the confirm button and the "do not ask again" switch can
    // arrive together and are tested separately.
    if (!(buttons & PlayerNotices::kAnswerFirst)) return;
    const stl::shared_ptr<BattleManager> held = controller.lock();
    HeroBattleManager_Boss* boss = dynamic_cast<HeroBattleManager_Boss*>(held.get());
    if (!boss) return;
    AppDelegate* app = sharedAppDelegate();
    // The choice is stored before the gold check, so it is kept even when the player cannot pay
    // this time.
    if (app && (buttons & PlayerNotices::kAnswerSwitchOff))
        app->getProfile().AddAttribEx(kReviveAffirmKey) = "1";
    if (!boss->CanPayGold(kReviveGold)) {
        PromptGold();
        return;
    }
    SendRequest(kRevivePacketId);
}

// ---- the arena ----

stl::shared_ptr<BattleManager> HeroBattleManager_JJC::make(QMHeroUnit* hero) {
    return stl::shared_ptr<BattleManager>(stl::shared_ptr<HeroBattleManager_JJC>::make(hero));
}

// The base call is qualified with BattleManager, so an override in a class between the two would
// be passed over. Auto-fight ends whether the battle was won or not.
void HeroBattleManager_JJC::BattleComplete(bool win) {
    BattleManager::BattleComplete(win);
    if (m_bAutoFight) OpenOrCloseAutoFight(false);
}

void HeroBattleManager_JJC::BattleFailed(bool) {
    if (m_bAutoFight) OpenOrCloseAutoFight(false);
}

// A cost below 1 asks for a free chest, anything else for a paid one, and the bool given to
// ChestAllowed() tells the two apart. False means that no award request was made.
bool HeroBattleManager_JJC::BattleResultAward(int index, int cost) {
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    if (!battle) return false;
    if (cost < 1) {
        if (!ChestAllowed(*battle, false, index, 1)) return false;
        // A free chest is reported as costing nothing.
        return BattleAwardBox(nullptr, 0, static_cast<unsigned>(index), false);
    }
    const stl::shared_ptr<QMAthleticsSubject> athletics =
        Hero() ? Hero()->QuerySubject<QMAthleticsSubject>("Athletics")
                : stl::shared_ptr<QMAthleticsSubject>();
    // Without the arena's page the chest has no price.
    if (!athletics) return false;
    // Gold is checked before the chest itself, so a player who is short sees the gold prompt even
    // if the chest would have been refused as well.
    if (!CanPayGold(GetAwardCustomCoin(athletics->currentRank))) {
        PromptGold();
        return false;
    }
    if (!ChestAllowed(*battle, true, index, 1)) return false;
    return BattleAwardBox(nullptr, static_cast<unsigned>(cost), static_cast<unsigned>(index), false);
}

// Looks up the coin price of the bracket that holds the rank, or 0 when no row matches. A rank of
// 3000000000 is looked up as 2147483647, where a plain cast would have made it negative.
int HeroBattleManager_JJC::GetAwardCustomCoin(unsigned rank) {
    const _AttributeList<AthleticsAwardAttribute>& table =
        AttributeContent::__LoadAttributeList__<AthleticsAwardAttribute>("db/AthleticsAwardAttribute.xml");
    // Ranks past the int range are the lowest bracket, not rank 0.
    const int asInt = rank > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(rank);
    const AthleticsAwardAttribute* row = FindAthleticsAwardByRank(table, asInt);
    return row ? row->AwardCustomCoin : 0;
}

// ---- duels ----

stl::shared_ptr<BattleManager> HeroBattleManager_PK::make(QMHeroUnit* hero) {
    return stl::shared_ptr<BattleManager>(stl::shared_ptr<HeroBattleManager_PK>::make(hero));
}

// ---- time-prison floors ----

stl::shared_ptr<BattleManager> HeroBattleManager_TimePrision::make(QMHeroUnit* hero) {
    return stl::shared_ptr<BattleManager>(stl::shared_ptr<HeroBattleManager_TimePrision>::make(hero));
}

// The outcome is ignored and no base version is called: a finished floor just ends auto-fight, as
// BattleFailed() does.
void HeroBattleManager_TimePrision::BattleComplete(bool) {
    if (m_bAutoFight) OpenOrCloseAutoFight(false);
}

void HeroBattleManager_TimePrision::BattleFailed(bool) {
    if (m_bAutoFight) OpenOrCloseAutoFight(false);
}

// Follows the arena's order of checks, but here the price is the cost passed in: a cost of 20
// needs 20 gold and is reported as 20, while 0 or less takes the free branch and is reported as 0.
bool HeroBattleManager_TimePrision::BattleResultAward(int index, int cost) {
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    if (!battle) return false;
    if (cost < 1) {
        if (!ChestAllowed(*battle, false, index, 1)) return false;
        return BattleAwardBox(nullptr, 0, static_cast<unsigned>(index), false);
    }
    if (!CanPayGold(cost)) {
        PromptGold();
        return false;
    }
    if (!ChestAllowed(*battle, true, index, 1)) return false;
    return BattleAwardBox(nullptr, static_cast<unsigned>(cost), static_cast<unsigned>(index), false);
}

void HeroBattleManager_TimePrision::OnRevive() {
    HeroBattleManager::OnRevive();
    AppSceneHooks* hooks = nullptr;
    if (CBattleScene* scene = BattleScene(hooks)) hooks->OnRevie(scene);
}

// Uses its own scene hook and the shared countdown, where the normal stage passes the longer-named
// stage constant defined at the top.
void HeroBattleManager_TimePrision::OnDead() {
    HeroBattleManager::OnDead();
    AppSceneHooks* hooks = nullptr;
    if (CBattleScene* scene = BattleScene(hooks))
        hooks->OnHeroTimePrisonDead(scene, kDeadCountdownMs);
}

}  // namespace Tessarine
