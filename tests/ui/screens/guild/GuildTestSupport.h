#pragma once
// Shared by the guild screen tests: a main game layer of the test's own
// entered by the application (UI-stack pops noted), a lead hero "Hero" with
// its guild subject, the guild level table of each test (eleven rows, levels
// 0 to 10, put back afterwards), helpers that give the hero a guild with
// members and applicants or fill the server's guild list, dialogs built from
// the sample bundle on the main game layer, and the frames sent.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/shared_ptr.h"
#include "net/NetPacket.h"
#include "net/packets/SocietyPackets.h"
#include "subject/QMGuildSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/social/ChatBannerTestSupport.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace guild_test_support {

// A member of a guild given to the hero: name, position (GuildPosition),
// combat value.
struct MemberSpec {
    const char* name;
    int position;
    uint32_t combat;
};

class GuildFixture
    : public main_layer_test_support::OwnMainLayerFixture<chat_banner_test_support::PopNotingHooks> {
protected:
    // Maximum members of level n in the test table.
    static int MaxMembersOfLevel(int level) { return 10 + 5 * level; }

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedLevels = store.guildLevels;
        store.guildLevels.clear();
        for (int level = 0; level <= 10; ++level) {
            Tessarine::GuildLevelAtt row;
            row.value1 = 100 * (level + 1);
            row.maxMembers = MaxMembersOfLevel(level);
            row.value3 = 10 + level;
            row.value4 = 1000 * (level + 1);
            store.guildLevels.push_back(row);
        }
        // The typed pointer is filled at the end of a load; a test hero takes
        // it itself, and makes one where the kind is not registered.
        hero->EnableSubject("Guild", true);
        subject = hero->QuerySubject<Tessarine::QMGuildSubject>("Guild");
        if (!subject) {
            subject = stl::shared_ptr<Tessarine::QMGuildSubject>::make();
            ASSERT_TRUE(subject->Initialize(hero.get(), 1u << 19, nullptr));
        }
        hero->guildSubject = subject;
        ASSERT_TRUE(static_cast<bool>(subject)) << "the hero has no guild subject";
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }

    void TearDown() override {
        dropBuilt();
        Tessarine::TipInfoLayer::purgeData();
        Tessarine::theAtt.guildLevels = savedLevels;
        if (hero) hero->guildSubject.reset();
        subject = stl::shared_ptr<Tessarine::QMGuildSubject>();
        OwnMainLayerFixture::TearDown();
    }

    // A dialog built from a layout on the main game layer, removed after the test.
    template <class T>
    T* build(const std::string& path) {
        T* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path.c_str(), mainLayer);
        if (made) built.push_back(made);
        return made;
    }

    // Takes away every dialog built so far; the frame drains the pool, so
    // they are destroyed (and leave the subject's event) before it returns.
    void dropBuilt() {
        for (cocos2d::CCNode* node : built) node->removeFromParentAndCleanup(true);
        built.clear();
        if (director) frame(0.0f);
    }

    // The hero joins guild `name` of that level with the given position;
    // `others` join too. The member count is the number of members.
    stl::shared_ptr<Tessarine::QMGuild> giveGuild(const char* name, int level, int heroPosition,
                                                  const std::vector<MemberSpec>& others = {},
                                                  uint32_t heroCombat = 1000) {
        stl::shared_ptr<Tessarine::QMGuild> guild = Tessarine::QMGuild::make();
        guild->Name = name;
        guild->Lev = static_cast<uint8_t>(level);
        addMember(*guild, "Hero", heroPosition, heroCombat);
        guild->Master = heroPosition == Tessarine::GP_Master ? "Hero" : "";
        for (const MemberSpec& other : others) {
            addMember(*guild, other.name, other.position, other.combat);
            if (other.position == Tessarine::GP_Master) guild->Master = other.name;
        }
        guild->Count = static_cast<uint32_t>(guild->members.size());
        subject->guild = guild;
        return guild;
    }
    static void addMember(Tessarine::QMGuild& guild, const char* name, int position, uint32_t combat) {
        Tessarine::QMGuildMemberInfo member;
        member.name = name;
        member.level = 30;
        member.combatValue = combat;
        member.SetPosition(position);
        member.SetOnline(true);
        guild.members.push_back(member);
    }
    void addApplicant(const char* name) {
        ASSERT_TRUE(subject->guild) << "no guild to apply to";
        Tessarine::ApplicantListNetDefine applicant;
        applicant.name = name;
        subject->guild->applicants.push_back(applicant);
    }
    void leaveGuild() { subject->guild = stl::shared_ptr<Tessarine::QMGuild>(); }

    // A record of the server's guild list.
    static Tessarine::GuildListNetDefine Record(const char* name, const char* master, int level, int members,
                                                unsigned int number, bool closed = false) {
        Tessarine::GuildListNetDefine record;
        record.name = name;
        record.master = master;
        record.level = static_cast<unsigned char>(level);
        record.memberCount = static_cast<unsigned char>(members);
        record.shownValue = number;
        record.flags = closed ? 0x01 : 0x00;
        return record;
    }
    // `count` guilds "宗门1".."宗门<count>" (level i % 11, i + 1 members), as
    // the subject keeps them.
    void fillGuildList(int count) {
        subject->guildList.clear();
        for (int i = 0; i < count; ++i) {
            const std::string name = "宗门" + std::to_string(i + 1);
            const std::string master = "掌门" + std::to_string(i + 1);
            subject->guildList.push_back(Record(name.c_str(), master.c_str(), i % 11, i + 1,
                                                static_cast<unsigned int>(1000 * (i + 1))));
        }
    }

    // How many frames sent since the last call are exactly this packet.
    int sent(Tessarine::NetPacket& packet) {
        const std::vector<unsigned char> expected = test_support::PacketFrame(packet);
        int count = 0;
        for (const auto& frame : takeFrames())
            if (frame == expected) ++count;
        return count;
    }
    static std::vector<unsigned char> StringFrame(unsigned short id, const char* text) {
        Tessarine::NetPacket_String packet(id);
        packet.str1 = text;
        return test_support::PacketFrame(packet);
    }

    std::vector<Tessarine::GuildLevelAtt> savedLevels;
    stl::shared_ptr<Tessarine::QMGuildSubject> subject;
    std::vector<cocos2d::CCNode*> built;
};

}  // namespace guild_test_support
