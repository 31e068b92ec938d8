// The gem view: the holes of the chosen piece (gems, holes that may be dug,
// locked holes with their opening grade), digging and its price, inlaying,
// dismounting and merging in place, the compose panel with its count, prices
// and gold questions, the compose animation, the events it follows, and the
// two panels drawn offscreen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCProgressTimer.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"
#include "net/packets/WalletPackets.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/EquipmentGemLayer.h"
#include "ui/screens/equip/ForgeTestSupport.h"

namespace equipmentgemlayer_test {

using Tessarine::CEquipmentGemLayer;
using Tessarine::GemHoleItemCtl;
using Tessarine::MessageLayer;
using namespace forge_test_support;

// The raw bytes of one sent frame, header included.
typedef std::vector<unsigned char> Bytes;

// Shared ground for both panels. Goods and prices are prepared first, open() builds the layer and
// drops what it sent, and then a test calls a handler and looks at the question box, the notices,
// the frames and the sounds. No server answers here, so wallets change only when a test changes
// them.
class GemTest : public ForgeFixture {
protected:
    // Gives each sound key a path of its own, so that played() can tell from the recorded file
    // which of the effects was started.
    void SetUp() override {
        ForgeFixture::SetUp();
        if (HasFatalFailure()) return;
        const char* const sounds[][2] = {{"Sound/Forge", "sound/forge/forge.wav"},
                                         {"Sound/Suc", "sound/forge/success.wav"},
                                         {"Sound/LevUp", "sound/forge/levup.wav"},
                                         {"Sound/GemCom", "sound/forge/gem_compose.wav"}};
        for (const auto& sound : sounds) app->getConfig().AddAttribEx(sound[0]) = sound[1];
    }
    // The notice layer is shared between tests, so it is dropped here before the base fixture
    // takes down the rest.
    void TearDown() override {
        Tessarine::TipInfoLayer::purgeData();
        ForgeFixture::TearDown();
    }

    // The screen on the main layer, showing a panel for slot 1.
    CEquipmentGemLayer* open(bool compose = false, int slot = 1) {
        gem = build<CEquipmentGemLayer>(CEquipmentGemLayer::kLayoutPath);
        // ASSERT_NE cannot be used in a function that returns a value, so a failed build is noted
        // here and null is returned for the caller to assert on.
        EXPECT_NE(nullptr, gem);
        if (gem) gem->ShowCompose(compose, slot);
        // Showing the layer sends a request of its own. It is thrown away here so that the next
        // sent() holds only what the test caused.
        takeFrames();
        return gem;
    }

    // Rows are appended, so the order of the calls is the order in the table. The two numbers are
    // the copper and gold price of a single compose.
    static void composeRow(int copper, int gold) {
        Tessarine::BaoShiComposeUse row;
        row.copperCost = copper;
        row.goldCost = gold;
        Tessarine::theAtt.gemComposeUses.push_back(row);
    }

    // Worn piece in slot 1 with exactly these dug holes (0: an empty hole).
    void wearWithHoles(unsigned int id, const std::vector<unsigned int>& holes) {
        stl::shared_ptr<Tessarine::QMGoods> piece = goods(id);
        // A new piece comes with its first hole dug.
        piece->gems.clear();
        // Each entry becomes one dug hole. For an id the gem's record is taken from freshly made
        // goods; for 0 the empty reference is stored, which stands for a hole without a gem.
        for (unsigned int gemId : holes) {
            REF<Tessarine::ItemAttribute> record;
            if (gemId) record = Tessarine::QMGoods::make(gemId)->item;
            piece->gems.push_back(record);
        }
        put(Tessarine::Wallet_0, 1, piece);
    }
    // Silent by default, so an open layer is not told about the change. Tests that want the bag's
    // event pass the notifying mode, the others refresh by hand or fill the bag before opening.
    void bagGems(unsigned int slot, unsigned int id, unsigned int count,
                 Tessarine::WalletSynchClassify synch = Tessarine::WalletSynch_Silent) {
        put(Tessarine::Wallet_4, slot, goods(id, 0, count), synch);
    }

    // Cells count from 0, as do the hole indices sent in the packets, while worn slots count from
    // 1.
    GemHoleItemCtl* hole(int i) { return gem ? gem->getHole(i) : nullptr; }
    // Null when there is no layer, no bag grid, or when the unit is not an item icon.
    Tessarine::ItemIconCtl* bagCell(unsigned long slot) {
        return gem && gem->getBag() ? dynamic_cast<Tessarine::ItemIconCtl*>(gem->getBag()->getUnit(slot)) : nullptr;
    }
    // The text <no cell> keeps a missing cell apart from an empty label.
    std::string holeText(int i, int tag) { return hole(i) ? labelText(hole(i)->getChildByTag(tag)) : "<no cell>"; }
    bool holeLabelShown(int i, int tag) {
        cocos2d::CCNode* label = hole(i) ? hole(i)->getChildByTag(tag) : nullptr;
        return label && label->isVisible();
    }
    // The inner icon's child 4: the hole picture or the lock mark.
    cocos2d::CCNode* holeMark(int i) {
        // The mark sits on the icon inside the hole cell, not on the cell, so the lookup goes
        // through that icon. A dug hole has no mark, and null is then the expected answer.
        Tessarine::ItemIconCtl* inner = hole(i) ? hole(i)->getInnerIcon() : nullptr;
        return inner ? inner->getChildByTag(GemHoleItemCtl::kHoleImgTag) : nullptr;
    }
    std::string iconText(int tag) {
        Tessarine::IconValueCtl* icon =
            dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(gem, tag));
        return icon ? labelText(icon->valueLabel) : "<none>";
    }

