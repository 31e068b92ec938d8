// Wallet, pet and fashion frames from arbitrary bytes through the real receive
// dispatch into a lead hero of the sample world, on an application whose game
// connection captures what is sent. Nothing may fault, hang or leak.
//
// Input: records of the ids below (fuzz/GameFrameRecords.h).
#include <cstddef>
#include <cstdint>

#include "GameFrameRecords.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCFileUtils.h"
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
    return fuzz_support::MakeCapturingApp();
}

}  // namespace hero_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = hero_packets_fuzz;
    static Tessarine::AppDelegate* const app = f::Setup();
    if (size > f::kMaxInput) return 0;

    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) return 0;
    app->setLeadHero(hero);

    fuzz_support::FeedRecords(app, f::kIds, f::kIdCount, data, size);
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    hero->Destroy();
    return 0;
}
