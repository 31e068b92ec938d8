#pragma once
// The resource files behind one .tpxml animation, for the preload lists of
// the battle records: the animation file and the texture its root names.

#include "base/XString.h"

namespace Tessarine {

// Loads the .tpxml file at tpxmlPath through the file utilities. False when
// it cannot be read or parsed. On success texture holds the texture path
// (tpxmlPath + "/../" + the root's "File", normalised), or stays empty when
// the root names no texture.
bool LoadTpxmlTexturePath(const char* tpxmlPath, kdx_singlebyte::XString& texture);

}  // namespace Tessarine
