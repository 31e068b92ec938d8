// The common layout attributes: what each attribute does to the node, the
// element/template precedence, the reference nodes (parent, siblings, the
// application's anchors) and the background child.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "extensions/CCScale9Sprite.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

namespace uixmlmgrcommon_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using Tessarine::CNodeXmlLoader;
using Tessarine::CommonLayer;
using Tessarine::CommonNode;
using Tessarine::UIXMLMgr;

// Filled by the log handler below, which has no object to write into. Tests that check for an
// empty log, or for a line from one particular step, clear it just before that step.
std::vector<std::string> g_commonLog;
// The text is copied into a string, so the entry stays valid whatever the logger does with its
// buffer afterwards.
void CaptureCommonLog(const char* line) {
    g_commonLog.push_back(line);
}

// Compares whole lines, not parts of them, so a message with an extra word or another tag does not
// count as found.
bool commonLogHas(const std::string& text) {
    for (const std::string& line : g_commonLog)
        if (line == text) return true;
    return false;
}

// Parsed documents stay alive for the test; the root element of each is the
// element (or template) under test.
class CommonAttribBase : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is put under the test's control before the manager, the loader or any node is
        // made. Time then moves when a test advances it, and TearDown hands the clock back last.
        engine_test_support::useSteppedClock();
        cocos2d::CCSetLogHandler(CaptureCommonLog);
        // Made first: its start-up lines (no shared layout files here) are
        // not what the tests look at.
        UIXMLMgr::sharedUIXMLMgr();
        g_commonLog.clear();
        loader = CNodeXmlLoader::create();
        // create() leaves the object to the autorelease pool, so the fixture takes a reference of
        // its own. TearDown gives it back, and the same goes for the parent.
        loader->retain();
        parent = CommonNode::create();
        parent->retain();
        // The figures in the tables below rest on this size. A fraction of 0.5, for example, is
        // 100 across and 50 up.
        parent->setContentSize(CCSize(200, 100));
    }
    void TearDown() override {
        // Running actions hold their nodes (and the nodes the action
        // manager) until stopped, as leaving a scene would.
        parent->cleanup();
        // Gives back the fixture's reference after the actions have been stopped. The manager and
        // the engine are purged later, once the nodes of the test have been let go.
        parent->release();
        loader->release();
        UIXMLMgr::purgeData();
        // The handler comes off before the engine is purged, so lines logged by that purge do not
        // land in the captured log.
        cocos2d::CCSetLogHandler(nullptr);
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }

    // Null text gives a null node, which lets a table row say "no template" with nullptr. The
    // returned pointer is the parsed document itself, which stands for its root element, and it
    // remains owned by docs.
    XmlNode* xml(const char* text) {
        if (!text) return nullptr;
        docs.emplace_back(new XmlParse());
        // A fatal assertion cannot be used in a function that returns a value, so a parse failure
        // is recorded with the offending text and the test runs on.
        EXPECT_NE(docs.back()->Parse(text, static_cast<unsigned long>(-1)), nullptr) << text;
        return docs.back().get();
    }

    // A sibling already in the parent.
    CommonNode* sibling(int tag, float w, float h) {
        CommonNode* node = CommonNode::create();
        node->setContentSize(CCSize(w, h));
        // The tag is what the *_ref_node attributes search for. The node has to be in the parent
        // before the element that refers to it is built, because references are resolved during
        // that build.
        parent->addChild(node, 0, tag);
        return node;
    }

    // The element built by the node loader under the parent (or without one).
    CommonNode* build(const char* element, const char* tmpl = nullptr, bool attached = true) {
        XmlNode* el = xml(element);
        XmlNode* tp = xml(tmpl);
        // loadNodeFromXml also puts the node into the parent, while createNodeFromXml leaves it
        // without one. The second way is how the tests reach the case where a reference cannot
        // fall back on a parent.
        CCNode* node = attached ? loader->loadNodeFromXml(parent, el, tp) : loader->createNodeFromXml(el, tp);
        // The cast gives null both when the loader returned nothing and when it returned another
        // class, so the callers' null check covers the two cases.
        return dynamic_cast<CommonNode*>(node);
    }

    // Holds pointers rather than parsers, so a growing vector does not move a document that a test
    // still points into.
    std::vector<std::unique_ptr<XmlParse>> docs;
    CNodeXmlLoader* loader = nullptr;
    CommonNode* parent = nullptr;
};

// ---- tag, z-order, anchor point ----

typedef CommonAttribBase UIXMLMgrCommonInit;