    // A button of the box is a menu item that carries its text in a label of its own, so it needs
    // one step more than the plain text parts.
    std::string boxText(int tag) {
        MessageLayer* shown = box();
        if (!shown) return "<no box>";
        cocos2d::CCNode* part = shown->findPart(tag);
        if (cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(part))
            return labelText(button->getLabel());
        return labelText(part);
    }
    // Reads the amount shown in the box, which the tests compare with the amount named in the
    // question.
    std::string boxValue() {
        Tessarine::IconValueCtl* value =
            box() ? dynamic_cast<Tessarine::IconValueCtl*>(box()->findPart(MessageLayer::kTagValue)) : nullptr;
        return value ? labelText(value->valueLabel) : "<none>";
    }
    // Closes the box as if buttons had been pressed; the values can be combined, such as the first
    // button with the switch that stops further questions. The handler runs first, then any box
    // left is removed, so that a later box() can only find a new question.
    void answer(unsigned int buttons) {
        ASSERT_NE(nullptr, box());
        box()->onCloseMessageBox(buttons);
        while (box()) box()->removeFromParentAndCleanup(true);
    }

    // Shown notices, newest first.
    static std::vector<std::string> toasts() {
        std::vector<std::string> lines;
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        // A notice layer that is not attached to the scene counts as showing nothing, whatever its
        // lines still hold.
        if (!tip || !tip->getParent()) return lines;
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible() && line->getString() && *line->getString())
                lines.push_back(line->getString());
        }
        return lines;
    }
    std::string lastToast() {
        const std::vector<std::string> lines = toasts();
        return lines.empty() ? "" : lines.front();
    }
    // Clears the notices and lets the repeat window pass.
    void clearToasts() {
        Tessarine::TipInfoLayer::closeTip();
        run(0.3f);
    }

    std::string profile(const char* key) const { return app->getProfile().FindAttribValueEx(key).c_str(); }
    // Writes the same value that the switch in the question box stores, so the action behind this
    // key goes ahead without asking.
    void affirm(const char* key) { app->getProfile().AddAttribEx(key) = "1"; }

    // The frames sent since the last call, with their ids.
    std::vector<Bytes> sent() { return takeFrames(); }
    static unsigned short idOf(const Bytes& frame) { return Tessarine::NetFrameId(frame.data()); }
    // True only if the packet accepted the data and the stream met no error, so a frame that is
    // too short is not taken for a match.
    static bool readFrame(const Bytes& frame, Tessarine::NetPacket& packet) {
        Tessarine::NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
        return packet.OnRead(in) && !in.error;
    }
    // The size is checked first because reading the id needs a whole header. The result points
    // into the given vector and is valid only as long as that lives; on the temporary from sent()
    // it serves just as a test against null.
    static const Bytes* find(const std::vector<Bytes>& frames, unsigned short id) {
        for (const Bytes& frame : frames)
            if (frame.size() >= Tessarine::c_NetFrameHeaderSize && idOf(frame) == id) return &frame;
        return nullptr;
    }
    // Checks the first two numbers of the operation log and leaves the third open. The assertions
    // leave only this helper, so the calling test goes on after a failure here.
    static void expectLog(const std::vector<Bytes>& frames, int a, int b) {
        const Bytes* frame = find(frames, 240);
        ASSERT_NE(nullptr, frame) << "no operation log";
        Tessarine::NetPacket_IntIntInt log(240);
        ASSERT_TRUE(readFrame(*frame, log));
        EXPECT_EQ(a, log.n1);
        EXPECT_EQ(b, log.n2);
    }
    // Several requests carry just two numbers, so the id is passed in and also printed with a
    // mismatch.
    static void expectIntInt(const std::vector<Bytes>& frames, unsigned short id, int n1, int n2) {
        const Bytes* frame = find(frames, id);
        ASSERT_NE(nullptr, frame) << "no frame " << id;
        Tessarine::NetPacket_IntInt packet(id);
        ASSERT_TRUE(readFrame(*frame, packet));
        EXPECT_EQ(n1, packet.n1) << id;
        EXPECT_EQ(n2, packet.n2) << id;
    }
    // Inlaying and dismounting share frame 73. With mode 1 the second number is the gem's bag
    // slot, with mode 0 it is the index of the hole. Unit 0 is the hero.
    static void expectInlay(const std::vector<Bytes>& frames, int mode, unsigned int slot, unsigned int second) {
        const Bytes* frame = find(frames, 73);
        ASSERT_NE(nullptr, frame) << "no frame 73";
        Tessarine::NetPacket_InalyGem packet(73);
        ASSERT_TRUE(readFrame(*frame, packet));
        EXPECT_EQ(0, packet.unitIndex);
        EXPECT_EQ(mode, packet.mode);
        EXPECT_EQ(slot, packet.equipSlot);
        EXPECT_EQ(second, packet.secondSlot);
    }

    // Looks through all the sounds since the test began, so it tells that a sound came but not how
    // often or when.
    bool played(const char* file) const {
        for (const std::string& sound : app->sounds)
            if (sound == file) return true;
        return false;
    }

    // The layer opened last; the helpers above read from it and most of them accept null.
    CEquipmentGemLayer* gem = nullptr;
};

// ---- the holes ----

