/*
 * Drives the player's own hero through a battle. The frame update runs the attack pause, the combo
 * display, the base update, held skill chains and the walk through an open door. The XP skill,
 * revival and chests are checked here and then requested by packet; XP mode and revival take
 * effect in a later call, CastXPSkill with fromServer set and OnRevive. The revival count, potion
 * count and best combo outlive a rebirth within one battle, while the running combo does not.
 * Owner, battle and scene may be gone at a call, so methods fetch them anew and test for null.
 */
#include "battle/HeroBattleManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/AsynchDelegate.h"
#include "base/XString.h"
#include "battle/BattleData.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCTime.h"
#include "map/ActionShape.h"
#include "map/RoleActions.h"
#include "map/ShapeFunction.h"
#include "map/UnitMoveInBattle.h"
#include "net/NetPacket.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMTimePrisionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemSetAttribute.h"
#include "tables/RoleAttribute.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace herobattlemanager_detail {

// HeroMove treats two angles closer than this as the same direction, so a steady joystick does not
// restart the run.
const float kAngleEpsilon = 0.0001f;
const int kValueDisplayKind = 23;
const char* const kReviveEffectKey = "BattleEffect/Revive";
const char* const kReviveSoundKey = "Sound/LevUp";
// Paid chests have a price for stage types 2 to 5.
const int kFirstPricedStageType = 2;
// Both ends are inclusive. A stage of type 1 or 6 keeps its percent at 0, so its paid chest meets
// the money checks with a price of 0.
const int kLastPricedStageType = 5;

void Toast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// Seconds since 1970 on the game clock.
long long NowSeconds() {
    // Whole seconds only, so CountContinuous judges the combo window in steps of one second.
    return static_cast<long long>(cocos2d::CCClock::nowMicros() / 1000000);
}

// Truncates toward zero, within 32 bits.
long long TruncatedPrice(float v) {
    // NaN must go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    // The literal becomes 2147483648 as a float, the nearest value a float can hold. Anything
    // below it fits the cast, where 37.5 gives 37 and -3.7 gives -3.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<long long>(v);
}

// The end of the door walk: the controller is reached only while its unit
// still holds it.
class DoorWalkDone : public KDX::AsynchInvoke {
public:
    // Holds the unit weakly, so a walk still pending does not keep a removed unit alive.
    DoorWalkDone(const stl::weak_ptr<QMUnit>& unit, const BattleManager* controller)
        : m_wpUnit(unit), m_pController(controller) {}
    void Invoke() override {
        const stl::shared_ptr<QMBattleUnit> unit = stl::dynamic_pointer_cast<QMBattleUnit>(m_wpUnit.lock());
        // The stored controller is compared but not dereferenced, so it may already be destroyed.
        // A unit that has since been given another controller, or none, does not move the scene
        // on.
        if (!unit || unit->controller.get() != m_pController) return;
        AppSceneHooks* hooks = nullptr;
        if (CBattleScene* scene = HeroBattleManager::BattleScene(hooks)) hooks->GotoNextBattleScene(scene);
    }

private:
    stl::weak_ptr<QMUnit> m_wpUnit;
    const BattleManager* m_pController;
};

}  // namespace herobattlemanager_detail

// Sets hooks on every path and returns a scene only together with non-null hooks, so callers need
// to test just the result.
CBattleScene* HeroBattleManager::BattleScene(AppSceneHooks*& hooks) {
    AppDelegate* app = sharedAppDelegate();
    CBattleScene* scene = app ? app->getBattleScene() : nullptr;
    hooks = scene ? AppDelegate::getSceneHooks() : nullptr;
    return hooks ? scene : nullptr;
}