TEST_F(UIXMLMgrCommonInit, TagAndZOrderBecomeTheEngineTagAndZOrder) {
    CommonNode* node = build("<child t='12' zorder='3'/>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), parent);
    // The lookup goes through the engine's own tag, while the UI tag is read from the node further
    // down. Both have to come from the one attribute t.
    EXPECT_EQ(parent->getChildByTag(12), node);
    EXPECT_EQ(node->getZOrder(), 3);
    EXPECT_EQ(node->getUITag(), 12);
    EXPECT_EQ(node->getUIZOrder(), 3);
}

// An attribute that is present but empty counts as not given. So t='' takes 7 from the template,
// while zorder='4' is a real value and beats the template's 2.
TEST_F(UIXMLMgrCommonInit, EmptyElementValuesFallBackToTheTemplate) {
    CommonNode* node = build("<child t='' zorder='4'/>", "<tp t='7' zorder='2'/>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getUITag(), 7);
    EXPECT_EQ(node->getZOrder(), 4);
}

TEST_F(UIXMLMgrCommonInit, NullNodeOrElementFails) {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    CommonNode* node = CommonNode::create();
    EXPECT_FALSE(mgr->initCommonDataFromXml(node, static_cast<XmlNode*>(nullptr), nullptr));
    EXPECT_FALSE(mgr->setCommonDataFromXml(node, static_cast<XmlNode*>(nullptr), xml("<tp t='3'/>")));
    EXPECT_FALSE(mgr->initCommonDataFromXml(static_cast<CommonNode*>(nullptr), xml("<c t='3'/>"), nullptr));
    // The template in the second call carried t='3'. The tag is still 0, so a template without an
    // element is refused before anything is applied.
    EXPECT_EQ(node->getUITag(), 0);
}

// The two components are independent. With ap_x='0.5' alone, y keeps the node's own 0, and the
// empty ap_x in the last row changes nothing.
TEST_F(UIXMLMgrCommonInit, AnchorComponentsReplaceOnlyWhatIsGiven) {
    struct Case {
        const char* element;
        float x, y;
    } cases[] = {
        {"<c ap_x='0.5'/>", 0.5f, 0.0f},
        {"<c ap_y='1'/>", 0.0f, 1.0f},
        {"<c ap_x='0.25' ap_y='0.75'/>", 0.25f, 0.75f},
        {"<c ap_x=''/>", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CommonNode* node = build(c.element);
        ASSERT_NE(node, nullptr) << c.element;
        EXPECT_FLOAT_EQ(node->getAnchorPoint().x, c.x) << c.element;
        EXPECT_FLOAT_EQ(node->getAnchorPoint().y, c.y) << c.element;
    }
}

// ---- size ----

typedef CommonAttribBase UIXMLMgrCommonSize;

// The list is width, height, width fraction, height fraction and an optional ratio. The first row
// gives 10 + 0.5 * 200 = 110 by 20 + 0.5 * 100 = 70. A ratio of 0.25 makes the height 200 * 0.25 =
// 50, and -3 makes the width 50 * 3 = 150. Empty fields are dropped before counting, so the last
// row holds two numbers and fails just as three do.
TEST_F(UIXMLMgrCommonSize, CsizeAgainstTheParent) {
    struct Case {
        const char* csize;
        float w, h;
        const char* log;
    } cases[] = {
        {"10,20,0.5,0.5", 110, 70, nullptr},
        {"0,0,1,0,0.25", 200, 50, nullptr},     // ratio: height from width
        {"0,0,0,0.5,-3", 150, 50, nullptr},     // negative ratio: width from height
        {"0,0,1,1,0.0005", 200, 100, nullptr},  // too small a ratio is none
        {"0,0,1,0,0.25,99", 200, 50, nullptr},  // the sixth number is ignored
        {"1,2,3", 5, 6, "Read Xml Faild: error format for csize [1,2,3]"},
        {",,1,,2,", 5, 6, "Read Xml Faild: error format for csize [,,1,,2,]"},
    };
    for (const Case& c : cases) {
        // Rows without a message demand an empty log, so lines from the row before must be gone.
        g_commonLog.clear();
        std::string element = std::string("<c csize='") + c.csize + "'/>";
        CommonNode* node = CommonNode::create();
        // A start size that no valid row produces. It shows that a malformed csize leaves the old
        // size alone instead of setting zero.
        node->setContentSize(CCSize(5, 6));
        parent->addChild(node);
        // Called on a node made here and not through build(), because build() makes its own node
        // and the 5 by 6 start size would be lost.
        UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(node, xml(element.c_str()), nullptr);
        EXPECT_FLOAT_EQ(node->getContentSize().width, c.w) << c.csize;
        EXPECT_FLOAT_EQ(node->getContentSize().height, c.h) << c.csize;
        EXPECT_TRUE(c.log ? commonLogHas(c.log) : g_commonLog.empty()) << c.csize;
    }
}

// The result says whether something went wrong, not whether a size was set: a missing csize is a
// success. Too few numbers, a reference tag that is not found and a null node are the failures.
TEST_F(UIXMLMgrCommonSize, SetSizeReportsItsOutcome) {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    CommonNode* node = CommonNode::create();
    parent->addChild(node);
    EXPECT_TRUE(mgr->setSizeFromXml(node, xml("<c/>"), nullptr));  // not given
    EXPECT_TRUE(mgr->setSizeFromXml(node, xml("<c csize='1,1,0,0'/>"), nullptr));
    EXPECT_FALSE(mgr->setSizeFromXml(node, xml("<c csize='1,1,0'/>"), nullptr));
    EXPECT_FALSE(mgr->setSizeFromXml(node, xml("<c csize='1,1,0,0' csize_ref_node='44'/>"), nullptr));
    EXPECT_FALSE(mgr->setSizeFromXml(nullptr, xml("<c csize='1,1,0,0'/>"), nullptr));
}

TEST_F(UIXMLMgrCommonSize, SiblingReferencesAndTheirMessages) {
    sibling(7, 40, 30);
    CommonNode* node = build("<c csize='0,0,1,1' csize_ref_node='7'/>");
    ASSERT_NE(node, nullptr);
    // 40 by 30 is the sibling's size. The parent would have given 200 by 100.
    EXPECT_TRUE(node->getContentSize().equals(CCSize(40, 30)));

    g_commonLog.clear();
    // A reference that is given but not found does not fall back to the parent. The size stays
    // untouched and the node is built all the same.
    CommonNode* missing = build("<c csize='0,0,1,1' csize_ref_node='8'/>");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->getContentSize().equals(CCSize(0, 0)));
    EXPECT_TRUE(commonLogHas("Read Xml Faild: cannot find csize ref node [tag=8]"));
}

TEST_F(UIXMLMgrCommonSize, CompanionsComeFromTheElementThatSuppliedTheSize) {
    sibling(7, 40, 30);
    // The element's csize_ref_node does not steer the template's csize.
    CommonNode* node = build("<c csize_ref_node='7'/>", "<tp csize='0,0,1,1'/>");
    ASSERT_NE(node, nullptr);
    // The parent's size, since the template's csize came with no reference. A result of 40 by 30
    // would mean that the element's reference had been mixed in.
    EXPECT_TRUE(node->getContentSize().equals(CCSize(200, 100)));
    // The template's csize_ref_node goes with its own csize.
    CommonNode* other = build("<c/>", "<tp csize='0,0,1,1' csize_ref_node='7'/>");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->getContentSize().equals(CCSize(40, 30)));
}

// Children are built in document order, and each gets its size and position before the next one
// exists. An element may therefore refer to earlier siblings but not to later ones.
TEST_F(UIXMLMgrCommonSize, ALaterSiblingCannotBeReferenced) {
    XmlNode* doc =
        xml("<root>"
            "<child ctype='node' t='1' csize='0,0,1,1' csize_ref_node='2' position='1,1,5,5,0,0' "
            "pos_ref_node='2'/>"
            "<child ctype='node' t='2' csize='30,30,0,0'/>"
            "</root>");
    // The two failed references are logged but do not fail the build, and the second child is
    // still made.
    EXPECT_TRUE(UIXMLMgr::sharedUIXMLMgr()->createChildFromXml(parent, doc));
    CCNode* first = parent->getChildByTag(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(parent->getChildByTag(2), nullptr);
    EXPECT_TRUE(first->getContentSize().equals(CCSize(0, 0)));
    EXPECT_TRUE(first->getPosition().equals(CCPoint(0, 0)));
    EXPECT_TRUE(commonLogHas("Read Xml Faild: cannot find csize ref node [tag=2]"));
    EXPECT_TRUE(commonLogHas("Read Xml Faild: cannot find pos ref node [tag=2]"));
}

TEST_F(UIXMLMgrCommonSize, WithoutApplicationThereAreNoAnchors) {
    // The precondition of this test. The anchor nodes belong to the application, so an application
    // left over from elsewhere would change the results below.
    ASSERT_EQ(Tessarine::sharedAppDelegate(), nullptr);
    EXPECT_EQ(UIXMLMgr::getAnchorNode(0), nullptr);
    EXPECT_EQ(UIXMLMgr::getAnchorNode(3), nullptr);
    CommonNode* node = build("<c csize='0,0,1,1'/>", nullptr, false);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->getContentSize().equals(CCSize(0, 0)));
    // With neither a parent nor anchor 0 there is nothing to measure against. The brackets are
    // empty because the element named no reference.
    EXPECT_TRUE(commonLogHas("Read Xml Faild: cannot find csize ref node [tag=]"));
}

// ---- scale ----

typedef CommonAttribBase UIXMLMgrCommonScale;

// The list is the mode, a width and height, and two fractions of the reference. A 50 by 50 node in
// the 200 by 100 parent has the ratios 4 and 2: mode 1 uses one per axis, mode 2 the larger for
// both, mode 3 the smaller for both. Exactly five numbers are needed. A wrong count is logged,
// while an unknown mode just returns false.
TEST_F(UIXMLMgrCommonScale, ModesAgainstTheParent) {
    struct Case {
        const char* scale;
        float sx, sy;
        bool result;
        const char* log;
    } cases[] = {
        {"1,0,0,1,1", 4, 2, true, nullptr},
        {"2,0,0,1,1", 4, 4, true, nullptr},
        {"3,0,0,1,1", 2, 2, true, nullptr},
        {"1,100,50,0,0", 2, 1, true, nullptr},
        {"1.9,0,0,1,1", 4, 2, true, nullptr},  // the mode is truncated
        {"4,0,0,1,1", 1, 1, false, nullptr},   // an unknown mode: silent
        {"1,0,0,1", 1, 1, false, "Read Xml Faild: error format for scale [1,0,0,1]"},
        {"1,0,0,1,1,1", 1, 1, false, "Read Xml Faild: error format for scale [1,0,0,1,1,1]"},
        {"1e30,0,0,1,1", 1, 1, false, nullptr},  // held in range, then unknown
    };
    for (const Case& c : cases) {
        g_commonLog.clear();
        CommonNode* node = CommonNode::create();
        // The scale is the wanted size divided by the node's own size, so the size has to be set
        // before the call. For 100 by 50 wanted, that is 100 / 50 = 2 and 50 / 50 = 1.
        node->setContentSize(CCSize(50, 50));
        parent->addChild(node);
        std::string element = std::string("<c scale='") + c.scale + "'/>";
        EXPECT_EQ(UIXMLMgr::sharedUIXMLMgr()->setScaleFromXml(node, xml(element.c_str()), nullptr), c.result)
            << c.scale;
        EXPECT_FLOAT_EQ(node->getScaleX(), c.sx) << c.scale;
        EXPECT_FLOAT_EQ(node->getScaleY(), c.sy) << c.scale;
        EXPECT_TRUE(c.log ? commonLogHas(c.log) : g_commonLog.empty()) << c.scale;
    }
}

// For csize and position, 0 and negative references name the application's anchors. For scale they
// are plain tags in the parent: tag 0 gives 100 / 50 = 2 and 50 / 50 = 1, and tag -3 gives 25 / 50
// = 0.5.
TEST_F(UIXMLMgrCommonScale, EveryGivenReferenceIsASiblingTag) {
    sibling(0, 100, 50);
    sibling(-3, 25, 25);
    CommonNode* byZero = build("<c csize='50,50,0,0' scale='1,0,0,1,1' scale_ref_node='0'/>");
    ASSERT_NE(byZero, nullptr);
    EXPECT_FLOAT_EQ(byZero->getScaleX(), 2);
    EXPECT_FLOAT_EQ(byZero->getScaleY(), 1);
    CommonNode* byNegative = build("<c csize='50,50,0,0' scale='1,0,0,1,1' scale_ref_node='-3'/>");
    ASSERT_NE(byNegative, nullptr);
    EXPECT_FLOAT_EQ(byNegative->getScaleX(), 0.5f);

    g_commonLog.clear();
    CommonNode* missing = build("<c csize='50,50,0,0' scale='1,0,0,1,1' scale_ref_node='-5'/>");
    ASSERT_NE(missing, nullptr);
    EXPECT_FLOAT_EQ(missing->getScaleX(), 1);
    EXPECT_TRUE(commonLogHas("Read Xml Faild: cannot find scale ref node [tag=-5]"));
}

// ---- position ----

typedef CommonAttribBase UIXMLMgrCommonPosition;

// Placement codes follow a numeric keypad: 1 is bottom-left, 3 bottom-right, 5 the centre, 9
// top-right. Then come an offset and fractions of the reference size. For the 20 by 10 node, 5,5
// gives 100 - 10 = 90 and 50 - 5 = 45, and 9,9 with offset -10 gives 200 - 20 - 10 = 170 and 100 -
// 10 - 10 = 80. With a centred anchor point the same centre is stored as 100, 50.
TEST_F(UIXMLMgrCommonPosition, KeypadPlacementsInTheParent) {
    struct Case {
        const char* attrs;
        float x, y;
        const char* log;
    } cases[] = {
        {"position='5,5,0,0,0,0'", 90, 45, nullptr},
        {"position='9,9,-10,-10,0,0'", 170, 80, nullptr},
        {"position='1,1,0,0,0.5,0.5'", 100, 50, nullptr},
        {"position='0,12,5,5,0,0'", 5, 5, nullptr},  // unknown codes are bottom-left
        {"ap_x='0.5' ap_y='0.5' position='5,5,0,0,0,0'", 100, 50, nullptr},
        {"position='3,3,0,0,0,0' scale='1,40,20,0,0'", 160, 0, nullptr},  // the scaled box
        {"position='5,5,0,0,0'", 0, 0, "Read Xml Faild: error format for position [5,5,0,0,0]"},
        {"position='5,5,0,0,0,0' pos_ref_node='4'", 0, 0, "Read Xml Faild: cannot find pos ref node [tag=4]"},
        {"position='1,1,0,0,0.5,0.5' pos_size_ref_node='3'", 20, 10, nullptr},
        {"position='1,1,0,0,0.5,0.5' pos_size_ref_node='8'", 0, 0,
         "Read Xml Faild: cannot find pos ref node [tag=8]"},
        {"position='1,1,10,0,0,0' pos_ref_node='3'", 70, 40, nullptr},
    };
    CommonNode* three = sibling(3, 40, 20);
    // The place matters to one row: pos_ref_node='3' measures from here, so 60 + 10 = 70 and 40.
    // pos_size_ref_node='3' takes just the size, half of 40 by 20, and still measures from the
    // parent's corner.
    three->setPosition(CCPoint(60, 40));
    for (const Case& c : cases) {
        g_commonLog.clear();
        std::string element = std::string("<c csize='20,10,0,0' ") + c.attrs + "/>";
        // Nodes of earlier rows stay in the parent. None of them has a t, so tags 4 and 8 remain
        // missing for the rows that need that.
        CommonNode* node = build(element.c_str());
        ASSERT_NE(node, nullptr) << c.attrs;
        EXPECT_FLOAT_EQ(node->getPositionX(), c.x) << c.attrs;
        EXPECT_FLOAT_EQ(node->getPositionY(), c.y) << c.attrs;
        EXPECT_TRUE(c.log ? commonLogHas(c.log) : g_commonLog.empty()) << c.attrs;
    }
}

// ---- touch, debug border, visibility, action ----

typedef CommonAttribBase UIXMLMgrCommonFlags;

// Touch turns the usual precedence round: a touch attribute on the template beats the element's,
// even when it is empty. A plain list replaces the default flags, while a leading plus adds to
// them. With no touch attribute on either side the defaults stay.
TEST_F(UIXMLMgrCommonFlags, TouchPrecedence) {
    struct Case {
        const char* element;
        const char* tmpl;
        unsigned int flags;
    } cases[] = {
        {"<c touch='click'/>", nullptr, 0x20000E01u},
        {"<c touch='click'/>", "<tp touch='child'/>", 0x60000E00u},  // the template wins
        {"<c touch='click'/>", "<tp/>", 0x20000E01u},
        {"<c touch='click'/>", "<tp touch=''/>", 0u},  // a present template touch, empty
        {"<c touch=''/>", nullptr, 0u},
        {"<c/>", nullptr, CommonLayer::kDefaultTouchFlags},
        {"<c/>", "<tp/>", CommonLayer::kDefaultTouchFlags},
        {"<c touch='+keyback'/>", nullptr, CommonLayer::kDefaultTouchFlags | 0x100000u},
    };
    for (const Case& c : cases) {
        // A new layer for each row, so that every row starts from the default flags and not from
        // what the row before left.
        CommonLayer* layer = CommonLayer::create();
        EXPECT_TRUE(UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(layer, xml(c.element), xml(c.tmpl)));
        EXPECT_EQ(layer->getTouchFlags(), c.flags) << c.element << " / " << (c.tmpl ? c.tmpl : "-");
    }
}

TEST_F(UIXMLMgrCommonFlags, DebugBorderIsSetOrCleared) {
    struct Case {
        const char* element;
        const char* tmpl;
        bool on;
    } cases[] = {
        {"<c debugborder='1'/>", nullptr, true},
        {"<c debugborder='0'/>", nullptr, false},
        {"<c/>", nullptr, false},  // cleared also when not given
        {"<c/>", "<tp debugborder='2'/>", true},
    };
    for (const Case& c : cases) {
        CommonNode* node = CommonNode::create();
        // Starts from the opposite state, so each row shows a real change. This matters most for
        // the row without the attribute, where the border has to be switched off.
        node->setDebugBorder(!c.on);
        UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(node, xml(c.element), xml(c.tmpl));
        EXPECT_EQ(node->isDebugBorder(), c.on) << c.element;
    }
}

// The element's value is looked at first and the template's is the fallback. A value that reads as
// 0 hides the node, and 'abc' reads as 0. Any other value leaves the node as it was, so a node
// hidden beforehand stays hidden under visible='1'.
TEST_F(UIXMLMgrCommonFlags, VisibleCanOnlyHide) {
    struct Case {
        const char* element;
        const char* tmpl;
        bool startVisible;
        bool visible;
    } cases[] = {
        {"<c visible='1'/>", "<tp visible='0'/>", true, true},
        {"<c/>", "<tp visible='0'/>", true, false},
        {"<c visible='0'/>", nullptr, true, false},
        {"<c visible='1'/>", nullptr, false, false},  // never forced visible
        {"<c visible='abc'/>", nullptr, true, false},
    };
    for (const Case& c : cases) {
        CommonNode* node = CommonNode::create();
        node->setVisible(c.startVisible);
        UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(node, xml(c.element), xml(c.tmpl));
        EXPECT_EQ(node->isVisible(), c.visible) << c.element;
    }
}

TEST_F(UIXMLMgrCommonFlags, ActionRunsOrLogsWithTheUITag) {
    CommonNode* running = build("<c t='41' action='delay(1)'/>");
    ASSERT_NE(running, nullptr);
    // The action lasts one second and the clock is not advanced, so it is still running here and
    // is stopped by the cleanup in TearDown.
    EXPECT_EQ(running->numberOfRunningActions(), 1u);
    EXPECT_TRUE(g_commonLog.empty());

    CommonNode* failing = build("<c t='42' action='foo(1)'/>");
    ASSERT_NE(failing, nullptr);
    EXPECT_EQ(failing->numberOfRunningActions(), 0u);
    EXPECT_TRUE(commonLogHas("UIXMLMgr::setCommonDataFromXml: cannot create action for node=[42]"));
    // The build went on: the node is attached and filled.
    EXPECT_EQ(parent->getChildByTag(42), failing);
}

// The attributes are applied one by one, and a failure in one does not stop the rest. The size
// stays zero after the bad csize, so the centred anchor point adds 0.5 * 0 to the x position, and
// the offsets 3 and 4 come out unchanged.
TEST_F(UIXMLMgrCommonFlags, ABadAttributeLeavesTheOthersApplied) {
    CommonNode* node =
        build("<c t='5' csize='1,2' ap_x='0.5' position='1,1,3,4,0,0' visible='0' debugborder='1'/>");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(commonLogHas("Read Xml Faild: error format for csize [1,2]"));
    EXPECT_FLOAT_EQ(node->getAnchorPoint().x, 0.5f);
    EXPECT_TRUE(node->getPosition().equals(CCPoint(3, 4)));
    EXPECT_FALSE(node->isVisible());
    EXPECT_TRUE(node->isDebugBorder());
}

// ---- colour and opacity ----

typedef CommonAttribBase UIXMLMgrCommonColor;

// Numbers are cut to one byte: 300 becomes 300 - 256 = 44 and 256 becomes 0. A colour needs
// exactly three numbers once empty fields are dropped, otherwise the old colour stays. Colour and
// opacity do not affect each other.
TEST_F(UIXMLMgrCommonColor, ColorAndOpacityRules) {
    struct Case {
        const char* element;
        const char* tmpl;
        unsigned char r, g, b, opacity;
    } cases[] = {
        {"<c color3='10,20,30' opa='128'/>", nullptr, 10, 20, 30, 128},
        {"<c color3='10,20,300'/>", nullptr, 10, 20, 44, 7},
        {"<c opa='300'/>", nullptr, 1, 2, 3, 44},
        {"<c opa='256'/>", nullptr, 1, 2, 3, 0},
        {"<c color3='255,255'/>", nullptr, 1, 2, 3, 7},        // two numbers: nothing
        {"<c color3='1,2,3,4'/>", nullptr, 1, 2, 3, 7},        // four: nothing
        {"<c color3=',9,,8,7,'/>", nullptr, 9, 8, 7, 7},       // empty fields dropped
        {"<c/>", "<tp color3='5,6,7' opa='9'/>", 5, 6, 7, 9},  // template fallback
        {"<c color3='50,60,70'/>", "<tp color3='5,6,7'/>", 50, 60, 70, 7},
    };
    for (const Case& c : cases) {
        CommonNode* node = CommonNode::create();
        // Start values that differ from each other and from the parsed ones, so an untouched
        // channel can be told from one that was set or swapped.
        node->setColor(cocos2d::ccc3(1, 2, 3));
        node->setOpacity(7);
        EXPECT_TRUE(UIXMLMgr::sharedUIXMLMgr()->setRGBAProtocolFromXml(node, xml(c.element), xml(c.tmpl)));
        EXPECT_EQ(node->getColor().r, c.r) << c.element;
        EXPECT_EQ(node->getColor().g, c.g) << c.element;
        EXPECT_EQ(node->getColor().b, c.b) << c.element;
        EXPECT_EQ(node->getOpacity(), c.opacity) << c.element;
    }
    // As with the other setters, a template alone is not enough and a null element fails.
    EXPECT_FALSE(UIXMLMgr::sharedUIXMLMgr()->setRGBAProtocolFromXml(CommonNode::create(), nullptr,
                                                                    xml("<t opa='1'/>")));
}

TEST_F(UIXMLMgrCommonColor, ParseRectDataNeedsExactlyFourNumbers) {
    cocos2d::CCRect rect(1, 2, 3, 4);
    EXPECT_TRUE(UIXMLMgr::parseRectData("5,6,7,8", rect));
    EXPECT_TRUE(rect.equals(cocos2d::CCRect(5, 6, 7, 8)));
    EXPECT_FALSE(UIXMLMgr::parseRectData("1,2,3", rect));
    // A failed parse leaves the caller's rect as it was, so it still holds the values of the call
    // before.
    EXPECT_TRUE(rect.equals(cocos2d::CCRect(5, 6, 7, 8)));
    // The message says in Chinese that a rect read from the xml has a wrong format. The text in
    // brackets is the input, and it is empty for a null pointer.
    EXPECT_TRUE(commonLogHas("从xml读取rect格式错误[1,2,3]"));
    EXPECT_FALSE(UIXMLMgr::parseRectData(nullptr, rect));
    EXPECT_TRUE(commonLogHas("从xml读取rect格式错误[]"));
}

// The value comes from the element unless it is missing or empty there, then from the template.
// getAttribSource returns the node that supplied it. That is how companion attributes can be read
// from the same place as the main one.
TEST_F(UIXMLMgrCommonColor, AttributeLookup) {
    XmlNode* el = xml("<c a='1' b=''/>");
    XmlNode* tp = xml("<t b='2' c='3'/>");
    EXPECT_EQ(UIXMLMgr::getAttrib(el, tp, "a"), "1");
    EXPECT_EQ(UIXMLMgr::getAttrib(el, tp, "b"), "2");
    EXPECT_EQ(UIXMLMgr::getAttrib(el, nullptr, "b"), "");
    EXPECT_EQ(UIXMLMgr::getAttribSource(el, tp, "a"), el);
    EXPECT_EQ(UIXMLMgr::getAttribSource(el, tp, "b"), tp);
    EXPECT_EQ(UIXMLMgr::getAttribSource(el, tp, "d"), nullptr);
    EXPECT_EQ(UIXMLMgr::getAttribSource(nullptr, tp, "c"), tp);
}

// ---- anchors of the application ----

class UIXMLMgrCommonAnchors : public CommonAttribBase, public capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        // A fatal failure inside Start would end only Start itself. The macro makes it end this
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(Start("uixmlmgrcommon"));
        CommonAttribBase::SetUp();
        // 1280 x 720 is wider than 16:10: the boxes are 1152 x 720.
        App()->createAnchorNodes(CCPoint(0, 0), CCSize(1280, 720));
    }
    // The reverse of SetUp: the manager and the nodes go while the application still exists, and
    // the application is stopped last.
    void TearDown() override {
        CommonAttribBase::TearDown();
        Stop();
    }
};

