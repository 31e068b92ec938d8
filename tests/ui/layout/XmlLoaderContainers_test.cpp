// The built-in loaders of the container elements: `clip_layer`,
// `scrolllayer` with its scrolled content, `linear_layout`, `menu` with the
// alignment of its items, `wheel_scroll` with its template cells, and
// `particle`; built through the layout manager's registry as layouts are.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LayoutCoreTestSupport.h"
#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/CMenuFrame.h"
#include "ui/controls/CommonClipLayer.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/LinearLayoutLayer.h"
#include "ui/controls/UIProtocols.h"
#include "ui/controls/WheelScroll.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

namespace xmlloadercontainers_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using layoutcore_test_support::LogCapture;
using Tessarine::CMenuFrame;
using Tessarine::CommonClipLayer;
using Tessarine::CommonLayer;
using Tessarine::CommonNode;
using Tessarine::CommonScrollLayer;
using Tessarine::CXmlLoader;
using Tessarine::LinearLayoutLayer;
using Tessarine::UIXMLMgr;
using Tessarine::WheelScroll;
namespace ext = cocos2d::extension;

const char* const kContainersCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// logCount compares whole lines, so the odd spelling has to match what the loaders log.
const char* const kContainersWrongType = "read xml failed: cannot trans to requaired type";

// The shared templates, looked up by name from common_type and add_unit. wheel_self lists itself
// among its cells on purpose, for the recursion test at the end; the child with tag 77 in
// scroll_tpl must never turn up as scrolled content.
const char* const kContainersTemplates =
    "<common>"
    "<child name='wheel_cell' ctype='node' csize='100,60,0,0'>"
    "<child ctype='node' t='5' csize='10,10,0,0'/>"
    "</child>"
    "<child name='scroll_tpl' ctype='scrolllayer' csize='0,100,1,0'>"
    "<child ctype='node' t='77' csize='10,10,0,0'/>"
    "</child>"
    "<child name='menu_tpl' ctype='menu' alignChildV='5,0,0'/>"
    "<child name='wheel_tpl' ctype='wheel_scroll' unit_width='80'/>"
    "<child name='wheel_self' ctype='wheel_scroll' unit_width='80'>"
    "<add_unit common_type='wheel_self'/><add_unit common_type='wheel_cell'/>"
    "</child>"
    "</common>";

// A parent that knows one call-function handler by name and counts its calls.
class ActionHost : public CommonNode, public ActionCallbackProtocol {
public:
    // Returns null for other names, so a callfunc action with a misspelt handler would find
    // nothing here and the step count would stay 0.
    cocos2d::SEL_CallFunc getActionCallBackFunc(const char* name) override {
        return std::string(name) == "onStep" ? callfunc_selector(ActionHost::onStep) : nullptr;
    }
    void onStep() { ++steps; }
    int steps = 0;
};

// A running scene on the stepped clock with a 600 x 400 parent in it; the
// layout manager reads its templates from a temporary bundle.
class ContainersBase : public ::testing::Test {
protected:
    // Each part relies on the ones before it: the template file has to exist before the manager is
    // made, the anchors before parentless nodes are measured, and the scene has to run before
    // actions can advance.
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        cocos2d::CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kContainersCjkFont);
        bundle.write("img/item.png", image_test_support::solidPng(40, 20, 200, 40, 40));
        bundle.write("img/red.png", image_test_support::solidPng(4, 4, 255, 0, 0));
        const std::string templates = kContainersTemplates;
        bundle.write("ui/config/ui_config_common.xml",
                     image_test_support::Bytes(templates.begin(), templates.end()));
        // Drops a manager left from an earlier test, so the next sharedUIXMLMgr() reads the
        // templates from this bundle.
        UIXMLMgr::purgeData();
        // Nodes built without parent (the wheel's cells) measure against the anchors.
        app.reset(new Tessarine::AppDelegate());
        app->createAnchorNodes(CCPoint(0, 0), CCSize(1280, 720));
        mgr = UIXMLMgr::sharedUIXMLMgr();
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        // The director only takes the scene over in its next loop. The frame(0) below does that,
        // and nodes added afterwards run at once.
        director->runWithScene(scene);
        // The scene becomes the owner through addChild. That has to happen before the first frame,
        // because the loop empties the autorelease pool and would otherwise free the parent.
        parent = new ActionHost();
        parent->autorelease();
        parent->setContentSize(CCSize(600, 400));
        scene->addChild(parent);
        frame(0);
        // Starts last, so the log holds only lines written by the test itself and can be compared
        // as a whole.
        log.reset(new LogCapture());
    }
    // Ends the capture first, so lines logged while things are torn down are not recorded, then
    // drops the manager and the anchors before the engine they live in.
    void TearDown() override {
        log.reset();
        UIXMLMgr::purgeData();
        app.reset();
        engine_test_support::purgeEngine();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
    }

    // The clock is stepped by hand and one loop run, so the loop sees exactly this much time as
    // passed. It also empties the autorelease pool: a node that is neither attached nor retained
    // does not outlive a frame.
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }

    // The document stays in docs until the end of the test, and the returned node points into it.
    // A parse error is reported with its text but does not stop the test.
    XmlNode* xml(const std::string& text) {
        docs.emplace_back(new XmlParse());
        EXPECT_NE(docs.back()->Parse(text.c_str(), static_cast<unsigned long>(-1)), nullptr) << text;
        return docs.back().get();
    }

    // Builds the child elements of <root>...</root> below the parent.
    bool build(const std::string& children) {
        // The root element only wraps the children; its own name and attributes play no part in
        // these tests.
        return mgr->createChildFromXml(parent, xml("<root>" + children + "</root>"));
    }

    // Whole lines are compared, so a longer line that contains the text is not counted.
    size_t logCount(const std::string& line) const {
        size_t count = 0;
        for (const std::string& l : log->lines())
            if (l == line) ++count;
        return count;
    }

    // Looks below the fixture's parent unless another node is given. Null means either no child
    // with that tag or one of another class, which is why the tests assert on it first.
    template <class T>
    T* child(int tag, CCNode* in = nullptr) {
        return dynamic_cast<T*>((in ? in : parent)->getChildByTag(tag));
    }

    // Declared first and therefore destroyed last, after the members that may still use its files.
    image_test_support::TempBundle bundle;
    std::vector<std::unique_ptr<XmlParse>> docs;
    // A pointer, so the capture can begin at the end of SetUp and end at the start of TearDown
    // instead of lasting as long as the fixture.
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Tessarine::AppDelegate> app;
    UIXMLMgr* mgr = nullptr;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    // Not retained here: it lives as long as the scene holds it.
    ActionHost* parent = nullptr;
};

