/*
 * Moves a fighter's AI record between XML and memory, with one flag choosing the direction. On
 * load the base keys come first, then the four root actions, then the "bt" children, which are
 * gathered and put in order in one last pass. Saving covers the base keys and the rules.
 */
#include "battle/BattleAIAttribute.h"

#include <algorithm>

namespace Tessarine {

namespace battleaiattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
typedef PropertyGridEditor::PropertyConvert<unsigned int, XString> UIntCvt;

const char* const kSlotNames[BattleAIAttribute::kActionSlots] = {"A0", "A1", "A2", "A3"};

}  // namespace battleaiattribute_detail

bool BTShowRule::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    using namespace battleaiattribute_detail;
    const signed char direction = load ? 1 : 0;
    SerializeXmlAttCvtEx(direction, node, "HP", HP, UIntCvt());
    SerializeXmlAttCvtEx(direction, node, "Dur", Dur, UIntCvt());
    SerializeXmlAttCvtEx(direction, node, "Inter", Inter, UIntCvt());
    return true;
}

BattleAIAttribute::BattleAIAttribute() : BattleAIAttribute(_Ctor()) {}

BattleAIAttribute::BattleAIAttribute(_Ctor tag) : Attributes(tag), Actions(), ActionIDs(), BTRules() {}

// Removal comes first, so the sort sees live rules alone: HP 300, 0, 700 becomes 300, 700 and then
// 700, 300.
void BattleAIAttribute::SortBTRules(std::vector<BTShowRule>& rules) {
    rules.erase(std::remove_if(rules.begin(), rules.end(), [](const BTShowRule& r) { return r.HP == 0; }),
                rules.end());
    std::stable_sort(rules.begin(), rules.end(),
                     [](const BTShowRule& a, const BTShowRule& b) { return a.HP > b.HP; });
}

signed char BattleAIAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace battleaiattribute_detail;
    Attributes::SerializeXml(node, load);
    if (load) {
        // Each slot is assigned, so a missing child replaces an action left from an earlier load
        // with null.
        for (int i = 0; i < kActionSlots; ++i)
            Actions[i] = BattleAIAction::ReadEmbedded(node, kSlotNames[i], ActionIDs[i]);
        // A second load into the same record replaces the rules instead of adding to them.
        BTRules.clear();
        long pos = 0;
        for (XmlNode* child = node.FindNextNode(pos, "bt"); child; child = node.FindNextNode(pos, "bt")) {
            BTShowRule rule;
            rule.SerializeXml(*child, true);
            BTRules.push_back(rule);
        }
        SortBTRules(BTRules);
        return 1;
    }
    for (BTShowRule& rule : BTRules) {
        // The list is public, so such a rule may have been added since the load; it is skipped
        // here, not erased.
        if (rule.HP == 0) continue;
        XmlNode* child = node.AddNode(XString("bt"));
        if (child) rule.SerializeXml(*child, false);
    }
    return 1;
}

}  // namespace Tessarine
