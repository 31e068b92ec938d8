// The pet screen: its list (order, at most 32 icons), selection, tabs and
// their refusals, the attribute page for another player's pets, carrying and
// resting, the pet events it follows; the pet details card; screenshots.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "PetTestSupport.h"
#include "cocos2d/CCMenuItem.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/PetWidgets.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/hero/PetLayer.h"

namespace petlayer_test {

using pet_test_support::PetFixture;
using Tessarine::CPetInfoLayer;
using Tessarine::CPetLayer;
using Tessarine::PetAttributeLayer;
using Tessarine::PetIconCtl;
using Tessarine::QMPetUnit;
typedef stl::shared_ptr<QMPetUnit> Pet;

// Checks the fixture itself, so that a failure here points at the helpers and not at the screen.
// The fifth argument of addPet is the carried flag: with 1 the new pet is also the hero's
// carriedPet.
TEST_F(PetFixture, FixtureAddsPetsWithRecordsAndTables) {
    const Pet pet = addPet(2, 1, 10, 0, 1, 1050, 1050, 1050);
    ASSERT_TRUE(pet);
    // Slots count from 1, while hero->pets and the icon positions count from 0. The slots given to
    // open() and Pet_Carry follow the same rule.
    EXPECT_EQ(1, hero->FindFirstPetSlot(pet));
    EXPECT_EQ(pet, hero->carriedPet.lock());
    EXPECT_EQ(3u, otherPlayerHero()->pets.size());
    EXPECT_EQ(4u, Tessarine::theAtt.petChangePercent.size());
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 5));
    // The second argument decides between asking and applying: true sends a request, here id 312,
    // while the tests below pass false to play the server's answer.
    EXPECT_TRUE(hero->Pet_ResetAtt(1, true));
    EXPECT_EQ(std::vector<unsigned short>{312}, sentIds());
}

class PetLayerTest : public PetFixture {
protected:
    // The application's pet screen opened on the lead hero's pet at slot.
    CPetLayer* open(int slot = 0) {
        // Slot 0 names no pet, and the screen then selects the first icon. Any other value is the
        // 1-based slot in the hero's own order, not a position in the sorted list.
        mainLayer->openPetDialog(slot);
        CPetLayer* screen = mainLayer->getPetLayer();
        EXPECT_NE(nullptr, screen);
        run(0.5f);
        // Frames and toasts caused by opening are dropped here, so whatever a test reads
        // afterwards comes from its own actions.
        takeFrames();
        clearToasts();
        return screen;
    }
    // The screen on another player's hero, opened as its router does.
    CPetLayer* openOther(const stl::shared_ptr<Tessarine::QMHeroUnit>& other) {
        CPetLayer* screen = mainLayer->getPetLayer();
        EXPECT_NE(nullptr, screen);
        if (!screen) return nullptr;
        // This route doesn't pass through openPetDialog, so the hero must be set before the screen
        // is pushed, and the first unit and the attribute tab are then chosen by hand.
        screen->SetMaster(other);
        mainLayer->pushFullscreenUI(screen, 0);
        screen->setSelectUnit(0);
        screen->tabPetAttributeCallback(nullptr);
        run(0.5f);
        clearToasts();
        return screen;
    }

