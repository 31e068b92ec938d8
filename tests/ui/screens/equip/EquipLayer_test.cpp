// The equipment panels built from the sample bundle on the application's own
// main game layer: the own panel's page for the hero, its titles and link
// buttons, the target panel's one page per shown player, missing parts, the
// back key, the page's links into the main game layer, and a picture of the
// panel with the role panel beside it.

#include "ui/screens/equip/EquipLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCDirector.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/screens/equip/BuddyEquipUnitLayer.h"
#include "ui/screens/equip/EquipPanelTestSupport.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/OriginalspiritLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/SkillLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "support/TouchTestSupport.h"

namespace equiplayer_test {

using equip_panel_test_support::EquipPanelFixture;
using main_layer_test_support::mainLogged;
using Tessarine::BuddyEquipUnitLayer;
using Tessarine::CEquipLayer;
using Tessarine::CTargetEquipLayer;
typedef BuddyEquipUnitLayer Page;

// Adds to the panel fixture what the checks below share: counting pages and looking a node up in
// the main layer's stack. Some tests build a panel straight from its layout, others take the one
// the main layer holds.
class EquipLayerTest : public EquipPanelFixture {
protected:
    static std::string layoutFile() {
        return std::string(TESSARINE_BUNDLE_DIR) + "/" + CEquipLayer::kLayoutPath;
    }
    // The pages in a screen's container.
    static int pages(Tessarine::CommonLayer* container) {
        // Counts by type, so other children of the container do not matter. A missing container,
        // or one without a child array, counts as zero pages.
        int n = 0;
        cocos2d::CCArray* children = container ? container->getChildren() : nullptr;
        for (unsigned i = 0; children && i < children->count(); ++i)
            if (dynamic_cast<Page*>(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)))) ++n;
        return n;
    }
    bool stacked(cocos2d::CCNode* node) {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }
};

TEST_F(EquipLayerTest, TheOwnPanelShowsTheHerosPageBesideTheRolePanel) {
    // Starts from a value other than 0, so that the check for 0 further down proves the panel
    // reset it.
    hero->equipUnitIndex = 2;
    CEquipLayer* dialog = build<CEquipLayer>(CEquipLayer::kLayoutPath);
    ASSERT_NE(nullptr, dialog);
    // The word is searched for as the panels' log messages spell it, as in "initAfterCreate
    // faild"; spelled correctly it would match nothing and the check would mean little.
    EXPECT_FALSE(mainLogged("faild"));
    ASSERT_NE(nullptr, dialog->getContainer());
    EXPECT_EQ(CEquipLayer::kContainerTag, dialog->getContainer()->getTag());
    Page* page = dialog->GetBuddyEquipUnitLayer();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(CEquipLayer::kPageTag, page->getTag());
    EXPECT_EQ(0, page->getZOrder());
    EXPECT_EQ(1, pages(dialog->getContainer()));
    EXPECT_EQ(hero.get(), page->getUnit().get());
    EXPECT_EQ(0u, hero->equipUnitIndex) << "the hero itself is the selected unit";
    for (int k = 0; k < Page::kIconCount; ++k) {
        ASSERT_NE(nullptr, page->getIcon(k));
        EXPECT_EQ(mainLayer, page->getIcon(k)->getDescLayerParent()) << k;
    }
    // Built for the role panel: its title, and the link to the bag.
    EXPECT_TRUE(shown(dialog, CEquipLayer::kAttTitleTag));
    EXPECT_FALSE(shown(dialog, CEquipLayer::kBagTitleTag));
    EXPECT_TRUE(shown(page, Page::kLinkBagButtonTag));
    EXPECT_FALSE(shown(page, Page::kLinkAttButtonTag));

    // The argument is true for the role panel and false for the bag. The call changes the dialog's
    // title and the page's button together, and the button leads to the other panel: the role
    // title goes with the bag link, the bag title with the role link.
    EXPECT_TRUE(dialog->setLinkTitleState(false));
    EXPECT_TRUE(shown(dialog, CEquipLayer::kBagTitleTag));
    EXPECT_FALSE(shown(dialog, CEquipLayer::kAttTitleTag));
    EXPECT_TRUE(shown(page, Page::kLinkAttButtonTag));
    EXPECT_FALSE(shown(page, Page::kLinkBagButtonTag));

    // Showing again keeps the one page and refreshes it.
    hero->attribute->ShowName = "新名字";
    dialog->setVisible(true);
    EXPECT_EQ(page, dialog->GetBuddyEquipUnitLayer());
    EXPECT_EQ(1, pages(dialog->getContainer()));
    EXPECT_EQ("新名字", text(page, Page::kNameTag));
}