// ---- every container loader ----

typedef ContainersBase XmlLoaderContainersShape;

// Hands a plain node to init and null to set for six loaders, then a plain node to the steps that
// only some of them add. The log has to grow by one line per call.
TEST_F(XmlLoaderContainersShape, EveryStepChecksTheNodeType) {
    XmlNode* el = xml("<c t='1'/>");
    CCNode* plain = CCNode::create();
    const char* const types[] = {"clip_layer", "scrolllayer",  "linear_layout",
                                 "menu",       "wheel_scroll", "particle"};
    // Counted along with the calls: 6 * 2 for init and set, 3 for the after-children steps and 1
    // for the scroll content make 16 expected lines.
    size_t failures = 0;
    for (const char* type : types) {
        CXmlLoader* loader = mgr->getXmlLoader(type);
        ASSERT_NE(loader, nullptr) << type;
        EXPECT_FALSE(loader->initFromXml(plain, el, nullptr)) << type;
        EXPECT_FALSE(loader->setDataFromXml(nullptr, el, nullptr)) << type;
        failures += 2;
    }
    // The loaders with an after-children step of their own.
    for (const char* type : {"linear_layout", "menu", "wheel_scroll"}) {
        EXPECT_FALSE(mgr->getXmlLoader(type)->onAfterChildPrepared(plain, el, nullptr)) << type;
        ++failures;
    }
    Tessarine::CScrollLayerXmlLoader* scroll =
        dynamic_cast<Tessarine::CScrollLayerXmlLoader*>(mgr->getXmlLoader("scrolllayer"));
    ASSERT_NE(scroll, nullptr);
    // The scroll loader builds its content in a step of its own, so the type check of that step is
    // called directly.
    EXPECT_FALSE(scroll->createChildFromXml(plain, el));
    ++failures;
    EXPECT_EQ(logCount(kContainersWrongType), failures);
    EXPECT_EQ(plain->getChildrenCount(), 0u);
}

