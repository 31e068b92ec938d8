// Store and payment frames from arbitrary bytes through the real receive
// dispatch into the application's store models, its money-product list and a
// lead hero of the sample world, on an application whose game connection
// captures what is sent. Every product of the list is then bought once.
// Nothing may fault, hang or leak.
//
// Input: records of the ids below (fuzz/GameFrameRecords.h).
#include <cstddef>
#include <cstdint>

#include "FuzzOptions.h"
#include "GameFrameRecords.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCFileUtils.h"
#include "platform/StartupRegistrations.h"
#include "subject/QMStoreSubject.h"
#include "tables/AttributeContent.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMStore.h"

namespace store_packets_fuzz {

const unsigned short kIds[] = {13, 14, 335, 336, 337, 338, 374, 377, 378, 379, 380};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
const size_t kMaxInput = 16384;

Tessarine::AppDelegate* Setup() {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    Tessarine::RunStartupRegistrations();
    Tessarine::theAtt.LoadAllAttribute();
    Tessarine::theAtt.initGlobalDatabase();
    Tessarine::RegisterGamePacketHandlers();
    return fuzz_support::MakeCapturingApp();
}

}  // namespace store_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = store_packets_fuzz;
    static Tessarine::AppDelegate* const app = f::Setup();
    if (size > f::kMaxInput) return 0;
    fuzz_support::StartInputClock();

    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) return 0;
    hero->vipStoreSubject = stl::shared_ptr<Tessarine::QMSubjectVIPBag>::make();
    app->setLeadHero(hero);
    // Each input starts from a store that announced nothing and holds no list.
    app->getStore()->ReSetStoreVersion();
    app->setChargeGoods(nullptr);

    fuzz_support::FeedRecords(app, f::kIds, f::kIdCount, data, size);
    if (Tessarine::AuthPurchaseInterface* goods = app->getChargeGoods())
        for (unsigned long i = 0; i <= goods->getCount(); ++i) goods->buyGoods(i);
    app->getGameClient().ClearCapturedFrames();

    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    hero->Destroy();
    // Boxes the packets opened go, and a frame lets go of what was released.
    fuzz_support::PutAwayBoxes();
    fuzz_support::RunFrame();
    return 0;
}
