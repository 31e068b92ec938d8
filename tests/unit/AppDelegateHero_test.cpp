// The application's hero services: making the lead hero from the hero packet
// (kept texts, snapshot, amounts, names, level, the hero it replaces), the
// per-hero settings in the configuration, and walking to a point of the main
// scene's map.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/RandomSource.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace appdelegatehero_test {

using kdx_singlebyte::XmlNode;
using Tessarine::NetPacket_LoadHero;
using Tessarine::QMHeroUnit;

// Packets differ only in name, profession and snapshot; the other values are fixed, so a test can
// check them by number after the hero is made. A test that needs another amount, level or text
// overwrites that member on the returned copy.
NetPacket_LoadHero RolePacket(const char* roleName, unsigned char profession, const char* xml) {
    NetPacket_LoadHero packet(40);
    packet.roleName = roleName;
    packet.showName = "Shown";
    packet.profession = profession;
    packet.currency0 = 1500;
    packet.currency1 = 30;
    packet.level = 12;
    packet.xml = xml;
    // Only the first field and the last byte of the GUID are set, so a copy that loses either end
    // shows up in the hero's heroGuid.
    packet.guid.Data1 = 0xABCDEF01u;
    packet.guid.Data4[7] = 0x5C;
    packet.serverNumber = 8;
    packet.paymentText = "pay";
    packet.secondText = "second";
    return packet;
}

// The direct "Hero" children of the configuration root.
std::vector<XmlNode*> HeroElements(kdx_singlebyte::XmlParse& config) {
    std::vector<XmlNode*> found;
    // The position is carried from one FindNextNode call to the next, and the first null ends the
    // loop. The result holds pointers into the configuration, so it must not be used after the
    // configuration is cleared.
    long pos = 0;
    while (XmlNode* node = config.FindNextNode(pos, "Hero")) found.push_back(node);
    return found;
}

// An application capturing its game connection's frames, a running scene and
// the hero's tables.
class AppDelegateHero : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        // A fatal failure inside Start would only leave Start itself; the wrapper makes SetUp stop
        // too, before the director is used.
        ASSERT_NO_FATAL_FAILURE(Start("unit_app_hero"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // runWithScene only queues the scene. One turn of the main loop makes it the running one.
        director->mainLoop();
    }

    // Undoes SetUp in reverse: the hero goes while the application still exists, then the
    // application, then the hero's tables. gtest calls this even when SetUp stopped early, hence
    // the check for an application.
    void TearDown() override {
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        ReleaseApp();
        Stop();
        HeroFixture::TearDown();
    }

    // Goes through CreateLeadRole as a real login packet would, with profession 1 and no snapshot.
    // A failure is reported but does not stop the test, so the result is whatever lead hero the
    // application then holds.
    stl::shared_ptr<QMHeroUnit> MakeLead(const char* roleName) {
        NetPacket_LoadHero packet = RolePacket(roleName, 1, "");
        EXPECT_TRUE(App()->CreateLeadRole(packet));
        return App()->getLeadHero();
    }
};

