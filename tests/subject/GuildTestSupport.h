/*
 * Builds the small world in which guild code runs: an app, a scene, replaced guild tables, one
 * hero and his guild subject. SetUp leaves the hero without a guild; a test calls Join() to place
 * him in one and may then call GiveSkill(), which needs that guild. Events, chat lines and sent
 * packets collect while the test acts, and the Take methods hand out what is new since the last
 * call. The tables are global state shared with other tests, so SetUp saves them before changing
 * them and TearDown puts them back.
 */
#pragma once
// Shared by the guild subject and guild packet tests: a lead hero "Me" with a
// guild subject on a captured connection and a running scene, its events,
// toasts, guild chat lines and sent packet ids recorded, and guild tables
// and skill records of a small sample world.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "subject/QMGuildSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/MoneyClassify.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMChat.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace guild_test_support {

using Tessarine::GuildEvent;
using Tessarine::QMGuild;
using Tessarine::QMGuildSubject;
using Tessarine::QMHeroUnit;

// The GUID text of skill record n.
inline std::string G(unsigned n) {
    char text[64];
    // The number is written twice as four hex digits: 9101 is 0x238D and gives
    // "6D00238D-0000-0000-0000-00000000238D". A number above 0xFFFF would need more digits and
    // break the GUID's shape.
    std::snprintf(text, sizeof text, "6D00%04X-0000-0000-0000-00000000%04X", n, n);
    return text;
}
inline _GUID Guid(unsigned n) { return _String2Guid(G(n).c_str()); }

inline std::string SkillItem(unsigned id, const std::string& attrs) {
    // ID and Guid both come from the same number, which lets records link to each other through
    // G(). attrs is pasted in as it is, so it must already be well-formed XML attributes.
    return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + G(id) + "\" " + attrs + "/>";
}

// Family A: 9101 -> 9102 -> 9103; family B: 9111 -> 9112; family C: 9121.
// 9131..9134: single records of passive kinds 13, 1, 7 and 14.
// 9141 -> 9142 and 9151: families whose first level names no Lv1.
inline std::string GuildSkillRecords() {
    std::string t = "<Table IID=\"14266672149283339446\" NextID=\"10000\" ReuseID=\"1\" Version=\"1\">";
    // The first level names itself as Lv1 and each later level names the first one. NextSkill
    // leads to the following level and is left out on the last, which ends the chain. The first
    // number of PassiveValue differs per level (10, 20, 30), so a bonus tells which level is
    // counted.
    t += SkillItem(9101, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(9101) + "\" NextSkill=\"" + G(9102) +
                             "\" Passive=\"1\" PassiveValue=\"10;1\"");
    t += SkillItem(9102, "Classify=\"1\" Level=\"2\" Lv1=\"" + G(9101) + "\" NextSkill=\"" + G(9103) +
                             "\" Passive=\"1\" PassiveValue=\"20;2\"");
    t += SkillItem(9103, "Classify=\"1\" Level=\"3\" Lv1=\"" + G(9101) + "\" Passive=\"1\" PassiveValue=\"30;3\"");
    t += SkillItem(9111, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(9111) + "\" NextSkill=\"" + G(9112) +
                             "\" Passive=\"5\" PassiveValue=\"100;0\"");
    t += SkillItem(9112, "Classify=\"1\" Level=\"2\" Lv1=\"" + G(9111) + "\" Passive=\"5\" PassiveValue=\"200;0\"");
    t += SkillItem(9121, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(9121) + "\" Passive=\"2\" PassiveValue=\"5;0\"");
    // These four stand alone: each is its own Lv1 and has no NextSkill. Their passive kinds are
    // 13, 16, 7 and 14.
    t += SkillItem(9131, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(9131) + "\" Passive=\"13\" PassiveValue=\"7;2\"");
    t += SkillItem(9132, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(9132) + "\" Passive=\"16\" PassiveValue=\"4;1\"");
    t += SkillItem(9133, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(9133) + "\" Passive=\"7\" PassiveValue=\"9;9\"");
    t += SkillItem(9134, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(9134) + "\" Passive=\"14\" PassiveValue=\"3;0\"");
    // The first level leaves out Lv1 while 9142 names it, so this family can be followed forward
    // through NextSkill but its first record does not point to itself.
    t += SkillItem(9141, "Classify=\"1\" Level=\"1\" NextSkill=\"" + G(9142) + "\"");
    t += SkillItem(9142, "Classify=\"1\" Level=\"2\" Lv1=\"" + G(9141) + "\"");
    t += SkillItem(9151, "Classify=\"1\" Level=\"1\"");
    return t + "</Table>";
}

// Sets only the fields the tests need; the others keep the row type's defaults.
inline Tessarine::GuildSkillAtt Rule(int id, int guildLevel, int cap) {
    Tessarine::GuildSkillAtt row;
    row.id = id;
    row.value2 = guildLevel;
    row.value3 = cap;
    return row;
}

