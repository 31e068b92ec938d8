// The built-in loaders of texts, images and buttons: `bmplabel`,
// `talk_label`, `roll_label`, `loading_tips`, `textfield`, `sprite`,
// `sprite9`, `progress`, `btn`, `lbbtn` and `cmdbtn`; built through the
// layout manager's registry as layouts are.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LayoutCoreTestSupport.h"
#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelBMFont.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "map/AnimateAction.h"
#include "ui/controls/CBMPLabel.h"
#include "ui/controls/CLoadingTips.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CRollLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTalkLabel.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/UIProtocols.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

namespace xmlloadertexts_test {

using cocos2d::ccColor3B;
using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using layoutcore_test_support::LogCapture;
using Tessarine::CBMPLabel;
using Tessarine::CLoadingTips;
using Tessarine::CMenuTTFLabel;
using Tessarine::CommandButton;
using Tessarine::CommonNode;
using Tessarine::CommonSprite;
using Tessarine::CommonSprite9;
using Tessarine::CProgressTimer;
using Tessarine::CRollLabel;
using Tessarine::CTalkLabel;
using Tessarine::CTextField;
using Tessarine::CTTFLabel;
using Tessarine::CXmlLoader;
using Tessarine::ImageButton;
using Tessarine::UIXMLMgr;

// Builds small layout elements from XML text and checks the nodes, sizes, colours, bindings and
// log lines that come out. The fixture `TextsBase` starts each test from purged engine caches, a
// stepped clock, a temporary bundle of images, fonts, templates and translations, and a retained
// 600 x 400 parent that can answer a button handler. Most tests are tables: `build` or `one` wraps
// an element in a root, the layout manager attaches the result to the parent, and the node is
// looked up again by its tag. The parent keeps the nodes of earlier cases, so cases that share it
// need different tags. The animation tests add a running scene, whose time moves when `frame`
// advances the clock and runs one main loop.
const char* const kTextsCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Compared with whole log lines, so it has to match the logged text letter for letter, spelling
// included.
const char* const kTextsWrongType = "read xml failed: cannot trans to requaired type";
// 确定 -> OK
const char* const kTextsOkSource = "\xE7\xA1\xAE\xE5\xAE\x9A";

// A bitmap font with the letters A and B (10 and 8 wide) on a 32 x 16 page.
const char* const kTextsFnt =
    "info face=\"Loader Font\" size=16 bold=0 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=16 base=12 scaleW=32 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"ab.png\"\n"
    "chars count=2\n"
    "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=12 page=0 chnl=15\n"
    "char id=66 x=10 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\n";

// Elements refer to these entries by name through `common_type`. Several values differ from the
// loaders' defaults on purpose of comparison: a speed of 99 against 10, or a percent of 10 against
// 100, shows at once whether a loader has read the template's attribute or left it alone.
const char* const kTextsTemplates =
    "<common>"
    "<child name='roll_tpl' ctype='roll_label' speed='99' str='tpl' fontSize='40'/>"
    "<child name='bar_tpl' ctype='progress' csize='0,0,2,1' percent='10'/>"
    "<child name='sprite_tpl' ctype='sprite' tfile='img/red.png' trect='0,0,2,2'/>"
    "<child name='anim_tpl' ctype='sprite' tfile='anim/halo.tpxml' manual='1'/>"
    "<child name='btn_tpl' ctype='btn' img_normal='img/blue.png' callback='onTap' ClickSound='tpl.wav'/>"
    "<child name='field_tpl' ctype='textfield' t='40' zorder='4' max_count='6'/>"
    "</common>";

// Copies the characters without a terminating zero, so a file written from the result ends with
// the last character of the text.
image_test_support::Bytes textsBytes(const std::string& text) {
    return image_test_support::Bytes(text.begin(), text.end());
}

// A parent that knows the button handler "onTap" and counts its calls.
class TapHost : public CommonNode, public CallbackNodeProtocol {
public:
    // `name` goes straight to `strcmp` and must not be null. An unknown name gives a null
    // selector, which is how the tests get a button whose handler nobody answers.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override {
        return std::strcmp(name, "onTap") == 0 ? menu_selector(TapHost::onTap) : nullptr;
    }
    void onTap(cocos2d::CCObject* sender) {
        ++taps;
        lastSender = sender;
    }
    // Never reset within a test, so a check has to compare it with the count taken before the tap.
    int taps = 0;
    // Not retained. It serves for comparing addresses with a node that the parent still holds.
    cocos2d::CCObject* lastSender = nullptr;
};