// The packet carries nothing but its id. Without an app the request is dropped silently and the
// caller is not told.
void HeroBattleManager::SendRequest(unsigned short packetId) {
    NetPacket_Null packet(packetId);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// The translated text goes in as an argument of "%s", so a percent sign in a translation is not
// read as a format.
void HeroBattleManager::PromptGold() {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeGold("%s", __language_translate_utf8("元宝不足"));
}

void HeroBattleManager::PromptCopper() {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeCoin("%s", __language_translate_utf8("铜币不足"));
}

// A negative m_fAttackPause or m_fComboDisplay means that timer is off; zero already counts as
// running, which is why both start at -1.
HeroBattleManager::HeroBattleManager(QMHeroUnit* hero)
    : m_pHero(hero),
      m_fMoveAngle(0.0f),
      m_fAngleTimer(0.0f),
      m_fAttackPause(-1.0f),
      m_nCombo(0),
      m_nXPAttacks(0),
      m_nComboWindow(0),
      m_nLastHitTime(0),
      m_fComboDisplay(-1.0f),
      m_nBestCombo(0),
      m_bXPMode(false),
      m_nReviveCount(0) {
    m_bAutoFight = false;
    m_pOwner = hero;
    // Interval is capped before the cast so that a huge value cannot turn into a negative window.
    // Without a hero attribute the window stays 0, and a hit in a later second then starts a new
    // combo.
    if (hero && hero->heroAttribute)
        m_nComboWindow = static_cast<int32_t>(std::min<uint32_t>(hero->heroAttribute->Interval, INT32_MAX));
}

HeroBattleManager::~HeroBattleManager() {}

QMHeroUnit* HeroBattleManager::Hero() const {
    // The unit lets go of its controller when it goes: the hero with it.
    return m_pOwner && m_pOwner == m_pHero ? m_pHero : nullptr;
}

bool HeroBattleManager::Initialize(QMBattleUnit* owner, const stl::shared_ptr<BattleUnitsManager>& battle, Layer* layer,
                                   bool newBattle) {
    // Not hand-driven for the base: the hero's AI table lets auto fight on.
    if (!BattleManager::Initialize(owner, battle, layer, false)) return false;
    if (QMHeroUnit* hero = Hero()) {
        if (hero->skillSubject) hero->skillSubject->ResetBattleSkills(newBattle);
    }
    // A battle carried on into another scene keeps these counts, so revival and potion prices go
    // on from where they were.
    if (newBattle) {
        m_nBestCombo = 0;
        m_nReviveCount = 0;
        owner->regainCount = 0;
    }
    // Done for a new and a continued battle alike: AI actions queued before this call are dropped
    // rather than carried over.
    m_nAIPhase = BAP_Idle;
    m_AIActions.clear();
    return true;
}

void HeroBattleManager::InitAction(Layer* layer) {
    if (!m_pOwner) return;
    m_pOwner->battleMove.Init(m_pOwner, true);
    m_pOwner->battleSkill.Init(m_pOwner, layer, true);
    ChangeActionState(BAS_Idle);
}

QMBattleUnit* HeroBattleManager::get_Owner() const {
    return Hero();
}

// ---- per frame ----

void HeroBattleManager::update_Client(float dt) {
    // While paused, the frame ends here, so the combo display, base update and door check stand
    // still too. With a pause of 0.05 and frames of 0.03, the first leaves 0.02 and the second
    // goes below zero and resumes the figure; normal updating starts again with the frame after
    // that.
    if (m_fAttackPause >= 0.0f) {
        m_fAttackPause -= dt;
        if (m_fAttackPause < 0.0f) SetAttackPhase(-1.0f);
        return;
    }
    // Counts up from kComboShowStart and is restarted by a hit. With a window of 5 the event with
    // 0 goes out after about 4.9 seconds. m_nCombo keeps its value; the next hit decides whether
    // it goes on.
    if (m_fComboDisplay >= 0.0f) {
        m_fComboDisplay += dt;
        if (m_fComboDisplay > static_cast<float>(m_nComboWindow)) {
            m_fComboDisplay = -1.0f;
            event(BattleEvent_Combo, 0);
        }
    }
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    if (!m_pOwner || !battle) return;
    BattleManager::update_Client(dt);
    // Tested again because the base update has run since the first test and the lines below
    // dereference the owner.
    if (!m_pOwner) return;

    // A held skill key casts its chain on as soon as the hero may act.
    if (!m_bAutoFight && IsCanAction()) {
        // The chain is cast by the same call the AI uses, but only with auto fight off, so a held
        // key and the AI do not both choose skills.
        const stl::shared_ptr<QMSkillUnit> combo = GetComboSkill();
        if (combo) CastSkillByAI(combo->GetSkillAttribute());
    }

    if (GetActionState() != BAS_Running) return;
    AppDelegate* app = sharedAppDelegate();
    cocos2d::CCPoint door;
    // Only the controller of the lead hero starts the walk; another hero runs on past the open
    // door. BeCloseToDoor stands last, as its door point is needed only once the other tests pass.
    if (battle->get_DoorOpenOrClose() && IsCanAction() && app && app->getLeadHero().get() == m_pOwner &&
        battle->BeCloseToDoor(m_pOwner->battlePos, door)) {
        WalkThroughDoor(door, BAS_Running, kdx_singlebyte::XString());
        return;
    }
    // HeroMove may store a new angle while the hero cannot move, without passing it to battleMove.
    // A hero in the running state picks it up here within about half a second.
    m_fAngleTimer += dt;
    if (m_fAngleTimer >= kAngleRefreshSeconds) {
        m_fAngleTimer = 0.0f;
        m_pOwner->battleMove.SetMoveAngle(m_fMoveAngle);
    }
}

void HeroBattleManager::WalkThroughDoor(const cocos2d::CCPoint& door, BattleActionState state,
                                        const kdx_singlebyte::XString& act) {
    using namespace herobattlemanager_detail;
    if (!m_pOwner) return;
    // The lock lasts as long as the walk action below, both taken from kDoorWalkMs; change them
    // together.
    AddBattleState(BBS_ActionLock, kDoorWalkMs, nullptr, 0);
    ChangeActionState(state, act, true, true, 0);
    ActionShape* figure = m_pOwner->GetActionShape();
    cocos2d::CCNode* node = figure ? figure->GetNode() : nullptr;
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    // m_pOwner is a raw pointer, while the callback needs a weak one, so the shared pointer is
    // looked up by id and party.
    stl::shared_ptr<QMBattleUnit> held =
        battle ? battle->FindBattleUnit(m_pOwner->battleId, m_pOwner->party) : stl::shared_ptr<QMBattleUnit>();
    // Another unit found under the same id must not be used for the callback. The walk is then
    // left out and the scene changes at once.
    if (held.get() != m_pOwner) held = stl::shared_ptr<QMBattleUnit>();
    cocos2d::CCAction* walk = nullptr;
    if (node && held) {
        cocos2d::CCCallFuncX* done =
            cocos2d::CCCallFuncX::create(new DoorWalkDone(stl::shared_ptr<QMUnit>(held), this));
        MoveUnitActionAutoChangeFace* move =
            MoveUnitActionAutoChangeFace::create(kDoorWalkMs / 1000.0f, door, figure, true, 0.0f);
        // The callback stands second in the sequence, so the scene changes after the move has
        // ended. If either part could not be created there is no walk at all.
        walk = done && move ? cocos2d::CCSequence::create(move, done, nullptr) : nullptr;
    }
    if (walk) {
        node->runAction(walk);
        return;
    }
    // Nothing to walk with: on at once.
    AppSceneHooks* hooks = nullptr;
    if (CBattleScene* scene = HeroBattleManager::BattleScene(hooks)) hooks->GotoNextBattleScene(scene);
}

// Resets what belongs to one life. m_nBestCombo and m_nReviveCount are left alone because they
// count over the whole battle.
void HeroBattleManager::RebornInit() {
    BattleManager::RebornInit();
    m_fMoveAngle = 0.0f;
    m_fAngleTimer = 0.0f;
    m_fAttackPause = -1.0f;
    m_fComboDisplay = -1.0f;
    m_nCombo = 0;
    m_bXPMode = false;
    m_nXPAttacks = 0;
    // Zero means no hit yet, so the first hit after a rebirth skips the window test and counts up
    // from 0.
    m_nLastHitTime = 0;
    m_bAutoFight = false;
    if (m_pOwner) m_pOwner->autoFight = false;
    if (QMHeroUnit* hero = Hero()) {
        if (hero->skillSubject) hero->skillSubject->ResetBattleSkills(false);
    }
}

// A call with win false leaves auto fight as it is.
void HeroBattleManager::BattleComplete(bool win) {
    if (win) OpenOrCloseAutoFight(false);
}

void HeroBattleManager::BattleFailed(bool) {
    OpenOrCloseAutoFight(false);
}

// ---- movement ----

bool HeroBattleManager::HeroMove(float angle, bool keepAuto) {
    using herobattlemanager_detail::kAngleEpsilon;
    // With keepAuto set, a move yields to auto fight and its angle is not even stored. Without it,
    // the move is taken as the player's own and ends auto fight first.
    if (keepAuto && m_bAutoFight) return false;
    if (!keepAuto) OpenOrCloseAutoFight(false);
    // The angle is remembered although the move is refused, so the refresh in update_Client can
    // use it later.
    if (!IsCanMove()) {
        m_fMoveAngle = angle;
        return false;
    }
    m_pOwner->moving = true;
    // The state is tested along with the angle: a standing hero must start even if the angle
    // equals the last one.
    if (std::fabs(angle - m_fMoveAngle) < kAngleEpsilon && GetActionState() == BAS_Running) return false;
    m_fMoveAngle = angle;
    ChangeActionState(BAS_Running);
    m_pOwner->battleMove.StartManualMove(angle);
    return true;
}

bool HeroBattleManager::HeroStopMove() {
    if (IsCanMove()) {
        StopOwnerMove();
        if (IsCanAction())
            ChangeActionState(BAS_Idle);
        else
            ChangeActionState(BAS_Idle, kdx_singlebyte::XString(), false, false, 0);
    }
    // Sent even when the hero could not be stopped just now, so listeners hear of the request in
    // both cases.
    event(BattleEvent_HeroStopped, 0);
    return true;
}

// ---- attacks and the combo ----

void HeroBattleManager::SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) {
    BattleManager::SkillAttack(skill);
    // Reports the skill's ID and CD at segment 0 alone, so the later segments of a chain do not
    // report the same cast again.
    if (!skill || skill->get_SegmentIndex() != 0) return;
    const SkillAttribute* record = skill->GetSkillAttribute();
    QMHeroUnit* hero = Hero();
    if (record && hero && hero->skillSubject) hero->skillSubject->AfterAttack(record->ID, record->CD);
}

