// The pet star-up page (the rules for the second pet, the preview, the
// star-up request and its answer) and the pet picker (its candidates, their
// order, the details of the highlighted pet, confirming), with screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PetTestSupport.h"
#include "cocos2d/CCProgressTimer.h"
#include "net/NetDispatch.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/PetWidgets.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetUpStarLayer.h"
#include "unit/PetPacketHandlers.h"

namespace petupstarlayer_test {

using pet_test_support::kPetCrane;
using pet_test_support::kPetFox;
using pet_test_support::kPetWolf;
using Tessarine::CPetLayer;
using Tessarine::PetChooseLayer;
using Tessarine::PetIconCtl;
using Tessarine::PetUpStarLayer;
using Tessarine::QMPetUnit;
typedef PetUpStarLayer U;
typedef PetChooseLayer C;
typedef stl::shared_ptr<QMPetUnit> Pet;
typedef std::vector<std::vector<unsigned char>> Frames;

// The toasts are compared as whole strings. This one answers a second pet whose star or quality
// differs from the main pet's, whatever its kind.
const char* const kMismatch = "副宠不符合条件，请重新选择";
// The text speaks of the star to be reached: a main pet at star 3 or 4 would become 4 or 5, so the
// cases below meet it with a main pet at star 3, not 4.
const char* const kOtherKind = "4-5星需要同品质同星级同名副宠，请重新选择";
const char* const kCarried = "出战状态的宠物不能成为副宠，请取消出战";
const char* const kDans = "当前宠物身上镶嵌有内丹，不能成为副宠，请摘除内丹";
const char* const kStarFull = "主宠星级已满，请选择其他宠物";

// The labels and marks that belong to the preview alone. The current values have tags of their own
// and stay shown while these are hidden.
const int kPreviewTags[] = {U::kSumMarkTag,      U::kSumNewTag,           U::kStrengthMarkTag,
                            U::kStrengthNewTag,  U::kIntelligenceMarkTag, U::kIntelligenceNewTag,
                            U::kPhysiqueMarkTag, U::kPhysiqueNewTag,      U::kNewStarMarkTag,
                            U::kNewStarTag};

// Drives the page as a player would: open() comes first, since the other helpers read the page it
// stores, then confirm() fills the cells through the picker. Tests that want only the page's own
// rules call SetFirstUnit and SetSecondUnit directly.
class PetUpStarTest : public pet_test_support::PetFixture {
protected:
    // The lead hero's pet screen turned to the star-up page; the page or null.
    PetUpStarLayer* open() {
        mainLayer->openPetDialog(0);
        frame(0.0f);
        screen = mainLayer->getPetLayer();
        if (!screen) return nullptr;
        // Turns to the page directly instead of through its tab, because the fixture's rule asks
        // for level 30 and the lead hero is level 20. The render test lowers that rule and uses
        // the tab.
        screen->switchChildLayer(CPetLayer::kUpStarPageTag);
        frame(0.0f);
        page = screen->getUpStarPage();
        // Frames and toasts caused by the opening are dropped, so that a test sees only what its
        // own steps send or show.
        takeFrames();
        clearToasts();
        return page;
    }
    // The picker opened from cell 0 (main) or 1 (second).
    PetChooseLayer* picker(unsigned cell) {
        // Goes through the click handler of the cell, which also tells the picker which cell it
        // fills (its unit classify, 0 or 1).
        page->OnUnitCtlClicked(cell == 0 ? page->getMainCell() : page->getSecondCell());
        return page->getChooseLayer();
    }
    // The pets bound to the picker's icons, in list order.
    static std::vector<Pet> listed(PetChooseLayer* chooser) {
        // Icons without a pet are skipped. The position of a pet in this vector is therefore its
        // icon's position only while the empty icons come after the bound ones, which confirm()
        // relies on.
        std::vector<Pet> pets;
        Tessarine::CommonPageScroll* list = chooser->getList();
        const unsigned int count = list ? list->getUnitCounts() : 0;
        for (unsigned int i = 0; i < count; ++i) {
            PetIconCtl* icon = dynamic_cast<PetIconCtl*>(list->getUnit(i));
            if (icon && icon->getBindPet()) pets.push_back(icon->getBindPet());
        }
        return pets;
    }
    // Opens the picker from the cell, highlights the pet and confirms; true
    // when the picker closed.
    bool confirm(unsigned cell, const Pet& pet) {
        PetChooseLayer* chooser = picker(cell);
        if (!chooser) {
            // A missing picker or an unlisted pet is recorded as a failure besides returning
            // false; otherwise a test that expects a refusal would pass without the page ever
            // having judged the pet. ASSERT macros cannot be used here because the method returns
            // a value.
            ADD_FAILURE() << "no picker";
            return false;
        }
        const std::vector<Pet> pets = listed(chooser);
        const auto at = std::find(pets.begin(), pets.end(), pet);
        if (at == pets.end()) {
            ADD_FAILURE() << "pet not listed";
            return false;
        }
        // The highlight is what the confirm button acts on, so it must be moved before the
        // callback runs.
        chooser->updateChooseFrame(static_cast<long>(at - pets.begin()));
        chooser->btnSureCallback(nullptr);
        run(0.5f);
        // Visibility is read after the half second of run(), and it is the only sign of the
        // outcome: a refused pet leaves the picker open. Closed does not prove the pet was taken,
        // as confirming a second pet without a main pet shows.
        return !chooser->isVisible();
    }
    // Both getters need open() to have succeeded and the layout to have its two cells; an empty
    // cell gives an empty pointer.
    Pet mainPet() const { return page->getMainCell()->getBindPet(); }
    Pet secondPet() const { return page->getSecondCell()->getBindPet(); }
    // One visible tag is enough for true, so a false result proves that the whole preview is
    // hidden, while a true one does not prove that it is complete.
    bool previewShown() {
        for (int tag : kPreviewTags)
            if (shown(page, tag)) return true;
        return false;
    }
    float width(int tag) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(page, tag);
        // The -1 for a missing node cannot equal a star width, which is 28 for each star: 28 for
        // one star, 140 for five.
        return node ? node->getContentSize().width : -1.0f;
    }

