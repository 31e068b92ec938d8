// The pet icon (drawing, binding, lock, choose frame, popup opening), the pet
// popup (build, buttons, text, placement, touches, callbacks), the pet slot
// of the star-up screen and the internal-dan slot; and their loaders.

#include "ui/controls/PetWidgets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenuItem.h"
#include "ui/controls/BuddyIconCtl.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonScene.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/PetWidgetsTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMWallet.h"

namespace petwidgets_test {

using cells_test_support::cellsLog;
using cells_test_support::cellsLogCount;
using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using pet_widgets_test_support::PetWidgetsFixture;
using Tessarine::CMenuTTFLabel;
using Tessarine::CTTFLabel;
using Tessarine::PetChooseCtl;
using Tessarine::PetDescCtl;
using Tessarine::PetGobbleUpCtl;
using Tessarine::PetDescFuncClassify;
using Tessarine::PetIconCtl;
using Tessarine::PetInternalDanUnitCtl;
using Tessarine::QMPetUnit;

// These masks are combined below. kPress | kBack is 0x100200, the mask the popup is expected to
// hook. kClick and kPress both lie inside 0x20000E01, the mask the slot and cell tests use, while
// kBack lies outside it.
const unsigned int kClick = 0x1;
const unsigned int kPress = 0x200;
const unsigned int kBack = 0x100000;

// Base of the later fixtures too. The popup, slot and devour cell tests inherit these helpers, so
// a change to what the helpers return for a missing part alters what those tests prove.
class PetIconCtlTest : public PetWidgetsFixture {
protected:
    // EXPECT_NE is used because ASSERT_NE leaves the function with a plain return, which does not
    // compile in a function that returns a pointer. A null icon therefore goes back to the caller
    // along with the recorded failure.
    PetIconCtl* makeIcon(const char* tmpl = "pw_pet_icon") {
        PetIconCtl* icon = mgr()->createNodeFromCommonCtlName<PetIconCtl>(tmpl, scene);
        EXPECT_NE(nullptr, icon) << tmpl;
        return icon;
    }
    // A part that is absent or is not a CTTFLabel gives a marker text, so the comparison in the
    // test fails with a readable message instead of dereferencing null.
    static std::string text(CCNode* node, int tag) {
        CTTFLabel* label = dynamic_cast<CTTFLabel*>(partOf(node, tag));
        return label ? label->getString() : std::string("(no label)");
    }
    // False means either hidden or absent. Tests that must tell the two apart ask partOf for the
    // node itself and compare it with nullptr. The flag is the part's own and does not take hidden
    // parents into account.
    static bool shown(CCNode* node, int tag) {
        CCNode* part = partOf(node, tag);
        return part && part->isVisible();
    }
};

TEST_F(PetIconCtlTest, LoadersMakeTheRightClassesWithTheirSwitchesAndBackgrounds) {
    PetIconCtl* icon = makeIcon();
    EXPECT_TRUE(icon->showName);
    EXPECT_TRUE(icon->showLevel);
    EXPECT_EQ(PetIconCtl::kDefaultTouchFlags, icon->getTouchFlags());
    PetIconCtl* plain = makeIcon("pw_pet_plain");
    EXPECT_FALSE(plain->showName);
    EXPECT_FALSE(plain->showLevel);
    EXPECT_FLOAT_EQ(90.0f, plain->getRotation()) << "the default after-children step runs";
    PetChooseCtl* choose = mgr()->createNodeFromCommonCtlName<PetChooseCtl>("pw_pet_choose", scene);
    PetInternalDanUnitCtl* dan = mgr()->createNodeFromCommonCtlName<PetInternalDanUnitCtl>("pw_dan_slot", scene);
    ASSERT_TRUE(choose && dan);
    ASSERT_TRUE(deliverPictures());
    struct Case {
        CCNode* widget;
        int tag, zOrder;
    };
    const Case cases[] = {{icon, 2, -1}, {choose, -3, -2}, {dan, -3, -2}};
    for (const Case& c : cases) {
        // getChildByTag looks at direct children only, so the background has to hang straight on
        // the widget and not deeper in its layout. The pet icon uses another tag and depth for it
        // than the two slots do.
        CCNode* bg = c.widget->getChildByTag(c.tag);
        ASSERT_NE(nullptr, bg) << c.tag;
        EXPECT_EQ(c.zOrder, bg->getZOrder());
    }
}

TEST_F(PetIconCtlTest, QualityAndStarsChooseTheFrameAndStarPictures) {
    PetIconCtl* icon = makeIcon();
    // Star pictures are numbered one below the star count: 3 stars expect 42, the size of
    // star_2.png, and 5 stars expect 44, star_4.png. Zero stars only hide the part, so the row {5,
    // 0} still expects the 40 that the row before it loaded. Quality maps straight to its number,
    // 2 to 32 and 5 to 35.
    struct Case {
        unsigned quality, stars;
        bool frameShown;
        int framePicture;  // 0: untouched
        bool starShown;
        int starPicture;
    };
    // In order: quality 0 leaves the frame as the row before left it.
    const Case cases[] = {
        {0, 0, false, 0, false, 0}, {2, 3, true, 32, true, 42}, {0, 1, true, 32, true, 40},
        {5, 0, true, 35, false, 40}, {1, 5, true, 31, true, 44},
    };
    // One icon serves the whole table and carries its pictures from row to row. Reordering the
    // rows or making a new icon per row would change the expected values.
    for (const Case& c : cases) {
        icon->setBindUnit(makePet(c.quality, c.stars));
        ASSERT_TRUE(deliverPictures());
        EXPECT_EQ(22, textureSize(partOf(icon, 3))) << c.quality << "/" << c.stars;
        EXPECT_EQ(c.frameShown, shown(icon, 10)) << c.quality << "/" << c.stars;
        EXPECT_EQ(c.framePicture, pictureSize(partOf(icon, 10))) << c.quality << "/" << c.stars;
        EXPECT_EQ(c.starShown, shown(icon, 11)) << c.quality << "/" << c.stars;
        EXPECT_EQ(c.starPicture, pictureSize(partOf(icon, 11))) << c.quality << "/" << c.stars;
    }
}

TEST_F(PetIconCtlTest, RebindingTheSamePetRedrawsIt) {
    PetIconCtl* icon = makeIcon();
    stl::shared_ptr<QMPetUnit> pet = makePet(1, 1);
    icon->setBindUnit(pet);
    // The icon and the test share one pet object, so these changes reach the icon's pet without
    // any notice. The new pictures appear only if setBindUnit redraws even when it is handed the
    // pointer it already has.
    pet->stars = 3;
    pet->quality = 3;
    EXPECT_TRUE(icon->setBindUnit(pet));
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(33, pictureSize(partOf(icon, 10)));
    EXPECT_EQ(42, pictureSize(partOf(icon, 11)));
}

TEST_F(PetIconCtlTest, HeadFallsBackToTheDefaultAndAFailedHeadStopsTheRedraw) {
    PetIconCtl* icon = makeIcon();
    icon->setBindUnit(makePet(2, 2, ""));
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(20, textureSize(partOf(icon, 3)));
    // The lock has to be set after the first bind, because a completed redraw unlocks the icon.
    // That makes the lock a probe: if it is still shown at the end, the second redraw stopped
    // before reaching that step.
    icon->setLocked(true);
    cellsLog().clear();
    // This pet would give frame 35 and star 44 if the redraw went on past the head. The 32 and 41
    // checked below belong to the first pet, quality 2 with 2 stars, and so show that nothing
    // after the failed head was touched.
    icon->setBindUnit(makePet(5, 5, "pw/missing.png"));
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(1u, cellsLogCount("PetIconCtl::updateIconShow failed: cannot find icon path [pw/missing.png]"));
    EXPECT_EQ(20, textureSize(partOf(icon, 3)));
    EXPECT_EQ(32, pictureSize(partOf(icon, 10))) << "frame, star and lock stay as they were";
    EXPECT_EQ(41, pictureSize(partOf(icon, 11)));
    EXPECT_TRUE(shown(icon, 4));
}

TEST_F(PetIconCtlTest, MalformedPathFormatEntriesAreNotUsedAsFormats) {
    // Entries count from 0, so twelve fillers f0 to f11 put the frame's format at entry 12, and
    // f13 and f14 put the star's at entry 15. One asks for a string and the other for two numbers.
    // Used as printf formats with a single number, both would read arguments that were not passed.
    writeText("ui/config/ui_data.xml",
              "<ui_data><ImgPath>i0</ImgPath><PathFormat>f0;f1;f2;f3;f4;f5;f6;f7;f8;f9;f10;f11;"
              "pw/quality_%s.png;f13;f14;pw/star_%d_%d.png</PathFormat></ui_data>");
    PetIconCtl* icon = makeIcon();
    cellsLog().clear();
    icon->setBindUnit(makePet(2, 3));
    ASSERT_TRUE(deliverPictures());
    // The head does not depend on the two rejected entries and is still drawn. Unlike a missing
    // head picture, a rejected format hides its own part and lets the redraw go on, which is why
    // both log lines are expected from one bind.
    EXPECT_EQ(22, textureSize(partOf(icon, 3)));
    EXPECT_FALSE(shown(icon, 10));
    EXPECT_EQ(0, pictureSize(partOf(icon, 10)));
    EXPECT_FALSE(shown(icon, 11));
    EXPECT_EQ(1u, cellsLogCount("PathFormat entry 12 [pw/quality_%s.png] does not take one number"));
    EXPECT_EQ(1u, cellsLogCount("PathFormat entry 15 [pw/star_%d_%d.png] does not take one number"));
}

TEST_F(PetIconCtlTest, BindingNameAndLevelAndUnbinding) {
    // The hero is the source of the level events raised below, so it has to exist before the icon
    // is bound.
    makeLeadHero();
    PetIconCtl* icon = makeIcon();
    stl::shared_ptr<QMPetUnit> pet = makePet(1, 1);
    icon->setBindUnit(pet);
    EXPECT_TRUE(shown(icon, 1));
    EXPECT_EQ("宠物", text(icon, 1)) << "the name line keeps its layout text";
    EXPECT_EQ("Lv7", text(icon, 6));
    // A level event shows the pet's own level, whatever the event's index.
    pet->level = 9;
    hero->singleValueEvent(Tessarine::SVC_Level, 55, 1);
    EXPECT_EQ("Lv9", text(icon, 6));
    hero->singleValueEvent(Tessarine::SVC_Exp, 55, 0);
    EXPECT_EQ("Lv9", text(icon, 6));
    // A pet that rose by devouring (no hero event) shows it when bound again.
    pet->level = 12;
    icon->setBindUnit(pet);
    EXPECT_EQ("Lv12", text(icon, 6));
    // Returns the label to Lv9 before unbinding. The pet is then set to 10, so a label that still
    // reads Lv9 after the last event proves that the icon no longer listens. With the label left
    // at Lv12 that expectation could not hold.
    pet->level = 9;
    icon->setBindUnit(pet);

    icon->setBindUnit(stl::shared_ptr<QMPetUnit>());
    EXPECT_FALSE(shown(icon, 1) || shown(icon, 6) || shown(icon, 10) || shown(icon, 11));
    // Unbinding removes the head node altogether, while the level line is merely hidden: its node
    // at tag 6 is still found below with its old text.
    EXPECT_EQ(nullptr, partOf(icon, 3));
    pet->level = 10;
    hero->singleValueEvent(Tessarine::SVC_Level, 1, 0);
    EXPECT_EQ("Lv9", text(icon, 6)) << "unsubscribed";
}

TEST_F(PetIconCtlTest, LockMarkAndChooseFrame) {
    PetIconCtl* icon = makeIcon();
    // Unlocking an icon that was never locked must not create the mark. The node is made by the
    // first setLocked(true) and afterwards hidden or shown.
    icon->setLocked(false);
    EXPECT_EQ(nullptr, partOf(icon, 4));
    icon->setLocked(true);
    CCNode* mark = partOf(icon, 4);
    ASSERT_NE(nullptr, dynamic_cast<Tessarine::CommonSprite*>(mark));
    EXPECT_EQ(10, mark->getZOrder());
    // The 12 pixel lock picture is stretched to 70 of the cell's 80 units, leaving 5 free on each
    // side, and its centre is at 40, 40. The scale follows the picture size, so a lock.png of
    // another size needs another expected value here.
    EXPECT_FLOAT_EQ(70.0f / 12.0f, mark->getScaleX());
    EXPECT_TRUE(at(mark->getPosition(), 40, 40));
    icon->setBindUnit(makePet(1, 1));
    EXPECT_FALSE(mark->isVisible()) << "a redraw unlocks";

    icon->setChoose(true);
    CCNode* frame = partOf(icon, 5);
    ASSERT_NE(nullptr, dynamic_cast<Tessarine::CommonSprite9*>(frame));
    EXPECT_TRUE(at(frame->getContentSize(), 80, 80));
    EXPECT_TRUE(at(frame->getPosition(), -1, 1.5f));
    icon->setChoose(false);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(PetIconCtlTest, MissingTemplatesAreLoggedAndSkipped) {
    // Replaces the common layout with one that holds the plain icon alone, so the templates for
    // the lock mark and the choose frame cannot be found. It is written before the icon is
    // created.
    writeText("ui/config/ui_config_common.xml",
              "<common><child name=\"pw_pet_plain\" ctype=\"pet_icon\" csize=\"80,80,0,0\"/></common>");
    PetIconCtl* icon = makeIcon("pw_pet_plain");
    cellsLog().clear();
    icon->setLocked(true);
    icon->setChoose(true);
    EXPECT_EQ(nullptr, partOf(icon, 4));
    EXPECT_EQ(nullptr, partOf(icon, 5));
    EXPECT_EQ(1u, cellsLogCount("PetIconCtl::setLocked : cannot create pLockedImg"));
    EXPECT_EQ(1u, cellsLogCount("choose frame: cannot create template [choose_frame1]"));
}

// ---- the popup ----

class RecordingDispatcher : public cocos2d::PallwickTouchDispatcher {
public:
    // Records the call and then passes it on, so the popup meets a dispatcher that behaves as
    // usual. The list grows over the whole test; readers take the last entry or check that it is
    // empty.
    void hookEvents(CCNode* node, unsigned int mask) override {
        hooks.emplace_back(node, mask);
        cocos2d::PallwickTouchDispatcher::hookEvents(node, mask);
    }
    // Recorded in a list of its own, so a test can clear it just before an action and count what
    // that action alone unhooked.
    void unhookEvents(CCNode* node) override {
        unhooks.push_back(node);
        cocos2d::PallwickTouchDispatcher::unhookEvents(node);
    }
    // Plain pointers that keep no node alive. The tests read the masks and the list sizes and do
    // not follow the pointers, which may outlast their nodes.
    std::vector<std::pair<CCNode*, unsigned int>> hooks;
    std::vector<CCNode*> unhooks;
};

// A common scene whose layer 1 is given.
class PetTestScene : public Tessarine::CommonScene {
public:
    // Fills the scene's slot and nothing more. SetUp also adds the layer as a child to place it in
    // the node tree. Passing null empties the slot while the node stays in the scene, which is how
    // a test gets a common scene without its layer.
    void setFuncLayer(CCNode* layer) { layers[Tessarine::GLSLC_FuncLayer] = layer; }
};

// An ancestor that answers the popup's two callback names.
class CallbackHolder : public Tessarine::CommonNode, public CallbackNodeProtocol {
public:
    // Names are matched by their text, and an unknown name gives null. The handlers are members of
    // this class, so the returned selector has to be called on this holder.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override {
        if (std::strcmp(name, "itemcallback_Pet_GobbleUp") == 0) return menu_selector(CallbackHolder::onGobble);
        if (std::strcmp(name, "itemcallback_Pet_GobbleUp_Cancel") == 0) return menu_selector(CallbackHolder::onCancel);
        return nullptr;
    }
    // The sender is kept because the tests check its identity: it must be the icon that opened the
    // popup, not the button that was pressed.
    void onGobble(cocos2d::CCObject* sender) { calls.push_back(std::make_pair("gobble", sender)); }
    void onCancel(cocos2d::CCObject* sender) { calls.push_back(std::make_pair("cancel", sender)); }
    std::vector<std::pair<std::string, cocos2d::CCObject*>> calls;
};

// Runs the popup in a real common scene with the sample bundle's own layout and pictures, so the
// measurements expected in these tests change when that layout changes. Icons are placed under a
// holder that answers the callback names, inside the layer that also receives the popup.
class PetDescCtlTest : public PetIconCtlTest {
protected:
    void SetUp() override {
        // Must come first: it sets up the temporary bundle that the next lines add to and the
        // application object that the widgets need.
        PetIconCtlTest::SetUp();
        bundle.link("ui/image", std::string(TEST_FIXTURES_DIR) + "/../../assets/ui/image");
        copyFixture("../../assets/ui/config/ui_config_petdesc.xml", "ui/config/ui_config_petdesc.xml");
        dispatcher = new RecordingDispatcher();
        ASSERT_TRUE(dispatcher->init());
        dispatcher->autorelease();
        // Installed before any popup exists, so that every hook a popup makes is seen by the
        // recorder.
        director->setNativeTouchDispatcher(dispatcher);
        commonScene = new PetTestScene();
        ASSERT_TRUE(commonScene->init());
        commonScene->autorelease();
        funcLayer = Tessarine::CommonNode::create();
        // This size gives the top edge of 720 against which the placement test expects the popup
        // to be held back.
        funcLayer->setContentSize(CCSize(1280, 720));
        commonScene->addChild(funcLayer);
        commonScene->setFuncLayer(funcLayer);
        holder = new CallbackHolder();
        holder->init();
        holder->autorelease();
        funcLayer->addChild(holder);
        // The director switches scenes at the start of the next frame, not in this call. Without
        // the frame below, the running scene would still be the old one and the popup would look
        // for its layer there.
        director->replaceScene(commonScene);
        frame(0.0f);
        ASSERT_EQ(commonScene, director->getRunningScene());
    }

