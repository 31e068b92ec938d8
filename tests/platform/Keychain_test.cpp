// The keychain's items: private files in the writable folder, names that
// cannot leave it, reads bounded, values replaced whole.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/Keychain.h"
#include "platform/PlatformStandInSupport.h"

namespace keychain_test {

using platform_standin_support::TempWritable;
using Tessarine::Keychain;

unsigned int ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned int>(st.st_mode & 0777u) : 0u;
}

TEST(Keychain, ItemNamesStayInTheWritableFolder) {
    TempWritable folder("keychain_names");
    const char* const refused[] = {"", "../up", "a/b", "a.b", "a b", "/abs", "x\n"};
    for (const char* name : refused) {
        EXPECT_FALSE(Keychain::IsItemName(name)) << name;
        EXPECT_EQ("", Keychain::ItemPath(name)) << name;
        EXPECT_FALSE(Keychain::Write(name, "v")) << name;
    }
    EXPECT_FALSE(Keychain::IsItemName(nullptr));
    EXPECT_EQ(folder.folder() + "/pallwick_signin", Keychain::ItemPath("pallwick_signin"));
    EXPECT_FALSE(std::filesystem::exists(folder.folder() + "/../up"));
}

TEST(Keychain, ItemsArePrivateBoundedAndReplacedWhole) {
    TempWritable folder("keychain_items");
    // Even with a permissive umask, only the user may read an item.
    const mode_t mask = ::umask(0);
    EXPECT_TRUE(Keychain::Write("item_a", "first value"));
    ::umask(mask);
    EXPECT_EQ(0600u, ModeOf(Keychain::ItemPath("item_a")));

    std::string value;
    ASSERT_TRUE(Keychain::Read("item_a", 64, value));
    EXPECT_EQ("first value", value);
    EXPECT_TRUE(Keychain::Write("item_a", "2nd"));
    ASSERT_TRUE(Keychain::Read("item_a", 64, value));
    EXPECT_EQ("2nd", value);
    // A longer item is no item of ours; the exact size still reads.
    EXPECT_TRUE(Keychain::Read("item_a", 3, value));
    value = "kept";
    EXPECT_FALSE(Keychain::Read("item_a", 2, value));
    EXPECT_EQ("kept", value);
    // Only the item is left: no temporary file beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.folder())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(1u, files);

    EXPECT_TRUE(Keychain::Remove("item_a"));
    EXPECT_FALSE(Keychain::Read("item_a", 64, value));
    EXPECT_TRUE(Keychain::Remove("item_a"));
    EXPECT_FALSE(Keychain::Read("never_written", 64, value));
}

}  // namespace keychain_test
