// Town NPC records: the fixture table with its functions and places, saving,
// shared functions of copies, the function registry, interfaces and clones of
// the nine classes, the shop's wallet map and the show/hide rules.

#include "tables/PopulaceAttribute.h"

#include <gtest/gtest.h>

#include "TableTestSupport.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"
#include "tables/KDXFactory.h"

namespace populaceattribute_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using table_test_support::LogHas;
using table_test_support::ParseGuid;
using table_test_support::ReadNewRecord;
using table_test_support::ReadRecord;
using table_test_support::SameGuid;
using table_test_support::Text;
using Tessarine::_AttributeList;
using Tessarine::AttributeContent;
using Tessarine::PopulaceAttribute;
using Tessarine::PopulaceFunctionEffector;
using Tessarine::PopulaceShowHideRule;

// Names the registry by its key and base type. Each pair of template arguments has its own
// GetInstance, so both must match the ones RegisterEffectors fills, or the order test below would
// look at another registry.
typedef KDXFactoryT<unsigned long long, PopulaceFunctionEffector> NpcFunctionRegistry;

// Attribute names of a node in writing order.
std::vector<std::string> NpcWrittenKeys(const XmlNode& node) {
    // Sorts a copy because the node is const. The sort by attribute index gives the writing order,
    // so callers don't depend on how m_Attribs happens to be arranged.
    std::vector<kdx_singlebyte::XmlAttrib> attribs = node.m_Attribs;
    std::sort(attribs.begin(), attribs.end(), kdx_singlebyte::CmpXmlAttributeIndex);
    std::vector<std::string> names;
    for (const kdx_singlebyte::XmlAttrib& a : attribs) names.push_back(a.name.c_str());
    return names;
}

// Looks at direct children only and keeps their order. The pointers returned are borrowed: the
// node's REFs own the children, so the node must outlive the result.
std::vector<const XmlNode*> NpcChildren(const XmlNode& node, const char* name) {
    std::vector<const XmlNode*> out;
    for (const REF<XmlNode>& child : node.m_Nodes)
        if (child && child->m_NameText.name == XString(name)) out.push_back(child.get());
    return out;
}

// A new function of the class registered under id, read from an element.
REF<PopulaceFunctionEffector> NpcFunctionFrom(unsigned long long id, const std::string& element) {
    // An unregistered id gives a null REF, which is handed back unread, so callers assert on the
    // result first. A failed read is only a non-fatal EXPECT, because gtest's ASSERT macros need a
    // function returning void; the object is still returned then.
    REF<PopulaceFunctionEffector> made = PopulaceFunctionEffector::CreateEffector(id);
    if (made) {
        EXPECT_TRUE(ReadRecord(element, *made)) << element;
    }
    return made;
}

class NpcRecords : public table_test_support::TableFixture {
protected:
    // The base fixture is set up first, then the function classes are registered. Without the
    // registration CreateEffector would have no class to make for an id, and the tests that load
    // NPCs with functions would find none.
    void SetUp() override {
        TableFixture::SetUp();
        // Idempotent: a second registration of an id is ignored.
        PopulaceFunctionEffector::RegisterEffectors();
    }
};

// Names the registrations must carry, in their order, with each class's kind.
struct NpcKindCase {
    unsigned long long id;
    const char* name;
    // Expected answer of GetEffectorClassify. Five of the rows share 0, so the kind alone can't
    // tell the classes apart; the type below does that.
    int kind;
    // Points at the object typeid yields, which lives until the program ends, so the static table
    // can hold the address.
    const std::type_info* type;
};

