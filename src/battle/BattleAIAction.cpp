/*
 * Carries out the steps a battle AI queues: moving, dodging, casting, idling, walking to a point,
 * or a pair of other actions. A record holds the settings, while a QMAIAction holds the progress
 * of one run, so the handlers write their state to the step and leave the record unchanged.
 * ActionCreated prepares a step, ActionStart gives the controller its command, and the handlers
 * for move, stay and skill events answer true once the step is complete. Many steps end with a
 * stay, which OnStayEnd closes. Kinds are found by class id through a factory that RegisterActions
 * fills.
 */
#include "battle/BattleAIAction.h"

#include <limits>

#include "app/AppDelegate.h"
#include "app/PlayerNotices.h"
#include "base/RandomSource.h"
#include "battle/BattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "cocos2d/CCCommon.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"
#include "subject/QMSkillSubject.h"
#include "tables/AttributeContent.h"
#include "tables/KDXFactory.h"

namespace Tessarine {

namespace battleaiaction_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

typedef KDXFactoryT<unsigned long long, BattleAIAction> ActionFactory;
typedef PropertyConvert<unsigned int, XString> UIntCvt;

// The class id is the lookup key that CreateAction passes on, and the same number is stored as
// "ID" in the XML, so changing a kind's CLASS_ID breaks saved files.
template <class Kind>
void RegisterKind(ActionFactory* factory, const char* name) {
    factory->Register(Kind::CLASS_ID, &KDXFactoryCreatorImplT<Kind, BattleAIAction>::sm_Factory, name);
}

// A counted copy of a record of the kind.
template <class Kind>
REF<BattleAIAction> CopyOf(const Kind& source) {
    // The copy constructor does the real work: for Multi and Skill it clones the embedded actions
    // through CloneOrNull, which comes back here for their kinds, so a whole tree is copied and
    // shares no action with its source.
    Kind* made = new Kind(source);
    REF<BattleAIAction> copy(made);
    // The holder takes over the first count.
    made->Release();
    return copy;
}

REF<BattleAIAction> CloneOrNull(const REF<BattleAIAction>& action) {
    return action ? action->Clone() : REF<BattleAIAction>();
}

// Running totals stop at the largest weight instead of wrapping to a small one.
uint32_t AddWeight(uint32_t total, uint32_t weight) {
    // room is what still fits, so the comparison itself cannot overflow: with total 4294967290 and
    // weight 10, room is 5 and the result is 4294967295.
    const uint32_t room = std::numeric_limits<uint32_t>::max() - total;
    return weight > room ? std::numeric_limits<uint32_t>::max() : total + weight;
}

// Stays the given time when there is one, else the step is done.
void StayOrFinish(QMAIAction* step, BattleManager* controller, uint32_t stayMilliseconds) {
    step->counter0 = BattleAIAction::StayOrFinishState(stayMilliseconds);
    if (stayMilliseconds != 0) controller->SetStay(stayMilliseconds);
}

bool StepFinished(const QMAIAction* step, const BattleManager* controller) {
    // The order of the tests matters when both are null: a missing controller counts as finished,
    // while a missing step under a live controller counts as unfinished.
    if (!controller) return true;
    if (!step) return false;
    return BattleAIAction::IsFinishedState(step->counter0);
}

const SkillSegmentAttribute* FirstSegment(const SkillAttribute* skill) {
    return skill ? skill->GetSegment(0) : nullptr;
}

// The lead hero's assist skill in that slot; empty without hero, subject or skill.
stl::shared_ptr<QMSkillUnit> LeadHeroFamousSkill(int slot) {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero || !hero->skillSubject) return stl::shared_ptr<QMSkillUnit>();
    return hero->skillSubject->GetFamousSkill(static_cast<unsigned>(slot));
}

}  // namespace battleaiaction_detail

// ---- BattleAIAction ----

signed char BattleAIAction::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeXmlAttCvtEx(load, node, "Rate", Rate,
                         PropertyGridEditor::PropertyConvert<int, kdx_singlebyte::XString>());
    return 1;
}

bool BattleAIAction::ActionCreated(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return false;
    return true;
}

void BattleAIAction::OnSkillCast(BattleManager* controller, const SkillAttribute* skill) {
    (void)controller;
    (void)skill;
}

