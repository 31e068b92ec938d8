// The visit scene: the place drawn from the game's random source, its three
// lines, and the hand-over to the visit page when it is hidden.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "FamousTestSupport.h"
#include "FamousVisitTestSupport.h"
#include "base/RandomSource.h"
#include "tables/MissionAttribute.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/hero/FamousVisitLayer.h"
#include "ui/screens/hero/FamousVisitSceneLayer.h"
#include "unit/QMFamousUnit.h"

namespace {

using namespace famous_test_support;
using Tessarine::CVistSceneLayer;

const char* const kSceneLayout = "ui/config/ui_config_visitscene.xml";
// The scene's lines and, for the visit page, its result animations.
const char* const kConfigKeys[] = {"VisitScene/talk0/famous0",     "VisitScene/talk1/famous1",
                                   "VisitScene/talk2/famous2",     "famous/FamousTalk/words0",
                                   "famous/FamousFailTalk/words1", "famous/FamousGet/words3"};

// Each test puts texts into the app's configuration, builds the scene hidden, scripts the random
// source and then calls setVisible(true). That call draws the place and writes the text, so the
// checks that follow read the node tree by tag. The script has to be in place before the scene is
// shown.
class VisitSceneTest : public FamousFixture {
protected:
    void SetUp() override {
        FamousFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the code below would go on to use app after a failed start.
        if (HasFatalFailure()) return;
        kdx_singlebyte::XmlParse bundleConfig;
        ASSERT_TRUE(Tessarine::LoadXmlFromFile(bundleConfig, "config/rn_client.xml", true, false));
        // The expected strings in the tests are the bundle's own wording filled in, so a change to
        // these entries in rn_client.xml has to be matched there.
        for (const char* key : kConfigKeys)
            app->getConfig().AddAttribEx(key) = bundleConfig.FindAttribValueEx(key);
    }

    // The scene from the bundle, hidden as its owner keeps it, for visitor id.
    CVistSceneLayer* makeScene(unsigned int id) {
        CVistSceneLayer* made = build<CVistSceneLayer>(kSceneLayout);
        if (!made) return nullptr;
        // Hidden before the id is set, so that the test's own setVisible(true) is the step that
        // draws a place, with the visitor already known.
        made->setVisible(false);
        made->m_nKind = 0;
        made->m_nId = id;
        return made;
    }
    // Reads the node's own flag, not that of its parents. A missing tag also counts as hidden, so
    // a false result doesn't prove that the node exists.
    static bool shown(cocos2d::CCNode* root, int tag) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(root, tag);
        return node && node->isVisible();
    }
    // Which of the three places and plates show, as "p0 p1 p2 / d0 d1 d2".
    static std::string shownParts(cocos2d::CCNode* scene) {
        // The slash goes in only once the first group has been written. With place 1 showing, the
        // first pass gives "010" and the second makes it "010/010".
        std::string out;
        for (int first : {CVistSceneLayer::kFirstPlaceTag, CVistSceneLayer::kFirstDecorationTag}) {
            if (!out.empty()) out += "/";
            for (int i = 0; i < 3; ++i) out += shown(scene, first + i) ? "1" : "0";
        }
        return out;
    }
    static std::string label(cocos2d::CCNode* scene) {
        return text(Tessarine::NodeUtil::getDeepChildByTag(scene, CVistSceneLayer::kTextTag));
    }
};

TEST_F(VisitSceneTest, BuildingLeavesItWithoutOwnerAndOfKindZero) {
    // Built directly because makeScene sets m_nKind to 0 itself, which would hide whatever value
    // building leaves there.
    CVistSceneLayer* scene = build<CVistSceneLayer>(kSceneLayout);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(nullptr, scene->getOwner());
    EXPECT_EQ(0u, scene->m_nKind);
}

TEST_F(VisitSceneTest, ThePlaceIsDrawnFromTheRandomSource) {
    // The place is the drawn number modulo 3: 4 gives 1 and 5 gives 2. The last row computes its
    // place from kMax but spells out the parts and name of place 1, so it holds only while kMax %
    // 3 is 1.
    const struct {
        int drawn;
        unsigned int place;
        const char* parts;
        const char* name;
    } cases[] = {
        {0, 0, "100/100", "名山"},
        {4, 1, "010/010", "集市"},
        {5, 2, "001/001", "皇宫"},
        {KDX::RandomSource::kMax, KDX::RandomSource::kMax % 3, "010/010", "集市"},
    };
    CVistSceneLayer* scene = makeScene(kJi);
    ASSERT_NE(nullptr, scene);
    for (const auto& c : cases) {
        // A fresh one-value script for each row: Used() equal to 1 then proves that one showing
        // draws exactly once. Hiding at the end of the pass makes the next setVisible(true) a new
        // showing.
        KDX::ScopedRandomScript script({c.drawn});
        scene->setVisible(true);
        EXPECT_EQ(1u, script.Used()) << c.drawn;
        EXPECT_EQ(c.place, scene->getPlace()) << c.drawn;
        EXPECT_EQ(c.parts, shownParts(scene)) << c.drawn;
        EXPECT_NE(std::string::npos, label(scene).find(std::string("来到了") + c.name)) << label(scene);
        EXPECT_TRUE(scene->isVisible());
        scene->setVisible(false);
    }
}