// Row order is part of the test: RegistersTheNineClassesInOrderOnce compares row i with
// registration i. A newly registered class needs its row at the same position, and the clone and
// kind tests then pick it up by themselves.
const NpcKindCase kNpcKinds[] = {
    {0x4A019FA450F110BDULL, "打开商店", 4, &typeid(Tessarine::PopulaceFunction_Shop_Effector)},
    {0x229D6C7952FD9B7BULL, "打开战斗活动界面", 5, &typeid(Tessarine::PopulaceFunction_BattleActivityLayer_Effector)},
    {0x753AF0D7510F920CULL, "打开鬼市", 7, &typeid(Tessarine::PopulaceFunction_TreasureShop_Effector)},
    {0x1B12FE81510278C6ULL, "切换城镇", 0, &typeid(Tessarine::PopulaceFunction_SwitchScene_Effector)},
    {0x233C88475284571EULL, "打开战斗选关界面", 0, &typeid(Tessarine::PopulaceFunction_BattleStage_Effector)},
    {0xECDC4C6C52576BE7ULL, "进入战斗场景", 0, &typeid(Tessarine::PopulaceFunction_GotoBattleScene_Effector)},
    {0x3E2C33B875C148FFULL, "兑换码兑取", 0, &typeid(Tessarine::PopulaceFunction_RedeemCode_Effector)},
    {0xD7661B2E5305873CULL, "打开世界地图", 0, &typeid(Tessarine::PopulaceFunction_GlobalMap_Effector)},
    {0x3B5999A4530F15E3ULL, "打开抓贼界面", 6,
     &typeid(Tessarine::PopulaceFunction_BattleActivityFixTimeLayer_Effector)},
};

// A class that answers no interface of its own, like the base.
class NpcPlainFunction : public PopulaceFunctionEffector {
public:
    // Returns null because the one test using this class calls only QueryInterface and
    // GetEffectorClassify, never Clone.
    REF<PopulaceFunctionEffector> Clone() const override { return REF<PopulaceFunctionEffector>(); }
};

}  // namespace populaceattribute_test

using namespace populaceattribute_test;

// ---- the table ----

TEST_F(NpcRecords, FixtureTableGivesKeysFunctionsAndPlaces) {
    _AttributeList<PopulaceAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/PopulaceAttribute.xml");
    ASSERT_EQ(list.records.size(), 2u);
    // The elder's function with an unregistered id is part of this load too, so leaving it out
    // must not put this text in the log.
    EXPECT_FALSE(LogHas("faild"));

    // The elder is looked up by Guid and the guard further down by ID, so both ways into the list
    // are covered by one load.
    const PopulaceAttribute* elder = list.FindAttributeByGuid(ParseGuid("4C000001-0000-0000-0000-000000000001"));
    ASSERT_NE(elder, nullptr);
    // Role keys, then the NPC's own.
    EXPECT_EQ(Text(elder->Name), "村长");
    EXPECT_EQ(Text(elder->ShowName), "老村长");
    EXPECT_EQ(elder->Level, 30);
    EXPECT_EQ(Text(elder->Action), "role/npc/elder.xml");
    EXPECT_FLOAT_EQ(elder->ShapeColorH, 30.0f);
    EXPECT_FLOAT_EQ(elder->ShapeColorS, -20.0f);
    EXPECT_EQ(Text(elder->ActName), "坐");
    EXPECT_EQ(Text(elder->Talk), "年轻人，去吧。");
    // Bits 1 and 5 are set: 0x22 is 0x02 plus 0x20, or 34.
    EXPECT_EQ(elder->Flags, 0x22);
    EXPECT_EQ(static_cast<int>(elder->Classify), 3);
    EXPECT_EQ(elder->AcceptMission, (std::vector<unsigned int>{1001, 1002}));
    EXPECT_EQ(elder->CompleteMission, (std::vector<unsigned int>{1003}));

    // Three "Effector" children, the second unregistered: two functions, indexes 0 and 1.
    ASSERT_EQ(elder->Effectors.size(), 2u);
    // The list holds base pointers, so the cast also tests the class: it gives null if the loader
    // made anything but a shop function for the first id.
    const auto* shop = dynamic_cast<const Tessarine::PopulaceFunction_Shop_Effector*>(elder->Effectors[0].get());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->Index, 0);
    // The loader has to fill in ClassID, since a function fresh from CreateEffector has 0 there.
    EXPECT_EQ(shop->ClassID, Tessarine::PopulaceFunction_Shop_Effector::CLASS_ID);
    EXPECT_EQ(Text(shop->Title), "杂货铺");
    EXPECT_EQ(Text(shop->GetIconName()), "Shop");
    EXPECT_EQ(shop->R_Level, 20);
    // Bits 1 and 2 only, so the file's mask has replaced the constructor's 0xFFFFFFFF.
    EXPECT_EQ(shop->R_Prof, 0x6u);
    EXPECT_EQ(shop->Wallet, Tessarine::Wallet_1);  // "Wallet" 2 maps to 1
    EXPECT_TRUE(shop->Sales.Items.empty());

    const auto* gate =
        dynamic_cast<const Tessarine::PopulaceFunction_SwitchScene_Effector*>(elder->Effectors[1].get());
    ASSERT_NE(gate, nullptr);
    // This is the third child in the file but the second function kept. Index counts the functions
    // kept, so the unregistered child leaves no gap and Index still equals the position in
    // Effectors.
    EXPECT_EQ(gate->Index, 1);
    EXPECT_EQ(gate->ClassID, Tessarine::PopulaceFunction_SwitchScene_Effector::CLASS_ID);
    EXPECT_EQ(gate->R_Mission, 1001u);
    // An absent "R_Prof" reads as 0, not as the constructor's all bits.
    EXPECT_EQ(gate->R_Prof, 0u);
    EXPECT_EQ(Text(gate->Scene), "scene/north.xml");
    EXPECT_EQ(Text(gate->Location), "(120,340)");

    ASSERT_EQ(elder->Navigates.size(), 2u);
    EXPECT_EQ(Text(elder->Navigates[0].Scene), "scene/town.xml");
    EXPECT_EQ(Text(elder->Navigates[0].Location), "(640,200)");
    EXPECT_EQ(Text(elder->Navigates[1].Scene), "scene/north.xml");

    const PopulaceAttribute* guard = list.FindAttribute(2);
    ASSERT_NE(guard, nullptr);
    ASSERT_EQ(guard->Effectors.size(), 1u);
    const auto* battle =
        dynamic_cast<const Tessarine::PopulaceFunction_GotoBattleScene_Effector*>(guard->Effectors[0].get());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->Battle, 7u);
    EXPECT_EQ(battle->R_VIP, 3);
    EXPECT_TRUE(SameGuid(battle->R_nActivityID, ParseGuid("7A000001-0000-0000-0000-000000000001")));
    // An NPC without places gets an empty list, not one default entry.
    EXPECT_TRUE(guard->Navigates.empty());
}

