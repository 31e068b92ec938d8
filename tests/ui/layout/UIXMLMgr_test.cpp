// The layout manager: its registry, the three shared files, the recursive
// build of child elements (with a recording loader), the factories that build
// from a template name or a layout file, the exit step, and a sample layout
// built through the real node, layer and label loaders.

#include "ui/layout/UIXMLMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/screens/entry/TipInfoLayer.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/layout/LayoutCoreTestSupport.h"
#include "ui/layout/UIMgr.h"
#include "ui/layout/XmlLoader.h"

namespace uixmlmgr_test {

using image_test_support::TempBundle;
using layoutcore_test_support::childIds;
using layoutcore_test_support::LogCapture;
using layoutcore_test_support::parseXml;
using layoutcore_test_support::RecNode;
using layoutcore_test_support::recordedSteps;
using layoutcore_test_support::RecordingLoader;
using layoutcore_test_support::RecSubNode;
using Tessarine::CXmlLoader;
using Tessarine::UIXMLMgr;
// Whole lists are compared, so a missing, extra or reordered line fails just as a wrong one does.
typedef std::vector<std::string> Lines;

// Linked into the bundle as the default font by the tests that build real labels. Those tests need
// this font installed on the machine.
const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The same line is logged whether the file is missing or cannot be parsed. A new manager reads the
// three shared files in the order of these constants.
const char* const kSceneLoadFailed =
    "UIXMLMgr::loadSceneXmlPath(ui/config/scene_path_config.xml) failed to load xml file of scene path";
const char* const kCommonLoadFailed =
    "UIXMLMgr::loadCommonXmlData(ui/config/ui_config_common.xml) failed to load xml file of path";
const char* const kDataLoadFailed = "UIXMLMgr::loadUIDataXml(ui/config/ui_data.xml) failed to load xml file of path";

// The lines that start with prefix.
Lines linesStartingWith(const Lines& lines, const std::string& prefix) {
    // Used where a test provides one of the shared files: the others are missing then and log
    // lines of their own.
    Lines out;
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

// A fresh bundle per test and no manager before or after it.
class UIXMLMgrFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Another test may have left a manager behind that has already read its files. Without
        // this purge the first use would return that one and never look at the new bundle.
        UIXMLMgr::purgeData();
        // The recorder's list is shared by all tests and loaders, so it has to start empty.
        recordedSteps().clear();
        bundle.reset(new TempBundle());
    }
    void TearDown() override {
        // The manager and the toast let go of their nodes and loaders before the engine is purged.
        // The bundle is removed last.
        UIXMLMgr::purgeData();
        Tessarine::TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
        bundle.reset();
    }
    // Writes a file below the bundle's root and replaces an earlier one of the same name. The
    // shared files have to be written before the first sharedUIXMLMgr(), which reads them once.
    void write(const std::string& rel, const std::string& text) {
        bundle->write(rel, image_test_support::Bytes(text.begin(), text.end()));
    }

    // Held by pointer so that SetUp and TearDown decide when the bundle appears and disappears,
    // rather than the fixture's constructor and destructor.
    std::unique_ptr<TempBundle> bundle;
};

// ---- the registry ----

TEST_F(UIXMLMgrFilesTest, RegistersTheBuiltInLoadersCaseSensitively) {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    ASSERT_NE(nullptr, mgr);
    // Later calls return the same instance, so state registered through one pointer is seen
    // through the other.
    EXPECT_EQ(mgr, UIXMLMgr::sharedUIXMLMgr());
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CNodeXmlLoader*>(mgr->getXmlLoader("node")));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CLabelXmlLoader*>(mgr->getXmlLoader("label")));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CSceneXmlLoader*>(mgr->getXmlLoader("scene")));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CLayerXmlLoader*>(mgr->getXmlLoader("layer")));
    // The names are matched exactly. An unknown or empty name gives null and not some default
    // loader.
    EXPECT_EQ(nullptr, mgr->getXmlLoader("Node"));
    EXPECT_EQ(nullptr, mgr->getXmlLoader("no_such_type"));
    EXPECT_EQ(nullptr, mgr->getXmlLoader(""));
}

TEST_F(UIXMLMgrFilesTest, RegistrationRetainsReplacesAndReleases) {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    RecordingLoader* first = RecordingLoader::create();
    RecordingLoader* second = RecordingLoader::create();
    first->retain();
    second->retain();
    // One reference belongs to the autorelease pool and one to the test. What is above 2 from here
    // on is the registry's share.
    ASSERT_EQ(2u, first->retainCount());

    // A null loader under a new name is refused and leaves no empty entry behind.
    EXPECT_FALSE(mgr->registXmlLoader("rec", nullptr));
    EXPECT_EQ(nullptr, mgr->getXmlLoader("rec"));

    EXPECT_TRUE(mgr->registXmlLoader("rec", first));
    EXPECT_EQ(first, mgr->getXmlLoader("rec"));
    EXPECT_EQ(3u, first->retainCount());

    // A null loader keeps the entry.
    EXPECT_FALSE(mgr->registXmlLoader("rec", nullptr));
    EXPECT_EQ(first, mgr->getXmlLoader("rec"));

    // Replacing releases the old loader.
    EXPECT_TRUE(mgr->registXmlLoader("rec", second));
    EXPECT_EQ(second, mgr->getXmlLoader("rec"));
    EXPECT_EQ(2u, first->retainCount());
    EXPECT_EQ(3u, second->retainCount());

    // The same loader again: still one reference for the entry.
    EXPECT_TRUE(mgr->registXmlLoader("rec", second));
    EXPECT_EQ(3u, second->retainCount());

    // Dropping the manager gives back the registry's references. The loader outlives it here
    // because the test still holds its own.
    UIXMLMgr::purgeData();
    EXPECT_EQ(2u, second->retainCount());
    first->release();
    second->release();
}

// ---- scene paths ----

struct ScenePathCase {
    const char* name;
    const char* file;  // null: no file
    // Scene number and the path that must be found for it.
    std::vector<std::pair<int, const char*>> present;
    // Numbers whose path must come back empty, either because they were never in the file or
    // because reading stopped before them.
    std::vector<int> absent;
    // Just the lines of the scene table's own reader. Lines about the other two files are filtered
    // out.
    Lines log;
};

class UIXMLMgrScenePaths : public UIXMLMgrFilesTest, public ::testing::WithParamInterface<ScenePathCase> {};

TEST_P(UIXMLMgrScenePaths, ReadsTheTable) {
    const ScenePathCase& c = GetParam();
    // The file and the log capture both have to be in place before the manager is first used,
    // since it reads the table while it is being made.
    if (c.file) write("ui/config/scene_path_config.xml", c.file);
    LogCapture log;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (const auto& entry : c.present) EXPECT_STREQ(entry.second, mgr->getScenePath(entry.first).c_str());
    for (int t : c.absent) EXPECT_TRUE(mgr->getScenePath(t).IsEmpty()) << t;
    EXPECT_EQ(c.log, linesStartingWith(log.lines(), "UIXMLMgr::loadSceneXmlPath"));
}

