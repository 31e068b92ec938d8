// What the publisher's sign-in keeps between runs: the token made from an
// account's password, and the last account with its token, which is recalled
// only for that account and never from a damaged item; and the sign-in that
// has nothing to show itself on.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cocos2d/CCUserDefault.h"
#include "platform/Keychain.h"
#include "platform/PlatformSettings.h"
#include "platform/PlatformStandInSupport.h"
#include "platform/PublisherService.h"

namespace publishersignin_test {

using platform_standin_support::LogCapture;
using platform_standin_support::TempWritable;
using Tessarine::Keychain;
using Tessarine::PlatformSettings;
using Tessarine::PublisherService;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned int ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned int>(st.st_mode & 0777u) : 0u;
}

// Everything under the folder, as one text.
std::string FolderText(const std::string& folder) {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) all += FileText(entry.path().string());
    return all;
}

class PublisherSignInStore : public ::testing::Test {
protected:
    void SetUp() override { cocos2d::CCUserDefault::purgeSharedUserDefault(); }
    void TearDown() override {
        // The settings' file stays where it was made; the next test makes its own.
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        PlatformSettings::Reset();
    }
    TempWritable folder{"publisher_signin"};
};

TEST_F(PublisherSignInStore, TheTokenIsMadeFromAccountAndPasswordAndHidesThePassword) {
    const std::string token = PublisherService::SignInToken("hero9", "pw123");
    ASSERT_EQ(64u, token.size());
    EXPECT_EQ(std::string::npos, token.find_first_not_of("0123456789abcdef"));
    EXPECT_EQ(token, PublisherService::SignInToken("hero9", "pw123"));
    EXPECT_NE(token, PublisherService::SignInToken("hero9", "pw124"));
    // The same password makes another token for another account.
    EXPECT_NE(token, PublisherService::SignInToken("hero8", "pw123"));
    EXPECT_EQ(std::string::npos, token.find("pw123"));
}

TEST_F(PublisherSignInStore, TheLastAccountAndItsTokenAreKeptApart) {
    EXPECT_EQ("", PublisherService::LastAccount());
    EXPECT_EQ("", PublisherService::RememberedToken("hero9"));

    LogCapture log;
    const std::string token = PublisherService::SignInToken("hero9", "pw123");
    PublisherService::RememberSignIn("hero9", token);
    EXPECT_EQ("hero9", PublisherService::LastAccount());
    EXPECT_EQ(token, PublisherService::RememberedToken("hero9"));
    // Another account, or a name that only starts the same, has no token.
    EXPECT_EQ("", PublisherService::RememberedToken("hero"));
    EXPECT_EQ("", PublisherService::RememberedToken("hero99"));
    EXPECT_EQ("", PublisherService::RememberedToken(""));

    // The token is in the private keychain item only, and never logged.
    const std::string item = Keychain::ItemPath(PublisherService::kSignInItem);
    EXPECT_EQ(0600u, ModeOf(item));
    EXPECT_EQ("hero9\n" + token, FileText(item));
    EXPECT_EQ(std::string::npos, FileText(cocos2d::CCUserDefault::getXMLFilePath()).find(token));
    EXPECT_NE(std::string::npos, FileText(cocos2d::CCUserDefault::getXMLFilePath()).find("hero9"));
    EXPECT_EQ(std::string::npos, FolderText(folder.folder()).find("pw123"));
    EXPECT_FALSE(log.contains(token));

    // A later account replaces both.
    const std::string other = PublisherService::SignInToken("mage2", "pw");
    PublisherService::RememberSignIn("mage2", other);
    EXPECT_EQ("mage2", PublisherService::LastAccount());
    EXPECT_EQ("", PublisherService::RememberedToken("hero9"));
    EXPECT_EQ(other, PublisherService::RememberedToken("mage2"));
}

TEST_F(PublisherSignInStore, DamagedItemsAreNotRecalled) {
    const std::string token = PublisherService::SignInToken("hero9", "pw123");
    const struct {
        const char* what;
        std::string item;
    } damaged[] = {
        {"no line break", "hero9" + token},
        {"short token", "hero9\n" + token.substr(1)},
        {"upper-case token", "hero9\n" + std::string(64, 'A')},
        {"a second line", "hero9\n" + token + "\n"},
        {"too long", "hero9\n" + token + std::string(300, 'a')},
    };
    for (const auto& d : damaged) {
        ASSERT_TRUE(Keychain::Write(PublisherService::kSignInItem, d.item));
        EXPECT_EQ("", PublisherService::RememberedToken("hero9")) << d.what;
    }
    // A last account that is no account name fills nothing in.
    const char* const names[] = {"1hero", "h", "he ro", "../x", "abcdefghijklmnopq"};
    for (const char* name : names) {
        cocos2d::CCUserDefault::sharedUserDefault()->setStringForKey(PublisherService::kLastAccountKey, name);
        EXPECT_EQ("", PublisherService::LastAccount()) << name;
    }
}

TEST_F(PublisherSignInStore, AskingWithNothingToShowItOnIsACancel) {
    PlatformSettings::Set(PlatformSettings::kSignIn, "ask");
    std::string heard = "(nothing)";
    PublisherService::shared().login(
        "", PublisherService::TextCallback([&heard](const char* text) { heard = text ? text : "(null)"; }));
    EXPECT_EQ(PublisherService::kLoginCancel, heard);
    PublisherService::shared().reset();
}

}  // namespace publishersignin_test
