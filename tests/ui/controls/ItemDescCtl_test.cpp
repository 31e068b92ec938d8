// The item description popup: its build from the sample layout, the button
// places by function count, the wallet requests (packet 69) of its buttons,
// its content (description breaks, professions, sell price, tier widget,
// obtain-way and famous-person rows, pet eggs), touches and the back key,
// the obtain-way go button, the value icon's popup, and a screenshot.

#include "ui/controls/ItemDescCtl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/ItemWidgetsTestSupport.h"
#include "ui/controls/MagicEquipLevCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/QMGoods.h"

namespace itemdescctl_test {

using capturing_app_support::Bytes;
using cocos2d::CCNode;
using cocos2d::CCPoint;
using item_widgets_test_support::ItemWidgetsFixture;
using item_widgets_test_support::UseGoodsFrame;
using Tessarine::ItemAttribute;
using Tessarine::ItemDescCtl;
using Tessarine::ItemDescFuncClassify;
using Tessarine::ItemIconCtl;
using Tessarine::ObtainWayInfoCtl;
using Tessarine::QMGoods;

// Effector ids are kept as text because Effector() pastes them into the ID attribute unchanged.
const char* const kDrop = "0xA12A856F5184B2B1";
const char* const kPet = "0xF418F571525D028F";
const char* const kAddValue = "0x1FBFB3A9512C247F";
const unsigned int kPress = 0x200;
// Together with kPress this forms 0x100200, the mask the popup is expected to register with the
// dispatcher when it opens.
const unsigned int kBack = 0x100000;
// Combined with the press and back events in the touch tests; the plain click there goes without
// it.
const unsigned int kHooked = 0x80000000u;

// Builds one self-closing element. The attributes are pasted in raw, so the caller writes the
// quotes: PetEggClassify="1" ends up directly before the closing slash.
std::string Effector(const char* id, const std::string& attributes = "") {
    return "<Effector ID=\"" + std::string(id) + "\" " + attributes + "/>";
}

// The helpers follow the path of a real tap: an icon is made and told where its popup goes, it is
// bound to goods or a bare record, and opening it puts the popup under popupParent. Tests then
// read the popup's members and the dispatcher's, packet and toast records.
class ItemDescTest : public ItemWidgetsFixture {
protected:
    // An icon of a class under the popup parent's scene, its popup under the parent.
    ItemIconCtl* iconOf(const char* classify) {
        ItemIconCtl* icon = makeIcon(classify, std::string("icon_") + classify + ".xml");
        // Has to come before any opening, since the popup is created under this node.
        if (icon) icon->setDescLayerParent(popupParent);
        return icon;
    }
    // Fetches the popup, creating it if needed, without showing it. A failure is recorded with
    // EXPECT because ASSERT cannot be used in a function that returns a value, so callers that go
    // on to use the pointer must check it themselves.
    ItemDescCtl* popupOf(ItemIconCtl* icon) {
        ItemDescCtl* desc = ItemIconCtl::getDescLayer(icon);
        EXPECT_NE(nullptr, desc);
        return desc;
    }
    // Opens the popup on an icon of the class bound to goods (or the record).
    ItemDescCtl* open(const char* classify, ItemAttribute* item, const stl::shared_ptr<QMGoods>& goods) {
        // Makes a new icon on every call, but the popup under the parent is shared. Opening twice
        // in a test therefore rebinds the same popup, and leftovers of the earlier item would
        // show.
        ItemIconCtl* icon = iconOf(classify);
        if (!icon) return nullptr;
        // Goods win over the record: item is used here just when goods is empty, and then there is
        // no stack, slot or forge level behind the popup.
        if (goods)
            icon->setItem(goods);
        else
            icon->setItemAtt(item, 0);
        icon->openItemDesc();
        // Looks the popup up by tag instead of through getDescLayer, which could create one and
        // hide that opening had failed.
        ItemDescCtl* desc = dynamic_cast<ItemDescCtl*>(popupParent->getChildByTag(ItemIconCtl::kDescLayerTag));
        EXPECT_NE(nullptr, desc);
        return desc;
    }
    // The list of unhooks keeps growing, so clear it before the action under test; otherwise an
    // earlier close would count.
    bool unhooked(ItemDescCtl* desc) const {
        return std::find(dispatcher->unhooks.begin(), dispatcher->unhooks.end(), desc) != dispatcher->unhooks.end();
    }
    // Takes the layout tag, which starts at 1, while the array starts at 0: tag 6 reads lines[5].
    // The bracketed markers keep a missing label, a hidden one and an empty text apart.
    static std::string line(ItemDescCtl* desc, int tag) {
        Tessarine::CTTFLabel* label = desc->lines[tag - 1];
        if (!label) return "(none)";
        if (!label->isVisible()) return "(hidden)";
        return label->getString();
    }
    // Returns an empty string when the button's label is not a text label, so a comparison fails
    // instead of crashing.
    static std::string caption(Tessarine::CMenuTTFLabel* button) {
        cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(button->getLabel());
        return label ? label->getString() : "";
    }
    // A potion with every profession bit set, so the hero's profession cannot be what refuses a
    // request.
    ItemAttribute* usable(uint32_t id, int32_t maxStack = 20) {
        ItemAttribute* item = AddPotion(id, static_cast<uint32_t>(maxStack));
        item->RequireProf = 0xFFFFFFFFu;
        SetEffector(item, Effector(kDrop));
        return item;
    }
};

// ---- the build ----

TEST_F(ItemDescTest, OnePopupPerParentBuiltFromTheSampleLayout) {
    ItemIconCtl* icon = iconOf("1");
    ItemDescCtl* desc = popupOf(icon);
    ASSERT_NE(nullptr, desc);
    EXPECT_EQ(popupParent, desc->getParent());
    EXPECT_EQ(ItemIconCtl::kDescLayerTag, desc->getTag());
    EXPECT_EQ(desc->getUIZOrder(), desc->getZOrder());
    // Fetching the popup must not show it; that is left to opening or binding an item.
    EXPECT_FALSE(desc->isVisible());
    // The message prints the layout tag, one above the index, so a missing line can be found in
    // the layout.
    for (int i = 0; i < ItemDescCtl::kLineCount; ++i) EXPECT_NE(nullptr, desc->lines[i]) << i + 1;
    for (int i = 0; i < ItemDescCtl::kButtonCount; ++i) {
        ASSERT_NE(nullptr, desc->funcButtons[i]) << 20 + i;
        EXPECT_FALSE(desc->funcButtons[i]->isVisible());
    }
    ASSERT_NE(nullptr, desc->gemGrid);
    ASSERT_NE(nullptr, desc->obtainWayGrid);
    EXPECT_NE(nullptr, desc->magicEquipLev);
    for (unsigned int i = 0; i < 6; ++i) {
        // The casts check the class of the grid cells as well as their presence, since a cell of
        // another class gives null too.
        EXPECT_NE(nullptr, dynamic_cast<Tessarine::InlayedGemInfoCtl*>(desc->gemGrid->getUnit(i))) << i;
        EXPECT_NE(nullptr, dynamic_cast<ObtainWayInfoCtl*>(desc->obtainWayGrid->getUnit(i))) << i;
    }
    // Measured from the buttons: the left edge of 20, the gap between the rows
    // and the lower row's height above the bottom.
    EXPECT_FLOAT_EQ(20.0f, desc->buttonOrigin.x);
    // The rows' centres are 104 and 42, that is 62 apart. With a gap of 10 the buttons are 52
    // high, so the lower row's bottom edge is at 42 - 26 = 16, the margin expected next.
    EXPECT_FLOAT_EQ(10.0f, desc->buttonOrigin.y);
    EXPECT_FLOAT_EQ(16.0f, desc->bottomMargin);
    // An icon of another class gets the very same popup, and the child count of 1 below confirms
    // that no second one was added.
    EXPECT_EQ(desc, popupOf(iconOf("5"))) << "shared by the icons under the parent";
    EXPECT_EQ(1u, popupParent->getChildrenCount());
}

TEST_F(ItemDescTest, ALayoutWithoutAPartBuildsNoPopup) {
    std::string layout = readAsset("ui/config/ui_config_itemdesc.xml");
    const std::string button = "t=\"23\"";
    // Stops the test if the sample layout no longer has this tag; without a match there would be
    // no position to replace at.
    ASSERT_NE(std::string::npos, layout.find(button));
    // Renaming one button's tag makes just that part impossible to find, while the file stays well
    // formed and the same length.
    layout.replace(layout.find(button), button.size(), "t=\"24\"");
    writeLayout("ui_config_itemdesc.xml", layout);
    // Empties the log first, so that the messages found below come from this failed build.
    table_test_support::ClearLog();
    EXPECT_EQ(nullptr, ItemIconCtl::getDescLayer(iconOf("1")));
    EXPECT_TRUE(table_test_support::LogHas("ItemDescCtl::initAfterCreate failed: cannot find child by tag[23]"));
    EXPECT_TRUE(table_test_support::LogHas(
        "ItemIconCtl::getDescLayer() failed: cannot create m_sItemDescLayer from path[ui/config/ui_config_itemdesc.xml]"));
    // A failed build must not leave a half-made popup under the parent, where a lookup by tag
    // would find it later.
    EXPECT_EQ(0u, popupParent->getChildrenCount());
}

// ---- buttons ----

TEST_F(ItemDescTest, ButtonsTakeTheirPlacesByTheNumberOfFunctions) {
    // The counts run 1, 4, 2, 3, 5, 0, so each layout starts from the places another one left.
    // After a single button was centred at x 170, four buttons must bring it back to (90, 104).
    ItemAttribute* potion = usable(7801);
    ItemIconCtl* icon = iconOf("1");
    icon->setItem(Place(0, potion, 1));
    ItemDescCtl* desc = popupOf(icon);
    ASSERT_NE(nullptr, desc);
    // Layout centres: 20 (90, 104), 21 (250, 104), 22 (90, 42), 23 (250, 42); width 340.
    const struct Case {
        // One button is centred in the lower row, at 340 / 2 = 170. Two fill the lower row, three
        // leave the lower right place empty, and four fill the grid. A fifth function has no
        // button but still counts in getFuncs().
        size_t n;
        bool shown[4];
        CCPoint at[4];
        const char* captions[4];
    } cases[] = {
        {1, {true, false, false, false}, {CCPoint(170, 42)}, {"使用"}},
        {4, {true, true, true, true},
         {CCPoint(90, 104), CCPoint(250, 104), CCPoint(90, 42), CCPoint(250, 42)},
         {"使用", "贩卖", "装备", "卸下"}},
        {2, {true, true, false, false}, {CCPoint(90, 42), CCPoint(250, 42)}, {"使用", "贩卖"}},
        {3, {true, true, true, false}, {CCPoint(90, 104), CCPoint(250, 104), CCPoint(90, 42)},
         {"使用", "贩卖", "装备"}},
        {5, {true, true, true, true},
         {CCPoint(90, 104), CCPoint(250, 104), CCPoint(90, 42), CCPoint(250, 42)},
         {"使用", "贩卖", "装备", "卸下"}},
        {0, {false, false, false, false}, {}, {}},
    };
    for (const Case& c : cases) {
        // Built anew for every row, because setItem overwrites the entries of the list it is
        // given.
        std::vector<ItemDescFuncClassify> funcs;
        for (size_t i = 0; i < c.n; ++i) funcs.push_back(static_cast<ItemDescFuncClassify>(i + 1));
        ASSERT_TRUE(desc->setItem(potion, icon->getGoods(), icon, funcs));
        EXPECT_EQ(c.n, funcs.size()) << c.n;
        // setItem takes the values out and leaves a list of the same length filled with 0. A
        // caller that needs the functions afterwards has to read them from getFuncs().
        EXPECT_TRUE(std::all_of(funcs.begin(), funcs.end(), [](ItemDescFuncClassify f) { return f == 0; }))
            << "the caller keeps zeros";
        EXPECT_EQ(c.n, desc->getFuncs().size());
        for (int i = 0; i < 4; ++i) {
            Tessarine::CMenuTTFLabel* b = desc->funcButtons[i];
            EXPECT_EQ(c.shown[i], b->isVisible()) << c.n << " button " << 20 + i;
            // Hidden buttons are skipped because their table entries are unset: the caption there
            // is a null pointer, which must not be compared with a string.
            if (!c.shown[i]) continue;
            EXPECT_FLOAT_EQ(c.at[i].x, b->getPositionX()) << c.n << " button " << 20 + i;
            EXPECT_FLOAT_EQ(c.at[i].y, b->getPositionY()) << c.n << " button " << 20 + i;
            EXPECT_EQ(c.captions[i], caption(b)) << c.n << " button " << 20 + i;
        }
    }
    // Nothing changes without record, anchor or parent.
    std::vector<ItemDescFuncClassify> funcs = {Tessarine::ItemDescFunc_Use};
    // The refusal comes before the list is touched. The caller's vector still holds its one
    // function afterwards, unlike after a successful call, where it would be zero.
    EXPECT_FALSE(desc->setItem(nullptr, icon->getGoods(), icon, funcs));
    EXPECT_FALSE(desc->setItem(potion, icon->getGoods(), nullptr, funcs));
    EXPECT_EQ(1u, funcs.size());
    EXPECT_EQ(Tessarine::ItemDescFunc_Use, funcs[0]);
}

// ---- wallet requests ----

TEST_F(ItemDescTest, WalletButtonsSendPacket69) {
    ItemAttribute* potion = usable(7901);
    potion->SellPrice = 5;
    ItemAttribute* sword = AddEquipment(7902, 1, 10);
    sword->RequireProf = 0xFFFFFFFFu;
    ItemAttribute* heavy = AddEquipment(7903, 1, 10);
    heavy->RequireProf = 0xFFFFFFFFu;
    // Apart from its id, the level is the one difference from the sword above, so the refusal
    // toast can come from nothing else.
    heavy->RequireLevel = 99;

    // The last three arguments of a frame are the wallet, the operation and the slot. The rows
    // show 2 for use, 3 for sell and 1 for both equip and take off, where the wallet tells the two
    // apart: 1 for the bag row, 0 for the worn row.
    const struct Case {
        const char* what;
        const char* classify;
        int bagMode;
        ItemAttribute* item;
        int stack;
        Tessarine::WalletClassify wallet;
        unsigned int slot;
        size_t button;
        std::vector<Bytes> frames;
        // Using one of three leaves two, so the popup stays for the next use; using the last one
        // closes it. A refused or unconfirmed request leaves it open as well.
        bool closes;
        const char* toast;
    } cases[] = {
        {"use the last of a stack", "1", 0, potion, 1, Tessarine::Wallet_1, 2, 0, {UseGoodsFrame(0, 1, 2, 2)}, true, ""},
        {"use one of three", "1", 0, potion, 3, Tessarine::Wallet_1, 3, 0, {UseGoodsFrame(0, 1, 2, 3)}, false, ""},
        {"sell", "1", 1, potion, 3, Tessarine::Wallet_1, 4, 0, {UseGoodsFrame(0, 1, 3, 4)}, true, ""},
        {"equip", "1", 0, sword, 1, Tessarine::Wallet_1, 5, 0, {UseGoodsFrame(0, 1, 1, 5)}, true, ""},
        {"equip refused", "1", 0, heavy, 1, Tessarine::Wallet_1, 5, 0, {}, false, "等级不符合装备要求"},
        {"take off", "2", 0, sword, 1, Tessarine::Wallet_0, 1, 0, {UseGoodsFrame(0, 0, 1, 1)}, true, ""},
        {"discard asks first", "1", 0, potion, 1, Tessarine::Wallet_1, 6, 1, {}, false, ""},
    };
    for (const Case& c : cases) {
        // With mode 0 the potion's first button uses it and with mode 1 the same button sells it,
        // so the mode is set for every row before the popup opens.
        App()->setBagMode(c.bagMode);
        ItemDescCtl* desc = open(c.classify, c.item, Place(c.slot, c.item, c.stack, c.wallet));
        ASSERT_NE(nullptr, desc) << c.what;
        ASSERT_TRUE(desc->isVisible()) << c.what;
        // Guards the index: a button without a function behind it would make the press below
        // meaningless.
        ASSERT_LT(c.button, desc->getFuncs().size()) << c.what;
        dispatcher->unhooks.clear();
        desc->btnCallback(desc->funcButtons[c.button]);
        // Taking the frames also empties the record, so the next row starts from nothing.
        // Comparing the whole list catches a request sent twice.
        EXPECT_EQ(c.frames, TakeFrames()) << c.what;
        EXPECT_EQ(c.closes, !desc->isVisible()) << c.what;
        // Hidden and unhooked are checked as a pair, because a popup that is hidden but still
        // hooked would go on receiving touches.
        EXPECT_EQ(c.closes, unhooked(desc)) << c.what;
        EXPECT_EQ(c.toast, TakeToast()) << c.what;
        // Rows that leave the popup open would otherwise hand that state to the next row.
        desc->close();
    }
}

TEST_F(ItemDescTest, DiscardWaitsForTheConfirmButton) {
    ItemAttribute* potion = usable(8001);
    ItemDescCtl* desc = open("1", potion, Place(4, potion, 2));
    ASSERT_NE(nullptr, desc);
    // Pins the order of the functions, since the press below goes by position and not by kind.
    ASSERT_EQ(Tessarine::ItemDescFunc_Discard, desc->getFuncs().at(1));
    desc->btnCallback(desc->funcButtons[1]);
    Tessarine::MessageLayer* box =
        dynamic_cast<Tessarine::MessageLayer*>(scene->getChildByTag(Tessarine::MessageLayer::kBoxTag));
    ASSERT_NE(nullptr, box) << "a confirmation box";
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_TRUE(desc->isVisible());

    // The box's answer is passed in directly, without pressing its buttons. The second result
    // cancels and must leave the popup as it was, so the same request can still be confirmed
    // afterwards.
    desc->onDelItemConfirmCallback(Tessarine::MessageLayer::kResultSecond);
    EXPECT_TRUE(TakeFrames().empty()) << "cancelled";
    EXPECT_TRUE(desc->isVisible());
    desc->onDelItemConfirmCallback(Tessarine::MessageLayer::kResultFirst);
    // The operation here is 0, with wallet 1 and slot 4, the slot the potion was placed in.
    EXPECT_EQ(std::vector<Bytes>{UseGoodsFrame(0, 1, 0, 4)}, TakeFrames());
    EXPECT_FALSE(desc->isVisible());
    EXPECT_TRUE(unhooked(desc));

    // Goods that may not be thrown away are refused with a toast.
    ItemAttribute* kept = usable(8002);
    kept->DisableAbandon = true;
    ItemIconCtl* icon = iconOf("1");
    icon->setItem(Place(5, kept, 1));
    // The list is given by hand, which puts Discard on the first button whatever the icon would
    // have offered.
    std::vector<ItemDescFuncClassify> funcs = {Tessarine::ItemDescFunc_Discard};
    ASSERT_TRUE(desc->setItem(kept, icon->getGoods(), icon, funcs));
    desc->btnCallback(desc->funcButtons[0]);
    EXPECT_EQ("你不能丢弃这件物品", TakeToast());
    EXPECT_TRUE(TakeFrames().empty());
    // The confirmed discard above had hidden the popup, so being visible here shows that binding
    // the new item brought it back and that the refusal did not close it.
    EXPECT_TRUE(desc->isVisible());
}

TEST_F(ItemDescTest, AFullPurseRefusesTheSale) {
    ItemAttribute* potion = usable(8101);
    potion->SellPrice = 5;
    // The purse already holds the maximum, so any positive price would overflow it; this sale
    // would add 5 x 3 = 15. The popup has to refuse before a packet goes out.
    hero->currencies[Tessarine::MoneyClassify_Copper] = static_cast<int32_t>(Tessarine::QMHeroUnit::kMaxCurrency);
    App()->setBagMode(1);
    ItemDescCtl* desc = open("1", potion, Place(0, potion, 3));
    ASSERT_NE(nullptr, desc);
    desc->btnCallback(desc->funcButtons[0]);
    EXPECT_EQ("你的金钱不能再多了", TakeToast());
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_TRUE(desc->isVisible());
}

TEST_F(ItemDescTest, OwnerRequestsGoToTheNearestAncestorThatAnswers) {
    // Stands in for a screen that handles some requests of its icons. It answers one name and
    // returns null for the rest, and it records every name it is asked for, answered or not.
    struct Owner : Tessarine::CommonNode, CallbackNodeProtocol {
        cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override {
            names.push_back(name);
            return std::string(name) == "itemcallback_DismountGem" ? menu_selector(Owner::onRequest) : nullptr;
        }
        void onRequest(cocos2d::CCObject* sender) { senders.push_back(sender); }
        std::vector<std::string> names;
        std::vector<cocos2d::CCObject*> senders;
    };
    Owner* owner = new Owner();
    owner->init();
    owner->autorelease();
    scene->addChild(owner);
    ItemIconCtl* icon = ItemIconCtl::create();
    ASSERT_TRUE(icon->initWithIconClassify(6));
    // The icon sits below the owner while the popup sits under popupParent, outside it. The search
    // for a handler must therefore start from the icon; going up from the popup would never meet
    // the owner.
    owner->addChild(icon);
    icon->setDescLayerParent(popupParent);
    icon->setItemAtt(AddGem(8201, 3, 1), 0);
    icon->openItemDesc();
    ItemDescCtl* desc = dynamic_cast<ItemDescCtl*>(popupParent->getChildByTag(ItemIconCtl::kDescLayerTag));
    ASSERT_NE(nullptr, desc);
    ASSERT_EQ(2u, desc->getFuncs().size());
    desc->btnCallback(desc->funcButtons[0]);
    ASSERT_EQ(1u, owner->senders.size());
    // The handler receives the icon, not the popup or its button, so a screen can tell which of
    // its icons asked.
    EXPECT_EQ(icon, owner->senders[0]);
    EXPECT_FALSE(desc->isVisible());
    // The first request closed the popup, so it has to be opened again before the second button is
    // pressed.
    icon->openItemDesc();
    desc->btnCallback(desc->funcButtons[1]);
    EXPECT_EQ("itemcallback_Gem_ComposeInlay", owner->names.back()) << "unanswered: the popup only closes";
    EXPECT_EQ(1u, owner->senders.size());
    EXPECT_FALSE(desc->isVisible());
    // Requests handled by an owner are not wallet requests: neither button may send a packet on
    // its own.
    EXPECT_TRUE(TakeFrames().empty());
}

// ---- content ----

TEST_F(ItemDescTest, DescriptionsBreakAtTheMarkerAndKeepTheirLength) {
    // Long enough to show that neither the copy nor the line break handling cuts the text at some
    // fixed length.
    const std::string longText(400, 'a');
    // The records hold the marker as four plain characters, backslash r backslash n, which turn
    // into a real line break. Text after the last marker is dropped: of a, b and c just a and b
    // are shown. A text without a marker is shown whole.
    const struct {
        std::string desc;
        std::string shown;
    } cases[] = {
        {"第一段\\r\\n第二段", "第一段\r\n"},
        {"a\\r\\nb\\r\\nc", "a\r\nb\r\n"},
        {"无换行的描述", "无换行的描述"},
        {longText + "\\r\\n", longText + "\r\n"},
        {longText, longText},
        {"", "(hidden)"},
    };
    ItemAttribute* item = AddPotion(8301);
    for (const auto& c : cases) {
        item->Desc = c.desc.c_str();
        ItemDescCtl* desc = open("3", item, stl::shared_ptr<QMGoods>());
        ASSERT_NE(nullptr, desc);
        EXPECT_EQ(c.shown, line(desc, 6)) << c.desc;
        // The separator belongs to the description, so an empty text has to hide both, or a stray
        // rule would remain.
        EXPECT_EQ(!c.desc.empty(), desc->getChildByTag(ItemDescCtl::kDescSeparatorTag)->isVisible()) << c.desc;
        desc->close();
    }
}

TEST_F(ItemDescTest, LinesOfTheRecordAndTheGoods) {
    ItemAttribute* potion = AddPotion(8401, 20);
    potion->Name = "回春丹";
    potion->Quality = Tessarine::ItemQuality_2;
    potion->SellPrice = 5;
    potion->RequireLevel = 12;
    ItemAttribute* magic = AddEquipment(8402, 8, 10);
    // A stack of -1 stands for no goods at all. The price is per piece times the stack, 5 x 3 =
    // 15, and a bare record counts as one piece. Professions are bits: 2 and 14 (8 + 4 + 2)
    // contain the hero's and hide the line, while 9 (8 + 1) and 0 do not.
    const struct Case {
        const char* what;
        ItemAttribute* item;
        int stack;
        uint32_t prof;
        const char* name;
        const char* level;
        const char* profs;
        const char* price;
    } cases[] = {
        {"the hero's profession", potion, 3, 2, "回春丹", "需求等级: 12", "(hidden)", "出售价格: 15"},
        {"no profession", potion, -1, 0, "回春丹", "需求等级: 12", "需求职业:", "出售价格: 5"},
        {"other professions", potion, 1, 9, "回春丹", "需求等级: 12", "需求职业:无冥炎", "出售价格: 5"},
        {"no price, no level", magic, 1, 14, "equipment", "(hidden)", "(hidden)", "(hidden)"},
    };
    for (const Case& c : cases) {
        // The rows share the records, so the profession is written again before every opening.
        c.item->RequireProf = c.prof;
        ItemDescCtl* desc =
            open("3", c.item, c.stack < 0 ? stl::shared_ptr<QMGoods>() : Goods(c.item, c.stack));
        ASSERT_NE(nullptr, desc) << c.what;
        EXPECT_EQ(c.name, line(desc, 1)) << c.what;
        EXPECT_EQ(c.level, line(desc, 4)) << c.what;
        EXPECT_EQ(c.profs, line(desc, 5)) << c.what;
        EXPECT_EQ(c.price, line(desc, 7)) << c.what;
        desc->close();
    }
    // The name takes its colour from the quality; the record above has grade 2, which is this
    // blue.
    ItemDescCtl* desc = open("3", potion, stl::shared_ptr<QMGoods>());
    const cocos2d::ccColor3B blue = desc->lines[0]->getColor();
    EXPECT_EQ(107, blue.r);
    EXPECT_EQ(191, blue.g);
    EXPECT_EQ(255, blue.b);
    // Grades without a colour of their own, including one far out of range such as 99, must come
    // back white and not read past a table.
    for (unsigned int q : {0u, 4u, 6u, 99u}) {
        const cocos2d::ccColor3B white = desc->getEquality(q);
        EXPECT_EQ(255, white.r) << q;
        EXPECT_EQ(255, white.g) << q;
        EXPECT_EQ(255, white.b) << q;
    }
}

TEST_F(ItemDescTest, MagicEquipmentShowsItsTierWidget) {
    ItemAttribute* magic = AddEquipment(8501, 8, 10);
    ItemAttribute* sword = AddEquipment(8502, 1, 10);
    stl::shared_ptr<QMGoods> forged = Goods(magic, 1);
    // Level 13 should read as tier 3 with one of the five stars lit.
    forged->forgeLevel = 13;
    ItemDescCtl* desc = open("8", magic, forged);
    ASSERT_NE(nullptr, desc);
    Tessarine::MagicEquipLevCtl* tier = desc->magicEquipLev;
    EXPECT_TRUE(tier->isVisible());
    // For magic equipment the widget takes the place of the plain forge line, so the line must be
    // hidden or the level would appear twice.
    EXPECT_EQ("(hidden)", line(desc, 2));
    Tessarine::CTTFLabel* tierText = dynamic_cast<Tessarine::CTTFLabel*>(tier->getChildByTag(1));
    ASSERT_NE(nullptr, tierText);
    EXPECT_STREQ("3阶", tierText->getString());
    cocos2d::CCSprite* lit = dynamic_cast<cocos2d::CCSprite*>(Tessarine::NodeUtil::getDeepChildByTag(tier, 3));
    int litStars = 0;
    for (int i = 0; i < 5; ++i) {
        cocos2d::CCSprite* star = dynamic_cast<cocos2d::CCSprite*>(tier->getChildByTag(5 + i));
        ASSERT_NE(nullptr, star) << i;
        // A star has no flag to ask; it counts as lit when it shows the same texture as the sprite
        // with tag 3.
        if (star->getTexture() == lit->getTexture()) ++litStars;
    }
    EXPECT_EQ(1, litStars);

    stl::shared_ptr<QMGoods> plain = Goods(sword, 1);
    plain->forgeLevel = 4;
    // This reopens the same popup, so the tier widget left visible by the magic item has to be
    // hidden again and the text line brought back.
    desc = open("1", sword, plain);
    EXPECT_FALSE(desc->magicEquipLev->isVisible());
    EXPECT_EQ("强化等级: 4", line(desc, 2));
}

TEST_F(ItemDescTest, ObtainWaysOnlyFromIconsOfClassesOneFourteenAndFifteen) {
    ItemAttribute* item = AddPotion(8601);
    AddObtainWay(item, AddWay(8601, Tessarine::ItemObtain_Store, "商城购买"));
    AddObtainWay(item, AddWay(8602, Tessarine::ItemObtain_LevelReward, "升级奖励可得"));
    // Item and ways stay the same in all rows, so the icon's class alone decides whether the list
    // and its heading appear.
    const struct {
        const char* classify;
        bool listed;
    } cases[] = {{"1", true}, {"14", true}, {"15", true}, {"2", false}, {"3", false}, {"12", false}};
    for (const auto& c : cases) {
        ItemDescCtl* desc = open(c.classify, item, Goods(item, 1));
        ASSERT_NE(nullptr, desc) << c.classify;
        EXPECT_EQ(c.listed, desc->obtainWayGrid->isVisible()) << c.classify;
        EXPECT_EQ(c.listed, desc->lines[10]->isVisible()) << c.classify;
        desc->close();
    }
}

TEST_F(ItemDescTest, FamousPersonRowsFollowTheObtainWayRows) {
    // The grid has six rows and ways are served first. With 5 ways and 3 persons one person still
    // fits; with 7 ways the list is cut to 6 and the person is left out.
    const struct Case {
        int ways;
        int persons;
        int wayRows;
        int personRows;
    } cases[] = {{2, 2, 2, 2}, {0, 3, 0, 3}, {5, 3, 5, 1}, {2, 0, 2, 0}, {7, 1, 6, 0}};
    // One counter numbers items, ways and persons alike, so no id comes up twice while the table
    // is walked.
    uint32_t id = 8700;
    for (const Case& c : cases) {
        ItemAttribute* item = AddPotion(id++);
        for (int i = 0; i < c.ways; ++i) AddObtainWay(item, AddWay(id++, Tessarine::ItemObtain_Store, "商城购买"));
        for (int i = 0; i < c.persons; ++i) item->ObtainByFamous.push_back(AddPerson(id++, "姜子牙")->Guid);
        ItemDescCtl* desc = open("15", item, stl::shared_ptr<QMGoods>());
        ASSERT_NE(nullptr, desc);
        int wayRows = 0;
        int personRows = 0;
        float rowsHeight = 0;
        for (unsigned int i = 0; i < 6; ++i) {
            ObtainWayInfoCtl* row = dynamic_cast<ObtainWayInfoCtl*>(desc->obtainWayGrid->getUnit(i));
            // The grid keeps its six rows whatever the item needs, and unused ones are merely
            // hidden, so they must not be counted.
            if (!row->isVisible()) continue;
            rowsHeight += row->getContentSize().height;
            if (row->obtainWay) {
                ++wayRows;
                EXPECT_EQ(0, personRows) << "ways come first";
            }
            if (row->famous) ++personRows;
        }
        EXPECT_EQ(c.wayRows, wayRows) << c.ways << "+" << c.persons;
        EXPECT_EQ(c.personRows, personRows) << c.ways << "+" << c.persons;
        // Rows are 44 high, so the full grid of the 5 and 3 case comes to 6 x 44 = 264.
        EXPECT_FLOAT_EQ(44.0f * (c.wayRows + c.personRows), rowsHeight);
        // The grid's rows end at the bottom of the text block.
        const float gridTop = desc->obtainWayGrid->getPositionY() + desc->obtainWayGrid->getContentSize().height;
        EXPECT_FLOAT_EQ(desc->lines[10]->getPositionY(), gridTop) << c.ways << "+" << c.persons;
        desc->close();
    }
}

TEST_F(ItemDescTest, AnEggThatCannotBeDescribedIsStillLaidOut) {
    ItemAttribute* egg = AddItem(8801, "egg");
    egg->Classify = Tessarine::ItemClassify_PetEgg;
    egg->Quality = Tessarine::ItemQuality_3;
    // The three eggs fail in different ways: this one is a food egg and names no pet, the second
    // carries an effector of another kind, and the third names a pet that has no record.
    SetEffector(egg, Effector(kPet, "PetEggClassify=\"1\""));
    ItemAttribute* odd = AddItem(8802, "odd egg");
    odd->Classify = Tessarine::ItemClassify_PetEgg;
    SetEffector(odd, Effector(kAddValue, "Classify=\"20\" Value=\"5,0\""));
    odd->Desc = "a\\r\\nb\\r\\nc\\r\\nd\\r\\n";
    ItemAttribute* missing = AddItem(8803, "egg without record");
    missing->Classify = Tessarine::ItemClassify_PetEgg;
    SetEffector(missing, Effector(kPet, "PetEggClassify=\"0\" PetEgg=\"6E000000-0000-0000-0000-000000000000\""));

    ItemDescCtl* desc = open("3", egg, stl::shared_ptr<QMGoods>());
    ASSERT_NE(nullptr, desc);
    EXPECT_EQ("(hidden)", line(desc, 9)) << "a food egg";
    // Read now because the popup is shared: opening the next egg lays it out again and changes its
    // size.
    const float before = desc->getContentSize().height;
    for (ItemAttribute* item : {odd, missing}) {
        desc = open("3", item, stl::shared_ptr<QMGoods>());
        EXPECT_EQ("(hidden)", line(desc, 9)) << item->Name.c_str();
        EXPECT_EQ("(hidden)", line(desc, 10)) << item->Name.c_str();
        EXPECT_EQ(item->Name.c_str(), line(desc, 1));
        // Sized for its own lines, the name at the top.
        const float height = desc->getContentSize().height;
        // The gap above the name equals the margin below the buttons. If layout stopped early at
        // an egg it cannot describe, the popup would keep the old height and this sum would no
        // longer match.
        EXPECT_FLOAT_EQ(height - desc->bottomMargin,
                        desc->lines[0]->getPositionY() + desc->lines[0]->getContentSize().height)
            << item->Name.c_str();
        if (item == odd) {
            EXPECT_GT(height, before) << "four description lines";
        }
    }
}

// ---- touches ----

TEST_F(ItemDescTest, TouchesOutsideAndTheBackKeyClose) {
    ItemAttribute* potion = AddPotion(8901);
    // Points are relative to the popup, so x -1 is just outside its left edge and y 5000 is above
    // any height it could have. The back key is sent with an inside point to show that its
    // position does not matter.
    const struct {
        const char* what;
        unsigned int event;
        CCPoint at;
        bool closes;
    } cases[] = {
        {"a press inside", kPress | kHooked, CCPoint(10, 10), false},
        {"a click inside", 0x1, CCPoint(10, 10), false},
        {"a press left of it", kPress | kHooked, CCPoint(-1, 100), true},
        {"a press above it", kPress | kHooked, CCPoint(100, 5000), true},
        {"the back key", kBack | kHooked, CCPoint(10, 10), true},
    };
    for (const auto& c : cases) {
        ItemDescCtl* desc = open("3", potion, stl::shared_ptr<QMGoods>());
        ASSERT_NE(nullptr, desc);
        ASSERT_FALSE(dispatcher->hooks.empty());
        EXPECT_EQ(desc, dispatcher->hooks.back().first);
        // Opening registers for press and back together; a narrower mask would leave one of the
        // two ways to close without effect.
        EXPECT_EQ(0x100200u, dispatcher->hooks.back().second);
        dispatcher->unhooks.clear();
        const unsigned int result = desc->rnOnNativeTouchEvent(c.at, c.event, nullptr);
        EXPECT_EQ(c.closes, !desc->isVisible()) << c.what;
        EXPECT_EQ(c.closes, unhooked(desc)) << c.what;
        // A press or the back key that closes the popup goes no further.
        if (c.closes) EXPECT_EQ(static_cast<unsigned int>(cocos2d::kCCTouchEventSwallowed), result) << c.what;
        desc->close();
    }
    // A press while hidden closes (unhooks) too.
    ItemDescCtl* desc = popupOf(iconOf("3"));
    dispatcher->unhooks.clear();
    // Unlike a press that closes a visible popup, this one returns 0 and is not swallowed, so
    // whatever lies beneath still gets it.
    EXPECT_EQ(0u, desc->rnOnNativeTouchEvent(CCPoint(10, 10), kPress | kHooked, nullptr));
    EXPECT_TRUE(unhooked(desc));
}

TEST_F(ItemDescTest, TheGoButtonClosesThePopupThroughItsCloseRoutine) {
    ItemAttribute* item = AddPotion(9001);
    // The way below points to this level; without the record the row would refuse its data, as the
    // later cases show.
    AddLevel(9001);
    AddObtainWay(item, AddWay(9001, Tessarine::ItemObtain_StageDLevel, "通关可得", {9001}));
    ItemDescCtl* desc = open("14", item, stl::shared_ptr<QMGoods>());
    ASSERT_NE(nullptr, desc);
    ObtainWayInfoCtl* row = dynamic_cast<ObtainWayInfoCtl*>(desc->obtainWayGrid->getUnit(0));
    ASSERT_NE(nullptr, row);
    ASSERT_TRUE(row->obtainWay);
    ASSERT_NE(nullptr, row->getParent());
    // The go button reaches the popup by climbing two parents, from row to grid to popup. Another
    // node in between would break that link.
    EXPECT_EQ(desc, row->getParent()->getParent()) << "the row's grandparent is the popup";
    dispatcher->unhooks.clear();
    row->btnCallback(nullptr);
    EXPECT_FALSE(desc->isVisible());
    // Shows that the row used the popup's own close: merely hiding it would leave the hook in
    // place.
    EXPECT_TRUE(unhooked(desc));
    // Closing also clears the row's pointers, so a later press cannot act on the previous item's
    // way.
    EXPECT_EQ(nullptr, row->obtainWay);
    EXPECT_EQ(nullptr, row->famous);

    // A stage way without its level record fails; a missing way is refused.
    ObtainWayInfoCtl* other = dynamic_cast<ObtainWayInfoCtl*>(desc->obtainWayGrid->getUnit(1));
    EXPECT_FALSE(other->setData(AddWay(9002, Tessarine::ItemObtain_StageDLevel, "x", {9999})));
    EXPECT_FALSE(other->setData(AddWay(9003, Tessarine::ItemObtain_StageDLevel, "x")));
    // The casts choose between the two overloads, since a bare nullptr would be ambiguous.
    EXPECT_FALSE(other->setData(static_cast<const Tessarine::ObtainWayAttribute*>(nullptr)));
    EXPECT_FALSE(other->setData(static_cast<const Tessarine::FamousAttribute*>(nullptr)));
    // The same row accepts good data after four refusals, so a failed call leaves it usable.
    EXPECT_TRUE(other->setData(AddPerson(9004, "姜子牙")));
    Tessarine::CTTFLabel* text = dynamic_cast<Tessarine::CTTFLabel*>(other->getChildByTag(104));
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("与 姜子牙 交流", text->getString());
}

// ---- the value icon's popup ----

TEST_F(ItemDescTest, AValueIconOpensTheSharedPopupWithoutButtonsOrWays) {
    ItemAttribute* item = AddPotion(9101);
    // The item does have a way to list, so the hidden grid further down is due to the value icon
    // and not to missing data.
    AddObtainWay(item, AddWay(9101, Tessarine::ItemObtain_Store, "商城购买"));
    Tessarine::IconValueCtl* value = Tessarine::IconValueCtl::create();
    scene->addChild(value);
    // Asked before initData, which is what hands over the popup's parent.
    EXPECT_EQ(nullptr, Tessarine::IconValueCtl::getDescLayer(value)) << "no parent: no popup";
    value->initData(item, 3, popupParent);
    value->openItemDesc();
    ItemDescCtl* desc = dynamic_cast<ItemDescCtl*>(popupParent->getChildByTag(ItemIconCtl::kDescLayerTag));
    ASSERT_NE(nullptr, desc);
    EXPECT_TRUE(desc->isVisible());
    // The popup remembers the value icon as its anchor, although it normally serves item icons.
    EXPECT_EQ(value, desc->getAnchorNode());
    EXPECT_TRUE(desc->getFuncs().empty());
    for (Tessarine::CMenuTTFLabel* b : desc->funcButtons) EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(desc->obtainWayGrid->isVisible());
    EXPECT_EQ(desc, Tessarine::IconValueCtl::getDescLayer(value));
    EXPECT_EQ(desc, ItemIconCtl::getDescLayer(iconOf("1"))) << "shared with the item icons";
}

// ---- screenshot ----

TEST_F(ItemDescTest, ScreenshotOfThePopupWithFourButtonsAndGems) {
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(1280, 720, 1280, 720));
    // The renderer's start resets the engine: the bundle and the scene again.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundleRoot);
    App()->createAnchorNodes(CCPoint(0, 0), cocos2d::CCSize(1280, 720));
    App()->setLeadHero(hero);
    // The pointers the fixture saved belong to the engine before the reset, so director, scene and
    // popup parent are all replaced; the helpers read these members.
    director = cocos2d::CCDirector::sharedDirector();
    scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    cocos2d::CCLayerColor* backdrop = cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 60, 80, 255), 1280, 720);
    scene->addChild(backdrop);
    popupParent = cocos2d::CCNode::create();
    popupParent->setContentSize(cocos2d::CCSize(1280, 720));
    scene->addChild(popupParent);

    ItemAttribute* sword = AddEquipment(9201, 1, 10);
    sword->Name = "青铜剑";
    sword->Quality = Tessarine::ItemQuality_3;
    sword->RequireLevel = 8;
    // 14 is 8 + 4 + 2 and so includes the hero's profession.
    sword->RequireProf = 14;
    sword->SellPrice = 120;
    sword->Desc = "青铜铸成的长剑，锋利耐用。\\r\\n";
    sword->BD.PhysicDamage = TPoint<long>(120, 0);
    ItemAttribute* ruby = AddGem(9202, 3, 1);
    ruby->BD.PhysicDamage = TPoint<long>(30, 0);
    ItemAttribute* jade = AddGem(9203, 2, 1);
    jade->BD.MaxLife = TPoint<long>(0, 50);
    stl::shared_ptr<QMGoods> goods = Place(0, sword, 1);
    goods->forgeLevel = 3;
    // The third entry is an empty reference, so the picture also shows a socket without a gem.
    goods->gems = {REF<ItemAttribute>(ruby), REF<ItemAttribute>(jade), REF<ItemAttribute>()};

    ItemIconCtl* icon = makeIcon("1", "shot_icon.xml");
    ASSERT_NE(nullptr, icon);
    icon->setPosition(CCPoint(820, 300));
    icon->setDescLayerParent(popupParent);
    icon->setItem(goods);
    icon->openItemDesc();
    ItemDescCtl* desc = dynamic_cast<ItemDescCtl*>(popupParent->getChildByTag(ItemIconCtl::kDescLayerTag));
    ASSERT_NE(nullptr, desc);
    std::vector<ItemDescFuncClassify> funcs = {Tessarine::ItemDescFunc_Equip, Tessarine::ItemDescFunc_Sell,
                                               Tessarine::ItemDescFunc_Discard, Tessarine::ItemDescFunc_GoToNpc};
    // Binds the item a second time with four functions, because the list chosen on opening need
    // not fill all four buttons.
    ASSERT_TRUE(desc->setItem(sword, goods, icon, funcs));
    // Icons load in the background. The frames take no time, so the popup's animation does not
    // advance while waiting, and the limit of 200 keeps a load that never finishes from hanging
    // the test.
    for (int i = 0; i < 200 && cocos2d::CCTextureCache::sharedTextureCache()->getAsyncPendingCount() > 0; ++i)
        renderer.runFrames(1, 0.0f);
    renderer.runFrames(30);  // past the popup's scale-in
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ItemDescCtl", "four_buttons_and_gems"));
    // Confirms that the picture was not taken in the middle of the scale-in, which would also
    // upset the position check below.
    EXPECT_FLOAT_EQ(1.0f, desc->getScale());
    for (Tessarine::CMenuTTFLabel* b : desc->funcButtons) EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(desc->gemGrid->isVisible());
    // The popup sits left of the icon.
    EXPECT_FLOAT_EQ(820.0f - 10.0f - desc->getContentSize().width, desc->getPositionX());
    renderer.stop();
}

}  // namespace itemdescctl_test
