/*
 * Finds the texture that a .tpxml animation names in its root, as a path relative to the
 * animation's own folder.
 */
#include "battle/TpxmlRefFiles.h"

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"

namespace Tessarine {

bool LoadTpxmlTexturePath(const char* tpxmlPath, kdx_singlebyte::XString& texture) {
    using kdx_singlebyte::XString;
    // Cleared first, so a failed load cannot leave the caller's old path behind.
    texture = XString();
    if (!tpxmlPath || !tpxmlPath[0]) return false;
    kdx_singlebyte::XmlParse doc;
    if (!LoadXmlFromFile(doc, tpxmlPath, false, true)) return false;
    const XString* file = doc.FindAttrib("File");
    // Without a texture name the joined path would only name the folder.
    if (!file || file->GetLength() == 0) return true;
    // "a/hero.tpxml" and "hero.png" join to "a/hero.tpxml/../hero.png", which normalises to
    // "a/hero.png".
    XString joined(tpxmlPath);
    joined += "/../";
    joined += *file;
    texture = _kdxFileFixupPathA(joined.c_str(), joined.GetLength());
    return true;
}

}  // namespace Tessarine
