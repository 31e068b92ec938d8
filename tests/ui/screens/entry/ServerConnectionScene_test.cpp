// The server selection on the sample layout: the road of the list (connect,
// request, reply, cells in reply order), the default choice, the state
// pictures, a tap on a cell choosing its server, the failure box that
// returns to the login scene by itself, and the way back.

#include "ui/screens/entry/ServerConnectionScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCTextureCache.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/ServerListUnitCtl.h"
#include "ui/screens/entry/LoginTestSupport.h"

namespace serverconnectionscene_test {

using capturing_app_support::Bytes;
using cocos2d::CCNode;
using login_test_support::listReply;
using login_test_support::entryLogged;
using login_test_support::Server;
using Tessarine::CommonPageScroll;
using Tessarine::MessageLayer;
using Tessarine::ServerConnectionLayer;
using Tessarine::ServerConnectionScene;
using Tessarine::ServerListUnitCtl;
using Tessarine::NodeUtil::getDeepChildByTag;

typedef std::vector<Bytes> Frames;

// Only the third state byte, 0x23, has a nonzero high hex digit. The state test expects that entry
// to show a second picture beside its dot, so a change to these bytes changes its results too.
// Names, hosts and ports all differ, so a check on any one field tells which entry was taken.
const std::vector<Server> kThreeServers = {
    {"一区 青龙", "10.0.0.1", 7001, 0x01},
    {"二区 白虎", "10.0.0.2", 7002, 0x02},
    {"三区 朱雀", "10.0.0.3", 7003, 0x23},
};

// A null cell, a cell without a label under tag 2 and a label without text all give "(no label)".
// A broken cell therefore fails a comparison with a readable text instead of ending the test run
// on a null pointer.
std::string nameOf(ServerListUnitCtl* cell) {
    Tessarine::CTTFLabel* label =
        cell ? dynamic_cast<Tessarine::CTTFLabel*>(getDeepChildByTag(cell, 2)) : nullptr;
    return label && label->getString() ? std::string(label->getString()) : std::string("(no label)");
}

// Builds on the shared login fixture and adds access to this scene's parts. A test shows the
// scene, answers the list request through showWithList, then reads the result in two places: the
// application's chosen server and the cells found by tag. The list is looked up afresh on each
// call, because a reply rebuilds its cells and pointers kept from before would be out of date.
class ServerConnectionSceneTest : public login_test_support::LoginScreensFixture {
protected:
    ServerConnectionLayer* layerOf(ServerConnectionScene* scene) {
        return scene ? scene->getServerConnectionLayer() : nullptr;
    }
    CommonPageScroll* listOf(ServerConnectionScene* scene) {
        // The cast gives null if the tagged node is not a paged list, which cellsOf turns into an
        // empty result.
        return dynamic_cast<CommonPageScroll*>(
            getDeepChildByTag(layerOf(scene), ServerConnectionLayer::kTagServerList));
    }
    // The cells of the list, in unit order.
    std::vector<ServerListUnitCtl*> cellsOf(ServerConnectionScene* scene) {
        // An absent list and a list without units both come back empty. A unit of another class is
        // kept as a null entry, so the size still equals the list's unit count and the positions
        // still match the reply.
        std::vector<ServerListUnitCtl*> cells;
        CommonPageScroll* list = listOf(scene);
        if (!list) return cells;
        for (unsigned int i = 0; i < list->getUnitCounts(); ++i)
            cells.push_back(dynamic_cast<ServerListUnitCtl*>(list->getUnit(i)));
        return cells;
    }
    // The scene entered with the list requested and answered.
    ServerConnectionScene* showWithList(unsigned short defaultIndex, const std::vector<Server>& servers) {
        ServerConnectionScene* scene = showServerSelection();
        if (!scene) return nullptr;
        // Exactly one request must have gone out by now: a second one fails the comparison as much
        // as none. It is an EXPECT because the fatal ASSERT macros only work in functions
        // returning void, and this one returns the scene.
        EXPECT_EQ(Frames{listRequest()}, takeListFrames());
        receiveList(listReply(defaultIndex, servers));
        return scene;
    }
    // Whether a part shows the picture file as its background.
    static bool showsPicture(CCNode* part, const std::string& file) {
        // The background picture is looked up as the direct child with tag -3. A null part, a
        // missing child or a child that is no sprite all end in false.
        cocos2d::CCSprite* image = dynamic_cast<cocos2d::CCSprite*>(part ? part->getChildByTag(-3) : nullptr);
        if (!image || !image->getTexture()) return false;
        const std::string key =
            cocos2d::CCTextureCache::sharedTextureCache()->keyForTexture(image->getTexture());
        // The texture key may begin with a directory, so only its end is compared. For
        // "ui/image/common/status1.png" these are the last 27 characters. The length test has to
        // come first: with a shorter key the unsigned subtraction would wrap and compare would
        // throw.
        return key.size() >= file.size() && key.compare(key.size() - file.size(), file.size(), file) == 0;
    }
};

TEST_F(ServerConnectionSceneTest, ListIsRequestedOnEntryAndShownInReplyOrder) {
    // The default index counts from zero, so 1 names the second entry.
    ServerConnectionScene* scene = showWithList(1, kThreeServers);
    ASSERT_NE(nullptr, scene);
    EXPECT_FALSE(entryLogged("cannot find btn"));
    // Fresh install: the reply's default entry becomes the chosen server.
    EXPECT_STREQ("二区 白虎", app->getServerName().c_str());
    EXPECT_STREQ("10.0.0.2", app->getServerHost().c_str());
    EXPECT_EQ(7002, app->getServerPort());
    // This cell stands apart from the list's cells and shows the chosen server. The pointer is
    // used again after the second reply, so it must outlive a rebuild of the list.
    ServerListUnitCtl* current = layerOf(scene)->getCurrentServerCell();
    ASSERT_NE(nullptr, current);
    EXPECT_TRUE(current->isVisible());
    EXPECT_EQ("二区 白虎", nameOf(current));

    const std::vector<ServerListUnitCtl*> cells = cellsOf(scene);
    ASSERT_EQ(3u, cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        ASSERT_NE(nullptr, cells[i]) << i;
        // The label's text and the name stored in the cell are checked separately, since a tap
        // needs the stored name and the player sees the label.
        EXPECT_EQ(kThreeServers[i].name, nameOf(cells[i])) << i;
        EXPECT_STREQ(kThreeServers[i].name, cells[i]->getServerName().c_str()) << i;
    }
    // A later reply rebuilds the list.
    receiveList(listReply(0, {{"四区 玄武", "10.0.0.4", 7004, 0x00}}));
    ASSERT_EQ(1u, cellsOf(scene).size());
    EXPECT_EQ("四区 玄武", nameOf(cellsOf(scene)[0]));
    // The first reply already settled the choice. The second has default index 0 and no longer
    // lists that server, yet the chosen one stays.
    EXPECT_EQ("二区 白虎", nameOf(current));
}

TEST_F(ServerConnectionSceneTest, ChosenServerFollowsTheReply) {
    struct Case {
        const char* what;
        const char* remembered;  // null: fresh install
        unsigned short defaultIndex;
        const char* chosen;
        unsigned char state;
    };
    // With three entries, index 2 is the last valid one and 3 falls back to the first. A
    // remembered name wins over default index 0. If it is listed, its state comes from the reply;
    // if not, the name stays and the state becomes 0.
    const Case cases[] = {
        {"default index", nullptr, 2, "三区 朱雀", 0x23},
        {"index past the end", nullptr, 3, "一区 青龙", 0x01},
        {"remembered and listed", "二区 白虎", 0, "二区 白虎", 0x02},
        {"remembered, no longer listed", "零区", 0, "零区", 0x00},
    };
    for (const Case& c : cases) {
        // The choice is set before the scene is shown, because the reply is weighed against it.
        // The remembered state 9 occurs in no reply, so a result of 2 or 0 proves that it was
        // replaced. Setting the choice in both branches also keeps one case from leaking into the
        // next.
        if (c.remembered)
            app->setChosenServer(c.remembered, "10.9.9.9", 7999, 9);
        else
            app->setChosenServer("", "", 0, 0);
        ServerConnectionScene* scene = showWithList(c.defaultIndex, kThreeServers);
        ASSERT_NE(nullptr, scene) << c.what;
        EXPECT_STREQ(c.chosen, app->getServerName().c_str()) << c.what;
        // The state byte of the reply is read back through getServerId.
        EXPECT_EQ(c.state, app->getServerId()) << c.what;
        EXPECT_EQ(c.chosen, nameOf(layerOf(scene)->getCurrentServerCell())) << c.what;
        EXPECT_EQ(3u, cellsOf(scene).size()) << c.what;
    }
}

TEST_F(ServerConnectionSceneTest, StateChoosesTheDotAndTheSpecialMark) {
    ServerConnectionScene* scene = showWithList(0, kThreeServers);
    ASSERT_NE(nullptr, scene);
    // Must come before the picture checks, which read the texture of each sprite.
    ASSERT_TRUE(deliverPictures());
    const std::vector<ServerListUnitCtl*> cells = cellsOf(scene);
    ASSERT_EQ(3u, cells.size());
    struct Case {
        size_t cell;
        const char* dot;
        const char* mark;  // null: no mark
    };
    // For 0x23 the dot follows the low hex digit, 3, and the mark the high one, 2. The first two
    // have a high digit of 0 and so no mark.
    const Case cases[] = {
        {0, "ui/image/common/status1.png", nullptr},
        {1, "ui/image/common/status2.png", nullptr},
        {2, "ui/image/common/status3.png", "ui/image/common/status2.png"},
    };
    for (const Case& c : cases) {
        ServerListUnitCtl* cell = cells[c.cell];
        CCNode* dot = getDeepChildByTag(cell, ServerListUnitCtl::kStateTag);
        CCNode* mark = getDeepChildByTag(cell, ServerListUnitCtl::kSpecialTag);
        CCNode* frame = getDeepChildByTag(cell, ServerListUnitCtl::kSpecialFrameTag);
        // All three nodes must exist in every cell, even where no mark is due: a missing mark is
        // expressed by hiding its frame, not by leaving the node out.
        ASSERT_TRUE(dot && mark && frame) << c.cell;
        EXPECT_TRUE(showsPicture(dot, c.dot)) << c.cell;
        EXPECT_EQ(c.mark != nullptr, frame->isVisible()) << c.cell;
        if (c.mark) {
            EXPECT_TRUE(showsPicture(mark, c.mark)) << c.cell;
        }
    }
    EXPECT_TRUE(entryLogged("nState = 3"));
}

TEST_F(ServerConnectionSceneTest, TappingACellChoosesItsServerAndReturnsToLogin) {
    ServerConnectionScene* scene = showWithList(0, kThreeServers);
    ASSERT_NE(nullptr, scene);
    ASSERT_TRUE(deliverPictures());
    cocos2d::PallwickTouchDispatcher* dispatcher = cocos2d::PallwickTouchDispatcher::create();
    director()->setNativeTouchDispatcher(dispatcher);
    frame();

    ServerListUnitCtl* third = cellsOf(scene)[2];
    ASSERT_NE(nullptr, third);
    // The middle of the cell is taken in the cell's own space and then converted, so the tap lands
    // on it wherever the list has placed the cell.
    const cocos2d::CCSize& size = third->getContentSize();
    const cocos2d::CCPoint centre =
        third->convertToWorldSpace(cocos2d::CCPoint(size.width / 2, size.height / 2));
    // View coordinates: y runs down from the top of the 720-high frame.
    int ids[] = {1};
    float xs[] = {centre.x};
    float ys[] = {720.0f - centre.y};
    // Press and release share one touch id and one position, with a frame between them, so that
    // they count as a tap and not as a drag.
    dispatcher->handleTouchesBegin(1, ids, xs, ys);
    frame(0.05f);
    dispatcher->handleTouchesEnd(1, ids, xs, ys);
    frame();
    frame();

    // Default index 0 had chosen the first server, so the third one here can only come from the
    // tap.
    EXPECT_STREQ("三区 朱雀", app->getServerName().c_str());
    EXPECT_STREQ("10.0.0.3", app->getServerHost().c_str());
    EXPECT_EQ(7003, app->getServerPort());
    EXPECT_STREQ("三区 朱雀", app->getProfile().FindAttribValueEx("lastloginserver/name").c_str());
    EXPECT_NE(nullptr, running<Tessarine::LoginScene>());
    director()->setNativeTouchDispatcher(nullptr);
}

TEST_F(ServerConnectionSceneTest, StaleOrEmptyCellChoosesNothing) {
    ServerConnectionScene* scene = showWithList(0, kThreeServers);
    ASSERT_NE(nullptr, scene);
    ServerListUnitCtl* cell = cellsOf(scene)[0];
    ASSERT_NE(nullptr, cell);
    // The cell is renamed behind the list's back, so its name matches no entry. The handler is
    // then called directly, without a touch. The default choice must survive and the scene must
    // stay.
    for (const char* name : {"零区", ""}) {
        cell->setData(name, 0);
        cocos2d::SEL_MenuHandler handler = cell->getMenuSelectorFunc("btnServer");
        (cell->*handler)(cell);
        frame();
        EXPECT_STREQ("一区 青龙", app->getServerName().c_str()) << name;
        EXPECT_EQ(scene, running<ServerConnectionScene>()) << name;
    }
}

TEST_F(ServerConnectionSceneTest, ListFailureBoxReturnsToLoginAfterFiveSeconds) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-1, "连接游戏服务器失败。\n确保您的网络连接有效。"},
        {1, "与游戏服务器的连接已断开"},
    };
    for (const Case& c : cases) {
        ServerConnectionScene* scene = showServerSelection();
        ASSERT_NE(nullptr, scene);
        // The first argument tells the connections apart: 1 is the server list's, 0 the game's, as
        // the end of this test shows.
        scene->onNetEvent(1, c.code);
        MessageLayer* box = messageBox();
        ASSERT_NE(nullptr, box) << c.code;
        EXPECT_EQ(c.text, partText(box, MessageLayer::kTagContent));
        cocos2d::CCMenuItemLabel* button =
            dynamic_cast<cocos2d::CCMenuItemLabel*>(box->findPart(MessageLayer::kTagButton1));
        ASSERT_NE(nullptr, button);
        EXPECT_STREQ("返回登录", dynamic_cast<cocos2d::CCLabelTTF*>(button->getLabel())->getString());
        EXPECT_EQ(nullptr, box->findPart(MessageLayer::kTagButton2));
        // 4.9 s and then 5.1 s in total enclose the five-second limit from both sides.
        run(4.9f);
        EXPECT_EQ(scene, running<ServerConnectionScene>()) << c.code;
        run(0.2f);
        EXPECT_NE(nullptr, running<Tessarine::LoginScene>()) << c.code;
    }
    // The game connection's events are not this scene's.
    ServerConnectionScene* scene = showServerSelection();
    ASSERT_NE(nullptr, scene);
    // Takes away the request sent on entry, so that the empty result at the end proves that none
    // of the three events caused another.
    takeListFrames();
    for (int code : {-1, 0, 1}) scene->onNetEvent(0, code);
    EXPECT_EQ(nullptr, messageBox());
    EXPECT_TRUE(takeListFrames().empty());
}

