// The loaders of the game's widget elements: grid and tab bar with their cell
// sizes and references, the paged scroll with its grid pages, dots and
// arrows, tabs, check boxes and radio buttons with their handlers, the value
// icon, the list cells and the red dot, and CTypeXmlLoader<T>; built through
// the layout manager's registry as layouts are. Last, one layout with every
// element of the entry screens.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LayoutCoreTestSupport.h"
#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/CRadioBtn.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NotifyRedPoint.h"
#include "ui/controls/RoleCreationUnitCtl.h"
#include "ui/controls/ServerListUnitCtl.h"
#include "ui/controls/UIProtocols.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"
#include "ui/layout/XmlLoader_CustomController.h"

namespace xmlloader_customcontroller_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using layoutcore_test_support::LogCapture;
using namespace Tessarine;
namespace ext = cocos2d::extension;
namespace traits = Tessarine::xmlloader_customcontroller_traits;

// An absolute path on the machine that runs the tests; SetUp() links it into the bundle as
// font/default.ttf, so the fixture depends on this font being installed.
const char* const kCustomCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// logCount() compares whole lines, so this text has to equal the logged line to the character.
const char* const kCustomWrongType = "read xml failed: cannot trans to requaired type";
// A printf format: the test fills in the tag of the bar first and then looks for the finished
// line.
const char* const kCustomTabBarText =
    "CTabControlBtnXmlLoader::onAfterChildPrepared failed: CTabControlButton(tag=[%d]) need buttons as "
    "children";

// SetUp() writes these as the common layout, and tests pull them in with common_type. The scroll
// template asks for 4 x 3 grids measured against anchor 3, the tab template already carries tab
// 41, and the grid template is 200 x 80 with cells of half its width and a quarter of its height,
// which gives 100 x 20.
const char* const kCustomTemplates =
    "<common>"
    "<child name='ps_grid_tpl' ctype='page_scroll' csize='300,200,0,0' grid='1' g_col_count='4' "
    "g_row_count='3'"
    " g_unit_size_ref_node='-3'/>"
    "<child name='tab_tpl' ctype='tabbtn' col_count='3' unit_size='50,30'>"
    "<child ctype='tabbtn_unit' t='41'/>"
    "</child>"
    "<child name='grid_rel_tpl' ctype='grid' csize='200,80,0,0' unit_size='0,0,0.5,0.25'/>"
    "</common>";

// Both pictures are written to the bundle by SetUp(), so the listed paths lead to real files.
const char* const kCustomUiData = "<ui_data><IconPath>img/value_0.png, img/value_1.png</IconPath></ui_data>";

// A parent that knows the handlers "onTab" and "onCheck" and notes who called.
class CustomHost : public CommonNode, public CallbackNodeProtocol {
public:
    // An unknown name gives a null selector. Tests use the name "nobody" for this case, where an
    // element names a handler that its parent does not have.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override {
        const std::string handler = name;
        if (handler == "onTab" || handler == "onCheck") return menu_selector(CustomHost::onClick);
        return nullptr;
    }
    void onClick(cocos2d::CCObject* sender) { senders.push_back(sender); }
    // Plain pointers that are not retained. They serve for counting calls and comparing identity
    // while the sending node is still alive.
    std::vector<cocos2d::CCObject*> senders;
};

// Widgets for CTypeXmlLoader<T>: one with both hooks of its own, one with none.
class HookedWidget : public CommonNode {
public:
    bool init() {
        // The call is counted before the result is returned, so an init() that is told to fail
        // still leaves its trace.
        ++initCalls;
        return initResult;
    }
    bool onAfterChildPrepared() {
        ++afterCalls;
        return afterResult;
    }
    // The loader creates the widget itself, so a test has no object to prepare before init() runs.
    // The two results are therefore static, and a test that changes them has to put them back, as
    // they outlive it.
    static bool initResult;
    static bool afterResult;
    // The counters belong to the object, unlike the results above, so they tell how often the
    // loader called the hooks of this one widget.
    int initCalls = 0;
    int afterCalls = 0;
};
bool HookedWidget::initResult = true;
bool HookedWidget::afterResult = true;

// It shares the base class with HookedWidget and differs only in declaring no hooks, which makes
// the two a fair pair for the trait checks below.
class PlainWidget : public CommonNode {};

// The traits have to tell a hook declared by the widget itself from one it merely inherits. If
// they mixed the two up, CTypeXmlLoader would pick the wrong branch for a widget without hooks.
static_assert(traits::HasOwnInit<HookedWidget>::value, "own init() is called");
static_assert(!traits::HasOwnInit<PlainWidget>::value, "the engine's init() is not the widget's");
static_assert(!traits::HasOwnInit<ServerListUnitCtl>::value, "the server row has no init of its own");
static_assert(traits::HasAfterChildHook<HookedWidget>::value, "own after-children hook");
static_assert(traits::HasAfterChildHook<IconValueCtl>::value, "the value icon's hook");
static_assert(!traits::HasAfterChildHook<ServerListUnitCtl>::value, "the server row has none");

// Its address fits the function pointers in the test tables. A class derived from T passes as
// well, which is why the grid rows use a lambda that also rules out CTabControlButton.
template <class T>
bool customIs(CCNode* node) {
    return dynamic_cast<T*>(node) != nullptr;
}

// The first node below `node` (depth first) with that layout tag.
CCNode* findCustomByLayoutTag(CCNode* node, int tag) {
    // A null node and a node that has no child array both end the search. The start node itself is
    // not compared, only what lies below it.
    if (!node || !node->getChildren()) return nullptr;
    for (unsigned int i = 0; i < node->getChildrenCount(); ++i) {
        CCNode* child = static_cast<CCNode*>(node->getChildren()->objectAtIndex(i));
        // The layout tag is read through UITagProtocol, not through getTag(). A child without that
        // protocol cannot match, but the nodes below it are still searched.
        UITagProtocol* tagged = dynamic_cast<UITagProtocol*>(child);
        if (tagged && tagged->getUITag() == tag) return child;
        if (CCNode* found = findCustomByLayoutTag(child, tag)) return found;
    }
    return nullptr;
}

// Only direct children are counted. That is what the tests need: arrows are siblings of the
// scroll, and a background would be a direct child of its widget.
size_t countSprites(CCNode* node) {
    size_t count = 0;
    if (!node || !node->getChildren()) return 0;
    for (unsigned int i = 0; i < node->getChildrenCount(); ++i) {
        CCNode* child = static_cast<CCNode*>(node->getChildren()->objectAtIndex(i));
        if (dynamic_cast<cocos2d::CCSprite*>(child)) ++count;
    }
    return count;
}

// The small tolerance absorbs float rounding of relative sizes. For example, 300 * 0.3333333 is
// slightly below 100 and still has to count as 100.
bool sameSize(const CCSize& a, const CCSize& b) {
    return std::abs(a.width - b.width) < 0.01f && std::abs(a.height - b.height) < 0.01f;
}

