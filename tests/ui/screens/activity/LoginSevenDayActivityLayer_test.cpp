// The seven-day login dialog: a cell per day in the page scroll with its
// parts by the day's state (only today's has a take button), the day's item,
// the claim request, the arrows turning the pages round, the page of today
// and the main-screen button effect, and the seven-day packet refreshing the
// dialog through the real dispatch.

#include "ui/screens/activity/LoginSevenDayActivityLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "net/packets/ProgressPackets.h"
#include "subject/ProgressPacketHandlers.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/screens/activity/LoginRewardTestSupport.h"

namespace loginsevendayactivitylayer_test {

using Tessarine::CLoginSevenDayActivityLayer;
using Tessarine::CommonPageScroll;

// Checks the seven-day dialog against its subject, which holds today's number, counted from 0, and
// a flag byte where bit d means day d is taken. Most tests write those fields directly, then open
// the dialog, call UpdateUnit or toggle its visibility, and read the cells' parts by tag. The last
// test goes the whole way instead: a received packet changes the subject, and the dialog is
// created and refreshed with no call from the test.
const char* const kLayout = "ui/config/activity/ui_config_activityloginsevenday.xml";
// The open-rule row the seven-day button follows.
const int kSevenDayRule = 36;

class LoginSevenDayTest : public login_reward_test_support::LoginRewardFixture {
protected:
    void SetUp() override {
        LoginRewardFixture::SetUp();
        // A failed assertion in the base SetUp leaves only that function, so this stops the test
        // from going on with a half-built fixture.
        if (HasFatalFailure()) return;
        setRule(kSevenDayRule, 0, 0, 1);
    }
    CLoginSevenDayActivityLayer* open() {
        dialog = build<CLoginSevenDayActivityLayer>(kLayout);
        if (dialog) dialog->setVisible(true);
        // Discards frames sent during opening, so sentFrames() later returns only what the test
        // caused.
        takeFrames();
        return dialog;
    }
    bool part(int day, int tag) { return shown(dialog->getCell(day), tag); }
    // Each day's button has its own tag, the base plus the day, so day 3 is looked up as base + 3.
    bool button(int day) { return part(day, CLoginSevenDayActivityLayer::kButtonBaseTag + day); }
    unsigned int page() { return dialog->getPageScroll()->getChoosedPageIndex(); }
    // Builds the expected claim as a whole frame, to be compared byte for byte with what was sent.
    static std::vector<unsigned char> sevenDayFrame(unsigned int kind, unsigned int value) {
        Tessarine::NetPacket_LoginSevenDay packet(384);
        packet.kind = kind;
        packet.value = value;
        return test_support::PacketFrame(packet);
    }
    // Kind 0 carries today's number and kind 2 the taken flags; the claim going out uses kind 1.
    void receive(unsigned int kind, unsigned int value) {
        Tessarine::NetPacket_LoginSevenDay packet(384);
        packet.kind = kind;
        packet.value = value;
        test_support::ReceiveGamePacket(*app, packet);
    }
    // The dialog somewhere under the running scene, or null.
    static CLoginSevenDayActivityLayer* findDialog(cocos2d::CCNode* node) {
        // Searches depth first and returns the first match; a node without children may have a
        // null array, which the loop condition allows for.
        if (!node) return nullptr;
        if (CLoginSevenDayActivityLayer* found = dynamic_cast<CLoginSevenDayActivityLayer*>(node)) return found;
        cocos2d::CCArray* children = node->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (CLoginSevenDayActivityLayer* found =
                    findDialog(dynamic_cast<cocos2d::CCNode*>(children->objectAtIndex(i))))
                return found;
        return nullptr;
    }

