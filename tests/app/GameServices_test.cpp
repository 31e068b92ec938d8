// The application's game-side services of the core: the operation log's
// bytes, the pack check without a pack manager, the float text, the main
// scene's unit creation and the battle accessors through the scene hooks,
// and the pushed-file entries without a manager.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/ServicesTestApp.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCScene.h"
#include "net/packets/ScenePackets.h"

namespace gameservices_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using kdx_singlebyte::XString;

// What the scene hooks were asked, and what they answer.
class RecordingHooks : public Tessarine::AppSceneHooks {
public:
    // The entry holds both the packet's npcId and whether the scene pointer was the expected one,
    // so one string comparison checks the two together. With npcId 7 and the expected scene it
    // reads "populace 7 main".
    bool createPopulace(cocos2d::CCScene* scene, Tessarine::NetPacket_LoadPopulace& packet) override {
        calls.push_back("populace " + std::to_string(packet.npcId) +
                        (scene == expectedScene ? " main" : " other"));
        return answer;
    }
    bool createPlayer(cocos2d::CCScene* scene, Tessarine::NetPacket_LoadPlayer& packet) override {
        calls.push_back(std::string("player ") + packet.roleName.c_str() +
                        (scene == expectedScene ? " main" : " other"));
        return answer;
    }
    // The tests here leave units empty, so the recorded entry is what shows that the call arrived
    // with the right scene.
    stl::shared_ptr<Tessarine::BattleUnitsManager> getBattleUnits(Tessarine::CBattleScene* scene) override {
        calls.push_back(scene == expectedBattle ? "units battle" : "units other");
        return units;
    }
    cocos2d::CCObject* getValidDamageLabel(Tessarine::CBattleScene* scene, int kind) override {
        calls.push_back("label " + std::to_string(kind) + (scene == expectedBattle ? " battle" : " other"));
        return object;
    }
    cocos2d::CCObject* getValidBeAttackEffect(Tessarine::CBattleScene* scene, int kind) override {
        calls.push_back("effect " + std::to_string(kind) + (scene == expectedBattle ? " battle" : " other"));
        return object;
    }
    // The width is written even when hasMap is false. The case with 1000 and no map therefore
    // shows that the caller goes by the returned bool and not by the number.
    bool getBattleMapWidth(Tessarine::CBattleScene*, float& width) override {
        calls.push_back("width");
        width = mapWidth;
        return hasMap;
    }

    std::vector<std::string> calls;
    cocos2d::CCScene* expectedScene = nullptr;
    // This pointer is only compared, never followed, so a test may give it an address that holds
    // no real battle scene.
    Tessarine::CBattleScene* expectedBattle = nullptr;
    // Both creation hooks return this value, so a test can check that the application passes the
    // answer on unchanged.
    bool answer = true;
    stl::shared_ptr<Tessarine::BattleUnitsManager> units;
    cocos2d::CCObject* object = nullptr;
    float mapWidth = 0.0f;
    bool hasMap = true;
};

// The application runs with its outgoing frames captured and its scene hooks pointed at the
// recorder. Hook pointer and language table are shared beyond one test, so TearDown resets both.
class GameServices : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this wrapper a fatal failure inside Start would end only Start itself, and SetUp
        // would go on to use an application that never came up.
        ASSERT_NO_FATAL_FAILURE(capture.Start("game_services"));
        app = capture.App();
        Tessarine::AppDelegate::setSceneHooks(&hooks);
    }
    void TearDown() override {
        // The hooks object is a member of this fixture and dies with it, so the static pointer
        // must be cleared first or it would dangle into the next test.
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        // The pack test loads a translation into the global table; leaving it there would change
        // the texts later tests see.
        __language_destroy();
        capture.Stop();
    }

    services_test_app::ServicesCapture capture;
    services_test_app::ServicesApp* app = nullptr;
    RecordingHooks hooks;
};

// ---------------------------------------------------------------------------
// The operation log