    // Gives null when the unit at i isn't a PetIconCtl, so callers test the result before using
    // it.
    static PetIconCtl* icon(CPetLayer* screen, unsigned i) {
        return dynamic_cast<PetIconCtl*>(screen->getList()->getUnit(i));
    }
    // The pets of the icons in list order (empty for an empty icon).
    static std::vector<Pet> listed(CPetLayer* screen) {
        std::vector<Pet> pets;
        const unsigned count = screen->getList()->getUnitCounts();
        // Every position gets an entry, even without a pet, so an index into the result is also a
        // list position.
        for (unsigned i = 0; i < count; ++i) pets.push_back(icon(screen, i) ? icon(screen, i)->getBindPet() : Pet());
        return pets;
    }
    // The positions whose icon shows its choose frame.
    static std::vector<unsigned> framed(CPetLayer* screen) {
        std::vector<unsigned> out;
        const unsigned count = screen->getList()->getUnitCounts();
        for (unsigned i = 0; i < count; ++i) {
            // The choose frame is the icon's child with tag 5. It may exist while hidden, so its
            // visibility is what counts.
            cocos2d::CCNode* frame = icon(screen, i) ? icon(screen, i)->getChildByTag(5) : nullptr;
            if (frame && frame->isVisible()) out.push_back(i);
        }
        return out;
    }
    // Hands the click straight to the icon's own handler, at the icon's centre in its local
    // coordinates. ASSERT_NE needs a void function and leaves only this helper, not the calling
    // test.
    static void click(PetIconCtl* cell) {
        ASSERT_NE(nullptr, cell);
        const cocos2d::CCSize& size = cell->getContentSize();
        cell->rnOnNativeTouchEvent(cocos2d::CCPoint(size.width / 2, size.height / 2),
                                   static_cast<unsigned int>(cocos2d::kCCTouchEventClick), nullptr);
    }
    static bool pageShown(CPetLayer* screen) {
        return screen->getAttributePage() && screen->getAttributePage()->isVisible();
    }
    // A tag that isn't found, or that belongs to something other than a menu item, counts as
    // disabled.
    static bool enabled(cocos2d::CCNode* root, int tag) {
        cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
        return item && item->isEnabled();
    }
};

// ---- the list ----

TEST_F(PetLayerTest, FortyPetsShowTheFirstThirtyTwoInListOrder) {
    // Quality 1 with sums 100..3900: the eight smallest sums sort last.
    for (unsigned n = 0; n < 40; ++n) addPet(1, 0, 5, 0, 0, 100 * n, 0, 0);
    CPetLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    const std::vector<Pet> pets = listed(screen);
    ASSERT_EQ(32u, pets.size());
    for (unsigned i = 0; i < 32; ++i) {
        ASSERT_TRUE(pets[i]) << i;
        // Pets were added in rising order and must be listed in falling order: position 0 holds
        // 3900 and position 31 holds 800, so the pets with 0 to 700 are cut. Sorting therefore has
        // to come before the limit of 32.
        EXPECT_EQ(100u * (39 - i), pets[i]->strengthGrowth) << i;
    }
    EXPECT_EQ(pets[0], screen->getSelectedPet());
    EXPECT_EQ(std::vector<unsigned>{0}, framed(screen));
}

TEST_F(PetLayerTest, NoPetsGiveEmptyIconsAndTheButtonsSayNothingIsSelected) {
    CPetLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    // The list keeps its 32 icons without any pets; each is simply bound to an empty pointer.
    EXPECT_EQ(std::vector<Pet>(32), listed(screen));
    EXPECT_FALSE(screen->getSelectedPet());
    EXPECT_TRUE(framed(screen).empty());

    // Carrying and resting refuse with different texts, and both must stop before a request goes
    // out, which the empty id list confirms at the end.
    screen->carrySelected(screen->getAttributePage());
    EXPECT_EQ("请选择要出战的宠物", lastToast());
    clearToasts();
    screen->restSelected(screen->getAttributePage());
    EXPECT_EQ("未选中宠物", lastToast());
    EXPECT_TRUE(sentIds().empty());
}

TEST_F(PetLayerTest, ClickingAnEmptyIconClearsTheSelectionButKeepsFrameAndPage) {
    addPet(3, 0, 5, 0, 0, 900, 900, 900);
    const Pet second = addPet(2, 0, 5, 0, 0, 900, 900, 900);
    CPetLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    click(icon(screen, 1));
    EXPECT_EQ(second, screen->getSelectedPet());
    EXPECT_EQ(std::vector<unsigned>{1}, framed(screen));

    // Position 5 lies past the two pets. The selected position moves there and the selected pet
    // becomes empty, but the frame stays on icon 1 and the page stays open, so the frame alone
    // doesn't tell which pet is selected.
    click(icon(screen, 5));
    EXPECT_FALSE(screen->getSelectedPet());
    EXPECT_EQ(5, screen->getSelectedPosition());
    EXPECT_EQ(std::vector<unsigned>{1}, framed(screen));
    EXPECT_TRUE(pageShown(screen));
}

