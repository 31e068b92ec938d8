// The devserver's pets on the demo hero: the pets it starts with, carrying
// and resting (309, 310), the growth re-roll (312 answered 313 after the
// material is taken) and its acceptance (314 answered 312), devouring (308)
// and the star-up (319), the devouring egg's use (69), and the acupoints and
// internal dans (315 to 318).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/PetPackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessionpets_test {

using namespace Tessarine;
using namespace devloop_support;

const uint32_t kMaterial = 2;  // 回春丹, two a roll

struct Range {
    uint32_t low, high;
};

// The ranges the reset dialog shows for each demo pet, worked out by hand
// from its egg record and the star table's pair for its quality and star.
struct PetRanges {
    int index;
    Range strength, intelligence, physique;
};
const PetRanges kDemoRanges[] = {
    {1, {480, 1540}, {320, 1100}, {400, 1320}},  // quality 1 star 0, egg 2: 80%..110%
    {2, {475, 1625}, {475, 1625}, {475, 1625}},  // quality 2 star 1, egg 1: 95%..125%
    {3, {660, 1960}, {440, 1400}, {550, 1680}},  // quality 3 star 2, egg 2: 110%..140%
    // 155% of 1300 in single precision, as the client computes it, falls just below 2015.
    {4, {625, 2014}, {625, 2014}, {625, 2014}},  // quality 4 star 3, egg 1: 125%..155%
    {5, {400, 1430}, {400, 1430}, {400, 1430}},  // quality 1 star 0, egg 1
    {6, {475, 1625}, {475, 1625}, {475, 1625}},  // as pet 2
    {7, {720, 2100}, {480, 1500}, {600, 1800}},  // quality 3 star 4, egg 2: 120%..150%
    {8, {720, 2100}, {480, 1500}, {600, 1800}},
};

Bytes Accept(unsigned index, unsigned s, unsigned i, unsigned p) {
    NetPacket_PetSureReset ask(314);
    ask.petIndex = index;
    ask.strengthGrowth = s;
    ask.intelligenceGrowth = i;
    ask.muscleGrowth = p;
    return FrameOf(ask);
}

unsigned Shown(int value) { return static_cast<unsigned>(value) / 100 * 100; }

class DevPets : public SampleSessionTest {
protected:
    // The refusal text when the frames are exactly the result packet for id.
    std::string Refusal(const std::vector<Bytes>& frames, unsigned short id) {
        if (frames.size() != 1 || IdOf(frames[0]) != 9) return "(not refused)";
        const NetPacket_IntString r = Parse<NetPacket_IntString>(frames[0], 9);
        EXPECT_EQ(static_cast<int>(0x80000000u | id), r.n1);
        return Str(r.str1);
    }
    // A roll of the pet: the material's slots (63), then the offer (313).
    NetPacket_IntIntInt Roll(int index) {
        const std::vector<Bytes> frames = Feed(IntRequest(312, index));
        EXPECT_GE(frames.size(), 2u);
        if (frames.size() < 2) return NetPacket_IntIntInt(0);
        for (size_t k = 0; k + 1 < frames.size(); ++k) EXPECT_EQ(63, IdOf(frames[k]));
        return Parse<NetPacket_IntIntInt>(frames.back(), 313);
    }
    // The reset material in the bag, slot by slot.
    uint32_t MaterialInBag(const devserver::WorldUnit& unit) const {
        uint32_t n = 0;
        for (const devserver::WorldGoods& g : unit.wallets[1])
            if (g.itemId == kMaterial) n += g.count;
        return n;
    }
};

TEST_F(DevPets, TheDemoHeroStartsWithPetsOfEveryKindTheScreensShow) {
    const devserver::WorldPets& pets = world.pets;
    ASSERT_EQ(kDemoPets, pets.heroPets.size());
    std::vector<uint32_t> qualities, stars;
    size_t carried = 0;
    for (const devserver::WorldPet& pet : pets.heroPets) {
        qualities.push_back(pet.quality);
        stars.push_back(pet.star);
        carried += pet.carried ? 1 : 0;
        EXPECT_EQ(1u, pets.eggs.count(pet.egg)) << pet.egg;
        EXPECT_NE(nullptr, pets.StarPercent(pet.quality, pet.star));
    }
    for (uint32_t q : {1u, 2u, 3u, 4u}) EXPECT_NE(qualities.end(), std::find(qualities.begin(), qualities.end(), q));
    for (uint32_t s : {0u, 1u, 2u, 3u}) EXPECT_NE(stars.end(), std::find(stars.begin(), stars.end(), s));
    EXPECT_EQ(1u, carried);
    EXPECT_TRUE(pets.heroPets[0].carried);
    // Every quality has its row; the re-roll's material is in the bag for two rolls.
    EXPECT_EQ(6u, pets.upStar.size());
    EXPECT_EQ(kMaterial, pets.resetItem);
    EXPECT_EQ(2u, pets.resetCount);
    ASSERT_NE(nullptr, world.FindUnit(0));
    EXPECT_GE(MaterialInBag(*world.FindUnit(0)), 2 * pets.resetCount);
    // The server's ranges are the dialog's, and the growth values the pets
    // start with lie within what a re-roll could give.
    for (const PetRanges& r : kDemoRanges) {
        SCOPED_TRACE(r.index);
        const devserver::WorldPet& pet = pets.heroPets[static_cast<size_t>(r.index) - 1];
        devserver::PetAptitudeRange served[3];
        ASSERT_TRUE(devserver::PetRanges(pets, pet, served));
        const Range expected[3] = {r.strength, r.intelligence, r.physique};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(expected[k].low, served[k].low) << k;
            EXPECT_EQ(expected[k].high, served[k].high) << k;
        }
        EXPECT_GE(pet.strength, r.strength.low);
        EXPECT_LE(pet.strength, r.strength.high);
        EXPECT_GE(pet.intelligence, r.intelligence.low);
        EXPECT_LE(pet.intelligence, r.intelligence.high);
        EXPECT_GE(pet.physique, r.physique.low);
        EXPECT_LE(pet.physique, r.physique.high);
    }
}

// The egg goes with the use after the hatch (69); hatching it again and
// again stops at as many pets as a hero may have.
TEST_F(DevPets, HatchingOneEggAgainAndAgainStopsAtTheMostPets) {
    const int kEggSlot = 20;
    for (size_t n = kDemoPets; n < devserver::WorldPets::c_MaxPets; ++n) {
        const std::vector<Bytes> frames = Feed(IntRequest(305, kEggSlot));
        ASSERT_EQ(1u, frames.size()) << n;
        ASSERT_EQ(306, IdOf(frames[0])) << n;
    }
    EXPECT_EQ(devserver::WorldPets::c_MaxPets, session->Pets().size());
    EXPECT_EQ("宠物数量已达上限", Refusal(Feed(IntRequest(305, kEggSlot)), 305));
    EXPECT_EQ(devserver::WorldPets::c_MaxPets, session->Pets().size());
}

