// Item effectors: what an item record reads from its "Effector" child, the
// descriptions, the use tests with their toasts on a hero, and what using
// the goods sends.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMHomeSubject.h"
#include "tables/AttributeContent.h"
#include "tables/ItemEffector.h"
#include "unit/HeroTestSupport.h"
#include "unit/ItemEffectors.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace itemeffectors_test {

using capturing_app_support::Bytes;
using goods_test_support::GuidOfId;
using Tessarine::ItemAttribute;
using Tessarine::ItemEffector;
using Tessarine::QMGoods;
using Tessarine::QMHeroUnit;
using Tessarine::QMWallet;
using Tessarine::WalletSynch_Notify;
using Tessarine::WalletSynch_Silent;

// These are the class ids as the ID attribute spells them. The reader turns the text into a 64-bit
// number and makes the effector class registered under it, so kDrop is expected back as
// 0xA12A856F5184B2B1.
const char* const kAddValue = "0x1FBFB3A9512C247F";
const char* const kCombo = "0xF2AD357C512D6D14";
const char* const kDrop = "0xA12A856F5184B2B1";
const char* const kPet = "0xF418F571525D028F";
const char* const kUseSkill = "0xF858E45353047AA7";
const char* const kLearnSkill = "0xC097BB3152D66546";
const char* const kFashion = "0xED564E3454195084";
const char* const kAddState = "0x7B038E7453047E66";
const char* const kDan = "0x18FF4DE6539FBAD6";
const char* const kFragment = "0x9B5121CB540684D9";
const char* const kFamous = "0x484F3C495423CA24";
const char* const kRename = "0x7DD44EAE54574D66";

// The GUID in the text form of the data files.
std::string GuidText(const _GUID& g) {
    // The text takes 36 characters (8+4+4+4+12 digits and four dashes) plus the terminator, so 40
    // bytes hold it without cutting.
    char text[40];
    snprintf(text, sizeof(text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
             g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// "<Effector ID=... attributes>children</Effector>"
std::string Effector(const char* id, const std::string& attributes = "", const std::string& children = "") {
    // Attributes and children are pasted in as they stand, so callers write their own quotes and
    // well-formed XML.
    return "<Effector ID=\"" + std::string(id) + "\" " + attributes + ">" + children + "</Effector>";
}

// An item record read from a file element holding effectorXml.
REF<ItemAttribute> ReadItem(const std::string& effectorXml) {
    // The effector has to be a child of the item element, because the item record is what reads it
    // and keeps it in m_pEffector and EffectorClassID.
    return table_test_support::ReadNewRecord<ItemAttribute>("<item ID=\"1\" Name=\"x\">" + effectorXml + "</item>");
}

// One byte as it is, for packet parts that are not shifted the way U shifts its fields.
Bytes Raw(unsigned char b) {
    return Bytes{b};
}

// An unsigned field (prefix varint) below 128.
Bytes U(unsigned v) {
    // The shift leaves the low bit clear, which marks a one-byte field: 6 becomes 12 and 127
    // becomes 254. From 128 on the cast would cut the result, and 128 itself would come out as 0.
    return Bytes{static_cast<unsigned char>(v << 1)};
}

// Copies the GUID as it lies in memory, 16 bytes in the host's byte order, unlike GuidText, which
// prints the numeric fields as hex digits.
Bytes GuidBytes(const _GUID& g) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&g);
    return Bytes(p, p + sizeof(g));
}

// Joins the parts in the order given, so a packet body reads in the tests in the order its fields
// are sent.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Registered as the application does at start-up; the registry keeps them
// for the process, as it does in the application.
class ItemEffectorRegistry : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so registering again in the same process must do no
    // harm. It has to come before an item is read, since an id that is not registered yields no
    // effector.
    void SetUp() override { ItemEffector::RegisterEffectors(); }
};

// ---- reading ----

TEST_F(ItemEffectorRegistry, RecordsMakeTheirEffectorByClassId) {
    // With an id nobody registered the item keeps neither the effector nor the number:
    // EffectorClassID stays 0 instead of showing the id from the file.
    REF<ItemAttribute> none = ReadItem(Effector("0x0123456789ABCDEF", "desc=\"x\""));
    EXPECT_FALSE(none->m_pEffector);
    EXPECT_EQ(0u, none->EffectorClassID);

    REF<ItemAttribute> item = ReadItem(Effector(kDrop, "FreeSlot=\"3\"", "<item/>"));
    ASSERT_TRUE(item->m_pEffector);
    EXPECT_EQ(0xA12A856F5184B2B1ULL, item->EffectorClassID);
    EXPECT_EQ(0xA12A856F5184B2B1ULL, item->m_pEffector->classId);
    // The cast proves that the id chose the concrete class, which the base pointer and classId
    // alone would not show.
    Tessarine::Item_Drop_Effector* drop = dynamic_cast<Tessarine::Item_Drop_Effector*>(item->m_pEffector.get());
    ASSERT_NE(nullptr, drop);
    EXPECT_EQ(3u, drop->FreeSlot);
    // An absent key reads as zero, not as the constructor's value.
    EXPECT_FALSE(drop->IsAutoUse());
}

