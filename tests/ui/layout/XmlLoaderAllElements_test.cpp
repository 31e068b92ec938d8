// One layout file with every element type of the registry: each type is
// registered, each tag holds the node class its loader promises, the `scene`
// element is skipped with its log line and the red dot is built but left
// unattached.

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelBMFont.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/BDValueCtl.h"
#include "ui/controls/BuddyIconCtl.h"
#include "ui/controls/CBMPLabel.h"
#include "ui/controls/CLabelSpriteCtl.h"
#include "ui/controls/CLoadingTips.h"
#include "ui/controls/CMenuFrame.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CRadioBtn.h"
#include "ui/controls/CRollLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CTalkLabel.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/CommonClipLayer.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/FarmCells.h"
#include "ui/controls/FeatureCells.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/ItemIconCtlForSell.h"
#include "ui/controls/LinearLayoutLayer.h"
#include "ui/controls/MagicEquipLevCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/NotifyRedPoint.h"
#include "ui/controls/PetWidgets.h"
#include "ui/controls/RewardCells.h"
#include "ui/controls/RoleCreationUnitCtl.h"
#include "ui/controls/ServerListUnitCtl.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/controls/StageWidgets.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/controls/TopListUnit.h"
#include "ui/controls/WheelScroll.h"
#include "ui/layout/UIXMLMgr.h"

namespace xmlloaderallelements_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using namespace Tessarine;

// Taken from the host system and linked in as font/default.ttf; the other bundle inputs come from
// the fixtures directory.
const char* const kAllElementsCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Serves both as the name inside the bundle and as the path given to the manager, so the two
// cannot drift apart.
const char* const kAllElementsLayout = "ui/config/ui_config_all_elements.xml";
// Names without directory or extension, which SetUp adds. An image that the layout newly refers to
// has to be listed here to be linked into the bundle.
const char* const kAllElementsImages[] = {"panel9", "tile_a", "button", "bar", "button_sel", "icon", "star",
                                          "cell_a", "cell_b"};
// Compared as a whole line, so a change in the wording of the manager's message has to be repeated
// here.
const char* const kSceneSkippedLog = "Load Xml failed: no use loader for loadNodeFromXml";

// Instantiated once per class to fill the table's function pointers. It accepts subclasses of T as
// well and returns false for null.
template <class T>
bool allElementsIs(CCNode* node) {
    return dynamic_cast<T*>(node) != nullptr;
}

// Decides what the tag search must give for a row. kSkipped and kUnattached both mean that no node
// is found; what separates them is the log, where only the skipped element may leave a line.
enum RowKind {
    kBuilt,       // found under its tag, of its class
    kSkipped,     // the `scene` element: no node at all
    kUnattached,  // built, never added to the tree
};

// One element type of the registry and the tag it has in the layout.
struct ElementRow {
    // The exact ctype string: it is looked up in the types collected from the layout and also
    // passed to getXmlLoader().
    const char* element;
    // Has to be unique in the table, since the search returns the first match and a second node
    // with the same tag would never be checked.
    int tag;
    // Called only for kBuilt rows, which is why the "scene" row can leave it null. The red dot's
    // row fills it in, but its node cannot be reached from the tree to be tested.
    bool (*is)(CCNode*);
    RowKind kind;
};

