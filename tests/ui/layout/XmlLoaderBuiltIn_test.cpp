// The built-in loaders of `node`, `layer` and `label`: the node class each
// makes, the attributes beyond the common ones, the type check of every step
// and the translation-key rule of layout texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Language.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCImage.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

namespace xmlloaderbuiltin_test {

using cocos2d::CCNode;
using cocos2d::CCSize;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using Tessarine::CLabelXmlLoader;
using Tessarine::CLayerXmlLoader;
using Tessarine::CNodeXmlLoader;
using Tessarine::CommonLayer;
using Tessarine::CommonNode;
using Tessarine::CTTFLabel;
using Tessarine::CXmlLoader;
using Tessarine::UIXMLMgr;

// The label tests lay out real text, so SetUp links this installed font into the bundle as
// font/default.ttf, the name a label takes when its layout gives no font. Expected heights are
// measured with the same font and not written down as numbers, so another version of the font does
// not break them.
const char* const kBuiltInCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Compared as a whole line by builtInLogCount, so the spelling has to stay exactly as the loaders
// log it.
const char* const kWrongType = "read xml failed: cannot trans to requaired type";
// 确定 -> OK, 取消 -> Cancel
const char* const kOkSource = "\xE7\xA1\xAE\xE5\xAE\x9A";
// Written as UTF-8 bytes, so the keys do not depend on the encoding the compiler assumes for
// source text. The translation table and the layouts are built from the same constants and
// therefore match byte for byte.
const char* const kCancelSource = "\xE5\x8F\x96\xE6\xB6\x88";

// Global because the log handler is a plain function pointer and cannot carry a fixture. SetUp
// empties it, so lines do not leak from one test into the next.
std::vector<std::string> g_builtInLog;
void CaptureBuiltInLog(const char* line) {
    g_builtInLog.push_back(line);
}

// Counts lines equal to the whole text; a line that merely contains it is not counted.
size_t builtInLogCount(const std::string& text) {
    size_t count = 0;
    for (const std::string& line : g_builtInLog)
        if (line == text) ++count;
    return count;
}

// A screen whose parts are missing.
class FailingScreenLayer : public CommonLayer {
public:
    // The false comes back as the result of the layer loader's last step, which is how a test can
    // tell that this override was asked.
    bool initAfterCreate() override { return false; }
    // Never asked: the loader runs the engine's own init.
    bool init() override { return false; }
};

// Holds one retained loader of each kind, a 200 x 100 parent and a log capture. The typedefs below
// reuse it under other names only to group the tests into suites.
class BuiltInLoaderBase : public ::testing::Test {
protected:
    // The order matters: the engine and font cache are emptied before the bundle gets its font,
    // the language file is written before it is read, and the loaders come after the layout
    // manager exists.
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        cocos2d::CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kBuiltInCjkFont);
        bundle.write("img/red.png", image_test_support::solidPng(4, 4, 255, 0, 0));
        // A line starting with ':' holds the source text and the following line starting with '>'
        // its translation, so the table reads :确定, >OK, :取消, >Cancel.
        const std::string table = std::string(":") + kOkSource + "\n>OK\n:" + kCancelSource + "\n>Cancel\n";
        bundle.write("lang/builtin.txt", image_test_support::Bytes(table.begin(), table.end()));
        __language_readfile("lang/builtin.txt");
        cocos2d::CCSetLogHandler(CaptureBuiltInLog);
        UIXMLMgr::sharedUIXMLMgr();
        // Cleared after the manager is made, so anything logged during setup does not count
        // towards the exact line counts in the tests.
        g_builtInLog.clear();
        // create() returns an autoreleased loader. The retain keeps it through the test, and
        // TearDown gives it back.
        nodeLoader = CNodeXmlLoader::create();
        nodeLoader->retain();
        layerLoader = CLayerXmlLoader::create();
        layerLoader->retain();
        labelLoader = CLabelXmlLoader::create();
        labelLoader->retain();
        parent = CommonNode::create();
        parent->retain();
        // The factors in a csize multiply this size: csize='0,60,1,0' gives a width of 0 + 1 * 200
        // = 200 and a height of 60 + 0 * 100 = 60.
        parent->setContentSize(CCSize(200, 100));
    }
    // Gives back the four retains first, while the engine still stands, and only then purges the
    // manager, the language table and the engine. The handler is set back to null so that later
    // tests do not write into this log.
    void TearDown() override {
        parent->release();
        labelLoader->release();
        layerLoader->release();
        nodeLoader->release();
        UIXMLMgr::purgeData();
        cocos2d::CCSetLogHandler(nullptr);
        __language_destroy();
        engine_test_support::purgeEngine();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
    }

    // The returned node belongs to docs and stays valid until the fixture is destroyed, so a test
    // may pass it to several loader steps. The length given is the largest unsigned long, which
    // leaves the end of the text to its terminating zero. A text that does not parse fails the
    // test with the text shown, but does not stop it.
    XmlNode* xml(const std::string& text) {
        docs.emplace_back(new XmlParse());
        EXPECT_NE(docs.back()->Parse(text.c_str(), static_cast<unsigned long>(-1)), nullptr) << text;
        return docs.back().get();
    }
    // Null stands for an element without a template, so the case tables can leave that column
    // empty.
    XmlNode* xmlOrNull(const char* text) { return text ? xml(text) : nullptr; }

    // Runs the whole label path below the fixture's parent. The result is null when the loader
    // made nothing or a node of another class, so callers assert on it before using it.
    CTTFLabel* label(const std::string& element, const char* tmpl = nullptr) {
        return dynamic_cast<CTTFLabel*>(labelLoader->loadNodeFromXml(parent, xml(element), xmlOrNull(tmpl)));
    }

    // Height of a text in the labels' default font and size at a width.
    static int measured(const char* text, int width) {
        // The text is measured with default.ttf at size 20, the same values
        // InitAttributesAndDefaults expects of a label without font attributes. If those defaults
        // change, this call has to change with them.
        int w = 0;
        int h = 0;
        EXPECT_TRUE(cocos2d::CCImage::getTextDrawSize(w, h, text, width, "default.ttf", 20)) << text;
        return h;
    }

    // A member, so the files exist for as long as the test may load from them, TearDown included.
    image_test_support::TempBundle bundle;
    // Held by pointer so that the address xml() handed out stays the same when the vector grows.
    std::vector<std::unique_ptr<XmlParse>> docs;
    CNodeXmlLoader* nodeLoader = nullptr;
    CLayerXmlLoader* layerLoader = nullptr;
    CLabelXmlLoader* labelLoader = nullptr;
    // Owned through the retain in SetUp and not part of any scene, so nothing here depends on a
    // running director.
    CommonNode* parent = nullptr;
};