// Without a reference the parent is used, and without a parent anchor 0. A reference of 0 or -n
// names anchor n even when there is a parent. Anchors 3 and 9 are the 1152 by 720 boxes, so half
// of anchor 3 is 576 by 360, while 0, 10 and 15 measure the full 1280 by 720.
TEST_F(UIXMLMgrCommonAnchors, ReferenceTable) {
    struct Case {
        const char* element;
        bool attached;
        float w, h;
    } cases[] = {
        {"<c csize='0,0,1,1'/>", false, 1280, 720},  // no parent: anchor 0
        {"<c csize='0,0,1,1'/>", true, 200, 100},    // the parent
        {"<c csize='0,0,1,1' csize_ref_node='0'/>", true, 1280, 720},
        {"<c csize='0,0,1,1' csize_ref_node='-3'/>", true, 1152, 720},
        {"<c csize='0,0,1,1' csize_ref_node='-9'/>", true, 1152, 720},
        {"<c csize='0,0,1,1' csize_ref_node='-15'/>", true, 1280, 720},
        {"<c csize='0,0,1,1' csize_ref_node='-10'/>", false, 1280, 720},
        {"<c csize='0,0,0.5,0.5' csize_ref_node='-3'/>", false, 576, 360},
    };
    for (const Case& c : cases) {
        CommonNode* node = build(c.element, nullptr, c.attached);
        ASSERT_NE(node, nullptr) << c.element;
        EXPECT_FLOAT_EQ(node->getContentSize().width, c.w) << c.element;
        EXPECT_FLOAT_EQ(node->getContentSize().height, c.h) << c.element;
    }
    EXPECT_EQ(UIXMLMgr::getAnchorNode(3), App()->getAnchorNode(3));
    // These calls have no parent. Anchors are still found, but the positive 5 could only be a
    // sibling's tag and gives null. For scale even -3 is a sibling's tag, so that gives null too.
    EXPECT_EQ(UIXMLMgr::resolveRefNode(nullptr, true, -3), App()->getAnchorNode(3));
    EXPECT_EQ(UIXMLMgr::resolveRefNode(nullptr, false, 0), App()->getAnchorNode(0));
    EXPECT_EQ(UIXMLMgr::resolveRefNode(nullptr, true, 5), nullptr);
    EXPECT_EQ(UIXMLMgr::resolveScaleRefNode(nullptr, true, -3), nullptr);
}