// Builds from the registry's loaders without a parent, the path used for cells and scrolled
// content, which are made before they are attached.
TEST_F(XmlLoaderContainersShape, EveryContainerCanBeMadeWithoutParent) {
    struct Case {
        const char* type;
        // A plain function pointer is enough because the lambdas below capture nothing. It lets
        // one table check six different classes.
        bool (*isRightClass)(CCNode*);
    } cases[] = {
        {"clip_layer", [](CCNode* n) { return dynamic_cast<CommonClipLayer*>(n) != nullptr; }},
        {"scrolllayer", [](CCNode* n) { return dynamic_cast<CommonScrollLayer*>(n) != nullptr; }},
        {"linear_layout", [](CCNode* n) { return dynamic_cast<LinearLayoutLayer*>(n) != nullptr; }},
        {"menu", [](CCNode* n) { return dynamic_cast<CMenuFrame*>(n) != nullptr; }},
        {"wheel_scroll", [](CCNode* n) { return dynamic_cast<WheelScroll*>(n) != nullptr; }},
        {"particle", [](CCNode* n) { return dynamic_cast<CommonNode*>(n) != nullptr; }},
    };
    for (const Case& c : cases) {
        // The scroll layer needs content to be quiet; without it it logs and stays empty.
        CCNode* node = mgr->getXmlLoader(c.type)->createNodeFromXml(
            xml("<c t='9'><child ctype='node' t='1'/></c>"), nullptr);
        ASSERT_NE(node, nullptr) << c.type;
        EXPECT_TRUE(c.isRightClass(node)) << c.type;
        EXPECT_EQ(node->getParent(), nullptr) << c.type;
        // The tag is read here to show that attributes are applied without a parent too.
        EXPECT_EQ(dynamic_cast<UITagProtocol*>(node)->getUITag(), 9) << c.type;
    }
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// The same rules as for the layer loader called directly: popup='0' still switches the popup on,
// and the main-layer bit is added to the z-order, not put in its place.
TEST_F(XmlLoaderContainersShape, LayerPopupAndMainLayerThroughTheRegistry) {
    ASSERT_TRUE(
        build("<child ctype='layer' t='1' zorder='5' is_main_layer='1' popup='0'/>"
              "<child ctype='layer' t='2' zorder='5'/>"));
    CommonLayer* main = child<CommonLayer>(1);
    CommonLayer* plainLayer = child<CommonLayer>(2);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(plainLayer, nullptr);
    EXPECT_EQ(main->getZOrder(), 5 | 0x8000000);
    EXPECT_TRUE(main->popupEnabled);
    EXPECT_EQ(plainLayer->getZOrder(), 5);
    EXPECT_FALSE(plainLayer->popupEnabled);
}

// ---- clip_layer, particle ----

typedef ContainersBase XmlLoaderContainersPlain;

// One element carries a size, a z-order, a background, a rotation and a child, so a step missing
// from the clip layer's loader shows up here.
TEST_F(XmlLoaderContainersPlain, ClipLayerTakesTheCommonAttributesAndBackground) {
    ASSERT_TRUE(
        build("<child ctype='clip_layer' t='3' zorder='2' csize='100,50,0,0' position='5,5,0,0,0,0' "
              "bgImg='img/red.png' bgsyn='1' rotate='30'><child ctype='node' t='4'/></child>"));
    CommonClipLayer* clip = child<CommonClipLayer>(3);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getZOrder(), 2);
    EXPECT_TRUE(clip->getContentSize().equals(CCSize(100, 50)));
    EXPECT_NE(clip->getChildByTag(-3), nullptr);
    EXPECT_NE(child<CommonNode>(4, clip), nullptr);
    EXPECT_FLOAT_EQ(clip->getRotation(), 30);
    // The layout has no touch attribute, so loading must leave the class's default flags as they
    // are.
    EXPECT_EQ(clip->getTouchFlags(), CommonClipLayer::kDefaultTouchFlags);
}

// Without an effect the holder is still made and placed. The expected point is the centre of the
// 600 x 400 parent moved by the 10: 300 + 10 = 310 and 400 / 2 = 200.
TEST_F(XmlLoaderContainersPlain, ParticleWithoutPrtIsAnEmptyNode) {
    ASSERT_TRUE(build("<child ctype='particle' t='6' position='5,5,10,0,0,0'/>"));
    CommonNode* node = child<CommonNode>(6);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_TRUE(node->getPosition().equals(CCPoint(310, 200)));
}

// A particle plist whose emitter runs `duration` seconds (-1: for ever).
std::string particlePlist(const char* duration) {
    return std::string(
               "<plist><dict><key>maxParticles</key><integer>4</integer>"
               "<key>particleLifespan</key><real>1</real><key>emitterType</key><integer>0</integer>"
               "<key>startParticleSize</key><real>8</real><key>duration</key><real>") +
           duration + "</real><key>textureFileName</key><string>spark.png</string></dict></plist>";
}

class XmlLoaderContainersParticle : public ContainersBase {
protected:
    // The base has to run first, because it empties the engine and the manager. The effect files
    // can follow, since they are read only when a particle element is built.
    void SetUp() override {
        ContainersBase::SetUp();
        bundle.write("fx/spark.png", image_test_support::solidPng(8, 8, 255, 255, 255));
        const std::string once = particlePlist("0.5");
        bundle.write("fx/once.plist", image_test_support::Bytes(once.begin(), once.end()));
        const std::string endless = particlePlist("-1");
        bundle.write("fx/endless.plist", image_test_support::Bytes(endless.begin(), endless.end()));
    }

    // Returns null unless the holder has exactly one child and that child is a particle system, so
    // a second effect or a stray node fails the test as well.
    static cocos2d::CCParticleSystemQuad* systemOf(CCNode* holder) {
        if (!holder || holder->getChildrenCount() != 1) return nullptr;
        return dynamic_cast<cocos2d::CCParticleSystemQuad*>(
            static_cast<CCNode*>(holder->getChildren()->objectAtIndex(0)));
    }
};

// The effect stands at the holder's origin at scale 1 and plays its duration
// once; then it takes itself out of the holder, which stays.
TEST_F(XmlLoaderContainersParticle, PlaysOnceThenRemovesItself) {
    ASSERT_TRUE(build("<child ctype='particle' t='7' zorder='3' csize='50,50,0,0' prt='fx/once.plist'/>"));
    CommonNode* holder = child<CommonNode>(7);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getZOrder(), 3);
    cocos2d::CCParticleSystemQuad* system = systemOf(holder);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->getPosition().equals(CCPoint(0, 0)));
    EXPECT_FLOAT_EQ(system->getScale(), 1.0f);
    // The removal is an action on the holder, not on the effect, so it can be counted and stopped
    // with the holder.
    EXPECT_EQ(holder->numberOfRunningActions(), 1u);

    // Two frames bring the time to 0.4, short of the duration of 0.5, and the next to 0.7, past
    // it. If the first tick only starts the action, the times are 0.3 and 0.6 and fall on the same
    // sides of 0.5.
    frame(0.1f);
    frame(0.3f);
    EXPECT_EQ(systemOf(holder), system) << "removed before its duration";
    frame(0.3f);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    EXPECT_EQ(holder->numberOfRunningActions(), 0u);
    // The holder itself is still in the parent; only its child and the action are gone.
    EXPECT_EQ(child<CommonNode>(7), holder);
}