// ---- every loader ----

typedef BuiltInLoaderBase XmlLoaderBuiltInShape;

// A count above zero means the autorelease pool still owes a release, so a caller that wants to
// keep the loader has to retain it. The fixture's node loader shows both shares: one reference
// from create() and one from SetUp make 2.
TEST_F(XmlLoaderBuiltInShape, CreateReturnsAutoreleasedLoaders) {
    EXPECT_GT(CNodeXmlLoader::create()->autoreleaseCount(), 0u);
    EXPECT_GT(CLayerXmlLoader::create()->autoreleaseCount(), 0u);
    EXPECT_GT(CLabelXmlLoader::create()->autoreleaseCount(), 0u);
    EXPECT_EQ(nodeLoader->retainCount(), 2u);
}

// Calls init, set and after-children steps with null or with a node of the wrong class. A refusal
// has to return false, log one line and leave the node as it was.
TEST_F(XmlLoaderBuiltInShape, EveryStepChecksTheNodeType) {
    XmlNode* el = xml("<c t='1'/>");
    CCNode* plain = CCNode::create();
    CommonNode* common = CommonNode::create();
    CTTFLabel* text = CTTFLabel::create("x", "default.ttf", 20);
    ASSERT_NE(text, nullptr);
    struct Case {
        const char* what;
        bool result;
    };
    // The calls run while the table is being filled, so the nine results are in place before the
    // loop looks at the first one.
    std::vector<Case> cases = {
        {"node init null", nodeLoader->initFromXml(nullptr, el, nullptr)},
        {"node init label", nodeLoader->initFromXml(text, el, nullptr)},
        {"node set plain", nodeLoader->setDataFromXml(plain, el, nullptr)},
        {"layer init node", layerLoader->initFromXml(common, el, nullptr)},
        {"layer set null", layerLoader->setDataFromXml(nullptr, el, nullptr)},
        {"layer after plain", layerLoader->onAfterChildPrepared(plain, el, nullptr)},
        {"label init node", labelLoader->initFromXml(common, el, nullptr)},
        {"label set plain", labelLoader->setDataFromXml(plain, el, nullptr)},
        {"label after null", labelLoader->onAfterChildPrepared(nullptr, el, nullptr)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.result) << c.what;
    // One line for each refused call, nine in all; a step that logged twice or stayed silent would
    // change the count.
    EXPECT_EQ(builtInLogCount(kWrongType), cases.size());
    // The element carries t='1', yet the tag is still 0: the type check comes before any attribute
    // is written.
    EXPECT_EQ(common->getUITag(), 0);
}

TEST_F(XmlLoaderBuiltInShape, AFailedInitCreatesNothing) {
    // A factory asking the label loader for a plain container: the type
    // check refuses it and nothing is attached.
    CommonNode* node = CXmlLoader::createTypeNodeByXmlLoader<CommonNode>(parent, labelLoader,
                                                                         xml("<c t='3'/>"), nullptr, true);
    // A refused init has to come back as null and leave no half-made child with tag 3 in the
    // parent.
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(parent->getChildByTag(3), nullptr);
    // Two different lines are expected, one from the type check and one from the factory that gave
    // up because of it.
    EXPECT_EQ(builtInLogCount(kWrongType), 1u);
    EXPECT_EQ(builtInLogCount("read xml failed: createTypeNodeByXmlLoader"), 1u);
}

// ---- node ----

typedef BuiltInLoaderBase XmlLoaderBuiltInNode;

// Loads through the full path, so tag, z-order, size and background come from one call. The csize
// has no parent share: 10 + 0 * 200 by 20 + 0 * 100 is 10 x 20.
TEST_F(XmlLoaderBuiltInNode, MakesACommonNodeWithTheCommonAttributesAndBackground) {
    CCNode* made = nodeLoader->loadNodeFromXml(
        parent, xml("<c t='12' zorder='3' csize='10,20,0,0' bgImg='img/red.png' bgsyn='1'/>"), nullptr);
    CommonNode* node = dynamic_cast<CommonNode*>(made);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(parent->getChildByTag(12), node);
    EXPECT_EQ(node->getZOrder(), 3);
    EXPECT_TRUE(node->getContentSize().equals(CCSize(10, 20)));
    // The background is an ordinary child found by the tag -3. Its z-order of -2 puts it below
    // children at the default 0.
    CCNode* bg = node->getChildByTag(-3);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getZOrder(), -2);
}