    // The icon is a child of the holder, so a search upwards from it meets the callback names. It
    // starts with a pet of quality 3, 2 stars and level 7, which the text and colour expectations
    // rely on. The holder is never moved, so the position is also valid in the layer.
    PetIconCtl* iconAt(float x, float y, Tessarine::PetIconClassify classify) {
        PetIconCtl* icon = mgr()->createNodeFromCommonCtlName<PetIconCtl>("pw_pet_icon", holder);
        icon->setPosition(CCPoint(x, y));
        icon->setIconClassify(classify);
        icon->setBindUnit(makePet(3, 2));
        return icon;
    }

    // Gathers every match, because getChildByTag would stop at the first one and an item popup can
    // carry the same tag. When the layer has no children the count is 0, and the child array is
    // not touched.
    std::vector<CCNode*> popupTagged() const {
        std::vector<CCNode*> out;
        for (unsigned int i = 0; i < funcLayer->getChildrenCount(); ++i) {
            CCNode* child = static_cast<CCNode*>(funcLayer->getChildren()->objectAtIndex(i));
            if (child->getTag() == PetIconCtl::kDescLayerTag) out.push_back(child);
        }
        return out;
    }

    // These pointers own nothing. SetUp autoreleases the objects it makes with new and hands them
    // to the director or the scene tree, so no test may delete them.
    RecordingDispatcher* dispatcher = nullptr;
    PetTestScene* commonScene = nullptr;
    CCNode* funcLayer = nullptr;
    CallbackHolder* holder = nullptr;
};

TEST_F(PetDescCtlTest, PopupIsBuiltOnceUnderLayerOneBesideAnItemPopup) {
    // An item popup shares the tag.
    Tessarine::CommonLayer* itemPopup = Tessarine::CommonLayer::create();
    funcLayer->addChild(itemPopup, 0, PetIconCtl::kDescLayerTag);
    PetIconCtl* icon = iconAt(600, 300, 1);
    // The item popup was added first under the same tag, so a search by tag alone would find the
    // wrong node. The popup's class has to be checked as well.
    PetDescCtl* popup = PetIconCtl::getDescLayer(icon);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(funcLayer, popup->getParent());
    EXPECT_EQ(9250, popup->getZOrder());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup, PetIconCtl::getDescLayer(icon));
    // Two means the item popup plus a single pet popup, although getDescLayer was called twice.
    EXPECT_EQ(2u, popupTagged().size());
}