// Writes a record to a node and reads that node into a second record. Places survive the trip;
// functions don't, so a saved NPC read back has none even though the source had one.
TEST_F(NpcRecords, SavingWritesThePlacesButNoFunctions) {
    REF<PopulaceAttribute> source = ReadNewRecord<PopulaceAttribute>(
        "<item ID='4' Guid='4C000004-0000-0000-0000-000000000004' Name='渔夫' ActName='钓鱼' Talk='嘘' Flags='2' "
        "Classify='1' AcceptMission='7;8;'>"
        "<Effector ID='0xD7661B2E5305873C' Title='地图'/>"
        "<Navigate Scene='scene/lake.xml' Location='10;20'/><Navigate Scene='scene/town.xml'/></item>");
    // Makes sure the source really holds a function; otherwise the check for no written "Effector"
    // below would pass without proving anything.
    ASSERT_EQ(source->Effectors.size(), 1u);

    XmlNode node(XString("item"));
    // The second argument of SerializeXml picks the direction: 0 writes the fields into the node,
    // 1 reads them from it. A result of 1 is success both times.
    ASSERT_EQ(source->SerializeXml(node, 0), 1);
    EXPECT_TRUE(NpcChildren(node, "Effector").empty());
    ASSERT_EQ(NpcChildren(node, "Navigate").size(), 2u);

    REF<PopulaceAttribute> again;
    again.CreateInstance(Tessarine::_Ctor());
    ASSERT_EQ(again->SerializeXml(node, 1), 1);
    EXPECT_EQ(again->ID, 4u);
    EXPECT_EQ(Text(again->ActName), "钓鱼");
    EXPECT_EQ(Text(again->Talk), "嘘");
    EXPECT_EQ(again->Flags, 2);
    EXPECT_EQ(static_cast<int>(again->Classify), 1);
    // The source text was "7;8;". The closing separator adds no third entry, so the list is still
    // 7 and 8 after both trips.
    EXPECT_EQ(again->AcceptMission, (std::vector<unsigned int>{7, 8}));
    EXPECT_TRUE(again->Effectors.empty());
    ASSERT_EQ(again->Navigates.size(), 2u);
    EXPECT_EQ(Text(again->Navigates[0].Scene), "scene/lake.xml");
    // Given as "10;20" in the source and shown as "(10,20)" by Text, so the pair was parsed into
    // two numbers and not kept as a string.
    EXPECT_EQ(Text(again->Navigates[0].Location), "(10,20)");
    EXPECT_EQ(Text(again->Navigates[1].Scene), "scene/town.xml");
    // The second place had no "Location" at all, which comes back as a pair of zeros.
    EXPECT_EQ(Text(again->Navigates[1].Location), "(0,0)");
}

