#pragma once
// The keychain of this platform: named items, each a file of that name in the
// writable folder that only the user can read (mode 0600), written through a
// temporary file renamed into place. What the phone keeps in its keychain (the
// device id, the publisher's sign-in) is kept here; no caller logs an item's
// value.

#include <cstddef>
#include <string>

namespace Tessarine {

class Keychain {
public:
    // Item names are letters, digits and '_' only, so an item never leaves
    // the writable folder; any other name is refused.
    static bool IsItemName(const char* item);
    // <writable>/<item>; empty for a refused name.
    static std::string ItemPath(const char* item);
    // The item's value when it exists and holds at most maxBytes bytes; false
    // otherwise (a longer item is no item of ours).
    static bool Read(const char* item, size_t maxBytes, std::string& value);
    // Replaces the item's value; false when it could not be written.
    static bool Write(const char* item, const std::string& value);
    // Deletes the item; true when it is gone (or was never there).
    static bool Remove(const char* item);
};

}  // namespace Tessarine
