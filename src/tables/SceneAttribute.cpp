/*
 * Moves place, activity and award records between XML elements and fields; a non-zero load reads
 * and zero writes. Most records are flat: the shared base fields, then one attribute per field
 * through SceneAtt. The hell road also nests an exchange element and a run of battle elements, so
 * it treats the two directions separately. Two lookups turn numbers that start at 1 into positions
 * that start at 0: a battle entry in a fixed array and an arena rank in the award table.
 */
#include "tables/SceneAttribute.h"

#include "cocos2d/CCCommon.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace sceneattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// T is deduced from the field, so a field's declared type alone picks its converter. Changing that
// type in the header changes how the attribute is parsed and written, and a new type needs a
// PropertyConvert to and from XString.
template <class T>
void SceneAtt(signed char load, XmlNode& node, const char* name, T& value) {
    SerializeXmlAttCvtEx(load, node, name, value, PropertyConvert<T, XString>());
}

}  // namespace sceneattribute_detail

using sceneattribute_detail::SceneAtt;

signed char ZoneAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    // The last argument is false for records whose element carries no "Name" and true for the
    // others.
    SerializeXmlBaseFields(node, load, "ID", false);
    SceneAtt(load, node, "CopyName", CopyName);
    SceneAtt(load, node, "CopyImage", CopyImage);
    SceneAtt(load, node, "ZoneName", ZoneName);
    SceneAtt(load, node, "ZoneImage", ZoneImage);
    SceneAtt(load, node, "Mission", Mission);
    SceneAtt(load, node, "Sort", Sort);
    SceneAtt(load, node, "Scene", Scene);
    return 1;
}

signed char GlobalMapAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeXmlBaseFields(node, load, "ID", true);
    SceneAtt(load, node, "Desc", Desc);
    SceneAtt(load, node, "Scene", Scene);
    SceneAtt(load, node, "Pic", Pic);
    // A point, stored with both coordinates in one attribute.
    SceneAtt(load, node, "BornLocation", BornLocation);
    SceneAtt(load, node, "Mission", Mission);
    SceneAtt(load, node, "MinLevel", MinLevel);
    return 1;
}

// Every number is zeroed here, including those a caller would fill itself,
// so no field ever holds an indeterminate value.
CounterpartData::CounterpartData()
    : type(0), nNum(0), nLevel(0), nBattleID(), npcID(), guidNavigateNpc(), nAddNumFlg(0), nActivityType(0) {}

CounterpartData::CounterpartData(_Ctor tag)
    : Attributes(tag),
      type(0),
      nNum(0),
      nLevel(0),
      nBattleID(),
      npcID(),
      guidNavigateNpc(),
      nAddNumFlg(0),
      nActivityType(0) {}

signed char CounterpartData::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeXmlBaseFields(node, load, "ID", true);
    SceneAtt(load, node, "Icon", Icon);
    SceneAtt(load, node, "AwardIcon", AwardIcon);
    SceneAtt(load, node, "Desc", Desc);
    SceneAtt(load, node, "nNum", nNum);
    SceneAtt(load, node, "type", type);
    SceneAtt(load, node, "nLevel", nLevel);
    SceneAtt(load, node, "nBattleID", nBattleID);
    SceneAtt(load, node, "npcID", npcID);
    SceneAtt(load, node, "guidNavigateNpc", guidNavigateNpc);
    // The three times are kept as plain text; their format is not checked here, so whoever uses
    // them has to parse them.
    SceneAtt(load, node, "strStartTime", strStartTime);
    SceneAtt(load, node, "strEndTime", strEndTime);
    SceneAtt(load, node, "strStartTime1", strStartTime1);
    SceneAtt(load, node, "nAddNumFlg", nAddNumFlg);
    SceneAtt(load, node, "nActivityType", nActivityType);
    return 1;
}

signed char ActivityBattleAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    // The drop list and the rewards below share one element, so the base is given the same node.
    GoodsDropInstance::SerializeXml(node, load);
    SceneAtt(load, node, "Icon", Icon);
    SceneAtt(load, node, "Exp", Exp);
    SceneAtt(load, node, "Money", Money);
    SceneAtt(load, node, "Soul", Soul);
    SceneAtt(load, node, "Ghosts", Ghosts);
    return 1;
}

