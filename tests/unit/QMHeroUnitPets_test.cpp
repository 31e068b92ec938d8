// The hero's pets: every test and request of the pet screens with its
// refusal text and the exact frame it sends, the applied answers with their
// events, the pet list, the carried pet's share of the battle data and a
// pet's combat value against hand-computed vectors.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/ItemEffectors.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace qmherounitpets_test {

using capturing_app_support::Bytes;
using goods_test_support::GuidOfId;
using Tessarine::ItemAttribute;
using Tessarine::PetAttribute;
using Tessarine::PetEvent;
using Tessarine::QMHeroUnit;
using Tessarine::QMPetUnit;
using Tessarine::QMWallet;
using Tessarine::WalletSynch_Silent;

// One entry per packet in the order sent, so comparing two of these also checks the number and the
// order of packets.
typedef std::vector<Bytes> Frames;
// Pet, event number and the event's two integers. The pet is a bare pointer, compared by identity
// and not kept alive by the record.
typedef std::tuple<QMPetUnit*, int, int, int> PetEv;

// ---- bytes written by hand ----

// An unsigned field (prefix varint) below 16384.
Bytes U(unsigned v) {
    // The low bits tell the length: a single byte ends in 0 and holds 7 bits, a pair ends in 01
    // and holds 14, low byte first. For 10002, e is 40009 or 0x9C49, giving the bytes 49 9C. From
    // 16384 on, e no longer fits two bytes and its top would be lost.
    if (v < 128) return Bytes{static_cast<unsigned char>(v << 1)};
    const unsigned e = (v << 2) | 1u;
    return Bytes{static_cast<unsigned char>(e & 0xFF), static_cast<unsigned char>(e >> 8)};
}

// A signed field: zigzag, then as unsigned.
Bytes I(int v) {
    // Zigzag keeps small negatives short: 0, -1, 1, -2 become 0, 1, 2, 3. Since U stops below
    // 16384, v has to lie in -8192 to 8191. I(1) is U(2), the byte 4, and I(5001) is U(10002).
    return U(static_cast<unsigned>((v << 1) ^ (v >> 31)));
}

// The parts are joined with no separator, so the order of the arguments is the layout of the
// packet body.
Bytes Fields(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Frame(unsigned short id, std::initializer_list<Bytes> parts) {
    return capturing_app_support::Frame(id, Fields(parts));
}

// The use effector an item record reads from this "Effector" element.
REF<Tessarine::ItemEffector> ReadEffector(const std::string& element) {
    // Registration comes first, ahead of the read that has to make an effector from the element's
    // ID.
    Tessarine::ItemEffector::RegisterEffectors();
    REF<ItemAttribute> item = table_test_support::ReadNewRecord<ItemAttribute>("<item ID=\"1\">" + element + "</item>");
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // reported here and an empty reference goes back to the caller.
    EXPECT_TRUE(item->m_pEffector) << element;
    return item->m_pEffector;
}

// Both prefixes stop inside the open element: a case appends its attributes and the closing "/>".
// The ID decides whether the item reads an egg's or a dan's effector.
const char* const kPetEggEffector = "<Effector ID=\"0xF418F571525D028F\" ";
const char* const kDanEffector = "<Effector ID=\"0x18FF4DE6539FBAD6\" ";

// ---- the world every case starts from ----

// Hero level 10; a 20-slot backpack; the pet tables below; ten pets.
//
// pet  level exp quality stars record carried dans
//  1     3   10     2     0     A      0    500 -1 -1 -1
//  2     3   10     2     0     A      0    500 -1 -1 -1
//  3    10    0     2     4     A      0    500 5001 0 -1
//  4     5    0     2     4     B      0    500 -1 -1 -1
//  5     5    0     2     4     A      1    500 -1 -1 -1
//  6     5    0     2     5     A      0    500 -1 -1 -1
//  7     3   10     3     0     A      0    500 -1 -1 -1
//  8     5    0     2     4     A      0    500 600 -1 -1
//  9     5    0     2     2     A      0    500 -1 -1 -1
// 10     5    0     2     2     B      0    500 -1 -1 -1
// Every pet grows 250 strength, 330 intelligence, 199 muscle (hundredths).
//
// backpack: 0 egg 3001 (no effector), 1 egg 3002 (an effector), 2 potion
// 3003, 3 reset material 4001 x2, 4 acupoint material 4003 x3, 5 dan 5001 x2.
struct PetRow {
    uint32_t level;
    uint32_t exp;
    uint32_t quality;
    uint32_t stars;
    // 'B' selects recordB in MakePet; any other letter selects recordA.
    char record;
    uint32_t carried;
    // An item id for a dan in place, 0 for an open and empty acupoint, -1 for a closed one.
    int32_t dans[4];
};
// Cases address these rows by slot, which is the index plus one, so inserting a row shifts what
// they mean. Pairs are matched for the star tests: 3 and 4 differ in kind, 3 and 8 in a second
// dan, 9 and 10 in kind but at two stars, 1 and 7 in quality.
const PetRow c_WorldPets[] = {
    {3, 10, 2, 0, 'A', 0, {500, -1, -1, -1}}, {3, 10, 2, 0, 'A', 0, {500, -1, -1, -1}},
    {10, 0, 2, 4, 'A', 0, {500, 5001, 0, -1}}, {5, 0, 2, 4, 'B', 0, {500, -1, -1, -1}},
    {5, 0, 2, 4, 'A', 1, {500, -1, -1, -1}}, {5, 0, 2, 5, 'A', 0, {500, -1, -1, -1}},
    {3, 10, 3, 0, 'A', 0, {500, -1, -1, -1}}, {5, 0, 2, 4, 'A', 0, {500, 600, -1, -1}},
    {5, 0, 2, 2, 'A', 0, {500, -1, -1, -1}}, {5, 0, 2, 2, 'B', 0, {500, -1, -1, -1}},
};
const unsigned c_WorldPetCount = sizeof(c_WorldPets) / sizeof(c_WorldPets[0]);

// Puts small tables into the shared attribute store, builds a hero over them and collects the
// frames, toasts and events the hero causes. SetUp builds the world once, and the request tests
// call BuildWorld again for each row, so no row sees what another changed. The typedefs further
// down rename this one fixture to group the tests.
class HeroPets : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        // The application comes up on an ended director (its exit sequence
        // runs when a director ends), then the scene for the toasts.
        ASSERT_NO_FATAL_FAILURE(Start("unit_pets"));
        cocos2d::CCClock::useSteppedTime(goods_test_support::NextClockStart());
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // runWithScene only queues the scene; the first pass of the main loop makes it the running
        // one, which the toasts and the message box need.
        director->mainLoop();

        Tessarine::AttributeContent& store = Tessarine::theAtt;
        // theAtt is shared by the whole test program, so what is replaced below is copied first
        // and put back in TearDown.
        savedPetLevels = store.petLevels;
        savedPercents = store.petChangePercent;
        savedOptions = store.petOptionConsumes;
        savedAcupoints = store.petOpenAcupointRequests;
        // Rows for levels 0, 1 and 2. A level past 2 takes the last row's 400.
        SetPetLevels({100, 200, 400});
        // Percentages indexed by quality: the world's quality 2 gives 50, and a higher quality
        // does too, since the last entry serves for it.
        store.petChangePercent = {10, 20, 50};
        store.petOptionConsumes.clear();
        // The position in this list is the meaning: row 0 is the price of a reset, two of item
        // 4001, and row 1 that of gathering a dan, one of item 4002.
        store.petOptionConsumes.push_back(Option(4001, 2));
        store.petOptionConsumes.push_back(Option(4002, 1));
        store.petOpenAcupointRequests.clear();
        // Row n belongs to acupoint n, and the last row also serves the acupoint after it, so
        // acupoint 3 asks the same as 2: level 8 and one of item 4003.
        store.petOpenAcupointRequests.push_back(Acupoint(1, 0, 0));
        store.petOpenAcupointRequests.push_back(Acupoint(3, 4003, 2));
        store.petOpenAcupointRequests.push_back(Acupoint(8, 4003, 1));

        // Two kinds of pet. Their ids matter as well: a carry stores the record's ID as the hero's
        // carriedPetId.
        recordA.CreateInstance();
        recordA->ID = 71;
        recordA->Guid = GuidOfId(71);
        recordB.CreateInstance();
        recordB->ID = 72;
        recordB->Guid = GuidOfId(72);

        eggPlain = AddItem(3001, "egg");
        eggPlain->Classify = Tessarine::ItemClassify_PetEgg;
        eggEffector = AddItem(3002, "egg");
        eggEffector->Classify = Tessarine::ItemClassify_PetEgg;
        // As set up here both eggs are refused with the same text; cases that need another outcome
        // replace this egg's effector.
        goods_test_support::GiveEffectorSlot(eggEffector);
        potion = AddPotion(3003);
        resetMaterial = AddPotion(4001);
        // Not placed in the backpack by BuildWorld, which is why gathering is refused until a case
        // adds it.
        gatherMaterial = AddPotion(4002);
        acupointMaterial = AddPotion(4003);
        // Made like a potion and then reclassified; inlaying goes by the class, as the refusal of
        // potion 3003 shows.
        dan = AddPotion(5001);
        dan->Classify = Tessarine::ItemClassify_PetDan;
        BuildWorld();
    }

    void TearDown() override {
        // The hero, built last, goes first, while the application and the tables it was built on
        // are still in place.
        hero.reset();
        ReleaseApp();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.petLevels = savedPetLevels;
        store.petChangePercent = savedPercents;
        store.petOptionConsumes = savedOptions;
        store.petOpenAcupointRequests = savedAcupoints;
        HeroFixture::TearDown();
        Stop();
    }

