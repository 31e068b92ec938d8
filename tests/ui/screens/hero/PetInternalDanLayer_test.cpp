// The internal-dan page of the pet screen: the four slots, the can-open
// marks, opening acupoints, the pick button and its request, the answers'
// events, the view-only page and the money icons, with a screenshot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PetTestSupport.h"
#include "cocos2d/CCTouch.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/PetWidgets.h"
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMWallet.h"

namespace petinternaldanlayer_test {

using pet_test_support::ItemGuid;
using Tessarine::CPetLayer;
using Tessarine::PetInternalDanLayer;
using Tessarine::PetInternalDanUnitCtl;
typedef PetInternalDanLayer P;
typedef stl::shared_ptr<Tessarine::QMPetUnit> Pet;
typedef std::vector<std::vector<unsigned char>> Frames;

// Items: the acupoint material and two dans.
enum : unsigned int { kMaterial = 96, kFireDan = 97, kWaterDan = 98 };

const char* const kFireDesc = "攻击时有25%几率灼烧敌人";
const char* const kWaterDesc = "受到攻击时恢复3%生命";

std::string DanItem(unsigned id, const char* name, unsigned quality, const char* desc) {
    return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + ItemGuid(id) + "\" Name=\"" + name +
           "\" Wallet=\"1\" Classify=\"11\" Quality=\"" + std::to_string(quality) +
           "\" IconPath=\"ui/image/icon/item/core.png\"><Effector ID=\"0x18FF4DE6539FBAD6\" Exp=\"300\" desc=\"" +
           desc + "\"/></item>";
}

std::string ItemTable() {
    return "<Table>"
           "<item ID=\"90\" Guid=\"" + ItemGuid(90) + "\" Name=\"洗髓丹\" Wallet=\"1\" Quality=\"2\" "
           "StackEnable=\"1\" MaxStackDurable=\"99\" IconPath=\"ui/image/icon/value_pill.png\"/>"
           "<item ID=\"96\" Guid=\"" + ItemGuid(kMaterial) + "\" Name=\"灵穴石\" Wallet=\"1\" Quality=\"1\" "
           "StackEnable=\"1\" MaxStackDurable=\"99\" IconPath=\"ui/image/icon/item/ruby.png\"/>" +
           DanItem(kFireDan, "火灵丹", 2, kFireDesc) + DanItem(kWaterDan, "水灵丹", 3, kWaterDesc) + "</Table>";
}

Tessarine::PetOpenAcupointRequest Rule(int level, unsigned material, int count) {
    Tessarine::PetOpenAcupointRequest rule;
    rule.value1 = level;
    if (material) rule.itemGuid = _String2Guid(ItemGuid(material).c_str());
    rule.count = count;
    return rule;
}

class PetInternalDanTest : public pet_test_support::PetFixture {
protected:
    void SetUp() override {
        PetFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::ItemEffector::RegisterEffectors();
        petItems.reset();
        petItems.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        savedRules = Tessarine::theAtt.petOpenAcupointRequests;
        // Acupoint 0 has no rule; 1 needs level 10 and two stones; 2 (and 3,
        // past the list) level 25 and three.
        Tessarine::theAtt.petOpenAcupointRequests = {Rule(0, 0, 0), Rule(10, kMaterial, 2), Rule(25, kMaterial, 3)};
    }
    void TearDown() override {
        PetFixture::TearDown();
        Tessarine::theAtt.petOpenAcupointRequests = savedRules;
    }

    // A pet of the lead hero with its four slot values.
    Pet danPet(unsigned level, int s0, int s1, int s2, int s3) {
        const Pet pet = addPet(2, 1, level, 0, 0, 1000, 1000, 1000);
        const int slots[] = {s0, s1, s2, s3};
        for (int i = 0; i < 4; ++i) pet->danSlots[i] = slots[i];
        return pet;
    }

