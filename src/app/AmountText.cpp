/*
 * Prints amounts below 100000 in full and larger ones in whole ten-thousands, so 123456 gives 12万
 * before translation.
 */
#include "app/AmountText.h"

#include "app/Language.h"

namespace Tessarine {

// The division drops the remainder, so 109999 reads 10万. Negative amounts, however large, take the
// plain branch.
kdx_singlebyte::XString MoneyConvert(int amount) {
    kdx_singlebyte::XString text;
    if (amount < 100000) {
        text.Format("%d", amount);
    } else {
        text.Format(__language_translate_format_utf8("%d万"), amount / 10000);
    }
    return text;
}

}  // namespace Tessarine
