// The skill icon (binding, drawing, key mark, lock and other marks, clicks),
// the skill key (binding, cooldown on the stepped clock, touches in battle and
// on the skill pages, special-skill lines), the assist-skill popup (build,
// text, height, touches) and their loaders.

#include "ui/controls/SkillWidgets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/SkillWidgetsTestSupport.h"

namespace skillwidgets_test {

using cells_test_support::cellsLog;
using cells_test_support::cellsLogCount;
using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using skill_widgets_test_support::KeyListener;
using skill_widgets_test_support::SkillWidgetsFixture;
using Tessarine::CTTFLabel;
using Tessarine::SkillAttribute;
using Tessarine::SkillDescCtl;
using Tessarine::SkillIconCtl;
using Tessarine::SkillKeyCtl;

// Each event is a single bit, so the values can be combined into masks for touch flags and hooks,
// and an event can arrive with other bits set, as the popup test does with kPress | 0x80000000.
const unsigned int kClick = 0x1;
const unsigned int kDoubleClick = 0x2;
const unsigned int kSliding = 0x4;
const unsigned int kSlidingEnd = 0x8;
const unsigned int kPress = 0x200;
const unsigned int kLeave = 0x800;
const unsigned int kBack = 0x100000;

// A missing part or one of another type reads as "(no label)", which differs from the empty text
// of a label that exists but was cleared.
std::string text(CCNode* node, int tag) {
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(node, tag));
    return label ? label->getString() : std::string("(no label)");
}

// False both for a hidden part and for a missing one, so a test that needs the part to exist has
// to check that separately. Only the part's own flag is read, not those of its parents.
bool shown(CCNode* node, int tag) {
    CCNode* part = Tessarine::NodeUtil::getDeepChildByTag(node, tag);
    return part && part->isVisible();
}

bool sameColour(const cocos2d::ccColor3B& a, GLubyte r, GLubyte g, GLubyte b) {
    return a.r == r && a.g == g && a.b == b;
}

// ---- the skill icon ----

class SkillIconCtlTest : public SkillWidgetsFixture {
protected:
    // An ASSERT cannot be used in a function that returns a value, so a failed build is only
    // recorded here and null is handed on to the caller.
    SkillIconCtl* makeIcon(const char* tmpl = "sw_skill_icon") {
        SkillIconCtl* icon = mgr()->createNodeFromCommonCtlName<SkillIconCtl>(tmpl, scene);
        EXPECT_NE(nullptr, icon) << tmpl;
        return icon;
    }
};

// Both switches come from the template: the second one, "sw_skill_plain", turns the level off but
// keeps the name. The frame sits at z-order -1, behind the icon's other parts.
TEST_F(SkillIconCtlTest, LoaderReadsTheSwitchesAndPutsTheFrameAtTagMinusThree) {
    SkillIconCtl* icon = makeIcon();
    ASSERT_NE(nullptr, icon);
    EXPECT_TRUE(icon->showName);
    EXPECT_TRUE(icon->showLevel);
    EXPECT_EQ(SkillIconCtl::kDefaultTouchFlags, icon->getTouchFlags());
    ASSERT_TRUE(deliverPictures());
    CCNode* frame = icon->getChildByTag(-3);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(-1, frame->getZOrder());
    EXPECT_EQ(16, pictureSize(icon));
    SkillIconCtl* plain = makeIcon("sw_skill_plain");
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(plain->showName);
    EXPECT_FALSE(plain->showLevel);
    EXPECT_FLOAT_EQ(90.0f, plain->getRotation()) << "the default after-children step runs";
}

TEST_F(SkillIconCtlTest, BindingShowsNameLevelAndIconAndAnEmptySlotItsQuestionMark) {
    SkillIconCtl* icon = makeIcon();
    // An empty unit is a valid binding that stands for an empty slot: the question mark is the one
    // part shown, and icon, name, level and plate are hidden.
    icon->setBindUnit(stl::shared_ptr<Tessarine::QMSkillUnit>());
    EXPECT_TRUE(shown(icon, SkillIconCtl::kQuestionTag));
    EXPECT_FALSE(shown(icon, SkillIconCtl::kIconTag));
    EXPECT_FALSE(shown(icon, SkillIconCtl::kLevelTag));
    EXPECT_FALSE(shown(icon, SkillIconCtl::kLevelPlateTag));
    EXPECT_FALSE(shown(icon, SkillIconCtl::kNameTag));

    struct Case {
        const char* name;
        const char* iconPath;
        unsigned level;
        const char* shownName;
        int picture;
    };
    // The second row takes both fallbacks: an empty name becomes the placeholder text and an empty
    // icon path gives the 22-pixel default picture. It also follows a bound skill, so the old name
    // and picture have to be replaced.
    const Case cases[] = {
        {"斩击", "sw/skill_icon.png", 3, "斩击", 20},
        {"", "", 12, "未命名技能", 22},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<Tessarine::QMSkillUnit> unit = makeUnit(makeSkill(c.name, c.iconPath, c.level));
        EXPECT_TRUE(icon->setBindUnit(unit));
        // The icon's picture is measured only after delivery. The skill key, in contrast, has its
        // picture as soon as it is bound.
        ASSERT_TRUE(deliverPictures());
        EXPECT_EQ(c.shownName, text(icon, SkillIconCtl::kNameTag)) << c.level;
        EXPECT_TRUE(shown(icon, SkillIconCtl::kNameTag));
        EXPECT_EQ(std::to_string(c.level), text(icon, SkillIconCtl::kLevelTag));
        EXPECT_TRUE(shown(icon, SkillIconCtl::kLevelTag) && shown(icon, SkillIconCtl::kLevelPlateTag));
        EXPECT_FALSE(shown(icon, SkillIconCtl::kQuestionTag));
        EXPECT_TRUE(shown(icon, SkillIconCtl::kIconTag));
        EXPECT_EQ(c.picture, pictureSize(partOf(icon, SkillIconCtl::kIconTag))) << c.level;
    }

    // The same unit again follows its record.
    stl::shared_ptr<Tessarine::QMSkillUnit> unit = icon->getBindUnit();
    // Changes the level from 12 to 13 behind the icon's back. Binding the same unit has to redraw,
    // so setBindUnit must not return early when the unit is unchanged. The record was created
    // non-const by makeSkill, which makes the cast valid.
    const_cast<SkillAttribute*>(unit->GetSkillAttribute())->Level = 13;
    EXPECT_TRUE(icon->setBindUnit(unit));
    EXPECT_EQ("13", text(icon, SkillIconCtl::kLevelTag));

    icon->setBindUnit(stl::shared_ptr<Tessarine::QMSkillUnit>());
    EXPECT_EQ(nullptr, icon->getSkill());
    EXPECT_FALSE(shown(icon, SkillIconCtl::kNameTag));
    EXPECT_TRUE(shown(icon, SkillIconCtl::kQuestionTag));
    EXPECT_FALSE(shown(icon, SkillIconCtl::kIconTag));
}