TEST_F(GameServices, OperateLogSendsPacket240WithTheThreeValues) {
    struct Case {
        unsigned int a, b, c;
        Bytes fields;  // zigzag varints of the values as signed 32-bit
    };
    // The wire form keeps seven payload bits above a continuation flag in the lowest bit. 22
    // becomes zigzag 44 and goes out as 44 << 1. 64 becomes zigzag 128, which needs two bytes:
    // 0x01 (low bits zero, more to come) and 0x02 (the value 1, last byte).
    const Case cases[] = {
        {22, 0, 0, {44 << 1, 0, 0}},
        {1, 2, 3, {2 << 1, 4 << 1, 6 << 1}},
        // The top of the unsigned range goes out as the signed -1.
        {0xFFFFFFFFu, 64, 0, {1 << 1, 0x01, 0x02, 0}},
    };
    // Each round expects exactly one frame, which also relies on TakeFrames emptying the capture,
    // so a frame left from the round before would fail the comparison.
    for (const Case& c : cases) {
        app->WriteOperateLog(c.a, c.b, c.c);
        EXPECT_EQ(std::vector<Bytes>{Frame(240, c.fields)}, capture.TakeFrames()) << c.a << " " << c.b;
    }
    // With the connection closed the log entry is dropped without an error, and no frame shows up.
    app->getGameClient().Close();
    app->WriteOperateLog(22, 0, 0);
    EXPECT_TRUE(capture.TakeFrames().empty());
}

// ---------------------------------------------------------------------------
// On-demand packs

TEST_F(GameServices, PackCheckWithoutAPackManagerLetsTheGameGoOn) {
    typedef KDX::Delegate<void(const XString&, bool)> Completion;
    app->dropAssembleManager();
    // With no completion bound there is nobody to tell that the game may go on, so the answer is
    // false. The same call with a bound completion returns true below.
    EXPECT_FALSE(app->CheckAndDownloadAssemble("pack1", Completion()));

    // The translated text is the one handed over.
    std::filesystem::create_directories(capture.WritableFolder() + "/download");
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before it is read. The ':' line is the source text and the '>' line its
    // translation.
    std::ofstream(capture.WritableFolder() + "/download/services_lang.txt")
        << ":分段下载功能不可用\n>Packs are not available\n";
    __language_readfile("services_lang.txt");

    // A real name, an empty one and null must all give the same result, since without a manager
    // the key makes no difference.
    const char* keys[] = {"pack1", "", nullptr};
    for (const char* key : keys) {
        // A fresh list for each key proves that the completion runs exactly once per call, and
        // before the call returns.
        std::vector<std::pair<std::string, bool>> calls;
        Completion completion([&calls](const XString& text, bool ok) {
            calls.push_back({text.c_str(), ok});
        });
        EXPECT_TRUE(app->CheckAndDownloadAssemble(key, completion));
        EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"Packs are not available", true}}), calls)
            << (key ? key : "(null)");
    }
}

// ---------------------------------------------------------------------------
// Float text

