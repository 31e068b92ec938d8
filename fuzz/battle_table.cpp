// Reads the input as a battle record table (the first byte picks which), then
// checks what every reader promises: rule lists come back sorted, AI skill
// weights ascend, a table written and read again holds as many records, and
// descriptions and file lists are made without fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/VMemFile.h"
#include "base/XmlParse.h"
#include "battle/BattleAIAction.h"
#include "battle/BattleAIAttribute.h"
#include "battle/BattleActivityAttribute.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattlePassCondition.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BuffAttribute.h"
#include "battle/MonsterShowAttribute.h"
#include "battle/SkillActionAtt.h"
#include "battle/SkillAttribute.h"
#include "battle/SkillEffector.h"
#include "cocos2d/CCCommon.h"

namespace battle_table_fuzz {

// Aborts so that a broken promise, which would not fault by itself, still ends the run as a crash
// on that input.
void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Called for every input, but the flag lets the registrations run only on the first, ahead of any
// parsing.
void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    cocos2d::CCSetLogHandler([](const char*) {});
    Tessarine::SkillEffector::RegisterEffectors();
    Tessarine::SkillActionAtt::Register();
    Tessarine::BattleAIAction::RegisterActions();
    Tessarine::BattlePassCondition::RegisterEffectors();
    Tessarine::BattleHeroInAreaEffector::RegisterEffectors();
    Tessarine::MonsterShowActionAtt::Register();
}

// Equal neighbours pass: P of 50, 50, 20 is accepted, 20, 50 is not. Starting at 1 lets empty and
// one-entry lists through without computing size() - 1.
void CheckFlashes(const std::vector<Tessarine::MonsterFlashAtt>& flashes) {
    for (size_t i = 1; i < flashes.size(); ++i)
        if (flashes[i - 1].P < flashes[i].P) Fail("flash list not sorted by P");
}

void Check(Tessarine::SkillAttribute& r) {
    // The results are dropped, since only a fault matters here. The second index equals the
    // segment count, so with no segments both calls ask for 0.
    r.GetSegment(0);
    r.GetSegment(static_cast<unsigned>(r.Segments.size()));
}
void Check(Tessarine::BuffAttribute& r) {
    r.GetDescription();
    r.GetDescriptionEx();
}
void Check(Tessarine::BattleAIAttribute& r) {
    // HP may repeat but not rise, and no rule after the first may have 0: 80, 50, 50 passes, while
    // 50, 80 and 50, 0 fail.
    for (size_t i = 1; i < r.BTRules.size(); ++i)
        if (r.BTRules[i - 1].HP < r.BTRules[i].HP || r.BTRules[i].HP == 0) Fail("bt rules");
    for (int slot = 0; slot < Tessarine::BattleAIAttribute::kActionSlots; ++slot) {
        Tessarine::BattleAIAction* action = r.GetAction(slot);
        if (!action) continue;
        action->IsValid();
        REF<Tessarine::BattleAIAction> copy = action->Clone();
        if (!copy) Fail("clone");
        void* skill = nullptr;
        // Only skill actions answer this query; other kinds leave the block unentered. The Release
        // below gives back the reference that came with the pointer.
        if (action->QueryInterface(Tessarine::BattleAIAction_Skill::CLASS_ID, &skill) && skill) {
            Tessarine::BattleAIAction_Skill* s = static_cast<Tessarine::BattleAIAction_Skill*>(skill);
            // Rates are running totals, so weights 10, 20, 30 stand as 10, 30, 60. Equal
            // neighbours pass.
            for (size_t i = 1; i < s->Skills.size(); ++i)
                if (s->Skills[i - 1].Rate > s->Skills[i].Rate) Fail("weights not cumulative");
            // The lowest and highest 32-bit rolls, to reach both ends of the list.
            s->PickChoice(0);
            s->PickChoice(0xFFFFFFFFu);
            s->Release();
        }
    }
}
void Check(Tessarine::BattleSceneAttribute& r) {
    CheckFlashes(r.Flash);
    if (r.PassCondition) {
        r.PassCondition->GetDescription(1);
        r.PassCondition->GetTimeCondition();
    }
}
void Check(Tessarine::MonsterShowAttribute& r) {
    std::vector<kdx_singlebyte::XString> files;
    r.CollectRefFiles(files);
}
// Catches record types without an overload above. Those overloads must stay declared before
// ReadWrite, or its call would quietly settle on this empty one.
template <class T>
void Check(T&) {}

// Mode 1 reads and mode 0 writes. A table refused on the first read is merely bad input, but once
// accepted, its written form must parse and read back. Only record counts are compared, not
// fields.
template <class T>
void ReadWrite(kdx_singlebyte::XmlParse& doc) {
    Tessarine::_AttributeList<T> list;
    if (list.SerializeXml(doc, 1) != 1) return;
    for (const REF<T>& record : list.records) Check(*record);
    kdx_singlebyte::XmlParse out;
    out.m_NameText.name = kdx_singlebyte::XString("table");
    list.SerializeXml(out, 0);
    VMemFile file;
    if (!file.Open(nullptr, 0)) return;
    out.Write(file, 0);
    kdx_singlebyte::XmlParse again;
    if (!again.Parse(reinterpret_cast<const char*>(file.GetMemory()), static_cast<unsigned long>(file.GetLength())))
        Fail("written table does not parse");
    Tessarine::_AttributeList<T> copy;
    if (copy.SerializeXml(again, 1) != 1 || copy.records.size() != list.records.size())
        Fail("written table reads back to another size");
}

}  // namespace battle_table_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace battle_table_fuzz;
    using namespace Tessarine;
    RegisterOnce();
    if (size < 1) return 0;
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(reinterpret_cast<const char*>(data + 1), static_cast<unsigned long>(size - 1))) return 0;
    // The remainder gives every byte a table: 25 picks case 3, and 10 falls to the default.
    // Reordering the cases changes what saved inputs test.
    switch (data[0] % 11) {
        case 0: ReadWrite<SkillAttribute>(doc); break;
        case 1: ReadWrite<BuffAttribute>(doc); break;
        case 2: ReadWrite<BattleAIAttribute>(doc); break;
        case 3: ReadWrite<BattleStageAttribute>(doc); break;
        case 4: ReadWrite<BattleStageDLevelAttribute>(doc); break;
        case 5: ReadWrite<BattleSceneAttribute>(doc); break;
        case 6: ReadWrite<TimePrisionSceneAttribute>(doc); break;
        case 7: ReadWrite<MonsterShowAttribute>(doc); break;
        case 8: ReadWrite<BattleNpcAttribute>(doc); break;
        case 9: ReadWrite<BattleActivityAttribute>(doc); break;
        default: ReadWrite<BattleActivityUnit>(doc); break;
    }
    return 0;
}
