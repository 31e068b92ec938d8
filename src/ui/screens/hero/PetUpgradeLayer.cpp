/*
 * Runs the dialog in which one pet gains experience by devouring the hero's other pets, pet eggs
 * and dans. updateGoods collects the candidates and binds them to grid cells; a tap, the
 * auto-choose button or choosePetEgg then fills m_vChosen, and setChangeDatas previews the result.
 * The devour button may ask first, then sends the chosen slots through the hero, whose
 * PetEvent_GobbleUp reloads the pet and the list. m_vCandidates owns the units, while the cells
 * and m_vChosen only borrow them, so both must let go before the units are deleted. setDatas has
 * to come before updateGoods, because the list leaves out the pet being raised.
 */
#include "ui/screens/hero/PetUpgradeLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCProtocols.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/PetRules.h"
#include "unit/ItemEffectors.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

const char* const PetUpgradeLayer::kCellTemplate = "pet_gobble_up_unit";

namespace petupgradelayer_detail {

using kdx_singlebyte::XString;
using namespace petrules;

const char* const kNoGridLog = "PetUpgradeLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kFullToast = "经验已满！";
// The questions are stored untranslated; btnGobbleUpCallback translates the one it picks when it
// opens the box.
const char* const kAskDans = "要吞噬的宠物有内丹，是否确认吞噬？";
const char* const kAskPetQuality = "要吞噬的宠物中有品质较高的，是否确认吞噬？";
const char* const kAskEggQuality = "要吞噬的宠物蛋中有品质较高的，是否确认吞噬？";
// From this quality up, eating a pet or an egg is asked first.
constexpr uint32_t kAskFromQuality = 3;
// A pet with this many inlaid dans is asked about.
constexpr unsigned int kAskFromDans = 2;
constexpr float kBlinkSeconds = 1.0f;
// The operation log entry of a devour request.
constexpr unsigned int kLogPet = 9;
constexpr unsigned int kLogGobbleUp = 1;

// Every node that shows only during a preview. cleanChangeDatas hides exactly these, so a preview
// row added in setChangeDatas needs its mark and value here too, or it stays on screen.
const int kPreviewTags[] = {
    PetUpgradeLayer::kStrengthMarkTag,     PetUpgradeLayer::kStrengthNewTag,
    PetUpgradeLayer::kMuscleMarkTag,       PetUpgradeLayer::kMuscleNewTag,
    PetUpgradeLayer::kIntelligenceMarkTag, PetUpgradeLayer::kIntelligenceNewTag,
    PetUpgradeLayer::kCombatMarkTag,       PetUpgradeLayer::kCombatNewTag,
};

// Searches the whole subtree, so the layout may nest a part at any depth.
cocos2d::CCNode* Part(cocos2d::CCNode* host, int tag) { return NodeUtil::getDeepChildByTag(host, tag); }

// Null when the node is missing or is not a CTTFLabel, since dynamic_cast passes null through;
// callers test the result instead of assuming the layout is complete.
CTTFLabel* LabelOf(cocos2d::CCNode* host, int tag) { return dynamic_cast<CTTFLabel*>(Part(host, tag)); }

void SetLabel(cocos2d::CCNode* host, int tag, const char* text) {
    if (CTTFLabel* label = LabelOf(host, tag)) label->setString(text);
}

// Undoes a fade that was stopped halfway. The colour protocol is a separate base from CCNode,
// hence the dynamic_cast; a null or unsuitable node is left alone.
void SetOpaque(cocos2d::CCNode* node) {
    if (cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(node)) rgba->setOpacity(255);
}

// Fades in and out, a second each way, until stopped.
void Blink(cocos2d::CCNode* node) {
    if (!node) return;
    // Without this a second call would stack another endless fade on the node, and the two would
    // fight over its opacity.
    node->stopAllActions();
    node->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCSequence::create(
        cocos2d::CCFadeIn::create(kBlinkSeconds), cocos2d::CCFadeOut::create(kBlinkSeconds), nullptr)));
}