// A repeated t replaces the earlier path, and elements other than scene are ignored. Numbers read
// as atoi does: "7abc" is 7 and "x" is 0. A scene without t or with an empty path ends the
// reading; entries before it are kept and those after it are lost. An unparsable file gives the
// same line as a missing one.
const ScenePathCase kScenePathCases[] = {
    {"DocumentOrderLaterEntryReplaces",
     "<r><scene t=\"1\" path=\"a.xml\"/><scene t=\"2\" path=\"b.xml\"/><scene t=\"1\" path=\"c.xml\"/>"
     "<other t=\"3\" path=\"x.xml\"/></r>",
     {{1, "c.xml"}, {2, "b.xml"}},
     {3, 0},
     {}},
    {"KeysReadLikeAtoi", "<r><scene t=\"7abc\" path=\"a.xml\"/><scene t=\"x\" path=\"b.xml\"/></r>",
     {{7, "a.xml"}, {0, "b.xml"}},
     {},
     {}},
    {"SceneWithoutTStopsTheTable",
     "<r><scene t=\"1\" path=\"a.xml\"/><scene path=\"b.xml\"/><scene t=\"3\" path=\"c.xml\"/></r>",
     {{1, "a.xml"}},
     {3},
     {"UIXMLMgr::loadSceneXmlPath failed : no 't' in a scene"}},
    {"SceneWithEmptyPathStopsTheTable",
     "<r><scene t=\"1\" path=\"a.xml\"/><scene t=\"2\" path=\"\"/><scene t=\"3\" path=\"c.xml\"/></r>",
     {{1, "a.xml"}},
     {2, 3},
     {"UIXMLMgr::loadSceneXmlPath failed : no 'path' in a scene"}},
    {"NoFile", nullptr, {}, {0, 1}, {kSceneLoadFailed}},
    {"NotXml", "<r><scene t=\"1\" path=\"a.xml\"", {}, {1}, {kSceneLoadFailed}},
};

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UIXMLMgrScenePaths, ::testing::ValuesIn(kScenePathCases),
                         [](const ::testing::TestParamInfo<ScenePathCase>& info) { return info.param.name; });

// ---- templates ----

struct TemplateCase {
    const char* name;
    const char* file;  // null: no file
    std::vector<std::pair<const char*, const char*>> present;  // name, id
    // Names for which no template may be found.
    std::vector<const char*> absent;
    Lines log;
};

class UIXMLMgrTemplates : public UIXMLMgrFilesTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(UIXMLMgrTemplates, ReadsTheTable) {
    const TemplateCase& c = GetParam();
    if (c.file) write("ui/config/ui_config_common.xml", c.file);
    LogCapture log;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (const auto& entry : c.present) {
        kdx_singlebyte::XmlNode* tmpl = mgr->getCommonData(entry.first);
        // A fatal check, because the next line reads through the pointer.
        ASSERT_NE(nullptr, tmpl) << entry.first;
        // The id tells apart templates that share a name, so it shows which of them the manager
        // kept.
        EXPECT_STREQ(entry.second, tmpl->FindAttribValue("id").c_str());
    }
    for (const char* name : c.absent) EXPECT_EQ(nullptr, mgr->getCommonData(name)) << name;
    EXPECT_EQ(c.log, linesStartingWith(log.lines(), "UIXMLMgr::loadCommonXmlData"));
}

