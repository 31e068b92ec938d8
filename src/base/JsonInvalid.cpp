/*
 * Refuses every interface query with a null result and prints as "null".
 */
#include "base/JsonInvalid.h"

JsonInvalid sm_InvalidJsonObject;

bool JsonInvalid::QueryInterface(KDX_IID, void** out) {
    if (out) *out = nullptr;
    return false;
}

kdx_singlebyte::XString JsonInvalid::ToString() const {
    return kdx_singlebyte::XString("null");
}