TEST_F(PetDescCtlTest, NoPopupWithoutACommonSceneOrItsLayer) {
    PetIconCtl* icon = iconAt(600, 300, 1);
    // Two different failures are tried: first a common scene whose slot is empty, then a scene
    // that is not a common scene at all. Neither may leave a touch hook behind.
    commonScene->setFuncLayer(nullptr);
    EXPECT_EQ(nullptr, PetIconCtl::getDescLayer(icon));
    cocos2d::CCScene* plain = cocos2d::CCScene::create();
    director->replaceScene(plain);
    frame(0.0f);
    EXPECT_EQ(nullptr, PetIconCtl::getDescLayer(icon));
    EXPECT_TRUE(dispatcher->hooks.empty());
}

TEST_F(PetDescCtlTest, BuildNeedsAllLinesAndButtons) {
    struct Case {
        const char* missingTag;
        int logged;
    };
    const Case cases[] = {{"t=\"4\"", 4}, {"t=\"22\"", 22}};
    const image_test_support::Bytes sample = image_test_support::readFile(
        std::string(TEST_FIXTURES_DIR) + "/../../assets/ui/config/ui_config_petdesc.xml");
    for (const Case& c : cases) {
        // Starts again from the untouched layout for each row, so that one part is missing at a
        // time and the logged tag is the one the row names.
        std::string layout(sample.begin(), sample.end());
        const size_t at = layout.find(c.missingTag);
        // Stops the test if the layout no longer contains the tag in this spelling; replace would
        // throw when given npos as its position.
        ASSERT_NE(std::string::npos, at);
        // The node is still built, but under tag 99, so the failure comes from the look-up after
        // creation and not from a broken file.
        layout.replace(at, std::strlen(c.missingTag), "t=\"99\"");
        writeText("ui/config/ui_config_petdesc.xml", layout);
        cellsLog().clear();
        // No icon is needed to get the popup, since it belongs to the running scene's layer. Null
        // is therefore a valid argument here and in the devour cell test.
        EXPECT_EQ(nullptr, PetIconCtl::getDescLayer(nullptr)) << c.logged;
        EXPECT_EQ(1u, cellsLogCount("PetDescCtl::initAfterCreate failed: cannot find child by tag[" +
                                    std::to_string(c.logged) + "]"));
        EXPECT_EQ(1u, cellsLogCount("PetIconCtl::getDescLayer() failed: cannot create m_sItemDescLayer from "
                                    "path[ui/config/ui_config_petdesc.xml]"));
    }
    EXPECT_TRUE(popupTagged().empty());
}

