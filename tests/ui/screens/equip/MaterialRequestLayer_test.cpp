// The material request popup built by the function overlay from the sample
// bundle: one row per obtain way (an unknown way still gets its empty row),
// the frame grown around its centre by the rows from the layout's own sizes
// however often it opens, the scale-in, closing, and a missing part.

#include "ui/screens/equip/MaterialRequestLayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace materialrequestlayer_test {

using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::CMainGameFuncLayer;
using Tessarine::MaterialRequestLayer;
using Tessarine::ObtainWayInfoCtl;

// Ways 1, 3 and 4 exist and 9 doesn't, so a lookup of 9 has to fail. The last digit of both the
// first and the last Guid group is the ID, which lets Way() build a matching reference from the
// number alone.
const char* const kWays =
    "<Table>"
    "<item ID=\"1\" Guid=\"1B000001-0000-0000-0000-000000000001\" ObtainWayDes=\"升级奖励可得\" "
    "ItemObtainClassify=\"1\"/>"
    "<item ID=\"3\" Guid=\"1B000003-0000-0000-0000-000000000003\" ObtainWayDes=\"商城购买\" "
    "ItemObtainClassify=\"5\"/>"
    "<item ID=\"4\" Guid=\"1B000004-0000-0000-0000-000000000004\" ObtainWayDes=\"活动赠送\" "
    "ItemObtainClassify=\"5\"/>"
    "</Table>";

// Takes a single digit only, since n fills the last place of an 8-character and a 12-character
// group: Way(3) gives 1B000003-0000-0000-0000-000000000003, way 3 of kWays. Two digits would make
// both groups too long and match nothing.
std::string Way(int n) {
    return "<ObtainWay ObtainWayGuid=\"1B00000" + std::to_string(n) + "-0000-0000-0000-00000000000" +
           std::to_string(n) + "\"/>";
}

// Item 20 has no ways, 21 one, 22 three, 23 an unknown way (9) before a known one.
std::string Items() {
    // The order of the Way() calls within an item matters, as the tests expect the rows in that
    // order.
    return "<Table>"
           "<item ID=\"20\" Guid=\"7D000014-0000-0000-0000-000000000020\" Name=\"无途径\"/>"
           "<item ID=\"21\" Guid=\"7D000015-0000-0000-0000-000000000021\" Name=\"精铁\">" +
           Way(3) +
           "</item>"
           "<item ID=\"22\" Guid=\"7D000016-0000-0000-0000-000000000022\" Name=\"玄铁\">" +
           Way(1) + Way(3) + Way(4) +
           "</item>"
           "<item ID=\"23\" Guid=\"7D000017-0000-0000-0000-000000000023\" Name=\"陨铁\">" +
           Way(9) + Way(4) +
           "</item>"
           "</Table>";
}

// Where the popup's parts are and how big: what the growth changes.
struct Geometry {
    // Keyed by node tag. Positions are relative to the parent and sizes are content sizes, so the
    // popup's own scale during the scale-in doesn't change either.
    std::map<int, cocos2d::CCPoint> at;
    std::map<int, cocos2d::CCSize> size;
    cocos2d::CCSize frameBg;
};