// Used in failure messages, so that a mismatch shows the size that was measured.
std::string sizeText(const CCSize& size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// A running scene on the stepped clock with a 600 x 400 host in it; the
// layout manager reads its templates and path lists from a temporary bundle;
// the ten anchors cover 1280 x 720 (anchors 1..9 are 1152 x 720).
class CustomBase : public ::testing::Test {
protected:
    void SetUp() override {
        // Engine singletons outlive a test, so the old state is dropped before this one sets up
        // its clock, fonts and scene.
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        cocos2d::CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCustomCjkFont);
        bundle.write("img/bg.png", image_test_support::solidPng(8, 8, 40, 40, 200));
        bundle.write("img/dot_on.png", image_test_support::solidPng(6, 6, 255, 255, 255));
        bundle.write("img/dot_off.png", image_test_support::solidPng(6, 6, 90, 90, 90));
        bundle.write("img/arrow_l.png", image_test_support::solidPng(20, 10, 250, 200, 0));
        bundle.write("img/arrow_r.png", image_test_support::solidPng(20, 10, 250, 200, 0));
        bundle.write("img/panel.png", image_test_support::solidPng(8, 8, 60, 60, 60));
        bundle.write("img/value_0.png", image_test_support::solidPng(5, 5, 200, 200, 0));
        bundle.write("img/value_1.png", image_test_support::solidPng(6, 6, 200, 200, 0));
        // The templates and path lists are in the bundle before the old manager data is purged and
        // the manager is fetched, so what it reads belongs to this test.
        writeText("ui/config/ui_config_common.xml", kCustomTemplates);
        writeText("ui/config/ui_data.xml", kCustomUiData);
        UIXMLMgr::purgeData();
        app.reset(new AppDelegate());
        // The anchors have to exist before a layout is built: references such as -1, -3 and 0 take
        // their sizes from them.
        app->createAnchorNodes(CCPoint(0, 0), CCSize(1280, 720));
        mgr = UIXMLMgr::sharedUIXMLMgr();
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        // The scene only becomes the running one in the next main loop, which is why a frame
        // follows at the end of the set-up.
        director->runWithScene(scene);
        // The object starts with one reference, which autorelease() gives to the pool. Adding the
        // host to the scene retains it, and this has to happen before the frame below lets the
        // pool go.
        host = new CustomHost();
        host->autorelease();
        host->setContentSize(CCSize(600, 400));
        scene->addChild(host);
        // A step of zero seconds runs the main loop once without moving the clock, so timed
        // behaviour still starts from zero in the test.
        frame(0);
        // Capturing starts last, so messages from the set-up cannot spoil tests that expect an
        // empty log.
        log.reset(new LogCapture());
    }
    void TearDown() override {
        // Backgrounds still loading would arrive after the scene is gone.
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        // The wait is limited to 5000 turns of at least a millisecond each. A load that never
        // finishes thus delays the test by some seconds but does not hang the run.
        for (int i = 0; i < 5000 && cache->getAsyncPendingCount() > 0; ++i) {
            frame(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Taken down roughly in the reverse order of the set-up: log, manager data and application
        // go before the engine, then its caches. The clock is restored last, because the frames
        // above still step it.
        log.reset();
        UIXMLMgr::purgeData();
        app.reset();
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
    }

    // The bundle stores bytes, so the characters are copied over without a terminating zero.
    void writeText(const std::string& path, const std::string& text) {
        bundle.write(path, image_test_support::Bytes(text.begin(), text.end()));
    }

    void frame(float seconds) {
        // Time moves before the loop runs, so this very frame already sees the elapsed seconds.
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }

    // The parser object is itself the root element: for "<c t='1'/>" the returned node answers for
    // t directly. It is owned by docs and stays valid until the fixture is destroyed, so tests may
    // keep the pointer.
    XmlNode* xml(const std::string& text) {
        docs.emplace_back(new XmlParse());
        // A parse error is reported together with the text, but the call still returns a node, so
        // the test goes on to its own checks.
        EXPECT_NE(docs.back()->Parse(text.c_str(), static_cast<unsigned long>(-1)), nullptr) << text;
        return docs.back().get();
    }

    // Builds the child elements of <root>...</root> below the host.
    bool build(const std::string& children) {
        // The wrapper is needed because the parsed document stands for its root element and only
        // the children of that element are built. Several siblings can thus be passed in one
        // string.
        return mgr->createChildFromXml(host, xml("<root>" + children + "</root>"));
    }

    // One element through its loader, as the build makes it, with its children.
    CCNode* make(const std::string& type, const std::string& element, CCNode* parent) {
        // This follows the steps of a layout build for a single element and gives the test the
        // node itself, also when the node is attached nowhere.
        CXmlLoader* loader = mgr->getXmlLoader(type.c_str());
        EXPECT_NE(loader, nullptr) << type;
        if (!loader) return nullptr;
        XmlNode* el = xml(element);
        // With a parent the loader may attach the node to it and resolve references among its
        // children. With null the node is just created, which is how a reference without a parent
        // is tested.
        CCNode* node =
            parent ? loader->loadNodeFromXml(parent, el, nullptr) : loader->createNodeFromXml(el, nullptr);
        if (!node) return nullptr;
        // The children are built before the after-children step, because that step looks for them:
        // a tab bar collects its tabs there and a check box its thumb.
        mgr->createChildFromXml(node, el);
        // The result is left aside on purpose: a node whose last step fails is still returned, and
        // tests that care about the result call the step themselves.
        loader->onAfterChildPrepared(node, el, nullptr);
        return node;
    }

    // The search covers direct children only, of the host unless another node is given. The result
    // is null for a missing tag and for a node of another class alike.
    template <class T>
    T* child(int tag, CCNode* in = nullptr) {
        return dynamic_cast<T*>((in ? in : host)->getChildByTag(tag));
    }

    // Only lines equal in full are counted, so a longer message that contains the text does not
    // match.
    size_t logCount(const std::string& line) const {
        size_t count = 0;
        for (const std::string& l : log->lines())
            if (l == line) ++count;
        return count;
    }

    image_test_support::TempBundle bundle;
    // Each document is held by its own pointer, so growing the vector does not move it and nodes
    // handed out earlier stay valid.
    std::vector<std::unique_ptr<XmlParse>> docs;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<AppDelegate> app;
    // The pointers from here on are not owned by the fixture: the manager and the director are
    // shared objects, the director holds the scene and the scene holds the host.
    UIXMLMgr* mgr = nullptr;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    CustomHost* host = nullptr;
};

// ---- every loader ----

typedef CustomBase XmlLoaderCustomShape;

TEST_F(XmlLoaderCustomShape, EveryLoaderMakesItsClassAndChecksTheNodeType) {
    struct Row {
        const char* type;
        const char* element;
        bool (*is)(CCNode*);
        // The after-children step looks at the node (it fails for a foreign one).
        bool afterChecks;
    };
    // All elements carry just a tag, so each widget also has to build from its defaults. The last
    // column is the only difference expected in how the loaders treat a foreign node.
    const Row rows[] = {
        {"tabbtn", "<c t='1'/>", customIs<CTabControlButton>, true},
        {"tabbtn_unit", "<c t='1'/>", customIs<CTabBtnUnit>, true},
        {"checkbtn", "<c t='1'/>", customIs<CheckBoxButton>, true},
        {"radiobtn", "<c t='1'/>", customIs<CRadioBtn>, false},
        {"page_scroll", "<c t='1'/>", customIs<CommonPageScroll>, false},
        {"grid", "<c t='1'/>",
         [](CCNode* n) { return customIs<CommonGrid>(n) && !customIs<CTabControlButton>(n); }, false},
        {"value_icon_ctl", "<c t='1'/>", customIs<IconValueCtl>, true},
        {"role_creation_unit", "<c t='1'/>", customIs<RoleCreationUnitCtl>, true},
        {"server_select_unit_ctl", "<c t='1'/>", customIs<ServerListUnitCtl>, true},
        {"notify_red_point", "<c t='1'/>", customIs<NotifyRedPoint>, false},
    };
    // A bare CCNode is none of the classes in the table and serves as the foreign node for every
    // row.
    CCNode* plain = CCNode::create();
    for (const Row& row : rows) {
        CXmlLoader* loader = mgr->getXmlLoader(row.type);
        ASSERT_NE(loader, nullptr) << row.type;
        XmlNode* el = xml(row.element);
        CCNode* made = loader->createNodeFromXml(el, nullptr);
        ASSERT_NE(made, nullptr) << row.type;
        EXPECT_TRUE(row.is(made)) << row.type;
        EXPECT_EQ(made->getParent(), nullptr) << row.type;

        // Making the node may log something of its own; clearing here limits the count below to
        // the five refused or accepted calls.
        log->clear();
        EXPECT_FALSE(loader->initFromXml(nullptr, el, nullptr)) << row.type;
        EXPECT_FALSE(loader->initFromXml(plain, el, nullptr)) << row.type;
        EXPECT_FALSE(loader->setDataFromXml(nullptr, el, nullptr)) << row.type;
        EXPECT_FALSE(loader->setDataFromXml(plain, el, nullptr)) << row.type;
        // The expectation is the opposite of afterChecks: a step that looks at the node returns
        // false for the foreign one, the others return true without looking.
        EXPECT_EQ(loader->onAfterChildPrepared(plain, el, nullptr), !row.afterChecks) << row.type;
        // Two steps times two bad nodes give four lines, and the after-children step adds the
        // fifth where it checks the node.
        EXPECT_EQ(logCount(kCustomWrongType), row.afterChecks ? 5u : 4u) << row.type;
    }
    // The server row has no loader class of its own; it goes through the general template, and
    // this cast pins that choice.
    EXPECT_NE(dynamic_cast<CTypeXmlLoader<ServerListUnitCtl>*>(mgr->getXmlLoader("server_select_unit_ctl")),
              nullptr);
}

TEST_F(XmlLoaderCustomShape, TypeLoaderRunsTheWidgetsOwnHooks) {
    // Loaders are found by the ctype string, so a test can add its own widgets under new names and
    // build them like the built-in ones.
    ASSERT_TRUE(mgr->registXmlLoader("hooked_ctl", CTypeXmlLoader<HookedWidget>::create()));
    ASSERT_TRUE(mgr->registXmlLoader("plain_ctl", CTypeXmlLoader<PlainWidget>::create()));

    HookedWidget::initResult = true;
    // The hook is told to fail while build() is still expected to succeed: a failing
    // after-children step does not remove the node or break off the layout.
    HookedWidget::afterResult = false;
    ASSERT_TRUE(
        build("<child ctype='hooked_ctl' t='5' zorder='3' bgImg='img/bg.png' bgsyn='1' rotate='90'/>"));
    HookedWidget* hooked = child<HookedWidget>(5);
    ASSERT_NE(hooked, nullptr);
    // One call of each hook shows that the template neither skips a hook nor runs it twice beside
    // the default handling.
    EXPECT_EQ(hooked->initCalls, 1);
    EXPECT_EQ(hooked->afterCalls, 1);
    EXPECT_EQ(hooked->getZOrder(), 3);
    // Tag -3 and z -2 show that the template gives its widgets the usual background, placed behind
    // children with z 0.
    CCNode* bg = hooked->getChildByTag(-3);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getZOrder(), -2);
    // The default step runs before the hook.
    EXPECT_FLOAT_EQ(hooked->getRotation(), 90.0f);
    XmlNode* el = xml("<c t='6'/>");
    // Called directly, the step hands the hook's own false to the caller, which the build above
    // had swallowed.
    EXPECT_FALSE(mgr->getXmlLoader("hooked_ctl")->onAfterChildPrepared(hooked, el, nullptr));

    // A failing init() makes no node; the next sibling is built.
    HookedWidget::initResult = false;
    // The failing widget comes first so that tag 8 proves the build went on after it.
    ASSERT_TRUE(build("<child ctype='hooked_ctl' t='7'/><child ctype='plain_ctl' t='8'/>"));
    EXPECT_EQ(host->getChildByTag(7), nullptr);
    // The failure is reported exactly once, by the step that creates the node; the plain sibling
    // adds no such line.
    EXPECT_EQ(logCount("read xml failed: createTypeNodeByXmlLoader"), 1u);
    ASSERT_NE(child<PlainWidget>(8), nullptr);
    // Without a hook of its own the step ends with the default handling and reports success.
    EXPECT_TRUE(mgr->getXmlLoader("plain_ctl")->onAfterChildPrepared(child<PlainWidget>(8), el, nullptr));
    // Both flags are static, so they are put back for whichever test uses the widget next.
    HookedWidget::initResult = true;
    HookedWidget::afterResult = true;
}

// ---- grid ----

typedef CustomBase XmlLoaderCustomGrid;

TEST_F(XmlLoaderCustomGrid, ShapeAttributes) {
    // Three grids in one build: one with all shape attributes given, one with none, and one with
    // values outside the valid range.
    ASSERT_TRUE(build(
        "<child ctype='grid' t='1' row_count='2' col_count='3' row_space='4' col_space='5'"
        " unit_page_space_x='6.5' unit_page_space_y='7.5'/>"
        "<child ctype='grid' t='2'/>"
        "<child ctype='grid' t='3' row_count='0' col_count='-4' col_space='-5' row_space='99999999999'/>"));
    CommonGrid* grid = child<CommonGrid>(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getRows(), 2u);
    EXPECT_EQ(grid->getCols(), 3u);
    EXPECT_EQ(grid->getRowSpace(), 4u);
    EXPECT_EQ(grid->getColSpace(), 5u);
    // The two unit_page_space values are kept as fractions and form the margin, unlike the row and
    // column gaps, which are whole numbers.
    EXPECT_TRUE(sameSize(grid->getMargin(), CCSize(6.5f, 7.5f)));

    CommonGrid* plain = child<CommonGrid>(2);
    ASSERT_NE(plain, nullptr);
    // These are the defaults a bare grid relies on: one cell of 100 x 100 without gaps or margin.
    EXPECT_EQ(plain->getRows(), 1u);
    EXPECT_EQ(plain->getCols(), 1u);
    EXPECT_EQ(plain->getRowSpace(), 0u);
    EXPECT_TRUE(sameSize(plain->getUnitSize(), CCSize(100, 100)));
    EXPECT_TRUE(sameSize(plain->getMargin(), CCSize(0, 0)));

    // Zero and negative counts are one row or column, negative gaps none;
    // huge values are held to 65535 instead of wrapping.
    CommonGrid* odd = child<CommonGrid>(3);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getRows(), 1u);
    EXPECT_EQ(odd->getCols(), 1u);
    EXPECT_EQ(odd->getColSpace(), 0u);
    EXPECT_EQ(odd->getRowSpace(), 65535u);
}