TEST_F(UIXMLMgrCommonAnchors, PositionFromAnAnchor) {
    // Anchor 9 is the 16:10 box at the top-right: (128, 0) .. (1280, 720).
    CommonNode* topRight = build("<c csize='100,50,0,0' pos_ref_node='-9' position='9,9,0,0,0,0'/>");
    ASSERT_NE(topRight, nullptr);
    // The right edge less the node's width, 1280 - 100, and below it the top edge less the height,
    // 720 - 50.
    EXPECT_FLOAT_EQ(topRight->getPositionX(), 1180);
    EXPECT_FLOAT_EQ(topRight->getPositionY(), 670);
    // Anchor 1 sits at the bottom-left of the screen, fractions of the box.
    CommonNode* inBox = build("<c csize='10,10,0,0' pos_ref_node='-1' position='1,1,0,0,0.5,0.5'/>");
    ASSERT_NE(inBox, nullptr);
    // Half of the 1152 wide box, counted from its left edge at 0. Half of the screen would be 640,
    // which is what the separate size reference gives further down.
    EXPECT_FLOAT_EQ(inBox->getPositionX(), 576);
    EXPECT_FLOAT_EQ(inBox->getPositionY(), 360);
    // A separate size reference: fractions of the screen, placed from anchor 1.
    CommonNode* mixed =
        build("<c csize='10,10,0,0' pos_ref_node='-1' pos_size_ref_node='0' position='1,1,0,0,0.5,0'/>");
    ASSERT_NE(mixed, nullptr);
    EXPECT_FLOAT_EQ(mixed->getPositionX(), 640);
}

