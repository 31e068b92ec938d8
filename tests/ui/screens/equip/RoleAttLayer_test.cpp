// The role attribute panel built from the sample bundle on the application's
// own main game layer: every label refresh fills, a null record, a layout
// without one of the labels, the combat total, the close button by bag mode,
// and the panel drawn offscreen.

#include "ui/screens/equip/RoleAttLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/BattleData.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace roleattlayer_test {

using main_layer_test_support::OwnMainLayerFixture;
using render_test_support::OffscreenRenderer;
using Tessarine::RoleAttLayer;

// This path is relative. build() hands it over as it stands, while the missing-label test puts the
// bundle directory in front of it to read the file for editing.
const char* const kLayout = "ui/config/ui_config_role_att.xml";

// Each battle value differs, so a label reading the wrong pair shows.
REF<Tessarine::BattleAttribute> MakeRecord(int level, const char* info) {
    // Builds a record whose shown halves are 100, 200 and so on up to 1400. Pair() counts from 1
    // while the pair numbers in kFilled count from 0, so pair n shows 100 * (n + 1): pair 11,
    // strength, is classify 12 and reads 1200.
    REF<Tessarine::BattleAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->Level = level;
    record->Info = info;
    Tessarine::BattleData& data = record->BD;
    for (int classify = 1; classify <= 14; ++classify) {
        TPoint<long>* pair = data.Pair(classify);
        pair->x = 100 * classify;
        pair->y = 7;  // the bonus half is never shown
    }
    return record;
}

// Puts a main game layer of the test's own in place before each test, since build() needs one to
// hand to the panel.
class RoleAttLayerTest : public OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // A fatal assertion inside a helper only leaves that helper. The wrapper makes SetUp stop
        // as well, and gtest then skips the test body instead of running it without a main layer.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
    }

    // The result can be null when the layout can't be built, so each test asserts on it before
    // use.
    RoleAttLayer* build(const std::string& path = kLayout) {
        return Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<RoleAttLayer>(path.c_str(),
                                                                                                mainLayer);
    }
    static std::string text(cocos2d::CCNode* dialog, int tag) {
        cocos2d::CCLabelProtocol* label =
            dynamic_cast<cocos2d::CCLabelProtocol*>(Tessarine::NodeUtil::getDeepChildByTag(dialog, tag));
        return label && label->getString() ? label->getString() : "<none>";
    }
    // Searches depth first, testing a node before its children, and returns the first menu item it
    // meets. A second button placed earlier in the layout would therefore be returned in place of
    // the close button.
    static cocos2d::CCMenuItem* findButton(cocos2d::CCNode* node) {
        if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(node)) return item;
        cocos2d::CCArray* children = node ? node->getChildren() : nullptr;
        // The children pointer is null for a missing node and may be null for a leaf, so the loop
        // condition tests it before asking for the count.
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (cocos2d::CCMenuItem* item = findButton(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i))))
                return item;
        return nullptr;
    }
    // Compares node pointers, so another panel of the same class in the stack doesn't count.
    bool stacked(cocos2d::CCNode* node) const {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }

    // Each value fills its own decimal place, so the total's digits tell which ones were added:
    // the first six give 654321, and taking in the seventh would give 7654321.
    RoleAttLayer::CombatValues values{{1, 20, 300, 4000, 50000, 600000, 7000000}};
};