TEST_F(XmlLoaderCustomGrid, UnitSizeForms) {
    struct Row {
        const char* attributes;
        CCSize expected;
    };
    // Two numbers are a fixed size; one or three are no valid form and give the default. Four or
    // more add an offset to a share of the grid's 200 x 80. A fifth number other than zero makes
    // the height a share of the width: 10 + 200 * 0.5 is 110, and 110 * 0.5 is 55. A sixth changes
    // nothing.
    const Row rows[] = {
        {"unit_size='60,40'", CCSize(60, 40)},
        // A zero width, even one given, is the default cell.
        {"unit_size='0,40'", CCSize(100, 100)},
        {"unit_size='0.00005,40'", CCSize(100, 100)},
        {"unit_size='-20,40'", CCSize(-20, 40)},
        {"", CCSize(100, 100)},
        {"unit_size='80'", CCSize(100, 100)},
        {"unit_size='80,60,1'", CCSize(100, 100)},
        // Relative to the grid's own layout size once attached.
        {"csize='200,80,0,0' unit_size='0,0,0.5,0.25'", CCSize(100, 20)},
        {"csize='200,80,0,0' unit_size='10,0,0.5,0,0.5'", CCSize(110, 55)},
        {"csize='200,80,0,0' unit_size='0,0,0.5,0.25,0,77'", CCSize(100, 20)},
    };
    // The grids stay below the same host, so every row gets its own tag, starting at 101.
    int tag = 100;
    for (const Row& row : rows) {
        ++tag;
        // Going through build() attaches the grid to the host, as in a real layout, before its
        // size is read.
        ASSERT_TRUE(build("<child ctype='grid' t='" + std::to_string(tag) + "' " + row.attributes + "/>"));
        CommonGrid* grid = child<CommonGrid>(tag);
        ASSERT_NE(grid, nullptr) << row.attributes;
        EXPECT_TRUE(sameSize(grid->getUnitSize(), row.expected))
            << row.attributes << ": " << sizeText(grid->getUnitSize());
    }
}

