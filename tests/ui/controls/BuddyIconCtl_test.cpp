// The hero and buddy head icon: its loader, binding (name, level, profession
// picture, head picture), the lead hero's level event, touches and the
// choose frame.

#include "ui/controls/BuddyIconCtl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCSprite.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/PetWidgetsTestSupport.h"

namespace buddyiconctl_test {

using cells_test_support::cellsLog;
using cells_test_support::cellsLogCount;
using cocos2d::CCNode;
using cocos2d::CCPoint;
using pet_widgets_test_support::PetWidgetsFixture;
using Tessarine::BuddyIconCtl;
using Tessarine::CTTFLabel;

// Checks the head icon of a hero or buddy from its template to its reactions. Binding a unit fills
// the name, level, profession and head picture, and subscribes the icon to the lead hero's value
// event, which later updates the level text. Binding an empty pointer undoes this. Some pictures
// arrive late, so certain checks must call deliverPictures first. Touches come out through
// clickEvent, and setChoose adds a frame on demand. Failures are followed through the log, which
// is cleared just before the step under test so that counts belong to that step alone.
class BuddyIconCtlTest : public PetWidgetsFixture {
protected:
    BuddyIconCtl* makeIcon(const char* tmpl = "pw_buddy_icon") {
        return mgr()->createNodeFromCommonCtlName<BuddyIconCtl>(tmpl, scene);
    }
    // Tells a missing label from an empty one, so a failure shows which of the two happened.
    static std::string text(CCNode* icon, int tag) {
        CTTFLabel* label = dynamic_cast<CTTFLabel*>(partOf(icon, tag));
        return label ? label->getString() : std::string("(no label)");
    }
    // False for a missing part as well as a hidden one; tests that care about the difference look
    // the part up themselves.
    static bool shown(CCNode* icon, int tag) {
        CCNode* node = partOf(icon, tag);
        return node && node->isVisible();
    }
};

TEST_F(BuddyIconCtlTest, LoaderNeedsAnAcceptedIconTypeAndReadsTheSwitches) {
    struct Case {
        const char* tmpl;
        bool built;
        const char* log;  // expected once, or null
        bool showName, showLevel;
    };
    // Without the switches in the template the name and level are off, and each can be set on its
    // own. A missing icon type and an unaccepted one, here 3, both leave no icon, but they are
    // reported by different steps: the loader and the control's init.
    const Case cases[] = {
        {"pw_buddy_icon", true, nullptr, true, true},
        {"pw_buddy_plain", true, nullptr, false, false},
        {"pw_buddy_flags", true, nullptr, false, true},
        {"pw_buddy_no_type", false,
         "CBuddyIconCtlXmlLoader::initFromXml faild: cannot find attribute of icon_type from t=[41]", false, false},
        {"pw_buddy_bad_type", false, "BuddyIconCtl::initWithBgFile faild: error iconClassify=[3] with tag=[42]",
         false, false},
    };
    for (const Case& c : cases) {
        cellsLog().clear();
        BuddyIconCtl* icon = makeIcon(c.tmpl);
        EXPECT_EQ(c.built, icon != nullptr) << c.tmpl;
        if (c.log) {
            EXPECT_EQ(1u, cellsLogCount(c.log)) << c.tmpl;
        }
        // A refused template gives no icon, so there are no switches to read.
        if (!icon) continue;
        EXPECT_EQ(c.showName, icon->showName) << c.tmpl;
        EXPECT_EQ(c.showLevel, icon->showLevel) << c.tmpl;
        EXPECT_TRUE(at(icon->getIconInset(), 5, 5)) << c.tmpl;
        EXPECT_EQ(BuddyIconCtl::kDefaultTouchFlags, icon->getTouchFlags()) << c.tmpl;
    }
    // The background is the icon's child 2 at z -1.
    BuddyIconCtl* icon = makeIcon();
    // The background is looked up only after the pending pictures have been delivered.
    ASSERT_TRUE(deliverPictures());
    CCNode* bg = icon->getChildByTag(2);
    ASSERT_NE(nullptr, bg);
    EXPECT_EQ(-1, bg->getZOrder());
}

TEST_F(BuddyIconCtlTest, BindingShowsNameLevelProfessionAndTheFittedHead) {
    // Provides the hero and the buddies array used below, so it must run before they are read.
    makeLeadHero();
    configureProfessionIcon("pw/prof_2.png");
    BuddyIconCtl* icon = makeIcon();
    ASSERT_NE(nullptr, icon);
    EXPECT_TRUE(icon->setBindUnit(buddies[0]));
    EXPECT_EQ("buddy one", text(icon, 1));
    EXPECT_EQ("Lv11", text(icon, 6));
    EXPECT_TRUE(shown(icon, 1) && shown(icon, 6) && shown(icon, 7));
    EXPECT_EQ(62, textureSize(partOf(icon, 7)));
    CCNode* head = partOf(icon, 3);
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(24, textureSize(head));
    EXPECT_EQ(2, head->getZOrder());
    // The head is stretched to 70, which fits an 80 by 80 icon less the inset of 5 on each side.
    // Its texture is 24 wide, so the scale is 70 / 24, about 2.92, and it sits at the centre, 40,
    // 40.
    EXPECT_FLOAT_EQ(70.0f / 24.0f, head->getScaleX());
    EXPECT_FLOAT_EQ(70.0f / 24.0f, head->getScaleY());
    EXPECT_TRUE(at(head->getPosition(), 40, 40));

    // The hero itself, then unbinding.
    EXPECT_TRUE(icon->setBindUnit(hero));
    EXPECT_EQ("Lv20", text(icon, 6));
    EXPECT_EQ(26, textureSize(partOf(icon, 3)));
    EXPECT_EQ(head, partOf(icon, 3)) << "the head sprite is reused";
    // An empty pointer unbinds. Name, level and profession are only hidden, while the head picture
    // is removed altogether.
    EXPECT_TRUE(icon->setBindUnit(stl::shared_ptr<Tessarine::QMEquipableUnit>()));
    EXPECT_FALSE(shown(icon, 1) || shown(icon, 6) || shown(icon, 7));
    EXPECT_EQ(nullptr, partOf(icon, 3));
}

// The icon is altered by hand after the first binding: the level text is overwritten and the head
// is taken off. If binding the same unit again redrew anything, one of the two would come back.
TEST_F(BuddyIconCtlTest, RebindingTheSameUnitChangesNothing) {
    makeLeadHero();
    BuddyIconCtl* icon = makeIcon();
    icon->setBindUnit(buddies[1]);
    dynamic_cast<CTTFLabel*>(partOf(icon, 6))->setString("kept");
    partOf(icon, 3)->removeFromParentAndCleanup(true);
    EXPECT_TRUE(icon->setBindUnit(buddies[1]));
    EXPECT_EQ("kept", text(icon, 6));
    EXPECT_EQ(nullptr, partOf(icon, 3)) << "no redraw";
}

TEST_F(BuddyIconCtlTest, LevelEventReachesOnlyTheIconOfThatUnit) {
    makeLeadHero();
    BuddyIconCtl* heroIcon = makeIcon();
    BuddyIconCtl* first = makeIcon();
    BuddyIconCtl* second = makeIcon();
    heroIcon->setBindUnit(hero);
    first->setBindUnit(buddies[0]);
    second->setBindUnit(buddies[1]);
    struct Case {
        Tessarine::SingleValueClassify kind;
        int value, index;
        const char* heroText;
        const char* firstText;
        const char* secondText;
    };
    // In order: each row starts from what the row before left.
    const Case cases[] = {
        {Tessarine::SVC_Level, 33, 2, "Lv20", "Lv11", "Lv33"},
        {Tessarine::SVC_Exp, 44, 1, "Lv20", "Lv11", "Lv33"},
        {Tessarine::SVC_Vip, 5, 0, "Lv20", "Lv11", "Lv33"},
        {Tessarine::SVC_Level, 21, 0, "Lv21", "Lv11", "Lv33"},
        {Tessarine::SVC_Level, 50, 3, "Lv21", "Lv11", "Lv33"},
        {Tessarine::SVC_Level, 50, -1, "Lv21", "Lv11", "Lv33"},
    };
    for (const Case& c : cases) {
        // Raised directly on the lead hero: buddies have no event of their own here, and each icon
        // filters the shared one by index.
        hero->singleValueEvent(c.kind, c.value, c.index);
        EXPECT_EQ(c.heroText, text(heroIcon, 6)) << c.kind << "/" << c.index;
        EXPECT_EQ(c.firstText, text(first, 6)) << c.kind << "/" << c.index;
        EXPECT_EQ(c.secondText, text(second, 6)) << c.kind << "/" << c.index;
    }
    // Unbound, the icon no longer follows.
    second->setBindUnit(stl::shared_ptr<Tessarine::QMEquipableUnit>());
    dynamic_cast<CTTFLabel*>(partOf(second, 6))->setString("off");
    hero->singleValueEvent(Tessarine::SVC_Level, 60, 2);
    EXPECT_EQ("off", text(second, 6));
}

TEST_F(BuddyIconCtlTest, AnIconGoneOrAHeroChangedLeavesNoSubscriptionBehind) {
    makeLeadHero();
    // Keeps the first hero alive after the app switches to another, so its subscriber count can
    // still be read at the end.
    stl::shared_ptr<Tessarine::QMHeroUnit> first = hero;
    // Counts are compared with this starting number rather than with 0, since others may already
    // be subscribed.
    const size_t before = first->singleValueEvent.size();
    BuddyIconCtl* icon = makeIcon();
    icon->setBindUnit(buddies[0]);
    EXPECT_EQ(before + 1, first->singleValueEvent.size()) << "the bound icon hears the hero";
    // Another lead hero before the icon goes: the icon leaves the hero it
    // joined, not the new one.
    const stl::shared_ptr<Tessarine::QMHeroUnit> second = Tessarine::QMHeroUnit::make();
    const size_t secondBefore = second->singleValueEvent.size();
    app->setLeadHero(second);
    icon->removeFromParentAndCleanup(true);
    // A head picture still loading holds the icon until it is delivered.
    ASSERT_TRUE(deliverPictures());
    frame(0.0f);
    EXPECT_EQ(before, first->singleValueEvent.size()) << "the gone icon left the hero it joined";
    EXPECT_EQ(secondBefore, second->singleValueEvent.size()) << "and took nothing of the new one";
    first->singleValueEvent(Tessarine::SVC_Level, 40, 1);  // would reach a freed icon
}

TEST_F(BuddyIconCtlTest, HeadFailuresAreLoggedAndKeepTheOldPicture) {
    makeLeadHero();
    BuddyIconCtl* icon = makeIcon();
    icon->setBindUnit(buddies[0]);
    struct Case {
        const char* head;
        const char* log;
    };
    const Case cases[] = {
        {"", "cannot find buddy or hero's head icon from unit id=[77]"},
        {"pw/missing.png", "BuddyIconCtl::updateIconShow failed: cannot find icon path [pw/missing.png]"},
    };
    // Rows share one icon, whose picture from the first binding has to survive both failures. Each
    // row binds a new unit, because binding the same one again would be skipped.
    for (const Case& c : cases) {
        stl::shared_ptr<Tessarine::QMBuddyUnit> other = stl::shared_ptr<Tessarine::QMBuddyUnit>::make();
        other->attribute = role("other", c.head, 3, 1);
        other->unitId = 77;
        cellsLog().clear();
        icon->setBindUnit(other);
        EXPECT_EQ(1u, cellsLogCount(c.log)) << c.head;
        // 24 is the size of the first buddy's head, so neither an empty path nor a missing file
        // clears or replaces it.
        EXPECT_EQ(24, textureSize(partOf(icon, 3))) << c.head;
    }
}

TEST_F(BuddyIconCtlTest, TouchDownAndDoubleClickRaiseTheClickEvent) {
    BuddyIconCtl* icon = makeIcon();
    std::vector<std::pair<int, unsigned>> raised;
    icon->clickEvent += [&raised](int tag, unsigned action) { raised.push_back(std::make_pair(tag, action)); };
    struct Case {
        unsigned event;
        int action;  // 0: none
    };
    // Event 0x200 raises action 1 and 0x2 raises action 2, while 0x1 and 0x4 raise nothing. In
    // 0x80000200 the extra high bit does not stop the action.
    const Case cases[] = {{0x200, 1}, {0x2, 2}, {0x1, 0}, {0x80000200u, 1}, {0x4, 0}};
    for (const Case& c : cases) {
        raised.clear();
        // The return value is the event limited to the accepted flags, whether or not a click
        // event was raised.
        EXPECT_EQ(c.event & BuddyIconCtl::kDefaultTouchFlags,
                  icon->rnOnNativeTouchEvent(CCPoint(1, 1), c.event, nullptr))
            << c.event;
        if (c.action == 0) {
            EXPECT_TRUE(raised.empty()) << c.event;
        } else {
            ASSERT_EQ(1u, raised.size()) << c.event;
            // The first value is the icon's own tag, 40, which lets one handler serve several
            // icons.
            EXPECT_EQ(std::make_pair(40, static_cast<unsigned>(c.action)), raised[0]) << c.event;
        }
    }
}

TEST_F(BuddyIconCtlTest, ChooseFrameIsMadeOnceAroundTheIcon) {
    BuddyIconCtl* icon = makeIcon();
    // Deselecting an icon that was never chosen must not create the frame.
    icon->setChoose(false);
    EXPECT_EQ(nullptr, partOf(icon, 5));
    icon->setChoose(true);
    CCNode* frame = partOf(icon, 5);
    ASSERT_NE(nullptr, dynamic_cast<Tessarine::CommonSprite9*>(frame));
    EXPECT_EQ(100, frame->getZOrder());
    // The frame reaches 5 beyond the icon on each side: 80 plus twice 5 is 90, and with its anchor
    // at the lower left corner it starts at -5, -5. Order 100 puts it above the head, which is at
    // 2.
    EXPECT_TRUE(at(frame->getContentSize(), 90, 90));
    EXPECT_TRUE(at(frame->getPosition(), -5, -5));
    EXPECT_TRUE(at(frame->getAnchorPoint(), 0, 0));
    icon->setChoose(false);
    EXPECT_FALSE(frame->isVisible());
    icon->setChoose(true);
    // Choosing again shows the same node, so repeated selection does not pile up frames.
    EXPECT_EQ(frame, partOf(icon, 5));
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(BuddyIconCtlTest, MissingChooseFrameTemplateIsLoggedAndSkipped) {
    // Overwrites the common config with one that holds only the plain icon, so the icon can be
    // built but the frame's template cannot be found. It must be written before the icon is made.
    writeText("ui/config/ui_config_common.xml",
              "<common><child name=\"pw_buddy_plain\" ctype=\"buddy_icon\" icon_type=\"2\" csize=\"80,80,0,0\"/>"
              "</common>");
    BuddyIconCtl* icon = makeIcon("pw_buddy_plain");
    ASSERT_NE(nullptr, icon);
    // Drops whatever building the icon logged, so the single line counted below comes from
    // setChoose.
    cellsLog().clear();
    icon->setChoose(true);
    EXPECT_EQ(nullptr, partOf(icon, 5));
    EXPECT_EQ(1u, cellsLogCount("choose frame: cannot create template [choose_frame]"));
}

}  // namespace buddyiconctl_test
