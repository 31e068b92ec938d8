// The achievement popup over the running scene: its text, its touch bits,
// closing after its seconds on the stepped clock, a second popup replacing
// the first at once with its own time, refusal of an empty text, the back
// key.
#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "ui/screens/activity/AchievementTestSupport.h"

namespace achievementpopuplayer_test {

using namespace achievement_test_support;
using Tessarine::AchievementPopupLayer;
typedef AchievementPopupLayer P;

class AchievementPopup : public AchievementFixture {
protected:
    // Children of the running scene with the popup's tag.
    int onScene() {
        cocos2d::CCScene* running = director->getRunningScene();
        int n = 0;
        if (!running || !running->getChildren()) return 0;
        for (unsigned int i = 0; i < running->getChildren()->count(); ++i) {
            cocos2d::CCNode* child = dynamic_cast<cocos2d::CCNode*>(running->getChildren()->objectAtIndex(i));
            if (child && child->getTag() == P::kLayoutTag) ++n;
        }
        return n;
    }
};

TEST_F(AchievementPopup, ShowsItsTextAndClosesAfterItsSeconds) {
    P* popup = P::create("获得成就: 斩妖", 2, false);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(popup, P::sharedPopup());
    EXPECT_EQ(director->getRunningScene(), popup->getParent());
    EXPECT_EQ(1, onScene());
    EXPECT_EQ("获得成就: 斩妖", text(popup, P::kTextTag));
    EXPECT_EQ(0u, popup->getTouchFlags() & P::kModalTouchBits);
    run(1.9f);
    EXPECT_EQ(1, onScene());
    run(0.2f);
    EXPECT_EQ(0, onScene());
    EXPECT_EQ(nullptr, P::sharedPopup());
}

TEST_F(AchievementPopup, ASecondReplacesTheFirstAndCountsItsOwnTime) {
    P* first = P::create("获得成就: 一", 2, false);
    ASSERT_NE(nullptr, first);
    run(1.5f);
    P* second = P::create("获得成就: 二", 2, true);
    ASSERT_EQ(first, second);
    EXPECT_EQ(1, onScene());
    EXPECT_EQ("获得成就: 二", text(second, P::kTextTag));
    EXPECT_EQ(P::kModalTouchBits, second->getTouchFlags() & P::kModalTouchBits);
    run(1.5f);
    EXPECT_EQ(1, onScene());
    run(0.6f);
    EXPECT_EQ(0, onScene());
    EXPECT_EQ(nullptr, P::sharedPopup());
    // A later one builds afresh.
    ASSERT_NE(nullptr, P::create("获得成就: 三", 2, false));
    EXPECT_EQ(1, onScene());
}

TEST_F(AchievementPopup, AnEmptyTextShowsNothing) {
    EXPECT_EQ(nullptr, P::create("", 2, false));
    EXPECT_EQ(nullptr, P::create(nullptr, 2, false));
    EXPECT_EQ(0, onScene());
    EXPECT_EQ(nullptr, P::sharedPopup());
    // With one on show the shared popup goes too.
    ASSERT_NE(nullptr, P::create("获得成就: 一", 2, false));
    EXPECT_EQ(nullptr, P::create("", 2, false));
    EXPECT_EQ(0, onScene());
    EXPECT_EQ(nullptr, P::sharedPopup());
}

TEST_F(AchievementPopup, TheBackKeyCloses) {
    P* popup = P::create("获得成就: 一", 5, false);
    ASSERT_NE(nullptr, popup);
    popup->keyBackClicked();
    EXPECT_EQ(0, onScene());
    EXPECT_EQ(nullptr, P::sharedPopup());
    run(6.0f);
    EXPECT_EQ(0, onScene());
}

}  // namespace achievementpopuplayer_test