// Copying a record copies references to its functions, not the functions themselves. The counts
// must follow: one more for each record that shares them and one less when such a record dies. A
// change made to a function through one record is therefore seen through the others.
TEST_F(NpcRecords, CopiesShareTheFunctionsAndReleaseThem) {
    REF<PopulaceAttribute> source = ReadNewRecord<PopulaceAttribute>(
        "<item ID='5' Guid='4C000005-0000-0000-0000-000000000005'>"
        "<Effector ID='0x3E2C33B875C148FF'/><Effector ID='0x233C88475284571E'/></item>");
    ASSERT_EQ(source->Effectors.size(), 2u);
    // Plain pointers, so that holding them here doesn't add to the counts checked below.
    PopulaceFunctionEffector* first = source->Effectors[0].get();
    PopulaceFunctionEffector* second = source->Effectors[1].get();
    EXPECT_EQ(first->GetRefCount(), 1);
    {
        // The inner block sets the lifetime of both copies, so their destructors have run before
        // the last two checks.
        PopulaceAttribute copy(*source);
        ASSERT_EQ(copy.Effectors.size(), 2u);
        EXPECT_EQ(copy.Effectors[0].get(), first);
        EXPECT_EQ(copy.Effectors[1].get(), second);
        EXPECT_EQ(first->GetRefCount(), 2);
        EXPECT_EQ(second->GetRefCount(), 2);
        // The copy is a record of its own.
        EXPECT_EQ(copy.GetRefCount(), 1);

        // Starts as a default record and then takes the list by assignment, so operator= is tested
        // apart from the copy constructor. The three references are then source, copy and
        // assigned.
        PopulaceAttribute assigned;
        assigned = copy;
        EXPECT_EQ(first->GetRefCount(), 3);
    }
    // Back to the source's single reference. A count above 1 would mean a copy leaked its share,
    // while one below would mean it released too often.
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 1);
}

// ---- the function registry ----

TEST_F(NpcRecords, RegistersTheNineClassesInOrderOnce) {
    // SetUp has already registered the classes, so this call is a repeat within the same test. The
    // size check below would see 18 entries instead of 9 if repeats were appended.
    PopulaceFunctionEffector::RegisterEffectors();
    const auto& registrations = NpcFunctionRegistry::GetInstance()->GetRegistrations();
    // Fatal on purpose: the loop runs to the registry's size and would index past kNpcKinds if
    // there were more registrations than rows.
    ASSERT_EQ(registrations.size(), sizeof(kNpcKinds) / sizeof(kNpcKinds[0]));
    for (size_t i = 0; i < registrations.size(); ++i) {
        EXPECT_EQ(registrations[i].first, kNpcKinds[i].id) << i;
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(registrations[i].second, kNpcKinds[i].name) << i;
    }
}