    // Both are plain pointers set by open() and not deleted here; they are null until then.
    CPetLayer* screen = nullptr;
    PetUpStarLayer* page = nullptr;
};

// ---- the second pet ----

TEST_F(PetUpStarTest, SecondPetMustMatchStarQualityAndFromStarThreeTheKind) {
    ASSERT_NE(nullptr, open());
    // Each row gives the main pet's star and quality, then the second pet's star, quality and
    // kind. The main pet is a wolf in every row, so the kind differs whenever the last number is
    // not kPetWolf.
    const struct {
        unsigned mainStar, mainQuality, star, quality, kind;
        const char* refusal;  // null: accepted
    } cases[] = {
        {2, 1, 2, 1, kPetFox, nullptr},     // another kind below star 3
        {3, 1, 3, 1, kPetFox, kOtherKind},  // from star 3 the kind counts
        {3, 1, 3, 1, kPetWolf, nullptr},
        {4, 2, 4, 2, kPetWolf, nullptr},
        {1, 1, 2, 1, kPetWolf, kMismatch},  // another star
        {1, 1, 1, 2, kPetWolf, kMismatch},  // another quality
        {0, 0, 0, 0, kPetCrane, nullptr},
        {4, 1, 4, 2, kPetFox, kMismatch},  // the quality is told before the kind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mainStar) + "/" + std::to_string(c.star) + "/" +
                     std::to_string(c.kind));
        // The cells still hold the pets of the previous round, so the page is emptied before the
        // hero's pets are replaced.
        page->CleanAllDatas();
        hero->pets.clear();
        const Pet main = addPet(c.mainQuality, c.mainStar, 10, 0, 0, 1000, 1000, 1000, kPetWolf);
        const Pet second = addPet(c.quality, c.star, 10, 0, 0, 1000, 1000, 1000, c.kind);
        ASSERT_TRUE(page->SetFirstUnit(main));
        clearToasts();
        const bool closed = confirm(1, second);
        // An accepted pet closes the picker and a refused one leaves it open, so the closed state
        // must agree with the absence of a refusal text.
        EXPECT_EQ(c.refusal == nullptr, closed);
        if (c.refusal) {
            EXPECT_EQ(c.refusal, lastToast());
            EXPECT_FALSE(secondPet());
            EXPECT_FALSE(previewShown());
        } else {
            EXPECT_EQ("", lastToast());
            EXPECT_EQ(second, secondPet());
            EXPECT_TRUE(shown(page, U::kSecondNameTag));
            EXPECT_TRUE(shown(page, U::kNewStarTag));
        }
        // The choice of a second pet must leave the main cell alone, whether it was accepted or
        // refused.
        EXPECT_EQ(main, mainPet());
        // After a refusal the picker is still open; the back key hides it so that the next round
        // starts from a closed one.
        page->getChooseLayer()->keyBackClicked();
        run(0.5f);
    }
}

TEST_F(PetUpStarTest, CarriedPetMayBeTheMainPetButNotTheSecond) {
    const Pet carried = addPet(1, 1, 10, 0, 1, 1000, 1000, 1000);
    const Pet other = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(confirm(0, carried));
    EXPECT_EQ(carried, mainPet());

    // The carried pet has to leave the main cell first: the picker leaves out pets that sit in a
    // cell, so it could not be offered as the second pet otherwise.
    EXPECT_TRUE(confirm(0, other));
    EXPECT_EQ(other, mainPet());
    EXPECT_FALSE(confirm(1, carried));
    EXPECT_EQ(kCarried, lastToast());
    EXPECT_FALSE(secondPet());
    EXPECT_TRUE(page->getChooseLayer()->isVisible());
}