// createNodeFromXml takes no parent: the node comes back autoreleased and unattached, and the
// caller has to add or retain it to keep it.
TEST_F(XmlLoaderBuiltInNode, WithoutParentTheNodeStaysUnattached) {
    CCNode* made = nodeLoader->createNodeFromXml(xml("<c t='5'/>"), nullptr);
    ASSERT_NE(dynamic_cast<CommonNode*>(made), nullptr);
    EXPECT_EQ(made->getParent(), nullptr);
    EXPECT_GT(made->autoreleaseCount(), 0u);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The default last step applies colour and rotation.
    EXPECT_TRUE(nodeLoader->onAfterChildPrepared(made, xml("<c color3='1,2,3' rotate='45'/>"), nullptr));
    EXPECT_FLOAT_EQ(made->getRotation(), 45);
    // color3 is read as red, green, blue, so the third number is the blue part.
    EXPECT_EQ(dynamic_cast<CommonNode*>(made)->getColor().b, 3);
}

// ---- layer ----

typedef BuiltInLoaderBase XmlLoaderBuiltInLayer;

// What counts is whether the attribute has text, not what the text says: '0' and 'no' switch the
// popup on, while an empty value reads like a missing one. The template is consulted when the
// element has no popup.
TEST_F(XmlLoaderBuiltInLayer, PopupIsSetByAnyValue) {
    struct Case {
        const char* element;
        const char* tmpl;
        bool popup;
    } cases[] = {
        {"<c popup='0'/>", nullptr, true},  // "0" too
        {"<c popup='1'/>", nullptr, true}, {"<c/>", nullptr, false},
        {"<c popup=''/>", nullptr, false}, {"<c/>", "<tp popup='no'/>", true},
    };
    for (const Case& c : cases) {
        CommonLayer* layer = dynamic_cast<CommonLayer*>(
            layerLoader->loadNodeFromXml(parent, xml(c.element), xmlOrNull(c.tmpl)));
        ASSERT_NE(layer, nullptr) << c.element;
        EXPECT_EQ(layer->popupEnabled, c.popup) << c.element;
    }
}