// A test reaches its nodes through `parent` and its messages through `log`. GoogleTest makes a new
// fixture object for each test, but the engine, the manager and the language table are shared by
// the process, so `SetUp` and `TearDown` both purge them.
class TextsBase : public ::testing::Test {
protected:
    // The order counts: caches go first, then the bundle is filled, and the translation table and
    // the manager come after the files they draw on. The log capture is made last, so that a test
    // does not start with the lines of its own setup.
    void SetUp() override {
        engine_test_support::purgeEngine();
        // From here on time stands still unless a test advances it, which makes the animation
        // checks exact.
        engine_test_support::useSteppedClock();
        cocos2d::CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kTextsCjkFont);
        bundle.write("img/red.png", image_test_support::solidPng(4, 4, 255, 0, 0));
        bundle.write("img/blue.png", image_test_support::solidPng(40, 20, 0, 0, 255));
        bundle.write("img/green.png", image_test_support::solidPng(40, 20, 0, 255, 0));
        bundle.write("img/bar.png", image_test_support::solidPng(50, 10, 255, 255, 0));
        bundle.write("img/frame9.png", image_test_support::solidPng(24, 24, 255, 255, 255));
        // A PNG under an animation's extension: no document, so a plain image.
        bundle.write("anim/fx.TPXML", image_test_support::solidPng(6, 6, 0, 0, 255));
        bundle.write("fonts/ab.fnt", textsBytes(kTextsFnt));
        bundle.write("fonts/ab.png", image_test_support::solidPng(32, 16, 255, 255, 255));
        bundle.write("ui/config/ui_config_common.xml", textsBytes(kTextsTemplates));
        // One entry of the table: a line with a colon and the source text, then a line with `>`
        // and the translation. With it loaded, an element's `str='@...'` holding this source text
        // is shown as "OK".
        const std::string table = std::string(":") + kTextsOkSource + "\n>OK\n";
        bundle.write("lang/texts.txt", textsBytes(table));
        __language_readfile("lang/texts.txt");
        // Purged before it is fetched, so that loaders registered or templates read by an earlier
        // test do not reach this one.
        UIXMLMgr::purgeData();
        mgr = UIXMLMgr::sharedUIXMLMgr();
        parent = new TapHost();
        // `new` gives one reference, which `autorelease` hands to the pool. The extra `retain` is
        // the fixture's own and keeps the parent alive when a main loop drains the pool;
        // `TearDown` gives it back.
        parent->autorelease();
        parent->retain();
        // Fixed, because positions are worked out from it, as in the test of the roll label's
        // origin.
        parent->setContentSize(CCSize(600, 400));
        log.reset(new LogCapture());
    }
    // The parent lets go of its nodes while the manager and the engine still exist. The shared
    // caches of fonts and textures are emptied afterwards, and the real clock returns last.
    void TearDown() override {
        log.reset();
        parent->release();
        UIXMLMgr::purgeData();
        __language_destroy();
        engine_test_support::purgeEngine();
        cocos2d::CCLabelBMFont::purgeCachedData();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
    }

    // The returned node is the document itself and belongs to `docs`, so it stays valid until the
    // fixture is destroyed. The documents are held by pointer, so a growing vector does not move
    // them. A parse error is recorded as a failure but does not stop the test, since a function
    // that returns a value cannot use `ASSERT_NE`.
    XmlNode* xml(const std::string& text) {
        docs.emplace_back(new XmlParse());
        EXPECT_NE(docs.back()->Parse(text.c_str(), static_cast<unsigned long>(-1)), nullptr) << text;
        return docs.back().get();
    }

    // The root element lets one call carry several siblings. The result speaks for the whole pass,
    // not for each child: it is true even when an element could not be made, so tests also look
    // for the node itself.
    bool build(const std::string& children) {
        return mgr->createChildFromXml(parent, xml("<root>" + children + "</root>"));
    }

    // Builds one child element and returns the node tagged `tag` (or null).
    template <class T>
    T* one(const std::string& element, int tag) {
        // Null has two meanings here: no child has the tag, or the child has it but is of another
        // class. Tests of refused elements rely on the first. The tag passed in must be the one
        // the element ends up with, be it its own or its template's.
        EXPECT_TRUE(build(element)) << element;
        return dynamic_cast<T*>(parent->getChildByTag(tag));
    }

    // Compares channel by channel, as the colour struct has no comparison of its own to rely on.
    static bool sameColor(const ccColor3B& a, const ccColor3B& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }

    // Declared first and so destroyed last, after the documents and the log capture.
    image_test_support::TempBundle bundle;
    std::vector<std::unique_ptr<XmlParse>> docs;
    std::unique_ptr<LogCapture> log;
    // Borrowed from the singleton. It is stale once `purgeData` has run and must be fetched again.
    UIXMLMgr* mgr = nullptr;
    // Holds the reference retained in `SetUp`.
    TapHost* parent = nullptr;
};

// ---- every loader ----

typedef TextsBase XmlLoaderTextsShape;

TEST_F(XmlLoaderTextsShape, EveryStepChecksTheNodeType) {
    // Carries the source attribute of each loader that needs one, so that a refusal comes from the
    // node's type and not from a missing font or image.
    XmlNode* el =
        xml("<c t='1' str='x' font='fonts/ab.fnt' tfile='img/red.png' img_normal='img/blue.png' "
            "filename='img/bar.png' tips='img/red.png'/>");
    CCNode* plain = CCNode::create();
    const char* const types[] = {"bmplabel",  "talk_label", "roll_label", "loading_tips",
                                 "textfield", "sprite",     "sprite9",    "progress",
                                 "btn",       "lbbtn",      "cmdbtn"};
    // Two refusals for each type: `initFromXml` with a node of the wrong class, and
    // `setDataFromXml` with no node at all. Both must return false and log the same line.
    for (const char* type : types) {
        CXmlLoader* loader = mgr->getXmlLoader(type);
        ASSERT_NE(loader, nullptr) << type;
        EXPECT_FALSE(loader->initFromXml(plain, el, nullptr)) << type;
        EXPECT_FALSE(loader->setDataFromXml(nullptr, el, nullptr)) << type;
    }
    size_t wrong = 0;
    for (const std::string& line : log->lines())
        if (line == kTextsWrongType) ++wrong;
    // Eleven types times two steps makes 22 lines. The count follows the array, so a type added
    // there needs no change here.
    EXPECT_EQ(wrong, 2 * sizeof(types) / sizeof(types[0]));
    // A refused node is left as it was, with no half-built parts attached.
    EXPECT_EQ(plain->getChildrenCount(), 0u);
}

// Without a parent a loader either returns a detached node or refuses with a single log line. The
// attributes would be enough for a build below a parent, so `made` depends on the type alone.
TEST_F(XmlLoaderTextsShape, CreationWithoutParent) {
    struct Case {
        const char* type;
        const char* attrs;
        bool made;
    } cases[] = {
        {"bmplabel", "str='AB' font='fonts/ab.fnt'", true},
        {"talk_label", "str='AB'", true},
        {"textfield", "str='AB'", true},
        {"sprite", "tfile='img/red.png'", true},
        {"sprite9", "bg9Img='img/frame9.png'", true},
        {"roll_label", "str='AB'", false},
        {"loading_tips", "tips='img/red.png'", false},
        {"progress", "filename='img/bar.png'", false},
        {"btn", "img_normal='img/blue.png'", false},
        {"lbbtn", "str='AB'", false},
        {"cmdbtn", "img_normal='img/blue.png'", false},
    };
    for (const Case& c : cases) {
        // Needed because the refusal check below compares the complete list of lines, not just one
        // of them.
        log->clear();
        CCNode* node = mgr->getXmlLoader(c.type)->createNodeFromXml(
            xml(std::string("<c t='3' ") + c.attrs + "/>"), nullptr);
        EXPECT_EQ(node != nullptr, c.made) << c.type;
        if (node) {
            EXPECT_EQ(node->getParent(), nullptr) << c.type;
            // The tag from `t` is already stored on the control before it joins a parent. The cast
            // goes sideways from `CCNode` to the protocol class, which works because the control
            // inherits from both.
            EXPECT_EQ(dynamic_cast<UITagProtocol*>(node)->getUITag(), 3) << c.type;
        } else {
            EXPECT_EQ(log->lines(),
                      std::vector<std::string>{"Load Xml failed: no use loader for createNodeFromXml"})
                << c.type;
        }
    }
}

// ---- bmplabel ----

typedef TextsBase XmlLoaderTextsBmpLabel;