// For example, 3000000000 prints as 2147483647 instead of wrapping to a negative number.
XString Number(long long value) {
    // The labels print ints; values past that range show its bound.
    const long long bounded = std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value));
    XString text;
    text.Format("%d", static_cast<int>(bounded));
    return text;
}

XString LevelText(uint64_t level) {
    XString text;
    // The level is 64 bits wide but the format takes an int, so it is bounded before the cast.
    text.Format(__language_translate_format_utf8("LV:%d"), static_cast<int>(std::min<uint64_t>(level, INT_MAX)));
    return text;
}

// Adds without wrapping: the test subtracts from the maximum, which cannot underflow. With a five
// below the maximum and b = 10 the result is the maximum, not 4.
uint64_t AddCapped(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// A negative price in the table counts as free; cast directly, it would become a huge unsigned
// need.
uint64_t RowExp(const PetLevelTable& row) { return row.exp > 0 ? static_cast<uint64_t>(row.exp) : 0u; }

// need(0) + .. + need(count - 1), as the pet level table prices each level.
uint64_t LevelExpSum(uint64_t count) {
    // Before the tables are loaded every level counts as free, so the sum is 0.
    if (!theAtt.isGlobalDatabaseLoaded()) return 0;
    uint64_t sum = 0;
    ForEachLevelRowBelow(theAtt.petLevels, count, [&sum](const PetLevelTable& row, uint64_t times) {
        // A row can stand for several levels, given by times. The product is checked by division
        // first, and the zero test in front of it keeps that division valid.
        const uint64_t exp = RowExp(row);
        sum = AddCapped(sum, exp != 0 && times > UINT64_MAX / exp ? UINT64_MAX : times * exp);
    });
    return sum;
}

// The row that prices leaving the level; null for a level the table does not
// list (or before the tables are loaded).
const PetLevelTable* LevelRow(uint64_t level) {
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    // The bound matters where long is 32 bits: a larger level would otherwise change its value in
    // the cast.
    return FindLevelRowUpToLast(theAtt.petLevels, static_cast<long>(std::min<uint64_t>(level, LONG_MAX)));
}

// Where experience takes a pet of a level, as the pet's own AddExp takes it:
// it rises while the experience pays for the level and the cap (the hero's
// level) is not reached; a level the table does not price is not left.
// capped: it stands at the cap with the level paid for, so more is lost.
struct LevelWalk {
    uint64_t level;
    // What remains after paying for the levels climbed. When capped is set it is at least the
    // level's need and may be far more.
    uint64_t exp;
    bool capped;
};

// Each pass either returns or raises the level, so the loop ends. With a last row that needs 100,
// level 10, experience 350 and cap 20, three levels are paid at once and the walk stops at level
// 13 with 50 left. With cap 12 only two are taken, and it ends at level 12 with 150 left and
// capped set.
LevelWalk WalkLevels(uint64_t level, uint64_t exp, uint64_t cap) {
    for (;;) {
        const PetLevelTable* row = LevelRow(level);
        // Experience equal to the need already pays for the level, so this test must stay strict.
        if (!row || exp < RowExp(*row)) return LevelWalk{level, exp, false};
        const uint64_t need = RowExp(*row);
        if (level >= cap) return LevelWalk{level, exp, true};
        if (row == &theAtt.petLevels.back()) {
            // Every further level needs the same: as many at once as are paid for.
            const uint64_t steps = need == 0 ? cap - level : std::min(cap - level, exp / need);
            level += steps;
            exp -= steps * need;
            continue;
        }
        exp -= need;
        ++level;
    }
}

// Sets the bar and its caption together so they cannot disagree. The caption is looked up as a
// direct child of the bar, and without a bar nothing is written.
void ShowBar(cocos2d::CCNode* host, float percentage) {
    cocos2d::CCProgressTimer* bar = dynamic_cast<cocos2d::CCProgressTimer*>(Part(host, PetUpgradeLayer::kExpBarTag));
    if (!bar) return;
    bar->setPercentage(percentage);
    XString text;
    text.Format("%.2f%%", static_cast<double>(percentage));
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(bar->getChildByTag(PetUpgradeLayer::kExpLabelTag)))
        label->setString(text.c_str());
}