TEST_F(XmlLoaderCustomGrid, UnitSizeReference) {
    // The sibling sits below the host under tag 7 before any grid is built, since the reference is
    // resolved while the grid loads.
    CCNode* sibling = CommonNode::create();
    sibling->setContentSize(CCSize(300, 100));
    host->addChild(sibling, 0, 7);
    struct Row {
        const char* ref;
        CCSize expected;
    };
    // 0,0,0.5,0.25 of: the sibling 300 x 100, anchor 3 (1152 x 720), anchor 0 (1280 x 720).
    const Row rows[] = {
        {"7", CCSize(150, 25)},  {"8", CCSize(100, 100)},   {"-3", CCSize(576, 180)},
        {"0", CCSize(640, 180)}, {"-20", CCSize(640, 180)},
    };
    int tag = 200;
    for (const Row& row : rows) {
        ++tag;
        // Cleared in each row so that the check for silence at its end speaks about this grid
        // alone.
        log->clear();
        ASSERT_TRUE(build("<child ctype='grid' t='" + std::to_string(tag) +
                          "' unit_size='0,0,0.5,0.25' unit_size_ref_node='" + row.ref + "'/>"));
        CommonGrid* grid = child<CommonGrid>(tag);
        ASSERT_NE(grid, nullptr) << row.ref;
        EXPECT_TRUE(sameSize(grid->getUnitSize(), row.expected))
            << row.ref << ": " << sizeText(grid->getUnitSize());
        // A missing reference is silent.
        EXPECT_TRUE(log->lines().empty()) << row.ref;
    }

    // Without parent the positive tag is looked up below anchor node 0.
    CCNode* anchor0 = UIXMLMgr::getAnchorNode(0);
    ASSERT_NE(anchor0, nullptr);
    CommonGrid* loose = dynamic_cast<CommonGrid*>(
        make("grid", "<c unit_size='0,0,0.5,0.25' unit_size_ref_node='7'/>", nullptr));
    ASSERT_NE(loose, nullptr);
    // The sibling with tag 7 below the host does not help here, as the loose grid has no parent to
    // search. Anchor 0 has no such child yet, so the default cell remains.
    EXPECT_TRUE(sameSize(loose->getUnitSize(), CCSize(100, 100)));
    CCNode* anchored = CommonNode::create();
    anchored->setContentSize(CCSize(400, 40));
    // The same tag is now placed below anchor 0 with a size of 400 x 40, and the same element
    // gives 400 * 0.5 and 40 * 0.25, that is 200 x 10.
    anchor0->addChild(anchored, 0, 7);
    loose = dynamic_cast<CommonGrid*>(
        make("grid", "<c unit_size='0,0,0.5,0.25' unit_size_ref_node='7'/>", nullptr));
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(sameSize(loose->getUnitSize(), CCSize(200, 10))) << sizeText(loose->getUnitSize());
    // Removed again so that tag 7 no longer resolves below the anchor for what is built
    // afterwards.
    anchor0->removeChild(anchored, true);

    // Attributes of a template: its relative size against the element's grid.
    ASSERT_TRUE(build("<child common_type='grid_rel_tpl' t='230'/>"));
    ASSERT_NE(child<CommonGrid>(230), nullptr);
    // The template brings both the size 200 x 80 and the shares, while the element itself brings
    // only its tag.
    EXPECT_TRUE(sameSize(child<CommonGrid>(230)->getUnitSize(), CCSize(100, 20)));
}

// The background's z-order and tag belong to each widget's contract.
TEST_F(XmlLoaderCustomGrid, BackgroundPerLoader) {
    struct Row {
        const char* type;
        bool made;
        int z;
        int tag;
    };
    // Three groups: most widgets use z -2 and tag -3, two cells use z -1 and tag 2, and the tab
    // elements and the scroll ignore bgImg. Code that looks a background up by tag depends on this
    // split.
    const Row rows[] = {
        {"grid", true, -2, -3},
        {"checkbtn", true, -2, -3},
        {"radiobtn", true, -2, -3},
        {"value_icon_ctl", true, -2, -3},
        {"server_select_unit_ctl", true, -2, -3},
        {"role_creation_unit", true, -1, 2},
        {"notify_red_point", true, -1, 2},
        {"tabbtn", false, 0, 0},
        {"tabbtn_unit", false, 0, 0},
        {"page_scroll", false, 0, 0},
    };
    for (const Row& row : rows) {
        // The background is looked for right after the call without running a frame, which is why
        // bgsyn is set. The picture then cannot still be on its way.
        CCNode* node = make(row.type, "<c t='9' csize='40,20,0,0' bgImg='img/bg.png' bgsyn='1'/>", host);
        ASSERT_NE(node, nullptr) << row.type;
        if (row.made) {
            CCNode* bg = node->getChildByTag(row.tag);
            ASSERT_NE(bg, nullptr) << row.type;
            EXPECT_TRUE(customIs<cocos2d::CCSprite>(bg)) << row.type;
            EXPECT_EQ(bg->getZOrder(), row.z) << row.type;
        } else {
            // Both known background tags are checked, and the sprite count also catches a
            // background that was added under some other tag.
            EXPECT_EQ(node->getChildByTag(-3), nullptr) << row.type;
            EXPECT_EQ(node->getChildByTag(2), nullptr) << row.type;
            EXPECT_EQ(countSprites(node), 0u) << row.type;
        }
        // Each row uses tag 9 again, so the node leaves the host before the next one is made.
        node->removeFromParentAndCleanup(true);
    }
}

// ---- page_scroll ----

typedef CustomBase XmlLoaderCustomPageScroll;

TEST_F(XmlLoaderCustomPageScroll, InitAttributes) {
    struct Row {
        const char* attributes;
        ext::CCScrollViewDirection direction;
        GridScrollMode mode;
        unsigned int pageSpace;
        CCSize margin;
    };
    // The first row fixes the defaults. An unknown direction turns into none, an unknown mode into
    // paged, and a negative page gap into 0. The gap of 12 survives in free mode only, as the
    // second and third rows show.
    const Row rows[] = {
        {"", ext::kCCScrollViewDirectionHorizontal, kGridScrollModePage, 0, CCSize(0, 0)},
        {"dir='1' mode='1' page_space='12' unit_page_space_x='3' unit_page_space_y='4'",
         ext::kCCScrollViewDirectionVertical, kGridScrollModeFree, 12, CCSize(3, 4)},
        // Paged scrolls keep no page gap.
        {"mode='0' page_space='12'", ext::kCCScrollViewDirectionHorizontal, kGridScrollModePage, 0,
         CCSize(0, 0)},
        // Numbers the engine and the scroll do not know.
        {"dir='7' mode='5'", ext::kCCScrollViewDirectionNone, kGridScrollModePage, 0, CCSize(0, 0)},
        {"dir='-1' mode='-3' page_space='-2'", ext::kCCScrollViewDirectionNone, kGridScrollModePage, 0,
         CCSize(0, 0)},
        {"dir='2' mode='1' page_space='-2'", ext::kCCScrollViewDirectionBoth, kGridScrollModeFree, 0,
         CCSize(0, 0)},
    };
    int tag = 0;
    for (const Row& row : rows) {
        ++tag;
        ASSERT_TRUE(
            build("<child ctype='page_scroll' t='" + std::to_string(tag) + "' " + row.attributes + "/>"));
        CommonPageScroll* scroll = child<CommonPageScroll>(tag);
        ASSERT_NE(scroll, nullptr) << row.attributes;
        // Direction and mode are read back from the scroll itself, so the checks cover what it
        // accepted and not merely what the attribute said.
        EXPECT_EQ(scroll->getDirection(), row.direction) << row.attributes;
        EXPECT_EQ(scroll->getMode(), row.mode) << row.attributes;
        EXPECT_EQ(scroll->getPageSpace(), row.pageSpace) << row.attributes;
        EXPECT_TRUE(sameSize(scroll->getMargin(), row.margin)) << row.attributes;
    }
}

TEST_F(XmlLoaderCustomPageScroll, ViewSizeIsTheLayoutSize) {
    ASSERT_TRUE(
        build("<child ctype='page_scroll' t='1' csize='300,200,0,0' unit_page_space_x='10'/>"
              "<child ctype='page_scroll' t='2'/>"));
    CommonPageScroll* sized = child<CommonPageScroll>(1);
    ASSERT_NE(sized, nullptr);
    // The view takes the full layout size and does not shrink with the margin.
    EXPECT_TRUE(sameSize(sized->getViewSize(), CCSize(300, 200)));
    // The horizontal margin of 10 is taken off on both sides of a page: 300 - 2 * 10 is 280. The
    // vertical margin is 0, so the height stays 200.
    EXPECT_TRUE(sameSize(sized->getPageSize(), CCSize(280, 200)));
    CommonPageScroll* bare = child<CommonPageScroll>(2);
    ASSERT_NE(bare, nullptr);
    // Without csize there is no view area at all; the scroll does not fall back to a size of its
    // own.
    EXPECT_TRUE(sameSize(bare->getViewSize(), CCSize(0, 0)));
}

