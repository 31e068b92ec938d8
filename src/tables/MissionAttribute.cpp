/*
 * Moves mission, daily mission and cut-scene records between XML elements and memory, and looks up
 * the names, labels and award rows that go with them. SerializeXml runs one list of fields in both
 * directions, with the load flag choosing between reading and writing, so the two sides share the
 * same attribute names. A mission's PurposeType has to be handled before its nested goal, because
 * loading uses it to create the object that reads the "Purpose" child. Daily goals fill a fixed
 * array by position, while talks and roles are appended to vectors in document order.
 */
#include "tables/MissionAttribute.h"

#include <cstring>

#include "cocos2d/CCCommon.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace missionattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// The type of the field picks the converter, so a field of a new type works here once
// PropertyConvert can turn it into an XString and back.
template <class T>
void TextAtt(signed char load, XmlNode& node, const char* name, T& value) {
    SerializeXmlAttCvtEx(load, node, name, value, PropertyConvert<T, XString>());
}

}  // namespace missionattribute_detail

const char* GetMissionClassifyName(MissionClassify classify) {
    const unsigned int index = static_cast<unsigned int>(classify);
    // The bound comes from the table itself, so adding a name widens the accepted range. With two
    // names, 1 passes and 2 is refused.
    if (index >= sizeof(c_vMissionClassifyNames) / sizeof(c_vMissionClassifyNames[0])) {
        cocos2d::CCLog("MissionAttribute: TaskClassify %u has no name", index);
        return "";
    }
    return c_vMissionClassifyNames[index];
}

const char* GetDailyMissionAwardLabel(DailyMissionAwardType type) {
    const int index = static_cast<int>(type);
    // The enum is signed, so both ends need a test; DailyMissionAward_Count itself, 6, is already
    // outside. Callers must check for null before they use the result as a format, unlike
    // GetMissionClassifyName, which falls back to an empty text.
    if (index < 0 || index >= DailyMissionAward_Count) {
        cocos2d::CCLog("MissionDailyAttribute: Award %d has no label", index);
        return nullptr;
    }
    return c_vDailyMissionAwardLabels[index];
}

// ---- MissionAttribute ----

MissionAttribute::MissionAttribute() {
    ZeroFields();
}

MissionAttribute::MissionAttribute(_Ctor tag) : Attributes(tag) {
    ZeroFields();
}

MissionAttribute::~MissionAttribute() {}

// The numbers, enums and the flag have no initialisers in the class, so both constructors must
// call this before anyone reads them. A new field of that sort belongs here too. Strings, vectors
// and the purpose reference start empty by themselves.
void MissionAttribute::ZeroFields() {
    TaskClassify = MissionClassify_Main;
    RequireMinLevel = 0;
    RequireMaxLevel = 0;
    BitRequireProf = 0;
    RequireVipLev = 0;
    AwardExp = 0;
    AwardMoney = 0;
    Reputation = 0;
    FamousGUID = _GUID();
    PurposeType = MissionPurposeClassify_None;
    AcceptNavigate = _GUID();
    CompletedNavigate = _GUID();
    HideOnUI = false;
    AAnimate = _GUID();
    CAnimate = _GUID();
}

signed char MissionAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using missionattribute_detail::TextAtt;
    SerializeXmlBaseFields(node, load, "ID", true);
    SerializeXmlEnumAtt(load, node, "TaskClassify", TaskClassify);
    TextAtt(load, node, "RequireMinLevel", RequireMinLevel);
    TextAtt(load, node, "RequireMaxLevel", RequireMaxLevel);
    TextAtt(load, node, "BitRequireProf", BitRequireProf);
    TextAtt(load, node, "RequireVipLev", RequireVipLev);
    TextAtt(load, node, "AcceptDesc", AcceptDesc);
    TextAtt(load, node, "UnderwayDesc", UnderwayDesc);
    TextAtt(load, node, "CompleteDesc", CompleteDesc);
    TextAtt(load, node, "AcceptAnswer", AcceptAnswer);
    TextAtt(load, node, "UnderwayAnswer", UnderwayAnswer);
    TextAtt(load, node, "CompleteAnswer", CompleteAnswer);
    TextAtt(load, node, "Content", Content);
    TextAtt(load, node, "HideOnUI", HideOnUI);
    TextAtt(load, node, "PreQuest", PreQuest);
    TextAtt(load, node, "PreQuestChoose", PreQuestChoose);
    TextAtt(load, node, "AwardExp", AwardExp);
    TextAtt(load, node, "AwardMoney", AwardMoney);
    TextAtt(load, node, "Reputation", Reputation);
    TextAtt(load, node, "FamousGUID", FamousGUID);
    TextAtt(load, node, "AwardItems", AwardItems);
    TextAtt(load, node, "AcceptNavigate", AcceptNavigate);
    TextAtt(load, node, "CompletedNavigate", CompletedNavigate);
    SerializeXmlEnumAtt(load, node, "PurposeType", PurposeType);

    if (load) {
        // Replaces a goal left from an earlier load. The goal exists even when the element has no
        // "Purpose" child; it then keeps the values its constructor gave it. PurposeType must
        // already have been read at this point.
        purpose = MissionPurpose::CreatePurpose(PurposeType);
        if (purpose) {
            kdx_singlebyte::XmlNode* child = node.FindFirstNode("Purpose");
            if (child) purpose->SerializeXml(*child, load);
        }
    } else if (purpose) {
        // The child is added before it is known whether the goal writes anything into it, and an
        // empty one is taken out again below.
        kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("Purpose"));
        if (child) {
            purpose->SerializeXml(*child, load);
            // The child may be gone after this call, so it must not be used any further.
            node.DelNodeIfEmpty(child);
        }
    }

    TextAtt(load, node, "AAnimate", AAnimate);
    TextAtt(load, node, "CAnimate", CAnimate);
    return 1;
}