// Backpack slots count from 0, so the slot count itself is already out of range. An empty pointer
// stands for no backpack as well as for a slot past its end.
stl::shared_ptr<QMGoods> BackpackGoods(const QMHeroUnit& hero, uint32_t slot) {
    const stl::shared_ptr<QMWallet> backpack = hero.GetWallet(Wallet_1);
    if (!backpack || slot >= backpack->get_SlotCount()) return stl::shared_ptr<QMGoods>();
    return (*backpack)[slot];
}

void EnableButton(cocos2d::CCNode* host, bool enabled) {
    if (CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(Part(host, PetUpgradeLayer::kGobbleUpButtonTag))) {
        button->setEnabled(enabled);
    }
}

}  // namespace petupgradelayer_detail

// What devouring the unit is worth; 0 for anything that can no longer be found. A pet returns all
// it has absorbed: if levels 0 and 1 cost 10 and 20, a pet at level 2 with 5 experience is worth
// 35. Slots are looked up at the time of the call, so the units must match the hero's current pets
// and backpack.
uint64_t get_GobbleUp_Exp(const PetGobbleUpUnit* unit) {
    using namespace petupgradelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!unit || !hero) return 0;
    if (unit->kind == PetGobbleUp_Pet) {
        const stl::shared_ptr<QMPetUnit> pet = hero->get_PetUnit(unit->slot);
        if (!pet) return 0;
        return AddCapped(LevelExpSum(pet->level), pet->get_Exp());
    }
    const stl::shared_ptr<QMGoods> goods = BackpackGoods(*hero, unit->slot);
    if (!goods || !goods->item || !goods->item->m_pEffector) return 0;
    ItemEffector* effector = goods->item->m_pEffector.get();
    int32_t exp = 0;
    // One item's worth, whatever the stack.
    if (goods->item->Classify == ItemClassify_PetEgg) {
        if (const Item_Pet_Effector* egg = dynamic_cast<const Item_Pet_Effector*>(effector)) exp = egg->Exp;
    } else if (goods->item->Classify == ItemClassify_PetDan) {
        if (const Item_InternalDan_Effector* dan = dynamic_cast<const Item_InternalDan_Effector*>(effector))
            exp = dan->Exp;
    }
    // A negative table value counts as nothing, so it cannot turn into a huge unsigned gain.
    return exp > 0 ? static_cast<uint64_t>(exp) : 0u;
}

// Low quality comes first, so AutoChooseUnit spends the least valuable candidates before better
// ones. Equal quality is ordered by the value of kind, and null goes last. Two nulls compare
// false, as std::sort requires of a strict order; full ties may land in any order.
bool _SortGobbleUpHelper(const PetGobbleUpUnit* a, const PetGobbleUpUnit* b) {
    if (!a) return false;
    if (!b) return true;
    if (a->quality != b->quality) return a->quality < b->quality;
    return a->kind < b->kind;
}

// ---- PetUpgradeLayer ----

PetUpgradeLayer::PetUpgradeLayer() : m_pGrid(nullptr) {}

PetUpgradeLayer::~PetUpgradeLayer() {
    // The hero is held weakly, so it may be gone by now. If it lives, the delegate must be
    // removed, or its next event would call into a destroyed dialog.
    if (stl::shared_ptr<QMHeroUnit> hero = m_wpSubscribed.lock())
        hero->petEvent -= QMHeroUnit::PetEventT::DelegateType(this, &PetUpgradeLayer::OnPetChanged);
    // The cells may outlive the dialog for a moment: they forget their units.
    unbindCells();
    clearCandidates();
}

