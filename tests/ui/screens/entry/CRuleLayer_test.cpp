// The rules popup on both of its sample layouts: built once by its owner's
// rules button, shown on every press, hidden by its close button and the
// back key.

#include "ui/screens/entry/CRuleLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

#ifndef TESSARINE_BUNDLE_DIR
// Runs the popup inside a live director loop on stepped time, so its show and hide end after a
// known number of frames. A small owner screen builds the popup from an XML layout on the first
// press and keeps a plain pointer to it; later presses only make it visible again. The fixture
// resets the shared engine state around each run, and the checks find the parts by tag once the
// frames have passed. The handler lookup is checked apart, on a popup made without a layout.
#define TESSARINE_BUNDLE_DIR "bundle"
#endif

namespace crulelayer_test {

using Tessarine::CRuleLayer;

// A screen with a rules button, as the pet spirit and time-prison screens
// hold one.
class RulesOwner : public Tessarine::CommonLayer {
public:
    // Only the pointer to the layout path is kept, so the string must outlive the owner.
    // autorelease gives up the reference from new, so the owner has to be added to a scene before
    // the next frame drains the pool.
    static RulesOwner* create(const char* layout) {
        RulesOwner* owner = new RulesOwner();
        owner->init();
        owner->autorelease();
        owner->layout = layout;
        return owner;
    }
    void btnRuleCallBack(cocos2d::CCObject*) {
        // The popup becomes a child of this owner and closing only hides it, so the unretained
        // pointer stays good between presses. A failed build leaves it null, and the next press
        // tries again.
        if (!rules) {
            rules = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CRuleLayer>(layout, this);
            if (!rules) return;
            ++created;
        }
        rules->setVisible(true);
    }
    const char* layout = nullptr;
    CRuleLayer* rules = nullptr;
    int created = 0;
};

class CRuleLayerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        cocos2d::CCClock::useSteppedTime();
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        // runWithScene only queues the scene; this first frame makes it the running one.
        frame(0.0f);
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCFileUtils::purgeFileUtils();
        cocos2d::CCImage::purgeFontCached();
        cocos2d::CCClock::useRealTime();
    }
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Long enough for the popup's show and hide to end.
    void settle() {
        // 30 frames of 1/60 s make half a second of stepped time.
        for (int i = 0; i < 30; ++i) frame(1.0f / 60.0f);
    }

    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
};

TEST_P(CRuleLayerTest, OneRulesPopupPerOwnerShownOnEveryPressAndClosedByItsButtonOrTheBackKey) {
    RulesOwner* owner = RulesOwner::create(GetParam());
    scene->addChild(owner);

    owner->btnRuleCallBack(nullptr);
    ASSERT_NE(nullptr, owner->rules) << GetParam();
    CRuleLayer* rules = owner->rules;
    EXPECT_EQ(owner, rules->getParent());
    EXPECT_TRUE(rules->popupEnabled);
    settle();
    EXPECT_TRUE(rules->isVisible());
    // A title and a rule text of the layout's own.
    cocos2d::CCLabelTTF* title =
        dynamic_cast<cocos2d::CCLabelTTF*>(Tessarine::NodeUtil::getDeepChildByTag(rules, 1));
    cocos2d::CCLabelTTF* text =
        dynamic_cast<cocos2d::CCLabelTTF*>(Tessarine::NodeUtil::getDeepChildByTag(rules, 2));
    ASSERT_NE(nullptr, title);
    ASSERT_NE(nullptr, text);
    // strlen counts bytes, and a Chinese character takes three in UTF-8, so more than 20 bytes
    // would be at least seven such characters.
    EXPECT_GT(std::strlen(title->getString()), 1u);
    EXPECT_GT(std::strlen(text->getString()), 20u);

    // The close button is bound to the popup's own handler.
    cocos2d::CCMenuItem* close =
        dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(rules, 4));
    ASSERT_NE(nullptr, close);
    EXPECT_TRUE(close->isEnabled());
    close->activate();
    settle();
    EXPECT_FALSE(rules->isVisible());

    // Pressed again: the same popup comes back.
    owner->btnRuleCallBack(nullptr);
    settle();
    EXPECT_EQ(rules, owner->rules);
    EXPECT_EQ(1, owner->created);
    EXPECT_TRUE(rules->isVisible());
    // The panel has to be back at full scale, which a hide that left it shrunk would spoil.
    EXPECT_EQ(1.0f, rules->getChildByTag(Tessarine::CommonLayer::kPopupPanelTag)->getScale());

    rules->keyBackClicked();
    settle();
    EXPECT_FALSE(rules->isVisible());
    // Still a child of the owner after closing, which the owner's plain pointer relies on.
    EXPECT_EQ(owner, rules->getParent());
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, CRuleLayerTest,
                         ::testing::Values(CRuleLayer::kOriginalSpiritRulePath,
                                           CRuleLayer::kTimePrisonRulePath));

TEST(CRuleLayerHandlers, OnlyTheCloseButtonIsKnown) {
    CRuleLayer* rules = new CRuleLayer();
    EXPECT_NE(nullptr, rules->getMenuSelectorFunc("btnClose"));
    EXPECT_EQ(nullptr, rules->getMenuSelectorFunc("btnOpen"));
    EXPECT_EQ(nullptr, rules->getMenuSelectorFunc(nullptr));
    // No layout was read, so the popup has no parts here, and this step must succeed all the same.
    EXPECT_TRUE(rules->initAfterCreate());
    rules->release();
}

}  // namespace crulelayer_test