TEST_F(DevPets, OnePetIsCarriedAtATimeAndOnlyTheCarriedOneRests) {
    struct Step {
        const char* what;
        unsigned short id;
        int index;
        const char* refusal;  // null: granted with the same packet
    };
    const Step steps[] = {
        {"pet 2 goes out", 309, 2, nullptr},
        {"pet 1 went back with it", 310, 1, "宠物已取消出战！"},
        {"pet 2 is out already", 309, 2, "宠物已出战！"},
        {"pet 2 rests", 310, 2, nullptr},
        {"and is resting", 310, 2, "宠物已取消出战！"},
        {"pet 1 goes out again", 309, 1, nullptr},
        {"no pet 0", 309, 0, "宠物不存在！"},
        {"no pet past the list", 309, 9, "宠物不存在！"},
        {"no negative pet", 310, -1, "宠物不存在！"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::vector<Bytes> frames = Feed(IntRequest(s.id, s.index));
        if (s.refusal) {
            EXPECT_EQ(s.refusal, Refusal(frames, s.id));
        } else {
            ASSERT_EQ(1u, frames.size());
            EXPECT_EQ(s.index, Parse<NetPacket_Int>(frames[0], s.id).n1);
        }
    }
}

TEST_F(DevPets, ARollTakesTheMaterialAndFallsWithinTheShownRanges) {
    // Bag slot 0 holds 5 回春丹: the first roll leaves 3 (63 for the slot).
    std::vector<Bytes> first = Feed(IntRequest(312, 1));
    ASSERT_EQ(2u, first.size());
    const NetPacket_WalletSlotChanged slot = Parse<NetPacket_WalletSlotChanged>(first[0], 63);
    EXPECT_EQ(1, slot.walletNumber);
    EXPECT_EQ(0u, slot.slot);
    EXPECT_EQ(kMaterial, slot.goods.itemId);
    EXPECT_EQ(3u, slot.goods.count);
    EXPECT_EQ(313, IdOf(first[1]));
    // The transcript tells the seed once and every roll.
    const auto noted = [this](const char* text) {
        return std::count_if(notes.begin(), notes.end(),
                             [text](const std::string& n) { return n.find(text) != std::string::npos; });
    };
    EXPECT_EQ(1, noted("seeded with"));
    EXPECT_EQ(1, noted("re-rolled"));

    for (int round = 0; round < 4; ++round) {
        for (const PetRanges& r : kDemoRanges) {
            SCOPED_TRACE(r.index);
            const NetPacket_IntIntInt offer = Roll(r.index);
            EXPECT_EQ(0, noted("seeded with"));
            const struct {
                int value;
                Range range;
            } values[] = {{offer.n1, r.strength}, {offer.n2, r.intelligence}, {offer.n3, r.physique}};
            for (const auto& v : values) {
                EXPECT_GE(v.value, static_cast<int>(v.range.low));
                EXPECT_LE(v.value, static_cast<int>(v.range.high));
            }
        }
    }
}

TEST_F(DevPets, WithoutTheMaterialTheRollIsRefusedAndNothingTaken) {
    // One 回春丹 left in the bag: a roll needs two.
    devserver::WorldUnit& hero = world.hero.units[0];
    std::vector<devserver::WorldGoods>& bag = hero.wallets[1];
    bag.erase(std::remove_if(bag.begin(), bag.end(),
                             [](const devserver::WorldGoods& g) { return g.itemId == kMaterial && g.slot != 0; }),
              bag.end());
    for (devserver::WorldGoods& g : bag)
        if (g.itemId == kMaterial) g.count = 1;
    ASSERT_EQ(1u, MaterialInBag(hero));
    ASSERT_NO_FATAL_FAILURE(SignIn());
    EXPECT_EQ("材料不足！", Refusal(Feed(IntRequest(312, 1)), 312));
    // Nothing was offered, so there is nothing to accept.
    EXPECT_EQ("没有可替换的资质", Refusal(Feed(Accept(1, 1000, 1000, 1000)), 314));
    // A pet that is not there is refused before the material counts.
    EXPECT_EQ("宠物不存在！", Refusal(Feed(IntRequest(312, 9)), 312));
}

TEST_F(DevPets, OnlyTheLastOfferForThatPetIsAcceptedAsShown) {
    const NetPacket_IntIntInt offer = Roll(2);
    const unsigned s = Shown(offer.n1), i = Shown(offer.n2), p = Shown(offer.n3);
    struct Refused {
        const char* what;
        Bytes ask;
        const char* text;
    };
    const char* const kNoOffer = "没有可替换的资质";
    const char* const kNotShown = "资质数据不符";
    const Refused refused[] = {
        {"another pet", Accept(3, s, i, p), kNoOffer},
        {"no such pet", Accept(9, s, i, p), kNoOffer},
        {"a higher strength", Accept(2, s + 100, i, p), kNotShown},
        {"a lower intelligence", Accept(2, s, i - 100, p), kNotShown},
        {"a physique not in hundreds", Accept(2, s, i, p + 1), kNotShown},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.text, Refusal(Feed(r.ask), 314));
    }
    // The offer stays for the right answer: 312 with the accepted values.
    const std::vector<Bytes> taken = Feed(Accept(2, s, i, p));
    ASSERT_EQ(1u, taken.size());
    const NetPacket_PetResetAtt now = Parse<NetPacket_PetResetAtt>(taken[0], 312);
    EXPECT_EQ(2u, now.petIndex);
    EXPECT_EQ(s, now.strengthGrowth);
    EXPECT_EQ(i, now.intelligenceGrowth);
    EXPECT_EQ(p, now.muscleGrowth);
    // Taken once.
    EXPECT_EQ("没有可替换的资质", Refusal(Feed(Accept(2, s, i, p)), 314));
}

TEST_F(DevPets, ANewRollReplacesTheOfferNotTaken) {
    const NetPacket_IntIntInt before = Roll(1);
    const NetPacket_IntIntInt after = Roll(1);
    const bool same = Shown(before.n1) == Shown(after.n1) && Shown(before.n2) == Shown(after.n2) &&
                      Shown(before.n3) == Shown(after.n3);
    if (!same) {
        EXPECT_EQ("资质数据不符",
                  Refusal(Feed(Accept(1, Shown(before.n1), Shown(before.n2), Shown(before.n3))), 314));
    }
    EXPECT_EQ(312, IdOf(Feed(Accept(1, Shown(after.n1), Shown(after.n2), Shown(after.n3))).at(0)));
}