// setSkillAtt shows a record with no unit behind it: getSkill returns the record while getBindUnit
// stays empty. Code that needs the unit therefore cannot rely on getSkill being set.
TEST_F(SkillIconCtlTest, RecordWithoutUnitHidesTheQuestionMarkOnlyWhenItChanges) {
    SkillIconCtl* icon = makeIcon();
    SkillAttribute* record = makeSkill("寒冰", "sw/skill_icon.png", 2);
    icon->setBindUnit(makeUnit(record));
    icon->setBindUnit(stl::shared_ptr<Tessarine::QMSkillUnit>());
    EXPECT_TRUE(icon->setSkillAtt(record));
    EXPECT_FALSE(icon->getBindUnit());
    EXPECT_EQ(record, icon->getSkill());
    EXPECT_FALSE(shown(icon, SkillIconCtl::kQuestionTag));
    EXPECT_EQ("寒冰", text(icon, SkillIconCtl::kNameTag));

    // Switched on by hand as a probe: if setSkillAtt touched the mark for an unchanged record, it
    // would be hidden again.
    partOf(icon, SkillIconCtl::kQuestionTag)->setVisible(true);
    EXPECT_TRUE(icon->setSkillAtt(record));
    EXPECT_TRUE(shown(icon, SkillIconCtl::kQuestionTag)) << "same record: the mark is left";

    // No record while the name is shown: the name step is logged and left out.
    cellsLog().clear();
    // A null record is accepted and the call still returns true. The icon and the level are
    // hidden, but the name step needs a record, so it is skipped with one log line.
    EXPECT_TRUE(icon->setSkillAtt(nullptr));
    EXPECT_EQ(1u, cellsLogCount("SkillIconCtl::setSkillAtt : no skill record to name"));
    EXPECT_EQ(nullptr, icon->getSkill());
    EXPECT_FALSE(shown(icon, SkillIconCtl::kIconTag));
    EXPECT_FALSE(shown(icon, SkillIconCtl::kLevelTag));
}

TEST_F(SkillIconCtlTest, KeyMarkByKey) {
    SkillIconCtl* icon = makeIcon();
    struct Case {
        int key;
        bool mark;
        const char* number;
    };
    // Positive keys show their number, 999 shows a tick in its place, and zero or a negative key
    // hides both parts. The hiding rows follow showing ones, so they prove that an old mark is
    // removed.
    const Case cases[] = {{3, true, "3"}, {0, false, nullptr}, {999, true, "√"}, {-2, false, nullptr}, {12, true, "12"}};
    for (const Case& c : cases) {
        icon->setSkillUnitKey(c.key);
        EXPECT_EQ(c.mark, shown(icon, SkillIconCtl::kKeyMarkTag)) << c.key;
        EXPECT_EQ(c.mark, shown(icon, SkillIconCtl::kKeyNumberTag)) << c.key;
        if (c.number) {
            EXPECT_EQ(c.number, text(icon, SkillIconCtl::kKeyNumberTag)) << c.key;
        }
    }
}

TEST_F(SkillIconCtlTest, LockHidesTheLevelAndUnlockShowsItUntilTheNextRedraw) {
    SkillIconCtl* icon = makeIcon();
    // The lock is scaled from the icon's size, so that size is fixed before setLocked is called.
    // The sums below hold for 80 by 80 only.
    icon->setContentSize(CCSize(80, 80));
    icon->setBindUnit(makeUnit(makeSkill("斩击", "sw/skill_icon.png", 3)));
    icon->setLocked(true);
    EXPECT_TRUE(icon->isLocked());
    CCNode* lock = partOf(icon, SkillIconCtl::kLockTag);
    ASSERT_NE(nullptr, dynamic_cast<Tessarine::CommonNode*>(lock));
    EXPECT_EQ(SkillIconCtl::kLockZOrder, lock->getZOrder());
    EXPECT_TRUE(lock->isVisible());
    // Fitted inside the 5-point inset: (80 - 10) / 40 and (80 - 10) / 20.
    EXPECT_FLOAT_EQ(1.75f, lock->getScaleX());
    EXPECT_FLOAT_EQ(3.5f, lock->getScaleY());
    EXPECT_TRUE(at(lock->getPosition(), 40, 40));
    EXPECT_FALSE(shown(icon, SkillIconCtl::kLevelTag));
    EXPECT_FALSE(shown(icon, SkillIconCtl::kLevelPlateTag));
    icon->updateIconShow();
    EXPECT_FALSE(shown(icon, SkillIconCtl::kLevelTag)) << "a redraw keeps a locked level hidden";

    // The skill is removed while the lock is on, so unlocking happens on an empty slot.
    // setLocked(false) shows the level parts without looking at the skill, and the next
    // updateIconShow hides them again because there is none.
    icon->setBindUnit(stl::shared_ptr<Tessarine::QMSkillUnit>());
    icon->setLocked(false);
    EXPECT_FALSE(lock->isVisible());
    EXPECT_TRUE(shown(icon, SkillIconCtl::kLevelTag)) << "shown even without a skill";
    EXPECT_TRUE(shown(icon, SkillIconCtl::kLevelPlateTag));
    icon->updateIconShow();
    EXPECT_FALSE(shown(icon, SkillIconCtl::kLevelTag));
    EXPECT_FALSE(shown(icon, SkillIconCtl::kLevelPlateTag));
}

