// The item icon: the popup's functions by icon class and bag mode, binding
// records and goods (count, forge texts, pictures), quality pictures from
// checked path formats, the layout element, touches, the lock mark, the
// value items of the configuration and the icon with a count line.

#include "ui/controls/ItemIconCtl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonScene.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemWidgetsTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "unit/QMGoods.h"

namespace itemiconctl_test {

using cocos2d::CCNode;
using item_widgets_test_support::ItemWidgetsFixture;
using Tessarine::ItemAttribute;
using Tessarine::ItemDescFuncClassify;
using Tessarine::ItemIconCtl;
using Tessarine::QMGoods;
using Tessarine::NodeUtil::getDeepChildByTag;

// Tests the item icon from the popup's function list to the finished widget tree. Most tests add
// item records, make an icon from a generated layout, bind a record or a goods object, and then
// read the texts and pictures back by tag. Pictures arrive after the binding, so a test has to
// deliver them before it inspects sprites, while texts and visibility can be read at once. Touch
// and popup tests look for the description popup under the parent node, or on the running scene's
// function layer. The three constants here are effector IDs placed in item records.
const char* const kPet = "0xF418F571525D028F";
const char* const kAddValue = "0x1FBFB3A9512C247F";
const char* const kFragment = "0x9B5121CB540684D9";

// Attributes are pasted in as they stand, so the caller supplies complete name="value" pairs with
// any quoting already done.
std::string Effector(const char* id, const std::string& attributes = "") {
    return "<Effector ID=\"" + std::string(id) + "\" " + attributes + "/>";
}

// Joins the function numbers in list order, so a comparison checks the order of the buttons as
// well as their presence: 13 then 5 gives "13 5", and an empty list gives "".
std::string Funcs(const std::vector<ItemDescFuncClassify>& funcs) {
    std::string out;
    for (ItemDescFuncClassify f : funcs) out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(f));
    return out;
}

class ItemIconTest : public ItemWidgetsFixture {
protected:
    static std::string text(CCNode* icon, int tag) {
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(getDeepChildByTag(icon, tag));
        // Missing and hidden labels give different markers, so a wrong tag cannot pass as a label
        // that is correctly hidden.
        if (!label) return "(none)";
        if (!label->isVisible()) return "(hidden)";
        return label->getString();
    }
    static int pictureWidth(CCNode* part) {
        // The loaded picture is the child with tag -3. A missing part and a part without a picture
        // both give width 0, so a test that expects 0 should know that the part exists.
        CCNode* image = part ? part->getChildByTag(-3) : nullptr;
        return image ? static_cast<int>(image->getContentSize().width) : 0;
    }
};

// ---- functions by icon class and bag mode ----