// ---- devouring and the star-up ----

Bytes Devour(unsigned eater, const std::vector<unsigned>& pets, const std::vector<unsigned>& slots) {
    NetPacket_GobbleUpArray p(308);
    p.petIndex = eater;
    p.pets = pets;
    p.eggSlots = slots;
    return FrameOf(p);
}

Bytes UseFromBag(unsigned slot) {
    NetPacket_WalletUseGoods p(69);
    p.unitIndex = 0;
    p.walletNumber = 1;
    p.operation = 2;
    p.slot = slot;
    return FrameOf(p);
}

// The demo pets' levels in list order: 12, 8, 15, 20 (the hero's), 5, 10, 16, 9.
std::vector<uint32_t> Levels(const std::vector<devserver::WorldPet>& pets) {
    std::vector<uint32_t> levels;
    for (const devserver::WorldPet& p : pets) levels.push_back(p.level);
    return levels;
}

// What a bag slot holds now: its count, 0 when empty.
uint32_t BagCount(const devserver::DevSession& session, uint32_t slot) {
    for (const devserver::WorldGoods& g : session.HeroWallets().wallets[1])
        if (g.slot == slot) return g.count;
    return 0;
}

TEST_F(DevPets, TheSampleBundleHasWhatDevouringReads) {
    const devserver::WorldPets& pets = world.pets;
    // db/csv/pet_level.csv: the row of level L takes a pet out of level L.
    ASSERT_EQ(50u, pets.levelExp.size());
    EXPECT_EQ(80u, pets.levelExp.at(1));
    EXPECT_EQ(1040u, pets.levelExp.at(13));
    EXPECT_EQ(4000u, pets.levelExp.at(50));
    // Every demo pet's experience stays below its level's threshold.
    for (const devserver::WorldPet& pet : pets.heroPets)
        EXPECT_LT(pet.exp, pets.levelExp.at(std::min<uint32_t>(pet.level, 50))) << pet.level;
    const struct {
        uint32_t item;
        uint32_t classify, exp;
        bool devouring;
    } foods[] = {
        {3, 10, 0, false},     // an egg without an effector gives nothing
        {12, 10, 200, false},  // 火狐蛋 hatches
        {13, 11, 150, false},  // 狂暴内丹
        {44, 10, 500, true},   // the devouring eggs
        {45, 10, 1500, true},
    };
    for (const auto& f : foods) {
        SCOPED_TRACE(f.item);
        const auto found = pets.foods.find(f.item);
        ASSERT_NE(pets.foods.end(), found);
        EXPECT_EQ(f.classify, found->second.classify);
        EXPECT_EQ(f.exp, found->second.exp);
        EXPECT_EQ(f.devouring, found->second.devouringEgg);
    }
    EXPECT_EQ(0u, pets.foods.count(2)) << "a potion is no pet food";
    // The bag holds both kinds of egg, the dan and the devouring eggs.
    EXPECT_EQ(1u, BagCount(*session, 20));
    EXPECT_EQ(1u, BagCount(*session, 21));
    EXPECT_EQ(3u, BagCount(*session, 26));
    EXPECT_EQ(1u, BagCount(*session, 27));
}

TEST_F(DevPets, ADevourFeedsThePetAsTheClientDoesAndIsEchoed) {
    const struct {
        const char* what;
        unsigned eater;
        std::vector<unsigned> pets, slots;
        std::vector<uint32_t> levelsAfter;
        unsigned eaterAfter;
        uint32_t expAfter;
        std::vector<std::pair<uint32_t, uint32_t>> bagAfter;  // slot, count
        std::vector<unsigned> ids;
    } cases[] = {
        // 80 x (1 + .. + 7) + 150 for the level-8 pet 2, 500 for one
        // devouring egg: pet 5 climbs from level 5 to 10; two eggs stay in
        // the slot (63).
        {"a pet and one of a stack of eggs", 5, {2}, {26},
         {12, 15, 20, 10, 10, 16, 9}, 4, 130, {{26, 2}}, {308, 63}},
        // 10200 would carry pet 3 past level 20: it stops at that level's
        // threshold.
        {"more than the hero's level allows", 3, {7}, {},
         {12, 8, 20, 20, 5, 10, 9}, 3, 1600, {}, {308}},
        // A dan 150, the hatching egg 200, an egg without effector 0.
        {"goods only, each slot emptied", 2, {}, {21, 20, 16},
         {12, 8, 15, 20, 5, 10, 16, 9}, 2, 500, {{21, 0}, {20, 0}, {16, 0}}, {308}},
        // 2980 + 840: pets 8 and 5 go, named in any order; pet 6 moves up.
        {"two pets before and after the eater", 6, {8, 5}, {}, {12, 8, 15, 20, 14, 16}, 5, 440, {}, {308}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SignIn());
        const Bytes ask = Devour(c.eater, c.pets, c.slots);
        const std::vector<Bytes> frames = Feed(ask);
        ASSERT_EQ(c.ids, Ids(frames));
        // The echo carries the request's own fields.
        EXPECT_EQ(ask, frames[0]);
        const std::vector<devserver::WorldPet>& pets = session->Pets();
        EXPECT_EQ(c.levelsAfter, Levels(pets));
        ASSERT_LE(c.eaterAfter, pets.size());
        EXPECT_EQ(c.expAfter, pets[c.eaterAfter - 1].exp);
        for (const auto& slot : c.bagAfter)
            EXPECT_EQ(slot.second, BagCount(*session, slot.first)) << slot.first;
        if (frames.size() > 1) {
            const NetPacket_WalletSlotChanged left = Parse<NetPacket_WalletSlotChanged>(frames[1], 63);
            EXPECT_EQ(1, left.walletNumber);
            EXPECT_EQ(26u, left.slot);
            EXPECT_EQ(44u, left.goods.itemId);
            EXPECT_EQ(2u, left.goods.count);
        }
    }
}

TEST_F(DevPets, AReRollOfferFollowsItsPetWhenEarlierPetsAreEaten) {
    const NetPacket_IntIntInt offer = Roll(7);
    ASSERT_EQ(308, IdOf(Feed(Devour(5, {2}, {})).at(0)));
    // Pet 7 is pet 6 now: its offer is taken there, and pet 7 has none.
    const unsigned s = Shown(offer.n1), i = Shown(offer.n2), p = Shown(offer.n3);
    EXPECT_EQ("没有可替换的资质", Refusal(Feed(Accept(7, s, i, p)), 314));
    const std::vector<Bytes> taken = Feed(Accept(6, s, i, p));
    ASSERT_EQ(1u, taken.size());
    EXPECT_EQ(6u, Parse<NetPacket_PetResetAtt>(taken[0], 312).petIndex);
    EXPECT_EQ(s, session->Pets()[5].strength);
}