// What refresh shows under each tag for MakeRecord(12, ...) and `values`.
const std::vector<std::pair<int, const char*>> kFilled = {
    {RoleAttLayer::kLevelTag, " 12"},
    {RoleAttLayer::kLifeTag, " 100"},            // pair 0
    {RoleAttLayer::kManaTag, " 200"},            // pair 1
    {RoleAttLayer::kPhysicAttackTag, " 400"},    // pair 3 (pair 2, anger, is not shown)
    {RoleAttLayer::kPhysicDefenceTag, " 500"},
    {RoleAttLayer::kMagicAttackTag, " 600"},
    {RoleAttLayer::kMagicDefenceTag, " 700"},
    {RoleAttLayer::kCriticalTag, " 800"},
    {RoleAttLayer::kStrengthTag, " 1200"},       // pair 11
    {RoleAttLayer::kDexterityTag, " 1300"},
    {RoleAttLayer::kIntelligenceTag, " 1400"},
    {RoleAttLayer::kTotalTag, " 654321"},        // the first six values, not the seventh
    {RoleAttLayer::kRoleValueTag, " 1"},
    {RoleAttLayer::kEquipValueTag, " 20"},
    {RoleAttLayer::kPetValueTag, " 300"},
    {RoleAttLayer::kFashionValueTag, " 4000"},
    {RoleAttLayer::kFamousValueTag, " 50000"},
    {RoleAttLayer::kPassiveValueTag, " 600000"},
};

TEST_F(RoleAttLayerTest, RefreshFillsEveryLabelAndShowsTheInfoAsIs) {
    RoleAttLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    // A description with format marks is text, never a format.
    REF<Tessarine::BattleAttribute> record = MakeRecord(12, "勇猛的剑客 %d%s 100%");
    dialog->refresh(record.get(), values);
    // The expected side is a C string and the actual side a std::string, so this compares
    // characters, not pointers. The tag is printed to tell which row failed.
    for (const auto& row : kFilled) EXPECT_EQ(row.second, text(dialog, row.first)) << row.first;
    EXPECT_EQ("勇猛的剑客 %d%s 100%", text(dialog, RoleAttLayer::kInfoTag));
    // The spelling has to match the log text. With the word corrected here, the check would pass
    // whatever the panel logged.
    EXPECT_FALSE(main_layer_test_support::mainLogged("faild"));

    // A second refresh replaces everything.
    REF<Tessarine::BattleAttribute> other = MakeRecord(3, "");
    // Life read " 100" after the first refresh, so " 0" below proves that a zero is written and
    // not skipped as if there were nothing to show.
    other->BD.MaxLife.x = 0;
    dialog->refresh(other.get(), RoleAttLayer::CombatValues{});
    EXPECT_EQ(" 3", text(dialog, RoleAttLayer::kLevelTag));
    EXPECT_EQ(" 0", text(dialog, RoleAttLayer::kLifeTag));
    EXPECT_EQ(" 0", text(dialog, RoleAttLayer::kTotalTag));
    EXPECT_EQ("", text(dialog, RoleAttLayer::kInfoTag));
}

TEST_F(RoleAttLayerTest, ANullRecordLeavesEveryLabelAsItWas) {
    RoleAttLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    REF<Tessarine::BattleAttribute> record = MakeRecord(12, "描述");
    dialog->refresh(record.get(), values);
    // Neither the record's labels nor the combat values change.
    dialog->refresh(nullptr, RoleAttLayer::CombatValues{{9, 9, 9, 9, 9, 9, 9}});
    // The nines would show up at once if the null record stopped only half of the refresh: the
    // total would read 6 * 9 = 54 instead of 654321, and each part " 9".
    for (const auto& row : kFilled) EXPECT_EQ(row.second, text(dialog, row.first)) << row.first;
    EXPECT_EQ("描述", text(dialog, RoleAttLayer::kInfoTag));
}