TEST_F(XmlLoaderCustomPageScroll, GridAttributesOnlyFromTheNodeThatAsksForGrids) {
    ASSERT_TRUE(build(
        // The template gives grid: all g_ attributes from the template.
        "<child common_type='ps_grid_tpl' t='1' g_col_count='2'/>"
        // The element gives grid: all from the element, the template's rows ignored;
        // g_unit_size_ref_node still falls back to the template (anchor 3).
        "<child common_type='ps_grid_tpl' t='2' grid='1' g_col_count='2' g_unit_size='0,0,0.5,0.5'/>"
        // Without grid nothing is read.
        "<child ctype='page_scroll' t='3' g_col_count='5' g_row_count='6' g_unit_size='10,10'/>"
        "<child ctype='page_scroll' t='4' grid='yes' g_row_count='2' g_col_space='3' g_row_space='-4'"
        " g_unit_page_space_x='5.5' g_unit_page_space_y='6.5'/>"));
    CommonPageScroll* fromTemplate = child<CommonPageScroll>(1);
    ASSERT_NE(fromTemplate, nullptr);
    // The element asks for 2 columns, but the request for grids comes from the template, so the
    // template's 4 columns count and the element's value is ignored.
    EXPECT_EQ(fromTemplate->getGridCols(), 4u);
    EXPECT_EQ(fromTemplate->getGridRows(), 3u);

    CommonPageScroll* fromElement = child<CommonPageScroll>(2);
    ASSERT_NE(fromElement, nullptr);
    EXPECT_EQ(fromElement->getGridCols(), 2u);
    // The element asks for grids itself and names no rows, so the default of 1 applies and not the
    // template's 3.
    EXPECT_EQ(fromElement->getGridRows(), 1u);
    // Half of anchor 3 in both directions: 1152 * 0.5 is 576 and 720 * 0.5 is 360. The element
    // names no reference, so this size also proves the fallback to the template.
    EXPECT_TRUE(sameSize(fromElement->getGridUnitSize(), CCSize(576, 360)))
        << sizeText(fromElement->getGridUnitSize());

    CommonPageScroll* noGrid = child<CommonPageScroll>(3);
    ASSERT_NE(noGrid, nullptr);
    // The g_ values 5, 6 and 10,10 are all passed over, and the pages keep one default cell.
    EXPECT_EQ(noGrid->getGridCols(), 1u);
    EXPECT_EQ(noGrid->getGridRows(), 1u);
    EXPECT_TRUE(sameSize(noGrid->getGridUnitSize(), CCSize(100, 100)));

    CommonPageScroll* spaced = child<CommonPageScroll>(4);
    ASSERT_NE(spaced, nullptr);
    // The value grid='yes' switches the grids on as '1' does, so the attribute is not read as a
    // number alone.
    EXPECT_EQ(spaced->getGridRows(), 2u);
    EXPECT_EQ(spaced->getGridColSpace(), 3u);
    // The negative row gap of -4 becomes 0, as it does for a grid element.
    EXPECT_EQ(spaced->getGridRowSpace(), 0u);
    EXPECT_TRUE(sameSize(spaced->getGridMargin(), CCSize(5.5f, 6.5f)));
}

TEST_F(XmlLoaderCustomPageScroll, GridUnitSizeForms) {
    CCNode* sibling = CommonNode::create();
    sibling->setContentSize(CCSize(80, 40));
    host->addChild(sibling, 0, 7);
    struct Row {
        const char* attributes;
        CCSize expected;
    };
    // The rules differ from unit_size of a grid: three numbers are accepted with the third
    // ignored, and a zero width is kept. Shares of the scroll's 300 x 200 give 150 x 100, those of
    // the 80 x 40 sibling give 40 x 20, and a missing reference gives the default.
    const Row rows[] = {
        {"g_unit_size='80'", CCSize(100, 100)},
        {"g_unit_size='80,60,1'", CCSize(80, 60)},
        // No replacement of a zero width here.
        {"g_unit_size='0,60'", CCSize(0, 60)},
        // Relative to the scroll itself: its layout size.
        {"g_unit_size='0,0,0.5,0.5'", CCSize(150, 100)},
        {"g_unit_size='0,0,0.5,0.5' g_unit_size_ref_node='7'", CCSize(40, 20)},
        {"g_unit_size='0,0,0.5,0.5' g_unit_size_ref_node='9'", CCSize(100, 100)},
    };
    // The tags start at 11, clear of the sibling's 7, so the reference in the table cannot hit one
    // of the scrolls.
    int tag = 10;
    for (const Row& row : rows) {
        ++tag;
        ASSERT_TRUE(build("<child ctype='page_scroll' t='" + std::to_string(tag) +
                          "' csize='300,200,0,0' grid='1' " + row.attributes + "/>"));
        CommonPageScroll* scroll = child<CommonPageScroll>(tag);
        ASSERT_NE(scroll, nullptr) << row.attributes;
        EXPECT_TRUE(sameSize(scroll->getGridUnitSize(), row.expected))
            << row.attributes << ": " << sizeText(scroll->getGridUnitSize());
    }
}

TEST_F(XmlLoaderCustomPageScroll, DotsInPagedModeArrowsInFreeMode) {
    // Both strings begin with a blank because they are appended directly to other attributes.
    const std::string dots = " pagectl_choose_img='img/dot_on.png' pagectl_dischoose_img='img/dot_off.png'";
    const std::string arrows = " arrow_leftup_img='img/arrow_l.png' arrow_rightdown_img='img/arrow_r.png'";
    struct Row {
        std::string attributes;
        bool dots;
        size_t arrows;
        const char* logged;
        CCSize dotSize;
    };
    // Dots need both of their pictures and arrows need both of theirs; the first one missing is
    // named in the log and nothing is made. A pagectl_unit_size with a single number falls back to
    // dots of 10 x 10. Where no dots are expected, the size column is not looked at.
    const Row rows[] = {
        {"mode='0' show_page_or_arrow='1' pagectl_unit_size='12,6' pagectl_node_space='3'" + dots, true, 0,
         nullptr, CCSize(12, 6)},
        {"mode='0' show_page_or_arrow='1' pagectl_unit_size='12'" + dots, true, 0, nullptr, CCSize(10, 10)},
        {"mode='0' show_page_or_arrow='1' pagectl_dischoose_img='img/dot_off.png'", false, 0,
         "CGridXmlLoader::setDataFromXml failed: cannot find pagectl_choose_img", CCSize()},
        {"mode='0' show_page_or_arrow='1' pagectl_choose_img='img/dot_on.png'", false, 0,
         "CGridXmlLoader::setDataFromXml failed: cannot find pagectl_dischoose_img", CCSize()},
        // Paged mode never makes arrows, free mode never dots.
        {"mode='0' show_page_or_arrow='1'" + dots + arrows, true, 0, nullptr, CCSize(10, 10)},
        {"mode='1' show_page_or_arrow='1'" + dots, false, 0,
         "CGridXmlLoader::setDataFromXml failed: cannot find arrow_upleft_img", CCSize()},
        {"mode='1' show_page_or_arrow='1' arrow_leftup_img='img/arrow_l.png'", false, 0,
         "CGridXmlLoader::setDataFromXml failed: cannot find arrow_rightdown_img", CCSize()},
        {"mode='1' show_page_or_arrow='1' arrow_unit_size='10,10'" + dots + arrows, false, 2, nullptr,
         CCSize()},
        {"mode='2' show_page_or_arrow='1'" + dots + arrows, false, 0, nullptr, CCSize()},
        {"mode='0' show_page_or_arrow='0'" + dots, false, 0, nullptr, CCSize()},
        {"mode='1'" + arrows, false, 0, nullptr, CCSize()},
    };
    for (const Row& row : rows) {
        // Every row gets a fresh parent, because dots and arrows are added beside the scroll; a
        // shared parent would mix the counts of several rows.
        CommonNode* holder = CommonNode::create();
        holder->setContentSize(CCSize(500, 300));
        host->addChild(holder);
        log->clear();
        CommonPageScroll* scroll = dynamic_cast<CommonPageScroll*>(
            make("page_scroll", "<c t='3' csize='200,100,0,0' " + row.attributes + "/>", holder));
        ASSERT_NE(scroll, nullptr) << row.attributes;
        EXPECT_EQ(scroll->getPageCtl() != nullptr, row.dots) << row.attributes;
        if (row.dots) {
            EXPECT_TRUE(sameSize(scroll->getPageCtl()->getDotSize(), row.dotSize)) << row.attributes;
            // The dots hang below the parent of the scroll, not below the scroll itself.
            EXPECT_EQ(scroll->getPageCtl()->getParent(), holder);
        }
        // Only sprites directly below the holder count, so the dots, which sit inside their own
        // control, do not disturb the number of arrows.
        EXPECT_EQ(countSprites(holder), row.arrows) << row.attributes;
        if (row.logged) {
            EXPECT_EQ(logCount(row.logged), 1u) << row.attributes;
            // The set step reports the missing image; the scroll stays.
            XmlNode* el = xml("<c t='3' " + row.attributes + "/>");
            // The build does not pass the failure on, so the set step is repeated directly to see
            // its false. The scroll must still be in its holder afterwards.
            EXPECT_FALSE(mgr->getXmlLoader("page_scroll")->setDataFromXml(scroll, el, nullptr))
                << row.attributes;
            EXPECT_EQ(scroll->getParent(), holder);
        } else {
            // The message reads the first log line, which exists whenever the check fails; gtest
            // builds the text only in that case.
            EXPECT_TRUE(log->lines().empty()) << row.attributes << ": " << log->lines().front();
        }
        holder->removeFromParentAndCleanup(true);
    }
    // Arrows scaled to arrow_unit_size (the pictures are 20 x 10).
    CommonNode* holder = CommonNode::create();
    host->addChild(holder);
    // This holder has no size; the arrows are still made, and only their scale is looked at here.
    ASSERT_NE(
        make("page_scroll",
             "<c csize='200,100,0,0' mode='1' show_page_or_arrow='1' arrow_unit_size='10,10'" + arrows + "/>",
             holder),
        nullptr);
    for (unsigned int i = 0; i < holder->getChildrenCount(); ++i) {
        cocos2d::CCSprite* arrow =
            dynamic_cast<cocos2d::CCSprite*>(static_cast<CCNode*>(holder->getChildren()->objectAtIndex(i)));
        // The scroll itself is also a child of the holder and is passed over.
        if (!arrow) continue;
        // Each axis is scaled on its own: 10 / 20 is 0.5 across and 10 / 10 is 1 upwards, so the
        // picture may be distorted to fit.
        EXPECT_FLOAT_EQ(arrow->getScaleX(), 0.5f);
        EXPECT_FLOAT_EQ(arrow->getScaleY(), 1.0f);
    }
}