TEST_F(PetDescCtlTest, ButtonsForOneToFourFunctions) {
    makeLeadHero();
    PetIconCtl* icon = iconAt(600, 300, 1);
    PetDescCtl* popup = PetIconCtl::getDescLayer(icon);
    ASSERT_NE(nullptr, popup);
    // Measured from the layout: rows centred at 92 and 40, columns at 83 and 237.
    EXPECT_FLOAT_EQ(18.0f, popup->getButtonOrigin().x);
    // With buttons 44 high and rows centred at 92 and 40, the gap between the rows is 92 - 40 - 44
    // = 8. The bottom margin is the lower edge of the lower row, 40 - 22 = 18.
    EXPECT_FLOAT_EQ(8.0f, popup->getButtonOrigin().y);
    EXPECT_FLOAT_EQ(18.0f, popup->getBottomMargin());
    const float w = popup->getButton(0)->getContentSize().width;
    const float h = popup->getButton(0)->getContentSize().height;
    struct Case {
        std::vector<PetDescFuncClassify> funcs;
        float x20, y20;
        bool shown21;
        float x21, y21;
        bool shown22, shown23;
    };
    const PetDescFuncClassify g = Tessarine::PetDescFunc_GobbleUp;
    const PetDescFuncClassify c = Tessarine::PetDescFunc_Cancel;
    // A single button is centred between the columns, (83 + 237) / 2 = 160. Two buttons share the
    // lower row at 40. From three on, the first two move up to 40 + 44 + 8 = 92 and make room for
    // the third and fourth below.
    const Case cases[] = {
        {{g}, 160, 40, false, 0, 0, false, false},
        {{g, c}, 18 + w / 2, 40, true, 237, 40, false, false},
        {{g, c, g}, 18 + w / 2, 40 + h + 8, true, 237, 40 + h + 8, true, false},
        {{g, c, g, c}, 18 + w / 2, 40 + h + 8, true, 237, 40 + h + 8, true, true},
    };
    for (const Case& k : cases) {
        // A copy is passed because setItem takes over the contents of the list: the vector keeps
        // its length, but its entries are PetDescFunc_None afterwards. The row itself stays intact
        // for the comparison with getFuncs.
        std::vector<PetDescFuncClassify> funcs = k.funcs;
        // Puts the second button in the upper row before each turn, so the 40 expected for two
        // functions has to come from setItem and not from the row before.
        popup->getButton(1)->setPosition(CCPoint(237, 92));
        ASSERT_TRUE(popup->setItem(icon->getBindPet()->petAttribute, icon->getBindPet(), icon, funcs));
        const size_t n = k.funcs.size();
        EXPECT_EQ(std::vector<PetDescFuncClassify>(n, Tessarine::PetDescFunc_None), funcs) << n;
        EXPECT_EQ(k.funcs, popup->getFuncs()) << n;
        EXPECT_TRUE(popup->getButton(0)->isVisible()) << n;
        EXPECT_TRUE(at(popup->getButton(0)->getPosition(), k.x20, k.y20)) << n;
        EXPECT_EQ(k.shown21, popup->getButton(1)->isVisible()) << n;
        if (k.shown21) {
            EXPECT_TRUE(at(popup->getButton(1)->getPosition(), k.x21, k.y21)) << n;
        }
        EXPECT_EQ(k.shown22, popup->getButton(2)->isVisible()) << n;
        EXPECT_EQ(k.shown23, popup->getButton(3)->isVisible()) << n;
        // The lower buttons keep their layout positions even while hidden; only the first two are
        // moved to suit the number of functions.
        EXPECT_TRUE(at(popup->getButton(2)->getPosition(), 83, 40)) << n;
        EXPECT_TRUE(at(popup->getButton(3)->getPosition(), 237, 40)) << n;
        CTTFLabel* caption = dynamic_cast<CTTFLabel*>(popup->getButton(0)->getLabel());
        ASSERT_NE(nullptr, caption);
        EXPECT_STREQ("吞噬", caption->getString()) << n;
    }
}

TEST_F(PetDescCtlTest, TextLinesAndHeight) {
    makeLeadHero();
    PetIconCtl* icon = iconAt(600, 300, 1);
    stl::shared_ptr<QMPetUnit> pet = icon->getBindPet();
    // The popup shows growth divided by 100 with the fraction dropped: 1234 gives 12, 2345 gives
    // 23 and 3456 gives 34, where rounding would give 35.
    pet->strengthGrowth = 1234;
    pet->intelligenceGrowth = 2345;
    pet->muscleGrowth = 3456;
    PetDescCtl* popup = PetIconCtl::getDescLayer(icon);
    ASSERT_NE(nullptr, popup);
    std::vector<PetDescFuncClassify> funcs(1, Tessarine::PetDescFunc_GobbleUp);
    ASSERT_TRUE(popup->setItem(pet->petAttribute, pet, icon, funcs));
    // The index in this table is the line's index in the popup. The current strength, intelligence
    // and muscle values are asked of the pet, so the test checks which value each line shows and
    // not how the pet computes it.
    const std::string expected[] = {
        "小白",
        "品质: 珍宠",
        "资质: 70",
        "等级: 7",
        "力量: " + std::to_string(pet->get_Strenth()),
        "体质: " + std::to_string(pet->get_Intelligence()),
        "智慧: " + std::to_string(pet->get_Muscle()),
        "力量资质: 12",
        "体质资质: 23",
        "智慧资质: 34",
    };
    // The text heights are measured from the labels and not written down as numbers, so the
    // expected total follows the font in use.
    float lineHeights = 0;
    for (int i = 0; i < PetDescCtl::kLineCount; ++i) {
        EXPECT_EQ(expected[i], popup->getLine(i)->getString()) << i;
        lineHeights += popup->getLine(i)->getContentSize().height;
    }
    const cocos2d::ccColor3B colour = Tessarine::GetQualityColor(3);
    EXPECT_EQ(colour.r, popup->getLine(1)->getColor().r);
    EXPECT_EQ(colour.g, popup->getLine(1)->getColor().g);
    // One shown button in the lower row: margin, button, margin, lines, margin.
    const float total = 18 + 44 + 18 + lineHeights + 18;
    EXPECT_FLOAT_EQ(total, popup->getContentSize().height);
    // A line's position is its lower edge, counted from the popup's bottom. The first line hangs
    // one margin below the top, and the last stands at 18 + 44 + 18 = 80, directly above the
    // margin over the button.
    EXPECT_FLOAT_EQ(total - 18 - popup->getLine(0)->getContentSize().height, popup->getLine(0)->getPositionY());
    EXPECT_FLOAT_EQ(18 + 44 + 18, popup->getLine(9)->getPositionY());

    // A quality outside the table: no name, no crash.
    pet->quality = 9;
    // Reads the bound pet again without another setItem, so a change in the pet can be shown while
    // the popup stays open.
    popup->updateContent();
    EXPECT_EQ("品质: ", std::string(popup->getLine(1)->getString()));
}

