// The guild model: the rights and refusals of every request (toast, frame
// sent), the applied server changes, member order and lookups without case,
// paged lists, prayer and material activities with their prices and limits,
// the member limit by guild level, guild skills and the guild XML.

#include "unit/QMGuild.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "net/NetPacket.h"
#include "subject/QMGuildSubject.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace qmguild_test {

using capturing_app_support::Bytes;
using kdx_singlebyte::XString;
using table_test_support::ParseGuid;
using table_test_support::SameGuid;
using Tessarine::GuildContributionAtt;
using Tessarine::GuildLevelAtt;
using Tessarine::GuildMemberNetDefine;
using Tessarine::GuildSkillAtt;
using Tessarine::MessageLayer;
using Tessarine::QMGuild;
using Tessarine::QMGuildMemberInfo;
using Tessarine::QMGuildSubject;
using Tessarine::QMHeroUnit;
using Tessarine::SkillAttribute;
using Tessarine::theAtt;

// Test skills in three families. The digits at both ends of each GUID repeat the record ID, so A
// is 9101 to 9103, B is 9111 and 9112, and C is 9121 alone.
const char* const kSkillA1 = "00009101-0000-0000-0000-000000009101";
const char* const kSkillA2 = "00009102-0000-0000-0000-000000009102";
const char* const kSkillA3 = "00009103-0000-0000-0000-000000009103";
const char* const kSkillB1 = "00009111-0000-0000-0000-000000009111";
const char* const kSkillB2 = "00009112-0000-0000-0000-000000009112";
const char* const kSkillC1 = "00009121-0000-0000-0000-000000009121";

// Writes one skill record as XML. lv1 is the GUID of the family's first level, which lets code go
// from a higher level back to the first; for a first level it is the record's own GUID.
std::string SkillItem(unsigned id, const char* guid, unsigned level, const char* lv1) {
    return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid + "\" Name=\"s" + std::to_string(id) +
           "\" Classify=\"0\" Level=\"" + std::to_string(level) + "\" Lv1=\"" + lv1 + "\"/>";
}

// The skill table for GuildSkills: three levels of A that lead back to kSkillA1, two of B that
// lead back to kSkillB1, and C without an Lv1 attribute.
std::string SkillTableText() {
    return "<Table>" + SkillItem(9101, kSkillA1, 1, kSkillA1) + SkillItem(9102, kSkillA2, 2, kSkillA1) +
           SkillItem(9103, kSkillA3, 3, kSkillA1) + SkillItem(9111, kSkillB1, 1, kSkillB1) +
           SkillItem(9112, kSkillB2, 2, kSkillB1) +
           // No Lv1: the record stands for itself.
           "<item ID=\"9121\" Guid=\"" + kSkillC1 + "\" Name=\"c\" Classify=\"0\" Level=\"1\"/></Table>";
}

// Builds the bytes expected for a request that carries one name or text. Using the packet class
// itself means the tests compare the whole frame, id included, and not just the text.
Bytes StringFrame(unsigned short id, const char* text) {
    Tessarine::NetPacket_String packet(id);
    packet.str1 = text;
    return test_support::PacketFrame(packet);
}

// Expected bytes for a number with a name, used for position changes: the new position goes in n1
// and the member in str1.
Bytes IntStringFrame(unsigned short id, int value, const char* text) {
    Tessarine::NetPacket_IntString packet(id);
    packet.n1 = value;
    packet.str1 = text;
    return test_support::PacketFrame(packet);
}

// Expected bytes for a request without a body, as the member and applicant list requests send it.
Bytes NullFrame(unsigned short id) {
    Tessarine::NetPacket_Null packet(id);
    return test_support::PacketFrame(packet);
}

// A member as the server sends it. The flags byte holds online in bit 0 and the position from bit
// 1 up, so position 3 online is 1 | (3 << 1) = 7. Level 10 and profession 2 are fixed, and the
// page test relies on them.
GuildMemberNetDefine Record(const char* name, int position, unsigned contribution, bool online = false,
                            unsigned combat = 0) {
    GuildMemberNetDefine r;
    r.name = name;
    r.flags = static_cast<unsigned char>((online ? 1 : 0) | (position << 1));
    r.contribution = contribution;
    r.combatValue = combat;
    r.level = 10;
    r.profession = 2;
    return r;
}

// A member as the model keeps it, for tests that fill guild->members directly. Position and online
// state go through the setters, so the tests do not depend on how the model packs them.
QMGuildMemberInfo Member(const char* name, int position, unsigned contribution, bool online = false,
                         unsigned combat = 0) {
    QMGuildMemberInfo m;
    m.name = name;
    m.SetPosition(position);
    m.SetOnline(online);
    m.contribution = contribution;
    m.combatValue = combat;
    return m;
}

// Names in the order the guild holds them, so one comparison covers both who is a member and how
// the list is sorted.
std::vector<std::string> Names(const QMGuild& guild) {
    std::vector<std::string> names;
    for (const QMGuildMemberInfo& m : guild.members) names.push_back(m.name.c_str());
    return names;
}

// Records the guild screen's combat total.
class GuildHooks : public main_layer_hooks_support::RecordingMainLayerHooks {
public:
    // Each call is stored, not just the last value, so tests can also prove that a change did not
    // refresh the screen. The layer check makes sure the total goes to the main layer that was
    // entered.
    void setGuildTotalCombatValue(Layer_t* l, uint64_t total) override {
        EXPECT_EQ(l, Layer());
        totals.push_back(total);
    }
    std::vector<uint64_t> totals;
};