// True means the step is over. The base versions of this and the next three handlers end a step
// that lacks a pointer and otherwise let it run on, so a kind overrides the events that can finish
// it.
bool BattleAIAction::OnMove(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    return false;
}

bool BattleAIAction::OnMoveEnd(QMAIAction* step, BattleManager* controller, bool failed) {
    (void)failed;
    if (!step || !controller) return true;
    return false;
}

bool BattleAIAction::OnStayEnd(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    return false;
}

bool BattleAIAction::OnSkillEnd(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    return false;
}

void BattleAIAction::RegisterActions() {
    using namespace battleaiaction_detail;
    ActionFactory* factory = ActionFactory::GetInstance();
    // BattleAIAction_MoveLocation is left out: its point and stay are set in code and not read
    // from a file, so CreateAction gets no creator for it from here.
    RegisterKind<BattleAIAction_Multi>(factory, "组合");
    RegisterKind<BattleAIAction_Move>(factory, "移动");
    RegisterKind<BattleAIAction_Dodge>(factory, "躲避");
    RegisterKind<BattleAIAction_Skill>(factory, "释放技能");
    RegisterKind<BattleAIAction_Idol>(factory, "发呆");
}

REF<BattleAIAction> BattleAIAction::CreateAction(unsigned long long id) {
    REF<BattleAIAction> action = battleaiaction_detail::ActionFactory::GetInstance()->Create(id);
    if (!action) cocos2d::CCLog("BattleAIAction: no AI action kind for class id %llu", id);
    return action;
}

REF<BattleAIAction> BattleAIAction::ReadEmbedded(kdx_singlebyte::XmlNode& parent, const char* name,
                                                 unsigned long long& id) {
    using namespace battleaiaction_detail;
    // Cleared first so that a missing child leaves no id from an earlier load in the caller's
    // record.
    id = 0;
    XmlNode* child = parent.FindFirstNode(name);
    if (!child) return REF<BattleAIAction>();
    SerializeXmlAttCvtEx(static_cast<signed char>(1), *child, "ID", id,
                         PropertyConvert<unsigned long long, XString>());
    // The id has to be read before the object exists, since it selects the kind; the new object
    // then reads its settings from the same element. If the kind is unknown the caller gets an
    // empty action but still receives the id.
    REF<BattleAIAction> action = CreateAction(id);
    if (action) action->SerializeXml(*child, 1);
    return action;
}

void BattleAIAction::WriteEmbedded(kdx_singlebyte::XmlNode& parent, const char* name, BattleAIAction* action,
                                   unsigned long long id) {
    using namespace battleaiaction_detail;
    if (!action) return;
    XmlNode* child = parent.AddNode(XString(name));
    if (!child) return;
    // An action put in place by code may have no stored id, so it is worked out from the object;
    // without it the element could not be turned back into the right kind.
    if (id == 0) id = KindClassID(action);
    SerializeXmlAttCvt(static_cast<signed char>(0), *child, "ID", id,
                       PropertyConvert<unsigned long long, XString>());
    action->SerializeXml(*child, 0);
}

unsigned long long BattleAIAction::KindClassID(BattleAIAction* action) {
    if (!action) return 0;
    static const unsigned long long kKinds[] = {
        BattleAIAction_Multi::CLASS_ID, BattleAIAction_Move::CLASS_ID, BattleAIAction_Dodge::CLASS_ID,
        BattleAIAction_Skill::CLASS_ID, BattleAIAction_Idol::CLASS_ID, BattleAIAction_MoveLocation::CLASS_ID,
    };
    // The out pointer is null because the yes or no answer is enough here. The first match in list
    // order wins, and 0 for no match is the same value WriteEmbedded takes as not set.
    for (unsigned long long kind : kKinds)
        if (action->QueryInterface(kind, nullptr)) return kind;
    return 0;
}

bool BattleAIAction::Roll() const {
    // Rate is in thousandths: a draw of 1234 leaves 234, which passes for a Rate of 300 and fails
    // for 200. A Rate of 1000 lets every remainder through, since the largest is 999.
    return KDX::RandomSource::Next() % 1000 < Rate;
}

// ---- BattleAIAction_Multi ----

BattleAIAction_Multi::BattleAIAction_Multi(const BattleAIAction_Multi& other)
    : BattleAIAction(other),
      A0(battleaiaction_detail::CloneOrNull(other.A0)),
      A0ID(other.A0ID),
      A1(battleaiaction_detail::CloneOrNull(other.A1)),
      A1ID(other.A1ID) {}