TEST_F(ItemIconTest, FunctionsFollowIconClassAndBagMode) {
    ItemAttribute* equipment = AddEquipment(7001, 1, 10);
    ItemAttribute* dealt = AddEquipment(7002, 3, 10);
    // This record differs from the first equipment by its npc GUID, which is what adds function 22
    // in the bag.
    dealt->nNpcGuid = item_widgets_test_support::TestGuid(9, 1);
    ItemAttribute* potion = AddPotion(7003);
    SetEffector(potion, Effector(kAddValue, "Classify=\"20\" Value=\"5,0\""));
    ItemAttribute* keep = AddPotion(7004);
    // The effector is the same as the potion's, so the buttons that vanish are due to the two
    // flags alone: 5 in the bag and 2 beside a shop.
    SetEffector(keep, Effector(kAddValue, "Classify=\"20\" Value=\"5,0\""));
    keep->DisableAbandon = true;
    keep->DisableSale = true;
    ItemAttribute* hatch = AddItem(7005, "egg");
    hatch->Classify = Tessarine::ItemClassify_PetEgg;
    // PetEggClassify chooses the egg's first button: 0 leads to function 13, and 1 to the ordinary
    // use function 1.
    SetEffector(hatch, Effector(kPet, "PetEggClassify=\"0\""));
    ItemAttribute* food = AddItem(7006, "food egg");
    food->Classify = Tessarine::ItemClassify_PetEgg;
    SetEffector(food, Effector(kPet, "PetEggClassify=\"1\""));
    ItemAttribute* oddEgg = AddItem(7007, "odd egg");
    oddEgg->Classify = Tessarine::ItemClassify_PetEgg;
    // A pet egg whose effector is not the pet one has no valid action, so the popup is refused
    // altogether instead of opening without buttons.
    SetEffector(oddEgg, Effector(kAddValue, "Classify=\"20\" Value=\"5,0\""));
    ItemAttribute* dan = AddItem(7008, "dan");
    dan->Classify = Tessarine::ItemClassify_PetDan;
    SetEffector(dan, Effector(kAddValue, "Classify=\"20\" Value=\"5,0\""));
    ItemAttribute* book = AddItem(7009, "book");
    book->Classify = Tessarine::ItemClassify_Skill;
    ItemAttribute* fragment = AddItem(7010, "fragment");
    fragment->Classify = Tessarine::ItemClassify_Fragment;
    SetEffector(fragment, Effector(kFragment, "nNum=\"10\""));
    ItemAttribute* plain = AddItem(7011, "plain");
    plain->Classify = Tessarine::ItemClassify_PlainUse;
    SetEffector(plain, Effector(kAddValue, "Classify=\"20\" Value=\"5,0\""));
    ItemAttribute* gem = AddGem(7012, 3, 1);
    ItemAttribute* magic = AddEquipment(7013, 8, 10);

    // The goods flag tells a bound goods object from a bare record; classes 1, 2, 5, 7 and 8
    // refuse to open without goods, while 6 and 12 do open. Bag mode matters for classes 1 and 2
    // only: class 5 in mode 3 and class 7 in mode 2 keep their buttons, though class 1 has none in
    // those modes. An empty list with opens true means a popup without buttons.
    const struct Case {
        const char* what;
        unsigned int classify;
        int mode;
        ItemAttribute* item;
        bool goods;
        bool opens;
        const char* funcs;
    } cases[] = {
        {"bag: equipment", 1, 0, equipment, true, true, "3 5"},
        {"bag: equipment sold by an npc", 1, 0, dealt, true, true, "3 5 22"},
        {"bag: a usable item", 1, 0, potion, true, true, "1 5"},
        {"bag: kept and unsellable", 1, 0, keep, true, true, "1"},
        {"bag: an egg that hatches", 1, 0, hatch, true, true, "13 5"},
        {"bag: an egg that feeds", 1, 0, food, true, true, "1 5"},
        {"bag: an egg without a pet effector", 1, 0, oddEgg, true, false, ""},
        {"bag: a pet dan", 1, 0, dan, true, true, "5"},
        {"bag: a skill book", 1, 0, book, true, true, "17 5"},
        {"bag: a fragment", 1, 0, fragment, true, true, "20 5"},
        {"bag: a plain use item", 1, 0, plain, true, true, "21 5"},
        {"beside a shop", 1, 1, potion, true, true, "2"},
        {"beside a shop, unsellable", 1, 1, keep, true, true, ""},
        {"beside the treasure shop", 1, 2, potion, true, true, ""},
        {"role attributes", 1, 3, potion, true, true, ""},
        {"another player", 1, 4, equipment, true, true, ""},
        {"bag without goods", 1, 0, potion, false, false, ""},
        {"worn equipment", 2, 0, equipment, true, true, "4"},
        {"worn equipment, other mode", 2, 1, equipment, true, true, ""},
        {"worn equipment without goods", 2, 0, equipment, false, false, ""},
        {"gem bag: a gem", 5, 3, gem, true, true, "6 7 5 19"},
        {"gem bag: usable, kept", 5, 0, keep, true, true, "1"},
        {"gem bag without goods", 5, 0, gem, false, false, ""},
        {"inlaid gem", 6, 4, gem, false, true, "8 18"},
        {"magic equipment bag", 7, 2, magic, true, true, "9 5"},
        {"magic equipment bag: a usable item", 7, 0, potion, true, true, "1 5"},
        {"magic equipment bag without goods", 7, 0, magic, false, false, ""},
        {"worn magic equipment", 8, 0, magic, true, true, "12 11 10"},
        {"worn magic equipment without goods", 8, 0, magic, false, false, ""},
        {"shooting award", 12, 3, potion, false, true, "16"},
    };
    for (const Case& c : cases) {
        // The list starts with a leftover entry, so each case also proves that the call clears it,
        // even when it returns false.
        std::vector<ItemDescFuncClassify> funcs = {Tessarine::ItemDescFunc_Sell};
        EXPECT_EQ(c.opens, ItemIconCtl::getDescFuncs(c.classify, c.mode, c.item, c.goods, funcs)) << c.what;
        EXPECT_EQ(c.funcs, Funcs(funcs)) << c.what;
    }
    // Classes without buttons, in every bag mode, with or without goods.
    for (unsigned int classify : {3u, 4u, 9u, 10u, 11u, 13u, 14u, 15u}) {
        for (int mode = 0; mode <= 4; ++mode) {
            for (bool goods : {false, true}) {
                std::vector<ItemDescFuncClassify> funcs;
                // The hatching egg has buttons in the bag, so an empty list here comes from the
                // icon class and not from the item. The popup still opens.
                EXPECT_TRUE(ItemIconCtl::getDescFuncs(classify, mode, hatch, goods, funcs)) << classify;
                EXPECT_TRUE(funcs.empty()) << classify << " mode " << mode;
            }
        }
    }
    std::vector<ItemDescFuncClassify> funcs;
    // Class 6 opens without goods in the table above, and here goods are even claimed, so the
    // refusal can only come from the null record.
    EXPECT_FALSE(ItemIconCtl::getDescFuncs(6, 0, nullptr, true, funcs)) << "no record";
}

