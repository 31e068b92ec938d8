#pragma once
// Small per-role records kept in the application's profile, one element per
// role below a root element: <root><role key="value"/></root>. The role's
// element is found by its exact name, never read as a path; a role name that
// cannot be an element name keeps its records for this run only.
#include "base/XString.h"

namespace Tessarine {

namespace RoleProfileRecords {

// The recorded value, or "" when there is none.
kdx_singlebyte::XString Find(const char* root, const kdx_singlebyte::XString& role, const char* key);
// Records the value in memory; true when it went into the profile (which the
// caller may then save), false when it is kept for this run only.
bool Set(const char* root, const kdx_singlebyte::XString& role, const char* key, const char* value);
// Drops the records kept for this run only (tests and a new sign-in).
void ForgetSessionRecords(const char* root);

}  // namespace RoleProfileRecords

}  // namespace Tessarine