TEST_F(PetUpStarTest, SecondPetMayHoldOneDanButNotTwo) {
    ASSERT_NE(nullptr, open());
    for (unsigned dans = 0; dans <= 3; ++dans) {
        SCOPED_TRACE(dans);
        page->CleanAllDatas();
        hero->pets.clear();
        const Pet main = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
        const Pet second = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
        // A slot value of 0 is an empty slot. With dans = 2 the slots read 500, 501 and then
        // zeros; the loop writes every slot, so nothing depends on the defaults.
        for (unsigned i = 0; i < QMPetUnit::kDanSlotCount; ++i) second->danSlots[i] = i < dans ? 500 + i : 0;
        ASSERT_TRUE(page->SetFirstUnit(main));
        clearToasts();
        const bool accepted = dans < 2;
        // Called without the picker, so this checks the rule in the page itself: 0 and 1 dans
        // pass, 2 and 3 are refused with the toast.
        EXPECT_EQ(accepted, page->SetSecondUnit(second));
        EXPECT_EQ(accepted ? second : Pet(), secondPet());
        EXPECT_EQ(accepted ? "" : kDans, lastToast());
    }
}

TEST_F(PetUpStarTest, SecondPetBeforeAMainPetAsksForTheMainPetAndCloses) {
    const Pet pet = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open());
    // Unlike the other refusals this one closes the picker, so confirm() returns true although
    // neither cell receives a pet. The player can then go on to choose the main pet.
    EXPECT_TRUE(confirm(1, pet));
    EXPECT_EQ("请先选择主宠", lastToast());
    EXPECT_FALSE(mainPet());
    EXPECT_FALSE(secondPet());
    // An empty pointer is refused as well, instead of being taken as a request to empty the cell.
    EXPECT_FALSE(page->SetSecondUnit(Pet()));
}

TEST_F(PetUpStarTest, MainPetAtStarFiveIsRefusedAtStarFourPreviewsFive) {
    const Pet full = addPet(2, 5, 10, 0, 0, 1000, 1000, 1000);
    const Pet four = addPet(2, 4, 10, 0, 0, 1000, 1000, 1000);
    // At star 4 the second pet must share quality, star and kind, so the twin repeats all three;
    // anything else would be refused before a preview could appear.
    const Pet twin = addPet(2, 4, 10, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open());
    EXPECT_FALSE(confirm(0, full));
    EXPECT_EQ(kStarFull, lastToast());
    EXPECT_FALSE(mainPet());
    EXPECT_TRUE(page->getChooseLayer()->isVisible());

    EXPECT_TRUE(confirm(0, four));
    EXPECT_TRUE(shown(page, U::kStarTag));
    EXPECT_FLOAT_EQ(4 * 28.0f, width(U::kStarTag));
    EXPECT_TRUE(confirm(1, twin));
    EXPECT_TRUE(shown(page, U::kNewStarMarkTag));
    EXPECT_TRUE(shown(page, U::kNewStarTag));
    EXPECT_FLOAT_EQ(5 * 28.0f, width(U::kNewStarTag));
}

TEST_F(PetUpStarTest, RefusalsKeepTheCellsAndThePreview) {
    const Pet main = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    // The preview rests on this pet's strength of 1500, the better of the two. Every refused pet
    // below has 1000, so a preview worked out again from one of them would show another text.
    const Pet second = addPet(1, 1, 10, 0, 0, 1500, 1000, 1000);
    const Pet otherStar = addPet(1, 2, 10, 0, 0, 1000, 1000, 1000);
    const Pet carried = addPet(1, 1, 10, 0, 1, 1000, 1000, 1000);
    const Pet withDans = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    withDans->danSlots[0] = 500;
    // The two dans sit in slots 0 and 2 with an empty slot between, so the rule has to count the
    // dans and not look at neighbouring slots.
    withDans->danSlots[2] = 501;
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(confirm(0, main));
    ASSERT_TRUE(confirm(1, second));
    const std::string preview = text(page, U::kStrengthNewTag);
    // Each pet breaks a different rule: another star, being carried, two dans. Any of them must
    // leave both cells and the old preview text as they were.
    for (const Pet& refused : {otherStar, carried, withDans}) {
        clearToasts();
        EXPECT_FALSE(confirm(1, refused));
        EXPECT_NE("", lastToast());
        EXPECT_EQ(main, mainPet());
        EXPECT_EQ(second, secondPet());
        EXPECT_TRUE(shown(page, U::kStrengthNewTag));
        EXPECT_EQ(preview, text(page, U::kStrengthNewTag));
        page->getChooseLayer()->keyBackClicked();
        run(0.5f);
    }
    // The main pet itself is never its own second pet.
    EXPECT_FALSE(page->SetSecondUnit(main));
    EXPECT_EQ(second, secondPet());
}