TEST_F(GemTest, APieceWithThreeHoleRoomAndOneDugHole) {
    // The grade-1 sword may have three holes; its advance (grade 2) four.
    struct Case {
        unsigned int inHole;
        const char* title;
        const char* value;
    };
    // The same piece is shown once with a ruby in its dug hole and once with the hole empty, where
    // title and value must be blank.
    const Case cases[] = {{kRuby, "攻击", "+20"}, {0, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inHole);
        wearWithHoles(kSword2, {c.inHole});
        ASSERT_NE(nullptr, open());
        ASSERT_NE(nullptr, gem->getHoleGrid());
        ASSERT_EQ(6u, gem->getHoleGrid()->getUnitCount());

        // Cell 0: the dug hole, its gem or nothing, not diggable, no mark.
        ASSERT_NE(nullptr, hole(0));
        EXPECT_FALSE(hole(0)->isDiggable());
        // The cell and its inner icon each keep an item record. Both are compared, with 0 standing
        // for none, so that the picture cannot differ from the data behind it.
        EXPECT_EQ(c.inHole ? kRuby : 0u, hole(0)->getItemAttribute() ? hole(0)->getItemAttribute()->ID : 0u);
        EXPECT_EQ(c.inHole ? kRuby : 0u,
                  hole(0)->getInnerIcon()->getItemAttribute() ? hole(0)->getInnerIcon()->getItemAttribute()->ID : 0u);
        EXPECT_EQ(nullptr, holeMark(0));
        EXPECT_EQ(c.title, holeText(0, GemHoleItemCtl::kTitleTag));
        EXPECT_EQ(c.value, holeText(0, GemHoleItemCtl::kValueTag));

        // Cells 1 and 2: the hole picture, diggable.
        for (int i = 1; i <= 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(hole(i)->isDiggable());
            cocos2d::CCNode* mark = holeMark(i);
            ASSERT_NE(nullptr, mark);
            EXPECT_TRUE(mark->isVisible());
            EXPECT_NE(nullptr, dynamic_cast<cocos2d::CCSprite*>(mark));
            EXPECT_EQ(nullptr, hole(i)->getItemAttribute());
            EXPECT_TRUE(holeLabelShown(i, GemHoleItemCtl::kTitleTag));
        }
        // Cells 3 to 5: locked; 3 opens at the advance's grade (2, shown
        // counted from 1), there is no further step for 4 and 5.
        for (int i = 3; i <= 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(hole(i)->isDiggable());
            ASSERT_NE(nullptr, holeMark(i));
            EXPECT_TRUE(holeMark(i)->isVisible()) << "lock mark";
            EXPECT_FALSE(holeLabelShown(i, GemHoleItemCtl::kTitleTag));
        }
        EXPECT_EQ("3阶开启", holeText(3, GemHoleItemCtl::kValueTag));
        EXPECT_TRUE(holeLabelShown(3, GemHoleItemCtl::kValueTag));
        // The advance chain offers nothing for cell 4, so it must not repeat the grade shown on
        // cell 3.
        EXPECT_NE("3阶开启", holeText(4, GemHoleItemCtl::kValueTag));
        // The layer leaves the scene and the fixture's list together, so the next case starts with
        // a single fresh layer.
        built.back()->removeFromParentAndCleanup(true);
        built.pop_back();
    }
}

TEST_F(GemTest, EachStepOfTheAdvanceChainOpensItsHoles) {
    // The grade-0 sword: one hole; 41 (grade 1) raises it to 3, 42 (grade 2) to 4.
    wearWithHoles(kSword, {});
    ASSERT_NE(nullptr, open());
    // No hole is dug yet and the sword has room for one, so only cell 0 can be dug. The labels add
    // one to the grade: grade 1 opens the cells 1 and 2 and reads as 2, grade 2 opens cell 3 and
    // reads as 3.
    EXPECT_TRUE(hole(0)->isDiggable());
    EXPECT_EQ("2阶开启", holeText(1, GemHoleItemCtl::kValueTag));
    EXPECT_EQ("2阶开启", holeText(2, GemHoleItemCtl::kValueTag));
    EXPECT_EQ("3阶开启", holeText(3, GemHoleItemCtl::kValueTag));
    EXPECT_FALSE(hole(1)->isDiggable());
}

TEST_F(GemTest, ACycleInTheAdvanceChainEnds) {
    // A table whose last piece advances back into the first.
    const std::string table = ForgeItemTable();
    std::string cyclic = table;
    const std::string last = "ID=\"42\" Guid=\"" + Guid(42) + "\"";
    const size_t at = cyclic.find(last);
    // The new attribute goes right behind this text. If the text were not found, the insert
    // position would be meaningless and the table would not contain the cycle.
    ASSERT_NE(std::string::npos, at);
    // Makes item 42 advance into the first sword, so following the chain from any of these swords
    // never reaches an end by itself.
    cyclic.insert(at + last.size(), " GuidForge=\"" + Guid(kSword) + "\"");
    clearWallets();
    // The old table swap is ended before the next one is made. With a single reset(new ...) the
    // new object would be built first and the old one destroyed after it, so the two would
    // overlap.
    forgeItems.reset();
    forgeItems.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
        Tessarine::theAtt.m_ItemAttribute, cyclic));
    wearWithHoles(kSword2, {});
    ASSERT_NE(nullptr, open());
    // Getting here at all shows that the walk stops on the cycle. The step from kSword2 to item 42
    // must still be found and give the same grade as before.
    EXPECT_EQ("3阶开启", holeText(3, GemHoleItemCtl::kValueTag));
}

TEST_F(GemTest, NoChosenPieceLeavesEveryHoleLocked) {
    // Slot -1 means that no piece is chosen. The cells still exist, but they are neither diggable
    // nor do they name an opening grade.
    ASSERT_NE(nullptr, open(false, -1));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(hole(i)->isDiggable());
        EXPECT_FALSE(holeLabelShown(i, GemHoleItemCtl::kValueTag));
    }
    // Every action on a piece is refused with the same notice.
    bagGems(0, kRuby, 2);
    // The rubies were put in silently, so the bag cells are refreshed by hand before one of them
    // is used.
    gem->updateGoods(-1);
    // The handlers are called by name through the cell, the way an item description calls them, so
    // the names must match those the layer registers.
    for (const char* handler : {"itemcallback_Inlay", "itemcallback_DismountGem", "itemcallback_DigHole",
                                "itemcallback_Gem_ComposeInlay"}) {
        SCOPED_TRACE(handler);
        // All four handlers give the same text. Without clearing, the notice of one could be taken
        // for that of the next.
        clearToasts();
        bagCell(0)->CallBackDescLayer(handler);
        EXPECT_EQ("没有选定的装备", lastToast());
        EXPECT_EQ(nullptr, box());
    }
    EXPECT_TRUE(sent().empty());
}

// ---- digging ----

