#pragma once
// Amounts as the player reads them; the model's texts and the screens share them.

#include "base/XString.h"

namespace Tessarine {

// Amounts of 100000 and more in units of ten thousand ("%d万").
kdx_singlebyte::XString MoneyConvert(int amount);

}  // namespace Tessarine
