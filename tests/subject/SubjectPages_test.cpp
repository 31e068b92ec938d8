// The subject pages: acknowledgement values, pages of the loading exchange
// and their acknowledgement frames, the end marker with its two requests,
// single subjects for the lead hero and for a player on show (with the
// chained requests for the next part), minors, and the ignored deletion.

#include "subject/SubjectPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "subject/CFamousPersonSubject.h"
#include "subject/QMCultureGodSubject.h"
#include "subject/QMSkillSubject.h"
#include "unit/QMHeroUnit.h"

namespace subjectpages_test {

using kdx_singlebyte::XString;
using subject_test_support::As;
using subject_test_support::MakeHero;
using subject_test_support::ProbeMajor;
using subject_test_support::ProbeSubject;
using Tessarine::NetPacket_DeleteSubject;
using Tessarine::NetPacket_EnableSubject;
using Tessarine::NetPacket_SynchSubject;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubject;
using Tessarine::QMSubjectFactory;
using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::Str;

// Packet 41, the number the expected acknowledgement frames carry as well. The series goes into
// sequenceA and the page into sequenceB; a pair with both numbers negative is the end marker and
// not a page.
NetPacket_SynchSubject Page(short series, short page, const char* name, const char* xml) {
    NetPacket_SynchSubject packet(41);
    packet.sequenceA = series;
    packet.sequenceB = page;
    packet.name = name;
    packet.xml = xml;
    return packet;
}

// Packet 42 carries one subject. Owner 0 means the lead hero, and the other owners used below (1,
// 2, 7 and 0xFFFFFFFF) mean the player on show. A minor below 1 addresses the named subject
// itself.
NetPacket_EnableSubject Enable(unsigned owner, short minor, const char* name, const char* xml) {
    NetPacket_EnableSubject packet(42);
    packet.owner = owner;
    packet.minorIndex = minor;
    packet.name = name;
    packet.xml = xml;
    return packet;
}

// The expected value is page + 1, widened to 32 bits with its sign, OR-ed with the series shifted
// left by 16. Series 3 and page 4 give 0x00030000 | 5 = 0x00030005.
TEST(SubjectPageAckValue, PageAboveSeriesInThirtyTwoBits) {
    struct Case {
        short series;
        short page;
        uint32_t ack;
    };
    // A page + 1 below zero fills the upper half with ones and hides the series: 5 and -32768 give
    // 0x00050000 | 0xFFFF8001 = 0xFFFF8001, where an addition would give 0x00048001. Page 32767
    // must not wrap as a short: page + 1 is 0x8000 and the series 0x7FFF above it stays whole.
    const Case cases[] = {
        {3, 4, 0x00030005u},       {0, 0, 0x00000001u},    {0, -1, 0x00000000u},
        {1, -1, 0x00010000u},      {0, -2, 0xFFFFFFFFu},   {5, -32768, 0xFFFF8001u},
        {32767, 32767, 0x7FFF8000u}, {2, 65535 - 65536, 0x00020000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(Tessarine::SubjectPageAck(c.series, c.page)), c.ack)
            << c.series << " " << c.page;
}

// One application object with its game connection capturing frames, and the
// probe kinds registered.
class SubjectPageExchange : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // A fatal failure in Start leaves SetUp before the probe kinds are registered. GoogleTest then
    // skips the test body but still runs TearDown.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("subject_pages"));
        subject_test_support::RegisterProbeKinds();
    }
    // The factory registry is shared by the whole process, so it is emptied here; otherwise the
    // probe kinds would still be registered when the next test starts.
    void TearDown() override {
        QMSubjectFactory::ClearAllFactory();
        Stop();
    }
};