TEST_F(NpcRecords, EachClassIsMadeNewWithItsKindAndAnswersItsOwnId) {
    for (const NpcKindCase& c : kNpcKinds) {
        SCOPED_TRACE(c.name);
        REF<PopulaceFunctionEffector> made = PopulaceFunctionEffector::CreateEffector(c.id);
        ASSERT_TRUE(made.get());
        // typeid on the dereferenced object gives its real class, and it must match exactly. A
        // dynamic_cast would also accept a subclass.
        EXPECT_EQ(typeid(*made), *c.type);
        EXPECT_EQ(made->GetRefCount(), 1);
        EXPECT_EQ(made->GetEffectorClassify(), c.kind);
        // The registry leaves the bookkeeping to the loader; every profession
        // is allowed until a file says otherwise.
        EXPECT_EQ(made->ClassID, 0u);
        EXPECT_EQ(made->Index, 0);
        EXPECT_EQ(made->R_Prof, 0xFFFFFFFFu);
        // The first object is still held while the second is made, so its address can't be reused.
        // Different pointers therefore prove that the registry makes a new object per call and
        // doesn't hand out a shared one.
        REF<PopulaceFunctionEffector> other = PopulaceFunctionEffector::CreateEffector(c.id);
        EXPECT_NE(other.get(), made.get());

        // Each class answers its own id and also 0, which the plain base refuses in
        // TheBaseAnswersNoIdOfItsOwn.
        for (unsigned long long asked : {c.id, 0ULL}) {
            void* out = nullptr;
            EXPECT_TRUE(made->QueryInterface(asked, &out));
            EXPECT_EQ(out, static_cast<void*>(made.get()));
            // A query that succeeds adds a reference for the caller, so the count goes from 1 to
            // 2. The Release below gives it back; without it the second pass would see 3.
            EXPECT_EQ(made->GetRefCount(), 2);
            made->Release();
        }
        // Another class's id is not answered.
        const unsigned long long foreign = c.id == kNpcKinds[0].id ? kNpcKinds[1].id : kNpcKinds[0].id;
        // Starts out holding its own address, which can't be null, so the null check below proves
        // that a refused query clears the pointer.
        void* out = &out;
        EXPECT_FALSE(made->QueryInterface(foreign, &out));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(made->GetRefCount(), 1);
    }
    // 0 is a valid question to QueryInterface but not a registered class, so creating it gives
    // null just like the unknown 0x123.
    EXPECT_FALSE(PopulaceFunctionEffector::CreateEffector(0).get());
    EXPECT_FALSE(PopulaceFunctionEffector::CreateEffector(0x123).get());
}