TEST_F(XmlLoaderTextsBmpLabel, WithoutFontNotCreatedAndTheSiblingsGoOn) {
    // Three siblings: no font, a font file that is not there, and a good font. The first two are
    // dropped without making the build fail or keeping the third from being made.
    ASSERT_TRUE(
        build("<child ctype='bmplabel' t='1' str='AB'/>"
              "<child ctype='bmplabel' t='2' str='AB' font='fonts/missing.fnt'/>"
              "<child ctype='bmplabel' t='3' str='AB' font='fonts/ab.fnt' bgImg='img/red.png' bgsyn='1'>"
              "<child ctype='node' t='7'/></child>"));
    EXPECT_EQ(parent->getChildByTag(1), nullptr);
    EXPECT_EQ(parent->getChildByTag(2), nullptr);
    CBMPLabel* label = dynamic_cast<CBMPLabel*>(parent->getChildByTag(3));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "AB");
    EXPECT_GT(label->getContentSize().width, 0);
    // A font page batch draws only its glyphs: the background and the
    // child element are left out, the engine is not stopped.
    EXPECT_EQ(label->getChildByTag(-3), nullptr);
    EXPECT_EQ(label->getChildByTag(7), nullptr);
    // Also rules out a leftover child that has no tag and would escape the lookups above.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(XmlLoaderTextsBmpLabel, TextSources) {
    // The file starts with a UTF-8 byte order mark, which must not turn up in the label. The
    // literal is split because a hex escape takes in all hex digits that follow: `\xBF` and "BA"
    // in one literal would be read as a single, too large number.
    bundle.write("text/ab.txt", textsBytes("\xEF\xBB\xBF"
                                           "BA"));
    struct Case {
        const char* attrs;
        const char* shown;
    } cases[] = {
        {"str_file='text/ab.txt' str='AB'", "BA"},
        {"str_file='text/none.txt' str='AB'", "AB"},
        {"str='@AB'", "AB"},  // no translation: the key itself
        {"", ""},             // no text at all: empty, not a space
    };
    int tag = 1;
    // A readable `str_file` wins over `str`, and an unreadable one falls back to it. The leading
    // `@` asks for a translation and is dropped even when the table has no entry for the key.
    for (const Case& c : cases) {
        CBMPLabel* label = one<CBMPLabel>(
            "<child ctype='bmplabel' font='fonts/ab.fnt' t='" + std::to_string(tag) + "' " + c.attrs + "/>",
            tag);
        ++tag;
        ASSERT_NE(label, nullptr) << c.attrs;
        EXPECT_STREQ(label->getString(), c.shown) << c.attrs;
    }
}

// ---- talk_label ----

typedef TextsBase XmlLoaderTextsTalkLabel;

// `update_time` ends up in `interval` and `sleep_time` in `pause`. A zero in either counts as not
// given, so the second case expects the same 0.1 and 0.5 as the first.
TEST_F(XmlLoaderTextsTalkLabel, PaceAttributes) {
    struct Case {
        const char* attrs;
        float interval;
        float pause;
    } cases[] = {
        {"", 0.1f, 0.5f},
        {"update_time='0' sleep_time='0'", 0.1f, 0.5f},  // 0: the usual pace
        {"update_time='0.3' sleep_time='2'", 0.3f, 2.0f},
    };
    int tag = 1;
    for (const Case& c : cases) {
        // The text is a translated key, so "OK" below shows that the label receives the
        // translation and not the source.
        CTalkLabel* label = one<CTalkLabel>("<child ctype='talk_label' str='@" + std::string(kTextsOkSource) +
                                                "' fontBorder='1' csize='200,40,0,0' t='" +
                                                std::to_string(tag) + "' " + c.attrs + "/>",
                                            tag);
        ++tag;
        ASSERT_NE(label, nullptr) << c.attrs;
        EXPECT_FLOAT_EQ(label->interval, c.interval) << c.attrs;
        EXPECT_FLOAT_EQ(label->pause, c.pause) << c.attrs;
        EXPECT_STREQ(label->getString(), "OK");
        EXPECT_STREQ(label->getFontName(), "default.ttf");
        EXPECT_FLOAT_EQ(label->getFontSize(), 20);
        // `fontBorder='1'` is set on the element, yet this label has no outline.
        EXPECT_FALSE(label->isOutline());
        // The first two numbers of `csize` become the text box.
        EXPECT_TRUE(label->getDimensions().equals(CCSize(200, 40)));
    }
}

// ---- roll_label ----

typedef TextsBase XmlLoaderTextsRollLabel;

// Besides the defaults, the cases pin down how colours are read. Channels wrap at 256, so 257, 258
// and -1 become 1, 2 and 255. Two numbers do not bring back the default colour: '255,0' gives 255,
// 127, 0. A label without text shows one space.
TEST_F(XmlLoaderTextsRollLabel, ElementAttributesAndDefaults) {
    struct Case {
        const char* element;
        ccColor3B color;
        float speed;
        const char* text;
    } cases[] = {
        {"ctype='roll_label'", {255, 200, 20}, 10, " "},
        {"ctype='roll_label' color3='255,0' str='news'", {255, 127, 0}, 10, "news"},
        {"ctype='roll_label' color3='1,2,3' speed='25'", {1, 2, 3}, 25, " "},
        {"ctype='roll_label' color3='257,258,-1'", {1, 2, 255}, 10, " "},
        // The template's own attributes are not read.
        {"common_type='roll_tpl'", {255, 200, 20}, 10, " "},
    };
    int tag = 1;
    // In the last case the template supplies the loader type, while its speed of 99 and its text
    // "tpl" must not appear.
    for (const Case& c : cases) {
        CRollLabel* label =
            one<CRollLabel>("<child t='" + std::to_string(tag) + "' " + c.element + "/>", tag);
        ++tag;
        ASSERT_NE(label, nullptr) << c.element;
        EXPECT_TRUE(sameColor(label->getColor(), c.color))
            << c.element << ": " << int(label->getColor().r) << "," << int(label->getColor().g) << ","
            << int(label->getColor().b);
        EXPECT_FLOAT_EQ(label->speed, c.speed) << c.element;
        EXPECT_STREQ(label->getString(), c.text) << c.element;
        EXPECT_STREQ(label->getFontName(), "font/default.ttf") << c.element;
    }
}

TEST_F(XmlLoaderTextsRollLabel, OriginIsTheLayoutPosition) {
    CRollLabel* label =
        one<CRollLabel>("<child ctype='roll_label' t='1' str='x' position='5,5,10,20,0,0'/>", 1);
    ASSERT_NE(label, nullptr);
    // Half the parent plus the offset in the third and fourth numbers: 600 / 2 + 10 = 310 and 400
    // / 2 + 20 = 220. The label keeps the point in `origin` as well as in its position.
    EXPECT_TRUE(label->origin.equals(CCPoint(310, 220)));
    EXPECT_TRUE(label->getPosition().equals(CCPoint(310, 220)));
}

// ---- loading_tips ----

typedef TextsBase XmlLoaderTextsLoadingTips;