    CLoginSevenDayActivityLayer* dialog = nullptr;
};

TEST_F(LoginSevenDayTest, CellsShowTheirDaysState) {
    // With today at 2 and only bit 0 set, day 0 is taken and day 1, past with its bit clear, is
    // missed. Later days look open like today but have no button.
    seven->m_CurDay = 2;
    seven->m_GetFlg = 1;  // day 0 taken, day 1 missed
    ASSERT_NE(nullptr, open());
    ASSERT_EQ(7u, dialog->getPageScroll()->getUnitCounts());
    const struct {
        int day;
        bool past, open, taken, missed, mark, button;
    } cases[] = {
        {0, false, false, true, false, true, false},   // taken
        {1, true, false, false, true, false, false},   // missed
        {2, false, true, false, false, false, true},   // today
        {3, false, true, false, false, false, false},  // later
        {6, false, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        ASSERT_NE(nullptr, dialog->getCell(c.day));
        EXPECT_EQ(c.past, part(c.day, CLoginSevenDayActivityLayer::kPastTag));
        EXPECT_EQ(c.open, part(c.day, CLoginSevenDayActivityLayer::kOpenTag));
        EXPECT_EQ(c.taken, part(c.day, CLoginSevenDayActivityLayer::kTakenTag));
        EXPECT_EQ(c.missed, part(c.day, CLoginSevenDayActivityLayer::kMissedTag));
        EXPECT_EQ(c.mark, part(c.day, CLoginSevenDayActivityLayer::kTakenMarkTag));
        EXPECT_EQ(c.button, button(c.day));
    }
    // The item of the day's table row (item 6 on day 2) and the day's pictures.
    EXPECT_EQ("护符碎片", text(dialog->getCell(2), CLoginSevenDayActivityLayer::kNameTag));
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(
                           Tessarine::NodeUtil::getDeepChildByTag(dialog->getCell(2),
                                                                  CLoginSevenDayActivityLayer::kPictureTag),
                           -3));
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(
                           Tessarine::NodeUtil::getDeepChildByTag(dialog->getCell(2),
                                                                  CLoginSevenDayActivityLayer::kIconTag),
                           -3));

    // A missed day stays missed on the next days.
    seven->m_CurDay = 4;
    // Day 2 was today and was not claimed, so moving on to day 4 turns it into a missed day beside
    // day 1, and the button passes to day 4.
    dialog->UpdateUnit(false);
    EXPECT_TRUE(part(1, CLoginSevenDayActivityLayer::kPastTag));
    EXPECT_TRUE(part(2, CLoginSevenDayActivityLayer::kPastTag));
    EXPECT_FALSE(button(2));
    EXPECT_TRUE(button(4));
}

TEST_F(LoginSevenDayTest, DaysPastTheTableShowItsLastRowAndAnEmptyTableNoItem) {
    // Two rows are left for seven cells, so day 6 falls back to the last row, index 1. The fixture
    // restores the table afterwards.
    Tessarine::theAtt.sevenDays.resize(2);  // items 2 and 8
    ASSERT_NE(nullptr, open());
    EXPECT_EQ("精铁", text(dialog->getCell(6), CLoginSevenDayActivityLayer::kNameTag));

    Tessarine::theAtt.sevenDays.clear();
    CLoginSevenDayActivityLayer* empty = build<CLoginSevenDayActivityLayer>(kLayout);
    ASSERT_NE(nullptr, empty);
    // The name becomes a single space, not an empty string.
    EXPECT_EQ(" ", text(empty->getCell(0), CLoginSevenDayActivityLayer::kNameTag));
    EXPECT_EQ(nullptr, Tessarine::NodeUtil::getBgImg(
                           Tessarine::NodeUtil::getDeepChildByTag(empty->getCell(0),
                                                                  CLoginSevenDayActivityLayer::kIconTag),
                           -3));
}

TEST_F(LoginSevenDayTest, TodaysButtonClaimsTheDay) {
    seven->m_CurDay = 1;
    ASSERT_NE(nullptr, open());
    cocos2d::CCNode* take =
        Tessarine::NodeUtil::getDeepChildByTag(dialog->getCell(1), CLoginSevenDayActivityLayer::kButtonBaseTag + 1);
    ASSERT_NE(nullptr, take);
    // Goes through the menu item, so the layout's binding of the button to its handler is tested
    // as well.
    dynamic_cast<cocos2d::CCMenuItem*>(take)->activate();
    const std::vector<std::vector<unsigned char>> frames = sentFrames();
    ASSERT_FALSE(frames.empty()) << testing::PrintToString(toasts());
    // Only the first frame is compared, so the claim for day 1 has to lead whatever else is sent.
    EXPECT_EQ(sevenDayFrame(1, 1), frames[0]);

    // Another day's tag asks for that day: refused by the subject.
    take->setTag(CLoginSevenDayActivityLayer::kButtonBaseTag);
    // The handler works out the day from the sender's tag: the bare base gives day 0, which is
    // already past, so nothing is sent and a toast appears.
    dialog->btnCallback(take);
    EXPECT_TRUE(sentFrames().empty());
    EXPECT_FALSE(toasts().empty());
}

