/*
 * Loads and saves the activity records and their battle units as XML attributes. Both records let
 * the base handle the common keys, then pass each field through one shared helper, whose flag
 * decides between reading and writing. The list of battle GUIDs is the exception: it needs a loop
 * for each direction, since loading walks existing children and saving creates them.
 */
#include "battle/BattleActivityAttribute.h"

#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace battleactivityattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;

// The converter follows from the field's type: nLevel converts as a signed number, nVipLevel as an
// unsigned one, Itemid as a GUID. Changing a field's type therefore changes how its text is read
// and written.
template <class T>
void ActivityAtt(signed char load, XmlNode& node, const char* name, T& value) {
    SerializeXmlAttCvtEx(load, node, name, value, PropertyGridEditor::PropertyConvert<T, XString>());
}

}  // namespace battleactivityattribute_detail

signed char BattleActivityAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using kdx_singlebyte::XmlNode;
    using kdx_singlebyte::XString;
    using battleactivityattribute_detail::ActivityAtt;
    Attributes::SerializeXml(node, load);
    if (load) {
        battleGUID.clear();
        long pos = 0;
        for (XmlNode* child = node.FindNextNode(pos, "battleGUID"); child;
             child = node.FindNextNode(pos, "battleGUID")) {
            // A new GUID for each child keeps one child's value out of the next. The entry is
            // pushed even when it stays null, so the list is as long as the number of children.
            _GUID guid = _GUID();
            ActivityAtt(load, *child, "Guid", guid);
            battleGUID.push_back(guid);
        }
    } else {
        // The reference is not const because the helper takes a plain T& for both directions.
        for (_GUID& guid : battleGUID) {
            XmlNode* child = node.AddNode(XString("battleGUID"));
            if (child) ActivityAtt(load, *child, "Guid", guid);
        }
    }
    ActivityAtt(load, node, "Desc", Desc);
    ActivityAtt(load, node, "Desc1", Desc1);
    ActivityAtt(load, node, "Desc2", Desc2);
    ActivityAtt(load, node, "Desc3", Desc3);
    ActivityAtt(load, node, "strPath", strPath);
    ActivityAtt(load, node, "strPath1", strPath1);
    ActivityAtt(load, node, "strPath2", strPath2);
    return 1;
}

BattleActivityUnit::BattleActivityUnit()
    : nLevel(0),
      nVipLevel(0),
      nUsePhysical(0),
      nUseGold(0),
      nUseMoney(0),
      nPhysical(0),
      nMoney(0),
      nGold(0),
      mapid(0),
      Itemid(),
      nNum(0) {}

// Numbers and the GUID have no starting value of their own, so a new one must be listed both here
// and in the constructor above; the strings start empty through their own constructor.
BattleActivityUnit::BattleActivityUnit(_Ctor tag)
    : Attributes(tag),
      nLevel(0),
      nVipLevel(0),
      nUsePhysical(0),
      nUseGold(0),
      nUseMoney(0),
      nPhysical(0),
      nMoney(0),
      nGold(0),
      mapid(0),
      Itemid(),
      nNum(0) {}

signed char BattleActivityUnit::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using battleactivityattribute_detail::ActivityAtt;
    Attributes::SerializeXml(node, load);
    ActivityAtt(load, node, "nLevel", nLevel);
    ActivityAtt(load, node, "nVipLevel", nVipLevel);
    ActivityAtt(load, node, "nUsePhysical", nUsePhysical);
    ActivityAtt(load, node, "nUseGold", nUseGold);
    ActivityAtt(load, node, "nUseMoney", nUseMoney);
    ActivityAtt(load, node, "nPhysical", nPhysical);
    ActivityAtt(load, node, "nMoney", nMoney);
    ActivityAtt(load, node, "nGold", nGold);
    ActivityAtt(load, node, "sIconPath", sIconPath);
    ActivityAtt(load, node, "sPicture0", sPicture0);
    ActivityAtt(load, node, "sPicture1", sPicture1);
    ActivityAtt(load, node, "mapid", mapid);
    ActivityAtt(load, node, "Itemid", Itemid);
    ActivityAtt(load, node, "strDesc0", strDesc0);
    ActivityAtt(load, node, "nNum", nNum);
    return 1;
}

}  // namespace Tessarine
