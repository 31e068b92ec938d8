// The honours the application keeps for the name labels: the holders of the
// four ranking titles and the people of the first-ranked guild.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "net/packets/GuildProgressPackets.h"

namespace firstguild_test {

using kdx_singlebyte::XString;
using Tessarine::NetPacket_FirstGuildList;

// Feeds title holders and guild packets straight into the application's update calls, then reads
// the outcome back through its lookups. Full and Change build the packets, and Honour folds a
// lookup's result and its two output strings into one comparable text. All state sits in the
// application started by SetUp, so updates within a test build on each other.
class Honours : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // A fatal failure inside Start only returns from Start; the wrapper makes it fatal here too,
    // so the test body does not run.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start("honours")); }
    void TearDown() override { Stop(); }

    static NetPacket_FirstGuildList Full(const char* guild, const char* master, std::vector<XString> members,
                                         std::vector<XString> elders) {
        NetPacket_FirstGuildList packet(203);
        packet.kind = NetPacket_FirstGuildList::c_FullList;
        packet.guildName = guild;
        packet.masterName = master;
        packet.members = members;
        packet.elders = elders;
        return packet;
    }
    // The steps below use selector 2 for elders, 1 for the master, and 0 or 7 for ordinary
    // members.
    static NetPacket_FirstGuildList Change(unsigned char kind, unsigned selector, const char* name) {
        NetPacket_FirstGuildList packet(203);
        packet.kind = kind;
        packet.selector = selector;
        packet.name = name;
        return packet;
    }
    // "guild/rank" for a first-guild name, "-" for any other.
    std::string Honour(const char* name) {
        // The marker texts prove that a failed lookup writes neither output.
        XString guild = "untouched";
        XString rank = "untouched";
        if (!App()->IsFirstGuildMember(name, guild, rank)) {
            EXPECT_STREQ("untouched", guild.c_str()) << name;
            EXPECT_STREQ("untouched", rank.c_str()) << name;
            return "-";
        }
        return std::string(guild.c_str()) + "/" + rank.c_str();
    }
};

TEST_F(Honours, TitleHoldersByIndex) {
    struct Case {
        int index;
        const char* name;
    };
    // Bob takes index 3 first and index 2 later, yet the lookup gives 2: the lowest index wins,
    // not the earliest assignment.
    for (const Case& c : {Case{0, "Ann"}, Case{3, "Bob"}, Case{4, "Cat"}, Case{-1, "Dan"}, Case{2, "Bob"}})
        App()->DealUpdataSortTitleName(c.index, c.name);
    EXPECT_EQ(0, App()->GetSortTitleNameIndex("Ann"));
    EXPECT_EQ(2, App()->GetSortTitleNameIndex("Bob")) << "the first index held";
    EXPECT_EQ(-1, App()->GetSortTitleNameIndex("Cat")) << "index 4 is not a title";
    EXPECT_EQ(-1, App()->GetSortTitleNameIndex("Dan")) << "index -1 is not a title";
    EXPECT_EQ(-1, App()->GetSortTitleNameIndex("ann")) << "exact bytes";
    EXPECT_EQ(-1, App()->GetSortTitleNameIndex("")) << "unheld titles are empty, not a name";
    EXPECT_STREQ("天下首富", App()->GetTitleByIndex(App()->GetSortTitleNameIndex("Bob")).c_str());
}

TEST_F(Honours, FirstGuildChangesByKind) {
    EXPECT_EQ("-", Honour("")) << "no leader yet is nobody's honour";
    struct Step {
        const char* what;
        NetPacket_FirstGuildList packet;
        std::vector<std::pair<const char*, const char*>> honours;
    };
    // Each step starts from the state the previous one left, so the order matters. Bob, for
    // example, is a plain member from the full list, survives a removal aimed at the elders, and
    // then becomes master; Boss, never listed among the members, drops to "-". An ordinary member
    // has an empty rank, hence "青云/".
    const std::vector<Step> steps = {
        {"full list", Full("青云", "Boss", {"Ann", "Bob"}, {"Eve"}),
         {{"Boss", "青云/宗主"}, {"Ann", "青云/"}, {"Eve", "青云/长老"}, {"ann", "-"}, {"Zed", "-"}}},
        {"add an elder", Change(1, 2, "Zed"), {{"Zed", "青云/长老"}}},
        {"add a member", Change(1, 7, "Cat"), {{"Cat", "青云/"}}},
        {"remove a member", Change(2, 0, "Ann"), {{"Ann", "-"}}},
        {"remove an elder who is not one", Change(2, 2, "Bob"), {{"Bob", "青云/"}}},
        {"new master only", Change(3, 1, "Bob"), {{"Bob", "青云/宗主"}, {"Boss", "-"}, {"Cat", "青云/"}}},
        {"member to elder", Change(3, 2, "Cat"), {{"Cat", "青云/长老"}}},
        {"elder to member", Change(3, 0, "Eve"), {{"Eve", "青云/"}}},
        // Not a member, still appended to the elders.
        {"a stranger to elder", Change(3, 2, "Yan"), {{"Yan", "青云/长老"}}},
        {"unknown kind", Change(9, 2, "Kim"), {{"Kim", "-"}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        App()->DealUpdataFirstGuild(s.packet);
        // Honour returns a std::string, so the expected const char* is compared by content, not by
        // address.
        for (const auto& h : s.honours) EXPECT_EQ(h.second, Honour(h.first)) << h.first;
    }

    // Listed both ways: an ordinary member.
    App()->DealUpdataFirstGuild(Full("焚香", "Lin", {"Two"}, {"Two"}));
    // Membership outweighs eldership here, so Cat's elder rank above also shows that her promotion
    // took her off the member list.
    EXPECT_EQ("焚香/", Honour("Two"));
    EXPECT_EQ("-", Honour("Bob")) << "the full list replaces everything";
}

}  // namespace firstguild_test