// ---- backgrounds ----

enum BgKind { kNoBackground, kPlainBackground, kNineSliceBackground };

class UIXMLMgrCommonBackground : public CommonAttribBase {
protected:
    void SetUp() override {
        CommonAttribBase::SetUp();
        // Two images of different size and colour, one for plain and one for nine-slice
        // backgrounds. They are written to a temporary bundle, so the tests need no files of the
        // project.
        bundle.write("img/red.png", image_test_support::solidPng(4, 4, 255, 0, 0));
        bundle.write("img/green.png", image_test_support::solidPng(8, 8, 0, 255, 0));
        cache = cocos2d::CCTextureCache::sharedTextureCache();
    }
    void TearDown() override {
        // The cache is dropped after every test, so no texture and no pending load carries over.
        // SetUp fetches the new cache, and the pointer kept here is not owned.
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        CommonAttribBase::TearDown();
    }

    // Director frames hand the loaded textures over; the loader thread works
    // meanwhile.
    bool pumpUntilDelivered() {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        // An upper bound, so that a load that never arrives fails the test instead of hanging it.
        // With a sleep of one millisecond per round it gives up after five seconds at the
        // earliest.
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            // The stepped clock does not move by itself, so each frame has to be given its
            // sixtieth of a second.
            cocos2d::CCClock::advance(1.0 / 60);
            director->mainLoop();
            // A real sleep, since the loader thread needs real time and advancing the stepped
            // clock gives it none.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    static BgKind kindOf(CCNode* owner) {
        // The tests pass -3 to createBgImage as the tag of the background child.
        CCNode* bg = owner->getChildByTag(-3);
        if (!bg) return kNoBackground;
        // Nine-slice is tested first, so such a node can never be reported as a plain one. A child
        // of any other class counts as no background.
        if (dynamic_cast<cocos2d::extension::CCScale9Sprite*>(bg)) return kNineSliceBackground;
        return dynamic_cast<cocos2d::CCSprite*>(bg) ? kPlainBackground : kNoBackground;
    }