TEST_F(ItemEffectorRegistry, AnEmptyElementReadsZerosNotTheConstructorsValues) {
    // Made directly, without reading, the effector still has its constructor's values: Classify 23
    // and automatic use. They are the contrast for the element read further down.
    REF<ItemEffector> fresh = ItemEffector::CreateEffector(Tessarine::Item_AddValue_Effector::CLASS_ID);
    Tessarine::Item_AddValue_Effector* made = dynamic_cast<Tessarine::Item_AddValue_Effector*>(fresh.get());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(23, static_cast<int>(made->Classify));
    EXPECT_TRUE(made->IsAutoUse());

    // The element carries nothing but its ID, so reading overwrites Classify 23 and the automatic
    // use with zeros.
    REF<ItemAttribute> item = ReadItem(Effector(kAddValue));
    Tessarine::Item_AddValue_Effector* read = dynamic_cast<Tessarine::Item_AddValue_Effector*>(item->m_pEffector.get());
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0, static_cast<int>(read->Classify));
    EXPECT_EQ(0, read->Value.x);
    EXPECT_FALSE(read->IsAutoUse());
    EXPECT_FALSE(read->IsValid());
    // Kind 0 with amount 0 still composes a text, here zero copper, although IsValid refuses the
    // same effector.
    EXPECT_EQ(std::string("获得0铜币"), read->GetDescription().c_str());
}

TEST_F(ItemEffectorRegistry, ComboReadsItsPartsAndClonesThemDeeply) {
    // The first part has a registered id and the second has not, so one record shows both
    // outcomes: Part0 is made, while Part1 stays empty with its class id at 0.
    REF<ItemAttribute> item = ReadItem(
        Effector(kCombo, "", "<Effector0 ID=\"" + std::string(kAddValue) + "\" Classify=\"1\" Value=\"5,0\"/>" +
                                 "<Effector1 ID=\"0x77\"/>"));
    Tessarine::Item_Combo_Effector* combo = dynamic_cast<Tessarine::Item_Combo_Effector*>(item->m_pEffector.get());
    ASSERT_NE(nullptr, combo);
    ASSERT_TRUE(combo->Part0);
    EXPECT_FALSE(combo->Part1);
    EXPECT_EQ(Tessarine::Item_AddValue_Effector::CLASS_ID, combo->Part0ClassID);
    EXPECT_EQ(0u, combo->Part1ClassID);
    // A part does not carry its class in its own classId, unlike an effector read directly under
    // an item. The combination keeps it in Part0ClassID, so code that needs a part's class has to
    // ask there.
    EXPECT_EQ(0u, combo->Part0->classId);

    REF<ItemEffector> copy = combo->Clone();
    Tessarine::Item_Combo_Effector* cloned = dynamic_cast<Tessarine::Item_Combo_Effector*>(copy.get());
    ASSERT_NE(nullptr, cloned);
    ASSERT_TRUE(cloned->Part0);
    // The clone must own a part of its own. With a shared part, a change made through the copy
    // would show in the source record.
    EXPECT_NE(combo->Part0.get(), cloned->Part0.get());
    EXPECT_FALSE(cloned->Part1);
    EXPECT_EQ(combo->Part0ClassID, cloned->Part0ClassID);
    // A description cached in the copy leaves the source alone.
    EXPECT_EQ(std::string("获得5元宝"), cloned->GetDescription().c_str());
    // The clone's GetDescription stored its text in the clone's desc. The source's desc is still
    // empty, so it will compose its own text when asked.
    EXPECT_TRUE(combo->desc.IsEmpty());
    *cloned = *cloned;
    // Assigning an effector to itself must not lose its parts, as could happen if the old part
    // were released before the new one is copied.
    ASSERT_TRUE(cloned->Part0);
}

// ---- descriptions ----