TEST_F(PetDescCtlTest, PlacedBesideItsIcon) {
    makeLeadHero();
    struct Case {
        float iconX, iconY;
        bool right;    // else left of the icon
        bool clamped;  // top edge 10 below the parent's
    };
    // The popup goes left of the icon when it fits, with a gap of 10. At x = 100 it does not fit,
    // so it goes right, to 100 + 80 + 10 = 190. At y = 650 it would pass the layer's top edge, so
    // it is lowered to 720 - height - 10.
    const Case cases[] = {{600, 100, false, false}, {100, 100, true, false}, {600, 650, false, true}};
    for (const Case& c : cases) {
        PetIconCtl* icon = iconAt(c.iconX, c.iconY, 1);
        PetDescCtl* popup = PetIconCtl::getDescLayer(icon);
        std::vector<PetDescFuncClassify> funcs;
        ASSERT_TRUE(popup->setItem(icon->getBindPet()->petAttribute, icon->getBindPet(), icon, funcs));
        const CCSize size = popup->getContentSize();
        const float x = c.right ? c.iconX + 80 + 10 : c.iconX - 10 - size.width;
        const float y = c.clamped ? 720 - size.height - 10 : c.iconY;
        EXPECT_TRUE(at(popup->getPosition(), x, y)) << c.iconX << "," << c.iconY;
        // The popup is shared by the icons of all rows, so its anchor has to move to the icon it
        // was last opened for.
        EXPECT_EQ(icon, popup->getAnchorNode());
    }
}

TEST_F(PetDescCtlTest, TouchesOutsideAndTheBackKeyClose) {
    makeLeadHero();
    PetIconCtl* icon = iconAt(600, 300, 2);
    PetDescCtl* popup = PetIconCtl::getDescLayer(icon);
    struct Case {
        unsigned event;
        CCPoint point;
        bool closes;
    };
    // Points are in the popup's own coordinates, so x = -5 lies just left of it. A press outside
    // closes it and one inside does not. The back key closes it even with a point inside, and a
    // click outside leaves it open.
    const Case cases[] = {
        {kPress, CCPoint(10, 10), false}, {kPress | 0x80000000u, CCPoint(-5, 10), true},
        {kBack, CCPoint(10, 10), true},   {kClick, CCPoint(-5, 10), false},
    };
    for (const Case& c : cases) {
        std::vector<PetDescFuncClassify> funcs;
        // Opens the popup afresh for each row, because the row before may have closed it, and
        // opening is also what hooks the events.
        ASSERT_TRUE(popup->setItem(icon->getBindPet()->petAttribute, icon->getBindPet(), icon, funcs));
        ASSERT_FALSE(dispatcher->hooks.empty());
        EXPECT_EQ(0x100200u, dispatcher->hooks.back().second);
        // Cleared after setItem, so the count below covers the touch alone.
        dispatcher->unhooks.clear();
        const unsigned result = popup->rnOnNativeTouchEvent(c.point, c.event, nullptr);
        EXPECT_EQ(!c.closes, popup->isVisible()) << c.event;
        EXPECT_EQ(c.closes ? 1u : 0u, dispatcher->unhooks.size()) << c.event;
        // A press or the back key that closes the popup goes no further.
        if (c.closes) EXPECT_EQ(static_cast<unsigned int>(cocos2d::kCCTouchEventSwallowed), result) << c.event;
    }
}

TEST_F(PetDescCtlTest, IconClassDecidesThePopupAndItsButtonsCallTheAncestor) {
    makeLeadHero();
    struct Case {
        Tessarine::PetIconClassify classify;
        bool opens;
        const char* call;  // what the first button calls; null: no button
    };
    // Class 0 opens no popup. Classes 1 and 2 open one whose first button calls the ancestor, and
    // class 7 opens one without any function, so its first button has nothing to call.
    const Case cases[] = {
        {0, false, nullptr}, {1, true, "gobble"}, {2, true, "cancel"}, {7, true, nullptr},
    };
    for (const Case& c : cases) {
        PetIconCtl* icon = iconAt(600, 300, c.classify);
        std::vector<int> clicks;
        // The lambda refers to a vector that ends with this turn, while the icon lives on under
        // the holder. The icon must not be clicked in a later turn.
        icon->clickEvent += [&clicks](int, unsigned action) { clicks.push_back(static_cast<int>(action)); };
        EXPECT_EQ(kClick, icon->rnOnNativeTouchEvent(CCPoint(1, 1), kClick, nullptr));
        // The click event is raised for every class, even class 0, so opening the popup does not
        // replace the notice to listeners.
        EXPECT_EQ(std::vector<int>{1}, clicks) << c.classify;
        PetDescCtl* popup = PetIconCtl::getDescLayer(icon);
        EXPECT_EQ(c.opens, popup->isVisible()) << c.classify;
        if (!c.opens) continue;
        holder->calls.clear();
        // A button at or beyond the number of functions does nothing.
        popup->btnCallback(popup->getButton(1));
        EXPECT_TRUE(holder->calls.empty());
        EXPECT_TRUE(popup->isVisible());
        popup->btnCallback(popup->getButton(0));
        if (c.call) {
            ASSERT_EQ(1u, holder->calls.size()) << c.classify;
            EXPECT_EQ(c.call, holder->calls[0].first);
            EXPECT_EQ(icon, holder->calls[0].second);
            EXPECT_FALSE(popup->isVisible());
        } else {
            EXPECT_TRUE(holder->calls.empty());
        }
        // The popup is shared by all rows, so it is closed here whatever the row left behind; the
        // next row must not inherit an open one.
        popup->close();
    }
}