// Follows the scene table: a later template of the same name replaces the earlier one, and a
// nameless one ends the reading but keeps what came before. Names are case-sensitive, so "A" does
// not find "a". Only child elements directly in the file count as templates.
const TemplateCase kTemplateCases[] = {
    {"LaterTemplateReplaces",
     "<r><child name=\"a\" id=\"a1\"/><child name=\"b\" id=\"b1\"/><child name=\"a\" id=\"a2\"/></r>",
     {{"a", "a2"}, {"b", "b1"}},
     {"A"},
     {}},
    {"OnlyChildElementsAreTemplates", "<r><tmpl name=\"z\" id=\"z1\"/><child name=\"a\" id=\"a1\"/></r>",
     {{"a", "a1"}},
     {"z"},
     {}},
    {"NamelessTemplateStopsTheTable",
     "<r><child name=\"a\" id=\"a1\"/><child id=\"x\"/><child name=\"c\" id=\"c1\"/></r>",
     {{"a", "a1"}},
     {"c"},
     {"UIXMLMgr::loadCommonXmlData failed : no 'name' in a child"}},
    {"NoFile", nullptr, {}, {"a"}, {kCommonLoadFailed}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UIXMLMgrTemplates, ::testing::ValuesIn(kTemplateCases),
                         [](const ::testing::TestParamInfo<TemplateCase>& info) { return info.param.name; });

TEST_F(UIXMLMgrFilesTest, TemplateResolutionFailures) {
    write("ui/config/ui_config_common.xml",
          "<r><child name=\"ok\" ctype=\"node\"/><child name=\"untyped\"/><child name=\"alien\" ctype=\"nosuch\"/></r>");
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // The capture starts after the manager is made, because the scene and data files are missing
    // here and would add their own lines.
    LogCapture log;
    // The name leads to the template, the template's ctype to the registered loader. Each of the
    // three failures below breaks this chain at a different step and has its own message.
    EXPECT_EQ(mgr->getXmlLoader("node"), mgr->getXmlLoaderByCommonCtlName("ok"));
    // An empty name is no error and is not logged, unlike a name that is not in the table.
    EXPECT_EQ(nullptr, mgr->getXmlLoaderByCommonCtlName(""));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(nullptr, mgr->getXmlLoaderByCommonCtlName("missing"));
    EXPECT_EQ(nullptr, mgr->getXmlLoaderByCommonCtlName("untyped"));
    EXPECT_EQ(nullptr, mgr->getXmlLoaderByCommonCtlName("alien"));
    EXPECT_EQ((Lines{"getXmlLoaderByCommonCtlName faild: cannot find xml of common type [missing]",
                     "getXmlLoaderByCommonCtlName faild: no data of ctype in common data named[untyped]",
                     "getXmlLoaderByCommonCtlName faild: cannot find xmlloader for this type [nosuch]"}),
              log.lines());
}

// ---- path lists ----

struct PathGetter {
    // The element name in the data file that holds the list. It also serves as the text of the
    // test entries.
    const char* list;
    // A pointer to the getter, so one loop can check all of them. It is called as
    // (mgr->*g.getter)(index).
    UIXMLMgr::XString (UIXMLMgr::*getter)(uint32_t) const;
};

const PathGetter kPathGetters[] = {
    {"IconPath", &UIXMLMgr::get_IconPath},
    {"ImgPath", &UIXMLMgr::get_ImgPath},
    {"PathFormat", &UIXMLMgr::get_PathFormat},
    {"bigIconPath", &UIXMLMgr::get_bigIconPath},
    {"MissionPurposeImgPath", &UIXMLMgr::get_MissionPurposeImgPath},
    {"BattleDlevChooseImgPath", &UIXMLMgr::get_BattleDlevChooseImgPath},
    {"RoleCreationImgPath", &UIXMLMgr::get_RoleCreationImgPath},
    {"VipRingImgPath", &UIXMLMgr::get_VipRingImgPath},
    {"VipLabelImgPath", &UIXMLMgr::get_VipLabelImgPath},
    {"TopListImgPath", &UIXMLMgr::get_TopListImgPath},
    {"IconStr", &UIXMLMgr::get_IconStr},
};

// The four lists without a getter, by their place.
const std::pair<UIXMLMgr::PathList, const char*> kUngotLists[] = {
    {UIXMLMgr::kShootSunArrowImgPath, "ShootSunArrowImgPath"},
    {UIXMLMgr::kProfessionImgPath, "ProfessionImgPath"},
    {UIXMLMgr::kShootSunArmoryPath, "ShootSunArmoryPath"},
    {UIXMLMgr::kTopListArrowImgPath, "TopListArrowImgPath"},
};

// Every entry carries the name of its own list, for example IconPath_0 and IconPath_1. A getter
// wired to the wrong list therefore returns a visibly wrong text.
TEST_F(UIXMLMgrFilesTest, EveryListHasItsOwnGetter) {
    std::string file = "<ui_data>";
    for (const PathGetter& g : kPathGetters)
        file += std::string("<") + g.list + ">" + g.list + "_0 " + g.list + "_1</" + g.list + ">";
    for (const auto& l : kUngotLists)
        file += std::string("<") + l.second + ">" + l.second + "_0 " + l.second + "_1</" + l.second + ">";
    file += "</ui_data>";
    write("ui/config/ui_data.xml", file);
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (const PathGetter& g : kPathGetters) {
        EXPECT_EQ(std::string(g.list) + "_0", (mgr->*g.getter)(0).c_str());
        EXPECT_EQ(std::string(g.list) + "_1", (mgr->*g.getter)(1).c_str());
        EXPECT_TRUE((mgr->*g.getter)(2).IsEmpty()) << g.list;
        // The largest index would be -1 if it were ever treated as signed. It has to give an empty
        // text just like the first index past the end.
        EXPECT_TRUE((mgr->*g.getter)(0xFFFFFFFFu).IsEmpty()) << g.list;
    }
    for (const auto& l : kUngotLists) {
        EXPECT_EQ(std::string(l.second) + "_1", mgr->getPathListEntry(l.first, 1).c_str());
        EXPECT_TRUE(mgr->getPathListEntry(l.first, 2).IsEmpty());
    }
    // One past the last list. A list number out of range gives an empty text as well.
    EXPECT_TRUE(mgr->getPathListEntry(static_cast<UIXMLMgr::PathList>(UIXMLMgr::kPathListCount), 0).IsEmpty());
}

TEST_F(UIXMLMgrFilesTest, ListTextsAreCutAtEverySeparator) {
    // The entries are divided by spaces, commas, semicolons, line breaks, tabs and a backspace
    // character. Separators in a row count as one, so after "b.png;;c.png" the third entry is
    // c.png and not an empty text.
    write("ui/config/ui_data.xml",
          "<ui_data>\n"
          "  <IconPath>a.png, b.png;;c.png</IconPath>\n"
          "  <ImgPath>\r\n\tx1.png\r\n\tx2.png\bx3.png  x4.png,;\n</ImgPath>\n"
          "  <PathFormat>first_%d.png</PathFormat>\n"
          "  <PathFormat>second_%d.png</PathFormat>\n"
          "  <IconStr></IconStr>\n"
          "</ui_data>");
    LogCapture log;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    EXPECT_STREQ("a.png", mgr->get_IconPath(0).c_str());
    EXPECT_STREQ("b.png", mgr->get_IconPath(1).c_str());
    EXPECT_STREQ("c.png", mgr->get_IconPath(2).c_str());
    EXPECT_TRUE(mgr->get_IconPath(3).IsEmpty());
    const char* const images[] = {"x1.png", "x2.png", "x3.png", "x4.png"};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_STREQ(images[i], mgr->get_ImgPath(i).c_str());
    // The trailing comma and semicolon do not produce a further entry.
    EXPECT_TRUE(mgr->get_ImgPath(4).IsEmpty());
    // Only the first element of a name counts.
    EXPECT_STREQ("first_%d.png", mgr->get_PathFormat(0).c_str());
    EXPECT_TRUE(mgr->get_PathFormat(1).IsEmpty());
    // Empty and missing lists.
    EXPECT_TRUE(mgr->get_IconStr(0).IsEmpty());
    EXPECT_TRUE(mgr->get_bigIconPath(0).IsEmpty());
    // An empty or absent list is normal and is not reported. Only a file that cannot be read is.
    EXPECT_TRUE(linesStartingWith(log.lines(), "UIXMLMgr::loadUIDataXml").empty());
}

TEST_F(UIXMLMgrFilesTest, MissingFilesLogAndLeaveEverythingEmpty) {
    LogCapture log;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // The whole log is compared here, so this also fixes the order of loading: scene paths,
    // templates, then data.
    EXPECT_EQ((Lines{kSceneLoadFailed, kCommonLoadFailed, kDataLoadFailed}), log.lines());
    for (const PathGetter& g : kPathGetters) EXPECT_TRUE((mgr->*g.getter)(0).IsEmpty()) << g.list;
    // The loaders are registered all the same.
    EXPECT_NE(nullptr, mgr->getXmlLoader("node"));
}

TEST_F(UIXMLMgrFilesTest, UnparsableDataFileLogsItsLine) {
    // The root element is never closed. The IconPath element before the end is complete, but
    // nothing of a broken file is kept, as the empty result below shows.
    write("ui/config/ui_data.xml", "<ui_data><IconPath>a.png</IconPath>");
    LogCapture log;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    EXPECT_EQ((Lines{kDataLoadFailed}), linesStartingWith(log.lines(), "UIXMLMgr::loadUIDataXml"));
    EXPECT_TRUE(mgr->get_IconPath(0).IsEmpty());
}

TEST_F(UIXMLMgrFilesTest, PurgeDataMakesTheNextUseReadEveryFileAgain) {
    write("ui/config/scene_path_config.xml", "<r><scene t=\"1\" path=\"old.xml\"/></r>");
    write("ui/config/ui_config_common.xml", "<r><child name=\"a\" id=\"old\"/></r>");
    write("ui/config/ui_data.xml", "<r><IconPath>old.png</IconPath></r>");
    // The first use makes the manager and reads all three files in their old form.
    EXPECT_STREQ("old.png", UIXMLMgr::sharedUIXMLMgr()->get_IconPath(0).c_str());

    // Replacing the files has no effect on the manager that is already there. The new texts show
    // up after the purge.
    write("ui/config/scene_path_config.xml", "<r><scene t=\"1\" path=\"new.xml\"/></r>");
    write("ui/config/ui_config_common.xml", "<r><child name=\"a\" id=\"new\"/></r>");
    write("ui/config/ui_data.xml", "<r><IconPath>new.png</IconPath></r>");
    // Read once per manager.
    EXPECT_STREQ("old.png", UIXMLMgr::sharedUIXMLMgr()->get_IconPath(0).c_str());
    EXPECT_STREQ("old", UIXMLMgr::sharedUIXMLMgr()->getCommonData("a")->FindAttribValue("id").c_str());

    UIXMLMgr::purgeData();
    // The pointer has to be fetched again, since the one from before the purge is gone.
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    EXPECT_STREQ("new.png", mgr->get_IconPath(0).c_str());
    EXPECT_STREQ("new.xml", mgr->getScenePath(1).c_str());
    EXPECT_STREQ("new", mgr->getCommonData("a")->FindAttribValue("id").c_str());
}

TEST_F(UIXMLMgrFilesTest, RepeatedPurgeIsQuietAndTheNextUseBuildsAFreshManager) {
    UIXMLMgr::sharedUIXMLMgr();
    LogCapture log;
    UIXMLMgr::purgeData();
    UIXMLMgr::purgeData();
    // A purge that made a manager just to drop it would have logged the three missing files.
    EXPECT_TRUE(log.lines().empty());
    // A fresh manager: it registers its loaders and reads (here: misses) the three files again.
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    EXPECT_NE(nullptr, mgr->getXmlLoader("node"));
    EXPECT_EQ((Lines{kSceneLoadFailed, kCommonLoadFailed, kDataLoadFailed}), log.lines());
}

// ---- reading a layout file ----

TEST_F(UIXMLMgrFilesTest, GetXmlDataReadsParsesAndReportsFailures) {
    write("ui/config/good.xml", "<screen t=\"3\"><child ctype=\"node\"/></screen>");
    write("ui/config/bad.xml", "<screen t=\"3\">");
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    LogCapture log;
    kdx_singlebyte::XmlParse doc;
    EXPECT_TRUE(mgr->getXMLData(doc, "ui/config/good.xml"));
    EXPECT_STREQ("3", doc.FindAttribValue("t").c_str());
    // A null path fails without a log line, so the log is still empty after it.
    EXPECT_FALSE(mgr->getXMLData(doc, nullptr));
    EXPECT_TRUE(log.lines().empty());
    kdx_singlebyte::XmlParse missing;
    EXPECT_FALSE(mgr->getXMLData(missing, "ui/config/none.xml"));
    kdx_singlebyte::XmlParse bad;
    EXPECT_FALSE(mgr->getXMLData(bad, "ui/config/bad.xml"));
    // Each failure logs twice, first from the reader and then from getXMLData. The first line
    // tells the cases apart: "load" for a missing file, "serialize" for one that does not parse.
    // The second line is worded the same for both.
    EXPECT_EQ((Lines{"LoadXmlFromFile(ui/config/none.xml) failed to load xml file",
                     "UIXMLMgr::getXMLData(ui/config/none.xml) failed to serialize xml file",
                     "LoadXmlFromFile(ui/config/bad.xml) failed to serialize xml file",
                     "UIXMLMgr::getXMLData(ui/config/bad.xml) failed to serialize xml file"}),
              log.lines());
}

// ---- the build, recorded ----

const char* const kRecordingTemplates =
    "<common>"
    "<child name=\"T\" ctype=\"rec\" id=\"T\" t=\"7\" rotate=\"45\">"
    "  <child ctype=\"rec\" id=\"A\"/><child ctype=\"rec\" id=\"B\"/>"
    "</child>"
    "<child name=\"Tnotype\" id=\"Tn\"/>"
    "<child name=\"Tbadtype\" ctype=\"nosuch\"/>"
    "<child name=\"Tself\" ctype=\"rec\" id=\"Ts\"><child common_type=\"Tself\" id=\"inner\"/></child>"
    "<child name=\"Tloop1\" ctype=\"rec\" id=\"L1\"><child common_type=\"Tloop2\" id=\"to2\"/></child>"
    "<child name=\"Tloop2\" ctype=\"rec\" id=\"L2\"><child common_type=\"Tloop1\" id=\"to1\"/></child>"
    "<child name=\"Tfail\" ctype=\"rec\" id=\"Tf\" fail=\"init\"><child ctype=\"rec\" id=\"never\"/></child>"
    "<child name=\"Tbadchild\" ctype=\"rec\" id=\"Tb\"><child ctype=\"nosuch\" id=\"bad\"/></child>"
    "</common>";

// Templates of the recording loader `rec`, a root node to build into.
class UIXMLMgrBuild : public UIXMLMgrFilesTest {
protected:
    void SetUp() override {
        UIXMLMgrFilesTest::SetUp();
        // The templates have to be in the bundle before the manager is fetched on the next line,
        // because they are read at that moment.
        write("ui/config/ui_config_common.xml", kRecordingTemplates);
        mgr = UIXMLMgr::sharedUIXMLMgr();
        rec = RecordingLoader::create();
        // The templates name the type "rec" before it is registered. That works because a loader
        // is looked up when an element is built and not when the file is read.
        ASSERT_TRUE(mgr->registXmlLoader("rec", rec));
        root = cocos2d::CCNode::create();
        root->retain();
    }
    void TearDown() override {
        // Releases the built tree before the base fixture purges the manager and the engine.
        root->release();
        UIXMLMgrFilesTest::TearDown();
    }
    // Parses into the fixture's document and builds the elements below its root into the root
    // node. The result is that of createChildFromXml, true or false for the top list of elements.
    bool build(const char* text) {
        EXPECT_TRUE(parseXml(doc, text));
        return mgr->createChildFromXml(root, &doc);
    }
    RecNode* child(cocos2d::CCNode* node, unsigned int index) {
        // A node that never had a child may have no child array at all, so the count is checked
        // before the array is used.
        if (!node || index >= node->getChildrenCount()) return nullptr;
        return dynamic_cast<RecNode*>(static_cast<cocos2d::CCNode*>(node->getChildren()->objectAtIndex(index)));
    }
    // The steps of one element built without template or children.
    static Lines leaf(const std::string& id) {
        // A step reads "name:element id/template id", with "-" where there is no element or
        // template. The attach step names just the element.
        return {"construct", "init:" + id + "/-", "attach:" + id, "set:" + id + "/-", "after:" + id + "/-"};
    }
    // Joins step lists into one, so an expected order can be written as a parent's first steps,
    // its children's steps and its closing step.
    static Lines concat(std::initializer_list<Lines> parts) {
        Lines out;
        for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }

    UIXMLMgr* mgr = nullptr;
    // Not owned by the fixture. The registry's reference keeps it alive until the manager is
    // purged.
    RecordingLoader* rec = nullptr;
    cocos2d::CCNode* root = nullptr;
    kdx_singlebyte::XmlParse doc;
};

TEST_F(UIXMLMgrBuild, EachElementIsInitedAttachedSetThenItsChildrenThenItsAfterStep) {
    EXPECT_TRUE(build("<r><child ctype=\"rec\" id=\"P\" t=\"3\" zorder=\"2\"><child ctype=\"rec\" id=\"Q\"/></child>"
                      "<child ctype=\"rec\" id=\"R\" rotate=\"30\"/></r>"));
    // P's closing step waits until Q is finished, and R is not begun before that. Code in a
    // closing step can therefore rely on the node's children being there.
    EXPECT_EQ(concat({{"construct", "init:P/-", "attach:P", "set:P/-"}, leaf("Q"), {"after:P/-"}, leaf("R")}),
              recordedSteps());
    EXPECT_EQ((Lines{"P", "R"}), childIds(root));
    RecNode* p = child(root, 0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(3, p->getTag());
    EXPECT_EQ(2, p->getZOrder());
    EXPECT_EQ((Lines{"Q"}), childIds(p));
    EXPECT_FLOAT_EQ(30.0f, child(root, 1)->getRotation());
}

TEST_F(UIXMLMgrBuild, CtypeWinsOverCommonType) {
    // The element names both a type and a template. With a ctype present the template is not used
    // at all: no A and B below X, no tag 7 and no rotation of 45.
    EXPECT_TRUE(build("<r><child ctype=\"rec\" common_type=\"T\" id=\"X\"/></r>"));
    EXPECT_EQ(leaf("X"), recordedSteps());
    RecNode* x = child(root, 0);
    ASSERT_NE(nullptr, x);
    EXPECT_EQ(0u, x->getChildrenCount());
    EXPECT_EQ(0, x->getTag());
    EXPECT_FLOAT_EQ(0.0f, x->getRotation());
}

TEST_F(UIXMLMgrBuild, UnregisteredCtypeEndsTheSiblingListWithFalse) {
    LogCapture log;
    // The unknown type ends the list. Elements 1 and 2 stay in the root, 4 and 5 are never begun,
    // and nothing is taken back.
    EXPECT_FALSE(build("<r><child ctype=\"rec\" id=\"1\"/><child ctype=\"rec\" id=\"2\"/><child ctype=\"nosuch\"/>"
                       "<child ctype=\"rec\" id=\"4\"/><child ctype=\"rec\" id=\"5\"/></r>"));
    EXPECT_EQ((Lines{"1", "2"}), childIds(root));
    EXPECT_EQ((Lines{"read xml faild: cannot find xmlloader for this type [nosuch]"}), log.lines());
}

TEST_F(UIXMLMgrBuild, NestedUnregisteredCtypeEndsOnlyItsOwnList) {
    LogCapture log;
    // The failure stays inside P's own list: P1 is kept and P3 is lost. P counts as built, so Q
    // follows and the whole build returns true.
    EXPECT_TRUE(build("<r><child ctype=\"rec\" id=\"P\"><child ctype=\"rec\" id=\"P1\"/><child ctype=\"nosuch\"/>"
                      "<child ctype=\"rec\" id=\"P3\"/></child><child ctype=\"rec\" id=\"Q\"/></r>"));
    EXPECT_EQ((Lines{"P", "Q"}), childIds(root));
    EXPECT_EQ((Lines{"P1"}), childIds(child(root, 0)));
    // P's after step still runs, after its (partial) children.
    EXPECT_EQ(concat({{"construct", "init:P/-", "attach:P", "set:P/-"}, leaf("P1"), {"after:P/-"}, leaf("Q")}),
              recordedSteps());
    EXPECT_EQ(1u, log.lines().size());
}

struct SkippedCase {
    const char* name;
    // The element under test, placed between two ordinary ones that must both be built.
    const char* element;
    // The complete log, in order.
    Lines log;
};

class UIXMLMgrSkipped : public UIXMLMgrBuild, public ::testing::WithParamInterface<SkippedCase> {};

TEST_P(UIXMLMgrSkipped, ElementIsSkippedAndItsSiblingsAreBuilt) {
    LogCapture log;
    const std::string text =
        std::string("<r><child ctype=\"rec\" id=\"before\"/>") + GetParam().element + "<child ctype=\"rec\" id=\"after\"/></r>";
    // Skipping differs from an unknown ctype: the result stays true and the next sibling is still
    // built.
    EXPECT_TRUE(build(text.c_str()));
    EXPECT_EQ((Lines{"before", "after"}), childIds(root));
    EXPECT_EQ(GetParam().log, log.lines());
}

// A template that cannot be resolved logs twice, once for the cause and once for the element that
// was skipped. An empty ctype counts as not given. A scene is a registered type, but its loader
// does not put nodes into a parent, so the element is skipped as a failed init is.
const SkippedCase kSkippedCases[] = {
    {"UnknownTemplate", "<child common_type=\"missing\" id=\"x\"/>",
     {"getXmlLoaderByCommonCtlName faild: cannot find xml of common type [missing]",
      "read xml faild: getXmlLoaderByCommonCtlName faild by name[missing]"}},
    {"TemplateWithoutType", "<child common_type=\"Tnotype\" id=\"x\"/>",
     {"getXmlLoaderByCommonCtlName faild: no data of ctype in common data named[Tnotype]",
      "read xml faild: getXmlLoaderByCommonCtlName faild by name[Tnotype]"}},
    {"TemplateOfUnregisteredType", "<child common_type=\"Tbadtype\" id=\"x\"/>",
     {"getXmlLoaderByCommonCtlName faild: cannot find xmlloader for this type [nosuch]",
      "read xml faild: getXmlLoaderByCommonCtlName faild by name[Tbadtype]"}},
    {"NeitherTypeNorTemplate", "<child id=\"x\" ctype=\"\"/>", {"read xml faild: no data of ctype or custom_type"}},
    {"SceneElement", "<child ctype=\"scene\" id=\"x\"><child ctype=\"rec\" id=\"y\"/></child>",
     {"Load Xml failed: no use loader for loadNodeFromXml"}},
    {"FailedInit", "<child ctype=\"rec\" id=\"x\" fail=\"init\"><child ctype=\"rec\" id=\"y\"/></child>",
     {"read xml failed: createTypeNodeByXmlLoader"}},
    {"TemplateFailingInit", "<child common_type=\"Tfail\" id=\"x\"/>", {"read xml failed: createTypeNodeByXmlLoader"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UIXMLMgrSkipped, ::testing::ValuesIn(kSkippedCases),
                         [](const ::testing::TestParamInfo<SkippedCase>& info) { return info.param.name; });

TEST_F(UIXMLMgrBuild, TemplateChildrenComeBeforeTheElementsAndTheAfterStepRunsOnce) {
    EXPECT_TRUE(build("<r><child common_type=\"T\" id=\"E\"><child ctype=\"rec\" id=\"C\"/></child></r>"));
    // The template's children A and B come before the element's own C, and the closing step runs
    // once after all three. Both the element and its template are handed to each step of E.
    EXPECT_EQ(concat({{"construct", "init:E/T", "attach:E", "set:E/T"}, leaf("A"), leaf("B"), leaf("C"),
                      {"after:E/T"}}),
              recordedSteps());
    RecNode* e = child(root, 0);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ((Lines{"A", "B", "C"}), childIds(e));
    // Tag and rotation come from the template where the element has none.
    EXPECT_EQ(7, e->getTag());
    EXPECT_FLOAT_EQ(45.0f, e->getRotation());
}

TEST_F(UIXMLMgrBuild, ALoaderThatBuildsItsOwnChildrenIsLeftToIt) {
    // Tells the manager that the loader takes care of children. Neither the template's A and B nor
    // the element's C are then built by the manager, but the closing step still runs.
    rec->ownChildren = true;
    EXPECT_TRUE(build("<r><child common_type=\"T\" id=\"E\"><child ctype=\"rec\" id=\"C\"/></child></r>"));
    EXPECT_EQ((Lines{"construct", "init:E/T", "attach:E", "set:E/T", "after:E/T"}), recordedSteps());
    EXPECT_EQ(0u, child(root, 0)->getChildrenCount());
}

TEST_F(UIXMLMgrBuild, AnUnattachedNodeStillGetsItsChildrenAndAfterStep) {
    rec->attach = false;
    EXPECT_TRUE(build("<r><child ctype=\"rec\" id=\"P\"><child ctype=\"rec\" id=\"Q\"/></child></r>"));
    EXPECT_EQ(0u, root->getChildrenCount());
    // The steps are the usual ones without the two attach lines. Children and closing step depend
    // on the node that was made, not on its having a parent.
    EXPECT_EQ((Lines{"construct", "init:P/-", "set:P/-", "construct", "init:Q/-", "set:Q/-", "after:Q/-", "after:P/-"}),
              recordedSteps());
}

TEST_F(UIXMLMgrBuild, TemplateThatContainsItselfIsNotExpandedAgain) {
    LogCapture log;
    // E uses Tself, whose child asks for Tself again while it is still being expanded; that child
    // is skipped. F uses Tloop1, which holds Tloop2, and the way back to Tloop1 stops there.
    // Without this check the build would never end.
    EXPECT_TRUE(build("<r><child common_type=\"Tself\" id=\"E\"/><child common_type=\"Tloop1\" id=\"F\"/></r>"));
    EXPECT_EQ((Lines{"E", "F"}), childIds(root));
    EXPECT_EQ(0u, child(root, 0)->getChildrenCount());
    // F holds Tloop2 once, whose reference back to Tloop1 stops.
    RecNode* f = child(root, 1);
    // A fatal check, because the next line looks at the child it confirms.
    ASSERT_EQ((Lines{"to2"}), childIds(f));
    EXPECT_EQ(0u, child(f, 0)->getChildrenCount());
    EXPECT_EQ((Lines{"read xml faild: common type [Tself] contains itself",
                     "read xml faild: common type [Tloop1] contains itself"}),
              log.lines());

    // Building the template by name stops the same way.
    log.clear();
    cocos2d::CCNode* node = mgr->createCommonCtrlByName("Tself", root);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(0u, node->getChildrenCount());
    EXPECT_EQ((Lines{"read xml faild: common type [Tself] contains itself"}), log.lines());
}

TEST_F(UIXMLMgrBuild, NullArgumentsBuildNothing) {
    // The document is valid and would build A, so the null argument alone is the reason for each
    // refusal.
    ASSERT_TRUE(parseXml(doc, "<r><child ctype=\"rec\" id=\"A\"/></r>"));
    EXPECT_FALSE(mgr->createChildFromXml(nullptr, &doc));
    EXPECT_FALSE(mgr->createChildFromXml(root, nullptr));
    EXPECT_TRUE(recordedSteps().empty());
}

// ---- building a template by name ----

TEST_F(UIXMLMgrBuild, CommonCtrlByNameBuildsTheTemplateWithItsLoader) {
    cocos2d::CCNode* node = mgr->createCommonCtrlByName("T", root);
    RecNode* t = dynamic_cast<RecNode*>(node);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(root, t->getParent());
    EXPECT_EQ(7, t->getTag());
    EXPECT_FLOAT_EQ(45.0f, t->getRotation());
    EXPECT_EQ((Lines{"A", "B"}), childIds(t));
    // Here the template plays the part of the element: its id T stands before the slash and there
    // is no second template behind it. Its own t and rotate are applied in that role.
    EXPECT_EQ(concat({{"construct", "init:T/-", "attach:T", "set:T/-"}, leaf("A"), leaf("B"), {"after:T/-"}}),
              recordedSteps());
}

TEST_F(UIXMLMgrBuild, CommonCtrlByNameWithoutParentIsUnattached) {
    cocos2d::CCNode* node = mgr->createCommonCtrlByName("T", nullptr);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, node->getParent());
    // The single reference is the autorelease pool's. A caller without a parent has to retain the
    // node or add it somewhere to keep it.
    EXPECT_EQ(1u, node->retainCount());
    EXPECT_EQ((Lines{"A", "B"}), childIds(node));
}

TEST_F(UIXMLMgrBuild, CommonCtrlByNameFailures) {
    LogCapture log;
    EXPECT_EQ(nullptr, mgr->createCommonCtrlByName("missing", root));
    // The second line names createNodeFromCommonCtlName although createCommonCtrlByName was
    // called. The two ways of building by name share this message.
    EXPECT_EQ((Lines{"getXmlLoaderByCommonCtlName faild: cannot find xml of common type [missing]",
                     "createNodeFromCommonCtlName faild: getXmlLoaderByCommonCtlName faild by name[missing]"}),
              log.lines());
    log.clear();
    EXPECT_EQ(nullptr, mgr->createCommonCtrlByName("Tfail", root));
    EXPECT_EQ((Lines{"read xml failed: createTypeNodeByXmlLoader"}), log.lines());
    EXPECT_EQ(0u, root->getChildrenCount());
    // Init fails before the attach step, so the parent never sees the node, and the template's
    // child is not begun either.
    EXPECT_EQ((Lines{"construct", "init:Tf/-"}), recordedSteps());
}

// ---- createNodeFromCommonCtlName<T> ----

TEST_F(UIXMLMgrBuild, NodeFromTemplateNameTakesTheRequestedClass) {
    // The caller chooses the class while the template chooses the loader and the data. "construct"
    // appears once in the steps below, so the requested object is the only one made for T.
    RecSubNode* node = mgr->createNodeFromCommonCtlName<RecSubNode>("T", root);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(root, node->getParent());
    EXPECT_EQ(node, root->getChildByTag(7));
    EXPECT_EQ((Lines{"A", "B"}), childIds(node));
    // Has to be checked before the second node is made, because that adds its own steps to the
    // same list.
    EXPECT_EQ(concat({{"construct", "init:T/-", "attach:T", "set:T/-"}, leaf("A"), leaf("B"), {"after:T/-"}}),
              recordedSteps());

    RecSubNode* lone = mgr->createNodeFromCommonCtlName<RecSubNode>("T", nullptr);
    ASSERT_NE(nullptr, lone);
    EXPECT_EQ(nullptr, lone->getParent());
    EXPECT_EQ(1u, lone->retainCount());
    EXPECT_EQ((Lines{"A", "B"}), childIds(lone));
}

TEST_F(UIXMLMgrBuild, NodeFromTemplateNameFailures) {
    LogCapture log;
    EXPECT_EQ(nullptr, mgr->createNodeFromCommonCtlName<RecSubNode>("missing", root));
    EXPECT_EQ((Lines{"getXmlLoaderByCommonCtlName faild: cannot find xml of common type [missing]",
                     "createNodeFromCommonCtlName faild: getXmlLoaderByCommonCtlName faild by name[missing]"}),
              log.lines());
    EXPECT_EQ(nullptr, mgr->createNodeFromCommonCtlName<RecSubNode>("Tfail", root));
    // A failed init leaves nothing in the parent, whichever of the two calls is used.
    EXPECT_EQ(0u, root->getChildrenCount());
}

// ---- createLayerWithXmlByPath<T> ----

class UIXMLMgrScreen : public UIXMLMgrBuild {
protected:
    // `layer` built by the recording loader.
    void recordLayers() { ASSERT_TRUE(mgr->registXmlLoader("layer", rec)); }
    // Writes the text to one fixed path and builds it with RecNode as the screen's class. The
    // fixed path is the one that appears in the expected messages.
    RecNode* screen(const char* text, cocos2d::CCNode* parent) {
        write("ui/config/test_screen.xml", text);
        return mgr->createLayerWithXmlByPath<RecNode>("ui/config/test_screen.xml", parent);
    }
};

TEST_F(UIXMLMgrScreen, RootWithoutTemplateUsesTheLayerLoader) {
    // A screen without a usable template is built by whatever is registered as "layer", so the
    // recording loader is put in that place.
    recordLayers();
    // The root's ctype is not looked at, so "nosuch" does no harm here. On a child it would end
    // the list.
    RecNode* node = screen("<screen id=\"S\" ctype=\"nosuch\" t=\"9\" rotate=\"90\"><child ctype=\"rec\" id=\"C\" "
                           "rotate=\"90\"/></screen>",
                           root);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(root, node->getParent());
    EXPECT_EQ(9, node->getTag());
    // The last step gets no element: the root's own rotate is not applied.
    EXPECT_FLOAT_EQ(0.0f, node->getRotation());
    // The child goes through the ordinary build and its closing step gets the element, so its
    // rotate works where the root's does not.
    EXPECT_FLOAT_EQ(90.0f, child(node, 0)->getRotation());
    EXPECT_EQ(concat({{"construct", "init:S/-", "attach:S", "set:S/-"}, leaf("C"), {"after:-/-"}}), recordedSteps());
}

TEST_F(UIXMLMgrScreen, RootTemplateChoosesLoaderAndGivesItsChildrenFirst) {
    // `layer` stays the real loader, which could not take a RecNode.
    RecNode* node = screen("<screen id=\"S\" common_type=\"T\" rotate=\"90\"><child ctype=\"rec\" id=\"C\"/></screen>",
                           root);
    ASSERT_NE(nullptr, node);
    // The last step is given the template in the element's place. That is why it reads "after:T/-"
    // and why the rotation below is the template's 45 and not the root's 90.
    EXPECT_EQ(concat({{"construct", "init:S/T", "attach:S", "set:S/T"}, leaf("A"), leaf("B"), leaf("C"),
                      {"after:T/-"}}),
              recordedSteps());
    EXPECT_EQ((Lines{"A", "B", "C"}), childIds(node));
    // The last step reads the template's rotate.
    EXPECT_FLOAT_EQ(45.0f, node->getRotation());
}

TEST_F(UIXMLMgrScreen, UnresolvedRootTemplateFallsBackToTheLayerLoader) {
    recordLayers();
    LogCapture log;
    RecNode* node = screen("<screen id=\"S\" common_type=\"missing\"/>", root);
    ASSERT_NE(nullptr, node);
    // A template that cannot be found does not fail the screen. It is logged once, and the build
    // goes on as if none had been named.
    EXPECT_EQ((Lines{"construct", "init:S/-", "attach:S", "set:S/-", "after:-/-"}), recordedSteps());
    EXPECT_EQ((Lines{"getXmlLoaderByCommonCtlName faild: cannot find xml of common type [missing]"}), log.lines());
}

TEST_F(UIXMLMgrScreen, ChildrenAreBuiltEvenWhenTheLoaderBuildsItsOwn) {
    recordLayers();
    // The flag stops the manager from building the children of an ordinary element. For the root
    // of a screen it is not consulted, so C is made.
    rec->ownChildren = true;
    RecNode* node = screen("<screen id=\"S\"><child ctype=\"rec\" id=\"C\"/></screen>", root);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ((Lines{"C"}), childIds(node));
}

struct ScreenFailureCase {
    const char* name;
    const char* file;
    // Makes the recording loader's closing step report failure.
    bool failAfter;
    Lines log;
};

class UIXMLMgrScreenFailure : public UIXMLMgrScreen, public ::testing::WithParamInterface<ScreenFailureCase> {};

TEST_P(UIXMLMgrScreenFailure, GivesNullAndLeavesNothingInTheParent) {
    const ScreenFailureCase& c = GetParam();
    recordLayers();
    rec->failAfter = c.failAfter;
    LogCapture log;
    EXPECT_EQ(nullptr, screen(c.file, root));
    // In the cases that fail after the attach step the screen was already in the parent, so it has
    // to be taken out again.
    EXPECT_EQ(0u, root->getChildrenCount());
    EXPECT_EQ(c.log, log.lines());

    // The same without a parent.
    log.clear();
    // Without a parent there is nothing to detach, and the result and the log lines are still the
    // same.
    EXPECT_EQ(nullptr, screen(c.file, nullptr));
    EXPECT_EQ(c.log, log.lines());
}

// An unknown type among the screen's own children, or among those of its template, fails the whole
// screen, whereas deeper down it ends just one list. A failing last step adds no line of its own.
const ScreenFailureCase kScreenFailureCases[] = {
    {"LastStepFails", "<screen id=\"S\"><child ctype=\"rec\" id=\"C\"/></screen>", true, {}},
    {"RootChildOfUnregisteredType", "<screen id=\"S\"><child ctype=\"rec\" id=\"C\"/><child ctype=\"nosuch\"/></screen>",
     false,
     {"read xml faild: cannot find xmlloader for this type [nosuch]",
      "CommonLayer createWithXmlByPath faild: cannot create child from xml[ui/config/test_screen.xml]"}},
    {"TemplateChildOfUnregisteredType", "<screen id=\"S\" common_type=\"Tbadchild\"/>", false,
     {"read xml faild: cannot find xmlloader for this type [nosuch]",
      "CommonLayer createWithXmlByPath faild: cannot create child from commonctl[Tbadchild]"}},
    {"RootInitFails", "<screen id=\"S\" fail=\"init\"/>", false,
     {"read xml failed: createTypeNodeByXmlLoader", "CommonLayer createWithXmlByPath faild: loadNodeFromXml"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UIXMLMgrScreenFailure, ::testing::ValuesIn(kScreenFailureCases),
                         [](const ::testing::TestParamInfo<ScreenFailureCase>& info) { return info.param.name; });

TEST_F(UIXMLMgrScreen, AScreenItsLoaderLeftUnattachedTakesNothingFromTheParent) {
    recordLayers();
    rec->attach = false;
    rec->failAfter = true;
    cocos2d::CCNode* other = cocos2d::CCNode::create();
    // A node that has nothing to do with the screen. Clearing up after the failure must not remove
    // it in place of the screen that was never attached.
    root->addChild(other);
    EXPECT_EQ(nullptr, screen("<screen id=\"S\"/>", root));
    ASSERT_EQ(1u, root->getChildrenCount());
    EXPECT_EQ(other, root->getChildren()->objectAtIndex(0));
}

TEST_F(UIXMLMgrScreen, MissingFileGivesNull) {
    LogCapture log;
    EXPECT_EQ(nullptr, mgr->createLayerWithXmlByPath<RecNode>("ui/config/none.xml", root));
    EXPECT_EQ((Lines{"LoadXmlFromFile(ui/config/none.xml) failed to load xml file",
                     "UIXMLMgr::getXMLData(ui/config/none.xml) failed to serialize xml file"}),
              log.lines());
    // A null path gives null as well. No node is constructed in either case, as the empty step
    // list shows.
    EXPECT_EQ(nullptr, mgr->createLayerWithXmlByPath<RecNode>(nullptr, root));
    EXPECT_TRUE(recordedSteps().empty());
}

// A screen whose parts are missing.
class FailingScreen : public Tessarine::CommonLayer {
public:
    // The real layer loader calls this as part of its last step, and false makes the creation of
    // the screen fail.
    bool initAfterCreate() override { return false; }
};

TEST_F(UIXMLMgrScreen, RealLayerLoaderRemovesAScreenWhoseInitAfterCreateFails) {
    write("ui/config/failing.xml", "<screen t=\"5\"><child ctype=\"node\" t=\"1\"/></screen>");
    EXPECT_EQ(nullptr, mgr->createLayerWithXmlByPath<FailingScreen>("ui/config/failing.xml", root));
    EXPECT_EQ(0u, root->getChildrenCount());
    // The same file with the ordinary class succeeds. This shows that the null above came from
    // initAfterCreate and not from the layout.
    Tessarine::CommonLayer* ok = mgr->createLayerWithXmlByPath<Tessarine::CommonLayer>("ui/config/failing.xml", root);
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ(ok, root->getChildByTag(5));
}

// A screen that schedules itself before it finds its parts missing.
class SchedulingFailingScreen : public Tessarine::CommonLayer {
public:
    // Counts destroyed screens, which is how the test sees whether anything still held one.
    ~SchedulingFailingScreen() override { ++gone; }
    bool initAfterCreate() override {
        // The scheduler keeps a reference to what is scheduled with it. If these two entries were
        // left after the failure, the screen would stay alive and go on being called.
        scheduleUpdate();
        schedule(schedule_selector(SchedulingFailingScreen::tick), 0.0f);
        return false;
    }
    void tick(float) {}
    static int gone;
};

int SchedulingFailingScreen::gone = 0;

TEST_F(UIXMLMgrScreen, AFailedScreenLeavesNothingScheduledWithOrWithoutParent) {
    write("ui/config/failing.xml", "<screen t=\"5\"/>");
    // Both ways are run because detaching from a parent could clear the schedules by itself.
    // Without a parent the failure path has to do it.
    for (cocos2d::CCNode* parent : {root, static_cast<cocos2d::CCNode*>(nullptr)}) {
        SchedulingFailingScreen::gone = 0;
        EXPECT_EQ(nullptr, mgr->createLayerWithXmlByPath<SchedulingFailingScreen>("ui/config/failing.xml", parent));
        // The screen still has the pool's reference until here. Popping the pool releases it, and
        // the destructor runs if nothing else holds the screen.
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
        EXPECT_EQ(1, SchedulingFailingScreen::gone) << (parent ? "with" : "without") << " a parent";
    }
}

// ---- the exit step ----

TEST_F(UIXMLMgrFilesTest, EndGameDropsTheManagerAndTheToast) {
    cocos2d::CCClock::useSteppedTime(3000000000LL * 1000000LL);
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    RecordingLoader* loader = RecordingLoader::create();
    loader->retain();
    ASSERT_TRUE(mgr->registXmlLoader("rec", loader));
    // The pool, the test and the registry hold one reference each. After the exit step the
    // registry's is gone, which leaves 2.
    ASSERT_EQ(3u, loader->retainCount());
    // The toast is built from its layout.
    write("ui/config/ui_config_tipinfo.xml",
          "<layer t=\"9100\" csize=\"0,0,1,1\"><child ctype=\"label\" t=\"9110\" str=\" \"/></layer>");
    // The toast's layout was written after the manager was made. That is early enough, because a
    // layout file is read when something is built from it, unlike the three shared files.
    ASSERT_NE(nullptr, Tessarine::TipInfoLayer::create("tip", 3, false));
    ASSERT_NE(nullptr, Tessarine::TipInfoLayer::sharedTipInfo());

    Tessarine::UIMgr::endGame();
    EXPECT_EQ(2u, loader->retainCount()) << "the registry let go of its loaders";
    EXPECT_EQ(nullptr, Tessarine::TipInfoLayer::sharedTipInfo());
    loader->release();

    // Without a manager, the exit step makes (and reads) one first.
    LogCapture log;
    Tessarine::UIMgr::endGame();
    EXPECT_EQ((Lines{kSceneLoadFailed, kCommonLoadFailed, kDataLoadFailed}), log.lines());
    // ... and drops it again: the next use reads the files anew.
    log.clear();
    // If the manager made by the exit step were still there, this call would log nothing.
    UIXMLMgr::sharedUIXMLMgr();
    EXPECT_EQ((Lines{kSceneLoadFailed, kCommonLoadFailed, kDataLoadFailed}), log.lines());
}

// ---- the sample bundle's shared files ----

TEST_F(UIXMLMgrFilesTest, SampleBundleFilesLoadCleanly) {
    // Links the project's real layout directory, so this test fails when one of the shipped shared
    // files stops loading.
    bundle->link("ui/config", std::string(TEST_FIXTURES_DIR) + "/../../assets/ui/config");
    bundle->link("font/default.ttf", kCjkFont);
    LogCapture log;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    const char* const templates[] = {"caption_label", "body_label", "popup_mask", "titled_panel", "list_row"};
    // Goes from the name to the template, its ctype and the loader, so a template with a wrong
    // type would be noticed too.
    for (const char* name : templates) EXPECT_NE(nullptr, mgr->getXmlLoaderByCommonCtlName(name)) << name;
    // One icon and one text per value kind, 0 to 22.
    EXPECT_FALSE(mgr->get_IconPath(22).IsEmpty());
    EXPECT_TRUE(mgr->get_IconPath(23).IsEmpty());
    EXPECT_FALSE(mgr->get_IconStr(22).IsEmpty());
    EXPECT_TRUE(mgr->get_IconStr(23).IsEmpty());
    EXPECT_STREQ("no", mgr->get_IconStr(2).c_str());
    EXPECT_FALSE(mgr->getScenePath(1).IsEmpty());

    cocos2d::CCNode* parent = cocos2d::CCNode::create();
    parent->setContentSize(cocos2d::CCSize(1280, 720));
    Tessarine::CommonNode* panel = mgr->createNodeFromCommonCtlName<Tessarine::CommonNode>("titled_panel", parent);
    ASSERT_NE(nullptr, panel);
    // The number in the layout file and the constant in the code have to agree, and this is where
    // a change to just one of them shows.
    EXPECT_EQ(Tessarine::CommonLayer::kPopupPanelTag, panel->getTag());
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CTTFLabel*>(panel->getChildByTag(1)));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CTTFLabel*>(panel->getChildByTag(2)));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// ---- a sample layout built through the real loaders ----

// The fixture tree (tests/fixtures/ui/config) with the CJK font.
class UIXMLMgrSampleTree : public UIXMLMgrFilesTest {
protected:
    void SetUp() override {
        UIXMLMgrFilesTest::SetUp();
        // Done before the first sharedUIXMLMgr() of the test, so the manager reads the fixture's
        // shared files and logs nothing about missing ones.
        bundle->link("ui/config", std::string(TEST_FIXTURES_DIR) + "/ui/config");
        bundle->link("font/default.ttf", kCjkFont);
        parent = cocos2d::CCNode::create();
        parent->retain();
        // The screen's expected 1280 by 720 and the places of its parts are measured against this
        // size.
        parent->setContentSize(cocos2d::CCSize(1280, 720));
    }
    void TearDown() override {
        parent->release();
        UIXMLMgrFilesTest::TearDown();
    }
    cocos2d::CCNode* parent = nullptr;
};

// What one node of the built tree must be.
struct ExpectedNode {
    const char* path;  // tags from the screen down, e.g. "70997/3"
    const char* kind;  // "layer", "node" or "label"
    int zOrder;
    float width, height;
    // Position as stored in the node, relative to its direct parent and not to the screen.
    float x, y;
    // Direct children only. It shows that nothing was built beyond the nodes listed.
    unsigned int children;
};

// For "70997/3" the first round takes "70997" and moves start behind the slash, and the second
// takes "3" from that child. A tag that is not found gives null and ends the walk, and an empty
// path returns the start node.
cocos2d::CCNode* nodeAtTagPath(cocos2d::CCNode* from, const std::string& path) {
    cocos2d::CCNode* node = from;
    size_t start = 0;
    while (node && start < path.size()) {
        size_t slash = path.find('/', start);
        // The last tag has no slash behind it, so the end of the text takes its place and the loop
        // ends after this round.
        if (slash == std::string::npos) slash = path.size();
        node = node->getChildByTag(std::atoi(path.substr(start, slash - start).c_str()));
        start = slash + 1;
    }
    return node;
}

TEST_F(UIXMLMgrSampleTree, BuildsTheExpectedTree) {
    LogCapture log;
    Tessarine::CommonLayer* screen =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CommonLayer>(
            "ui/config/ui_config_layoutcore_sample.xml", parent);
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(parent, screen->getParent());
    EXPECT_EQ(100, screen->getTag());
    EXPECT_EQ(3, screen->getZOrder());
    EXPECT_FLOAT_EQ(1280.0f, screen->getContentSize().width);
    EXPECT_FLOAT_EQ(720.0f, screen->getContentSize().height);
    EXPECT_TRUE(screen->popupEnabled) << "the root template's popup attribute";
    // The nodes tagged 70996, 70997 and 6 in the table below. An element that was skipped or cut
    // off must not add to them.
    EXPECT_EQ(3u, screen->getChildrenCount());

    // Parents come before their children, so a missing parent is reported first. The four children
    // of 70997 are the rows 1, 2, 3 and 5.
    const ExpectedNode expected[] = {
        {"70996", "layer", -1, 1280, 720, 0, 0, 0},
        {"70997", "node", 0, 400, 300, 640, 360, 4},
        {"70997/1", "label", 2, 400, 40, 200, 300, 0},
        {"70997/2", "node", 1, 360, 220, 20, 20, 0},
        {"70997/3", "node", 0, 80, 40, 310, 10, 0},
        {"70997/5", "label", 4, 120, 30, 70, 25, 0},
        {"6", "node", 0, 1280, 64, 0, 0, 1},
        {"6/1", "label", 0, 200, 30, 16, 32, 0},
    };
    for (const ExpectedNode& e : expected) {
        // Adds the path to each failure inside the loop, since the values alone would not say
        // which node was wrong.
        SCOPED_TRACE(e.path);
        cocos2d::CCNode* node = nodeAtTagPath(screen, e.path);
        ASSERT_NE(nullptr, node);
        const std::string kind = e.kind;
        if (kind == "layer") {
            EXPECT_NE(nullptr, dynamic_cast<Tessarine::CommonLayer*>(node));
        }
        if (kind == "node") {
            EXPECT_NE(nullptr, dynamic_cast<Tessarine::CommonNode*>(node));
            // Rules out a layer, which the first cast alone might let through.
            EXPECT_EQ(nullptr, dynamic_cast<Tessarine::CommonLayer*>(node));
        }
        if (kind == "label") {
            EXPECT_NE(nullptr, dynamic_cast<Tessarine::CTTFLabel*>(node));
        }
        EXPECT_EQ(e.zOrder, node->getZOrder());
        EXPECT_FLOAT_EQ(e.width, node->getContentSize().width);
        EXPECT_FLOAT_EQ(e.height, node->getContentSize().height);
        EXPECT_FLOAT_EQ(e.x, node->getPositionX());
        EXPECT_FLOAT_EQ(e.y, node->getPositionY());
        EXPECT_EQ(e.children, node->getChildrenCount());
    }

    // The nested template's colour and the mask's opacity.
    Tessarine::CTTFLabel* caption = dynamic_cast<Tessarine::CTTFLabel*>(nodeAtTagPath(screen, "70997/1"));
    // A fatal check, as the colour and the text are read through the pointer.
    ASSERT_NE(nullptr, caption);
    EXPECT_EQ(255, caption->getColor().r);
    EXPECT_EQ(220, caption->getColor().g);
    EXPECT_EQ(140, caption->getColor().b);
    EXPECT_STREQ("Title", caption->getString());
    Tessarine::CommonLayer* mask = dynamic_cast<Tessarine::CommonLayer*>(nodeAtTagPath(screen, "70996"));
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(128, mask->getOpacity());

    // The unregistered type ended its own list only; the missing template was
    // skipped with its two lines.
    EXPECT_EQ((Lines{"read xml faild: cannot find xmlloader for this type [unknown_widget]",
                     "getXmlLoaderByCommonCtlName faild: cannot find xml of common type [fx_absent]",
                     "read xml faild: getXmlLoaderByCommonCtlName faild by name[fx_absent]"}),
              log.lines());
}

TEST_F(UIXMLMgrSampleTree, TemplateCellIsMadeAsASubclassWithoutParent) {
    // A class defined inside the test works as the requested type. The template and its loader
    // need to know nothing about it.
    class RowCell : public Tessarine::CommonNode {};
    RowCell* row = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<RowCell>("fx_row", nullptr);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(nullptr, row->getParent());
    // The label comes from the template's children, so the cell is already filled when it is
    // handed over.
    Tessarine::CTTFLabel* name = dynamic_cast<Tessarine::CTTFLabel*>(row->getChildByTag(1));
    ASSERT_NE(nullptr, name);
    EXPECT_STREQ("Name", name->getString());
}

TEST_F(UIXMLMgrSampleTree, SharedFixtureFilesAreRead) {
    LogCapture log;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // Scene number 1 leads to the layout that the tree test above builds, so the two fixture files
    // have to stay in step.
    EXPECT_STREQ("ui/config/ui_config_layoutcore_sample.xml", mgr->getScenePath(1).c_str());
    EXPECT_STREQ("ui/image/icon/value_gold.png", mgr->get_IconPath(1).c_str());
    EXPECT_STREQ("no", mgr->get_IconStr(2).c_str());
}

}  // namespace uixmlmgr_test
