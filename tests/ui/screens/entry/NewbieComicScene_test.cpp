// The intro comic on the sample configuration (two pages of three steps):
// taps before a page's first animation ends do nothing, a tap while the text
// types shows it whole and the next step follows 3 s later, the step after a
// page's last opens the next page and after the last page role creation with
// the login music; a page without steps moves on at once; steps without an
// animation (or with one that does not build) wait for taps; a missing page
// stops the comic and the back key still leaves.

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCNode.h"
#include "ui/controls/CTalkLabel.h"
#include "ui/screens/entry/RoleScreensTestSupport.h"

namespace newbiecomic_test {

using rolescreens_test_support::entryLogged;
using rolescreens_test_support::RoleScreensFixture;
using Tessarine::NewbieComicLayer;
using Tessarine::NewbieComicScene;

class NewbieComicScreen : public RoleScreensFixture {
protected:
    NewbieComicScene* show() {
        app->SwitchTo_NewbieComicScene();
        frame();
        NewbieComicScene* scene = running<NewbieComicScene>();
        EXPECT_NE(nullptr, scene);
        EXPECT_EQ(static_cast<cocos2d::CCScene*>(scene), app->getNewbieComicScene());
        return scene;
    }
    static NewbieComicLayer* page() {
        NewbieComicScene* scene = running<NewbieComicScene>();
        return scene ? scene->getComicLayer() : nullptr;
    }
    static void tap() {
        ASSERT_NE(nullptr, page()) << "no page to tap";
        page()->rnOnNativeTouchEvent(cocos2d::CCPoint(640, 360), cocos2d::kCCTouchEventClick, nullptr);
    }
    static std::string talk() {
        Tessarine::CTalkLabel* label = page() ? page()->getTalkLabel() : nullptr;
        return label && label->getString() ? std::string(label->getString()) : std::string("(none)");
    }
    // The panel's animation (0.45 s) ends; the text starts typing.
    void animate() { run(0.5f); }
    // A tap that ends the typing, then one that goes on.
    void tapTwice() {
        tap();
        tap();
    }
    kdx_singlebyte::XmlNode* pageNode(int page) {
        return app->getConfig().FindFirstNodeEx(("NewbieCommicLayer" + std::to_string(page)).c_str());
    }
};

TEST_F(NewbieComicScreen, TwoPagesOfThreeStepsEndInRoleCreationWithTheLoginMusic) {
    app->getConfig().AddAttribEx("LoginScene/Music") = "db/name.xml";
    ASSERT_EQ(2, NewbieComicScene::PageCount());
    EXPECT_STREQ("ui/config/ui_config_comic_page1.xml", NewbieComicScene::PageLayout(1).c_str());
    EXPECT_STREQ("很久很久以前……", NewbieComicLayer::PageText(0).c_str());
    EXPECT_STREQ("故事由此开始", NewbieComicLayer::PageText(9).c_str());  // beyond the list: its last row

    ASSERT_NE(nullptr, show());
    NewbieComicLayer* first = page();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, first->getPage());
    EXPECT_EQ(3, first->getStepCount());
    EXPECT_TRUE(first->isWaiting());
    ASSERT_NE(nullptr, first->getStepNode(0));
    EXPECT_NE(nullptr, first->getStepNode(0)->getActionByTag(0));
    EXPECT_FALSE(first->getStepNode(1)->isVisible());

    // Before the first animation ends taps do nothing.
    tap();
    EXPECT_EQ(0, first->getStep());
    animate();
    EXPECT_FALSE(first->isWaiting());
    EXPECT_TRUE(first->getStepNode(0)->isVisible());
    ASSERT_NE(nullptr, first->getTalkLabel());
    EXPECT_FALSE(first->getTalkLabel()->finished);
    EXPECT_NE("很久很久以前……", talk());

    // A tap while typing shows the whole text; 3 s later the next step starts.
    tap();
    EXPECT_TRUE(first->getTalkLabel()->finished);
    EXPECT_EQ("很久很久以前……", talk());
    EXPECT_EQ(0, first->getStep());
    run(2.9f);
    EXPECT_EQ(0, first->getStep());
    run(0.2f);
    EXPECT_EQ(1, first->getStep());
    EXPECT_NE(nullptr, first->getStepNode(1)->getActionByTag(1));