// With a window of 5 and the last hit at second 100, a hit at 105 still joins the combo and one at
// 106 starts over with its own hits. The sum is tested by subtraction before adding, so it stops
// at INT32_MAX instead of overflowing.
void HeroBattleManager::CountContinuous(unsigned hits) {
    const long long now = herobattlemanager_detail::NowSeconds();
    const int32_t added = static_cast<int32_t>(std::min<unsigned>(hits, INT32_MAX));
    // A lapsed combo starts over at this hit, which also starts the new window;
    // a cleared time would let the next hit, however late, join this one.
    if (m_nLastHitTime != 0 && m_nLastHitTime + m_nComboWindow < now)
        m_nCombo = added;
    else
        m_nCombo = m_nCombo > INT32_MAX - added ? INT32_MAX : m_nCombo + added;
    m_nLastHitTime = now;
    m_fComboDisplay = kComboShowStart;
    event(BattleEvent_Combo, m_nCombo);
    // Equalling the best combo sends no event; it has to be exceeded.
    if (m_nCombo > m_nBestCombo) {
        m_nBestCombo = m_nCombo;
        event(BattleEvent_BestCombo, m_nBestCombo);
    }
}

// Zero or more freezes the figure and its effects, a negative value releases them. The release
// normally comes from the countdown in update_Client, so a pause of 0 ends with the next frame
// that has a positive dt.
void HeroBattleManager::SetAttackPhase(float seconds) {
    m_fAttackPause = seconds;
    if (!m_pOwner) return;
    ActionShape* figure = m_pOwner->GetActionShape();
    cocos2d::CCNode* node = figure ? figure->GetNode() : nullptr;
    if (seconds < 0.0f) {
        if (node) node->resumeSchedulerAndActions();
        m_pOwner->resumeBattleEffects();
    } else {
        if (node) node->pauseSchedulerAndActions();
        m_pOwner->pauseBattleEffects();
    }
}

