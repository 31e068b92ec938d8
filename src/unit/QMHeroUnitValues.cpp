// The hero's currencies, single values, function-opening rules and its
// reaction to wallet changes.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMSubject.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace qmherounitvalues_detail {

using kdx_singlebyte::XString;

// The hero state whose value is the copper bonus, in per mille.
const int c_ExtraMoneyState = 201;

// The "HeroState" subject's bonus of a timed state; false without that
// subject or without such a state.
bool HeroStateValue(const QMHeroUnit& hero, int state, long& second) {
    second = 0;
    if (!hero.heroStateSubject) return false;
    TPoint<long> value;
    if (!hero.heroStateSubject->GetStateValue(static_cast<PassiveSkillState>(state), value)) return false;
    second = value.y;
    return true;
}

// The "Mission" subject's answers (IsCompleted, LookforMission); false
// without that subject.
bool MissionCompleted(const QMHeroUnit& hero, uint32_t missionId) {
    return hero.missionSubject && hero.missionSubject->IsCompleted(missionId);
}
bool MissionAccepted(const QMHeroUnit& hero, uint32_t missionId) {
    return hero.missionSubject && static_cast<bool>(hero.missionSubject->LookforMission(missionId));
}

// The rule row of k; null for a kind beyond the table.
const MainBtnOpenRuleAtt* RuleRow(OpenMainBtnClassify k) {
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    const std::vector<MainBtnOpenRuleAtt>& rows = theAtt.mainBtnOpenRules;
    if (static_cast<int>(k) < 0 || static_cast<size_t>(k) >= rows.size()) return nullptr;
    return &rows[static_cast<size_t>(k)];
}

// "完成[%s]任务后" or "接取[%s]任务后" with the mission's name, or "未知任务".
void AppendMissionStep(XString& text, uint32_t missionId, const char* format) {
    MissionAttribute* mission =
        AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml").FindAttribute(missionId);
    if (mission && !mission->Name.IsEmpty()) {
        XString step;
        step.Format(__language_translate_format_utf8(format), mission->Name.c_str());
        text += step;
    } else {
        text += __language_translate_utf8("未知任务");
    }
}

// The main game layer; null without one.
CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// The red dots follow the hero's money and goods.
void RefreshNotices() {
    if (CMainGameLayer* layer = MainLayer()) AppDelegate::getSceneHooks()->refreshAllVisibleNotices(layer);
}

// The main button that lights up when the total charge grows (the VIP one).
const int c_ChargeButton = 6;

}  // namespace qmherounitvalues_detail

// ---- currencies ----

int QMHeroUnit::GetCurrency(MoneyClassify k) const {
    if (static_cast<int>(k) < 0 || k >= MoneyClassify_Count) return 0;
    return currencies[k];
}

bool QMHeroUnit::TestChgCurrency(MoneyClassify k, int delta) const {
    if (static_cast<int>(k) < 0 || k >= MoneyClassify_Count) return false;
    if (delta == 0) return true;
    // In 64 bits: an amount near the cap plus a large gain must not wrap.
    const long long current = currencies[k];
    if (delta < 0) return current + delta >= 0;
    if (k != MoneyClassify_Copper) return current + delta <= kMaxCurrency;
    return current + delta + GetExtraMoney(delta) <= kMaxCurrency;
}

int QMHeroUnit::ExtraMoneyOf(int amount, long permille) {
    const float bonus = static_cast<float>(amount) * (static_cast<float>(permille) * 0.001f);
    if (!(bonus > static_cast<float>(INT_MIN) && bonus < static_cast<float>(INT_MAX))) {
        return bonus > 0 ? INT_MAX : (bonus < 0 ? INT_MIN : 0);
    }
    return static_cast<int>(bonus);
}

int QMHeroUnit::GetExtraMoney(int amount) const {
    if (amount < 1) return 0;
    long permille = 0;
    if (!qmherounitvalues_detail::HeroStateValue(*this, qmherounitvalues_detail::c_ExtraMoneyState, permille))
        return 0;
    return ExtraMoneyOf(amount, permille);
}

bool QMHeroUnit::ChgCurrency(MoneyClassify k, int value, bool, bool, bool, bool) {
    if (static_cast<int>(k) < 0 || k >= MoneyClassify_Count) return false;
    const int old = currencies[k];
    currencies[k] = value;
    moneyEvent(k, value, _kdxClampToInt32(static_cast<long long>(value) - old));
    qmherounitvalues_detail::RefreshNotices();
    return true;
}

// ---- single values ----

uint32_t QMHeroUnit::get_SingleValue(SingleValueClassify k) const {
    const int slot = static_cast<int>(k) - kSingleValueFirst;
    if (slot < 0 || slot >= kSingleValueCount) return 0;
    return singleValues[slot];
}

unsigned long long QMHeroUnit::get_SingleValueUint64(SingleValueUint64Classify k) const {
    const int slot = static_cast<int>(k) - 1;
    if (slot < 0 || slot >= kSingleValue64Count) return 0;
    return singleValues64[slot];
}