TEST_F(GemTest, DiggingAsksForTenGoldPerHoleAlreadyDug) {
    money(0, 100);
    struct Case {
        std::vector<unsigned int> holes;
        const char* gold;
    };
    // Each hole that is already dug adds ten gold, whether it holds a gem or not: none costs 0,
    // one costs 10 and two cost 20.
    const Case cases[] = {{{}, "0"}, {{0}, "10"}, {{kRuby, 0}, "20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        wearWithHoles(kSword2, c.holes);
        ASSERT_NE(nullptr, open());
        // Holes are dug in order, so the number of dug holes is also the index of the first one
        // that can be dug.
        const int next = static_cast<int>(c.holes.size());
        // A touch on the first diggable hole.
        ASSERT_TRUE(hole(next)->isDiggable());
        hole(next)->openItemDesc();
        ASSERT_NE(nullptr, box());
        EXPECT_EQ("本次打孔需花费", boxText(MessageLayer::kTagContent));
        EXPECT_EQ("打 孔", boxText(MessageLayer::kTagButton1));
        EXPECT_EQ(c.gold, boxValue());
        EXPECT_TRUE(sent().empty()) << "nothing goes out before the answer";
        answer(MessageLayer::kResultFirst);
        const std::vector<Bytes> frames = sent();
        // The request names the unit and the worn slot but no hole, and it leaves only after the
        // first button was pressed.
        expectIntInt(frames, 76, 0, 1);
        expectLog(frames, 10, 2);
        // Agreeing without the switch must not store anything, or the next hole would be dug
        // without a question.
        EXPECT_EQ("", profile("Affirm/DigHole/Value"));
    }
}

TEST_F(GemTest, TheDigAnswerMayStopAskingAndTheSecondButtonDigsNothing) {
    wearWithHoles(kSword2, {});
    ASSERT_NE(nullptr, open());
    hole(0)->openItemDesc();
    // The second button is the refusal: the box goes and no request is sent.
    answer(MessageLayer::kResultSecond);
    EXPECT_TRUE(sent().empty());

    hole(0)->openItemDesc();
    // Both flags in one answer mean yes, and do not ask again. The request goes out and the
    // profile keeps the setting together with its display name.
    answer(MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff);
    EXPECT_NE(nullptr, find(sent(), 76));
    EXPECT_EQ("1", profile("Affirm/DigHole/Value"));
    EXPECT_EQ("打孔", profile("Affirm/DigHole/Name"));

    // From now on a touch digs at once.
    hole(0)->openItemDesc();
    // The same touch as before now leads to the request directly, with no box between.
    EXPECT_EQ(nullptr, box());
    EXPECT_NE(nullptr, find(sent(), 76));
}

TEST_F(GemTest, ATouchOnADugEmptyHoleOrALockedHoleDoesNothing) {
    wearWithHoles(kSword2, {0});
    ASSERT_NE(nullptr, open());
    // Cell 0 is dug but empty and cell 4 is locked, the two states in which a cell has neither a
    // gem to describe nor a hole to dig.
    for (int i : {0, 4}) {
        hole(i)->openItemDesc();
        EXPECT_EQ(nullptr, box()) << i;
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(GemTest, DiggingAFullPieceIsRefusedBeforeAnyQuestion) {
    // Three dug holes use up all the room of this sword, even though none of them holds a gem.
    wearWithHoles(kSword2, {0, 0, 0});
    ASSERT_NE(nullptr, open());
    // No cell can be dug any more, so a touch would not get this far. The handler is called
    // directly to reach its own check.
    gem->itemCallback_DigHole(hole(2));
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ("没有可以打孔的位置了", lastToast());
    EXPECT_TRUE(sent().empty());
}

TEST_F(GemTest, TheDugHoleEffectIsOnlyForTheChosenSlot) {
    wearWithHoles(kSword2, {0, 0});
    ASSERT_NE(nullptr, open());
    const unsigned int before = gem->getChildrenCount();
    // Slot 1 is chosen, so news about slot 2 must add neither an effect node nor a sound.
    gem->showDigHoleAnimation(0, 2);
    EXPECT_EQ(before, gem->getChildrenCount());
    EXPECT_FALSE(played("sound/forge/forge.wav"));
    // A unit the hero does not have, or a piece without holes: nothing either.
    gem->showDigHoleAnimation(7, 1);
    EXPECT_EQ(before, gem->getChildrenCount());

    gem->showDigHoleAnimation(0, 1);
    EXPECT_TRUE(played("sound/forge/forge.wav"));
    // The sound starts at once, but the effect needs its picture. The test delivers it and runs a
    // frame of zero length, after which the node must be there.
    ASSERT_TRUE(deliverPictures());
    frame(0.0f);
    EXPECT_EQ(before + 1, gem->getChildrenCount()) << "the effect over the newest hole";
}

// ---- gems in the piece ----

TEST_F(GemTest, InlayingSendsTheChosenSlotAndTheGemsBagSlot) {
    wearWithHoles(kSword2, {0});
    // The sapphire lies in bag slot 3 while the chosen slot is 1, so a mix-up of the two numbers
    // in the packet would show.
    bagGems(3, kSapphire, 1);
    ASSERT_NE(nullptr, open());
    ASSERT_NE(nullptr, bagCell(3));
    gem->itemCallback_Inlay(bagCell(3));
    const std::vector<Bytes> frames = sent();
    expectInlay(frames, 1, 1, 3);
    expectLog(frames, 10, 1);
    EXPECT_TRUE(played("sound/forge/levup.wav"));
}

TEST_F(GemTest, InlayingASecondGemOfAKindIsRefused) {
    // A second, empty hole is there on purpose: the refusal can then only come from the ruby
    // already in the piece.
    wearWithHoles(kSword2, {kRuby, 0});
    bagGems(0, kRuby, 1);
    ASSERT_NE(nullptr, open());
    // A double click on a gem goes through the same check as the inlay command.
    gem->itemCallback_DoubleClick(bagCell(0));
    EXPECT_EQ("装备上已镶嵌了同类别的宝石", lastToast());
    EXPECT_TRUE(sent().empty());
}

TEST_F(GemTest, DismountingSendsTheTouchedCellsHoleIndex) {
    wearWithHoles(kSword2, {kRuby, kSapphire});
    ASSERT_NE(nullptr, open());
    // The holes are taken in reverse order, so an index that merely counts up would fail. Both
    // gems stay in the piece, since sending the request does not change it.
    for (int i : {1, 0}) {
        SCOPED_TRACE(i);
        gem->itemCallback_DismountGem(hole(i));
        const std::vector<Bytes> frames = sent();
        expectInlay(frames, 0, 1, static_cast<unsigned int>(i));
        expectLog(frames, 10, 4);
    }
}

TEST_F(GemTest, MergingInPlaceAsksForOneComposesGold) {
    composeRow(100, 0);
    composeRow(100, 5);
    money(1000, 50);
    // The ruby is in hole 1 and one more lies in the bag, which together make the two gems needed
    // for a compose.
    wearWithHoles(kSword2, {kSapphire, kRuby});
    bagGems(0, kRuby, 1);
    ASSERT_NE(nullptr, open());
    gem->itemcallback_Gem_ComposeInlay(hole(1));
    ASSERT_NE(nullptr, box());
    EXPECT_EQ("此次合成需要5个元宝，你确定要合成吗？", boxText(MessageLayer::kTagContent));
    EXPECT_EQ("合成", boxText(MessageLayer::kTagButton1));
    EXPECT_EQ("5", boxValue());
    EXPECT_TRUE(sent().empty());
    answer(MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff);
    // The two numbers are the hole index and the worn slot, both 1 here. The test without a price
    // uses hole 0 and shows which of them is the hole.
    expectIntInt(sent(), 74, 1, 1);
    EXPECT_EQ("1", profile("Affirm/ComposeInlay/Value"));
    EXPECT_TRUE(played("sound/forge/levup.wav"));
}

TEST_F(GemTest, MergingInPlaceWithoutAPriceGoesOnAtOnce) {
    // A price of no gold: nothing to ask.
    composeRow(0, 0);
    wearWithHoles(kSword2, {kRuby});
    bagGems(0, kRuby, 1);
    ASSERT_NE(nullptr, open());
    gem->itemcallback_Gem_ComposeInlay(hole(0));
    // With no gold to pay there is no question, although nothing in the profile has turned it off.
    EXPECT_EQ(nullptr, box());
    expectIntInt(sent(), 74, 0, 1);
}

// ---- the compose panel ----

class GemComposeTest : public GemTest {
protected:
    // Prices, purse and bag come before open(), because the layer reads them when it is built.
    // Seven rubies make three composes with one left over, costing 300 copper and 15 gold, which
    // the purse covers. The single sapphire is the gem that cannot be composed.
    void SetUp() override {
        GemTest::SetUp();
        if (HasFatalFailure()) return;
        composeRow(100, 5);
        money(10000, 100);
        bagGems(0, kRuby, 7);
        bagGems(1, kSapphire, 1);
        ASSERT_NE(nullptr, open(true));
    }
    // Chooses the bag cell's gem for composing.
    void choose(unsigned long slot) {
        // Choosing also sends an operation log, so tests that count frames afterwards call sent()
        // first to drop it.
        gem->itemCallback_Compose(bagCell(slot));
    }
    cocos2d::CCMenuItem* composeButton() {
        return dynamic_cast<cocos2d::CCMenuItem*>(
            Tessarine::NodeUtil::getDeepChildByTag(gem, CEquipmentGemLayer::kComposeButtonTag));
    }
};

TEST_F(GemComposeTest, ChoosingAGemShowsItItsResultAndThePrices) {
    EXPECT_TRUE(shown(gem, CEquipmentGemLayer::kComposePanelTag));
    EXPECT_TRUE(shown(gem, CEquipmentGemLayer::kComposeExtraTag));
    EXPECT_FALSE(shown(gem, CEquipmentGemLayer::kInlayPanelTag));
    ASSERT_NE(nullptr, composeButton());
    // With no gem chosen the button is visible but disabled, and the empty icon shows its hint.
    EXPECT_FALSE(composeButton()->isEnabled());
    cocos2d::CCNode* hint = Tessarine::NodeUtil::getDeepChildByTag(gem, CEquipmentGemLayer::kSourceIconTag);
    ASSERT_NE(nullptr, hint);
    hint = hint->getChildByTag(CEquipmentGemLayer::kEmptyHintTag);
    ASSERT_NE(nullptr, hint);
    EXPECT_TRUE(hint->isVisible());

    choose(0);
    expectLog(sent(), 10, 3);
    EXPECT_EQ(kRuby, gem->getComposeGem());
    EXPECT_TRUE(composeButton()->isEnabled());
    Tessarine::ItemIconCtl* source = dynamic_cast<Tessarine::ItemIconCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(gem, CEquipmentGemLayer::kSourceIconTag));
    Tessarine::ItemIconCtl* result = dynamic_cast<Tessarine::ItemIconCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(gem, CEquipmentGemLayer::kResultIconTag));
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, result);
    ASSERT_NE(nullptr, source->getItemAttribute());
    EXPECT_EQ(kRuby, source->getItemAttribute()->ID);
    ASSERT_NE(nullptr, result->getItemAttribute());
    EXPECT_EQ(kRuby2, result->getItemAttribute()->ID);
    EXPECT_FALSE(source->getChildByTag(CEquipmentGemLayer::kEmptyHintTag)->isVisible());
    EXPECT_FALSE(result->getChildByTag(CEquipmentGemLayer::kEmptyHintTag)->isVisible());
    // The first number is how many rubies are held and the second how many one compose takes. It
    // does not change with the chosen count.
    EXPECT_EQ("7/2", text(gem, CEquipmentGemLayer::kHeldCountTag));
    EXPECT_EQ("1", text(gem, CEquipmentGemLayer::kComposeCountTag));
    EXPECT_EQ("100", iconText(CEquipmentGemLayer::kCopperPriceTag));
    EXPECT_EQ("5", iconText(CEquipmentGemLayer::kGoldPriceTag));

    // The count starts at 1, so two steps make 3, and both prices are multiplied with it: 3 * 100
    // copper and 3 * 5 gold.
    gem->BtnAdd(nullptr);
    gem->BtnAdd(nullptr);
    EXPECT_EQ("3", text(gem, CEquipmentGemLayer::kComposeCountTag));
    EXPECT_EQ("300", iconText(CEquipmentGemLayer::kCopperPriceTag));
    EXPECT_EQ("15", iconText(CEquipmentGemLayer::kGoldPriceTag));
}

