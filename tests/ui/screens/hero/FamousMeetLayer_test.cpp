// The meet card: what it shows of a person, the quality backgrounds it knows,
// what it leaves alone, its OK button and the layouts it refuses.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "FamousTestSupport.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "ui/screens/hero/FamousMeetLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMFamousUnit.h"

namespace {

using namespace famous_test_support;
using Tessarine::CFamousMeetLayer;

// Exercises the card through one path: build it hidden, hand it a person with SetFamousUnit, and
// let setVisible(true) do the filling. The checks then read labels and pictures back out of the
// node tree by tag. Pictures are compared by texture pointer, which works because the shared
// texture cache returns the same object for a path it already holds. The person must be set before
// the showing, since the texts and pictures are filled in at that moment and not when the person
// is set.
const char* const kCardLayout = "ui/config/ui_config_famousmeet.xml";
const char* const kDescription = "清代大学士，学识渊博，机智诙谐，主持编纂《四库全书》。";
// Negative tags of the pictures the card puts under its holders.
constexpr int kBackgroundImageTag = -3;
constexpr int kHeadImageTag = -4;

class MeetCardTest : public FamousFixture {
protected:
    void SetUp() override {
        FamousFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the next line would look up a person in a half-built fixture.
        if (HasFatalFailure()) return;
        // The record is handed out const, and the cast lets the test give this person a known
        // description to compare the label with.
        const_cast<Tessarine::FamousAttribute*>(person(kJi))->sSdesc = kDescription;
    }
    void TearDown() override {
        // The root belongs to a singleton shared by the whole process, so it is put back here to
        // keep one test's choice from reaching the next.
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        FamousFixture::TearDown();
    }