TEST_F(XmlLoaderTextsLoadingTips, NeedsItsIconImage) {
    // An icon that is not named and one that cannot be loaded both leave no node. The other two
    // elements show `fontSize` and `offset` being read.
    ASSERT_TRUE(
        build("<child ctype='loading_tips' t='1'/>"
              "<child ctype='loading_tips' t='2' tips='img/none.png'/>"
              "<child ctype='loading_tips' t='3' tips='img/red.png' fontSize='30'/>"
              "<child ctype='loading_tips' t='4' tips='img/red.png' offset='0.25'/>"));
    EXPECT_EQ(parent->getChildByTag(1), nullptr);
    EXPECT_EQ(parent->getChildByTag(2), nullptr);
    CLoadingTips* tips = dynamic_cast<CLoadingTips*>(parent->getChildByTag(3));
    ASSERT_NE(tips, nullptr);
    EXPECT_NE(tips->icon, nullptr);
    // No `offset` was given, so this is the default ratio.
    EXPECT_FLOAT_EQ(tips->iconOffsetRatio, 1);
    EXPECT_FLOAT_EQ(tips->getFontSize(), 30);
    EXPECT_STREQ(tips->getFontName(), "font/default.ttf");
    CLoadingTips* offset = dynamic_cast<CLoadingTips*>(parent->getChildByTag(4));
    ASSERT_NE(offset, nullptr);
    EXPECT_FLOAT_EQ(offset->iconOffsetRatio, 0.25f);
}

// ---- textfield ----

typedef TextsBase XmlLoaderTextsTextField;

// `str` becomes the placeholder, not the typed text. For the limit, 0 is a real limit of no
// characters, while -1 and a missing attribute both mean no limit. A number too large for an int
// ends at 2147483647, which is 2^31 - 1.
TEST_F(XmlLoaderTextsTextField, PlaceholderLimitAndColours) {
    struct Case {
        const char* attrs;
        unsigned int maxLength;
        ccColor3B placeholder;
    } cases[] = {
        {"", CTextField::kNoLengthLimit, {0, 0, 0}},
        {"max_count='8' space_color3='10,20,30'", 8, {10, 20, 30}},
        {"max_count='0' space_color3='10,20'", 0, {0, 0, 0}},  // two numbers: unchanged
        {"max_count='-1'", CTextField::kNoLengthLimit, {0, 0, 0}},
        {"max_count='99999999999'", 2147483647u, {0, 0, 0}},
    };
    int tag = 1;
    for (const Case& c : cases) {
        CTextField* field =
            one<CTextField>("<child ctype='textfield' t='" + std::to_string(tag) + "' str='@" +
                                kTextsOkSource + "' csize='200,40,0,0' " + c.attrs + "/>",
                            tag);
        ++tag;
        ASSERT_NE(field, nullptr) << c.attrs;
        ASSERT_NE(field->getTextField(), nullptr) << c.attrs;
        EXPECT_EQ(field->getMaxLength(), c.maxLength) << c.attrs;
        // Black in the table means that there is no colour to compare, so the check runs for the
        // case with 10, 20, 30.
        if (c.placeholder.r || c.placeholder.g || c.placeholder.b) {
            EXPECT_TRUE(sameColor(field->getTextField()->getColorSpaceHolder(), c.placeholder)) << c.attrs;
        }
        EXPECT_STREQ(field->getTextField()->getPlaceHolder(), "OK") << c.attrs;
        EXPECT_STREQ(field->getTextField()->getFontName(), "font/default.ttf") << c.attrs;
        EXPECT_TRUE(field->getAnchorPoint().equals(CCPoint(0, 0))) << c.attrs;
        EXPECT_TRUE(field->getContentSize().equals(CCSize(200, 40))) << c.attrs;
    }
}

// The template has tag 40, z-order 4 and a limit of 6. The first element overrides the tag with 7,
// and the outer field takes the rest from the template. The inner text field gets just what the
// element itself says: tag 7 and z-order 0.
TEST_F(XmlLoaderTextsTextField, InnerFieldTakesTheElementsTagOnly) {
    ASSERT_TRUE(build("<child common_type='field_tpl' t='7'/><child common_type='field_tpl'/>"));
    CTextField* own = dynamic_cast<CTextField*>(parent->getChildByTag(7));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getZOrder(), 4);
    EXPECT_EQ(own->getMaxLength(), 6u);
    EXPECT_EQ(own->getTextField()->getUITag(), 7);
    EXPECT_EQ(own->getTextField()->getUIZOrder(), 0);
    // The second element has no `t`, so the outer field is found under the template's 40, while
    // the inner one stays at 0.
    CTextField* templated = dynamic_cast<CTextField*>(parent->getChildByTag(40));
    ASSERT_NE(templated, nullptr);
    EXPECT_EQ(templated->getTextField()->getUITag(), 0);
    EXPECT_STREQ(templated->getTextField()->getPlaceHolder(), " ");
}

// ---- sprite, sprite9 ----

typedef TextsBase XmlLoaderTextsSprite;

// `trect` is taken from wherever `tfile` was found. An element's '0,0,3,3' is ignored when the
// template names the file, giving 2 x 2. When the element names its own file, the template's
// rectangle is ignored too and the whole 40 x 20 image is used.
TEST_F(XmlLoaderTextsSprite, FileRectAndSizes) {
    struct Case {
        const char* element;
        bool made;
        CCSize size;
    } cases[] = {
        {"ctype='sprite'", false, CCSize()},
        {"ctype='sprite' tfile='img/none.png'", false, CCSize()},
        {"ctype='sprite' tfile='img/blue.png'", true, CCSize(40, 20)},
        {"ctype='sprite' tfile='img/blue.png' trect='0,0,10,5'", true, CCSize(10, 5)},
        // subsize first, so csize wins; then subsize alone.
        {"ctype='sprite' tfile='img/blue.png' subsize='40,40' csize='0,20,0,0'", true, CCSize(0, 20)},
        {"ctype='sprite' tfile='img/blue.png' subsize='30,30,5'", true, CCSize(30, 30)},
        {"ctype='sprite' tfile='img/blue.png' subsize='30'", true, CCSize(40, 20)},
        // trect comes with the tfile of the template, not from the element.
        {"common_type='sprite_tpl' trect='0,0,3,3'", true, CCSize(2, 2)},
        {"common_type='sprite_tpl' tfile='img/blue.png'", true, CCSize(40, 20)},
        // Not an animation document: the file is taken as a plain image.
        {"ctype='sprite' tfile='anim/fx.TPXML'", true, CCSize(6, 6)},
    };
    int tag = 1;
    // `subsize` needs at least two numbers: a third is ignored, and a single one leaves the image
    // size. `csize` is applied later and is taken as it stands, even with a width of 0.
    for (const Case& c : cases) {
        CommonSprite* sprite =
            one<CommonSprite>("<child t='" + std::to_string(tag) + "' " + c.element + "/>", tag);
        ++tag;
        EXPECT_EQ(sprite != nullptr, c.made) << c.element;
        if (sprite) {
            EXPECT_TRUE(sprite->getContentSize().equals(c.size)) << c.element;
        }
    }
}

