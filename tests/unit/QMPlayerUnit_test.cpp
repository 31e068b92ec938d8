// Other players: the unit made from a profession record, by profession and
// name, its teardown, and its battle definition written and read back.

#include "unit/QMPlayerUnit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Language.h"
#include "battle/BattleManager.h"
#include "net/NetStream.h"
#include "tables/AttributeContent.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMWallet.h"

using namespace Tessarine;
using kdx_singlebyte::XString;

namespace qmplayerunit_test {

typedef std::vector<unsigned char> Bytes;

// Copies the stream's buffer into a plain vector, so that a failed comparison prints the bytes.
Bytes BytesOf(const NetWriteStream& s) {
    return Bytes(s.buffer.begin(), s.buffer.end());
}

// Joins number bytes and text bytes into one expected packet, so the cases can spell out the
// header and still write the name as readable text.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes TextBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Returns a reference to the shared list that the unit also searches. Changes made through it are
// seen by Initialize, and the empty-table test depends on that.
_AttributeList<HeroAttribute>& Heroes() {
    return AttributeContent::__LoadAttributeList__<HeroAttribute>("db/HeroAttribute.xml");
}

// Adds translation pairs (":source" / ">translation" lines) to the table.
void Translate(const std::string& pairs) {
    char path[] = "/tmp/unit_player_lang_XXXXXX";
    // mkstemp creates the file and fills in its name. The descriptor is not needed, because the
    // text is written through a stream opened by that name.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before the next line reads it.
    std::ofstream(path, std::ios::binary) << pairs;
    __language_readfile(path);
    std::remove(path);
}

// Names pass through the shared translation table when a definition is written. It is emptied
// before and after each test so that one test's pairs cannot change the bytes another expects.
class QMPlayerUnitTest : public hero_test_support::HeroFixture {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        __language_destroy();
    }
    void TearDown() override {
        __language_destroy();
        HeroFixture::TearDown();
    }
};

TEST_F(QMPlayerUnitTest, MakeSetsSelfAndKindButNotTheBattleMaster) {
    stl::shared_ptr<QMPlayerUnit> unit = QMPlayerUnit::make();
    ASSERT_TRUE(unit);
    // The unit holds only a weak reference to itself, which would otherwise keep it alive for
    // good. make has to fill it in, since a constructor does not know the shared pointer that will
    // own the object.
    EXPECT_EQ(unit.get(), unit->self.lock().get());
    EXPECT_EQ(QMUC_Player, unit->kind);
    EXPECT_FALSE(unit->get_BattleUnitMaster());
    EXPECT_EQ(nullptr, unit->heroAttribute);
    EXPECT_EQ("", std::string(unit->GetGuildName().c_str()));
    unit->guildName = "青云门";
    EXPECT_EQ("青云门", std::string(unit->GetGuildName().c_str()));
    // A unit made without make has no self.
    QMPlayerUnit plain;
    EXPECT_FALSE(plain.self.lock());
    EXPECT_EQ(QMUC_Player, plain.kind);
    // Inherited: a player has no experience of its own.
    plain.AddExp(100, true);
    EXPECT_EQ(0u, plain.get_Exp());
}

