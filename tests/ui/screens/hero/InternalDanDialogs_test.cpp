// The internal-dan dialogs: the inlay list of backpack dans and the inlay
// request, the gather dialog's cost, preview and request, the acupoint
// dialog's cost and request, the list of dans a pet can produce; empty
// tables; and screenshots.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PetTestSupport.h"
#include "base/RandomSource.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "tables/ItemSetAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/PetWidgets.h"
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetRules.h"

namespace internaldandialogs_test {

using Tessarine::CPetLayer;
using Tessarine::GatherInternalDanLayer;
using Tessarine::InternalDanInlayLayer;
using Tessarine::InternalDanListLayer;
using Tessarine::OpenPetAcupointLayer;
using Tessarine::PetInternalDanLayer;
using Tessarine::PetInternalDanUnitCtl;
// One inner vector holds the bytes of one packet, so comparing two Frames checks the number, order
// and content of the packets at once.
typedef std::vector<std::vector<unsigned char>> Frames;
typedef stl::shared_ptr<Tessarine::QMPetUnit> Pet;

const char* const kInlayPath = "ui/config/pet/ui_config_inlay_internal_dan.xml";
const char* const kGatherPath = "ui/config/pet/ui_config_pet_gather_dan.xml";
const char* const kAcupointPath = "ui/config/pet/ui_config_pet_open_acupoint.xml";
const char* const kListPath = "ui/config/pet/ui_config_pet_internal_dan_list.xml";

// The dans of the devouring items, a set producing them, and an item the
// item table lacks.
enum : unsigned int { kSetId = 80, kMissingItem = 99 };

// Prepares the devouring items, a cost table for four acupoints and an item set for the wolf. The
// dialogs work on the pet chosen in the pet screen, so most tests add a pet, call openScreen, fill
// the backpack and then show a dialog, which reads its data when it becomes visible. Requests are
// checked as sent bytes and refusals as toasts.
class InternalDanDialogsTest : public pet_test_support::PetFixture {
protected:
    // Signed copies, because cells and pet slots give item ids as int and use negative values for
    // special places.
    static constexpr int kLow = static_cast<int>(kDanLow);
    static constexpr int kHigh = static_cast<int>(kDanHigh);

    void SetUp() override {
        PetFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be checked here before its objects are used.
        if (HasFatalFailure()) return;
        useDevourItems();
        savedAcupoints = Tessarine::theAtt.petOpenAcupointRequests;
        // Acupoint i asks for level 0, 10, 25, 30 and i reset materials.
        Tessarine::theAtt.petOpenAcupointRequests.clear();
        const int levels[] = {0, 10, 25, 30};
        for (int i = 0; i < 4; ++i) {
            Tessarine::PetOpenAcupointRequest row;
            row.value1 = levels[i];
            // Row 0 keeps no material and a count of 0: it asks for a level only, which the test
            // without a material row relies on.
            if (i > 0)
                row.itemGuid =
                    _String2Guid(pet_test_support::ItemGuid(pet_test_support::kResetMaterial).c_str());
            row.count = i;
            Tessarine::theAtt.petOpenAcupointRequests.push_back(row);
        }
        // The unknown item sits in the middle on purpose. Random picks and list cells go by index,
        // so 0 is the low dan, 1 the gap and 2 the high dan.
        useItemSet({kDanLow, kMissingItem, kDanHigh});
    }
    void TearDown() override {
        // Reset here and not left to the destructor, which would run only after the base TearDown.
        sets.reset();
        Tessarine::theAtt.petOpenAcupointRequests = savedAcupoints;
        PetFixture::TearDown();
    }

    // The wolf's record produces the set of these items, in order.
    void useItemSet(const std::vector<unsigned>& items) {
        std::string table = "<Table><item ID=\"" + std::to_string(kSetId) + "\" Guid=\"" +
                            pet_test_support::GuidText(0x1D, kSetId) + "\">";
        // The drop rates rise with the place: three items get 10, 20 and 30. With no items the set
        // still exists but is empty.
        for (size_t i = 0; i < items.size(); ++i)
            table += "<item GuidItem=\"" + pet_test_support::ItemGuid(items[i]) +
                     "\" ItemCount=\"1\" DropRate=\"" + std::to_string(10 * (i + 1)) + "\"/>";
        table += "</item></Table>";
        // reset(new ...) builds the new object before it deletes the old one. Emptying the pointer
        // first keeps two swaps of the same table from overlapping.
        sets.reset();
        sets.reset(new table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>(
            Tessarine::theAtt.m_ItemSetAttribute, table));
        // The guid must equal the one written into the table above, so both come from GuidText
        // with the same arguments. The wolf's record has to be in the pet table already.
        Tessarine::theAtt.m_PetAttribute
            .FindAttribute(pet_test_support::PetRecordId(pet_test_support::kPetWolf))
            ->ProduceItemList = _String2Guid(pet_test_support::GuidText(0x1D, kSetId).c_str());
    }