// The extension must end the path, include its dot and match in full; letter case does not matter.
// Thus "a.tpxml.png" and a bare "tpxml" are not animations.
TEST_F(XmlLoaderTextsSprite, AnimationFilesByExtension) {
    struct Case {
        const char* path;
        bool animation;
    } cases[] = {
        {"effect/fire.tpxml", true},
        {"effect/FIRE.TPXML", true},
        {"a.TpXmL", true},
        {"a.png", false},
        {"tpxml", false},
        {"a.tpxml.png", false},
        {"a.tpxm", false},
        {"a.tpxmll", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tessarine::CSpriteXmlLoader::isAnimationFile(c.path), c.animation) << c.path;
    // A null path is answered with false, so callers may pass an attribute that was not found.
    EXPECT_FALSE(Tessarine::CSpriteXmlLoader::isAnimationFile(nullptr));
}

// ---- sprite with a .tpxml animation ----

// A strip of four 4 x 4 frames on a 16 x 4 texture, 0.2 s each; the box
// (32 wide) doubles the figure; the feet stand at the frame's centre.
std::string animationDocument(const char* textureFile, const char* extra) {
    // Positions and sizes are fractions of the 16 x 4 texture: a frame of 0.25 by 1 is 4 x 4
    // pixels, and the footstep 0.125, 0.5 is the point 2, 2, the centre of the first frame. The
    // 800 ms are shared by four frames. `extra` is pasted into the opening tag, so it has to be
    // attribute text.
    std::string doc = std::string("<tpxml File='") + textureFile +
                      "'><RelativeParams Footstep='0.125,0.5' Headtop='0.125,0' Hitpoint='0.125,0.5' "
                      "Box='32,0' Duration='800' " +
                      extra + ">";
    // The frames start at 0, 0.25, 0.5 and 0.75 of the width, which is x = 0, 4, 8 and 12. The
    // tests tell the frames apart by these values.
    for (int i = 0; i < 4; ++i)
        doc += "<Frame Locate='" + std::to_string(i * 0.25) + ",0' Size='0.25,1' OpacityOffset='0,0'/>";
    return doc + "</RelativeParams></tpxml>";
}

// The sprites are built below a parent in a running scene on the stepped clock.
class XmlLoaderTextsAnimation : public TextsBase {
protected:
    void SetUp() override {
        // Comes first, because it resets the engine and creates the parent that is put into the
        // scene below.
        TextsBase::SetUp();
        bundle.write("anim/strip.png", image_test_support::solidPng(16, 4, 0, 200, 255));
        bundle.write("anim/halo.tpxml", textsBytes(animationDocument("strip.png", "")));
        bundle.write("anim/glow.tpxml", textsBytes(animationDocument("strip.png", "HeightLight='1'")));
        // The two broken documents differ in what is missing: this one has frames but no texture
        // file, the next one has a texture but no usable frames.
        bundle.write("anim/notexture.tpxml", textsBytes(animationDocument("missing.png", "")));
        bundle.write("anim/noframes.tpxml", textsBytes("<tpxml File='strip.png'><Frames/></tpxml>"));
        director = cocos2d::CCDirector::sharedDirector();
        cocos2d::CCScene* scene = cocos2d::CCScene::create();
        // The director only makes the scene current in its next main loop. `frame(0)` runs that
        // loop, so the parent is already running when a test adds sprites and their actions start
        // counting from there.
        director->runWithScene(scene);
        scene->addChild(parent);
        frame(0);
    }

    // The clock moves before the loop runs, so that this very loop sees the given seconds as its
    // time step. With 0 the loop ticks without any time passing.
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }

    // Gives 0, 4, 8 or 12 for the four frames of the strip.
    static float shownFrameX(CommonSprite* sprite) { return sprite->getTextureRect().origin.x; }
    // Source alpha with a destination factor of one adds light to what lies behind; the documents
    // with `HeightLight` ask for it.
    static bool additive(CommonSprite* sprite) {
        const cocos2d::ccBlendFunc blend = sprite->getBlendFunc();
        return blend.src == GL_SRC_ALPHA && blend.dst == GL_ONE;
    }

    cocos2d::CCDirector* director = nullptr;
};

// A looping and a manual animation both run one action at the start. They differ in that the
// manual one also leaves its animation on the sprite for a later replay.
TEST_F(XmlLoaderTextsAnimation, HowEachDocumentIsShown) {
    struct Case {
        const char* element;
        bool made;
        unsigned int actions;  // running right after the build
        bool manual;
        float scale;
        bool additive;
    } cases[] = {
        {"ctype='sprite' tfile='anim/halo.tpxml'", true, 1, false, 2.0f, false},
        {"ctype='sprite' tfile='anim/halo.tpxml' manual='1'", true, 1, true, 2.0f, false},
        {"ctype='sprite' tfile='anim/glow.tpxml'", true, 1, false, 2.0f, true},
        // manual from the template that named the file.
        {"common_type='anim_tpl'", true, 1, true, 2.0f, false},
        // Frames that do not load leave the still texture.
        {"ctype='sprite' tfile='anim/noframes.tpxml'", true, 0, false, 1.0f, false},
        // No texture: the document itself is no image, so no sprite.
        {"ctype='sprite' tfile='anim/notexture.tpxml'", false, 0, false, 0, false},
        {"ctype='sprite' tfile='anim/none.tpxml'", false, 0, false, 0, false},
    };
    int tag = 1;
    for (const Case& c : cases) {
        const std::string element = "<child t='" + std::to_string(tag) + "' " + c.element + "/>";
        // The element text above was made with the same number, since `tag++` passes the old value
        // and moves on afterwards.
        CommonSprite* sprite = one<CommonSprite>(element, tag++);
        ASSERT_EQ(sprite != nullptr, c.made) << c.element;
        if (!sprite) continue;
        EXPECT_EQ(sprite->numberOfRunningActions(), c.actions) << c.element;
        EXPECT_EQ(dynamic_cast<Tessarine::CCTpxmlAnimate*>(sprite->getManualAnimation()) != nullptr, c.manual)
            << c.element;
        EXPECT_FLOAT_EQ(sprite->getScale(), c.scale) << c.element;
        EXPECT_EQ(additive(sprite), c.additive) << c.element;
    }
    // Tag 5 is the fifth case, the document without usable frames. It shows the complete 16 x 4
    // strip rather than a 4 x 4 frame, so inserting a case before it shifts this number.
    CommonSprite* still = dynamic_cast<CommonSprite*>(parent->getChildByTag(5));
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->getContentSize().equals(CCSize(16, 4)));
}

