// The element loader base: its defaults, the default after-children step, the
// node factory's order and failures, the `scene` loader, and the binding of a
// button to its handler by name.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/CommonNode.h"
#include "ui/layout/LayoutCoreTestSupport.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

namespace xmlloader_test {

using layoutcore_test_support::LogCapture;
using layoutcore_test_support::parseXml;
using layoutcore_test_support::RecNode;
using layoutcore_test_support::recordedSteps;
using layoutcore_test_support::RecordingLoader;
using Tessarine::CXmlLoader;
using Tessarine::SelectorObject;
using Tessarine::UIXMLMgr;

// An empty bundle for the manager the after-children step uses; every test
// leaves no manager and an empty autorelease pool behind.
class XmlLoaderBaseTest : public ::testing::Test {
protected:
    // The manager is purged before the new bundle exists, so nothing loaded by an earlier test
    // carries over. The recorded steps are a shared list that has to be emptied too, because the
    // factory tests compare it whole.
    void SetUp() override {
        UIXMLMgr::purgeData();
        recordedSteps().clear();
        bundle.reset(new image_test_support::TempBundle());
    }
    // Teardown order matters: the manager goes first, then the engine with its autoreleased
    // objects, and the bundle last, so it outlives whatever was set up on top of it.
    void TearDown() override {
        UIXMLMgr::purgeData();
        engine_test_support::purgeEngine();
        bundle.reset();
    }