// The flag is or-ed into the z-order and does not replace it: 5 | 0x8000000 is 134217733. Such a
// layer sorts above siblings with ordinary z-orders, and the 5 still orders main layers among
// themselves.
TEST_F(XmlLoaderBuiltInLayer, MainLayerBitJoinsTheZOrder) {
    struct Case {
        const char* element;
        const char* tmpl;
        int zOrder;
    } cases[] = {
        {"<c t='1' zorder='5' is_main_layer='1'/>", nullptr, 5 | 0x8000000},
        {"<c t='2' zorder='5' is_main_layer='0'/>", nullptr, 5 | 0x8000000},  // any value
        {"<c t='3' zorder='5'/>", "<tp is_main_layer='1'/>", 5 | 0x8000000},
        {"<c t='4' zorder='5'/>", nullptr, 5},
    };
    for (const Case& c : cases) {
        CommonLayer* layer = dynamic_cast<CommonLayer*>(
            layerLoader->loadNodeFromXml(parent, xml(c.element), xmlOrNull(c.tmpl)));
        ASSERT_NE(layer, nullptr) << c.element;
        // Both the stored layout z-order and the one the engine sorts by have to carry the bit.
        EXPECT_EQ(layer->getUIZOrder(), c.zOrder) << c.element;
        EXPECT_EQ(layer->getZOrder(), c.zOrder) << c.element;
        EXPECT_EQ(layer->getParent(), parent) << c.element;
    }
}

// The factory makes and fills the layer but leaves out the last step, so the test can call
// onAfterChildPrepared itself and look at its result.
TEST_F(XmlLoaderBuiltInLayer, AfterChildrenRunsTheDefaultThenInitAfterCreate) {
    XmlNode* el = xml("<c t='9' color3='10,20,30' opa='40' rotate='90'/>");
    CommonLayer* good =
        CXmlLoader::createTypeNodeByXmlLoader<CommonLayer>(parent, layerLoader, el, nullptr, true);
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(layerLoader->onAfterChildPrepared(good, el, nullptr));
    EXPECT_FLOAT_EQ(good->getRotation(), 90);
    EXPECT_EQ(good->getColor().g, 20);
    EXPECT_EQ(good->getOpacity(), 40);

    // The engine's own init runs, not the screen's; its initAfterCreate decides.
    FailingScreenLayer* failing =
        CXmlLoader::createTypeNodeByXmlLoader<FailingScreenLayer>(parent, layerLoader, el, nullptr, true);
    ASSERT_NE(failing, nullptr);
    EXPECT_FALSE(layerLoader->onAfterChildPrepared(failing, el, nullptr));
    // The rotation is there although the step returned false, which shows that the default
    // attributes are applied before initAfterCreate is asked.
    EXPECT_FLOAT_EQ(failing->getRotation(), 90);
}

TEST_F(XmlLoaderBuiltInLayer, BackgroundAndTouchFromTheLayout) {
    CommonLayer* layer = dynamic_cast<CommonLayer*>(layerLoader->loadNodeFromXml(
        parent, xml("<c csize='50,50,0,0' bgImg='img/red.png' bgsyn='1' touch='click;child'/>"), nullptr));
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->getChildByTag(-3), nullptr);
    // The whole flag word is compared, so a change to any bit shows here, not only to the ones the
    // two words of the attribute stand for.
    EXPECT_EQ(layer->getTouchFlags(), 0x60000E01u);
    EXPECT_TRUE(layer->getContentSize().equals(CCSize(50, 50)));
}

