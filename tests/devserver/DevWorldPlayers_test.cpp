// The other players of the sample world: each is one player wherever the
// world names it (the arena's ladder, duel and rankings, the towns, the
// friend list, the guild's applicant, the world boss), with one level, one
// combat value, one profession and fashion, and the VIP level its recharged
// gold reaches.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevWorld.h"

namespace devworldplayers_test {

using devloop_support::RepoPath;

// name -> figure -> (where, value) as the world files give them.
typedef std::map<std::string, std::map<std::string, std::vector<std::pair<std::string, int64_t>>>> Figures;

// Every statement about a player lands under figures[name][figure], tagged with the place that
// made it, so two places that spell a name alike end up in the same vector and can be compared.
Figures FiguresOf(const devserver::DevWorld& world) {
    Figures f;
    const auto add = [&f](const std::string& name, const char* figure, const std::string& where,
                          int64_t value) { f[name][figure].emplace_back(where, value); };
    const devserver::WorldArena& arena = world.arena;
    const auto rival = [&add](const devserver::WorldArenaRival& r, const std::string& where) {
        // A rival with a nonzero npcId is left out, so its figures are never held against those of
        // a player with the same name.
        if (r.npcId != 0) return;
        add(r.name, "level", where, r.level);
        add(r.name, "combat", where, r.power);
        add(r.name, "profession", where, r.profession);
        add(r.name, "fashion", where, r.fashion);
    };
    for (const devserver::WorldArenaRival& r : arena.ladder) rival(r, "arena ladder");
    rival(arena.duel.rival, "duel");
    // The index into arena.rankings also picks the figure its value stands for: 0 combat, 1 level,
    // 2 vip.
    const char* const figureOfKind[] = {"combat", "level", "vip"};
    for (int kind = 0; kind < 3; ++kind) {
        const std::string where = "ranking " + std::to_string(kind);
        for (const devserver::WorldRankingRow& row : arena.rankings[kind]) {
            // The third ranking's value is turned into a level by VipLevelOf first, because the
            // towns state vip as a level and the two could not be compared otherwise.
            add(row.name, figureOfKind[kind], where,
                kind == 2 ? world.shop.VipLevelOf(row.value) : static_cast<int64_t>(row.value));
            add(row.name, "profession", where, row.profession);
            add(row.name, "fashion", where, row.fashion);
        }
    }
    for (const devserver::WorldPetRow& row : arena.pets) {
        add(row.owner, "profession", "pet ranking", row.profession);
        add(row.owner, "fashion", "pet ranking", row.fashion);
    }
    // Pointers put the main town and the other towns in one loop without copying them; they point
    // into world, which outlives this call.
    std::vector<const devserver::WorldTown*> towns = {&world.town};
    for (const devserver::WorldTown& t : world.otherTowns) towns.push_back(&t);
    for (const devserver::WorldTown* town : towns) {
        for (const devserver::WorldTownUnit& u : town->units) {
            if (u.npc) continue;
            // A unit without a showName is filed under its roleName, so it does not end up under
            // an empty key.
            const std::string name = u.showName.empty() ? u.roleName : u.showName;
            add(name, "level", "town", u.level);
            add(name, "profession", "town", u.profession);
            add(name, "fashion", "town", u.fashion);
            add(name, "vip", "town", u.vip);
        }
    }
    for (const devserver::WorldSocietyEntry& e : world.home.society) {
        add(e.name, "level", "friends", e.level);
        add(e.name, "profession", "friends", e.profession);
    }
    // The applicant's combat value comes from the guild but the name comes from the chat, so
    // without a chat there is no name to file it under.
    if (world.guild.applicant && world.chat.present)
        add(world.chat.name, "combat", "guild applicant", world.guild.applicantCombat);
    for (const devserver::WorldBossPlayer& p : world.worldBoss.players) {
        add(p.name, "profession", "world boss", p.profession);
        add(p.name, "fashion", "world boss", p.fashion);
    }
    return f;
}

TEST(DevWorldPlayers, EachPlayerHasOneSetOfFiguresWhereverTheWorldNamesIt) {
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    // The names below must appear at least once; without that, a renamed player would drop out and
    // the comparison would still pass.
    const Figures figures = FiguresOf(world);
    // The players the arena, the town and the friend list share.
    for (const char* name : {"逍遥客", "富甲一方", "青云剑客", "过路人"})
        EXPECT_GT(figures.count(name), 0u) << name;
    // Each value is compared with the first one recorded for that figure, so a figure stated in
    // one place passes by itself. If the ladder said level 40 and a town 41, the failure would
    // list " arena ladder=40 town=41".
    for (const auto& player : figures) {
        for (const auto& figure : player.second) {
            std::ostringstream seen;
            bool agree = true;
            for (const auto& s : figure.second) {
                seen << " " << s.first << "=" << s.second;
                agree = agree && s.second == figure.second.front().second;
            }
            EXPECT_TRUE(agree) << player.first << " " << figure.first << ":" << seen.str();
        }
    }
}

}  // namespace devworldplayers_test