// One row per guild level, holding up to two function ids; 0 fills a place that has none.
inline Tessarine::GuildTipAtt Tip(int first, int second) {
    Tessarine::GuildTipAtt row;
    row.value2 = first;
    row.value3 = second;
    return row;
}

// CapturingApp is a protected base, so fixtures and tests derived from this class can use App(),
// TakeFrames() and the like, while outside code cannot.
class GuildFixture : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("guild_subject"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        // runWithScene only queues the scene. One pass of the main loop makes it the running
        // scene, and Box() looks there for the message box.
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::AttributeContent& att = Tessarine::theAtt;
        // The copies are taken before the first table is changed. guildSkills is saved too
        // although SetUp leaves it alone, so a test may alter it freely.
        savedTips = att.guildTips;
        savedSkills = att.guildSkills;
        savedSkillsById = att.guildSkillsById;
        savedFirstRows = att.guildSkillFirstRows;
        savedContributions = att.guildContributions;
        // Hall (2) at level 1, academy (4) at level 2, function 5 at level 3.
        att.guildTips = {Tip(0, 0), Tip(2, 0), Tip(0, 4), Tip(5, 0)};
        // Slot 0 family A (levels 1 to 3), slot 1 family B, slot 2 family C
        // (one row: never learnable).
        att.guildSkillFirstRows = {Rule(9101, 0, 1), Rule(9111, 0, 1), Rule(9121, 0, 1)};
        // Emptied first so that no family but the three below can be found.
        att.guildSkillsById.clear();
        // Each row pairs a guild level with a cap. Family A has 0 with 1, 1 with 2 and 3 with 3,
        // so guild level 2 has no row of its own.
        att.guildSkillsById[9101] = {Rule(9101, 0, 1), Rule(9101, 1, 2), Rule(9101, 3, 3)};
        att.guildSkillsById[9111] = {Rule(9111, 0, 1), Rule(9111, 2, 2)};
        att.guildSkillsById[9121] = {Rule(9121, 0, 1)};
        Tessarine::GuildContributionAtt donation;
        donation.value1 = 10;
        att.guildContributions = {donation};
        // The replacement lasts as long as this object, so it is held in a pointer that TearDown
        // can reset at a chosen moment. It has to be in place before GiveSkill() looks up a
        // record.
        skillTable.reset(new table_test_support::StoreTableSwap<Tessarine::SkillAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>(), GuildSkillRecords()));

        hero = subject_test_support::MakeHero(30, "Me");
        subject = stl::shared_ptr<QMGuildSubject>::make();
        // The subject receives the bare hero pointer, while hero and fixture both share ownership
        // of the subject. That is why TearDown lets go of the subject before the hero.
        ASSERT_TRUE(subject->Initialize(hero.get(), 1u << 20, nullptr));
        hero->guildSubject = subject;
        App()->setLeadHero(hero);
        // Subscribed after Initialize, so events fired during set-up are not recorded. An event is
        // written as "13:2", or as "5:0:Cat" when its text is not empty. The delegate captures the
        // fixture, so the subject must not fire once the fixture is gone.
        subject->event += KDX::Delegate<void(GuildEvent, int, const kdx_singlebyte::XString&)>(
            [this](GuildEvent code, int value, const kdx_singlebyte::XString& text) {
                std::ostringstream out;
                out << static_cast<int>(code) << ":" << value;
                if (!text.IsEmpty()) out << ":" << text.c_str();
                fired.push_back(out.str());
            });
        // Packets and toasts left from set-up are dropped, so each test starts with empty records.
        TakeFrames();
        Tessarine::TipInfoLayer::purgeData();
    }
    void TearDown() override {
        Tessarine::AttributeContent& att = Tessarine::theAtt;
        att.guildTips = savedTips;
        att.guildSkills = savedSkills;
        att.guildSkillsById = savedSkillsById;
        att.guildSkillFirstRows = savedFirstRows;
        att.guildContributions = savedContributions;
        // googletest runs TearDown even when SetUp failed, so app and hero may be missing here.
        // The app lets go of the hero first, then the hero of the subject, and only then are the
        // fixture's own pointers released, all before the app itself goes.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        if (hero) hero->guildSubject.reset();
        subject.reset();
        hero.reset();
        skillTable.reset();
        Tessarine::TipInfoLayer::purgeData();
        ReleaseApp();
        Stop();
    }

    // The hero in guild "青云" of level `level`, master "Boss", with members
    // Me (at `myPosition`), Boss (master), Bob (elder) and Ann (member).
    void Join(int level = 1, int myPosition = Tessarine::GP_Member) {
        stl::shared_ptr<QMGuild> guild = QMGuild::make();
        guild->Name = "青云";
        // Master and the member list must agree. When "Me" is the master, "Boss" is left out, so
        // there is exactly one master and three members instead of four.
        guild->Master = myPosition == Tessarine::GP_Master ? "Me" : "Boss";
        guild->Lev = static_cast<uint8_t>(level);
        guild->Rank = 3;
        AddMember(*guild, "Me", myPosition);
        if (myPosition != Tessarine::GP_Master) AddMember(*guild, "Boss", Tessarine::GP_Master);
        AddMember(*guild, "Bob", Tessarine::GP_Elder);
        AddMember(*guild, "Ann", Tessarine::GP_Member);
        // Replaces the whole guild at once, without a packet. A second Join() therefore starts
        // from a fresh guild with no skills given by GiveSkill().
        subject->guild = guild;
    }
    static void AddMember(QMGuild& guild, const char* name, int position) {
        Tessarine::QMGuildMemberInfo info;
        info.name = name;
        info.SetPosition(position);
        guild.members.push_back(info);
        // Count is kept equal to the number of members after each addition.
        guild.Count = static_cast<uint32_t>(guild.members.size());
    }
    // Slot i holding skill record `record`.
    void GiveSkill(unsigned slot, unsigned record) {
        QMGuild& guild = *subject->guild;
        // The list only grows: giving slot 2 to an empty list creates slots 0 and 1 with default
        // contents, and a lower slot given later cuts nothing off.
        if (guild.skills.size() <= slot) guild.skills.resize(slot + 1);
        guild.skills[slot].skill = Guid(record);
        guild.skills[slot].record =
            Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>().FindAttributeByGuid(Guid(record));
        // Called last, when both the GUID and the record of the slot are set.
        guild.RefreshSkill();
    }

    std::vector<std::string> TakeFired() {
        std::vector<std::string> out;
        // Swapping with an empty vector returns the events and clears the log in one step.
        out.swap(fired);
        return out;
    }
    // The ids of the packets sent since the last call.
    std::vector<int> TakeIds() {
        std::vector<int> ids;
        // The id is stored low byte first: 0x85 and 0x01 give 133 + 256 = 389. A frame too short
        // to hold an id becomes -1 instead of being read past its end.
        for (const capturing_app_support::Bytes& f : TakeFrames()) ids.push_back(f.size() >= 2 ? f[0] | (f[1] << 8) : -1);
        return ids;
    }
    // The qualified name is needed, because a bare TakeToast() would find this method and call
    // itself forever.
    static std::string TakeToast() { return test_support::TakeToast(); }
    // The seconds the newest toast stays (its display mode); 0 without one.
    static int ToastMode() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        // Adding a half before the cut rounds to the nearest second, so 2.98 seconds left still
        // count as 3.
        return tip ? static_cast<int>(tip->getRemainingTime() + 0.5f) : 0;
    }
    // Lines written into the guild chat since the last call.
    std::vector<std::string> TakeChat() {
        std::vector<std::string> out;
        const auto& messages = hero->chats[Tessarine::ChatType_Guild]->GetMessages();
        // Messages stay in the channel, so chatSeen remembers how many were already returned and
        // reading goes on from there.
        for (size_t i = chatSeen; i < messages.size(); ++i) {
            std::string text = messages[i].text.c_str();
            // The channel shows "sender:text"; the news has no sender.
            if (!text.empty() && text[0] == ':') text.erase(0, 1);
            out.push_back(text);
        }
        chatSeen = messages.size();
        return out;
    }
    Tessarine::MessageLayer* Box() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        // Gives null without a running scene, without a child of that tag, or when the child is of
        // another type.
        return running ? dynamic_cast<Tessarine::MessageLayer*>(running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                       : nullptr;
    }
    std::string BoxText(int tag = Tessarine::MessageLayer::kTagContent) {
        Tessarine::MessageLayer* box = Box();
        cocos2d::CCLabelTTF* label = box ? dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(tag)) : nullptr;
        // A missing box, a missing label and a label without text all read as "(none)", so tests
        // can compare strings without checking for null.
        return label && label->getString() ? label->getString() : "(none)";
    }
    void CloseBox() {
        // Closes the box with the first result, as if that answer had been chosen; it does nothing
        // when no box is open.
        if (Tessarine::MessageLayer* box = Box()) box->onCloseMessageBox(Tessarine::MessageLayer::kResultFirst);
    }

    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMGuildSubject> subject;
    std::vector<std::string> fired;
    size_t chatSeen = 0;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::SkillAttribute>> skillTable;
    std::vector<Tessarine::GuildTipAtt> savedTips;
    std::vector<Tessarine::GuildSkillAtt> savedSkills;
    std::unordered_map<uint32_t, std::vector<Tessarine::GuildSkillAtt>> savedSkillsById;
    std::vector<Tessarine::GuildSkillAtt> savedFirstRows;
    std::vector<Tessarine::GuildContributionAtt> savedContributions;
};

}  // namespace guild_test_support