// SetUp swaps in the small tables, opens the main layer, hangs the overlay in its scene and
// measures an untouched popup. The tests then open popups through show() and compare geometry() of
// the result with grown() of that first measurement.
class MaterialRequestTest : public OwnMainLayerFixture<> {
protected:
    static constexpr float kRowHeight = 52.0f;  // the row template's height

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        ways.reset(new table_test_support::StoreTableSwap<Tessarine::ObtainWayAttribute>(
            Tessarine::theAtt.m_ObtainWayAttribute, kWays));
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, Items()));
        // A fatal failure inside a called function leaves only that function, so without this
        // wrapper SetUp would go on with no main scene to add the overlay to.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        overlay = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CMainGameFuncLayer>(
            CMainGameFuncLayer::kLayoutPath, nullptr);
        ASSERT_NE(nullptr, overlay);
        mainScene->addChild(overlay, 11, 11);
        // A popup as the layout builds it, for the layout's own sizes.
        reference = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MaterialRequestLayer>(
            CMainGameFuncLayer::kMaterialLayoutPath, nullptr);
        ASSERT_NE(nullptr, reference);
        // This popup is never added to a parent, so the fixture holds its own reference until
        // TearDown. It is also never given an item, which keeps its sizes those of the layout.
        reference->retain();
        layout = geometry(reference);
    }
    void TearDown() override {
        // TearDown also runs when an assertion stopped SetUp half way, so there may be no
        // reference popup yet.
        if (reference) reference->release();
        reference = nullptr;
        // The rows carry obtainWay pointers, so the UI goes first and the table swaps after it, in
        // the reverse of the order SetUp made them.
        OwnMainLayerFixture::TearDown();
        items.reset();
        ways.reset();
    }

    static const Tessarine::ItemAttribute* item(unsigned id) {
        return Tessarine::theAtt.m_ItemAttribute.FindAttribute(id);
    }
    MaterialRequestLayer* show(unsigned id) {
        // The cast gives null for a layer of another type as well as for none, so callers assert
        // on the result before using it.
        return dynamic_cast<MaterialRequestLayer*>(overlay->showMaterialLayer(item(id)));
    }
    // Once the backgrounds, loaded on the side, have arrived.
    Geometry geometry(MaterialRequestLayer* popup) {
        EXPECT_TRUE(deliverPictures());
        Geometry g;
        for (int tag : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008}) {
            cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(popup, tag);
            EXPECT_NE(nullptr, node) << tag;
            // A missing part is reported here and left out of the maps; a later at() for its tag
            // then throws instead of comparing made-up zeros.
            if (!node) continue;
            g.at[tag] = node->getPosition();
            g.size[tag] = node->getContentSize();
        }
        cocos2d::CCNode* frame =
            Tessarine::NodeUtil::getDeepChildByTag(popup, MaterialRequestLayer::kFrameTag);
        cocos2d::CCNode* bg = frame ? frame->getChildByTag(MaterialRequestLayer::kBgImageTag) : nullptr;
        EXPECT_NE(nullptr, bg) << "the frame's background";
        if (bg) g.frameBg = bg->getContentSize();
        return g;
    }
    // The layout's geometry grown by `grow`, as the popup must show it.
    Geometry grown(float grow) const {
        // Starts from a copy of the untouched layout, so the expected values depend only on the
        // current rows and not on earlier openings.
        Geometry g = layout;
        for (int tag : {1001, 1005, 1007}) g.size[tag].height += grow;
        // Part 1006 takes its size from 1005, not from its own layout size. It reads `layout`
        // because g's 1005 has already been grown one line above, and using that would add the
        // growth twice.
        g.size[1006] = cocos2d::CCSize(layout.size.at(1005).width, layout.size.at(1005).height + grow);
        for (int tag : {1003, 1004, 1008}) g.at[tag].y += grow;
        g.at[1002].y += grow * 0.5f;
        // Half down with the full growth in height keeps the centre still. With three rows the
        // growth is 156: the bottom edge drops by 78 and the top rises by 78.
        g.at[1001].y -= grow * 0.5f;
        g.frameBg.height += grow;
        return g;
    }
    static void expectGeometry(const Geometry& want, const Geometry& got) {
        for (const auto& entry : want.at) {
            SCOPED_TRACE(entry.first);
            EXPECT_FLOAT_EQ(entry.second.x, got.at.at(entry.first).x);
            EXPECT_FLOAT_EQ(entry.second.y, got.at.at(entry.first).y);
            EXPECT_FLOAT_EQ(want.size.at(entry.first).width, got.size.at(entry.first).width);
            EXPECT_FLOAT_EQ(want.size.at(entry.first).height, got.size.at(entry.first).height);
        }
        EXPECT_FLOAT_EQ(want.frameBg.width, got.frameBg.width);
        EXPECT_FLOAT_EQ(want.frameBg.height, got.frameBg.height);
    }
    // The texts of the rows in grid order.
    static std::vector<std::string> rowTexts(MaterialRequestLayer* popup) {
        std::vector<std::string> texts;
        for (cocos2d::CCNode* unit : popup->getGrid()->getUnits()) {
            cocos2d::CCLabelTTF* text = dynamic_cast<cocos2d::CCLabelTTF*>(
                Tessarine::NodeUtil::getDeepChildByTag(unit, ObtainWayInfoCtl::kTextTag));
            // The marker keeps a row without a label or string apart from the unknown way's row,
            // whose text is a single space.
            texts.push_back(text && text->getString() ? text->getString() : "<none>");
        }
        return texts;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ObtainWayAttribute>> ways;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    CMainGameFuncLayer* overlay = nullptr;
    MaterialRequestLayer* reference = nullptr;
    Geometry layout;
};