signed char BattleAIAction_Multi::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    BattleAIAction::SerializeXml(node, load);
    if (load) {
        A0 = ReadEmbedded(node, "A0", A0ID);
        A1 = ReadEmbedded(node, "A1", A1ID);
    } else {
        WriteEmbedded(node, "A0", A0, A0ID);
        WriteEmbedded(node, "A1", A1, A1ID);
    }
    return 1;
}

bool BattleAIAction_Multi::ActionCreated(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return false;
    // This step is over at once; A0, queued last, runs first.
    controller->CheckAndRemoveAction();
    // The parts are tested one by one here, so a null or invalid one is left out and the other is
    // still queued. Roll is not called, so the pair's own Rate has no say; parts that use a Rate
    // roll for themselves.
    if (A1 && A1->IsValid()) controller->AddAIAction(A1.get());
    if (A0 && A0->IsValid()) controller->AddAIAction(A0.get());
    return true;
}

bool BattleAIAction_Multi::ActionStart(QMAIAction* step, BattleManager* controller) {
    (void)step;
    (void)controller;
    return false;
}

bool BattleAIAction_Multi::IsComplete(const QMAIAction* step, const BattleManager* controller) const {
    (void)step;
    (void)controller;
    return true;
}

REF<BattleAIAction> BattleAIAction_Multi::Clone() const {
    return battleaiaction_detail::CopyOf(*this);
}

bool BattleAIAction_Multi::IsValid() const {
    // Stricter than ActionCreated: one invalid part spoils the pair. A valid A0 with no A1 passes,
    // A1 alone passes if it is valid, and two nulls fail.
    if (A0 && !A0->IsValid()) return false;
    if (A1) return A1->IsValid();
    return A0 != nullptr;
}

// ---- BattleAIAction_Move ----

signed char BattleAIAction_Move::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    BattleAIAction::SerializeXml(node, load);
    SerializeXmlEnumAtt(load, node, "Move", Move);
    SerializeXmlAttCvtEx(load, node, "Idol", Idol, battleaiaction_detail::UIntCvt());
    return 1;
}

bool BattleAIAction_Move::ActionStart(QMAIAction* step, BattleManager* controller) {
    using namespace battleaiaction_detail;
    if (!step || !controller) return false;
    if (!Roll()) {
        step->counter0 = BAIS_Done;
        return false;
    }
    if (controller->HasBattleState(BBS_Immobile)) return false;
    // Held (hit-stun, a cast): the step waits.
    if (!controller->IsCanMove()) return true;
    switch (Move) {
        case BAMC_Escape:
            controller->EscapeMove();
            return true;
        case BAMC_ToSkillRange: {
            // BattleAIAction_Skill::ActionCreated puts rangeSkill on the step when this record is
            // its ABefore; without it there is no range to walk to and the start is refused.
            if (!step->rangeSkill) return false;
            const SkillSegmentAttribute* segment = FirstSegment(step->rangeSkill);
            // False from MoveToSkillRange is taken as a walk still going on, so the step stays
            // open for OnMove. When it returns true, or the skill has no segment to give a range,
            // the approach is over and the Idol stay begins.
            if (segment && !controller->MoveToSkillRange(segment)) return true;
            StayOrFinish(step, controller, Idol);
            return true;
        }
        default:
            return false;
    }
}

bool BattleAIAction_Move::IsComplete(const QMAIAction* step, const BattleManager* controller) const {
    return battleaiaction_detail::StepFinished(step, controller);
}

bool BattleAIAction_Move::OnMove(QMAIAction* step, BattleManager* controller) {
    using namespace battleaiaction_detail;
    if (!step || !controller) return true;
    if (Move == BAMC_Escape) return IsComplete(step, controller);
    if (Move == BAMC_ToSkillRange) {
        if (step->rangeSkill) {
            const SkillSegmentAttribute* segment = FirstSegment(step->rangeSkill);
            if (segment && !controller->MoveToSkillRange(segment)) return IsComplete(step, controller);
        } else {
            PlayerNotices::Message("ai_move: cannot find next skill", "[Error]");
        }
    }
    StayOrFinish(step, controller, Idol);
    return IsComplete(step, controller);
}