TEST_F(RoleAttLayerTest, TheTotalAddsTheFirstSixValuesOnly) {
    RoleAttLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    REF<Tessarine::BattleAttribute> record = MakeRecord(1, "");
    // The role column is the first value alone. It is held to the int range separately from the
    // total, so the two can differ in whether they reach the limit.
    struct Case {
        RoleAttLayer::CombatValues values;
        const char* total;
        const char* role;
    };
    // In the second case 10 + 20 + 30 + 40 + 50 + 60 is 210 and the 70 is left out. In the last,
    // 0x40000000 twice makes 2147483648, one past the largest int, so the total stops at
    // 2147483647 while the role value alone still fits as 1073741824.
    const Case cases[] = {
        {{{0, 0, 0, 0, 0, 0, 999}}, " 0", " 0"},
        {{{10, 20, 30, 40, 50, 60, 70}}, " 210", " 10"},
        // Another player's values come unchecked from the server: the
        // numbers stop at the largest int instead of wrapping negative.
        {{{0x80000000u, 1, 0, 0, 0, 0, 0}}, " 2147483647", " 2147483647"},
        {{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}}, " 2147483647",
         " 2147483647"},
        {{{0x40000000u, 0x40000000u, 0, 0, 0, 0, 0xFFFFFFFFu}}, " 2147483647", " 1073741824"},
    };
    for (const Case& c : cases) {
        // One panel serves all the cases, so each refresh must also overwrite what the case before
        // it left on the labels.
        dialog->refresh(record.get(), c.values);
        EXPECT_EQ(c.total, text(dialog, RoleAttLayer::kTotalTag)) << c.values[0] << " " << c.values[6];
        EXPECT_EQ(c.role, text(dialog, RoleAttLayer::kRoleValueTag)) << c.values[0];
    }
}

TEST_F(RoleAttLayerTest, BattleValuesBeyondAnIntStopAtItsLimits) {
    RoleAttLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    REF<Tessarine::BattleAttribute> record = MakeRecord(1, "");
    // The record holds long values while the label shows an int. The test relies on a 64-bit long,
    // because 5000000000 does not fit in 32 bits.
    record->BD.MaxLife.x = 5000000000L;
    record->BD.Critical.x = -5000000000L;
    // A negative value inside the int range is shown as it is: the lower limit is the smallest
    // int, not zero.
    record->BD.MaxMana.x = -3;
    dialog->refresh(record.get(), values);
    EXPECT_EQ(" 2147483647", text(dialog, RoleAttLayer::kLifeTag));
    EXPECT_EQ(" -2147483648", text(dialog, RoleAttLayer::kCriticalTag));
    EXPECT_EQ(" -3", text(dialog, RoleAttLayer::kManaTag));
}

TEST_F(RoleAttLayerTest, AMissingOrForeignTagIsSkippedSilently) {
    // The panel is still built without the critical label, and the others fill.
    const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + kLayout,
                                          {{"t=\"11207\"", ""}}, "role_att_no_critical.xml");
    RoleAttLayer* dialog = build(path);
    ASSERT_NE(nullptr, dialog);
    // Cleared after the build, so that the check at the end judges only what refresh and
    // refreshAtt log.
    main_layer_test_support::mainLog().clear();
    REF<Tessarine::BattleAttribute> record = MakeRecord(12, "描述");
    dialog->refresh(record.get(), values);
    EXPECT_EQ("<none>", text(dialog, RoleAttLayer::kCriticalTag));
    for (const auto& row : kFilled) {
        if (row.first == RoleAttLayer::kCriticalTag) continue;
        EXPECT_EQ(row.second, text(dialog, row.first)) << row.first;
    }

    // A tagged part that is not a label is left alone, as is an unknown tag.
    cocos2d::CCSprite* picture = cocos2d::CCSprite::create();
    dialog->addChild(picture, 0, 4242);
    // Both forms of refreshAtt are tried on the sprite, the number and the string, since each has
    // to cope with a node that is not a label.
    dialog->refreshAtt(4242, 5);
    dialog->refreshAtt(4242, kdx_singlebyte::XString("x"));
    dialog->refreshAtt(4343, 5);
    EXPECT_EQ(picture, dialog->getChildByTag(4242));
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty log.
    EXPECT_TRUE(main_layer_test_support::mainLog().empty()) << main_layer_test_support::mainLog().front();
}