TEST_F(DevPets, ARefusedDevourChangesNothing) {
    const std::vector<uint32_t> levels = Levels(session->Pets());
    const struct {
        const char* what;
        Bytes ask;
        const char* refusal;
    } cases[] = {
        {"nothing chosen", Devour(5, {}, {}), "请选择要吞噬的宠物或宠物蛋"},
        {"no eater 0", Devour(0, {2}, {}), "宠物初始化错误"},
        {"no eater past the list", Devour(9, {2}, {}), "宠物初始化错误"},
        {"an eater at the hero's level", Devour(4, {2}, {26}), "宠物等级不能超过玩家等级！"},
        {"the carried pet", Devour(5, {1}, {}), "出战状态的宠物不能被吞噬"},
        {"the eater itself", Devour(5, {5}, {}), "吞噬的宠物不存在"},
        {"a pet named twice", Devour(5, {2, 2}, {}), "吞噬的宠物不存在"},
        {"pet 0", Devour(5, {0}, {}), "吞噬的宠物不存在"},
        {"a pet past the list", Devour(5, {2, 9}, {}), "吞噬的宠物不存在"},
        {"every pet of the list", Devour(5, {1, 2, 3, 4, 6, 7, 8, 2}, {}), "吞噬的目标不合法"},
        {"a potion", Devour(5, {2}, {0}), "宠物蛋错误"},
        {"an empty slot", Devour(5, {}, {24}), "宠物蛋错误"},
        {"a slot past the bag", Devour(5, {}, {30}), "宠物蛋错误"},
        {"the largest slot", Devour(5, {}, {0xFFFFFFFFu}), "宠物蛋错误"},
        {"an egg named twice", Devour(5, {}, {26, 26}), "宠物蛋错误"},
        {"a good slot, then a bad one", Devour(5, {2}, {26, 0}), "宠物蛋错误"},
        {"more slots than the bag has", Devour(5, {}, std::vector<unsigned>(31, 26)), "吞噬的目标不合法"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.refusal, Refusal(Feed(c.ask), 308));
    }
    EXPECT_EQ(levels, Levels(session->Pets()));
    EXPECT_EQ(300u, session->Pets()[0].exp);
    EXPECT_EQ(40u, session->Pets()[4].exp);
    EXPECT_EQ(3u, BagCount(*session, 26));
    EXPECT_EQ(5u, BagCount(*session, 0));

    // A pet's worth past 32 bits would reach the client as another amount.
    world.pets.heroPets[1].level = 0x7FFFFFFF;
    ASSERT_NO_FATAL_FAILURE(SignIn());
    EXPECT_EQ("吞噬的经验过多", Refusal(Feed(Devour(5, {2}, {})), 308));
    EXPECT_EQ(8u, session->Pets().size());
}

TEST_F(DevPets, UsingADevouringEggOnlyOpensTheDialog) {
    // The client opened its devour dialog: nothing is used, nothing answered.
    for (unsigned slot : {26u, 27u}) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(Feed(UseFromBag(slot)).empty());
        EXPECT_FALSE(notes.empty());
    }
    EXPECT_EQ(3u, BagCount(*session, 26));
    EXPECT_EQ(1u, BagCount(*session, 27));
    // A hatching egg's use takes it, as any other use does.
    EXPECT_EQ((std::vector<unsigned>{64}), Ids(Feed(UseFromBag(20))));
    EXPECT_EQ(0u, BagCount(*session, 20));
}

// The demo pets and a few more the star-up needs: 9 another kind at star 0,
// 10 another kind at star 4, 11 pet 7's kind at star 4 of another quality,
// 12 pet 4's kind, quality and star (pet 4 has one dan), 13 of an egg the
// tables do not have and 14 its star-up partner.
class DevPetStars : public DevPets {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        std::vector<devserver::WorldPet>& pets = world.pets.heroPets;
        ASSERT_EQ(kDemoPets, pets.size());
        const auto add = [&pets](uint32_t record, uint32_t egg, uint32_t quality, uint32_t star,
                                 uint32_t growth) {
            devserver::WorldPet p;
            p.record = record;
            p.egg = egg;
            p.quality = quality;
            p.star = star;
            p.strength = p.intelligence = p.physique = growth;
            pets.push_back(p);
        };
        add(2, 1, 1, 0, 900);
        add(2, 2, 3, 4, 1800);
        add(1, 2, 2, 4, 1800);
        add(2, 1, 4, 3, 2000);
        add(1, 99, 0, 0, 500);
        add(1, 1, 0, 0, 500);
        ASSERT_NO_FATAL_FAILURE(SignInAll());
    }
    // A new connection whose login lists the added pets too.
    void SignInAll() {
        session.reset(new devserver::DevSession(world, accounts));
        devloop_support::Feed(*session, Handshake(), notes);
        ASSERT_EQ(kDemoLoginFrames + kAdded, devloop_support::Feed(*session, DemoLogin(), notes).size());
    }
    static constexpr size_t kAdded = 6;
    Bytes UpStar(int main, int second) { return IntInt(319, main, second); }
};

TEST_F(DevPetStars, AStarUpAppliesTheClientsRuleAndConsumesTheSecondPet) {
    const struct {
        const char* what;
        int main, second;
        uint32_t star, strength, intelligence, physique;
    } cases[] = {
        // Star 1 of quality 1: 85% of egg 2's maxima (1400, 1000, 1200)
        // beats pet 1's strength and physique, not its intelligence.
        {"the carried pet rises", 1, 5, 1, 1190, 860, 1020},
        // Another kind is fine below star 3; 85% of egg 1's 1300.
        {"another kind at star 0", 5, 9, 1, 1105, 1105, 1105},
        // 100% of 1300, and the second pet's better physique.
        {"the second pet's value is kept", 6, 2, 2, 1300, 1300, 1310},
        {"star 4 to 5 of one kind", 7, 8, 5, 1900, 1300, 1650},
        {"a second pet with one dan", 12, 4, 4, 2000, 2000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SignInAll());
        const std::vector<devserver::WorldPet> before = session->Pets();
        const Bytes ask = UpStar(c.main, c.second);
        const std::vector<Bytes> frames = Feed(ask);
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ(ask, frames[0]);
        const std::vector<devserver::WorldPet>& after = session->Pets();
        ASSERT_EQ(before.size() - 1, after.size());
        // The rising pet keeps its place unless the consumed one stood before it.
        const size_t at = static_cast<size_t>(c.main - (c.second < c.main ? 2 : 1));
        const devserver::WorldPet& risen = after[at];
        EXPECT_EQ(before[static_cast<size_t>(c.main) - 1].record, risen.record);
        EXPECT_EQ(c.star, risen.star);
        EXPECT_EQ(c.strength, risen.strength);
        EXPECT_EQ(c.intelligence, risen.intelligence);
        EXPECT_EQ(c.physique, risen.physique);
        // The pet after the consumed one moved up.
        if (static_cast<size_t>(c.second) < before.size()) {
            EXPECT_EQ(before[static_cast<size_t>(c.second)].strength,
                      after[static_cast<size_t>(c.second) - 1].strength);
        }
    }
}