// ---- tabbtn and tabbtn_unit ----

typedef CustomBase XmlLoaderCustomTabBar;

// Tag 1 becomes the face of the chosen tab and tag 2 the face of the others, as the checks for
// "on" further down rely on.
const char* const kTabFaces =
    "<child ctype='label' t='1' str='on' fontSize='16'/><child ctype='label' t='2' str='off' fontSize='16'/>";

TEST_F(XmlLoaderCustomTabBar, TabUnitsBecomeCellsInOrder) {
    // The tabs are given out of tag order with a sprite between them, to show that cells follow
    // the order in the layout and that other children are skipped.
    ASSERT_TRUE(build(
        std::string("<child ctype='tabbtn' t='20' col_count='3' unit_size='50,30' csize='150,30,0,0'>") +
        "<child ctype='tabbtn_unit' t='23' csize='50,30,0,0'>" + kTabFaces + "</child>" +
        "<child ctype='sprite' t='30' tfile='img/bg.png'/>" +
        "<child ctype='tabbtn_unit' t='21' csize='50,30,0,0'>" + kTabFaces + "</child>" +
        "<child ctype='tabbtn_unit' t='22' csize='50,30,0,0'>" + kTabFaces + "</child>" + "</child>"));
    CTabControlButton* bar = child<CTabControlButton>(20);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getUnitCount(), 3u);
    const int tags[] = {23, 21, 22};
    for (unsigned int i = 0; i < 3; ++i) {
        CTabBtnUnit* unit = dynamic_cast<CTabBtnUnit*>(bar->getUnit(i));
        ASSERT_NE(unit, nullptr) << i;
        // Index 0 is tag 23, which stands first in the layout although 21 is the lowest tag.
        EXPECT_EQ(bar->getBtnTagByIndex(i), tags[i]);
        EXPECT_EQ(unit->getParent(), bar);
        // A tab inside a bar takes no touches of its own, so its flags are cleared when the bar
        // takes it over.
        EXPECT_EQ(unit->getTouchFlags(), 0u) << i;
        ASSERT_NE(unit->getChosenFace(), nullptr);
        // The first tab is chosen as soon as the bar is complete, so only its chosen face is
        // visible.
        EXPECT_EQ(unit->getChosenFace()->isVisible(), i == 0) << i;
    }
    // Placed in a row.
    EXPECT_LT(bar->getUnit(0)->getPositionX(), bar->getUnit(1)->getPositionX());
    EXPECT_EQ(bar->getChoosedIndex(), 0u);
    CCNode* sprite = bar->getChildByTag(30);
    // The sprite remains a child of the bar without becoming a cell: it is found by its tag but
    // not as a unit.
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(bar->getUnitByTag(30), nullptr);
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(XmlLoaderCustomTabBar, WithoutTabUnitsLogsAndStays) {
    // One bar has a child of another kind and one has no children at all. Both are treated the
    // same: one log line, and the build still succeeds.
    ASSERT_TRUE(
        build("<child ctype='tabbtn' t='31'><child ctype='sprite' t='5' tfile='img/bg.png'/></child>"
              "<child ctype='tabbtn' t='32'/>"));
    char text[200];
    for (int tag : {31, 32}) {
        // The tag in the message tells the two bars apart, so each finished line must appear once.
        std::snprintf(text, sizeof(text), kCustomTabBarText, tag);
        EXPECT_EQ(logCount(text), 1u) << tag;
        CTabControlButton* bar = child<CTabControlButton>(tag);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getUnitCount(), 0u);
    }
    // Failing to find tabs does not cost the bar the children it does have.
    EXPECT_NE(child<CTabControlButton>(31)->getChildByTag(5), nullptr);
}

TEST_F(XmlLoaderCustomTabBar, TemplateTabsComeFirst) {
    ASSERT_TRUE(
        build("<child common_type='tab_tpl' t='40'><child ctype='tabbtn_unit' t='42'/>"
              "<child ctype='tabbtn_unit' t='43'/></child>"));
    CTabControlButton* bar = child<CTabControlButton>(40);
    ASSERT_NE(bar, nullptr);
    // One tab from the template and two from the element end up in the same bar; the element's
    // children are added to the template's and do not replace them.
    ASSERT_EQ(bar->getUnitCount(), 3u);
    EXPECT_EQ(bar->getBtnTagByIndex(0), 41);
    EXPECT_EQ(bar->getBtnTagByIndex(1), 42);
    EXPECT_EQ(bar->getBtnTagByIndex(2), 43);
    // The column count and the cell size are named only in the template, and they reach the bar
    // together with its tab.
    EXPECT_EQ(bar->getCols(), 3u);
    EXPECT_TRUE(sameSize(bar->getUnitSize(), CCSize(50, 30)));
}

TEST_F(XmlLoaderCustomTabBar, RelativeUnitSize) {
    ASSERT_TRUE(
        build("<child ctype='tabbtn' t='50' csize='300,40,0,0' col_count='3' unit_size='0,0,0.3333333,1'>"
              "<child ctype='tabbtn_unit' t='51'/></child>"
              "<child ctype='tabbtn' t='52' unit_size='0,0,1,1' unit_size_ref_node='-1'/>"));
    ASSERT_NE(child<CTabControlButton>(50), nullptr);
    // 300 * 0.3333333 is 100 within the tolerance, and the height is the full 40.
    EXPECT_TRUE(sameSize(child<CTabControlButton>(50)->getUnitSize(), CCSize(100, 40)));
    ASSERT_NE(child<CTabControlButton>(52), nullptr);
    // The reference -1 is anchor 1 with 1152 x 720. The bar has no tabs, which shows that the cell
    // size is set independently of them.
    EXPECT_TRUE(sameSize(child<CTabControlButton>(52)->getUnitSize(), CCSize(1152, 720)));
}