    // The lead hero's pet screen turned to the internal-dan page.
    PetInternalDanLayer* open() {
        mainLayer->openPetDialog(0);
        frame(0.0f);
        screen = mainLayer->getPetLayer();
        if (!screen) return nullptr;
        // Once open, the screen keeps its list: a table's next pet is listed afresh.
        screen->updatePets();
        screen->tabPetInternalDanCallback(nullptr);
        frame(0.0f);
        page = screen->getInternalDanPage();
        takeFrames();
        clearToasts();
        return page;
    }
    // The screen on another player's hero, turned to the page as the router does.
    PetInternalDanLayer* openOther(const stl::shared_ptr<Tessarine::QMHeroUnit>& other) {
        screen = mainLayer->getPetLayer();
        if (!screen) return nullptr;
        screen->SetMaster(other);
        mainLayer->pushFullscreenUI(screen, 0);
        screen->setSelectUnit(1);
        screen->tabPetInternalDanCallback(nullptr);
        run(0.5f);
        page = screen->getInternalDanPage();
        takeFrames();
        clearToasts();
        return page;
    }

    void click(unsigned slot) { page->OnUnitCtlClicked(page->getSlot(slot)); }
    bool mark(unsigned slot, int part) { return shown(page->getSlot(slot), part); }
    bool canOpen(unsigned slot) { return mark(slot, PetInternalDanUnitCtl::kOpenTag); }
    bool locked(unsigned slot) { return mark(slot, PetInternalDanUnitCtl::kLockTag); }
    bool pickShown() { return shown(page, P::kPickButtonTag); }
    bool enabled(int tag) {
        Tessarine::CMenuTTFLabel* button =
            dynamic_cast<Tessarine::CMenuTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(page, tag));
        EXPECT_NE(nullptr, button) << tag;
        return button && button->isEnabled();
    }
    std::vector<int> slotValues() {
        std::vector<int> values;
        for (unsigned i = 0; i < P::kSlotCount; ++i) values.push_back(page->getSlot(i)->getItemId());
        return values;
    }

    std::vector<Tessarine::PetOpenAcupointRequest> savedRules;
    CPetLayer* screen = nullptr;
    PetInternalDanLayer* page = nullptr;
};

// ---- building and showing ----

TEST_F(PetInternalDanTest, ShowBindsTheSlotsAndChoosesTheFirst) {
    danPet(12, kFireDan, kWaterDan, 0, -1);
    ASSERT_NE(nullptr, open());
    for (unsigned i = 0; i < P::kSlotCount; ++i) {
        ASSERT_NE(nullptr, page->getSlot(i)) << i;
        EXPECT_EQ(static_cast<int>(i), page->getSlot(i)->getTag()) << "the handlers read the slot from its tag";
    }
    EXPECT_EQ((std::vector<int>{kFireDan, kWaterDan, 0, -1}), slotValues());
    EXPECT_TRUE(locked(3));
    EXPECT_FALSE(locked(2));
    EXPECT_EQ("雪狼", text(page, P::kPetNameTag));
    EXPECT_EQ(page->getSlot(0), page->getChosenSlot());
    EXPECT_TRUE(mark(0, PetInternalDanUnitCtl::kChooseTag));
    EXPECT_EQ("火灵丹", text(page, P::kDanNameTag));
    EXPECT_EQ(kFireDesc, text(page, P::kDanEffectTag));
    EXPECT_TRUE(shown(page, P::kDanEffectTag));
    EXPECT_FALSE(pickShown());
    EXPECT_TRUE(page->isEditable());
    EXPECT_EQ(Tessarine::MoneyConvert(hero->GetCurrency(Tessarine::MoneyClassify_Gold)).c_str(),
              text(Tessarine::NodeUtil::getDeepChildByTag(page, P::kGoldTag), Tessarine::IconValueCtl::kLabelTag));
    EXPECT_EQ(Tessarine::MoneyConvert(hero->GetCurrency(Tessarine::MoneyClassify_Copper)).c_str(),
              text(Tessarine::NodeUtil::getDeepChildByTag(page, P::kCopperTag), Tessarine::IconValueCtl::kLabelTag));
}

TEST_F(PetInternalDanTest, ChoosingAnEmptyOrClosedSlotHidesTheDanLabels) {
    danPet(12, kFireDan, 0, -1, -1);
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(shown(page, P::kDanNameTag));
    for (unsigned slot : {1u, 2u}) {
        page->setChooseUnit(slot);
        EXPECT_FALSE(shown(page, P::kDanNameTag)) << slot;
        EXPECT_FALSE(shown(page, P::kDanEffectTag)) << slot;
        EXPECT_EQ(page->getSlot(slot), page->getChosenSlot());
    }
    // An index past the four changes nothing.
    page->setChooseUnit(4);
    EXPECT_EQ(page->getSlot(2), page->getChosenSlot());
}