TEST_F(GemComposeTest, TheHeldCountIsGreenFromTwoGems) {
    struct Case {
        unsigned int held;
        const char* text;
        cocos2d::ccColor3B colour;
    };
    const Case cases[] = {{7, "7/2", {0, 255, 0}}, {2, "2/2", {0, 255, 0}}, {1, "1/2", {65, 38, 12}}};
    // The gem is chosen while seven are held. With the single ruby of the last case the choice
    // itself would be refused.
    choose(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        // Held changed without the bag's event, so the chosen gem stays.
        bagGems(0, kRuby, c.held);
        // Recalculates from the bag without the event, which would have dropped the gem when only
        // one is left.
        gem->updateComposeData();
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(
            Tessarine::NodeUtil::getDeepChildByTag(gem, CEquipmentGemLayer::kHeldCountTag));
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(c.text, labelText(label));
        EXPECT_EQ(c.colour.r, label->getColor().r);
        EXPECT_EQ(c.colour.g, label->getColor().g);
        EXPECT_EQ(c.colour.b, label->getColor().b);
    }
}

TEST_F(GemComposeTest, ChoosingAGemOfWhichOneIsHeldIsRefused) {
    choose(1);
    // A refused choice leaves no gem behind, so the compose gem stays 0 and the choice is not
    // logged either.
    EXPECT_EQ(0u, gem->getComposeGem());
    EXPECT_EQ("宝石数量不足", lastToast());
    EXPECT_TRUE(sent().empty()) << "no log for a refused choice";
}