// ---- the XP skill ----

bool HeroBattleManager::CastXPSkill(bool on, bool fromServer) {
    using namespace herobattlemanager_detail;
    // The answer to the request sent at the end of this method. It alone switches the mode, and it
    // clears the attack count both on entering and on leaving.
    if (fromServer) {
        m_bXPMode = on;
        m_nXPAttacks = 0;
        event(BattleEvent_XPMode, on ? 1 : 0);
        return true;
    }
    // No second request while the mode is on. A local call does not look at the value of "on".
    if (m_bXPMode) return false;
    QMHeroUnit* hero = Hero();
    // Anger of 999 is refused and 1000 passes. This method does not deduct the anger.
    if (!hero || hero->get_SingleValue(SVC_XP) < static_cast<uint32_t>(kXPAnger)) {
        Toast("怒气集满后才能释放爆发技");
        return false;
    }
    if (!hero->skillSubject || !hero->skillSubject->GetXPSkill()) {
        Toast("还未学习任何爆发技");
        return false;
    }
    SendRequest(kXPSkillPacketId);
    return true;
}

bool HeroBattleManager::XPSkillAttack() {
    // Counts from the last mode switch or rebirth: ten attacks pass and the eleventh is refused.
    if (m_nXPAttacks >= kMaxXPAttacks) return false;
    QMHeroUnit* hero = Hero();
    const stl::shared_ptr<QMSkillUnit> xp =
        hero && hero->skillSubject ? hero->skillSubject->GetXPSkill() : stl::shared_ptr<QMSkillUnit>();
    const SkillAttribute* record = xp ? xp->GetSkillAttribute() : nullptr;
    if (!record) return false;
    const SkillSegmentAttribute* segment = xp->GetCurSegment();
    if (const stl::shared_ptr<BattleUnitsManager> battle = get_Battle()) {
        // Taken first: a hit may change the party while it is walked.
        std::vector<stl::shared_ptr<QMBattleUnit>> targets;
        for (const auto& entry : battle->getBattleRoleMap(BattleUnitsManager::kOpponents))
            if (entry.second) targets.push_back(entry.second);
        for (const stl::shared_ptr<QMBattleUnit>& target : targets) {
            // The shared pointer keeps the target's controller alive through the hit, even if the
            // hit makes the target let go of it.
            const stl::shared_ptr<BattleManager> other = target->controller;
            if (!other || !other->TestBeAtkBySkill(record)) continue;
            AttackTarget(record, segment, target.get(), 1, ShowCodeOf(*hero, target->IsFaceLeft()));
        }
    }
    // Counted and sent even if no target could be hit, so an attack into an empty field still uses
    // up one of the ten.
    ++m_nXPAttacks;
    SendRequest(kXPAttackPacketId);
    return true;
}