TEST_F(SubjectPageExchange, PagesAreLoadedAndAcknowledged) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    struct Case {
        const char* what;
        short series;
        short page;
        const char* name;
        const char* xml;
        bool loaded;
        int value;  // Alpha's value afterwards (-2: no Alpha yet)
        std::vector<Bytes> frames;
    };
    // The rows run in order on one hero, so each expected value builds on the rows before: the 13
    // in the two failing rows is what the third row loaded. In the frames, a one-byte number is
    // the zig-zag value shifted left by one: page 0 acknowledges 1, zig-zag 2, byte 0x04. Three
    // bytes shift by three and set the low bits to 011: 0x6000A becomes 0x300053, sent low byte
    // first as 53 00 30.
    const std::vector<Case> cases = {
        {"unknown name, still acknowledged", 0, 0, "Nobody", "<X V=\"1\"/>", false, -2,
         {Frame(41, {0x04})}},
        // 0x00030005 zig-zag is 0x6000A: three bytes, two low bits 1 0.
        {"series 3 page 4", 3, 4, "Alpha", "<Page V=\"12\"/>", true, 12, {Frame(41, {0x53, 0x00, 0x30})}},
        {"only one number negative: applied, no acknowledgement", -1, 7, "Alpha", "<Page V=\"13\"/>", true, 13, {}},
        {"text that does not parse", 0, 1, "Alpha", "<Page V=\"14\"", false, 13, {Frame(41, {0x08})}},
        {"empty text", 0, 2, "Alpha", "", false, 13, {Frame(41, {0x0C})}},
        {"page -1 acknowledges 0 of its series", 1, -1, "Alpha", "<Page V=\"15\"/>", true, 15,
         {Frame(41, {0x03, 0x00, 0x10})}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tessarine::ApplySubjectPage(hero, Page(c.series, c.page, c.name, c.xml)), c.loaded) << c.what;
        // Looked up again for each row, because Alpha does not exist until the second one. The -2
        // for a missing subject differs from a probe's -1 before Initialize and its 0 after.
        stl::shared_ptr<QMSubject> alpha = hero->FindSubject("Alpha");
        EXPECT_EQ(alpha ? As<ProbeSubject>(alpha)->value : -2, c.value) << c.what;
        EXPECT_EQ(TakeFrames(), c.frames) << c.what;
    }
    // The unknown name added nothing, and the later pages for Alpha reused the subject that the
    // first one created.
    EXPECT_EQ(hero->subjectList.size(), 1u);
    // Created once, finished once, loaded by every page that parsed.
    ProbeSubject* alpha = As<ProbeSubject>(hero->FindSubject("Alpha"));
    EXPECT_EQ(alpha->finishCalls.size(), 1u);
    // Five rows name Alpha but only three texts parse. The entries are the root element's name,
    // and the missing " flag" suffix shows that pages load with the flag at zero.
    EXPECT_EQ(alpha->loads, (std::vector<std::string>{"Page", "Page", "Page"}));
}

// Gamma is registered for level 20 and this hero has level 1. A page creates its subject
// regardless of the level, whereas the end of loading creates only the kinds the level allows.
TEST_F(SubjectPageExchange, APageForAHigherLevelKindStillCreatesIt) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    EXPECT_TRUE(Tessarine::ApplySubjectPage(hero, Page(0, 0, "Gamma", "<G V=\"3\"/>")));
    stl::shared_ptr<QMSubject> gamma = hero->FindSubject("Gamma");
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(As<ProbeSubject>(gamma)->value, 3);
}

TEST_F(SubjectPageExchange, AFullSetDropsThePageButAcknowledgesIt) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    std::vector<std::string> names;
    // All names are pushed before the first c_str() is taken. A probe keeps the bare pointer, and
    // a growing vector would move the strings and could leave earlier pointers dangling.
    for (int i = 0; i < 32; ++i) names.push_back("P" + std::to_string(i));
    for (const std::string& n : names) ASSERT_TRUE(hero->AddSubject(stl::shared_ptr<ProbeSubject>::make(n.c_str())));
    // Cleared after the 32 additions, so that the check below sees only what the refused page does
    // to the mask.
    hero->dirtyMask = 0;
    EXPECT_FALSE(Tessarine::ApplySubjectPage(hero, Page(0, 0, "Alpha", "<A V=\"1\"/>")));
    EXPECT_EQ(hero->subjectList.size(), 32u);
    EXPECT_EQ(hero->dirtyMask, 0u);
    // Page 0 of series 0 still gets its acknowledgement 1, which is the byte 0x04, although
    // nothing was stored.
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(41, {0x04})});
}