// A looping animation shows its first frame, feet at the anchor, before any
// tick and goes on for ever; a manual one plays once and ends on its last frame.
TEST_F(XmlLoaderTextsAnimation, LoopingAndManualPlayback) {
    // The same document twice, so the differences below come from `manual` alone.
    ASSERT_TRUE(
        build("<child ctype='sprite' t='1' tfile='anim/halo.tpxml'/>"
              "<child ctype='sprite' t='2' tfile='anim/halo.tpxml' manual='1'/>"));
    CommonSprite* loop = dynamic_cast<CommonSprite*>(parent->getChildByTag(1));
    CommonSprite* manual = dynamic_cast<CommonSprite*>(parent->getChildByTag(2));
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(manual, nullptr);
    // Read before any further loop, so the build itself must have set the first frame.
    EXPECT_FLOAT_EQ(shownFrameX(loop), 0);
    EXPECT_TRUE(loop->getContentSize().equals(CCSize(4, 4)));
    EXPECT_TRUE(loop->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));

    frame(0);  // the actions' first tick starts their clocks
    // With 0.2 s per frame, 0.25 s falls into the second frame, which starts at x = 4.
    frame(0.25f);
    EXPECT_FLOAT_EQ(shownFrameX(loop), 4);
    EXPECT_FLOAT_EQ(shownFrameX(manual), 4);
    frame(0.6f);  // 0.85 s: the loop is in its second cycle, the manual one done
    // 0.85 s is 0.05 s past the cycle of 0.8 s, so the loop is back at its first frame. The manual
    // sprite stays on the fourth one, at x = 12.
    EXPECT_FLOAT_EQ(shownFrameX(loop), 0);
    EXPECT_EQ(loop->numberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(shownFrameX(manual), 12);
    EXPECT_EQ(manual->numberOfRunningActions(), 0u);
    // The finished animation is still held by the sprite, which is what lets `tpxml()` play it
    // again.
    EXPECT_NE(manual->getManualAnimation(), nullptr);
}

// tpxml() in the sprite's own action text replays its manual animation;
// without `manual` there is nothing to replay and the action is refused.
TEST_F(XmlLoaderTextsAnimation, TpxmlActionReplaysTheManualAnimation) {
    ASSERT_TRUE(
        build("<child ctype='sprite' t='1' tfile='anim/halo.tpxml' manual='1' "
              "action='sequence(delay(1),tpxml(),hide())'/>"
              "<child ctype='sprite' t='2' tfile='anim/halo.tpxml' action='tpxml()'/>"));
    CommonSprite* replayed = dynamic_cast<CommonSprite*>(parent->getChildByTag(1));
    CommonSprite* looping = dynamic_cast<CommonSprite*>(parent->getChildByTag(2));
    ASSERT_NE(replayed, nullptr);
    ASSERT_NE(looping, nullptr);
    // The first play and the sequence from the action text run side by side. The looping sprite
    // has just its loop, as its action was refused.
    EXPECT_EQ(replayed->numberOfRunningActions(), 2u);
    EXPECT_EQ(looping->numberOfRunningActions(), 1u);
    // The number in brackets is the node's tag.
    EXPECT_TRUE(log->contains("UIXMLMgr::setCommonDataFromXml: cannot create action for node=[2]"));
    EXPECT_FALSE(log->contains("UIXMLMgr::setCommonDataFromXml: cannot create action for node=[1]"));

    frame(0);
    // The play took 0.8 s, and the sequence is still in its delay of 1 s, so the last frame
    // stands.
    frame(0.9f);  // the first play is over
    EXPECT_FLOAT_EQ(shownFrameX(replayed), 12);
    // Now at 1.25 s. The replay began at 1 s, so it is 0.25 s in and shows the second frame. The
    // sprite is still visible because `hide()` waits for the replay to end.
    frame(0.35f);  // 0.25 s into the replay
    EXPECT_FLOAT_EQ(shownFrameX(replayed), 4);
    EXPECT_TRUE(replayed->isVisible());
    // At 1.85 s the replay, due to end at 1.8 s, is over. The extra loop without time keeps the
    // check from depending on whether `hide()` runs in the same tick.
    frame(0.6f);  // the replay ends, then the sprite hides
    frame(0);
    EXPECT_FALSE(replayed->isVisible());
}