// ---- values and preview ----

TEST_F(PetUpStarTest, CurrentValuesWithRangesAndThePreviewOfTheNextStar) {
    // Quality 0: star 1 pair 110..115 %, star 2 pair 120..125 %. The plain
    // egg: strength 500..1000, intelligence 400..900, physique 300..800.
    const Pet main = addPet(0, 1, 10, 0, 0, 550, 700, 200);
    // The fox is better in strength (580 to 550) and physique (390 to 200) but worse in
    // intelligence (300 to 700), so the preview has to choose for each value separately.
    const Pet second = addPet(0, 1, 10, 0, 0, 580, 300, 390, kPetFox);
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(confirm(0, main));
    EXPECT_EQ("雪狼", text(page, U::kMainNameTag));
    EXPECT_EQ("LV:10", text(page, U::kMainLevelTag));
    EXPECT_FALSE(previewShown());
    ASSERT_TRUE(confirm(1, second));
    EXPECT_EQ("火狐", text(page, U::kSecondNameTag));
    // Values are hundredths cut to whole numbers, and the sums add the cut parts. The minimums
    // 550, 440 and 330 show as 5, 4 and 3, so the sum's lower end is 12, although 1320 in total
    // would give 13. The new strength is max(600, 550, 580) = 600, shown as 6.
    const struct {
        int tag;
        const char* value;
    } rows[] = {
        // Now: each value with the minimums x 110 % and maximums x 115 %.
        {U::kSumTag, "14(12-30)"},
        {U::kStrengthTag, "5(5-11)"},
        {U::kIntelligenceTag, "7(4-10)"},
        {U::kPhysiqueTag, "2(3-9)"},
        // Next: at least the new minimum (600, 480, 360), at least the better
        // of the two pets (580, 700, 390).
        {U::kSumNewTag, "16(13-33)"},
        {U::kStrengthNewTag, "6(6-12)"},
        {U::kIntelligenceNewTag, "7(4-11)"},
        {U::kPhysiqueNewTag, "3(3-10)"},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(shown(page, row.tag)) << row.tag;
        EXPECT_EQ(row.value, text(page, row.tag)) << row.tag;
    }
    const int marks[] = {U::kSumMarkTag, U::kStrengthMarkTag, U::kIntelligenceMarkTag, U::kPhysiqueMarkTag};
    for (int tag : marks) EXPECT_TRUE(shown(page, tag)) << tag;
    // The star label is one star wide for the current star 1, and the preview's label two stars
    // wide for star 2.
    EXPECT_FLOAT_EQ(28.0f, width(U::kStarTag));
    EXPECT_FLOAT_EQ(2 * 28.0f, width(U::kNewStarTag));

    // A new main pet empties the second cell and the preview.
    ASSERT_TRUE(page->SetFirstUnit(second));
    // The pet taken from the second cell is now the main pet. The second cell must be empty, or
    // the same pet would stand in both cells.
    EXPECT_EQ(second, mainPet());
    EXPECT_FALSE(secondPet());
    EXPECT_FALSE(shown(page, U::kSecondNameTag));
    EXPECT_FALSE(previewShown());
}

TEST_F(PetUpStarTest, WithoutAPairNoRangeAndNoPreview) {
    ASSERT_NE(nullptr, open());
    // A star past the table's pairs (from a packet): values without ranges and no mark.
    const Pet beyond = addPet(0, 7, 10, 0, 0, 550, 700, 200);
    // SetAttDatas binds the pet to the main cell as well as filling the labels, and it takes star
    // 7, although the picker's confirm turns away a main pet at star 5.
    page->SetAttDatas(beyond);
    EXPECT_EQ(beyond, mainPet());
    EXPECT_EQ("14", text(page, U::kSumTag));
    EXPECT_EQ("5", text(page, U::kStrengthTag));
    EXPECT_FALSE(shown(page, U::kStarTag));

    // An empty table: no ranges now, no preview after a fitting second pet.
    Tessarine::theAtt.petUpStarTables.clear();
    const Pet main = addPet(0, 1, 10, 0, 0, 550, 700, 200);
    const Pet second = addPet(0, 1, 10, 0, 0, 580, 300, 390);
    ASSERT_TRUE(page->SetFirstUnit(main));
    EXPECT_EQ("14", text(page, U::kSumTag));
    EXPECT_EQ("2", text(page, U::kPhysiqueTag));
    EXPECT_TRUE(shown(page, U::kStarTag));
    // The pet is still accepted without a table: the rules for the second pet do not need the
    // ranges, only the preview does. The fixture puts the cleared table back in TearDown.
    ASSERT_TRUE(page->SetSecondUnit(second));
    EXPECT_EQ(second, secondPet());
    EXPECT_FALSE(previewShown());
}