TEST_F(AppDelegateHero, CreateLeadRoleMakesANewLeadHeroFromThePacket) {
    struct Case {
        const char* what;
        unsigned char profession;
        const char* xml;
        unsigned currency0;
        unsigned level;
        bool result;
        uint32_t stamina;  // from the snapshot when it was read
        int32_t currency0After;
        int32_t levelAfter;
    };
    // 0xFFFFFFFF is 4294967295 and 0x80000000 is 2147483648, one above INT32_MAX; both must end as
    // 2147483647, where a plain cast would turn negative. In the last row the snapshot is well
    // formed and carries 44, yet 0 is expected, because the hero has no record to be built on.
    const Case cases[] = {
        {"with a snapshot", 1, "<Hero Stamina=\"42\" c2=\"7\"/>", 1500, 12, true, 42, 1500, 12},
        {"a snapshot that does not parse is skipped", 1, "<Hero Stamina=\"43\"", 1500, 12, true, 0, 1500, 12},
        {"no snapshot", 1, "", 1500, 12, true, 0, 1500, 12},
        {"amounts beyond the int range stop at its top", 1, "", 0xFFFFFFFFu, 0x80000000u, true, 0, INT32_MAX,
         INT32_MAX},
        {"a profession without a record", 9, "<Hero Stamina=\"44\"/>", 1500, 12, false, 0, 0, 0},
    };
    // A weak pointer watches the replaced hero without keeping it alive. It starts empty, so the
    // check for an expired hero also holds in the first round.
    stl::weak_ptr<QMHeroUnit> previous;
    for (const Case& c : cases) {
        NetPacket_LoadHero packet = RolePacket("role7", c.profession, c.xml);
        packet.currency0 = c.currency0;
        packet.level = c.level;
        // The case's own name serves as the payment text, so a text left over from the round
        // before cannot pass.
        packet.paymentText = c.what;
        EXPECT_EQ(App()->CreateLeadRole(packet), c.result) << c.what;
        // The texts and the server number are kept whatever became of the hero.
        EXPECT_STREQ(App()->getPaymentText().c_str(), c.what);
        EXPECT_STREQ(App()->getPaymentText2().c_str(), "second") << c.what;
        EXPECT_EQ(App()->getServerNumber(), 8) << c.what;

        // This reference ends with the round. By the next CreateLeadRole the test holds no strong
        // reference, so the old hero stays alive only if something else still keeps it.
        const stl::shared_ptr<QMHeroUnit> hero = App()->getLeadHero();
        ASSERT_TRUE(hero) << c.what;
        // The hero it replaced is let go.
        EXPECT_TRUE(previous.expired()) << c.what;
        previous = hero;
        EXPECT_EQ(hero->get_SingleValue(Tessarine::SVC_Stamina), c.stamina) << c.what;
        // A failed creation still installs a new lead hero, but a bare one: no attribute object,
        // and currency 0 instead of the packet's 1500. The checks further down need the attribute,
        // so they are skipped.
        if (!c.result) {
            EXPECT_FALSE(hero->attribute) << c.what;
            EXPECT_EQ(hero->currencies[0], 0) << c.what;
            continue;
        }
        ASSERT_TRUE(hero->attribute) << c.what;
        EXPECT_STREQ(hero->get_Name().c_str(), "role7") << c.what;
        EXPECT_STREQ(hero->get_ShowName().c_str(), "Shown") << c.what;
        EXPECT_EQ(hero->get_Level(), c.levelAfter) << c.what;
        EXPECT_EQ(hero->currencies[0], c.currency0After) << c.what;
        EXPECT_EQ(hero->currencies[1], 30) << c.what;
        EXPECT_EQ(hero->heroGuid.Data1, 0xABCDEF01u) << c.what;
        EXPECT_EQ(hero->heroGuid.Data4[7], 0x5C) << c.what;
    }
}

TEST_F(AppDelegateHero, HeroSettingsWithoutAHeroAreNeitherWrittenNorRead) {
    kdx_singlebyte::XmlParse& config = App()->getConfig();
    // Counting the root's children catches a new element of whatever name, not just a "Hero" one.
    const size_t children = config.m_Nodes.size();
    // SetUp makes no lead hero, so there is no name to file this value under and it is dropped.
    App()->setDataToHeroConfig("ui/tab", "3");
    EXPECT_EQ(config.m_Nodes.size(), children);
    EXPECT_STREQ(App()->getDataFromHeroConfig("ui/tab").c_str(), "");

    // Reading before anything was set creates nothing either.
    MakeLead("role7");
    EXPECT_STREQ(App()->getDataFromHeroConfig("ui/tab").c_str(), "");
    EXPECT_EQ(config.m_Nodes.size(), children);
}

TEST_F(AppDelegateHero, HeroSettingsLiveOnTheHerosElementOfTheConfiguration) {
    kdx_singlebyte::XmlParse& config = App()->getConfig();
    MakeLead("role7");
    App()->setDataToHeroConfig("ui/tab", "3");
    App()->setDataToHeroConfig("sound", "off");
    EXPECT_STREQ(App()->getDataFromHeroConfig("ui/tab").c_str(), "3");
    EXPECT_STREQ(App()->getDataFromHeroConfig("sound").c_str(), "off");
    EXPECT_STREQ(App()->getDataFromHeroConfig("missing").c_str(), "");
    // Two settings were written, but both belong on the one element that the first write created.
    const std::vector<XmlNode*> heroes = HeroElements(config);
    ASSERT_EQ(heroes.size(), 1u);
    // The element is tied to its hero by the attribute N, which holds the role name. The key with
    // a slash is read back through FindAttribValueEx, the plain one through FindAttribValue.
    EXPECT_STREQ(heroes[0]->FindAttribValue("N").c_str(), "role7");
    EXPECT_STREQ(heroes[0]->FindAttribValueEx("ui/tab").c_str(), "3");
}

// Each hero signed in during one run keeps settings of its own; the first
// one's are found again when it comes back.
TEST_F(AppDelegateHero, HeroSettingsOfOneRunStayWithTheirHero) {
    kdx_singlebyte::XmlParse& config = App()->getConfig();
    MakeLead("role7");
    App()->setDataToHeroConfig("ui/tab", "3");

    MakeLead("another");
    EXPECT_STREQ(App()->getDataFromHeroConfig("ui/tab").c_str(), "");
    App()->setDataToHeroConfig("ui/tab", "4");
    // These pointers are used again after the third sign-in. That works because the returning hero
    // adds no element and nothing is removed in between.
    const std::vector<XmlNode*> heroes = HeroElements(config);
    ASSERT_EQ(heroes.size(), 2u);
    EXPECT_STREQ(heroes[0]->FindAttribValue("N").c_str(), "role7");
    EXPECT_STREQ(heroes[0]->FindAttribValueEx("ui/tab").c_str(), "3");
    EXPECT_STREQ(heroes[1]->FindAttribValue("N").c_str(), "another");
    EXPECT_STREQ(heroes[1]->FindAttribValueEx("ui/tab").c_str(), "4");

    // The same hero in other letter case must match the stored "role7". The write of 5 then lands
    // on the first element, while the second keeps its 4.
    MakeLead("ROLE7");
    EXPECT_STREQ(App()->getDataFromHeroConfig("ui/tab").c_str(), "3");
    App()->setDataToHeroConfig("ui/tab", "5");
    EXPECT_EQ(HeroElements(config).size(), 2u);
    EXPECT_STREQ(heroes[0]->FindAttribValueEx("ui/tab").c_str(), "5");
    EXPECT_STREQ(heroes[1]->FindAttribValueEx("ui/tab").c_str(), "4");
}