    // Taps once the text is whole go on at once; the step after the last is the next page.
    animate();
    tapTwice();
    EXPECT_EQ(2, first->getStep());
    animate();
    tapTwice();
    NewbieComicLayer* second = page();
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(1, second->getPage());
    EXPECT_EQ(0, second->getStep());
    EXPECT_TRUE(second->isWaiting());

    // A text that finishes by itself moves on 3 s later too.
    animate();
    for (int i = 0; i < 200 && !second->getTalkLabel()->finished; ++i) frame(0.05f);
    ASSERT_TRUE(second->getTalkLabel()->finished);
    EXPECT_EQ("一位少年踏上了旅途", talk());
    run(2.9f);
    EXPECT_EQ(0, second->getStep());
    run(0.2f);
    EXPECT_EQ(1, second->getStep());
    EXPECT_EQ(3, second->getStepCount());
    animate();
    tapTwice();
    animate();
    tapTwice();
    frame();
    EXPECT_NE(nullptr, running<Tessarine::RoleCreationScene>());
    EXPECT_NE(nullptr, app->getRoleCreationScene());
    const std::string music = app->getCurrentMusic().c_str();
    ASSERT_GE(music.size(), 11u);
    EXPECT_EQ("db/name.xml", music.substr(music.size() - 11));
}

TEST_F(NewbieComicScreen, APageWithoutStepsMovesOnAndTheBackKeyLeaves) {
    kdx_singlebyte::XmlNode* node = pageNode(0);
    ASSERT_NE(nullptr, node);
    node->m_Attribs.clear();
    node->AddAttrib("Action0") = "fadein(1)";
    ASSERT_NE(nullptr, show());
    ASSERT_NE(nullptr, page());
    EXPECT_EQ(1, page()->getPage());
    EXPECT_EQ(3, page()->getStepCount());

    const unsigned int taken =
        page()->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventKeyBack, nullptr);
    EXPECT_NE(0u, taken);
    frame();
    EXPECT_EQ(nullptr, running<NewbieComicScene>());
}

TEST_F(NewbieComicScreen, StepsWithoutAWorkingAnimationWaitForTaps) {
    kdx_singlebyte::XmlNode* node = pageNode(0);
    ASSERT_NE(nullptr, node);
    node->AddAttrib("Action1") = "";
    node->AddAttrib("Action2") = "bogus(1)";
    // An endless animation cannot be followed by its end: it runs on its own.
    pageNode(1)->AddAttrib("Action1") = "repeatforever(rotateby(1,90))";
    ASSERT_NE(nullptr, show());
    NewbieComicLayer* first = page();
    animate();
    tapTwice();
    EXPECT_EQ(1, first->getStep());
    // Nothing shows and nothing ends by itself.
    run(5.0f, 0.1f);
    EXPECT_EQ(1, first->getStep());
    EXPECT_FALSE(first->getStepNode(1)->isVisible());
    tap();
    EXPECT_EQ(2, first->getStep());
    EXPECT_TRUE(entryLogged(
        "UIXMLMgr::createActionFromString: cannot create action for node=[NewbieCommicLayer0 -- 2]"));
    tap();
    NewbieComicLayer* second = page();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, second->getPage());

    animate();
    tapTwice();
    EXPECT_EQ(1, second->getStep());
    EXPECT_NE(nullptr, second->getStepNode(1)->getActionByTag(1));
    run(5.0f, 0.1f);
    EXPECT_EQ(1, second->getStep());
    EXPECT_NE(nullptr, second->getStepNode(1)->getActionByTag(1));
    tap();
    EXPECT_EQ(2, second->getStep());
}

TEST_F(NewbieComicScreen, AMissingPageStopsTheComicButTheBackKeyLeaves) {
    ASSERT_EQ(1, app->getConfig().DelNode("NewbieCommicLayer1", 1));
    NewbieComicScene* scene = show();
    ASSERT_NE(nullptr, scene);
    for (int step = 0; step < 3; ++step) {
        animate();
        tapTwice();
    }
    EXPECT_TRUE(entryLogged("NewbieComicScene::init() failed: failed to create NewbieComicLayer"));
    EXPECT_EQ(nullptr, scene->getComicLayer());
    frame();
    EXPECT_EQ(scene, running<NewbieComicScene>());

    EXPECT_NE(0u,
              scene->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventKeyBack, nullptr));
    frame();
    EXPECT_EQ(nullptr, running<NewbieComicScene>());
}

}  // namespace newbiecomic_test
