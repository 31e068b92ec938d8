#pragma once
// The hero's currencies, as shop rows and prices name them.

namespace Tessarine {

enum MoneyClassify : int {
    MoneyClassify_Copper = 0,
    MoneyClassify_Gold = 1,
    MoneyClassify_MagicEquip = 2,
    MoneyClassify_Currency3 = 3,
    MoneyClassify_Currency4 = 4,
    MoneyClassify_Currency5 = 5,
    MoneyClassify_Currency6 = 6,
    MoneyClassify_Currency7 = 7,
    MoneyClassify_Count = 8,
};

}  // namespace Tessarine