bool BattleAIAction_Move::OnMoveEnd(QMAIAction* step, BattleManager* controller, bool failed) {
    if (!step || !controller) return true;
    // A walk into range that reached its end looks again (the enemy may have
    // moved on); a failed walk, or any other kind, ends the move.
    if (Move != BAMC_ToSkillRange || failed) {
        battleaiaction_detail::StayOrFinish(step, controller, Idol);
        return IsComplete(step, controller);
    }
    return OnMove(step, controller);
}

bool BattleAIAction_Move::OnStayEnd(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    step->counter0 = BAIS_Done;
    return IsComplete(step, controller);
}

REF<BattleAIAction> BattleAIAction_Move::Clone() const {
    return battleaiaction_detail::CopyOf(*this);
}

bool BattleAIAction_Move::IsValid() const {
    return true;
}

// ---- BattleAIAction_Dodge ----

signed char BattleAIAction_Dodge::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    BattleAIAction::SerializeXml(node, load);
    SerializeXmlAttCvtEx(load, node, "Idol", Idol, battleaiaction_detail::UIntCvt());
    return 1;
}

bool BattleAIAction_Dodge::ActionStart(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return false;
    // Held is tested before the roll, the other way round from BattleAIAction_Move, so a step that
    // has to wait has not used its roll and has not been marked done.
    if (!controller->IsCanMove()) return true;
    if (!Roll()) {
        step->counter0 = BAIS_Done;
        return false;
    }
    controller->EscapeMove();
    return true;
}

bool BattleAIAction_Dodge::IsComplete(const QMAIAction* step, const BattleManager* controller) const {
    return battleaiaction_detail::StepFinished(step, controller);
}

bool BattleAIAction_Dodge::OnMoveEnd(QMAIAction* step, BattleManager* controller, bool failed) {
    (void)failed;
    if (!step || !controller) return true;
    battleaiaction_detail::StayOrFinish(step, controller, Idol);
    return IsComplete(step, controller);
}

bool BattleAIAction_Dodge::OnStayEnd(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    step->counter0 = BAIS_Done;
    return IsComplete(step, controller);
}

REF<BattleAIAction> BattleAIAction_Dodge::Clone() const {
    return battleaiaction_detail::CopyOf(*this);
}

bool BattleAIAction_Dodge::IsValid() const {
    return true;
}

// ---- BattleAIAction_Skill ----

BattleAIAction_Skill::BattleAIAction_Skill(const BattleAIAction_Skill& other)
    : BattleAIAction(other),
      IdolTime(other.IdolTime),
      Skills(other.Skills),
      ABefore(battleaiaction_detail::CloneOrNull(other.ABefore)),
      ABeforeID(other.ABeforeID) {}

signed char BattleAIAction_Skill::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace battleaiaction_detail;
    BattleAIAction::SerializeXml(node, load);
    SerializeXmlAttCvtEx(load, node, "IdolTime", IdolTime, UIntCvt());
    if (load) {
        Skills.clear();
        uint32_t total = 0;
        long pos = 0;
        for (XmlNode* child = node.FindNextNode(pos, "skill"); child;
             child = node.FindNextNode(pos, "skill")) {
            SkillChooseRate choice;
            choice.SerializeXml(*child, true);
            // Zero weights are dropped and the others become running totals: weights 300, 0 and
            // 200 give two entries with Rate 300 and 500. PickChoice depends on this ascending
            // order.
            if (choice.Rate == 0) continue;
            total = AddWeight(total, choice.Rate);
            choice.Rate = total;
            Skills.push_back(choice);
        }
        ABefore = ReadEmbedded(node, "ABefore", ABeforeID);
    } else {
        // Each entry's own weight, so that loading the file again gives the
        // same running totals.
        uint32_t previous = 0;
        for (const SkillChooseRate& entry : Skills) {
            SkillChooseRate choice = entry;
            // Turns a running total back into its weight: 300 and 500 are written as 300 and 200.
            // The comparison keeps the unsigned subtraction from wrapping if a list filled by code
            // is not ascending.
            choice.Rate = entry.Rate >= previous ? entry.Rate - previous : 0;
            previous = entry.Rate;
            XmlNode* child = node.AddNode(XString("skill"));
            if (child) choice.SerializeXml(*child, false);
        }
        WriteEmbedded(node, "ABefore", ABefore, ABeforeID);
    }
    return 1;
}