PetUpgradeLayer* PetUpgradeLayer::create() {
    PetUpgradeLayer* layer = new PetUpgradeLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool PetUpgradeLayer::initAfterCreate() {
    using namespace petupgradelayer_detail;
    if (const stl::shared_ptr<QMHeroUnit> hero = LeadHero()) {
        hero->petEvent += QMHeroUnit::PetEventT::DelegateType(this, &PetUpgradeLayer::OnPetChanged);
        // Remembers the hero actually subscribed to, so the destructor unsubscribes from that one
        // even if LeadHero returns another by then.
        m_wpSubscribed = hero;
    }
    m_pGrid = dynamic_cast<CommonPageScroll*>(Part(this, kGridTag));
    // A missing grid is only logged and creation still succeeds, so every later use of m_pGrid has
    // to test it.
    if (!m_pGrid) cocos2d::CCLog(kNoGridLog, kGridTag);
    return true;
}

void PetUpgradeLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // Every opening lists the candidates afresh with nothing chosen and the
    // devour button free: a request the server refused leaves no answer to
    // free it.
    if (!visible) return;
    updateGoods();
    petupgradelayer_detail::EnableButton(this, true);
}

cocos2d::SEL_MenuHandler PetUpgradeLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so its own buttons win over a name repeated here. A null name
    // reaches it too and is rejected only afterwards, before strcmp.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnAutoChoose") == 0) return menu_selector(PetUpgradeLayer::btnAutoChooseCallback);
    if (std::strcmp(name, "btnGobbleUp") == 0) return menu_selector(PetUpgradeLayer::btnGobbleUpCallback);
    return nullptr;
}

void PetUpgradeLayer::keyBackClicked() { btnCloseCallback(nullptr); }

void PetUpgradeLayer::btnAutoChooseCallback(cocos2d::CCObject*) { AutoChooseUnit(); }

// Shows the pet's real values and drops any preview. Without a pet or a lead hero it returns
// before changing anything, so the former pet stays selected.
void PetUpgradeLayer::setDatas(const stl::shared_ptr<QMPetUnit>& pet) {
    using namespace petupgradelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!pet || !hero) return;
    m_spPet = pet;
    if (PetIconCtl* icon = dynamic_cast<PetIconCtl*>(Part(this, kIconTag))) icon->setBindUnit(pet);
    XString text;
    text.Format(__language_translate_format_utf8("品质:%s"), QualityName(pet->quality));
    if (CTTFLabel* quality = LabelOf(this, kQualityTag)) {
        quality->setString(text.c_str());
        quality->setColor(QualityColor(pet->quality));
    }
    if (pet->petAttribute) SetLabel(this, kNameTag, pet->petAttribute->Name.c_str());

    if (CTTFLabel* level = LabelOf(this, kLevelTag)) {
        // An earlier preview may have left fades running; stopping one can freeze the node half
        // transparent, so full opacity is restored as well.
        level->stopAllActions();
        level->setOpacity(255);
        level->setString(LevelText(pet->level).c_str());
    }
    if (cocos2d::CCNode* bar = Part(this, kExpBarTag)) {
        bar->stopAllActions();
        SetOpaque(bar);
    }
    ShowBar(this, PercentOf(pet->get_Exp(), LevelNeed(pet->level)));

    SetLabel(this, kStrengthTag, Number(pet->get_Strenth()).c_str());
    SetLabel(this, kMuscleTag, Number(pet->get_Muscle()).c_str());
    SetLabel(this, kIntelligenceTag, Number(pet->get_Intelligence()).c_str());
    // Uses the same calculation as the preview in setChangeDatas, there with the reached level, so
    // the two numbers can be compared.
    SetLabel(this, kCombatTag, Number(CombatValue(*hero, pet, pet->level)).c_str());
    cleanChangeDatas();
}

// Leaves the level label and the experience bar alone, as they show a value with or without a
// preview; setDatas resets those two itself.
void PetUpgradeLayer::cleanChangeDatas() {
    using namespace petupgradelayer_detail;
    for (int tag : kPreviewTags) {
        if (cocos2d::CCNode* node = Part(this, tag)) {
            node->stopAllActions();
            node->setVisible(false);
        }
    }
}