TEST_F(RoleAttLayerTest, TheCloseButtonIsTheOnlyHandler) {
    RoleAttLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    // The button is checked through the built layout, which proves that the handler name written
    // there resolves to the panel's own method.
    cocos2d::CCMenuItem* close = findButton(dialog);
    ASSERT_NE(nullptr, close) << "the layout's close button";
    EXPECT_EQ(dialog, close->getTarget());
    EXPECT_EQ(menu_selector(RoleAttLayer::btnCloseCallback), close->getSelector());
    // The cast gives the null the same type as the string literals; a bare nullptr would keep the
    // list's element type from being deduced. Unknown, empty and null names must all resolve to no
    // handler.
    for (const char* other : {"btnCallback", "btnclose", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(nullptr, dialog->getMenuSelectorFunc(other)) << (other ? other : "null");
}

TEST_F(RoleAttLayerTest, ClosingWithoutItsEquipmentPanelLeavesEverythingOpen) {
    RoleAttLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    // A stand-in for the bag or a shop, with the panel above it.
    Tessarine::CommonLayer* companion = Tessarine::CommonLayer::create();
    // The companion is created by hand, so it is added to the main layer before it is pushed. The
    // panel goes on the stack after it and so lies above it.
    mainLayer->addChild(companion);
    mainLayer->pushUI(companion, 0, true);
    mainLayer->pushUI(dialog, 0, false);
    cocos2d::CCMenuItem* close = findButton(dialog);
    ASSERT_NE(nullptr, close);
    // 0 beside the bag, 1 and 2 the shops; 3 and 4 with no equipment panel
    // stacked here.
    for (int mode : {0, 1, 2, 3, 4, 5, -1}) {
        // The same button is pressed under each mode in turn. This works only because no press
        // closes anything: had one done so, the later modes would start from a different stack. 5
        // and -1 stand for modes outside the known ones.
        app->setBagMode(mode);
        // activate() runs the item's target and selector directly, so no touch has to be
        // simulated.
        close->activate();
        EXPECT_TRUE(stacked(dialog)) << mode;
        EXPECT_TRUE(stacked(companion)) << mode;
        EXPECT_TRUE(dialog->isVisible()) << mode;
        EXPECT_EQ(mode, app->getBagMode()) << "the panel only reads the mode";
    }
}

class RoleAttLayerRender : public RoleAttLayerTest {
protected:
    // The pixel checks below need a picture to read back, so this fixture asks for offscreen
    // drawing.
    bool offscreen() const override { return true; }
};

TEST_F(RoleAttLayerRender, AFilledPanel) {
    RoleAttLayer* dialog = build();
    ASSERT_NE(nullptr, dialog);
    REF<Tessarine::BattleAttribute> record = MakeRecord(36, "出身名门的剑客，擅长近身搏斗，攻守兼备，是队伍中坚实的前锋。");
    // These replace the round numbers from MakeRecord for the ten battle values the panel shows,
    // so that the screenshot has numbers of different lengths.
    record->BD.MaxLife.x = 12850;
    record->BD.MaxMana.x = 3120;
    record->BD.PhysicDamage.x = 1864;
    record->BD.PhysicDefence.x = 972;
    record->BD.MagicDamage.x = 640;
    record->BD.MagicDefence.x = 815;
    record->BD.Critical.x = 233;
    record->BD.Strenth.x = 356;
    record->BD.Dexterity.x = 210;
    record->BD.Intelligence.x = 148;
    // The total in the picture is 8620 + 5310 + 2204 + 960 + 1480 + 730 = 19304; the 520 is not
    // part of it.
    dialog->refresh(record.get(), RoleAttLayer::CombatValues{{8620, 5310, 2204, 960, 1480, 730, 520}});
    mainLayer->pushUI(dialog, 0, false);
    ASSERT_TRUE(deliverPictures());
    // Ten frames at a thirtieth of a second let about a third of a second pass. Pictures are
    // delivered once more afterwards, and two further frames draw them before the pixels are read.
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("RoleAttLayerRender", "filled_panel"));
    // This must equal the colour the scene is cleared to, within the tolerance of 6 per check. If
    // the scene's colour changes, the first check fails, and the second would pass even with no
    // panel there.
    const cocos2d::ccColor4B backdrop = cocos2d::ccc4(40, 70, 60, 255);
    // The panel stands on the right; the left half shows the scene.
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(200, 360), backdrop, 6));
    // This proves only that something covers the backdrop at this point. What the panel says is
    // checked through its labels in the tests above.
    EXPECT_FALSE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(1020, 360), backdrop, 6));
}

}  // namespace roleattlayer_test