    image_test_support::TempBundle bundle;
    cocos2d::CCTextureCache* cache = nullptr;
};

// A nine-slice image beats a plain one, even when the plain one is on the element and asks for
// bgsyn. It is loaded asynchronously whatever bgsyn says. '0' on the element switches off a
// template's image, but without a template it is taken as a file name. bgsyn and bgRect make a
// plain load immediate, and only when they stand on the same node as the image, so bgsyn on the
// element does nothing for the template's bgImg.
TEST_F(UIXMLMgrCommonBackground, PrecedenceAndLoading) {
    struct Case {
        const char* element;
        const char* tmpl;
        BgKind atOnce;   // right after the set step
        int pending;     // asynchronous loads asked for
        BgKind finally;  // once the loads are handed over
    } cases[] = {
        {"<c bgImg='img/red.png'/>", nullptr, kNoBackground, 1, kPlainBackground},
        {"<c bg9Img='img/green.png' bgImg='img/red.png' bgsyn='1'/>", nullptr, kNoBackground, 1,
         kNineSliceBackground},
        {"<c bg9Img='img/green.png'/>", "<tp bgImg='img/red.png' bgsyn='1'/>", kNoBackground, 1,
         kNineSliceBackground},
        {"<c bgImg='0'/>", "<tp bgImg='img/red.png'/>", kNoBackground, 0, kNoBackground},
        {"<c bg9Img='0'/>", "<tp bg9Img='img/green.png'/>", kNoBackground, 0, kNoBackground},
        {"<c bgImg='0'/>", nullptr, kNoBackground, 1, kNoBackground},  // an image named 0
        {"<c bgImg='img/red.png' bgsyn='1'/>", nullptr, kPlainBackground, 0, kPlainBackground},
        {"<c bgsyn='1'/>", "<tp bgImg='img/red.png'/>", kNoBackground, 1, kPlainBackground},
        {"<c/>", "<tp bgImg='img/red.png' bgsyn='1'/>", kPlainBackground, 0, kPlainBackground},
        {"<c bgImg='img/red.png' bgRect='0,0,2,2'/>", nullptr, kPlainBackground, 0, kPlainBackground},
        {"<c bgRect='0,0,2,2'/>", "<tp bgImg='img/red.png'/>", kNoBackground, 1, kPlainBackground},
        {"<c/>", nullptr, kNoBackground, 0, kNoBackground},
    };
    for (const Case& c : cases) {
        // A cached texture would be handed over at once.
        cache->removeAllTextures();
        CommonNode* owner = CommonNode::create();
        owner->setContentSize(CCSize(40, 20));
        parent->addChild(owner);
        // The last two arguments are the z-order and the tag of the background child. The result
        // is true in every row, also where no background is asked for or its image does not exist.
        EXPECT_TRUE(UIXMLMgr::sharedUIXMLMgr()->createBgImage(owner, xml(c.element), xml(c.tmpl), -2, -3))
            << c.element;
        EXPECT_EQ(kindOf(owner), c.atOnce) << c.element;
        // Has to be read before the frames are pumped, because the delivery brings the count back
        // to 0.
        EXPECT_EQ(cache->getAsyncPendingCount(), c.pending) << c.element;
        ASSERT_TRUE(pumpUntilDelivered()) << c.element;
        EXPECT_EQ(kindOf(owner), c.finally) << c.element;
        if (c.finally != kNoBackground) {
            EXPECT_EQ(owner->getChildByTag(-3)->getZOrder(), -2) << c.element;
        }
    }
}