TEST_F(ServerConnectionSceneTest, BackKeyAndBackButtonReturnToLogin) {
    for (bool byButton : {false, true}) {
        ServerConnectionScene* scene = showServerSelection();
        ASSERT_NE(nullptr, scene);
        if (byButton) {
            ServerConnectionLayer* layer = layerOf(scene);
            (layer->*(layer->getMenuSelectorFunc("btnBack")))(nullptr);
        } else {
            layerOf(scene)->keyBackClicked();
        }
        frame();
        EXPECT_NE(nullptr, running<Tessarine::LoginScene>()) << byButton;
    }
}

TEST_F(ServerConnectionSceneTest, NothingIsListedWithoutEntriesOrWithoutThePagedList) {
    ServerConnectionScene* scene = showServerSelection();
    ASSERT_NE(nullptr, scene);
    ServerListUnitCtl* current = layerOf(scene)->getCurrentServerCell();
    ASSERT_NE(nullptr, current);
    // The current cell shows on entry, with or without a server.
    EXPECT_TRUE(current->isVisible());
    EXPECT_EQ("无", nameOf(current));

    // With no entries the update reports false, hides the current cell and leaves the list without
    // cells.
    app->setServerListEntries({});
    EXPECT_FALSE(scene->updateServerList());
    EXPECT_FALSE(current->isVisible());
    EXPECT_TRUE(cellsOf(scene).empty());

    receiveList(listReply(0, kThreeServers));
    ASSERT_EQ(3u, cellsOf(scene).size());
    listOf(scene)->removeFromParentAndCleanup(true);
    // Three entries are still there, so this false comes from the missing list alone.
    EXPECT_FALSE(scene->updateServerList());
}

}  // namespace serverconnectionscene_test
