#pragma once
// Number lists, colours and amounts as text, and the display titles of the
// battle statistics.

#include <vector>

#include "app/AmountText.h"
#include "base/XString.h"
#include "battle/BattleData.h"
#include "cocos2d/ccTypes.h"

// Cut at the separator (empty fields kept as 0 unless skipEmpty), each field
// read like atoi/atof; out is cleared first. The number of fields.
int SplitStringToIntVector(const char* text, int separator, std::vector<int>& out, signed char skipEmpty);
int SplitStringToFloatVector(const char* text, int separator, std::vector<float>& out, signed char skipEmpty);
// Exactly three comma-separated integers, low eight bits each; otherwise false
// and the colour is left alone.
bool SplitStringToColor3B(const char* text, cocos2d::ccColor3B& color);

namespace Tessarine {

extern const char* const c_vBattleDataNames[15];
extern const char* const c_vBattleDataNamesWide[15];

kdx_singlebyte::XString IntegerConvert(int value);
kdx_singlebyte::XString BattleDataTitle(BattleDataClassify kind, bool shortAttack, bool shortDefence);
kdx_singlebyte::XString BattleDataTitleWide(BattleDataClassify kind, bool shortAttack, bool shortDefence);

}  // namespace Tessarine
