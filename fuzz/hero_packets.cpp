// Wallet, pet and fashion frames from arbitrary bytes through the real receive
// dispatch into the lead hero of the sample town, with the pet screen open:
// its attribute page, the devour and reset dialogs, the internal-dan page
// with its four dialogs, and the star-up page with both cells filled and the
// picker built, so every pet event reaches a screen; and the original spirit
// screen with a roll shown, for the culture frames; and the famous-person
// dialog with a person's details and gifts shown, for the famous frames
// (252-258); and the achievements screen and the lottery screen with both
// wheels, for the achievement and lottery frames (339-354), and the activeness
// screen for its frames (386); the tower with its ranking, the battle activity
// and the stamina lamp for the activity frames (323, 324, 335-337, 361, 366,
// 369-371, 381, 382); both activity lists, the sign-in, the seven-day and the
// cumulative login screens for the login and activity frames (239, 320, 321,
// 329, 384). The game connection
// captures what is sent. Nothing may fault, hang or leak.
//
// The screens are built once; every input starts from the hero and the
// screens the set-up left (fuzz/TownFuzzSupport.h).
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); after each record
// the main scene runs one frame that draws nothing, and after the last one a
// frame that draws.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzOptions.h"
#include "TownFuzzSupport.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "net/NetPacket.h"
#include "subject/CFamousPersonSubject.h"
#include "subject/QMAchievementSubject.h"
#include "subject/QMActiteSubject.h"
#include "subject/QMBattleActivitySubject.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMMonthlyCardSubject.h"
#include "subject/QMOnlineAwardSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "subject/QMLotteryDrawSubject.h"
#include "subject/QMLoginReward.h"
#include "subject/QMLoginSevenDay.h"
#include "subject/QMSubjectFactory.h"
#include "subject/QMCultureGodSubject.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/activity/TimePrisionLayer.h"
#include "ui/screens/hero/FamousInfoLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/OriginalspiritLayer.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetUpStarLayer.h"
#include "ui/screens/hero/PetUpgradeLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace hero_packets_fuzz {

// The ids whose handlers act on the hero's wallets, pets and fashion.
const unsigned short kIds[] = {62,  63,  64,  65,  66,  70,  76,  78,  79,  306, 307, 308, 309, 310,
                               311, 312, 313, 314, 315, 316, 317, 318, 319, 367, 368, 387, 325, 326, 327, 328,
                               252, 253, 255, 256, 257, 258, 339, 340, 341, 342, 343, 344, 345, 346, 347,
                               348, 349, 350, 351, 352, 353, 354, 386, 323, 324, 335, 336, 337, 361,
                               366, 369, 370, 371, 381, 382, 239, 320, 321, 329, 384};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
const size_t kMaxInput = 16384;

// Three pets (records of the sample world): the first carried with a dan,
// two of equal star and quality for a star-up.
void SeedPets(const stl::shared_ptr<Tessarine::QMHeroUnit>& hero) {
    // Above the pets, so a devour may be granted.
    if (hero->attribute) hero->attribute->Level = 20;
    while (!hero->pets.empty()) hero->Del_Pet(hero->pets.back());
    const unsigned rows[3][6] = {{1, 12, 1, 0, 1, 2}, {2, 8, 2, 1, 0, 1}, {1, 6, 2, 1, 0, 2}};
    for (const auto& row : rows) {
        Tessarine::NetPacketSynchPet s(307);
        s.w[1] = row[0];
        s.w[3] = row[1];
        s.w[4] = row[2];
        s.w[5] = row[3];
        s.w[6] = s.w[7] = s.w[8] = 900;
        s.w[9] = row[4];
        s.w[10] = row[5];
        // The first pet's initial dan (狂暴内丹) and an open, empty slot.
        const bool first = &row == &rows[0];
        s.d[0] = first ? 13 : -1;
        s.d[1] = first ? 0 : -1;
        s.d[2] = s.d[3] = -1;
        stl::shared_ptr<Tessarine::QMPetUnit> pet = stl::shared_ptr<Tessarine::QMPetUnit>::make();
        if (pet->Initialize(hero, s)) hero->Pet_Add(pet, false);
    }
}