// An application capturing its frames, a running scene for toasts and
// prompts, a lead hero named "Me" with a guild subject, and the guild, VIP,
// prayer and guild-skill tables set by each test (put back afterwards).
class Guild : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    // Order matters: the application has to run before a scene can be shown, the tables are saved
    // before they are replaced, and the hero must be complete before it becomes the lead hero.
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_guild"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // The director takes over a new scene on its next loop turn. Without this turn
        // getRunningScene would have no scene to give, and Box() could not find a prompt.
        director->mainLoop();
        // These tables are global and shared by the whole test program, so full copies are kept
        // for TearDown.
        savedLevels = theAtt.guildLevels;
        savedContributions = theAtt.guildContributions;
        savedQiFu = theAtt.guildQiFuList;
        savedSkillRows = theAtt.guildSkills;
        savedSkillsById = theAtt.guildSkillsById;
        savedSkillFirstRows = theAtt.guildSkillFirstRows;
        // Member limits of 5, 10 and 20 in the second field. A guild level is an index into these
        // rows, so a new guild at level 1 may have 10 members.
        theAtt.guildLevels = {{0, 5, 0, 0}, {100, 10, 0, 0}, {200, 20, 0, 0}};
        theAtt.guildContributions.clear();
        theAtt.guildQiFuList.clear();
        SetSkillRows({});

        hero = PreparedHero();
        ASSERT_TRUE(hero);
        ASSERT_TRUE(hero->FinishLoad());
        // The tests pass "Me" as the actor when the lead hero acts, so hero and member entry must
        // share this name.
        hero->attribute->ShowName = "Me";
        subject = stl::shared_ptr<QMGuildSubject>::make();
        // The hero's guild subject holds the number of prayers already made. The test keeps its
        // own pointer so it can set that count.
        hero->guildSubject = subject;
        App()->setLeadHero(hero);
        guild = QMGuild::make();
        // Drops frames sent during set-up, so a test sees just the ones it caused.
        TakeFrames();
    }

    // Takes things down in reverse: hooks and lead hero leave the application first, then the
    // prompt, the models and the tables, and the application itself goes last.
    void TearDown() override {
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        // googletest runs TearDown even if SetUp stopped early, so the application and the hero
        // are tested before use.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        if (MessageLayer* box = Box()) box->removeFromParentAndCleanup(true);
        guild.reset();
        if (hero) hero->guildSubject.reset();
        subject.reset();
        hero.reset();
        theAtt.guildLevels = savedLevels;
        theAtt.guildContributions = savedContributions;
        theAtt.guildQiFuList = savedQiFu;
        theAtt.guildSkills = savedSkillRows;
        theAtt.guildSkillsById = savedSkillsById;
        theAtt.guildSkillFirstRows = savedSkillFirstRows;
        ReleaseApp();
        Stop();
        // A toast left by this test would otherwise be read by the next one's TakeToast.
        test_support::TakeToast();
        HeroFixture::TearDown();
    }

    // The rows as the table loader groups them.
    static void SetSkillRows(const std::vector<GuildSkillAtt>& rows) {
        // Fills the flat list, the lists by id and the list of first rows together, because the
        // guild code uses them as views of one table. Rows of a family keep their order, since
        // tests and lookups go by position.
        theAtt.guildSkills = rows;
        theAtt.guildSkillsById.clear();
        theAtt.guildSkillFirstRows.clear();
        for (const GuildSkillAtt& row : rows) {
            auto found = theAtt.guildSkillsById.find(static_cast<uint32_t>(row.id));
            if (found != theAtt.guildSkillsById.end()) {
                found->second.push_back(row);
            } else {
                // An id seen for the first time opens a family: its row goes into the first-row
                // list and also becomes index 0 of the family's own list. The eight sample rows
                // give three first rows, for 9101, 9111 and 9121.
                theAtt.guildSkillFirstRows.push_back(row);
                theAtt.guildSkillsById[static_cast<uint32_t>(row.id)] = {row};
            }
        }
    }

    // Family A: three levels opening at guild levels 1, 3, 5; family B: two
    // at 2, 4; family C: a single row.
    static void SampleSkillRows() {
        // Each row is id, guild level needed, skill level. Index 0 of each family is an opening
        // row with zeros that does not allow learning, so the usable rows start at index 1.
        SetSkillRows({{9101, 0, 0},
                      {9101, 1, 1},
                      {9101, 3, 2},
                      {9101, 5, 3},
                      {9111, 0, 0},
                      {9111, 2, 1},
                      {9111, 4, 2},
                      {9121, 0, 0}});
    }

    // Puts the recording hooks and the main layer in place, then throws away what entering
    // produced. Tests that expect combat totals must call this first; without it nothing is
    // recorded.
    void EnterMainScene() {
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        TakeFrames();
        hooks.Take();
        hooks.totals.clear();
    }

    // Boss master, Elder elder, Pawn member; Newbie applied.
    void Staffed() {
        // Replaces master, members, count and applicants in full, so it can be called again to
        // undo a case. Contributions 300, 200 and 100 match the sorted order, and Count is set by
        // hand because filling members directly does not update it.
        guild->Master = "Boss";
        guild->members = {Member("Boss", 1, 300), Member("Elder", 2, 200), Member("Pawn", 3, 100)};
        guild->Count = 3;
        Tessarine::ApplicantListNetDefine a;
        a.name = "Newbie";
        guild->applicants = {a};
    }

    // Changes both balances by the given amounts. Tests that need an exact balance set the
    // currencies to 0 first.
    void Money(int copper, int gold) {
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, copper, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, gold, false, false, false, false);
    }

    // One VIP row per entry, where the position in the list is the VIP level: {1, 3} allows 1
    // prayer at VIP 0 and 3 at VIP 1. Existing rows are dropped.
    static void PrayersPerDay(const std::vector<int>& byVipLevel) {
        theAtt.vipCapabilities.clear();
        for (int n : byVipLevel) {
            Tessarine::VipCapability row;
            row.guildContributionCount = n;
            theAtt.vipCapabilities.push_back(row);
        }
    }

    // Finds the message box among the running scene's children and leaves it open. If there are
    // several, the last child wins. A node without children may have no array at all, hence the
    // null test before the loop.
    static MessageLayer* Box() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        if (!running || !running->getChildren()) return nullptr;
        MessageLayer* found = nullptr;
        cocos2d::CCArray* children = running->getChildren();
        for (unsigned i = 0; i < children->count(); ++i)
            if (MessageLayer* box = dynamic_cast<MessageLayer*>(children->objectAtIndex(i))) found = box;
        return found;
    }
    // The open prompt's text, the prompt closed; empty when none is open.
    static std::string TakeBox() {
        MessageLayer* box = Box();
        if (!box) return "";
        cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent));
        // The text is copied before the box is removed, because the label belongs to the box. "(no
        // text)" keeps a prompt without text apart from having no prompt, which gives an empty
        // string.
        const std::string text = label && label->getString() ? label->getString() : "(no text)";
        box->removeFromParentAndCleanup(true);
        return text;
    }

    static std::string TakeToast() { return test_support::TakeToast(); }

    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMGuildSubject> subject;
    stl::shared_ptr<QMGuild> guild;
    // Stays unused and empty until EnterMainScene, which the test of a missing main layer relies
    // on.
    GuildHooks hooks;
    std::vector<GuildLevelAtt> savedLevels;
    std::vector<GuildContributionAtt> savedContributions;
    std::vector<int> savedQiFu;
    std::vector<GuildSkillAtt> savedSkillRows;
    std::unordered_map<uint32_t, std::vector<GuildSkillAtt>> savedSkillsById;
    std::vector<GuildSkillAtt> savedSkillFirstRows;
};

// ---- rights ----

