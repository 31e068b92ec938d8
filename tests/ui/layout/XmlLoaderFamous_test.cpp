// The famous-person widget elements: each builds its class with the common
// attributes and background, and a card's buttons reach the card by name.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader_CustomController.h"

namespace xmlloader_famous_test {

using namespace Tessarine;

// Builds widgets from inline XML and checks them on a live scene. SetUp resets the engine and
// fills a temporary bundle, then puts an empty host node in a running scene; each test passes
// element text to build(), which parses it and has the layout manager create the children under
// that host. The tests then find the results by tag, so the t attribute in the XML and the tag in
// the lookup must agree. TearDown clears the same shared state again, because the director,
// manager and caches are process-wide and would leak from one test into the next.
class XmlLoaderFamous : public ::testing::Test {
protected:
    // The font, image and common config are in the bundle before the delegate, scene or any widget
    // exists, so they are already there when something first asks for them. The font cache is
    // dropped first, so a face cached by an earlier test cannot stand in for the linked one.
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        cocos2d::CCImage::purgeFontCached();
        bundle.link("font/default.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
        bundle.write("img/bg.png", image_test_support::solidPng(8, 8, 40, 40, 200));
        const std::string common = "<common/>";
        bundle.write("ui/config/ui_config_common.xml", image_test_support::Bytes(common.begin(), common.end()));
        UIXMLMgr::purgeData();
        app.reset(new AppDelegate());
        app->createAnchorNodes(cocos2d::CCPoint(0, 0), cocos2d::CCSize(1280, 720));
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        host = CommonNode::create();
        host->setContentSize(cocos2d::CCSize(600, 400));
        scene->addChild(host);
    }
    void TearDown() override {
        UIXMLMgr::purgeData();
        app.reset();
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
    }

    // Wraps the elements in a single root, since the manager is handed a whole document and
    // creates the root's children in host. Returns false without touching host when parsing fails.
    // Each call replaces doc, which frees the previous document.
    bool build(const std::string& children) {
        doc.reset(new kdx_singlebyte::XmlParse());
        const std::string text = "<root>" + children + "</root>";
        if (!doc->Parse(text.c_str(), static_cast<unsigned long>(text.size()))) return false;
        return UIXMLMgr::sharedUIXMLMgr()->createChildFromXml(host, doc.get());
    }

    // Declared first and therefore destroyed last, after the document and delegate.
    image_test_support::TempBundle bundle;
    std::unique_ptr<kdx_singlebyte::XmlParse> doc;
    std::unique_ptr<AppDelegate> app;
    // These raw pointers own nothing: the director holds the scene and the scene holds host, so
    // they are stale once TearDown has purged the engine.
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    CommonNode* host = nullptr;
};

TEST_F(XmlLoaderFamous, EachElementBuildsItsWidget) {
    ASSERT_TRUE(build("<child ctype='famous_item_icon_ctl' t='5' csize='200,250,0,0' bgImg='img/bg.png' bgsyn='1'/>"
                      "<child ctype='famous_formation_ctl' t='6' csize='120,120,0,0' zorder='2'/>"
                      "<child ctype='visit_famous_info_ctl' t='7' csize='300,100,0,0'/>"));
    FamousItemIconCtl* card = dynamic_cast<FamousItemIconCtl*>(host->getChildByTag(5));
    ASSERT_NE(nullptr, card);
    // The first number of csize is the width, so '200,250,0,0' gives 200.
    EXPECT_FLOAT_EQ(card->getContentSize().width, 200.0f);
    EXPECT_NE(nullptr, card->getChildByTag(-3)) << "the background of the widget loaders";
    FamousFormationIconCtl* slot = dynamic_cast<FamousFormationIconCtl*>(host->getChildByTag(6));
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(slot->getZOrder(), 2);
    EXPECT_NE(nullptr, dynamic_cast<VistFamousInfoCtl*>(host->getChildByTag(7)));
}

TEST_F(XmlLoaderFamous, CardButtonsReachTheCardByName) {
    ASSERT_TRUE(build("<child ctype='famous_item_icon_ctl' t='5' csize='200,250,0,0'>"
                      "<child ctype='menu' csize='100,40,0,0' touch='child'>"
                      "<child ctype='lbbtn' t='8' str='详情' fontSize='20' csize='100,34,0,0' callback='btnExchange'/>"
                      "</child></child>"));
    FamousItemIconCtl* card = dynamic_cast<FamousItemIconCtl*>(host->getChildByTag(5));
    ASSERT_NE(nullptr, card);
    // Set after loading and before the click, because the id reported by the event is expected to
    // be this value.
    card->eventId = 42;
    std::vector<std::pair<int, unsigned int>> events;
    // The lambda holds a reference to the local vector, so clicks have to happen while this test
    // body is running.
    card->clickEvent += KDX::Delegate<void(int, unsigned int)>(
        [&events](int id, unsigned int kind) { events.push_back(std::make_pair(id, kind)); });
    CMenuTTFLabel* button = nullptr;
    cocos2d::CCArray* menus = card->getChildren();
    // The menu element carries no t attribute and cannot be fetched by tag, so each direct child
    // of the card is searched for a button tagged 8. The null check covers a card with no child
    // array, and the loop stops at the first match.
    for (unsigned int i = 0; menus && i < menus->count() && !button; ++i)
        if (cocos2d::CCNode* menu = dynamic_cast<cocos2d::CCNode*>(menus->objectAtIndex(i)))
            button = dynamic_cast<CMenuTTFLabel*>(menu->getChildByTag(8));
    ASSERT_NE(nullptr, button);
    button->activate();
    // Comparing the whole list also catches a missing or doubled event: one activation must give
    // exactly one pair, 42 from eventId and 2 for the btnExchange callback.
    EXPECT_EQ(events, (std::vector<std::pair<int, unsigned int>>{{42, 2}}));
}

}  // namespace xmlloader_famous_test
