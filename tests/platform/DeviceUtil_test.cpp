// The device facts: the description's exact text, the device id made from
// the hardware address and kept in the writable folder, the hardware address
// text, the network state from its setting, the battery.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cocos2d/CCUtil.h"
#include "platform/DeviceUtil.h"
#include "platform/PlatformSettings.h"
#include "platform/PlatformStandInSupport.h"

namespace deviceutil_test {

using cocos2d::CCUtil;
using platform_standin_support::FakeInterfaces;
using platform_standin_support::TempWritable;
using platform_standin_support::TypicalInterfaces;
using Tessarine::DeviceUtil;
using Tessarine::NetInterfaceEntry;
using Tessarine::NetInterfaceList;
using Tessarine::PlatformSettings;

// The expected ids are written out as literals, so a wrong Md5Hex fails these tests instead of
// agreeing with itself.
const char* const kEth0Id = "572e74cdf761d0e4038509919cd8af1a";   // MD5 of "001122334455"
const char* const kWlan0Id = "11f166143d2df23de2312e9273e2582b";  // MD5 of "a0b1c2d3e4f5"
const char* const kEmptyId = "d41d8cd98f00b204e9800998ecf8427e";  // MD5 of ""

// A file that is not there reads as the empty text, so a missing id shows up as a failed
// comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates first, so nothing of an earlier, longer id is left behind the new text; the stream
// closes on return, before the code under test reads the file.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST(DeviceUtilDescript, ExactTextWithSixteenBlanksAndTheIdTwice) {
    DeviceUtil::SystemFacts facts;
    facts.localizedModel = "x86_64";
    facts.systemVersion = "6.1.0";
    facts.systemName = "Linux";
    facts.model = "pc";
    const std::string text = DeviceUtil::FormatDescript("001122334455", kEth0Id, facts);
    // The id is passed once and must come out in two places, as DeviceId and as UUID; the sixteen
    // blanks are part of the text that is compared.
    const std::string expected = std::string("{Type:\"iOS\",Descript:{WifiMac:\"001122334455\", DeviceId:\"") + kEth0Id +
                                 "\", LocalizedModel:\"x86_64\"," + std::string(16, ' ') +
                                 "SystemVersion:\"6.1.0\", SystemName:\"Linux\", model:\"pc\" },UUID:\"" + kEth0Id +
                                 "\"}";
    EXPECT_EQ(text, expected);
}

TEST(DeviceUtilDescript, CutToItsBuffer) {
    DeviceUtil::SystemFacts facts;
    // The model alone must overfill the buffer, or nothing is cut; should kDescriptBufferSize grow
    // past this length, the length has to grow with it.
    facts.model = std::string(5000, 'm');
    EXPECT_EQ(DeviceUtil::FormatDescript("", "", facts).size(), DeviceUtil::kDescriptBufferSize - 1);
}

TEST(DeviceUtilDescript, OfThisMachineNamesTheDeviceAndItsSystem) {
    // A folder of its own keeps an id stored elsewhere from being taken in place of the one made
    // from the faked address.
    TempWritable folder("deviceutil_descript");
    FakeInterfaces interfaces(TypicalInterfaces());
    const std::string text = CCUtil::getDeviceDescript();
    const DeviceUtil::SystemFacts facts = DeviceUtil::ReadSystemFacts();
    // The system facts differ from machine to machine, so they are read here too; only the address
    // and the id are fixed.
    EXPECT_EQ(text, DeviceUtil::FormatDescript("001122334455", kEth0Id, facts));
    EXPECT_FALSE(facts.systemName.empty());
}