// The marks are missing from the icon until first asked for. Each is then found by its tag and
// from there on only shown, hidden or recoloured.
TEST_F(SkillIconCtlTest, LearnLevelUpAndChooseMarks) {
    SkillIconCtl* icon = makeIcon();
    icon->setCanLearn(true);
    CCNode* learn = partOf(icon, SkillIconCtl::kCanLearnTag);
    ASSERT_NE(nullptr, dynamic_cast<Tessarine::CommonNode*>(learn));
    EXPECT_EQ(SkillIconCtl::kMarkZOrder, learn->getZOrder());
    EXPECT_FLOAT_EQ(2.0f, learn->getScaleX());
    EXPECT_FLOAT_EQ(2.0f, learn->getScaleY());
    icon->setCanLearn(false);
    EXPECT_FALSE(learn->isVisible());

    struct Case {
        bool affordable;
        GLubyte r, g, b;
    };
    // The first row creates the mark in grey, the second has to recolour the same mark, and the
    // third has to turn it back. A colour set only when the mark is created would fail the second
    // row.
    const Case cases[] = {{false, 166, 166, 166}, {true, 10, 200, 30}, {false, 166, 166, 166}};
    for (const Case& c : cases) {
        icon->setCanUpLev(true, c.affordable);
        CTTFLabel* mark = dynamic_cast<CTTFLabel*>(partOf(icon, SkillIconCtl::kCanUpLevTag));
        ASSERT_NE(nullptr, mark);
        EXPECT_TRUE(mark->isVisible());
        // Unlike the lock and the learn mark, this one is not stretched to the icon. It keeps its
        // scale of 1 and is centred at (40, 40).
        EXPECT_FLOAT_EQ(1.0f, mark->getScale());
        EXPECT_TRUE(at(mark->getPosition(), 40, 40));
        EXPECT_TRUE(sameColour(mark->getColor(), c.r, c.g, c.b)) << c.affordable;
    }
    // The first argument decides whether the mark is seen. Being affordable does not bring it
    // back.
    icon->setCanUpLev(false, true);
    EXPECT_FALSE(shown(icon, SkillIconCtl::kCanUpLevTag));

    icon->setChoose(true);
    // The choose frame is a stretchable sprite, so it takes the icon's 80 by 80 as its content
    // size and is not scaled. With anchor and position at zero it covers the icon exactly.
    Tessarine::CommonSprite9* frame = dynamic_cast<Tessarine::CommonSprite9*>(partOf(icon, SkillIconCtl::kChooseTag));
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(SkillIconCtl::kChooseZOrder, frame->getZOrder());
    EXPECT_TRUE(at(frame->getContentSize(), 80, 80));
    EXPECT_TRUE(at(frame->getAnchorPoint(), 0, 0));
    EXPECT_TRUE(at(frame->getPosition(), 0, 0));
    icon->setChoose(false);
    EXPECT_FALSE(frame->isVisible());
    icon->setChoose(true);
    EXPECT_EQ(frame, partOf(icon, SkillIconCtl::kChooseTag)) << "made once";
}

TEST_F(SkillIconCtlTest, MarksWhoseTemplatesDoNotBuildAreLoggedAndSkipped) {
    // Replaces the common templates before the icon is built. Those for the lock, the learn mark
    // and the choose frame are absent, and the level-up one is a plain node where a label is
    // wanted, so all four marks fail to build.
    writeText("ui/config/ui_config_common.xml",
              "<common><child name=\"bare_icon\" ctype=\"skill_unit\" csize=\"80,80,0,0\">"
              "<child ctype=\"node\" t=\"9\"/><child ctype=\"label\" t=\"10\" str=\" \" fontSize=\"14\"/>"
              "</child><child name=\"can_uplev_skill\" ctype=\"node\"/></common>");
    SkillIconCtl* icon = makeIcon("bare_icon");
    icon->setSkillAtt(makeSkill("斩击", "sw/skill_icon.png", 3));
    // Drops whatever was logged while building and binding, so that each count of one below
    // belongs to the one call that failed.
    cellsLog().clear();
    icon->setLocked(true);
    icon->setCanLearn(true);
    icon->setCanUpLev(true, true);
    icon->setChoose(true);
    const int tags[] = {SkillIconCtl::kLockTag, SkillIconCtl::kCanLearnTag, SkillIconCtl::kCanUpLevTag,
                        SkillIconCtl::kChooseTag};
    for (int tag : tags) EXPECT_EQ(nullptr, partOf(icon, tag)) << tag;
    EXPECT_EQ(1u, cellsLogCount("SkillIconCtl::setLocked : cannot create pLockedImg"));
    EXPECT_EQ(1u, cellsLogCount("SkillIconCtl::setCanLearn : cannot create pLockedImg"));
    EXPECT_EQ(1u, cellsLogCount("SkillIconCtl::setCanUpLev : cannot create pLockedImg")) << "a node, not a label";
    EXPECT_EQ(1u, cellsLogCount("SkillIconCtl::setChoose : cannot create pChooseImg"));
    // The lock goes on without its mark.
    EXPECT_TRUE(icon->isLocked());
    EXPECT_FALSE(shown(icon, SkillIconCtl::kLevelTag));
}

TEST_F(SkillIconCtlTest, ClicksRaiseTheEventWithTheirKind) {
    SkillIconCtl* icon = makeIcon();
    std::vector<std::pair<SkillIconCtl*, unsigned int>> seen;
    // The recorder keeps a pointer to the list because a local struct cannot reach the test's
    // local variables by itself.
    struct Recorder {
        std::vector<std::pair<SkillIconCtl*, unsigned int>>* out;
        void on(SkillIconCtl* sender, unsigned int kind) { out->push_back(std::make_pair(sender, kind)); }
    } recorder{&seen};
    icon->clickEvent += KDX::Delegate<void(SkillIconCtl*, unsigned int)>(&recorder, &Recorder::on);
    struct Case {
        unsigned int event, kind, result;
    };
    // Only a click and a double click raise the event, with kinds 1 and 2. A press is taken, shown
    // by its nonzero result, but stays silent, and sliding is not taken at all.
    const Case cases[] = {{kClick, 1, kClick}, {kDoubleClick, 2, kDoubleClick}, {kPress, 0, kPress}, {kSliding, 0, 0}};
    for (const Case& c : cases) {
        seen.clear();
        EXPECT_EQ(c.result, icon->rnOnNativeTouchEvent(CCPoint(5, 5), c.event, nullptr)) << c.event;
        if (c.kind == 0) {
            EXPECT_TRUE(seen.empty()) << c.event;
        } else {
            ASSERT_EQ(1u, seen.size()) << c.event;
            EXPECT_EQ(icon, seen[0].first);
            EXPECT_EQ(c.kind, seen[0].second);
        }
    }
    // The recorder lives on this function's stack, so it is removed from the event before it goes
    // out of scope. A delegate left behind would point to a dead object.
    icon->clickEvent -= KDX::Delegate<void(SkillIconCtl*, unsigned int)>(&recorder, &Recorder::on);
}