// ---- clicks ----

TEST_F(PetInternalDanTest, InitialDanCannotBePickedOthersShowThePickButtonOnTheSlot) {
    danPet(12, kFireDan, kWaterDan, 0, -1);
    ASSERT_NE(nullptr, open());
    click(0);
    EXPECT_EQ("初始内丹不能摘取！", lastToast());
    EXPECT_FALSE(pickShown());
    EXPECT_TRUE(sentIds().empty());

    clearToasts();
    click(1);
    EXPECT_EQ("", lastToast());
    ASSERT_TRUE(pickShown());
    EXPECT_EQ("水灵丹", text(page, P::kDanNameTag));
    EXPECT_EQ(page->getSlot(1), page->getChosenSlot());
    // On the slot's anchor, in the button's own space.
    PetInternalDanUnitCtl* slot = page->getSlot(1);
    cocos2d::CCNode* button = Tessarine::NodeUtil::getDeepChildByTag(page, P::kPickButtonTag);
    const cocos2d::CCPoint world = slot->convertToWorldSpace(slot->getAnchorPointInPoints());
    const cocos2d::CCPoint at = button->getParent()->convertToWorldSpace(button->getPosition());
    EXPECT_NEAR(world.x, at.x, 0.5f);
    EXPECT_NEAR(world.y, at.y, 0.5f);

    // Clicking an empty slot hides it again.
    click(2);
    EXPECT_FALSE(pickShown());
    EXPECT_TRUE(sentIds().empty());
}

TEST_F(PetInternalDanTest, TouchesReachTheSlotsAndThePickButtonOverThem) {
    danPet(30, kFireDan, kWaterDan, 0, 0);
    ASSERT_NE(nullptr, open());
    cocos2d::CCTouch* touch = new cocos2d::CCTouch();
    touch->autorelease();
    // A click at the middle of node, dispatched from the pet screen down.
    auto clickOn = [&](cocos2d::CCNode* node) {
        const cocos2d::CCSize size = node->getContentSize();
        const cocos2d::CCPoint at = node->convertToWorldSpace(cocos2d::CCPoint(size.width / 2, size.height / 2));
        screen->rnDisptchTouchEvent(screen->convertToNodeSpace(at), cocos2d::kCCTouchEventClick, touch,
                                    cocos2d::CCNode::rnDisptchChildrenFirst);
    };
    clickOn(page->getSlot(1));
    EXPECT_EQ(page->getSlot(1), page->getChosenSlot());
    ASSERT_TRUE(pickShown());
    const Frames sent =
        framesOf([&] { clickOn(Tessarine::NodeUtil::getDeepChildByTag(page, P::kPickButtonTag)); });
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(318, Tessarine::NetFrameId(sent.front().data()));
    // With the button hidden, the slot under it answers again.
    clickOn(page->getSlot(3));
    EXPECT_EQ(page->getSlot(3), page->getChosenSlot());
    ASSERT_NE(nullptr, page->getInlayLayer());
    EXPECT_EQ(3u, page->getInlayLayer()->getTargetSlot());
}

TEST_F(PetInternalDanTest, ClosedSlotOneSendsTheRequestAtOnce) {
    const struct {
        unsigned level, stones;
        const char* toast;
        bool sent;
    } cases[] = {
        {10, 2, "成功开启灵穴！", true},
        {9, 2, "宠物 10 级才能开启", false},
        {10, 1, "材料不足！", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.stones));
        hero->pets.clear();
        danPet(c.level, kFireDan, -1, -1, -1);
        bag(0, kMaterial, c.stones);
        ASSERT_NE(nullptr, open());
        const Frames expected = framesOf([&] { hero->Pet_OpenAcupoint(1, 1, true); });
        clearToasts();
        const Frames sent = framesOf([&] { click(1); });
        EXPECT_EQ(c.toast, lastToast());
        if (c.sent) {
            ASSERT_EQ(1u, sent.size());
            EXPECT_EQ(315, Tessarine::NetFrameId(sent.front().data()));
            EXPECT_EQ(expected, sent);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(nullptr, page->getAcupointLayer()) << "slot 1 has no dialog";
        EXPECT_EQ(-1, page->getSlot(1)->getItemId()) << "the slot waits for the answer";
        clearToasts();
    }
}

