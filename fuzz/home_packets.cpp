// The home's and the friend list's packets from arbitrary bytes through the
// real receive dispatch into a lead hero of the sample world with home,
// friend-list and time-pool subjects, the friends screen open under a
// friend's home, so every event reaches a screen. Nothing may fault, hang or
// leak.
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); between records
// the main scene runs one frame.
#include <cstddef>
#include <cstdint>

#include "TownFuzzSupport.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "subject/QMTimePoolSubject.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace home_packets_fuzz {

const unsigned short kIds[] = {89, 90, 91, 92, 93, 94, 95, 96, 98, 99, 103, 105, 106, 122, 124, 125, 126};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
const size_t kMaxInput = 8192;

template <class T>
stl::shared_ptr<T> Fresh(Tessarine::QMHeroUnit& hero, unsigned int bit) {
    stl::shared_ptr<T> subject = stl::shared_ptr<T>::make();
    if (!subject->Initialize(&hero, 1u << bit, nullptr)) return stl::shared_ptr<T>();
    return subject;
}

}  // namespace home_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = home_packets_fuzz;
    static Tessarine::AppDelegate* const app = fuzz_support::EnterTownOnce("home_packets");
    if (size > f::kMaxInput) return 0;
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    Tessarine::CMainGameLayer* layer = app->getMainGameLayer();
    if (!hero || !layer) return 0;

    hero->timePoolSubject = f::Fresh<Tessarine::QMTimePoolSubject>(*hero, 6);
    hero->homeSubject = f::Fresh<Tessarine::QMHomeSubject>(*hero, 7);
    hero->societySubject = f::Fresh<Tessarine::QMSocietySubject>(*hero, 8);
    if (!hero->timePoolSubject || !hero->homeSubject || !hero->societySubject) return 0;
    layer->openSocietyDialog(0, kdx_singlebyte::XString(), Tessarine::SocietyInteractive_CleanPetHouse);
    layer->openFriendHomeDialog("逍遥客");
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    fuzz_support::FeedRecords(app, f::kIds, f::kIdCount, data, size, [director] { director->mainLoop(); });
    fuzz_support::PutAwayUI(layer);
    hero->homeSubject = stl::shared_ptr<Tessarine::QMHomeSubject>();
    hero->societySubject = stl::shared_ptr<Tessarine::QMSocietySubject>();
    hero->timePoolSubject = stl::shared_ptr<Tessarine::QMTimePoolSubject>();
    return 0;
}