// An endless emitter has no end to wait for and stays with its holder; a file
// that gives no system leaves an empty holder. Neither runs an action.
TEST_F(XmlLoaderContainersParticle, EndlessOrMissingEffectsRunNoRemoval) {
    struct Case {
        const char* element;
        bool hasSystem;
    } cases[] = {
        {"<child ctype='particle' t='1' prt='fx/endless.plist'/>", true},
        {"<child ctype='particle' t='2' prt='fx/none.plist'/>", false},
        {"<child ctype='particle' t='3' prt='fx/spark.png'/>", false},
    };
    // The three elements are built first and then share the frames, so the wait is spent once.
    for (const Case& c : cases) ASSERT_TRUE(build(c.element)) << c.element;
    // Five seconds are ten times the duration of the timed effect, long enough for a removal
    // started by mistake to show.
    for (int second = 0; second < 5; ++second) frame(1.0f);
    // The tags 1 to 3 in the elements follow the order of the table, so a new row needs the next
    // tag.
    int tag = 1;
    for (const Case& c : cases) {
        CommonNode* holder = child<CommonNode>(tag++);
        ASSERT_NE(holder, nullptr) << c.element;
        EXPECT_EQ(systemOf(holder) != nullptr, c.hasSystem) << c.element;
        EXPECT_EQ(holder->getChildrenCount(), c.hasSystem ? 1u : 0u) << c.element;
        EXPECT_EQ(holder->numberOfRunningActions(), 0u) << c.element;
    }
}

// `prt` comes from the template when the element has none; a holder that
// is dropped before the effect ends takes the pending removal with it.
TEST_F(XmlLoaderContainersParticle, TemplateEffectAndEarlyRemoval) {
    const std::string templates =
        "<common><child name='spark_tpl' ctype='particle' prt='fx/once.plist'/></common>";
    bundle.write("ui/config/ui_config_common.xml", image_test_support::Bytes(templates.begin(), templates.end()));
    // The manager keeps the templates it has read, so it is dropped and made again to see the new
    // file. mgr has to be set anew because the old pointer is no longer valid after the purge.
    UIXMLMgr::purgeData();
    mgr = UIXMLMgr::sharedUIXMLMgr();
    ASSERT_TRUE(build("<child common_type='spark_tpl' t='8'/>"));
    CommonNode* holder = child<CommonNode>(8);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(systemOf(holder), nullptr);
    EXPECT_EQ(holder->numberOfRunningActions(), 1u);
    // Removing with cleanup stops the holder's actions. The pointer is not used after this,
    // because the parent's reference may have been the last one.
    holder->removeFromParentAndCleanup(true);
    // Runs past the 0.5-second duration, when a removal that was still pending would have acted on
    // a node that is gone.
    frame(1.0f);
    EXPECT_EQ(child<CommonNode>(8), nullptr);
}

// ---- scrolllayer ----

typedef ContainersBase XmlLoaderContainersScroll;

// The scroll layer's csize sets the visible view, while the scrolled size comes from the content:
// five cells of 100 make 500 under a 400-high view.
TEST_F(XmlLoaderContainersScroll, ViewFromCsizeContentFromTheChildren) {
    std::string cells;
    for (int i = 1; i <= 5; ++i)
        cells += "<child ctype='node' t='" + std::to_string(i) + "' csize='0,100,1,0'/>";
    ASSERT_TRUE(
        build("<child ctype='scrolllayer' t='1' csize='0,400,1,0'>"
              "<child ctype='linear_layout' t='2' dir='1' csize='0,0,1,0'>" +
              cells + "</child><child ctype='node' t='99'/></child>"));
    CommonScrollLayer* scroll = child<CommonScrollLayer>(1);
    ASSERT_NE(scroll, nullptr);
    // The first child element itself becomes the container; it is not wrapped in another node.
    LinearLayoutLayer* content = dynamic_cast<LinearLayoutLayer*>(scroll->getContainer());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getParent(), scroll);
    EXPECT_EQ(content->getUITag(), 2);
    EXPECT_TRUE(scroll->getViewSize().equals(CCSize(600, 400)));
    // The cells are as wide as the content, whose csize took the scroll
    // view's visible width.
    EXPECT_TRUE(scroll->getContentSize().equals(CCSize(600, 500)));
    EXPECT_TRUE(content->getContentSize().equals(CCSize(600, 500)));
    EXPECT_EQ(content->getChildrenCount(), 5u);
    // Anchored bottom-left and showing the top of the content.
    EXPECT_TRUE(scroll->getAnchorPoint().equals(CCPoint(0, 0)));
    // The view shows the top: 400 - 500 = -100. The first cell is the topmost, so its lower edge
    // is at 500 - 100 = 400.
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, -100);
    EXPECT_FLOAT_EQ(content->getChildByTag(1)->getPositionY(), 400);
    // Only the first child element is the content.
    EXPECT_EQ(scroll->getChildByTag(99), nullptr);
    EXPECT_EQ(content->getChildByTag(99), nullptr);
}