// ---- items and potions ----

bool HeroBattleManager::UseItemSkill(const SkillAttribute* skill) {
    QMHeroUnit* hero = Hero();
    if (!hero || hero->IsDead() || HasBattleState(BBS_Dead)) {
        herobattlemanager_detail::Toast("当前无法执行操作");
        return false;
    }
    if (!hero->skillSubject) return false;
    // The item's skill becomes a skill unit of the hero and then takes the ordinary CastSkill
    // path. No unit, or a result other than kCastOk, counts as not used.
    const stl::shared_ptr<QMSkillUnit> unit = hero->skillSubject->LearnItemSkill(skill);
    return unit && CastSkill(unit) == QMSkillUnit::kCastOk;
}

void HeroBattleManager::OnUseRegain(int life, int mana) {
    using namespace herobattlemanager_detail;
    if (!m_pOwner) return;
    // The server's amounts on the present values, held within 0 and 32 bits.
    const long long newLife = std::max(0LL, std::min(static_cast<long long>(m_pOwner->life) + life, 0xFFFFFFFFLL));
    const long long newMana = std::max(0LL, std::min(static_cast<long long>(m_pOwner->mana) + mana, 0xFFFFFFFFLL));
    m_pOwner->SetLife(static_cast<unsigned>(newLife));
    m_pOwner->SetMana(static_cast<unsigned>(newMana));
    // Raised before the price is read, so the price shown is that of the next potion. With three
    // prices, the first use shows the entry at index 1 and the third use finds none left.
    ++m_pOwner->regainCount;

    AppSceneHooks* hooks = nullptr;
    CBattleScene* scene = HeroBattleManager::BattleScene(hooks);
    // Life, mana and the count are already changed at this point; without a scene only the display
    // is skipped.
    if (!scene) return;
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("生命+%d"), life);
    hooks->setValueCtlData(scene, kValueDisplayKind, text, true, 255, 0, 0);
    text.Format(__language_translate_format_utf8("法力+%d"), mana);
    hooks->setValueCtlData(scene, kValueDisplayKind, text, true, 0, 0, 255);
    const std::vector<int>& prices = theAtt.hpRegainList;
    // Unlike PriceAt, this does not stay at the last price: past the end of the list the potion
    // display is told false instead.
    if (m_pOwner->regainCount < prices.size()) {
        const int price = prices[m_pOwner->regainCount];
        hooks->updateHpRegainGold(scene, price >= 0 ? 1 : 0, price);
    } else {
        hooks->updateHpRegain(scene, false);
    }
}