// ---- daily missions ----

signed char MissionDaily_SingleAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using missionattribute_detail::TextAtt;
    SerializeXmlEnumAtt(load, node, "ActionType", ActionType);
    TextAtt(load, node, "Describe", Describe);
    TextAtt(load, node, "Num", Num);
    return 1;
}

signed char MissionDailyAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using missionattribute_detail::TextAtt;
    SerializeXmlBaseFields(node, load, "ID", false);
    TextAtt(load, node, "Describe", Describe);
    SerializeXmlEnumAtt(load, node, "Award", Award);
    if (load) {
        // Goals without an "A" keep their defaults; a fifth and later "A" are ignored.
        long pos = 0;
        for (MissionDaily_SingleAttribute& goal : Goals) {
            // The search position in pos carries over from call to call, so goals take the "A"
            // children in document order. With two of them, Goals[0] and Goals[1] are filled and
            // the third search ends the loop.
            kdx_singlebyte::XmlNode* child = node.FindNextNode(pos, "A");
            if (!child) break;
            goal.SerializeXml(*child, load);
        }
    } else {
        // Unused goals get an element as well. This keeps the places: a goal at index 2 is still
        // the third "A" when the record is read back, even if index 1 is empty.
        for (MissionDaily_SingleAttribute& goal : Goals) {
            kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("A"));
            if (child) goal.SerializeXml(*child, load);
        }
    }
    return 1;
}

signed char MissionDailyAwardAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using missionattribute_detail::TextAtt;
    SerializeXmlBaseFields(node, load, "ID", false);
    TextAtt(load, node, "Award", Award);
    TextAtt(load, node, "famousguid", famousguid);
    return 1;
}

int MissionDailyAwardAttribute::GetAward(DailyMissionAwardType type) const {
    const int index = static_cast<int>(type);
    // The array's own size is the limit. The 0 returned for a bad kind looks the same as a row
    // that pays 0; the log line is what tells them apart.
    if (index < 0 || index >= static_cast<int>(Award.size())) {
        cocos2d::CCLog("MissionDailyAwardAttribute: award kind %d out of range", index);
        return 0;
    }
    return Award[static_cast<size_t>(index)];
}

const MissionDailyAwardAttribute* FindDailyAwardForLevel(const _AttributeList<MissionDailyAwardAttribute>& list,
                                                         uint32_t heroLevel) {
    // Whole-number division groups levels by tens: 0 to 9 use row 0, level 57 uses row 5 and level
    // 60 row 6. Callers must allow for null when the table has no such row.
    return list.FindAttribute(heroLevel / 10u);
}

// ---- cut-scenes ----

signed char MissionAnimate_Role::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using missionattribute_detail::TextAtt;
    // The base's ID is handled directly, without SerializeXmlBaseFields, so the base's other
    // fields stay out of the element.
    TextAtt(load, node, "Id", ID);
    TextAtt(load, node, "File", File);
    TextAtt(load, node, "Show", Show);
    TextAtt(load, node, "Flip", Flip);
    TextAtt(load, node, "Location", Location);
    TextAtt(load, node, "Param", Param);
    return 1;
}

signed char MissionAnimateAttribute_SingleTalk::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using missionattribute_detail::TextAtt;
    TextAtt(load, node, "Words", Words);
    TextAtt(load, node, "Head", Head);
    TextAtt(load, node, "Name", Name);
    TextAtt(load, node, "Param", Param);
    TextAtt(load, node, "Delay", Delay);
    if (load) {
        for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
            // The name must match "role" exactly, case included; children with another name are
            // skipped without a message.
            if (!child || std::strcmp(child->m_NameText.name.c_str(), "role") != 0) continue;
            // The role is created in place and then filled. Nothing clears the vector first, so
            // loading expects a fresh record; on a used one the new roles would follow the old.
            roles.emplace_back();
            roles.back().SerializeXml(*child, load);
        }
    } else {
        for (MissionAnimate_Role& role : roles) {
            kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("role"));
            if (child) role.SerializeXml(*child, load);
        }
    }
    return 1;
}

signed char MissionAnimateAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using missionattribute_detail::TextAtt;
    SerializeXmlBaseFields(node, load, "Id", false);
    TextAtt(load, node, "Scene", Scene);
    if (load) {
        for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
            // Works like the role list one level down: document order becomes the order of the
            // steps. One "talk" with two "role" children gives one entry in talks, holding two
            // roles.
            if (!child || std::strcmp(child->m_NameText.name.c_str(), "talk") != 0) continue;
            talks.emplace_back();
            talks.back().SerializeXml(*child, load);
        }
    } else {
        for (MissionAnimateAttribute_SingleTalk& talk : talks) {
            kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("talk"));
            if (child) talk.SerializeXml(*child, load);
        }
    }
    return 1;
}

}  // namespace Tessarine