TEST_F(DevPetStars, AStarUpIsCheckedAsTheClientChecksIt) {
    const char* const kMissing = "未选中宠物";
    const char* const kFull = "主宠星级已满，请选择其他宠物";
    const char* const kUnfit = "副宠不符合条件，请重新选择";
    const char* const kCarried = "出战状态的宠物不能成为副宠，请取消出战";
    const char* const kDans = "当前宠物身上镶嵌有内丹，不能成为副宠，请摘除内丹";
    const struct {
        const char* what;
        int main, second;
        const char* refusal;
    } cases[] = {
        {"no main pet", 0, 5, kMissing},
        {"a negative main pet", -1, 5, kMissing},
        {"no second pet", 5, 15, kMissing},
        {"the pet itself", 5, 5, kUnfit},
        {"another star", 2, 3, kUnfit},
        {"another quality at star 4", 7, 11, kUnfit},
        {"another kind at star 4", 7, 10, kUnfit},
        {"the carried pet as the second", 5, 1, kCarried},
        {"a second pet with two dans", 2, 6, kDans},
        {"no egg record for the rise", 13, 14, "宠物升星数据错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.refusal, Refusal(Feed(UpStar(c.main, c.second)), 319));
    }
    ASSERT_EQ(kDemoPets + kAdded, session->Pets().size());
    EXPECT_EQ(0u, session->Pets()[12].star);

    // At star 5 a pet rises no more.
    ASSERT_EQ(319, IdOf(Feed(UpStar(7, 8)).at(0)));
    EXPECT_EQ(kFull, Refusal(Feed(UpStar(7, 9)), 319));
    EXPECT_EQ(5u, session->Pets()[6].star);
}

// ---- acupoints and internal dans ----

const uint32_t kFragment = 6;  // 护符碎片: acupoints and gathering
const uint32_t kRageDan = 13;  // 狂暴内丹, bag slot 21
const uint32_t kFrostDan = 46, kGuardDan = 47, kSpiritDan = 48;

Bytes IntIntInt(unsigned short id, int n1, int n2, int n3) {
    NetPacket_IntIntInt p(id);
    p.n1 = n1;
    p.n2 = n2;
    p.n3 = n3;
    return FrameOf(p);
}

std::vector<int32_t> Dans(const devserver::WorldPet& pet) { return {pet.dans, pet.dans + 4}; }

// How many of an item the session's bag holds.
uint32_t HeldInBag(const devserver::DevSession& session, uint32_t item) {
    uint32_t n = 0;
    for (const devserver::WorldGoods& g : session.HeroWallets().wallets[1])
        if (g.itemId == item) n += g.count;
    return n;
}

TEST_F(DevPets, TheSampleBundleHasWhatTheDansRead) {
    const devserver::WorldPets& pets = world.pets;
    // Acupoint 0 sets no rule; 1 to 3 ask for levels 5, 10, 15 and 2, 4, 6 fragments.
    ASSERT_EQ(4u, pets.acupoints.size());
    EXPECT_FALSE(pets.acupoints[0].material);
    EXPECT_EQ(0, pets.acupoints[0].level);
    const int32_t levels[] = {5, 10, 15}, counts[] = {2, 4, 6};
    for (uint32_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const devserver::WorldAcupointRule rule = pets.AcupointRule(k);
        EXPECT_EQ(levels[k - 1], rule.level);
        EXPECT_TRUE(rule.material);
        EXPECT_EQ(kFragment, rule.item);
        EXPECT_EQ(counts[k - 1], rule.count);
    }
    EXPECT_EQ(15, pets.AcupointRule(9).level) << "past the list: the last row";
    // The re-roll keeps entry 0; gathering takes entry 1.
    EXPECT_EQ(kMaterial, pets.resetItem);
    EXPECT_EQ(kFragment, pets.gatherCost.item);
    EXPECT_EQ(3, pets.gatherCost.count);
    EXPECT_EQ((std::vector<uint32_t>{kRageDan, kFrostDan, kSpiritDan}), pets.produce.at(1));
    EXPECT_EQ((std::vector<uint32_t>{kRageDan, kGuardDan, kSpiritDan}), pets.produce.at(2));
    // Every demo pet carries its initial dan; the bag holds the fragments.
    for (const devserver::WorldPet& pet : pets.heroPets) EXPECT_GT(pet.dans[0], 0);
    EXPECT_EQ(16u, HeldInBag(*session, kFragment));
}

TEST_F(DevPets, GrantedDanRequestsAreEchoedAndKeepBothSidesInStep) {
    const struct {
        const char* what;
        Bytes ask;
        size_t pet;
        std::vector<int32_t> dansAfter;
        std::vector<unsigned> ids;  // the echo first
        uint32_t item;              // what changed in the bag, and its count after
        uint32_t heldAfter;
    } cases[] = {
        // The client's answer takes the four fragments itself: nothing told.
        {"pet 1 opens acupoint 2", IntInt(315, 1, 2), 1, {kFrostDan, 0, 0, -1}, {315}, kFragment, 12},
        {"pet 5 opens acupoint 1 at level 5", IntInt(315, 5, 1), 5, {kFrostDan, 0, -1, -1}, {315}, kFragment,
         14},
        // The client's answer takes the dan from its bag.
        {"pet 1 inlays the bag's dan", IntIntInt(317, 1, 1, kRageDan), 1, {kFrostDan, kRageDan, -1, -1},
         {317}, kRageDan, 0},
        {"pet 7 fills its last slot", IntIntInt(317, 7, 3, kRageDan), 7,
         {kSpiritDan, kRageDan, kFrostDan, kRageDan}, {317}, kRageDan, 0},
        // The dan reaches the bag after the echo: a free slot (63) or its stack (64).
        {"pet 3 gives back its second dan", IntInt(318, 3, 1), 3, {kRageDan, 0, 0, -1}, {318, 63}, kSpiritDan,
         1},
        {"pet 7 gives back a dan onto the stack", IntInt(318, 7, 1), 7, {kSpiritDan, 0, kFrostDan, 0},
         {318, 64}, kRageDan, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SignIn());
        const std::vector<Bytes> frames = Feed(c.ask);
        ASSERT_EQ(c.ids, Ids(frames));
        EXPECT_EQ(c.ask, frames[0]);
        EXPECT_EQ(c.dansAfter, Dans(session->Pets()[c.pet - 1]));
        EXPECT_EQ(c.heldAfter, HeldInBag(*session, c.item));
    }
    // The dan given back goes to the first free bag slot.
    ASSERT_NO_FATAL_FAILURE(SignIn());
    const std::vector<Bytes> back = Feed(IntInt(318, 3, 1));
    ASSERT_EQ(2u, back.size());
    const NetPacket_WalletSlotChanged slot = Parse<NetPacket_WalletSlotChanged>(back[1], 63);
    EXPECT_EQ(1, slot.walletNumber);
    EXPECT_EQ(23u, slot.slot);
    EXPECT_EQ(kSpiritDan, slot.goods.itemId);
    EXPECT_EQ(1u, slot.goods.count);
    // Opened, inlaid and given back again: the slot and the bag are where they began.
    EXPECT_EQ(317, IdOf(Feed(IntIntInt(317, 3, 1, kSpiritDan)).at(0)));
    EXPECT_EQ(kSpiritDan, static_cast<uint32_t>(session->Pets()[2].dans[1]));
    EXPECT_EQ(0u, HeldInBag(*session, kSpiritDan));
}

TEST_F(DevPets, AGatheringPaysThenGivesADanOfThePetsSet) {
    // Fragments in slots 6 (1), 7 (1) and 8 (2): the cost of 3 empties two
    // and leaves one (63 each), then the dan (63 or 64), then its id (316).
    const std::vector<Bytes> frames = Feed(IntRequest(316, 2));
    ASSERT_EQ(5u, frames.size());
    const uint32_t counts[] = {0, 0, 1};
    for (uint32_t k = 0; k < 3; ++k) {
        const NetPacket_WalletSlotChanged paid = Parse<NetPacket_WalletSlotChanged>(frames[k], 63);
        EXPECT_EQ(6 + k, paid.slot);
        EXPECT_EQ(counts[k], paid.hasGoods ? paid.goods.count : 0u) << k;
    }
    const uint32_t dan = static_cast<uint32_t>(Parse<NetPacket_Int>(frames[4], 316).n1);
    const std::vector<uint32_t> set = {kRageDan, kGuardDan, kSpiritDan};
    ASSERT_NE(set.end(), std::find(set.begin(), set.end(), dan)) << dan;
    EXPECT_EQ(dan == kRageDan ? 64 : 63, IdOf(frames[3]));
    EXPECT_EQ(dan == kRageDan ? 2u : 1u, HeldInBag(*session, dan));
    EXPECT_EQ(13u, HeldInBag(*session, kFragment));
    // The pets are untouched; more gatherings stay within the fox's set.
    EXPECT_EQ((std::vector<int32_t>{kGuardDan, -1, -1, -1}), Dans(session->Pets()[1]));
    for (int k = 0; k < 4; ++k) {
        const std::vector<Bytes> more = Feed(IntRequest(316, 1));
        ASSERT_EQ(316, IdOf(more.back()));
        const uint32_t fox = static_cast<uint32_t>(Parse<NetPacket_Int>(more.back(), 316).n1);
        EXPECT_TRUE(fox == kRageDan || fox == kFrostDan || fox == kSpiritDan) << fox;
    }
    EXPECT_EQ(1u, HeldInBag(*session, kFragment));
    EXPECT_EQ("材料不足！", Refusal(Feed(IntRequest(316, 1)), 316));
}

TEST_F(DevPets, RefusedDanRequestsChangeNothing) {
    const char* const kNoPet = "宠物不存在！";
    const struct {
        const char* what;
        Bytes ask;
        const char* refusal;
    } cases[] = {
        {"open: no pet 0", IntInt(315, 0, 1), kNoPet},
        {"open: no pet past the list", IntInt(315, 9, 1), kNoPet},
        {"open: the initial acupoint", IntInt(315, 2, 0), "灵穴不存在！"},
        {"open: acupoint 4", IntInt(315, 2, 4), "灵穴不存在！"},
        {"open: a negative acupoint", IntInt(315, 2, -1), "灵穴不存在！"},
        {"open: an open acupoint would lose its dan", IntInt(315, 7, 2), "灵穴已开启！"},
        {"open: an open empty acupoint", IntInt(315, 1, 1), "灵穴已开启！"},
        {"open: pet 2 below level 10", IntInt(315, 2, 2), "宠物 10 级才能开启"},
        {"open: pet 1 below level 15", IntInt(315, 1, 3), "宠物 15 级才能开启"},
        {"gather: no pet", IntRequest(316, 9), kNoPet},
        {"gather: a negative pet", IntRequest(316, -5), kNoPet},
        {"inlay: no pet", IntIntInt(317, 0, 1, kRageDan), kNoPet},
        {"inlay: a closed slot", IntIntInt(317, 2, 1, kRageDan), "灵穴未开启！"},
        {"inlay: slot 4", IntIntInt(317, 1, 4, kRageDan), "灵穴未开启！"},
        {"inlay: a negative slot", IntIntInt(317, 1, -1, kRageDan), "灵穴未开启！"},
        {"inlay: onto the initial dan", IntIntInt(317, 1, 0, kRageDan), "该灵穴已镶嵌内丹！"},
        {"inlay: a dan the bag lacks", IntIntInt(317, 1, 1, kGuardDan), "背包中没有该内丹！"},
        {"inlay: a potion", IntIntInt(317, 1, 1, 2), "背包中没有该内丹！"},
        {"inlay: no item", IntIntInt(317, 1, 1, -13), "背包中没有该内丹！"},
        {"pick: no pet", IntInt(318, 9, 1), kNoPet},
        {"pick: the initial dan", IntInt(318, 3, 0), "宠物初始内丹不可摘取哦！"},
        {"pick: an empty slot", IntInt(318, 1, 1), "该灵穴没有内丹！"},
        {"pick: a closed slot", IntInt(318, 1, 3), "该灵穴没有内丹！"},
        {"pick: slot 4", IntInt(318, 3, 4), "该灵穴没有内丹！"},
        {"pick: a negative slot", IntInt(318, 3, -1), "该灵穴没有内丹！"},
    };
    const std::vector<devserver::WorldPet> before = session->Pets();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.refusal, Refusal(Feed(c.ask), IdOf(c.ask)));
    }
    for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(Dans(before[k]), Dans(session->Pets()[k])) << k;
    EXPECT_EQ(16u, HeldInBag(*session, kFragment));
    EXPECT_EQ(1u, HeldInBag(*session, kRageDan));
}