    // The pet screen with the hero's pet at slot (1-based) chosen.
    void openScreen(int slot) {
        // The assertions below leave only this function, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        mainLayer->openPetDialog(slot);
        frame(0.0f);
        screen = mainLayer->getPetLayer();
        ASSERT_NE(nullptr, screen);
        ASSERT_TRUE(screen->getSelectedPet());
        // Drops what opening the screen sent and showed, so that a test sees only the frames and
        // toasts of its own steps.
        takeFrames();
        clearToasts();
    }

    // Returns null after a reported failure, since ASSERT can't be used in a function that returns
    // a value; callers check the pointer. A dialog that needs a target slot or acupoint is made
    // with build, then given its setter, then shown, because showing it reads the setting.
    template <class T>
    T* shownDialog(const char* path) {
        T* dialog = build<T>(path);
        EXPECT_NE(nullptr, dialog) << path;
        if (dialog) dialog->setVisible(true);
        return dialog;
    }

    static PetInternalDanUnitCtl* cellOf(Tessarine::CommonPageScroll* list, unsigned i) {
        return list ? dynamic_cast<PetInternalDanUnitCtl*>(list->getUnit(i)) : nullptr;
    }
    // -2 marks a cell that is missing or of another class. It differs from -1, which a cell gives
    // for an empty place, so the two can't be mixed up in a comparison.
    static std::vector<int> cellItems(Tessarine::CommonPageScroll* list) {
        std::vector<int> ids;
        const unsigned count = list ? list->getUnitCounts() : 0;
        for (unsigned i = 0; i < count; ++i) {
            PetInternalDanUnitCtl* cell = cellOf(list, i);
            ids.push_back(cell ? cell->getItemId() : -2);
        }
        return ids;
    }
    // The stack count a cell shows ("" when hidden).
    static std::string cellCount(PetInternalDanUnitCtl* cell) {
        return shown(cell, PetInternalDanUnitCtl::kCountTag) ? text(cell, PetInternalDanUnitCtl::kCountTag)
                                                             : "";
    }
    // Hands the click straight to the cell's own handler, past the touch dispatch of the scene. It
    // returns void so that ASSERT can be used.
    static void click(PetInternalDanUnitCtl* cell) {
        ASSERT_NE(nullptr, cell);
        cell->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), cocos2d::kCCTouchEventClick, nullptr);
    }
    // Builds the expected bytes with the packet class itself, so the comparison covers the id and
    // the order of the three numbers.
    static std::vector<unsigned char> frame3(unsigned short id, int a, int b, int c) {
        Tessarine::NetPacket_IntIntInt packet(id);
        packet.n1 = a;
        packet.n2 = b;
        packet.n3 = c;
        return test_support::PacketFrame(packet);
    }
    // Takes the expected log frame from the app itself by making the same log call, so its bytes
    // needn't be spelled out. Calling it also empties the frames sent before.
    Frames logFrames() {
        return framesOf([&] { app->WriteOperateLog(9, 3, 0); });
    }
    // 0 means the preview shows no dan yet, and -2 that the control was not found.
    int previewItem(GatherInternalDanLayer* gather) {
        PetInternalDanUnitCtl* preview = dynamic_cast<PetInternalDanUnitCtl*>(
            Tessarine::NodeUtil::getDeepChildByTag(gather, GatherInternalDanLayer::kPreviewTag));
        EXPECT_NE(nullptr, preview);
        return preview ? preview->getItemId() : -2;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>> sets;
    std::vector<Tessarine::PetOpenAcupointRequest> savedAcupoints;
    // Not owned by the fixture; null until openScreen has run.
    CPetLayer* screen = nullptr;
};

// ---- the inlay dialog ----

TEST_F(InternalDanDialogsTest, InlayWithoutDansSaysSoAndTheButtonDoesNothing) {
    addPet(2, 0, 20, 0, 1, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 3));
    ASSERT_NO_FATAL_FAILURE(bag(1, kEggLow, 2));  // not a dan
    InternalDanInlayLayer* inlay = shownDialog<InternalDanInlayLayer>(kInlayPath);
    ASSERT_NE(nullptr, inlay);
    ASSERT_NE(nullptr, inlay->getList());
    EXPECT_TRUE(shown(inlay, InternalDanInlayLayer::kNoDansTag));
    EXPECT_FALSE(shown(inlay, InternalDanInlayLayer::kHasDansTag));
    EXPECT_EQ(0u, inlay->getList()->getUnitCounts());
    // With no dan to choose, the button must end before the request, the toast and the hiding.
    EXPECT_TRUE(framesOf([&] { inlay->btnInlayCallback(nullptr); }).empty());
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(inlay->isVisible());
}