TEST_F(VisitSceneTest, TheTextHasThreeLinesWithTheVisitorAndThePlace) {
    CVistSceneLayer* scene = makeScene(kZeng);
    ASSERT_NE(nullptr, scene);
    // A draw of 2 selects 皇宫 in the second line. The comparison is exact, so each line, the last
    // included, must end in "\r\n".
    KDX::ScopedRandomScript script({2});
    scene->setVisible(true);
    EXPECT_EQ(
        "曾国藩整理行装，准备出门寻访。\r\n"
        "曾国藩一路风尘，来到了皇宫。\r\n"
        "不知此行会遇到哪位名士……\r\n",
        label(scene));
}

TEST_F(VisitSceneTest, AVisitorWithoutRecordShowsThePlaceButKeepsTheText) {
    CVistSceneLayer* scene = makeScene(kNoPerson);
    ASSERT_NE(nullptr, scene);
    Tessarine::CTTFLabel* line =
        Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(scene, CVistSceneLayer::kTextTag);
    ASSERT_NE(nullptr, line);
    // A marker text planted beforehand: if it is still there after showing, the label was not
    // written at all, neither cleared nor half filled.
    line->setString("旧的文字");
    KDX::ScopedRandomScript script({1});
    scene->setVisible(true);
    EXPECT_EQ("010/010", shownParts(scene));
    EXPECT_EQ("旧的文字", label(scene));
}