TEST_F(AppDelegateHero, HeroSettingsFindTheElementRegardlessOfLetterCase) {
    kdx_singlebyte::XmlParse& config = App()->getConfig();
    // Another hero's element comes first with a different value, so a lookup that just took the
    // first "Hero" would answer 1 instead of 2.
    XmlNode* other = config.AddNode("Hero");
    other->AddAttrib("N") = "somebody";
    other->AddAttrib("tab") = "1";
    XmlNode* mine = config.AddNode("Hero");
    mine->AddAttrib("N") = "ROLE7";
    mine->AddAttrib("tab") = "2";
    MakeLead("Role7");
    EXPECT_STREQ(App()->getDataFromHeroConfig("tab").c_str(), "2");
    App()->setDataToHeroConfig("bag", "5");
    EXPECT_STREQ(mine->FindAttribValue("bag").c_str(), "5");
    EXPECT_EQ(HeroElements(config).size(), 2u);
}

TEST_F(AppDelegateHero, ARememberedElementThatLeftTheConfigurationIsNotUsed) {
    kdx_singlebyte::XmlParse& config = App()->getConfig();
    MakeLead("role7");
    App()->setDataToHeroConfig("tab", "3");
    ASSERT_EQ(HeroElements(config).size(), 1u);
    // The configuration read again: its old elements are gone.
    config.Clear();
    // The write above made the application remember an element that Clear has removed. Reading
    // must notice this and give an empty text, and the next write must create a new element.
    EXPECT_STREQ(App()->getDataFromHeroConfig("tab").c_str(), "");
    App()->setDataToHeroConfig("tab", "6");
    const std::vector<XmlNode*> heroes = HeroElements(config);
    ASSERT_EQ(heroes.size(), 1u);
    EXPECT_STREQ(heroes[0]->FindAttribValue("tab").c_str(), "6");
}

TEST_F(AppDelegateHero, NavigateToWorksOnTheMainScenesMapOnly) {
    // No main scene yet.
    {
        // The script covers making the hero as well as the walk, so a count of 0 shows that
        // neither took a random number.
        KDX::ScopedRandomScript script({7});
        MakeLead("role7");
        EXPECT_FALSE(App()->NavigateTo("town2", 1000, 500, nullptr));
        EXPECT_EQ(script.Used(), 0u);
    }

    // The map entry makes the main scene of "town2".
    Tessarine::NetPacket_EnterScene enter(44);
    enter.sceneName = "town2";
    Tessarine::ProcessPacket_EnterScene(&App()->getGameClient(), enter);
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // The main scene may need some frames to appear. The loop stops at the first frame that has it
    // and gives up after five, so a failure ends in the assertion and not in a hang.
    for (int frame = 0; frame < 5 && !App()->getMainScene(); ++frame) director->mainLoop();
    ASSERT_TRUE(App()->getMainScene());

    struct Case {
        const char* what;
        bool hero;
        const char* scene;
        int x;
        int y;
        bool result;
        size_t drawn;  // random numbers taken for the spread
    };
    // The row without a hero must stay last: the loop removes the lead hero for it and never puts
    // one back. In the row with INT_MAX and INT_MIN, a spread added to the point could leave the
    // int range, and the call must still succeed after one draw.
    const Case cases[] = {
        {"the main scene's map", true, "town2", 1000, 500, true, 1},
        {"another map", true, "town3", 1000, 500, false, 0},
        {"no scene name", true, nullptr, 1000, 500, false, 0},
        {"the edge of the int range", true, "town2", INT_MAX, INT_MIN, true, 1},
        {"no lead hero: nothing walks, still true", false, "town2", 1000, 500, true, 0},
    };
    for (const Case& c : cases) {
        if (!c.hero) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        // A new script for each case makes Used() count the draws of that case alone.
        KDX::ScopedRandomScript script({99});
        EXPECT_EQ(App()->NavigateTo(c.scene, c.x, c.y, nullptr), c.result) << c.what;
        EXPECT_EQ(script.Used(), c.drawn) << c.what;
    }
}

}  // namespace appdelegatehero_test
