// The guild subject: the requests with their refusals, applications, the
// paged guild list and its request stamp, membership changes with their news
// and toasts, positions, contributions, the skills' battle bonus, function
// unlocking, the skill donation test, and the XML page.

#include "subject/QMGuildSubject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GuildTestSupport.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCProtocols.h"
#include "net/packets/SocietyPackets.h"

namespace qmguildsubject_test {

using guild_test_support::Guid;
using Tessarine::GP_Elder;
using Tessarine::GP_Master;
using Tessarine::GP_Member;
using Tessarine::QMGuild;
using Tessarine::QMGuildSubject;
using Strings = std::vector<std::string>;
using Ids = std::vector<int>;

class GuildSubject : public guild_test_support::GuildFixture {
protected:
    void Gold(int amount) { hero->ChgCurrency(Tessarine::MoneyClassify_Gold, amount, false, false, false, false); }

    // Builds one page of packet 160 with rows named after their place in the whole list. Page(7,
    // 10, 7) holds G7 to G13, so rows beyond the total of 10 are easy to spot.
    static Tessarine::NetPacket_SynchGuildList Page(unsigned start, unsigned total, unsigned rows, unsigned stamp = 0,
                                                    const char* honour = "") {
        Tessarine::NetPacket_SynchGuildList page(160);
        page.start = start;
        page.total = total;
        page.stamp = stamp;
        page.rowCount = static_cast<unsigned char>(rows);
        // The second bound keeps the writes inside the packet's fixed row array when a caller asks
        // for more rows than it holds.
        for (unsigned i = 0; i < rows && i < Tessarine::NetPacket_SynchGuildList::c_MaxRows; ++i)
            page.rows[i].name = ("G" + std::to_string(start + i)).c_str();
        page.honourNames = honour;
        return page;
    }
    std::string ListNames() const {
        std::string out;
        // A row that exists but was never filled prints as "-", which sets it apart from a row
        // that is not there.
        for (const Tessarine::GuildListNetDefine& row : subject->guildList)
            out += (out.empty() ? "" : ",") + std::string(row.name.IsEmpty() ? "-" : row.name.c_str());
        return out;
    }
    // A missing box, a part of another type or a null text all give "(none)", so the check fails
    // with a readable value instead of a crash.
    std::string ButtonText(int tag) {
        Tessarine::MessageLayer* box = Box();
        cocos2d::CCMenuItemLabel* item = box ? dynamic_cast<cocos2d::CCMenuItemLabel*>(box->findPart(tag)) : nullptr;
        cocos2d::CCLabelProtocol* label = item ? dynamic_cast<cocos2d::CCLabelProtocol*>(item->getLabel()) : nullptr;
        return label && label->getString() ? label->getString() : "(none)";
    }
};

// Each request's local test: the toast that names the refusal, or the packet.
TEST_F(GuildSubject, RequestsTestLocallyThenSend) {
    // prepare sets up the hero's state and request makes the call. An empty toast on a refused row
    // means that the refusal is silent, as for an empty guild name.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<bool()> request;
        bool sent;
        const char* toast;
        Ids ids;
    };
    QMGuildSubject& s = *subject;
    const auto none = [] {};
    // Passing false as the last argument makes the hero's own request. The calls with true, in the
    // tests below, apply the server's answer instead. The last two rows send without a guild.
    const Case cases[] = {
        {"create: empty name", none, [&] { return s.CreateNewGuild(""); }, false, "", {}},
        {"create: in a guild", [&] { Join(); }, [&] { return s.CreateNewGuild("新宗"); }, false,
         "退出当前所在宗门才能建立新的宗门", {}},
        {"create: 500 gold", [&] { Gold(500); }, [&] { return s.CreateNewGuild("新宗"); }, true, "", {158}},
        {"leave: no guild", none, [&] { return s.LeaveGuild(); }, false, "你还未加入任何宗门", {}},
        {"leave: the master", [&] { Join(1, GP_Master); }, [&] { return s.LeaveGuild(); }, false, "宗主不能离开宗门", {}},
        {"leave: a member", [&] { Join(); }, [&] { return s.LeaveGuild(); }, true, "", {163}},
        {"dismiss: no guild", none, [&] { return s.DismissGuild(); }, false, "你还未加入任何宗门", {}},
        {"dismiss: not the master", [&] { Join(1, GP_Elder); }, [&] { return s.DismissGuild(); }, false,
         "只有宗主才能执行此操作", {}},
        {"dismiss: the master", [&] { Join(1, GP_Master); }, [&] { return s.DismissGuild(); }, true, "", {166}},
        {"talk: empty", [&] { Join(); }, [&] { return s.Talk(""); }, false, "", {}},
        {"talk: no guild", none, [&] { return s.Talk("hi"); }, false, "你还未加入任何宗门", {}},
        {"talk", [&] { Join(); }, [&] { return s.Talk("hi"); }, true, "", {57}},
        {"cancel: never applied", none, [&] { return s.CancelApply("天音", false); }, false, "你未向该宗门递交过申请", {}},
        {"agree: no guild", none, [&] { return s.AgreeApplicant("Cat"); }, false, "你还未加入任何宗门", {}},
        {"deny: empty", [&] { Join(); }, [&] { return s.DenyApplicant("", false); }, false, "", {}},
        {"expel: by an elder", [&] { Join(1, GP_Elder); }, [&] { return s.ExpelMember("Ann", false); }, true, "",
         {164}},
        {"announce: no guild", none, [&] { return s.PublicAnnouncement("x", false); }, false, "你还未加入任何宗门",
         {}},
        {"announce: by an elder", [&] { Join(1, GP_Elder); }, [&] { return s.PublicAnnouncement("x", false); }, true,
         "", {189}},
        {"apply state: no guild", none, [&] { return s.ChangeApplyState(true, false); }, false,
         "你还未加入任何宗门", {}},
        {"position: no guild", none, [&] { return s.ChangePosition("Ann", 2); }, false, "你还未加入任何宗门", {}},
        {"abdicate: the master", [&] { Join(1, GP_Master); }, [&] { return s.Abdicate("Bob"); }, true, "", {187}},
        {"applicants: not the master", [&] { Join(1, GP_Elder); }, [&] { return s.AskApplicantList(); }, false, "",
         {}},
        {"applicants: the master", [&] { Join(1, GP_Master); }, [&] { return s.AskApplicantList(); }, true, "",
         {161}},
        {"members: no guild", none, [&] { return s.AskMemberList(); }, false, "", {}},
        {"members", [&] { Join(); }, [&] { return s.AskMemberList(); }, true, "", {162}},
        {"prayer: no guild", none, [&] { return s.Activity_TestContribution(0, false); }, false,
         "你还未加入任何宗门", {}},
        {"prayer: hall closed at level 0", [&] { Join(0); }, [&] { return s.Activity_Contribution(0); }, false,
         "你还未开启宗门大厅", {}},
        {"level up", none, [&] { return s.SureUp(); }, true, "", {201}},
        {"stamina", none, [&] { return s.OnGetTiLi(); }, true, "", {202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a guild; those that need one join in prepare.
        subject->guild.reset();
        c.prepare();
        // Packets that prepare may have caused are dropped, so the ids below belong to the request
        // alone.
        TakeFrames();
        EXPECT_EQ(c.sent, c.request());
        EXPECT_EQ(c.toast, TakeToast());
        // Checked for refusals too: returning false is not enough, nothing may have been sent.
        EXPECT_EQ(c.ids, TakeIds());
    }
}

TEST_F(GuildSubject, ShortGoldOpensTheChargePrompt) {
    // One short of the 500 with which the request table founds a guild, so this pins the lower
    // side of the price.
    Gold(499);
    EXPECT_FALSE(subject->CreateNewGuild("新宗"));
    EXPECT_EQ("元宝不足", BoxText());
    EXPECT_TRUE(TakeIds().empty());
    CloseBox();
}

TEST_F(GuildSubject, WithoutAHeroNothingIsSent) {
    stl::shared_ptr<QMGuildSubject> loose = stl::shared_ptr<QMGuildSubject>::make();
    // Initialize accepts a null hero, so each request has to test for one itself. SureUp and
    // OnGetTiLi, which need no guild, are refused here as well.
    ASSERT_TRUE(loose->Initialize(nullptr, 1, nullptr));
    EXPECT_FALSE(loose->CreateNewGuild("新宗"));
    EXPECT_FALSE(loose->ApplyGuild("天音", false));
    EXPECT_FALSE(loose->AskGuildList(0, 0));
    EXPECT_FALSE(loose->SureUp());
    EXPECT_FALSE(loose->OnGetTiLi());
    EXPECT_TRUE(loose->MyName().IsEmpty());
    EXPECT_TRUE(TakeIds().empty());
}

TEST_F(GuildSubject, ApplicationsAreAtMostThreeAndNeverTwiceTheSameGuild) {
    for (const char* name : {"天音", "焚香", "鬼王"}) {
        // The request only sends 167. The second call, with true, is the answer that records the
        // application, shows the toast and fires code 1.
        EXPECT_TRUE(subject->ApplyGuild(name, false));
        EXPECT_EQ(Ids{167}, TakeIds());
        subject->ApplyGuild(name, true);
        EXPECT_EQ(5, ToastMode()) << name;
        EXPECT_EQ(std::string("你向宗门<") + name + ">递交了加入申请", TakeToast());
        EXPECT_EQ(Strings{std::string("1:0:") + name}, TakeFired());
    }
    // Three applications are recorded by now, so the fourth is refused locally. Its toast has mode
    // 3, while the news of an accepted application has mode 5.
    EXPECT_FALSE(subject->ApplyGuild("合欢", false));
    EXPECT_EQ(3, ToastMode());
    EXPECT_EQ("最多只能向3个宗门递交申请", TakeToast());

    subject->CancelApply("焚香", true);
    EXPECT_EQ("你取消了向宗门<焚香>递交的加入申请", TakeToast());
    EXPECT_EQ(Strings{"2:0:焚香"}, TakeFired());
    // A Latin name replaces the list because the following checks turn on upper and lower case,
    // which the Chinese names do not have.
    subject->applications = {"Tianyin"};
    EXPECT_FALSE(subject->ApplyGuild("TIANYIN", false));
    EXPECT_EQ("已向该宗门递交过申请了", TakeToast());
    EXPECT_TRUE(subject->HasApplyGuild("tianyin"));
    // The request is matched without regard to case and sends 169. It fires no event, as the list
    // at the end of the test shows.
    EXPECT_TRUE(subject->CancelApply("tianYIN", false));
    EXPECT_EQ(Ids{169}, TakeIds());

    // A repeated answer keeps one entry; a refusal takes it out, whatever the case.
    subject->ApplyGuild("tianyin", true);
    EXPECT_EQ(1u, subject->applications.size());
    TakeToast();
    subject->ApplyDenied("TianYin");
    EXPECT_EQ("宗门<TianYin>拒绝了你递交的加入申请", TakeToast());
    EXPECT_TRUE(subject->applications.empty());
    // Code 2 reports both ways an application ends: value 0 above for the hero's own cancelling,
    // and -1 here for the guild's refusal.
    EXPECT_EQ((Strings{"1:0:tianyin", "2:-1:TianYin"}), TakeFired());
}

TEST_F(GuildSubject, GuildListPagesAndTheRequestStamp) {
    // Seven rows of a total of ten: the list gets its full size at once, and the last three rows
    // stay blank until a later page. The empty piece between the two semicolons is skipped.
    subject->UpdateGuildList(Page(0, 10, 7, 77, "天音;;焚香"));
    EXPECT_EQ(Strings{"18:0"}, TakeFired());
    EXPECT_EQ("G0,G1,G2,G3,G4,G5,G6,-,-,-", ListNames());
    EXPECT_EQ(77u, subject->listStamp);
    EXPECT_EQ((std::vector<kdx_singlebyte::XString>{"天音", "焚香"}), subject->rankingNames);

    // The stamp goes with a start not beyond the last one asked.
    struct Ask {
        unsigned start;
        int stamp;
    };
    // Each start is compared with the one asked before it. 7 is beyond the initial place and sends
    // 0; 0 sends 77 twice; 14 is beyond 0 and sends 0; 7 is not beyond 14 and sends 77. The order
    // of the asks therefore matters.
    for (const Ask& a : {Ask{7, 0}, Ask{0, 77}, Ask{0, 77}, Ask{14, 0}, Ask{7, 77}}) {
        // The first argument, 99, shows up nowhere in the expected frame, which holds only the
        // stamp and the start.
        EXPECT_TRUE(subject->AskGuildList(99, a.start));
        EXPECT_EQ(std::vector<capturing_app_support::Bytes>{test_support::IntIntPacketFrame(160, a.stamp, a.start)},
                  TakeFrames())
            << a.start;
    }

    // A later page: only its own rows, never past the total; ranking kept.
    subject->UpdateGuildList(Page(7, 10, 7, 5, "x"));
    EXPECT_EQ(Strings{"18:7"}, TakeFired());
    EXPECT_EQ("G0,G1,G2,G3,G4,G5,G6,G7,G8,G9", ListNames());
    EXPECT_EQ(77u, subject->listStamp);
    EXPECT_EQ(2u, subject->rankingNames.size());

    // The end of the list, then a shrinking total.
    subject->UpdateGuildList(Page(10, 10, 0));
    EXPECT_EQ(Strings{"18:-1"}, TakeFired());
    EXPECT_EQ(10u, subject->guildList.size());
    // The total drops from 10 to 8, so G8 and G9 are cut off while row 7 is written.
    subject->UpdateGuildList(Page(7, 8, 1));
    EXPECT_EQ(Strings{"18:7"}, TakeFired());
    EXPECT_EQ("G0,G1,G2,G3,G4,G5,G6,G7", ListNames());

    // A start past the total writes nothing.
    subject->UpdateGuildList(Page(12, 8, 3));
    EXPECT_EQ(Strings{"18:-1"}, TakeFired());
    EXPECT_EQ(8u, subject->guildList.size());

    // A total no list holds is refused whole.
    subject->UpdateGuildList(Page(0, QMGuildSubject::c_MaxListTotal + 1, 7, 1, "y"));
    EXPECT_TRUE(TakeFired().empty());
    EXPECT_EQ(8u, subject->guildList.size());
    EXPECT_EQ(77u, subject->listStamp);
    EXPECT_EQ(2u, subject->rankingNames.size());
}

TEST_F(GuildSubject, JoiningAndLeavingTheGuild) {
    // A pending application shows that joining clears the list.
    subject->applications = {"天音"};
    Tessarine::NetPacket_SynchGuildInfo info(159);
    info.name = "青云";
    info.master = "Boss";
    info.level = 2;
    info.contribution = 40;
    subject->UpdateGuildInfo(info);
    ASSERT_TRUE(subject->HasGuild());
    EXPECT_EQ("青云", std::string(subject->GetGuildName().c_str()));
    EXPECT_EQ(40u, subject->contribution);
    EXPECT_TRUE(subject->applications.empty());
    EXPECT_EQ(5, ToastMode());
    EXPECT_EQ("你加入了宗门<青云>", TakeToast());
    EXPECT_EQ(Strings{"4:0"}, TakeFired());

    // The same info again is only a refresh: code 17 and no toast, where the first one fired code
    // 4.
    subject->UpdateGuildInfo(info);
    EXPECT_EQ("", TakeToast());
    EXPECT_EQ(Strings{"17:0"}, TakeFired());

    // Founding a guild: the master is told nothing.
    subject->guild.reset();
    // The hero is called "Me", so the master is recognised without regard to case.
    info.master = "me";
    subject->UpdateGuildInfo(info);
    EXPECT_EQ("", TakeToast());
    EXPECT_EQ(Strings{"4:0"}, TakeFired());

    // When the hero leaves, the hero sees a toast and the guild is gone. When another member
    // leaves, there is a chat line and the guild stays. The names are written in mixed case to
    // show that the comparison ignores it.
    struct Case {
        const char* what;
        bool expelled;
        const char* name;
        const char* toast;
        Strings chat;
        Strings events;
        bool stays;
    };
    const Case cases[] = {
        {"a member leaves", false, "ann", "", {"【ann】离开了宗门，从此成为孤魂野鬼。。。"}, {"6:0:ann"}, true},
        {"a member is expelled", true, "Bob", "", {"【Bob】被踢出了宗门，大家欢送。。。"}, {"6:0:Bob"}, true},
        {"an empty name", false, "", "", {}, {}, true},
        {"the hero leaves", false, "ME", "你离开了宗门<青云>", {}, {"0:0"}, false},
        {"the hero is expelled", true, "Me", "你被开除出了宗门<青云>", {}, {"0:0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Joined anew for each case, because a case may have removed a member or the whole guild.
        Join();
        // Values other than zero are needed to tell a reset from a field that was never set.
        subject->contribution = 9;
        subject->consumeContribution = 4;
        if (c.expelled)
            subject->MemberBeExpeled(c.name);
        else
            subject->MemberLeaveGuild(c.name);
        if (*c.toast) {
            EXPECT_EQ(5, ToastMode());
        }
        EXPECT_EQ(c.toast, TakeToast());
        EXPECT_EQ(c.chat, TakeChat());
        EXPECT_EQ(c.events, TakeFired());
        EXPECT_EQ(c.stays, subject->HasGuild());
        EXPECT_EQ(c.stays ? 9u : 0u, subject->contribution);
        EXPECT_EQ(c.stays ? 4u : 0u, subject->get_ConsumeContribution());
        // After the hero left there is no guild to ask, and the empty name was no member, so both
        // are left out.
        if (c.stays && *c.name) {
            EXPECT_FALSE(subject->guild->HasMember(c.name));
        }
    }

    // Without a guild another member's leaving only says so.
    subject->MemberLeaveGuild("Ann");
    subject->MemberBeExpeled("Ann");
    // Each of the two calls fires code 0, and no news line is written.
    EXPECT_EQ((Strings{"0:0", "0:0"}), TakeFired());
    EXPECT_TRUE(TakeChat().empty());
}

TEST_F(GuildSubject, DismissalOpensOneBox) {
    Join();
    subject->contribution = 9;
    subject->GuildDismissed();
    EXPECT_FALSE(subject->HasGuild());
    EXPECT_EQ(0u, subject->contribution);
    EXPECT_EQ(Strings{"7:0"}, TakeFired());
    EXPECT_EQ("你所在的宗门被解散了", BoxText());
    EXPECT_EQ("确  定", ButtonText(Tessarine::MessageLayer::kTagButton1));
    // The box is closed so that the null check at the end proves that the second dismissal opened
    // none.
    CloseBox();

    // The guild is already gone, so a repeated message fires only code 0 instead of code 7.
    subject->GuildDismissed();
    EXPECT_EQ(Strings{"0:0"}, TakeFired());
    EXPECT_EQ(nullptr, Box());
}

TEST_F(GuildSubject, MembersJoiningAndApplicants) {
    Join(1, GP_Master);
    Tessarine::GuildMemberNetDefine cat;
    cat.name = "Cat";
    // The position sits above the lowest bit of the flags, hence the shift by one.
    cat.flags = GP_Member << 1;
    subject->MemberJoinGuild(cat);
    EXPECT_EQ(Strings{"【Cat】加入了宗门，大家鼓爪欢迎~"}, TakeChat());
    EXPECT_EQ(Strings{"5:0:Cat"}, TakeFired());
    // The same member in another case is a duplicate and causes neither news nor an event.
    cat.name = "CAT";
    subject->MemberJoinGuild(cat);
    EXPECT_TRUE(TakeChat().empty());
    EXPECT_TRUE(TakeFired().empty());

    Tessarine::NetPacket_SynchApplicant applicant(168);
    applicant.applicant.name = "Dan";
    subject->ApplicantAdded(applicant);
    EXPECT_EQ(5, ToastMode());
    EXPECT_EQ("【Dan】申请加入宗门", TakeToast());
    EXPECT_TRUE(subject->IsShowCheck());
    // A repeated application shows no second toast, but code 20 fires both times.
    subject->ApplicantAdded(applicant);
    EXPECT_EQ("", TakeToast());
    EXPECT_EQ((Strings{"20:0:Dan", "20:0:Dan"}), TakeFired());

    subject->DenyApplicant("Eve", true);
    subject->ApplicantCanceled("Eve");
    EXPECT_TRUE(TakeFired().empty()) << "unknown applicants change nothing";
    // "dan" removes Dan, and with the last applicant gone the check mark goes out.
    subject->DenyApplicant("dan", true);
    EXPECT_EQ(Strings{"3:0:dan"}, TakeFired());
    EXPECT_FALSE(subject->IsShowCheck());
}

// 181: the hero's own toast, the news line, the model and the events.
TEST_F(GuildSubject, PositionChangesWriteTheirNews) {
    Join();
    // A null chat text means that no news line may appear; an empty toast means that nothing is
    // shown to the hero.
    struct Case {
        const char* name;
        int position;
        const char* toast;
        const char* chat;
        Strings events;
    };
    // The cases share one guild, so each change starts from the position left before it. Me rises
    // to elder and is then lowered again. Naming Ann master also fires code 17, and the news names
    // the old master Boss. Positions 4 and -1 and an unknown member are ignored.
    const Case cases[] = {
        {"Ann", GP_Elder, "", "【Ann】被升职为【长老】", {"9:0:Ann"}},
        {"bob", GP_Member, "", "【bob】被降职为【门众】", {"9:0:bob"}},
        {"me", GP_Elder, "你被升职为【长老】", "【me】被升职为【长老】", {"9:0:me"}},
        {"Me", GP_Member, "你被降职为【门众】", "【Me】被降职为【门众】", {"9:0:Me"}},
        {"Ann", GP_Master, "", "【Boss】指定【Ann】为新一任宗主！", {"9:0:Ann", "17:0"}},
        {"Ann", 4, "", nullptr, {}},
        {"Ann", -1, "", nullptr, {}},
        {"Nobody", GP_Elder, "", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.position));
        subject->MemberPositionChanged(c.name, c.position);
        if (*c.toast) {
            EXPECT_EQ(5, ToastMode());
        }
        EXPECT_EQ(c.toast, TakeToast());
        EXPECT_EQ(c.chat ? Strings{c.chat} : Strings{}, TakeChat());
        EXPECT_EQ(c.events, TakeFired());
    }
    EXPECT_EQ("Ann", std::string(subject->guild->Master.c_str()));
    EXPECT_EQ("宗主", std::string(subject->GetGuildPosition("ANN").c_str()));
    // A plain member has no title, so the result is empty for Bob after his demotion.
    EXPECT_EQ("", std::string(subject->GetGuildPosition("Bob").c_str()));
}

// 180: the news by kind, the saving, the stored contribution and event 9.
TEST_F(GuildSubject, ContributionChangesByKind) {
    Join();
    // The known start makes code 15 easy to follow, since it carries the running saving: 100 + 30
    // = 130, then + 25 = 155, then + 5 = 160.
    subject->guild->Saving = 100;
    // value is the member's new contribution and amount is what the saving gains. The news of kind
    // 1 prints shown, while kind 2 prints amount: 40 for Ann's donation, 30 for Bob's summoning.
    struct Case {
        const char* what;
        const char* name;
        int value;
        unsigned amount;
        int kind;
        int shown;
        const char* toast;
        const char* chat;
        Strings events;
    };
    const Case cases[] = {
        {"a donation", "Ann", 500, 0, 1, 40, "", "【Ann】通过捐献，为宗门增加了【40】经验值", {"9:0:Ann"}},
        {"a summoning", "Bob", 300, 30, 2, 0, "", "【Bob】通过唤魔，为宗门增加了【30】经验值",
         {"15:130", "9:0:Bob"}},
        {"the hero's summoning", "ME", 50, 25, 2, 0, "恭喜唤魔成功，获得今天的唤魔奖励：25贡献值",
         "恭喜唤魔成功，获得今天的唤魔奖励：25贡献值", {"15:155", "9:0:ME"}},
        {"another kind", "Ann", 600, 0, 3, 0, "", nullptr, {"9:0:Ann"}},
        {"not a member: saving only", "Zed", 10, 5, 2, 0, "", nullptr, {"15:160", "9:0:Zed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        subject->MemberContributionChanged(c.name, c.value, c.amount, c.kind, c.shown);
        if (*c.toast) {
            EXPECT_EQ(3, ToastMode());
        }
        EXPECT_EQ(c.toast, TakeToast());
        EXPECT_EQ(c.chat ? Strings{c.chat} : Strings{}, TakeChat());
        EXPECT_EQ(c.events, TakeFired());
    }
    // The value replaces the stored one and is not added: Ann was sent 500 and then 600, and ends
    // at 600.
    EXPECT_EQ(600u, subject->guild->FindMemberContribution("Ann"));
    EXPECT_EQ(300u, subject->guild->FindMemberContribution("Bob"));
    EXPECT_EQ(50u, subject->guild->FindMemberContribution("Me"));
    // A contribution from a name outside the guild raises the saving but creates no member.
    EXPECT_FALSE(subject->guild->HasMember("Zed"));
}

TEST_F(GuildSubject, RankAndLevelNews) {
    Join();
    struct Case {
        unsigned rank;
        const char* chat;
    };
    // The old rank in each line is the one stored by the step before, beginning with the 3 that
    // Join sets. Code 12 carries the new rank.
    for (const Case& c : {Case{1, "宗门排名从【第3名】升到了【第1名】，大家鼓爪庆祝啊~"},
                          Case{1, "宗门排名从【第1名】降到了【第1名】，大家要努力啊。。。"},
                          Case{9, "宗门排名从【第1名】降到了【第9名】，大家要努力啊。。。"}}) {
        subject->UpdateGuildRank(c.rank);
        EXPECT_EQ(Strings{c.chat}, TakeChat());
        EXPECT_EQ(Strings{"12:" + std::to_string(c.rank)}, TakeFired());
    }
    subject->UpdateGuildLevel(2);
    EXPECT_EQ(Strings{"宗门成功升至【2级】，大家鼓爪庆祝啊~"}, TakeChat());
    EXPECT_EQ(Strings{"13:2"}, TakeFired());
    EXPECT_EQ(2, subject->guild->Lev);

    // With true the text is applied to the guild and announced. The request table makes the same
    // call with false, which only sends 189.
    subject->PublicAnnouncement("明日攻城", true);
    EXPECT_EQ(Strings{"[公告]明日攻城"}, TakeChat());
    EXPECT_EQ(Strings{"8:0:明日攻城"}, TakeFired());
    EXPECT_EQ("明日攻城", std::string(subject->guild->Announce.c_str()));

    subject->ChangeApplyState(true, true);
    EXPECT_EQ("已禁止其他玩家申请加入宗门", TakeToast());
    subject->ChangeApplyState(false, true);
    EXPECT_EQ("已允许其他玩家申请加入宗门", TakeToast());
    EXPECT_EQ((Strings{"11:0", "11:0"}), TakeFired());
    // The lowest bit of Flag means that applications are forbidden, so allowing them again must
    // leave it clear.
    EXPECT_EQ(0, subject->guild->Flag & 1);

    subject->guild.reset();
    subject->PublicAnnouncement("x", true);
    subject->ChangeApplyState(true, true);
    subject->UpdateGuildRank(1);
    subject->UpdateGuildLevel(3);
    // Without a guild, four calls give just two events of code 0, and none of them writes news.
    EXPECT_EQ((Strings{"0:0", "0:0"}), TakeFired());
    EXPECT_TRUE(TakeChat().empty());
}

TEST_F(GuildSubject, SkillsBecomeTheHerosBattleBonus) {
    Join(3);
    struct Case {
        // One skill record, the battle values it must raise, and the x and y that each of them
        // gets.
        unsigned record;
        std::vector<int> positions;
        long x;
        long y;
    };
    const Case cases[] = {
        {9131, {Tessarine::BDC_Strenth, Tessarine::BDC_Dexterity, Tessarine::BDC_Intelligence}, 7, 2},
        {9132, {Tessarine::BDC_PhysicDamage}, 4, 1},
        {9134, {Tessarine::BDC_Injury}, 3, 0},
        {9133, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // The second id must add nothing: the expected sums come from the first record alone.
        subject->guild->learnable = {Guid(c.record), Guid(0x7777)};
        // Cleared first, so that the check below proves that UpdateBD itself marks the hero's
        // values as changed.
        hero->dirtyMask = 0;
        subject->UpdateBD();
        EXPECT_NE(0u, hero->dirtyMask & subject->dirtyBit);
        // All positions are read, not just the expected ones, so a bonus in the wrong place or one
        // left over from the case before is found. Record 9133 must leave the whole range at 0.
        for (int p = Tessarine::BDC_MaxLife; p <= Tessarine::BDC_Count; ++p) {
            const bool hit = std::find(c.positions.begin(), c.positions.end(), p) != c.positions.end();
            EXPECT_EQ(hit ? c.x : 0, subject->battleData.Pair(p)->x) << p;
            EXPECT_EQ(hit ? c.y : 0, subject->battleData.Pair(p)->y) << p;
        }
    }
    // Two skills add up; leaving the guild takes the bonus away.
    GiveSkill(0, 9102);
    GiveSkill(1, 9112);
    // The slot holds 9102, yet the question is answered for 9101: a family is asked for by its
    // first level, and asking with 9102 gives false.
    EXPECT_TRUE(subject->IsStudySkill(Guid(9101)));
    EXPECT_TRUE(subject->IsStudySkill(Guid(9111)));
    EXPECT_FALSE(subject->IsStudySkill(Guid(9102)));
    subject->UpdateBD();
    EXPECT_EQ(20, subject->battleData.PhysicDamage.x);
    EXPECT_EQ(200, subject->battleData.MaxLife.x);
    // UpdateBD is not called again here, so leaving has to take the bonus away by itself.
    subject->MemberLeaveGuild("Me");
    EXPECT_EQ(0, subject->battleData.PhysicDamage.x);
    EXPECT_EQ(0, subject->battleData.MaxLife.x);
    EXPECT_FALSE(subject->IsStudySkill(Guid(9101)));
}

// A first level that names no Lv1 is its family's all the same, and two such
// families are not one.
TEST_F(GuildSubject, StudiedFamiliesWhoseFirstLevelNamesNoLv1) {
    Join(3);
    GiveSkill(0, 9141);
    EXPECT_TRUE(subject->IsStudySkill(Guid(9141)));
    // 9151 is the first level of another family that was never studied. The empty id on the next
    // line belongs to no family.
    EXPECT_FALSE(subject->IsStudySkill(Guid(9151)));
    EXPECT_FALSE(subject->IsStudySkill(_GUID()));
    // Slot 0 now holds the second level, and the family is still found through its first.
    GiveSkill(0, 9142);
    EXPECT_TRUE(subject->IsStudySkill(Guid(9141)));
}

TEST_F(GuildSubject, FunctionsOpenByGuildLevel) {
    struct Case {
        int level;
        bool hall;
        bool academy;
        bool five;
    };
    EXPECT_FALSE(subject->IsStartFunction(QMGuildSubject::c_FunctionHall)) << "no guild";
    // The hall opens at guild level 1 and the academy at 2. Function 5 is still closed at 2 and is
    // open at 9.
    for (const Case& c : {Case{0, false, false, false}, Case{1, true, false, false}, Case{2, true, true, false},
                          Case{9, true, true, true}}) {
        Join(c.level);
        EXPECT_EQ(c.hall, subject->IsStartFunction(QMGuildSubject::c_FunctionHall)) << c.level;
        EXPECT_EQ(c.academy, subject->IsStartFunction(QMGuildSubject::c_FunctionAcademy)) << c.level;
        EXPECT_EQ(c.five, subject->IsStartFunction(5)) << c.level;
    }
    // The required levels come from this shared table. Without it the hall stays closed, even
    // though the guild has level 9.
    Tessarine::theAtt.guildTips.clear();
    EXPECT_FALSE(subject->IsStartFunction(QMGuildSubject::c_FunctionHall));
}

// The skill donation test: each refusal's text, then the donation itself.
TEST_F(GuildSubject, SkillDonationNamesWhyNot) {
    // The guild's level, the skill record placed in the slot, and the slot that is asked for. The
    // same record family can be refused for different reasons: 9102 waits for guild level 3, while
    // 9103 has no higher level to reach.
    struct Case {
        const char* what;
        int guildLevel;  // -1: no guild
        unsigned record;
        unsigned slot;
        bool ok;
        const char* toast;
    };
    const Case cases[] = {
        {"no guild", -1, 9101, 0, false, "你还未加入任何宗门"},
        {"academy closed", 1, 9101, 0, false, "你还未开启宗门书院"},
        {"no such slot", 2, 9101, 5, false, "此技能没达到升级条件"},
        {"single-row family", 2, 9121, 2, false, "此技能没达到升级条件"},
        {"level 1 may rise", 2, 9101, 0, true, ""},
        {"level 2 waits for guild level 3", 2, 9102, 0, false, "宗门等级达到3等级后才可捐献"},
        {"level 3 is the last", 3, 9103, 0, false, "宗门技能已经达到最高级"},
        {"family B at its cap", 2, 9112, 1, false, "宗门技能已经达到最高级"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        subject->guild.reset();
        if (c.guildLevel >= 0) {
            Join(c.guildLevel);
            // Slot 5 is one that must be refused, so the skill goes into slot 0 instead and only
            // the tested call sees the number 5.
            GiveSkill(c.slot < 5 ? c.slot : 0, c.record);
        }
        EXPECT_EQ(c.ok, subject->Activity_TestMaterial(0, true, c.slot));
        EXPECT_EQ(c.toast, TakeToast());
    }
    // The test function only answers and explains; even the case that passes sends nothing.
    // Sending is left to Activity_Material below.
    EXPECT_TRUE(TakeIds().empty());

    Join(2);
    GiveSkill(0, 9101);
    EXPECT_TRUE(subject->Activity_Material(0, 0));
    EXPECT_EQ(std::vector<capturing_app_support::Bytes>{test_support::IntIntPacketFrame(198, 0, 0)}, TakeFrames());

    // The guild level a skill needs to rise past its level.
    const Tessarine::SkillAttribute* l1 =
        Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>().FindAttribute(9101);
    const Tessarine::SkillAttribute* l3 =
        Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>().FindAttribute(9103);
    // Both records are needed for the checks that follow, so a missing one stops the test here.
    ASSERT_TRUE(l1 && l3);
    // The level asked for is that of the next step: from the first level it is 1, while 9103 has
    // nothing above it and falls back to the guild's own level 2.
    EXPECT_EQ(1u, subject->GetSkillUpForGuildLevel(0, l1));
    EXPECT_EQ(2u, subject->GetSkillUpForGuildLevel(0, l3)) << "none above: the guild's level";
    EXPECT_EQ(2u, subject->GetSkillUpForGuildLevel(0, nullptr));
    EXPECT_EQ(0u, subject->GetSkillUpForGuildLevel(7, l1)) << "no rules";
    subject->guild.reset();
    EXPECT_EQ(0u, subject->GetSkillUpForGuildLevel(0, l1));
}

TEST_F(GuildSubject, QueriesAndRedDots) {
    struct Bit {
        unsigned bit;
        bool want;
        bool result;
    };
    // Bits 0, 2 and 31 are set; bit 31 is the sign bit, so the stored number is negative.
    subject->bits = static_cast<int32_t>(0x80000005u);
    // The answer is whether the bit would have to change to become the wanted value. Bit 0 is set,
    // so wanting false gives true and wanting true gives false. Bits 32 and 40 lie beyond the
    // field and read as clear.
    for (const Bit& b : {Bit{0, false, true}, Bit{0, true, false}, Bit{1, false, false}, Bit{1, true, true},
                         Bit{31, false, true}, Bit{32, true, true}, Bit{40, false, false}})
        EXPECT_EQ(b.result, subject->TestChgBit(b.bit, b.want)) << b.bit << " " << b.want;

    EXPECT_FALSE(subject->IsShowNotify()) << "no guild";
    Join(1, GP_Master);
    EXPECT_TRUE(subject->IsShowStationNotify());
    // Once this value is 1 the station mark goes out. With no applicants waiting, the general mark
    // is out as well.
    hero->ModifySingleValue(Tessarine::SVC_GuildStation, 1, false, false);
    EXPECT_FALSE(subject->IsShowStationNotify());
    EXPECT_FALSE(subject->IsShowNotify());
    Tessarine::ApplicantListNetDefine dan;
    dan.name = "Dan";
    subject->guild->applicants.push_back(dan);
    // One waiting applicant is enough to bring the mark back for the master.
    EXPECT_TRUE(subject->IsShowNotify());

    EXPECT_EQ("宗主", std::string(subject->GetGuildPosition("me").c_str()));
    EXPECT_EQ("长老", std::string(subject->GetGuildPosition("BOB").c_str()));
    EXPECT_EQ("", std::string(subject->GetGuildPosition("Ann").c_str()));
    // A plain member and an unknown name give the same empty text, so the result cannot tell them
    // apart.
    EXPECT_EQ("", std::string(subject->GetGuildPosition("Nobody").c_str()));
}

TEST_F(GuildSubject, TheHerosOwnChangesReachItsMemberEntry) {
    subject->OnOwnerLevelChanged(40);
    EXPECT_TRUE(TakeFired().empty()) << "no guild";
    Join();
    subject->OnOwnerLevelChanged(40);
    subject->OnOwnerOnlineChanged(true);
    subject->OnOwnerNameChanged("Me", "Mo");
    // The rename is reported under the new name, the two changes before it under the old one.
    EXPECT_EQ((Strings{"9:0:Me", "9:0:Me", "9:0:Mo"}), TakeFired());
    const Tessarine::QMGuildMemberInfo* me = subject->guild->FindMember("Mo");
    ASSERT_NE(nullptr, me);
    EXPECT_EQ(40, me->level);
    EXPECT_TRUE(me->IsOnline());
}

TEST_F(GuildSubject, LoadingThePage) {
    // flag chooses the key that holds the bits: MyBit when it is 1, Bit when it is 0. A page
    // carrying only the other key gives 0.
    struct Case {
        const char* what;
        const char* xml;
        signed char flag;
        const char* guildName;  // null: no guild
        int bits;
    };
    const Case cases[] = {
        {"the guild child", "<Guild Name=\"旧\" Bit=\"3\"><guild Name=\"青云\" Lev=\"2\"/></Guild>", 0, "青云", 3},
        {"the name only", "<Guild Name=\"天音\" MyBit=\"6\"/>", 1, "天音", 6},
        {"MyBit is not read without the flag", "<Guild Name=\"天音\" MyBit=\"6\"/>", 0, "天音", 0},
        {"Bit is not read with the flag", "<Guild Name=\"天音\" Bit=\"6\"/>", 1, "天音", 0},
        {"an empty name drops the guild", "<Guild Name=\"\" Bit=\"1\"/>", 0, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hero is already in a guild before each page, which lets the empty name show that
        // loading can also remove one.
        Join();
        kdx_singlebyte::XmlParse page;
        ASSERT_NE(nullptr, page.Parse(c.xml, static_cast<unsigned long>(std::strlen(c.xml))));
        EXPECT_TRUE(subject->SerializeXml(page, 1, c.flag));
        EXPECT_EQ(c.guildName != nullptr, subject->HasGuild());
        if (c.guildName) {
            EXPECT_EQ(c.guildName, std::string(subject->GetGuildName().c_str()));
        }
        EXPECT_EQ(c.bits, subject->bits);
    }

    // Writing and reading back keeps the values; the key follows the flag.
    Join(2);
    subject->applications = {"天音", "焚香"};
    subject->contribution = 70;
    subject->consumeContribution = 20;
    subject->bits = 9;
    subject->qiFuNum = 2;
    REF<kdx_singlebyte::XmlNode> node;
    node.CreateInstance(kdx_singlebyte::XString("Guild"));
    // The second argument is the direction: 0 writes into the node, 1 reads from it.
    EXPECT_TRUE(subject->SerializeXml(*node, 0, 1));
    EXPECT_EQ("9", std::string(node->FindAttribValue("MyBit").c_str()));
    // A fresh subject for the same hero starts without these values, so whatever it holds
    // afterwards came from the node.
    stl::shared_ptr<QMGuildSubject> copy = stl::shared_ptr<QMGuildSubject>::make();
    ASSERT_TRUE(copy->Initialize(hero.get(), 1, nullptr));
    EXPECT_TRUE(copy->SerializeXml(*node, 1, 1));
    ASSERT_TRUE(copy->HasGuild());
    EXPECT_EQ("青云", std::string(copy->GetGuildName().c_str()));
    EXPECT_EQ(2, copy->guild->Lev);
    EXPECT_EQ(subject->applications, copy->applications);
    EXPECT_EQ(70u, copy->contribution);
    EXPECT_EQ(20u, copy->get_ConsumeContribution());
    EXPECT_EQ(9, copy->bits);
    EXPECT_EQ(2, copy->qiFuNum);
}

}  // namespace qmguildsubject_test
