// Wallet, pet and fashion frames from arbitrary bytes through the real receive
// dispatch into a lead hero of the sample world, on an application whose game
// connection captures what is sent. Nothing may fault, hang or leak.
//
// Input: a run of records, each one byte choosing the packet id from the list
// below, one byte n, then n bytes of fields; the record becomes one frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScene.h"
#include "net/TcpClient.h"
#include "platform/StartupRegistrations.h"
#include "tables/AttributeContent.h"
#include "unit/QMHeroUnit.h"

namespace hero_packets_fuzz {

// The ids whose handlers act on the hero's wallets, pets and fashion.
const unsigned short kIds[] = {62, 63, 64, 65, 66, 70, 76, 78, 79, 306, 307, 308, 309, 310, 311, 312, 313,
                               314, 315, 316, 317, 318, 319, 367, 368, 387};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
const size_t kMaxInput = 16384;

Tessarine::AppDelegate* Setup() {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_ASSETS_DIR);
    Tessarine::RunStartupRegistrations();
    Tessarine::theAtt.LoadAllAttribute();
    Tessarine::theAtt.initGlobalDatabase();
    Tessarine::RegisterGamePacketHandlers();
    // Lives as long as the process: the handlers reach it as the shared
    // application object.
    Tessarine::AppDelegate* app = new Tessarine::AppDelegate();
    Iocp::Android::TcpClient& game = app->getGameClient();
    game.SetCaptureMode(true);
    game.Connect("127.0.0.1", 1);
    app->mainLoop();
    cocos2d::CCDirector::sharedDirector()->runWithScene(cocos2d::CCScene::create());
    cocos2d::CCDirector::sharedDirector()->mainLoop();
    return app;
}

}  // namespace hero_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = hero_packets_fuzz;
    static Tessarine::AppDelegate* const app = f::Setup();
    if (size > f::kMaxInput) return 0;

    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) return 0;
    app->setLeadHero(hero);

    size_t at = 0;
    while (at + 2 <= size) {
        const unsigned short id = f::kIds[data[at] % f::kIdCount];
        const size_t n = data[at + 1];
        at += 2;
        const size_t take = n < size - at ? n : size - at;
        std::vector<unsigned char> frame = {static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>(id >> 8),
                                            static_cast<unsigned char>((take + 4) & 0xFF),
                                            static_cast<unsigned char>((take + 4) >> 8)};
        frame.insert(frame.end(), data + at, data + at + take);
        at += take;
        app->onReceiveClientData(&app->getGameClient(), frame.data(), static_cast<long>(frame.size()));
    }
    app->getGameClient().ClearCapturedFrames();
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    hero->Destroy();
    return 0;
}