void OpenPetScreens(Tessarine::CMainGameLayer* layer) {
    layer->openPetDialog(0);
    Tessarine::CPetLayer* screen = layer->getPetLayer();
    if (!screen) return;
    screen->switchChildLayer(Tessarine::CPetLayer::kUpStarPageTag);
    if (Tessarine::PetUpStarLayer* upStar = screen->getUpStarPage()) {
        const auto& pets = screen->getMaster() ? screen->getMaster()->pets
                                               : std::vector<stl::shared_ptr<Tessarine::QMPetUnit>>();
        if (pets.size() >= 3) {
            upStar->SetFirstUnit(pets[1]);
            upStar->SetSecondUnit(pets[2]);
        }
        upStar->OnUnitCtlClicked(upStar->getMainCell());
        if (Tessarine::PetChooseLayer* picker = upStar->getChooseLayer()) picker->setVisible(false);
        upStar->setVisible(true);
    }
    screen->switchChildLayer(Tessarine::CPetLayer::kInternalDanPageTag);
    if (Tessarine::PetInternalDanLayer* dans = screen->getInternalDanPage()) {
        dans->openInternalDanInlayLayer(1);
        dans->openPetAcupointLayer(2);
        dans->openGatherInternalDanLayer(0);
        if (Tessarine::GatherInternalDanLayer* gather = dans->getGatherLayer()) gather->btnLookAtCallback(nullptr);
        dans->setVisible(true);
    }
    screen->switchChildLayer(Tessarine::CPetLayer::kAttributePageTag);
    if (Tessarine::PetAttributeLayer* page = screen->getAttributePage()) {
        page->btnPetResetCallback(nullptr);
        page->btnPetUpgradeCallback(nullptr);
        if (Tessarine::PetUpgradeLayer* devour = page->getUpgradeLayer()) devour->AutoChooseUnit();
    }
}

// The spirit screen over the pet screen, showing a roll.
void OpenSpiritScreen(Tessarine::CMainGameLayer* layer, const stl::shared_ptr<Tessarine::QMHeroUnit>& hero) {
    if (!hero->cultureGodSubject) {
        hero->EnableSubject("CultureGod", true);
        hero->cultureGodSubject = hero->QuerySubject<Tessarine::QMCultureGodSubject>("CultureGod");
    }
    if (!hero->cultureGodSubject) return;
    layer->openOriginalDialog();
    hero->cultureGodSubject->SetPktAttri({{0, 50}, {3, -30}});
    if (Tessarine::OriginalspiritLayer* spirit = layer->getOriginalspiritLayer()) spirit->StartcultureSuccess();
}

// The famous-person dialog over the rest: a recruited person's details
// (the sample's 诸葛亮) with his gifts shown.
void OpenFamousScreens(Tessarine::CMainGameLayer* layer, const stl::shared_ptr<Tessarine::QMHeroUnit>& hero) {
    if (!hero->famousSubject) {
        hero->EnableSubject("Famous", true);
        hero->famousSubject = hero->QuerySubject<Tessarine::CFamousPersonSubject>("Famous");
    }
    if (!hero->famousSubject) return;
    layer->openFamousDialog();
    Tessarine::CFamousLayer* roster = layer->getFamousLayer();
    if (!roster) return;
    roster->OpenFamousInfoDialog(3);
    if (Tessarine::FamousInfoLayer* info = roster->getInfoLayer()) info->btnGiveGoods(nullptr);
}