// The missing hero is noticed before anything is sent: the page gets no acknowledgement, the end
// marker does not send its two requests, and a single subject for owner 0 is refused too.
TEST_F(SubjectPageExchange, WithoutALeadHeroNothingHappens) {
    const stl::shared_ptr<QMHeroUnit> none;
    EXPECT_FALSE(Tessarine::ApplySubjectPage(none, Page(3, 4, "Alpha", "<A/>")));
    EXPECT_FALSE(Tessarine::ApplySubjectPage(none, Page(-1, -1, "", "")));
    EXPECT_FALSE(Tessarine::ApplyEnableSubject(none, none, Enable(0, 0, "Alpha", "<A/>")));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(SubjectPageExchange, TheEndMarkerFinishesLoadingAndAsksForNoticesAndMail) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    ASSERT_TRUE(Tessarine::ApplySubjectPage(hero, Page(0, 0, "Alpha", "<A V=\"5\"/>")));
    // Drops the acknowledgement of the page above, so that the next check sees only the marker's
    // own frames.
    TakeFrames();
    stl::shared_ptr<QMSubject> alpha = hero->FindSubject("Alpha");
    EXPECT_EQ(As<ProbeSubject>(alpha)->finishCalls.size(), 1u);

    // Both numbers are negative, and they need not both be -1. The marker answers false, as a
    // refused page does, although it does its work.
    EXPECT_FALSE(Tessarine::ApplySubjectPage(hero, Page(-1, -2, "Beta", "<B V=\"9\"/>")));
    // Packet 135 without fields, 137 with the int 0.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(135, {}), Frame(137, {0x00})}));
    // Finished a second time, after all pages; the page's value stays.
    EXPECT_EQ(As<ProbeSubject>(alpha)->finishCalls, (std::vector<std::pair<int, int>>{{1, 1}, {1, 1}}));
    EXPECT_EQ(As<ProbeSubject>(alpha)->value, 5);
    // The marker's own name and text are not a page: Beta was made empty by
    // the end of loading, as every kind the level allows.
    stl::shared_ptr<QMSubject> beta = hero->FindSubject("Beta");
    ASSERT_NE(beta, nullptr);
    // Initialize sets the value to 0. A 9 here would mean that the marker's text had been loaded
    // as a page.
    EXPECT_EQ(As<ProbeSubject>(beta)->value, 0);
    EXPECT_EQ(As<ProbeSubject>(beta)->finishCalls.size(), 1u);
    EXPECT_EQ(hero->FindSubject("Gamma"), nullptr);  // level 20
}

// The name Skill is chosen because it triggers a request when it arrives for a player on show. For
// owner 0 it must send nothing and leave the viewed hero alone.
TEST_F(SubjectPageExchange, EnableSubjectLoadsTheLeadHerosSubjectWithoutRequests) {
    stl::shared_ptr<QMHeroUnit> lead = MakeHero(1, "Lead");
    stl::shared_ptr<QMHeroUnit> viewed = MakeHero(1, "Bob");
    EXPECT_TRUE(Tessarine::ApplyEnableSubject(lead, viewed, Enable(0, 0, "Skill", "<S V=\"4\"/>")));
    ASSERT_NE(lead->FindSubject("Skill"), nullptr);
    EXPECT_EQ(As<ProbeSubject>(lead->FindSubject("Skill"))->value, 4);
    EXPECT_EQ(As<ProbeSubject>(lead->FindSubject("Skill"))->finishCalls.size(), 1u);
    EXPECT_TRUE(viewed->subjectList.empty());
    EXPECT_TRUE(TakeFrames().empty());
    // A text that does not parse leaves the subject as it was.
    EXPECT_FALSE(Tessarine::ApplyEnableSubject(lead, viewed, Enable(0, 0, "Skill", "<S V=")));
    EXPECT_EQ(As<ProbeSubject>(lead->FindSubject("Skill"))->value, 4);
    EXPECT_FALSE(Tessarine::ApplyEnableSubject(lead, viewed, Enable(0, 0, "Nobody", "<S/>")));
    EXPECT_TRUE(TakeFrames().empty());
}