TEST_F(DevPets, DanRequestsNeedTheMaterialAndABagSlot) {
    // A bag with no free slot: no gathering and no dan given back, though a
    // dan could stack (the client asks for a free slot).
    world.hero.bagSlots = 23;  // slots 0 to 22, all taken
    ASSERT_NO_FATAL_FAILURE(SignIn());
    EXPECT_EQ("背包已满！", Refusal(Feed(IntRequest(316, 2)), 316));
    EXPECT_EQ("背包已满！", Refusal(Feed(IntInt(318, 7, 1)), 318));
    EXPECT_EQ(kRageDan, static_cast<uint32_t>(session->Pets()[6].dans[1]));
    // Inlaying needs no room: it frees the slot.
    EXPECT_EQ((std::vector<unsigned>{317}), Ids(Feed(IntIntInt(317, 1, 1, kRageDan))));
    world.hero.bagSlots = 30;

    // Three fragments left: not enough for acupoint 2 (4), enough for
    // acupoint 1 (2), after which a gathering (3) is short.
    std::vector<devserver::WorldGoods>& bag = world.hero.units[0].wallets[1];
    const auto spare = [](const devserver::WorldGoods& g) { return g.itemId == kFragment && g.slot != 9; };
    bag.erase(std::remove_if(bag.begin(), bag.end(), spare), bag.end());
    ASSERT_NO_FATAL_FAILURE(SignIn());
    ASSERT_EQ(3u, HeldInBag(*session, kFragment));
    EXPECT_EQ("材料不足！", Refusal(Feed(IntInt(315, 1, 2)), 315));
    EXPECT_EQ((std::vector<unsigned>{315}), Ids(Feed(IntInt(315, 2, 1))));
    EXPECT_EQ(1u, HeldInBag(*session, kFragment));
    EXPECT_EQ("材料不足！", Refusal(Feed(IntRequest(316, 1)), 316));

    // A pet whose record names no item set of dans gathers nothing.
    world.pets.produce.erase(2);
    ASSERT_NO_FATAL_FAILURE(SignIn());
    EXPECT_EQ("该宠物无法聚丹！", Refusal(Feed(IntRequest(316, 2)), 316));
    EXPECT_EQ(3u, HeldInBag(*session, kFragment));
}