bool BattleAIAction_Skill::ActionCreated(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return false;
    // An assist slot goes past the roll, the weighted choice and ABefore: the skill comes straight
    // from the lead hero, and the step is refused if the slot has none.
    if (IsFamousSlot(step->keyIndex)) {
        const stl::shared_ptr<QMSkillUnit> famous = battleaiaction_detail::LeadHeroFamousSkill(step->keyIndex);
        if (!famous || !famous->GetSkillAttribute()) return false;
        step->skill = famous->GetSkillAttribute();
        return true;
    }
    if (!Roll()) {
        step->counter0 = BAIS_Done;
        return false;
    }
    const int pick = ChooseEntry();
    if (pick < 0) return false;
    const SkillChooseRate& choice = Skills[static_cast<size_t>(pick)];
    const SkillAttribute* skill = nullptr;
    // An entry that names a GUID must find that skill in the table, or the step is refused; there
    // is no fallback and no mana test on this path.
    if (choice.Skill != _GUID()) {
        skill = FindTableSkill(choice.Skill);
        if (!skill) return false;
    } else {
        skill = controller->GetConfigSkill(choice.Index);
        AppDelegate* app = sharedAppDelegate();
        const QMHeroUnit* hero = app ? app->getLeadHero().get() : nullptr;
        // Index 0 of the configured skills steps in when the chosen index has none or the hero
        // lacks the mana: with 20 mana and a cost of 30, index 0 is taken, whatever it costs.
        if (!skill || (hero && hero->mana < skill->Mana)) skill = controller->GetConfigSkill(0);
    }
    if (!skill) return false;
    step->skill = skill;
    if (ABefore) {
        // The step before the cast aims at this skill's range.
        const stl::shared_ptr<QMAIAction> before = controller->AddAIAction(ABefore.get());
        // The test allows for no step or a step of another record coming back, so that the skill
        // is not written to the wrong one. BattleAIAction_Move reads rangeSkill to know which
        // range to walk to.
        if (before && before->record == ABefore.get()) before->rangeSkill = skill;
    }
    return true;
}

bool BattleAIAction_Skill::ActionStart(QMAIAction* step, BattleManager* controller) {
    using namespace battleaiaction_detail;
    if (!step || !controller) return false;
    if (!step->skill) {
        StayOrFinish(step, controller, IdolTime);
        return true;
    }
    if (IsFamousSlot(step->keyIndex)) {
        AppDelegate* app = sharedAppDelegate();
        const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
        if (!hero || !hero->skillSubject) return false;
        controller->CastSkill(hero->skillSubject->GetFamousSkill(static_cast<unsigned>(step->keyIndex)));
        // The slot is given up once its cast has been asked for; it must keep its value until
        // GetFamousSkill on the line above has used it.
        step->keyIndex = -1;
        StayOrFinish(step, controller, IdolTime);
        return true;
    }
    if (!controller->FindEnemy(false)) {
        StayOrFinish(step, controller, IdolTime);
        return true;
    }
    const int answer = controller->CastSkillByAI(step->skill);
    // 0: the cast runs; its end comes through OnSkillEnd.
    if (answer == 0) return true;
    // Answers 1 and 3 try the skill at config index 0 instead. The result of that second try is
    // not looked at: the step goes on to its IdolTime stay either way.
    if (answer == 1 || answer == 3) controller->CastSkillByConfigIndex(0);
    StayOrFinish(step, controller, IdolTime);
    return true;
}

bool BattleAIAction_Skill::IsComplete(const QMAIAction* step, const BattleManager* controller) const {
    return battleaiaction_detail::StepFinished(step, controller);
}

bool BattleAIAction_Skill::OnStayEnd(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    step->counter0 = BAIS_Done;
    return IsComplete(step, controller);
}

bool BattleAIAction_Skill::OnSkillEnd(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    // For a cast that CastSkillByAI answered with 0 the pause begins here: ActionStart left
    // counter0 alone in that case, so the step stayed open while the cast ran.
    battleaiaction_detail::StayOrFinish(step, controller, IdolTime);
    return IsComplete(step, controller);
}

REF<BattleAIAction> BattleAIAction_Skill::Clone() const {
    return battleaiaction_detail::CopyOf(*this);
}

bool BattleAIAction_Skill::IsValid() const {
    return !Skills.empty();
}