TEST_F(GameServices, FloatTextDropsTrailingZerosButKeepsOneDecimal) {
    struct Case {
        float value;
        const char* text;
    };
    // The expected texts match six decimals with the trailing zeros cut. 1e-7 rounds to 0.000000
    // and so ends as "0.0", while 123456.789f is really 123456.7890625 and keeps all six digits as
    // 123456.789062. Infinity and NaN have no decimals and get no ".0" added.
    const Case cases[] = {
        {1.5f, "1.5"},
        {2.0f, "2.0"},
        {0.25f, "0.25"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {-3.0f, "-3.0"},
        {100.0f, "100.0"},
        {0.1f, "0.1"},
        {1e-7f, "0.0"},
        {123456.789f, "123456.789062"},
        {-0.5f, "-0.5"},
        {FLT_MAX, "340282346638528859811704183484516925440.0"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // Filling with 'x' makes a missing terminator visible, because the text would then run on
        // into the filler instead of meeting a chance zero byte.
        std::memset(buffer, 'x', sizeof(buffer));
        // The returned pointer must stand on the terminator, so that a caller can go on writing
        // right after the number.
        char* end = Tessarine::__ftoa(buffer, c.value);
        EXPECT_STREQ(c.text, buffer);
        EXPECT_EQ(buffer + std::strlen(c.text), end) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Main scene and battle through the scene hooks

TEST_F(GameServices, UnitsAreMadeOnlyInAMainScene) {
    Tessarine::NetPacket_LoadPopulace npc(49);
    npc.npcId = 7;
    Tessarine::NetPacket_LoadPlayer player(48);
    player.roleName = "Ann";
    // The hooks would answer true here, so false together with an empty call list shows that a
    // missing main scene stops the request before the hooks are asked.
    EXPECT_FALSE(app->CreatePopulace(npc));
    EXPECT_FALSE(app->CreatePlayer(player));
    EXPECT_TRUE(hooks.calls.empty());

    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    hooks.expectedScene = scene;
    app->setMainScene(scene);
    // Trying both answers rules out a fixed return value. The hooks are asked in both rounds,
    // which gives the four entries checked at the end.
    for (bool answer : {true, false}) {
        hooks.answer = answer;
        EXPECT_EQ(answer, app->CreatePopulace(npc));
        EXPECT_EQ(answer, app->CreatePlayer(player));
    }
    app->setMainScene(nullptr);
    EXPECT_EQ((std::vector<std::string>{"populace 7 main", "player Ann main", "populace 7 main",
                                        "player Ann main"}),
              hooks.calls);
}

TEST_F(GameServices, BattleAccessorsWithoutABattleSceneAnswerNothing) {
    hooks.units = stl::shared_ptr<Tessarine::BattleUnitsManager>();
    cocos2d::CCObject* object = new cocos2d::CCObject();
    hooks.object = object;
    // This width would give 31 cells if the hook were asked, so the 0 expected below can only come
    // from the missing battle scene.
    hooks.mapWidth = 1000.0f;
    EXPECT_FALSE(app->get_Battle());
    EXPECT_EQ(nullptr, app->getValidDamageLabel(1));
    EXPECT_EQ(nullptr, app->getValidBeAttackEffect(2));
    EXPECT_EQ(0u, app->getBattleSceneCellWith());
    EXPECT_TRUE(hooks.calls.empty());

    // With one, each goes to the hooks with the battle scene.
    int stand = 0;
    // The address of a local int serves as an opaque scene pointer. This works only as long as it
    // is passed along and compared, never dereferenced.
    Tessarine::CBattleScene* battle = reinterpret_cast<Tessarine::CBattleScene*>(&stand);
    hooks.expectedBattle = battle;
    app->setBattleScene(battle);
    // The result is ignored because units is empty either way; the "units battle" entry is the
    // evidence.
    app->get_Battle();
    EXPECT_EQ(object, app->getValidDamageLabel(3));
    EXPECT_EQ(object, app->getValidBeAttackEffect(4));
    EXPECT_EQ((std::vector<std::string>{"units battle", "label 3 battle", "effect 4 battle"}), hooks.calls);
    // The pointer must be taken back before stand goes out of scope, or the application would keep
    // an address on a dead stack frame.
    app->setBattleScene(nullptr);
    // A CCObject made with new starts with one reference, owned by this test, and this gives it
    // up.
    object->release();
}

TEST_F(GameServices, BattleCellCountIsTheMapWidthOver32) {
    struct Case {
        float width;
        bool hasMap;
        unsigned int cells;
    };
    // The quotient is cut, not rounded: 1000 / 32 is 31.25 and gives 31, and 63.99 gives 1.
    // Negative widths and NaN give 0. Widths too large for an unsigned int are limited to
    // 4294967295 before the division, which gives 134217727.
    const Case cases[] = {
        {1000.0f, true, 31},
        {32.0f, true, 1},
        {31.9f, true, 0},
        {63.99f, true, 1},
        {1000.0f, false, 0},
        {0.0f, true, 0},
        {-64.0f, true, 0},
        {NAN, true, 0},
        {INFINITY, true, 0xFFFFFFFFu / 32},
        {1e12f, true, 0xFFFFFFFFu / 32},
    };
    int stand = 0;
    app->setBattleScene(reinterpret_cast<Tessarine::CBattleScene*>(&stand));
    for (const Case& c : cases) {
        hooks.mapWidth = c.width;
        hooks.hasMap = c.hasMap;
        EXPECT_EQ(c.cells, app->getBattleSceneCellWith()) << c.width << " " << c.hasMap;
    }
    app->setBattleScene(nullptr);
}

// ---------------------------------------------------------------------------
// Pushed files without a manager

TEST_F(GameServices, PushedFileEntriesWithoutAManagerDoNothing) {
    // The manager must exist beforehand, otherwise dropping it would prove nothing.
    ASSERT_NE(nullptr, app->getDownFileManager());
    app->dropDownFileManager();
    int called = 0;
    KDX::Delegate<void(bool, const XString&)> completion([&called](bool, const XString&) { ++called; });
    app->DownFile("a.xml", completion);
    app->DownListFile("list.txt", completion);
    EXPECT_TRUE(capture.TakeFrames().empty());
    // A chunk and an end for nobody.
    capture.Receive(Frame(2, {0x0C, 0x00, 0x02, 0x06, 'a', 'b', 'c'}));
    capture.Receive(Frame(2, {0x06, 0x00, 0x02, 0x00}));
    EXPECT_EQ(0, called);
    // The missing folder shows that the received chunk did not leave a file or even a directory
    // behind.
    EXPECT_FALSE(std::filesystem::exists(capture.WritableFolder() + "/download"));
}

}  // namespace gameservices_test