// One row per registered type, unlike a table by tag: no type appears twice. The "btn" row needs
// its extra condition because the cast to ImageButton alone would not tell it from "cmdbtn". A new
// element type needs a row here, an element with the same tag in the layout and a higher
// kElementTypeCount.
const ElementRow kElementRows[] = {
    {"node", 101, allElementsIs<CommonNode>, kBuilt},
    {"label", 102, allElementsIs<CTTFLabel>, kBuilt},
    {"bmplabel", 103, allElementsIs<CBMPLabel>, kBuilt},
    {"roll_label", 104, allElementsIs<CRollLabel>, kBuilt},
    {"talk_label", 105, allElementsIs<CTalkLabel>, kBuilt},
    {"textfield", 106, allElementsIs<CTextField>, kBuilt},
    {"sprite", 107, allElementsIs<CommonSprite>, kBuilt},
    {"sprite9", 108, allElementsIs<CommonSprite9>, kBuilt},
    {"particle", 109, allElementsIs<CommonNode>, kBuilt},
    {"menu", 110, allElementsIs<CMenuFrame>, kBuilt},
    {"btn", 111, [](CCNode* n) { return allElementsIs<ImageButton>(n) && !allElementsIs<CommandButton>(n); }, kBuilt},
    {"lbbtn", 112, allElementsIs<CMenuTTFLabel>, kBuilt},
    {"cmdbtn", 113, allElementsIs<CommandButton>, kBuilt},
    {"tabbtn", 114, allElementsIs<CTabControlButton>, kBuilt},
    {"tabbtn_unit", 115, allElementsIs<CTabBtnUnit>, kBuilt},
    {"checkbtn", 118, allElementsIs<CheckBoxButton>, kBuilt},
    {"radiobtn", 119, allElementsIs<CRadioBtn>, kBuilt},
    {"scene", 180, nullptr, kSkipped},
    {"layer", 121, allElementsIs<CommonLayer>, kBuilt},
    {"clip_layer", 120, allElementsIs<CommonClipLayer>, kBuilt},
    {"scrolllayer", 122, allElementsIs<CommonScrollLayer>, kBuilt},
    {"linear_layout", 123, allElementsIs<LinearLayoutLayer>, kBuilt},
    {"progress", 124, allElementsIs<CProgressTimer>, kBuilt},
    {"lb_sprite", 125, allElementsIs<CLabelSpriteCtl>, kBuilt},
    {"loading_tips", 126, allElementsIs<CLoadingTips>, kBuilt},
    {"item_icon", 127, allElementsIs<ItemIconCtl>, kBuilt},
    {"buddy_icon", 128, allElementsIs<BuddyIconCtl>, kBuilt},
    {"page_scroll", 129, allElementsIs<CommonPageScroll>, kBuilt},
    {"grid", 130, allElementsIs<CommonGrid>, kBuilt},
    {"time_count_ctl", 131, allElementsIs<TimeCountCtl>, kBuilt},
    {"value_icon_ctl", 132, allElementsIs<IconValueCtl>, kBuilt},
    {"bd_value_ctl", 133, allElementsIs<BDValueCtl>, kBuilt},
    {"magicequip_lev_ctl", 134, allElementsIs<MagicEquipLevCtl>, kBuilt},
    {"stage_choose_ctl", 135, allElementsIs<StageUnitCtl>, kBuilt},
    {"pet_icon", 136, allElementsIs<PetIconCtl>, kBuilt},
    {"skill_unit", 137, allElementsIs<SkillIconCtl>, kBuilt},
    {"skill_key_unit", 138, allElementsIs<SkillKeyCtl>, kBuilt},
    {"battle_chest_unit", 139, allElementsIs<BattleChestCtl>, kBuilt},
    {"shoot_day_unit", 140, allElementsIs<ShootDayItemsUnitCtrl>, kBuilt},
    {"role_creation_unit", 141, allElementsIs<RoleCreationUnitCtl>, kBuilt},
    {"jjc_list_unit", 142, allElementsIs<TopListUnit>, kBuilt},
    {"item_sell_ctl", 143, allElementsIs<ItemIconCtlForSell>, kBuilt},
    {"mission_list_ctl", 144, allElementsIs<MissionListUnit>, kBuilt},
    {"mission_track_ctl", 145, allElementsIs<MissionTrackListUnit>, kBuilt},
    {"main_mission_track_ctl", 146, allElementsIs<MainMissionTrackCtl>, kBuilt},
    {"farmland_unit", 147, allElementsIs<CFarmlandUnitCtl>, kBuilt},
    {"hunt_unit_ctl", 148, allElementsIs<CFarmHuntCtl>, kBuilt},
    {"server_select_unit_ctl", 149, allElementsIs<ServerListUnitCtl>, kBuilt},
    {"ceremony_icon_unit", 150, allElementsIs<CCeremonyIconCtl>, kBuilt},
    {"global_map_unit", 151, allElementsIs<GlobalMapUnitCtl>, kBuilt},
    {"pet_internaldan_ctl", 152, allElementsIs<PetInternalDanUnitCtl>, kBuilt},
    {"redeem_item_ctl", 153, allElementsIs<RedeemItemUnitCtl>, kBuilt},
    {"pet_choose_unit", 154, allElementsIs<PetChooseCtl>, kBuilt},
    {"main_func_btn", 155, allElementsIs<MainFuncBtn>, kBuilt},
    {"notify_red_point", 156, allElementsIs<NotifyRedPoint>, kUnattached},
    {"wheel_scroll", 157, allElementsIs<WheelScroll>, kBuilt},
    {"pet_gobble_up_ctl", 158, allElementsIs<PetGobbleUpCtl>, kBuilt},
};
// Written out by hand instead of derived from the table, so that a row dropped or added by
// accident makes the first test fail.
const size_t kElementTypeCount = 57;