// ---- binding ----

TEST_F(ItemIconTest, CountAndForgeTextsFollowTheBinding) {
    ItemAttribute* potion = AddPotion(7101);
    ItemAttribute* leveled = AddItem(7102, "leveled");
    // For this class the forge text line shows the item's level instead of a forge step, hence
    // "12级" below.
    leveled->Classify = static_cast<Tessarine::ItemClassify>(4);
    leveled->Level = 12;
    ItemAttribute* magic = AddEquipment(7103, 9, 10);
    ItemAttribute* presetMagic = AddEquipment(7104, 7, 10);
    // A bare record has no goods to take a forge level from, so the record's own ForgeLev is used.
    // When that is 0, the line stays hidden.
    presetMagic->ForgeLev = 7;
    ItemAttribute* sword = AddEquipment(7105, 1, 10);

    // The count field is used only for a bare record and the forge field only for goods. Magic
    // equipment turns a forge level into steps of six, counted from step 1: 13 is 2 * 6 + 1, so
    // step 3 with 1 star; 7 gives step 2 with 1 star; 0 gives step 1 with 0 stars. The plain forge
    // number appears for any goods in the table, even as "0", but not for a bare record.
    struct Case {
        const char* what;
        ItemAttribute* item;
        int stack;  // -1: the record alone
        unsigned int count;
        unsigned int forge;
        const char* countText;
        const char* forgeText;
        const char* numberText;
    } cases[] = {
        {"goods of one", potion, 1, 0, 0, "(hidden)", "(hidden)", "0"},
        {"goods of two", potion, 2, 0, 0, "2", "(hidden)", "0"},
        {"a record without count", potion, -1, 0, 0, "(hidden)", "(hidden)", "(hidden)"},
        {"a record with a count", potion, -1, 7, 0, "7", "(hidden)", "(hidden)"},
        {"an item shown with its level", leveled, -1, 0, 0, "(hidden)", "12级", "(hidden)"},
        {"magic equipment forged to 13", magic, 1, 0, 13, "(hidden)", "3阶1星", "13"},
        {"magic equipment not forged", magic, 1, 0, 0, "(hidden)", "1阶0星", "0"},
        {"a magic record without forge level", magic, -1, 0, 0, "(hidden)", "(hidden)", "(hidden)"},
        {"a magic record with forge level 7", presetMagic, -1, 0, 0, "(hidden)", "2阶1星", "(hidden)"},
        {"ordinary equipment forged to 5", sword, 1, 0, 5, "(hidden)", "(hidden)", "5"},
    };
    for (const Case& c : cases) {
        ItemIconCtl* icon = makeIcon("1");
        ASSERT_NE(nullptr, icon);
        if (c.stack >= 0) {
            stl::shared_ptr<QMGoods> goods = Goods(c.item, c.stack);
            // The level has to be set before binding, because setItem writes the texts from the
            // goods at that moment.
            goods->forgeLevel = c.forge;
            EXPECT_TRUE(icon->setItem(goods));
            EXPECT_EQ(goods, icon->getGoods()) << c.what;
        } else {
            EXPECT_TRUE(icon->setItemAtt(c.item, c.count));
        }
        // Both ways of binding must end with the same record on the icon.
        EXPECT_EQ(c.item, icon->getItemAttribute()) << c.what;
        EXPECT_EQ(c.countText, text(icon, ItemIconCtl::kCountTag)) << c.what;
        EXPECT_EQ(c.forgeText, text(icon, ItemIconCtl::kForgeTextTag)) << c.what;
        EXPECT_EQ(c.numberText, text(icon, ItemIconCtl::kForgeNumberTag)) << c.what;
    }

    // Unbinding clears the record, the count and the forge text.
    ItemIconCtl* icon = makeIcon("1");
    // The two bindings and their checks make the count and then the forge text visible first;
    // without them, the hidden lines at the end would prove nothing.
    icon->setItem(Goods(potion, 3));
    ASSERT_EQ("3", text(icon, ItemIconCtl::kCountTag));
    icon->setItem(Goods(magic, 1));
    ASSERT_EQ("1阶0星", text(icon, ItemIconCtl::kForgeTextTag));
    // Null goods are the way to unbind. The forge number, "0" for the magic goods just shown, has
    // to disappear too.
    icon->setItem(stl::shared_ptr<QMGoods>());
    EXPECT_EQ(nullptr, icon->getItemAttribute());
    EXPECT_FALSE(icon->getGoods());
    EXPECT_EQ("(hidden)", text(icon, ItemIconCtl::kCountTag));
    EXPECT_EQ("(hidden)", text(icon, ItemIconCtl::kForgeTextTag));
    EXPECT_EQ("(hidden)", text(icon, ItemIconCtl::kForgeNumberTag));
}

