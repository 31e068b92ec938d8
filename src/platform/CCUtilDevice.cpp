// The device facts of cocos2d::CCUtil on this platform, and the pieces they
// are made of (DeviceUtil).

#include <openssl/evp.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCUtil.h"
#include "platform/DeviceUtil.h"
#include "platform/Keychain.h"
#include "platform/NetInterfaces.h"
#include "platform/PlatformSettings.h"

namespace Tessarine {

const char* const DeviceUtil::kDeviceIdItem = "pallwick_deviceid";
// The seven %s are filled by position in FormatDescript(), so a change of order here needs the
// same change there. The device id goes in twice, as the second and the last value.
const char* const DeviceUtil::kDescriptFormat =
    "{Type:\"iOS\",Descript:{WifiMac:\"%s\", DeviceId:\"%s\", LocalizedModel:\"%s\",                "
    "SystemVersion:\"%s\", SystemName:\"%s\", model:\"%s\" },UUID:\"%s\"}";

namespace ccutildevice_detail {

// Lower case on purpose: IsDeviceIdText() refuses upper-case digits, so ids written with another
// table would be rejected when read back.
const char kHexDigits[] = "0123456789abcdef";
// Anything longer is no id of ours.
const size_t kMaxStoredIdLength = 64;

}  // namespace ccutildevice_detail

DeviceUtil::SystemFacts DeviceUtil::ReadSystemFacts() {
    SystemFacts facts;
    struct utsname names;
    // When uname fails, the facts go back just as they were constructed. Otherwise the machine
    // name serves as both model and localized model.
    if (::uname(&names) != 0) return facts;
    facts.model = names.machine;
    facts.localizedModel = names.machine;
    facts.systemName = names.sysname;
    facts.systemVersion = names.release;
    return facts;
}

std::string DeviceUtil::FormatDescript(const char* wifiMac, const char* deviceId, const SystemFacts& facts) {
    char buffer[kDescriptBufferSize];
    const char* id = deviceId ? deviceId : "";
    // Null texts become empty ones, because %s must not receive null. A result longer than the
    // buffer is cut at its end and stays terminated.
    std::snprintf(buffer, sizeof(buffer), kDescriptFormat, wifiMac ? wifiMac : "", id, facts.localizedModel.c_str(),
                  facts.systemVersion.c_str(), facts.systemName.c_str(), facts.model.c_str(), id);
    return buffer;
}

std::string DeviceUtil::Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An MD5 digest has 16 bytes; a failed digest or any other length gives an empty text, which
    // getDeviceId() takes as failure.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
        return std::string();
    std::string hex;
    hex.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0xA7 becomes "a7" and 16 bytes make 32 characters.
        hex += ccutildevice_detail::kHexDigits[digest[i] >> 4];
        hex += ccutildevice_detail::kHexDigits[digest[i] & 0x0F];
    }
    return hex;
}

bool DeviceUtil::IsDeviceIdText(const std::string& text) {
    // Accepts exactly the form Md5Hex() produces: 32 characters from 0-9 and a-f.
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string DeviceUtil::FormatLinkAddress(const unsigned char bytes[6]) {
    // Twelve digits and the terminator. There are no separators, and %02x keeps leading zeros, so
    // the byte 0x0A is written as "0a".
    char text[13];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                  bytes[5]);
    return text;
}

std::string DeviceUtil::DeviceIdPath() {
    return Keychain::ItemPath(kDeviceIdItem);
}

bool DeviceUtil::ReadStoredDeviceId(std::string& id) {
    std::string text;
    if (!Keychain::Read(kDeviceIdItem, ccutildevice_detail::kMaxStoredIdLength, text)) return false;
    // A damaged item is made again rather than sent to the server.
    if (!IsDeviceIdText(text)) return false;
    // Assigned only after both checks, so the caller's text is unchanged when this returns false.
    id = text;
    return true;
}

bool DeviceUtil::StoreDeviceId(const std::string& id) {
    return Keychain::Write(kDeviceIdItem, id);
}

}  // namespace Tessarine

namespace cocos2d {

unsigned int CCUtil::getNetState() {
    // A setting, so that nothing depends on the host's routes.
    return Tessarine::PlatformSettings::NetStateWord();
}

void CCUtil::showWirelessSettings() {}

unsigned int CCUtil::getBatteryState() {
    // No battery is read; callers get the same fixed value each time.
    return 81;
}

void CCUtil::macaddress(char* buffer) {
    // The buffer needs room for 13 bytes. It is written only on success, so callers must clear it
    // first, as getDeviceId() and getDeviceDescript() do, or they would read leftovers after a
    // failure.
    if (!buffer) return;
    Tessarine::NetInterfaceList list;
    if (!Tessarine::NetInterfaces::Read(list)) return;
    unsigned char bytes[Tessarine::NetInterfaces::kLinkAddressLength];
    const std::string name = Tessarine::PlatformSettings::Get(Tessarine::PlatformSettings::kLinkInterface);
    if (!Tessarine::NetInterfaces::SelectLink(list, name, bytes)) return;
    const std::string text = Tessarine::DeviceUtil::FormatLinkAddress(bytes);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

std::string CCUtil::getDeviceId() {
    using Tessarine::DeviceUtil;
    std::string id;
    // A stored id wins over the hardware address, so the id stays the same when the configured
    // interface changes later.
    if (DeviceUtil::ReadStoredDeviceId(id)) return id;
    // No vendor identifier here: the hardware address text alone (possibly empty).
    char mac[32] = {0};
    macaddress(mac);
    id = DeviceUtil::Md5Hex(mac);
    // An empty text means the digest failed. It is returned without being stored, so the next call
    // starts over.
    if (id.empty()) return id;
    // A failed write is tried again at the next call.
    if (!DeviceUtil::StoreDeviceId(id)) CCLog("CCUtil::getDeviceId() cannot store the device id");
    return id;
}

std::string CCUtil::getDeviceDescript() {
    char mac[32] = {0};
    // The address is read afresh even when the id comes from the store, so the two need not belong
    // together. It stays empty if the interface cannot be read.
    macaddress(mac);
    const std::string id = getDeviceId();
    return Tessarine::DeviceUtil::FormatDescript(mac, id.c_str(), Tessarine::DeviceUtil::ReadSystemFacts());
}

}  // namespace cocos2d