// Without scrolldir the view scrolls both ways. The number is mapped to a direction, and one that
// names none turns scrolling off and does not fall back to the default.
TEST_F(XmlLoaderContainersScroll, AnchorAndDirection) {
    struct Case {
        const char* attrs;
        ext::CCScrollViewDirection direction;
        CCPoint anchor;
    } cases[] = {
        {"", ext::kCCScrollViewDirectionBoth, CCPoint(0, 0)},
        {"scrolldir='0' ap_x='0.5'", ext::kCCScrollViewDirectionHorizontal, CCPoint(0.5f, 0)},
        {"scrolldir='1'", ext::kCCScrollViewDirectionVertical, CCPoint(0, 0)},
        {"scrolldir='2'", ext::kCCScrollViewDirectionBoth, CCPoint(0, 0)},
        {"scrolldir='-1'", ext::kCCScrollViewDirectionNone, CCPoint(0, 0)},
        // Not a direction: scrolls nowhere, also when far out of range.
        {"scrolldir='7'", ext::kCCScrollViewDirectionNone, CCPoint(0, 0)},
        {"scrolldir='99999999999999'", ext::kCCScrollViewDirectionNone, CCPoint(0, 0)},
    };
    // Earlier layers stay in the parent, so each row gets a new tag and child() finds the one just
    // built.
    int tag = 1;
    for (const Case& c : cases) {
        ASSERT_TRUE(build("<child ctype='scrolllayer' t='" + std::to_string(tag) + "' csize='0,100,1,0' " +
                          c.attrs + "><child ctype='node'/></child>"));
        CommonScrollLayer* scroll = child<CommonScrollLayer>(tag++);
        ASSERT_NE(scroll, nullptr) << c.attrs;
        EXPECT_EQ(scroll->getDirection(), c.direction) << c.attrs;
        EXPECT_TRUE(scroll->getAnchorPoint().equals(c.anchor)) << c.attrs;
    }
}

// When the content cannot be made, the scroll layer still stands, with the empty container it
// started with. Only the first child element is tried: in the second row the valid node after the
// faulty one is not used instead.
TEST_F(XmlLoaderContainersScroll, ContentFailuresLeaveTheProvisionalContainer) {
    struct Case {
        const char* content;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {"read xml faild: scroll layer cannot find the data of Container"}},
        {"<child t='50'/><child ctype='node' t='99'/>", {"read xml faild: no data of [ctype]"}},
        {"<child common_type='wheel_cell'/>", {"read xml faild: no data of [ctype]"}},
        {"<child ctype='nosuch'/>", {"read xml faild: cannot find xmlloader for this type [nosuch]"}},
        // Buttons can only be built into a parent.
        {"<child ctype='btn' img_normal='img/item.png'/>",
         {"Load Xml failed: no use loader for createNodeFromXml",
          "read xml faild: cannot create pContainerNode for CommonScrollLayer"}},
    };
    int tag = 1;
    for (const Case& c : cases) {
        log->clear();
        // The build succeeds even though the content failed, so the log is the only sign of the
        // problem.
        ASSERT_TRUE(build("<child ctype='scrolllayer' t='" + std::to_string(tag) + "' csize='0,100,1,0'>" +
                          c.content + "</child>"));
        CommonScrollLayer* scroll = child<CommonScrollLayer>(tag++);
        ASSERT_NE(scroll, nullptr) << c.content;
        // The full list of lines is compared, in order. That is why the log is cleared before each
        // row.
        EXPECT_EQ(log->lines(), c.lines) << c.content;
        CCNode* container = scroll->getContainer();
        ASSERT_NE(container, nullptr) << c.content;
        // Nodes built from a layout carry the tag protocol, as the tests above show; a container
        // without it was not made from the element.
        EXPECT_EQ(dynamic_cast<UITagProtocol*>(container), nullptr) << c.content;
        EXPECT_EQ(container->getChildrenCount(), 0u) << c.content;
        // The provisional container is as large as the view: a width of 1 * 600 and a height of
        // 100.
        EXPECT_TRUE(scroll->getContentSize().equals(CCSize(600, 100))) << c.content;
    }
}

// The template supplies the size, but the content is looked for only below the element itself.
// This element has no children, so the missing-content line is logged even though the template has
// a child.
TEST_F(XmlLoaderContainersScroll, TemplateChildrenAreNotTheContent) {
    ASSERT_TRUE(build("<child common_type='scroll_tpl' t='1'/>"));
    CommonScrollLayer* scroll = child<CommonScrollLayer>(1);
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(log->contains("read xml faild: scroll layer cannot find the data of Container"));
    EXPECT_EQ(scroll->getContainer()->getChildByTag(77), nullptr);
    // The template's csize still sizes the provisional container.
    EXPECT_TRUE(scroll->getContentSize().equals(CCSize(600, 100)));
}

