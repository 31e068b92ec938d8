// The devour dialog over the pet attribute page: the candidates and their
// order, choosing by hand and automatically up to the hero's level, the
// preview, the questions before valuable things are eaten, the request and
// its answer, the experience of one candidate; and a screenshot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PetTestSupport.h"
#include "cocos2d/CCProgressTimer.h"
#include "net/NetFrame.h"
#include "net/packets/PetPackets.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/PetWidgets.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetUpgradeLayer.h"

namespace petupgradelayer_test {

using Tessarine::CPetLayer;
using Tessarine::PetAttributeLayer;
using Tessarine::PetGobbleUpCtl;
using Tessarine::PetGobbleUpUnit;
using Tessarine::PetUpgradeLayer;
using Tessarine::QMPetUnit;
// Short name for the dialog class, used to reach its public tag constants when the tests look up
// labels, marks and buttons.
typedef PetUpgradeLayer U;
// One byte vector per captured packet, with the frame header still in front. A test that checks
// the payload has to skip c_NetFrameHeaderSize bytes first.
typedef std::vector<std::vector<unsigned char>> Frames;

// The texts the player must see, compared word for word: nothing chosen yet, experience already
// full, and three questions about eating a pet that carries dans, a pet of higher quality and an
// egg of higher quality.
const char* const kNothingChosen = "请选择要吞噬的宠物或宠物蛋";
const char* const kFull = "经验已满！";
const char* const kAskDans = "要吞噬的宠物有内丹，是否确认吞噬？";
const char* const kAskPet = "要吞噬的宠物中有品质较高的，是否确认吞噬？";
const char* const kAskEgg = "要吞噬的宠物蛋中有品质较高的，是否确认吞噬？";

class PetUpgradeTest : public pet_test_support::PetFixture {
protected:
    void SetUp() override {
        PetFixture::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so control comes back
        // here even after a failure. Without this check the next call would run on a half-built
        // fixture.
        if (HasFatalFailure()) return;
        useDevourItems();
    }

    // The pet screen on the attribute page with the hero's pet at slot
    // selected, and the devour dialog opened over it; the dialog or null.
    PetUpgradeLayer* open(int slot) {
        // A test may open the dialog several times, once per row of a table. The earlier screen is
        // popped first and given a frame to go, so the next one is opened from the pets and items
        // as they are now.
        if (screen) {
            app->popTopmostUI(screen, false);
            frame(0.0f);
        }
        // Slots of pets count from 1 in the order of the addPet calls, while backpack slots count
        // from 0. The members screen, page and dialog are filled from here on, and the other
        // helpers read dialog, so a test calls open before them.
        mainLayer->openPetDialog(slot);
        frame(0.0f);
        screen = mainLayer->getPetLayer();
        page = screen ? screen->getAttributePage() : nullptr;
        if (!page) return nullptr;
        page->btnPetUpgradeCallback(nullptr);
        frame(0.0f);
        dialog = page->getUpgradeLayer();
        // The dialog object outlives being closed and is merely hidden, so a non-null pointer does
        // not prove that it is open. The visibility check makes a failed opening come back as
        // null.
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // Empties the pets and the backpack between cases of a table.
    void clearHero() {
        // The carried pet is held by a pointer of its own besides the list, so both have to be
        // cleared or the old pet would live on into the next case.
        hero->pets.clear();
        hero->carriedPet.reset();
        const stl::shared_ptr<Tessarine::QMWallet>& backpack = hero->wallets[Tessarine::Wallet_1];
        // Swapping an empty pointer into a slot takes the item out, while the backpack itself and
        // its number of slots stay as they were.
        for (unsigned long s = 0; s < backpack->get_SlotCount(); ++s)
            backpack->SwapItem(static_cast<unsigned>(s), stl::shared_ptr<Tessarine::QMGoods>(),
                               Tessarine::WalletSynch_Silent);
    }
    // Gives null when there is no dialog, no grid, no unit at that index or a unit of another
    // type, so callers assert on the result instead of crashing.
    PetGobbleUpCtl* cell(unsigned i) {
        return dialog && dialog->getGrid() ? dynamic_cast<PetGobbleUpCtl*>(dialog->getGrid()->getUnit(i)) : nullptr;
    }
    // Hands the click straight to the cell's touch handler, so the cell need not be scrolled into
    // view. Clicking a chosen cell again takes the choice back. The assertion ends just this
    // helper and not the calling test, which is why tests go on to check the chosen list.
    void click(unsigned i) {
        PetGobbleUpCtl* c = cell(i);
        ASSERT_NE(nullptr, c) << i;
        c->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), cocos2d::kCCTouchEventClick, nullptr);
    }
    bool enabled(int tag) {
        Tessarine::CMenuTTFLabel* button =
            dynamic_cast<Tessarine::CMenuTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(dialog, tag));
        // ASSERT cannot be used in a function that returns a value. The recorded failure matters
        // because a missing button returns false, which would otherwise satisfy a test expecting a
        // disabled button.
        EXPECT_NE(nullptr, button) << tag;
        return button && button->isEnabled();
    }
    cocos2d::CCProgressTimer* bar() {
        return dynamic_cast<cocos2d::CCProgressTimer*>(Tessarine::NodeUtil::getDeepChildByTag(dialog, U::kExpBarTag));
    }
    std::string boxText() {
        Tessarine::MessageLayer* shown = box();
        // The placeholder turns a missing box into a readable mismatch in the test output instead
        // of a null access.
        return shown ? labelText(shown->findPart(Tessarine::MessageLayer::kTagContent)) : "<no box>";
    }
    // (kind, slot, quality) of the candidates in grid order.
    std::vector<std::vector<uint32_t>> candidates() {
        std::vector<std::vector<uint32_t>> out;
        // Kinds appear as numbers in the expected lists: 0 is a pet, 1 an egg and 2 a dan. The
        // slot is a pet slot for kind 0 and a backpack slot for the other two.
        for (const PetGobbleUpUnit* u : dialog->getCandidates()) out.push_back({u->kind, u->slot, u->quality});
        return out;
    }
    // Encodes a number below 128 as the single byte found in the packet: the value moved up one
    // bit with the lowest bit clear, so 4 becomes 8. Larger values would lose their top bits in
    // the cast.
    static std::vector<unsigned char> U7(unsigned v) { return {static_cast<unsigned char>(v << 1)}; }

    CPetLayer* screen = nullptr;
    PetAttributeLayer* page = nullptr;
    PetUpgradeLayer* dialog = nullptr;
};