// ---- death and revival ----

void HeroBattleManager::OnDead() {
    if (!m_pOwner) return;
    // Must come before SetDead, or the sound would not play at all. A repeated call for a dead
    // hero stays silent.
    if (!m_pOwner->IsDead() && m_pOwner->attribute && !m_pOwner->attribute->Sound.IsEmpty()) {
        if (AppDelegate* app = sharedAppDelegate()) app->PlaySound(m_pOwner->attribute->Sound.c_str(), false);
    }
    m_pOwner->SetDead();
    if (ActionShape* figure = m_pOwner->GetActionShape()) figure->SetGray(true);
    // The time is virtual and in milliseconds: 50000 here, and -1 for the world boss, where the
    // ghost stays until revived.
    AddBattleState(BBS_Dead, GetGhostSecs(), nullptr, 0);
}

void HeroBattleManager::OnDeadActionComplete(bool show) {
    ShowGhost(show, false);
}

// The count holds the revivals already done, so the first one is priced by entry 0.
int HeroBattleManager::GetReviveGold() const {
    return PriceAt(theAtt.reviveCost, m_nReviveCount);
}

// For the list 10, 20, 50 the index 0 gives 10, and both 2 and 7 give 50. An empty list makes the
// revival free, as Revive asks for nothing at 0.
int HeroBattleManager::PriceAt(const std::vector<int>& list, unsigned index) {
    if (list.empty()) return 0;
    return index < list.size() ? list[index] : list.back();
}

bool HeroBattleManager::CanPayGold(long long gold) const {
    QMHeroUnit* hero = Hero();
    return hero && gold <= hero->GetCurrency(MoneyClassify_Gold);
}

bool HeroBattleManager::CanPayCopper(long long copper) const {
    QMHeroUnit* hero = Hero();
    return hero && copper <= hero->GetCurrency(MoneyClassify_Copper);
}