TEST_F(XmlLoaderContainersScroll, ContentRunsItsActionOnceFromInsideTheView) {
    // The content is filled detached and then again inside the scroll view;
    // its action runs once, and its callfunc finds the handler above the view.
    ASSERT_TRUE(
        build("<child ctype='scrolllayer' t='1' csize='0,100,1,0'>"
              "<child ctype='node' t='2' csize='0,300,1,0' "
              "action='sequence(delay(0.5),callfunc(onStep))'/></child>"));
    CommonScrollLayer* scroll = child<CommonScrollLayer>(1);
    ASSERT_NE(scroll, nullptr);
    CCNode* content = scroll->getContainer();
    ASSERT_NE(dynamic_cast<CommonNode*>(content), nullptr);
    // Filling the content a second time must not start its action again; two running actions would
    // step the counter twice.
    EXPECT_EQ(content->numberOfRunningActions(), 1u);
    EXPECT_TRUE(scroll->getContentSize().equals(CCSize(600, 300)));
    // Sixty frames of 1/30 second make two seconds, well past the delay of 0.5, so a second run
    // would be counted as well.
    for (int i = 0; i < 60; ++i) frame(1.0f / 30);
    EXPECT_EQ(parent->steps, 1);
    EXPECT_EQ(content->numberOfRunningActions(), 0u);
}

// ---- linear_layout ----

typedef ContainersBase XmlLoaderContainersLinear;

// A column is as wide as its widest cell and as high as the sum: 40 by 20 + 10 = 30, or 35 with a
// spacing of 5. A row adds the widths: 30 + 10 + 40 = 80 by 20.
TEST_F(XmlLoaderContainersLinear, DirectionAndSpacing) {
    struct Case {
        const char* attrs;
        CCSize size;
        float secondX;
        float secondY;
    } cases[] = {
        // Cells 30 x 20 and 40 x 10.
        {"", CCSize(40, 30), 0, 0},                        // a column by default
        {"dir='0' space='10,5'", CCSize(80, 20), 40, 10},  // a row, top-aligned
        {"dir='1' space='10,5'", CCSize(40, 35), 0, 0},
        {"dir='0' space='10,5,1'", CCSize(70, 20), 30, 10},  // not two numbers: no spacing
        {"dir='0' space='10'", CCSize(70, 20), 30, 10},
    };
    int tag = 1;
    for (const Case& c : cases) {
        ASSERT_TRUE(build("<child ctype='linear_layout' t='" + std::to_string(tag) + "' " + c.attrs +
                          "><child ctype='node' t='1' csize='30,20,0,0'/>"
                          "<child ctype='node' t='2' csize='40,10,0,0'/></child>"));
        // The lower cell of a column sits at y 0. In a row the second cell starts at 30 + 10 = 40
        // and hangs from the top edge, so its y is 20 - 10 = 10.
        LinearLayoutLayer* layout = child<LinearLayoutLayer>(tag++);
        ASSERT_NE(layout, nullptr) << c.attrs;
        // Laid out as soon as the children exist, before any frame.
        EXPECT_FALSE(layout->layoutDirty) << c.attrs;
        EXPECT_TRUE(layout->getContentSize().equals(c.size))
            << c.attrs << " " << layout->getContentSize().width << "x" << layout->getContentSize().height;
        CCNode* second = layout->getChildByTag(2);
        EXPECT_FLOAT_EQ(second->getPositionX(), c.secondX) << c.attrs;
        EXPECT_FLOAT_EQ(second->getPositionY(), c.secondY) << c.attrs;
    }
}

// The number does not fit an int and is held at the largest one. That is neither a row nor a
// column, so no cell is placed and the size stays 0 x 0.
TEST_F(XmlLoaderContainersLinear, OutOfRangeDirectionPlacesNothing) {
    ASSERT_TRUE(
        build("<child ctype='linear_layout' t='1' dir='77777777777'>"
              "<child ctype='node' t='1' csize='30,20,0,0'/></child>"));
    LinearLayoutLayer* layout = child<LinearLayoutLayer>(1);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getDirection(), 2147483647);
    EXPECT_TRUE(layout->getContentSize().equals(CCSize(0, 0)));
}

// ---- menu ----

typedef ContainersBase XmlLoaderContainersMenu;

// One alignment attribute with the gap expected between two 40 x 20 buttons, or the line logged in
// place of an alignment.
struct MenuAlignCase {
    const char* attrs;
    bool horizontal;
    // The gap beyond the item's own size. It is not used in rows that expect a log line.
    float padding;
    const char* logLine;  // null: nothing logged, aligned
};