// Having no image and having a wrong one are different cases. Without `bg9Img` an empty node is
// still made, while a file that cannot be loaded leaves no node at all.
TEST_F(XmlLoaderTextsSprite, NineSliceSprite) {
    ASSERT_TRUE(
        build("<child ctype='sprite9' t='1'/>"
              "<child ctype='sprite9' t='2' bg9Img='img/frame9.png' bg9Inset='8,8,8,8' csize='100,50,0,0'/>"
              "<child ctype='sprite9' t='3' bg9Img='img/frame9.png' HideCenter='1'/>"
              "<child ctype='sprite9' t='4' bg9Img='img/none.png'/>"));
    CommonSprite9* empty = dynamic_cast<CommonSprite9*>(parent->getChildByTag(1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    CommonSprite9* sized = dynamic_cast<CommonSprite9*>(parent->getChildByTag(2));
    ASSERT_NE(sized, nullptr);
    EXPECT_TRUE(sized->getContentSize().equals(CCSize(100, 50)));
    EXPECT_TRUE(sized->isShowCenter());
    CommonSprite9* hollow = dynamic_cast<CommonSprite9*>(parent->getChildByTag(3));
    ASSERT_NE(hollow, nullptr);
    EXPECT_FALSE(hollow->isShowCenter());
    EXPECT_EQ(parent->getChildByTag(4), nullptr);
}

// ---- progress ----

typedef TextsBase XmlLoaderTextsProgress;

// Each of the two failures has its own message: the first for the missing attribute, the second
// for a file that gives no sprite. The texts are matched as they are logged.
TEST_F(XmlLoaderTextsProgress, FileIsRequired) {
    ASSERT_TRUE(
        build("<child ctype='progress' t='1'/><child ctype='progress' t='2' filename='img/none.png'/>"));
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_TRUE(log->contains("CProgressTimerXmlLoader::initFromXml failed: cannot find filename"));
    EXPECT_TRUE(
        log->contains("CProgressTimerXmlLoader::initFromXml failed: sprite isnot exit, may be cause of the "
                      "wrong filename"));
}

// The scale is the wanted size divided by the 50 x 10 image: 100 / 50 = 2 across, and for '25,30'
// it is 0.5 across and 30 / 10 = 3 down. Without `csize` the bar keeps the image's size and a
// scale of 1. `ptype='0'` selects the radial kind; the horizontal bar is the default.
TEST_F(XmlLoaderTextsProgress, AttributesAndStretch) {
    struct Case {
        const char* element;
        cocos2d::CCProgressTimerType type;
        float percent;
        CCSize size;
        float scaleX;
        float scaleY;
    } cases[] = {
        {"ctype='progress' filename='img/bar.png'", cocos2d::kCCProgressTimerTypeHorizontalBar, 100,
         CCSize(50, 10), 1, 1},
        {"ctype='progress' filename='img/bar.png' ptype='0' percent='40'",
         cocos2d::kCCProgressTimerTypeRadial, 40, CCSize(50, 10), 1, 1},
        // Twice as wide: the bar image is stretched to match.
        {"ctype='progress' filename='img/bar.png' csize='100,10,0,0'",
         cocos2d::kCCProgressTimerTypeHorizontalBar, 100, CCSize(100, 10), 2, 1},
        {"ctype='progress' filename='img/bar.png' csize='25,30,0,0'",
         cocos2d::kCCProgressTimerTypeHorizontalBar, 100, CCSize(25, 30), 0.5f, 3},
        // The template's attributes are not the bar's.
        {"common_type='bar_tpl' filename='img/bar.png'", cocos2d::kCCProgressTimerTypeHorizontalBar, 100,
         CCSize(50, 10), 1, 1},
    };
    int tag = 1;
    // In the last case the template decides that this is a progress bar, but its percent of 10 and
    // its own `csize` must not show.
    for (const Case& c : cases) {
        CProgressTimer* bar =
            one<CProgressTimer>("<child t='" + std::to_string(tag) + "' " + c.element + "/>", tag);
        ++tag;
        ASSERT_NE(bar, nullptr) << c.element;
        EXPECT_EQ(bar->getType(), c.type) << c.element;
        EXPECT_FLOAT_EQ(bar->getPercentage(), c.percent) << c.element;
        EXPECT_TRUE(bar->getContentSize().equals(c.size)) << c.element;
        // The stretch is put on the inner sprite, while the bar itself reports the wanted size.
        ASSERT_NE(bar->getSprite(), nullptr);
        EXPECT_FLOAT_EQ(bar->getSprite()->getScaleX(), c.scaleX) << c.element;
        EXPECT_FLOAT_EQ(bar->getSprite()->getScaleY(), c.scaleY) << c.element;
    }
}

// ---- buttons ----

typedef TextsBase XmlLoaderTextsButtons;

// Without `img_dis` an image button reuses its normal image, tinted to 120, 120, 120; an image of
// its own stays untinted. A command button does not tint. A missing `img_sel` falls back to the
// normal image, which shows as both sprites sharing one texture.
TEST_F(XmlLoaderTextsButtons, ImagesAndTheDisabledTint) {
    struct Case {
        const char* element;
        bool made;
        ccColor3B disabledColor;
        bool selectedIsNormalImage;
    } cases[] = {
        {"ctype='btn'", false, {0, 0, 0}, false},
        {"ctype='btn' img_normal='img/none.png'", false, {0, 0, 0}, false},
        {"ctype='btn' img_normal='img/blue.png'", true, {120, 120, 120}, true},
        {"ctype='btn' img_normal='img/blue.png' img_dis='img/green.png' img_sel='img/green.png'",
         true,
         {255, 255, 255},
         false},
        // Another disabled image that cannot be loaded leaves the button without one.
        {"ctype='btn' img_normal='img/blue.png' img_dis='img/none.png'", false, {0, 0, 0}, false},
        {"ctype='cmdbtn' img_normal='img/blue.png'", true, {255, 255, 255}, true},
        {"ctype='cmdbtn'", false, {0, 0, 0}, false},
    };
    int tag = 1;
    for (const Case& c : cases) {
        ImageButton* button =
            one<ImageButton>("<child t='" + std::to_string(tag) + "' " + c.element + "/>", tag);
        ++tag;
        EXPECT_EQ(button != nullptr, c.made) << c.element;
        // For a button that was not made, the remaining columns of the case are fillers.
        if (!button) continue;
        cocos2d::CCSprite* disabled = dynamic_cast<cocos2d::CCSprite*>(button->getDisabledImage());
        cocos2d::CCSprite* normal = dynamic_cast<cocos2d::CCSprite*>(button->getNormalImage());
        cocos2d::CCSprite* selected = dynamic_cast<cocos2d::CCSprite*>(button->getSelectedImage());
        ASSERT_NE(disabled, nullptr) << c.element;
        ASSERT_NE(normal, nullptr) << c.element;
        ASSERT_NE(selected, nullptr) << c.element;
        EXPECT_TRUE(sameColor(disabled->getColor(), c.disabledColor)) << c.element;
        // The tint must stay on the disabled image and not spill over to the normal one, which may
        // show the same file.
        EXPECT_TRUE(sameColor(normal->getColor(), cocos2d::ccc3(255, 255, 255))) << c.element;
        EXPECT_EQ(selected->getTexture() == normal->getTexture(), c.selectedIsNormalImage) << c.element;
        // A command button is also found as an `ImageButton`, so this tells the two apart by the
        // type named in the case.
        EXPECT_EQ(dynamic_cast<CommandButton*>(button) != nullptr,
                  std::string(c.element).find("cmdbtn") != std::string::npos);
    }
}

TEST_F(XmlLoaderTextsButtons, CallbackBindingAndClickSound) {
    // The parent is the `TapHost`, which answers "onTap" and no other name. The last element names
    // neither image, handler nor sound and takes all three from its template.
    ASSERT_TRUE(build(
        "<child ctype='btn' t='1' img_normal='img/blue.png' callback='onTap' ClickSound='a.wav'/>"
        "<child ctype='cmdbtn' t='2' img_normal='img/blue.png' callback='onTap' bgImg='img/red.png' "
        "bgsyn='1'/>"
        "<child ctype='lbbtn' t='3' str='x' callback='onTap' ClickSound='c.wav'/>"
        "<child ctype='btn' t='4' img_normal='img/blue.png' callback='noSuchHandler' ClickSound='d.wav'/>"
        "<child ctype='btn' t='5' img_normal='img/blue.png' ClickSound='e.wav'/>"
        "<child common_type='btn_tpl' t='6'/>"));
    struct Case {
        int tag;
        bool bound;
        const char* sound;
    } cases[] = {
        {1, true, "a.wav"},   {2, true, ""},
        {3, true, "c.wav"},   {4, false, "d.wav"},  // no handler, the sound is still kept
        {5, false, ""},                             // no handler name: nothing stored
        {6, true, "tpl.wav"},
    };
    for (const Case& c : cases) {
        cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(parent->getChildByTag(c.tag));
        ASSERT_NE(item, nullptr) << c.tag;
        // Target and selector go together: both are set when the name was answered, and neither is
        // when it was not.
        EXPECT_EQ(item->getTarget() == parent, c.bound) << c.tag;
        EXPECT_EQ(item->getSelector() != nullptr, c.bound) << c.tag;
        EXPECT_STREQ(item->getClickSound(), c.sound) << c.tag;
        // A button without a handler is not disabled.
        EXPECT_TRUE(item->isEnabled()) << c.tag;
        // Tapping goes through the real path: `activate` calls the bound selector on the parent
        // with the item as sender, which `onTap` records.
        if (c.bound) {
            const int before = parent->taps;
            item->activate();
            EXPECT_EQ(parent->taps, before + 1) << c.tag;
            EXPECT_EQ(parent->lastSender, item) << c.tag;
        }
    }
    // The command button takes a background; the image button does not.
    EXPECT_NE(parent->getChildByTag(2)->getChildByTag(-3), nullptr);
}

// A handler name no ancestor answers is one log line naming it; an answered
// name, a button without a name and a template's answered name are silent.
TEST_F(XmlLoaderTextsButtons, UnansweredHandlerNameIsLogged) {
    struct Case {
        const char* element;
        const char* line;  // null: no such line
    } cases[] = {
        {"<child ctype='btn' t='1' img_normal='img/blue.png' callback='btnGone'/>",
         "layout button \"btnGone\" has no handler"},
        {"<child ctype='lbbtn' t='2' str='x' callback='lbGone'/>", "layout button \"lbGone\" has no handler"},
        {"<child ctype='tabbtn_unit' t='3' callback='tabGone'/>", "layout button \"tabGone\" has no handler"},
        {"<child ctype='btn' t='4' img_normal='img/blue.png' callback='onTap'/>", nullptr},
        {"<child ctype='btn' t='5' img_normal='img/blue.png'/>", nullptr},
        {"<child common_type='btn_tpl' t='6'/>", nullptr},
    };
    // Three kinds of button are tried with an unanswered name, among them `tabbtn_unit`. Clearing
    // the log each time ties the line found to the current case.
    for (const Case& c : cases) {
        log->clear();
        ASSERT_TRUE(build(c.element)) << c.element;
        std::vector<std::string> handlerLines;
        // Other messages are allowed; the test counts just the lines about handlers.
        for (const std::string& line : log->lines())
            if (line.find("has no handler") != std::string::npos) handlerLines.push_back(line);
        if (c.line) {
            ASSERT_EQ(handlerLines.size(), 1u) << c.element;
            EXPECT_EQ(handlerLines[0], c.line);
        } else {
            // GoogleTest evaluates the streamed text only when the check fails. The list then has
            // at least one line, so reading its first element is valid.
            EXPECT_TRUE(handlerLines.empty()) << c.element << ": " << handlerLines[0];
        }
    }
}

// The press effect is on by default, '0' turns it off, and another value such as '2' leaves it on.
// A command button ignores `click_action`, so the fourth one keeps its effect despite the '0'.
TEST_F(XmlLoaderTextsButtons, ClickActionOnImageButtonsOnly) {
    ASSERT_TRUE(
        build("<child ctype='btn' t='1' img_normal='img/blue.png'/>"
              "<child ctype='btn' t='2' img_normal='img/blue.png' click_action='0'/>"
              "<child ctype='btn' t='3' img_normal='img/blue.png' click_action='2'/>"
              "<child ctype='cmdbtn' t='4' img_normal='img/blue.png' click_action='0'/>"
              "<child ctype='btn' t='5' img_normal='img/blue.png' bgImg='img/red.png' bgsyn='1'/>"));
    const bool expected[] = {true, false, true, true};
    for (int tag = 1; tag <= 4; ++tag) {
        ImageButton* button = dynamic_cast<ImageButton*>(parent->getChildByTag(tag));
        ASSERT_NE(button, nullptr) << tag;
        // The tags start at 1 and the array at 0, hence the shift by one.
        EXPECT_EQ(button->pressEffect, expected[tag - 1]) << tag;
    }
    EXPECT_EQ(parent->getChildByTag(5)->getChildByTag(-3), nullptr);
}

// One element describes two nodes. The menu item and the label inside it both carry tag 12, and
// the text, the font size and the text box reach the label.
TEST_F(XmlLoaderTextsButtons, LabelButtonTakesTheLabelsTagAndZOrder) {
    ASSERT_TRUE(build("<child ctype='lbbtn' t='12' zorder='3' str='@" + std::string(kTextsOkSource) +
                      "' fontSize='30' csize='120,40,0,0' bgImg='img/red.png' bgsyn='1'/>"));
    CMenuTTFLabel* item = dynamic_cast<CMenuTTFLabel*>(parent->getChildByTag(12));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getUITag(), 12);
    EXPECT_EQ(item->getZOrder(), 3);
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(item->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "OK");
    EXPECT_FLOAT_EQ(label->getFontSize(), 30);
    EXPECT_EQ(label->getUITag(), 12);
    // The text box follows the button's size; the background sits behind it.
    EXPECT_TRUE(item->getContentSize().equals(CCSize(120, 40)));
    // Here `csize` is not only the size of the button, it also becomes the area in which the text
    // is laid out.
    EXPECT_TRUE(label->getDimensions().equals(CCSize(120, 40)));
    EXPECT_NE(item->getChildByTag(-3), nullptr);
}

// A label button gets its label from whatever loader is registered as `label`, so replacing that
// loader is enough to make the button fail. The replacement goes away with the manager when
// `TearDown` purges it.
TEST_F(XmlLoaderTextsButtons, LabelButtonFailsWithItsLabel) {
    // A `label` loader whose init refuses the label.
    ASSERT_TRUE(mgr->registXmlLoader("label", layoutcore_test_support::RecordingLoader::create()));
    ASSERT_TRUE(build("<child ctype='lbbtn' t='1' str='x'/><child ctype='node' t='2'/>"));
    EXPECT_EQ(parent->getChildByTag(1), nullptr);
    // The sibling after the failed button is still built.
    EXPECT_NE(parent->getChildByTag(2), nullptr);
    EXPECT_TRUE(log->contains(kTextsWrongType));
    // Counts exact matches, because the same failure is reported at two levels and `contains`
    // could not tell one line from two.
    size_t failures = 0;
    for (const std::string& line : log->lines())
        if (line == "read xml failed: createTypeNodeByXmlLoader") ++failures;
    // The label's, then the button's own.
    EXPECT_EQ(failures, 2u);
}

}  // namespace xmlloadertexts_test