TEST_F(EquipLayerTest, WithoutALeadHeroTheOwnPanelShowsNothingUntilOneExists) {
    // Keeps the hero at hand, so the very same object can be given back to the application later
    // and compared with the page's unit.
    const stl::shared_ptr<Tessarine::QMHeroUnit> lead = hero;
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    CEquipLayer* dialog = build<CEquipLayer>(CEquipLayer::kLayoutPath);
    ASSERT_NE(nullptr, dialog) << "the screen still builds";
    EXPECT_EQ(nullptr, dialog->GetBuddyEquipUnitLayer());
    // Without a page there is nothing to switch or update, and both calls report that by returning
    // false.
    EXPECT_FALSE(dialog->setLinkTitleState(true));
    EXPECT_FALSE(dialog->updateBuddyUnits(stl::shared_ptr<Tessarine::QMBuddyUnit>(),
                                          static_cast<Tessarine::BuddyEvent>(3), 0));
    app->setLeadHero(lead);
    // The page missing since the build is made here: showing the panel looks for the lead hero
    // again.
    dialog->setVisible(true);
    ASSERT_NE(nullptr, dialog->GetBuddyEquipUnitLayer());
    EXPECT_EQ(lead.get(), dialog->GetBuddyEquipUnitLayer()->getUnit().get());
}

TEST_F(EquipLayerTest, AMissingContainerFailsEitherPanel) {
    // Renaming the tag from 10105 to 10106 leaves the node in the layout but makes the lookup by
    // tag fail. Both panels are built from this one edited file, and each logs the failure under
    // its own class name.
    const std::string path =
        editedLayout(layoutFile(), {{"t=\"10105\"", "t=\"10106\""}}, "equip_no_container.xml");
    EXPECT_EQ(nullptr, build<CEquipLayer>(path.c_str()));
    EXPECT_TRUE(mainLogged("CEquipLayer::initAfterCreate faild : cannot find node by tag[10105]"));
    EXPECT_EQ(nullptr, build<CTargetEquipLayer>(path.c_str()));
    EXPECT_TRUE(mainLogged("CTargetEquipLayer::initAfterCreate faild : cannot find node by tag[10105]"));
}

TEST_F(EquipLayerTest, TheTargetPanelShowsOnePageForTheLastPlayer) {
    CTargetEquipLayer* dialog = build<CTargetEquipLayer>(CTargetEquipLayer::kLayoutPath);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(0, pages(dialog->getContainer())) << "no page before a player";
    // A null player is refused with false instead of leaving an empty page behind.
    EXPECT_FALSE(dialog->showTargetEquip(stl::shared_ptr<Tessarine::QMPlayerUnit>()));

    stl::shared_ptr<Tessarine::QMPlayerUnit> first = makePlayer("路人甲");
    stl::shared_ptr<Tessarine::QMPlayerUnit> second = makePlayer("路人乙");
    // The number of subscribers before the panel is involved. Showing the player must add exactly
    // one, and showing another must bring it back to this number; comparing with a baseline leaves
    // room for subscribers the wallet already had.
    const size_t firstWallet = first->GetWallet(0)->changeEvent.size();
    ASSERT_TRUE(dialog->showTargetEquip(first));
    EXPECT_EQ(1, pages(dialog->getContainer()));
    EXPECT_EQ(firstWallet + 1, first->GetWallet(0)->changeEvent.size());
    Page* page = dialog->getPage();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("路人甲", text(page, Page::kNameTag));
    EXPECT_EQ(mainLayer, page->getIcon(0)->getDescLayerParent());

    // A second player replaces the first page and its subscription.
    ASSERT_TRUE(dialog->showTargetEquip(second));
    EXPECT_EQ(1, pages(dialog->getContainer()));
    EXPECT_EQ(firstWallet, first->GetWallet(0)->changeEvent.size());
    ASSERT_NE(nullptr, dialog->getPage());
    EXPECT_EQ(second.get(), dialog->getPage()->getUnit().get());
    // Searches from the container instead of from getPage(), so it also shows that the page found
    // in the node tree is the second player's.
    EXPECT_EQ("路人乙", text(dialog->getContainer(), Page::kNameTag));
    // The first player's wallet no longer reaches any page.
    first->GetWallet(0)->changeEvent(first->GetWallet(0).get(), Tessarine::WalletEvent_Slots, -1);
    // The remaining page must still look like another player's page after that event: no level
    // bar, but the button to the pets.
    EXPECT_FALSE(shown(dialog->getPage(), Page::kLevelBarTag));
    EXPECT_TRUE(shown(dialog->getPage(), Page::kOtherPetButtonTag));
}