// ---- the tables devouring reads ----

class DevPetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempDir("devpets_files");
        ASSERT_FALSE(root.empty());
        WriteAll(root / "world" / "town.xml", "<town><npc unit=\"1\" npc=\"1\" x=\"0\" y=\"0\"/></town>");
    }
    void TearDown() override { fs::remove_all(root); }

    // An item record with an effector of the given class.
    static std::string Item(unsigned id, unsigned classify, const char* effector,
                            const std::string& attributes) {
        return "<item ID=\"" + std::to_string(id) + "\" Classify=\"" + std::to_string(classify) +
               "\"><Effector ID=\"" + effector + "\" " + attributes + "/></item>";
    }

    fs::path root;
};

TEST_F(DevPetFiles, PetFoodIsWhatTheClientsEffectorsGive) {
    const char* const kEgg = "0xF418F571525D028F";
    const char* const kDan = "0x18FF4DE6539FBAD6";
    WriteAll(root / "db" / "itemattribute.xml",
             "<Table>" + Item(1, 10, kEgg, "PetEggClassify=\"1\" Exp=\"500\"") +
                 Item(2, 10, kEgg, "PetEggClassify=\"0\" Exp=\"200\"") + Item(3, 11, kDan, "Exp=\"150\"") +
                 // The effector of the other kind counts nothing, as the client's cast finds nothing.
                 Item(4, 11, kEgg, "PetEggClassify=\"1\" Exp=\"700\"") + Item(5, 10, kDan, "Exp=\"700\"") +
                 Item(6, 14, kEgg, "Exp=\"700\"") + "<item ID=\"7\" Classify=\"10\"/></Table>");
    // Blank lines are skipped; the title row is not a level.
    WriteAll(root / "db" / "csv" / "pet_level.csv", "等级,经验\r\n1,80\r\n\r\n2,160\r\n");
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devserver::LoadDevWorld((root / "world").string(), &world, &error)) << error;
    EXPECT_EQ((std::map<uint32_t, uint32_t>{{1, 80}, {2, 160}}), world.pets.levelExp);
    const struct {
        uint32_t item, exp;
        bool devouring;
    } foods[] = {{1, 500, true}, {2, 200, false}, {3, 150, false},
                 {4, 0, false},  {5, 0, false},   {7, 0, false}};
    for (const auto& f : foods) {
        SCOPED_TRACE(f.item);
        const auto found = world.pets.foods.find(f.item);
        ASSERT_NE(world.pets.foods.end(), found);
        EXPECT_EQ(f.exp, found->second.exp);
        EXPECT_EQ(f.devouring, found->second.devouringEgg);
    }
    EXPECT_EQ(0u, world.pets.foods.count(6)) << "not an egg or a dan";
}

TEST_F(DevPetFiles, FaultyTablesAreRefusedNamingTheFile) {
    const struct {
        const char* what;
        const char* file;
        std::string text;
    } cases[] = {
        {"a level without its experience", "csv/pet_level.csv", "等级,经验\n1,80\n2\n"},
        {"a level that is no number", "csv/pet_level.csv", "等级,经验\n1,80\ntwo,160\n"},
        {"an experience that is no number", "csv/pet_level.csv", "等级,经验\n1,abc\n"},
        {"an experience past 31 bits", "csv/pet_level.csv", "等级,经验\n1,2147483648\n"},
        {"a negative egg experience", "itemattribute.xml",
         "<Table>" + Item(1, 10, "0xF418F571525D028F", "Exp=\"-1\"") + "</Table>"},
        {"a dan experience that is no number", "itemattribute.xml",
         "<Table>" + Item(1, 11, "0x18FF4DE6539FBAD6", "Exp=\"many\"") + "</Table>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "db");
        WriteAll(root / "db" / c.file, c.text);
        devserver::DevWorld world;
        std::string error;
        EXPECT_FALSE(devserver::LoadDevWorld((root / "world").string(), &world, &error));
        EXPECT_NE(std::string::npos, error.find(fs::path(c.file).filename().string())) << error;
    }
    // Without the tables a devour only adds experience.
    fs::remove_all(root / "db");
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devserver::LoadDevWorld((root / "world").string(), &world, &error)) << error;
    EXPECT_TRUE(world.pets.levelExp.empty());
    devserver::WorldPet pet;
    pet.level = 3;
    pet.exp = 10;
    devserver::AddPetExp(world.pets, &pet, 5000, 20);
    EXPECT_EQ(3u, pet.level);
    EXPECT_EQ(5010u, pet.exp);
}