// Works everything out anew from the pet's stored level and experience plus all chosen units, so
// taking a unit back needs no reverse step. The pet itself is not changed.
void PetUpgradeLayer::setChangeDatas(std::vector<PetGobbleUpUnit*>& chosen) {
    using namespace petupgradelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || !m_spPet) return;
    const stl::shared_ptr<QMPetUnit>& pet = m_spPet;
    uint64_t gained = 0;
    for (const PetGobbleUpUnit* unit : chosen) gained = AddCapped(gained, get_GobbleUp_Exp(unit));
    // A negative hero level is raised to 0 before the cast, otherwise it would become an enormous
    // cap.
    const uint64_t heroLevel = static_cast<uint64_t>(std::max(hero->get_Level(), 0));
    const LevelWalk walk = WalkLevels(pet->level, AddCapped(pet->get_Exp(), gained), heroLevel);
    const uint64_t need = LevelNeed(walk.level);
    // At the cap the bar is full and the rest is lost.
    const uint64_t exp = walk.capped ? need : walk.exp;

    ShowBar(this, PercentOf(exp, need));
    Blink(Part(this, kExpBarTag));
    if (CTTFLabel* level = LabelOf(this, kLevelTag)) {
        level->setString(LevelText(walk.level).c_str());
        level->setVisible(true);
    }
    // Must run before the level test below: when a unit is taken back and no level is gained any
    // more, the old preview has to disappear.
    cleanChangeDatas();
    if (walk.level <= pet->level) return;

    struct Preview {
        int mark, value;
        long long number;
    };
    const Preview previews[] = {
        {kStrengthMarkTag, kStrengthNewTag, static_cast<long long>(std::min<uint64_t>(AttributeAt(walk.level, pet->strengthGrowth), LLONG_MAX))},
        {kMuscleMarkTag, kMuscleNewTag, static_cast<long long>(std::min<uint64_t>(AttributeAt(walk.level, pet->muscleGrowth), LLONG_MAX))},
        {kIntelligenceMarkTag, kIntelligenceNewTag,
         static_cast<long long>(std::min<uint64_t>(AttributeAt(walk.level, pet->intelligenceGrowth), LLONG_MAX))},
        {kCombatMarkTag, kCombatNewTag, CombatValue(*hero, pet, walk.level)},
    };
    for (const Preview& p : previews) {
        if (cocos2d::CCNode* mark = Part(this, p.mark)) mark->setVisible(true);
        cocos2d::CCNode* value = Part(this, p.value);
        if (!value) continue;
        SetLabel(this, p.value, Number(p.number).c_str());
        value->setVisible(true);
        Blink(value);
    }
}

void PetUpgradeLayer::clearCandidates() {
    // The chosen pointers go first, as they point at the units deleted next.
    m_vChosen.clear();
    for (PetGobbleUpUnit* unit : m_vCandidates) delete unit;
    m_vCandidates.clear();
}

// Takes both the listener and the unit from each cell, so a cell that lives on can neither report
// a tap nor reach a deleted unit.
void PetUpgradeLayer::unbindCells() {
    if (!m_pGrid) return;
    const unsigned int count = m_pGrid->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        if (PetGobbleUpCtl* cell = dynamic_cast<PetGobbleUpCtl*>(m_pGrid->getUnit(i))) {
            cell->setListener(nullptr, nullptr);
            cell->setBindUnit(nullptr);
        }
    }
}