// The three numbers are a fixed gap, a share of a width, and the tag of the node whose width is
// meant, where 0 is the parent. '-20,0.5,0' gives -20 + 0.5 * 600 = 280. When both attributes are
// present the horizontal one wins. Failures of alignChildH are logged under the name alignChildV
// too, so the expected lines say V in both cases.
TEST_F(XmlLoaderContainersMenu, AlignmentOfTheItems) {
    const MenuAlignCase cases[] = {
        {"alignChildV='10,0,0'", false, 10, nullptr},
        {"alignChildH='0,0.1,0'", true, 60, nullptr},  // a tenth of the 600-wide parent
        {"alignChildH='0,0.1,0' alignChildV='10,0,0'", true, 60, nullptr},
        // The width also for vertical alignment; the menu itself by its own tag.
        {"alignChildV='-20,0.5,0'", false, 280, nullptr},
        {"alignChildV='0,0.5,1'", false, 0.5f * 40, nullptr},  // item 1 is 40 wide
        {"alignChildH='5,0,nan'", true, 5, nullptr},           // NaN tag: the parent
        {"alignChildV='10,0'", false, 0, "read alignChildV failed : error format"},
        {"alignChildH='10,0,0,0'", true, 0, "read alignChildV failed : error format"},
        {"alignChildV='0,0,42'", false, 0, "read alignChildV failed : cannot find ref node which tag=[42]"},
        {"alignChildV='0,0,1e20'", false, 0,
         "read alignChildV failed : cannot find ref node which tag=[2147483647]"},
        {"", false, 0, "-"},  // no alignment at all
    };
    // Starts at 100 to keep the menus' tags clear of the item tags 1 and 2 and of the 42 that one
    // row needs to be missing.
    int tag = 100;
    for (const MenuAlignCase& c : cases) {
        log->clear();
        ASSERT_TRUE(build("<child ctype='menu' t='" + std::to_string(tag) + "' " + c.attrs +
                          "><child ctype='btn' t='1' img_normal='img/item.png'/>"
                          "<child ctype='btn' t='2' img_normal='img/item.png'/></child>"));
        CMenuFrame* menu = child<CMenuFrame>(tag++);
        ASSERT_NE(menu, nullptr) << c.attrs;
        CCNode* first = menu->getChildByTag(1);
        CCNode* second = menu->getChildByTag(2);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        if (!c.logLine) {
            EXPECT_TRUE(log->lines().empty()) << c.attrs;
            // A row runs to the right, so the second item is 40 plus the gap further along. A
            // column runs downwards, so the first item is higher by 20 plus the gap. The other
            // axis has to agree.
            if (c.horizontal) {
                EXPECT_FLOAT_EQ(second->getPositionX() - first->getPositionX(), 40 + c.padding) << c.attrs;
                EXPECT_FLOAT_EQ(second->getPositionY(), first->getPositionY()) << c.attrs;
            } else {
                EXPECT_FLOAT_EQ(first->getPositionY() - second->getPositionY(), 20 + c.padding) << c.attrs;
                EXPECT_FLOAT_EQ(second->getPositionX(), first->getPositionX()) << c.attrs;
            }
        } else {
            // The "-" row expects no alignment and does not look at the log; the other rows expect
            // exactly one line.
            if (std::string(c.logLine) != "-") {
                EXPECT_EQ(log->lines(), std::vector<std::string>{c.logLine}) << c.attrs;
            }
            // Left where the engine put them.
            EXPECT_TRUE(first->getPosition().equals(second->getPosition())) << c.attrs;
        }
    }
}

// The first menu names its own tag 7 as the reference, and the second takes its alignment from a
// template while its items come from the element.
TEST_F(XmlLoaderContainersMenu, OwnTagAndTemplate) {
    // The menu's own layout tag names the menu (as wide as the window).
    ASSERT_TRUE(
        build("<child ctype='menu' t='7' alignChildH='0,0.5,7'>"
              "<child ctype='btn' t='1' img_normal='img/item.png'/>"
              "<child ctype='btn' t='2' img_normal='img/item.png'/></child>"
              "<child common_type='menu_tpl' t='8'>"
              "<child ctype='btn' t='1' img_normal='img/item.png'/>"
              "<child ctype='btn' t='2' img_normal='img/item.png'/></child>"));
    CMenuFrame* own = child<CMenuFrame>(7);
    ASSERT_NE(own, nullptr);
    // Read from the menu and not written as a number, because it follows the window. The distance
    // between the items is then 40 + 0 + 0.5 * menuWidth.
    const float menuWidth = own->getContentSize().width;
    EXPECT_FLOAT_EQ(own->getChildByTag(2)->getPositionX() - own->getChildByTag(1)->getPositionX(),
                    40 + 0.5f * menuWidth);
    CMenuFrame* templated = child<CMenuFrame>(8);
    ASSERT_NE(templated, nullptr);
    // From the template's '5,0,0': the item height of 20 and a fixed gap of 5.
    EXPECT_FLOAT_EQ(templated->getChildByTag(1)->getPositionY() - templated->getChildByTag(2)->getPositionY(),
                    20 + 5);
    // No background for a menu.
    EXPECT_EQ(own->getChildByTag(-3), nullptr);
}