void OpenRewardScreens(Tessarine::CMainGameLayer* layer, const stl::shared_ptr<Tessarine::QMHeroUnit>& hero) {
    if (!hero->achievementSubject) {
        hero->EnableSubject("Achievement", true);
        hero->achievementSubject = hero->QuerySubject<Tessarine::QMAchievementSubject>("Achievement");
    }
    if (!hero->lotteryDrawSubject) {
        hero->EnableSubject("LotteryDraw", true);
        hero->lotteryDrawSubject = hero->QuerySubject<Tessarine::QMLotteryDrawSubject>("LotteryDraw");
    }
    if (!hero->shootSunSubject) {
        hero->EnableSubject("ShootSun", true);
        hero->shootSunSubject = hero->QuerySubject<Tessarine::QMShootSunSubject>("ShootSun");
    }
    if (!hero->activeSubject) {
        hero->EnableSubject("Active", true);
        hero->activeSubject = hero->QuerySubject<Tessarine::QMActiteSubject>("Active");
    }
    // The activity subjects the frames above act on.
    for (const char* kind : {"MonthlyCard", "OnlineAward", "BattleActivity", "FixTime", "RandSceneNpc", "RewardSubject",
                             "LoginSevenSubject"})
        if (!hero->FindSubject(kind)) hero->EnableSubject(kind, true);
    hero->monthlyCardSubject = hero->QuerySubject<Tessarine::QMMonthlyCardSubject>("MonthlyCard");
    hero->onlineAwardSubject = hero->QuerySubject<Tessarine::QMOnlineAwardSubject>("OnlineAward");
    hero->battleActivitySubject = hero->QuerySubject<Tessarine::QMBattleActivitySubject>("BattleActivity");
    hero->fixTimeSubject = hero->QuerySubject<Tessarine::QMFixTimeActivitySubject>("FixTime");
    hero->randSceneNpcSubject = hero->QuerySubject<Tessarine::QMRandSceneNpcActivitySubject>("RandSceneNpc");
    hero->loginReward = hero->QuerySubject<Tessarine::QMLoginReward>("RewardSubject");
    hero->loginSevenDay = hero->QuerySubject<Tessarine::QMLoginSevenDay>("LoginSevenSubject");
    layer->openEveryDayGameActivity();
    layer->openGameActivity();
    layer->openLandReward();
    layer->openSevenLogin();
    layer->openTotalLoginAwardDialog();
    layer->openAchievementsDialog();
    layer->openBattleActivityDialog();
    layer->openFixTimeActivity();
    layer->openTimePrisionDialog();
    if (Tessarine::CTimePrisionLayer* tower = layer->getTimePrisionLayer()) tower->btnTopListCallBack(nullptr);
    layer->btnOpenbtnActiveCallback(nullptr);
    layer->openActivityLotteryDrawLayer();
    if (Tessarine::CLotteryDrawLayer* lottery = layer->getLotteryDrawLayer()) {
        lottery->switchChildLayer(Tessarine::CLotteryDrawLayer::kLuxuryTag);
        lottery->switchChildLayer(Tessarine::CLotteryDrawLayer::kNormalTag);
    }
}

// Every screen above. The forge dialog, which the forge result's animation
// builds hidden and the game keeps, is built here: otherwise every input that
// reaches it would build it again (a third of such a run).
void OpenScreens(Tessarine::CMainGameLayer* layer, const stl::shared_ptr<Tessarine::QMHeroUnit>& hero) {
    layer->getEquipForgeLayer();
    OpenPetScreens(layer);
    OpenSpiritScreen(layer, hero);
    OpenFamousScreens(layer, hero);
    OpenRewardScreens(layer, hero);
}

// A famous person's cut-scene plays in a layer of the famous dialog, which
// closing only hides; a player would tap through or skip it. Every one an
// input started is skipped and goes, so none piles up there or holds the
// shared script it rewrote.
void SkipCutScenes(cocos2d::CCNode* node) {
    cocos2d::CCArray* children = node ? node->getChildren() : nullptr;
    std::vector<Tessarine::MissionAnimateLayer*> scenes;
    for (unsigned i = 0; children && i < children->count(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
        if (Tessarine::MissionAnimateLayer* scene = dynamic_cast<Tessarine::MissionAnimateLayer*>(child))
            scenes.push_back(scene);
        else
            SkipCutScenes(child);
    }
    for (Tessarine::MissionAnimateLayer* scene : scenes) {
        scene->retain();
        if (scene->isVisible()) scene->btnIgnoreCallback(nullptr);
        scene->removeFromParentAndCleanup(true);
        scene->release();
    }
}

struct Town {
    Tessarine::AppDelegate* app = nullptr;
    fuzz_support::ScreenStack screens;
    fuzz_support::HeroState start;
};

Town* SetUp() {
    Town* town = new Town;
    town->app = fuzz_support::EnterTownOnce("hero_packets");
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = town->app->getLeadHero();
    Tessarine::CMainGameLayer* layer = town->app->getMainGameLayer();
    if (!hero || !layer) return town;
    SeedPets(hero);
    town->screens.Open(layer, [hero](Tessarine::CMainGameLayer* l) { OpenScreens(l, hero); });
    town->screens.Settled(layer);
    town->start.Take(*hero);
    return town;
}

}  // namespace hero_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = hero_packets_fuzz;
    static f::Town* const town = f::SetUp();
    if (size > f::kMaxInput) return 0;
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
    f::SkipCutScenes(layer->getFamousLayer());
    town->start.PutBack(*hero);
    town->screens.PutBack(layer);
    town->start.PutBack(*hero);
    app->getGameClient().ClearCapturedFrames();
    return 0;
}