public:
    // Public for the cases' lambdas, which reach the fixture by reference.
    static Tessarine::PetOptionConsume Option(uint32_t id, int32_t count) {
        Tessarine::PetOptionConsume row;
        row.itemGuid = GuidOfId(id);
        row.count = count;
        return row;
    }
    static Tessarine::PetOpenAcupointRequest Acupoint(int32_t level, uint32_t id, int32_t count) {
        Tessarine::PetOpenAcupointRequest row;
        row.value1 = level;
        // Id 0 leaves the item GUID as the row was made, and such a row asks for no material, as
        // the request for acupoint 0 shows.
        if (id != 0) row.itemGuid = GuidOfId(id);
        row.count = count;
        return row;
    }
    // Rows of the levels first, first + 1, ...
    static void SetPetLevels(const std::vector<int>& exps, int first = 0) {
        // Replaces the whole table. first is the level of the first row: {80, 160, 240} with 1
        // gives rows for levels 1, 2 and 3.
        Tessarine::theAtt.petLevels.clear();
        for (int e : exps) {
            Tessarine::PetLevelTable row;
            row.level = first++;
            row.exp = e;
            Tessarine::theAtt.petLevels.push_back(row);
        }
    }

    stl::shared_ptr<QMPetUnit> MakePet(const PetRow& row) {
        // The pet gets its master but is not listed; that is left to Pet_Add. The hero has to be
        // built before this is called.
        stl::shared_ptr<QMPetUnit> pet = stl::shared_ptr<QMPetUnit>::make();
        pet->master = hero;
        pet->petAttribute = row.record == 'B' ? recordB.get() : recordA.get();
        pet->level = row.level;
        pet->exp = row.exp;
        pet->quality = row.quality;
        pet->stars = row.stars;
        pet->carried = row.carried;
        // Growth is in hundredths, and the hero's share drops the fraction: 250 counts as 2, 330
        // as 3 and 199 as 1.
        pet->strengthGrowth = 250;
        pet->intelligenceGrowth = 330;
        pet->muscleGrowth = 199;
        for (unsigned i = 0; i < 4; ++i) pet->danSlots[i] = row.dans[i];
        return pet;
    }

    // A fresh hero with the world above; events are recorded from here on
    // and the frames and toasts start empty.
    void BuildWorld() {
        // Dropping the old hero first means that it is gone before PreparedHero makes the next
        // one.
        hero.reset();
        hero = PreparedHero();
        ASSERT_TRUE(hero);
        // Equal to the level of pet 3, which is already enough to refuse that pet a meal.
        hero->attribute->Level = 10;
        // The slots have to exist before items are placed in them. Slot 20 is then the first one
        // out of range, which the devouring cases use.
        Backpack().ResizeSlot(20, WalletSynch_Silent);
        Backpack().PlaceItem(0, Goods(eggPlain, 1), WalletSynch_Silent);
        Backpack().PlaceItem(1, Goods(eggEffector, 1), WalletSynch_Silent);
        Backpack().PlaceItem(2, Goods(potion, 1), WalletSynch_Silent);
        Backpack().PlaceItem(3, Goods(resetMaterial, 2), WalletSynch_Silent);
        Backpack().PlaceItem(4, Goods(acupointMaterial, 3), WalletSynch_Silent);
        Backpack().PlaceItem(5, Goods(dan, 2), WalletSynch_Silent);
        // Going through Pet_Add, not the vector, makes pet 5 the carried pet and fills
        // petBattleData, which the carry and value tests start from.
        for (const PetRow& row : c_WorldPets) ASSERT_TRUE(hero->Pet_Add(MakePet(row), false));
        // Cleared here and subscribed below, after the ten adds, so that those leave nothing in
        // the lists.
        events.clear();
        counts.clear();
        // The handler keeps a bare pointer to the fixture's vector. This holds because TearDown
        // drops the hero while the fixture still exists.
        std::vector<PetEv>* into = &events;
        hero->petEvent += [into](const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int a, int b) {
            into->push_back(PetEv(pet.get(), static_cast<int>(event), a, b));
        };
        std::vector<std::pair<int, int>>* countInto = &counts;
        hero->petCountEvent += [countInto](PetEvent event, int n) {
            countInto->push_back(std::make_pair(static_cast<int>(event), n));
        };
        // Drops what building the world sent or showed, so that a case's first check sees its own
        // output.
        TakeFrames();
        TakeToast();
    }

    QMWallet& Backpack() { return *hero->wallets[Tessarine::Wallet_1]; }
    // Slots count from 1. Outside the list get_PetUnit returns an empty pointer and this gives
    // null, so use it for slots known to be listed.
    QMPetUnit* Pet(unsigned slot) { return hero->get_PetUnit(slot).get(); }

    stl::shared_ptr<QMHeroUnit> hero;
    REF<PetAttribute> recordA;
    REF<PetAttribute> recordB;
    ItemAttribute* eggPlain = nullptr;
    ItemAttribute* eggEffector = nullptr;
    ItemAttribute* potion = nullptr;
    ItemAttribute* resetMaterial = nullptr;
    ItemAttribute* gatherMaterial = nullptr;
    ItemAttribute* acupointMaterial = nullptr;
    ItemAttribute* dan = nullptr;
    std::vector<PetEv> events;
    std::vector<std::pair<int, int>> counts;

    std::vector<Tessarine::PetLevelTable> savedPetLevels;
    std::vector<int> savedPercents;
    std::vector<Tessarine::PetOptionConsume> savedOptions;
    std::vector<Tessarine::PetOpenAcupointRequest> savedAcupoints;
};