// Calls the comparison directly, without a screen, so each level of the order can be tried with
// values picked for it.
TEST(PetListOrder, CarriedThenQualityThenAptitudeSum) {
    struct Side {
        unsigned carried, quality, s, i, p;
    };
    struct Case {
        const char* what;
        Side a, b;
        // The expected result of comparing a with b. False covers both "b goes first" and "neither
        // goes first".
        bool aFirst;
    };
    // Close calls decide here. 500+500+500 is 1500 and beats 400+600+499, which is 1499. A carried
    // flag of 2 counts as not carried, so quality 3 beats quality 1. UINT_MAX+2 would wrap to 1 in
    // 32 bits and lose to 100, so the sum has to be made in a wider type.
    const Case cases[] = {
        {"carried beats a larger sum", {1, 2, 100, 0, 0}, {0, 2, 3000, 0, 0}, true},
        {"carried beats a higher quality", {1, 1, 0, 0, 0}, {0, 5, 0, 0, 0}, true},
        {"a flag other than 1 is not carried", {2, 1, 0, 0, 0}, {0, 3, 0, 0, 0}, false},
        {"higher quality first", {0, 4, 0, 0, 0}, {0, 3, 9000, 0, 0}, true},
        {"larger sum first", {0, 3, 500, 500, 500}, {0, 3, 400, 600, 499}, true},
        {"equal pets keep no order", {0, 3, 500, 0, 0}, {0, 3, 0, 500, 0}, false},
        // Sums past 32 bits from packets still compare as numbers.
        {"a sum past 32 bits", {0, 3, UINT_MAX, 2, 0}, {0, 3, 100, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Pet a = Pet::make();
        Pet b = Pet::make();
        a->carried = c.a.carried, a->quality = c.a.quality, a->strengthGrowth = c.a.s;
        a->intelligenceGrowth = c.a.i, a->muscleGrowth = c.a.p;
        b->carried = c.b.carried, b->quality = c.b.quality, b->strengthGrowth = c.b.s;
        b->intelligenceGrowth = c.b.i, b->muscleGrowth = c.b.p;
        EXPECT_EQ(c.aFirst, Tessarine::_SortPetsHelper(a, b)) << c.what;
        // When a goes before b, b must not also go before a, since a sort relies on that. The
        // reverse call is left open when aFirst is false, because b may then rightly win.
        EXPECT_FALSE(Tessarine::_SortPetsHelper(b, a) && c.aFirst) << c.what;
    }
    const Pet pet = Pet::make();
    EXPECT_TRUE(Tessarine::_SortPetsHelper(pet, Pet())) << "an empty pointer goes last";
    EXPECT_FALSE(Tessarine::_SortPetsHelper(Pet(), pet));
    // Two empty pointers are equal, so neither may go before the other.
    EXPECT_FALSE(Tessarine::_SortPetsHelper(Pet(), Pet()));
}

TEST_F(PetLayerTest, OpeningOnASlotSelectsThatPet) {
    addPet(5, 0, 5, 0, 0, 900, 900, 900);
    const Pet low = addPet(1, 0, 5, 0, 0, 100, 100, 100);
    // The pet of quality 1 was added second, so it has slot 2, and it sorts behind quality 5 to
    // position 1. Opening has to translate the slot into that position.
    CPetLayer* screen = open(2);
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(low, screen->getSelectedPet());
    EXPECT_EQ(1, screen->getSelectedPosition());
    EXPECT_EQ(std::vector<unsigned>{1}, framed(screen));
    EXPECT_TRUE(pageShown(screen));
}

// ---- carrying and resting ----

TEST_F(PetLayerTest, ACarriedPetMovesFirstAndStaysSelected) {
    addPet(4, 0, 5, 0, 0, 900, 900, 900);
    const Pet weak = addPet(1, 0, 5, 0, 0, 100, 100, 100);
    CPetLayer* screen = open(2);
    ASSERT_NE(nullptr, screen);
    ASSERT_EQ(weak, screen->getSelectedPet());

    // The button only sends its request, 309. The hero changes when the answer is applied below,
    // and the screen follows through the hero's pet event.
    screen->carrySelected(screen->getAttributePage());
    EXPECT_EQ(std::vector<unsigned short>{309}, sentIds());
    ASSERT_TRUE(hero->Pet_Carry(2, false));  // the server's answer
    // The carried flag outranks quality, so the pet of quality 1 passes the one of quality 4 and
    // moves from position 1 to 0. Selection and frame have to move with it.
    EXPECT_EQ(weak, listed(screen)[0]);
    EXPECT_EQ(weak, screen->getSelectedPet());
    EXPECT_EQ(std::vector<unsigned>{0}, framed(screen));

    screen->restSelected(screen->getAttributePage());
    // Only 310 is expected although 309 was sent earlier in this test: sentIds() reports just what
    // was sent since it was last read.
    EXPECT_EQ(std::vector<unsigned short>{310}, sentIds());
    ASSERT_TRUE(hero->Pet_CancelCarry(2, false));
    // Without the flag the pet falls back behind quality 4. The selection doesn't follow it this
    // time but goes to whichever pet is now first.
    EXPECT_NE(weak, listed(screen)[0]);
    EXPECT_EQ(listed(screen)[0], screen->getSelectedPet());
}

// ---- tabs ----

TEST_F(PetLayerTest, AClosedStarUpTabToastsItsRuleAndKeepsTheTab) {
    addPet(2, 0, 5, 0, 0, 900, 900, 900);
    CPetLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    const std::string rule = hero->GetFuncOpenRuleDescription(static_cast<Tessarine::OpenMainBtnClassify>(42)).c_str();
    // The expected text comes from the hero itself. It must not be empty, because lastToast() also
    // gives an empty string when there was no toast, and the two would then match.
    ASSERT_FALSE(rule.empty());
    screen->tabPetUpStarCallback(nullptr);
    EXPECT_EQ(rule, lastToast());
    // The refused tab must leave everything in place: index 0 stays chosen, and the page and the
    // side strip stay visible.
    EXPECT_EQ(0u, screen->getTabs()->getChoosedIndex());
    EXPECT_TRUE(pageShown(screen));
    EXPECT_TRUE(shown(screen, CPetLayer::kSideNodeTag));
}

TEST_F(PetLayerTest, OpenTabsMoveTheSideStripAndPages) {
    // The rule has to be set before the tab is tried; under the fixture's default rule this tab is
    // refused, as the test above shows.
    setRule(pet_test_support::kFuncUpStar, 0, 0, 10);
    addPet(2, 0, 5, 0, 0, 900, 900, 900);
    CPetLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    screen->tabPetUpStarCallback(nullptr);
    EXPECT_EQ(2u, screen->getTabs()->getChoosedIndex());
    // Only the star-up tab, index 2, hides the side strip. Going on to index 1 must bring it back,
    // so the order of these calls checks both hiding and restoring.
    EXPECT_FALSE(shown(screen, CPetLayer::kSideNodeTag));
    EXPECT_FALSE(pageShown(screen));
    screen->tabPetInternalDanCallback(nullptr);
    EXPECT_EQ(1u, screen->getTabs()->getChoosedIndex());
    EXPECT_TRUE(shown(screen, CPetLayer::kSideNodeTag));
    screen->tabPetAttributeCallback(nullptr);
    EXPECT_EQ(0u, screen->getTabs()->getChoosedIndex());
    EXPECT_TRUE(pageShown(screen));
    // An empty last toast shows that none of the three tabs was refused.
    EXPECT_EQ("", lastToast());
}

TEST_F(PetLayerTest, AnotherPlayersPetsAreViewOnly) {
    const stl::shared_ptr<Tessarine::QMHeroUnit> other = otherPlayerHero();
    // The other hero comes with three pets, the first of them carried, so the list starts with
    // pets[0].
    CPetLayer* screen = openOther(other);
    ASSERT_NE(nullptr, screen);
    EXPECT_FALSE(screen->isOwnMaster());
    EXPECT_EQ(other->pets[0], listed(screen)[0]) << "the carried pet first";
    EXPECT_EQ(other->pets[1], listed(screen)[1]);
    ASSERT_TRUE(pageShown(screen));
    for (int tag : {PetAttributeLayer::kGobbleUpButtonTag, PetAttributeLayer::kCarryButtonTag,
                    PetAttributeLayer::kRestButtonTag, PetAttributeLayer::kResetButtonTag})
        EXPECT_FALSE(enabled(screen->getAttributePage(), tag)) << tag;

    screen->tabPetUpStarCallback(nullptr);
    // For another player's hero the refusal names the owner and not the opening rule. The tab with
    // index 1 is still allowed.
    EXPECT_EQ("其他人的升星不能开放,无法查看", lastToast());
    EXPECT_EQ(0u, screen->getTabs()->getChoosedIndex());
    screen->tabPetInternalDanCallback(nullptr);
    EXPECT_EQ(1u, screen->getTabs()->getChoosedIndex());
}

// ---- pet events ----

TEST_F(PetLayerTest, PetEventsRebuildAndReselect) {
    // One row for each event: which pet it is about, whether the icons are made anew, and where
    // the selection ends up.
    struct Case {
        Tessarine::PetEvent event;
        // The event is about the first pet, not the selected third.
        bool aboutFirst;
        bool rebuilt;
        // The position selected afterwards (-1: the event's pet).
        int selected;
    };
    // The events that rebuild the list select position 0, except GobbleUp, which keeps its own
    // pet. Reset and Acupoint leave the icons alone: Reset moves the selection to its pet, while
    // Acupoint leaves it at position 2 even though the event is about another pet.
    const Case cases[] = {
        {Tessarine::PetEvent_GobbleUp, false, true, -1}, {Tessarine::PetEvent_Carry, false, true, 0},
        {Tessarine::PetEvent_CancelCarry, false, true, 0}, {Tessarine::PetEvent_StarUp, false, true, 0},
        {Tessarine::PetEvent_Reset, true, false, -1},      {Tessarine::PetEvent_Acupoint, true, false, 2},
    };
    // Qualities 4, 3 and 2 are added in falling order, so slots 1, 2 and 3 stand at positions 0, 1
    // and 2. The third pet is selected, which makes a jump to position 0 visible.
    const Pet first = addPet(4, 0, 5, 0, 0, 900, 900, 900);
    addPet(3, 0, 5, 0, 0, 900, 900, 900);
    const Pet third = addPet(2, 0, 5, 0, 0, 900, 900, 900);
    for (const Case& c : cases) {
        CPetLayer* screen = open(3);
        ASSERT_NE(nullptr, screen);
        ASSERT_EQ(third, screen->getSelectedPet());
        PetIconCtl* before = icon(screen, 0);
        const Pet about = c.aboutFirst ? first : third;
        hero->petEvent(about, c.event, 0, 0);
        // A rebuild creates new icons, so it shows as a different object at position 0.
        EXPECT_EQ(c.rebuilt, icon(screen, 0) != before) << c.event;
        if (c.selected < 0) {
            EXPECT_EQ(about, screen->getSelectedPet()) << c.event;
        } else {
            EXPECT_EQ(listed(screen)[static_cast<size_t>(c.selected)], screen->getSelectedPet()) << c.event;
            EXPECT_EQ(std::vector<unsigned>{static_cast<unsigned>(c.selected)}, framed(screen)) << c.event;
        }
        // The screen is closed after each row so that the next open(3) starts again with the third
        // pet selected.
        mainLayer->popTopmostUI(screen, false);
        run(0.5f);
    }
}

TEST_F(PetLayerTest, OnlyTheShownHerosEventsReachTheScreen) {
    addPet(2, 0, 5, 0, 0, 900, 900, 900);
    const stl::shared_ptr<Tessarine::QMHeroUnit> other = otherPlayerHero();
    CPetLayer* screen = openOther(other);
    ASSERT_NE(nullptr, screen);
    PetIconCtl* before = icon(screen, 0);
    // Carry and StarUp both rebuild the list when they reach the screen, so an unchanged icon
    // means the event was ignored, and a changed one means it arrived.
    hero->petEvent(hero->pets[0], Tessarine::PetEvent_Carry, 0, 0);
    EXPECT_EQ(before, icon(screen, 0));
    other->petEvent(other->pets[2], Tessarine::PetEvent_StarUp, 0, 0);
    EXPECT_NE(before, icon(screen, 0));
}

// ---- the card ----

class PetInfoCardTest : public PetLayerTest {
protected:
    // Fills the card directly without putting it on screen, which is enough for reading its texts
    // and its model.
    CPetInfoLayer* card(const Pet& pet) {
        CPetInfoLayer* made = mainLayer->getPetInfoLayer();
        EXPECT_NE(nullptr, made);
        if (made) made->InitDatas(pet);
        return made;
    }
};

TEST_F(PetInfoCardTest, ShowsTheSumOfAptitudesWithOneDivision) {
    // The sum must be added up before it is divided: 3 x 1050 is 3150, shown as 31. Adding the
    // three rounded values, 10 each, would give 30.
    const Pet pet = addPet(2, 0, 11, 0, 0, 1050, 1050, 1050, pet_test_support::kPetFox);
    CPetInfoLayer* shownCard = card(pet);
    ASSERT_NE(nullptr, shownCard);
    const struct {
        int tag;
        const char* text;
    } rows[] = {
        {CPetInfoLayer::kNameTag, "火狐"},          {CPetInfoLayer::kShareTag, "(角色获得加成30%)"},
        {CPetInfoLayer::kAptitudeSumTag, "31"},    {CPetInfoLayer::kStrengthAptTag, "10"},
        {CPetInfoLayer::kIntelligenceAptTag, "10"}, {CPetInfoLayer::kPhysiqueAptTag, "10"},
        {CPetInfoLayer::kQualityTag, "品质:奇宠"},  {CPetInfoLayer::kStrengthTag, "300"},
        {CPetInfoLayer::kIntelligenceTag, "300"},   {CPetInfoLayer::kMuscleTag, "300"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.text, text(shownCard, row.tag)) << row.tag;
    ASSERT_NE(nullptr, shownCard->getModel());
}

TEST_F(PetInfoCardTest, QualitiesPastTheTablesStayInRange) {
    // The share table and the quality names end at different places. Quality 5 still has a name
    // but already takes the last share, 40%; from 6 on the name is the unknown one as well.
    // 4000000000 would turn negative as a 32-bit signed int, so the limit has to be applied to the
    // unsigned value.
    const struct {
        unsigned quality;
        const char* share;
        const char* name;
    } cases[] = {
        {0, "(角色获得加成10%)", "品质:普通"},
        {5, "(角色获得加成40%)", "品质:神宠"},
        {6, "(角色获得加成40%)", "品质:未知品质"},
        {4000000000u, "(角色获得加成40%)", "品质:未知品质"},
    };
    for (const auto& c : cases) {
        const Pet pet = addPet(c.quality, 0, 5, 0, 0, 500, 500, 500);
        CPetInfoLayer* shownCard = card(pet);
        ASSERT_NE(nullptr, shownCard);
        EXPECT_EQ(c.share, text(shownCard, CPetInfoLayer::kShareTag)) << c.quality;
        EXPECT_EQ(c.name, text(shownCard, CPetInfoLayer::kQualityTag)) << c.quality;
    }
}

TEST_F(PetInfoCardTest, ReplacingThePetReplacesTheModel) {
    CPetInfoLayer* shownCard = card(addPet(1, 0, 5, 0, 0, 500, 500, 500));
    ASSERT_NE(nullptr, shownCard);
    // The model hangs under this stage node, so counting the children shows whether an old model
    // was left behind.
    cocos2d::CCNode* stage = Tessarine::NodeUtil::getDeepChildByTag(shownCard, CPetInfoLayer::kModelTag);
    ASSERT_NE(nullptr, stage);
    EXPECT_EQ(1u, stage->getChildrenCount());
    card(addPet(2, 0, 5, 0, 0, 500, 500, 500, pet_test_support::kPetFox));
    // Filling the card again must remove the first model before adding the second; otherwise there
    // would be two children here.
    EXPECT_EQ(1u, stage->getChildrenCount());
}

TEST_F(PetInfoCardTest, OpenLeadsToThePetScreenWithThePetSelected) {
    addPet(5, 0, 5, 0, 0, 900, 900, 900);
    // This pet sorts behind the one of quality 5, so finding it selected proves that the button
    // passes the card's pet on and doesn't just open the screen at the first icon.
    const Pet fresh = addPet(1, 0, 5, 0, 0, 100, 100, 100);
    mainLayer->openPetInfoDialog(fresh);
    CPetInfoLayer* shownCard = mainLayer->getPetInfoLayer();
    ASSERT_NE(nullptr, shownCard);
    run(0.5f);
    shownCard->btnOpenCallback(nullptr);
    run(0.5f);
    CPetLayer* screen = mainLayer->getPetLayer();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(fresh, screen->getSelectedPet());
    EXPECT_TRUE(pageShown(screen));
    EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(154));
}

// ---- pictures ----

class PetLayerRender : public PetInfoCardTest {
protected:
    // Switches the fixture to offscreen drawing, which reading pixels back in shoot() depends on.
    bool offscreen() const override { return true; }
    // Pictures are delivered twice because the frames run in between can ask for more. Two further
    // frames then draw the late ones before the pixels are read, and reading has to come before
    // saving.
    void shoot(const char* name) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(10, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("PetLayerRender", name));
    }
};

// The five pets cover qualities 1 to 5. The one of quality 2 is carried and so comes first,
// followed by 5, 4, 3 and 1.
TEST_F(PetLayerRender, TheScreenAndTheCard) {
    addPet(2, 1, 12, 40, 1, 800, 700, 600, pet_test_support::kPetWolf);
    addPet(4, 3, 18, 0, 0, 1500, 1400, 1300, pet_test_support::kPetFox);
    addPet(1, 0, 5, 0, 0, 500, 500, 500, pet_test_support::kPetCrane);
    addPet(3, 2, 9, 0, 0, 900, 900, 900, pet_test_support::kPetWolf);
    addPet(5, 5, 20, 0, 0, 2000, 1900, 1800, pet_test_support::kPetFox);
    CPetLayer* screen = open(1);
    ASSERT_NE(nullptr, screen);
    // An ASSERT inside shoot() returns only from shoot(), so this wrapper is what ends the test
    // when a picture fails.
    ASSERT_NO_FATAL_FAILURE(shoot("screen"));
    mainLayer->popTopmostUI(screen, false);
    run(0.5f);
    // Index 1 is the second pet added, of quality 4. The screen is closed first so that the card
    // is pictured without it.
    mainLayer->openPetInfoDialog(hero->pets[1]);
    run(0.5f);
    ASSERT_NO_FATAL_FAILURE(shoot("card"));
}

}  // namespace petlayer_test
