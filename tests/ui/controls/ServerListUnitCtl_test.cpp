// The server row: name, the state picture from the low four bits, the special
// picture and its frame from the high four bits, and the button binding.

#include "ui/controls/ServerListUnitCtl.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CellsTestSupport.h"
#include "ui/controls/NodeUtil.h"

namespace serverlistunitctl_test {

using cells_test_support::CellsFixture;
using cells_test_support::cellsLog;
using cells_test_support::cellsLogCount;
using cocos2d::CCNode;
using Tessarine::CTTFLabel;
using Tessarine::ServerListUnitCtl;
using Tessarine::NodeUtil::getDeepChildByTag;

// The tests match this wording against the cell's log, so a change to the cell's message has to be
// made here as well.
const char* const kNoStateFormat =
    "ServerListUnitCtl::setData : not find strFormatPath of ServerSelect_State";
const char* const kNoSpecialFormat =
    "ServerListUnitCtl::setData : not find strFormatPath of ServerSelect_Special";

class ServerListUnitCtlTest : public CellsFixture {
protected:
    ServerListUnitCtl* makeCell(const char* tmpl = "cells_server_unit") {
        ServerListUnitCtl* cell = mgr()->createNodeFromCommonCtlName<ServerListUnitCtl>(tmpl, scene);
        EXPECT_NE(nullptr, cell) << tmpl;
        return cell;
    }
    // A missing part 2, or one that is no label, gives a text that no test expects, so the
    // comparison fails with a readable value and no null pointer is followed.
    static std::string nameText(ServerListUnitCtl* cell) {
        CTTFLabel* label = dynamic_cast<CTTFLabel*>(getDeepChildByTag(cell, 2));
        return label ? label->getString() : std::string("(no label)");
    }
    // A ui_data.xml whose PathFormat list is given.
    void usePathFormats(const std::string& list) {
        // The list is split at semicolons and read by position: entry 6 is the state format and
        // entry 7 the special one. The 0 to 5 in the cases only hold the places before them.
        writeText("ui/config/ui_data.xml", "<ui_data><PathFormat>" + list + "</PathFormat></ui_data>");
    }
};

TEST_F(ServerListUnitCtlTest, StateNibblesChooseThePictures) {
    ServerListUnitCtl* cell = makeCell();
    CCNode* state = getDeepChildByTag(cell, 3);
    CCNode* special = getDeepChildByTag(cell, 4);
    CCNode* frame = getDeepChildByTag(cell, 102);
    ASSERT_TRUE(state && special && frame);
    // The byte 0x23 splits into state 3 and mark 2, so the pictures expected are 10 + 3 = 13 and
    // 20 + 2 = 22 pixels.
    struct Case {
        unsigned char state;
        int statePicture;    // pixel size: 10 + the state
        int specialPicture;  // 20 + the mark; 0 hidden
    };
    // In order: each row starts from what the row before left.
    const Case cases[] = {
        {0x23, 13, 22}, {0x05, 15, 0}, {0x13, 13, 21}, {0x00, 10, 0}, {0x25, 15, 22},
    };
    // The rows alternate between marked and unmarked bytes, so each mark has to be hidden again
    // and then shown again. State 0 still has its own picture of size 10, while mark 0 means that
    // picture and frame are hidden.
    for (const Case& c : cases) {
        // 0x23 and 0x13 both log state 3. Without the clear the third row would count the first
        // row's line too and find two.
        cellsLog().clear();
        cell->setServerState(c.state);
        ASSERT_TRUE(deliverPictures());
        EXPECT_TRUE(state->isVisible()) << int(c.state);
        EXPECT_EQ(c.statePicture, pictureSize(state)) << int(c.state);
        EXPECT_EQ(c.specialPicture != 0, special->isVisible()) << int(c.state);
        EXPECT_EQ(c.specialPicture != 0, frame->isVisible()) << int(c.state);
        // A hidden special picture may keep the image of an earlier row, so its size is checked
        // only when a mark is expected.
        if (c.specialPicture) {
            EXPECT_EQ(c.specialPicture, pictureSize(special)) << int(c.state);
        }
        EXPECT_EQ(1u, cellsLogCount("nState = " + std::to_string(c.state & 0xF))) << int(c.state);
    }
}

TEST_F(ServerListUnitCtlTest, SetDataShowsAndKeepsTheName) {
    ServerListUnitCtl* cell = makeCell();
    cell->setData("Alpha", 0x05);
    EXPECT_EQ("Alpha", nameText(cell));
    EXPECT_STREQ("Alpha", cell->getServerName().c_str());
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(15, pictureSize(getDeepChildByTag(cell, 3)));

    // An empty name puts a placeholder in the label but leaves the stored name empty, so code that
    // needs the name has to ask getServerName and not read the label.
    cell->setData("", 0x23);
    EXPECT_EQ("无", nameText(cell));
    EXPECT_TRUE(cell->getServerName().IsEmpty());
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(13, pictureSize(getDeepChildByTag(cell, 3)));
    EXPECT_TRUE(getDeepChildByTag(cell, 102)->isVisible());
}

TEST_F(ServerListUnitCtlTest, MissingOrUnfitFormatsShowNoPicture) {
    struct Case {
        const char* what;
        std::string list;
        const char* stateLine;
        const char* specialLine;
    };
    // A null stateLine marks the row whose state format is usable. The last two rows hold formats
    // with a string conversion, two numbers or %n, which do not fit a single integer argument and
    // are refused with the "bad" line.
    const Case cases[] = {
        {"no entries 6 and 7", "a_%d.png", kNoStateFormat, kNoSpecialFormat},
        {"only entry 6", "0;1;2;3;4;5;cells/state_%d.png", nullptr, kNoSpecialFormat},
        {"a string conversion", "0;1;2;3;4;5;cells/state_%s.png;cells/special_%s%s.png",
         "ServerListUnitCtl::setData : bad strFormatPath of ServerSelect_State",
         "ServerListUnitCtl::setData : bad strFormatPath of ServerSelect_Special"},
        {"two numbers", "0;1;2;3;4;5;cells/state_%d_%d.png;cells/special_%n.png",
         "ServerListUnitCtl::setData : bad strFormatPath of ServerSelect_State",
         "ServerListUnitCtl::setData : bad strFormatPath of ServerSelect_Special"},
    };
    for (const Case& c : cases) {
        // Dropped before the new list is written, so the cell made below works from this row's
        // formats and not from those loaded for the row before.
        Tessarine::UIXMLMgr::purgeData();
        usePathFormats(c.list);
        ServerListUnitCtl* cell = makeCell();
        cellsLog().clear();
        cell->setServerState(0x23);
        ASSERT_TRUE(deliverPictures());
        CCNode* state = getDeepChildByTag(cell, 3);
        // With no usable state format the picture stays hidden and the "nState" line is not logged
        // either. The row with entry 6 alone shows that the state picture does not depend on the
        // special format.
        if (c.stateLine) {
            EXPECT_EQ(1u, cellsLogCount(c.stateLine)) << c.what;
            EXPECT_FALSE(state->isVisible()) << c.what;
            EXPECT_EQ(0u, cellsLogCount("nState = 3")) << c.what;
        } else {
            EXPECT_TRUE(state->isVisible()) << c.what;
            EXPECT_EQ(13, pictureSize(state)) << c.what;
        }
        // The special format is missing or unfit in each row, so the picture and its frame stay
        // hidden although 0x23 carries mark 2.
        EXPECT_EQ(1u, cellsLogCount(c.specialLine)) << c.what;
        EXPECT_FALSE(getDeepChildByTag(cell, 4)->isVisible()) << c.what;
        EXPECT_FALSE(getDeepChildByTag(cell, 102)->isVisible()) << c.what;
    }
}

TEST_F(ServerListUnitCtlTest, SpecialPartsNeedBothPictureAndFrame) {
    // This template has the special picture but no frame. The cell then leaves the picture alone,
    // neither hiding it nor loading mark 2, while the state picture is still set to 10 + 3 = 13.
    ServerListUnitCtl* cell = makeCell("cells_server_unit_noframe");
    CCNode* special = getDeepChildByTag(cell, 4);
    ASSERT_NE(nullptr, special);
    cell->setServerState(0x23);
    ASSERT_TRUE(deliverPictures());
    EXPECT_TRUE(special->isVisible());  // left as the layout made it
    EXPECT_EQ(0, pictureSize(special));
    EXPECT_EQ(13, pictureSize(getDeepChildByTag(cell, 3)));

    // A cell without any parts takes data without harm.
    ServerListUnitCtl* bare = ServerListUnitCtl::create();
    // The bare cell has no state picture to fill, yet the low four bits of 0x11 are still logged
    // as state 1.
    cellsLog().clear();
    bare->setData("Beta", 0x11);
    EXPECT_STREQ("Beta", bare->getServerName().c_str());
    EXPECT_EQ(1u, cellsLogCount("nState = 1"));
}

TEST_F(ServerListUnitCtlTest, ButtonHandlerByName) {
    ServerListUnitCtl* cell = makeCell();
    // Names are compared with their case. An unknown, empty or null name gives a null handler, so
    // a caller has to check the result before calling through it.
    EXPECT_EQ(menu_selector(ServerListUnitCtl::btnServerUnitCallback),
              cell->getMenuSelectorFunc("btnServer"));
    EXPECT_EQ(nullptr, cell->getMenuSelectorFunc("btnserver"));
    EXPECT_EQ(nullptr, cell->getMenuSelectorFunc(""));
    EXPECT_EQ(nullptr, cell->getMenuSelectorFunc(nullptr));
    cell->setData("Alpha", 1);
    cocos2d::SEL_MenuHandler handler = cell->getMenuSelectorFunc("btnServer");
    (cell->*handler)(cell);  // no application object: nothing happens
    EXPECT_STREQ("Alpha", cell->getServerName().c_str());
}

}  // namespace serverlistunitctl_test