// The name decides the follow-up: Skill asks for CultureGod, CultureGod asks for Famous, and
// Famous ends the chain with packet 53. Each request carries the viewed player's name, here Bob,
// and it goes out for owner 7 as well as for owner 1.
TEST_F(SubjectPageExchange, AViewedPlayersPagesAskForTheNextPart) {
    stl::shared_ptr<QMHeroUnit> lead = MakeHero(1, "Lead");
    stl::shared_ptr<QMHeroUnit> viewed = MakeHero(1, "Bob");
    struct Case {
        unsigned owner;
        const char* name;
        bool loaded;
        std::vector<Bytes> frames;
    };
    const std::vector<Case> cases = {
        {7, "Skill", true, {Frame(56, Cat(Str("Bob"), Str("CultureGod")))}},
        {1, "CultureGod", true, {Frame(56, Cat(Str("Bob"), Str("Famous")))}},
        {1, "Famous", true, {Frame(53, Cat({0x00}, Str("Bob")))}},
        {7, "Alpha", true, {}},
        // A name the factory does not know: nothing loaded, nothing asked for.
        {7, "Nobody", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tessarine::ApplyEnableSubject(lead, viewed, Enable(c.owner, 0, c.name, "<P V=\"6\"/>")), c.loaded)
            << c.name;
        EXPECT_EQ(TakeFrames(), c.frames) << c.name;
        // An unknown name leaves no subject to find, and the cast pointer would then be null.
        if (c.loaded) {
            EXPECT_EQ(As<ProbeSubject>(viewed->FindSubject(c.name))->value, 6) << c.name;
        }
    }
    // Skill, CultureGod, Famous and Alpha; the name without a factory added nothing.
    EXPECT_EQ(viewed->subjectList.size(), 4u);
    EXPECT_TRUE(lead->subjectList.empty());

    // No player on show: nothing, not even the request.
    const stl::shared_ptr<QMHeroUnit> none;
    // With no viewed hero the subject does not fall back to the lead hero, which the last check
    // confirms.
    EXPECT_FALSE(Tessarine::ApplyEnableSubject(lead, none, Enable(7, 0, "Skill", "<P V=\"6\"/>")));
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_FALSE(lead->FindSubject("Skill"));
}

TEST_F(SubjectPageExchange, OnlyOwnerOneRefreshesTheViewedHerosTypedSubjects) {
    stl::shared_ptr<QMHeroUnit> lead = MakeHero(1, "Lead");
    stl::shared_ptr<QMHeroUnit> viewed = MakeHero(1, "Bob");
    // Typed pointers set before; the probe kinds under these names are not of
    // the typed classes, so a refresh empties them.
    const stl::shared_ptr<Tessarine::QMSkillSubject> skill = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
    const stl::shared_ptr<Tessarine::QMCultureGodSubject> god =
        stl::shared_ptr<Tessarine::QMCultureGodSubject>::make();
    const stl::shared_ptr<Tessarine::CFamousPersonSubject> famous =
        stl::shared_ptr<Tessarine::CFamousPersonSubject>::make();
    struct Case {
        unsigned owner;
        const char* name;
        bool refreshed;
    };
    // 0xFFFFFFFF is the largest owner value. It still loads the subject, but like 2 and 7 it does
    // not refresh the typed pointers.
    const Case cases[] = {
        {2, "Skill", false}, {7, "CultureGod", false}, {0xFFFFFFFFu, "Famous", false}, {1, "Skill", true},
    };
    for (const Case& c : cases) {
        // Set again for every row, because a refresh replaces all three pointers together,
        // whichever subject the page named.
        viewed->skillSubject = skill;
        viewed->cultureGodSubject = god;
        viewed->famousSubject = famous;
        EXPECT_TRUE(Tessarine::ApplyEnableSubject(lead, viewed, Enable(c.owner, 0, c.name, "<P V=\"6\"/>"))) << c.owner;
        EXPECT_EQ(viewed->skillSubject == skill, !c.refreshed) << c.owner;
        EXPECT_EQ(viewed->cultureGodSubject == god, !c.refreshed) << c.owner;
        EXPECT_EQ(viewed->famousSubject == famous, !c.refreshed) << c.owner;
    }
    // These pages also sent requests for the next part; they are taken away unchecked.
    TakeFrames();
}