TEST_F(PetUpStarTest, ShowingThePageAgainEmptiesIt) {
    const Pet main = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    const Pet second = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(confirm(0, main));
    ASSERT_TRUE(confirm(1, second));
    // The emptying belongs to setVisible, not to the first opening. Code that wants pets in the
    // cells must set them after the page is shown.
    page->setVisible(false);
    page->setVisible(true);
    EXPECT_FALSE(mainPet());
    EXPECT_FALSE(secondPet());
    const int hidden[] = {U::kMainNameTag, U::kMainLevelTag, U::kSecondNameTag, U::kSecondLevelTag,
                          U::kSumTag,      U::kStrengthTag,  U::kStarTag,       U::kSumNewTag};
    for (int tag : hidden) EXPECT_FALSE(shown(page, tag)) << tag;
}

// ---- the star-up ----

TEST_F(PetUpStarTest, StarUpButtonSendsBothSlotsOrAsksForPets) {
    // The second pet is added first, so it holds slot 1 and the main pet slot 2. With the roles
    // against the order of adding, a request with its slots swapped cannot pass.
    const Pet second = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    const Pet main = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open());
    // The button reaches its handler by this name, so the page must know it; the calls below run
    // the callback directly.
    ASSERT_NE(nullptr, page->getMenuSelectorFunc("btnPetUpStar"));

    page->btnPetUpStarCallback(nullptr);
    EXPECT_EQ("未选择宠物", lastToast());
    ASSERT_TRUE(confirm(0, main));
    clearToasts();
    page->btnPetUpStarCallback(nullptr);
    // One filled cell is not enough: the page gives the same answer with only the main pet chosen,
    // and nothing is sent.
    EXPECT_EQ("未选择宠物", lastToast());
    EXPECT_TRUE(sentIds().empty());

    ASSERT_TRUE(confirm(1, second));
    // The main pet's slot first.
    const Frames expected = framesOf([&] { hero->Pet_UpStar(2, 1, true); });
    ASSERT_EQ(1u, expected.size());
    // Makes sure that the order of the slots changes the bytes; if it did not, the comparison
    // below would prove nothing about which slot goes first.
    ASSERT_NE(expected, framesOf([&] { hero->Pet_UpStar(1, 2, true); }));
    const Frames sent = framesOf([&] { page->btnPetUpStarCallback(nullptr); });
    EXPECT_EQ(expected, sent);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(319, Tessarine::NetFrameId(sent.front().data()));

    // A second pet the hero no longer holds goes as slot 0: the hero's test refuses it.
    hero->Del_Pet(second);
    clearToasts();
    EXPECT_TRUE(framesOf([&] { page->btnPetUpStarCallback(nullptr); }).empty());
    // This text differs by one character from the page's toast above, which shows that the refusal
    // came from the hero's test and not from the page.
    EXPECT_EQ("未选中宠物", lastToast());
}

TEST_F(PetUpStarTest, AnswerRaisesTheStarAndEmptiesTheSecondCell) {
    const Pet main = addPet(0, 1, 10, 0, 0, 550, 700, 200);
    const Pet second = addPet(0, 1, 10, 0, 0, 580, 300, 390, kPetFox);
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(confirm(0, main));
    ASSERT_TRUE(confirm(1, second));
    // The preview lifts to the new star's minimums...
    EXPECT_EQ("6(6-12)", text(page, U::kStrengthNewTag));
    EXPECT_EQ("7(4-11)", text(page, U::kIntelligenceNewTag));

    // The answer goes through the real dispatch, so the handler changes the hero and the open page
    // must follow without a further call from the test.
    receive(test_support::IntIntPacketFrame(319, 1, 2));

    EXPECT_EQ(2u, main->stars);
    // The second pet is used up: the hero keeps one pet, and the cell that held the other must let
    // go of it too.
    ASSERT_EQ(1u, hero->pets.size());
    EXPECT_EQ(main, mainPet());
    EXPECT_FALSE(secondPet());
    EXPECT_FALSE(shown(page, U::kSecondNameTag));
    EXPECT_FALSE(previewShown());
    EXPECT_FLOAT_EQ(2 * 28.0f, width(U::kStarTag));
    // ...while the answer applied the new star's percent to the egg's
    // maximums (1200, 1080, 960): the two part here.
    EXPECT_EQ("12(6-12)", text(page, U::kStrengthTag));
    EXPECT_EQ("10(4-11)", text(page, U::kIntelligenceTag));
    EXPECT_EQ("9(3-10)", text(page, U::kPhysiqueTag));
    // The sum again adds the cut values: 12 + 10 + 9 = 31, although 1200 + 1080 + 960 = 3240 would
    // give 32.
    EXPECT_EQ("31(13-33)", text(page, U::kSumTag));
}