// ---- label ----

typedef BuiltInLoaderBase XmlLoaderBuiltInLabel;

// A leading '@' or '#' marks a key. The mark is dropped and the rest looked up; a key the table
// lacks is shown without its mark, so "@unknown key" gives "unknown key".
TEST_F(XmlLoaderBuiltInLabel, TranslationKeys) {
    const std::string ok = std::string("@") + kOkSource;
    const std::string cancel = std::string("#") + kCancelSource;
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {ok, "OK"},
        {cancel, "Cancel"},
        {std::string("@") + "unknown key", "unknown key"},
        {kOkSource, kOkSource},  // no key mark: as written
        {std::string("!") + kOkSource, std::string("!") + kOkSource},
        {"", ""},
        {"@", ""},
    };
    // The result is copied into a std::string within the same expression, so the comparison does
    // not depend on how long the returned text lives.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(Tessarine::__replaceAtString(c.text.c_str()).c_str()), c.shown) << c.text;

    CTTFLabel* translated = label("<c str='" + ok + "'/>");
    ASSERT_NE(translated, nullptr);
    EXPECT_STREQ(translated->getString(), "OK");
    CTTFLabel* empty = label("<c str=''/>");
    ASSERT_NE(empty, nullptr);
    // The key rule itself yields an empty text, but the label shows a single space instead, both
    // for str='' and for a bare '@'.
    EXPECT_STREQ(empty->getString(), " ");
    CTTFLabel* keyOnly = label("<c str='@'/>");
    ASSERT_NE(keyOnly, nullptr);
    EXPECT_STREQ(keyOnly->getString(), " ");
    CTTFLabel* fromTemplate = label("<c/>", ("<tp str='" + cancel + "'/>").c_str());
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_STREQ(fromTemplate->getString(), "Cancel");
}

// The file is tried first, and str is used only when the file is missing or empty. With neither,
// the label shows a single space as it does for an empty str.
TEST_F(XmlLoaderBuiltInLabel, TextFileWinsOverStr) {
    // A byte-order mark, then 文件 (not translated even with a key mark).
    const std::string body = "\xEF\xBB\xBF@\xE6\x96\x87\xE4\xBB\xB6";
    bundle.write("text/note.txt", image_test_support::Bytes(body.begin(), body.end()));
    bundle.write("text/empty.txt", image_test_support::Bytes());
    struct Case {
        const char* element;
        const char* shown;
    } cases[] = {
        {"<c str_file='text/note.txt' str='plain'/>", "@\xE6\x96\x87\xE4\xBB\xB6"},
        {"<c str_file='text/missing.txt' str='plain'/>", "plain"},
        {"<c str_file='text/empty.txt' str='plain'/>", "plain"},
        {"<c str_file='text/missing.txt'/>", " "},
    };
    for (const Case& c : cases) {
        CTTFLabel* made = label(c.element);
        ASSERT_NE(made, nullptr) << c.element;
        EXPECT_STREQ(made->getString(), c.shown) << c.element;
    }
}

