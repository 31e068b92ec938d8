/*
 * Turns separated text into numbers and colours, and kinds of battle statistics into translated
 * titles. Both number splitters clear the output, cut the text into string fields and convert them
 * one by one; the colour reader builds on the integer splitter. Both title functions bring the
 * kind into the range of their table before they read it.
 */
#include "ui/controls/CommonUtil.h"

#include <cfloat>
#include <cstdlib>
#include <limits>

#include "app/Language.h"
#include "base/KdxHelper.h"

namespace commonutil_detail {

// Kinds outside the tables (also negative ones) read as "none".
int titleIndex(Tessarine::BattleDataClassify kind) {
    // The tables have entries 0 to 14, so -1 and 15 both give 0.
    const int index = static_cast<int>(kind);
    return (index < 0 || index > 14) ? 0 : index;
}

}  // namespace commonutil_detail

int SplitStringToIntVector(const char* text, int separator, std::vector<int>& out, signed char skipEmpty) {
    out.clear();
    std::vector<kdx_singlebyte::XString> fields;
    _kdxSplitStringA(text, separator, fields, skipEmpty);
    out.reserve(fields.size());
    // atoi stops at the first character that is not part of a number: "5,abc,12x" gives 5, 0 and
    // 12.
    for (const kdx_singlebyte::XString& field : fields) out.push_back(atoi(field.c_str()));
    return static_cast<int>(out.size());
}

int SplitStringToFloatVector(const char* text, int separator, std::vector<float>& out, signed char skipEmpty) {
    out.clear();
    std::vector<kdx_singlebyte::XString> fields;
    _kdxSplitStringA(text, separator, fields, skipEmpty);
    out.reserve(fields.size());
    for (const kdx_singlebyte::XString& field : fields) {
        // Beyond the float range the value becomes an infinity, as rounding
        // would give; converting such a double directly is undefined.
        const double value = atof(field.c_str());
        // "1e39" becomes +infinity here; a NaN fails both comparisons and goes through the plain
        // cast.
        if (value > FLT_MAX)
            out.push_back(std::numeric_limits<float>::infinity());
        else if (value < -FLT_MAX)
            out.push_back(-std::numeric_limits<float>::infinity());
        else
            out.push_back(static_cast<float>(value));
    }
    return static_cast<int>(out.size());
}

bool SplitStringToColor3B(const char* text, cocos2d::ccColor3B& color) {
    std::vector<int> values;
    // Empty fields are skipped before the count, so "255,,128,0" still passes as three values.
    if (SplitStringToIntVector(text, ',', values, 1) != 3) return false;
    // Values wrap instead of being clamped: 256 gives 0, 300 gives 44 and -1 gives 255.
    color.r = static_cast<unsigned char>(values[0] & 0xFF);
    color.g = static_cast<unsigned char>(values[1] & 0xFF);
    color.b = static_cast<unsigned char>(values[2] & 0xFF);
    return true;
}

namespace Tessarine {

// Indexed by kind. Both tables need the same order, and titleIndex has to follow when their length
// changes.
const char* const c_vBattleDataNames[15] = {
    "无",   "生命", "法力", "初始怒气", "物攻", "物防", "法攻", "法防",
    "暴击", "免伤", "移动速度", "硬直", "力量", "体质", "智慧",
};

const char* const c_vBattleDataNamesWide[15] = {
    "无",       "生    命", "法    力", "初始怒气", "物理攻击", "物    防", "法术攻击", "法    防",
    "暴    击", "免    伤", "移动速度", "硬    直", "力    量", "体    质", "智    慧",
};

kdx_singlebyte::XString IntegerConvert(int value) {
    kdx_singlebyte::XString text;
    text.Format("%d", value);
    return text;
}

kdx_singlebyte::XString BattleDataTitle(BattleDataClassify kind, bool shortAttack, bool shortDefence) {
    const int index = commonutil_detail::titleIndex(kind);
    const char* title = c_vBattleDataNames[index];
    // The short word drops the difference between physical and magic; other kinds ignore the
    // flags.
    if ((index == BDC_PhysicDamage || index == BDC_MagicDamage) && shortAttack) {
        title = "攻击";
    } else if ((index == BDC_PhysicDefence || index == BDC_MagicDefence) && shortDefence) {
        title = "防御";
    }
    // Translation comes last, so the word looked up is the one finally chosen.
    return kdx_singlebyte::XString(__language_translate_utf8(title));
}

kdx_singlebyte::XString BattleDataTitleWide(BattleDataClassify kind, bool shortAttack, bool shortDefence) {
    (void)shortAttack;
    (void)shortDefence;
    const int index = commonutil_detail::titleIndex(kind);
    const char* title = c_vBattleDataNamesWide[index];
    if (index == BDC_PhysicDamage || index == BDC_MagicDamage) title = "攻    击";
    return kdx_singlebyte::XString(__language_translate_utf8(title));
}

}  // namespace Tessarine