TEST_F(QMPlayerUnitTest, InitializeTakesABattleCopyOfTheRecordAndAPlayerController) {
    HeroAttribute* record = Heroes().FindAttribute(1);
    ASSERT_NE(nullptr, record);
    stl::shared_ptr<QMPlayerUnit> unit = QMPlayerUnit::make();
    ASSERT_TRUE(unit->Initialize(77, record));
    EXPECT_EQ(77u, unit->unitId);
    EXPECT_EQ(record, unit->heroAttribute);
    ASSERT_TRUE(unit->attribute);
    // The unit's own copy, never the table's record.
    EXPECT_NE(static_cast<RoleAttribute*>(record), unit->attribute.get());
    // The copy is a plain BattleAttribute, narrower than the HeroAttribute it came from. Code that
    // needs hero fields of a player has to go through heroAttribute, as a cast of attribute gives
    // null.
    BattleAttribute* copy = dynamic_cast<BattleAttribute*>(unit->attribute.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(nullptr, dynamic_cast<HeroAttribute*>(unit->attribute.get()));
    EXPECT_EQ(1u, copy->ID);
    EXPECT_EQ("力煞", std::string(copy->Name.c_str()));
    EXPECT_EQ(record->Level, copy->Level);
    EXPECT_TRUE(table_test_support::SameBattleData(record->BD, copy->BD));
    EXPECT_TRUE(table_test_support::SameGuids(record->Skills, copy->Skills));
    EXPECT_TRUE(table_test_support::SameGuid(record->SkillId, copy->SkillId));
    // battleData points into the unit's own copy, so it is valid no longer than that copy and has
    // to be cleared or set anew together with it.
    EXPECT_EQ(&copy->BD, unit->battleData);
    ASSERT_TRUE(unit->controller);
    EXPECT_NE(nullptr, dynamic_cast<BattleManager_Player*>(unit->controller.get()));
    EXPECT_EQ(unit.get(), unit->controller->get_Owner());
    // Changing the unit's copy leaves the table alone.
    copy->Name = "别人";
    EXPECT_EQ("力煞", std::string(record->Name.c_str()));

    // A null record is refused without touching the unit: it keeps id 77 and does not take the 5.
    EXPECT_FALSE(unit->Initialize(5, static_cast<const HeroAttribute*>(nullptr)));
    EXPECT_EQ(77u, unit->unitId);
}

TEST_F(QMPlayerUnitTest, InitializeByProfessionTakesTheFirstRecordOfIt) {
    struct Case {
        unsigned char profession;
        bool ok;
        unsigned recordId;
    };
    // Professions 1 to 3 lead to the records with the same ids. No record has profession 0 or 9,
    // so these fail and leave the unit without attribute or wallet.
    const Case cases[] = {{1, true, 1}, {2, true, 2}, {3, true, 3}, {0, false, 0}, {9, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.profession));
        stl::shared_ptr<QMPlayerUnit> unit = QMPlayerUnit::make();
        ASSERT_EQ(c.ok, unit->Initialize(12, XString("路人甲"), c.profession, 45));
        if (!c.ok) {
            EXPECT_FALSE(unit->attribute);
            EXPECT_FALSE(unit->GetWallet(0));
            continue;
        }
        ASSERT_NE(nullptr, unit->heroAttribute);
        EXPECT_EQ(c.recordId, unit->heroAttribute->ID);
        // Name and level come from the arguments and overwrite what the battle copy took from the
        // record.
        EXPECT_EQ("路人甲", std::string(unit->attribute->Name.c_str()));
        EXPECT_EQ(45, unit->attribute->Level);
        EXPECT_EQ(12u, unit->unitId);
        stl::shared_ptr<QMWallet> equipment = unit->GetWallet(0);
        ASSERT_TRUE(equipment);
        EXPECT_EQ(unit.get(), equipment->owner);
        EXPECT_EQ(11u, equipment->slots.size());
        // Of the six wallet kinds asked for, a player has just kind 0, the equipment. Callers must
        // expect an empty pointer for the others.
        for (unsigned k = 1; k < 6; ++k) EXPECT_FALSE(unit->GetWallet(k)) << k;
    }
}

TEST_F(QMPlayerUnitTest, InitializeByProfessionWithAnEmptyTableFails) {
    _AttributeList<HeroAttribute>& table = Heroes();
    std::vector<REF<HeroAttribute>> kept;
    // Swapping moves the records aside without copying or freeing them, so pointers into the table
    // stay valid while it looks empty.
    kept.swap(table.records);
    stl::shared_ptr<QMPlayerUnit> unit = QMPlayerUnit::make();
    const bool ok = unit->Initialize(1, XString("x"), 1, 1);
    // The records go back before anything is checked. The list is shared, so later tests would
    // otherwise find no professions.
    kept.swap(table.records);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(unit->attribute);
}