TEST_F(PetInternalDanTest, ClosedSlotsTwoAndThreeOpenTheAcupointDialog) {
    danPet(30, kFireDan, 0, -1, -1);
    bag(0, kMaterial, 5);
    ASSERT_NE(nullptr, open());
    Tessarine::OpenPetAcupointLayer* dialog = nullptr;
    for (unsigned slot : {2u, 3u}) {
        click(slot);
        EXPECT_TRUE(sentIds().empty()) << slot;
        ASSERT_NE(nullptr, page->getAcupointLayer()) << slot;
        if (dialog) EXPECT_EQ(dialog, page->getAcupointLayer()) << "kept";
        dialog = page->getAcupointLayer();
        EXPECT_EQ(page, dialog->getParent());
        EXPECT_EQ(slot, dialog->getAcupoint());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(page->getSlot(slot), page->getChosenSlot());
        dialog->setVisible(false);
    }
    // Slot 0 opens nothing.
    page->openPetAcupointLayer(0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(sentIds().empty());
}

TEST_F(PetInternalDanTest, EmptySlotOpensTheInlayDialogForIt) {
    danPet(30, kFireDan, 0, kWaterDan, 0);
    ASSERT_NE(nullptr, open());
    click(3);
    Tessarine::InternalDanInlayLayer* dialog = page->getInlayLayer();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(page, dialog->getParent());
    EXPECT_EQ(3u, dialog->getTargetSlot());
    EXPECT_TRUE(dialog->isVisible());
    dialog->setVisible(false);
    click(1);
    EXPECT_EQ(dialog, page->getInlayLayer());
    EXPECT_EQ(1u, dialog->getTargetSlot());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(sentIds().empty());
}

TEST_F(PetInternalDanTest, GatherButtonOpensTheKeptGatherDialog) {
    danPet(30, kFireDan, 0, 0, 0);
    ASSERT_NE(nullptr, open());
    page->btnGetDanCallback(nullptr);
    Tessarine::GatherInternalDanLayer* dialog = page->getGatherLayer();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(page, dialog->getParent());
    EXPECT_TRUE(dialog->isVisible());
    dialog->setVisible(false);
    page->openGatherInternalDanLayer(0);
    EXPECT_EQ(dialog, page->getGatherLayer());
    EXPECT_TRUE(dialog->isVisible());
}

// ---- can-open marks ----

TEST_F(PetInternalDanTest, CanOpenMarksFollowLevelMaterialAndTheClosedSlot) {
    const struct {
        unsigned level, stones;
        int slot1;
        bool marks[4];
    } cases[] = {
        {10, 2, -1, {false, true, false, false}},
        {9, 2, -1, {false, false, false, false}},   // level short
        {10, 1, -1, {false, false, false, false}},   // material short
        {25, 3, -1, {false, true, true, true}},     // acupoint 3 takes the last entry
        {25, 2, -1, {false, true, false, false}},   // ... which needs three stones
        {30, 9, 0, {false, false, true, true}},     // an open slot shows no mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.stones) + "/" + std::to_string(c.slot1));
        hero->pets.clear();
        // Slot 0 closed too: its entry sets no rule, so its mark stays off.
        danPet(c.level, -1, c.slot1, -1, -1);
        bag(0, kMaterial, c.stones);
        ASSERT_NE(nullptr, open());
        for (unsigned i = 0; i < P::kSlotCount; ++i) EXPECT_EQ(c.marks[i], canOpen(i)) << i;
    }
}

TEST_F(PetInternalDanTest, EmptyAcupointTableShowsNoMarks) {
    Tessarine::theAtt.petOpenAcupointRequests.clear();
    danPet(30, kFireDan, -1, -1, -1);
    bag(0, kMaterial, 9);
    ASSERT_NE(nullptr, open());
    for (unsigned i = 0; i < P::kSlotCount; ++i) EXPECT_FALSE(canOpen(i)) << i;
    page->checkCanOpen();
    for (unsigned i = 0; i < P::kSlotCount; ++i) EXPECT_FALSE(canOpen(i)) << i;
}

// ---- taking a dan out ----

TEST_F(PetInternalDanTest, PickSendsTheChosenSlotAndToastsAtOnce) {
    danPet(30, kFireDan, 0, kWaterDan, 0);
    ASSERT_NE(nullptr, open());
    click(2);
    ASSERT_TRUE(pickShown());
    const Frames expected = framesOf([&] { hero->Pet_PickInternalDan(1, 2, true); });
    ASSERT_EQ(1u, expected.size());
    // Only bit 1 picks.
    EXPECT_TRUE(framesOf([&] { page->onOpenChestCallback(2); }).empty());
    const Frames sent = framesOf([&] { page->btnPickDanCallback(nullptr); });
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(318, Tessarine::NetFrameId(sent.front().data()));
    EXPECT_EQ(expected, sent);
    EXPECT_EQ("摘取内丹成功！", lastToast());
    EXPECT_FALSE(pickShown());
    EXPECT_EQ(kWaterDan, page->getSlot(2)->getItemId()) << "the slot waits for the answer";
}

TEST_F(PetInternalDanTest, PickWithAFullBackpackIsRefused) {
    danPet(30, kFireDan, kWaterDan, 0, 0);
    for (unsigned slot = 0; slot < 20; ++slot) bag(slot, 90, 1);
    ASSERT_NE(nullptr, open());
    click(1);
    clearToasts();
    EXPECT_TRUE(framesOf([&] { page->btnPickDanCallback(nullptr); }).empty());
    EXPECT_EQ("背包已满！", lastToast());
}

TEST_F(PetInternalDanTest, PickWithoutAChosenSlotToasts) {
    danPet(30, kFireDan, kWaterDan, 0, 0);
    ASSERT_NE(nullptr, open());
    // A page that was never shown has chosen nothing.
    PetInternalDanLayer* unshown = build<PetInternalDanLayer>(CPetLayer::kInternalDanLayoutPath);
    ASSERT_NE(nullptr, unshown);
    ASSERT_EQ(nullptr, unshown->getChosenSlot());
    clearToasts();
    EXPECT_TRUE(framesOf([&] { unshown->onOpenChestCallback(1); }).empty());
    EXPECT_EQ("未选中内丹！", lastToast());
}

// ---- answers ----

TEST_F(PetInternalDanTest, AnswersUpdateTheSlots) {
    danPet(30, kFireDan, kWaterDan, -1, 0);
    bag(0, kMaterial, 5);
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(canOpen(2));

    // Acupoint 2 opened: the slot is open and empty, its mark gone.
    receive(test_support::IntIntPacketFrame(315, 1, 2));
    EXPECT_EQ((std::vector<int>{kFireDan, kWaterDan, 0, 0}), slotValues());
    EXPECT_FALSE(locked(2));
    EXPECT_FALSE(canOpen(2));

    // A dan inlaid in the chosen slot shows in the labels.
    page->setChooseUnit(2);
    ASSERT_FALSE(shown(page, P::kDanNameTag));
    Tessarine::NetPacket_IntIntInt inlay(317);
    inlay.n1 = 1;
    inlay.n2 = 2;
    inlay.n3 = kWaterDan;
    receive(test_support::PacketFrame(inlay));
    EXPECT_EQ(kWaterDan, page->getSlot(2)->getItemId());
    EXPECT_EQ("水灵丹", text(page, P::kDanNameTag));
    EXPECT_TRUE(shown(page, P::kDanNameTag));
    EXPECT_TRUE(mark(2, PetInternalDanUnitCtl::kChooseTag));

    // Taken out again: empty, the labels hidden.
    receive(test_support::IntIntPacketFrame(318, 1, 2));
    EXPECT_EQ(0, page->getSlot(2)->getItemId());
    EXPECT_FALSE(shown(page, P::kDanNameTag));
    EXPECT_FALSE(shown(page, P::kDanEffectTag));
    EXPECT_EQ((std::vector<int>{kFireDan, kWaterDan, 0, 0}), slotValues());
}

TEST_F(PetInternalDanTest, EventSlotsOutsideTheFourAreIgnored) {
    const Pet pet = danPet(30, kFireDan, kWaterDan, 0, 0);
    ASSERT_NE(nullptr, open());
    for (int slot : {-1, 4, 1000000}) {
        page->OnPetChanged(pet, Tessarine::PetEvent_InlayDan, slot, kWaterDan);
        page->OnPetChanged(pet, Tessarine::PetEvent_Acupoint, slot, 0);
        page->OnPetChanged(pet, Tessarine::PetEvent_PickDan, slot, 0);
    }
    // Other events leave the slots alone.
    page->OnPetChanged(pet, Tessarine::PetEvent_Reset, 1, 0);
    EXPECT_EQ((std::vector<int>{kFireDan, kWaterDan, 0, 0}), slotValues());
}

// The hero's event carries the answers for all its pets: one for a pet not
// shown leaves the shown pet's slots, marks and labels alone.
TEST_F(PetInternalDanTest, AnAnswerForAnotherPetLeavesTheShownSlots) {
    danPet(30, kFireDan, kWaterDan, 0, -1);
    danPet(30, kFireDan, 0, -1, -1);
    ASSERT_NE(nullptr, open());
    const Pet onPage = screen->getSelectedPet();
    ASSERT_TRUE(onPage);
    Pet other;
    for (const Pet& each : hero->pets)
        if (each && each != onPage) other = each;
    ASSERT_TRUE(other);
    page->setChooseUnit(1);
    const std::vector<int> before = slotValues();
    const bool labels = shown(page, P::kDanNameTag);

    const struct {
        Tessarine::PetEvent event;
        int slot;
        int value;
    } answers[] = {
        {Tessarine::PetEvent_InlayDan, 2, kWaterDan},
        {Tessarine::PetEvent_Acupoint, 3, 0},
        {Tessarine::PetEvent_PickDan, 1, 0},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.event);
        hero->petEvent(other, a.event, a.slot, a.value);
        EXPECT_EQ(before, slotValues());
        EXPECT_EQ(labels, shown(page, P::kDanNameTag));
    }
    // The shown pet's answer still reaches its slot.
    hero->petEvent(onPage, Tessarine::PetEvent_PickDan, 1, 0);
    EXPECT_EQ(0, page->getSlot(1)->getItemId());
}