// ---- the picker ----

TEST_F(PetUpStarTest, PickerListsUpTo32OtherPetsBestFirst) {
    // 36 pets, qualities 0..3 in turn and growing aptitudes; the carried one
    // is of the lowest quality.
    std::vector<Pet> pets;
    // Pet i has quality i % 4 and strength 1000 + 10 * i, the other two aptitudes being equal.
    // Within a quality the later pet is therefore the better one, and no two pets tie.
    for (unsigned i = 0; i < 36; ++i)
        pets.push_back(addPet(i % 4, 1, 10, 0, i == 4 ? 1u : 0u, 1000 + 10 * i, 1000, 1000));
    ASSERT_NE(nullptr, open());
    const Pet main = pets[35];    // quality 3, the best of all
    const Pet second = pets[31];  // quality 3, the next best
    ASSERT_TRUE(confirm(0, main));
    ASSERT_TRUE(confirm(1, second));

    PetChooseLayer* chooser = picker(0);
    ASSERT_NE(nullptr, chooser);
    ASSERT_NE(nullptr, chooser->getList());
    EXPECT_EQ(static_cast<unsigned>(C::kIconCount), chooser->getList()->getUnitCounts());
    const std::vector<Pet> shownPets = listed(chooser);
    // Of 36 pets two are in the cells, which leaves 34 for 32 icons. The two weakest drop out:
    // pets 0 and 4, of quality 0 with strengths 1000 and 1040.
    ASSERT_EQ(32u, shownPets.size());
    EXPECT_EQ(shownPets.end(), std::find(shownPets.begin(), shownPets.end(), main));
    EXPECT_EQ(shownPets.end(), std::find(shownPets.begin(), shownPets.end(), second));
    for (size_t i = 1; i < shownPets.size(); ++i) {
        const Pet& a = shownPets[i - 1];
        const Pet& b = shownPets[i];
        EXPECT_TRUE(a->quality > b->quality ||
                    (a->quality == b->quality && a->strengthGrowth > b->strengthGrowth))
            << i;
    }
    // Quality 3 falls to i = 3, 7, up to 35. With 35 and 31 in the cells, the best one left is 27,
    // with strength 1270.
    EXPECT_EQ(pets[27], shownPets.front());
    // The carried pet is not put first: of quality 0 it is left out with the weakest.
    EXPECT_EQ(shownPets.end(), std::find(shownPets.begin(), shownPets.end(), pets[4]));
    // The first is highlighted.
    EXPECT_EQ(pets[27], chooser->getHighlightedPet());
    EXPECT_EQ(0, chooser->getHighlightedPosition());
}

TEST_F(PetUpStarTest, PickerOrderComparesQualityThenAptitudeSum) {
    // The sums are 8,000,000,000 here and 12,000,000,000 for the next pet. Cut to 32 bits they
    // would be 3,705,032,704 and 3,410,065,408, which would turn the order round.
    const Pet low = makePet(hero, 1, 0, 1, 0, 0, 4000000000u, 4000000000u, 0);
    const Pet high = makePet(hero, 1, 0, 1, 0, 0, 4000000000u, 4000000000u, 4000000000u);
    const Pet better = makePet(hero, 2, 0, 1, 0, 0, 100, 100, 100);
    // Carried and with far higher aptitudes than the pet of quality 2, yet of quality 0: neither
    // may lift it above a pet of better quality.
    const Pet carried = makePet(hero, 0, 0, 1, 0, 1, 9000, 9000, 9000);
    std::vector<Pet> pets = {Pet(), low, carried, high, better};
    std::sort(pets.begin(), pets.end(), Tessarine::_SortPets);
    // Sums past 32 bits still order; empty entries go last.
    EXPECT_EQ((std::vector<Pet>{better, high, low, carried, Pet()}), pets);
    // std::sort needs a strict order, so a pet must not come before itself; a comparison that
    // returned true for equals would make the sort undefined.
    EXPECT_FALSE(Tessarine::_SortPets(low, low));
}