// The first node below `node` (depth first, every child) with that layout
// tag; scrolled content has no engine tag, so the engine's search misses it.
CCNode* findByLayoutTag(CCNode* node, int tag) {
    // A missing node or a leaf without a child array ends the search here. Only descendants are
    // compared, not the start node itself.
    if (!node || !node->getChildren()) return nullptr;
    for (unsigned int i = 0; i < node->getChildrenCount(); ++i) {
        CCNode* child = static_cast<CCNode*>(node->getChildren()->objectAtIndex(i));
        UITagProtocol* tagged = dynamic_cast<UITagProtocol*>(child);
        // The child is compared first and its subtree searched next, before the following sibling,
        // so the result is the first match in document order of the tree. Children without the tag
        // interface are still searched through.
        if (tagged && tagged->getUITag() == tag) return child;
        if (CCNode* found = findByLayoutTag(child, tag)) return found;
    }
    return nullptr;
}

// Walks the whole tree below the element and keeps each type once. The element passed in is not
// examined itself, so the parsed document can serve as the starting point.
void collectElementTypes(const kdx_singlebyte::XmlNode* element, std::set<std::string>& types) {
    for (const auto& child : element->m_Nodes) {
        const kdx_singlebyte::XString type = child->FindAttribValue("ctype");
        // Elements without a type are left out of the set, though their children are still
        // collected.
        if (!type.IsEmpty()) types.insert(type.c_str());
        collectElementTypes(child.get(), types);
    }
}

// The log handler is a plain function pointer and cannot carry a fixture object, so the lines live
// in a static that is created on first use. It outlasts the single test, which is why SetUp and
// TearDown both clear it.
std::vector<std::string>& allElementsLog() {
    static std::vector<std::string> lines;
    return lines;
}

// Stores one entry per call. A null line becomes an empty string, because building a std::string
// from a null pointer is undefined; the entry still counts, so it would show up in the comparison.
void captureAllElementsLog(const char* line) {
    allElementsLog().push_back(line ? line : "");
}

class XmlLoaderAllElementsTest : public ::testing::Test {
protected:
    // The files are linked before the app delegate is created, and the log handler is installed
    // last, so that nothing logged while the fixture is being set up ends up among the captured
    // lines.
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        cocos2d::CCImage::purgeFontCached();
        const std::string fixtures = std::string(TEST_FIXTURES_DIR) + "/ui/";
        bundle.link("font/default.ttf", kAllElementsCjkFont);
        bundle.link(kAllElementsLayout, fixtures + "config/ui_config_all_elements.xml");
        // The carousel's cells are the built-in layout's templates.
        bundle.link("ui/config/ui_config_common.xml", fixtures + "config/ui_config_all_builtin_common.xml");
        bundle.link("font/digits.fnt", fixtures + "font/digits.fnt");
        bundle.link("font/digits.png", fixtures + "font/digits.png");
        // Each name is used on both sides: "icon" links image/icon.png in the bundle to the file
        // of the same name in the fixtures.
        for (const char* image : kAllElementsImages)
            bundle.link(std::string("image/") + image + ".png", fixtures + "image/" + image + ".png");
        UIXMLMgr::purgeData();
        app = new AppDelegate();
        app->createAnchorNodes(CCPoint(0, 0), CCSize(1280, 720));
        allElementsLog().clear();
        cocos2d::CCSetLogHandler(captureAllElementsLog);
    }
    void TearDown() override {
        // Detached before anything is torn down, so that messages from the purges below are not
        // recorded into the shared list.
        cocos2d::CCSetLogHandler(nullptr);
        allElementsLog().clear();
        UIXMLMgr::purgeData();
        delete app;
        engine_test_support::purgeEngine();
        cocos2d::CCLabelBMFont::purgeCachedData();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
    }

    // Lives until the fixture object is destroyed, after TearDown, so the files outlast the
    // manager and the caches that read them.
    image_test_support::TempBundle bundle;
    AppDelegate* app = nullptr;
};

