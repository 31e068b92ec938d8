// The character page of the equipment panel, built from the sample bundle on
// the application's own main game layer: what it shows for the hero, a buddy
// and another player, the equipment icons per wallet slot, the level bar (on
// the stepped clock), the costume look, the VIP badge, its events, the
// dismissal box with its packet (60), and its subscriptions.

#include "ui/screens/equip/BuddyEquipUnitLayer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCSprite.h"
#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/screens/equip/EquipPanelTestSupport.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "unit/QMPetUnit.h"

namespace buddyequipunitlayer_test {

using equip_panel_test_support::EquipPanelFixture;
using main_layer_test_support::mainLog;
using main_layer_test_support::mainLogged;
using Tessarine::BuddyEquipUnitLayer;
typedef BuddyEquipUnitLayer Page;

// A test builds the page from its layout, binds a unit to it and compares what the parts show.
// Writing to a unit's record or wallet slots tells the page nothing, so tests either call an
// update method or fire the event by hand, and can thus check each way of refreshing on its own.
// The helpers read the state back from the page's controls and not from the unit.
class BuddyEquipUnitTest : public EquipPanelFixture {
protected:
    // Leaves the page without a unit, a state of its own that the last tests also examine.
    Page* open() { return page = build<Page>(Page::kLayoutPath); }
    Page* openOn(const stl::shared_ptr<Tessarine::QMEquipableUnit>& unit) {
        if (!open()) return nullptr;
        // Binding fills the page at once and sets up its subscriptions, so no further update call
        // is needed before checking.
        page->BindUnit(unit);
        return page;
    }
    // The item id each icon shows, 0 for none.
    std::vector<unsigned> iconItems() {
        // The result has one entry per icon in any case: a missing icon, an icon without goods and
        // goods without an item record all give 0. The goods are tested before the record is asked
        // for.
        std::vector<unsigned> ids;
        for (int k = 0; k < Page::kIconCount; ++k) {
            Tessarine::ItemIconCtl* icon = page->getIcon(k);
            const Tessarine::ItemAttribute* item =
                icon && icon->getGoods() ? icon->getItemAttribute() : nullptr;
            ids.push_back(item ? item->ID : 0u);
        }
        return ids;
    }
    // Returning the whole set makes a button that should be hidden fail a comparison just as a
    // missing one does.
    std::set<int> buttonsShown() {
        std::set<int> tags;
        for (int tag :
             {Page::kLinkAttButtonTag, Page::kLinkBagButtonTag, Page::kHeroButtonTag, Page::kOwnButtonTag,
              Page::kBuddyButtonTag, Page::kOtherPetButtonTag, Page::kOtherSkillButtonTag,
              Page::kOtherFamousButtonTag, Page::kOtherOriginalButtonTag})
            if (shown(page, tag)) tags.insert(tag);
        return tags;
    }
    // Counts instead of searching, so that a line logged twice by one refresh is noticed.
    int costumeLogLines() {
        int n = 0;
        for (const std::string& line : mainLog())
            if (line.find("load battle player err 时装不对") != std::string::npos) ++n;
        return n;
    }
    // This is the animated position, which lags behind the percentage text. A missing bar gives
    // -1, which cannot be mistaken for an empty one.
    float barPercent() { return page->getLevelBar() ? page->getLevelBar()->getPercentage() : -1.0f; }