    // Held by pointer so that the bundle can be destroyed at a chosen point in TearDown rather
    // than whenever the fixture itself is destroyed.
    std::unique_ptr<image_test_support::TempBundle> bundle;
};

// ---- defaults ----

TEST_F(XmlLoaderBaseTest, BaseStepsAreNeutralAndTheTwoMakersLogAndGiveNull) {
    // Must exist before the calls below, since its lines are compared as a whole list at the end:
    // one message too many fails the test just as a missing one does.
    LogCapture log;
    // Made with plain new, so the test owns the one reference and gives it back with release() at
    // the end.
    CXmlLoader* loader = new CXmlLoader();
    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(parseXml(doc, "<child ctype=\"x\"/>"));
    cocos2d::CCNode* parent = cocos2d::CCNode::create();

    EXPECT_EQ(nullptr, loader->loadNodeFromXml(parent, &doc, nullptr));
    EXPECT_EQ(nullptr, loader->createNodeFromXml(&doc, nullptr));
    // Unlike the two makers, the set and init steps report success and log nothing, so a loader
    // that overrides neither does not stop a load at these steps.
    EXPECT_TRUE(loader->setDataFromXml(parent, &doc, nullptr));
    EXPECT_TRUE(loader->initFromXml(parent, &doc, nullptr));
    EXPECT_FALSE(loader->isCreateChildBySelf());
    EXPECT_EQ(0u, parent->getChildrenCount());
    EXPECT_EQ((std::vector<std::string>{"Load Xml failed: no use loader for loadNodeFromXml",
                                        "Load Xml failed: no use loader for createNodeFromXml"}),
              log.lines());
    loader->release();
}

TEST_F(XmlLoaderBaseTest, SceneLoaderIsAutoreleasedAndKeepsEveryDefault) {
    LogCapture log;
    Tessarine::CSceneXmlLoader* loader = Tessarine::CSceneXmlLoader::create();
    ASSERT_NE(nullptr, loader);
    // One reference with one autorelease pending means the pool holds the sole claim. The test
    // therefore must not release this loader, unlike the one made with new above.
    EXPECT_EQ(1u, loader->retainCount());
    EXPECT_EQ(1u, loader->autoreleaseCount());
    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(parseXml(doc, "<child ctype=\"scene\"/>"));
    // A null parent gives the same result as a real one: the default logs its line and returns
    // null.
    EXPECT_EQ(nullptr, loader->loadNodeFromXml(nullptr, &doc, nullptr));
    EXPECT_TRUE(loader->initFromXml(nullptr, &doc, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Load Xml failed: no use loader for loadNodeFromXml"}), log.lines());
}

TEST_F(XmlLoaderBaseTest, WrongNodeTypeMessage) {
    LogCapture log;
    CXmlLoader::logWrongNodeType();
    // The text is compared letter for letter, spelling included, so a change to the message has to
    // be made here as well.
    EXPECT_EQ((std::vector<std::string>{"read xml failed: cannot trans to requaired type"}), log.lines());
}

// ---- the default after-children step ----

// A CommonNode starts black and fully transparent.

struct AfterStepCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only characters gtest accepts there.
    const char* name;
    const char* element;  // null: no element
    const char* tmpl;     // null: no template
    bool colourNode;      // a CommonNode (colour and opacity) or a plain node
    float rotation;
    // Expected colour and opacity are checked for a CommonNode alone; in a plain node's row they
    // are just fillers.
    cocos2d::ccColor3B color;
    GLubyte opacity;
};

class XmlLoaderAfterStep : public XmlLoaderBaseTest, public ::testing::WithParamInterface<AfterStepCase> {};

TEST_P(XmlLoaderAfterStep, AppliesColourOpacityAndRotation) {
    const AfterStepCase& c = GetParam();
    kdx_singlebyte::XmlParse element;
    kdx_singlebyte::XmlParse tmpl;
    // A document is parsed only when the row has text for it. Otherwise a null pointer is passed
    // below, which keeps "no document" apart from "document with empty attributes".
    if (c.element) {
        ASSERT_TRUE(parseXml(element, c.element));
    }
    if (c.tmpl) {
        ASSERT_TRUE(parseXml(tmpl, c.tmpl));
    }
    // Both arms of the conditional need one common pointer type, hence the cast of the first to
    // CCNode.
    cocos2d::CCNode* node = c.colourNode ? static_cast<cocos2d::CCNode*>(Tessarine::CommonNode::create())
                                         : cocos2d::CCNode::create();
    CXmlLoader* loader = new CXmlLoader();
    EXPECT_TRUE(loader->onAfterChildPrepared(node, c.element ? &element : nullptr, c.tmpl ? &tmpl : nullptr));
    loader->release();
    EXPECT_FLOAT_EQ(c.rotation, node->getRotation());
    if (c.colourNode) {
        // This downcast is valid because the same flag chose CommonNode::create() above.
        Tessarine::CommonNode* common = static_cast<Tessarine::CommonNode*>(node);
        EXPECT_EQ(c.color.r, common->getColor().r);
        EXPECT_EQ(c.color.g, common->getColor().g);
        EXPECT_EQ(c.color.b, common->getColor().b);
        EXPECT_EQ(c.opacity, common->getOpacity());
    }
}

// An empty attribute counts as absent, so the template's value is used; a filled one beats the
// template, as 90 beats 10. Opacity is kept in one byte, so 300 ends as 300 - 256 = 44. Black with
// opacity 0 in a row means the starting values were left alone. A template without an element is
// not applied at all, and a colour with two fields instead of three is ignored rather than partly
// stored.
const AfterStepCase kAfterStepCases[] = {
    {"ElementValues", "<c rotate=\"30\" color3=\"10,20,30\" opa=\"128\"/>", nullptr, true, 30.0f, {10, 20, 30}, 128},
    {"TemplateFillsEmptyElementValues", "<c rotate=\"\" color3=\"\"/>",
     "<t rotate=\"-45.5\" color3=\"1,2,3\" opa=\"300\"/>", true, -45.5f, {1, 2, 3}, 44},
    {"ElementWinsOverTemplate", "<c rotate=\"90\"/>", "<t rotate=\"10\"/>", true, 90.0f, {0, 0, 0}, 0},
    {"PlainNodeIsRotatedOnly", "<c rotate=\"12\" color3=\"1,2,3\"/>", nullptr, false, 12.0f, {0, 0, 0}, 0},
    {"NoElementChangesNothing", nullptr, "<t rotate=\"10\" color3=\"1,2,3\"/>", true, 0.0f, {0, 0, 0}, 0},
    {"TwoColourFieldsChangeNothing", "<c color3=\"9,9\"/>", nullptr, true, 0.0f, {0, 0, 0}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlLoaderAfterStep, ::testing::ValuesIn(kAfterStepCases),
                         [](const ::testing::TestParamInfo<AfterStepCase>& info) { return info.param.name; });

TEST_F(XmlLoaderBaseTest, AfterStepWithoutNodeSucceeds) {
    CXmlLoader* loader = new CXmlLoader();
    kdx_singlebyte::XmlParse element;
    ASSERT_TRUE(parseXml(element, "<c rotate=\"30\"/>"));
    // A missing node counts as success even though the element asks for a rotation, so a caller
    // cannot use the result to tell whether anything was applied.
    EXPECT_TRUE(loader->onAfterChildPrepared(nullptr, &element, nullptr));
    loader->release();
}

// ---- the node factory ----

TEST_F(XmlLoaderBaseTest, FactoryInitsDetachedThenAttachesWithLayoutOrderThenSets) {
    RecordingLoader* loader = RecordingLoader::create();
    kdx_singlebyte::XmlParse element;
    ASSERT_TRUE(parseXml(element, "<child id=\"N\" t=\"12\" zorder=\"3\"/>"));
    cocos2d::CCNode* parent = cocos2d::CCNode::create();
    parent->addChild(cocos2d::CCNode::create(), 5);  // a later arrival at a lower z

    // The final true asks for the node to be attached; it takes effect because a parent is given
    // as well.
    RecNode* node = CXmlLoader::createTypeNodeByXmlLoader<RecNode>(parent, loader, &element, nullptr, true);
    ASSERT_NE(nullptr, node);
    // Init runs while the node has no parent, so a failed init leaves the parent untouched. Set
    // runs after the attach and can already rely on the parent, tag and z order. The dash stands
    // where no template was passed.
    EXPECT_EQ((std::vector<std::string>{"construct", "init:N/-", "attach:N", "set:N/-"}), recordedSteps());
    EXPECT_EQ(parent, node->getParent());
    // The tag comes from the attribute t and the z order from zorder; both are in place once the
    // node is a child, so the lookup by tag below finds it.
    EXPECT_EQ(12, node->getTag());
    EXPECT_EQ(3, node->getZOrder());
    EXPECT_EQ(node, parent->getChildByTag(12));
    // The factory autoreleases the node exactly once; the parent's own reference is separate and
    // keeps the child alive after the pool is emptied.
    EXPECT_EQ(1u, node->autoreleaseCount());
}

// The two ways a node can come back without being attached: no parent to attach to, or a caller
// that asks for no attaching.
struct DetachedCase {
    const char* name;
    bool withParent;
    bool add;
};

class XmlLoaderFactoryDetached : public XmlLoaderBaseTest, public ::testing::WithParamInterface<DetachedCase> {};

TEST_P(XmlLoaderFactoryDetached, GivesAnUnattachedAutoreleasedNode) {
    RecordingLoader* loader = RecordingLoader::create();
    kdx_singlebyte::XmlParse element;
    ASSERT_TRUE(parseXml(element, "<child id=\"N\" t=\"4\"/>"));
    cocos2d::CCNode* parent = GetParam().withParent ? cocos2d::CCNode::create() : nullptr;
    RecNode* node = CXmlLoader::createTypeNodeByXmlLoader<RecNode>(parent, loader, &element, nullptr, GetParam().add);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, node->getParent());
    // The pool has the sole reference here, as no parent retains the node. A caller that wants to
    // keep it must retain or attach it before the pool is emptied.
    EXPECT_EQ(1u, node->retainCount());
    EXPECT_EQ(1u, node->autoreleaseCount());
    // Skipping the attach does not skip the set step, which then runs on a node without a parent.
    EXPECT_EQ((std::vector<std::string>{"construct", "init:N/-", "set:N/-"}), recordedSteps());
    if (parent) {
        EXPECT_EQ(0u, parent->getChildrenCount());
    }
}

// Either condition is enough by itself, so each row switches off one and leaves the other on.
const DetachedCase kDetachedCases[] = {
    {"NoParent", false, true},
    {"AddFlagOff", true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlLoaderFactoryDetached, ::testing::ValuesIn(kDetachedCases),
                         [](const ::testing::TestParamInfo<DetachedCase>& info) { return info.param.name; });

TEST_F(XmlLoaderBaseTest, FactoryFailures) {
    LogCapture log;
    RecordingLoader* loader = RecordingLoader::create();
    kdx_singlebyte::XmlParse element;
    // The fail attribute makes the recording loader's init report failure, which the last call in
    // this test depends on. The two calls before it return too early to reach init.
    ASSERT_TRUE(parseXml(element, "<child id=\"N\" fail=\"init\"/>"));
    cocos2d::CCNode* parent = cocos2d::CCNode::create();

    // Nothing to work with: null, silently.
    EXPECT_EQ(nullptr, CXmlLoader::createTypeNodeByXmlLoader<RecNode>(parent, nullptr, &element, nullptr, true));
    EXPECT_EQ(nullptr, CXmlLoader::createTypeNodeByXmlLoader<RecNode>(parent, loader, nullptr, nullptr, true));
    // Checked before the failing init below, because the log and the step list both keep growing
    // through the test. Even the constructor has not run at this point.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(recordedSteps().empty());

    // A failed init: the node goes at once, nothing is attached or set.
    EXPECT_EQ(nullptr, CXmlLoader::createTypeNodeByXmlLoader<RecNode>(parent, loader, &element, nullptr, true));
    // The node was constructed, but the list stops at init: no attach and no set follow.
    EXPECT_EQ((std::vector<std::string>{"construct", "init:N/-"}), recordedSteps());
    EXPECT_EQ(0u, parent->getChildrenCount());
    EXPECT_EQ((std::vector<std::string>{"read xml failed: createTypeNodeByXmlLoader"}), log.lines());
}

// ---- binding a button by handler name ----

// A node that answers the handler names it knows and counts the questions.
class HandlerHolder : public cocos2d::CCNode, public CallbackNodeProtocol {
public:
    // The holder is returned autoreleased, so whoever needs it beyond the pool must retain it or
    // add it to a parent.
    static HandlerHolder* create(std::set<std::string> names) {
        HandlerHolder* holder = new HandlerHolder();
        holder->known = std::move(names);
        holder->autorelease();
        return holder;
    }
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override {
        // Counted before the lookup, so a question about an unknown name counts too. A null answer
        // means "not mine" and lets the search go on to the next ancestor.
        ++asked;
        return known.count(name) ? menu_selector(HandlerHolder::onButton) : nullptr;
    }
    void onButton(cocos2d::CCObject* sender) {
        ++clicks;
        lastSender = sender;
    }

    std::set<std::string> known;
    int asked = 0;
    int clicks = 0;
    // A borrowed pointer, not retained; it is there for comparing with the button that was passed
    // as sender.
    cocos2d::CCObject* lastSender = nullptr;
};

// A menu item that would answer every name itself.
class SelfAnsweringItem : public cocos2d::CCMenuItem, public CallbackNodeProtocol {
public:
    static SelfAnsweringItem* create() {
        SelfAnsweringItem* item = new SelfAnsweringItem();
        item->autorelease();
        return item;
    }
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char*) override {
        ++asked;
        // Gives a handler for any name, so a search that began at the button itself would stop
        // here at once and the expected ancestor would not be found.
        return menu_selector(SelfAnsweringItem::onSelf);
    }
    void onSelf(cocos2d::CCObject*) {}
    int asked = 0;
};

// layer (knows btnOk, btnLayer) > cell > plain node > item.
class XmlLoaderBinding : public XmlLoaderBaseTest {
protected:
    // The base SetUp comes first, because it purges old state and makes the bundle before any node
    // is built.
    void SetUp() override {
        XmlLoaderBaseTest::SetUp();
        layer = HandlerHolder::create({"btnOk", "btnLayer"});
        // One retain on the root is enough for the whole tree, as each parent holds a reference to
        // its child.
        layer->retain();
        cell = HandlerHolder::create({"btnOk"});
        layer->addChild(cell);
        // This node does not implement the callback protocol, so the search has to step over it to
        // reach the cell.
        cocos2d::CCNode* plain = cocos2d::CCNode::create();
        cell->addChild(plain);
        item = SelfAnsweringItem::create();
        plain->addChild(item);
    }
    // The extra reference to the layer is given back before the base TearDown purges the engine;
    // otherwise the tree would outlive that purge.
    void TearDown() override {
        layer->release();
        XmlLoaderBaseTest::TearDown();
    }

    // Parses the texts into the fixture's documents and looks up the handler for the item. EXPECT
    // is used instead of ASSERT because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns bool.
    bool bind(const char* elementText, const char* tmplText, SelectorObject& out) {
        EXPECT_TRUE(parseXml(element, elementText));
        if (tmplText) {
            EXPECT_TRUE(parseXml(tmpl, tmplText));
        }
        return CXmlLoader::getCallBackFunc("callback", &element, tmplText ? &tmpl : nullptr, item, out);
    }

    HandlerHolder* layer = nullptr;
    HandlerHolder* cell = nullptr;
    SelfAnsweringItem* item = nullptr;
    kdx_singlebyte::XmlParse element;
    kdx_singlebyte::XmlParse tmpl;
};

TEST_F(XmlLoaderBinding, NearestAncestorThatKnowsTheNameWins) {
    SelectorObject out;
    ASSERT_TRUE(bind("<b callback=\"btnOk\"/>", nullptr, out));
    // The layer knows btnOk as well, but the cell is nearer to the item. The search ends there,
    // which is why the layer's question count stays at 0 below.
    EXPECT_EQ(static_cast<cocos2d::CCObject*>(cell), out.target);
    ASSERT_NE(nullptr, out.handler);
    EXPECT_EQ(0, item->asked) << "the button itself is never asked";
    EXPECT_EQ(0, layer->asked);

    // The pair calls the cell's handler with the button as sender.
    (out.target->*out.handler)(item);
    EXPECT_EQ(1, cell->clicks);
    EXPECT_EQ(static_cast<cocos2d::CCObject*>(item), cell->lastSender);
}

TEST_F(XmlLoaderBinding, AnAncestorAnsweringNullPassesTheNameOn) {
    SelectorObject out;
    ASSERT_TRUE(bind("<b callback=\"btnLayer\"/>", nullptr, out));
    EXPECT_EQ(static_cast<cocos2d::CCObject*>(layer), out.target);
    // The cell is asked first and answers null, then the layer is asked; one question each shows
    // that no ancestor is asked twice.
    EXPECT_EQ(1, cell->asked);
    EXPECT_EQ(1, layer->asked);
}

TEST_F(XmlLoaderBinding, UnknownNameLeavesTheRecordAsItWas) {
    SelectorObject out;
    // A target set beforehand shows the difference between a record left alone and one that was
    // reset to null by a failed search.
    cocos2d::CCObject* marker = cell;
    out.target = marker;
    EXPECT_FALSE(bind("<b callback=\"btnNobody\"/>", nullptr, out));
    EXPECT_EQ(marker, out.target);
    EXPECT_EQ(nullptr, out.handler);
}

struct ClickSoundCase {
    const char* name;
    const char* element;
    const char* tmpl;
    bool found;
    const char* sound;  // the item's click sound afterwards (it starts as "old.wav")
};

class XmlLoaderClickSound : public XmlLoaderBinding, public ::testing::WithParamInterface<ClickSoundCase> {};

TEST_P(XmlLoaderClickSound, StoredOnlyWhenAHandlerNameIsGiven) {
    const ClickSoundCase& c = GetParam();
    // A known starting value separates three outcomes: still "old.wav" means untouched, "" means
    // cleared, and anything else means replaced.
    item->setClickSound("old.wav");
    SelectorObject out;
    EXPECT_EQ(c.found, bind(c.element, c.tmpl, out));
    EXPECT_STREQ(c.sound, item->getClickSound());
    // The returned flag and the stored handler must agree: true comes with a handler, false leaves
    // it null.
    EXPECT_EQ(c.found, out.handler != nullptr);
}

// What decides is whether a handler name is given, not whether it is found: btnNobody yields
// false, yet the sound becomes "ok.wav". Without a name the old sound stays. With a name but no
// sound in either document, the old one is overwritten with an empty string. Name and sound fall
// back to the template separately, so the name may come from the element and the sound from the
// template.
const ClickSoundCase kClickSoundCases[] = {
    {"HandlerAndSound", "<b callback=\"btnOk\" ClickSound=\"ok.wav\"/>", nullptr, true, "ok.wav"},
    {"SoundWithoutHandlerName", "<b ClickSound=\"ok.wav\"/>", nullptr, false, "old.wav"},
    {"SoundWithUnknownHandler", "<b callback=\"btnNobody\" ClickSound=\"ok.wav\"/>", nullptr, false, "ok.wav"},
    {"HandlerWithoutSoundClearsIt", "<b callback=\"btnOk\"/>", nullptr, true, ""},
    {"TemplateGivesBoth", "<b callback=\"\"/>", "<t callback=\"btnOk\" ClickSound=\"t.wav\"/>", true, "t.wav"},
    {"TemplateGivesSound", "<b callback=\"btnOk\"/>", "<t ClickSound=\"t.wav\"/>", true, "t.wav"},
    {"ElementSoundWins", "<b callback=\"btnOk\" ClickSound=\"e.wav\"/>", "<t ClickSound=\"t.wav\"/>", true, "e.wav"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlLoaderClickSound, ::testing::ValuesIn(kClickSoundCases),
                         [](const ::testing::TestParamInfo<ClickSoundCase>& info) { return info.param.name; });

TEST_F(XmlLoaderBinding, MissingArgumentsGiveFalse) {
    ASSERT_TRUE(parseXml(element, "<b callback=\"btnOk\"/>"));
    SelectorObject out;
    // The three calls leave out the attribute name, the element and the node in turn. The template
    // is null throughout and is not what makes them fail, since other tests bind without one.
    EXPECT_FALSE(CXmlLoader::getCallBackFunc(nullptr, &element, nullptr, item, out));
    EXPECT_FALSE(CXmlLoader::getCallBackFunc("callback", nullptr, nullptr, item, out));
    EXPECT_FALSE(CXmlLoader::getCallBackFunc("callback", &element, nullptr, nullptr, out));
    EXPECT_EQ(nullptr, out.target);
    EXPECT_EQ(nullptr, out.handler);
}

TEST_F(XmlLoaderBinding, DetachedNodeFindsNothingButStillTakesItsSound) {
    // With no parent there is no ancestor to ask, and the item is not asked in their place
    // although it would answer.
    SelfAnsweringItem* lone = SelfAnsweringItem::create();
    ASSERT_TRUE(parseXml(element, "<b callback=\"btnOk\" ClickSound=\"s.wav\"/>"));
    SelectorObject out;
    EXPECT_FALSE(CXmlLoader::getCallBackFunc("callback", &element, nullptr, lone, out));
    EXPECT_EQ(0, lone->asked);
    // The sound is stored even though the search failed, so a false result does not mean that the
    // item was left unchanged.
    EXPECT_STREQ("s.wav", lone->getClickSound());
}

}  // namespace xmlloader_test