TEST_F(MaterialRequestTest, OneRowPerWayAndTheFrameGrowsAroundItsCentre) {
    struct Case {
        unsigned id;
        std::vector<std::string> rows;
    };
    // The order goes up from no rows to three and back down to none, with growths of 0, 156, 104,
    // 52 and 0. Growth added to the previous size, or rows left over from a longer list, would
    // show in the later cases.
    const Case cases[] = {
        {20, {}},
        {22, {"升级奖励可得", "商城购买", "活动赠送"}},
        // The unknown way keeps its row, empty, and its height.
        {23, {" ", "活动赠送"}},
        {21, {"商城购买"}},
        {20, {}},
    };
    MaterialRequestLayer* first = nullptr;
    // Opened one after the other: nothing adds up from one opening to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MaterialRequestLayer* popup = show(c.id);
        ASSERT_NE(nullptr, popup);
        if (!first) first = popup;
        EXPECT_EQ(first, popup) << "built once";
        EXPECT_EQ(c.rows, rowTexts(popup));
        const float grow = kRowHeight * static_cast<float>(c.rows.size());
        EXPECT_FLOAT_EQ(grow, popup->getTotalHeight());
        expectGeometry(grown(grow), geometry(popup));
        for (unsigned i = 0; i < popup->getGrid()->getUnitCount(); ++i) {
            cocos2d::CCNode* row = popup->getGrid()->getUnit(i);
            EXPECT_EQ(static_cast<int>(i), row->getTag());
            EXPECT_TRUE(row->isVisible());
        }
    }
    // The last case left the grid empty, so item 23 is opened again to have its two rows to look
    // at.
    show(23);
    ObtainWayInfoCtl* unknown = dynamic_cast<ObtainWayInfoCtl*>(first->getGrid()->getUnit(0));
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(nullptr, unknown->obtainWay);
    ObtainWayInfoCtl* known = dynamic_cast<ObtainWayInfoCtl*>(first->getGrid()->getUnit(1));
    ASSERT_NE(nullptr, known);
    ASSERT_NE(nullptr, known->obtainWay);
    EXPECT_EQ(4u, known->obtainWay->ID);
}