TEST_F(VisitSceneTest, PlaceNamesOnlyForTheThreePlaces) {
    const struct {
        // Unsigned, so UINT_MAX stands for what -1 would turn into. It and 3, the first index past
        // the end, must both give an empty name.
        unsigned int index;
        const char* name;
    } cases[] = {{0, "名山"}, {1, "集市"}, {2, "皇宫"}, {3, ""}, {UINT_MAX, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(c.name, std::string(CVistSceneLayer::GetVisitScene(c.index).c_str()));
}

TEST_F(VisitSceneTest, HidingWithoutOwnerIsHarmless) {
    CVistSceneLayer* scene = makeScene(kJi);
    ASSERT_NE(nullptr, scene);
    // Covers a hide before any showing; the two at the end cover the normal hide and a repeated
    // one. None of them has an owner to report to.
    scene->setVisible(false);
    KDX::ScopedRandomScript script({0});
    scene->setVisible(true);
    scene->setVisible(false);
    scene->setVisible(false);
    EXPECT_FALSE(scene->isVisible());
}

TEST_F(VisitSceneTest, ItsCloseButtonHidesIt) {
    CVistSceneLayer* scene = makeScene(kJi);
    ASSERT_NE(nullptr, scene);
    KDX::ScopedRandomScript script({0});
    scene->setVisible(true);
    cocos2d::SEL_MenuHandler close = scene->getMenuSelectorFunc("btnClose");
    // Checked first because calling through a null member pointer is undefined. The handler then
    // gets a null sender, so it must work without one.
    ASSERT_NE(nullptr, close);
    (scene->*close)(nullptr);
    EXPECT_FALSE(scene->isVisible());
}

// The bundle's result animations: enough talks for the visit page to rewrite,
// and words of their own for the talks it leaves as they are.
TEST_F(VisitSceneTest, TheResultAnimationsCarryTheTalksTheirRewritingNeeds) {
    const struct {
        const char* key;
        size_t talks;
    } cases[] = {
        {"famous/FamousTalk/words0", 5}, {"famous/FamousFailTalk/words1", 4}, {"famous/FamousGet/words3", 4}};
    for (const auto& c : cases) {
        // The configuration value is the text of a GUID, which picks the animation's record from
        // the table.
        const _GUID guid = _String2Guid(app->getConfig().FindAttribValueEx(c.key).c_str());
        const Tessarine::MissionAnimateAttribute* script =
            Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::MissionAnimateAttribute>(
                "db/MissionAnimateAttribute.xml")
                .FindAttributeByGuid(guid);
        ASSERT_NE(nullptr, script) << c.key;
        EXPECT_EQ(c.talks, script->talks.size()) << c.key;
        EXPECT_STREQ("scene/town1", script->Scene.c_str()) << c.key;
        for (const auto& talk : script->talks) {
            EXPECT_FALSE(talk.Words.IsEmpty()) << c.key;
            EXPECT_FALSE(talk.Head.IsEmpty()) << c.key;
        }
    }
}

// ---- with the visit page as its owner ----

class VisitSceneOwnerTest : public famous_visit_test_support::VisitFixture {
protected:
    // 纪晓岚 sets out on a meeting visit that will fail.
    CVistSceneLayer* startMeeting() {
        // The model has to accept the visit before the page is told of it. EXPECT_TRUE is used
        // because the ASSERT macros can't be used in a function that returns a value. The random
        // script lives only until the return, so the place must be drawn within VisitStart.
        unsigned int type = 0, result = 0, id = kJi, amount = 0;
        _GUID met = FamousGuid(kLin);
        EXPECT_TRUE(famousOf().VisitStartSuccess(type, result, id, amount, met, 0));
        KDX::ScopedRandomScript script({0});
        page->VisitStart(0, 0, kJi, 0, met, 0);
        return page->getScene();
    }
    // A page that has no result animation yet counts as not showing one.
    bool resultShown() {
        Tessarine::MissionAnimateLayer* result = page->getResultAnimation();
        return result && result->isVisible();
    }
};

TEST_F(VisitSceneOwnerTest, ClosingByHandPlaysTheResultAtOnceAndOnlyOnce) {
    // openPage sets page, which startMeeting uses unchecked, so a failure has to stop the test
    // here.
    ASSERT_NE(nullptr, openPage());
    CVistSceneLayer* scene = startMeeting();
    ASSERT_NE(nullptr, scene);
    ASSERT_TRUE(scene->isVisible());
    EXPECT_EQ(page, scene->getOwner());
    EXPECT_FALSE(resultShown());

    (scene->*scene->getMenuSelectorFunc("btnClose"))(nullptr);
    EXPECT_FALSE(scene->isVisible());
    ASSERT_TRUE(resultShown()) << "the result starts when the scene is closed";

    // The result put away: neither the timer nor a second hide brings it back.
    page->getResultAnimation()->setVisible(false);
    scene->setVisible(false);
    // Four seconds outlast the scene's three, so a timer still running after the close by hand
    // would have fired by now.
    run(4.0f);
    EXPECT_FALSE(resultShown());
}

TEST_F(VisitSceneOwnerTest, TheTimerClosesTheSceneAndPlaysTheResultOnce) {
    ASSERT_NE(nullptr, openPage());
    CVistSceneLayer* scene = startMeeting();
    ASSERT_NE(nullptr, scene);
    run(1.0f);
    EXPECT_TRUE(scene->isVisible()) << "shown for three seconds";
    // With the first second this makes four, one past the three-second limit.
    run(3.0f);
    EXPECT_FALSE(scene->isVisible());
    ASSERT_TRUE(resultShown());
    page->getResultAnimation()->setVisible(false);
    scene->setVisible(false);
    EXPECT_FALSE(resultShown());
}

// ---- the screenshot ----

class VisitSceneShot : public VisitSceneTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(VisitSceneShot, Screenshot) {
    // The three arrays share one index, which is also the number drawn: 0, 1 and 2 are unchanged
    // by modulo 3, so their order must follow the place numbers.
    const char* const steps[] = {"mountain", "market", "palace"};
    // What each picture is for: the place drawn (its own backdrop and
    // decoration alone) and the text naming the visitor and that place.
    const char* const parts[] = {"100/100", "010/010", "001/001"};
    const char* const names[] = {"名山", "集市", "皇宫"};
    CVistSceneLayer* scene = makeScene(kJi);
    ASSERT_NE(nullptr, scene);
    for (int place = 0; place < 3; ++place) {
        KDX::ScopedRandomScript script({place});
        scene->setVisible(true);
        // A fatal failure inside snapView would return only from that helper; the wrapper ends the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(snapView("FamousVisitSceneLayer", steps[place]));
        EXPECT_EQ(static_cast<unsigned int>(place), scene->getPlace());
        EXPECT_EQ(parts[place], shownParts(scene)) << steps[place];
        EXPECT_EQ(std::string("纪晓岚整理行装，准备出门寻访。\r\n纪晓岚一路风尘，来到了") + names[place] +
                      "。\r\n不知此行会遇到哪位名士……\r\n",
                  label(scene));
        scene->setVisible(false);
    }
}

}  // namespace