// Three labels: one with text alone for the defaults, one with valid values, and one with values
// out of range.
TEST_F(XmlLoaderBuiltInLabel, InitAttributesAndDefaults) {
    CTTFLabel* plain = label("<c str='abc'/>");
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->getFontName(), "default.ttf");
    EXPECT_FLOAT_EQ(plain->getFontSize(), 20);
    EXPECT_EQ(plain->getHorizontalAlignment(), cocos2d::kCCTextAlignmentLeft);
    EXPECT_EQ(plain->getVerticalAlignment(), cocos2d::kCCVerticalTextAlignmentTop);
    EXPECT_FALSE(plain->isOutline());
    EXPECT_FALSE(plain->autoHeight);

    CTTFLabel* styled =
        label("<c str='abc' fontSize='30' alignH='1' alignV='2' fontBorder='1' dimSize='100,40'/>");
    ASSERT_NE(styled, nullptr);
    EXPECT_FLOAT_EQ(styled->getFontSize(), 30);
    EXPECT_EQ(styled->getHorizontalAlignment(), cocos2d::kCCTextAlignmentCenter);
    EXPECT_EQ(styled->getVerticalAlignment(), cocos2d::kCCVerticalTextAlignmentBottom);
    EXPECT_TRUE(styled->isOutline());
    // dimSize sets both the node's size and the box the text is laid out in.
    EXPECT_TRUE(styled->getContentSize().equals(CCSize(100, 40)));
    EXPECT_TRUE(styled->getDimensions().equals(CCSize(100, 40)));

    // Alignments the engine does not know read as the first; a border other
    // than 1 is none; a dimSize of three numbers is no box.
    CTTFLabel* odd = label("<c str='abc' alignH='7' alignV='-1' fontBorder='2' dimSize='100,40,1'/>");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getHorizontalAlignment(), cocos2d::kCCTextAlignmentLeft);
    EXPECT_EQ(odd->getVerticalAlignment(), cocos2d::kCCVerticalTextAlignmentTop);
    EXPECT_FALSE(odd->isOutline());
    EXPECT_FALSE(odd->getContentSize().equals(CCSize(100, 40)));
}

// A csize on a label also has to reach the text dimensions. Setting only the node's size would
// leave the text unwrapped in a 200-wide node.
TEST_F(XmlLoaderBuiltInLabel, CsizeBecomesTheTextBox) {
    CTTFLabel* made = label("<c str='abc' csize='0,60,1,0'/>");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->getContentSize().equals(CCSize(200, 60)));
    EXPECT_TRUE(made->getDimensions().equals(CCSize(200, 60)));
}

// With variable_length the gap between box and text is remembered and added again whenever the
// text changes.
TEST_F(XmlLoaderBuiltInLabel, VariableLengthKeepsTheSlack) {
    const char* text = "variable length";
    // Measured at 200 because that is the width the csize below resolves to; another width could
    // wrap the text differently and give another height.
    const int textHeight = measured(text, 200);
    ASSERT_GT(textHeight, 0);
    // A box 20 points taller than its text.
    const std::string csize = "0," + std::to_string(textHeight + 20) + ",1,0";
    CTTFLabel* made = label(std::string("<c str='") + text + "' variable_length='1' csize='" + csize + "'/>");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->autoHeight);
    // The slack is the box height less the text height: (textHeight + 20) - textHeight = 20.
    EXPECT_FLOAT_EQ(made->extraHeight, 20);

    // More lines make the text taller than before, so the new height can only be right if it is
    // measured again and the old slack of 20 added to it.
    const char* longer = "variable length\nsecond line\nthird line";
    made->setString(longer);
    EXPECT_FLOAT_EQ(made->getContentSize().height, static_cast<float>(measured(longer, 200)) + 20);
}

// dimension_height counts only when variable_length is on, and it sets the slack without changing
// the 60-point box. variable_height is applied later: '1' clears the slack and shrinks the box to
// the text, while '0' turns the automatic height off but keeps a slack of 15 already set.
TEST_F(XmlLoaderBuiltInLabel, HeightAttributes) {
    const char* text = "height";
    const float textHeight = static_cast<float>(measured(text, 200));
    struct Case {
        const char* attrs;
        bool autoHeight;
        float extra;
        float height;
    } cases[] = {
        {"variable_length='1' dimension_height='15'", true, 15, 60},
        {"variable_length='0' dimension_height='15'", false, 0, 60},
        {"dimension_height='15'", false, 0, 60},
        {"variable_height='1'", true, 0, textHeight},  // shrinks to the text
        {"variable_length='1' dimension_height='15' variable_height='1'", true, 0, textHeight},
        {"variable_length='1' dimension_height='15' variable_height='0'", false, 15, 60},
    };
    // The width has to stay 200 in each row, since these attributes act on the height alone.
    for (const Case& c : cases) {
        CTTFLabel* made = label(std::string("<c str='") + text + "' csize='0,60,1,0' " + c.attrs + "/>");
        ASSERT_NE(made, nullptr) << c.attrs;
        EXPECT_EQ(made->autoHeight, c.autoHeight) << c.attrs;
        EXPECT_FLOAT_EQ(made->extraHeight, c.extra) << c.attrs;
        EXPECT_FLOAT_EQ(made->getContentSize().height, c.height) << c.attrs;
        EXPECT_FLOAT_EQ(made->getContentSize().width, 200) << c.attrs;
    }
}