TEST_F(InternalDanDialogsTest, InlayListsTheBackpackDansInSlotOrderWithTheirCounts) {
    addPet(2, 0, 20, 0, 1, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 3));
    ASSERT_NO_FATAL_FAILURE(bag(2, kDanHigh, 1));
    ASSERT_NO_FATAL_FAILURE(bag(5, kDanLow, 7));
    ASSERT_NO_FATAL_FAILURE(bag(6, kEggHigh, 1));
    ASSERT_NO_FATAL_FAILURE(bag(9, kDanHigh, 2));
    InternalDanInlayLayer* inlay = shownDialog<InternalDanInlayLayer>(kInlayPath);
    ASSERT_NE(nullptr, inlay);
    EXPECT_TRUE(shown(inlay, InternalDanInlayLayer::kHasDansTag));
    EXPECT_FALSE(shown(inlay, InternalDanInlayLayer::kNoDansTag));
    // The material in slot 0 and the egg in slot 6 leave no gaps: slots 2, 5 and 9 become cells 0,
    // 1 and 2. The two stacks of the high dan stay separate cells, so a cell index is not a slot
    // index.
    EXPECT_EQ(std::vector<int>({kHigh, kLow, kHigh}), cellItems(inlay->getList()));
    EXPECT_EQ("", cellCount(cellOf(inlay->getList(), 0))) << "a single dan shows no count";
    EXPECT_EQ("7", cellCount(cellOf(inlay->getList(), 1)));
    EXPECT_EQ("2", cellCount(cellOf(inlay->getList(), 2)));
    EXPECT_FALSE(shown(inlay, InternalDanInlayLayer::kDanNameTag));
    EXPECT_FALSE(shown(inlay, InternalDanInlayLayer::kDanEffectTag));

    // The backpack changes: the list follows on the next refresh.
    ASSERT_NO_FATAL_FAILURE(bag(5, pet_test_support::kResetMaterial, 1));
    // Slot 5 now holds a material, so its cell goes and the dan of slot 9 moves up from cell 2 to
    // cell 1.
    inlay->updateUnits();
    EXPECT_EQ(std::vector<int>({kHigh, kHigh}), cellItems(inlay->getList()));
}

TEST_F(InternalDanDialogsTest, InlayingSendsThePetTheSlotAndTheDanThenHidesAndToasts) {
    addPet(2, 0, 20, 0, 1, 1000, 1000, 1000);
    const Pet pet = addPet(1, 0, 12, 0, 0, 1000, 1000, 1000);
    // In danSlots 0 is an open, empty place, -1 a closed one, and other values are the id of the
    // inlaid dan. Slot 2 is the last open one here.
    const int slots[] = {0, 0, 0, -1};
    for (int i = 0; i < 4; ++i) pet->danSlots[i] = slots[i];
    ASSERT_NO_FATAL_FAILURE(openScreen(2));
    ASSERT_NO_FATAL_FAILURE(bag(3, kDanLow, 4));
    ASSERT_NO_FATAL_FAILURE(bag(4, kDanHigh, 1));
    InternalDanInlayLayer* inlay = build<InternalDanInlayLayer>(kInlayPath);
    ASSERT_NE(nullptr, inlay);
    // The target must be set before the dialog is used, since the request names this slot; it
    // counts from 0, like danSlots.
    inlay->setTargetSlot(2);
    inlay->setVisible(true);

    // Nothing chosen yet: nothing is sent.
    EXPECT_TRUE(framesOf([&] { inlay->btnInlayCallback(nullptr); }).empty());
    // Cell 1 is the dan of backpack slot 4, the high one.
    ASSERT_NO_FATAL_FAILURE(click(cellOf(inlay->getList(), 1)));
    EXPECT_EQ(cellOf(inlay->getList(), 1), inlay->getChosenCell());
    EXPECT_TRUE(shown(inlay, InternalDanInlayLayer::kDanNameTag));
    EXPECT_EQ("吞噬物94", text(inlay, InternalDanInlayLayer::kDanNameTag));
    EXPECT_TRUE(shown(inlay, InternalDanInlayLayer::kDanEffectTag));

    const Frames sent = framesOf([&] { inlay->btnInlayCallback(nullptr); });
    // The first 2 is the pet's position counted from 1, as given to openScreen, and the second is
    // the dan slot counted from 0. The dan goes by its item id, not by its backpack slot.
    EXPECT_EQ(Frames({frame3(317, 2, 2, kHigh)}), sent);
    // Hiding and the success toast come with the sending; they don't wait for an answer.
    EXPECT_FALSE(inlay->isVisible());
    EXPECT_EQ("镶嵌内丹成功！", lastToast());
    // The slot changes only with the server's answer.
    EXPECT_EQ(0, pet->danSlots[2]);

    // Shown again, the list is rebuilt and the choice forgotten.
    inlay->setVisible(true);
    EXPECT_EQ(nullptr, inlay->getChosenCell());
    EXPECT_FALSE(shown(inlay, InternalDanInlayLayer::kDanNameTag));
    EXPECT_TRUE(framesOf([&] { inlay->btnInlayCallback(nullptr); }).empty());
}

