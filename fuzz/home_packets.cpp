// The home's and the friend list's packets from arbitrary bytes through the
// real receive dispatch into a lead hero of the sample world with home,
// friend-list and time-pool subjects, the friends screen open under a
// friend's home, so every event reaches a screen. Nothing may fault, hang or
// leak.
//
// The screens are built once; every input starts from the hero, its
// subjects and the screens the set-up left (fuzz/TownFuzzSupport.h).
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); after each record
// the main scene runs one frame that draws nothing, and after the last one a
// frame that draws.
#include <cstddef>
#include <cstdint>

#include "FuzzOptions.h"
#include "TownFuzzSupport.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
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

struct Town {
    Tessarine::AppDelegate* app = nullptr;
    stl::shared_ptr<Tessarine::QMTimePoolSubject> timePool;
    stl::shared_ptr<Tessarine::QMHomeSubject> home;
    stl::shared_ptr<Tessarine::QMSocietySubject> society;
    fuzz_support::ScreenStack screens;
    fuzz_support::HeroState start;
};

// The friends screen under a friend's home.
void OpenScreens(Tessarine::CMainGameLayer* layer) {
    layer->openSocietyDialog(0, kdx_singlebyte::XString(), Tessarine::SocietyInteractive_CleanPetHouse);
    layer->openFriendHomeDialog("逍遥客");
}

Town* SetUp() {
    Town* town = new Town;
    town->app = fuzz_support::EnterTownOnce("home_packets");
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = town->app->getLeadHero();
    Tessarine::CMainGameLayer* layer = town->app->getMainGameLayer();
    if (!hero || !layer) return town;
    town->timePool = Fresh<Tessarine::QMTimePoolSubject>(*hero, 6);
    town->home = Fresh<Tessarine::QMHomeSubject>(*hero, 7);
    town->society = Fresh<Tessarine::QMSocietySubject>(*hero, 8);
    if (!town->timePool || !town->home || !town->society) {
        town->app = nullptr;
        return town;
    }
    hero->timePoolSubject = town->timePool;
    hero->homeSubject = town->home;
    hero->societySubject = town->society;
    town->screens.Open(layer, OpenScreens, true);
    town->screens.Settled(layer);
    town->start.Take(*hero, {town->timePool, town->home, town->society});
    return town;
}

}  // namespace home_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = home_packets_fuzz;
    static f::Town* const town = f::SetUp();
    if (size > f::kMaxInput || !town->app) return 0;
    Tessarine::AppDelegate* app = town->app;
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    Tessarine::CMainGameLayer* layer = app->getMainGameLayer();
    if (!hero || !layer) return 0;

    fuzz_support::StartInputClock();
    fuzz_support::FeedRecords(app, f::kIds, f::kIdCount, data, size, [] { fuzz_support::RunUndrawnFrame(); });
    // One frame draws what the records left, before it is put back.
    fuzz_support::RunFrame();
    // Put back now, so that whatever the input left faults in its own run.
    layer = app->getMainGameLayer();
    if (!layer) return 0;
    hero->timePoolSubject = town->timePool;
    hero->homeSubject = town->home;
    hero->societySubject = town->society;
    town->start.PutBack(*hero);
    town->screens.PutBack(layer);
    town->start.PutBack(*hero);
    app->getGameClient().ClearCapturedFrames();
    return 0;
}