uint32_t BattleAIAction_Skill::TotalWeight() const {
    return Skills.empty() ? 0u : Skills.back().Rate;
}

uint32_t BattleAIAction_Skill::DrawChoice() const {
    const uint32_t total = TotalWeight();
    if (total < 1) return 0;
    return static_cast<uint32_t>(KDX::RandomSource::Next()) % total;
}

int BattleAIAction_Skill::PickChoice(unsigned draw) const {
    // Takes the first entry whose running total reaches the draw, so the list has to be ascending.
    // A draw from DrawChoice does not exceed the last total, so -1 comes back just for an empty
    // list or a larger draw passed in from elsewhere.
    for (size_t i = 0; i < Skills.size(); ++i)
        if (Skills[i].Rate >= draw) return static_cast<int>(i);
    return -1;
}

int BattleAIAction_Skill::ChooseEntry() const {
    if (Skills.empty()) return -1;
    return PickChoice(DrawChoice());
}

const SkillAttribute* BattleAIAction_Skill::FindTableSkill(const _GUID& skill) {
    if (skill == _GUID()) return nullptr;
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml")
        .FindAttributeByGuid(skill);
}

// ---- BattleAIAction_Idol ----

signed char BattleAIAction_Idol::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    BattleAIAction::SerializeXml(node, load);
    SerializeXmlAttCvtEx(load, node, "Idol", Idol, battleaiaction_detail::UIntCvt());
    return 1;
}

bool BattleAIAction_Idol::ActionStart(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return false;
    if (Roll()) {
        // Idol goes to SetStay without the zero test that StayOrFinish makes; a record with Idol 0
        // is turned down by IsValid instead.
        controller->SetStay(Idol);
        return true;
    }
    step->counter0 = BAIS_Done;
    return false;
}

bool BattleAIAction_Idol::IsComplete(const QMAIAction* step, const BattleManager* controller) const {
    if (!controller) return true;
    if (!step) return false;
    return IsFinishedState(step->counter0);
}

bool BattleAIAction_Idol::OnStayEnd(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    step->counter0 = BAIS_Staying;
    return IsComplete(step, controller);
}

REF<BattleAIAction> BattleAIAction_Idol::Clone() const {
    return battleaiaction_detail::CopyOf(*this);
}

bool BattleAIAction_Idol::IsValid() const {
    return Idol != 0;
}

// ---- BattleAIAction_MoveLocation ----

signed char BattleAIAction_MoveLocation::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    // The point and the stay are set in code; only the rate is kept in XML.
    return BattleAIAction::SerializeXml(node, load);
}

bool BattleAIAction_MoveLocation::ActionStart(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return false;
    if (controller->HasBattleState(BBS_Immobile)) return false;
    // A held unit gets no walk command, yet the step still counts as started, so the result does
    // not tell whether a walk began. Roll is not used, so Rate has no effect on this kind.
    if (controller->IsCanMove()) controller->HeroMove(Location);
    return true;
}

bool BattleAIAction_MoveLocation::IsComplete(const QMAIAction* step, const BattleManager* controller) const {
    return battleaiaction_detail::StepFinished(step, controller);
}

bool BattleAIAction_MoveLocation::OnMove(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    return false;
}

bool BattleAIAction_MoveLocation::OnMoveEnd(QMAIAction* step, BattleManager* controller, bool failed) {
    if (!step || !controller) return true;
    // A walk that could not start reports its end at once: walking again
    // would only fail again, inside this call.
    const QMBattleUnit* owner = controller->get_Owner();
    // Just the x coordinate is passed to the arrival test, so a difference in y alone brings no
    // new walk command. A missing owner ends the walk like an arrival.
    if (!failed && owner && NeedsFurtherMove(owner->battlePos.x)) {
        controller->HeroMove(Location);
        return false;
    }
    battleaiaction_detail::StayOrFinish(step, controller, Stay);
    return IsComplete(step, controller);
}

bool BattleAIAction_MoveLocation::OnStayEnd(QMAIAction* step, BattleManager* controller) {
    if (!step || !controller) return true;
    step->counter0 = BAIS_Done;
    return IsComplete(step, controller);
}

REF<BattleAIAction> BattleAIAction_MoveLocation::Clone() const {
    return battleaiaction_detail::CopyOf(*this);
}

bool BattleAIAction_MoveLocation::IsValid() const {
    return true;
}

}  // namespace Tessarine