TEST_F(InternalDanDialogsTest, InlayCancelHidesAndGatherOpensThePagesGatherDialog) {
    addPet(2, 0, 20, 0, 1, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    // Through the tab, as the player comes.
    screen->tabPetInternalDanCallback(nullptr);
    frame(0.0f);
    PetInternalDanLayer* page = screen->getInternalDanPage();
    ASSERT_NE(nullptr, page);
    page->openInternalDanInlayLayer(1);
    InternalDanInlayLayer* inlay = page->getInlayLayer();
    ASSERT_NE(nullptr, inlay);
    EXPECT_EQ(1u, inlay->getTargetSlot());
    ASSERT_TRUE(inlay->isVisible());
    // The gather dialog belongs to the page, not to the inlay dialog that asked for it, so it is
    // looked up there.
    inlay->btnGatherDanCallback(nullptr);
    ASSERT_NE(nullptr, page->getGatherLayer());
    EXPECT_TRUE(page->getGatherLayer()->isVisible());
    inlay->btnCancelCallback(nullptr);
    EXPECT_FALSE(inlay->isVisible());
}

// ---- the gather dialog ----

TEST_F(InternalDanDialogsTest, GatherShowsThePetAndTheCostOfTheSecondOrLastEntry) {
    const Pet pet = addPet(3, 0, 20, 0, 1, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 3));
    ASSERT_NO_FATAL_FAILURE(bag(1, kDanLow, 4));
    auto entry = [](unsigned item, int count) {
        Tessarine::PetOptionConsume row;
        row.itemGuid = _String2Guid(pet_test_support::ItemGuid(item).c_str());
        row.count = count;
        return row;
    };
    struct Case {
        const char* name;
        std::vector<Tessarine::PetOptionConsume> rows;
        std::string material;
        std::string count;
    };
    // The cost is the second row, or the only row if there is just one; a third is ignored. The
    // count reads owned/needed: with three rows the second asks for 1 reset material of the 3
    // owned, giving "3/1". "4/5" shows that a cost the player can't pay is displayed all the same.
    const Case cases[] = {
        {"one entry", {entry(pet_test_support::kResetMaterial, 2)}, "洗髓丹", "3/2"},
        {"two entries", {entry(pet_test_support::kResetMaterial, 2), entry(kDanLow, 5)}, "吞噬物93", "4/5"},
        {"three entries",
         {entry(kDanHigh, 9), entry(pet_test_support::kResetMaterial, 1), entry(kDanLow, 5)},
         "洗髓丹",
         "3/1"},
    };
    for (const Case& c : cases) {
        // The rows must be in place before the dialog is shown, as it reads them then; each case
        // therefore builds a new dialog.
        Tessarine::theAtt.petOptionConsumes = c.rows;
        GatherInternalDanLayer* gather = shownDialog<GatherInternalDanLayer>(kGatherPath);
        ASSERT_NE(nullptr, gather) << c.name;
        EXPECT_EQ("雪狼", text(gather, GatherInternalDanLayer::kPetNameTag)) << c.name;
        Tessarine::CTTFLabel* name = dynamic_cast<Tessarine::CTTFLabel*>(
            Tessarine::NodeUtil::getDeepChildByTag(gather, GatherInternalDanLayer::kPetNameTag));
        ASSERT_NE(nullptr, name);
        const cocos2d::ccColor3B colour = Tessarine::petrules::QualityColor(pet->quality);
        EXPECT_TRUE(name->getColor().r == colour.r && name->getColor().g == colour.g &&
                    name->getColor().b == colour.b)
            << c.name;
        EXPECT_EQ(c.material, text(gather, GatherInternalDanLayer::kMaterialNameTag)) << c.name;
        EXPECT_EQ(c.count, text(gather, GatherInternalDanLayer::kMaterialCountTag)) << c.name;
        // Nothing previewed before the first second.
        EXPECT_EQ(0, previewItem(gather)) << c.name;
        EXPECT_FALSE(shown(gather, GatherInternalDanLayer::kDanNameTag)) << c.name;
    }
}