TEST_F(EquipLayerTest, TheBackKeyClosesEitherPanel) {
    CEquipLayer* own = build<CEquipLayer>(CEquipLayer::kLayoutPath);
    CTargetEquipLayer* target = build<CTargetEquipLayer>(CTargetEquipLayer::kLayoutPath);
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, target);
    // The list's type is written out because the two pointers have different classes, and a braced
    // list of them has no common type to deduce.
    for (Tessarine::CommonFullScreenFuncLayer* dialog :
         std::initializer_list<Tessarine::CommonFullScreenFuncLayer*>{own, target}) {
        // Each panel is pushed and closed before the next one, so the back key is tried with that
        // panel as the latest on the stack.
        mainLayer->pushUI(dialog, 0, true);
        ASSERT_TRUE(stacked(dialog));
        dialog->keyBackClicked();
        EXPECT_FALSE(stacked(dialog));
    }
}

TEST_F(EquipLayerTest, GuildEventsThatChangeTheHerosGuildRelabelThePage) {
    CEquipLayer* dialog = build<CEquipLayer>(CEquipLayer::kLayoutPath);
    ASSERT_NE(nullptr, dialog);
    Page* page = dialog->GetBuddyEquipUnitLayer();
    ASSERT_NE(nullptr, page);
    // The hero has no guild name: a relabelled page hides the label.
    struct Case {
        int event;
        bool relabels;
    };
    // Events 0, 4 and 7 must relabel the page, 5 and 17 must leave it alone.
    const Case cases[] = {{0, true}, {4, true}, {7, true}, {5, false}, {17, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Puts a visible old name on the page before each event, so both outcomes can be told
        // apart. After event 5 the label must still be shown; after event 4 it must be hidden,
        // because the hero has no guild name to replace it.
        page->updateGuildName("旧帮会");
        dialog->OnGuildChanged(static_cast<Tessarine::GuildEvent>(c.event), 0, "");
        EXPECT_EQ(!c.relabels, shown(page, Page::kGuildTag));
    }
}

// The page's links through the main game layer (which builds the panels).
TEST_F(EquipLayerTest, LinksBetweenTheRolePanelAndTheBag) {
    // Taken from the main layer instead of being built here, because the links act on the panels
    // the main layer holds.
    CEquipLayer* own = mainLayer->getEquipLayer();
    ASSERT_NE(nullptr, own);
    Page* page = own->GetBuddyEquipUnitLayer();
    ASSERT_NE(nullptr, page);
    page->btnLink2AttCallback(nullptr);
    // Following the link to the role panel leaves the bag mode at 3, and the link to the bag
    // further down sets it to 0, so the two directions can be told apart by this value.
    EXPECT_EQ(3, app->getBagMode());
    EXPECT_TRUE(stacked(own));
    EXPECT_TRUE(stacked(mainLayer->getRoleAttLayer()));
    EXPECT_TRUE(shown(own, CEquipLayer::kAttTitleTag));
    EXPECT_TRUE(shown(page, Page::kLinkBagButtonTag));
    // The leading space is part of the label's text.
    EXPECT_EQ(" 20", text(mainLayer->getRoleAttLayer(), Tessarine::RoleAttLayer::kLevelTag));

    page->btnLink2BagCallback(nullptr);
    EXPECT_EQ(0, app->getBagMode());
    EXPECT_TRUE(shown(own, CEquipLayer::kBagTitleTag));
    EXPECT_FALSE(shown(own, CEquipLayer::kAttTitleTag));
    EXPECT_TRUE(shown(page, Page::kLinkAttButtonTag));

    // Another player's page has no master: no bag for it.
    CTargetEquipLayer* target = mainLayer->getTargetEquipLayer();
    ASSERT_NE(nullptr, target);
    ASSERT_TRUE(target->showTargetEquip(makePlayer("路人甲")));
    // 4 is neither of the modes the links set above, so finding it unchanged proves the press did
    // nothing.
    app->setBagMode(4);
    target->getPage()->btnLink2BagCallback(nullptr);
    EXPECT_EQ(4, app->getBagMode());
}

// ---- a picture ----

class EquipLayerRender : public EquipLayerTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(EquipLayerRender, TheHerosPanelWithTheRolePanelBeside) {
    hero->fashionClassify = 1;
    hero->ModifySingleValue(Tessarine::SVC_Vip, 3, false, false);
    heroRecord->Info = "身负家传剑法的少年侠客。";
    // Gives each entry its own value, 100 times its number, so a label shows which entry it was
    // filled from: 100 on the life label comes from entry 1 and 400 on the physical attack label
    // from entry 4.
    for (int classify = 1; classify <= 14; ++classify) heroRecord->BD.Pair(classify)->x = 100 * classify;
    // The hero's panel as the head button opens it: full screen, the role panel beside.
    mainLayer->openEquipHeroAttDialog();
    CEquipLayer* own = mainLayer->getEquipLayer();
    ASSERT_NE(nullptr, own);
    ASSERT_TRUE(own->isVisible());
    ASSERT_NE(nullptr, own->GetBuddyEquipUnitLayer());
    ASSERT_TRUE(deliverPictures());
    // Forty frames of 1/30 s let about 1.3 s pass for the two panels before the picture is taken.
    renderer.runFrames(40, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("EquipLayerRender", "hero_with_role_panel"));
    // What the picture is for: the hero's page named, with its values and
    // the link to the bag, and the role panel open beside it.
    Page* page = own->GetBuddyEquipUnitLayer();
    EXPECT_EQ("云中客", text(page, Page::kNameTag));
    EXPECT_EQ("职业:力煞", text(page, Page::kProfessionTag));
    EXPECT_EQ("100", text(page, Page::kLifeTag));
    EXPECT_EQ("400", text(page, Page::kPhysicAttackTag));
    EXPECT_TRUE(shown(page, Page::kLevelBarTag));
    EXPECT_TRUE(shown(page, Page::kVipBadgeTag));
    EXPECT_TRUE(shown(own, CEquipLayer::kAttTitleTag));
    EXPECT_FALSE(shown(own, CEquipLayer::kBagTitleTag));
    EXPECT_TRUE(shown(page, Page::kLinkBagButtonTag));
    EXPECT_FALSE(shown(page, Page::kLinkAttButtonTag));
    Tessarine::RoleAttLayer* role = mainLayer->getRoleAttLayer();
    ASSERT_NE(nullptr, role);
    EXPECT_TRUE(role->isVisible());
    EXPECT_EQ(" 20", text(role, Tessarine::RoleAttLayer::kLevelTag));
    EXPECT_EQ("身负家传剑法的少年侠客。", text(role, Tessarine::RoleAttLayer::kInfoTag));
}

TEST_F(EquipLayerRender, AnotherPlayersPanel) {
    stl::shared_ptr<Tessarine::QMPlayerUnit> player = makePlayer("路人甲");
    // openTargetDialog() takes no argument and shows the player stored here, so this has to be set
    // first.
    mainLayer->getShownPlayer().player = player;
    mainLayer->openTargetDialog();
    CTargetEquipLayer* target = mainLayer->getTargetEquipLayer();
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, target->getPage());
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("EquipLayerRender", "other_player"));
    // What the picture is for: the other player's page, named with guild
    // and profession, without the hero's level bar.
    Page* page = target->getPage();
    EXPECT_TRUE(target->isVisible());
    EXPECT_EQ("路人甲", text(page, Page::kNameTag));
    EXPECT_EQ("职业:武魂", text(page, Page::kProfessionTag));
    EXPECT_EQ("< 青龙会 >", text(page, Page::kGuildTag));
    EXPECT_TRUE(shown(page, Page::kGuildTag));
    // The level bar belongs to the hero's own page; the VIP badge appears on both kinds of page.
    EXPECT_FALSE(shown(page, Page::kLevelBarTag));
    EXPECT_TRUE(shown(page, Page::kVipBadgeTag));
}