TEST_F(PetUpStarTest, PickerShowsTheHighlightedPet) {
    // Quality 3 takes the last of the fixture's percents, 40. For the combat value, (12 + 19) * 13
    // = 403 gives 161 as strength, * 9 = 279 gives 111 as physique and * 11 = 341 gives 136 as
    // intelligence, each cut down.
    const Pet fox = addPet(3, 2, 12, 650, 0, 1320, 1180, 990, kPetFox);
    // A quality past the names (from a packet) sorts first and reads unknown.
    const Pet odd = addPet(9, 0, 5, 0, 0, 100, 100, 100, kPetCrane);
    ASSERT_NE(nullptr, open());
    PetChooseLayer* chooser = picker(0);
    ASSERT_NE(nullptr, chooser);
    EXPECT_TRUE(chooser->isVisible());
    ASSERT_EQ(odd, chooser->getHighlightedPet());
    EXPECT_EQ("品质:未知品质", text(chooser, C::kQualityTag));
    EXPECT_EQ("仙鹤", text(chooser, C::kNameTag));
    PetIconCtl* icon =
        dynamic_cast<PetIconCtl*>(Tessarine::NodeUtil::getDeepChildByTag(chooser, C::kIconTag));
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(odd, icon->getBindPet());

    // A click on the next icon.
    PetIconCtl* next = dynamic_cast<PetIconCtl*>(chooser->getList()->getUnit(1));
    ASSERT_NE(nullptr, next);
    next->clickEvent(1, 1);
    ASSERT_EQ(fox, chooser->getHighlightedPet());
    EXPECT_EQ(1, chooser->getHighlightedPosition());
    // The detail icon found before the click is read again: the picker rebinds the same icon
    // instead of making a new one.
    EXPECT_EQ(fox, icon->getBindPet());
    EXPECT_EQ("火狐", text(chooser, C::kNameTag));
    EXPECT_EQ("品质:珍宠", text(chooser, C::kQualityTag));
    EXPECT_EQ("LV:12", text(chooser, C::kLevelTag));
    // Level 12 needs 1300.
    EXPECT_EQ("50.00%", text(chooser, C::kExpLabelTag));
    cocos2d::CCProgressTimer* bar = dynamic_cast<cocos2d::CCProgressTimer*>(
        Tessarine::NodeUtil::getDeepChildByTag(chooser, C::kExpBarTag));
    ASSERT_NE(nullptr, bar);
    EXPECT_NEAR(50.0f, bar->getPercentage(), 0.01f);
    // 13 + 11 + 9 from 1320, 1180 and 990 cut to whole numbers; the uncut total of 3490 would read
    // 34.
    EXPECT_EQ("33", text(chooser, C::kAptitudeSumTag));
    EXPECT_EQ("13", text(chooser, C::kStrengthAptTag));
    EXPECT_EQ("11", text(chooser, C::kIntelligenceAptTag));
    EXPECT_EQ("9", text(chooser, C::kPhysiqueAptTag));
    // 40 % of (12 + 19) x 13, x 9, x 11 as strength, physique, intelligence.
    EXPECT_EQ(std::to_string(hero->CombatValue_PetValue(fox, 161, 111, 136)), text(chooser, C::kCombatTag));

    // An empty icon highlights nothing and keeps the picker open on confirm.
    chooser->updateChooseFrame(5);
    // Only two pets are listed, at positions 0 and 1, so position 5 is an icon without a pet.
    EXPECT_FALSE(chooser->getHighlightedPet());
    chooser->btnSureCallback(nullptr);
    run(0.5f);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_FALSE(mainPet());
}

TEST_F(PetUpStarTest, PickerShowingAgainStartsOverAndBackHidesIt) {
    const Pet a = addPet(2, 1, 10, 0, 0, 1000, 1000, 1000);
    const Pet b = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open());
    PetChooseLayer* chooser = picker(1);
    ASSERT_NE(nullptr, chooser);
    EXPECT_EQ(1u, chooser->getUnitClassify());
    chooser->updateChooseFrame(1);
    EXPECT_EQ(b, chooser->getHighlightedPet());
    chooser->keyBackClicked();
    run(0.5f);
    EXPECT_FALSE(chooser->isVisible());

    // The same picker object serves both cells. Each opening must therefore set the cell anew and
    // return the highlight to the first pet, or the choice made for the other cell would carry
    // over.
    EXPECT_EQ(chooser, picker(0));
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(0u, chooser->getUnitClassify());
    EXPECT_EQ(a, chooser->getHighlightedPet());

    // Every pet in a cell: nothing listed, nothing shown.
    ASSERT_TRUE(page->SetFirstUnit(a));
    // Bound straight to the cell because SetSecondUnit would refuse this pet: its quality is 1 and
    // the main pet's is 2.
    page->getSecondCell()->setBindUnit(b);
    picker(0);
    EXPECT_TRUE(listed(chooser).empty());
    EXPECT_FALSE(chooser->getHighlightedPet());
    // The name label must be cleared too, or it would still show the pet highlighted in the
    // opening before.
    EXPECT_EQ("", text(chooser, C::kNameTag));
}

// ---- damaged layouts ----