TEST_F(PetDescCtlTest, ButtonsDoNothingWithoutALeadHero) {
    // makeLeadHero is deliberately not called. The popup still opens, but its button neither calls
    // the ancestor nor closes the popup, unlike the same press with a hero present.
    PetIconCtl* icon = iconAt(600, 300, 1);
    icon->showPetDesc();
    PetDescCtl* popup = PetIconCtl::getDescLayer(icon);
    ASSERT_TRUE(popup->isVisible());
    popup->btnCallback(popup->getButton(0));
    EXPECT_TRUE(holder->calls.empty());
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(PetDescCtlTest, SetItemRefusesWithoutRecordAnchorOrParent) {
    PetIconCtl* icon = iconAt(600, 300, 1);
    PetDescCtl* popup = PetIconCtl::getDescLayer(icon);
    std::vector<PetDescFuncClassify> funcs(1, Tessarine::PetDescFunc_GobbleUp);
    EXPECT_FALSE(popup->setItem(nullptr, icon->getBindPet(), icon, funcs));
    EXPECT_FALSE(popup->setItem(icon->getBindPet()->petAttribute, icon->getBindPet(), nullptr, funcs));
    // Removing the popup gives up its parent's hold on it. The extra retain keeps the object alive
    // for the third refusal, and the release below balances it, so the pointer must not be used
    // after that.
    popup->retain();
    popup->removeFromParentAndCleanup(false);
    EXPECT_FALSE(popup->setItem(icon->getBindPet()->petAttribute, icon->getBindPet(), icon, funcs));
    popup->release();
    EXPECT_EQ(Tessarine::PetDescFunc_GobbleUp, funcs[0]) << "a refused list is not taken";
    EXPECT_TRUE(dispatcher->hooks.empty());
}

TEST_F(PetDescCtlTest, AnIconGoneLeavesThePopupClosedAndWithoutItsAnchor) {
    makeLeadHero();
    PetIconCtl* icon = iconAt(600, 300, 1);
    icon->showPetDesc();
    PetDescCtl* popup = PetIconCtl::getDescLayer(icon);
    ASSERT_EQ(icon, popup->getAnchorNode());
    // Pictures on their way hold the icon until they arrive.
    ASSERT_TRUE(deliverPictures());
    icon->removeFromParentAndCleanup(true);
    frame(0.0f);
    EXPECT_EQ(nullptr, popup->getAnchorNode());
    EXPECT_FALSE(popup->isVisible());
    // The anchor is both the start of the search for the callback and the sender passed to it.
    // With the anchor gone, a press must end quietly even though a lead hero exists.
    popup->btnCallback(popup->getButton(0));
    EXPECT_TRUE(holder->calls.empty());
}

// ---- the star-up pet slot and the dan slot ----

class PetSlotTest : public PetIconCtlTest {};

// The listener's owner: a CCObject whose handler records into the test.
class ListenerObject : public cocos2d::CCObject {
public:
    // Tests expect the widget itself as the sender, so one listener can tell several slots apart.
    void handle(cocos2d::CCObject* sender) { senders.push_back(sender); }
    std::vector<cocos2d::CCObject*> senders;
};

TEST_F(PetSlotTest, ChooseCellShowsAPetOrNothing) {
    PetChooseCtl* cell = mgr()->createNodeFromCommonCtlName<PetChooseCtl>("pw_pet_choose", scene);
    ASSERT_NE(nullptr, cell);
    stl::shared_ptr<QMPetUnit> pet = makePet(3, 3);
    // The same pet is refused now and accepted once the hero exists, so the refusal comes from the
    // missing hero and not from the pet.
    EXPECT_FALSE(cell->setBindUnit(pet)) << "without a lead hero";
    EXPECT_FALSE(shown(cell, 1) || shown(cell, 2) || shown(cell, 11));
    makeLeadHero();
    EXPECT_TRUE(cell->setBindUnit(pet));
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(22, pictureSize(partOf(cell, 1)));
    EXPECT_EQ(33, pictureSize(partOf(cell, 2)));
    EXPECT_EQ(42, pictureSize(partOf(cell, 11)));
    EXPECT_TRUE(shown(cell, 1) && shown(cell, 2) && shown(cell, 11));
    // An empty pointer also returns false, but it clears the cell: the three parts are hidden and
    // the bound pet is dropped.
    EXPECT_FALSE(cell->setBindUnit(stl::shared_ptr<QMPetUnit>()));
    EXPECT_FALSE(shown(cell, 1) || shown(cell, 2) || shown(cell, 11));
    EXPECT_EQ(nullptr, cell->getBindPet().get());
}

TEST_F(PetSlotTest, ClicksReachTheListenerOnlyWhileEnabled) {
    PetChooseCtl* cell = mgr()->createNodeFromCommonCtlName<PetChooseCtl>("pw_pet_choose", scene);
    PetInternalDanUnitCtl* dan = mgr()->createNodeFromCommonCtlName<PetInternalDanUnitCtl>("pw_dan_slot", scene);
    ListenerObject listener;
    struct Case {
        CCNode* widget;
        bool setListener, enabled;
        unsigned event;
        bool called;
    };
    // Every row sets both the listener and the enabled state, so these rows do not depend on their
    // order.
    const Case cases[] = {
        {cell, false, true, kClick, false}, {cell, true, true, kClick, true},  {cell, true, false, kClick, false},
        {cell, true, true, kPress, false},  {dan, true, true, kClick, true},   {dan, true, false, kClick, false},
    };
    for (const Case& c : cases) {
        listener.senders.clear();
        // The table stores plain nodes, and the setters are called through each slot's own class,
        // so the row's widget is cast back first.
        if (PetChooseCtl* choose = dynamic_cast<PetChooseCtl*>(c.widget)) {
            choose->setListener(c.setListener ? &listener : nullptr,
                                c.setListener ? menu_selector(ListenerObject::handle) : nullptr);
            choose->setEnable(c.enabled);
        } else {
            PetInternalDanUnitCtl* slot = static_cast<PetInternalDanUnitCtl*>(c.widget);
            slot->setListener(&listener, menu_selector(ListenerObject::handle));
            slot->setEnable(c.enabled);
        }
        // These two slots return the masked event even while disabled; only the call to the
        // listener is held back. The devour cell differs and returns 0 when disabled.
        EXPECT_EQ(c.event & 0x20000E01u, c.widget->rnOnNativeTouchEvent(CCPoint(1, 1), c.event, nullptr));
        EXPECT_EQ(c.called ? 1u : 0u, listener.senders.size());
        if (c.called) {
            EXPECT_EQ(c.widget, listener.senders[0]);
        }
    }
}

TEST_F(PetSlotTest, DanSlotStatesByItemId) {
    addItem(990301, "pw/dan_icon.png", 3);
    PetInternalDanUnitCtl* dan = mgr()->createNodeFromCommonCtlName<PetInternalDanUnitCtl>("pw_dan_slot", scene);
    ASSERT_NE(nullptr, dan);
    struct Case {
        int itemId;
        bool locked, icon, quality, filled;
        int iconPicture, qualityPicture;
    };
    // In order: pictures stay from the row before where a row does not set them.
    const Case cases[] = {
        {990301, false, true, true, true, 60, 53},
        {-1, true, false, false, false, 60, 53},
        {0, false, false, false, false, 60, 53},
        {990301, false, true, true, true, 60, 53},
    };
    for (const Case& c : cases) {
        dan->SetUnit(c.itemId);
        ASSERT_TRUE(deliverPictures());
        EXPECT_EQ(c.itemId, dan->getItemId());
        EXPECT_EQ(c.locked, shown(dan, 2)) << c.itemId;
        EXPECT_EQ(c.icon, shown(dan, 1)) << c.itemId;
        EXPECT_EQ(c.quality, shown(dan, 4)) << c.itemId;
        EXPECT_EQ(c.filled, shown(dan, 5)) << c.itemId;
        EXPECT_EQ(c.iconPicture, pictureSize(partOf(dan, 1))) << c.itemId;
        EXPECT_EQ(c.qualityPicture, pictureSize(partOf(dan, 4))) << c.itemId;
        dan->setChoose(true);
        // The choose frame appears only on a slot that holds an item. Asking for it on a locked or
        // empty slot has no visible effect.
        EXPECT_EQ(c.itemId > 0, shown(dan, 10)) << c.itemId;
    }
    dan->setOpenState(true);
    EXPECT_TRUE(shown(dan, 6));
    dan->setOpenState(false);
    EXPECT_FALSE(shown(dan, 6));
}

TEST_F(PetSlotTest, LockedSlotShakesOnTheClockUntilUnlocked) {
    PetInternalDanUnitCtl* dan = mgr()->createNodeFromCommonCtlName<PetInternalDanUnitCtl>("pw_dan_slot", scene);
    CCNode* lock = partOf(dan, 2);
    ASSERT_NE(nullptr, lock);
    dan->SetUnit(-1);
    frame(0.0f);  // the action's first tick
    struct Step {
        float seconds;
        float rotation;
    };
    // Wait 1.5 s, then +20, -40, +20 degrees in 0.1 s each, again and again.
    const Step steps[] = {{1.4f, 0}, {0.2f, 20}, {0.1f, -20}, {0.1f, 0}, {1.5f, 0}, {0.1f, 20}};
    for (const Step& s : steps) {
        frame(s.seconds);
        EXPECT_NEAR(s.rotation, lock->getRotation(), 0.5f);
    }
    // Unlocking has to stop the action as well as hide the mark; otherwise the hidden lock would
    // go on shaking.
    dan->SetUnit(0);
    EXPECT_EQ(0u, lock->numberOfRunningActions());
    EXPECT_FALSE(lock->isVisible());
}

TEST_F(PetSlotTest, DanOfAListWithItsCount) {
    Tessarine::ItemAttribute* record = addItem(990302, "pw/dan_icon.png", 1);
    PetInternalDanUnitCtl* dan = mgr()->createNodeFromCommonCtlName<PetInternalDanUnitCtl>("pw_dan_slot", scene);
    // A null record gives id -1 whatever the count says, the same id that stands for a locked slot
    // in the look-up by number.
    dan->SetUnit(nullptr, 5);
    EXPECT_EQ(-1, dan->getItemId());
    struct Case {
        unsigned count;
        bool countShown;
        const char* text;
    };
    // The count is written from 2 upwards. The row with 0 follows one that showed "2", so it
    // proves that the label is hidden again and not merely never shown.
    const Case cases[] = {{1, false, nullptr}, {2, true, "2"}, {0, false, nullptr}, {12, true, "12"}};
    for (const Case& c : cases) {
        dan->SetUnit(record, c.count);
        ASSERT_TRUE(deliverPictures());
        EXPECT_EQ(record, dan->getItem());
        EXPECT_EQ(60, pictureSize(partOf(dan, 1)));
        EXPECT_EQ(51, pictureSize(partOf(dan, 4)));
        EXPECT_TRUE(shown(dan, 5));
        EXPECT_EQ(c.countShown, shown(dan, 3)) << c.count;
        if (c.text) {
            EXPECT_EQ(c.text, text(dan, 3));
        }
    }
}

}  // namespace petwidgets_test