TEST_F(Guild, ChangePositionFollowsTheSeats) {
    // Positions are 1 for master, 2 for elder and 3 for member; 0 is no seat. A refusal for rank
    // or for a full elder bench shows a toast, while an unknown person or an impossible position
    // is refused in silence.
    struct Case {
        const char* what;
        int mine;    // the actor's position; -1 = not a member
        int target;  // Tom's position; -1 = not a member
        // These come on top of the actor and the target. Two elders fill the bench, so one other
        // elder still lets the master name another.
        int elders;  // other elders present
        int position;
        const char* toast;
        bool sent;
    };
    const char* low = "你的职位过低，不能执行此操作";
    const Case cases[] = {
        {"master makes an elder", 1, 3, 0, 2, "", true},
        {"master makes a second elder", 1, 3, 1, 2, "", true},
        {"master meets two elders", 1, 3, 2, 2, "长老数量已达到最大", false},
        {"master demotes an elder", 1, 2, 1, 3, "", true},
        {"elder names a member", 2, 3, 0, 3, "", true},
        {"elder may not make an elder", 2, 3, 0, 2, low, false},
        {"member names nobody", 3, 3, 0, 3, low, false},
        {"nobody appoints a master", 1, 3, 0, 1, "", false},
        {"position 0 is no position", 1, 3, 0, 0, "", false},
        {"position 4 is no position", 1, 3, 0, 4, "", false},
        {"elder demotes another elder", 2, 2, 0, 3, "", true},
        {"target not a member", 1, -1, 0, 3, "", false},
        {"actor not a member", -1, 3, 0, 3, "", false},
        {"an elder cannot demote the master", 2, 1, 0, 3, low, false},
        {"a seatless member has no rights", 0, 3, 0, 3, low, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is built afresh for each case, because a person with -1 must be missing from
        // it.
        guild->members.clear();
        guild->Master = "";
        if (c.mine >= 0) guild->members.push_back(Member("Me", c.mine, 0));
        // The master is recorded twice, as position 1 and as the guild's Master name, and the two
        // have to agree for a realistic guild.
        if (c.mine == 1) guild->Master = "Me";
        if (c.target >= 0) guild->members.push_back(Member("Tom", c.target, 0));
        if (c.target == 1) guild->Master = "Tom";
        const char* others[] = {"E1", "E2"};
        for (int i = 0; i < c.elders; ++i) guild->members.push_back(Member(others[i], 2, 0));
        // "tom" must find the member "Tom". The frame then carries the name as it was passed in,
        // which is why the expected bytes also use lower case.
        EXPECT_EQ(guild->ChangePosition("Me", "tom", c.position), c.sent);
        EXPECT_EQ(TakeToast(), c.toast);
        const std::vector<Bytes> frames = TakeFrames();
        if (c.sent) {
            // One frame and no more: packet 186 with the new position and the name.
            EXPECT_EQ(frames, std::vector<Bytes>{IntStringFrame(186, c.position, "tom")});
        } else {
            EXPECT_TRUE(frames.empty());
        }
    }
}

// Actor and target are the same entry here. The master outranks everyone else, but not himself, so
// a guild cannot lose its master by a demotion.
TEST_F(Guild, MasterCannotDemoteHimself) {
    guild->Master = "Me";
    guild->members = {Member("Me", 1, 0)};
    EXPECT_FALSE(guild->ChangePosition("Me", "Me", 3));
    EXPECT_EQ(TakeToast(), "你的职位过低，不能执行此操作");
    EXPECT_TRUE(TakeFrames().empty());
}

// A request checks rights and state locally and then sends a frame. It returns true exactly when a
// frame went out, and the members, applicants, flag and announcement stay as they were until the
// server answers. The last false argument chooses this request form over the apply form.
TEST_F(Guild, RequestsAreTestedBeforeTheyGoOut) {
    struct Case {
        const char* what;
        std::function<bool(QMGuild&)> request;
        const char* toast;
        // Also decides the expected return value, so a case cannot ask for a frame and a refusal
        // at once.
        Bytes frame;  // empty: nothing sent
    };
    const char* low = "你的职位过低，不能执行此操作";
    const Case cases[] = {
        {"agree by the master", [](QMGuild& g) { return g.AgreeApplicant("boss", "NEWBIE"); }, "",
         StringFrame(171, "NEWBIE")},
        {"agree by an elder", [](QMGuild& g) { return g.AgreeApplicant("Elder", "Newbie"); }, "",
         StringFrame(171, "Newbie")},
        {"agree by a member", [](QMGuild& g) { return g.AgreeApplicant("Pawn", "Newbie"); }, low, {}},
        {"agree by a stranger", [](QMGuild& g) { return g.AgreeApplicant("Nobody", "Newbie"); }, "", {}},
        {"agree to a member",
         [](QMGuild& g) { return g.AgreeApplicant("Boss", "pawn"); },
         "该玩家已经是宗门成员了",
         {}},
        {"agree to one who never applied",
         [](QMGuild& g) { return g.AgreeApplicant("Boss", "Ghost"); },
         "该玩家并未申请加入宗门",
         {}},
        {"agree with a full guild",
         [](QMGuild& g) {
             // Sets the limit from inside the request, after the loop has prepared the guild:
             // level 0 reads the first row, and a limit of 3 equals the three members present.
             g.Lev = 0;
             theAtt.guildLevels[0].maxMembers = 3;
             return g.AgreeApplicant("Boss", "Newbie");
         },
         "不能再加入更多的成员了",
         {}},
        {"deny by an elder", [](QMGuild& g) { return g.DenyApplicant("Elder", "newbie", false); }, "",
         StringFrame(172, "newbie")},
        {"deny by a member", [](QMGuild& g) { return g.DenyApplicant("Pawn", "Newbie", false); }, low, {}},
        {"deny by a stranger", [](QMGuild& g) { return g.DenyApplicant("Nobody", "Newbie", false); }, "", {}},
        {"deny a member",
         [](QMGuild& g) { return g.DenyApplicant("Boss", "Pawn", false); },
         "该玩家已经是宗门成员了",
         {}},
        {"deny one who never applied",
         [](QMGuild& g) { return g.DenyApplicant("Boss", "Ghost", false); },
         "该玩家并未申请加入宗门",
         {}},
        {"expel by an elder", [](QMGuild& g) { return g.ExpelMember("Elder", "Pawn", false); }, "",
         StringFrame(164, "Pawn")},
        {"expel by a member", [](QMGuild& g) { return g.ExpelMember("Pawn", "Elder", false); }, low, {}},
        {"expel a stranger",
         [](QMGuild& g) { return g.ExpelMember("Boss", "Ghost", false); },
         "该玩家不是宗门成员",
         {}},
        {"the master expels himself",
         [](QMGuild& g) { return g.ExpelMember("Boss", "BOSS", false); },
         "宗主不能被开除",
         {}},
        {"an elder expels the master",
         [](QMGuild& g) { return g.ExpelMember("Elder", "Boss", false); },
         "宗主不能被开除",
         {}},
        {"announce by an elder", [](QMGuild& g) { return g.PublicAnnouncement("Elder", "今晚集合", false); },
         "", StringFrame(189, "今晚集合")},
        {"announce by a member",
         [](QMGuild& g) { return g.PublicAnnouncement("Pawn", "x", false); },
         low,
         {}},
        {"close applications", [](QMGuild& g) { return g.ChangeApplyState("Boss", true, false); }, "",
         test_support::IntPacketFrame(190, 1)},
        {"open applications", [](QMGuild& g) { return g.ChangeApplyState("Elder", false, false); }, "",
         test_support::IntPacketFrame(190, 0)},
        {"applications by a member",
         [](QMGuild& g) { return g.ChangeApplyState("Pawn", true, false); },
         low,
         {}},
        {"abdicate", [](QMGuild& g) { return g.Abdicate("Boss", "elder"); }, "", StringFrame(187, "elder")},
        {"abdicate by an elder",
         [](QMGuild& g) { return g.Abdicate("Elder", "Pawn"); },
         "只有宗主才能执行此操作",
         {}},
        {"abdicate to a stranger", [](QMGuild& g) { return g.Abdicate("Boss", "Ghost"); }, "", {}},
        {"abdicate by a stranger", [](QMGuild& g) { return g.Abdicate("Ghost", "Pawn"); }, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Staffed();
        // Level and limit are put back before each case, because the full-guild case changes both
        // and the cases after it need room.
        guild->Lev = 1;
        theAtt.guildLevels[0].maxMembers = 5;
        guild->Flag = 0;
        EXPECT_EQ(c.request(*guild), !c.frame.empty());
        EXPECT_EQ(TakeToast(), c.toast);
        const std::vector<Bytes> frames = TakeFrames();
        if (c.frame.empty()) {
            EXPECT_TRUE(frames.empty());
        } else {
            EXPECT_EQ(frames, std::vector<Bytes>{c.frame});
        }
        // Requests change nothing locally.
        EXPECT_EQ(guild->members.size(), 3u);
        // The applicant stays listed even after a successful agree or deny request.
        EXPECT_EQ(guild->applicants.size(), 1u);
        EXPECT_EQ(guild->Flag, 0);
        EXPECT_EQ(guild->Announce, "");
    }
}

// With the last argument true a method carries out a decision already made by the server. No
// rights are tested, so an empty actor name works, and nothing is sent or shown. The result tells
// whether the named person was found.
TEST_F(Guild, ApplyFormsChangeTheModelAndSendNothing) {
    Staffed();
    EXPECT_FALSE(guild->DenyApplicant("Boss", "Ghost", true));
    EXPECT_TRUE(guild->DenyApplicant("", "NEWBIE", true));
    EXPECT_TRUE(guild->applicants.empty());

    EXPECT_FALSE(guild->ExpelMember("", "Ghost", true));
    EXPECT_TRUE(guild->ExpelMember("", "pawn", true));
    EXPECT_EQ(Names(*guild), (std::vector<std::string>{"Boss", "Elder"}));
    // Applying an expulsion also lowers the stored count, here from 3 to 2.
    EXPECT_EQ(guild->Count, 2u);

    EXPECT_TRUE(guild->PublicAnnouncement("", "公告", true));
    EXPECT_EQ(guild->Announce, "公告");
    // Closing applications is bit 0 of Flag. Starting from 0x06 shows that the other bits survive:
    // 0x06 becomes 0x07 and then 0x06 again.
    guild->Flag = 0x06;
    EXPECT_TRUE(guild->ChangeApplyState("", true, true));
    EXPECT_EQ(guild->Flag, 0x07);
    EXPECT_TRUE(guild->ChangeApplyState("", false, true));
    EXPECT_EQ(guild->Flag, 0x06);
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(TakeToast(), "");
}

// ---- order, lookups and lists ----

TEST_F(Guild, MembersOrderByContributionOnlineThenBytesButLookupsIgnoreCase) {
    // Higher contribution comes first, then online before offline, then the name compared by
    // bytes, where capitals sort before small letters: "Bob" before "amy". Two equal members give
    // false both ways, which a sort needs from its comparison.
    struct Case {
        QMGuildMemberInfo a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {Member("z", 3, 200), Member("a", 3, 100), true},
        {Member("a", 3, 100), Member("z", 3, 200), false},
        {Member("z", 3, 100, true), Member("a", 3, 100, false), true},
        {Member("Bob", 3, 100), Member("amy", 3, 100), true},
        {Member("amy", 3, 100), Member("Bob", 3, 100), false},
        {Member("amy", 3, 100), Member("amy", 3, 100), false},
        // Unsigned: the largest contribution still comes first.
        {Member("a", 3, 0xFFFFFFFFu), Member("b", 3, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMGuild::_CmpMember(c.a, c.b), c.aFirst) << c.a.name.c_str() << " / " << c.b.name.c_str();

    // The member is "Bob" and the master "BOB", so the master test must ignore case as well.
    guild->members = {Member("Bob", 2, 7, true)};
    guild->Master = "BOB";
    QMGuildMemberInfo out;
    EXPECT_TRUE(guild->FindMemberData("bOB", out));
    EXPECT_EQ(out.name, "Bob");
    EXPECT_TRUE(guild->HasMember("BOB"));
    EXPECT_EQ(guild->FindMemberContribution("bob"), 7u);
    // A stranger reads as contribution 0 and position 0. A contribution of 0 therefore does not
    // prove that someone is no member; HasMember does.
    EXPECT_EQ(guild->FindMemberContribution("amy"), 0u);
    EXPECT_EQ(guild->GetGuildPosition("bob"), 2);
    EXPECT_EQ(guild->GetGuildPosition("amy"), 0);
    EXPECT_FALSE(guild->FindMemberData("amy", out));
    EXPECT_TRUE(guild->IsGuildMaster("bob"));
    EXPECT_FALSE(guild->IsGuildMaster(""));
    // With no master set, an empty name would match an empty Master, so it must be refused on its
    // own account.
    guild->Master = "";
    EXPECT_FALSE(guild->IsGuildMaster(""));
}

// A list is loaded in pages. Asking clears the old members and sends packet 162, each page with
// records adds to the list and answers false, and an empty page ends the load: it sorts, sets
// Count, shows the total and answers true.
TEST_F(Guild, MemberPagesAppendAndTheEmptyPageSortsAndRecounts) {
    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    guild->members = {Member("Old", 3, 1)};
    // Without a hero nothing is asked, and the list on hand is kept.
    guild->AskMemberList(nullptr);
    EXPECT_EQ(guild->members.size(), 1u);
    EXPECT_TRUE(TakeFrames().empty());

    guild->AskMemberList(hero.get());
    EXPECT_TRUE(guild->members.empty());
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{NullFrame(162)});

    Tessarine::NetPacket_SynchGuildMemberList page(162);
    page.count = 3;
    page.members[0] = Record("amy", 3, 10, false, 100);
    page.members[1] = Record("Bob", 3, 10, false, 200);
    page.members[2] = Record("Cat", 1, 50, true, 300);
    EXPECT_FALSE(guild->UpdateMemberList(page));
    // Still in arrival order, although Cat has the highest contribution: sorting waits for the
    // closing page.
    EXPECT_EQ(Names(*guild), (std::vector<std::string>{"amy", "Bob", "Cat"}));
    EXPECT_EQ(guild->members[2].Position(), 1);
    EXPECT_TRUE(guild->members[2].IsOnline());
    EXPECT_EQ(guild->members[2].level, 10);
    EXPECT_EQ(guild->members[2].profession, 2);
    EXPECT_TRUE(hooks.totals.empty());

    // The page object is reused, so its second and third records still hold Bob and Cat. A count
    // of 1 must stop them from being read again.
    page.count = 1;
    page.members[0] = Record("dan", 3, 0, false, 5);
    EXPECT_FALSE(guild->UpdateMemberList(page));

    page.count = 0;
    EXPECT_TRUE(guild->UpdateMemberList(page));
    // Cat leads with 50, Bob and amy tie at 10 and go by bytes, and dan is last with 0. The total
    // shown is 100 + 200 + 300 + 5 = 605.
    EXPECT_EQ(Names(*guild), (std::vector<std::string>{"Cat", "Bob", "amy", "dan"}));
    EXPECT_EQ(guild->Count, 4u);
    EXPECT_EQ(hooks.totals, std::vector<uint64_t>{605});
}

// The count in a page comes from the network. It is capped at the records a page can hold, so 200
// reads c_MaxMembers entries and no more. A name that is already listed updates its entry, so
// repeated pages do not make the list grow.
TEST_F(Guild, PagesOutOfBoundsAndRepeatedNamesStayBounded) {
    Tessarine::NetPacket_SynchGuildMemberList page(162);
    page.count = 200;  // beyond the records a page holds
    for (unsigned i = 0; i < Tessarine::NetPacket_SynchGuildMemberList::c_MaxMembers; ++i)
        page.members[i] = Record(("m" + std::to_string(i)).c_str(), 3, i);
    EXPECT_FALSE(guild->UpdateMemberList(page));
    EXPECT_EQ(guild->members.size(), Tessarine::NetPacket_SynchGuildMemberList::c_MaxMembers);
    page.count = 1;
    // "M0" is the "m0" of the first page in other case: the size stays the same and the
    // contribution changes from 0 to 77.
    page.members[0] = Record("M0", 2, 77);
    EXPECT_FALSE(guild->UpdateMemberList(page));
    EXPECT_EQ(guild->members.size(), Tessarine::NetPacket_SynchGuildMemberList::c_MaxMembers);
    EXPECT_EQ(guild->FindMemberContribution("m0"), 77u);

    Tessarine::NetPacket_SynchApplicantList applicants(161);
    applicants.count = 2;
    // Two spellings of one name inside the same page also become one applicant, and the later
    // record's level wins.
    applicants.applicants[0].name = "Ann";
    applicants.applicants[1].name = "ann";
    applicants.applicants[1].level = 9;
    EXPECT_FALSE(guild->UpdateApplicnatList(applicants));
    ASSERT_EQ(guild->applicants.size(), 1u);
    EXPECT_EQ(guild->applicants[0].level, 9);
}

// Loading works as for members, with packet 161 and an empty closing page, but without sorting:
// "zed" stays ahead of "Amy" because he applied first.
TEST_F(Guild, ApplicantPagesKeepArrivalOrder) {
    guild->applicants.resize(2);
    guild->AskApplicantList(nullptr);
    EXPECT_EQ(guild->applicants.size(), 2u);
    guild->AskApplicantList(hero.get());
    EXPECT_TRUE(guild->applicants.empty());
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{NullFrame(161)});

    Tessarine::NetPacket_SynchApplicantList page(161);
    page.count = 2;
    page.applicants[0].name = "zed";
    page.applicants[1].name = "Amy";
    EXPECT_FALSE(guild->UpdateApplicnatList(page));
    page.count = 0;
    EXPECT_TRUE(guild->UpdateApplicnatList(page));
    ASSERT_EQ(guild->applicants.size(), 2u);
    EXPECT_EQ(guild->applicants[0].name, "zed");
    EXPECT_EQ(guild->applicants[1].name, "Amy");
}

// The result says whether the applicant is new. A second application under another spelling
// returns false, keeps the name first seen and takes over the new level and profession.
TEST_F(Guild, ApplicantAddedTwiceUpdatesTheFirst) {
    Tessarine::NetPacket_SynchApplicant packet(168);
    packet.applicant.name = "Ann";
    packet.applicant.level = 5;
    packet.applicant.profession = 1;
    EXPECT_TRUE(guild->ApplicantAdded(packet));
    packet.applicant.name = "ANN";
    packet.applicant.level = 6;
    packet.applicant.profession = 3;
    EXPECT_FALSE(guild->ApplicantAdded(packet));
    ASSERT_EQ(guild->applicants.size(), 1u);
    EXPECT_EQ(guild->applicants[0].name, "Ann");
    EXPECT_EQ(guild->applicants[0].level, 6);
    EXPECT_EQ(guild->applicants[0].profession, 3);
    ASSERT_NE(guild->FindApplicant("aNN"), nullptr);

    EXPECT_FALSE(guild->ApplicantCanceled("Bob"));
    EXPECT_TRUE(guild->ApplicantCanceled("ann"));
    EXPECT_TRUE(guild->applicants.empty());
}

// ---- server changes ----

TEST_F(Guild, JoinAndLeaveRecountAndShowTheCombatTotal) {
    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    // Called after entering the main scene, so the one total recorded below comes from the join.
    Staffed();
    guild->members[0].combatValue = 1000;
    // A contribution of 250 sorts the newcomer between Boss with 300 and Elder with 200. Joining
    // also removes the application under "Newbie", whose case differs.
    EXPECT_TRUE(guild->MemberJoinGuild(Record("newbie", 3, 250, true, 50)));
    EXPECT_EQ(Names(*guild), (std::vector<std::string>{"Boss", "newbie", "Elder", "Pawn"}));
    EXPECT_EQ(guild->Count, 4u);
    EXPECT_TRUE(guild->applicants.empty());
    // Joining twice is refused and the 999 is not taken over. No second total appears either, so
    // the list below still holds the one entry, 1000 + 50.
    EXPECT_FALSE(guild->MemberJoinGuild(Record("NEWBIE", 3, 999)));
    EXPECT_EQ(guild->members.size(), 4u);
    EXPECT_EQ(hooks.totals, std::vector<uint64_t>{1050});

    EXPECT_TRUE(guild->MemberLeave("ELDER"));
    // Leaving answers true for an unknown name as well, so the result cannot be used to learn
    // whether someone was a member.
    EXPECT_TRUE(guild->MemberLeave("Ghost"));
    EXPECT_EQ(Names(*guild), (std::vector<std::string>{"Boss", "newbie", "Pawn"}));
    EXPECT_EQ(guild->Count, 3u);

    // The new total, 1000 + 50 + 4000000000, is beyond a signed 32-bit number; totals are added up
    // and passed on as 64-bit values.
    guild->MemberCombatChanged("PAWN", 4000000000u);
    EXPECT_EQ(guild->TotalCombatValue(), 4000001050ull);
    EXPECT_EQ(hooks.totals.back(), 4000001050ull);
    // Remembers how many totals were shown, to prove that a change for an unknown member does not
    // refresh the screen.
    const size_t shown = hooks.totals.size();
    guild->MemberCombatChanged("Ghost", 5);
    EXPECT_EQ(hooks.totals.size(), shown);
}

// EnterMainScene is left out, so there is no game layer to show a total. The model must still
// accept the join and the combat change without needing one.
TEST_F(Guild, WithoutTheMainGameLayerTheTotalIsNotShown) {
    Staffed();
    EXPECT_TRUE(guild->MemberJoinGuild(Record("x", 3, 1)));
    guild->MemberCombatChanged("x", 5);
    guild->UpdataTotalCombatValue();
    EXPECT_TRUE(hooks.totals.empty());
}

// Server changes for single members. Names are matched without case, and an empty name is ignored
// instead of changing some entry or the master.
TEST_F(Guild, MemberFieldChangesFindTheMemberWithoutCase) {
    Staffed();
    guild->MemberLevelChanged("pawn", 42);
    guild->MemberLevelChanged("", 43);
    EXPECT_EQ(guild->FindMember("Pawn")->level, 42);
    guild->MemberOnlineChanged("PAWN", true);
    EXPECT_TRUE(guild->FindMember("Pawn")->IsOnline());
    guild->MemberOnlineChanged("PAWN", false);
    EXPECT_FALSE(guild->FindMember("Pawn")->IsOnline());

    guild->MemberPositionChanged("pawn", 2);
    EXPECT_EQ(guild->GetGuildPosition("Pawn"), 2);
    EXPECT_EQ(guild->Master, "Boss");
    // 1 | 8 is 9, and its low three bits are 1, so this makes Elder the master. Master takes the
    // name as the packet spelled it, "elder", and not the spelling in the member list.
    guild->MemberPositionChanged("elder", 1 | 8);  // only the low three bits count
    EXPECT_EQ(guild->GetGuildPosition("Elder"), 1);
    EXPECT_EQ(guild->Master, "elder");
    guild->MemberPositionChanged("", 1);
    EXPECT_EQ(guild->Master, "elder");

    // Master holds "elder" at this point, so the rename has to compare without case to see that it
    // concerns the master, and then changes both the entry and Master.
    guild->MemberNameChanged("ELDER", "Sage");
    EXPECT_EQ(guild->Master, "Sage");
    EXPECT_TRUE(guild->HasMember("sage"));
    guild->MemberNameChanged("Pawn", "Rook");  // not the master
    EXPECT_EQ(guild->Master, "Sage");
    EXPECT_TRUE(guild->HasMember("Rook"));
    guild->MemberNameChanged("", "Nobody");
    EXPECT_FALSE(guild->HasMember("Nobody"));
}

// The number from the server is the new total, not an amount to add: 100000 followed by 120000
// gives 120000. It skips the toasts of a member's own request, sorts the list again, and stores a
// negative total as 0.
TEST_F(Guild, ServerContributionIsStoredWithoutRequestToasts) {
    Staffed();
    guild->members[2].contribution = 100000;
    EXPECT_TRUE(guild->MemberContributionChange("pawn", 120000, 1, 5));
    EXPECT_EQ(TakeToast(), "");
    // Pawn moves from last to first with 120000, and back to last once the total is 0.
    EXPECT_EQ(Names(*guild), (std::vector<std::string>{"Pawn", "Boss", "Elder"}));
    EXPECT_EQ(guild->FindMemberContribution("Pawn"), 120000u);
    EXPECT_TRUE(guild->MemberContributionChange("Pawn", 0));
    EXPECT_EQ(guild->FindMemberContribution("Pawn"), 0u);
    EXPECT_EQ(Names(*guild), (std::vector<std::string>{"Boss", "Elder", "Pawn"}));
    EXPECT_TRUE(guild->MemberContributionChange("Pawn", -5));
    EXPECT_EQ(guild->FindMemberContribution("Pawn"), 0u);
    EXPECT_FALSE(guild->MemberContributionChange("Ghost", 7));
    EXPECT_EQ(TakeToast(), "");
}

// Tests whether a member could take a change, without making it; the stored contribution is
// compared afterwards. A gain is allowed even at the maximum of 100000, where just a notice
// appears, while 99999 + 5 gives none. A cost may use up the last point, so 10 - 10 passes and 10
// - 11 does not.
TEST_F(Guild, ContributionTest) {
    struct Case {
        unsigned have;
        int delta;
        bool ok;
        const char* toast;
    };
    const Case cases[] = {
        {0, 1, true, ""},
        {99999, 5, true, ""},
        {100000, 5, true, "你的贡献值已达到最大，将只增加宗门经验而不增加个人贡献值"},
        {10, 0, true, ""},
        {10, -10, true, ""},
        {10, -11, false, "你的贡献值不足"},
        // Beyond the signed range the member still has the contribution.
        {0x90000000u, -5, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.have) + " " + std::to_string(c.delta));
        guild->members = {Member("Me", 3, c.have)};
        EXPECT_EQ(guild->MemberTestContributionChange("me", c.delta), c.ok);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(guild->members[0].contribution, c.have);
    }
    // A stranger is refused without a toast.
    EXPECT_FALSE(guild->MemberTestContributionChange("Ghost", 1));
    EXPECT_EQ(TakeToast(), "");
}

// ---- member limit ----

TEST_F(Guild, MemberLimitComesFromTheLevelRow) {
    // The level is used as an index into the rows, and a level past the end takes the last row:
    // levels 3 and 255 both give 20. An empty table gives a limit of 0.
    struct Case {
        std::vector<GuildLevelAtt> rows;
        uint8_t level;
        uint32_t limit;
    };
    const std::vector<GuildLevelAtt> three = {{0, 5, 0, 0}, {100, 10, 0, 0}, {200, 20, 0, 0}};
    const Case cases[] = {
        {three, 0, 5},    {three, 1, 10}, {three, 2, 20}, {three, 3, 20},
        {three, 255, 20}, {{}, 1, 0},     {{}, 0, 0},
    };
    for (const Case& c : cases) {
        theAtt.guildLevels = c.rows;
        guild->Lev = c.level;
        EXPECT_EQ(guild->GetMaxMemberCount(), c.limit) << int(c.level) << " of " << c.rows.size();
    }
    // No rows: nobody can be agreed to.
    theAtt.guildLevels.clear();
    // With a limit of 0 the three members already exceed it, so the refusal is the one for a full
    // guild.
    Staffed();
    EXPECT_FALSE(guild->AgreeApplicant("Boss", "Newbie"));
    EXPECT_EQ(TakeToast(), "不能再加入更多的成员了");
}

// ---- prayer and materials ----

TEST_F(Guild, PrayerCostIsTheRowsUntilTheFirstPrayerThenTheList) {
    // In a row the first number is the contribution and the third is the price, positive for gold
    // and negative for copper. The list holds gold prices for later prayers, and it does not
    // depend on the row chosen.
    theAtt.guildContributions = {{10, 0, 30, 0}, {20, 0, -500, 0}};
    theAtt.guildQiFuList = {5, 8, 12};
    struct Case {
        unsigned index;
        int n;
        int32_t cost;
    };
    // n is the number of prayers made. 0 takes the row's price, 1 to 3 take list entry n - 1, so 3
    // gives 12. Past the list, at 4, or with a negative n, the row's price counts again. Row 2
    // does not exist and costs 0.
    const Case cases[] = {
        {0, 0, 30}, {1, 0, -500}, {0, 1, 5}, {0, 3, 12}, {1, 3, 12}, {0, 4, 30}, {0, -1, 30}, {2, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMGuild::PrayerCost(c.index, c.n), c.cost) << c.index << " after " << c.n;
}

// The daily limit and the contribution report by toast, a lack of money by a prompt. Having
// exactly the price is enough: 30 gold pays for 30, 29 does not.
TEST_F(Guild, PrayerIsTestedAgainstLimitMoneyAndContribution) {
    struct Case {
        const char* what;
        int prayed;
        int gold, copper;
        unsigned contribution;
        int32_t rowCost;
        const char* toast;
        const char* box;
        bool sent;
    };
    const Case cases[] = {
        {"free first prayer", 0, 0, 0, 0, 0, "", "", true},
        {"first prayer paid in gold", 0, 30, 0, 0, 30, "", "", true},
        {"first prayer short of gold", 0, 29, 0, 0, 30, "", "元宝不足", false},
        {"first prayer paid in copper", 0, 0, 500, 0, -500, "", "", true},
        {"first prayer short of copper", 0, 0, 499, 0, -500, "", "铜币不足", false},
        {"third prayer costs the list's third", 3, 12, 0, 0, 0, "", "", true},
        {"third prayer short of the list's third", 3, 11, 0, 0, 0, "", "元宝不足", false},
        {"daily limit", 5, 100, 0, 0, 0, "已经达到最大祈福次数！", "", false},
        {"full contribution still prays", 0, 0, 0, 100000, 0,
         "你的贡献值已达到最大，将只增加宗门经验而不增加个人贡献值", "", true},
    };
    theAtt.guildQiFuList = {5, 8, 12};
    // One VIP row with five prayers a day, so the case with five made is the first to be refused.
    PrayersPerDay({5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theAtt.guildContributions = {{10, 0, c.rowCost, 0}};
        // Balances are set to zero directly, so what the previous case left cannot pay for this
        // one.
        hero->currencies[Tessarine::MoneyClassify_Gold] = 0;
        hero->currencies[Tessarine::MoneyClassify_Copper] = 0;
        Money(c.copper, c.gold);
        // This count decides both the limit and the price: at 3 the price is the list's 12 gold,
        // although the row says 0.
        subject->qiFuNum = c.prayed;
        guild->members = {Member("Me", 3, c.contribution)};
        EXPECT_EQ(guild->Activity_Contribution("Me", 0), c.sent);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(TakeBox(), c.box);
        const std::vector<Bytes> frames = TakeFrames();
        if (c.sent) {
            // Packet 195 carries the index of the chosen row.
            EXPECT_EQ(frames, std::vector<Bytes>{test_support::IntPacketFrame(195, 0)});
        } else {
            EXPECT_TRUE(frames.empty());
        }
        // The test alone leaves money unasked when told to.
        if (!c.sent && c.box[0]) {
            // A case that failed on money passes once the last argument is false, which shows that
            // money was the sole obstacle.
            EXPECT_TRUE(guild->Activity_TestContribution("Me", 0, false));
        }
        // Clears any toast from that second test before the next case.
        TakeToast();
    }
}

// The VIP level picks the allowance row and a level past the end uses the last one, so VIP 9 gets
// the 3 prayers of VIP 1. The largest unsigned level must do so too and not turn into -1. The row
// costs nothing and the price list is empty after SetUp, so the limit alone decides.
TEST_F(Guild, PrayerLimitFollowsTheVipRowClampedToTheLast) {
    theAtt.guildContributions = {{10, 0, 0, 0}};
    PrayersPerDay({1, 3});
    struct Case {
        unsigned vip;
        int prayed;
        bool ok;
    };
    const Case cases[] = {{0, 0, true}, {0, 1, false}, {1, 2, true},          {1, 3, false},
                          {9, 2, true}, {9, 3, false}, {0xFFFFFFFFu, 2, true}};
    for (const Case& c : cases) {
        hero->ModifySingleValue(Tessarine::SVC_Vip, c.vip, false, false);
        subject->qiFuNum = c.prayed;
        guild->members = {Member("Me", 3, 0)};
        EXPECT_EQ(guild->Activity_TestContribution("Me", 0, true), c.ok) << c.vip << " " << c.prayed;
        EXPECT_EQ(TakeToast(), c.ok ? "" : "已经达到最大祈福次数！");
    }
}

// Both activities need an actor who is a member, a row at the given index and a lead hero. If one
// is missing they return false with no toast and no frame.
TEST_F(Guild, ActivitiesRefuseSilentlyWithoutWhatTheyNeed) {
    theAtt.guildContributions = {{10, 0, 0, 0}};
    PrayersPerDay({5});
    guild->members = {Member("Me", 3, 0)};
    struct Case {
        const char* what;
        // Removes one requirement for a case. The loop puts the rows and the lead hero back before
        // each call, so a removal does not reach the next case.
        std::function<void()> arrange;
        const char* actor;
        unsigned index;
    };
    const Case cases[] = {
        {"empty actor", [] {}, "", 0},
        {"index past the rows", [] {}, "Me", 1},
        {"no rows", [] { theAtt.guildContributions.clear(); }, "Me", 0},
        {"not a member", [] {}, "Ghost", 0},
        {"no lead hero", [this] { App()->setLeadHero(stl::shared_ptr<QMHeroUnit>()); }, "Me", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theAtt.guildContributions = {{10, 0, 0, 0}};
        App()->setLeadHero(hero);
        c.arrange();
        EXPECT_FALSE(guild->Activity_Contribution(c.actor, c.index));
        EXPECT_FALSE(guild->Activity_ActivityMaterial(c.actor, c.index, 1));
        EXPECT_EQ(TakeToast(), "");
        EXPECT_TRUE(TakeFrames().empty());
    }
    // No VIP rows: no prayer allowance, materials still go.
    App()->setLeadHero(hero);
    theAtt.vipCapabilities.clear();
    // Without a VIP row a prayer has no allowance to draw on, while giving materials is not
    // limited by it and still goes out.
    EXPECT_FALSE(guild->Activity_Contribution("Me", 0));
    EXPECT_TRUE(guild->Activity_ActivityMaterial("Me", 0, 1));
    TakeFrames();
    // A lead hero without a guild subject has prayed 0 times.
    PrayersPerDay({1});
    // A missing subject counts as no prayers made, which is under the allowance of 1, so the
    // prayer is sent.
    hero->guildSubject.reset();
    EXPECT_TRUE(guild->Activity_Contribution("Me", 0));
}

// Materials share the money and contribution tests with prayers, but not the daily limit or the
// rising price list. The allowance is set to 0, and still the paid cases are sent.
TEST_F(Guild, MaterialPaysTheRowsPriceAndNamesTheSkillSlot) {
    theAtt.guildQiFuList = {5, 8, 12};
    PrayersPerDay({0});  // prayers do not limit materials
    struct Case {
        const char* what;
        int32_t rowCost;
        int gold, copper;
        unsigned contribution;
        int delta;
        const char* toast;
        const char* box;
        bool sent;
    };
    const Case cases[] = {
        {"paid in gold", 30, 30, 0, 0, 10, "", "", true},
        {"short of gold", 30, 29, 0, 0, 10, "", "元宝不足", false},
        {"paid in copper", -500, 0, 500, 0, 10, "", "", true},
        {"short of copper", -500, 0, 0, 0, 10, "", "铜币不足", false},
        {"costs contribution", 0, 0, 0, 5, -5, "", "", true},
        {"short of contribution", 0, 0, 0, 4, -5, "你的贡献值不足", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tested row is at index 1, so the index in the frame cannot be mistaken for a default
        // 0.
        theAtt.guildContributions = {{0, 0, 0, 0}, {c.delta, 0, c.rowCost, 0}};
        hero->currencies[Tessarine::MoneyClassify_Gold] = 0;
        hero->currencies[Tessarine::MoneyClassify_Copper] = 0;
        Money(c.copper, c.gold);
        // Three prayers would mean a price of 12 gold if the list were used. The cases expect the
        // row's price, which shows that it is not.
        subject->qiFuNum = 3;
        guild->members = {Member("Me", 3, c.contribution)};
        EXPECT_EQ(guild->Activity_ActivityMaterial("Me", 1, 2), c.sent);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(TakeBox(), c.box);
        const std::vector<Bytes> frames = TakeFrames();
        if (c.sent) {
            // Packet 198 carries the row index first and the skill slot second.
            EXPECT_EQ(frames, std::vector<Bytes>{test_support::IntIntPacketFrame(198, 1, 2)});
        } else {
            EXPECT_TRUE(frames.empty());
        }
    }
}

// ---- skills ----

class GuildSkills : public Guild {
protected:
    // The base set-up comes first, because it empties the guild skill rows that SampleSkillRows
    // then fills.
    void SetUp() override {
        Guild::SetUp();
        skillTable.reset(new table_test_support::StoreTableSwap<SkillAttribute>(
            Tessarine::AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml"),
            SkillTableText()));
        SampleSkillRows();
    }
    void TearDown() override {
        // The real skill table returns before the base class takes the rest down. The test records
        // go with the swap, so their pointers must not be used after this.
        skillTable.reset();
        Guild::TearDown();
    }

    // Slots A, B, C at their first levels.
    void ThreeSlots() {
        // Clears first, so that a loop can call it for each case. Each slot gets a GUID and the
        // matching record, as loading would leave it, with slot 0 for A, 1 for B and 2 for C.
        guild->skills.clear();
        for (const char* g : {kSkillA1, kSkillB1, kSkillC1}) {
            Tessarine::QMGuildSkillSlot slot;
            slot.skill = ParseGuid(g);
            slot.record =
                Tessarine::AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml")
                    .FindAttributeByGuid(slot.skill);
            guild->skills.push_back(slot);
        }
    }

    // The test skill table is in force as long as this object exists.
    std::unique_ptr<table_test_support::StoreTableSwap<SkillAttribute>> skillTable;
};

// The row picked is the last one whose guild level has been reached, and index 0 never counts. It
// must also reach the level of the slot's skill. At guild level 4, family A stands at index 2,
// skill level 2: enough for kSkillA1, but not for kSkillA3, which is level 3.
TEST_F(GuildSkills, RowIsTheHighestTheGuildLevelAllowsNeverTheFirst) {
    struct Case {
        const char* what;
        uint8_t level;
        unsigned slot;
        const char* skill;  // the slot's record; null = no record
        int row;            // index in the family's rows; -1 none
    };
    const Case cases[] = {
        {"A at guild level 0", 0, 0, kSkillA1, -1},
        {"A at guild level 1", 1, 0, kSkillA1, 1},
        {"A at guild level 4", 4, 0, kSkillA1, 2},
        {"A at guild level 9", 9, 0, kSkillA1, 3},
        {"A level 3 at guild level 4", 4, 0, kSkillA3, -1},
        {"A level 3 at guild level 5", 5, 0, kSkillA3, 3},
        {"A level 2 at guild level 3", 3, 0, kSkillA2, 2},
        {"B at guild level 2", 2, 1, kSkillB1, 1},
        {"C has one row", 9, 2, kSkillC1, -1},
        {"no record", 9, 0, nullptr, -1},
        {"slot past the slots", 9, 3, kSkillA1, -1},
    };
    const uint32_t keys[] = {9101, 9111, 9121};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeSlots();
        guild->Lev = c.level;
        // The slot past the end has no record to set, and this test keeps the set-up from writing
        // outside the list.
        if (c.slot < guild->skills.size()) {
            guild->skills[c.slot].record =
                c.skill ? Tessarine::AttributeContent::__LoadAttributeList__<SkillAttribute>(
                              "db/SkillAttribute.xml")
                              .FindAttributeByGuid(ParseGuid(c.skill))
                        : nullptr;
        }
        const GuildSkillAtt* row = nullptr;
        EXPECT_EQ(guild->GetSkillAttSturct(c.slot, &row), c.row >= 0);
        if (c.row >= 0) {
            ASSERT_NE(row, nullptr);
            // Addresses are compared: the result points into the table's own list, not to a copy.
            // It is therefore valid only until the skill rows are changed.
            EXPECT_EQ(row, &theAtt.guildSkillsById[keys[c.slot]][static_cast<size_t>(c.row)]);
        }
    }
}

// The table is cut to family 9101. Slot 0 still finds its row, while slot 1 holds a valid skill
// but has no family in the table. With no rows left, refreshing gives an empty list instead of
// failing.
TEST_F(GuildSkills, SlotsBeyondTheTableKeysHaveNoRow) {
    ThreeSlots();
    guild->Lev = 9;
    SetSkillRows({{9101, 0, 0}, {9101, 1, 1}});
    const GuildSkillAtt* row = nullptr;
    EXPECT_TRUE(guild->GetSkillAttSturct(0, &row));
    EXPECT_FALSE(guild->GetSkillAttSturct(1, &row));
    SetSkillRows({});
    EXPECT_FALSE(guild->GetSkillAttSturct(0, &row));
    guild->RefreshSkill();
    EXPECT_TRUE(guild->GetSkillGuid().empty());
}

TEST_F(GuildSkills, LearnableFollowsTheGuildLevel) {
    ThreeSlots();
    // Guild level 1 opens A and level 2 opens B as well. Family C has just its opening row, so it
    // is missing even at level 10.
    struct Case {
        uint8_t level;
        std::vector<const char*> learnable;
    };
    const Case cases[] = {{0, {}}, {1, {kSkillA1}}, {2, {kSkillA1, kSkillB1}}, {10, {kSkillA1, kSkillB1}}};
    for (const Case& c : cases) {
        guild->Lev = c.level;
        guild->RefreshSkill();
        std::vector<_GUID> want;
        for (const char* g : c.learnable) want.push_back(ParseGuid(g));
        EXPECT_TRUE(table_test_support::SameGuids(guild->GetSkillGuid(), want)) << int(c.level);
    }
    // A slot whose GUID is not in the skill table is never learnable.
    guild->skills[0].skill = ParseGuid("00000001-0000-0000-0000-000000000001");
    // Slot 0 still holds A's old record, and just the GUID was changed. The refresh has to go by
    // the GUID, or A would stay learnable.
    guild->RefreshSkill();
    EXPECT_TRUE(table_test_support::SameGuids(guild->GetSkillGuid(), {ParseGuid(kSkillB1)}));
}

// Changes to one slot by index. An index past the three slots is ignored for progress and for
// skills, and asking for such a slot gives null.
TEST_F(GuildSkills, AddedSkillAndExpChangeOnlyTheirSlot) {
    ThreeSlots();
    guild->Lev = 4;
    guild->GuildSkillExp(77, false, 1);
    guild->GuildSkillExp(88, false, 3);
    EXPECT_EQ(guild->GetSkillInfoForIndex(1)->nCur, 77u);
    EXPECT_EQ(guild->GetSkillInfoForIndex(3), nullptr);

    // Adding a skill replaces the slot's GUID and looks up its record, and the learnable list
    // follows without a RefreshSkill call.
    guild->GuildAddSkill(ParseGuid(kSkillA3), 0);
    const Tessarine::QMGuildSkillSlot* slot = guild->GetSkillInfoForIndex(0);
    ASSERT_NE(slot->record, nullptr);
    EXPECT_EQ(slot->record->ID, 9103u);
    // Level 3 needs guild level 5: A drops out of the learnable skills.
    EXPECT_TRUE(table_test_support::SameGuids(guild->GetSkillGuid(), {ParseGuid(kSkillB1)}));

    guild->GuildAddSkill(_GUID(), 1);
    guild->GuildAddSkill(ParseGuid(kSkillA1), 3);
    // Neither call above changed slot 1: a default GUID is ignored, and so is an index past the
    // slots.
    EXPECT_TRUE(SameGuid(guild->GetSkillInfoForIndex(1)->skill, ParseGuid(kSkillB1)));
    const unsigned index = 1;
    guild->GuildAddSkill(ParseGuid("00000001-0000-0000-0000-000000000001"), index);
    // A GUID that the table does not know is treated differently from a default one: the slot is
    // changed and ends up without a record, so code that reads a slot's record must expect null.
    EXPECT_EQ(guild->GetSkillInfoForIndex(1)->record, nullptr);
}

// The packet names skills by id, and each slot is set to the first level of that skill's family.
// 9102 is level 2 of A and becomes kSkillA1, while 9121 has no Lv1 and stays itself.
TEST_F(GuildSkills, InformationPacketSetsValuesAndFirstLevelSlots) {
    Tessarine::NetPacket_SynchGuildInfo info(159);
    info.name = "青云";
    info.master = "Boss";
    info.announcement = "hi";
    info.level = 2;
    info.experience = 150;
    info.memberCount = 12;
    info.rank = 3;
    info.savings = 40;
    info.clearTime = 1700000000ull;
    Tessarine::NetPacket_SynchGuildInfo::Skill s;
    for (auto pair : {std::make_pair(9102u, 5u), std::make_pair(9111u, 6u), std::make_pair(9121u, 7u),
                      std::make_pair(4444u, 8u)}) {
        s.skillId = pair.first;
        s.progress = pair.second;
        info.skills.push_back(s);
    }
    // Nine slots are put in beforehand to show that the packet replaces the list and does not add
    // to it; four remain.
    guild->skills.resize(9);
    guild->initByNetPacket(info);
    EXPECT_EQ(guild->Name, "青云");
    EXPECT_EQ(guild->Master, "Boss");
    EXPECT_EQ(guild->Announce, "hi");
    EXPECT_EQ(guild->Lev, 2);
    EXPECT_EQ(guild->Exp, 150u);
    EXPECT_EQ(guild->Count, 12u);
    EXPECT_EQ(guild->Rank, 3u);
    EXPECT_EQ(guild->Saving, 40u);
    EXPECT_EQ(guild->ClearTime, 1700000000);
    ASSERT_EQ(guild->skills.size(), 4u);
    // The unknown id 4444 still gets a slot, with its progress but no GUID or record. Dropping it
    // would shift the index of the slots after an unknown skill.
    const char* guids[] = {kSkillA1, kSkillB1, kSkillC1, nullptr};
    const uint32_t ids[] = {9101, 9111, 9121, 0};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Tessarine::QMGuildSkillSlot& slot = guild->skills[i];
        EXPECT_EQ(slot.nCur, 5u + i);
        EXPECT_TRUE(SameGuid(slot.skill, guids[i] ? ParseGuid(guids[i]) : _GUID()));
        EXPECT_EQ(slot.record ? slot.record->ID : 0u, ids[i]);
    }
    // At guild level 2 both A and B have an open row. The list is ready right after the packet,
    // with no separate refresh.
    EXPECT_TRUE(
        table_test_support::SameGuids(guild->GetSkillGuid(), {ParseGuid(kSkillA1), ParseGuid(kSkillB1)}));
}

// The second argument picks the direction, 0 to write and 1 to read, and both return 1 on success.
// A slot's GUID and progress come back, and its record is found again in the skill table, so the
// pointers match.
TEST_F(GuildSkills, XmlRoundTrip) {
    guild->Name = "青云";
    guild->Master = "Boss";
    guild->Announce = "公告";
    guild->Lev = 3;
    guild->Exp = 250;
    guild->Count = 7;
    guild->Rank = 2;
    guild->Flag = 1;
    guild->Saving = 99;
    // Beyond 32 bits, so a ClearTime cut short on the way out or back in would show.
    guild->ClearTime = 5000000000ll;
    ThreeSlots();
    guild->skills[1].nCur = 12;

    kdx_singlebyte::XmlNode node{XString("guild")};
    ASSERT_EQ(guild->SerializeXml(node, 0), 1);
    EXPECT_EQ(node.FindAttribValue("ClearTime"), "5000000000");
    EXPECT_EQ(node.FindAttribValue("Lev"), "3");

    stl::shared_ptr<QMGuild> back = QMGuild::make();
    ASSERT_EQ(back->SerializeXml(node, 1), 1);
    EXPECT_EQ(back->Name, "青云");
    EXPECT_EQ(back->Master, "Boss");
    EXPECT_EQ(back->Announce, "公告");
    EXPECT_EQ(back->Lev, 3);
    EXPECT_EQ(back->Exp, 250u);
    EXPECT_EQ(back->Count, 7u);
    EXPECT_EQ(back->Rank, 2u);
    EXPECT_EQ(back->Flag, 1);
    EXPECT_EQ(back->Saving, 99u);
    EXPECT_EQ(back->ClearTime, 5000000000ll);
    ASSERT_EQ(back->skills.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(SameGuid(back->skills[i].skill, guild->skills[i].skill)) << i;
        EXPECT_EQ(back->skills[i].nCur, guild->skills[i].nCur) << i;
        EXPECT_EQ(back->skills[i].record, guild->skills[i].record) << i;
    }
    EXPECT_TRUE(
        table_test_support::SameGuids(back->GetSkillGuid(), {ParseGuid(kSkillA1), ParseGuid(kSkillB1)}));
    // The same page read again replaces the slots.
    ASSERT_EQ(back->SerializeXml(node, 1), 1);
    // Three slots and not six, so reading clears the slots before it adds.
    ASSERT_EQ(back->skills.size(), 3u);
    EXPECT_EQ(back->skills[1].nCur, 12u);
    EXPECT_EQ(back->GetSkillGuid().size(), 2u);

    // Zero values are not written and read back as zero.
    stl::shared_ptr<QMGuild> empty = QMGuild::make();
    // A new guild starts at level 1, so the level has to be set to 0 for the attribute to be left
    // out.
    empty->Lev = 0;
    kdx_singlebyte::XmlNode bare{XString("guild")};
    empty->SerializeXml(bare, 0);
    EXPECT_EQ(bare.FindAttrib("Lev"), nullptr);
    EXPECT_EQ(bare.FindFirstNode("GuildSkill"), nullptr);
    // back still holds the values of the first page. Reading has to reset whatever the page leaves
    // out, or the old level, name and skills would remain.
    ASSERT_EQ(back->SerializeXml(bare, 1), 1);
    EXPECT_EQ(back->Lev, 0);
    EXPECT_EQ(back->Name, "");
    // A page without skills leaves none.
    EXPECT_TRUE(back->skills.empty());
    EXPECT_TRUE(back->GetSkillGuid().empty());
}

// The values a guild has before any packet arrives. Level 1 is the one that is not zero or empty.
TEST_F(Guild, NewGuildStartsAtLevelOne) {
    EXPECT_EQ(guild->Lev, 1);
    EXPECT_EQ(guild->Count, 0u);
    EXPECT_EQ(guild->Flag, 0);
    EXPECT_EQ(guild->ClearTime, 0);
    EXPECT_TRUE(guild->members.empty());
    // The position names are indexed by the position number, so entry 2 must be the elder's name;
    // another order would give members the wrong title.
    EXPECT_STREQ(Tessarine::c_vGuildPosition[2], "长老");
}

}  // namespace qmguild_test