// ---- another player's pets ----

TEST_F(PetInternalDanTest, AnotherPlayersPetsAreOnlyLookedAt) {
    const stl::shared_ptr<Tessarine::QMHeroUnit> other = otherPlayerHero();
    const int values[] = {kFireDan, -1, 0, kWaterDan};
    for (const Pet& pet : other->pets)
        for (int i = 0; i < 4; ++i) pet->danSlots[i] = values[i];
    bag(0, kMaterial, 9);
    ASSERT_NE(nullptr, openOther(other));
    EXPECT_FALSE(page->isEditable());
    EXPECT_FALSE(enabled(P::kGatherButtonTag));
    EXPECT_FALSE(enabled(P::kPickButtonTag));
    EXPECT_FALSE(shown(page, P::kGoldTag));
    EXPECT_FALSE(shown(page, P::kCopperTag));

    for (unsigned slot = 0; slot < P::kSlotCount; ++slot) {
        click(slot);
        EXPECT_EQ(page->getSlot(slot), page->getChosenSlot()) << slot;
    }
    EXPECT_FALSE(pickShown());
    EXPECT_EQ(nullptr, page->getAcupointLayer());
    EXPECT_EQ(nullptr, page->getInlayLayer());
    EXPECT_EQ("水灵丹", text(page, P::kDanNameTag)) << "the chosen dan is still shown";
    page->btnGetDanCallback(nullptr);
    page->btnPickDanCallback(nullptr);
    EXPECT_EQ(nullptr, page->getGatherLayer());
    EXPECT_TRUE(sentIds().empty());
    EXPECT_EQ("", lastToast());

    // Showing the page again keeps it view-only.
    page->setVisible(false);
    page->setVisible(true);
    EXPECT_FALSE(page->isEditable());
    click(2);
    EXPECT_EQ(nullptr, page->getInlayLayer());
}