// Rebuilds and sorts the candidate list. It deletes the old units, so the cells must have been
// unbound beforehand, as updateGoods does.
void PetUpgradeLayer::SortGubbleUpGoods() {
    using namespace petupgradelayer_detail;
    clearCandidates();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    for (size_t i = 0; i < hero->pets.size(); ++i) {
        const stl::shared_ptr<QMPetUnit>& pet = hero->pets[i];
        // Leaves out the pet being raised and any pet whose carried flag is 1.
        if (!pet || pet == m_spPet || pet->carried == 1) continue;
        PetGobbleUpUnit* unit = new PetGobbleUpUnit();
        unit->kind = PetGobbleUp_Pet;
        // Pet slots count from 1 where the vector counts from 0: pets[0] is slot 1. Backpack units
        // below keep their 0-based slot, so a slot number means something only together with kind.
        unit->slot = static_cast<uint32_t>(i + 1);
        unit->quality = pet->quality;
        m_vCandidates.push_back(unit);
    }
    if (const stl::shared_ptr<QMWallet> backpack = hero->GetWallet(Wallet_1)) {
        const unsigned long count = backpack->get_SlotCount();
        for (unsigned long slot = 0; slot < count; ++slot) {
            const stl::shared_ptr<QMGoods> goods = (*backpack)[slot];
            if (!goods || !goods->item) continue;
            const ItemClassify classify = goods->item->Classify;
            if (classify != ItemClassify_PetEgg && classify != ItemClassify_PetDan) continue;
            PetGobbleUpUnit* unit = new PetGobbleUpUnit();
            unit->kind = classify == ItemClassify_PetEgg ? PetGobbleUp_Egg : PetGobbleUp_Dan;
            unit->slot = static_cast<uint32_t>(slot);
            unit->quality = static_cast<uint32_t>(goods->item->Quality);
            m_vCandidates.push_back(unit);
        }
    }
    std::sort(m_vCandidates.begin(), m_vCandidates.end(), _SortGobbleUpHelper);
}

void PetUpgradeLayer::updateGoods() {
    // The cells of the old list still point at its units until they go.
    unbindCells();
    m_vChosen.clear();
    if (m_pGrid) {
        m_pGrid->clear();
        UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
        for (unsigned int i = 0; i < kCellCount; ++i) {
            PetGobbleUpCtl* cell = ui->createNodeFromCommonCtlName<PetGobbleUpCtl>(kCellTemplate, nullptr);
            if (!cell) break;
            m_pGrid->addUnit(cell, i, true, false);
        }
        m_pGrid->placePages(true, true, 0);
    }
    SortGubbleUpGoods();
    if (!m_pGrid) return;
    // There may be more candidates than cells. The surplus stays in the list without a cell, so it
    // cannot be tapped or chosen.
    const size_t shown = std::min<size_t>(m_vCandidates.size(), m_pGrid->getUnitCounts());
    for (size_t i = 0; i < shown; ++i) {
        PetGobbleUpCtl* cell = dynamic_cast<PetGobbleUpCtl*>(m_pGrid->getUnit(static_cast<unsigned long>(i)));
        if (!cell) continue;
        // Cell i shows candidate i; AutoChooseUnit relies on this pairing to walk the sorted list
        // through the grid.
        cell->setBindUnit(m_vCandidates[i]);
        cell->setListener(this, menu_selector(PetUpgradeLayer::OnPetGobbleUpCtlClicked));
    }
}

PetGobbleUpCtl* PetUpgradeLayer::cellOf(const PetGobbleUpUnit* unit) const {
    if (!m_pGrid || !unit) return nullptr;
    const unsigned int count = m_pGrid->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        PetGobbleUpCtl* cell = dynamic_cast<PetGobbleUpCtl*>(m_pGrid->getUnit(i));
        if (cell && cell->getBindUnit() == unit) return cell;
    }
    return nullptr;
}

// Asks whether the pet still has room with what is chosen so far; the argument is not read. For a
// pet at the hero's level with need 100 and 40 experience, a unit worth 500 is accepted, and the
// next is refused because 540 already covers the need.
bool PetUpgradeLayer::CheckPetGobbleUp(PetGobbleUpUnit*) {
    using namespace petupgradelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || !m_spPet) return false;
    uint64_t total = m_spPet->get_Exp();
    for (const PetGobbleUpUnit* unit : m_vChosen) total = AddCapped(total, get_GobbleUp_Exp(unit));
    const uint64_t heroLevel = static_cast<uint64_t>(std::max(hero->get_Level(), 0));
    // The one about to be added is not counted: the last one chosen may overflow.
    return !WalkLevels(m_spPet->level, total, heroLevel).capped;
}