TEST_F(GemComposeTest, TheCountStaysBetweenOneAndTheMost) {
    // No gem chosen: the count buttons say so.
    gem->BtnAdd(nullptr);
    // Both buttons need a gem first. The notice is cleared between them, as the second one gives
    // the same text again.
    EXPECT_EQ("请放入要合成的宝石", lastToast());
    clearToasts();
    gem->BtnSubTract(nullptr);
    EXPECT_EQ("请放入要合成的宝石", lastToast());
    clearToasts();

    choose(0);
    gem->BtnSubTract(nullptr);
    // The count is already 1 after choosing, so minus only gives a notice and does not go down to
    // 0.
    EXPECT_EQ("已经最小值", lastToast());
    EXPECT_EQ(1u, gem->getComposeCount());
    clearToasts();
    gem->BtnMax(nullptr);
    EXPECT_EQ(3u, gem->getComposeCount()) << "seven gems make three composes";
    EXPECT_EQ("3", text(gem, CEquipmentGemLayer::kComposeCountTag));
    gem->BtnAdd(nullptr);
    EXPECT_EQ("宝石合成数已经是最大值", lastToast());
    EXPECT_EQ(3u, gem->getComposeCount());
    gem->BtnSubTract(nullptr);
    EXPECT_EQ(2u, gem->getComposeCount());
    // The price follows the count downwards too: 2 * 5 = 10.
    EXPECT_EQ("10", iconText(CEquipmentGemLayer::kGoldPriceTag));
}