// ---- the skill key ----

class SkillKeyCtlTest : public SkillWidgetsFixture {
protected:
    // The new object has one reference, which autorelease gives up when the pool is next emptied.
    // The retain adds the fixture's own, so the listener outlives the frames a test runs and lasts
    // until TearDown releases it.
    void SetUp() override {
        SkillWidgetsFixture::SetUp();
        listener = new KeyListener();
        listener->autorelease();
        listener->retain();
    }
    void TearDown() override {
        listener->release();
        SkillWidgetsFixture::TearDown();
    }
    // The casts turn KeyListener's member functions into the key's handler type. Calling through
    // them is valid only because the object passed along really is a KeyListener.
    SkillKeyCtl* makeKey(const char* tmpl = "sw_skill_key") {
        SkillKeyCtl* key = mgr()->createNodeFromCommonCtlName<SkillKeyCtl>(tmpl, scene);
        EXPECT_NE(nullptr, key) << tmpl;
        if (key)
            key->setListener(listener, static_cast<SkillKeyCtl::KeyHandler>(&KeyListener::onPress),
                             static_cast<SkillKeyCtl::KeyHandler>(&KeyListener::onRelease));
        return key;
    }
    // The key's flash with a short kept animation, as a layout's manual one.
    static void giveFlashAnimation(SkillKeyCtl* key) {
        // A failed ASSERT returns from this helper only, so the calling test goes on. The fade
        // lasts 0.3 s, which the frame counts in the cooldown tests rely on.
        ASSERT_NE(nullptr, key->getReadyFlash());
        key->getReadyFlash()->setManualAnimation(cocos2d::CCFadeIn::create(0.3f));
    }
    // Shader programs are kept in a cache by name, so tests can tell which one a sprite uses by
    // comparing pointers.
    static cocos2d::CCGLProgram* program(const char* name) {
        return cocos2d::CCShaderCache::sharedShaderCache()->programForKey(name);
    }
    // Leaves out the node of each call and keeps the order, for tests that check a sequence such
    // as press then release.
    std::vector<std::string> callNames() const {
        std::vector<std::string> names;
        for (const auto& call : listener->calls) names.push_back(call.first);
        return names;
    }

    KeyListener* listener = nullptr;
};

TEST_F(SkillKeyCtlTest, LoaderRunsOnlyTheKeysOwnBuildAfterTheChildren) {
    SkillKeyCtl* key = makeKey();
    ASSERT_NE(nullptr, key);
    EXPECT_NE(nullptr, key->getCDProgress());
    EXPECT_FALSE(key->getCDProgress()->isVisible());
    ASSERT_NE(nullptr, key->getReadyFlash());
    EXPECT_FALSE(key->getReadyFlash()->isVisible());
    // A negative number of seconds means that no cooldown is running. The cooldown tests wait for
    // this value to see the end.
    EXPECT_FLOAT_EQ(-1.0f, key->getCDSeconds());
    // Only the key's own flags are compared, so the template may switch on others without breaking
    // the test.
    EXPECT_EQ(SkillKeyCtl::kTouchFlags, key->getTouchFlags() & SkillKeyCtl::kTouchFlags);
    EXPECT_FLOAT_EQ(0.0f, key->getRotation()) << "no rotation, colour or opacity step";
    ASSERT_TRUE(deliverPictures());
    CCNode* frame = key->getChildByTag(2);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(-1, frame->getZOrder());
    // A template without the shade still gives a working key whose getCDProgress is null, so code
    // that uses the shade has to check for that.
    SkillKeyCtl* bare = makeKey("sw_skill_key_bare");
    ASSERT_NE(nullptr, bare) << "a key without parts still builds";
    EXPECT_EQ(nullptr, bare->getCDProgress());
}

TEST_F(SkillKeyCtlTest, BindingShowsTheIconAtOnceAndClearingHidesIt) {
    SkillKeyCtl* key = makeKey();
    struct Case {
        const char* iconPath;
        int picture;
    };
    // As with the icon, an empty path falls back to the 22-pixel default picture. There is no
    // deliverPictures call in this loop, so a picture that arrived later would be measured too
    // early.
    const Case cases[] = {{"sw/skill_icon.png", 20}, {"", 22}};
    for (const Case& c : cases) {
        EXPECT_TRUE(key->setBindUnit(makeUnit(makeSkill("斩击", c.iconPath, 1))));
        EXPECT_TRUE(shown(key, SkillKeyCtl::kHolderTag));
        ASSERT_NE(nullptr, key->getIconSprite());
        EXPECT_EQ(c.picture, textureSize(key->getIconSprite())) << "loaded without waiting";
        EXPECT_EQ("斩击", text(key, SkillKeyCtl::kNameTag));
        EXPECT_TRUE(key->getTouchRect().equals(cocos2d::CCRect(0, 0, 80, 80)));
    }
    // Clearing returns false where binding a unit returned true. It hides the holder, empties the
    // name and drops the icon sprite, so a pointer taken from getIconSprite earlier must not be
    // used afterwards.
    EXPECT_FALSE(key->setBindUnit(stl::shared_ptr<Tessarine::QMSkillUnit>()));
    EXPECT_FALSE(shown(key, SkillKeyCtl::kHolderTag));
    EXPECT_EQ("", text(key, SkillKeyCtl::kNameTag));
    EXPECT_FALSE(key->getBindUnit());
    EXPECT_EQ(nullptr, key->getIconSprite());

    // Null is refused with false, unlike SkillIconCtl::setSkillAtt, which returns true for a null
    // record.
    EXPECT_FALSE(key->setSkillAtt(nullptr));
    EXPECT_FALSE(key->setSkillIcon(nullptr));
    // The battle screen's potion key gives a sprite of its own.
    cocos2d::CCSprite* holder = cocos2d::CCSprite::create();
    holder->setContentSize(CCSize(72, 72));
    // Hidden beforehand so that the check below proves setSkillIcon shows the holder itself.
    holder->setVisible(false);
    key->addChild(holder);
    EXPECT_TRUE(key->setSkillIcon(holder));
    EXPECT_TRUE(holder->isVisible());
    ASSERT_NE(nullptr, key->getIconSprite());
    EXPECT_EQ(72, textureSize(key->getIconSprite())) << "the potion picture";
}