TEST(DeviceUtilMd5, KnownDigests) {
    // The empty text has a digest as well, and it is the id of a device without a hardware
    // address.
    EXPECT_EQ(DeviceUtil::Md5Hex(""), kEmptyId);
    EXPECT_EQ(DeviceUtil::Md5Hex("001122334455"), kEth0Id);
    EXPECT_EQ(DeviceUtil::Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

// ---- the hardware address ----

struct MacCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    NetInterfaceList list;
    const char* setting;  // LinkInterface; null: unset
    const char* expected;  // null: buffer untouched
};

class DeviceUtilMacAddress : public ::testing::TestWithParam<MacCase> {};

TEST_P(DeviceUtilMacAddress, FromTheChosenInterface) {
    const MacCase& c = GetParam();
    FakeInterfaces interfaces(c.list);
    if (c.setting) PlatformSettings::Set(PlatformSettings::kLinkInterface, c.setting);
    // Zeroed, so a buffer left untouched reads as the empty text that a null expectation stands
    // for.
    char buffer[32] = {0};
    CCUtil::macaddress(buffer);
    EXPECT_STREQ(buffer, c.expected ? c.expected : "");
}

// Each byte gives two lower-case digits, so {1, 2, 3, 4, 5, 6} becomes 010203040506. Loopback,
// all-zero and eight-byte addresses are passed over for the next entry, but a named interface that
// is missing does not fall back to another one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceUtilMacAddress,
    ::testing::Values(
        MacCase{"FirstNonLoopback", TypicalInterfaces(), nullptr, "001122334455"},
        MacCase{"Named", TypicalInterfaces(), "wlan0", "a0b1c2d3e4f5"},
        MacCase{"NamedMissing", TypicalInterfaces(), "en0", nullptr},
        MacCase{"OnlyLoopback", {NetInterfaceEntry::Link("lo", {0, 0, 0, 0, 0, 0}, true)}, nullptr, nullptr},
        MacCase{"AllZeroSkipped",
                {NetInterfaceEntry::Link("dummy0", {0, 0, 0, 0, 0, 0}),
                 NetInterfaceEntry::Link("eth1", {1, 2, 3, 4, 5, 6})},
                nullptr, "010203040506"},
        MacCase{"NotSixBytes",
                {NetInterfaceEntry::Link("ib0", {1, 2, 3, 4, 5, 6, 7, 8}),
                 NetInterfaceEntry::Link("eth1", {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa})},
                nullptr, "ffeeddccbbaa"},
        MacCase{"Empty", {}, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<MacCase>& info) { return std::string(info.param.name); });

TEST(DeviceUtilMacAddressList, UnreadableListLeavesTheBuffer) {
    // The list holds a usable interface; the false makes reading it fail, so only that failure can
    // explain the unchanged buffer.
    FakeInterfaces interfaces(TypicalInterfaces(), false);
    char buffer[32] = "kept";
    CCUtil::macaddress(buffer);
    EXPECT_STREQ(buffer, "kept");
}

// ---- the device id ----

TEST(DeviceUtilDeviceId, MadeFromTheHardwareAddressAndStored) {
    TempWritable folder("deviceutil_id");
    {
        // The inner block ends this fake before the next one is made, so only the stored file
        // carries the id over to the second half.
        FakeInterfaces interfaces(TypicalInterfaces());
        EXPECT_EQ(CCUtil::getDeviceId(), kEth0Id);
    }
    EXPECT_EQ(ReadFile(DeviceUtil::DeviceIdPath()), kEth0Id);
    EXPECT_EQ(DeviceUtil::DeviceIdPath(), folder.folder() + "/pallwick_deviceid");

    // Kept: another hardware address later changes nothing.
    FakeInterfaces other({NetInterfaceEntry::Link("wlan0", {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5})});
    // Made afresh from this address the id would be kWlan0Id, so getting kEth0Id shows that the
    // stored one was read.
    EXPECT_EQ(CCUtil::getDeviceId(), kEth0Id);
}

TEST(DeviceUtilDeviceId, StoredIdIsTakenAsItIs) {
    TempWritable folder("deviceutil_stored");
    // Well formed, but not the digest of the faked address, so it can only come from the file.
    const std::string stored = "0123456789abcdef0123456789abcdef";
    WriteFile(DeviceUtil::DeviceIdPath(), stored);
    FakeInterfaces interfaces(TypicalInterfaces());
    EXPECT_EQ(CCUtil::getDeviceId(), stored);
}

TEST(DeviceUtilDeviceId, DamagedItemIsMadeAgain) {
    TempWritable folder("deviceutil_damaged");
    // In turn: nothing, too few characters, the right length in upper case, characters that are
    // not hex digits, and 33 digits, one too many.
    const char* const damaged[] = {"", "short", "0123456789ABCDEF0123456789ABCDEF", "\"},UUID:\"x\"0123456789abcdef0123",
                                   "0123456789abcdef0123456789abcdef0"};
    for (const char* text : damaged) {
        // Replaces the good id that the previous pass left in the file.
        WriteFile(DeviceUtil::DeviceIdPath(), text);
        FakeInterfaces interfaces({NetInterfaceEntry::Link("wlan0", {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5})});
        EXPECT_EQ(CCUtil::getDeviceId(), kWlan0Id) << "stored: " << text;
        EXPECT_EQ(ReadFile(DeviceUtil::DeviceIdPath()), kWlan0Id);
    }
}

TEST(DeviceUtilDeviceId, WithoutHardwareAddressTheEmptyText) {
    TempWritable folder("deviceutil_nomac");
    // The interface has an IPv4 address but no link entry, so there is no hardware address to
    // digest.
    FakeInterfaces interfaces({NetInterfaceEntry::IPv4("eth0", 10, 1, 2, 3)});
    EXPECT_EQ(CCUtil::getDeviceId(), kEmptyId);
}

TEST(DeviceUtilDeviceId, UnwritableFolderStillGivesTheId) {
    TempWritable folder("deviceutil_ro");
    // A folder where the item's file would go: the write fails every time.
    std::filesystem::create_directory(DeviceUtil::DeviceIdPath());
    FakeInterfaces interfaces(TypicalInterfaces());
    EXPECT_EQ(CCUtil::getDeviceId(), kEth0Id);
    // Nothing could be stored by the first call, yet the second must give the same id.
    EXPECT_EQ(CCUtil::getDeviceId(), kEth0Id);
}

// ---- network state and battery ----

struct NetStateCase {
    const char* setting;  // null: unset
    unsigned int expected;
};

class DeviceUtilNetState : public ::testing::TestWithParam<NetStateCase> {};

TEST_P(DeviceUtilNetState, FromTheSetting) {
    const NetStateCase& c = GetParam();
    // With no interfaces at all, the state can only come from the setting or its default.
    FakeInterfaces interfaces({});
    if (c.setting) PlatformSettings::Set(PlatformSettings::kNetState, c.setting);
    EXPECT_EQ(CCUtil::getNetState(), c.expected) << (c.setting ? c.setting : "(unset)");
}

// Words and numbers are both accepted, the numbers in decimal or with 0x; an unset, unknown or
// negative setting gives the default 0x10001.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceUtilNetState,
                         ::testing::Values(NetStateCase{nullptr, 0x10001u}, NetStateCase{"connected", 0x10001u},
                                           NetStateCase{"wifi", 0x10001u}, NetStateCase{"mobile", 0x10000u},
                                           NetStateCase{"offline", 0u}, NetStateCase{"0x10000", 0x10000u},
                                           NetStateCase{"1", 1u}, NetStateCase{"nonsense", 0x10001u},
                                           NetStateCase{"-1", 0x10001u}));

TEST(DeviceUtilBattery, AlwaysLevel81NotCharging) {
    EXPECT_EQ(CCUtil::getBatteryState(), 81u);
    // The level sits in the low byte and the charging state in the bits above it, so 81 alone
    // means not charging.
    EXPECT_EQ(CCUtil::getBatteryState() & 0xFF, 81u);
    EXPECT_EQ(CCUtil::getBatteryState() >> 8, 0u);
}

}  // namespace deviceutil_test
