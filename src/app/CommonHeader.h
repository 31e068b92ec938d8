#pragma once
// Constants every game file shares: item-quality colours, chat message
// colours, era names and zero geometry. Each file that includes this header
// gets its own copy (internal linkage), filled by that file's static
// initialiser, so no file depends on another file's initialisation order.

#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/ccTypes.h"

namespace Tessarine {

static const cocos2d::CCPoint c_ptZero(0.f, 0.f);
static const cocos2d::CCSize c_sizeZero(0.f, 0.f);
static const cocos2d::CCRect c_rectZero(0.f, 0.f, 0.f, 0.f);

// By item quality level 0 to 5.
static const cocos2d::ccColor3B c_vQualityColors[6] = {
    {255, 255, 255}, {20, 255, 20}, {100, 127, 208}, {208, 74, 213}, {255, 255, 20}, {255, 120, 0},
};

// By chat message type; the chat screens use 0 to 4.
static const cocos2d::ccColor3B c_vMsgColors[7] = {
    {94, 242, 251}, {107, 250, 110}, {254, 162, 223}, {249, 251, 101},
    {255, 255, 102}, {255, 255, 102}, {255, 255, 102},
};

// Stage evaluation names by star count (0 has none); each caller decides
// whether to translate them.
static const char* const c_vEvaluationNames[6] = {"", "一星", "二星", "三星", "四星", "五星"};

// Translated while statics are set up, before any table is loaded: they keep
// the source characters for the whole run, whatever language is chosen later.
static const kdx_singlebyte::XString c_vEraNames[7] = {
    __language_translate_utf8("晋"), __language_translate_utf8("隋"), __language_translate_utf8("唐"),
    __language_translate_utf8("宋"), __language_translate_utf8("元"), __language_translate_utf8("明"),
    __language_translate_utf8("清"),
};

}  // namespace Tessarine