TEST_F(InternalDanDialogsTest, GatherWithoutCostListShowsNoCostAndAsksForNothing) {
    addPet(3, 0, 20, 0, 1, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    Tessarine::theAtt.petOptionConsumes.clear();
    GatherInternalDanLayer* gather = shownDialog<GatherInternalDanLayer>(kGatherPath);
    ASSERT_NE(nullptr, gather);
    EXPECT_EQ("", text(gather, GatherInternalDanLayer::kMaterialNameTag));
    EXPECT_EQ("", text(gather, GatherInternalDanLayer::kMaterialCountTag));
    // With no cost row there is nothing to check the backpack against, so the button still sends
    // the request for pet 1, and the log frame follows it.
    const Frames log = logFrames();
    const Frames sent = framesOf([&] { gather->btnSureCallback(nullptr); });
    // ASSERT rather than EXPECT, because the lines below index both frames.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(test_support::IntPacketFrame(316, 1), sent[0]);
    EXPECT_EQ(log[0], sent[1]);
}

TEST_F(InternalDanDialogsTest, GatherRefusedKeepsTheDialogAndThePreviewRunning) {
    addPet(3, 0, 20, 0, 1, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    struct Case {
        const char* name;
        unsigned slots;
        unsigned material;
        const char* toast;
    };
    // Each case fails one check only. First there is room but one material where two are needed;
    // then the two materials are there, but they and the egg fill both slots.
    const Case cases[] = {
        {"one material short", 20, 1, "材料不足！"},
        {"backpack full", 2, 2, "背包已满！"},
    };
    GatherInternalDanLayer* gather = nullptr;
    for (const Case& c : cases) {
        hero->wallets[Tessarine::Wallet_1]->ResizeSlot(c.slots, Tessarine::WalletSynch_Silent);
        ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, c.material));
        ASSERT_NO_FATAL_FAILURE(bag(1, kEggLow, 1));
        // The dialog is built once and shown again for the second case, so the preview checked
        // after the loop is one that has been through both refusals.
        if (!gather) gather = shownDialog<GatherInternalDanLayer>(kGatherPath);
        ASSERT_NE(nullptr, gather);
        gather->setVisible(true);
        // Without this the toast of the first case could still be on screen and be taken for the
        // second one's.
        clearToasts();
        EXPECT_TRUE(framesOf([&] { gather->btnSureCallback(nullptr); }).empty()) << c.name;
        EXPECT_EQ(c.toast, lastToast()) << c.name;
        EXPECT_TRUE(gather->isVisible()) << c.name;
        EXPECT_TRUE(gather->isPreviewing()) << c.name;
    }
    // And the preview still changes.
    KDX::ScopedRandomScript picks({2});
    frame(0.0f);
    frame(1.0f);
    // Pick 2 is the third place of the set, the high dan.
    EXPECT_EQ(kHigh, previewItem(gather));
}

TEST_F(InternalDanDialogsTest, GatherSendsThePetStopsThePreviewAndLogs) {
    addPet(2, 0, 20, 0, 1, 1000, 1000, 1000);
    addPet(3, 0, 20, 0, 0, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(2));
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 2));
    GatherInternalDanLayer* gather = shownDialog<GatherInternalDanLayer>(kGatherPath);
    ASSERT_NE(nullptr, gather);
    ASSERT_TRUE(gather->isPreviewing());
    // Only the first pick, 0, should be used. The 2s after it would turn the preview to the high
    // dan, so a preview that went on running would show.
    KDX::ScopedRandomScript picks({0, 2, 2, 2});
    // A cocos2d timer uses its first update only to start counting. A frame of no length takes
    // that update, so the next one counts as a full second.
    frame(0.0f);
    frame(1.0f);
    ASSERT_EQ(kLow, previewItem(gather));

    // Taken before the button is pressed, because it sends a log frame of its own and clears the
    // list.
    const Frames log = logFrames();
    ASSERT_EQ(1u, log.size());
    clearToasts();
    cocos2d::CCNode* preview =
        Tessarine::NodeUtil::getDeepChildByTag(gather, GatherInternalDanLayer::kPreviewTag);
    ASSERT_NE(nullptr, preview);
    // Counted before the press, so that the one child added by the success effect can be told from
    // the preview's own parts.
    const unsigned int parts = preview->getChildrenCount();
    const Frames sent = framesOf([&] { gather->btnSureCallback(nullptr); });
    // The order matters as well: first the request with the pet's position, then the log frame.
    EXPECT_EQ(Frames({test_support::IntPacketFrame(316, 2), log[0]}), sent);
    EXPECT_EQ("聚丹成功！", lastToast());
    EXPECT_EQ(parts + 1, preview->getChildrenCount()) << "the success effect on the preview";
    EXPECT_FALSE(gather->isPreviewing());
    // The preview keeps the dan it shows.
    frame(1.0f);
    frame(1.0f);
    EXPECT_EQ(kLow, previewItem(gather));
    EXPECT_EQ("吞噬物93", text(gather, GatherInternalDanLayer::kDanNameTag));
    EXPECT_EQ(1u, picks.Used()) << "no draw after the gathering";

    // The next show starts it again.
    gather->setVisible(true);
    EXPECT_TRUE(gather->isPreviewing());
}