// Tag 0 means the parent, and this menu has none. The alignment is skipped with a log line, and
// the step still returns true, so a missing reference does not make the load fail.
TEST_F(XmlLoaderContainersMenu, WithoutParentTheParentReferenceIsMissing) {
    CCNode* menu = mgr->getXmlLoader("menu")->createNodeFromXml(xml("<c alignChildV='1,0,0'/>"), nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(
        mgr->getXmlLoader("menu")->onAfterChildPrepared(menu, xml("<c alignChildV='1,0,0'/>"), nullptr));
    EXPECT_TRUE(log->contains("read alignChildV failed : cannot find ref node which tag=[0]"));
}

// ---- wheel_scroll ----

typedef ContainersBase XmlLoaderContainersWheel;

// Each add_unit element gives two separate nodes from the same template, the cell and its copy.
TEST_F(XmlLoaderContainersWheel, EveryAddUnitGivesACellAndACopy) {
    ASSERT_TRUE(
        build("<child ctype='wheel_scroll' t='1' csize='300,60,0,0' unit_width='100'>"
              "<add_unit common_type='wheel_cell'/><add_unit common_type='wheel_cell'/>"
              "<add_unit common_type='wheel_cell'/>"
              "<child ctype='node' t='9'/></child>"));
    WheelScroll* wheel = child<WheelScroll>(1);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->GetUnitWidth(), 100);
    // Asserted before the loop, since the indexes below are only good for three units.
    ASSERT_EQ(wheel->GetUnitCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CommonNode* cell = dynamic_cast<CommonNode*>(wheel->GetUnit(i));
        CommonNode* copy = dynamic_cast<CommonNode*>(wheel->GetCopy(i));
        ASSERT_NE(cell, nullptr) << i;
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_NE(cell, copy) << i;
        // Whole templates, children included.
        EXPECT_NE(cell->getChildByTag(5), nullptr) << i;
        EXPECT_NE(copy->getChildByTag(5), nullptr) << i;
        EXPECT_TRUE(cell->getContentSize().equals(CCSize(100, 60))) << i;
    }
    // Six cells and the ordinary child; add_unit elements are built once.
    EXPECT_EQ(wheel->getChildrenCount(), 7u);
    EXPECT_NE(wheel->getChildByTag(9), nullptr);
    // Resting with a cell centred.
    EXPECT_NE(wheel->getChooseIndex(), -1);
    EXPECT_TRUE(log->lines().empty());
}

// A name without a template is skipped, and the cells around it are still built, so the wheel ends
// up with one unit and not two.
TEST_F(XmlLoaderContainersWheel, AnUnknownTemplateAddsNothing) {
    ASSERT_TRUE(
        build("<child ctype='wheel_scroll' t='1' unit_width='100'>"
              "<add_unit common_type='wheel_cell'/><add_unit common_type='nosuch'/></child>"));
    WheelScroll* wheel = child<WheelScroll>(1);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->GetUnitCount(), 1);
    // Asked twice: for the cell and for its copy.
    EXPECT_EQ(logCount("getXmlLoaderByCommonCtlName faild: cannot find xml of common type [nosuch]"), 2u);
    EXPECT_EQ(
        logCount("createNodeFromCommonCtlName faild: getXmlLoaderByCommonCtlName faild by name[nosuch]"), 2u);
}

// The width comes from the element or its template and is 0 when neither gives one. Larger values
// are held between -65536 and 65536.
TEST_F(XmlLoaderContainersWheel, UnitWidthFromTemplateAndHeldInRange) {
    struct Case {
        const char* attrs;
        int width;
    } cases[] = {
        {"common_type='wheel_tpl'", 80},
        {"ctype='wheel_scroll'", 0},
        {"ctype='wheel_scroll' unit_width='99999999999'", 65536},
        {"ctype='wheel_scroll' unit_width='-99999999999'", -65536},
    };
    int tag = 1;
    // The cells are added in each row, also with a width of 0 or below, so an unusual width must
    // not stop the units from being built.
    for (const Case& c : cases) {
        ASSERT_TRUE(
            build("<child t='" + std::to_string(tag) + "' " + c.attrs +
                  "><add_unit common_type='wheel_cell'/><add_unit common_type='wheel_cell'/></child>"));
        WheelScroll* wheel = child<WheelScroll>(tag++);
        ASSERT_NE(wheel, nullptr) << c.attrs;
        EXPECT_EQ(wheel->GetUnitWidth(), c.width) << c.attrs;
        EXPECT_EQ(wheel->GetUnitCount(), 2) << c.attrs;
    }
}

// Loading a template that leads back to itself has to end by itself, with a log line and the
// remaining cells in place.
TEST_F(XmlLoaderContainersWheel, ACellTemplateHoldingItselfStops) {
    // Its cells are carousels of the same template: one level is built, the
    // next is refused instead of recursing without end.
    ASSERT_TRUE(
        build("<child t='1' common_type='wheel_self'>"
              "<add_unit common_type='wheel_self'/><add_unit common_type='wheel_cell'/></child>"));
    WheelScroll* wheel = child<WheelScroll>(1);
    ASSERT_NE(wheel, nullptr);
    // The outer wheel takes the two add_unit elements written in the layout above: one inner wheel
    // and one plain cell.
    ASSERT_EQ(wheel->GetUnitCount(), 2);
    WheelScroll* inner = dynamic_cast<WheelScroll*>(wheel->GetUnit(0));
    ASSERT_NE(inner, nullptr);
    // The inner wheel is built from the template's own list. wheel_self is refused there and
    // wheel_cell is built, which leaves one unit at index 0.
    EXPECT_EQ(inner->GetUnitCount(), 1);
    EXPECT_NE(dynamic_cast<CommonNode*>(inner->GetUnit(0)), nullptr);
    // Refused once for the cell and once for the copy.
    EXPECT_EQ(logCount("read xml faild: common type [wheel_self] contains itself"), 2u);
}

}  // namespace xmlloadercontainers_test