TEST_F(ItemIconTest, TheSameGoodsKeepThePictureOtherGoodsLoadTheirs) {
    ItemAttribute* potion = AddPotion(7201);
    ItemIconCtl* icon = makeIcon("1");
    stl::shared_ptr<QMGoods> goods = Goods(potion, 2);
    icon->setItem(goods);
    // Binding only requests the picture; the sprite is there to be found once delivery has run.
    ASSERT_TRUE(deliverPictures());
    cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(icon->getChildByTag(ItemIconCtl::kPictureTag));
    ASSERT_NE(nullptr, picture) << "the unknown-item picture";
    EXPECT_EQ(2, picture->getZOrder());
    // Fitted into 96 less 5 on each side, centred.
    EXPECT_FLOAT_EQ(86.0f, picture->getContentSize().width * picture->getScaleX());
    EXPECT_FLOAT_EQ(48.0f, picture->getPositionX());

    cocos2d::CCTexture2D* marker =
        cocos2d::CCTextureCache::sharedTextureCache()->addImage("ui/image/common/lock.png");
    ASSERT_NE(nullptr, marker);
    // A foreign texture is planted on the sprite by hand. If a later binding loads a picture
    // again, the marker is replaced, which makes the reload visible.
    picture->setTexture(marker);
    // The stack changes inside the same goods object, so the next binding has a new text to write
    // but no reason to load a picture.
    goods->stack = 5;
    icon->setItem(goods);
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ("5", text(icon, ItemIconCtl::kCountTag)) << "texts refresh";
    EXPECT_EQ(marker, picture->getTexture()) << "no new picture for the same goods";

    // The record is the same potion, yet the picture is loaded again: what counts is the goods
    // object, not the record behind it.
    icon->setItem(Goods(potion, 1));
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(picture, icon->getChildByTag(ItemIconCtl::kPictureTag)) << "the sprite takes the new texture";
    EXPECT_NE(marker, picture->getTexture());

    // This takes the sprite off the icon, so the picture pointer must not be used after this
    // point.
    icon->setItemAtt(nullptr, 0);
    EXPECT_EQ(nullptr, icon->getChildByTag(ItemIconCtl::kPictureTag)) << "no record: no picture";
}