TEST_F(PetUpStarTest, PageWithoutLabelsStillOpensAndLogsTheFirstMissing) {
    // Without the main name and the second level: 31002 is checked first.
    const std::string path = editedLayout(
        std::string(TESSARINE_BUNDLE_DIR) + "/" + CPetLayer::kUpStarLayoutPath,
        {{"t=\"30001\"", "t=\"30091\""}, {"t=\"31002\"", "t=\"31092\""}}, "upstar_no_labels.xml");
    // Missing labels do not stop the page from being made; it only logs them, and the calls below
    // must cope with the absent nodes.
    PetUpStarLayer* made = build<PetUpStarLayer>(path.c_str());
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "PetUpStarLayer::initAfterCreate faild : cannot find node by tag[31002]"));
    // The check stops at the first missing tag, so the second gap stays out of the log. Whoever
    // mends a layout by the log may have to repeat it once for each gap.
    EXPECT_FALSE(main_layer_test_support::mainLogged("cannot find node by tag[30001]"));
    const Pet pet = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    EXPECT_TRUE(made->SetFirstUnit(pet));
    EXPECT_EQ(pet, made->getMainCell()->getBindPet());
    EXPECT_TRUE(shown(made, U::kStrengthTag));
}

TEST_F(PetUpStarTest, PageWithoutACellAnswersNoPetSelected) {
    const std::string path =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + CPetLayer::kUpStarLayoutPath,
                     {{"t=\"31003\"", "t=\"31093\""}}, "upstar_no_cell.xml");
    PetUpStarLayer* made = build<PetUpStarLayer>(path.c_str());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(nullptr, made->getSecondCell());
    const Pet main = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    const Pet second = addPet(1, 1, 10, 0, 0, 1000, 1000, 1000);
    ASSERT_TRUE(made->SetFirstUnit(main));
    // The result is left unchecked on purpose of the case: with no second cell to bind, the call
    // only has to return without failing.
    made->SetSecondUnit(second);
    takeFrames();
    clearToasts();
    made->btnPetUpStarCallback(nullptr);
    // A missing cell counts as an empty one, so the button answers with the toast and sends
    // nothing.
    EXPECT_EQ("未选择宠物", lastToast());
    EXPECT_TRUE(sentIds().empty());
}

TEST_F(PetUpStarTest, PickerWithoutItsListFails) {
    const std::string path = editedLayout(
        std::string(TESSARINE_BUNDLE_DIR) + "/" + U::kChooseLayoutPath,
        {{"ctype=\"page_scroll\" t=\"31001\"", "ctype=\"node\" t=\"31001\""}}, "choose_no_list.xml");
    // The node keeps its tag but is no longer a page scroll. Unlike a missing label on the page,
    // this makes the creation fail, since the picker cannot offer pets without its list.
    EXPECT_EQ(nullptr, build<PetChooseLayer>(path.c_str()));
    // The unedited layout still builds, which ties the failure above to the edit.
    ASSERT_NE(nullptr, build<PetChooseLayer>(U::kChooseLayoutPath));
}

// ---- screenshots ----

class PetUpStarRender : public PetUpStarTest {
protected:
    bool offscreen() const override { return true; }
    void snap(const char* step) { snapView("PetUpStarRender", step); }
};

TEST_F(PetUpStarRender, PageWithPreviewAndPicker) {
    // At star 3 the kind counts as well, so both pets are foxes of the same star and quality;
    // otherwise no preview would be in the picture.
    const Pet main = addPet(2, 3, 18, 0, 0, 1320, 1180, 990, kPetFox);
    const Pet second = addPet(2, 3, 12, 0, 0, 1450, 900, 1010, kPetFox);
    for (unsigned i = 0; i < 6; ++i)
        addPet(i % 4, i % 3, 5 + i, 40 * i, i == 2 ? 1u : 0u, 900 + 50 * i, 800, 700, i % 3);
    // Head pictures for the cells.
    const_cast<Tessarine::PetAttribute*>(petRecord(kPetFox))->HeadIcon = "ui/image/pet/head_fox.png";
    // The records are const to the rest of the code, but they belong to the table this fixture
    // swapped in, so the change ends with the test. The pictures are set before the cells bind any
    // pet.
    const_cast<Tessarine::PetAttribute*>(petRecord(kPetWolf))->HeadIcon = "ui/image/pet/head_turtle.png";
    // Through the tab, as the player comes.
    setRule(pet_test_support::kFuncUpStar, 0, 0, 1);
    ASSERT_NE(nullptr, open());
    // The rule now asks for level 1, so the tab lets the level-20 hero through.
    screen->tabPetUpStarCallback(nullptr);
    ASSERT_TRUE(confirm(0, main));
    ASSERT_TRUE(confirm(1, second));
    run(0.5f);
    // A fatal failure inside a helper ends only that helper; the wrapper makes it end the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(snap("page"));
    PetChooseLayer* chooser = picker(1);
    ASSERT_NE(nullptr, chooser);
    // Moves the highlight off the first pet, so the picture shows a frame that was placed by a
    // choice and not by the opening.
    chooser->updateChooseFrame(1);
    run(0.5f);
    ASSERT_NO_FATAL_FAILURE(snap("picker"));
}

}  // namespace petupstarlayer_test