    Page* page = nullptr;
};

TEST_F(BuddyEquipUnitTest, TheHerosPageShowsEverythingAboutTheHero) {
    ASSERT_NE(nullptr, openOn(hero));
    // The spelling is that of the log line itself; correcting it here alone would make the check
    // pass whatever is logged.
    EXPECT_FALSE(mainLogged("faild"));
    EXPECT_EQ("云中客", text(page, Page::kNameTag));
    EXPECT_EQ("职业:力煞", text(page, Page::kProfessionTag));
    // Pair 0 life, 1 mana, 3 physical attack, 4 physical defence, 5 magic attack, 6 magic defence.
    EXPECT_EQ("100", text(page, Page::kLifeTag));
    EXPECT_EQ("200", text(page, Page::kManaTag));
    // The sample values are 100 times the pair number plus 1, so pair 3 gives 400. A 300 here
    // would mean that pair 2 was read.
    EXPECT_EQ("400", text(page, Page::kPhysicAttackTag));
    EXPECT_EQ("500", text(page, Page::kPhysicDefenceTag));
    EXPECT_EQ("600", text(page, Page::kMagicAttackTag));
    EXPECT_EQ("700", text(page, Page::kMagicDefenceTag));
    // Level 20 reads entry 20 (21000): 3500 of it.
    EXPECT_EQ("16.67%", text(page, Page::kLevelTextTag));
    EXPECT_TRUE(shown(page, Page::kLevelBarTag));
    EXPECT_EQ((std::vector<unsigned>{20, 21, 22, 23, 24, 25}), iconItems());
    EXPECT_FALSE(shown(page, Page::kGuildTag)) << "no guild";
    EXPECT_FALSE(shown(page, Page::kVipBadgeTag)) << "VIP 0";
    EXPECT_FALSE(shown(page, Page::kHiddenLabelTag));
    ASSERT_NE(nullptr, page->getFigure());
    EXPECT_EQ("act/fashion1_1.act", std::string(page->getFigure()->get_SpriteFile().c_str()));
}

// Which buttons each kind of unit gets (101006/101007 follow the link state,
// left at "beside the bag" here).
TEST_F(BuddyEquipUnitTest, ButtonSetsByKindOfUnit) {
    struct Case {
        const char* kind;
        std::set<int> shown;
    };
    // The hero and a buddy share two buttons and the hero has one more. Another player's page has
    // none of these, only the four that lead to that player's own screens.
    const Case cases[] = {
        {"hero", {Page::kLinkAttButtonTag, Page::kHeroButtonTag, Page::kOwnButtonTag}},
        {"buddy", {Page::kLinkAttButtonTag, Page::kOwnButtonTag}},
        {"player",
         {Page::kOtherPetButtonTag, Page::kOtherSkillButtonTag, Page::kOtherFamousButtonTag,
          Page::kOtherOriginalButtonTag}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new page for each case, so no button can be left over from the unit before.
        ASSERT_NE(nullptr, open());
        const std::string kind = c.kind;
        if (kind == "hero") page->BindUnit(hero);
        if (kind == "buddy") page->BindUnit(hireBuddy("阿福"));
        if (kind == "player") page->BindUnit(makePlayer("路人甲"));
        EXPECT_EQ(c.shown, buttonsShown());
        // Only the hero's and the buddy's pages have a level bar.
        EXPECT_EQ(kind != "player", shown(page, Page::kLevelBarTag));
    }
}

TEST_F(BuddyEquipUnitTest, AnotherPlayersPage) {
    stl::shared_ptr<Tessarine::QMPlayerUnit> player = makePlayer("路人甲");
    ASSERT_NE(nullptr, openOn(player));
    EXPECT_EQ("路人甲", text(page, Page::kNameTag));
    EXPECT_EQ("职业:武魂", text(page, Page::kProfessionTag));
    EXPECT_EQ("< 青龙会 >", text(page, Page::kGuildTag));
    EXPECT_TRUE(shown(page, Page::kGuildTag));
    EXPECT_FALSE(shown(page, Page::kLevelBarTag));
    EXPECT_TRUE(shown(page, Page::kVipBadgeTag)) << "the player's own VIP level 4";
    EXPECT_EQ("7", text(page, Page::kLifeTag));
    // The player wears one item, in slot 2, which is the second icon.
    EXPECT_EQ((std::vector<unsigned>{0, 21, 0, 0, 0, 0}), iconItems());
    // Profession 2 in its default look.
    ASSERT_NE(nullptr, page->getFigure());
    EXPECT_EQ("act/fashion2_1.act", std::string(page->getFigure()->get_SpriteFile().c_str()));

    // A profession beyond the known names (unchecked from the server) is named by nothing.
    player->attribute->Profession = static_cast<Tessarine::ProfessionClassify>(9);
    // The record was changed silently, so the one part is refreshed by its tag. An unknown
    // profession keeps the heading and leaves the name empty.
    page->updateData(Page::kProfessionTag);
    EXPECT_EQ("职业:", text(page, Page::kProfessionTag));
    // A guild name with format marks is text.
    player->guildName = "%s%d%n";
    page->updateGuildName(player->GetGuildName());
    // The name must reach the label unread: taken as a format, its marks would fetch arguments
    // that do not exist.
    EXPECT_EQ("< %s%d%n >", text(page, Page::kGuildTag));
    page->updateGuildName("");
    EXPECT_FALSE(shown(page, Page::kGuildTag));
}

// Slot s belongs to icon s - 1, so slots 1 to 6 fill the six icons. Slot 0 is refused with false,
// and -1 stands for all of them.
TEST_F(BuddyEquipUnitTest, IconsPerWalletSlot) {
    ASSERT_NE(nullptr, openOn(hero));
    stl::shared_ptr<Tessarine::QMWallet> worn = equipment();
    // The wallet changes without telling anyone; the page learns by the calls below.
    for (unsigned slot = 1; slot <= 6; ++slot) worn->slots[slot] = stl::shared_ptr<Tessarine::QMGoods>();
    worn->slots[3] = Tessarine::QMGoods::make(25);
    // Slot 7 is past the last icon. The item in it would become visible if the slot were mapped to
    // an icon by mistake.
    worn->slots[7] = Tessarine::QMGoods::make(20);

    struct Case {
        long slot;
        bool result;
        std::vector<unsigned> icons;
    };
    // The cases build on each other, so their order matters. Slot 3 turns the third icon to 25,
    // slot 1 then empties the first, and -1 finally brings the rest in line with the wallet, where
    // only slot 3 still counts. Slots 7 and 99 return true without changing anything, so the
    // result does not tell whether an icon changed.
    const Case cases[] = {
        {0, false, {20, 21, 22, 23, 24, 25}}, {7, true, {20, 21, 22, 23, 24, 25}},
        {99, true, {20, 21, 22, 23, 24, 25}}, {3, true, {20, 21, 25, 23, 24, 25}},
        {1, true, {0, 21, 25, 23, 24, 25}},   {-1, true, {0, 0, 25, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(c.result, page->updateEquipUnits(c.slot));
        EXPECT_EQ(c.icons, iconItems());
    }
}

TEST_F(BuddyEquipUnitTest, AWalletEventForSlotZeroChangesNothing) {
    ASSERT_NE(nullptr, openOn(hero));
    stl::shared_ptr<Tessarine::QMWallet> worn = equipment();
    worn->slots[1] = stl::shared_ptr<Tessarine::QMGoods>();
    // The new name serves as a marker: it appears on the page only if the texts are refreshed as
    // well.
    hero->attribute->ShowName = "改名";
    worn->changeEvent(worn.get(), Tessarine::WalletEvent_Slots, 0);
    EXPECT_EQ((std::vector<unsigned>{20, 21, 22, 23, 24, 25}), iconItems());
    EXPECT_EQ("云中客", text(page, Page::kNameTag)) << "no refresh of the texts either";
    // Another kind of event for slot 1 neither.
    worn->changeEvent(worn.get(), Tessarine::WalletEvent_StackChange, 1);
    EXPECT_EQ(20u, iconItems()[0]);
    // A slot event for slot 1 refreshes that icon and the texts.
    worn->changeEvent(worn.get(), Tessarine::WalletEvent_Slots, 1);
    EXPECT_EQ(0u, iconItems()[0]);
    EXPECT_EQ("改名", text(page, Page::kNameTag));
}

TEST_F(BuddyEquipUnitTest, AFullRefreshOfASmallWalletReachesOneSlotBeyondItsEnd) {
    ASSERT_NE(nullptr, openOn(hero));
    stl::shared_ptr<Tessarine::QMWallet> worn = equipment();
    worn->slots.resize(4);  // slots 0..3: icon 3 asks for slot 4, beyond the end
    EXPECT_TRUE(page->updateEquipUnits(-1));
    // Icons 0 to 2 read slots 1 to 3 as before. Icon 3 asks for slot 4, which equals the size, and
    // is emptied; there the refresh stops, so 24 and 25 stay.
    EXPECT_EQ((std::vector<unsigned>{20, 21, 22, 0, 24, 25}), iconItems())
        << "icons from 4 on keep what they showed";
}

TEST_F(BuddyEquipUnitTest, LevelPercentages) {
    struct Case {
        int level;
        unsigned exp;
        const char* text;
    };
    // In the sample table entry n needs 1000 * (n + 1): 3500 of 21000 at level 20, and 4000 of
    // 2000 at level 1, which is not capped. Entry 21 is the last one and holds 0, which is why
    // level 90 gives the same text as level 21.
    const Case cases[] = {
        {20, 3500, "16.67%"}, {0, 500, "50.00%"},  // entry 0: 1000
        {21, 500, "0.00%"},                        // the entry is 0
        {90, 500, "0.00%"},                        // past the table: its last entry
        {-3, 500, "0.00%"},                        // a negative level has no row: nothing needed
        {1, 4000, "200.00%"},                      // more than the level needs is shown as it is
    };
    ASSERT_NE(nullptr, openOn(hero));
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.level);
        hero->attribute->Level = c.level;
        // The last argument decides whether the event is fired. With false the change is silent,
        // and the updateData call below is the only refresh being tested.
        hero->ModifySingleValue(Tessarine::SVC_Exp, c.exp, false, false);
        page->updateData(Page::kLevelBarTag);
        EXPECT_EQ(c.text, text(page, Page::kLevelTextTag));
    };
    for (const Case& c : cases) check(c);
    // The file's rows start at level 1: a level reads the row that names it.
    Tessarine::theAtt.heroLevels.clear();
    // The rows need 100, 400 and 900 and sit at indices 0 to 2, so index and level differ by one.
    // Level 2 with 100 must give 100 / 400 = 25%; read by index it would be 100 / 900, or 11.11%.
    for (int level = 1; level <= 3; ++level) {
        Tessarine::HeroLevelTable row;
        row.level = level;
        row.exp = 100 * level * level;
        Tessarine::theAtt.heroLevels.push_back(row);
    }
    const Case fromLevelOne[] = {
        {1, 50, "50.00%"},   // 100 to leave level 1
        {2, 100, "25.00%"},  // 400
        {3, 450, "50.00%"},  // the top level: 900
    };
    for (const Case& c : fromLevelOne) check(c);
    Tessarine::theAtt.heroLevels.clear();
    page->updateData(Page::kLevelBarTag);
    EXPECT_EQ("0.00%", text(page, Page::kLevelTextTag)) << "no table: nothing needed";
    // A need of zero or less gives 0 and is never divided by.
    EXPECT_FLOAT_EQ(0.0f, Page::LevelPercent(10, 0));
    EXPECT_FLOAT_EQ(0.0f, Page::LevelPercent(10, -5));
}

TEST_F(BuddyEquipUnitTest, ALevelUpFillsTheBarThenGrowsItFromZero) {
    hero->attribute->Level = 9;  // needs 10000
    // Set before the page opens, so binding itself starts the bar on its way to 5000 / 10000 =
    // 50%.
    hero->ModifySingleValue(Tessarine::SVC_Exp, 5000, false, false);
    ASSERT_NE(nullptr, openOn(hero));
    // A move of the bar takes one second, whatever the distance. The extra tenth lets it finish.
    run(1.1f);
    EXPECT_NEAR(50.0f, barPercent(), 0.5f);

    // More experience at the same level: the bar moves straight on.
    hero->ModifySingleValue(Tessarine::SVC_Exp, 6000, false, false);
    page->updateData(Page::kLevelBarTag);
    run(0.5f);
    // Halfway in time is halfway in distance: from 50 to 60 the bar stands at 55. The tolerance is
    // wider in mid-move, because the exact value depends on the frame steps.
    EXPECT_NEAR(55.0f, barPercent(), 1.5f);
    run(0.6f);
    EXPECT_NEAR(60.0f, barPercent(), 0.5f);

    // Level 10 (needs 11000) with 1100: the hero's level event refreshes the page.
    hero->attribute->Level = 10;
    hero->ModifySingleValue(Tessarine::SVC_Exp, 1100, false, false);
    // Assigning the level fires nothing, so the event is raised by hand, after both values are in
    // place. The refresh would otherwise work with the old experience.
    hero->singleValueEvent(Tessarine::SVC_Level, 10, 0);
    // 1100 / 11000. The text jumps to the new value at once while the bar still has two moves
    // ahead.
    EXPECT_EQ("10.00%", text(page, Page::kLevelTextTag));
    run(0.5f);
    // The first second leads from 60 to 100, so half of it gives 80. The next second leads from 0
    // to 10, which gives 5 at 1.5 s and 10 at the end.
    EXPECT_NEAR(80.0f, barPercent(), 1.5f) << "filling up to 100 first";
    run(0.5f);
    EXPECT_NEAR(100.0f, barPercent(), 1.5f);
    run(0.5f);
    EXPECT_NEAR(5.0f, barPercent(), 1.5f) << "then growing from 0";
    run(0.6f);
    EXPECT_NEAR(10.0f, barPercent(), 0.5f);
}

TEST_F(BuddyEquipUnitTest, TheCostumeLook) {
    hero->fashionClassify = 1;
    ASSERT_NE(nullptr, openOn(hero));
    // The file's second number is the costume kind plus 1: kind 1 gives fashion1_2, and kind 0,
    // the default look, fashion1_1.
    EXPECT_EQ("act/fashion1_2.act", std::string(page->getFigure()->get_SpriteFile().c_str()));
    EXPECT_EQ(0, costumeLogLines());

    // No record of profession 1, kind 2: the record's own action file and one line.
    hero->fashionClassify = 2;
    hero->attribute->Action = "act/hero1.act";
    // Emptied just before the refresh, so that the count below belongs to this one call.
    mainLog().clear();
    page->updateData(Page::kFigureHolderTag);
    ASSERT_NE(nullptr, page->getFigure());
    EXPECT_EQ("act/hero1.act", std::string(page->getFigure()->get_SpriteFile().c_str()));
    EXPECT_EQ(1, costumeLogLines());
    EXPECT_TRUE(mainLogged("load battle player err 时装不对 profession 1, fashion 2"));

    // The costume event redraws: one figure on the page, not two.
    hero->fashionClassify = 0;
    hero->fashionEvent(static_cast<Tessarine::FashionClassify>(0), 0);
    EXPECT_EQ("act/fashion1_1.act", std::string(page->getFigure()->get_SpriteFile().c_str()));
    // The figure has no tag to search for here, so the page's children are counted by the figure's
    // z order. A redraw that forgot to remove the old figure would give 2.
    int figures = 0;
    cocos2d::CCArray* children = page->getChildren();
    for (unsigned i = 0; i < children->count(); ++i)
        if (static_cast<cocos2d::CCNode*>(children->objectAtIndex(i))->getZOrder() == Page::kFigureZOrder)
            ++figures;
    EXPECT_EQ(1, figures);
}

TEST_F(BuddyEquipUnitTest, TheVipBadge) {
    ASSERT_NE(nullptr, openOn(hero));
    EXPECT_FALSE(shown(page, Page::kVipBadgeTag));
    // The hero's own VIP value, not its record's.
    hero->attribute->VipLevel = 7;
    // For the hero this has to ignore the 7 just written to the record, as the hero's VIP value is
    // still 0.
    page->SetVip();
    EXPECT_FALSE(shown(page, Page::kVipBadgeTag));
    hero->ModifySingleValue(Tessarine::SVC_Vip, 3, false, true);
    EXPECT_TRUE(shown(page, Page::kVipBadgeTag)) << "the VIP event refreshes";
    hero->ModifySingleValue(Tessarine::SVC_Vip, 0, false, true);
    EXPECT_FALSE(shown(page, Page::kVipBadgeTag));

    // For another player the record's level does count. Changes to it fire no event, hence the
    // direct SetVip calls.
    stl::shared_ptr<Tessarine::QMPlayerUnit> player = makePlayer("路人乙");
    player->attribute->VipLevel = 0;
    page->BindUnit(player);
    EXPECT_FALSE(shown(page, Page::kVipBadgeTag));
    // A level with no picture shows no badge rather than the last one.
    player->attribute->VipLevel = 2;
    page->SetVip();
    // The badge must be seen here first; only then does its absence at level 77 show that it was
    // taken away.
    EXPECT_TRUE(shown(page, Page::kVipBadgeTag));
    player->attribute->VipLevel = 77;
    page->SetVip();
    EXPECT_FALSE(shown(page, Page::kVipBadgeTag));
}

// The hero's events each page reacts to.
TEST_F(BuddyEquipUnitTest, EventReactions) {
    ASSERT_NE(nullptr, openOn(hero));
    const stl::shared_ptr<Tessarine::QMPetUnit> pet = stl::shared_ptr<Tessarine::QMPetUnit>::make();
    int n = 0;
    // Each call writes a name that was not used before (名1, 名2 and so on) straight into the
    // record, fires one event and looks at the name label. The label equals the new name only if
    // that event refreshed the page. Unused names matter: with a repeated one, a label left from
    // an earlier refresh would look like a new refresh.
    auto check = [&](const char* what, bool refreshes, auto fire) {
        SCOPED_TRACE(what);
        const std::string name = "名" + std::to_string(++n);
        hero->attribute->ShowName = name.c_str();
        fire();
        EXPECT_EQ(refreshes, text(page, Page::kNameTag) == name);
    };
    check("level", true, [&] { hero->singleValueEvent(Tessarine::SVC_Level, 20, 0); });
    check("vip", true, [&] { hero->ModifySingleValue(Tessarine::SVC_Vip, 0, false, true); });
    // Experience alone does not refresh the page, even though the event is fired.
    check("exp", false, [&] { hero->ModifySingleValue(Tessarine::SVC_Exp, 3500, false, true); });
    check("fashion", true, [&] { hero->fashionEvent(static_cast<Tessarine::FashionClassify>(0), 0); });
    check("name", true, [&] { hero->playerEvent(Tessarine::PlayerEvent_NameChanged, 0); });
    check("other player event", false, [&] { hero->playerEvent(static_cast<Tessarine::PlayerEvent>(1), 0); });
    // The pet rule, asked directly (the hero's own pet handler re-sums its values).
    check("carry", true, [&] { page->OnPetChanged(pet, Tessarine::PetEvent_Carry, 0, 0); });
    check("cancel carry", true, [&] { page->OnPetChanged(pet, Tessarine::PetEvent_CancelCarry, 0, 0); });
    // The kind of event is right but there is no pet, so nothing may happen.
    check("carry without a pet", false, [&] {
        page->OnPetChanged(stl::shared_ptr<Tessarine::QMPetUnit>(), Tessarine::PetEvent_Carry, 0, 0);
    });
    check("pet added", false, [&] { page->OnPetChanged(pet, Tessarine::PetEvent_Added, 0, 0); });
}

TEST_F(BuddyEquipUnitTest, AnEquipmentChangeRefreshesTheVisibleRolePanel) {
    // An unusual number, so that the value found on the panel can only come from the record.
    heroRecord->BD.MaxLife.x = 4321;  // the panel shows the record's values
    ASSERT_NE(nullptr, openOn(hero));
    Tessarine::RoleAttLayer* panel = mainLayer->getRoleAttLayer();
    ASSERT_NE(nullptr, panel);
    stl::shared_ptr<Tessarine::QMWallet> worn = equipment();
    worn->changeEvent(worn.get(), Tessarine::WalletEvent_Slots, 2);
    EXPECT_EQ(" ", text(panel, Tessarine::RoleAttLayer::kLevelTag)) << "hidden: left alone";
    // The qualified call goes to the base class directly and passes by any override in the panel.
    // Showing it this way does not fill it, so the texts below must come from the wallet event.
    panel->cocos2d::CCNode::setVisible(true);
    worn->changeEvent(worn.get(), Tessarine::WalletEvent_Slots, 2);
    EXPECT_EQ(" 20", text(panel, Tessarine::RoleAttLayer::kLevelTag));
    EXPECT_EQ(" 4321", text(panel, Tessarine::RoleAttLayer::kLifeTag));
}

TEST_F(BuddyEquipUnitTest, DismissingABuddySendsItsRecordsGuid) {
    // A first buddy takes slot 1 so that the one tested gets slot 2. The format mark in the second
    // name must appear unchanged in the question.
    hireBuddy("阿福");
    stl::shared_ptr<Tessarine::QMBuddyUnit> buddy = hireBuddy("阿%s寿");
    ASSERT_EQ(2u, buddy->unitIndex);
    ASSERT_NE(nullptr, openOn(buddy));
    page->btnFireBuddyCallback(nullptr);
    Tessarine::MessageLayer* asked = box();
    ASSERT_NE(nullptr, asked);
    const std::string question = text(asked, Tessarine::MessageLayer::kTagContent);
    EXPECT_NE(std::string::npos, question.find("确定要解雇 阿%s寿 吗？")) << question;
    cocos2d::CCMenuItemLabel* fire =
        dynamic_cast<cocos2d::CCMenuItemLabel*>(asked->findPart(Tessarine::MessageLayer::kTagButton1));
    ASSERT_NE(nullptr, fire);
    EXPECT_EQ("解  雇", labelText(fire->getLabel()));
    EXPECT_TRUE(takeFrames().empty()) << "nothing before the answer";

    // Answers the box as its first button would. Only this answer may send the packet.
    asked->onCloseMessageBox(Tessarine::MessageLayer::kResultFirst);
    Tessarine::NetPacket_Guid expected(60);
    expected.guid = buddy->attribute->Guid;
    const std::vector<std::vector<unsigned char>> frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    // The complete frame is compared, so the packet number, the record's guid and the framing all
    // have to match, and the size check above rules out a second packet.
    EXPECT_EQ(test_support::PacketFrame(expected), frames[0]);

    // The second button sends nothing.
    page->btnFireBuddyCallback(nullptr);
    ASSERT_NE(nullptr, box());
    box()->onCloseMessageBox(Tessarine::MessageLayer::kResultSecond);
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(BuddyEquipUnitTest, NoDismissalBoxForTheHeroAnotherPlayerOrALostSlot) {
    ASSERT_NE(nullptr, openOn(hero));
    page->btnFireBuddyCallback(nullptr);
    EXPECT_EQ(nullptr, box()) << "the hero is slot 0";
    page->BindUnit(makePlayer("路人甲"));
    page->btnFireBuddyCallback(nullptr);
    EXPECT_EQ(nullptr, box()) << "no master";
    stl::shared_ptr<Tessarine::QMBuddyUnit> buddy = hireBuddy("阿福");
    page->BindUnit(buddy);
    // Changed after binding: the callback goes by the slot number at the time of the press, so a
    // buddy that was valid when bound is still turned away.
    buddy->unitIndex = 5;  // beyond the hired buddies
    page->btnFireBuddyCallback(nullptr);
    EXPECT_EQ(nullptr, box());
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(BuddyEquipUnitTest, SubscriptionsLastFromBindingToTheNextBindingOrTheEnd) {
    stl::shared_ptr<Tessarine::QMWallet> worn = equipment();
    // The counts are taken before the page is built, since other listeners may already be there.
    // What matters is the difference of one, not the totals.
    const size_t values = hero->singleValueEvent.size();
    const size_t pets = hero->petEvent.size();
    const size_t fashions = hero->fashionEvent.size();
    const size_t players = hero->playerEvent.size();
    const size_t wallet = worn->changeEvent.size();
    ASSERT_NE(nullptr, openOn(hero));
    EXPECT_EQ(values + 1, hero->singleValueEvent.size());
    EXPECT_EQ(pets + 1, hero->petEvent.size());
    EXPECT_EQ(fashions + 1, hero->fashionEvent.size());
    EXPECT_EQ(players + 1, hero->playerEvent.size());
    EXPECT_EQ(wallet + 1, worn->changeEvent.size());
    // Binding the same unit again only refreshes.
    page->BindUnit(hero);
    // A second subscription would make each event refresh the page twice, and one of the two could
    // outlive the next change of unit.
    EXPECT_EQ(values + 1, hero->singleValueEvent.size());
    EXPECT_EQ(wallet + 1, worn->changeEvent.size());

    // Another unit: the hero's subscriptions go, the player's wallet gets one.
    stl::shared_ptr<Tessarine::QMPlayerUnit> player = makePlayer("路人甲");
    // Read before binding, for the comparison here and again after the page has gone.
    const size_t playerWallet = player->GetWallet(0)->changeEvent.size();
    page->BindUnit(player);
    EXPECT_EQ(values, hero->singleValueEvent.size());
    EXPECT_EQ(pets, hero->petEvent.size());
    EXPECT_EQ(fashions, hero->fashionEvent.size());
    EXPECT_EQ(players, hero->playerEvent.size());
    EXPECT_EQ(wallet, worn->changeEvent.size());
    // For another player only the wallet is listened to.
    EXPECT_EQ(playerWallet + 1, player->GetWallet(0)->changeEvent.size());

    // The page's end takes its last subscription along.
    page->removeFromParentAndCleanup(true);
    // The fixture holds the built pages too. Its hold has to go, or the page would live on and
    // keep its subscription.
    built.clear();
    page = nullptr;
    frame(0.0f);  // the frame's end lets go of it
    // The player and its wallet outlive the page. A handler left in this event would later be
    // called on a page that no longer exists.
    EXPECT_EQ(playerWallet, player->GetWallet(0)->changeEvent.size());
}

TEST_F(BuddyEquipUnitTest, WithoutAUnitTheRefreshesDoNothing) {
    ASSERT_NE(nullptr, open());
    // False reports that there was nothing to read from, both for all parts and for a single one.
    EXPECT_FALSE(page->updateDatas(-1));
    EXPECT_FALSE(page->updateDatas(Page::kNameTag));
    EXPECT_FALSE(page->updateEquipUnits(-1));
    // Has no result to check; it only has to cope with the missing unit.
    page->SetVip();
    EXPECT_EQ(nullptr, page->getFigure());
    // The two link buttons take turns. The page starts with the attribute one, and
    // setLinkBtnState(true) swaps them, which needs no unit.
    EXPECT_FALSE(shown(page, Page::kLinkBagButtonTag));
    EXPECT_TRUE(shown(page, Page::kLinkAttButtonTag));
    page->setLinkBtnState(true);
    EXPECT_TRUE(shown(page, Page::kLinkBagButtonTag));
    EXPECT_FALSE(shown(page, Page::kLinkAttButtonTag));
}

TEST_F(BuddyEquipUnitTest, AMissingPartIsLoggedAndThePageStillBuilds) {
    struct Case {
        const char* tag;
        int logged;
    };
    // The last missing part in the order icons, bar, profession, values is named.
    const Case cases[] = {{"101013", 101013}, {"101020", 101020}, {"101002", 101002}, {"101027", 101027}};
    const std::string layout = std::string(TESSARINE_BUNDLE_DIR) + "/" + Page::kLayoutPath;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        mainLog().clear();
        // The part is not removed but given a tag that the page does not look for, so the layout
        // stays well formed and the lookup still fails.
        const std::string path =
            editedLayout(layout, {{std::string("t=\"") + c.tag + "\"", "t=\"1\""}}, "equip_unit_missing.xml");
        Page* made = build<Page>(path.c_str());
        ASSERT_NE(nullptr, made);
        EXPECT_TRUE(mainLogged("BuddyEquipUnitLayer::initAfterCreate faild : cannot find node by tag[" +
                               std::to_string(c.logged) + "]"));
        // Binding refreshes every part, so this also runs the updates with one of them missing.
        made->BindUnit(hero);
    }
    // Two missing: the later one in the order is named.
    mainLog().clear();
    const std::string path = editedLayout(layout, {{"t=\"101012\"", "t=\"1\""}, {"t=\"101024\"", "t=\"2\""}},
                                          "equip_unit_missing2.xml");
    ASSERT_NE(nullptr, build<Page>(path.c_str()));
    // The lookups go on after a failure and a later one replaces the tag noted before. The line
    // therefore names one missing part, not all of them.
    EXPECT_TRUE(mainLogged("cannot find node by tag[101024]"));
    EXPECT_FALSE(mainLogged("cannot find node by tag[101012]"));
}

}  // namespace buddyequipunitlayer_test