bool QMHeroUnit::ModifySingleValue(SingleValueClassify k, unsigned value, bool, bool fire) {
    const int slot = static_cast<int>(k) - kSingleValueFirst;
    if (slot < 0 || slot >= kSingleValueCount) return false;
    const uint32_t old = singleValues[slot];
    singleValues[slot] = value;
    const int delta = static_cast<int>(static_cast<uint32_t>(value - old));
    if (k == SVC_TotalGold) {
        // The charge screen, the lead hero's name label (its VIP icon) and
        // the charge button follow the total charge.
        if (CMainGameLayer* layer = qmherounitvalues_detail::MainLayer()) {
            AppSceneHooks* hooks = AppDelegate::getSceneHooks();
            hooks->reopenChargeMain(layer);
            if (const stl::shared_ptr<QMHeroUnit> lead = sharedAppDelegate()->getLeadHero())
                lead->ShowNameLabel();
            hooks->setMainBtnEffect(layer, qmherounitvalues_detail::c_ChargeButton, 1);
        }
    }
    if (k == SVC_GuildStation) {
        // The guild hall, the guild tab notices and notice 20.
        if (CMainGameLayer* layer = qmherounitvalues_detail::MainLayer())
            AppDelegate::getSceneHooks()->refreshGuildStation(layer);
    }
    if (fire) singleValueEvent(k, static_cast<int>(value), delta);
    return true;
}

bool QMHeroUnit::ModifySingleValueUint64(SingleValueUint64Classify k, unsigned long long value, bool) {
    const int slot = static_cast<int>(k) - 1;
    if (slot < 0 || slot >= kSingleValue64Count) return false;
    const unsigned long long old = singleValues64[slot];
    singleValues64[slot] = value;
    singleValue64Event(k, static_cast<long long>(value), static_cast<long long>(value - old));
    return true;
}

uint32_t QMHeroUnit::get_ProfessionBit() const {
    // Shifting by 32 or more is undefined; such a profession matches no mask.
    const uint32_t prof = static_cast<uint32_t>(profession);
    return prof < 32 ? (1u << prof) : 0u;
}

// ---- opening rules ----

bool QMHeroUnit::IsFuncOpened(OpenMainBtnClassify k) const {
    using namespace qmherounitvalues_detail;
    const MainBtnOpenRuleAtt* row = RuleRow(k);
    if (!row) return false;
    const uint32_t complete = static_cast<uint32_t>(row->finishMission);
    const uint32_t accept = static_cast<uint32_t>(row->acceptMission);
    const uint32_t level = static_cast<uint32_t>(row->requireLevel);
    if (complete == 0 && accept == 0 && level == 0) return true;
    const uint32_t heroLevel = static_cast<uint32_t>(std::max(get_Level(), 1));
    if (level != 0 && heroLevel >= level) return true;
    if (complete != 0 && MissionCompleted(*this, complete)) return true;
    if (accept == 0) return false;
    return MissionCompleted(*this, accept) || MissionAccepted(*this, accept);
}

kdx_singlebyte::XString QMHeroUnit::GetFuncOpenRuleDescription(OpenMainBtnClassify k) const {
    using namespace qmherounitvalues_detail;
    const MainBtnOpenRuleAtt* row = RuleRow(k);
    if (!row) return XString(__language_translate_utf8("无此功能"));
    const uint32_t complete = static_cast<uint32_t>(row->finishMission);
    const uint32_t accept = static_cast<uint32_t>(row->acceptMission);
    const uint32_t level = static_cast<uint32_t>(row->requireLevel);
    XString text;
    if (level >= 2) {
        XString step;
        step.Format(__language_translate_format_utf8("%u级"), level);
        text += step;
    }
    if (complete != 0) AppendMissionStep(text, complete, "完成[%s]任务后");
    if (accept != 0) AppendMissionStep(text, accept, "接取[%s]任务后");
    if (complete == 0 && accept == 0 && level == 0) return XString(__language_translate_utf8("此功能不开放"));
    text += __language_translate_utf8("开放");
    return text;
}

kdx_singlebyte::XString QMHeroUnit::GetFuncOpenRuleTip(OpenMainBtnClassify k) const {
    const kdx_singlebyte::XString description = GetFuncOpenRuleDescription(k);
    kdx_singlebyte::XString tip;
    tip.Format(__language_translate_format_utf8("此功能将于%s"), description.c_str());
    return tip;
}

// ---- wallet changes ----

void QMHeroUnit::OnWalletChanged(unsigned unitSlot, WalletClassify kind, unsigned slot, int synch) {
    QMEquipableUnit::OnWalletChanged(unitSlot, kind, slot, synch);
    if (kind == Wallet_0 && unitSlot == 0) {
        FlushBD();
        if (slot == 2) {
            const unsigned exterior = get_ExteriorEquipID();
            // A subject told may not change the set, but walk a copy all the same.
            const std::vector<stl::shared_ptr<QMSubject>> told = subjectList;
            for (const stl::shared_ptr<QMSubject>& subject : told)
                if (subject) subject->OnOwnerExteriorChanged(exterior);
        }
    }
    // Forged equipment (change kind 1 or 2) may complete a forging goal.
    if (kind == Wallet_0 && (synch == 1 || synch == 2) && missionSubject) {
        const stl::shared_ptr<QMWallet> worn = GetWallet(Wallet_0);
        const stl::shared_ptr<QMGoods> goods = worn ? (*worn)[slot] : stl::shared_ptr<QMGoods>();
        if (goods) missionSubject->OnEquipmentForged(static_cast<EquipSlotClassify>(slot), goods->get_ForgeLev());
    }
    CMainGameLayer* layer = qmherounitvalues_detail::MainLayer();
    if (layer && kind == Wallet_0) AppDelegate::getSceneHooks()->refreshForgeTabNotices(layer);
    qmherounitvalues_detail::RefreshNotices();
}

}  // namespace Tessarine