TEST_F(MaterialRequestTest, ItScalesInAndClosesLikeAnyPopup) {
    MaterialRequestLayer* popup = show(21);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(overlay, popup->getParent()) << "the overlay's child, not on the stack";
    EXPECT_TRUE(mainLayer->getUIStack().empty());
    EXPECT_TRUE(popup->isVisible());
    // Checked before any time has run, so the popup must already be small when it is shown.
    EXPECT_FLOAT_EQ(0.1f, popup->getScale());
    run(0.1f);
    EXPECT_GT(popup->getScale(), 0.1f);
    EXPECT_LT(popup->getScale(), 1.0f);
    // Brings the total to 0.25 seconds, by which the scale-in must have ended at exactly full
    // size.
    run(0.15f);
    EXPECT_FLOAT_EQ(1.0f, popup->getScale());

    // A null item leaves the rows as they were.
    popup->updateData(nullptr);
    EXPECT_EQ(1u, popup->getGrid()->getUnitCount());

    popup->keyBackClicked();
    EXPECT_FALSE(popup->isVisible());
    // Closing only hides the popup: the next opening returns the same object, visible again.
    ASSERT_EQ(popup, show(22));
    EXPECT_TRUE(popup->isVisible());
    // Fetched by name, then called on the popup, to go through the handler lookup as well as the
    // handler.
    cocos2d::SEL_MenuHandler close = popup->getMenuSelectorFunc("btnClose");
    ASSERT_NE(nullptr, close);
    (popup->*close)(nullptr);
    EXPECT_FALSE(popup->isVisible());
    show(21);
    overlay->setMaterialVisible(false);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(MaterialRequestTest, AMissingPartFailsTheBuild) {
    const std::string path =
        std::string(TESSARINE_BUNDLE_DIR) + "/" + CMainGameFuncLayer::kMaterialLayoutPath;
    // In lookup order; the first missing one is the one logged.
    for (int tag : {1003, 1004, 1008, 1002, 1001, 1007, 1005, 1006}) {
        SCOPED_TRACE(tag);
        // The quotes are part of the search text, so the tag matches only as a whole attribute
        // value. The replacement 9999 is none of the tags looked up, so just this one part goes
        // missing.
        const std::string tagText = "t=\"" + std::to_string(tag) + "\"";
        const std::string edited = editedLayout(path, {{tagText, "t=\"9999\""}}, "material_edited.xml");
        // Emptied on each pass so that the message found below comes from this build.
        main_layer_test_support::mainLog().clear();
        EXPECT_EQ(nullptr,
                  Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MaterialRequestLayer>(
                      edited.c_str(), nullptr));
        EXPECT_TRUE(
            main_layer_test_support::mainLogged("MaterialRequestLayer::initAfterCreate faild : "
                                                "cannot find node by tag[" +
                                                std::to_string(tag) + "]"));
    }
    // A label that is not a label is missing too.
    const std::string edited = editedLayout(
        path, {{"ctype=\"label\" t=\"1004\"", "ctype=\"node\" t=\"1004\""}}, "material_edited.xml");
    EXPECT_EQ(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MaterialRequestLayer>(
                           edited.c_str(), nullptr));
}

// The same fixture drawn offscreen, so that the frame can be read back and saved.
class MaterialRequestRender : public MaterialRequestTest {
protected:
    bool offscreen() const override { return true; }
    static std::string bundleFile(const char* name) {
        std::ifstream in(std::string(TESSARINE_BUNDLE_DIR) + "/" + name, std::ios::binary);
        // Reads the whole file unchanged; one that can't be opened gives an empty string.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(MaterialRequestRender, TwoWaysOfTheSampleBundle) {
    // The sample bundle's own ways (with their pictures) and items.
    items.reset();
    // Both old swaps are destroyed before new ones are made. With reset(new ...) alone, the new
    // table would be loaded first and the old swap's destructor would run after it.
    ways.reset();
    ways.reset(new table_test_support::StoreTableSwap<Tessarine::ObtainWayAttribute>(
        Tessarine::theAtt.m_ObtainWayAttribute, bundleFile("db/obtainwayattribute.xml")));
    items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
        Tessarine::theAtt.m_ItemAttribute, bundleFile("db/itemattribute.xml")));
    MaterialRequestLayer* popup = show(1);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(2u, popup->getGrid()->getUnitCount());
    ASSERT_TRUE(deliverPictures());
    // Twenty frames of 1/30 second are about 0.67 seconds, well past the scale-in, so the picture
    // shows the popup at full size.
    renderer.runFrames(20, 1.0f / 30);
    // Collects pictures asked for while those frames ran; the two frames after it draw them before
    // the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MaterialRequestRender", "two_ways"));
}

}  // namespace materialrequestlayer_test