signed char HellroadAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeXmlBaseFields(node, load, "ID", true);
    SceneAtt(load, node, "MinLevel", MinLevel);
    SceneAtt(load, node, "strScene", strScene);
    if (load) {
        // Without an "Exchange" child the member keeps what it held, which for a new record is its
        // constructed state.
        kdx_singlebyte::XmlNode* exchange = node.FindFirstNode("Exchange");
        if (exchange) Exchange.SerializeXml(*exchange, load);
        // The next "A" for each entry; entries without one stay empty, a
        // ninth and later "A" are not read.
        long pos = 0;
        // pos carries the search position from one call to the next, so it is declared outside the
        // loop; starting again from 0 would find the first "A" each time. With three "A" children,
        // positions 0 to 2 are filled and the fourth search ends the loop.
        for (ActivityBattleAttribute& battle : Battles) {
            kdx_singlebyte::XmlNode* child = node.FindNextNode(pos, "A");
            if (!child) break;
            battle.SerializeXml(*child, load);
        }
        return 1;
    }
    // Only writing gets this far, as the reading branch has returned.
    kdx_singlebyte::XmlNode* exchange = node.AddNode(kdx_singlebyte::XString("Exchange"));
    if (exchange) {
        Exchange.SerializeXml(*exchange, load);
        // Keeps a bare "Exchange" element out of the output. The pointer must not be used after
        // this, since the node may be gone.
        node.DelNodeIfEmpty(exchange);
    }
    // Every battle is written, even one with nothing in it. An "A" is tied to its entry number
    // only by its place in the run, so leaving one out would shift all later battles on the next
    // read.
    for (ActivityBattleAttribute& battle : Battles) {
        kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("A"));
        if (child) battle.SerializeXml(*child, load);
    }
    return 1;
}

// The result points into this record's own array: the caller does not own it, and it is valid only
// while the record lives.
const ActivityBattleAttribute* HellroadAttribute::GetBattle(int entry) const {
    if (entry < 1 || entry > kBattleCount) {
        cocos2d::CCLog("HellroadAttribute: no battle entry %d (1 to %d)", entry, kBattleCount);
        return nullptr;
    }
    return &Battles[static_cast<size_t>(entry - 1)];
}

signed char GlobalBossAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeXmlBaseFields(node, load, "ID", false);
    SceneAtt(load, node, "Item", Item);
    SceneAtt(load, node, "NItem", NItem);
    return 1;
}

signed char AthleticsAwardAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeXmlBaseFields(node, load, "ID", false);
    SceneAtt(load, node, "Money", Money);
    SceneAtt(load, node, "Prestige", Prestige);
    SceneAtt(load, node, "Box", Box);
    SceneAtt(load, node, "GoldBox", GoldBox);
    SceneAtt(load, node, "LBox", LBox);
    SceneAtt(load, node, "LGoldBox", LGoldBox);
    SceneAtt(load, node, "AwardCustomCoin", AwardCustomCoin);
    return 1;
}

// Each test relies on the ones above having failed, so the limits must stay in rising order. Rank
// 50 gives 49, rank 51 gives 50 and rank 301 gives 53.
int AthleticsAwardAttribute::PositionOfRank(int rank) {
    // Shares position 0 with rank 1, so a caller that must tell the two apart has to test the rank
    // itself.
    if (rank <= 0) return 0;
    if (rank <= 50) return rank - 1;
    if (rank <= 100) return 50;
    if (rank <= 200) return 51;
    if (rank <= 300) return 52;
    if (rank <= 600) return 53;
    return 54;
}

// Picks by place in list.records, so the rows must already be in rank order. The row returned
// still belongs to the list.
const AthleticsAwardAttribute* FindAthleticsAwardByRank(const _AttributeList<AthleticsAwardAttribute>& list,
                                                        int rank) {
    if (list.records.empty()) return nullptr;
    const int position = AthleticsAwardAttribute::PositionOfRank(rank);
    // The cast is exact because PositionOfRank gives 0 to 54, never a negative number. With 30
    // rows, rank 75 takes position 50, which is past the end, so the row at position 29 is
    // returned.
    if (static_cast<size_t>(position) >= list.records.size()) {
        // A short table: the lowest row it has is the nearest award.
        cocos2d::CCLog("AthleticsAwardAttribute: no row at position %d for rank %d (%d rows), the last is used",
                       position, rank, static_cast<int>(list.records.size()));
        return list.records.back().get();
    }
    return list.records[static_cast<size_t>(position)].get();
}

signed char ActionAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeXmlBaseFields(node, load, "ID", true);
    SceneAtt(load, node, "File", File);
    return 1;
}

}  // namespace Tessarine
