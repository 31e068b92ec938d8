// The devserver's pets on the demo hero: the pets it starts with, carrying
// and resting (309, 310), the growth re-roll (312 answered 313 after the
// material is taken) and its acceptance (314 answered 312).
#include <gtest/gtest.h>

#include <algorithm>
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
        {"no pet past the list", 309, 6, "宠物不存在！"},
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
    EXPECT_EQ("宠物不存在！", Refusal(Feed(IntRequest(312, 6)), 312));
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
        {"no such pet", Accept(6, s, i, p), kNoOffer},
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
    if (!same)
        EXPECT_EQ("资质数据不符",
                  Refusal(Feed(Accept(1, Shown(before.n1), Shown(before.n2), Shown(before.n3))), 314));
    EXPECT_EQ(312, IdOf(Feed(Accept(1, Shown(after.n1), Shown(after.n2), Shown(after.n3))).at(0)));
}

}  // namespace devsessionpets_test