TEST_F(XmlLoaderCustomTabBar, TabHandlerClickSoundAndText) {
    // The first tab names a handler the host knows, a sound and a text; the second names an
    // unknown handler and nothing else.
    ASSERT_TRUE(build(std::string("<child ctype='tabbtn_unit' t='60' callback='onTab' ClickSound='tab.wav'"
                                  " str='#abc'>") +
                      kTabFaces + "</child>" + "<child ctype='tabbtn_unit' t='61' callback='nobody'>" +
                      kTabFaces + "</child>"));
    CTabBtnUnit* bound = child<CTabBtnUnit>(60);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(std::string(bound->clickSound.c_str()), "tab.wav");
    // The text as written: no translation key for tabs.
    CTTFLabel* face = dynamic_cast<CTTFLabel*>(bound->getChosenFace());
    ASSERT_NE(face, nullptr);
    // One str attribute is written to both faces, replacing "on" and "off" alike.
    EXPECT_EQ(std::string(face->getString()), "#abc");
    ASSERT_NE(dynamic_cast<CTTFLabel*>(bound->getNormalFace()), nullptr);
    EXPECT_EQ(std::string(dynamic_cast<CTTFLabel*>(bound->getNormalFace())->getString()), "#abc");
    // The sound has been checked by now and is cleared, so switching the tab on does not try to
    // play a file that the bundle does not have.
    bound->clickSound = "";
    bound->On(true);
    ASSERT_EQ(host->senders.size(), 1u);
    // The handler receives the tab itself as sender, which is how a host tells its tabs apart.
    EXPECT_EQ(host->senders[0], bound);

    CTabBtnUnit* unbound = child<CTabBtnUnit>(61);
    ASSERT_NE(unbound, nullptr);
    EXPECT_TRUE(unbound->clickSound.IsEmpty());
    // Switching on a tab without a bound handler is harmless; the host still has just the one call
    // from before.
    unbound->On(true);
    EXPECT_EQ(host->senders.size(), 1u);
    // No str: the faces keep theirs.
    EXPECT_EQ(std::string(dynamic_cast<CTTFLabel*>(unbound->getChosenFace())->getString()), "on");
}

// ---- checkbtn and radiobtn ----

typedef CustomBase XmlLoaderCustomButtons;

TEST_F(XmlLoaderCustomButtons, HandlerAndClickSound) {
    struct Row {
        const char* attributes;
        bool bound;
        const char* ownSound;
        const char* itemSound;
    };
    // The sound is kept in two places: in the button's own field and in the menu item. The item's
    // copy is set by the handler binding, so without a callback attribute it stays empty, even
    // though the button has its sound.
    const Row rows[] = {
        {"callback='onCheck' ClickSound='c.wav'", true, "c.wav", "c.wav"},
        // The binding gives the item its sound whenever a handler is named.
        {"callback='nobody' ClickSound='c.wav'", false, "c.wav", "c.wav"},
        {"ClickSound='c.wav'", false, "c.wav", ""},
        {"callback='onCheck'", true, "", ""},
    };
    // Check boxes and radio buttons are run through the same table, because they must treat
    // handler and sound alike.
    for (const char* type : {"checkbtn", "radiobtn"}) {
        for (const Row& row : rows) {
            cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(
                make(type, std::string("<c t='9' ") + row.attributes + "/>", host));
            ASSERT_NE(item, nullptr) << type << " " << row.attributes;
            // A button whose handler was not found is disabled and has no target, so a wrong name
            // shows as a dead button.
            EXPECT_EQ(item->isEnabled(), row.bound) << type << " " << row.attributes;
            EXPECT_EQ(item->getTarget() == host, row.bound) << type << " " << row.attributes;
            // Both classes have a clickSound field, but the menu item type used here does not
            // offer it, so the value is read through the concrete class.
            const std::string own = customIs<CheckBoxButton>(item)
                                        ? dynamic_cast<CheckBoxButton*>(item)->clickSound
                                        : dynamic_cast<CRadioBtn*>(item)->clickSound;
            EXPECT_EQ(own, row.ownSound) << type << " " << row.attributes;
            EXPECT_EQ(std::string(item->getClickSound()), row.itemSound) << type << " " << row.attributes;
            if (row.bound) {
                host->senders.clear();
                // Cleared before activating, so that the click calls the handler without trying to
                // play c.wav.
                item->setClickSound("");
                item->activate();
                ASSERT_EQ(host->senders.size(), 1u) << type;
                EXPECT_EQ(host->senders[0], item);
            }
            // All buttons use tag 9 below the same host, so each leaves before the next is made.
            item->removeFromParentAndCleanup(true);
        }
    }
}

TEST_F(XmlLoaderCustomButtons, CheckBoxTakesItsThumbAfterTheChildren) {
    ASSERT_TRUE(
        build("<child ctype='checkbtn' t='1' csize='80,40,0,0' rotate='90'>"
              "<child ctype='node' t='11' csize='1,1,0,0'/>"
              "<child ctype='node' t='12' csize='30,30,0,0'/></child>"
              "<child ctype='radiobtn' t='2' rotate='45'/>"));
    CheckBoxButton* box = child<CheckBoxButton>(1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->thumb, box->getChildByTag(12));
    // Neither the loader nor taking the thumb switches the box on; it starts unchecked, like the
    // radio button below.
    EXPECT_FALSE(box->getChecked());
    EXPECT_FLOAT_EQ(box->getRotation(), 90.0f);
    ASSERT_NE(child<CRadioBtn>(2), nullptr);
    EXPECT_FLOAT_EQ(child<CRadioBtn>(2)->getRotation(), 45.0f);
    EXPECT_FALSE(child<CRadioBtn>(2)->getChecked());
}

// ---- value icon and cells ----

typedef CustomBase XmlLoaderCustomCells;

TEST_F(XmlLoaderCustomCells, ValueIconClassify) {
    // The two children the value icon works with: the picture place under tag 2 and the label
    // under tag 1, whose green of 200 is easy to recognise later.
    const std::string parts =
        "<child ctype='node' t='2' csize='32,32,0,0'/>"
        "<child ctype='label' t='1' str='0' fontSize='20' color3='10,200,30'/>";
    struct Row {
        const char* classify;
        unsigned int expected;
    };
    // The attribute is read as a number and turned into the enum without a range check: -1 becomes
    // all bits set, and a value too large is held at 0x7FFFFFFF. No attribute at all gives the
    // "none" value.
    const Row rows[] = {
        {"", ValueIconShow_None},
        {"classify='1'", 1u},
        {"classify='0'", 0u},
        // Every number is a defined ValueIconShow; unknown ones show no picture.
        {"classify='-1'", 0xFFFFFFFFu},
        {"classify='99999999999'", 0x7FFFFFFFu},
    };
    int tag = 0;
    for (const Row& row : rows) {
        ++tag;
        ASSERT_TRUE(build("<child ctype='value_icon_ctl' t='" + std::to_string(tag) + "' " + row.classify +
                          ">" + parts + "</child>"));
        IconValueCtl* icon = child<IconValueCtl>(tag);
        ASSERT_NE(icon, nullptr) << row.classify;
        EXPECT_EQ(static_cast<unsigned int>(icon->valueClassify), row.expected) << row.classify;
        // The widget's own hook found its label, after the label's colour was applied.
        ASSERT_NE(icon->valueLabel, nullptr) << row.classify;
        // The green part of color3 on the label arrives in stringColor. Had the hook run before
        // the label was finished, it would have kept the label's earlier colour.
        EXPECT_EQ(icon->stringColor.g, 200) << row.classify;
        EXPECT_EQ(icon->value, 0);
    }
}

TEST_F(XmlLoaderCustomCells, DefaultStepPerCell) {
    // The same attributes go to three different cells, so the differences below come from the
    // loaders and not from the layout.
    const std::string common = " csize='40,40,0,0' rotate='90' color3='10,20,30' opa='100'";
    ASSERT_TRUE(build("<child ctype='server_select_unit_ctl' t='1'" + common + "/>" +
                      "<child ctype='role_creation_unit' t='2'" + common + "/>" +
                      "<child ctype='value_icon_ctl' t='3'" + common + "/>"));
    ServerListUnitCtl* server = child<ServerListUnitCtl>(1);
    ASSERT_NE(server, nullptr);
    EXPECT_FLOAT_EQ(server->getRotation(), 90.0f);
    // Rotation, colour and opacity all come from the default step; the green part 20 of '10,20,30'
    // is enough to recognise the colour.
    EXPECT_EQ(server->getColor().g, 20);
    EXPECT_EQ(server->getOpacity(), 100);
    // The profession cell has no default step: neither rotated nor recoloured.
    RoleCreationUnitCtl* role = child<RoleCreationUnitCtl>(2);
    ASSERT_NE(role, nullptr);
    EXPECT_FLOAT_EQ(role->getRotation(), 0.0f);
    // The cell is not without set-up: it has its click flags although the common attributes were
    // skipped.
    EXPECT_NE(role->getTouchFlags() & RoleCreationUnitCtl::kClickTouchFlags, 0u);
    IconValueCtl* icon = child<IconValueCtl>(3);
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->getRotation(), 90.0f);
}