TEST_F(ItemIconTest, GoodsMayDrawTheirPictureIntoAnotherIcon) {
    ItemAttribute* potion = AddPotion(7251);
    ItemIconCtl* icon = makeIcon("1", "icon_a.xml");
    ItemIconCtl* picture = makeIcon("3", "icon_b.xml");
    stl::shared_ptr<QMGoods> goods = Goods(potion, 4);
    // The work is split: the first icon keeps the goods and the count text, while the second is
    // bound to the bare record and draws the picture. That is why the second one has no goods
    // below.
    icon->setItem1(goods, picture);
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(potion, icon->getItemAttribute());
    EXPECT_EQ(goods, icon->getGoods());
    EXPECT_EQ("4", text(icon, ItemIconCtl::kCountTag));
    EXPECT_EQ(nullptr, icon->getChildByTag(ItemIconCtl::kPictureTag)) << "no picture of its own";
    EXPECT_EQ(potion, picture->getItemAttribute());
    EXPECT_FALSE(picture->getGoods());
    EXPECT_NE(nullptr, picture->getChildByTag(ItemIconCtl::kPictureTag));
}

// ---- quality pictures ----

TEST_F(ItemIconTest, QualityPicturesComeFromThePathFormats) {
    ItemAttribute* plain = AddPotion(7301);
    ItemAttribute* rare = AddPotion(7302);
    rare->Quality = Tessarine::ItemQuality_3;
    ItemIconCtl* icon = makeIcon("1");
    icon->setItemAtt(rare, 0);
    ASSERT_TRUE(deliverPictures());
    // Both parts belong to the layout and stay in place across bindings, so they are looked up
    // once and reused below.
    CCNode* bg = getDeepChildByTag(icon, ItemIconCtl::kQualityBgTag);
    CCNode* frame = getDeepChildByTag(icon, ItemIconCtl::kQualityFrameTag);
    EXPECT_TRUE(bg->isVisible());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(0, pictureWidth(bg)) << "quality_bg_3";
    EXPECT_NE(0, pictureWidth(frame)) << "quality_frame_3";
    // This part stays hidden even while a record with a quality is bound.
    EXPECT_FALSE(getDeepChildByTag(icon, ItemIconCtl::kHiddenTag)->isVisible());

    icon->setItemAtt(plain, 0);
    ASSERT_TRUE(deliverPictures());
    // The old quality 3 background must be gone, not merely covered, when a record of quality 0
    // follows.
    EXPECT_EQ(0, pictureWidth(bg)) << "quality 0 has no background";
    icon->setItemAtt(nullptr, 0);
    // No delivery is needed before these checks, because unbinding hides the parts immediately.
    EXPECT_FALSE(bg->isVisible());
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(ItemIconTest, PathFormatsThatDoNotTakeOneNumberShowNoPicture) {
    // The bundle's lists with entries 12 and 15 replaced by formats that do
    // not take exactly one number.
    std::string data = readAsset("ui/config/ui_data.xml");
    const size_t open = data.find("<PathFormat>");
    const size_t close = data.find("</PathFormat>");
    ASSERT_NE(std::string::npos, open);
    ASSERT_NE(std::string::npos, close);
    std::string formats;
    // The list is positional and separated by semicolons, so all 17 entries, 0 to 16, are written
    // to keep 12 (quality background) and 15 (quality frame) at their places. The filler takes
    // exactly one number and is therefore valid.
    for (int i = 0; i < 17; ++i) {
        if (i == 12)
            formats += "ui/image/common/quality_bg_%s.png;";
        else if (i == 15)
            formats += "ui/image/common/q_%d_%d.png;";
        else
            formats += "ui/image/common/star_%d.png;";
    }
    // The opening tag is 12 characters long, so the replaced span starts 12 after its beginning
    // and ends just before the closing tag; both tags survive.
    data.replace(open + std::strlen("<PathFormat>"), close - open - std::strlen("<PathFormat>"), formats);
    writeLayout("ui_data.xml", data);

    ItemAttribute* rare = AddPotion(7401);
    rare->Quality = Tessarine::ItemQuality_3;
    ItemIconCtl* icon = makeIcon("1");
    // Clearing the log just before the binding ties the messages found below to this binding.
    table_test_support::ClearLog();
    icon->setItemAtt(rare, 0);
    ASSERT_TRUE(deliverPictures());
    // The formats are checked before use because a printf-style %s would read the number as a
    // pointer, and a second %d would read an argument nobody passed. A refused background stays
    // empty, while a refused frame is hidden.
    EXPECT_EQ(0, pictureWidth(getDeepChildByTag(icon, ItemIconCtl::kQualityBgTag)));
    EXPECT_FALSE(getDeepChildByTag(icon, ItemIconCtl::kQualityFrameTag)->isVisible());
    EXPECT_TRUE(table_test_support::LogHas("PathFormat entry 12 [ui/image/common/quality_bg_%s.png]"));
    EXPECT_TRUE(table_test_support::LogHas("PathFormat entry 15 [ui/image/common/q_%d_%d.png]"));
}

// ---- the layout element ----

TEST_F(ItemIconTest, TheElementNeedsAClassFromOneToFifteen) {
    // The cases sit on both edges of the range: 1 and 15 are built, 0 and 16 are refused. An empty
    // type counts as a missing attribute and is reported by the loader before the range check is
    // reached.
    const struct {
        const char* iconType;
        bool built;
        const char* log;
    } cases[] = {
        {"1", true, nullptr},
        {"15", true, nullptr},
        {"", false, "CItemIconCtlXmlLoader::initFromXml faild: cannot find attribute of icon_type from t=[50]"},
        {"0", false, "ItemIconCtl::initWithBgFile faild: error iconClassify=[0] with tag=[50]"},
        {"16", false, "ItemIconCtl::initWithBgFile faild: error iconClassify=[16] with tag=[50]"},
    };
    int n = 0;
    for (const auto& c : cases) {
        table_test_support::ClearLog();
        // Every case gets a file name of its own, so no case can pick up the layout of the one
        // before.
        ItemIconCtl* icon = makeIcon(c.iconType, "test_item_icon_" + std::to_string(n++) + ".xml");
        EXPECT_EQ(c.built, icon != nullptr) << c.iconType;
        if (icon) {
            EXPECT_EQ(static_cast<unsigned int>(std::atoi(c.iconType)), icon->getIconClassify());
            // The layout gives only the class here, so the touch flags and the background state
            // must come from the defaults.
            EXPECT_EQ(ItemIconCtl::kDefaultTouchFlags, icon->getTouchFlags());
            EXPECT_EQ(1u, icon->getBgState());
        }
        if (c.log) {
            EXPECT_TRUE(table_test_support::LogHas(c.log)) << c.iconType;
        }
    }
}

// ---- touches ----

TEST_F(ItemIconTest, ClicksOpenThePopupAndAreReported) {
    ItemAttribute* potion = AddPotion(7501);
    // Event and result are bit masks: the result holds the bits the icon consumed. A click that
    // passes through returns 0 so that others can still have it, yet it is reported and opens the
    // popup like a normal one. A press is consumed without being a click, and a disabled icon
    // consumes nothing.
    const struct {
        const char* what;
        bool enabled;
        bool through;
        unsigned int event;
        unsigned int result;
        int clicks;
    } cases[] = {
        {"a click", true, false, 0x1, 0x1, 1},
        {"a click passed through", true, true, 0x1, 0, 1},
        {"a press", true, false, 0x200, 0x200, 0},
        {"a slide", true, false, 0x4, 0, 0},
        {"a disabled click", false, false, 0x1, 0, 0},
        {"a disabled press", false, false, 0x200, 0, 0},
    };
    for (const auto& c : cases) {
        // The icon is new in each case, but all icons share one popup parent, which the child
        // count after the loop relies on.
        ItemIconCtl* icon = makeIcon("6");
        icon->setItemAtt(potion, 0);
        icon->setDescLayerParent(popupParent);
        icon->setEnable(c.enabled);
        icon->clickThrough = c.through;
        std::vector<std::pair<int, unsigned int>> clicks;
        // The handler captures the vector by reference, so it may fire only while this pass of the
        // loop is running.
        icon->clickEvent += [&clicks](int tag, unsigned int n) { clicks.emplace_back(tag, n); };
        EXPECT_EQ(c.result, icon->rnOnNativeTouchEvent(cocos2d::CCPoint(10, 10), c.event, nullptr)) << c.what;
        // This must stop the test on a mismatch, because clicks[0] is read next.
        ASSERT_EQ(static_cast<size_t>(c.clicks), clicks.size()) << c.what;
        if (c.clicks) {
            // 50 is the icon's tag from the generated layout, and 1 is the number of clicks
            // reported.
            EXPECT_EQ(std::make_pair(50, 1u), clicks[0]) << c.what;
        }
        Tessarine::ItemDescCtl* desc =
            dynamic_cast<Tessarine::ItemDescCtl*>(popupParent->getChildByTag(ItemIconCtl::kDescLayerTag));
        // After the first click the popup node stays under the parent even when closed, so
        // visibility, not existence, tells whether this case opened it.
        EXPECT_EQ(c.clicks != 0, desc && desc->isVisible()) << c.what;
        if (desc && c.clicks) {
            // The shared popup must move its anchor to the icon clicked last.
            EXPECT_EQ(icon, desc->getAnchorNode()) << c.what;
        }
        // Closing it here lets the next case start with a hidden popup; otherwise the cases
        // without a click would see this one still open.
        if (desc) desc->close();
    }
    EXPECT_EQ(1u, popupParent->getChildrenCount()) << "one popup serves every icon under the parent";
}

TEST_F(ItemIconTest, NoPopupWithoutARecordOrAParent) {
    // Class 6 opens without goods, so only the missing record or the missing parent can keep the
    // popup away here.
    ItemIconCtl* icon = makeIcon("6");
    icon->setDescLayerParent(popupParent);
    icon->openItemDesc();
    EXPECT_EQ(0u, popupParent->getChildrenCount()) << "no record";
    icon->setItemAtt(AddPotion(7601), 0);
    icon->setDescLayerParent(nullptr);
    EXPECT_EQ(nullptr, ItemIconCtl::getDescLayer(icon)) << "the running scene is no common scene";
    icon->openItemDesc();
    EXPECT_EQ(0u, popupParent->getChildrenCount());
}

TEST_F(ItemIconTest, WithoutAParentThePopupLivesOnTheSceneFunctionLayer) {
    // A minimal common scene with just a function layer, the place where the popup goes when an
    // icon has no parent of its own. prepare() must succeed before the scene is run, since it
    // fills the layer slot that getLayer reads.
    struct FuncLayerScene : Tessarine::CommonScene {
        bool prepare() {
            if (!init()) return false;
            CCNode* funcLayer = CCNode::create();
            funcLayer->setContentSize(cocos2d::CCSize(1280, 720));
            addChild(funcLayer);
            // The slot only makes the layer findable; being a child of the scene is what keeps the
            // node alive.
            layers[Tessarine::GLSLC_FuncLayer] = funcLayer;
            skipPurgeOnExit = true;
            return true;
        }
    };
    FuncLayerScene* common = new FuncLayerScene();
    ASSERT_TRUE(common->prepare());
    common->autorelease();
    director->replaceScene(common);
    // cocos2d switches scenes at the start of the next frame, so one frame must run before the new
    // scene counts as running.
    frame(0.0f);
    ASSERT_EQ(common, director->getRunningScene());
    ItemIconCtl* icon = ItemIconCtl::create();
    // The icon is made in code without a layout. Class 3 opens its popup in any bag mode and
    // without goods, so binding a record is enough.
    ASSERT_TRUE(icon->initWithIconClassify(3));
    common->addChild(icon);
    icon->setItemAtt(AddPotion(7651), 0);
    icon->openItemDesc();
    CCNode* funcLayer = common->getLayer(Tessarine::GLSLC_FuncLayer);
    Tessarine::ItemDescCtl* desc =
        dynamic_cast<Tessarine::ItemDescCtl*>(funcLayer->getChildByTag(ItemIconCtl::kDescLayerTag));
    ASSERT_NE(nullptr, desc);
    EXPECT_TRUE(desc->isVisible());
    // A null icon also resolves to the running scene, and the popup already there is returned
    // instead of a second one.
    EXPECT_EQ(desc, ItemIconCtl::getDescLayer(nullptr));
    desc->close();
}

// ---- the lock mark ----

TEST_F(ItemIconTest, TheLockMarkIsMadeFromItsTemplateOnce) {
    ItemIconCtl* icon = makeIcon("1");
    // Unlocking an icon that was never locked must not create the mark just to hide it.
    icon->setLocked(false);
    EXPECT_EQ(nullptr, getDeepChildByTag(icon, ItemIconCtl::kLockTag));
    icon->setLocked(true);
    Tessarine::CommonSprite* mark =
        dynamic_cast<Tessarine::CommonSprite*>(getDeepChildByTag(icon, ItemIconCtl::kLockTag));
    ASSERT_NE(nullptr, mark);
    EXPECT_TRUE(mark->isVisible());
    // Order 10 puts the mark above the item picture, which sits at 2. Like the picture, it is
    // fitted into 96 - 10 = 86 and centred at 48.
    EXPECT_EQ(10, mark->getZOrder());
    EXPECT_FLOAT_EQ(48.0f, mark->getPositionY());
    EXPECT_FLOAT_EQ(86.0f, mark->getContentSize().height * mark->getScaleY());
    icon->setLocked(false);
    EXPECT_FALSE(mark->isVisible());
    icon->setLocked(true);
    // Locking again reuses the hidden mark, so repeated toggling does not pile up nodes.
    EXPECT_EQ(mark, getDeepChildByTag(icon, ItemIconCtl::kLockTag));
    EXPECT_TRUE(mark->isVisible());
}

// ---- value items ----

TEST_F(ItemIconTest, ValueItemsComeFromTheConfiguration) {
    ItemAttribute* stamina = AddPotion(7701);
    ItemAttribute* fallback = AddPotion(7702);
    kdx_singlebyte::XmlParse& config = App()->getConfig();
    const _GUID none = {};
    // This check has to come before the entries are added below; with neither an entry of its own
    // nor a default, the answer is the null GUID.
    EXPECT_TRUE(ItemIconCtl::getValueItemGuid(Tessarine::ValueIconShow_Stamina) == none) << "nothing configured";

    // The entry's name carries the number of the value kind, so Value10 serves stamina. Kinds
    // without an entry, such as gold here, fall back to ValueDefault.
    config.AddAttribEx("ValueItem/Value10") = _Guid2StringA(stamina->Guid).c_str();
    config.AddAttribEx("ValueItem/ValueDefault") = _Guid2StringA(fallback->Guid).c_str();
    EXPECT_TRUE(ItemIconCtl::getValueItemGuid(Tessarine::ValueIconShow_Stamina) == stamina->Guid);
    EXPECT_TRUE(ItemIconCtl::getValueItemGuid(Tessarine::ValueIconShow_Gold) == fallback->Guid);

    ItemIconCtl* icon = makeIcon("3");
    // The icon is bound to the record configured for the value, and the amount becomes its count:
    // 40 reads "40".
    icon->setValueItem(Tessarine::ValueIconShow_Stamina, 40);
    EXPECT_EQ(stamina, icon->getItemAttribute());
    EXPECT_EQ("40", text(icon, ItemIconCtl::kCountTag));
    // A null GUID is looked up as value kind 0, which has no entry here, so the default item
    // appears.
    icon->setItemAttGuid(none);
    EXPECT_EQ(fallback, icon->getItemAttribute()) << "the null GUID is value 0's item";
    // The default stands in for a null GUID only; a GUID that is set but unknown must not show
    // some other item.
    icon->setItemAttGuid(item_widgets_test_support::TestGuid(9, 9));
    EXPECT_EQ(nullptr, icon->getItemAttribute()) << "an unknown GUID leaves the icon empty";
}

// ---- the icon with a count line ----

TEST(ItemIconCtlWithCount, TheCountLineShowsXAndTheAmount) {
    Tessarine::ItemIconCtlWithCount* cell = Tessarine::ItemIconCtlWithCount::create();
    ASSERT_NE(nullptr, cell);
    // This test has no fixture, so it holds the cell itself; the release at the end also lets go
    // of the line and the icon added as children.
    cell->retain();
    EXPECT_EQ(nullptr, cell->GetItemIconCtl());
    cell->SetCount(5);  // no line: nothing
    Tessarine::CTTFLabel* line = Tessarine::CTTFLabel::create(" ", "", 12);
    ASSERT_NE(nullptr, line);
    // The line is found by its tag when SetCount runs, so adding it after the cell was created is
    // enough.
    cell->addChild(line, 0, Tessarine::ItemIconCtlWithCount::kCountTag);
    ItemIconCtl* icon = ItemIconCtl::create();
    cell->addChild(icon, 0, Tessarine::ItemIconCtlWithCount::kIconTag);
    EXPECT_EQ(icon, cell->GetItemIconCtl());
    cell->SetCount(5);
    EXPECT_STREQ("x5", line->getString());
    // Large amounts are shortened to units of ten thousand: 250000 / 10000 = 25, written "x25万".
    cell->SetCount(250000);
    EXPECT_STREQ("x25万", line->getString());
    cell->release();
}

}  // namespace itemiconctl_test