// The question states the whole charge of the count that will be composed.
TEST_F(GemComposeTest, TheComposeQuestionNamesTheWholeCharge) {
    const struct {
        bool subtract;  // one fewer than the most
        unsigned int count;
        const char* gold;
    } cases[] = {{false, 3, "15"}, {true, 2, "10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // After the first pass the count is 0, so the gem is chosen again to start the second one
        // from a valid count. The seven rubies are still in the bag.
        choose(0);
        gem->BtnMax(nullptr);
        if (c.subtract) gem->BtnSubTract(nullptr);
        ASSERT_EQ(c.count, gem->getComposeCount());
        // Drops the log sent by choosing, so that the check for silence before the answer looks
        // only at the compose button.
        sent();
        gem->btnComposeCallback(nullptr);
        ASSERT_NE(nullptr, box());
        EXPECT_EQ(std::string("此次合成需要") + c.gold + "个元宝，你确定要合成吗？", boxText(MessageLayer::kTagContent));
        EXPECT_EQ(c.gold, boxValue());
        EXPECT_EQ("合成", boxText(MessageLayer::kTagButton1));
        EXPECT_TRUE(sent().empty());
        answer(MessageLayer::kResultFirst);
        const std::vector<Bytes> frames = sent();
        // The request carries the gem's id and the number of composes, not the number of gems used
        // up.
        expectIntInt(frames, 72, static_cast<int>(kRuby), static_cast<int>(c.count));
        expectLog(frames, 10, 3);
        EXPECT_EQ("", profile("Affirm/Compose/Value"));
    }
}

TEST_F(GemComposeTest, ComposeAllAsksForEveryComposesGold) {
    // Works straight from the bag cell with nothing chosen before. It sets the gem and the highest
    // count itself, which the checks below read back.
    gem->itemcallback_Gem_AllCompose(bagCell(0));
    ASSERT_NE(nullptr, box());
    EXPECT_EQ("此次合成需要15个元宝，你确定要合成吗？", boxText(MessageLayer::kTagContent));
    EXPECT_EQ("15", boxValue());
    EXPECT_EQ(kRuby, gem->getComposeGem());
    EXPECT_EQ(3u, gem->getComposeCount());
    answer(MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff);
    const std::vector<Bytes> frames = sent();
    expectIntInt(frames, 72, static_cast<int>(kRuby), 3);
    expectLog(frames, 10, 3);
    EXPECT_TRUE(played("sound/forge/gem_compose.wav"));
    // This command has a profile key of its own, apart from the key of the compose button.
    EXPECT_EQ("1", profile("Affirm/AllCompose/Value"));
}

TEST_F(GemComposeTest, ComposeAllWithNothingToComposeSaysSo) {
    // One sapphire is less than the two a compose takes, so the highest count is 0 and neither
    // question nor request follows.
    gem->itemcallback_Gem_AllCompose(bagCell(1));
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ("没有足够的宝石进行合成,或金钱元宝不足，无法进行合成", lastToast());
    EXPECT_TRUE(sent().empty());
}

TEST_F(GemComposeTest, AnAffirmedActionNeverAsks) {
    struct Case {
        const char* key;
        unsigned short id;
    };
    const Case cases[] = {{"Affirm/Compose/Value", 72}, {"Affirm/AllCompose/Value", 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        affirm(c.key);
        choose(0);
        sent();
        if (std::string(c.key) == "Affirm/Compose/Value")
            gem->btnComposeCallback(nullptr);
        else
            gem->itemcallback_Gem_AllCompose(bagCell(0));
        EXPECT_EQ(nullptr, box());
        EXPECT_NE(nullptr, find(sent(), c.id));
        // Emptied again so that the next case depends only on its own key.
        app->getProfile().AddAttribEx(c.key) = "";
    }
}

TEST_F(GemComposeTest, AfterAComposeTheBarRunsTheSparkMovesAndTheCountIsZero) {
    choose(0);
    // Without a question in between, the button leads straight to the request and the animation.
    affirm("Affirm/Compose/Value");
    cocos2d::CCNode* mover = Tessarine::NodeUtil::getDeepChildByTag(gem, CEquipmentGemLayer::kMoverTag);
    cocos2d::CCNode* start = Tessarine::NodeUtil::getDeepChildByTag(gem, CEquipmentGemLayer::kMoverStartTag);
    cocos2d::CCProgressTimer* bar = dynamic_cast<cocos2d::CCProgressTimer*>(
        Tessarine::NodeUtil::getDeepChildByTag(gem, CEquipmentGemLayer::kProgressTag));
    Tessarine::ItemIconCtl* result = dynamic_cast<Tessarine::ItemIconCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(gem, CEquipmentGemLayer::kResultIconTag));
    ASSERT_NE(nullptr, mover);
    ASSERT_NE(nullptr, start);
    ASSERT_NE(nullptr, bar);
    ASSERT_NE(nullptr, result);
    EXPECT_FALSE(mover->isVisible());
    // Taken before the compose, since the effect that comes at the end is found by the growth of
    // this count.
    const unsigned int effectsBefore = result->getChildrenCount();

    gem->btnComposeCallback(nullptr);
    EXPECT_NE(nullptr, find(sent(), 72));
    // The count falls to 0 as soon as the request is sent, without waiting for the animation or
    // for an answer.
    EXPECT_EQ("0", text(gem, CEquipmentGemLayer::kComposeCountTag));
    EXPECT_EQ(0u, gem->getComposeCount());
    EXPECT_TRUE(mover->isVisible());
    EXPECT_FLOAT_EQ(start->getPositionX(), mover->getPositionX());

    // Half a second in, the bar must be somewhere in the middle. The wide limits of 20 and 80
    // leave room for the length of the test's frames.
    run(0.5f);
    EXPECT_GT(mover->getPositionX(), start->getPositionX());
    EXPECT_GT(bar->getPercentage(), 20.0f);
    EXPECT_LT(bar->getPercentage(), 80.0f);
    EXPECT_TRUE(mover->isVisible());
    // After 1.1 seconds in all the run is over. The spark is hidden and has stopped at the right
    // end of the bar, which is the start plus the bar's width times its scale.
    run(0.6f);
    EXPECT_FALSE(mover->isVisible());
    EXPECT_FLOAT_EQ(start->getPositionX() + bar->getContentSize().width * bar->getScaleX(), mover->getPositionX());
    EXPECT_FLOAT_EQ(100.0f, bar->getPercentage());
    EXPECT_TRUE(played("sound/forge/success.wav"));
    ASSERT_TRUE(deliverPictures());
    frame(0.0f);
    EXPECT_EQ(effectsBefore + 1, result->getChildrenCount()) << "the effect over the result";

    // Minus after a compose: at the least already, the count becomes 1.
    clearToasts();
    gem->BtnSubTract(nullptr);
    EXPECT_EQ("已经最小值", lastToast());
    // The count stood at 0, below the least. Minus gives the usual notice and lifts it to 1, so
    // composing is possible again.
    EXPECT_EQ(1u, gem->getComposeCount());
}

TEST_F(GemComposeTest, ACountOfZeroComposesNothing) {
    choose(0);
    affirm("Affirm/Compose/Value");
    // The first press does send a request and leaves the count at 0. Its frames are dropped, and
    // the second press must then send no further compose request.
    gem->btnComposeCallback(nullptr);
    sent();
    ASSERT_EQ(0u, gem->getComposeCount());
    gem->btnComposeCallback(nullptr);
    EXPECT_EQ(nullptr, find(sent(), 72));
}

// ---- events, showing ----

TEST_F(GemComposeTest, TheBagsEventRedrawsTheCellAndDropsAGemNoLongerComposable) {
    choose(0);
    // This time the put notifies, so the cell is redrawn without a manual refresh. A change in
    // another slot does not disturb the chosen ruby.
    bagGems(4, kSapphire, 2, Tessarine::WalletSynch_Notify);
    ASSERT_NE(nullptr, bagCell(4)->getItemAttribute());
    EXPECT_EQ(kSapphire, bagCell(4)->getItemAttribute()->ID);
    EXPECT_EQ(kRuby, gem->getComposeGem());
    // With one ruby left there is no compose to be made, so the event clears the choice.
    bagGems(0, kRuby, 1, Tessarine::WalletSynch_Notify);
    EXPECT_EQ(0u, gem->getComposeGem());
}

TEST_F(GemComposeTest, AGrownBagGetsACellForEverySlot) {
    hero->wallets[Tessarine::Wallet_4]->ResizeSlot(20, Tessarine::WalletSynch_Notify);
    EXPECT_EQ(20ul, gem->getBag()->getUnitCounts());
    // The cells that existed before the bag grew must keep their items.
    ASSERT_NE(nullptr, bagCell(0)->getItemAttribute());
}

TEST_F(GemTest, TheWornPiecesEventRedrawsTheHolesOfTheShownPanel) {
    wearWithHoles(kSword2, {});
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(hole(0)->isDiggable());
    wearWithHoles(kSword2, {kRuby});
    // The worn piece was replaced without telling the layer, so the event is passed in by hand
    // with the slot it concerns.
    gem->OnWalletChanged(equipment().get(), Tessarine::WalletEvent_Slots, 1);
    ASSERT_NE(nullptr, hole(0)->getItemAttribute());
    EXPECT_EQ(kRuby, hole(0)->getItemAttribute()->ID);
    // A magic slot's change does not concern the holes.
    wearWithHoles(kSword2, {});
    gem->OnWalletChanged(equipment().get(), Tessarine::WalletEvent_Slots, 7);
    // The sword now has no dug hole, yet the cell still holds the ruby. That old state shows that
    // the event for slot 7 did not redraw the holes.
    EXPECT_NE(nullptr, hole(0)->getItemAttribute());
}

TEST_F(GemTest, MoneyEventsSetTheDisplays) {
    ASSERT_NE(nullptr, open());
    // The second argument is the new amount and is what gets shown. The third is ignored by the
    // display, as 250 with 10 reads 250.
    gem->OnMoneyChanged(Tessarine::MoneyClassify_Gold, 250, 10);
    gem->OnMoneyChanged(Tessarine::MoneyClassify_Copper, 1200, -5);
    EXPECT_EQ("250", iconText(CEquipmentGemLayer::kGoldTag));
    EXPECT_EQ("1200", iconText(CEquipmentGemLayer::kCopperTag));
}

TEST_F(GemTest, ShowingAsksTheServerToSortTheGemBag) {
    ASSERT_NE(nullptr, open());
    // Hiding is checked to send nothing, so the sort request found below can only come from
    // showing the layer again.
    gem->setVisible(false);
    EXPECT_TRUE(sent().empty());
    gem->setVisible(true);
    const std::vector<Bytes> frames = sent();
    const Bytes* frame = find(frames, 65);
    ASSERT_NE(nullptr, frame);
    Tessarine::NetPacket_Int packet(65);
    ASSERT_TRUE(readFrame(*frame, packet));
    EXPECT_EQ(4, packet.n1);
}

TEST_F(GemTest, TheTabsSwapThePanels) {
    ASSERT_NE(nullptr, open(true));
    EXPECT_FALSE(gem->isInlayMode());
    EXPECT_TRUE(shown(gem, CEquipmentGemLayer::kComposeButtonTag));
    // Goes from the compose panel back to inlaying on the same layer, so anything of the old panel
    // left visible would be caught.
    gem->ShowCompose(false, 1);
    EXPECT_TRUE(gem->isInlayMode());
    EXPECT_TRUE(shown(gem, CEquipmentGemLayer::kInlayPanelTag));
    EXPECT_FALSE(shown(gem, CEquipmentGemLayer::kComposePanelTag));
    EXPECT_FALSE(shown(gem, CEquipmentGemLayer::kComposeExtraTag));
    EXPECT_FALSE(shown(gem, CEquipmentGemLayer::kComposeButtonTag));
    // The tab handlers alone keep the mode.
    gem->btnTabComposeCallback(nullptr);
    // The handler swaps the visible panels only. The mode is changed by ShowCompose(), so here the
    // compose panel is seen while the layer still reports inlaying.
    EXPECT_TRUE(gem->isInlayMode());
    EXPECT_TRUE(shown(gem, CEquipmentGemLayer::kComposePanelTag));
}

// ---- pictures ----

class GemRender : public GemComposeTest {
protected:
    bool offscreen() const override { return true; }
    // Delivers the pictures, lets the frames run, delivers what those asked for and draws twice
    // more before reading the pixels. An assertion here ends only this helper, not the test that
    // called it.
    void picture(const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(10, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("GemRender", step));
    }
};

TEST_F(GemRender, TheInlayAndComposePanels) {
    money(153400, 2680);
    // The amounts are passed to the layer directly as well, so the displays are set whatever the
    // purse change alone has caused.
    gem->OnMoneyChanged(Tessarine::MoneyClassify_Gold, 2680, 0);
    gem->OnMoneyChanged(Tessarine::MoneyClassify_Copper, 153400, 0);
    bagGems(2, kRuby2, 1);
    gem->updateGoods(-1);
    // The piece is put on while the compose panel is open; ShowCompose() for slot 1 is what reads
    // it into the hole cells.
    wearWithHoles(kSword2, {kRuby, 0});
    gem->ShowCompose(false, 1);
    picture("inlay");
    // What the first picture is for: the inlay panel alone, with the purse.
    EXPECT_TRUE(gem->isInlayMode());
    EXPECT_TRUE(shown(gem, CEquipmentGemLayer::kInlayPanelTag));
    EXPECT_FALSE(shown(gem, CEquipmentGemLayer::kComposePanelTag));
    EXPECT_FALSE(shown(gem, CEquipmentGemLayer::kComposeButtonTag));
    EXPECT_EQ("2680", iconText(CEquipmentGemLayer::kGoldTag));

    gem->ShowCompose(true, 1);
    choose(0);
    // One step up from the starting count gives 2, so the picture shows 200 copper and 10 gold.
    gem->BtnAdd(nullptr);
    picture("compose");
    // What the second is for: two rubies to compose, their prices, the
    // button open.
    EXPECT_FALSE(gem->isInlayMode());
    EXPECT_TRUE(shown(gem, CEquipmentGemLayer::kComposePanelTag));
    EXPECT_FALSE(shown(gem, CEquipmentGemLayer::kInlayPanelTag));
    EXPECT_EQ(kRuby, gem->getComposeGem());
    EXPECT_EQ("7/2", text(gem, CEquipmentGemLayer::kHeldCountTag));
    EXPECT_EQ("2", text(gem, CEquipmentGemLayer::kComposeCountTag));
    EXPECT_EQ("200", iconText(CEquipmentGemLayer::kCopperPriceTag));
    EXPECT_EQ("10", iconText(CEquipmentGemLayer::kGoldPriceTag));
    ASSERT_NE(nullptr, composeButton());
    EXPECT_TRUE(composeButton()->isVisible());
    EXPECT_TRUE(composeButton()->isEnabled());
}

}  // namespace equipmentgemlayer_test