TEST_F(XmlLoaderCustomCells, RedPointIsNeverAttached) {
    // The dot has a child, and an ordinary sibling follows it; the build has to get past both
    // without an error.
    ASSERT_TRUE(
        build("<child ctype='notify_red_point' t='7' rotate='90'><child ctype='node' t='8'/></child>"
              "<child ctype='node' t='9'/>"));
    // The dot is built but not added to the host, and this is the normal course: nothing is logged
    // and the build still succeeds.
    EXPECT_EQ(host->getChildByTag(7), nullptr);
    EXPECT_NE(child<CommonNode>(9), nullptr);
    EXPECT_TRUE(log->lines().empty());

    CXmlLoader* loader = mgr->getXmlLoader("notify_red_point");
    ASSERT_NE(loader, nullptr);
    XmlNode* el = xml("<c t='7' zorder='2' rotate='90' csize='20,20,0,0'><child ctype='node' t='8'/></c>");
    // A parent is passed, yet the node comes back without one, so the caller has to place it.
    NotifyRedPoint* dot = dynamic_cast<NotifyRedPoint*>(loader->loadNodeFromXml(host, el, nullptr));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->getParent(), nullptr);
    // The tag and the size from the layout are applied even though the dot is not attached.
    EXPECT_EQ(dot->getUITag(), 7);
    EXPECT_TRUE(sameSize(dot->getContentSize(), CCSize(20, 20)));
    // Children can be built below the dot while it is loose; it then brings them along when it
    // joins a host.
    EXPECT_TRUE(mgr->createChildFromXml(dot, el));
    EXPECT_NE(dot->getChildByTag(8), nullptr);
    EXPECT_TRUE(loader->onAfterChildPrepared(dot, el, nullptr));
    // The rotate attribute is ignored for this element, and its after-children step still reports
    // success.
    EXPECT_FLOAT_EQ(dot->getRotation(), 0.0f);
    // It joins a host through its own initialisation.
    CommonNode* target = CommonNode::create();
    target->setContentSize(CCSize(100, 60));
    host->addChild(target);
    // This call adds the dot to the target, so it must still be without a parent at this point,
    // which the checks above have shown.
    EXPECT_TRUE(dot->initialization(target, CtrlShape_Corner));
    EXPECT_EQ(dot->getParent(), target);
}

// ---- the entry screens' widgets in one layout ----

const char* const kEntryWidgetsLayout = "ui/config/ui_config_entry_widgets.xml";

class XmlLoaderCustomShow : public CustomBase {
protected:
    void SetUp() override {
        CustomBase::SetUp();
        // Linked after the base set-up, which fills the same bundle; the layout is read only when
        // a test asks for it by this path.
        bundle.link(kEntryWidgetsLayout, std::string(TEST_FIXTURES_DIR) + "/" + kEntryWidgetsLayout);
    }
};

// Walks all levels below the element and gathers the ctype values. Elements without one are not
// recorded, but their children are still visited; using a set makes repeated types count once.
void collectCustomTypes(const XmlNode* element, std::set<std::string>& types) {
    for (const auto& node : element->m_Nodes) {
        const kdx_singlebyte::XString type = node->FindAttribValue("ctype");
        if (!type.IsEmpty()) types.insert(type.c_str());
        collectCustomTypes(node.get(), types);
    }
}

TEST_F(XmlLoaderCustomShow, TheLayoutUsesEveryWidgetElement) {
    XmlParse doc;
    // The manager reads the file through its own path, so the test examines the same document that
    // the next test builds.
    ASSERT_TRUE(mgr->getXMLData(doc, kEntryWidgetsLayout));
    std::set<std::string> types;
    collectCustomTypes(&doc, types);
    for (const char* type :
         {"tabbtn", "tabbtn_unit", "checkbtn", "radiobtn", "page_scroll", "grid", "value_icon_ctl",
          "server_select_unit_ctl", "role_creation_unit", "notify_red_point"}) {
        // A set holds a value at most once, so 1 just means present. If a type drops out of the
        // layout, the next test would no longer cover its loader, and this check tells so.
        EXPECT_EQ(types.count(type), 1u) << type;
        EXPECT_NE(mgr->getXmlLoader(type), nullptr) << type;
    }
}

TEST_F(XmlLoaderCustomShow, EveryTagHoldsItsElementsClass) {
    struct TagClass {
        int tag;
        const char* element;
        bool (*is)(CCNode*);
    };
    // The tags are those written in the layout file, so a change there has to be repeated here.
    // The grid row rules out the tab bar, which would otherwise pass as a grid.
    const TagClass tags[] = {
        {10, "tabbtn", customIs<CTabControlButton>},
        {11, "tabbtn_unit", customIs<CTabBtnUnit>},
        {12, "tabbtn_unit", customIs<CTabBtnUnit>},
        {13, "tabbtn_unit", customIs<CTabBtnUnit>},
        {20, "page_scroll", customIs<CommonPageScroll>},
        {30, "grid", [](CCNode* n) { return customIs<CommonGrid>(n) && !customIs<CTabControlButton>(n); }},
        {31, "server_select_unit_ctl", customIs<ServerListUnitCtl>},
        {40, "role_creation_unit", customIs<RoleCreationUnitCtl>},
        {50, "checkbtn", customIs<CheckBoxButton>},
        {51, "radiobtn", customIs<CRadioBtn>},
        {52, "radiobtn", customIs<CRadioBtn>},
        {60, "value_icon_ctl", customIs<IconValueCtl>},
        {80, "node", customIs<CommonNode>},
    };
    CommonLayer* screen = mgr->createLayerWithXmlByPath<CommonLayer>(kEntryWidgetsLayout, host);
    ASSERT_NE(screen, nullptr);
    for (const TagClass& row : tags) {
        // The search goes by layout tag through the whole tree, since many of these widgets lie
        // inside others and not directly below the layer.
        CCNode* node = findCustomByLayoutTag(screen, row.tag);
        ASSERT_NE(node, nullptr) << row.tag << " " << row.element;
        EXPECT_TRUE(row.is(node)) << row.tag << " " << row.element;
    }
    // The red dot and its child are built but nowhere in the tree.
    EXPECT_EQ(findCustomByLayoutTag(screen, 70), nullptr);
    EXPECT_EQ(findCustomByLayoutTag(screen, 71), nullptr);

    CTabControlButton* bar = dynamic_cast<CTabControlButton*>(findCustomByLayoutTag(screen, 10));
    // The cast is used without a null check because the table above has already asserted the class
    // of tag 10; the same holds for the casts of the other tags from the table.
    ASSERT_EQ(bar->getUnitCount(), 3u);
    EXPECT_EQ(bar->getBtnTagByIndex(2), 13);
    // The second tab's chosen face carries the text from the layout, which shows that the faces
    // were built and taken over inside a nested bar.
    EXPECT_EQ(
        std::string(dynamic_cast<CTTFLabel*>(dynamic_cast<CTabBtnUnit*>(bar->getUnit(1))->getChosenFace())
                        ->getString()),
        "11-20");
    CommonPageScroll* scroll = dynamic_cast<CommonPageScroll*>(findCustomByLayoutTag(screen, 20));
    // View size, grid shape and dots together show that the attributes of a scroll work side by
    // side and not only one at a time.
    EXPECT_TRUE(sameSize(scroll->getViewSize(), CCSize(600, 300)));
    EXPECT_EQ(scroll->getGridCols(), 2u);
    EXPECT_EQ(scroll->getGridRows(), 3u);
    EXPECT_NE(scroll->getPageCtl(), nullptr);
    CommonGrid* grid = dynamic_cast<CommonGrid*>(findCustomByLayoutTag(screen, 30));
    EXPECT_TRUE(sameSize(grid->getUnitSize(), CCSize(300, 60)));
    ASSERT_NE(grid->getChildByTag(-3), nullptr);
    EXPECT_NE(findCustomByLayoutTag(screen, 31)->getChildByTag(-3), nullptr);
    CheckBoxButton* box = dynamic_cast<CheckBoxButton*>(findCustomByLayoutTag(screen, 50));
    // One of the tabs also has tag 12, so the thumb is looked up among the box's own children and
    // not through the whole screen.
    EXPECT_EQ(box->thumb, box->getChildByTag(12));
    EXPECT_EQ(dynamic_cast<IconValueCtl*>(findCustomByLayoutTag(screen, 60))->valueClassify,
              ValueIconShow_Gold);
}

}  // namespace xmlloader_customcontroller_test
