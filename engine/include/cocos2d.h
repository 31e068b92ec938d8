#pragma once
// The engine's whole API in one include.

#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/ccMacros.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCPointExtension.h"
#include "cocos2d/CCAffineTransform.h"
#include "cocos2d/ccTypes.h"
#include "cocos2d/CCArray.h"