// ---- the candidates ----

TEST_F(PetUpgradeTest, NothingToEatShowsSixtyEmptyCellsAndTheButtonSaysSo) {
    addPet(2, 0, 5, 0, 1, 1000, 1000, 1000);  // carried
    addPet(1, 0, 3, 0, 0, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 3));
    ASSERT_NE(nullptr, open(2));
    ASSERT_NE(nullptr, dialog->getGrid());
    // The grid keeps its sixty cells even without candidates; an empty cell exists but has no unit
    // bound to it.
    EXPECT_EQ(60u, dialog->getGrid()->getUnitCounts());
    for (unsigned i = 0; i < 60; ++i) {
        ASSERT_NE(nullptr, cell(i)) << i;
        EXPECT_EQ(nullptr, cell(i)->getBindUnit()) << i;
    }
    EXPECT_TRUE(dialog->getCandidates().empty());
    // Reading the ids also discards them, so this drops what opening the dialog sent and the check
    // below sees just the frames caused by the button.
    sentIds();
    dialog->btnGobbleUpCallback(nullptr);
    EXPECT_EQ(kNothingChosen, lastToast());
    EXPECT_EQ(std::vector<unsigned short>({240}), sentIds()) << "only the operation log";
    EXPECT_TRUE(enabled(U::kGobbleUpButtonTag));
}

TEST_F(PetUpgradeTest, CandidatesLowestQualityFirstThenPetsEggsDans) {
    addPet(2, 0, 5, 0, 0, 1000, 1000, 1000);  // 1: upgraded
    addPet(1, 0, 5, 0, 1, 1000, 1000, 1000);  // 2: carried
    addPet(3, 0, 5, 0, 0, 1000, 1000, 1000);  // 3
    addPet(1, 0, 5, 0, 0, 1000, 1000, 1000);  // 4
    addPet(0, 0, 5, 0, 0, 1000, 1000, 1000);  // 5
    ASSERT_NO_FATAL_FAILURE(bag(0, kDanLow, 1));
    ASSERT_NO_FATAL_FAILURE(bag(1, kEggHigh, 1));
    ASSERT_NO_FATAL_FAILURE(bag(2, kEggLow, 1));
    ASSERT_NO_FATAL_FAILURE(bag(3, pet_test_support::kResetMaterial, 1));
    ASSERT_NO_FATAL_FAILURE(bag(4, kDanHigh, 1));
    ASSERT_NE(nullptr, open(1));
    // Slots 1 and 2 are missing because a pet cannot eat itself and the carried pet is not
    // offered; the reset material is neither egg nor dan. Quality decides first, then kind, so the
    // quality 1 dan still comes before the quality 3 pet.
    const std::vector<std::vector<uint32_t>> expected = {
        {0, 5, 0}, {0, 4, 1}, {1, 2, 1}, {2, 0, 1}, {0, 3, 3}, {1, 1, 3}, {2, 4, 3},
    };
    EXPECT_EQ(expected, candidates());
    // The grid must bind the very same objects in the same order, since a click on cell i is meant
    // to choose candidate i.
    for (unsigned i = 0; i < expected.size(); ++i) EXPECT_EQ(dialog->getCandidates()[i], cell(i)->getBindUnit()) << i;
    EXPECT_EQ(nullptr, cell(static_cast<unsigned>(expected.size()))->getBindUnit());
}