// ---- money and subscriptions ----

TEST_F(PetInternalDanTest, MoneyEventsRewriteTheIconsAndBlinkOnSpending) {
    danPet(30, kFireDan, 0, 0, 0);
    ASSERT_NE(nullptr, open());
    Tessarine::IconValueCtl* gold =
        dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(page, P::kGoldTag));
    Tessarine::IconValueCtl* copper =
        dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(page, P::kCopperTag));
    ASSERT_NE(nullptr, gold);
    ASSERT_NE(nullptr, copper);
    const struct {
        Tessarine::MoneyClassify kind;
        int amount, delta;
        Tessarine::IconValueCtl* icon;
        bool blinks;
    } cases[] = {
        {Tessarine::MoneyClassify_Gold, 1234, 34, gold, false},
        {Tessarine::MoneyClassify_Gold, 1200, -34, gold, true},
        {Tessarine::MoneyClassify_Copper, 2500000, -1, copper, true},
        {Tessarine::MoneyClassify_Copper, 2600000, 100000, copper, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        run(3.0f);  // the last blink is over
        hero->moneyEvent(c.kind, c.amount, c.delta);
        EXPECT_EQ(Tessarine::MoneyConvert(c.amount).c_str(), text(c.icon, Tessarine::IconValueCtl::kLabelTag));
        EXPECT_EQ(c.blinks, c.icon->valueLabel->numberOfRunningActions() > 0);
    }
    // Another currency touches neither.
    const std::string before = text(gold, Tessarine::IconValueCtl::kLabelTag);
    hero->moneyEvent(Tessarine::MoneyClassify_MagicEquip, 7, -7);
    EXPECT_EQ(before, text(gold, Tessarine::IconValueCtl::kLabelTag));
}