// One draw is made per full second, and the pick modulo the set's size is the place shown. With
// three places, 0 gives the low dan, 1 the gap, 5 the high dan and 3 the low dan again. A draw
// that hits the gap is used up without changing the picture, so four seconds use four draws.
TEST_F(InternalDanDialogsTest, PreviewChangesEverySecondAndShowsOnlyDansOfTheSet) {
    addPet(3, 0, 20, 0, 1, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    GatherInternalDanLayer* gather = shownDialog<GatherInternalDanLayer>(kGatherPath);
    ASSERT_NE(nullptr, gather);
    {
        // Pick 1 is the item the table lacks: the preview keeps what it shows.
        KDX::ScopedRandomScript picks({0, 1, 5, 3});
        frame(0.0f);
        EXPECT_EQ(0, previewItem(gather));
        frame(0.5f);
        EXPECT_EQ(0, previewItem(gather)) << "not before a second";
        frame(0.5f);
        EXPECT_EQ(kLow, previewItem(gather));
        EXPECT_EQ("吞噬物93", text(gather, GatherInternalDanLayer::kDanNameTag));
        EXPECT_TRUE(shown(gather, GatherInternalDanLayer::kDanEffectTag));
        frame(1.0f);
        EXPECT_EQ(kLow, previewItem(gather));
        frame(1.0f);
        EXPECT_EQ(kHigh, previewItem(gather)) << "5 modulo 3";
        EXPECT_EQ("吞噬物94", text(gather, GatherInternalDanLayer::kDanNameTag));
        frame(1.0f);
        EXPECT_EQ(kLow, previewItem(gather)) << "3 modulo 3";
        EXPECT_EQ(4u, picks.Used());
    }
    PetInternalDanUnitCtl* preview = dynamic_cast<PetInternalDanUnitCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(gather, GatherInternalDanLayer::kPreviewTag));
    ASSERT_NE(nullptr, preview);
    // The preview uses the same control as the list cells but must not react to clicks.
    EXPECT_FALSE(preview->getEnable());
    // Over many draws: only dans of the set, both of them in time.
    std::vector<int> draws;
    // Modulo 3 the draws run 0, 2, 1 and repeat: 12345 leaves 0 and each step of 7919 adds 2. All
    // three places, the gap included, thus come up many times in 40 draws.
    for (int i = 0; i < 40; ++i) draws.push_back(i * 7919 + 12345);
    // The earlier script ended with its block, so the two never supply numbers at the same time.
    KDX::ScopedRandomScript many(draws);
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        frame(1.0f);
        seen.insert(previewItem(gather));
    }
    EXPECT_EQ(std::set<int>({kLow, kHigh}), seen);
}

// useItemSet ties the set to the wolf alone, so the fox gets none from it, and the set itself is
// emptied too. An empty set gives no size to take a pick modulo, so the seconds must pass without
// a draw being shown.
TEST_F(InternalDanDialogsTest, PreviewOfAPetWithoutItemSetShowsNothing) {
    addPet(3, 0, 20, 0, 1, 1000, 1000, 1000, pet_test_support::kPetFox);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    useItemSet({});
    GatherInternalDanLayer* gather = shownDialog<GatherInternalDanLayer>(kGatherPath);
    ASSERT_NE(nullptr, gather);
    for (int i = 0; i < 3; ++i) frame(1.0f);
    EXPECT_EQ(0, previewItem(gather));
    gather->btnLookAtCallback(nullptr);
    ASSERT_NE(nullptr, gather->getListLayer());
    // The list dialog still opens for such a pet; it just has no cells.
    EXPECT_EQ(0u, gather->getListLayer()->getList()->getUnitCounts());
}

// ---- the list of producible dans ----

TEST_F(InternalDanDialogsTest, LookAtListsTheSetInOrderLeavingAnUnknownItemsPlaceEmpty) {
    addPet(3, 0, 20, 0, 1, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    GatherInternalDanLayer* gather = shownDialog<GatherInternalDanLayer>(kGatherPath);
    ASSERT_NE(nullptr, gather);
    gather->btnLookAtCallback(nullptr);
    InternalDanListLayer* list = gather->getListLayer();
    ASSERT_NE(nullptr, list);
    // The list is a child of the gather dialog, unlike the gather dialog itself, which the page
    // keeps.
    EXPECT_EQ(gather, list->getParent());
    EXPECT_TRUE(list->isVisible());
    // Index 1 stays empty; the dan after it keeps its place.
    EXPECT_EQ(std::vector<int>({kLow, -1, kHigh}), cellItems(list->getList()));
    EXPECT_EQ("", cellCount(cellOf(list->getList(), 0)));
    EXPECT_FALSE(shown(list, InternalDanListLayer::kDanNameTag));
    ASSERT_NO_FATAL_FAILURE(click(cellOf(list->getList(), 1)));
    EXPECT_FALSE(shown(list, InternalDanListLayer::kDanNameTag)) << "the empty place says nothing";
    ASSERT_NO_FATAL_FAILURE(click(cellOf(list->getList(), 2)));
    EXPECT_TRUE(shown(list, InternalDanListLayer::kDanNameTag));
    EXPECT_EQ("吞噬物94", text(list, InternalDanListLayer::kDanNameTag));
    // Looking again reuses the dialog.
    list->setVisible(false);
    gather->btnLookAtCallback(nullptr);
    EXPECT_EQ(list, gather->getListLayer());
    // The dialog is the same object, but the dan chosen before must be forgotten when it is shown
    // again.
    EXPECT_FALSE(shown(list, InternalDanListLayer::kDanNameTag));
}

// ---- the acupoint dialog ----

TEST_F(InternalDanDialogsTest, AcupointShowsItsMaterialAndOpensWithTheRequest) {
    addPet(2, 0, 20, 0, 1, 1000, 1000, 1000);
    const Pet pet = addPet(3, 0, 26, 0, 0, 1000, 1000, 1000);
    // The first two acupoints are open, so index 2 is the next to open. Its row asks for level 25
    // and two materials.
    const int slots[] = {0, 0, -1, -1};
    for (int i = 0; i < 4; ++i) pet->danSlots[i] = slots[i];
    ASSERT_NO_FATAL_FAILURE(openScreen(2));
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 5));
    OpenPetAcupointLayer* dialog = build<OpenPetAcupointLayer>(kAcupointPath);
    ASSERT_NE(nullptr, dialog);
    // Set before showing, because the material and count are looked up for this index at that
    // moment.
    dialog->setAcupoint(2);
    dialog->setVisible(true);
    EXPECT_EQ("洗髓丹", text(dialog, OpenPetAcupointLayer::kMaterialNameTag));
    EXPECT_EQ("5/2", text(dialog, OpenPetAcupointLayer::kMaterialCountTag));

    const Frames sent = framesOf([&] { dialog->btnSureCallback(nullptr); });
    // The pet's position counts from 1 and the acupoint from 0. Unlike gathering, opening an
    // acupoint sends no log frame.
    EXPECT_EQ(Frames({test_support::IntIntPacketFrame(315, 2, 2)}), sent);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ("成功开启灵穴！", lastToast());
    EXPECT_EQ(-1, pet->danSlots[2]) << "opened with the server's answer";
}

