#pragma once
// The pieces behind cocos2d::CCUtil's device facts, each usable on its own:
// the system's names, the description text, MD5, and the keychain item
// (Keychain) that keeps the device id.

#include <string>

namespace Tessarine {

class DeviceUtil {
public:
    // The keychain item's name.
    static const char* const kDeviceIdItem;
    // The description's format: the keys are not quoted (not strict JSON)
    // and sixteen blanks stand before SystemVersion.
    static const char* const kDescriptFormat;
    static constexpr size_t kDescriptBufferSize = 4096;

    struct SystemFacts {
        std::string localizedModel;
        std::string systemVersion;
        std::string systemName;
        std::string model;
    };

    // From uname: the machine as model and localized model, the kernel's
    // name and release as system name and version.
    static SystemFacts ReadSystemFacts();
    // The description filled with the hardware address text, the id (twice)
    // and the system facts; cut to the buffer's size.
    static std::string FormatDescript(const char* wifiMac, const char* deviceId, const SystemFacts& facts);

    // The MD5 digest of the bytes as 32 lower-case hex digits.
    static std::string Md5Hex(const std::string& bytes);
    // Whether text is a device id as this platform writes them.
    static bool IsDeviceIdText(const std::string& text);
    // 6 bytes as 12 lower-case hex digits.
    static std::string FormatLinkAddress(const unsigned char bytes[6]);

    // <writable>/pallwick_deviceid.
    static std::string DeviceIdPath();
    // The stored id; false when there is none (or it is not an id).
    static bool ReadStoredDeviceId(std::string& id);
    // Writes a temporary file and renames it into place; false on failure.
    static bool StoreDeviceId(const std::string& id);
};

}  // namespace Tessarine