// The sign of the price picks the money: -500 needs 500 copper, 30 needs 30 gold. Nothing is
// deducted and the hero stays a ghost here; OnRevive does the actual revival.
void HeroBattleManager::Revive() {
    if (!m_pOwner || !m_pOwner->IsDead()) return;
    const int price = GetReviveGold();
    // Widened before the sign is turned, since negating the lowest int would overflow.
    if (price < 0 && !CanPayCopper(-static_cast<long long>(price))) {
        PromptCopper();
        return;
    }
    if (price > 0 && !CanPayGold(price)) {
        PromptGold();
        return;
    }
    SendRequest(kRevivePacketId);
}

void HeroBattleManager::OnRevive() {
    using namespace herobattlemanager_detail;
    if (!m_pOwner) return;
    ChangeActionState(BAS_Idle);
    // Takes back the state OnDead added, which also blocks UseItemSkill while it lasts.
    RemoveBattleState(BBS_Dead);
    // Moves GetReviveGold on to the next entry of the price list.
    ++m_nReviveCount;
    AppDelegate* app = sharedAppDelegate();
    if (ActionShape* figure = m_pOwner->GetActionShape()) {
        figure->SetGray(false);
        figure->set_ActName(__language_translate_utf8("待机"), true, true, 0);
        cocos2d::CCNode* node = figure->GetNode();
        cocos2d::CCNode* parent = node ? node->getParent() : nullptr;
        if (app && parent) {
            const kdx_singlebyte::XString effect = app->getConfig().FindAttribValueEx(kReviveEffectKey);
            if (!effect.IsEmpty())
                ShapeFunction::AddDelayRemoveShape(parent, effect, figure->get_Location(), 1, 1.0f, false);
        }
    }
    if (app) app->PlayConfiguredSound(kReviveSoundKey);
    // Auto fight switched on while a ghost (as on entering the world boss) holds too.
    const bool autoFight = m_bAutoFight;
    // The potions used stay counted through the rebirth.
    const uint32_t regains = m_pOwner->regainCount;
    RebornInit();
    if (!m_pOwner) return;
    m_pOwner->regainCount = regains;
    // Has to follow RebornInit, which switches auto fight off.
    if (autoFight) OpenOrCloseAutoFight(true);
}

// ---- buffs ----

void HeroBattleManager::UpdateSpecialBuffBD(const stl::shared_ptr<QMBattleBuffUnit>& buff) {
    // Three tower values feed five attributes: the physical attack and defence values serve for
    // magic as well. With life 100, attack 20 and defence 10, both damage entries gain 20 and both
    // defence entries 10. They are added to what the layer holds, so a second call on a layer not
    // reset in between counts them twice.
    if (!buff || !buff->HasBuff(BDEC_TimePrison)) return;
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    QMHeroUnit* hero = Hero();
    if (!battle || battle->get_Kind() != BFK_TimePrison || !hero || !hero->timePrisionSubject) return;
    const QMTimePrisionSubject& tower = *hero->timePrisionSubject;
    BattleData_Buff& layer = GetBuffLayer();
    const long life = tower.GetBuffValue(BDC_MaxLife);
    const long attack = tower.GetBuffValue(BDC_PhysicDamage);
    const long defence = tower.GetBuffValue(BDC_PhysicDefence);
    layer.Pair(BDC_MaxLife)->y += life;
    layer.Pair(BDC_PhysicDamage)->y += attack;
    layer.Pair(BDC_MagicDamage)->y += attack;
    layer.Pair(BDC_PhysicDefence)->y += defence;
    layer.Pair(BDC_MagicDefence)->y += defence;
}

// ---- award chests ----