// variable_height shrinks the label from 60 to the height of its text. A background fitted before
// that step would still be 60 tall.
TEST_F(XmlLoaderBuiltInLabel, BackgroundMatchesTheFinalSize) {
    const char* text = "bg";
    const float textHeight = static_cast<float>(measured(text, 200));
    CTTFLabel* made = label(std::string("<c str='") + text +
                            "' csize='0,60,1,0' variable_height='1' bgImg='img/red.png' bgsyn='1'/>");
    ASSERT_NE(made, nullptr);
    CCNode* bg = made->getChildByTag(-3);
    ASSERT_NE(bg, nullptr);
    // Size times scale is compared, so it does not matter whether the 4 x 4 image is stretched by
    // its scale or by its content size.
    EXPECT_FLOAT_EQ(bg->getContentSize().height * bg->getScaleY(), textHeight);
    EXPECT_FLOAT_EQ(bg->getContentSize().width * bg->getScaleX(), 200);
}

// The last step copies the colour into layoutColor, so later code can return to the colour the
// layout gave.
TEST_F(XmlLoaderBuiltInLabel, LayoutColorIsStoredAfterTheColour) {
    XmlNode* el = xml("<c str='abc' color3='10,20,30'/>");
    CTTFLabel* coloured =
        CXmlLoader::createTypeNodeByXmlLoader<CTTFLabel>(parent, labelLoader, el, nullptr, true);
    ASSERT_NE(coloured, nullptr);
    EXPECT_TRUE(labelLoader->onAfterChildPrepared(coloured, el, nullptr));
    EXPECT_EQ(coloured->layoutColor.r, 10);
    EXPECT_EQ(coloured->layoutColor.g, 20);
    EXPECT_EQ(coloured->layoutColor.b, 30);

    // From the template when the element has none.
    XmlNode* bare = xml("<c str='abc'/>");
    XmlNode* tmpl = xml("<tp color3='1,2,3'/>");
    CTTFLabel* templated =
        CXmlLoader::createTypeNodeByXmlLoader<CTTFLabel>(parent, labelLoader, bare, tmpl, true);
    ASSERT_NE(templated, nullptr);
    // A value found in neither the element nor the template, so the 1 and 3 checked below can only
    // come from the step under test.
    templated->layoutColor = cocos2d::ccc3(9, 9, 9);
    EXPECT_TRUE(labelLoader->onAfterChildPrepared(templated, bare, tmpl));
    EXPECT_EQ(templated->layoutColor.r, 1);
    EXPECT_EQ(templated->layoutColor.b, 3);
}

// Goes through the manager, which picks the loader by ctype and descends into child elements. The
// same classes have to come out as when the loaders are called directly.
TEST_F(XmlLoaderBuiltInLabel, TheRegistryMakesTheSameNodes) {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    XmlNode* doc =
        xml("<root>"
            "<child ctype='node' t='1' csize='100,50,0,0'>"
            "<child ctype='label' t='2' str='inner' color3='0,255,0'/>"
            "</child>"
            "<child ctype='layer' t='3' popup='0'/>"
            "</root>");
    EXPECT_TRUE(mgr->createChildFromXml(parent, doc));
    CCNode* node = parent->getChildByTag(1);
    ASSERT_NE(dynamic_cast<CommonNode*>(node), nullptr);
    CTTFLabel* inner = dynamic_cast<CTTFLabel*>(node->getChildByTag(2));
    ASSERT_NE(inner, nullptr);
    // layoutColor is written by the label's last step, so the green here shows that this step also
    // runs for a nested child.
    EXPECT_EQ(inner->layoutColor.g, 255);
    EXPECT_EQ(inner->layoutColor.r, 0);
    CommonLayer* layer = dynamic_cast<CommonLayer*>(parent->getChildByTag(3));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->popupEnabled);
}

}  // namespace xmlloaderbuiltin_test