TEST_F(UIXMLMgrCommonBackground, MissingImageNamedZeroIsTriedWithoutTemplate) {
    CommonNode* owner = CommonNode::create();
    parent->addChild(owner);
    UIXMLMgr::sharedUIXMLMgr()->createBgImage(owner, xml("<c bgImg='0'/>"), nullptr, -2, -3);
    // The failure of an asynchronous load is reported when its result is handed over, so the line
    // is looked for after the pumping.
    ASSERT_TRUE(pumpUntilDelivered());
    EXPECT_TRUE(commonLogHas("Couldn't add image:0 in CCTextureCache"));
}

// The numbers are left, bottom, right and top. For 5,6,7,8 around the 40 by 20 owner the
// background starts at (-5, -6) and measures 40 + 5 + 7 = 52 by 20 + 6 + 8 = 34. The element's
// image may use the template's margins, unlike bgsyn and bgRect. Three numbers count as no
// margins, and the background then covers just the owner.
TEST_F(UIXMLMgrCommonBackground, ExpandMarginsFromElementOrTemplate) {
    struct Case {
        const char* element;
        const char* tmpl;
        float left, bottom, right, top;
    } cases[] = {
        {"<c bgImg='img/red.png' bgsyn='1' bgExpandRect='5,6,7,8'/>", nullptr, 5, 6, 7, 8},
        {"<c bgImg='img/red.png' bgsyn='1'/>", "<tp bgExpandRect='1,2,3,4'/>", 1, 2, 3, 4},
        {"<c bgImg='img/red.png' bgsyn='1' bgExpandRect='5,6,7'/>", nullptr, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CommonNode* owner = CommonNode::create();
        owner->setContentSize(CCSize(40, 20));
        parent->addChild(owner);
        UIXMLMgr::sharedUIXMLMgr()->createBgImage(owner, xml(c.element), xml(c.tmpl), -2, -3);
        // bgsyn='1' in every row makes the child exist as soon as the call returns, so no frames
        // are needed here.
        CCNode* bg = owner->getChildByTag(-3);
        ASSERT_NE(bg, nullptr) << c.element;
        EXPECT_FLOAT_EQ(bg->getPositionX(), -c.left) << c.element;
        EXPECT_FLOAT_EQ(bg->getPositionY(), -c.bottom) << c.element;
        // The background may be fitted through its scale, so the size seen on screen is the
        // content size times the scale.
        EXPECT_FLOAT_EQ(bg->getContentSize().width * bg->getScaleX(), 40 + c.left + c.right) << c.element;
        EXPECT_FLOAT_EQ(bg->getContentSize().height * bg->getScaleY(), 20 + c.bottom + c.top) << c.element;
    }
}

// The node loader passes the same z-order and tag by itself. The width of 30 also shows that the
// background is made after csize has been applied.
TEST_F(UIXMLMgrCommonBackground, NodeLoaderAttachesTheBackground) {
    CommonNode* node = build("<c csize='30,30,0,0' bgImg='img/red.png' bgsyn='1'/>");
    ASSERT_NE(node, nullptr);
    CCNode* bg = node->getChildByTag(-3);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getZOrder(), -2);
    EXPECT_FLOAT_EQ(bg->getContentSize().width * bg->getScaleX(), 30);
}

}  // namespace uixmlmgrcommon_test