void PetUpgradeLayer::OnPetGobbleUpCtlClicked(cocos2d::CCObject* sender) {
    PetGobbleUpCtl* cell = dynamic_cast<PetGobbleUpCtl*>(sender);
    PetGobbleUpUnit* unit = cell ? cell->getBindUnit() : nullptr;
    // Only cells of this list.
    if (!unit || std::find(m_vCandidates.begin(), m_vCandidates.end(), unit) == m_vCandidates.end()) return;
    // The lock on a cell mirrors membership in m_vChosen, so the two must always change together.
    if (cell->getLocked()) {
        m_vChosen.erase(std::remove(m_vChosen.begin(), m_vChosen.end(), unit), m_vChosen.end());
        cell->setLocked(false);
    } else if (CheckPetGobbleUp(unit)) {
        m_vChosen.push_back(unit);
        cell->setLocked(true);
    } else {
        petupgradelayer_detail::Toast(petupgradelayer_detail::kFullToast);
    }
    setChangeDatas(m_vChosen);
}

// Replaces the current choice with the cheapest candidates that fit. Unlike a manual choice it
// never overflows: with needs 10, 20 and 30 and hero level 2 the cap is 60. A pet at level 1 with
// 5 experience starts at 15, takes a unit worth 40 to reach 55, and stops before one worth 10.
void PetUpgradeLayer::AutoChooseUnit() {
    using namespace petupgradelayer_detail;
    m_vChosen.clear();
    if (m_pGrid) {
        const unsigned int count = m_pGrid->getUnitCounts();
        for (unsigned int i = 0; i < count; ++i)
            if (PetGobbleUpCtl* cell = dynamic_cast<PetGobbleUpCtl*>(m_pGrid->getUnit(i))) cell->setLocked(false);
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || !m_spPet) return;
    uint64_t acc = AddCapped(LevelExpSum(m_spPet->level), m_spPet->get_Exp());
    // The most a pet at the hero's level holds: need(0) .. need(hero level).
    const uint64_t cap = LevelExpSum(static_cast<uint64_t>(std::max(hero->get_Level(), 0)) + 1);
    const size_t limit = std::min<size_t>(m_vCandidates.size(), kAutoChooseMax);
    for (size_t i = 0; i < limit; ++i) {
        PetGobbleUpCtl* cell =
            m_pGrid ? dynamic_cast<PetGobbleUpCtl*>(m_pGrid->getUnit(static_cast<unsigned long>(i))) : nullptr;
        if (!cell || !cell->getBindUnit()) break;
        acc = AddCapped(acc, get_GobbleUp_Exp(cell->getBindUnit()));
        // Stops at the first unit that does not fit, even if a later one would.
        if (acc > cap) break;
        cell->setLocked(true);
        m_vChosen.push_back(cell->getBindUnit());
    }
    setChangeDatas(m_vChosen);
}

void PetUpgradeLayer::choosePetEgg(unsigned int walletSlot) {
    PetGobbleUpUnit* found = nullptr;
    for (PetGobbleUpUnit* unit : m_vCandidates) {
        // Matches dans as well as eggs. The kind test is needed because a pet may carry the same
        // slot number as a backpack item.
        if (unit && unit->kind != PetGobbleUp_Pet && unit->slot == walletSlot) {
            found = unit;
            break;
        }
    }
    // A candidate without a cell could not be taken back by the player.
    PetGobbleUpCtl* cell = cellOf(found);
    if (!found || !cell) return;
    if (std::find(m_vChosen.begin(), m_vChosen.end(), found) != m_vChosen.end()) {
        // Already chosen: it counts once.
    } else if (CheckPetGobbleUp(found)) {
        m_vChosen.push_back(found);
        cell->setLocked(true);
    } else {
        petupgradelayer_detail::Toast(petupgradelayer_detail::kFullToast);
    }
    setChangeDatas(m_vChosen);
}