    // The card built hidden, as the main game layer keeps it.
    CFamousMeetLayer* makeCard(const char* path = kCardLayout) {
        CFamousMeetLayer* made = build<CFamousMeetLayer>(path);
        // A refused layout gives null, which passes through unchanged for the refusal test to see.
        if (made) made->setVisible(false);
        return made;
    }
    // A layout of the test fixtures (its pictures still come from the bundle).
    CFamousMeetLayer* makeFixtureCard(const char* path) {
        // The fixture root is in force only while the layout is built. The line that restores it
        // is reached for a null card too.
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        CFamousMeetLayer* made = makeCard(path);
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        return made;
    }
    static std::string part(cocos2d::CCNode* card, int tag) {
        return text(Tessarine::NodeUtil::getDeepChildByTag(card, tag));
    }
    // The texture of the picture under holder tag, or null.
    static cocos2d::CCTexture2D* picture(cocos2d::CCNode* card, int holderTag, int imageTag) {
        cocos2d::CCNode* holder = Tessarine::NodeUtil::getDeepChildByTag(card, holderTag);
        // A cast of null gives null, so a missing picture and a node that is not a sprite both end
        // as a null texture.
        cocos2d::CCSprite* image =
            dynamic_cast<cocos2d::CCSprite*>(Tessarine::NodeUtil::getBgImg(holder, imageTag));
        return image ? image->getTexture() : nullptr;
    }
    static cocos2d::CCTexture2D* texture(const std::string& path) {
        return cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    }
    Tessarine::QMFamousUnit* unit(unsigned int id) { return famousOf().getUnitByID(id); }
};

TEST_F(MeetCardTest, ShowingFillsTheCardWithThePerson) {
    CFamousMeetLayer* card = makeCard();
    ASSERT_NE(nullptr, card);
    // Stops here if the person is missing; otherwise the card would stay unfilled and the checks
    // below would blame the filling.
    ASSERT_NE(nullptr, unit(kJi));
    card->SetFamousUnit(unit(kJi));
    card->setVisible(true);

    EXPECT_EQ("纪晓岚", part(card, CFamousMeetLayer::kNameTag));
    EXPECT_EQ(kDescription, part(card, CFamousMeetLayer::kDescTag));
    // Fetched by class as well as tag, because the colour is read from the label type itself.
    Tessarine::CTTFLabel* name =
        Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(card, CFamousMeetLayer::kNameTag);
    ASSERT_NE(nullptr, name);
    const cocos2d::ccColor3B want = F::GetColorByQuality(3);
    EXPECT_EQ(want.r, name->getColor().r);
    EXPECT_EQ(want.g, name->getColor().g);
    EXPECT_EQ(want.b, name->getColor().b);
    EXPECT_EQ(texture(person(kJi)->ICONWAYS.c_str()),
              picture(card, CFamousMeetLayer::kHeadTag, kHeadImageTag));
    ASSERT_GT(F::m_QualityColorHeadBg.size(), 3u);
    EXPECT_EQ(texture(F::m_QualityColorHeadBg[3].c_str()),
              picture(card, CFamousMeetLayer::kBackgroundTag, kBackgroundImageTag));
    // The title and the note are the layout's own.
    EXPECT_EQ("结识名士", part(card, CFamousMeetLayer::kExtraLabelTags[0]));
    EXPECT_EQ("此人已列入你的名士录。", part(card, CFamousMeetLayer::kExtraLabelTags[1]));

    // Shown again for another person: everything follows.
    card->setVisible(false);
    // Same card, second person: the new head and background must take the place of the old ones
    // under the same image tags, because picture() looks only there.
    card->SetFamousUnit(unit(kZeng));
    card->setVisible(true);
    EXPECT_EQ("曾国藩", part(card, CFamousMeetLayer::kNameTag));
    EXPECT_EQ(texture(person(kZeng)->ICONWAYS.c_str()),
              picture(card, CFamousMeetLayer::kHeadTag, kHeadImageTag));
    EXPECT_EQ(texture(F::m_QualityColorHeadBg[4].c_str()),
              picture(card, CFamousMeetLayer::kBackgroundTag, kBackgroundImageTag));
}

TEST_F(MeetCardTest, OnlyQualitiesWithAHeadBackgroundGetOne) {
    CFamousMeetLayer* card = makeCard();
    ASSERT_NE(nullptr, card);
    // Quality 6 is the first value past the drawn range. UINT_MAX would turn into -1 in a signed
    // int, so a signed upper-bound check alone would let it through.
    const struct {
        unsigned int quality;
        bool drawn;
    } cases[] = {{0, true}, {1, true}, {2, true},  {3, true},
                 {4, true}, {5, true}, {6, false}, {UINT_MAX, false}};
    for (const auto& c : cases) {
        // The card is reused for every case. Without this removal the background of quality 5
        // would still hang there when 6 is tried, and the check for null would fail.
        if (cocos2d::CCNode* old = Tessarine::NodeUtil::getBgImg(
                Tessarine::NodeUtil::getDeepChildByTag(card, CFamousMeetLayer::kBackgroundTag),
                kBackgroundImageTag))
            old->removeFromParentAndCleanup(true);
        // Called directly on a hidden card without a person, so the result depends on the quality
        // number alone.
        card->UpdateQuality(c.quality);
        cocos2d::CCTexture2D* drawn = picture(card, CFamousMeetLayer::kBackgroundTag, kBackgroundImageTag);
        if (c.drawn)
            EXPECT_EQ(texture(F::m_QualityColorHeadBg[c.quality].c_str()), drawn) << c.quality;
        else
            EXPECT_EQ(nullptr, drawn) << c.quality;
    }
}

TEST_F(MeetCardTest, NothingNewWithoutAPersonItsRecordOrTheLeadsSkills) {
    // A default-built unit that is given no attribute record, for the second case.
    Tessarine::QMFamousUnit noRecord;
    const struct {
        const char* what;
        bool person;
        bool record;
        bool skills;
    } cases[] = {{"no person", false, true, true},
                 {"no record", true, false, true},
                 {"no skill subject", true, true, false}};
    for (const auto& c : cases) {
        CFamousMeetLayer* card = makeCard();
        ASSERT_NE(nullptr, card);
        // A text the test puts there itself: if it survives the showing, the filling did not reach
        // the name.
        Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(card, CFamousMeetLayer::kNameTag)
            ->setString("旧名");
        if (c.person) card->SetFamousUnit(c.record ? unit(kJi) : &noRecord);
        // The copy keeps the subject alive while the hero's own pointer is reset. The reset comes
        // after SetFamousUnit, so it is the showing that has to notice the gap, and the subject is
        // put back before the next case needs it.
        stl::shared_ptr<Tessarine::QMSkillSubject> skills = hero->skillSubject;
        if (!c.skills) hero->skillSubject.reset();
        card->setVisible(true);
        hero->skillSubject = skills;
        EXPECT_EQ("旧名", part(card, CFamousMeetLayer::kNameTag)) << c.what;
        EXPECT_EQ(nullptr, picture(card, CFamousMeetLayer::kHeadTag, kHeadImageTag)) << c.what;
        EXPECT_EQ(nullptr, picture(card, CFamousMeetLayer::kBackgroundTag, kBackgroundImageTag)) << c.what;
        // Only the filling is skipped; the card itself still becomes visible.
        EXPECT_TRUE(card->isVisible()) << c.what;
    }
}

// The background appears while name, description and head stay unfilled, so drawing the quality
// must not depend on the frame. A single space is what the two labels hold when nothing has been
// written to them.
TEST_F(MeetCardTest, WithoutTheDescriptionFrameOnlyTheQualityIsDrawn) {
    CFamousMeetLayer* card = makeFixtureCard("ui/config/ui_config_famousmeet_no_frame.xml");
    ASSERT_NE(nullptr, card);
    card->SetFamousUnit(unit(kJi));
    card->setVisible(true);
    EXPECT_NE(nullptr, picture(card, CFamousMeetLayer::kBackgroundTag, kBackgroundImageTag));
    EXPECT_EQ(" ", part(card, CFamousMeetLayer::kNameTag));
    EXPECT_EQ(" ", part(card, CFamousMeetLayer::kDescTag));
    EXPECT_EQ(nullptr, picture(card, CFamousMeetLayer::kHeadTag, kHeadImageTag));
}

// The build must return null for either layout instead of a card with a gap in it.
TEST_F(MeetCardTest, ALayoutWithoutItsFourLabelsIsRefused) {
    for (const char* path :
         {"ui/config/ui_config_famousmeet_no_note.xml", "ui/config/ui_config_famousmeet_title_not_label.xml"})
        EXPECT_EQ(nullptr, makeFixtureCard(path)) << path;
}

TEST_F(MeetCardTest, OkTakesTheCardOffTheStack) {
    CFamousMeetLayer* card = makeCard();
    ASSERT_NE(nullptr, card);
    card->SetFamousUnit(unit(kJi));
    mainLayer->pushUI(card, 0, false);
    ASSERT_TRUE(card->isVisible());
    // Taken after the push, so a correct OK brings the stack to exactly one less than this.
    const size_t depth = mainLayer->getUIStack().size();
    cocos2d::SEL_MenuHandler ok = card->getMenuSelectorFunc("btnOk");
    // Calling through a null member pointer is undefined behaviour, so the lookup has to succeed
    // first.
    ASSERT_NE(nullptr, ok);
    (card->*ok)(nullptr);
    run(1.0f);
    EXPECT_EQ(depth - 1, mainLayer->getUIStack().size());
    // The depth alone would also fit if some other entry had been taken off; this makes sure it
    // was the card.
    for (const auto& entry : mainLayer->getUIStack()) EXPECT_NE(card, entry.node);
    EXPECT_FALSE(card->isVisible());
}

// ---- the screenshot ----

class MeetCardShot : public MeetCardTest {
protected:
    // Turns on offscreen running for the picture case alone; the tests on MeetCardTest keep the
    // base fixture's answer.
    bool offscreen() const override { return true; }
};

TEST_F(MeetCardShot, Screenshot) {
    CFamousMeetLayer* card = makeCard();
    ASSERT_NE(nullptr, card);
    card->SetFamousUnit(unit(kJi));
    card->setVisible(true);
    run(1.0f);
    // A fatal failure inside the helper would only leave the helper; the macro makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(snapView("FamousMeetLayer", "card"));
    // What the picture is for: the person met, named and described, with
    // the head on its quality's frame and the card's own words.
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ("纪晓岚", part(card, CFamousMeetLayer::kNameTag));
    EXPECT_EQ(kDescription, part(card, CFamousMeetLayer::kDescTag));
    EXPECT_EQ("结识名士", part(card, CFamousMeetLayer::kExtraLabelTags[0]));
    EXPECT_EQ("此人已列入你的名士录。", part(card, CFamousMeetLayer::kExtraLabelTags[1]));
    EXPECT_EQ(texture(person(kJi)->ICONWAYS.c_str()),
              picture(card, CFamousMeetLayer::kHeadTag, kHeadImageTag));
    EXPECT_EQ(texture(F::m_QualityColorHeadBg[3].c_str()),
              picture(card, CFamousMeetLayer::kBackgroundTag, kBackgroundImageTag));
}

}  // namespace
