#pragma once
// Geometry from the texts property lists use: "{x,y}", "{w,h}" and
// "{{x,y},{w,h}}". Text that does not have that form gives zero values.

#include "cocos2d/CCGeometry.h"

namespace cocos2d {

CCRect CCRectFromString(const char* pszContent);
CCPoint CCPointFromString(const char* pszContent);
CCSize CCSizeFromString(const char* pszContent);

}  // namespace cocos2d
