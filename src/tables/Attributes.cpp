/*
 * Moves a record's id, GUID and name between its fields and an XML element; the caller of the
 * shared helper picks the id attribute's name and whether the name is moved.
 */
#include "tables/Attributes.h"

namespace Tessarine {

signed char Attributes::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    return SerializeXmlBaseFields(node, bRead, "ID", true);
}

signed char Attributes::SerializeXmlBaseFields(kdx_singlebyte::XmlNode& node, signed char bRead, const char* idName,
                                               bool withName) {
    using kdx_singlebyte::XString;
    using PropertyGridEditor::PropertyConvert;
    SerializeXmlAttCvtEx(bRead, node, idName, ID, PropertyConvert<unsigned int, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Guid", Guid, PropertyConvert<_GUID, XString>());
    if (withName) SerializeXmlAttCvtEx(bRead, node, "Name", Name, PropertyConvert<XString, XString>());
    // A missing attribute is no failure: reading leaves its field zero.
    return 1;
}

}  // namespace Tessarine