TEST_F(PetUpgradeTest, SortPutsEmptyEntriesLast) {
    PetGobbleUpUnit egg, pet, dan;
    egg.kind = Tessarine::PetGobbleUp_Egg;
    egg.quality = 1;
    pet.kind = Tessarine::PetGobbleUp_Pet;
    pet.quality = 1;
    dan.kind = Tessarine::PetGobbleUp_Dan;
    dan.quality = 0;
    // Two null entries make the comparison meet null against null as well. It has to answer false
    // there, because std::sort needs a strict ordering. The dan leads through its lower quality,
    // and the tie at quality 1 goes to the pet before the egg.
    std::vector<PetGobbleUpUnit*> list = {nullptr, &egg, nullptr, &pet, &dan};
    std::sort(list.begin(), list.end(), Tessarine::_SortGobbleUpHelper);
    EXPECT_EQ(std::vector<PetGobbleUpUnit*>({&dan, &pet, &egg, nullptr, nullptr}), list);
}

// ---- choosing ----

TEST_F(PetUpgradeTest, PetBelowTheHeroTakesOneLargeCandidateThenIsFull) {
    // Level 19 of a level-20 hero; the level-10 pet brings 5500.
    addPet(2, 0, 19, 0, 0, 1000, 1000, 1000);
    addPet(0, 0, 10, 0, 0, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(bag(0, kEggLow, 1));
    ASSERT_NE(nullptr, open(1));
    EXPECT_EQ("LV:19", text(dialog, U::kLevelTag));

    click(0);
    ASSERT_EQ(1u, dialog->getChosen().size());
    EXPECT_TRUE(cell(0)->getLocked());
    EXPECT_TRUE(shown(cell(0), PetGobbleUpCtl::kLockTag)) << "the bundle's chosen mark";
    // Level n needs 100 x (n + 1), so a level-19 pet already holds 19000. The candidate makes that
    // 24500, past the 23100 at which level 20 is full, and the preview stops at level 20 with a
    // full bar instead of going on to 21.
    EXPECT_EQ("LV:20", text(dialog, U::kLevelTag));
    ASSERT_NE(nullptr, bar());
    EXPECT_FLOAT_EQ(100.0f, bar()->getPercentage());
    EXPECT_EQ("100.00%", text(dialog, U::kExpLabelTag));
    EXPECT_TRUE(shown(dialog, U::kStrengthNewTag));

    clearToasts();
    // Choosing by hand is refused only once the pet is already full. The first candidate was
    // allowed to overshoot; the second finds the cap reached and is turned away with a toast.
    click(1);
    EXPECT_EQ(kFull, lastToast());
    EXPECT_EQ(1u, dialog->getChosen().size());
    EXPECT_FALSE(cell(1)->getLocked());

    // Taken back: the pet is as it was.
    click(0);
    EXPECT_TRUE(dialog->getChosen().empty());
    EXPECT_FALSE(cell(0)->getLocked());
    EXPECT_EQ("LV:19", text(dialog, U::kLevelTag));
    EXPECT_FALSE(shown(dialog, U::kStrengthNewTag));
}

TEST_F(PetUpgradeTest, AutomaticChoiceTakesAtMostFifteen) {
    addPet(1, 0, 1, 0, 0, 1000, 1000, 1000);
    for (unsigned s = 0; s < 18; ++s) ASSERT_NO_FATAL_FAILURE(bag(s, kEggLow, 1));
    ASSERT_NE(nullptr, open(1));
    ASSERT_EQ(18u, dialog->getCandidates().size());
    // 100 held + 15 x 500 stays below the 23100 a level-20 pet holds.
    dialog->AutoChooseUnit();
    EXPECT_EQ(15u, dialog->getChosen().size());
    for (unsigned i = 0; i < 18; ++i) EXPECT_EQ(i < 15, cell(i)->getLocked()) << i;
    // Again: the choice starts afresh.
    click(0);
    // The click has just taken cell 0 back, leaving fourteen. Getting the first fifteen again
    // shows that the automatic choice clears the old one, rather than toggling cells or adding to
    // what is there.
    dialog->AutoChooseUnit();
    EXPECT_EQ(15u, dialog->getChosen().size());
    EXPECT_TRUE(cell(0)->getLocked());
}

TEST_F(PetUpgradeTest, AutomaticChoiceTakesLowQualityFirstAndStopsBeforeTheCap) {
    addPet(1, 0, 1, 0, 0, 1000, 1000, 1000);
    // Two level-15 pets of quality 0 bring 12000 each; the cap is 23100.
    addPet(0, 0, 15, 0, 0, 1000, 1000, 1000);
    addPet(0, 0, 15, 0, 0, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(bag(0, kEggHigh, 1));
    ASSERT_NO_FATAL_FAILURE(bag(1, kEggLow, 1));
    ASSERT_NE(nullptr, open(1));
    // The pet holds 100, so the first candidate makes 12100 and the second would make 24100, above
    // 23100. Unlike a click, the automatic choice never overshoots. The low egg would have brought
    // just 12600, yet nothing after the first misfit is looked at.
    dialog->AutoChooseUnit();
    ASSERT_EQ(1u, dialog->getChosen().size());
    EXPECT_EQ(uint32_t(Tessarine::PetGobbleUp_Pet), dialog->getChosen()[0]->kind);
    EXPECT_EQ(0u, dialog->getChosen()[0]->quality);
    // The second pet would pass the cap: the choice ends there, the egg after
    // it that would fit is not taken.
    EXPECT_FALSE(cell(1)->getLocked());
    EXPECT_FALSE(cell(2)->getLocked());
}

TEST_F(PetUpgradeTest, UsedEggIsChosenByItsBackpackSlot) {
    addPet(1, 0, 19, 0, 0, 1000, 1000, 1000);
    addPet(0, 0, 10, 0, 0, 1000, 1000, 1000);  // pet slot 2
    ASSERT_NO_FATAL_FAILURE(bag(2, kEggLow, 1));
    ASSERT_NE(nullptr, open(1));
    // Backpack slot 9 is empty, so no candidate matches and the call changes nothing.
    dialog->choosePetEgg(9);
    EXPECT_TRUE(dialog->getChosen().empty());
    dialog->choosePetEgg(2);
    ASSERT_EQ(1u, dialog->getChosen().size());
    EXPECT_EQ(uint32_t(Tessarine::PetGobbleUp_Egg), dialog->getChosen()[0]->kind) << "not the pet of slot 2";
    // The egg sits in cell 1 because the quality 0 pet sorts ahead of it; the backpack slot and
    // the cell index are unrelated.
    EXPECT_TRUE(cell(1)->getLocked());
    dialog->choosePetEgg(2);
    EXPECT_EQ(1u, dialog->getChosen().size()) << "counted once";

    // Full after the large pet: the egg is refused.
    dialog->AutoChooseUnit();
    // The automatic choice first drops the egg, then meets the pet: 19000 + 5500 is 24500, over
    // 23100, so it stops with nothing chosen. The click below may still take that same pet.
    ASSERT_TRUE(dialog->getChosen().empty()) << "the pet alone passes the cap";
    click(0);
    ASSERT_EQ(1u, dialog->getChosen().size());
    clearToasts();
    dialog->choosePetEgg(2);
    EXPECT_EQ(kFull, lastToast());
    EXPECT_EQ(1u, dialog->getChosen().size());
}

// ---- the preview ----

TEST_F(PetUpgradeTest, PreviewWithoutALevelBlinksTheBarAndHidesTheValues) {
    // Level 5 needs 600; the egg brings 500.
    addPet(1, 0, 5, 0, 0, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(bag(0, kEggLow, 1));
    ASSERT_NE(nullptr, open(1));
    const std::string strength = text(dialog, U::kStrengthTag);
    click(0);
    EXPECT_EQ("LV:5", text(dialog, U::kLevelTag));
    // 500 of 600 is 83.33%. With no level gained the attributes do not change, so the new values
    // and their marks stay hidden.
    EXPECT_EQ("83.33%", text(dialog, U::kExpLabelTag));
    for (int tag : {U::kStrengthMarkTag, U::kStrengthNewTag, U::kMuscleMarkTag, U::kMuscleNewTag,
                    U::kIntelligenceMarkTag, U::kIntelligenceNewTag, U::kCombatMarkTag, U::kCombatNewTag})
        EXPECT_FALSE(shown(dialog, tag)) << tag;
    EXPECT_EQ(strength, text(dialog, U::kStrengthTag));
    // One second in, one second out, for ever.
    ASSERT_NE(nullptr, bar());
    run(0.5f);
    EXPECT_NEAR(127, bar()->getOpacity(), 20);
    run(0.5f);
    EXPECT_NEAR(255, bar()->getOpacity(), 20);
    run(0.5f);
    EXPECT_NEAR(127, bar()->getOpacity(), 20);
    run(9.0f);
    // Still one action after many cycles: the blink repeats itself and does not pile up new
    // actions on the bar.
    EXPECT_EQ(1u, bar()->numberOfRunningActions());
    // Opening again shows the pet as it is, opaque.
    dialog->setDatas(dialog->getPet());
    EXPECT_EQ(0u, bar()->numberOfRunningActions());
    EXPECT_EQ(255, bar()->getOpacity());
}

// With the table as the file lists it (from level 1): a level-3 pet is worth
// levels 1 and 2 (80 + 160), which take a level-1 pet to level 3 exactly.
TEST_F(PetUpgradeTest, PreviewWalksTheRowsOfThePetsOwnLevels) {
    useFileLevels();
    addPet(1, 0, 1, 0, 0, 1000, 1000, 1000);
    addPet(0, 0, 3, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open(1));
    // In this table a level-1 pet has no earlier row behind it, so it starts with nothing held.
    // Counting from a level 0 row would shift each result below.
    EXPECT_EQ("0.00%", text(dialog, U::kExpLabelTag));
    click(0);
    EXPECT_EQ("LV:3", text(dialog, U::kLevelTag));
    EXPECT_EQ("0.00%", text(dialog, U::kExpLabelTag));
    PetGobbleUpUnit candidate;
    candidate.kind = Tessarine::PetGobbleUp_Pet;
    candidate.slot = 2;
    EXPECT_EQ(240u, Tessarine::get_GobbleUp_Exp(&candidate));
}

TEST_F(PetUpgradeTest, PreviewOfALevelGainShowsTheNewValues) {
    // Quality 1 (share 20%): strength 30, intelligence 10, physique 20 units.
    const stl::shared_ptr<QMPetUnit> pet = addPet(1, 0, 1, 0, 0, 3000, 1000, 2000);
    // 100 + 200 + 300 = 600: from level 1 to 3 with 100 left of 400.
    addPet(0, 0, 3, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open(1));
    EXPECT_EQ("600", text(dialog, U::kStrengthTag));
    EXPECT_EQ("400", text(dialog, U::kMuscleTag));
    EXPECT_EQ("200", text(dialog, U::kIntelligenceTag));
    click(0);
    EXPECT_EQ("LV:3", text(dialog, U::kLevelTag));
    EXPECT_EQ("25.00%", text(dialog, U::kExpLabelTag));
    EXPECT_EQ("660", text(dialog, U::kStrengthNewTag));
    EXPECT_EQ("440", text(dialog, U::kMuscleNewTag));
    EXPECT_EQ("220", text(dialog, U::kIntelligenceNewTag));
    // The combat value takes a fifth of each new attribute, the 20% share of quality 1: 660, 440
    // and 220 become 132, 88 and 44. They are passed as strength, muscle, intelligence, and the
    // next check makes sure that swapping the first two would be noticed.
    const int combat = hero->CombatValue_PetValue(pet, 132, 88, 44);
    ASSERT_NE(combat, hero->CombatValue_PetValue(pet, 88, 132, 44)) << "the order must matter here";
    EXPECT_EQ(std::to_string(combat), text(dialog, U::kCombatNewTag));
    for (int tag : {U::kStrengthMarkTag, U::kMuscleMarkTag, U::kIntelligenceMarkTag, U::kCombatMarkTag})
        EXPECT_TRUE(shown(dialog, tag)) << tag;
    for (int tag : {U::kStrengthNewTag, U::kMuscleNewTag, U::kIntelligenceNewTag, U::kCombatNewTag}) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(dialog, tag);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(1u, node->numberOfRunningActions()) << tag;
    }
}

TEST_F(PetUpgradeTest, QualityPastTheNamesReadsUnknown) {
    // Quality 9 has no name in the list. The label falls back to a fixed text, and the level and
    // name must still be filled in.
    addPet(9, 0, 5, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open(1));
    EXPECT_EQ("品质:未知品质", text(dialog, U::kQualityTag));
    EXPECT_EQ("LV:5", text(dialog, U::kLevelTag));
    EXPECT_EQ("雪狼", text(dialog, U::kNameTag));
}

// ---- asking and sending ----

TEST_F(PetUpgradeTest, ValuableThingsAreAskedAbout) {
    struct Case {
        const char* name;
        unsigned petQuality, dans;
        unsigned item;  // 0: none
        const char* question;  // null: sent at once
    };
    // The rows mark the limits: one dan passes and two are asked about, pet quality 2 passes and 3
    // is asked about, and a dan's own quality raises no question. When both dans and a high egg
    // apply, the dans are asked about first.
    const Case cases[] = {
        {"one dan", 2, 1, 0, nullptr},
        {"two dans", 2, 2, 0, kAskDans},
        {"quality 3 pet", 3, 0, 0, kAskPet},
        {"two dans before the egg", 2, 2, kEggHigh, kAskDans},
        {"quality 3 egg", 0, 0, kEggHigh, kAskEgg},
        {"quality 3 dan", 0, 0, kDanHigh, nullptr},
    };
    for (const Case& c : cases) {
        clearHero();
        addPet(1, 0, 5, 0, 0, 1000, 1000, 1000);
        const stl::shared_ptr<QMPetUnit> eaten = addPet(c.petQuality, 0, 2, 0, 0, 1000, 1000, 1000);
        // The dans are set on the pet to be eaten, not on the one being upgraded; what the eater
        // carries plays no part here.
        for (unsigned d = 0; d < c.dans; ++d) eaten->danSlots[d] = static_cast<int32_t>(kDanLow);
        if (c.item) ASSERT_NO_FATAL_FAILURE(bag(0, c.item, 1));
        ASSERT_NE(nullptr, open(1)) << c.name;
        const size_t count = dialog->getCandidates().size();
        for (unsigned i = 0; i < count; ++i) click(i);
        sentIds();
        dialog->btnGobbleUpCallback(nullptr);
        if (!c.question) {
            EXPECT_EQ(nullptr, box()) << c.name;
            EXPECT_EQ(std::vector<unsigned short>({308, 240}), sentIds()) << c.name;
            continue;
        }
        EXPECT_EQ(c.question, boxText()) << c.name;
        // While the question is open even the operation log 240 is held back; both frames go out
        // together after the confirmation.
        EXPECT_TRUE(sentIds().empty()) << c.name;
        // Cancelled: nothing is sent and the choice stays.
        box()->onCloseMessageBox(Tessarine::MessageLayer::kResultSecond);
        frame(0.0f);
        EXPECT_TRUE(sentIds().empty()) << c.name;
        EXPECT_EQ(count, dialog->getChosen().size()) << c.name;
        // Confirmed: sent.
        dialog->btnGobbleUpCallback(nullptr);
        ASSERT_NE(nullptr, box()) << c.name;
        box()->onCloseMessageBox(Tessarine::MessageLayer::kResultFirst);
        frame(0.0f);
        // One confirmation is enough. In the row with two dans and a high egg no second question
        // follows for the egg.
        EXPECT_EQ(std::vector<unsigned short>({308, 240}), sentIds()) << c.name;
    }
}

TEST_F(PetUpgradeTest, ConfirmSendsThePetAndTheChosenSlotsAndWaits) {
    addPet(1, 0, 5, 0, 0, 1000, 1000, 1000);  // 1
    addPet(1, 0, 2, 0, 0, 1000, 1000, 1000);  // 2
    addPet(0, 0, 2, 0, 0, 1000, 1000, 1000);  // 3
    ASSERT_NO_FATAL_FAILURE(bag(4, kEggLow, 2));
    ASSERT_NE(nullptr, open(1));
    // Grid order: pet 3, pet 2, the egg in slot 4.
    click(0);
    click(1);
    click(2);
    takeFrames();
    dialog->btnGobbleUpCallback(nullptr);
    const Frames sent = takeFrames();
    ASSERT_EQ(2u, sent.size());
    ASSERT_EQ(308, Tessarine::NetFrameId(sent[0].data()));
    const std::vector<unsigned char> payload(sent[0].begin() + Tessarine::c_NetFrameHeaderSize, sent[0].end());
    std::vector<unsigned char> expected;
    // Read in order: pet 1 eats, two pets follow, slots 3 and 2 in the order of choosing, then one
    // item from backpack slot 4. The stack of two eggs is named once, by its slot.
    for (unsigned v : {1u, 2u, 3u, 2u, 1u, 4u}) {
        const std::vector<unsigned char> b = U7(v);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    EXPECT_EQ(expected, payload);
    EXPECT_EQ(240, Tessarine::NetFrameId(sent[1].data()));
    EXPECT_FALSE(enabled(U::kGobbleUpButtonTag));
    // It waits for the answer however long it takes; showing the dialog again
    // (after a refusal from the server) frees it.
    run(30.0f);
    EXPECT_FALSE(enabled(U::kGobbleUpButtonTag));
    dialog->setVisible(false);
    dialog->setVisible(true);
    EXPECT_TRUE(enabled(U::kGobbleUpButtonTag));
    EXPECT_TRUE(dialog->getChosen().empty());
}

TEST_F(PetUpgradeTest, RefusalEnablesTheButtonAgain) {
    // A pet at the hero's level may not eat.
    addPet(1, 0, 20, 0, 0, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(bag(0, kDanLow, 1));
    ASSERT_NE(nullptr, open(1));
    // A level-20 pet holds 21000, so the dan's 400 stays below 23100 and the choice is accepted.
    // The refusal comes later, from the level check when the button is pressed.
    click(0);
    ASSERT_EQ(1u, dialog->getChosen().size());
    clearToasts();
    sentIds();
    dialog->btnGobbleUpCallback(nullptr);
    EXPECT_EQ("宠物等级不能超过玩家等级！", lastToast());
    // The log frame goes out but no request 308 does, so no answer will come to free the button.
    // It has to be enabled again at once, with the choice kept.
    EXPECT_EQ(std::vector<unsigned short>({240}), sentIds());
    EXPECT_TRUE(enabled(U::kGobbleUpButtonTag));
    EXPECT_EQ(1u, dialog->getChosen().size());
}

TEST_F(PetUpgradeTest, AnswerShowsTheGrownPetAndFreshCandidates) {
    const stl::shared_ptr<QMPetUnit> pet = addPet(1, 0, 1, 0, 0, 1000, 1000, 1000);
    addPet(0, 0, 3, 0, 0, 1000, 1000, 1000);  // 600
    ASSERT_NO_FATAL_FAILURE(bag(0, kEggLow, 1));
    ASSERT_NE(nullptr, open(1));
    click(0);
    dialog->btnGobbleUpCallback(nullptr);
    ASSERT_FALSE(enabled(U::kGobbleUpButtonTag));
    // The server's answer through the real dispatch.
    Tessarine::NetPacket_GobbleUpArray answer(308);
    answer.petIndex = 1;
    // The answer names the eating pet and the eaten slot. The 100 held plus 600 make 700, which is
    // level 3 with 100 of 400, hence the 25% below.
    answer.pets = {2};
    receive(test_support::PacketFrame(answer));
    frame(0.0f);
    EXPECT_EQ(3u, pet->level);
    EXPECT_EQ("LV:3", text(dialog, U::kLevelTag));
    EXPECT_EQ("25.00%", text(dialog, U::kExpLabelTag));
    EXPECT_EQ(0u, bar()->numberOfRunningActions());
    EXPECT_FALSE(shown(dialog, U::kStrengthNewTag));
    EXPECT_TRUE(enabled(U::kGobbleUpButtonTag));
    EXPECT_TRUE(dialog->getChosen().empty());
    ASSERT_EQ(1u, dialog->getCandidates().size()) << "the eaten pet is gone";
    EXPECT_EQ(uint32_t(Tessarine::PetGobbleUp_Egg), dialog->getCandidates()[0]->kind);
    // The egg has moved up from cell 1 to cell 0, which was locked for the eaten pet. The mark
    // must be cleared, or the egg would look chosen.
    EXPECT_FALSE(cell(0)->getLocked());
}

TEST_F(PetUpgradeTest, BackHidesAndOpeningAgainStartsWithNothingChosen) {
    addPet(1, 0, 5, 0, 0, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(bag(0, kEggLow, 1));
    ASSERT_NE(nullptr, open(1));
    click(0);
    ASSERT_EQ(1u, dialog->getChosen().size());
    // Back closes only the dialog. The attribute page under it stays, and it hands out the same
    // dialog object when asked again.
    dialog->keyBackClicked();
    frame(0.0f);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(page->isVisible());
    page->btnPetUpgradeCallback(nullptr);
    EXPECT_EQ(dialog, page->getUpgradeLayer()) << "made once";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->getChosen().empty());
    EXPECT_FALSE(cell(0)->getLocked());
}

// ---- one candidate's experience ----

TEST_F(PetUpgradeTest, ExperienceOfOneCandidate) {
    addPet(1, 0, 5, 0, 0, 1000, 1000, 1000);                  // 1
    addPet(0, 0, 3, 50, 0, 1000, 1000, 1000);                 // 2: 100 + 200 + 300 + 50
    addPet(0, 0, 0, 7, 0, 1000, 1000, 1000);                  // 3
    addPet(0, 0, 45, 0, 0, 1000, 1000, 1000);                 // 4: the table's 40 rows, then 5 x 4000
    addPet(0, 0, 4000000000u, 0, 0, 1000, 1000, 1000);        // 5
    ASSERT_NO_FATAL_FAILURE(bag(0, kEggLow, 5));
    ASSERT_NO_FATAL_FAILURE(bag(1, kDanHigh, 1));
    ASSERT_NO_FATAL_FAILURE(bag(2, kEggBare, 1));
    ASSERT_NO_FATAL_FAILURE(bag(3, pet_test_support::kResetMaterial, 1));
    struct Case {
        uint32_t kind, slot;
        uint64_t exp;
    };
    // Kind, slot and expected experience. The huge level checks that the rows past the table are
    // reckoned in 64 bits: the result is about 16 trillion, far beyond 32 bits. Slots without a
    // pet or item give 0 instead of failing.
    const Case cases[] = {
        {0, 2, 650},
        {0, 3, 7},
        {0, 4, 82000 + 5 * 4000},
        {0, 5, 82000 + (4000000000ull - 40) * 4000},
        {0, 9, 0},
        {1, 0, 500},  // once per stack
        {2, 1, 400},
        {1, 2, 0},    // no effector
        {1, 3, 0},    // not an egg or a dan
        {1, 7, 0},    // empty slot
        {2, 0, 500},  // the item decides, not the kind
        {1, 99, 0},   // beyond the backpack
    };
    for (const Case& c : cases) {
        PetGobbleUpUnit unit;
        unit.kind = c.kind;
        unit.slot = c.slot;
        EXPECT_EQ(c.exp, Tessarine::get_GobbleUp_Exp(&unit)) << c.kind << "/" << c.slot;
    }
    EXPECT_EQ(0u, Tessarine::get_GobbleUp_Exp(nullptr));
    PetGobbleUpUnit egg;
    egg.kind = Tessarine::PetGobbleUp_Egg;
    // Without a hero there is no backpack to look in, and the answer must be 0. The hero is put
    // back afterwards so that the fixture ends with the one it started with.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(0u, Tessarine::get_GobbleUp_Exp(&egg));
    app->setLeadHero(hero);
}

// ---- screenshot ----

class PetUpgradeRender : public PetUpgradeTest {
protected:
    // Makes the fixture draw to an offscreen target, which the snapshot helper below relies on for
    // its picture.
    bool offscreen() const override { return true; }
    void snap(const char* step) { snapView("PetUpgradeRender", step); }
};

TEST_F(PetUpgradeRender, DialogWithAChoiceAndItsPreview) {
    // Head pictures of the bundle for the pets shown.
    for (unsigned id : {71u, 72u, 73u})
        if (Tessarine::PetAttribute* record = Tessarine::theAtt.m_PetAttribute.FindAttribute(id))
            record->HeadIcon = id == 72 ? "ui/image/pet/head_fox.png" : "ui/image/pet/head_turtle.png";
    addPet(3, 2, 8, 150, 0, 1320, 1180, 990, pet_test_support::kPetFox);
    addPet(1, 1, 6, 0, 0, 800, 700, 600);
    addPet(2, 0, 4, 0, 0, 800, 700, 600, pet_test_support::kPetCrane);
    addPet(4, 3, 12, 0, 1, 800, 700, 600);
    ASSERT_NO_FATAL_FAILURE(bag(0, kEggLow, 3));
    ASSERT_NO_FATAL_FAILURE(bag(1, kDanHigh, 1));
    ASSERT_NO_FATAL_FAILURE(bag(2, kEggHigh, 1));
    ASSERT_NE(nullptr, open(1));
    // Cells 0 and 2 are the level-6 and level-4 pets, with the low egg between them by quality.
    // The carried pet in slot 4 is not offered.
    click(0);
    click(2);
    // The blinking bar rises to full opacity over the first second, so at 0.9 seconds it is almost
    // opaque in the picture.
    run(0.9f);
    ASSERT_NO_FATAL_FAILURE(snap("choice"));
    // What the picture is for: the fox with two candidates chosen and the
    // values they would bring marked beside its own.
    EXPECT_EQ("火狐", text(dialog, U::kNameTag));
    EXPECT_EQ(2u, dialog->getChosen().size());
    EXPECT_TRUE(cell(0)->getLocked());
    EXPECT_FALSE(cell(1)->getLocked());
    EXPECT_TRUE(cell(2)->getLocked());
    EXPECT_EQ("351", text(dialog, U::kStrengthTag));
    EXPECT_EQ("LV:11", text(dialog, U::kLevelTag));
    // The fox holds 3600 + 150 and gains 2100 + 1000, which makes 6850. Level 11 begins at 6600,
    // leaving 250 of 1200.
    EXPECT_EQ("20.83%", text(dialog, U::kExpLabelTag));
    // The 1320 counts as 13 whole units: 13 x 27 is 351 at level 8 and 13 x 30 is 390 at level 11.
    // In the same way 990 gives 9 x 30 and 1180 gives 11 x 30.
    EXPECT_EQ("390", text(dialog, U::kStrengthNewTag));
    EXPECT_EQ("270", text(dialog, U::kMuscleNewTag));
    EXPECT_EQ("330", text(dialog, U::kIntelligenceNewTag));
    for (int tag : {U::kStrengthMarkTag, U::kMuscleMarkTag, U::kIntelligenceMarkTag, U::kCombatMarkTag})
        EXPECT_TRUE(shown(dialog, tag)) << tag;
    EXPECT_TRUE(enabled(U::kGobbleUpButtonTag));
}

}  // namespace petupgradelayer_test