bool HeroBattleManager::ChestAllowed(const BattleUnitsManager& battle, bool paid, int index, uint32_t allowance) const {
    // The range is tested before the index is used for the lookup. Free and paid chests have
    // separate counters, and the test is strict: an allowance of 1 permits a chest only while none
    // of that kind has been taken.
    if (index < 0 || index >= BattleUnitsManager::kChestsPerKind) return false;
    if (battle.IsChestOpened(paid, index)) return false;
    return (paid ? battle.paidChestsTaken : battle.freeChestsTaken) < allowance;
}

bool HeroBattleManager::BattleResultAward(int index, int cost) {
    using namespace herobattlemanager_detail;
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    if (!battle) return false;
    const BattleStageDLevelAttribute* level = battle->get_StageLevel();
    if (!level) {
        Toast("关卡错误！");
        return false;
    }
    QMHeroUnit* hero = Hero();
    // The cost passed in only tells free from paid here. The price checked below comes from the
    // stage level, while the cost itself is sent on unchanged.
    const bool paid = cost != 0;
    _GUID setGuid;
    if (!paid) {
        const bool more = level->CanAddTimes && hero &&
                          static_cast<long long>(hero->get_Level()) >= static_cast<long long>(level->FreeAddCondition);
        // The comparison keeps the sum from wrapping to 0, which would forbid even the first
        // chest; at UINT32_MAX the allowance is 1. A FreeAddTimes of 2 gives 3 chests to a hero of
        // sufficient level.
        const uint32_t allowance = more && level->FreeAddTimes < UINT32_MAX ? level->FreeAddTimes + 1 : 1;
        if (!ChestAllowed(*battle, false, index, allowance)) return false;
        setGuid = level->NormalSet;
    } else {
        uint32_t allowance = 1;
        int percent = 0;
        const int type = static_cast<int>(level->Type);
        if (level->CanAddTimes && type >= kFirstPricedStageType && type <= kLastPricedStageType) {
            const VipCapability* vip =
                hero ? theAtt.GetVipCapability(static_cast<int>(hero->get_SingleValue(SVC_Vip))) : nullptr;
            // A negative extra is raised to 0, as the cast below would turn it into a huge
            // allowance.
            const int extra = vip ? std::max(0, vip->ExtraPaidChests(type)) : 0;
            allowance = static_cast<uint32_t>(extra) + 1;
            // The percent depends on how many paid chests were already taken, so it is read anew
            // for each request.
            theAtt.PaidChestPercent(type, battle->paidChestsTaken, percent);
        }
        if (!ChestAllowed(*battle, true, index, allowance)) return false;
        // A percent of 150 on a CostGold of 25 gives 37.5, cut to 37. Gold and copper are worked
        // out separately and the hero must hold both amounts.
        const float share = static_cast<float>(percent) / 100.0f;
        const long long gold = TruncatedPrice(share * static_cast<float>(level->CostGold));
        const long long copper = TruncatedPrice(share * static_cast<float>(level->CostCoin));
        if (!CanPayGold(gold)) {
            PromptGold();
            return false;
        }
        if (!CanPayCopper(copper)) {
            PromptCopper();
            return false;
        }
        setGuid = level->GoldSet;
    }
    // The set is looked up just to make sure the chest has contents; BattleAwardBox does not read
    // it.
    const ItemSetAttribute* set =
        AttributeContent::__LoadAttributeList__<ItemSetAttribute>("db/ItemSetAttribute.xml").FindAttributeByGuid(setGuid);
    if (!set || set->Entries.empty()) {
        Toast("宝箱中没有物品！");
        return false;
    }
    return BattleAwardBox(set, static_cast<unsigned>(cost), static_cast<unsigned>(index), paid);
}

// Sends the index first and the cost second. The taken counters stay unchanged here, and the
// result is true even if there was no app to send with.
bool HeroBattleManager::BattleAwardBox(const ItemSetAttribute*, unsigned cost, unsigned index, bool) {
    NetPacket_IntInt packet(kAwardBoxPacketId);
    packet.n1 = static_cast<int>(index);
    packet.n2 = static_cast<int>(cost);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
    return true;
}

}  // namespace Tessarine