TEST_F(InternalDanDialogsTest, AcupointRefusalsToastAndKeepTheDialogOpen) {
    const Pet pet = addPet(3, 0, 20, 0, 1, 1000, 1000, 1000);
    for (int i = 0; i < 4; ++i) pet->danSlots[i] = i < 2 ? 0 : -1;
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 5));
    struct Case {
        const char* name;
        unsigned acupoint;
        unsigned level;
        unsigned material;
        const char* toast;
        const char* count;
    };
    // Each case fails one check only: acupoint 3 has its three materials but level 20 is below 30,
    // and acupoint 2 has its level of 25 but one material of two.
    const Case cases[] = {
        {"acupoint 3 below its level", 3, 20, 5, "宠物 30 级才能开启", "5/3"},
        {"acupoint 2 without material", 2, 26, 1, "材料不足！", "1/2"},
    };
    OpenPetAcupointLayer* dialog = build<OpenPetAcupointLayer>(kAcupointPath);
    ASSERT_NE(nullptr, dialog);
    for (const Case& c : cases) {
        // The test holds the same pet object as the hero, so the new level reaches the open dialog
        // without rebuilding it.
        pet->level = c.level;
        ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, c.material));
        dialog->setAcupoint(c.acupoint);
        dialog->setVisible(true);
        EXPECT_EQ(c.count, text(dialog, OpenPetAcupointLayer::kMaterialCountTag)) << c.name;
        clearToasts();
        EXPECT_TRUE(framesOf([&] { dialog->btnSureCallback(nullptr); }).empty()) << c.name;
        EXPECT_EQ(c.toast, lastToast()) << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
    }
    dialog->btnCancelCallback(nullptr);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(InternalDanDialogsTest, AcupointWithoutMaterialRowShowsNoCost) {
    const Pet pet = addPet(3, 0, 26, 0, 1, 1000, 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 5));
    OpenPetAcupointLayer* dialog = build<OpenPetAcupointLayer>(kAcupointPath);
    ASSERT_NE(nullptr, dialog);
    // Acupoint 3 is shown with its full cost first, so that there are texts which the next show
    // has to clear.
    dialog->setAcupoint(3);
    dialog->setVisible(true);
    ASSERT_EQ("洗髓丹", text(dialog, OpenPetAcupointLayer::kMaterialNameTag));
    // Then a list of one row asking only for a level: no stale cost of the
    // acupoint shown before; and an empty list, no cost at all.
    Tessarine::theAtt.petOpenAcupointRequests.resize(1);
    // The dialog still stands at index 3, now past the end of the one-row list; it must neither
    // read beyond it nor fall back to row 0.
    dialog->setVisible(true);
    EXPECT_EQ("", text(dialog, OpenPetAcupointLayer::kMaterialNameTag));
    EXPECT_EQ("", text(dialog, OpenPetAcupointLayer::kMaterialCountTag));
    Tessarine::theAtt.petOpenAcupointRequests.clear();
    dialog->setVisible(true);
    EXPECT_EQ("", text(dialog, OpenPetAcupointLayer::kMaterialNameTag));
    // Without a row there is no level or material to check, so the request goes out for pet 1 and
    // acupoint 3.
    EXPECT_EQ(Frames({test_support::IntIntPacketFrame(315, 1, 3)}),
              framesOf([&] { dialog->btnSureCallback(nullptr); }));
}