namespace petwidgets_test {

// The sample bundle's templates of the choose frames and the lock mark build
// as the icons use them.
TEST_F(PetIconCtlTest, SampleBundleTemplatesBuild) {
    // Overwrites the small test layout that the fixture copied, so the real templates are looked
    // up under the same names.
    copyFixture("../../assets/ui/config/ui_config_common.xml", "ui/config/ui_config_common.xml");
    bundle.link("ui/image", std::string(TEST_FIXTURES_DIR) + "/../../assets/ui/image");
    Tessarine::BuddyIconCtl* buddy = Tessarine::BuddyIconCtl::create();
    PetIconCtl* pet = PetIconCtl::create();
    // Widgets made with create() have no template to give them a size, and the mark and the frame
    // are fitted to the cell, so the size is set by hand first.
    buddy->setContentSize(CCSize(80, 80));
    pet->setContentSize(CCSize(80, 80));
    scene->addChild(buddy);
    scene->addChild(pet);
    cellsLog().clear();
    buddy->setChoose(true);
    pet->setChoose(true);
    pet->setLocked(true);
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CommonSprite9*>(partOf(buddy, 5)));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CommonSprite9*>(partOf(pet, 5)));
    Tessarine::CommonSprite* lock = dynamic_cast<Tessarine::CommonSprite*>(partOf(pet, 4));
    ASSERT_NE(nullptr, lock);
    // The sample bundle's lock picture is 32 wide and the fixture's own is 12, so this also shows
    // which of the two was loaded.
    EXPECT_EQ(32, textureSize(lock));
    EXPECT_TRUE(cellsLog().empty()) << cellsLog().front();
}

}  // namespace petwidgets_test