TEST_F(QMPlayerUnitTest, FinalDestroyKeepsThePlayersOwnWallet) {
    stl::shared_ptr<QMPlayerUnit> unit = QMPlayerUnit::make();
    ASSERT_TRUE(unit->Initialize(3, XString("乙"), 2, 9));
    // A second owner keeps the wallet alive, so its slots and owner can still be examined whatever
    // the unit does with its own reference.
    stl::shared_ptr<QMWallet> equipment = unit->GetWallet(0);
    unit->OnFinalDestroy();
    EXPECT_EQ(nullptr, unit->battleData);
    EXPECT_FALSE(unit->controller);
    // The equippable unit's wallet clearing does not run for a player.
    EXPECT_EQ(equipment, unit->GetWallet(0));
    EXPECT_EQ(11u, equipment->slots.size());
    EXPECT_EQ(unit.get(), equipment->owner);
}

// Kind byte, record id, level, then the translated name with its length.
TEST_F(QMPlayerUnitTest, DefinitionRoundTrips) {
    Translate(":力煞\n>Brute\n");
    struct Case {
        unsigned char profession;
        unsigned level;
        const char* name;
        Bytes bytes;
        const char* readName;
    };
    // A small number takes one byte, the value times two: 45 becomes 90. A larger one sets the low
    // bit and takes two: 300 * 4 + 1 = 1201 = 0x04B1, sent low byte first as B1 04. The length
    // before the name counts the translated text, so it is 5 for "Brute".
    const Case cases[] = {
        {1, 45, "力煞", Cat({{2, 1 << 1, 45 << 1, 5 << 1}, TextBytes("Brute")}), "Brute"},
        {2, 300, "Zed", Cat({{2, 2 << 1, 0xB1, 0x04, 3 << 1}, TextBytes("Zed")}), "Zed"},
        {3, 0, "", Bytes{2, 3 << 1, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stl::shared_ptr<QMPlayerUnit> unit = QMPlayerUnit::make();
        ASSERT_TRUE(unit->Initialize(4, XString(c.name), c.profession, c.level));
        NetWriteStream out;
        ASSERT_TRUE(unit->WriteBattleUnitDefine(out));
        EXPECT_EQ(c.bytes, BytesOf(out));

        // The reader starts after the kind byte, as the battle packets do.
        NetReadStream in(out.buffer.data(), out.buffer.size(), 1);
        stl::shared_ptr<QMPlayerUnit> back = QMPlayerUnit::make();
        ASSERT_TRUE(back->ReadBattleUnitDefine(in));
        // The reader must end exactly behind the name; a byte too few or too many would shift
        // whatever follows the definition in a battle packet.
        EXPECT_EQ(in.size, in.pos);
        EXPECT_EQ(unit->heroAttribute, back->heroAttribute);
        // The id is not part of the definition: the written unit has 4, the one read back stays at
        // 0 until someone sets it.
        EXPECT_EQ(0u, back->unitId);
        EXPECT_EQ(static_cast<int>(c.level), back->attribute->Level);
        // The name travels already translated and is kept as received, so the reading side sees
        // "Brute" and not the source text.
        EXPECT_EQ(std::string(c.readName), std::string(back->attribute->Name.c_str()));
        EXPECT_NE(nullptr, dynamic_cast<BattleManager_Player*>(back->controller.get()));
    }
}

TEST_F(QMPlayerUnitTest, DefinitionsThatCannotBeReadOrWritten) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
    };
    // These bytes leave out the kind byte, so reading starts at 0. The 0x01 has its low bit set
    // and announces a second byte that is not there. The last row is record 1, level 7 and an
    // empty name.
    const Case cases[] = {
        {"empty", {}, false},
        {"record the table lacks", {9 << 1, 1 << 1, 0}, false},
        {"cut after the id", {1 << 1}, false},
        {"cut inside the level", {1 << 1, 0x01}, false},
        {"whole", {1 << 1, 7 << 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetReadStream in(c.bytes.data(), c.bytes.size(), 0);
        QMPlayerUnit unit;
        EXPECT_EQ(c.ok, unit.ReadBattleUnitDefine(in));
    }
    // A unit without a record writes nothing.
    QMPlayerUnit bare;
    NetWriteStream out;
    // The refusal comes before the first byte, so a failed write leaves no half definition in a
    // stream that may already hold other data.
    EXPECT_FALSE(bare.WriteBattleUnitDefine(out));
    EXPECT_TRUE(out.buffer.empty());
}

}  // namespace qmplayerunit_test