TEST_F(LoginSevenDayTest, ArrowsTurnThePagesRound) {
    ASSERT_NE(nullptr, open());
    CommonPageScroll* scroll = dialog->getPageScroll();
    ASSERT_EQ(3u, scroll->getPageCount());
    EXPECT_EQ(0u, page());
    const struct {
        bool right;
        unsigned int page;
    } steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}};
    // Three steps right come back to page 0, and the first step left from there wraps to page 2.
    for (const auto& s : steps) {
        if (s.right) {
            dialog->rightbtnCallBack(nullptr);
        } else {
            dialog->leftbtnCallBack(nullptr);
        }
        EXPECT_EQ(s.page, page());
        // Checks that the content really moved, not just the index: page 2 lies two page widths to
        // the left.
        EXPECT_FLOAT_EQ(-static_cast<float>(s.page) * scroll->getPageSize().width, scroll->getContentOffset().x);
    }
    // The handlers are found by these exact strings, so renaming one means changing its string as
    // well.
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("leftbtnCallBack"));
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("rightbtnCallBack"));
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("btnClose"));
}

TEST_F(LoginSevenDayTest, UpdateShowsTodaysPageAndLightsTheButton) {
    ASSERT_NE(nullptr, open());
    const struct {
        unsigned int day;
        unsigned int page;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {6, 2}, {7, 2}, {0xFFFFFFFFu, 2}};
    // Three days share a page, so the page is the day divided by 3, held at 2: day 3 gives 1 and
    // day 7 stays on 2. The largest value would be -1 as a signed number and must still land on
    // the last page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        seven->m_CurDay = c.day;
        dialog->UpdateUnit(false);
        EXPECT_EQ(c.page, page());
    }
    // The updates so far passed false, which turns the page but must not light the button; passing
    // true does.
    EXPECT_NE("1", effect(CLoginSevenDayActivityLayer::kSevenDayButtonEffect));
    dialog->UpdateUnit(true);
    EXPECT_EQ("1", effect(CLoginSevenDayActivityLayer::kSevenDayButtonEffect));
}

TEST_F(LoginSevenDayTest, HidingLeavesTheButtonLitWhileTodayIsOpen) {
    seven->m_CurDay = 1;
    ASSERT_NE(nullptr, open());
    const struct {
        uint8_t flags;
        const char* lit;
    } cases[] = {{0, "1"}, {2, "0"}, {1, "1"}};
    // Today is day 1, so only bit 1 counts: flags 2 put the light out, while flags 1 mark just day
    // 0 and leave it on.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        seven->m_GetFlg = c.flags;
        dialog->setVisible(true);
        // Hiding is what writes the effect, so the dialog is shown first to make each pass a real
        // change.
        dialog->setVisible(false);
        EXPECT_EQ(c.lit, effect(CLoginSevenDayActivityLayer::kSevenDayButtonEffect));
    }
}

TEST_F(LoginSevenDayTest, ThePacketBuildsAndRefreshesTheDialog) {
    // Has to come before the first packet, which is dispatched through the handlers registered
    // here.
    Tessarine::RegisterProgressPacketHandlers();
    ASSERT_EQ(nullptr, findDialog(director->getRunningScene()));
    receive(0, 3);
    CLoginSevenDayActivityLayer* made = findDialog(director->getRunningScene());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, mainLayer->getLoginSevenDayActivityLayer());
    EXPECT_TRUE(made->releaseOnClose);
    // This dialog did not come from open(), so the fixture's pointer is set by hand for button(),
    // part() and page().
    dialog = made;
    EXPECT_EQ(3u, seven->m_CurDay);
    EXPECT_TRUE(button(3));
    EXPECT_EQ(1u, page());
    EXPECT_EQ("1", effect(CLoginSevenDayActivityLayer::kSevenDayButtonEffect));

    // The value is 8, bit 3, which marks today as taken. The cell must change without a call to
    // UpdateUnit here.
    receive(2, 1u << 3);
    EXPECT_FALSE(button(3));
    EXPECT_TRUE(part(3, CLoginSevenDayActivityLayer::kTakenMarkTag));
}

}  // namespace loginsevendayactivitylayer_test