TEST_F(SubjectPageExchange, AMinorIndexAddressesTheMajorsMinor) {
    stl::shared_ptr<QMHeroUnit> lead = MakeHero(1);
    stl::shared_ptr<QMSubject> subject = lead->EnableSubject("Major", true);
    ProbeMajor* major = As<ProbeMajor>(subject);
    ASSERT_NE(major, nullptr);
    // The order of these two calls fixes the indices: Alpha becomes minor 0 and Beta minor 1.
    ASSERT_NE(major->EnableSubject("Alpha"), nullptr);
    ASSERT_NE(major->EnableSubject("Beta"), nullptr);
    const stl::shared_ptr<QMHeroUnit> none;

    struct Case {
        short minor;
        bool loaded;
        int alpha;
        int beta;
    };
    // The index counts from 0, but 0 already means the major itself. Index 1 therefore reaches
    // Beta, and Alpha at index 0 keeps its 0 in every row.
    const Case cases[] = {
        {1, true, 0, 21},    // index 1: the second minor
        {2, false, 0, 21},   // no such minor: nothing loaded
        {-3, true, 0, 21},   // below 1: the major itself
        {0, true, 0, 21},
    };
    for (const Case& c : cases) {
        // A probe minor reads V from the root. When the major loads the same text, its minor list
        // __MS__ is empty, and the values of both minors stay as they are.
        const char* page = "<M V=\"21\"><__MS__/></M>";
        EXPECT_EQ(Tessarine::ApplyEnableSubject(lead, none, Enable(0, c.minor, "Major", page)), c.loaded) << c.minor;
        EXPECT_EQ(As<ProbeSubject>(major->get_MinorSubject(0))->value, c.alpha) << c.minor;
        EXPECT_EQ(As<ProbeSubject>(major->get_MinorSubject(1))->value, c.beta) << c.minor;
    }
    // Only the first row reached Beta; the two rows that loaded the major did not pass the text on
    // to it.
    EXPECT_EQ(As<ProbeSubject>(major->get_MinorSubject(1))->loads, std::vector<std::string>{"M"});
    EXPECT_TRUE(TakeFrames().empty());
}

// Deletion is handed only the packet and no hero. The subject it names must stay on the hero, and
// no answer may be sent.
TEST_F(SubjectPageExchange, DeletingASubjectDoesNothing) {
    stl::shared_ptr<QMHeroUnit> lead = MakeHero(1);
    ASSERT_NE(lead->EnableSubject("Alpha", true), nullptr);
    NetPacket_DeleteSubject packet(43);
    packet.name = "Alpha";
    Tessarine::ApplyDeleteSubject(packet);
    EXPECT_NE(lead->FindSubject("Alpha"), nullptr);
    EXPECT_TRUE(TakeFrames().empty());
}

TEST(SubjectPagesNoApplication, PagesApplyWithoutSending) {
    // Checked before the probe kinds are registered, so a failure here leaves nothing in the
    // registry. This test has no fixture, so it fills and empties the registry itself.
    ASSERT_EQ(Tessarine::sharedAppDelegate(), nullptr);
    subject_test_support::RegisterProbeKinds();
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    EXPECT_TRUE(Tessarine::ApplySubjectPage(hero, Page(0, 0, "Alpha", "<A V=\"2\"/>")));
    EXPECT_EQ(As<ProbeSubject>(hero->FindSubject("Alpha"))->value, 2);
    stl::shared_ptr<QMHeroUnit> viewed = MakeHero(1, "Bob");
    // Skill for a player on show would normally request CultureGod. Without an application the
    // request is left out and the load still succeeds.
    EXPECT_TRUE(Tessarine::ApplyEnableSubject(hero, viewed, Enable(3, 0, "Skill", "<A V=\"2\"/>")));
    QMSubjectFactory::ClearAllFactory();
}

}  // namespace subjectpages_test