// Another player's panel pressed as a player presses it: a tap through the
// game's touch dispatcher on each "Link2Other" button opens that screen on
// the shown player's hero; without that hero no button opens anything.
class EquipLinkTouchTest : public EquipLayerTest {
protected:
    void SetUp() override {
        EquipLayerTest::SetUp();
        // A fatal failure in the base SetUp only returns from there. Without this check the lines
        // below would go on with a scene that may not exist.
        if (HasFatalFailure()) return;
        // Touches pass through this dispatcher, so it must be in place before a test taps.
        // TearDown removes it again while the director still exists.
        cocos2d::CCDirector::sharedDirector()->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
        mainScene->setTouchFlags(Tessarine::MainGameScene::kTouchWord);
    }
    void TearDown() override {
        // Asking for the shared director creates one when there is none, so its existence is
        // checked first.
        if (cocos2d::CCDirector::hasSharedDirector())
            cocos2d::CCDirector::sharedDirector()->setNativeTouchDispatcher(nullptr);
        EquipLayerTest::TearDown();
    }
    // A press and release at the centre of node, as the window reports it.
    void tapOn(cocos2d::CCNode* node) {
        // The fatal assertions need a function that returns void; a failure here ends the tap but
        // not the calling test, which notices through its own checks.
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->getParent());
        ASSERT_NO_FATAL_FAILURE(test_support::PressAndRelease(test_support::WindowPointOf(node)));
        // A frame of zero length gives the game a chance to act on the tap without moving any
        // timer forward.
        frame(0.0f);
    }
    // The target panel of the shown player, on top of the stack.
    CTargetEquipLayer* openTarget() {
        // Closes everything first, so each press starts from the same stack whatever the previous
        // link opened. Null comes back when the panel, its page or its place on the stack is
        // missing, and callers must check for it.
        mainLayer->closeAllUI();
        frame(0.0f);
        mainLayer->openTargetDialog();
        run(0.5f);
        CTargetEquipLayer* target = mainLayer->getTargetEquipLayer();
        return target && target->getPage() && stacked(target) ? target : nullptr;
    }
};