// Follows one cooldown from start to end: the shade shrinks, the icon is grey until the end, and
// the flash plays once. The clock moves only by the frames stepped here.
TEST_F(SkillKeyCtlTest, CooldownShrinksTheShadeGreysTheIconAndFlashesOnce) {
    SkillKeyCtl* key = makeKey();
    giveFlashAnimation(key);
    key->setBindUnit(makeUnit(makeSkill("斩击", "sw/skill_icon.png", 1)));
    cocos2d::CCSprite* iconSprite = key->getIconSprite();
    ASSERT_NE(nullptr, iconSprite);
    Tessarine::CProgressTimer* shade = key->getCDProgress();
    key->setCDMSecs(3000);
    EXPECT_FLOAT_EQ(3.0f, key->getCDSeconds());
    EXPECT_TRUE(shade->isVisible());
    // A cooldown starts at 99, while a disabled key is shaded at 100. The two cases can be told
    // apart by this value.
    EXPECT_FLOAT_EQ(99.0f, shade->getPercentage());
    // The grey look needs both a special colour and another shader. Both have to be set here and
    // both put back at the end, or a ready icon would stay tinted.
    EXPECT_TRUE(sameColour(iconSprite->getColor(), 76, 150, 29));
    EXPECT_EQ(program(kCCShader_PositionTextureDot3Color), iconSprite->getShaderProgram());

    // Actions and the tick start on the frame after the call (the engine's
    // first step takes no time): at 1.5 s the shade is 1.4 s down.
    for (int i = 0; i < 15; ++i) frame(0.1f);
    // 99 * (1 - 1.4 / 3) is about 52.8. One frame of 0.1 s moves the shade by 3.3, so the
    // tolerance of 0.5 still catches a start that is one frame early or late.
    EXPECT_NEAR(99.0f * (1 - 1.4f / 3), shade->getPercentage(), 0.5f);
    // 29 frames have now run. The first one takes no time, so 2.8 s have been counted and the key
    // is still cooling.
    for (int i = 0; i < 14; ++i) frame(0.1f);
    EXPECT_TRUE(shade->isVisible()) << "still cooling at 2.9 s";
    EXPECT_EQ(program(kCCShader_PositionTextureDot3Color), iconSprite->getShaderProgram());
    EXPECT_FALSE(key->getReadyFlash()->isVisible());

    int ticks = 0;
    // Waits for the negative value that marks the end. The limit of 5 frames stops a cooldown that
    // never ends from looping for ever. About 0.2 s are left here, and up to 3 frames are allowed
    // because sums of 0.1 may fall just short of 3.
    while (key->getCDSeconds() >= 0 && ticks < 5) {
        frame(0.1f);
        ++ticks;
    }
    EXPECT_LE(ticks, 3) << "the first tick at or after 3 s of ticks ends it";
    EXPECT_GE(key->getCDElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(0.0f, shade->getPercentage());
    EXPECT_FALSE(shade->isVisible());
    // White colour and the ordinary shader together are the normal look of the icon.
    EXPECT_TRUE(sameColour(iconSprite->getColor(), 255, 255, 255));
    EXPECT_EQ(program(kCCShader_PositionTextureColor), iconSprite->getShaderProgram());
    EXPECT_TRUE(key->getReadyFlash()->isVisible());
    EXPECT_EQ(1u, key->getReadyFlash()->numberOfRunningActions());
    // Five frames of 0.1 s are more than the 0.3 s fade needs, even when its first step takes no
    // time.
    for (int i = 0; i < 5; ++i) frame(0.1f);
    EXPECT_FALSE(key->getReadyFlash()->isVisible()) << "hidden after its one run";
    EXPECT_EQ(0u, key->getReadyFlash()->numberOfRunningActions());
    for (int i = 0; i < 20; ++i) frame(0.1f);
    EXPECT_FALSE(key->getReadyFlash()->isVisible()) << "no second flash";
}

// The flash belongs to a cooldown that runs out by itself. Here the key is idle, stopped early or
// disabled, and the flash must stay hidden when the cooldown is ended by hand.
TEST_F(SkillKeyCtlTest, EndingByHandAndDisablingNeverFlash) {
    SkillKeyCtl* key = makeKey();
    giveFlashAnimation(key);
    key->setBindUnit(makeUnit(makeSkill("斩击", "sw/skill_icon.png", 1)));
    Tessarine::CProgressTimer* shade = key->getCDProgress();
    // Idle: only hides the shade and restores the icon.
    key->setCDMSecs(0);
    EXPECT_FALSE(shade->isVisible());
    EXPECT_FLOAT_EQ(-1.0f, key->getCDSeconds());
    EXPECT_TRUE(sameColour(key->getIconSprite()->getColor(), 255, 255, 255));

    key->setCDMSecs(1000);
    frame(0.5f);
    key->setCDMSecs(0);
    // Two seconds pass, well beyond the 1 s first asked for. If setCDMSecs(0) left the old tick
    // running, its end would show the flash in this time.
    for (int i = 0; i < 20; ++i) frame(0.1f);
    EXPECT_FALSE(key->getReadyFlash()->isVisible());
    EXPECT_FALSE(shade->isVisible());

    // Disabled: the whole key shaded; a running cooldown still ends on time.
    key->setCDMSecs(1000);
    key->setEnable(false);
    EXPECT_FALSE(key->getEnable());
    EXPECT_TRUE(shade->isVisible());
    // Disabling stops the shrinking action and fills the shade, but the cooldown's own count goes
    // on. It ends within the 12 frames below and hides the shade although the key is still
    // disabled.
    EXPECT_FLOAT_EQ(100.0f, shade->getPercentage());
    EXPECT_EQ(0u, shade->numberOfRunningActions());
    for (int i = 0; i < 12; ++i) frame(0.1f);
    EXPECT_FALSE(shade->isVisible());
    EXPECT_FLOAT_EQ(-1.0f, key->getCDSeconds());
    key->setEnable(true);
    EXPECT_FALSE(shade->isVisible()) << "enabling changes nothing else";
}

TEST_F(SkillKeyCtlTest, BattleTouchesPressSlideAndLeave) {
    SkillKeyCtl* key = makeKey();
    key->setBindUnit(makeUnit(makeSkill("斩击", "sw/skill_icon.png", 1)));
    key->setEnable(false);  // not consulted in battle
    struct Case {
        unsigned int event;
        CCPoint point;
        unsigned int result;
        const char* call;
        const char* log;
    };
    // The touch area is 80 by 80, so x = -3 and y = 81 are just outside and those slides are
    // refused without a call. A slide inside counts as a press, and leaving calls the release
    // handler. The end of a slide is taken and logged but calls nothing, and a double click is
    // refused.
    const Case cases[] = {
        {kPress, CCPoint(10, 10), kPress, "press", "TouchBegin 技能"},
        {kSliding, CCPoint(40, 40), kSliding, "press", "Sliding 技能"},
        {kSliding, CCPoint(-3, 40), 0, nullptr, nullptr},
        {kSliding, CCPoint(40, 81), 0, nullptr, nullptr},
        {kSlidingEnd, CCPoint(40, 40), kSlidingEnd, nullptr, "SlidingEnd 技能"},
        {kLeave, CCPoint(40, 40), kLeave, "release", "TouchLeave 技能"},
        {kClick, CCPoint(40, 40), kClick, nullptr, nullptr},
        {kDoubleClick, CCPoint(40, 40), 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Both records are emptied for each row because their sizes are compared exactly,
        // including the rows that expect nothing.
        listener->calls.clear();
        cellsLog().clear();
        EXPECT_EQ(c.result, key->rnOnNativeTouchEvent(c.point, c.event, nullptr)) << c.event;
        if (c.call) {
            ASSERT_EQ(1u, listener->calls.size()) << c.event;
            EXPECT_EQ(c.call, listener->calls[0].first);
            EXPECT_EQ(key, listener->calls[0].second);
        } else {
            EXPECT_TRUE(listener->calls.empty()) << c.event;
        }
        // A row with a log text expects that line and no other.
        EXPECT_EQ(c.log ? 1u : 0u, cellsLog().size()) << c.event;
        if (c.log) {
            EXPECT_EQ(1u, cellsLogCount(c.log));
        }
    }
}

TEST_F(SkillKeyCtlTest, UnboundKeyTakesNoSlidingAndNothingRunsWithoutAListener) {
    SkillKeyCtl* key = makeKey();
    // Both points lie inside the area that a bound key accepts, so the refusal comes from the
    // missing skill and not from the position.
    const CCPoint points[] = {CCPoint(0, 0), CCPoint(10, 10)};
    for (const CCPoint& p : points) EXPECT_EQ(0u, key->rnOnNativeTouchEvent(p, kSliding, nullptr));
    EXPECT_TRUE(listener->calls.empty());
    // A handler without a target must not be called. The press itself is still taken, so touches
    // do not fall through to what lies behind the key.
    key->setListener(nullptr, static_cast<SkillKeyCtl::KeyHandler>(&KeyListener::onPress), nullptr);
    EXPECT_EQ(kPress, key->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr));
    EXPECT_TRUE(listener->calls.empty());
}

TEST_F(SkillKeyCtlTest, PageModeClickAndDoubleClick) {
    SkillKeyCtl* key = makeKey();
    // Kept from before the switch so that the flags can be compared after entering page mode and
    // again after leaving it.
    const unsigned int battleFlags = key->getTouchFlags();
    key->setUseInBattle(false);
    EXPECT_EQ(battleFlags | SkillKeyCtl::kPageOnlyFlags, key->getTouchFlags());
    struct Case {
        bool bound, enabled;
        unsigned int event;
        const char* call;
    };
    // On a skill page a click calls the press handler. A double click calls release on a bound,
    // enabled key, press on an empty one, and nothing when a bound key is disabled. Press and
    // leave events are taken but stay silent, the reverse of battle mode.
    const Case cases[] = {
        {false, true, kClick, "press"},       {false, true, kDoubleClick, "press"},
        {true, true, kClick, "press"},        {true, true, kDoubleClick, "release"},
        {true, false, kDoubleClick, nullptr}, {true, true, kPress, nullptr},
        {true, true, kLeave, nullptr},
    };
    for (const Case& c : cases) {
        if (c.bound)
            key->setBindUnit(makeUnit(makeSkill("斩击", "sw/skill_icon.png", 1)));
        else
            key->setBindUnit(stl::shared_ptr<Tessarine::QMSkillUnit>());
        // Binding and enabling are both set in each row, so the disabled row does not affect the
        // rows after it.
        key->setEnable(c.enabled);
        listener->calls.clear();
        EXPECT_EQ(c.event, key->rnOnNativeTouchEvent(CCPoint(5, 5), c.event, nullptr));
        if (c.call) {
            ASSERT_EQ(1u, listener->calls.size()) << c.bound << c.event;
            EXPECT_EQ(c.call, listener->calls[0].first) << c.bound << c.event;
        } else {
            EXPECT_TRUE(listener->calls.empty()) << c.bound << c.enabled << c.event;
        }
    }
    // Back in battle only the double click goes: press and leave still come.
    key->setUseInBattle(true);
    // Leaving page mode clears the double-click bit and does not put back a saved set of flags, so
    // that bit would be gone even if the template had asked for it.
    EXPECT_EQ(battleFlags & ~kDoubleClick, key->getTouchFlags());
    listener->calls.clear();
    EXPECT_EQ(kPress, key->rnOnNativeTouchEvent(CCPoint(5, 5), kPress, nullptr));
    EXPECT_EQ(kLeave, key->rnOnNativeTouchEvent(CCPoint(5, 5), kLeave, nullptr));
    EXPECT_EQ((std::vector<std::string>{"press", "release"}), callNames());
}

TEST_F(SkillKeyCtlTest, ConsumableCountCostAndSpecialName) {
    SkillKeyCtl* key = makeKey();
    CCNode* cost = key->getChildByTag(SkillKeyCtl::kCostTag);
    // The cost part must be an IconValueCtl. Its number is the label with tag 1 inside it, which
    // the checks below read.
    ASSERT_NE(nullptr, dynamic_cast<Tessarine::IconValueCtl*>(cost));
    struct Case {
        unsigned int count, price;
        bool countShown;
        const char* countText;
        bool costShown;
    };
    // The count 0xFFFFFFFF means that there is none, and its label is hidden. The cost is shown
    // when the price is not zero and the count is zero or absent: (0, 50) shows both "0" and the
    // cost, while (3, 50) shows the count alone.
    const Case cases[] = {
        {0xFFFFFFFFu, 50, false, nullptr, true}, {3, 50, true, "3", false}, {0, 0, true, "0", false},
        {0, 50, true, "0", true},                {0xFFFFFFFFu, 0, false, nullptr, false},
    };
    for (const Case& c : cases) {
        key->setItemCount(c.count, c.price);
        EXPECT_EQ(c.countShown, key->getChildByTag(SkillKeyCtl::kCountTag)->isVisible()) << c.count;
        if (c.countText) {
            EXPECT_EQ(c.countText, text(key, SkillKeyCtl::kCountTag));
        }
        EXPECT_EQ(c.costShown, cost->isVisible()) << c.count << "," << c.price;
    }
    // This shows the cost line, as in the row (0, 50) above. setCost then stores 120 but hides the
    // line, because a key with a count, even zero, leaves showing the cost to setItemCount.
    key->setItemCount(0, 50);
    key->setCost(120);
    EXPECT_FALSE(cost->isVisible()) << "the count decides";
    EXPECT_EQ("120", text(cost, 1));
    key->setCost(0);
    EXPECT_EQ("120", text(cost, 1)) << "a zero cost keeps the value";
    key->setSkillName("天雷");
    EXPECT_EQ("天雷", text(key, SkillKeyCtl::kSpecialNameTag));

    // Without its count label nothing happens.
    SkillKeyCtl* bare = makeKey("sw_skill_key_bare");
    bare->setItemCount(3, 50);
    bare->setCost(5);
    bare->setSkillName("x");
}

// ---- the assist-skill popup ----

class RecordingDispatcher : public cocos2d::PallwickTouchDispatcher {
public:
    // The call is noted and then passed on, so the popup is really hooked while the test can still
    // see the node and the mask.
    void hookEvents(CCNode* node, unsigned int mask) override {
        hooks.emplace_back(node, mask);
        cocos2d::PallwickTouchDispatcher::hookEvents(node, mask);
    }
    void unhookEvents(CCNode* node) override {
        unhooks.push_back(node);
        cocos2d::PallwickTouchDispatcher::unhookEvents(node);
    }
    std::vector<std::pair<CCNode*, unsigned int>> hooks;
    std::vector<CCNode*> unhooks;
};

class SkillDescCtlTest : public SkillWidgetsFixture {
protected:
    // The recording dispatcher is in place before a popup is made, so no hook goes to another one.
    // The anchor stands at x = 900 in a holder 1280 wide, which leaves room for the popup on its
    // left.
    void SetUp() override {
        SkillWidgetsFixture::SetUp();
        copyFixture("../../assets/ui/config/ui_config_itemdesc.xml", "ui/config/ui_config_itemdesc.xml");
        dispatcher = new RecordingDispatcher();
        ASSERT_TRUE(dispatcher->init());
        dispatcher->autorelease();
        director->setNativeTouchDispatcher(dispatcher);
        holder = Tessarine::CommonNode::create();
        holder->setContentSize(CCSize(1280, 720));
        scene->addChild(holder);
        anchor = Tessarine::CommonNode::create();
        anchor->setContentSize(CCSize(80, 80));
        anchor->setPosition(CCPoint(900, 300));
        holder->addChild(anchor);
    }
    SkillDescCtl* makePopup() {
        SkillDescCtl* popup = mgr()->createLayerWithXmlByPath<SkillDescCtl>(SkillDescCtl::kLayoutPath, holder);
        EXPECT_NE(nullptr, popup);
        return popup;
    }
    // Name, damage and description are fixed, so the tests vary only the two numbers that have
    // rules of their own. The fixture's skillRecords owns the record and keeps it alive while the
    // popup uses it.
    SkillAttribute* assistSkill(unsigned mana, int damageMul) {
        SkillAttribute* record = makeSkill("雷霆", "sw/skill_icon.png", 1);
        record->Mana = mana;
        record->DamageMul = damageMul;
        record->Damage = 20;
        record->Desc = "召唤雷霆攻击敌人";
        return record;
    }

    RecordingDispatcher* dispatcher = nullptr;
    CCNode* holder = nullptr;
    CCNode* anchor = nullptr;
};

TEST_F(SkillDescCtlTest, BuildFindsTheLinesAndHidesTheOtherParts) {
    SkillDescCtl* popup = makePopup();
    ASSERT_NE(nullptr, popup);
    for (int i = 0; i < SkillDescCtl::kLineCount; ++i) EXPECT_NE(nullptr, popup->getLine(i)) << i;
    for (int i = 0; i < SkillDescCtl::kButtonCount; ++i) {
        // Stops the test on a missing button, because the next two lines use it.
        ASSERT_NE(nullptr, popup->getButton(i)) << i;
        EXPECT_FALSE(popup->getButton(i)->isVisible());
        EXPECT_TRUE(at(popup->getButton(i)->getAnchorPoint(), 0.5f, 0.5f));
    }
    // This also passes when the part is missing. The check below goes through partOf and therefore
    // needs its part to exist.
    EXPECT_FALSE(shown(popup, SkillDescCtl::kMagicEquipTag));
    EXPECT_FALSE(partOf(popup, SkillDescCtl::kHiddenTag)->isVisible());
    // The height test adds this margin above and below the lines, so a zero here would make its
    // sums prove little.
    EXPECT_GT(popup->getBottomMargin(), 0.0f);
}

TEST_F(SkillDescCtlTest, TextLinesForDamageAndMana) {
    SkillDescCtl* popup = makePopup();
    ASSERT_NE(nullptr, popup);
    struct Case {
        unsigned mana;
        int damageMul;
        const char* damage;
        const char* manaLine;
    };
    // DamageMul is in tenths of a percent and is cut towards zero: 1505 gives 150%, -1505 gives
    // -150% and 9 gives 0%. Mana from 10000 up is a percentage counted from there, so 30000 reads
    // 20% and 10000 reads 0%, while 9999 is still a plain amount. Mana 0 hides the line.
    const Case cases[] = {
        {30000, 1505, "技能伤害:150%", "消耗能量:20%"},
        {35, 1505, "技能伤害:150%", "消耗能量:35"},
        {0, -1505, "技能伤害:-150%", nullptr},
        {10000, 9, "技能伤害:0%", "消耗能量:0%"}, {9999, 10, "技能伤害:1%", "消耗能量:9999"},
    };
    for (const Case& c : cases) {
        // One popup serves all rows, so the mana line hidden for mana 0 has to be shown again by
        // the row after it.
        ASSERT_TRUE(popup->setSkill(assistSkill(c.mana, c.damageMul), anchor));
        EXPECT_EQ("援助技:雷霆", std::string(popup->getLine(0)->getString()));
        EXPECT_EQ(c.damage, std::string(popup->getLine(1)->getString())) << c.damageMul;
        EXPECT_EQ("附加伤害:20", std::string(popup->getLine(3)->getString()));
        EXPECT_EQ("召唤雷霆攻击敌人", std::string(popup->getLine(5)->getString()));
        EXPECT_EQ(c.manaLine != nullptr, popup->getLine(4)->isVisible()) << c.mana;
        if (c.manaLine) {
            EXPECT_EQ(c.manaLine, std::string(popup->getLine(4)->getString())) << c.mana;
        }
        const int hidden[] = {2, 6, 7, 8, 9, 10};
        for (int i : hidden) EXPECT_FALSE(popup->getLine(i)->isVisible()) << i;
        for (int i = 0; i < SkillDescCtl::kButtonCount; ++i) EXPECT_FALSE(popup->getButton(i)->isVisible());
    }
}

TEST_F(SkillDescCtlTest, HeightFollowsTheShownLinesStackedTopDown) {
    SkillDescCtl* popup = makePopup();
    ASSERT_NE(nullptr, popup);
    // The taller case comes first, so the second pass proves that the popup shrinks again when the
    // mana line is hidden.
    const bool manaCases[] = {true, false};
    for (bool withMana : manaCases) {
        ASSERT_TRUE(popup->setSkill(assistSkill(withMana ? 35 : 0, 1000), anchor));
        const float margin = popup->getBottomMargin();
        // The indices run from the top line to the bottom one. A hidden line is left out
        // altogether and takes no height.
        std::vector<int> order = {0, 1, 3, 5};
        if (withMana) order = {0, 1, 3, 4, 5};
        float lines = 0;
        for (int i : order) lines += popup->getLine(i)->getContentSize().height;
        // Buttons hidden: the button area is the margin alone.
        const float total = margin + lines + margin;
        EXPECT_FLOAT_EQ(total, popup->getContentSize().height) << withMana;
        // Starts below the top margin and takes off each line's height before comparing, so a
        // line's y is its lower edge. With a margin of 10 and two lines of 20 and 30, the total is
        // 70, the lines sit at 40 and 10, and the last one ends on the bottom margin.
        float y = total - margin;
        for (int i : order) {
            y -= popup->getLine(i)->getContentSize().height;
            EXPECT_FLOAT_EQ(y, popup->getLine(i)->getPositionY()) << i;
        }
    }
    // Placed left of its anchor with a gap of 10.
    EXPECT_FLOAT_EQ(900.0f - 10.0f - popup->getContentSize().width, popup->getPositionX());
}

TEST_F(SkillDescCtlTest, HookedWhileShownAndClosedByOutsideTouchOrBackKey) {
    SkillDescCtl* popup = makePopup();
    ASSERT_NE(nullptr, popup);
    struct Case {
        unsigned int event;
        CCPoint point;
        bool closes;
    };
    // Only a press outside the popup or the back key closes it. The back key works even with a
    // point inside, and a click outside is ignored. The high bit added to the second press checks
    // that other bits beside the event do not matter.
    const Case cases[] = {
        {kPress, CCPoint(10, 10), false}, {kPress | 0x80000000u, CCPoint(-5, 10), true},
        {kBack, CCPoint(10, 10), true},   {kClick, CCPoint(-5, 10), false},
    };
    for (const Case& c : cases) {
        // An earlier row may have closed the popup, so it is shown and filled again, which also
        // hooks it for touches.
        popup->setVisible(true);
        ASSERT_TRUE(popup->setSkill(assistSkill(35, 1000), anchor));
        ASSERT_FALSE(dispatcher->hooks.empty());
        EXPECT_EQ(popup, dispatcher->hooks.back().first);
        EXPECT_EQ(SkillDescCtl::kHookMask, dispatcher->hooks.back().second);
        // Emptied after the popup is set up, so the count below covers only what the touch event
        // causes.
        dispatcher->unhooks.clear();
        const unsigned int result = popup->rnOnNativeTouchEvent(c.point, c.event, nullptr);
        EXPECT_EQ(!c.closes, popup->isVisible()) << c.event;
        EXPECT_EQ(c.closes ? 1u : 0u, dispatcher->unhooks.size()) << c.event;
        // A press or the back key that closes the popup goes no further.
        if (c.closes) EXPECT_EQ(static_cast<unsigned int>(cocos2d::kCCTouchEventSwallowed), result) << c.event;
    }
}

TEST_F(SkillDescCtlTest, PopupMissingItsPartsIsLoggedAndLeftAlone) {
    struct Case {
        const char* what;
        const char* layout;
    };
    // The first layout lacks the tier widget and the second has it but stops after two lines. Each
    // leaves the popup without something updateContent needs.
    const Case cases[] = {
        {"no tier widget, so no buttons",
         "<layer csize=\"300,300,0,0\"><child ctype=\"label\" t=\"1\" str=\"a\" fontSize=\"14\"/>"
         "<child ctype=\"label\" t=\"2\" str=\"b\" fontSize=\"14\"/></layer>"},
        {"lines stop at 3",
         "<layer csize=\"300,300,0,0\"><child ctype=\"label\" t=\"1\" str=\"a\" fontSize=\"14\"/>"
         "<child ctype=\"label\" t=\"2\" str=\"b\" fontSize=\"14\"/>"
         "<child ctype=\"magicequip_lev_ctl\" t=\"18\" csize=\"10,10,0,0\"/></layer>"},
    };
    for (const Case& c : cases) {
        writeText("ui/config/skill_desc_partial.xml", c.layout);
        SkillDescCtl* popup = mgr()->createLayerWithXmlByPath<SkillDescCtl>("ui/config/skill_desc_partial.xml", holder);
        ASSERT_NE(nullptr, popup) << c.what;
        cellsLog().clear();
        // setSkill still returns true here, so the result does not tell a caller that nothing was
        // drawn. The log line is the only sign, and the text and the size stay as the layout gave
        // them.
        EXPECT_TRUE(popup->setSkill(assistSkill(35, 1000), anchor));
        EXPECT_EQ(1u, cellsLogCount("SkillDescCtl::updateContent : the popup lacks its lines or buttons")) << c.what;
        EXPECT_EQ("a", std::string(popup->getLine(0)->getString())) << c.what;
        EXPECT_TRUE(at(popup->getContentSize(), 300, 300)) << c.what;
        // Closed before the next row puts another popup into the same holder.
        popup->close();
    }
}

}  // namespace skillwidgets_test