// Appends to both vectors without clearing them, so callers pass empty ones. Pets give 1-based
// slots, items 0-based ones.
void PetUpgradeLayer::splitChosen(std::vector<unsigned>& petSlots, std::vector<unsigned>& itemSlots) const {
    for (const PetGobbleUpUnit* unit : m_vChosen) {
        if (!unit) continue;
        if (unit->kind == PetGobbleUp_Pet)
            petSlots.push_back(unit->slot);
        else
            itemSlots.push_back(unit->slot);
    }
}

void PetUpgradeLayer::btnGobbleUpCallback(cocos2d::CCObject*) {
    using namespace petupgradelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    std::vector<unsigned> petSlots;
    std::vector<unsigned> itemSlots;
    splitChosen(petSlots, itemSlots);
    const char* question = nullptr;
    // Only one question is asked, for the first pet that calls for it. If a pet of quality 3
    // precedes one with two dans, the quality question wins; within one pet the dans are tested
    // first. Eggs are looked at only when no pet raised a question.
    for (unsigned slot : petSlots) {
        const stl::shared_ptr<QMPetUnit> pet = hero->get_PetUnit(slot);
        if (!pet) continue;
        if (pet->GetInternalDanCount() >= kAskFromDans) {
            question = kAskDans;
            break;
        }
        if (pet->quality >= kAskFromQuality) {
            question = kAskPetQuality;
            break;
        }
    }
    if (!question) {
        for (unsigned slot : itemSlots) {
            const stl::shared_ptr<QMGoods> goods = BackpackGoods(*hero, slot);
            if (goods && goods->item && goods->item->Classify == ItemClassify_PetEgg &&
                static_cast<uint32_t>(goods->item->Quality) >= kAskFromQuality) {
                question = kAskEggQuality;
                break;
            }
        }
    }
    if (!question) {
        // With nothing to ask, the request takes the same path as a pressed confirm button.
        onGobbleUpConfirmCallback(MessageLayer::kResultFirst);
        return;
    }
    if (MessageLayer* box = MessageLayer::create(__language_translate_utf8(question),
                                                 MessageLayer::kResultFirst | MessageLayer::kResultSecond, nullptr))
        box->setMessageCallback(
            this, static_cast<MessageLayer::SEL_MessageCallback>(&PetUpgradeLayer::onGobbleUpConfirmCallback));
}

void PetUpgradeLayer::onGobbleUpConfirmCallback(unsigned int buttons) {
    using namespace petupgradelayer_detail;
    if (!(buttons & MessageLayer::kResultFirst)) return;
    // Disabled while the request waits for its answer.
    EnableButton(this, false);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) {
        EnableButton(this, true);
        return;
    }
    std::vector<unsigned> petSlots;
    std::vector<unsigned> itemSlots;
    // Split again here because the box may have been open for a while; what is chosen now is what
    // gets sent.
    splitChosen(petSlots, itemSlots);
    const int32_t found = hero->FindFirstPetSlot(m_spPet);
    // Slots start at 1, so 0 stands for a pet that was not found among the hero's pets.
    const unsigned slot = found > 0 ? static_cast<unsigned>(found) : 0u;
    // If the call returns false the button is freed at once. Otherwise it stays disabled until
    // OnPetChanged or the next opening of the dialog.
    if (!hero->Pet_GobbleUp(slot, petSlots, itemSlots, true)) EnableButton(this, true);
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(kLogPet, kLogGobbleUp, 0);
}

void PetUpgradeLayer::OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int, int) {
    if (event != PetEvent_GobbleUp || !pet) return;
    // The pet is set before the list is rebuilt, since the list excludes m_spPet. The rebuild also
    // drops the old choice, whose slots may no longer match after the devouring.
    setDatas(pet);
    updateGoods();
    petupgradelayer_detail::EnableButton(this, true);
}

}  // namespace Tessarine