TEST_F(PetInternalDanTest, BackpackChangesRefreshOnlyTheShownDialogs) {
    danPet(30, kFireDan, 0, 0, 0);
    ASSERT_NE(nullptr, open());
    click(1);
    Tessarine::InternalDanInlayLayer* inlay = page->getInlayLayer();
    ASSERT_NE(nullptr, inlay);
    ASSERT_NE(nullptr, inlay->getList());
    EXPECT_EQ(0u, inlay->getList()->getUnitCounts());
    const stl::shared_ptr<Tessarine::QMWallet> backpack = hero->GetWallet(Tessarine::Wallet_1);
    auto give = [&](unsigned slot, unsigned item) {
        backpack->SwapItem(slot, Tessarine::QMGoods::make(item), Tessarine::WalletSynch_Notify);
    };
    give(3, kWaterDan);
    EXPECT_EQ(1u, inlay->getList()->getUnitCounts()) << "shown: listed at once";

    inlay->setVisible(false);
    give(4, kFireDan);
    EXPECT_EQ(1u, inlay->getList()->getUnitCounts()) << "hidden: left alone";
    inlay->setVisible(true);
    EXPECT_EQ(2u, inlay->getList()->getUnitCounts());
}

TEST_F(PetInternalDanTest, ARemovedPageHearsNoMoreEvents) {
    const Pet pet = danPet(30, kFireDan, 0, 0, 0);
    ASSERT_NE(nullptr, open());
    Tessarine::QMWallet* backpack = hero->wallets[Tessarine::Wallet_1].get();
    const size_t listeners[] = {hero->moneyEvent.size(), hero->petEvent.size(), backpack->changeEvent.size()};
    PetInternalDanLayer* extra = build<PetInternalDanLayer>(CPetLayer::kInternalDanLayoutPath);
    ASSERT_NE(nullptr, extra);
    extra->setVisible(true);
    const size_t withExtra[] = {hero->moneyEvent.size(), hero->petEvent.size(), backpack->changeEvent.size()};
    extra->removeFromParentAndCleanup(true);
    built.clear();
    frame(0.0f);  // the autorelease pool lets it go
    const size_t after[] = {hero->moneyEvent.size(), hero->petEvent.size(), backpack->changeEvent.size()};
    const char* const events[] = {"money", "pet", "backpack"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(listeners[i] + 1, withExtra[i]) << events[i] << ": the page listens while it lives";
        EXPECT_EQ(listeners[i], after[i]) << events[i] << ": the removed page still listens";
    }
    // Nothing is left to call the freed page (the sanitizer would tell).
    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 5, -1);
    hero->petEvent(pet, Tessarine::PetEvent_PickDan, 1, 0);
    backpack->changeEvent(backpack, Tessarine::WalletEvent_Slots, 0);
}

// ---- screenshot ----

class PetInternalDanRender : public PetInternalDanTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(PetInternalDanRender, PageWithClosedEmptyAndFilledSlots) {
    // The last acupoint closed with its mark: level and stones suffice.
    danPet(26, kFireDan, kWaterDan, 0, -1);
    bag(0, kMaterial, 5);
    hero->currencies[Tessarine::MoneyClassify_Gold] = 12800;
    hero->currencies[Tessarine::MoneyClassify_Copper] = 3560000;
    ASSERT_NE(nullptr, open());
    click(1);
    ASSERT_TRUE(canOpen(3));
    run(0.5f);
    ASSERT_NO_FATAL_FAILURE(snapView("PetInternalDanRender", "page"));
}

}  // namespace petinternaldanlayer_test