// Uses a class that overrides nothing but Clone, so the answers are the base's own: id 0 is
// refused, the out pointer is cleared and the kind is 0.
TEST_F(NpcRecords, TheBaseAnswersNoIdOfItsOwn) {
    REF<NpcPlainFunction> plain;
    plain.CreateInstance();
    void* out = &out;
    EXPECT_FALSE(plain->QueryInterface(0, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(plain->GetEffectorClassify(), 0);
}

// The element lists its keys in exactly the reverse of the written order. Reading must therefore
// go by name, while the order on writing comes from the code and not from the input.
TEST_F(NpcRecords, BaseKeysAreMovedInTheirOrder) {
    REF<PopulaceFunctionEffector> made = NpcFunctionFrom(
        0x3E2C33B875C148FFULL,
        "<Effector R_nActivityID='7A000002-0000-0000-0000-000000000002' Icon='Gift' Title='兑换' R_Mission='12' "
        "R_Prof='0x8' R_VIP='2' R_Level='-5'/>");
    ASSERT_TRUE(made.get());
    EXPECT_EQ(made->R_Level, -5);
    EXPECT_EQ(made->R_VIP, 2);
    // "0x8" is read as hexadecimal; the clone test gives the same key in decimal.
    EXPECT_EQ(made->R_Prof, 8u);
    EXPECT_EQ(made->R_Mission, 12u);
    EXPECT_EQ(Text(made->Title), "兑换");
    EXPECT_EQ(Text(made->Icon), "Gift");
    XmlNode node(XString("Effector"));
    ASSERT_EQ(made->SerializeXml(node, 0), 1);
    // Seven keys and no more: this class adds none to the base's, and ClassID and Index are
    // bookkeeping that isn't written.
    EXPECT_EQ(NpcWrittenKeys(node), (std::vector<std::string>{"R_Level", "R_VIP", "R_Prof", "R_Mission", "Title",
                                                               "Icon", "R_nActivityID"}));
}

// ---- clones ----

TEST_F(NpcRecords, ClonesCopyEveryFieldIntoANewObjectOfTheClass) {
    // One element carries the keys of all classes together, so the same text serves each row: a
    // shop picks up Wallet and Items, a gate Scene and Location, a battle its number. Keys a class
    // doesn't have don't make the read fail.
    for (const NpcKindCase& c : kNpcKinds) {
        SCOPED_TRACE(c.name);
        REF<PopulaceFunctionEffector> made = NpcFunctionFrom(
            c.id,
            "<Effector R_Level='12' R_VIP='1' R_Prof='5' R_Mission='44' Title='标题' Icon='Icon1' "
            "R_nActivityID='7A000001-0000-0000-0000-000000000001' Wallet='4' Scene='scene/far.xml' "
            "Location='5;6' Battle='9'><Items Item='1A000002-0000-0000-0000-000000000002' NItem='2' Money='8'/>"
            "</Effector>");
        ASSERT_TRUE(made.get());
        // Set by hand because these functions come straight from the registry, not through the
        // table loader. Values other than 0 show that Clone carries both fields over.
        made->ClassID = c.id;
        made->Index = 3;

        REF<PopulaceFunctionEffector> copy = made->Clone();
        ASSERT_TRUE(copy.get());
        EXPECT_NE(copy.get(), made.get());
        EXPECT_EQ(typeid(*copy), *c.type);
        EXPECT_EQ(copy->GetRefCount(), 1);
        // Cloning leaves the source's count alone, so the copy is independent and, unlike the
        // functions in a copied record, not shared.
        EXPECT_EQ(made->GetRefCount(), 1);
        EXPECT_EQ(copy->R_Level, 12);
        EXPECT_EQ(copy->R_VIP, 1);
        EXPECT_EQ(copy->R_Prof, 5u);
        EXPECT_EQ(copy->R_Mission, 44u);
        EXPECT_EQ(Text(copy->Title), "标题");
        EXPECT_EQ(Text(copy->Icon), "Icon1");
        EXPECT_TRUE(SameGuid(copy->R_nActivityID, made->R_nActivityID));
        EXPECT_EQ(copy->ClassID, c.id);
        EXPECT_EQ(copy->Index, 3);
        // The cast is null for the other classes, so each of these three blocks runs only for the
        // class whose extra fields it checks.
        if (auto* shop = dynamic_cast<Tessarine::PopulaceFunction_Shop_Effector*>(copy.get())) {
            EXPECT_EQ(shop->Wallet, Tessarine::Wallet_4);
            // The sale list and its rows' item records.
            ASSERT_EQ(shop->Sales.Items.size(), 1u);
            EXPECT_EQ(shop->Sales.Items[0].Money, 8);
            EXPECT_EQ(shop->Sales.Items[0].NItem, 2);
            // The row's pointer to its item record must come across as well, since the clone isn't
            // read from XML and gets no second chance to look it up.
            EXPECT_NE(shop->Sales.Items[0].pItemAtt, nullptr);
        }
        if (auto* gate = dynamic_cast<Tessarine::PopulaceFunction_SwitchScene_Effector*>(copy.get())) {
            EXPECT_EQ(Text(gate->Scene), "scene/far.xml");
            EXPECT_EQ(Text(gate->Location), "(5,6)");
        }
        if (auto* battle = dynamic_cast<Tessarine::PopulaceFunction_GotoBattleScene_Effector*>(copy.get())) {
            EXPECT_EQ(battle->Battle, 9u);
        }
    }
}

// ---- the shop's wallet ----

TEST_F(NpcRecords, ShopWalletIsMappedAfterReadingAndWriting) {
    // One row per raw "Wallet" text: the wallet expected in the field and whether the log must
    // mention it. Only 4 and 5 keep their own wallet; the other numbers up to 7 become Wallet_1
    // silently, as 6 does.
    struct Case {
        const char* wallet;
        Tessarine::WalletClassify expected;
        bool logged;
    };
    const Case cases[] = {
        {"0", Tessarine::Wallet_1, false}, {"1", Tessarine::Wallet_1, false}, {"2", Tessarine::Wallet_1, false},
        {"3", Tessarine::Wallet_1, false}, {"4", Tessarine::Wallet_4, false}, {"5", Tessarine::Wallet_5, false},
        {"6", Tessarine::Wallet_1, false}, {"7", Tessarine::Wallet_1, false},
        // Past the map: the backpack, logged, instead of a read past the table.
        {"8", Tessarine::Wallet_1, true}, {"255", Tessarine::Wallet_1, true}, {"-1", Tessarine::Wallet_1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallet);
        // Cleared for each row, otherwise the message from "8" would still be there when later
        // rows are checked.
        table_test_support::ClearLog();
        REF<PopulaceFunctionEffector> made = NpcFunctionFrom(
            Tessarine::PopulaceFunction_Shop_Effector::CLASS_ID, std::string("<Effector Wallet='") + c.wallet + "'/>");
        auto* shop = dynamic_cast<Tessarine::PopulaceFunction_Shop_Effector*>(made.get());
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->Wallet, c.expected);
        EXPECT_EQ(LogHas("wallet"), c.logged);

        // Mapping a mapped wallet changes nothing.
        XmlNode node(XString("Effector"));
        // Writing runs the mapping too, so the map must give 1, 4 and 5 back unchanged. For "2"
        // the field is 1 after the read, still 1 after this write and 1 again in the second
        // function; the 2 from the file isn't restored.
        shop->SerializeXml(node, 0);
        EXPECT_EQ(shop->Wallet, c.expected);
        REF<PopulaceFunctionEffector> again = PopulaceFunctionEffector::CreateEffector(shop->CLASS_ID);
        again->SerializeXml(node, 1);
        // static_cast is enough here because the object was made from the shop's own id.
        EXPECT_EQ(static_cast<Tessarine::PopulaceFunction_Shop_Effector*>(again.get())->Wallet, c.expected);
    }
}

// ---- show/hide rules ----

TEST_F(NpcRecords, RulesNeedTheNumberTheirKindTests) {
    // Kind 0 needs neither number, kinds 1 to 3 need a mission and kind 4 needs a battle. The
    // wrong number doesn't stand in: kind 2 with battle 9 but no mission is invalid, as is kind 4
    // with only mission 5. Kinds 9 and -1 are invalid even with a number set.
    struct Case {
        int kind;
        uint32_t mission;
        uint32_t battle;
        bool valid;
    };
    const Case cases[] = {
        {0, 0, 0, true},  {1, 0, 0, false}, {1, 5, 0, true},  {2, 0, 9, false}, {2, 5, 0, true},
        {3, 0, 0, false}, {3, 5, 0, true},  {4, 5, 0, false}, {4, 0, 9, true},  {9, 5, 9, false},
        {-1, 5, 9, false},
    };
    for (const Case& c : cases) {
        PopulaceShowHideRule rule;
        // The cast lets numbers outside the known kinds into the field, which the rows with 9 and
        // -1 need.
        rule.Classify = static_cast<Tessarine::PopulaceHideClassify>(c.kind);
        rule.Mission = c.mission;
        rule.Battle = c.battle;
        EXPECT_EQ(rule.IsValid(), c.valid) << c.kind << " " << c.mission << " " << c.battle;
    }
}

TEST_F(NpcRecords, RuleKeysReadAsZeroWhenAbsent) {
    // The constructor and the reader disagree on purpose in this test: a new rule shows, while one
    // read without "Show" gets 0. A rule built in code and one read from an empty element are thus
    // not the same.
    PopulaceShowHideRule fresh;
    EXPECT_EQ(fresh.Show, 1);
    EXPECT_EQ(fresh.Classify, Tessarine::PopulaceHide_Always);

    // No "Show": the rule hides.
    PopulaceShowHideRule bare;
    ASSERT_TRUE(ReadRecord("<rule Classify='1' Mission='101'/>", bare));
    EXPECT_EQ(bare.Classify, Tessarine::PopulaceHide_MissionHeld);
    EXPECT_EQ(bare.Mission, 101u);
    EXPECT_EQ(bare.Battle, 0u);
    EXPECT_EQ(bare.Show, 0);

    PopulaceShowHideRule shown;
    // Sets "Show" explicitly, so the 1 seen after the round trip must have been written and read;
    // an absent key would have given 0. "0x10" is hexadecimal and comes back as 16.
    ASSERT_TRUE(ReadRecord("<rule Classify='4' Battle='0x10' Show='1'/>", shown));
    XmlNode node(XString("rule"));
    shown.SerializeXml(node, 0);
    PopulaceShowHideRule again;
    again.SerializeXml(node, 1);
    EXPECT_EQ(again.Classify, Tessarine::PopulaceHide_BattleScheduled);
    EXPECT_EQ(again.Battle, 16u);
    EXPECT_EQ(again.Show, 1);
}