// All three dialogs can be built and shown without the pet screen, and their buttons must then end
// quietly: no frame, no toast. The preview stays at 0, as there is no pet whose set could be drawn
// from.
TEST_F(InternalDanDialogsTest, DialogsWithoutCurrentPetDoNothing) {
    // No pet screen opened: no current pet.
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 5));
    ASSERT_NO_FATAL_FAILURE(bag(1, kDanLow, 1));
    InternalDanInlayLayer* inlay = shownDialog<InternalDanInlayLayer>(kInlayPath);
    GatherInternalDanLayer* gather = shownDialog<GatherInternalDanLayer>(kGatherPath);
    OpenPetAcupointLayer* acupoint = shownDialog<OpenPetAcupointLayer>(kAcupointPath);
    ASSERT_TRUE(inlay && gather && acupoint);
    // With a dan chosen and materials in the backpack, the missing pet is the only thing left to
    // stop the requests.
    ASSERT_NO_FATAL_FAILURE(click(cellOf(inlay->getList(), 0)));
    clearToasts();
    const Frames sent = framesOf([&] {
        inlay->btnInlayCallback(nullptr);
        gather->btnSureCallback(nullptr);
        acupoint->btnSureCallback(nullptr);
    });
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(toasts().empty());
    frame(0.0f);
    frame(1.0f);
    EXPECT_EQ(0, previewItem(gather));
}

// ---- screenshots ----

class InternalDanDialogsRender : public InternalDanDialogsTest {
protected:
    // Asks the base fixture for the offscreen view that snapView draws, reads back and saves.
    bool offscreen() const override { return true; }
    void snap(const char* step) { snapView("InternalDanDialogsRender", step); }
};

// Takes four pictures in one run: the inlay list with a chosen dan, the same dialog without dans,
// the gather dialog and the list of producible dans.
TEST_F(InternalDanDialogsRender, InlayAndGatherOverThePage) {
    const Pet pet = addPet(3, 2, 20, 0, 1, 1200, 1100, 1000);
    const int slots[] = {kLow, 0, -1, -1};
    for (int i = 0; i < 4; ++i) pet->danSlots[i] = slots[i];
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 3));
    ASSERT_NO_FATAL_FAILURE(bag(1, kDanLow, 4));
    ASSERT_NO_FATAL_FAILURE(bag(2, kDanHigh, 1));
    ASSERT_NO_FATAL_FAILURE(bag(4, kDanLow, 12));
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    // Through the tab, as the player comes.
    screen->tabPetInternalDanCallback(nullptr);
    frame(0.0f);
    PetInternalDanLayer* page = screen->getInternalDanPage();
    ASSERT_NE(nullptr, page);
    page->openInternalDanInlayLayer(1);
    InternalDanInlayLayer* inlay = page->getInlayLayer();
    ASSERT_NE(nullptr, inlay);
    // Cell 1 is backpack slot 2, the high dan, so the picture includes a chosen dan's name and
    // effect.
    ASSERT_NO_FATAL_FAILURE(click(cellOf(inlay->getList(), 1)));
    run(0.5f);
    ASSERT_NO_FATAL_FAILURE(snap("inlay"));
    // Overwrites the three slots holding dans with materials; showing the dialog again then
    // rebuilds it with the message for no dans.
    for (unsigned slot : {1u, 2u, 4u})
        ASSERT_NO_FATAL_FAILURE(bag(slot, pet_test_support::kResetMaterial, 1));
    inlay->setVisible(true);
    run(0.3f);
    ASSERT_NO_FATAL_FAILURE(snap("inlay_empty"));
    inlay->btnCancelCallback(nullptr);

    KDX::ScopedRandomScript picks({2, 2, 2, 2, 2});
    // The script above holds only 2s, so each preview change during the waits and snapshots draws
    // the high dan again and the pictures don't depend on timing.
    page->openGatherInternalDanLayer(0);
    GatherInternalDanLayer* gather = page->getGatherLayer();
    ASSERT_NE(nullptr, gather);
    frame(0.0f);
    frame(1.0f);
    ASSERT_EQ(kHigh, previewItem(gather));
    run(0.3f);
    ASSERT_NO_FATAL_FAILURE(snap("gather"));
    gather->btnLookAtCallback(nullptr);
    run(0.3f);
    ASSERT_NO_FATAL_FAILURE(snap("list"));
}

// One material is owned and acupoint 2 needs two, so the picture shows the dialog with a cost the
// player can't pay yet.
TEST_F(InternalDanDialogsRender, AcupointOverThePage) {
    const Pet pet = addPet(3, 2, 26, 0, 1, 1200, 1100, 1000);
    const int slots[] = {kLow, 0, -1, -1};
    for (int i = 0; i < 4; ++i) pet->danSlots[i] = slots[i];
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 1));
    ASSERT_NO_FATAL_FAILURE(openScreen(1));
    // Through the tab, as the player comes.
    screen->tabPetInternalDanCallback(nullptr);
    frame(0.0f);
    PetInternalDanLayer* page = screen->getInternalDanPage();
    ASSERT_NE(nullptr, page);
    // Index 2 is the first closed acupoint of this pet. The page builds the dialog and shows it at
    // once.
    page->openPetAcupointLayer(2);
    ASSERT_NE(nullptr, page->getAcupointLayer());
    ASSERT_TRUE(page->getAcupointLayer()->isVisible());
    run(0.3f);
    ASSERT_NO_FATAL_FAILURE(snap("acupoint"));
}

}  // namespace internaldandialogs_test