TEST_F(EquipLinkTouchTest, EachLinkOpensItsScreenOnTheShownPlayersHero) {
    const stl::shared_ptr<Tessarine::QMHeroUnit> other = MakeHero(30, "Other");
    mainLayer->getShownPlayer().player = makePlayer("路人甲");
    // Each row pairs a button with the screen it must open and the hero that screen must show.
    // Both are functions, so the layers are asked for only after the press and not while the table
    // is being filled.
    const struct {
        const char* what;
        int button;
        std::function<cocos2d::CCNode*()> screen;
        std::function<stl::shared_ptr<Tessarine::QMHeroUnit>()> master;
    } links[] = {
        {"pets", Page::kOtherPetButtonTag, [this] { return static_cast<cocos2d::CCNode*>(mainLayer->getPetLayer()); },
         [this] { return mainLayer->getPetLayer()->getMaster(); }},
        {"skills", Page::kOtherSkillButtonTag,
         [this] { return static_cast<cocos2d::CCNode*>(mainLayer->getSkillLayer()); },
         [this] { return mainLayer->getSkillLayer()->getMaster(); }},
        {"famous persons", Page::kOtherFamousButtonTag,
         [this] { return static_cast<cocos2d::CCNode*>(mainLayer->getFamousLayer()); },
         [this] { return mainLayer->getFamousLayer()->getMaster(); }},
        {"original spirit", Page::kOtherOriginalButtonTag,
         [this] { return static_cast<cocos2d::CCNode*>(mainLayer->getOriginalspiritLayer()); },
         [this] { return mainLayer->getOriginalspiritLayer()->getMaster(); }},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.what);
        // No hero of the shown player: the press opens nothing.
        mainLayer->getShownPlayer().hero.reset();
        // The panel is opened afresh after each change of the shown player's hero, so the press is
        // always made on a panel opened in that state.
        CTargetEquipLayer* target = openTarget();
        ASSERT_NE(nullptr, target);
        // Taken with the panel already open; a press that opens nothing must leave exactly this
        // depth.
        const size_t depth = mainLayer->getUIStack().size();
        // A tap on a hidden button would also leave the stack alone, so the unchanged depth proves
        // something only if the button is visible.
        ASSERT_TRUE(shown(target->getPage(), link.button));
        tapOn(Tessarine::NodeUtil::getDeepChildByTag(target->getPage(), link.button));
        EXPECT_EQ(depth, mainLayer->getUIStack().size());
        EXPECT_TRUE(stacked(target));

        mainLayer->getShownPlayer().hero = other;
        target = openTarget();
        ASSERT_NE(nullptr, target);
        tapOn(Tessarine::NodeUtil::getDeepChildByTag(target->getPage(), link.button));
        // back() on an empty stack is undefined, so this must end the test before the lines below
        // read it.
        ASSERT_FALSE(mainLayer->getUIStack().empty());
        // The opened screen must be the last entry, on top of the target panel or in its place,
        // and not merely somewhere in the stack.
        EXPECT_EQ(link.screen(), mainLayer->getUIStack().back().node);
        EXPECT_TRUE(mainLayer->getUIStack().back().fullscreen);
        // Shared pointers compare by address, so the screen must hold this very hero and not
        // another with equal values.
        EXPECT_EQ(other, link.master());
    }
    // The last link's screen is still open here and is closed before the fixture is taken down.
    mainLayer->closeAllUI();
    frame(0.0f);
}

}  // namespace equiplayer_test