TEST_F(DevPetFiles, DanTablesAreReadAsTheClientReadsThem) {
    WriteAll(root / "db" / "itemattribute.xml",
             "<Table><item ID=\"1\" Guid=\"1A000001-0000-0000-0000-000000000001\" Classify=\"13\"/>"
             "<item ID=\"2\" Guid=\"1A000002-0000-0000-0000-000000000002\" Classify=\"11\"/>"
             "<item ID=\"3\" Guid=\"1A000003-0000-0000-0000-000000000003\" Classify=\"11\"/></Table>");
    // A token of fewer than three parts is skipped (empty parts do not
    // count); numbers read as atoi reads them; "0" is the null GUID, a GUID
    // the items lack names item 0; a lower-case GUID is the same GUID.
    WriteAll(root / "db" / "global.xml",
             "<global><PetOpenAcupointRequest>0&amp;0&amp;0 5&amp;&amp;1 "
             "7x&amp;1a000001-0000-0000-0000-000000000001&amp;2;"
             "9&amp;1A0000FF-0000-0000-0000-0000000000FF&amp;-3</PetOpenAcupointRequest>"
             "<PetOptionConsume>1A000001-0000-0000-0000-000000000001&amp;4</PetOptionConsume></global>");
    // The set names a material too, which is no dan to give; record 2's set is not there.
    WriteAll(root / "db" / "itemsetattribute.xml",
             "<Table><item ID=\"1\" Guid=\"2D000001-0000-0000-0000-000000000001\">"
             "<item GuidItem=\"1A000003-0000-0000-0000-000000000003\"/>"
             "<item GuidItem=\"1A000001-0000-0000-0000-000000000001\"/>"
             "<item GuidItem=\"1A000002-0000-0000-0000-000000000002\"/></item></Table>");
    WriteAll(root / "db" / "petattribute.xml",
             "<Table><item ID=\"1\" ProduceItemList=\"2D000001-0000-0000-0000-000000000001\"/>"
             "<item ID=\"2\" ProduceItemList=\"2D000009-0000-0000-0000-000000000009\"/>"
             "<item ID=\"3\"/></Table>");
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devserver::LoadDevWorld((root / "world").string(), &world, &error)) << error;
    const devserver::WorldPets& pets = world.pets;
    ASSERT_EQ(3u, pets.acupoints.size());
    const struct {
        int32_t level;
        bool material;
        uint32_t item;
        int32_t count;
    } rows[] = {{0, false, 0, 0}, {7, true, 1, 2}, {9, true, 0, -3}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k].level, pets.acupoints[k].level);
        EXPECT_EQ(rows[k].material, pets.acupoints[k].material);
        EXPECT_EQ(rows[k].item, pets.acupoints[k].item);
        EXPECT_EQ(rows[k].count, pets.acupoints[k].count);
    }
    // One entry: the re-roll's is the gathering's too.
    EXPECT_EQ(1u, pets.gatherCost.item);
    EXPECT_EQ(4, pets.gatherCost.count);
    EXPECT_EQ(1u, pets.resetItem);
    EXPECT_EQ((std::vector<uint32_t>{3, 2}), pets.produce.at(1));
    EXPECT_EQ(0u, pets.produce.count(2));
    EXPECT_EQ(0u, pets.produce.count(3));
}

// A level costs its own row's experience, levels past the table cost the
// last row's, and a table of zeros still ends.
TEST(DevPetLevels, ExperienceRunsThroughTheTableAndStopsAtTheHerosLevel) {
    typedef std::map<uint32_t, uint32_t> Table;
    const Table file = {{1, 80}, {2, 160}, {3, 240}};
    const struct {
        const char* what;
        Table table;
        uint32_t level, exp, gain, heroLevel;
        uint32_t levelAfter, expAfter;
    } cases[] = {
        {"level 1 short of its own row", file, 1, 0, 79, 10, 1, 79},
        {"level 1 paid by its own row", file, 1, 0, 80, 10, 2, 0},
        {"a middle level short of its own row", file, 2, 0, 159, 10, 2, 159},
        {"a middle level paid by its own row", file, 2, 0, 160, 10, 3, 0},
        {"the top level short of its own row", file, 3, 0, 239, 10, 3, 239},
        {"the top level paid by its own row", file, 3, 0, 240, 10, 4, 0},
        {"within the table", file, 1, 50, 400, 10, 3, 210},
        {"a level no row names is not left", file, 0, 0, 500, 10, 0, 500},
        {"past the table in one go", {{1, 100}, {2, 200}}, 2, 0, 1000, 10, 7, 0},
        {"past the table to the hero's level", {{1, 100}, {2, 200}}, 2, 0, 1000, 5, 5, 200},
        {"at the hero's level below the threshold", {{1, 100}, {2, 200}}, 4, 50, 100, 4, 4, 150},
        {"at the hero's level past it", {{1, 100}, {2, 200}}, 4, 50, 300, 4, 4, 200},
        {"entries of nothing", {{1, 0}}, 1, 0, 0, 5, 5, 0},
        {"the largest gain", {{1, 100}}, 1, 10, 0xFFFFFFFFu, 3, 3, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        devserver::WorldPets pets;
        pets.levelExp = c.table;
        devserver::WorldPet pet;
        pet.level = c.level;
        pet.exp = c.exp;
        devserver::AddPetExp(pets, &pet, c.gain, c.heroLevel);
        EXPECT_EQ(c.levelAfter, pet.level);
        EXPECT_EQ(c.expAfter, pet.exp);
    }
}

// What a pet is worth: the experience of every level below its own (past
// the table the last row's) and its own experience.
TEST(DevPetLevels, ADevouredPetIsWorthTheLevelsItLeft) {
    devserver::WorldPets pets;
    pets.levelExp = {{1, 80}, {2, 160}, {3, 240}};
    const struct {
        uint32_t level, exp;
        uint64_t worth;
    } cases[] = {
        {0, 7, 7},
        {1, 7, 7},
        {2, 7, 80 + 7},
        {3, 7, 80 + 160 + 7},
        {6, 7, 80 + 160 + 3 * 240 + 7},
    };
    for (const auto& c : cases) {
        devserver::WorldPet pet;
        pet.level = c.level;
        pet.exp = c.exp;
        EXPECT_EQ(c.worth, devserver::PetDevourExp(pets, pet)) << c.level;
    }
    devserver::WorldPet pet;
    pet.level = 0x7FFFFFFF;
    EXPECT_GT(devserver::PetDevourExp(pets, pet), uint64_t{UINT32_MAX});
}

}  // namespace devsessionpets_test