TEST(ItemDurationText, HoursMinutesAndSecondsBelowAnHour) {
    // From one hour on the seconds are dropped: 3725 is 3600 + 120 + 5 and reads one hour two
    // minutes. Units that are zero are left out, so 3600 shows no minutes and 0 gives an empty
    // text.
    const struct {
        uint32_t secs;
        const char* text;
    } cases[] = {
        {3725, "1小时2分"}, {59, "59秒"}, {3600, "1小时"}, {61, "1分1秒"}, {0, ""}, {7261, "2小时1分"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(c.text), Tessarine::ItemDurationText(c.secs).c_str()) << c.secs;
}

TEST(ItemStaminaExceeds, OnlyBeyondTheMaximumPlusTheMarginAndWithoutWrapping) {
    // The loop passes a maximum of 150, and the first rows put the margin at 10000. 10010 + 140
    // makes 10150, which is just allowed, while 10011 + 140 makes 10151 and exceeds it.
    const struct {
        long long amount;
        uint32_t stamina;
        bool exceeds;
    } cases[] = {
        {30, 140, false},
        {10010, 140, false},
        {10011, 140, true},
        // Negative amounts compare as large unsigned numbers.
        {-1, 140, true},
        // 32-bit sums would wrap to 99 and let this through.
        {static_cast<long long>(UINT32_MAX) - 100, 200, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.exceeds, Tessarine::ItemStaminaExceeds(c.amount, c.stamina, 150)) << c.amount << "+" << c.stamina;
}

// Adds state rows to the process-wide theAtt for the length of one test. The rows and the loaded
// flag are saved first and put back in TearDown, so tests that run later find the store as it was.
class ItemEffectorDescriptions : public ItemEffectorRegistry {
protected:
    void SetUp() override {
        ItemEffectorRegistry::SetUp();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedRows = store.buffStateShows;
        savedLoaded = store.globalDatabaseLoaded.load();
        // The store is marked as loaded so that the rows placed below count as its contents.
        store.globalDatabaseLoaded.store(true);
        Tessarine::BuffStateShowAttribute row;
        row.key = 7;
        row.text1 = "攻击";
        store.buffStateShows[7] = row;
        // The same row object is used again, so text1 has to be cleared. Otherwise state 9 would
        // keep the display name of state 7 and the wording that falls back on text2 would not be
        // reached.
        row.key = 9;
        row.text1 = "";
        row.text2 = "狂暴";
        // Rows 7 and 9 are placed and 8 is left alone, because the case of the unknown state needs
        // a key without a row.
        store.buffStateShows[9] = row;
        // From here until TearDown purges the file utilities, data files are looked up under the
        // test fixtures, where the egg and skill records named by the cases are found.
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    }
    void TearDown() override {
        Tessarine::theAtt.buffStateShows = savedRows;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        cocos2d::CCFileUtils::purgeFileUtils();
    }
    Tessarine::BuffStateShowMap savedRows;
    bool savedLoaded = false;
};

TEST_F(ItemEffectorDescriptions, EachClassComposesItsTextOnce) {
    const std::string part0 = "<Effector0 ID=\"" + std::string(kAddValue) + "\" Value=\"100,0\"/>";
    const std::string part1 = "<Effector1 ID=\"" + std::string(kAddValue) + "\" Classify=\"1\" Value=\"5,0\"/>";
    const std::string skill = "Skill=\"5C000002-0000-0000-0000-000000000002\"";
    // Some texts show how numbers are turned into words. The upper amount appears when it is above
    // the lower one, and 250000 is written as 25 times ten thousand. "500,9" shows its first
    // number alone. Odds count tenths of a percent and are cut, not rounded: 125 is 12.5 and shows
    // as 12%.
    const struct {
        const char* what;
        std::string xml;
        const char* text;
    } cases[] = {
        {"a copper range", Effector(kAddValue, "Value=\"100,0\" ValueM=\"250000,0\""), "获得100~25万铜币"},
        {"an upper amount not above the amount", Effector(kAddValue, "Value=\"100,0\" ValueM=\"100,0\""),
         "获得100铜币"},
        {"kind 23", Effector(kAddValue, "Classify=\"23\" Value=\"500,9\""), "获得500经验"},
        {"kind 37", Effector(kAddValue, "Classify=\"37\" Value=\"2,0\""), "获得2XP点"},
        {"a kind without a name", Effector(kAddValue, "Classify=\"30\" Value=\"2,0\""), "获得2"},
        {"a text of its own", Effector(kAddValue, "desc=\"药\" Value=\"2,0\""), "药"},
        {"a combination without parts", Effector(kCombo), "无作用文字"},
        {"a combination of two", Effector(kCombo, "", part0 + part1), "获得100铜币，获得5元宝"},
        {"a combination of one", Effector(kCombo, "", part1), "获得5元宝"},
        {"a box without text", Effector(kDrop), ""},
        {"upgrade food", Effector(kPet, "PetEggClassify=\"1\""), "提供大量宠物经验"},
        {"an egg of a known record", Effector(kPet, "PetEgg=\"2A000001-0000-0000-0000-000000000001\""),
         "获得宠物 <普通蛋>"},
        {"an egg of no record", Effector(kPet, "PetEgg=\"2A0000FF-0000-0000-0000-000000000001\""), "获得未知宠物"},
        {"a skill book", Effector(kUseSkill, skill), "使用技能<战吼>1级"},
        {"a skill book of no record", Effector(kUseSkill), "使用错误技能"},
        {"a learning book", Effector(kLearnSkill, skill), "学会技能<战吼>1级"},
        {"a learning book of no record", Effector(kLearnSkill), "学会错误技能"},
        {"a costume", Effector(kFashion, "FashionType=\"2\""), "时装道具"},
        {"a state for 3725 s", Effector(kAddState, "State=\"7\" Secs=\"3725\" value=\"30,0\""), "攻击 +30，持续1小时2分"},
        {"a state without amounts", Effector(kAddState, "State=\"7\""), "攻击"},
        {"a state without a display name", Effector(kAddState, "State=\"9\" Secs=\"60\""), "获得BUFF<狂暴>，持续1分"},
        {"an unknown state", Effector(kAddState, "State=\"8\" Secs=\"59\""), "获得未知BUFF"},
        {"a dan of no buff", Effector(kDan, "Odds=\"125\""), "未知技能,触发几率12%"},
        {"fragments", Effector(kFragment, "nNum=\"5\""), ""},
        {"a famous person", Effector(kFamous, "nValue=\"5\""), ""},
        {"a rename card", Effector(kRename), "改名卡"},
    };
    for (const auto& c : cases) {
        // A fresh record for each case starts with an empty desc unless the element sets one, so
        // the first GetDescription call has to compose the text.
        REF<ItemAttribute> item = ReadItem(c.xml);
        ASSERT_TRUE(item->m_pEffector) << c.what;
        EXPECT_EQ(std::string(c.text), item->m_pEffector->GetDescription().c_str()) << c.what;
        // Kept: a later call answers the same text without composing again.
        EXPECT_EQ(std::string(c.text), item->m_pEffector->desc.c_str()) << c.what;
    }
}

TEST_F(ItemEffectorDescriptions, TheEggRecordIsCachedOnceFound) {
    REF<ItemAttribute> item = ReadItem(Effector(kPet, "PetEgg=\"2A000002-0000-0000-0000-000000000002\""));
    Tessarine::Item_Pet_Effector* egg = dynamic_cast<Tessarine::Item_Pet_Effector*>(item->m_pEffector.get());
    ASSERT_NE(nullptr, egg);
    REF<Tessarine::PetEggAttribute> first = egg->GetPetAtt();
    ASSERT_TRUE(first);
    // The cached pointer is compared below, so the test first makes sure that it is the record the
    // GUID names, the one with ID 2.
    EXPECT_EQ(2u, first->ID);
    // The GUID that found the record is overwritten. The same pointer afterwards shows that
    // GetPetAtt answers from the kept record and does not look it up again.
    egg->PetEgg = _GUID();
    EXPECT_EQ(first.get(), egg->GetPetAtt().get());
    // The clone shares the cached record.
    REF<ItemEffector> copy = egg->Clone();
    // The copy was made after its source had lost the GUID, so it can answer with this record only
    // if cloning carried the cached reference over.
    EXPECT_EQ(first.get(), dynamic_cast<Tessarine::Item_Pet_Effector*>(copy.get())->GetPetAtt().get());
}

// The sample world's usable items: each reads its effector of the expected
// class, and the records it names exist.
TEST_F(ItemEffectorRegistry, SampleItemsCarryTheirEffectors) {
    // This test reads the real data under assets instead of the fixtures, so it fails when an item
    // there is edited into something its effector cannot read.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(std::string(TEST_FIXTURES_DIR) + "/../../assets");
    // Both lists are local, so loading the sample data leaves the tables of the shared store
    // untouched. They must outlive the record pointers taken from them below.
    Tessarine::_AttributeList<ItemAttribute> items;
    Tessarine::AttributeContent::__LoadAttributeList__(items, "db/ItemAttribute.xml");
    Tessarine::_AttributeList<Tessarine::PetEggAttribute> eggs;
    Tessarine::AttributeContent::__LoadAttributeList__(eggs, "db/PetEggAttribute.xml");
    // The files are in memory by now, so the file utilities can be dropped before the checks. A
    // failing ASSERT further down then leaves no changed bundle root behind for other tests.
    cocos2d::CCFileUtils::purgeFileUtils();
    const struct {
        uint32_t id;
        unsigned long long classId;
    } cases[] = {
        {10, Tessarine::Item_AddValue_Effector::CLASS_ID},    {11, Tessarine::Item_Drop_Effector::CLASS_ID},
        {12, Tessarine::Item_Pet_Effector::CLASS_ID},         {13, Tessarine::Item_InternalDan_Effector::CLASS_ID},
        {14, Tessarine::Item_Fragment_Effector::CLASS_ID},
    };
    for (const auto& c : cases) {
        const ItemAttribute* item = items.FindAttribute(c.id);
        ASSERT_NE(nullptr, item) << c.id;
        // The lines after the loop use items 11, 12 and 14 without testing for null; they rely on
        // these assertions having ended the test if a record or its effector is absent.
        ASSERT_TRUE(item->m_pEffector) << c.id;
        EXPECT_EQ(c.classId, item->EffectorClassID) << c.id;
        EXPECT_EQ(Tessarine::Wallet_1, item->Wallet) << c.id;
    }
    const auto* egg = dynamic_cast<const Tessarine::Item_Pet_Effector*>(items.FindAttribute(12)->m_pEffector.get());
    ASSERT_NE(nullptr, egg);
    // Links between records are GUIDs, so a mistyped one would still read without complaint. The
    // egg must resolve in the egg table, and the fragment's target below in the item table itself.
    EXPECT_NE(nullptr, eggs.FindAttributeByGuid(egg->PetEgg));
    const auto* fragments =
        dynamic_cast<const Tessarine::Item_Fragment_Effector*>(items.FindAttribute(14)->m_pEffector.get());
    ASSERT_NE(nullptr, fragments);
    EXPECT_NE(nullptr, items.FindAttributeByGuid(fragments->guidItem));
    const auto* box = dynamic_cast<const Tessarine::Item_Drop_Effector*>(items.FindAttribute(11)->m_pEffector.get());
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(2u, box->Items.size());
}

// ---- tests and use on a hero ----

// Hero level 10 with a 4-slot backpack; each case places its goods.
class ItemEffectorUse : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    // The order matters: effectors are registered before items are made, and the application runs
    // before the scene and the hero. Frames and toasts raised by the preparation are thrown away
    // last, so a test sees just what it causes itself.
    void SetUp() override {
        HeroFixture::SetUp();
        ItemEffector::RegisterEffectors();
        ASSERT_NO_FATAL_FAILURE(Start("unit_item_effectors"));
        // The clock is stepped by the test and starts at a point handed out per test, so results
        // do not depend on the real time.
        cocos2d::CCClock::useSteppedTime(goods_test_support::NextClockStart());
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // The director takes up a scene given to runWithScene in its next loop, so one turn is
        // needed before the scene is really running.
        director->mainLoop();
        hero = PreparedHero();
        ASSERT_TRUE(hero);
        hero->attribute->Level = 10;
        // Four slots are few enough for a case to fill the backpack: one for the goods under test
        // and three for fillers.
        hero->wallets[Tessarine::Wallet_1]->ResizeSlot(4, WalletSynch_Silent);
        TakeFrames();
        TakeToast();
    }
    void TearDown() override {
        // The test's own reference goes first, so that this member does not keep the hero alive
        // beyond the application released next.
        hero.reset();
        ReleaseApp();
        HeroFixture::TearDown();
        Stop();
    }

    // An item of the store's table that uses the effector read from xml.
    ItemAttribute* AddUsable(uint32_t id, const std::string& xml) {
        ItemAttribute* item = AddPotion(id);
        // Every bit is set so that the hero's profession does not decide a case; what is tested is
        // the effector's own rule.
        item->RequireProf = 0xFFFFFFFFu;
        REF<ItemAttribute> read = ReadItem(xml);
        // The effector and its class id are taken together from the same record and must stay a
        // pair. The counted reference keeps the effector alive after the temporary record is gone.
        item->m_pEffector = read->m_pEffector;
        item->EffectorClassID = read->EffectorClassID;
        return item;
    }
    // Empties the slot and then puts new goods there, all silently, so that placing adds no frame
    // to those a test compares. With a null item the slot just stays empty and the result is an
    // empty pointer, which is how cases free a slot.
    stl::shared_ptr<QMGoods> Place(unsigned slot, ItemAttribute* item, int32_t stack) {
        Backpack().DelSlot(slot, WalletSynch_Silent);
        stl::shared_ptr<QMGoods> goods = item ? Goods(item, stack) : stl::shared_ptr<QMGoods>();
        if (goods) Backpack().PlaceItem(slot, goods, WalletSynch_Silent);
        return goods;
    }
    QMWallet& Backpack() { return *hero->wallets[Tessarine::Wallet_1]; }
    // The packet 69 the hero sends to use the goods at a backpack slot.
    static Bytes UseFrame(unsigned slot) {
        // For slot 2 the body is 0, 1, 2, 4, 0, 0: the slot goes through U and is doubled, while
        // the other bytes are sent as they are.
        return capturing_app_support::Frame(69, Cat({Raw(0), Raw(1), Raw(2), U(slot), Raw(0), Raw(0)}));
    }

    stl::shared_ptr<QMHeroUnit> hero;
};

TEST_F(ItemEffectorUse, EveryTestRefusesWithoutAUnit) {
    const char* const ids[] = {kAddValue, kCombo,  kDrop,     kPet,      kUseSkill, kLearnSkill,
                               kFashion,  kAddState, kDan, kFragment, kFamous,   kRename};
    uint32_t id = 8100;
    for (const char* classId : ids) {
        ItemAttribute* item = AddUsable(id++, Effector(classId));
        // Goods are passed on purpose, so the null unit is the one thing that can make the test
        // answer 0.
        EXPECT_EQ(0, item->m_pEffector->TestDoEffector(nullptr, Goods(item, 1))) << classId;
    }
    EXPECT_EQ("", TakeToast());
}

TEST_F(ItemEffectorUse, TestsAnswerAsTheirClassesRule) {
    // Given so that the state effector can pass. The home, skill, fashion and famous subjects are
    // left unset, which is what the waiting cases depend on.
    hero->heroStateSubject = stl::shared_ptr<Tessarine::QMHeroStateSubject>::make();
    const struct {
        const char* what;
        std::string xml;
        bool withGoods;
        // 0 refuses the use. 1 and -1 both let it go on, with -1 also standing for effectors
        // marked AutoUse. A combination without parts answers -1 as well, though it has no such
        // mark.
        int result;
    } cases[] = {
        {"a value item waits for the home subject", Effector(kAddValue, "Value=\"5,0\" AutoUse=\"true\""), true, 0},
        {"a value item needs goods", Effector(kAddValue, "AutoUse=\"true\""), false, 0},
        {"a combination without parts", Effector(kCombo), true, -1},
        {"a combination needs goods", Effector(kCombo), false, 0},
        {"a combination with a refusing part",
         Effector(kCombo, "", "<Effector1 ID=\"" + std::string(kAddValue) + "\"/>"), true, 0},
        {"a combination with a plain part", Effector(kCombo, "", "<Effector0 ID=\"" + std::string(kDan) + "\"/>"),
         true, 1},
        {"a box used by itself", Effector(kDrop, "AutoUse=\"true\""), true, -1},
        {"a box", Effector(kDrop), true, 1},
        {"a box needs goods", Effector(kDrop), false, 0},
        {"an egg", Effector(kPet), true, 1},
        {"an egg needs goods", Effector(kPet), false, 0},
        {"a skill book", Effector(kUseSkill), true, 1},
        {"a learning book waits for the skill subject", Effector(kLearnSkill), false, 0},
        {"a costume waits for the fashion subject", Effector(kFashion), false, 0},
        {"a state with the hero-state subject", Effector(kAddState), false, 1},
        {"a dan, goods or not", Effector(kDan), false, 1},
        {"a famous person waits for the famous subject", Effector(kFamous), true, 0},
        {"a rename card, goods or not", Effector(kRename), false, 1},
    };
    uint32_t id = 8200;
    for (const auto& c : cases) {
        ItemAttribute* item = AddUsable(id++, c.xml);
        stl::shared_ptr<QMGoods> goods = c.withGoods ? Place(0, item, 1) : stl::shared_ptr<QMGoods>();
        EXPECT_EQ(c.result, item->m_pEffector->TestDoEffector(hero.get(), goods)) << c.what;
        EXPECT_EQ("", TakeToast()) << c.what;
        // The slot is cleared so that goods of one case do not take room from the next.
        Backpack().DelSlot(0, WalletSynch_Silent);
    }
    // With a home the value item passes: used at once when AutoUse is set.
    stl::shared_ptr<Tessarine::QMHomeSubject> home = stl::shared_ptr<Tessarine::QMHomeSubject>::make();
    ASSERT_TRUE(home->Initialize(hero.get(), 1u << 7, nullptr));
    hero->homeSubject = home;
    for (bool autoUse : {true, false}) {
        ItemAttribute* item =
            AddUsable(id++, Effector(kAddValue, autoUse ? "Value=\"5,0\" AutoUse=\"true\"" : "Value=\"5,0\""));
        // The item that answered 0 without a home now passes, with -1 when AutoUse is set and 1
        // when it is not. The subject alone made the difference.
        EXPECT_EQ(autoUse ? -1 : 1, item->m_pEffector->TestDoEffector(hero.get(), Place(0, item, 1))) << autoUse;
        Backpack().DelSlot(0, WalletSynch_Silent);
    }
    hero->homeSubject.reset();
    // The state effector answered 1 in the table above. Taking the subject away turns the same
    // kind of item to 0, so the pass did not come from anything else.
    hero->heroStateSubject.reset();
    ItemAttribute* state = AddUsable(id++, Effector(kAddState));
    EXPECT_EQ(0, state->m_pEffector->TestDoEffector(hero.get(), stl::shared_ptr<QMGoods>())) << "no hero-state subject";
}

TEST_F(ItemEffectorUse, AFullBoxPassesAfterItsWarningAndIsUsed) {
    ItemAttribute* box = AddUsable(8300, Effector(kDrop, "FreeSlot=\"2\" AutoUse=\"true\""));
    ItemAttribute* filler = AddPotion(8301);
    // The box and two fillers take three of the four slots. One is left where FreeSlot asks for
    // two, so the warning appears, yet the answer stays -1 because the box is meant to be used all
    // the same.
    Place(0, box, 1);
    Place(1, filler, 1);
    Place(2, filler, 1);
    stl::shared_ptr<QMGoods> goods = Backpack()[0];
    EXPECT_EQ(-1, box->m_pEffector->TestDoEffector(hero.get(), goods));
    EXPECT_EQ("你的背包空间不足", TakeToast());
    // Wallet_UseGoods goes the whole way and must send the packet in spite of the warning.
    EXPECT_TRUE(hero->Wallet_UseGoods(0, Tessarine::Wallet_1, WalletSynch_Notify));
    EXPECT_EQ(std::vector<Bytes>{UseFrame(0)}, TakeFrames());
    TakeToast();
    // Two free slots are enough: no warning.
    Backpack().DelSlot(2, WalletSynch_Silent);
    EXPECT_EQ(-1, box->m_pEffector->TestDoEffector(hero.get(), goods));
    EXPECT_EQ("", TakeToast());
}

TEST_F(ItemEffectorUse, FragmentsRefuseInOrderThenSend383AndNever69) {
    ItemAttribute* target = AddItem(8401, "sword");
    ItemAttribute* fragment = AddUsable(8400, Effector(kFragment, "nNum=\"3\" guidItem=\"" + GuidText(target->Guid) + "\""));
    ItemAttribute* filler = AddPotion(8402);
    // The request names the fragment item, not the item to be composed.
    const Bytes compose = capturing_app_support::Frame(383, GuidBytes(fragment->Guid));
    // The last row meets all the conditions and each row above it breaks just one: level 11
    // against the hero's 10, two fragments where nNum asks for three, a target GUID without a
    // record, or no free slot. A refusal can therefore be traced to a single check. The unknown
    // target is refused without a toast.
    const struct {
        const char* what;
        uint32_t requireLevel;
        int32_t stack;
        bool targetKnown;
        bool bagFull;
        int result;
        const char* toast;
    } cases[] = {
        {"level too low", 11, 3, true, false, 0, "级别不够，不能使用"},
        {"too few fragments", 10, 2, true, false, 0, "碎片个数不足"},
        {"target unknown", 10, 3, false, false, 0, ""},
        {"no room for the target", 10, 3, true, true, 0, "背包空间不足"},
        {"composed", 10, 3, true, false, 1, ""},
    };
    const _GUID targetGuid = target->Guid;
    Tessarine::Item_Fragment_Effector* effector =
        dynamic_cast<Tessarine::Item_Fragment_Effector*>(fragment->m_pEffector.get());
    ASSERT_NE(nullptr, effector);
    for (const auto& c : cases) {
        fragment->RequireLevel = c.requireLevel;
        effector->guidItem = c.targetKnown ? targetGuid : goods_test_support::UnknownGuid();
        Place(0, fragment, c.stack);
        // Slots 1 to 3 are set anew for each row. With the fragments in slot 0 the fillers make
        // the bag full, and a null item clears what an earlier row left.
        for (unsigned s = 1; s < 4; ++s) Place(s, c.bagFull ? filler : nullptr, 1);
        stl::shared_ptr<QMGoods> goods = Backpack()[0];
        EXPECT_EQ(c.result, effector->TestDoEffector(hero.get(), goods)) << c.what;
        EXPECT_EQ(std::string(c.toast), TakeToast()) << c.what;
        // Using and composing: 383 when the test passes; never 69.
        const std::vector<Bytes> expected = c.result ? std::vector<Bytes>{compose} : std::vector<Bytes>();
        EXPECT_EQ(c.result != 0, hero->Wallet_UseGoods(0, Tessarine::Wallet_1, WalletSynch_Notify)) << c.what;
        EXPECT_EQ(expected, TakeFrames()) << c.what;
        TakeToast();
        // Composing directly has to apply the same checks as using. In the passing row the same
        // stack of three is accepted a second time, so sending the request does not itself take
        // fragments out of the bag.
        EXPECT_EQ(c.result != 0, hero->Wallet_ComposeFragment(goods, WalletSynch_Notify)) << c.what;
        EXPECT_EQ(expected, TakeFrames()) << c.what;
        TakeToast();
    }
}

TEST_F(ItemEffectorUse, WhatUsingSendsByClass) {
    // Wallet_UseGoods answers true in each row, so its result does not tell whether a packet went
    // out; the frames do. A skill book sends nothing by itself, but as part of a combination it is
    // sent with 69 like the rest.
    const struct {
        const char* what;
        std::string xml;
        bool sends69;
    } cases[] = {
        {"a skill book sends nothing", Effector(kUseSkill), false},
        {"a dan is used by the server", Effector(kDan), true},
        {"a rename card is used by the server", Effector(kRename), true},
        {"a combination is used by the server", Effector(kCombo, "", "<Effector0 ID=\"" + std::string(kUseSkill) + "\"/>"),
         true},
        {"upgrade food without the main game layer", Effector(kPet, "PetEggClassify=\"1\""), false},
        {"an egg of another kind", Effector(kPet, "PetEggClassify=\"2\""), true},
    };
    uint32_t id = 8500;
    for (const auto& c : cases) {
        ItemAttribute* item = AddUsable(id++, c.xml);
        Place(2, item, 1);
        EXPECT_TRUE(hero->Wallet_UseGoods(2, Tessarine::Wallet_1, WalletSynch_Notify)) << c.what;
        EXPECT_EQ(c.sends69 ? std::vector<Bytes>{UseFrame(2)} : std::vector<Bytes>(), TakeFrames()) << c.what;
        EXPECT_EQ("", TakeToast()) << c.what;
    }
}

TEST_F(ItemEffectorUse, ALawfulEggHatchesThenIsUsed) {
    ItemAttribute* egg = AddUsable(8600, Effector(kPet, "PetEgg=\"2A000001-0000-0000-0000-000000000001\" Exp=\"40\""));
    // AddUsable builds on a potion, so the item's own class has to be changed to a pet egg for the
    // use to take the hatching path.
    egg->Classify = Tessarine::ItemClassify_PetEgg;
    // The amount is set, not added: 1000 here and 999 further down leave the hero one copper
    // short, which puts the price of hatching at 1000.
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 1000, false, false, false, false);
    Place(3, egg, 1);
    EXPECT_TRUE(hero->Wallet_UseGoods(3, Tessarine::Wallet_1, WalletSynch_Notify));
    // The slot as a signed field: zigzag 6.
    const Bytes hatch = capturing_app_support::Frame(305, U(6));
    // The operation log (240) records the hatching, as signed fields 9, 0, 0.
    const Bytes log = capturing_app_support::Frame(240, Cat({U(18), U(0), U(0)}));
    // The order is part of the check: the hatch request goes out first, then its log entry, and
    // the use of the goods last. Slot 3 becomes zigzag 6 in the hatch but stays plain 3 in the use
    // packet.
    EXPECT_EQ((std::vector<Bytes>{hatch, log, UseFrame(3)}), TakeFrames());
    // One copper short: the hatch is refused and the use ends there.
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 999, false, false, false, false);
    // The use still answers true although the hatch was refused, so the empty list of frames is
    // the only sign here that nothing was sent.
    EXPECT_TRUE(hero->Wallet_UseGoods(3, Tessarine::Wallet_1, WalletSynch_Notify));
    EXPECT_EQ(std::vector<Bytes>(), TakeFrames());
}

}  // namespace itemeffectors_test