// ---- requests: refusal texts and the frames sent ----

typedef HeroPets HeroPetRequests;

// The final true of the calls means ask the server: the method makes its tests, sends a frame when
// they pass and leaves the hero as it was. Pet_Hatch takes no such flag. With false the same
// methods handle the server's answer, as the later tests show.
TEST_F(HeroPetRequests, EveryTestRefusesOrSendsItsFrame) {
    struct Case {
        const char* what;
        // Null when the world serves as it is; otherwise it arranges the state the case needs.
        std::function<void(HeroPets&)> prepare;
        std::function<bool(QMHeroUnit&)> call;
        bool result;
        const char* toast;
        // Empty for a refusal, which checks that nothing was sent.
        Frames sent;
    };
    const std::vector<unsigned> none;
    const Case cases[] = {
        // hatching
        {"hatch: an empty slot", nullptr, [](QMHeroUnit& h) { return h.Pet_Hatch(6); }, false, "", {}},
        {"hatch: a slot beyond the backpack", nullptr, [](QMHeroUnit& h) { return h.Pet_Hatch(999); }, false, "",
         {}},
        {"hatch: 32 pets, even for no egg",
         [](HeroPets& f) {
             // Adds 22 pets to the ten. Backpack slot 2 holds a potion, so getting the full-list
             // text shows that the number of pets is tested before the item's class.
             for (unsigned n = c_WorldPetCount; n < QMHeroUnit::kMaxPets; ++n)
                 f.hero->Pet_Add(f.MakePet(c_WorldPets[0]), false);
         },
         [](QMHeroUnit& h) { return h.Pet_Hatch(2); }, false, "宠物已达最大数量", {}},
        {"hatch: fewer than 32 pets and no egg", [](HeroPets& f) { f.hero->Pet_Add(f.MakePet(c_WorldPets[0]), false); },
         [](QMHeroUnit& h) { return h.Pet_Hatch(2); }, false, "此物品不是宠物蛋", {}},
        {"hatch: an egg without an effector", nullptr, [](QMHeroUnit& h) { return h.Pet_Hatch(0); }, false,
         "该宠物蛋不合法！", {}},
        {"hatch: an egg whose effector cannot be asked", nullptr, [](QMHeroUnit& h) { return h.Pet_Hatch(1); },
         false, "该宠物蛋不合法！", {}},

        // devouring
        {"gobble: nothing chosen", nullptr, [none](QMHeroUnit& h) { return h.Pet_GobbleUp(1, none, none, true); },
         false, "请选择要吞噬的宠物或宠物蛋", {}},
        {"gobble: no pet at the slot", nullptr,
         [](QMHeroUnit& h) { return h.Pet_GobbleUp(20, {2}, {}, true); }, false, "宠物初始化错误", {}},
        {"gobble: slot 0", nullptr, [](QMHeroUnit& h) { return h.Pet_GobbleUp(0, {2}, {}, true); }, false,
         "宠物初始化错误", {}},
        {"gobble: a pet of the hero's level", nullptr,
         [](QMHeroUnit& h) { return h.Pet_GobbleUp(3, {2}, {}, true); }, false, "宠物等级不能超过玩家等级！", {}},
        {"gobble: a backpack slot beyond the backpack", nullptr,
         [](QMHeroUnit& h) { return h.Pet_GobbleUp(1, {}, {0, 20}, true); }, false, "", {}},
        {"gobble: backpack slots only", nullptr, [](QMHeroUnit& h) { return h.Pet_GobbleUp(1, {}, {0}, true); },
         true, "", {Frame(308, {U(1), U(0), U(1), U(0)})}},
        {"gobble: pets and eggs", nullptr, [](QMHeroUnit& h) { return h.Pet_GobbleUp(1, {2, 7}, {1, 0}, true); },
         true, "", {Frame(308, {U(1), U(2), U(2), U(7), U(2), U(1), U(0)})}},

        // growth values
        {"reset: no pet", nullptr, [](QMHeroUnit& h) { return h.Pet_ResetAtt(11, true); }, false, "", {}},
        {"reset: too little material", [](HeroPets& f) { f.Backpack().DelSlot(3, WalletSynch_Silent); },
         [](QMHeroUnit& h) { return h.Pet_ResetAtt(1, true); }, false, "材料不足！", {}},
        {"reset", nullptr, [](QMHeroUnit& h) { return h.Pet_ResetAtt(2, true); }, true, "", {Frame(312, {I(2)})}},
        {"sure reset: a zero value", nullptr, [](QMHeroUnit& h) { return h.Pet_SureReset(1, 3, 0, 5, true); }, false,
         "", {}},
        {"sure reset: no pet", nullptr, [](QMHeroUnit& h) { return h.Pet_SureReset(11, 3, 4, 5, true); }, false, "",
         {}},
        {"sure reset", nullptr, [](QMHeroUnit& h) { return h.Pet_SureReset(1, 3, 4, 5, true); }, true, "",
         {Frame(314, {U(1), U(3), U(4), U(5)})}},

        // acupoints
        {"acupoint: no pet", nullptr, [](QMHeroUnit& h) { return h.Pet_OpenAcupoint(11, 0, true); }, false, "", {}},
        {"acupoint: the pet's level is too low", nullptr,
         [](QMHeroUnit& h) { return h.Pet_OpenAcupoint(1, 2, true); }, false, "宠物 8 级才能开启", {}},
        {"acupoint: the last row serves acupoint 3", nullptr,
         [](QMHeroUnit& h) { return h.Pet_OpenAcupoint(1, 3, true); }, false, "宠物 8 级才能开启", {}},
        {"acupoint: too little material", [](HeroPets& f) { f.Backpack().DelSlot(4, WalletSynch_Silent); },
         [](QMHeroUnit& h) { return h.Pet_OpenAcupoint(1, 1, true); }, false, "材料不足！", {}},
        {"acupoint: beyond the four", nullptr, [](QMHeroUnit& h) { return h.Pet_OpenAcupoint(3, 4, true); }, false,
         "", {}},
        {"acupoint: no material needed", nullptr, [](QMHeroUnit& h) { return h.Pet_OpenAcupoint(1, 0, true); },
         true, "", {Frame(315, {I(1), I(0)})}},
        {"acupoint: material held", nullptr, [](QMHeroUnit& h) { return h.Pet_OpenAcupoint(3, 2, true); }, true,
         "", {Frame(315, {I(3), I(2)})}},

        // internal dans
        {"gather: no pet", nullptr, [](QMHeroUnit& h) { return h.Pet_GatherInternalDan(11, true); }, false, "", {}},
        {"gather: no material", nullptr, [](QMHeroUnit& h) { return h.Pet_GatherInternalDan(1, true); }, false,
         "材料不足！", {}},
        {"gather: a full backpack",
         [](HeroPets& f) {
             // The material has to be there, or its own refusal would come up instead. It takes
             // slot 6, and a backpack cut to seven slots then has none free.
             f.Backpack().PlaceItem(6, f.Goods(f.gatherMaterial, 1), WalletSynch_Silent);
             f.Backpack().ResizeSlot(7, WalletSynch_Silent);
         },
         [](QMHeroUnit& h) { return h.Pet_GatherInternalDan(1, true); }, false, "背包已满！", {}},
        {"gather",
         [](HeroPets& f) { f.Backpack().PlaceItem(6, f.Goods(f.gatherMaterial, 1), WalletSynch_Silent); },
         [](QMHeroUnit& h) { return h.Pet_GatherInternalDan(1, true); }, true, "", {Frame(316, {I(1)})}},
        {"inlay: not a dan", nullptr, [](QMHeroUnit& h) { return h.Pet_InlayInternalDan(1, 1, 3003, true); }, false,
         "", {}},
        {"inlay: no such item", nullptr, [](QMHeroUnit& h) { return h.Pet_InlayInternalDan(1, 1, 9999, true); },
         false, "", {}},
        {"inlay: no pet", nullptr, [](QMHeroUnit& h) { return h.Pet_InlayInternalDan(11, 1, 5001, true); }, false,
         "", {}},
        {"inlay: a dan slot beyond the four", nullptr,
         [](QMHeroUnit& h) { return h.Pet_InlayInternalDan(1, 4, 5001, true); }, false, "", {}},
        {"inlay", nullptr, [](QMHeroUnit& h) { return h.Pet_InlayInternalDan(1, 1, 5001, true); }, true, "",
         {Frame(317, {I(1), I(1), I(5001)})}},
        {"pick: the initial dan", nullptr, [](QMHeroUnit& h) { return h.Pet_PickInternalDan(3, 0, true); }, false,
         "宠物初始内丹不可摘取哦！", {}},
        {"pick: an open, empty slot", nullptr, [](QMHeroUnit& h) { return h.Pet_PickInternalDan(3, 2, true); },
         false, "", {}},
        {"pick: a closed slot", nullptr, [](QMHeroUnit& h) { return h.Pet_PickInternalDan(3, 3, true); }, false, "",
         {}},
        {"pick: a dan slot beyond the four", nullptr,
         [](QMHeroUnit& h) { return h.Pet_PickInternalDan(3, 9, true); }, false, "", {}},
        {"pick: no pet", nullptr, [](QMHeroUnit& h) { return h.Pet_PickInternalDan(11, 1, true); }, false, "", {}},
        {"pick: a full backpack", [](HeroPets& f) { f.Backpack().ResizeSlot(6, WalletSynch_Silent); },
         [](QMHeroUnit& h) { return h.Pet_PickInternalDan(3, 1, true); }, false, "背包已满！", {}},
        {"pick", nullptr, [](QMHeroUnit& h) { return h.Pet_PickInternalDan(3, 1, true); }, true, "",
         {Frame(318, {I(3), I(1)})}},

        // stars
        {"up-star: no sub pet", nullptr, [](QMHeroUnit& h) { return h.Pet_UpStar(1, 11, true); }, false,
         "未选中宠物", {}},
        {"up-star: no main pet", nullptr, [](QMHeroUnit& h) { return h.Pet_UpStar(0, 1, true); }, false,
         "未选中宠物", {}},
        {"up-star: five stars", nullptr, [](QMHeroUnit& h) { return h.Pet_UpStar(6, 1, true); }, false,
         "主宠星级已满，请选择其他宠物", {}},
        {"up-star: another quality", nullptr, [](QMHeroUnit& h) { return h.Pet_UpStar(1, 7, true); }, false,
         "副宠不符合条件，请重新选择", {}},
        {"up-star: other stars", nullptr, [](QMHeroUnit& h) { return h.Pet_UpStar(1, 3, true); }, false,
         "副宠不符合条件，请重新选择", {}},
        {"up-star: four stars of another kind", nullptr, [](QMHeroUnit& h) { return h.Pet_UpStar(3, 4, true); },
         false, "副宠不符合条件，请重新选择", {}},
        {"up-star: the carried pet as sub pet", nullptr, [](QMHeroUnit& h) { return h.Pet_UpStar(3, 5, true); },
         false, "出战状态的宠物不能成为副宠，请取消出战", {}},
        {"up-star: a sub pet with two dans", nullptr, [](QMHeroUnit& h) { return h.Pet_UpStar(3, 8, true); }, false,
         "当前宠物身上镶嵌有内丹，不能成为副宠，请摘除内丹", {}},
        {"up-star: two stars need no same kind", nullptr, [](QMHeroUnit& h) { return h.Pet_UpStar(9, 10, true); },
         true, "", {Frame(319, {I(9), I(10)})}},
        {"up-star: four stars of the same kind", [](HeroPets& f) { f.Pet(8)->danSlots[1] = 0; },
         [](QMHeroUnit& h) { return h.Pet_UpStar(3, 8, true); }, true, "", {Frame(319, {I(3), I(8)})}},

        // carrying
        {"carry: slot 0", nullptr, [](QMHeroUnit& h) { return h.Pet_Carry(0, true); }, false, "宠物不存在！", {}},
        {"carry: beyond the list", nullptr, [](QMHeroUnit& h) { return h.Pet_Carry(11, true); }, false,
         "宠物不存在！", {}},
        {"carry: already carried", nullptr, [](QMHeroUnit& h) { return h.Pet_Carry(5, true); }, false, "", {}},
        {"carry", nullptr, [](QMHeroUnit& h) { return h.Pet_Carry(1, true); }, true, "", {Frame(309, {I(1)})}},
        {"cancel: beyond the list", nullptr, [](QMHeroUnit& h) { return h.Pet_CancelCarry(11, true); }, false,
         "宠物不存在！", {}},
        {"cancel: not carried", nullptr, [](QMHeroUnit& h) { return h.Pet_CancelCarry(1, true); }, false,
         "宠物已取消出战！", {}},
        {"cancel", nullptr, [](QMHeroUnit& h) { return h.Pet_CancelCarry(5, true); }, true, "",
         {Frame(310, {I(5)})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world per case, since prepare may add pets or change the backpack.
        ASSERT_NO_FATAL_FAILURE(BuildWorld());
        if (c.prepare) c.prepare(*this);
        // prepare may have added pets, and their events are not the call's doing. The number of
        // pets is taken after it for the same reason.
        events.clear();
        const size_t petsBefore = hero->pets.size();
        EXPECT_EQ(c.result, c.call(*hero));
        EXPECT_EQ(c.toast, TakeToast());
        EXPECT_EQ(c.sent, TakeFrames());
        // A request changes nothing before the answer.
        EXPECT_TRUE(events.empty());
        // counts was not cleared after prepare, so this also shows that adding a pet fires no
        // petCountEvent.
        EXPECT_TRUE(counts.empty());
        EXPECT_EQ(petsBefore, hero->pets.size());
    }
}

// With false no frame goes out, and for a reset or an up-star even a passed test applies nothing:
// the two of item 4001 are still in slot 3 and pet 9 keeps its two stars.
TEST_F(HeroPetRequests, AnswersThatOnlyTestSendAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<bool(QMHeroUnit&)> call;
        bool result;
    };
    const Case cases[] = {
        {"reset", [](QMHeroUnit& h) { return h.Pet_ResetAtt(1, false); }, true},
        {"sure reset", [](QMHeroUnit& h) { return h.Pet_SureReset(1, 3, 4, 5, false); }, true},
        {"sure reset refused", [](QMHeroUnit& h) { return h.Pet_SureReset(1, 0, 4, 5, false); }, false},
        {"gather refused", [](QMHeroUnit& h) { return h.Pet_GatherInternalDan(1, false); }, false},
        {"up-star", [](QMHeroUnit& h) { return h.Pet_UpStar(9, 10, false); }, true},
        {"up-star refused", [](QMHeroUnit& h) { return h.Pet_UpStar(3, 4, false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(BuildWorld());
        EXPECT_EQ(c.result, c.call(*hero));
        // The refusal texts are checked in the test above; here the text is dropped so that it
        // does not reach the next case.
        TakeToast();
        EXPECT_TRUE(TakeFrames().empty());
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(c_WorldPetCount, hero->pets.size());
        EXPECT_EQ(5u, Pet(9)->level);
        EXPECT_EQ(2u, Pet(9)->stars);
        EXPECT_EQ(2u, Backpack()[3]->get_Stack());
    }
}

// ---- applied answers ----

typedef HeroPets HeroPetApply;

// Pet 5 is carried at the start. The carry takes its flag away, yet the single event names pet 1,
// so a listener is not told about pet 5.
TEST_F(HeroPetApply, CarryMovesTheFlagAndTheShare) {
    QMPetUnit* first = Pet(1);
    ASSERT_TRUE(hero->Pet_Carry(1, false));
    EXPECT_TRUE(TakeFrames().empty());
    for (unsigned s = 1; s <= c_WorldPetCount; ++s) EXPECT_EQ(s == 1 ? 1u : 0u, Pet(s)->carried) << s;
    EXPECT_EQ(first, hero->carriedPet.lock().get());
    // The ID of the pet's record, recordA's 71, not the pet's slot.
    EXPECT_EQ(71u, hero->carriedPetId);
    EXPECT_EQ((std::vector<PetEv>{PetEv(first, 3, 9, 0)}), events);
    // Level 3 (x22), quality 2 (50 %): 44, 66 and 22 halved.
    EXPECT_EQ(22, hero->petBattleData.Strenth.x);
    // The hundredths are dropped before the level factor: 330 / 100 = 3, 3 x 22 = 66, 66 x 50 /
    // 100 = 33. In the same way 199 counts as 1 and ends as 11.
    EXPECT_EQ(33, hero->petBattleData.Intelligence.x);
    EXPECT_EQ(11, hero->petBattleData.Dexterity.x);
}

TEST_F(HeroPetApply, CancelCarryKeepsTheRecordId) {
    // Set by hand because Pet_Add does not set it; with 0 the later check could not tell a kept id
    // from a cleared one.
    hero->carriedPetId = 71;
    QMPetUnit* carried = Pet(5);
    ASSERT_EQ(carried, hero->carriedPet.lock().get());
    // Makes sure that there is a share to lose before the cancel is tested.
    ASSERT_NE(0, hero->petBattleData.Strenth.x);
    ASSERT_TRUE(hero->Pet_CancelCarry(5, false));
    EXPECT_EQ(0u, carried->carried);
    EXPECT_FALSE(hero->carriedPet.lock());
    EXPECT_EQ(71u, hero->carriedPetId);
    EXPECT_EQ((std::vector<PetEv>{PetEv(carried, 4, 9, 0)}), events);
    EXPECT_TRUE(hero->petBattleData == Tessarine::BattleData());
    // The flag is already 0, so a repeated answer is refused with the same text as a request.
    EXPECT_FALSE(hero->Pet_CancelCarry(5, false));
    EXPECT_EQ("宠物已取消出战！", TakeToast());
}

// The steps draw on one stock of three pieces of item 4003, so their order counts: 3 - 1 = 2, then
// 2 - 2 = 0.
TEST_F(HeroPetApply, AcupointDanAndPickChangeThePetAndTheBackpack) {
    QMPetUnit* pet = Pet(3);
    ASSERT_TRUE(hero->Pet_OpenAcupoint(3, 3, false));
    EXPECT_EQ(0, pet->danSlots[3]);
    // Row 2 (the last) asks one of item 4003.
    EXPECT_EQ(2u, Backpack().NumOfItem(acupointMaterial));

    // Pet 1 is level 3 and row 1 asks level 3, so reaching the level exactly is enough.
    ASSERT_TRUE(hero->Pet_OpenAcupoint(1, 1, false));
    EXPECT_EQ(0, Pet(1)->danSlots[1]);
    EXPECT_EQ(0u, Backpack().NumOfItem(acupointMaterial)) << "row 1 asks two";

    ASSERT_TRUE(hero->Pet_InlayInternalDan(3, 3, 5001, false));
    EXPECT_EQ(5001, pet->danSlots[3]);
    EXPECT_EQ(1u, Backpack().NumOfItem(dan));

    // A pick leaves 0, the mark of an open and empty slot, not the -1 of a closed one, so the
    // second pick finds nothing.
    ASSERT_TRUE(hero->Pet_PickInternalDan(3, 1, false));
    EXPECT_EQ(0, pet->danSlots[1]);
    EXPECT_FALSE(hero->Pet_PickInternalDan(3, 1, false)) << "nothing left to pick";

    // Event 6 is the opening, 7 the inlay and 8 the pick. The first integer is the acupoint
    // counted from 0, the second the dan's id for an inlay and 0 for the other two.
    EXPECT_EQ((std::vector<PetEv>{PetEv(pet, 6, 3, 0), PetEv(Pet(1), 6, 1, 0), PetEv(pet, 7, 3, 5001),
                                  PetEv(pet, 8, 1, 0)}),
              events);
    EXPECT_TRUE(TakeFrames().empty());
}

// An answer goes through the same range tests as a request. Without them an index of 4, 7 or 9
// would reach past the pet's four dan slots.
TEST_F(HeroPetApply, RefusedAnswersChangeNothing) {
    EXPECT_FALSE(hero->Pet_InlayInternalDan(1, 7, 5001, false));
    EXPECT_FALSE(hero->Pet_OpenAcupoint(1, 4, false));
    EXPECT_FALSE(hero->Pet_PickInternalDan(3, 9, false));
    EXPECT_FALSE(hero->Pet_Carry(11, false));
    // Nothing was paid either: these are still the stocks that BuildWorld placed.
    EXPECT_EQ(2u, Backpack().NumOfItem(dan));
    EXPECT_EQ(3u, Backpack().NumOfItem(acupointMaterial));
    EXPECT_TRUE(events.empty());
}

TEST_F(HeroPetApply, GobbleUpGrowsThePetAndRemovesWhatItAte) {
    QMPetUnit* eater = Pet(1);
    QMPetUnit* last = Pet(10);
    // Two level-3 pets with 10 experience: 2 x (100 + 200 + 400 + 10).
    EXPECT_EQ(1420u, hero->get_GobbleUp_Exp({2, 7}, {0, 1}));
    ASSERT_TRUE(hero->Pet_GobbleUp(1, {2, 7}, {0, 1}, false));
    EXPECT_TRUE(TakeFrames().empty());
    // 10 + 1420 at level 3: 400 a level beyond the table -> level 6, 230.
    EXPECT_EQ(6u, eater->level);
    // Three levels at 400 take 1200 of the 1430 and leave 230.
    EXPECT_EQ(230u, eater->exp);
    // Slots are positions in the list, so with pets 2 and 7 gone the last pet moves from slot 10
    // to 8. A slot number kept from before the meal may name another pet afterwards.
    EXPECT_EQ(8u, hero->pets.size());
    EXPECT_EQ(eater, Pet(1));
    EXPECT_EQ(last, Pet(8));
    // Eaten backpack items go even when they gave no experience: the 1420 came from the two pets
    // alone.
    EXPECT_FALSE(Backpack()[0]);
    EXPECT_FALSE(Backpack()[1]);
    EXPECT_TRUE(Backpack()[2]);
    // One event for the whole meal, carrying the number of pets left, not the number eaten.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 8}}), counts);
    // 1420 is the experience gained and 3 the number of levels, from 3 to 6.
    EXPECT_EQ((std::vector<PetEv>{PetEv(eater, 1, 1420, 3)}), events);
}

// Slot 0 is eaten, slot 6 is empty and ends the call, and slot 2 is not reached. There are still
// ten pets and no event, so the order is experience first, then the backpack slots one by one, and
// the eaten pets and the events last.
TEST_F(HeroPetApply, GobbleUpStopsAtAnEmptyBackpackSlot) {
    QMPetUnit* eater = Pet(1);
    // Drops older log lines, so that the text found below comes from this call.
    table_test_support::ClearLog();
    // Pet 2 is worth 710, so the eater's 10 becomes 720; one level at 400 brings it to level 4
    // with 320 left.
    EXPECT_FALSE(hero->Pet_GobbleUp(1, {2}, {0, 6, 2}, false));
    EXPECT_TRUE(table_test_support::LogHas("宠物蛋错误 : 6"));
    // What came before the empty slot stays: the experience and slot 0.
    EXPECT_EQ(4u, eater->level);
    EXPECT_FALSE(Backpack()[0]);
    EXPECT_TRUE(Backpack()[2]);
    EXPECT_EQ(c_WorldPetCount, hero->pets.size());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(counts.empty());
}

// A pet is worth its own experience plus the rows of the levels below its own, with the last row
// repeated past the end of the table. Level 5 over three rows gives 100 + 200 + 400 + 2 x 400 + 7
// = 1507, and level 1000000 gives 700 + 999997 x 400 = 399999500.
TEST_F(HeroPetApply, GobbleUpExperience) {
    struct Case {
        const char* what;
        std::vector<int> table;
        uint32_t level;
        uint32_t exp;
        uint32_t expected;
    } cases[] = {
        {"level 0 gives only its experience", {100, 200, 400}, 0, 7, 7},
        {"levels within the table", {100, 200, 400}, 2, 7, 307},
        {"levels past the table take the last row", {100, 200, 400}, 5, 7, 1507},
        {"a level from the server far past the table", {100, 200, 400}, 1000000, 0, 399999500},
        {"sums wrap in 32 bits", {100, 200, 400}, 4000000000u, 0, 700u + 3999999997u * 400u},
        {"an empty table", {}, 5, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPetLevels(c.table);
        Pet(2)->level = c.level;
        Pet(2)->exp = c.exp;
        EXPECT_EQ(c.expected, hero->get_GobbleUp_Exp({2}, {}));
        // Slots 0 and 11 name no pet, and backpack slots 6 and 999 hold nothing; they add 0 and do
        // not spoil the sum.
        EXPECT_EQ(c.expected, hero->get_GobbleUp_Exp({2, 0, 11}, {6, 999})) << "missing pets and empty slots";
    }
}

// The table as db/csv/pet_level.csv lists it, from level 1: a pet is worth
// the rows of the levels it has left.
TEST_F(HeroPetApply, GobbleUpExperienceOfTheFilesLevels) {
    // Rows count by their level, not by their position: a level 1 pet gets nothing from the row of
    // level 1, though that row stands first. Level 5 takes the rows of 1, 2 and 3 and the last one
    // again for level 4: 80 + 160 + 240 + 240 + 7 = 727.
    const struct {
        uint32_t level;
        uint32_t expected;
    } cases[] = {
        {1, 7},
        {2, 80 + 7},
        {3, 80 + 160 + 7},
        {5, 80 + 160 + 2 * 240 + 7},
    };
    SetPetLevels({80, 160, 240}, 1);
    for (const auto& c : cases) {
        Pet(2)->level = c.level;
        Pet(2)->exp = 7;
        EXPECT_EQ(c.expected, hero->get_GobbleUp_Exp({2}, {})) << c.level;
    }
}

// ---- the list ----

typedef HeroPets HeroPetList;

TEST_F(HeroPetList, SlotsAreOneBased) {
    EXPECT_FALSE(hero->get_PetUnit(0));
    EXPECT_FALSE(hero->get_PetUnit(11));
    EXPECT_EQ(hero->pets[0].get(), Pet(1));
    EXPECT_EQ(hero->pets[9].get(), Pet(10));
    // The slot found counts from 1 as well, so it can be handed straight back to get_PetUnit.
    EXPECT_EQ(4, hero->FindFirstPetSlot(hero->get_PetUnit(4)));
    EXPECT_EQ(-1, hero->FindFirstPetSlot(stl::shared_ptr<QMPetUnit>()));
    // The new pet has the same values as pet 1 and still is not found: the search goes by the
    // object, not by its contents.
    EXPECT_EQ(-1, hero->FindFirstPetSlot(MakePet(c_WorldPets[0])));
}

TEST_F(HeroPetList, AddTakesTheLastCarriedPetAndFires) {
    EXPECT_FALSE(hero->Pet_Add(stl::shared_ptr<QMPetUnit>(), false));
    stl::shared_ptr<QMPetUnit> nameless = MakePet(c_WorldPets[0]);
    // A pet without its record is refused like an empty pointer, and is neither listed nor
    // announced.
    nameless->petAttribute = nullptr;
    EXPECT_FALSE(hero->Pet_Add(nameless, false));
    EXPECT_EQ(c_WorldPetCount, hero->pets.size());
    EXPECT_TRUE(events.empty());

    PetRow row = c_WorldPets[0];
    row.carried = 1;
    row.quality = 7;  // beyond the percentages: the last (50 %) serves
    stl::shared_ptr<QMPetUnit> second = MakePet(row);
    ASSERT_TRUE(hero->Pet_Add(second, false));
    EXPECT_EQ(second.get(), hero->carriedPet.lock().get()) << "the last carried pet wins";
    EXPECT_EQ((std::vector<PetEv>{PetEv(second.get(), 0, 10, 0)}), events);
    // The add recomputes the share at once: the new pet's level 3 at 50 % gives 22, where pet 5
    // gave 24.
    EXPECT_EQ(22, hero->petBattleData.Strenth.x);
    EXPECT_EQ(0u, hero->carriedPetId) << "only a carry sets the record id";
}

TEST_F(HeroPetList, DelPetOfTheCarriedPet) {
    hero->carriedPetId = 71;
    stl::shared_ptr<QMPetUnit> carried = hero->get_PetUnit(5);
    EXPECT_FALSE(hero->Del_Pet(stl::shared_ptr<QMPetUnit>()));
    // The result is true though nothing is removed, so it does not tell whether the pet was in the
    // list.
    EXPECT_TRUE(hero->Del_Pet(MakePet(c_WorldPets[0]))) << "a pet not listed";
    EXPECT_EQ(c_WorldPetCount, hero->pets.size());
    EXPECT_TRUE(hero->Del_Pet(carried));
    EXPECT_EQ(c_WorldPetCount - 1, hero->pets.size());
    EXPECT_EQ(-1, hero->FindFirstPetSlot(carried));
    // The local variable still owns the pet, so the weak pointer cannot have expired by itself;
    // Del_Pet has to reset it.
    EXPECT_FALSE(hero->carriedPet.lock());
    EXPECT_EQ(71u, hero->carriedPetId);
    // Del_Pet fires no pet event of its own, even for the carried pet.
    EXPECT_TRUE(events.empty());
}

// ---- battle data and combat value ----

typedef HeroPets HeroPetValues;

// The share is growth / 100 x (19 + level) x percent / 100 in whole numbers, cut at each division.
// At quality 0 and level 1 with 7 %: 250 / 100 = 2, 2 x 20 = 40, 40 x 7 = 280, 280 / 100 = 2.
TEST_F(HeroPetValues, FlushPetAttSharesTheCarriedPetsGrowth) {
    struct Case {
        const char* what;
        std::vector<int> percents;
        uint32_t quality;
        uint32_t level;
        uint32_t growth[3];  // strength, intelligence, muscle
        // The dexterity expected here comes from the muscle growth.
        long strength, intelligence, dexterity;
    } cases[] = {
        // x20 at level 1: 40, 60 and 20.
        {"quality 1", {10, 20, 50}, 1, 1, {250, 330, 199}, 8, 12, 4},
        {"quality 0, truncating", {7, 20, 50}, 0, 1, {250, 330, 199}, 2, 4, 1},
        {"a quality beyond the list takes its last entry", {10, 20, 50}, 9, 1, {250, 330, 199}, 20, 30, 10},
        {"growth below 100 gives nothing", {10, 20, 50}, 2, 1, {99, 99, 99}, 0, 0, 0},
        // 100 x 1000000 = 1e8; x 50 wraps in 32 bits before the division.
        {"unsigned 32-bit products", {10, 20, 50}, 2, 81, {100000000, 0, 0}, 7050327, 0, 0},
        {"an empty list", {}, 1, 1, {250, 330, 199}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tessarine::theAtt.petChangePercent = c.percents;
        QMPetUnit* pet = Pet(5);
        pet->quality = c.quality;
        pet->level = c.level;
        pet->strengthGrowth = c.growth[0];
        pet->intelligenceGrowth = c.growth[1];
        pet->muscleGrowth = c.growth[2];
        // A leftover in a field that the share does not use. If FlushPetAtt wrote its three values
        // without clearing the rest, the comparison below would fail on this 9.
        hero->petBattleData.MaxLife.x = 9;
        hero->FlushPetAtt();
        Tessarine::BattleData expected;
        expected.Strenth.x = c.strength;
        expected.Intelligence.x = c.intelligence;
        expected.Dexterity.x = c.dexterity;
        EXPECT_TRUE(hero->petBattleData == expected)
            << hero->petBattleData.Strenth.x << " " << hero->petBattleData.Intelligence.x << " "
            << hero->petBattleData.Dexterity.x;
    }

    // Pet 5 is still listed with its carried flag at 1, so this shows that the share follows
    // carriedPet and not the flag.
    hero->carriedPet.reset();
    hero->FlushPetAtt();
    EXPECT_TRUE(hero->petBattleData == Tessarine::BattleData()) << "no carried pet";
}

// The event is fired by hand after the data is zeroed, so the values have to come from the hero's
// own handler of petEvent, which computes the share again.
TEST_F(HeroPetValues, ThePetEventRefreshesTheShare) {
    hero->petBattleData.Zero();
    hero->petEvent(hero->get_PetUnit(5), Tessarine::PetEvent_Reset, 0, 0);
    // Level 5 (x24): 48, 72, 24 at 50 %.
    EXPECT_EQ(24, hero->petBattleData.Strenth.x);
    EXPECT_EQ(36, hero->petBattleData.Intelligence.x);
    EXPECT_EQ(12, hero->petBattleData.Dexterity.x);
}

TEST_F(HeroPetValues, CombatValueInSinglePrecision) {
    struct Case {
        unsigned s, d, i;
        int32_t expected;
    } cases[] = {
        {0, 0, 0, 0},
        // life 660, pa 150, pd 70, ma 45, md 42; 42 + 45 + 70 + 150 + 75.9
        {100, 50, 30, 382},
        // life 136, pa 60, pd 18.4, ma 18, md 7.2; 7 + 18 + 18 + 60 + 15.64
        {40, 4, 12, 118},
        // life 84, pa 4.5, pd 5.4, ma 16.5, md 8.6; 8 + 16 + 5 + 4 + 9.66
        {3, 7, 11, 42},
        // life 12000, pa 1500, pd 1000, ma 1500, md 1000; + 1380
        {1000, 1000, 1000, 6380},
        // Beyond the signed range every part holds at the top.
        {UINT_MAX, UINT_MAX, UINT_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        // The pet is used for its dans alone, so an empty pointer is accepted and adds nothing.
        EXPECT_EQ(c.expected, hero->CombatValue_PetValue(stl::shared_ptr<QMPetUnit>(), c.s, c.d, c.i))
            << c.s << " " << c.d << " " << c.i;
        // Dans add through item effectors only; the world's dans have none.
        EXPECT_EQ(c.expected, hero->CombatValue_PetValue(hero->get_PetUnit(3), c.s, c.d, c.i));
    }
}

TEST_F(HeroPetRequests, ALawfulEggHatchesAndShortCopperOffersTheShop) {
    // Fixture egg record 1 costs 1000 copper.
    eggEffector->m_pEffector =
        ReadEffector(std::string(kPetEggEffector) + "PetEgg=\"2A000001-0000-0000-0000-000000000001\"/>");
    // Called this way ChgCurrency sets the balance and does not add to it: the later call with 999
    // leaves the hero one short. Here the copper equals the price, which is enough.
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 1000, false, false, false, false);
    EXPECT_TRUE(hero->Pet_Hatch(1));
    EXPECT_EQ("", TakeToast());
    // The hatch request with the egg's backpack slot goes first and packet 240 follows it; the
    // comparison fixes that order.
    EXPECT_EQ((Frames{Frame(305, {I(1)}), Frame(240, {I(9), I(0), I(0)})}), TakeFrames());

    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 999, false, false, false, false);
    EXPECT_FALSE(hero->Pet_Hatch(1));
    // Short copper is told by a message box and not by a toast, so the toast has to be empty and
    // the box is looked up below.
    EXPECT_EQ("", TakeToast());
    EXPECT_TRUE(TakeFrames().empty());
    cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    // The box is a child of the running scene, found by its tag. Without a scene the pointer stays
    // null and the assertion below ends the test.
    Tessarine::MessageLayer* box =
        running ? dynamic_cast<Tessarine::MessageLayer*>(running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                : nullptr;
    ASSERT_NE(nullptr, box);
    cocos2d::CCLabelTTF* label =
        dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(Tessarine::MessageLayer::kTagContent));
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("铜币不足", label->getString());
}

TEST_F(HeroPetRequests, AnEggRecordMissingFromTheEggTableIsUnlawful) {
    // Enough copper for an egg at the fixture's price, so that the refusals below cannot come from
    // the price.
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 1000, false, false, false, false);
    // Found by its GUID, but no record of the table has its id.
    Tessarine::_AttributeList<Tessarine::PetEggAttribute>& eggs =
        Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::PetEggAttribute>("db/PetEggAttribute.xml");
    REF<Tessarine::PetEggAttribute> stray;
    stray.CreateInstance(Tessarine::_Ctor());
    stray->ID = 999;
    stray->Guid = GuidOfId(999);
    eggs.guidMap.emplace(stray->Guid, stray);
    const struct {
        const char* what;
        _GUID egg;
    } cases[] = {
        {"an id outside the egg table", GuidOfId(999)},
        {"no egg record", GuidOfId(998)},
    };
    for (const auto& c : cases) {
        // The text of a GUID has 36 characters, 37 with the terminator.
        char guid[40];
        // Writes Data1, Data2 and the last byte of Data4, with fixed zeros elsewhere, so it spells
        // only GUIDs whose other parts are 0.
        snprintf(guid, sizeof(guid), "%08X-%04X-0000-0000-0000000000%02X", c.egg.Data1, c.egg.Data2, c.egg.Data4[7]);
        eggEffector->m_pEffector = ReadEffector(std::string(kPetEggEffector) + "PetEgg=\"" + guid + "\"/>");
        EXPECT_FALSE(hero->Pet_Hatch(1)) << c.what;
        EXPECT_EQ("该宠物蛋不合法！", TakeToast()) << c.what;
        EXPECT_TRUE(TakeFrames().empty()) << c.what;
    }
    // The table outlives this test, so the stray record is taken out again. The checks in the loop
    // are not fatal, which lets this line run even when one of them fails.
    eggs.guidMap.erase(stray->Guid);
}

TEST_F(HeroPetValues, EggsAndDansAddTheirEffectorsShares) {
    eggEffector->m_pEffector = ReadEffector(std::string(kPetEggEffector) + "Exp=\"40\"/>");
    dan->m_pEffector = ReadEffector(std::string(kDanEffector) + "Exp=\"55\" CombatValue=\"70\"/>");
    // A dan's effector on a potion, and an egg's on a dan item, count nothing.
    potion->m_pEffector = ReadEffector(std::string(kDanEffector) + "Exp=\"1000\" CombatValue=\"1000\"/>");
    ItemAttribute* oddDan = AddItem(600, "dan");
    oddDan->Classify = Tessarine::ItemClassify_PetDan;
    oddDan->m_pEffector = ReadEffector(std::string(kPetEggEffector) + "Exp=\"1000\"/>");
    Backpack().PlaceItem(6, Goods(oddDan, 1), WalletSynch_Silent);
    // Slot 1 gives 40 and slot 5 gives 55. The stack of two dans in slot 5 counts once, the egg in
    // slot 0 has no effector, and the mismatched items in slots 2 and 6 give nothing.
    EXPECT_EQ(95u, hero->get_GobbleUp_Exp({}, {0, 1, 2, 5, 6}));
    EXPECT_EQ(0u, hero->get_GobbleUp_Exp({}, {0, 2, 6}));

    // Pet 3 holds dan 5001; pet 1 holds only dan 500, an item no table has.
    EXPECT_EQ(382 + 70, hero->CombatValue_PetValue(hero->get_PetUnit(3), 100, 50, 30));
    EXPECT_EQ(382, hero->CombatValue_PetValue(hero->get_PetUnit(1), 100, 50, 30));
    // Dans whose shares pass the signed range hold at its top.
    ItemAttribute* strong = AddItem(500, "dan");
    // Until now id 500 named no item. From here on the dan in the first slot of pet 3 counts too.
    strong->Classify = Tessarine::ItemClassify_PetDan;
    strong->m_pEffector = ReadEffector(std::string(kDanEffector) + "CombatValue=\"2147483647\"/>");
    // Pet 3 holds both 500 and 5001, and 2147483647 + 70 + 382 would overflow a signed 32-bit sum,
    // so the result has to stop at INT32_MAX.
    EXPECT_EQ(INT32_MAX, hero->CombatValue_PetValue(hero->get_PetUnit(3), 100, 50, 30));
}

}  // namespace qmherounitpets_test