namespace petwidgets_test {

// ---- the devour candidate cell ----

class PetGobbleUpCellTest : public PetDescCtlTest {
protected:
    // Made under the holder, inside the layer that receives the popup, so that showPetDesc can be
    // tested on it.
    PetGobbleUpCtl* makeCell() {
        PetGobbleUpCtl* cell = mgr()->createNodeFromCommonCtlName<PetGobbleUpCtl>("pw_gobble_up", holder);
        EXPECT_NE(nullptr, cell);
        return cell;
    }
    // The lead hero with pets (quality 2 and 3 stars, quality 0, quality and
    // stars past the pictures) in slots 1-3 and a dan in backpack slot 1.
    void heroWithGoods() {
        // The hero comes first because the pets and the wallet hang on it. Slots count from 1, so
        // the first pet pushed is slot 1.
        makeLeadHero();
        hero->pets.push_back(makePet(2, 3));
        hero->pets.push_back(makePet(0, 0));
        hero->pets.push_back(makePet(9, 9));
        addItem(990401, "pw/dan_icon.png", 3);
        // The backpack needs its slots before a good can be put into slot 1. Nothing is put into
        // slot 3, which the table below uses as an empty one.
        hero->wallets[Tessarine::Wallet_1]->ResizeSlot(4, Tessarine::WalletSynch_Silent);
        hero->wallets[Tessarine::Wallet_1]->SwapItem(1, Tessarine::QMGoods::make(990401),
                                                     Tessarine::WalletSynch_Silent);
    }
    void TearDown() override {
        // The hero is null in tests that never made one. The pets are dropped here, while the hero
        // and the application object still exist; the base TearDown resets both.
        if (hero) hero->pets.clear();
        PetDescCtlTest::TearDown();
    }
};

TEST_F(PetGobbleUpCellTest, BuildsFromItsTemplateReadyForClicks) {
    PetGobbleUpCtl* cell = makeCell();
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(0x20000E01u, cell->getTouchFlags());
    EXPECT_TRUE(cell->getEnable());
    EXPECT_FALSE(cell->getLocked());
    EXPECT_EQ(nullptr, cell->getBindUnit());
}

TEST_F(PetGobbleUpCellTest, DrawsPetsAndItemsWithPicturesOnlyInRange) {
    heroWithGoods();
    struct Case {
        const char* name;
        uint32_t kind, slot, quality;
        int icon, frame, star;  // picture sizes, 0: not shown
    };
    // The frame follows the unit's own quality, not the pet's, so a missing pet of quality 1 still
    // gets frame 31. Quality 0 and 9 have no picture and hide the frame. A dan uses the pets'
    // frame 33 here, not the 53 of the dan slot.
    const Case cases[] = {
        {"pet with stars", 0, 1, 2, 22, 32, 42},
        {"quality 0, no stars", 0, 2, 0, 22, 0, 0},
        {"quality and stars past the pictures", 0, 3, 9, 22, 0, 0},
        {"dan", 2, 1, 3, 60, 33, 0},
        {"missing pet", 0, 7, 1, 0, 31, 0},
        {"empty backpack slot", 1, 3, 1, 0, 31, 0},
    };
    for (const Case& c : cases) {
        PetGobbleUpCtl* cell = makeCell();
        ASSERT_NE(nullptr, cell);
        Tessarine::PetGobbleUpUnit unit;
        unit.kind = c.kind;
        unit.slot = c.slot;
        unit.quality = c.quality;
        // Both states are set to the opposite of what binding should leave, so the checks below
        // prove that setBindUnit enables and unlocks the cell.
        cell->setEnable(false);
        cell->setLocked(true);
        cell->setBindUnit(&unit);
        ASSERT_TRUE(deliverPictures());
        // The cell keeps the caller's pointer and no copy, so the unit has to live as long as it
        // is bound. It is unbound below, before the variable goes out of scope.
        EXPECT_EQ(&unit, cell->getBindUnit()) << c.name;
        EXPECT_EQ(c.icon != 0, shown(cell, 1)) << c.name;
        EXPECT_EQ(c.frame != 0, shown(cell, 2)) << c.name;
        EXPECT_EQ(c.star != 0, shown(cell, 11)) << c.name;
        if (c.icon) EXPECT_EQ(c.icon, pictureSize(partOf(cell, 1))) << c.name;
        if (c.frame) EXPECT_EQ(c.frame, pictureSize(partOf(cell, 2))) << c.name;
        if (c.star) EXPECT_EQ(c.star, pictureSize(partOf(cell, 11))) << c.name;
        EXPECT_TRUE(cell->getEnable()) << c.name;
        EXPECT_FALSE(cell->getLocked()) << c.name;
        EXPECT_FALSE(shown(cell, 4)) << c.name;
        cell->setBindUnit(nullptr);
        EXPECT_FALSE(shown(cell, 1) || shown(cell, 2) || shown(cell, 11)) << c.name;
        cell->removeFromParentAndCleanup(true);
    }
}

TEST_F(PetGobbleUpCellTest, NothingIsDrawnWithoutALeadHero) {
    PetGobbleUpCtl* cell = makeCell();
    Tessarine::PetGobbleUpUnit unit;
    // With a hero, this quality would draw a frame even for a missing pet. Here nothing appears,
    // yet the unit still counts as bound.
    unit.quality = 2;
    unit.slot = 1;
    cell->setBindUnit(&unit);
    EXPECT_EQ(&unit, cell->getBindUnit());
    EXPECT_FALSE(shown(cell, 1) || shown(cell, 2) || shown(cell, 11));
}

TEST_F(PetGobbleUpCellTest, ChosenMarkIsFittedOverTheCell) {
    PetGobbleUpCtl* cell = makeCell();
    cell->setLocked(true);
    CCNode* mark = partOf(cell, 4);
    ASSERT_NE(nullptr, dynamic_cast<Tessarine::CommonSprite*>(mark));
    EXPECT_EQ(cell, mark->getParent());
    EXPECT_EQ(10, mark->getZOrder());
    // (80 - 2 x 5) / 12 on each axis, in the middle.
    EXPECT_FLOAT_EQ(70.0f / 12.0f, mark->getScaleX());
    EXPECT_FLOAT_EQ(70.0f / 12.0f, mark->getScaleY());
    EXPECT_TRUE(at(mark->getPosition(), 40, 40));
    EXPECT_TRUE(mark->isVisible());
    EXPECT_TRUE(cell->getLocked());
    cell->setLocked(false);
    EXPECT_FALSE(mark->isVisible());
    cell->setLocked(true);
    EXPECT_EQ(mark, partOf(cell, 4)) << "made once";
    EXPECT_TRUE(mark->isVisible());
}

TEST_F(PetGobbleUpCellTest, MissingMarkTemplateIsLogged) {
    writeText("ui/config/ui_config_common.xml",
              "<common><child name=\"pw_gobble_plain\" ctype=\"pet_gobble_up_ctl\" csize=\"80,80,0,0\"/></common>");
    PetGobbleUpCtl* plain = mgr()->createNodeFromCommonCtlName<PetGobbleUpCtl>("pw_gobble_plain", holder);
    ASSERT_NE(nullptr, plain);
    cellsLog().clear();
    plain->setLocked(true);
    EXPECT_EQ(nullptr, partOf(plain, 4));
    // The locked state is kept although no mark could be made, so the logic that reads it does not
    // depend on the picture.
    EXPECT_TRUE(plain->getLocked());
    EXPECT_EQ(1u, cellsLogCount("PetGobbleUpCtl::setLocked : cannot create pLockedImg"));
}

TEST_F(PetGobbleUpCellTest, ClicksReachTheListenerOnlyWhileEnabled) {
    PetGobbleUpCtl* cell = makeCell();
    ListenerObject listener;
    cell->setListener(&listener, menu_selector(ListenerObject::handle));
    struct Case {
        bool enabled;
        unsigned event, result;
        bool called;
    };
    // The result is the event cut down to the cell's touch flags, so 0x80000000 is dropped and the
    // hooked click returns plain kClick. A disabled cell returns 0 and takes no part in the touch.
    const Case cases[] = {
        {true, kClick, kClick, true},
        {true, kPress, kPress, false},
        {true, kClick | 0x80000000u, kClick, true},  // a hooked click
        {false, kClick, 0, false},
        {false, kPress, 0, false},
    };
    for (const Case& c : cases) {
        listener.senders.clear();
        cell->setEnable(c.enabled);
        EXPECT_EQ(c.result, cell->rnOnNativeTouchEvent(CCPoint(1, 1), c.event, nullptr)) << c.event;
        ASSERT_EQ(c.called ? 1u : 0u, listener.senders.size()) << c.event;
        if (c.called) EXPECT_EQ(cell, listener.senders[0]);
    }
    cell->setListener(nullptr, nullptr);
    cell->setEnable(true);
    EXPECT_EQ(kClick, cell->rnOnNativeTouchEvent(CCPoint(1, 1), kClick, nullptr)) << "no listener";
}

TEST_F(PetGobbleUpCellTest, PopupIsMadeOnceWhileAUnitIsBound) {
    PetGobbleUpCtl* cell = makeCell();
    cell->showPetDesc();
    EXPECT_TRUE(popupTagged().empty()) << "nothing bound";
    Tessarine::PetGobbleUpUnit unit;
    cell->setBindUnit(&unit);
    cell->showPetDesc();
    cell->showPetDesc();
    ASSERT_EQ(1u, popupTagged().size());
    PetDescCtl* popup = dynamic_cast<PetDescCtl*>(popupTagged()[0]);
    ASSERT_NE(nullptr, popup);
    // The cell creates the popup but does not fill or show it, unlike the pet icon, whose
    // showPetDesc opens it.
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup, PetIconCtl::getDescLayer(nullptr)) << "the icons' popup";

    // A parent of its own.
    Tessarine::CommonNode* own = Tessarine::CommonNode::create();
    funcLayer->addChild(own);
    cell->setDescParent(own);
    cell->showPetDesc();
    EXPECT_NE(nullptr, dynamic_cast<PetDescCtl*>(own->getChildByTag(PetIconCtl::kDescLayerTag)));
    // The search for an existing popup is made under the chosen parent, so a second popup appears
    // there while the layer keeps its single one.
    EXPECT_EQ(1u, popupTagged().size());
}

}  // namespace petwidgets_test