TEST_F(XmlLoaderAllElementsTest, TheLayoutUsesEveryRegisteredElementType) {
    // Checked first and fatally, because the final comparison uses the same constant for the
    // layout's types and would mean little if it disagreed with the table.
    ASSERT_EQ(kElementTypeCount, sizeof(kElementRows) / sizeof(kElementRows[0]));
    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(UIXMLMgr::sharedUIXMLMgr()->getXMLData(doc, kAllElementsLayout));
    std::set<std::string> types;
    collectElementTypes(&doc, types);
    std::set<std::string> rows;
    std::set<int> tags;
    for (const ElementRow& row : kElementRows) {
        // insert() reports false for a value already in the set, so a repeated name or tag is
        // caught at the row that repeats it.
        EXPECT_TRUE(rows.insert(row.element).second) << row.element;
        EXPECT_TRUE(tags.insert(row.tag).second) << row.tag;
        EXPECT_EQ(1u, types.count(row.element)) << row.element;
        EXPECT_NE(nullptr, UIXMLMgr::sharedUIXMLMgr()->getXmlLoader(row.element)) << row.element;
    }
    // With 57 distinct rows, each found in the layout, an equal count leaves no room for a type
    // that the layout uses and the table lacks.
    EXPECT_EQ(kElementTypeCount, types.size());
}

TEST_F(XmlLoaderAllElementsTest, EveryTagHoldsItsElementsClass) {
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    // Holds the autoreleased scene for the length of the test; the release at the end balances it.
    scene->retain();
    CommonLayer* screen = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CommonLayer>(kAllElementsLayout, scene);
    ASSERT_NE(nullptr, screen);
    for (const ElementRow& row : kElementRows) {
        // Adds the element's name to any failure inside this iteration, so the messages below need
        // to give only the tag.
        SCOPED_TRACE(row.element);
        CCNode* node = findByLayoutTag(screen, row.tag);
        switch (row.kind) {
            case kBuilt:
                // Fatal, so the class check below is not run on a node that was not found.
                ASSERT_NE(nullptr, node) << row.tag;
                EXPECT_TRUE(row.is(node)) << row.tag;
                break;
            case kSkipped:
            // Shares the check with the skipped element: the red dot's loader makes a node, but
            // the tree below the screen must not contain it.
            case kUnattached:
                EXPECT_EQ(nullptr, node) << row.tag;
                break;
        }
    }
    scene->release();
}

TEST_F(XmlLoaderAllElementsTest, SceneElementIsTheOnlyOneSkippedAndLogged) {
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    scene->retain();
    // Fetched before the log is cleared and not within the build call, so that whatever the
    // manager logs while starting up is dropped by the clear.
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Only the lines of the build itself (the manager's start-up has its own).
    allElementsLog().clear();
    CommonLayer* screen = mgr->createLayerWithXmlByPath<CommonLayer>(kAllElementsLayout, scene);
    ASSERT_NE(nullptr, screen);
    // Compares the complete list, so it fails if the line is missing, appears twice or is joined
    // by a message about any other element.
    EXPECT_EQ(std::vector<std::string>{kSceneSkippedLog}, allElementsLog());
    // The siblings after the skipped element and after the unattached red dot
    // are built.
    EXPECT_NE(nullptr, findByLayoutTag(screen, 121));
    // Tag 157 is the "wheel_scroll" element, the row after the red dot's 156. A build that gave up
    // at the unattached node would leave it out.
    EXPECT_NE(nullptr, findByLayoutTag(screen, 157));
    scene->release();
}

}  // namespace xmlloaderallelements_test
