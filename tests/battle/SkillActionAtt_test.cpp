// Skill actions: the registry's kinds in order, each kind's keys through the
// converters, flags and durations, interface queries, the displacement and
// effect arithmetic, sounds played at once, and the hooks at work on units
// and sprites of the headless battle.

#include "battle/SkillActionAtt.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../tables/TableTestSupport.h"
#include "BattleFieldTestSupport.h"
#include "app/AppDelegate.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillSpriteUnit.h"
#include "battle/SkillActionAttEx.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/Shape.h"
#include "tables/KDXFactory.h"
#include "unit/QMBattleNpc.h"
#include "unit/BattleUnitTestSupport.h"
#include "unit/QMBattleUnit.h"

namespace skillactionatt_test {

using namespace Tessarine;
using cocos2d::CCPoint;

// Both template arguments must match the ones the actions are registered under. Another key or
// product type would name a different class template instance, whose list of registrations would
// not be the one Register fills.
typedef KDXFactoryT<unsigned long long, SkillActionAtt> Registry;

// Every attribute of an element as "name=value;" in name order.
std::string Attributes(const kdx_singlebyte::XmlNode& node) {
    // The map orders names by byte value, so capitals come before small letters. That gives
    // "DSecs", "DY", "Delay" in the expected strings, since 'S' < 'Y' < 'e'. Sorting also makes
    // the comparison independent of the order in which an action writes its keys.
    std::map<std::string, std::string> sorted;
    for (const kdx_singlebyte::XmlAttrib& a : node.m_Attribs) sorted[a.name.c_str()] = a.value.c_str();
    std::string out;
    for (const auto& kv : sorted) out += kv.first + "=" + kv.second + ";";
    return out;
}

// The action's keys as written.
std::string Written(SkillActionAtt& action) {
    // The second argument of SerializeXml picks the direction: 0 writes the fields into the node,
    // 1 reads them from it. The node starts empty, so what Attributes returns was put there by
    // this call. Fields holding zero leave no key, which is why a new action gives an empty
    // string.
    kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("A"));
    EXPECT_TRUE(action.SerializeXml(node, 0));
    return Attributes(node);
}

// Reads an "A" element's text into the action.
bool Load(SkillActionAtt& action, const std::string& element) {
    // Text that does not parse returns false before the action is touched, so its fields keep what
    // they held. The parsed document itself is passed on as the element to read from.
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(element.c_str(), static_cast<unsigned long>(element.size()))) return false;
    return action.SerializeXml(doc, 1);
}

// An action made by the registry and read from the element.
REF<SkillActionAtt> Made(unsigned long long id, const std::string& element) {
    // Registering on each call lets a test use this helper without set-up; repeated registration
    // adds nothing. An unknown id comes back as a null REF, so callers check the result. A failed
    // read is only recorded and the action is still returned.
    SkillActionAtt::Register();
    REF<SkillActionAtt> action = SkillActionAtt::Create(id);
    if (action) {
        EXPECT_TRUE(Load(*action, element)) << element;
    }
    return action;
}

// Makes an action of a known type directly, without the registry, for tests that set the fields
// themselves. The typed REF spares them a cast, and fields a test leaves alone are expected to be
// zero.
template <class Kind>
REF<Kind> New() {
    REF<Kind> made;
    made.CreateInstance();
    return made;
}

// One expected registration. The name is compared with the registered one and also labels failures
// in the loops over all kinds.
struct Kind {
    unsigned long long id;
    const char* name;
};

// The order matters: the registry test compares entry by entry, so a new kind belongs here at the
// same position as in Register. The interface test also uses each entry's successor as the foreign
// id, so neighbouring ids must differ.
const Kind kKinds[] = {
    {SkillActionAtt_ChgAct::CLASS_ID, "攻击者。动作"},
    {SkillActionAtt_ShowEffect::CLASS_ID, "特效"},
    {SkillActionAtt_AttackerMove::CLASS_ID, "攻击者。位移"},
    {SkillActionAtt_Injured::CLASS_ID, "被击者。受伤"},
    {SkillActionAtt_InjuredMove::CLASS_ID, "被击者。位移"},
    {SkillActionAtt_FlashFloat::CLASS_ID, "被击者。浮空刷新"},
    {SkillActionAtt_ForceFlashFloat::CLASS_ID, "被击者。指定浮空刷新"},
    {SkillActionAtt_FlyAwary::CLASS_ID, "被击者。击飞"},
    {SkillActionAtt_Shake::CLASS_ID, "震屏"},
    {SkillActionAtt_Sound::CLASS_ID, "攻击者。音效"},
    {SkillActionAtt_AttackPhase::CLASS_ID, "主角。卡顿"},
};

// A walk test like the battle movement's: from the target, |cells| + 1
// points stepping 32 back toward the shift's start; valid inside [minX, maxX].
struct Walkable {
    // Both bounds count as walkable, and only x is tested; y passes through unchanged.
    float minX;
    float maxX;
    // Not owned and may be null. The functor is handed on by value, so its copies need a pointer
    // to append to the one vector the test looks at; that vector must outlive them.
    std::vector<std::pair<CCPoint, int>>* calls;

    // With target x 300, 4 cells and maxX 250 the points 300 and 268 fail and 236 is returned.
    // With maxX 50 the five points 300 to 172 all fail, the result is false and out is left at
    // 140, so out means something only when true is returned.
    bool operator()(const CCPoint& target, int cells, CCPoint& out) const {
        if (calls) calls->push_back(std::make_pair(target, cells));
        out = target;
        // The bound is inclusive so that a shift of 0 cells still tests the target itself once.
        for (int i = 0; i <= (cells < 0 ? -cells : cells); ++i) {
            if (out.x >= minX && out.x <= maxX) return true;
            // A positive count means the shift went right, so the walk back goes left, and the
            // other way round for a negative one. With 0 cells the loop ends before the stepped
            // point is tested.
            out.x += cells >= 0 ? -32 : 32;
        }
        return false;
    }
};

// Tests pass -1e6 and 1e6 for open ground, where the first point tested is already accepted. A
// tighter bound acts as a wall on that side.
SkillPosCorrector Between(float minX, float maxX, std::vector<std::pair<CCPoint, int>>* calls = nullptr) {
    return Walkable{minX, maxX, calls};
}
// Refuses every point and leaves out unwritten, which shows what a plan falls back on when no cell
// is free.
SkillPosCorrector Nowhere() {
    return [](const CCPoint&, int, CCPoint&) { return false; };
}

// Points are compared as text, so a failed check prints the coordinates of both sides.
std::string P(const CCPoint& p) {
    return table_test_support::Text(p);
}

// Records the sounds the application object is asked to play.
class SoundRecordingApp : public AppDelegate {
public:
    // A looping request gets a suffix and a null name becomes "(null)", so either one breaks the
    // comparison with the plain path and shows up in the failure text. Nothing reaches the real
    // player.
    unsigned int PlaySound(const char* file, bool loop) override {
        played.push_back(std::string(file ? file : "(null)") + (loop ? " loop" : ""));
        return 1;
    }
    std::vector<std::string> played;
};


// ---- registry ----

TEST(SkillActionAttRegistry, RegistersTheElevenKindsInOrderOnce) {
    SkillActionAtt::Register();
    SkillActionAtt::Register();  // a second start-up registration changes nothing
    const auto& registrations = Registry::GetInstance()->GetRegistrations();
    // Must stop the test on a mismatch: the loop below indexes kKinds by the registry's size and
    // would read past the table if the registry held more.
    ASSERT_EQ(registrations.size(), sizeof(kKinds) / sizeof(kKinds[0]));
    for (size_t i = 0; i < registrations.size(); ++i) {
        EXPECT_EQ(registrations[i].first, kKinds[i].id) << i;
        EXPECT_STREQ(registrations[i].second, kKinds[i].name) << i;
    }
}

TEST(SkillActionAttRegistry, CreatesEveryKindFreshAndAnswersItsId) {
    SkillActionAtt::Register();
    for (const Kind& kind : kKinds) {
        REF<SkillActionAtt> action = SkillActionAtt::Create(kind.id);
        ASSERT_TRUE(action) << kind.name;
        // A count of 1 means the returned REF is the sole holder. A count of 2 would mean a
        // reference left over from creation, and the object would never be freed.
        EXPECT_EQ(action->GetRefCount(), 1) << kind.name;
        EXPECT_EQ(action->Delay, 0u) << kind.name;
        EXPECT_TRUE(action->QueryInterface(kind.id, nullptr)) << kind.name;
        EXPECT_EQ(Written(*action), "") << kind.name;  // a new action holds only zeros
        // The first action is still held here, so the allocator cannot hand out its address again;
        // equal pointers would mean that the registry shares one object.
        REF<SkillActionAtt> second = SkillActionAtt::Create(kind.id);
        EXPECT_NE(second.get(), action.get()) << kind.name;
    }
}

TEST(SkillActionAttRegistry, UnknownIdGivesNullAndOneLogLine) {
    SkillActionAtt::Register();
    table_test_support::StartLogCapture();
    struct Case {
        unsigned long long id;
        const char* text;
    };
    // The id is logged as 16 hex digits with leading zeros. The last case is one above a
    // registered id, so a near miss must fail as well and is printed in full.
    const Case cases[] = {{0, "0x0000000000000000"},
                          {0x1234, "0x0000000000001234"},
                          {SkillActionAtt_ChgAct::CLASS_ID + 1, "0x7F85CCCE531E8E41"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(SkillActionAtt::Create(c.id)) << c.text;
        // Taking the log in each round empties it, so the count of 1 covers just the Create call
        // above.
        std::vector<std::string> log = table_test_support::TakeLog();
        ASSERT_EQ(log.size(), 1u) << c.text;
        EXPECT_NE(log[0].find(c.text), std::string::npos) << log[0];
    }
    table_test_support::StopLogCapture();
}

// ---- keys ----

TEST(SkillActionAttXml, EachKindReadsAndWritesItsOwnKeys) {
    struct Case {
        unsigned long long id;
        const char* element;
        const char* written;
    };
    // The elements carry foreign keys on purpose, such as "ID" and "D" on the first or "Height"
    // beside "Heigth"; these must not come back out. Zeros vanish too, like y="0" and MSecs="0".
    // Numbers are normalised: 0x10 is written as 16, Delay "010" is octal and gives 8, while Move
    // "010" gives 10, and 300 in a byte leaves 300 - 256 = 44.
    const Case cases[] = {
        {SkillActionAtt_ChgAct::CLASS_ID,
         "<A ID=\"1\" Delay=\"0x10\" MSecs=\"300\" Times=\"2\" Action=\"攻击1\" D=\"7\"/>",
         "Action=攻击1;Delay=16;MSecs=300;Times=2;"},
        // The effect's delay is "D"; "Delay" is not its key.
        {SkillActionAtt_ShowEffect::CLASS_ID,
         "<A D=\"50\" Delay=\"9\" M=\"800\" E=\"effect/fire.tpxml\" Times=\"1\" Pos=\"2\" ZOrder=\"-3\" X=\"-20\""
         " Y=\"15\" MX=\"40\" MY=\"-8\" MD=\"200\" SC=\"true\"/>",
         "D=50;E=effect/fire.tpxml;M=800;MD=200;MX=40;MY=-8;Pos=2;SC=True;Times=1;X=-20;Y=15;ZOrder=-3;"},
        // Numbers take 0x and leading-0 forms; "Move" is a plain decimal.
        {SkillActionAtt_AttackerMove::CLASS_ID, "<A Delay=\"010\" MSecs=\"250\" Move=\"010\" x=\"-64\" y=\"32\"/>",
         "Delay=8;MSecs=250;Move=10;x=-64;y=32;"},
        {SkillActionAtt_Injured::CLASS_ID, "<A Delay=\"5\" MSecs=\"600\" Times=\"3\"/>",
         "Delay=5;MSecs=600;Times=3;"},
        {SkillActionAtt_InjuredMove::CLASS_ID, "<A MSecs=\"100\" Move=\"3\" x=\"100\" y=\"0\"/>",
         "MSecs=100;Move=3;x=100;"},
        // The lift height's key is spelled "Heigth".
        {SkillActionAtt_FlashFloat::CLASS_ID,
         "<A Delay=\"1\" MSecs=\"200\" Times=\"2\" Heigth=\"80\" Height=\"99\" Interval=\"300\"/>",
         "Delay=1;Heigth=80;Interval=300;MSecs=200;Times=2;"},
        {SkillActionAtt_ForceFlashFloat::CLASS_ID,
         "<A Delay=\"2\" Times=\"3\" UX=\"40\" UY=\"100\" USecs=\"300\" DY=\"30\" DSecs=\"200\"/>",
         "DSecs=200;DY=30;Delay=2;Times=3;USecs=300;UX=40;UY=100;"},
        {SkillActionAtt_FlyAwary::CLASS_ID,
         "<A Delay=\"3\" UX=\"64\" UY=\"200\" USecs=\"500\" DX=\"32\" DSecs=\"400\"/>",
         "DSecs=400;DX=32;Delay=3;USecs=500;UX=64;UY=200;"},
        // The three shake keys are bytes: 300 keeps its low 8 bits.
        {SkillActionAtt_Shake::CLASS_ID,
         "<A MSecs=\"-100\" ShakeStyle=\"2\" ShakeTimes=\"300\" ShakeLength=\"255\"/>",
         "MSecs=-100;ShakeLength=255;ShakeStyle=2;ShakeTimes=44;"},
        {SkillActionAtt_Sound::CLASS_ID, "<A Delay=\"4\" MSecs=\"0\" Path=\"sound/hit.wav\"/>",
         "Delay=4;Path=sound/hit.wav;"},
        {SkillActionAtt_AttackPhase::CLASS_ID, "<A Delay=\"0\" MSecs=\"120\"/>", "MSecs=120;"},
    };
    for (const Case& c : cases) {
        REF<SkillActionAtt> action = Made(c.id, c.element);
        ASSERT_TRUE(action) << c.element;
        EXPECT_EQ(Written(*action), c.written) << c.element;

        // What was written reads back the same.
        kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("A"));
        action->SerializeXml(node, 0);
        // A second, new action is used for reading back, so its values can come only from the
        // written node and not from what the first one held.
        REF<SkillActionAtt> again = SkillActionAtt::Create(c.id);
        ASSERT_TRUE(again->SerializeXml(node, 1));
        EXPECT_EQ(Written(*again), c.written) << c.element;

        // A clone is a new object with its own count and the same values.
        REF<SkillActionAtt> clone = action->Clone();
        // Made through the base pointer, so the id check below shows that the copy kept its
        // concrete kind and was not reduced to the base.
        ASSERT_TRUE(clone);
        EXPECT_NE(clone.get(), action.get());
        EXPECT_EQ(clone->GetRefCount(), 1);
        EXPECT_TRUE(clone->QueryInterface(c.id, nullptr));
        EXPECT_EQ(Written(*clone), c.written) << c.element;

        // Absent keys read as 0 or empty, whatever the action held before.
        ASSERT_TRUE(Load(*action, "<A/>"));
        EXPECT_EQ(Written(*action), "") << c.element;
    }
}

TEST(SkillActionAttXml, FieldsHoldTheReadValues) {
    REF<SkillActionAtt> shake = Made(SkillActionAtt_Shake::CLASS_ID,
                                     "<A Delay=\"0x20\" MSecs=\"-250\" ShakeStyle=\"1\" ShakeTimes=\"40\" ShakeLength=\"9\"/>");
    // The downcast is valid because the registry creates exactly the class that belongs to the id
    // asked for.
    const SkillActionAtt_Shake& s = static_cast<const SkillActionAtt_Shake&>(*shake);
    EXPECT_EQ(s.Delay, 32u);
    EXPECT_EQ(s.MSecs, -250);
    EXPECT_EQ(s.ShakeStyle, 1);
    EXPECT_EQ(s.ShakeTimes, 40);
    EXPECT_EQ(s.ShakeLength, 9);
    // Both values are stored in milliseconds and returned in seconds. The pause comes from
    // ShakeTimes (40 gives 0.04), the length from MSecs with its sign kept (-250 gives -0.25).
    EXPECT_FLOAT_EQ(s.PauseSecs(), 0.04f);
    EXPECT_FLOAT_EQ(s.ShakeSecs(), -0.25f);

    REF<SkillActionAtt> effect = Made(SkillActionAtt_ShowEffect::CLASS_ID, "<A D=\"12\" SC=\"0\" Pos=\"1\"/>");
    const SkillActionAtt_ShowEffect& e = static_cast<const SkillActionAtt_ShowEffect&>(*effect);
    EXPECT_EQ(e.Delay, 12u);
    EXPECT_FALSE(e.SC);
    EXPECT_EQ(e.Pos, SkillActionAtt_ShowEffect::kPosHitPoint);

    REF<SkillActionAtt> move = Made(SkillActionAtt_InjuredMove::CLASS_ID, "<A Move=\"0x5\" x=\"0x20\"/>");
    const SkillActionAtt_InjuredMove& m = static_cast<const SkillActionAtt_InjuredMove&>(*move);
    EXPECT_EQ(m.Move, SAMC_ShiftForwardKeepHeight);  // the enum takes the decimal start: "0"
    // Unlike the enum above, plain integers accept the hex form: 0x20 is 32.
    EXPECT_EQ(m.x, 32);
}

// ---- flags, durations, interfaces ----

TEST(SkillActionAttKinds, FlagsAndDurations) {
    // The three flags say whose side an action runs on and whether it needs a hit. Duration is the
    // delay plus the length in seconds for attacker kinds, for example (100 + 400) / 1000 = 0.5.
    // Kinds that act on the target report 0 whatever their delay and length are.
    struct Case {
        unsigned long long id;
        bool attacker, targeter, onlyOnHit;
        const char* element;
        float duration;
    };
    const Case cases[] = {
        {SkillActionAtt_ChgAct::CLASS_ID, true, false, false, "<A Delay=\"100\" MSecs=\"400\"/>", 0.5f},
        {SkillActionAtt_ShowEffect::CLASS_ID, true, false, false, "<A D=\"100\" M=\"900\" Delay=\"5000\"/>", 1.0f},
        {SkillActionAtt_AttackerMove::CLASS_ID, true, false, false, "<A Delay=\"250\" MSecs=\"250\"/>", 0.5f},
        {SkillActionAtt_Injured::CLASS_ID, false, true, false, "<A Delay=\"100\" MSecs=\"900\"/>", 0},
        {SkillActionAtt_InjuredMove::CLASS_ID, false, true, false, "<A Delay=\"100\" MSecs=\"900\"/>", 0},
        {SkillActionAtt_FlashFloat::CLASS_ID, false, true, false, "<A Delay=\"100\" MSecs=\"900\"/>", 0},
        {SkillActionAtt_ForceFlashFloat::CLASS_ID, false, true, false, "<A Delay=\"100\" USecs=\"900\"/>", 0},
        {SkillActionAtt_FlyAwary::CLASS_ID, false, true, false, "<A Delay=\"100\" USecs=\"900\"/>", 0},
        // A negative shake length shortens the duration.
        {SkillActionAtt_Shake::CLASS_ID, true, false, false, "<A Delay=\"500\" MSecs=\"-200\"/>", 0.3f},
        {SkillActionAtt_Sound::CLASS_ID, true, false, false, "<A MSecs=\"1500\"/>", 1.5f},
        // The sum does not wrap around 32 bits.
        {SkillActionAtt_AttackPhase::CLASS_ID, true, false, true, "<A Delay=\"4294967295\" MSecs=\"1\"/>",
         4294967.296f},
    };
    for (const Case& c : cases) {
        REF<SkillActionAtt> action = Made(c.id, c.element);
        ASSERT_TRUE(action) << c.element;
        EXPECT_EQ(action->IsAttackerAction(), c.attacker) << c.element;
        EXPECT_EQ(action->IsTargeterAction(), c.targeter) << c.element;
        EXPECT_EQ(action->IsAttackedTarget(), c.onlyOnHit) << c.element;
        // In the last case 4294967295 + 1 milliseconds would wrap to 0 in 32 bits; the expected
        // 4294967.296 seconds needs a wider sum.
        EXPECT_FLOAT_EQ(action->GetDuration(), c.duration) << c.element;
    }
}

TEST(SkillActionAttKinds, QueryInterfaceAnswersOwnIdAndZeroOnly) {
    SkillActionAtt::Register();
    for (size_t i = 0; i < sizeof(kKinds) / sizeof(kKinds[0]); ++i) {
        const Kind& kind = kKinds[i];
        // The next kind in the table, wrapping from the last back to the first, supplies a valid
        // id that this action must still refuse.
        const Kind& other = kKinds[(i + 1) % (sizeof(kKinds) / sizeof(kKinds[0]))];
        REF<SkillActionAtt> action = SkillActionAtt::Create(kind.id);
        ASSERT_TRUE(action);
        // Id 0 is answered like the action's own id and yields the same pointer.
        for (KDX_IID iid : {kind.id, 0ULL}) {
            void* out = nullptr;
            EXPECT_TRUE(action->QueryInterface(iid, &out)) << kind.name;
            EXPECT_EQ(out, static_cast<void*>(action.get())) << kind.name;
            // A successful query with an out pointer takes a reference for the caller, so the
            // count goes from 1 to 2. The Release below gives it back; without it the second round
            // would see 3 and the object would leak.
            EXPECT_EQ(action->GetRefCount(), 2) << kind.name;
            action->Release();
        }
        // Filled with a non-null value first, so that finding null afterwards proves the refused
        // query cleared it and did not merely leave it alone.
        void* out = reinterpret_cast<void*>(&out);
        EXPECT_FALSE(action->QueryInterface(other.id, &out)) << kind.name;
        EXPECT_EQ(out, nullptr) << kind.name;
        EXPECT_FALSE(action->QueryInterface(0x1234, nullptr)) << kind.name;
        // Neither refused query may have taken a reference.
        EXPECT_EQ(action->GetRefCount(), 1) << kind.name;
    }
}

TEST(SkillActionAttKinds, ShowCodeBits) {
    struct Case {
        int showCode;
        bool faceLeft;
        int effect;
    };
    // Bit 0 is the facing and bits 1 to 4 are the effect. 0x1B is 11011 in binary: bit 0 is set,
    // so left, and the rest is 1101 = 13. 0x1E has bit 0 clear and gives 15. In 0x20 only bit 5 is
    // set, which belongs to neither, and -1 sets everything.
    const Case cases[] = {{0, false, 0}, {1, true, 0}, {0x1B, true, 13}, {0x1E, false, 15}, {0x20, false, 0},
                          {-1, true, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(SkillActionAtt::ShowCodeFaceLeft(c.showCode), c.faceLeft) << c.showCode;
        EXPECT_EQ(SkillActionAtt::ShowCodeEffect(c.showCode), c.effect) << c.showCode;
    }
    // A target facing the attacker's way turns toward it.
    EXPECT_TRUE(SkillActionAtt_InjuredMove::MustTurnToAttacker(true, 1));
    // 0x1E has all effect bits set but bit 0 clear, so the attacker faces right. The effect bits
    // must not influence the turn.
    EXPECT_TRUE(SkillActionAtt_InjuredMove::MustTurnToAttacker(false, 0x1E));
    EXPECT_FALSE(SkillActionAtt_InjuredMove::MustTurnToAttacker(false, 1));
    EXPECT_FALSE(SkillActionAtt_InjuredMove::MustTurnToAttacker(true, 0));
}

// ---- the shared move ----

TEST(SkillActionAttMove, CellCountsRoundUpTowardZeroAndTakeTheDirection) {
    struct Case {
        long long distance;
        bool left;
        int cells;
    };
    // Cells are 32 wide and the counts follow (distance + 31) / 32 with the fraction cut off: 33
    // gives 64 / 32 = 2, -31 gives 0, -64 gives -33 / 32 = -1. A leftward direction then flips the
    // sign. The large values need a sum wider than 32 bits, since INT_MAX + 31 does not fit an
    // int.
    const Case cases[] = {{0, false, 0},   {1, false, 1},    {32, false, 1},  {33, false, 2},
                          {100, true, -4}, {-31, false, 0},  {-64, false, -1}, {-64, true, 1},
                          {INT_MAX, false, 67108864}, {4294967295LL, true, -134217728}};
    for (const Case& c : cases)
        EXPECT_EQ(SkillActionAtt::ShiftCellCount(c.distance, c.left), c.cells) << c.distance << " " << c.left;
    // A knock-back spans 3 cells and ignores the distance passed in. The flag is the direction of
    // travel and not the facing: a unit that faces left is knocked to the right and so gets +3 in
    // the plans below.
    EXPECT_EQ(SkillActionAtt_Move::MoveCellCount(SAMC_KnockBack, 1000, false), 3);
    EXPECT_EQ(SkillActionAtt_Move::MoveCellCount(SAMC_KnockBack, 0, true), -3);
    EXPECT_EQ(SkillActionAtt_Move::MoveCellCount(SAMC_ShiftForward, 64, true), -2);
}

TEST(SkillActionAttMove, ShortenedTimeGuardsAZeroDistance) {
    struct Case {
        float t, lost, distance, expected;
    };
    // The time shrinks by the share of the way that was lost, t * (1 - |lost| / |distance|): 64 of
    // 100 leaves 0.5 * 0.36 = 0.18, and 30 of 256 leaves 0.8828125. Signs do not count, losing
    // more than the whole way gives 0, and a distance of 0 keeps t instead of dividing by it.
    const Case cases[] = {{0.5f, 0, 100, 0.5f},   {0.5f, 64, 100, 0.18f}, {0.5f, 100, 100, 0},
                          {0.5f, 10, 0, 0.5f},    {0.5f, 32, -64, 0.25f}, {0.5f, 200, 100, 0},
                          {1.0f, -30, 256, 0.8828125f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SkillActionAtt::ShortenedTime(c.t, c.lost, c.distance), c.expected)
            << c.t << " " << c.lost << " " << c.distance;
}

TEST(SkillActionAttMove, PlansEveryMoveKind) {
    // One move and the complete plan expected for it. The shape and the unit's location are
    // planned separately: the shape may rise or fall while the location stays on the ground.
    struct Case {
        const char* what;
        int move;
        uint32_t msecs;
        int x, y;
        bool faceLeft;
        float minX, maxX;  // the walkable stretch
        // False for kinds outside 0 to 5; the columns after it are then not compared.
        bool valid;
        // Where the full distance would lead, before the walk test moves the point back toward the
        // start.
        CCPoint shifted;
        int cells;
        // The end of the shape's move after the walk test, with any lift added. For kind 0 and x
        // 100, y 40 from (200, 300) that is (300, 340).
        CCPoint moveTo;
        float moveSecs;
        // Expected for kinds 3 and 5 alone.
        bool groundYZero;
        // A second move back to the ground follows. Kind 4 plans it even when the lift itself
        // takes no time, but a knock-back with 0 milliseconds goes straight to the ground without
        // one.
        bool fall;
        CCPoint fallTo;
        // Counts whole steps of 128 for kind 4: a lift of 256 falls for 2 seconds, one of 100 for
        // 0. A knock-back falls for as long as it rose.
        float fallSecs;
        // The new ground position of the unit. For sideways moves it takes the corrected x and
        // keeps its own y, so a lifted shape does not raise the unit.
        CCPoint location;
    };
    // Shape at (200, 300), location (200, 250) unless a case's kind starts elsewhere.
    const Case cases[] = {
        {"forward, open", 1, 500, 100, 0, false, -1e6f, 1e6f, true, {300, 300}, 4, {300, 300}, 0.5f, false, false,
         {}, 0, {300, 250}},
        {"forward facing left", 1, 500, 100, 0, true, -1e6f, 1e6f, true, {100, 300}, -4, {100, 300}, 0.5f, false,
         false, {}, 0, {100, 250}},
        {"backward", 2, 500, 100, 0, false, -1e6f, 1e6f, true, {100, 300}, -4, {100, 300}, 0.5f, false, false, {},
         0, {100, 250}},
        {"forward keeping height, raised", 0, 500, 100, 40, false, -1e6f, 1e6f, true, {300, 300}, 4, {300, 340},
         0.5f, false, false, {}, 0, {300, 250}},
        // 300 and 268 are blocked, 236 is free: 64 of 100 lost.
        {"forward into a wall", 1, 500, 100, 0, false, -1e6f, 250, true, {300, 300}, 4, {236, 300}, 0.18f, false,
         false, {}, 0, {236, 250}},
        {"no free cell: stays at the start", 1, 500, 100, 0, false, -1e6f, 50, true, {300, 300}, 4, {200, 300}, 0,
         false, false, {}, 0, {200, 250}},
        {"zero distance keeps its time", 1, 500, 0, 0, false, -1e6f, 1e6f, true, {200, 300}, 0, {200, 300}, 0.5f,
         false, false, {}, 0, {200, 250}},
        {"negative distance shortens by its size", 1, 500, -64, 0, false, 150, 1e6f, true, {136, 300}, -1,
         {168, 300}, 0.25f, false, false, {}, 0, {168, 250}},
        {"to a point", 3, 500, 99, 99, false, -1e6f, 1e6f, true, {400, 10}, 0, {400, 10}, 0.5f, true, false, {}, 0,
         {400, 10}},
        {"to a point at once", 3, 0, 0, 0, false, -1e6f, 1e6f, true, {400, 10}, 0, {400, 10}, 0, true, false, {},
         0, {400, 10}},
        // From the location; the shape's 50 of height is part of the 256 lift.
        {"lift backward", 4, 1000, 64, 256, false, -1e6f, 1e6f, true, {136, 250}, -2, {136, 506}, 0.8046875f,
         false, true, {136, 250}, 2, {136, 250}},
        {"lift below 128 falls at once", 4, 1000, 64, 100, false, -1e6f, 1e6f, true, {136, 250}, -2, {136, 350},
         0.5f, false, true, {136, 250}, 0, {136, 250}},
        {"lift of 0 keeps its time", 4, 1000, 64, 0, false, -1e6f, 1e6f, true, {136, 250}, -2, {136, 250}, 1.0f,
         false, true, {136, 250}, 0, {136, 250}},
        {"lift at once still falls", 4, 0, 64, 256, false, -1e6f, 1e6f, true, {136, 250}, -2, {136, 506}, 0, false,
         true, {136, 250}, 2, {136, 250}},
        // Facing left, backward is right: 296 and 264 blocked, 232 free.
        {"knock back into a wall", 5, 1000, 7, 7, true, -1e6f, 250, true, {296, 250}, 3, {232, 410},
         1.0f / 3.0f, true, true, {232, 250}, 1.0f / 3.0f, {232, 250}},
        {"knock back at once lands", 5, 0, 7, 7, true, -1e6f, 250, true, {296, 250}, 3, {232, 250}, 0, true,
         false, {}, 0, {232, 250}},
        {"kind above 5", 6, 500, 100, 0, false, -1e6f, 1e6f, false, {}, 0, {}, 0, false, false, {}, 0, {}},
        {"negative kind", -1, 500, 100, 0, false, -1e6f, 1e6f, false, {}, 0, {}, 0, false, false, {}, 0, {}},
    };
    // The shape starts 50 above the location, which makes it visible which of the two a kind
    // starts from. A lift of 256 from the location has 206 left to go, so 1 second becomes 1 - 50
    // / 256 = 0.8046875.
    const CCPoint shape(200, 300), location(200, 250);
    for (const Case& c : cases) {
        REF<SkillActionAtt_AttackerMove> move = New<SkillActionAtt_AttackerMove>();
        move->Move = static_cast<SkillActonMoveClassify>(c.move);
        move->MSecs = c.msecs;
        move->x = c.x;
        move->y = c.y;
        const CCPoint s = c.move == 4 ? CCPoint(200, 300) : shape;
        // The point (400, 10) is the destination for kind 3 and is passed for every kind, so a
        // kind that took it up by mistake would miss its expected position. For a knock-back the
        // start is location x 200; 3 cells lead to 296, the wall at 250 lets it reach 232, and 64
        // of 96 lost leaves a third of the time.
        const SkillMovePlan plan = move->PlanMove(s, location, c.faceLeft, 400, 10, Between(c.minX, c.maxX));
        ASSERT_EQ(plan.valid, c.valid) << c.what;
        if (!plan.valid) continue;
        EXPECT_EQ(P(plan.shifted), P(c.shifted)) << c.what;
        EXPECT_EQ(plan.cells, c.cells) << c.what;
        EXPECT_EQ(P(plan.moveTo), P(c.moveTo)) << c.what;
        // A tolerance is used because values like a third of a second have no exact float form.
        EXPECT_NEAR(plan.moveSecs, c.moveSecs, 1e-6) << c.what;
        EXPECT_EQ(plan.groundYZero, c.groundYZero) << c.what;
        EXPECT_EQ(plan.fall, c.fall) << c.what;
        if (c.fall) {
            EXPECT_EQ(P(plan.fallTo), P(c.fallTo)) << c.what;
            EXPECT_NEAR(plan.fallSecs, c.fallSecs, 1e-6) << c.what;
        }
        EXPECT_EQ(P(plan.location), P(c.location)) << c.what;
    }
}

TEST(SkillActionAttMove, WalkTestSeesTheShiftAndItsCells) {
    REF<SkillActionAtt_AttackerMove> move = New<SkillActionAtt_AttackerMove>();
    move->Move = SAMC_ShiftBackward;
    move->MSecs = 300;
    // 33 is one more than a cell, so the shift to x 43 must ask for 2 cells; rounding down would
    // give 1 and leave the last part of the way untested.
    move->x = 33;
    std::vector<std::pair<CCPoint, int>> calls;
    move->PlanMove(CCPoint(10, 20), CCPoint(10, 5), true, 0, 0, Between(-1e6f, 1e6f, &calls));
    // One walk test per plan; the check also guards the reads of calls[0] below.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(P(calls[0].first), P(CCPoint(43, 20)));  // backward of a left-facing unit is right
    EXPECT_EQ(calls[0].second, 2);

    // Kind 3 goes where it is told without a walk test; without a corrector the target holds.
    calls.clear();
    move->Move = SAMC_ToPoint;
    move->PlanMove(CCPoint(10, 20), CCPoint(10, 5), true, 70, 80, Between(-1e6f, 1e6f, &calls));
    EXPECT_TRUE(calls.empty());
    move->Move = SAMC_ShiftForward;
    EXPECT_EQ(P(move->PlanMove(CCPoint(10, 20), CCPoint(10, 5), false, 0, 0, SkillPosCorrector()).moveTo),
              P(CCPoint(43, 20)));

    // A unit without a battle unit behind it is left alone.
    move->MoveUnit(nullptr, 1, 2);
}

// ---- lifts ----

TEST(SkillActionAttLifts, FlashFloatLiftsAndDrops) {
    // Lifts come as pairs of steps, a rise and a drop, and each step holds its end point and its
    // time. Only y changes, since this kind has no push.
    struct Case {
        const char* what;
        uint32_t times, msecs, heigth, interval;
        float shapeY;
        std::vector<SkillMoveStep> steps;
    };
    const CCPoint location(50, 200);
    // Rises end at the ground plus Heigth, 200 + 100 = 300. A drop between lifts lasts Interval
    // and covers 256 * t * t: 0.5 seconds gives 64, so y 236, while 2 seconds would give 1024 and
    // is stopped at the ground. The last drop takes the starting height over 256, here (230 - 200)
    // / 256, and 0 if the shape began at or below the ground.
    const Case cases[] = {
        {"two lifts, drop by the interval", 2, 200, 100, 500, 230,
         {{{50, 300}, 0.2f}, {{50, 236}, 0.5f}, {{50, 300}, 0.2f}, {{50, 200}, 30 / 256.0f}}},
        {"a long interval drops to the ground", 2, 200, 100, 2000, 200,
         {{{50, 300}, 0.2f}, {{50, 200}, 2.0f}, {{50, 300}, 0.2f}, {{50, 200}, 0}}},
        {"grounded: the last drop is at once", 1, 100, 60, 0, 200, {{{50, 260}, 0.1f}, {{50, 200}, 0}}},
        {"below the ground: at once too", 1, 100, 60, 0, 150, {{{50, 260}, 0.1f}, {{50, 200}, 0}}},
        {"no lifts", 0, 100, 60, 0, 200, {}},
    };
    for (const Case& c : cases) {
        REF<SkillActionAtt_FlashFloat> lift = New<SkillActionAtt_FlashFloat>();
        lift->Times = c.times;
        lift->MSecs = c.msecs;
        lift->Heigth = c.heigth;
        lift->Interval = c.interval;
        const std::vector<SkillMoveStep> steps = lift->PlanLifts(CCPoint(50, c.shapeY), location);
        ASSERT_EQ(steps.size(), c.steps.size()) << c.what;
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(P(steps[i].to), P(c.steps[i].to)) << c.what << " " << i;
            EXPECT_FLOAT_EQ(steps[i].secs, c.steps[i].secs) << c.what << " " << i;
        }
    }
    // A lift count from data does not make an endless sequence.
    REF<SkillActionAtt_FlashFloat> many = New<SkillActionAtt_FlashFloat>();
    many->Times = 0xFFFFFFFFu;
    // The 128 steps are 64 lifts of two steps each, the most a single action plans.
    EXPECT_EQ(many->PlanLifts(location, location).size(), 128u);
}

// Checks the lift that also pushes sideways. In contrast to the plain lift, each rise starts from
// where the last drop ended, and the push moves the unit's own location as well as the shape.
TEST(SkillActionAttLifts, ForceFlashFloatPushesEachLift) {
    struct Case {
        const char* what;
        uint32_t times, ux, uy, dy;
        bool pushLeft;
        SkillPosCorrector corrector;
        // In the first case the shape rises from (100, 220) by 40 and 100 to (140, 320), drops by
        // DY 30 to 290, rises again to (180, 390) and lands on the ground at 200.
        std::vector<CCPoint> points;  // rise, drop, rise, drop ...
        // The final drop ignores DSecs and takes its height over 256: from 390 down to 200 is 190
        // / 256 seconds.
        float lastFallSecs;
        // False without a push or without lifts; the unit then keeps its location and the plan's
        // location is not compared. A push that finds no free cell still sets it, to the place
        // where the unit already stands.
        bool setsLocation;
        CCPoint location;
    };
    const CCPoint shape(100, 220), location(100, 200);
    const Case cases[] = {
        {"pushed right twice", 2, 40, 100, 30, false, Between(-1e6f, 1e6f),
         {{140, 320}, {140, 290}, {180, 390}, {180, 200}}, 190 / 256.0f, true, {180, 200}},
        {"pushed left", 2, 40, 100, 30, true, Between(-1e6f, 1e6f), {{60, 320}, {60, 290}, {20, 390}, {20, 200}},
         190 / 256.0f, true, {20, 200}},
        // The drop between lifts never goes below the ground.
        {"deep drop stops at the ground", 2, 40, 100, 500, false, Between(-1e6f, 1e6f),
         {{140, 320}, {140, 200}, {180, 300}, {180, 200}}, 100 / 256.0f, true, {180, 200}},
        {"no free cell: lifts in place", 1, 40, 100, 0, false, Nowhere(), {{100, 320}, {100, 200}}, 120 / 256.0f,
         true, {100, 200}},
        {"no push", 1, 0, 100, 0, false, Nowhere(), {{100, 320}, {100, 200}}, 120 / 256.0f, false, {}},
        {"no lifts", 0, 40, 100, 0, false, Between(-1e6f, 1e6f), {}, 0, false, {}},
    };
    for (const Case& c : cases) {
        REF<SkillActionAtt_ForceFlashFloat> lift = New<SkillActionAtt_ForceFlashFloat>();
        lift->Times = c.times;
        lift->UX = c.ux;
        lift->UY = c.uy;
        lift->USecs = 300;
        lift->DY = c.dy;
        lift->DSecs = 200;
        const SkillLiftPlan plan = lift->PlanLifts(shape, location, c.pushLeft, c.corrector);
        ASSERT_EQ(plan.steps.size(), c.points.size()) << c.what;
        for (size_t i = 0; i < plan.steps.size(); ++i) {
            EXPECT_EQ(P(plan.steps[i].to), P(c.points[i])) << c.what << " " << i;
            // Even steps are rises and take USecs. Odd steps are drops and take DSecs, except the
            // last one, which brings the shape to the ground in its own computed time.
            const float secs = i % 2 == 0 ? 0.3f : (i + 1 == plan.steps.size() ? c.lastFallSecs : 0.2f);
            EXPECT_FLOAT_EQ(plan.steps[i].secs, secs) << c.what << " " << i;
        }
        EXPECT_EQ(plan.setsLocation, c.setsLocation) << c.what;
        if (c.setsLocation) {
            EXPECT_EQ(P(plan.location), P(c.location)) << c.what;
        }
    }
}

TEST(SkillActionAttLifts, FlyAwaryRisesFallsAndLands) {
    // A single flight: up and sideways to the top, then on to the landing. The vertical part
    // starts from the ground even when the shape is already in the air.
    struct Case {
        const char* what;
        uint32_t ux, uy, dx;
        float shapeY;
        bool pushLeft;
        SkillPosCorrector corrector;
        CCPoint top;
        // Shortened by the part of the lift already covered: 80 of 200 in the air leaves 0.5 * 120
        // / 200 = 0.3. If the shape is higher than the lift, or the lift is 0, the full time is
        // kept.
        float riseSecs;
        CCPoint landing;
        // Rise and fall together in milliseconds: 500 + 400 = 900, or 300 + 400 = 700 when the
        // rise is shortened.
        float deathMs;
    };
    const CCPoint location(300, 200);
    const Case cases[] = {
        {"from the ground", 64, 200, 32, 200, false, Between(-1e6f, 1e6f), {364, 400}, 0.5f, {396, 200}, 900},
        {"pushed left", 64, 200, 32, 200, true, Between(-1e6f, 1e6f), {236, 400}, 0.5f, {204, 200}, 900},
        // 80 already in the air: only 120 of 200 remain.
        {"already in the air", 64, 200, 32, 280, false, Between(-1e6f, 1e6f), {364, 400}, 0.3f, {396, 200}, 700},
        {"higher than the lift", 64, 50, 32, 280, false, Between(-1e6f, 1e6f), {364, 250}, 0.5f, {396, 200}, 900},
        {"no lift while in the air", 64, 0, 32, 280, false, Between(-1e6f, 1e6f), {364, 200}, 0.5f, {396, 200},
         900},
        {"straight up", 0, 200, 0, 200, false, Between(-1e6f, 1e6f), {300, 400}, 0.5f, {300, 200}, 900},
        // The top keeps the shifted point, the landing falls back to the top.
        {"no free cell", 64, 200, 32, 200, false, Nowhere(), {364, 400}, 0.5f, {364, 400}, 900},
        // A wall at 340: the top stops at 332, the landing is pushed back to it.
        {"against a wall", 64, 200, 32, 200, false, Between(-1e6f, 340), {332, 400}, 0.5f, {332, 200}, 900},
    };
    for (const Case& c : cases) {
        REF<SkillActionAtt_FlyAwary> fly = New<SkillActionAtt_FlyAwary>();
        fly->UX = c.ux;
        fly->UY = c.uy;
        fly->USecs = 500;
        fly->DX = c.dx;
        fly->DSecs = 400;
        // The landing continues from the corrected top and gets a walk test of its own. With the
        // wall at 340 the top moves back from 364 to 332; adding DX 32 gives 364 again, which is
        // moved back to 332 as well.
        const SkillFlyAwayPlan plan = fly->PlanFlight(CCPoint(300, c.shapeY), location, c.pushLeft, c.corrector);
        EXPECT_EQ(P(plan.top), P(c.top)) << c.what;
        EXPECT_FLOAT_EQ(plan.riseSecs, c.riseSecs) << c.what;
        EXPECT_EQ(P(plan.landing), P(c.landing)) << c.what;
        EXPECT_FLOAT_EQ(plan.fallSecs, 0.4f) << c.what;
        EXPECT_FLOAT_EQ(plan.deathMs, c.deathMs) << c.what;
    }
    EXPECT_STREQ(SkillActionAtt_FlyAwary::kDeathAction, "死亡");
}

// ---- effects and animations ----

TEST(SkillActionAttEffect, LifeAndLinger) {
    REF<SkillActionAtt_ShowEffect> effect = New<SkillActionAtt_ShowEffect>();
    // With Times left at 0 the life is M, whatever the length of one play. Once Times is set, M no
    // longer counts and the life is Times plays, 3 * 400 = 1200.
    effect->M = 700;
    EXPECT_FLOAT_EQ(effect->LifeMs(400), 700);
    // Works in seconds where LifeMs works in milliseconds. With false as its first argument the
    // result is 0 and M plays no part.
    EXPECT_FLOAT_EQ(effect->SpriteLingerSecs(true, 0.4f), 0.7f);
    EXPECT_FLOAT_EQ(effect->SpriteLingerSecs(false, 0.4f), 0);
    effect->Times = 3;
    EXPECT_FLOAT_EQ(effect->LifeMs(400), 1200);
    EXPECT_FLOAT_EQ(effect->SpriteLingerSecs(true, 0.4f), 1.2f);

    REF<SkillActionAtt_ChgAct> act = New<SkillActionAtt_ChgAct>();
    act->MSecs = 700;
    // Follows the same rule as the effect: MSecs while Times is 0, then Times plays, 2 * 0.6 =
    // 1.2.
    EXPECT_FLOAT_EQ(act->SpriteLingerSecs(0.6f), 0.7f);
    act->Times = 2;
    EXPECT_FLOAT_EQ(act->SpriteLingerSecs(0.6f), 1.2f);
}

TEST(SkillActionAttEffect, Placement) {
    // The three moments differ in what they can be placed by: a cast knows the unit and the scene
    // offset, an attack has the captured location and the hit offset as well, and a sprite end has
    // just the sprite's own position.
    enum Hook { Cast, Attack, Sprite };
    struct Case {
        const char* what;
        Hook hook;
        int pos;
        // Screen placement drops the unit's or the captured position, so only the offsets remain:
        // an attack at the hit point gives 10 + 20 = 30 and 40 + 10 = 50. The picture is not
        // mirrored then, though X and the drift still turn with the facing.
        bool sc;
        bool faceLeft;
        uint32_t md;
        // Facing left subtracts X instead of adding it, 100 - 20 = 80, while Y is unaffected. The
        // hit offset is used as given: 100 + 10 - 20 = 90.
        CCPoint position;
        // Set for a unit that faces left, but not on the screen and not at a sprite end.
        bool mirrored;
        CCPoint drift;
    };
    // Shape or captured location (100, 50), hit offset (10, 40), scene offset (-500, 7), sprite (5, 5);
    // X 20, Y 10, drift (30, -5).
    const Case cases[] = {
        {"cast at the unit", Cast, 0, false, false, 0, {120, 60}, false, {}},
        {"cast facing left", Cast, 0, false, true, 250, {80, 60}, true, {-30, -5}},
        {"cast at the scene offset", Cast, 2, false, false, 0, {-480, 17}, false, {}},
        {"cast on the screen", Cast, 0, true, true, 250, {-20, 10}, false, {-30, -5}},
        {"cast ignores the hit point", Cast, 1, false, false, 0, {120, 60}, false, {}},
        {"attack at the location", Attack, 0, false, false, 250, {120, 60}, false, {30, -5}},
        {"attack at the hit point", Attack, 1, false, false, 0, {130, 100}, false, {}},
        {"attack at the hit point facing left", Attack, 1, false, true, 0, {90, 100}, true, {}},
        {"attack hit point on the screen", Attack, 1, true, false, 0, {30, 50}, false, {}},
        {"attack at the scene offset", Attack, 2, false, true, 0, {-520, 17}, true, {}},
        {"sprite end", Sprite, 2, true, true, 250, {-15, 15}, false, {-30, -5}},
    };
    for (const Case& c : cases) {
        REF<SkillActionAtt_ShowEffect> effect = New<SkillActionAtt_ShowEffect>();
        effect->Pos = c.pos;
        effect->SC = c.sc;
        effect->X = 20;
        effect->Y = 10;
        effect->MX = 30;
        effect->MY = -5;
        effect->MD = c.md;
        SkillEffectPlacement placement;
        switch (c.hook) {
        case Cast:
            placement = effect->PlaceOnCast(CCPoint(100, 50), CCPoint(-500, 7), c.faceLeft);
            break;
        case Attack:
            placement = effect->PlaceOnAttack(CCPoint(100, 50), CCPoint(10, 40), CCPoint(-500, 7), c.faceLeft);
            break;
        case Sprite:
            // Neither Pos nor SC has a say here. The case sets both, and the result is still the
            // sprite's (5, 5) with X turned to the left: (-15, 15).
            placement = effect->PlaceOnSprite(CCPoint(5, 5), c.faceLeft);
            break;
        }
        EXPECT_EQ(P(placement.position), P(c.position)) << c.what;
        EXPECT_EQ(placement.mirrored, c.mirrored) << c.what;
        // MD alone decides whether there is a drift; MX and MY are set in every case. Without one,
        // drift and driftSecs are not compared.
        EXPECT_EQ(placement.drifts, c.md != 0) << c.what;
        if (c.md != 0) {
            EXPECT_EQ(P(placement.drift), P(c.drift)) << c.what;
            EXPECT_FLOAT_EQ(placement.driftSecs, 0.25f) << c.what;
        }
    }
}

// ---- sounds and pauses ----

TEST(SkillActionAttSound, PlaysAtOnceOnlyWithoutADelayedStart) {
    REF<SkillActionAtt_Sound> sound = New<SkillActionAtt_Sound>();
    sound->Path = "sound/hit.wav";
    // Without an application object nothing is played and nothing fails.
    sound->OnCast(nullptr, nullptr);

    // Constructing the object is enough to make it the application the sounds go to; the test
    // passes it to nobody. It is made after the first OnCast for that reason, and it goes away
    // again when the test ends.
    std::unique_ptr<SoundRecordingApp> app(new SoundRecordingApp());
    sound->OnCast(nullptr, nullptr);
    sound->OnAttack(nullptr, nullptr, CCPoint(), false);
    // Both sprite hooks return how long the sprite should linger. A sound asks for no time, so a
    // sprite does not stay because of it.
    EXPECT_EQ(sound->OnSpriteDead(nullptr), 0);
    EXPECT_EQ(sound->OnSpriteHit(nullptr), 0);
    // Four hooks ran, so the path is expected four times, and the recorder would have marked a
    // looping request.
    EXPECT_EQ(app->played, std::vector<std::string>(4, "sound/hit.wav"));

    // A later start belongs to the battle scene.
    app->played.clear();
    sound->MSecs = 500;
    sound->OnCast(nullptr, nullptr);
    sound->OnAttack(nullptr, nullptr, CCPoint(), false);
    EXPECT_TRUE(app->played.empty());

    sound->MSecs = 0;
    sound->Path = "";
    sound->OnCast(nullptr, nullptr);
    EXPECT_TRUE(app->played.empty());
}

// ---- the hooks at work ----

// Notes the attack pauses asked of the controller.
class PauseNotingController : public BattleManager {
public:
    // Replaces the real pause: the seconds are only noted, so asking for one does not hold up the
    // controller.
    void SetAttackPhase(float seconds) override { pauses.push_back(seconds); }
    std::vector<float> pauses;
};

// A sprite placed by hand: its owner, shape, position and facing.
class PlacedSprite : public QMSkillSpriteUnit {
public:
    // Fills the protected members directly, so a sprite hook can be called without launching or
    // flying a sprite. The shape may be null, which stands for a sprite without a figure. The
    // owner is not kept alive by the sprite, so a test must hold on to it as long as it is needed.
    PlacedSprite(const stl::shared_ptr<QMBattleUnit>& owner, ActionShape* shape, const CCPoint& at, bool faceLeft) {
        m_wpOwner = owner;
        m_pShape = shape;
        m_Position = at;
        m_bFaceLeft = faceLeft;
    }
};

const char* const kEffectFile = "scene/actor/attack.tpxml";  // 3 frames, 300 ms a play
// The length of one play of kEffectFile in seconds. The linger and life checks are multiples of
// it, so it has to change together with that animation.
const float kOnePlay = 0.3f;

// Runs the hooks on real units and nodes of a loaded map. A test makes a fighter, calls a hook,
// checks what holds at once, then moves time on with Play and checks where things came to rest.
class SkillActionHooksTest : public battle_field_test_support::BattleFieldFixture {
protected:
    void SetUp() override {
        // An override hides the base set-up, so it has to be called here; it comes first because
        // the helpers below rely on the map it provides.
        BattleFieldFixture::SetUp();
        SkillActionAtt::Register();
    }

    Layer* Roles() const { return map->GetLayer(Scene::kRoleLayer); }

    // A monster with a figure at (x, 100), its battle movement and display
    // bound to the map, not on the field.
    stl::shared_ptr<Tessarine::QMBattleNpc> Fighter(float x, bool faceLeft = false) {
        // Each monster takes the next id, so several fighters of one test do not share one. The
        // counter starts afresh with every test, since GoogleTest builds a new fixture object for
        // each.
        stl::shared_ptr<Tessarine::QMBattleNpc> npc = MakeMonster(nextId++);
        npc->set_Location(CCPoint(x, 100), false, false);
        // The figure stands exactly on the unit's location, so in these tests any height or
        // distance between the two comes from the action under test. The facing is set on the
        // figure.
        ActionShape* figure = GiveFigure(*npc, CCPoint(x, 100));
        if (figure) figure->SetFaceLeftOrRight(faceLeft);
        npc->battleMove.Init(npc.get(), false);
        npc->battleSkill.Init(npc.get(), Roles(), false);
        return npc;
    }
    // Must be called before a displacement kind gets its damage, because those kinds leave a unit
    // outside hit stun where it is. A failing ASSERT leaves only this helper, and the calling test
    // runs on.
    void Stun(QMBattleUnit& unit) { ASSERT_TRUE(ProbeOf(unit)->AddBattleState(BBS_HitStunned, 60000, nullptr, 0)); }

    // A figure in the role layer that belongs to no unit.
    REF<ActionShape> LooseFigure(const CCPoint& p) {
        REF<Shape> made = Shape::makeShapeFromClassID(Roles(), kActionShapeClassID);
        // The layer's factory returns a plain Shape. If it is not an ActionShape the cast gives
        // null, and an empty REF is returned before anything is set or added to the layer.
        REF<ActionShape> figure(dynamic_cast<ActionShape*>(made.get()));
        if (!figure) return figure;
        figure->set_SpriteFile(kdx_singlebyte::XString("scene/actor/actor.xml"), false);
        figure->set_Location(p, 0);
        Roles()->m_vShapes.push_back(made);
        return figure;
    }

    // The role layer's sprites that were not there before.
    std::vector<cocos2d::CCSprite*> NewSprites(const std::set<cocos2d::CCNode*>& before) const {
        // Finds what a hook added by comparing the layer's children with a snapshot taken before
        // it ran. Children that are not sprites are skipped.
        std::vector<cocos2d::CCSprite*> found;
        cocos2d::CCNode* node = Roles()->GetNode();
        if (!node || !node->getChildren()) return found;
        for (unsigned i = 0; i < node->getChildren()->count(); ++i) {
            cocos2d::CCNode* child = dynamic_cast<cocos2d::CCNode*>(node->getChildren()->objectAtIndex(i));
            cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(child);
            if (sprite && !before.count(child)) found.push_back(sprite);
        }
        return found;
    }
    // The snapshot keeps bare pointers that are only compared and never followed, so it does not
    // matter if a node is deleted in the meantime.
    std::set<cocos2d::CCNode*> Children() const {
        std::set<cocos2d::CCNode*> all;
        cocos2d::CCNode* node = Roles()->GetNode();
        if (node && node->getChildren())
            for (unsigned i = 0; i < node->getChildren()->count(); ++i)
                all.insert(dynamic_cast<cocos2d::CCNode*>(node->getChildren()->objectAtIndex(i)));
        return all;
    }

    // Displacements run under one common tag on the shape's node, so this finds the one in
    // progress. It returns null when there is no shape or node, and also once the movement is
    // over.
    static cocos2d::CCAction* Displacement(QMBattleUnit& unit) {
        cocos2d::CCNode* node = unit.GetActionShape() ? unit.GetActionShape()->GetNode() : nullptr;
        return node ? node->getActionByTag(SkillActionAtt::kDisplacementTag) : nullptr;
    }
    // Needs a unit with a figure; there is no null check here.
    static std::string ShapeAt(QMBattleUnit& unit) { return P(unit.GetActionShape()->get_Location()); }

    // Engine frames of dt until seconds have passed.
    void Play(float seconds, float dt = 0.02f) {
        // Runs whole steps, so the time played can exceed the request by up to about one step.
        // Checks after it should leave some room around the moment they look at.
        for (float t = 0; t < seconds; t += dt) frame(dt);
    }

    unsigned nextId = 10;
};

TEST_F(SkillActionHooksTest, ChgActPlaysOnTheUnitAndLingersTheSpriteForItsPlays) {
    stl::shared_ptr<Tessarine::QMBattleNpc> unit = Fighter(400);
    REF<SkillActionAtt_ChgAct> act = New<SkillActionAtt_ChgAct>();
    act->Action = "攻击";
    act->OnCast(unit.get(), nullptr);
    EXPECT_STREQ(unit->GetActionShape()->get_ActName().c_str(), "攻击");
    // Switches to another action first; otherwise the check after OnAttack would pass on the name
    // left over from OnCast.
    unit->GetActionShape()->set_ActName(kdx_singlebyte::XString("跑"), 0, 0);
    act->OnAttack(unit.get(), nullptr, CCPoint(), false);
    EXPECT_STREQ(unit->GetActionShape()->get_ActName().c_str(), "攻击");

    struct Case {
        const char* what;
        const char* action;
        uint32_t times, msecs;
        bool shaped;
        float linger;
    };
    // Times wins over MSecs when it is set, so two plays of 0.3 seconds give 0.6; with Times 0 the
    // 450 milliseconds count. If the action cannot be played, or there is no shape to play it on,
    // the sprite does not linger, although Times and MSecs are both set.
    const Case cases[] = {
        {"two plays", "攻击", 2, 0, true, 2 * kOnePlay},
        {"by time", "攻击", 0, 450, true, 0.45f},
        {"an action the sprite file lacks", "死亡", 2, 450, true, 0},
        {"a sprite without a shape", "攻击", 2, 450, false, 0},
    };
    for (const Case& c : cases) {
        act->Action = c.action;
        act->Times = c.times;
        act->MSecs = c.msecs;
        REF<ActionShape> figure = c.shaped ? LooseFigure(CCPoint(200, 100)) : REF<ActionShape>();
        PlacedSprite sprite(unit, figure.get(), CCPoint(200, 100), false);
        EXPECT_NEAR(act->OnSpriteDead(&sprite), c.linger, 1e-4) << c.what;
        EXPECT_NEAR(act->OnSpriteHit(&sprite), c.linger, 1e-4) << c.what;
        // The name is checked only where the action was really played; a missing one need not show
        // up on the figure.
        if (c.shaped && c.linger > 0) {
            EXPECT_STREQ(figure->get_ActName().c_str(), c.action) << c.what;
        }
    }
}

TEST_F(SkillActionHooksTest, ShowEffectPlacesItsSpriteForItsLife) {
    struct Case {
        const char* what;
        int hook;  // 0 cast, 1 attack, 2 sprite end
        bool faceLeft;
        int pos;
        const char* file;
        bool shown;
        CCPoint at;
        bool mirrored;
    };
    SkillSegmentAttribute segment;
    segment.Origin = 2;  // the hit point lies two cells ahead
    // Each place is a base plus X 10 and Y 20. The cast uses the unit at (400, 100) and the attack
    // the captured (300, 50), not the unit. The hit point adds 2 cells of 32, 300 + 64 + 10 = 374.
    // The sprite at (500, 150) faces left and gives 490.
    const Case cases[] = {
        {"cast, facing right", 0, false, 0, kEffectFile, true, CCPoint(410, 120), false},
        {"cast, facing left: mirrored, X backward", 0, true, 0, kEffectFile, true, CCPoint(390, 120), true},
        {"attack at the captured place", 1, false, 0, kEffectFile, true, CCPoint(310, 70), false},
        {"attack at the hit point", 1, false, 1, kEffectFile, true, CCPoint(374, 70), false},
        {"sprite end at the sprite, X toward its facing", 2, true, 0, kEffectFile, true, CCPoint(490, 170), false},
        {"a file without an animation", 0, false, 0, "scene/actor/missing.tpxml", false, CCPoint(), false},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<Tessarine::QMBattleNpc> unit = Fighter(400, c.faceLeft);
        REF<SkillActionAtt_ShowEffect> effect = New<SkillActionAtt_ShowEffect>();
        effect->E = c.file;
        effect->Times = 1;
        effect->Pos = c.pos;
        effect->X = 10;
        effect->Y = 20;
        // Taken after the fighter is made, so that nodes belonging to its figure are not counted
        // as new sprites.
        const std::set<cocos2d::CCNode*> before = Children();
        // A value no hook should return; it is replaced and checked only in the sprite end case.
        float linger = -1;
        if (c.hook == 0) {
            effect->OnCast(unit.get(), nullptr);
        } else if (c.hook == 1) {
            effect->OnAttack(unit.get(), &segment, CCPoint(300, 50), false);
        } else {
            PlacedSprite sprite(unit, nullptr, CCPoint(500, 150), true);
            linger = effect->OnSpriteDead(&sprite);
        }
        const std::vector<cocos2d::CCSprite*> added = NewSprites(before);
        if (!c.shown) {
            EXPECT_TRUE(added.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(added.size(), 1u) << c.what;
        EXPECT_EQ(P(added[0]->getPosition()), P(c.at)) << c.what;
        EXPECT_EQ(added[0]->getScaleX() < 0, c.mirrored) << c.what;
        if (c.hook == 2) {
            EXPECT_NEAR(linger, kOnePlay, 1e-4) << c.what;
        }
        // One play long, then gone.
        Play(kOnePlay + 0.1f);
        EXPECT_TRUE(NewSprites(before).empty()) << c.what;
    }
}

TEST_F(SkillActionHooksTest, ShowEffectDriftsAndNeedsAnOwnerAtASpriteEnd) {
    stl::shared_ptr<Tessarine::QMBattleNpc> unit = Fighter(400, true);
    REF<SkillActionAtt_ShowEffect> effect = New<SkillActionAtt_ShowEffect>();
    effect->E = kEffectFile;
    // The life of 1 second is longer than the 0.2 second drift, so after playing 0.3 seconds the
    // drift is finished and the sprite is still there to be measured. From (400, 100) it ends at
    // 400 - 50 and 100 + 10.
    effect->M = 1000;
    effect->MX = 50;
    effect->MY = 10;
    effect->MD = 200;
    std::set<cocos2d::CCNode*> before = Children();
    effect->OnCast(unit.get(), nullptr);
    std::vector<cocos2d::CCSprite*> added = NewSprites(before);
    ASSERT_EQ(added.size(), 1u);
    Play(0.3f);
    // Facing left drifts to the left.
    EXPECT_EQ(P(added[0]->getPosition()), P(CCPoint(350, 110)));

    // By time: M milliseconds linger, whatever one play lasts.
    PlacedSprite sprite(unit, nullptr, CCPoint(500, 150), false);
    EXPECT_NEAR(effect->OnSpriteHit(&sprite), 1.0f, 1e-4);

    stl::shared_ptr<QMBattleUnit> gone = battle_unit_test_support::MakeUnit(100, 100);
    PlacedSprite orphan(gone, nullptr, CCPoint(500, 150), false);
    // Drops the last reference the test holds, so the sprite's owner is gone by the time the hook
    // runs. The effect must then show nothing and ask for no linger time.
    gone = stl::shared_ptr<QMBattleUnit>();
    before = Children();
    EXPECT_EQ(effect->OnSpriteDead(&orphan), 0);
    EXPECT_TRUE(NewSprites(before).empty());
}

TEST_F(SkillActionHooksTest, InjuredShowsItsNumbersUpToABound) {
    struct Case {
        uint32_t times;
        size_t numbers;
    };
    // The fixture's battle screen has no damage labels: each number is a log line.
    const Case cases[] = {{3, 3}, {0, 0}, {4000000000u, 64}};
    stl::shared_ptr<Tessarine::QMBattleNpc> unit = Fighter(400);
    for (const Case& c : cases) {
        REF<SkillActionAtt_Injured> injured = New<SkillActionAtt_Injured>();
        injured->Times = c.times;
        injured->MSecs = 300;
        // Cleared just before the hook, so lines from making the unit or from the case before are
        // not counted.
        table_test_support::ClearLog();
        injured->OnDamage(unit.get(), 120, 1, 0, 0, 0);
        size_t shown = 0;
        for (const std::string& line : table_test_support::TakeLog())
            if (line.find("未显示的伤害") != std::string::npos) ++shown;
        EXPECT_EQ(shown, c.numbers) << c.times;
    }
}

// Each displacement kind on a target at (400, 100) facing right.
struct Displacing {
    const char* what;
    REF<SkillActionAtt> action;
    // Only bit 0 matters here: 0 for an attacker facing right, 1 for one facing left.
    int showCode;
    CCPoint location;  // at once, in hit stun
};

std::vector<Displacing> DisplacingKinds() {
    std::vector<Displacing> kinds;
    REF<SkillActionAtt_InjuredMove> push = New<SkillActionAtt_InjuredMove>();
    push->Move = SAMC_ShiftForward;
    push->x = 64;
    push->MSecs = 200;
    // The attacker faces right too: the target turns to face it, then shifts forward (left).
    kinds.push_back({"injured move", REF<SkillActionAtt>(push.get()), 0, CCPoint(336, 100)});
    REF<SkillActionAtt_FlashFloat> lift = New<SkillActionAtt_FlashFloat>();
    lift->Times = 2;
    lift->MSecs = 100;
    lift->Heigth = 60;
    lift->Interval = 100;
    // The lifts go straight up and down, so the location stays at x 400 and only the shape moves.
    kinds.push_back({"lifts", REF<SkillActionAtt>(lift.get()), 0, CCPoint(400, 100)});
    REF<SkillActionAtt_ForceFlashFloat> force = New<SkillActionAtt_ForceFlashFloat>();
    force->Times = 1;
    force->UX = 64;
    force->UY = 50;
    force->USecs = 100;
    force->DSecs = 100;
    // The attacker faces left: pushed to the left.
    kinds.push_back({"lift with push", REF<SkillActionAtt>(force.get()), 1, CCPoint(336, 100)});
    REF<SkillActionAtt_FlyAwary> fly = New<SkillActionAtt_FlyAwary>();
    // UX stays 0, so the rise is vertical and the whole shift of 64 to x 464 comes from DX during
    // the fall.
    fly->UY = 80;
    fly->USecs = 100;
    fly->DX = 64;
    fly->DSecs = 100;
    kinds.push_back({"knock-away", REF<SkillActionAtt>(fly.get()), 0, CCPoint(464, 100)});
    return kinds;
}

TEST_F(SkillActionHooksTest, DisplacementsActOnlyOnATargetInHitStun) {
    for (const Displacing& kind : DisplacingKinds()) {
        for (bool stunned : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + (stunned ? " stunned" : " free"));
            // A new target for every round, so neither the stun nor a displacement from the round
            // before carries over.
            stl::shared_ptr<Tessarine::QMBattleNpc> target = Fighter(400);
            if (stunned) Stun(*target);
            kind.action->OnDamage(target.get(), 50, 0, kind.showCode, 0, 0);
            const CCPoint location = stunned ? kind.location : CCPoint(400, 100);
            // Checked before any frame has run: the unit's location jumps to the end at once, and
            // only the shape takes its time to get there.
            EXPECT_EQ(P(target->battlePos), P(location));
            EXPECT_EQ(Displacement(*target) != nullptr, stunned);
            Play(1.0f);
            // The shape comes to rest on the unit's location.
            EXPECT_EQ(ShapeAt(*target), P(location));
            // The finished action has removed itself from the node, so nothing is left that could
            // move the shape later.
            EXPECT_EQ(Displacement(*target), nullptr);
        }
    }
}

TEST_F(SkillActionHooksTest, ANewerDisplacementStopsTheOlder) {
    stl::shared_ptr<Tessarine::QMBattleNpc> target = Fighter(400);
    Stun(*target);
    // Three long lifts over 400, back on the ground after about 5 s.
    REF<SkillActionAtt_FlashFloat> lift = New<SkillActionAtt_FlashFloat>();
    lift->Times = 3;
    lift->MSecs = 1000;
    lift->Heigth = 100;
    lift->Interval = 1000;
    lift->OnDamage(target.get(), 50, 0, 0, 0, 0);
    Play(0.5f);
    const float lifted = target->GetActionShape()->get_Location().y;
    // The lift has to be under way in the middle of its first rise, or stopping it would prove
    // nothing.
    EXPECT_GT(lifted, 100.0f);
    cocos2d::CCAction* older = Displacement(*target);
    ASSERT_NE(older, nullptr);
    // Held, so that a new action cannot take the older one's address.
    older->retain();

    REF<SkillActionAtt_FlyAwary> fly = New<SkillActionAtt_FlyAwary>();
    fly->UY = 150;
    fly->USecs = 200;
    fly->DX = 96;
    fly->DSecs = 200;
    fly->OnDamage(target.get(), 50, 0, 0, 0, 0);
    cocos2d::CCAction* newer = Displacement(*target);
    // The retain above is given back once the newer action exists. From here on the older pointer
    // may be dangling, so it is compared by address and not followed.
    older->release();
    ASSERT_NE(newer, nullptr);
    EXPECT_NE(newer, older);
    // Had the lifts run on, the shape would hang in the air and end over 400.
    for (int i = 0; i < 300; ++i) {
        frame(0.02f);
        // The flight takes at most 0.2 + 0.2 seconds, so by frame 25 at 0.02 seconds it has landed
        // at 400 + 96 = 496. The 300 frames cover 6 seconds, longer than the lifts would have
        // lasted, so a lift still running would be caught.
        if (i >= 25) {
            ASSERT_EQ(ShapeAt(*target), P(CCPoint(496, 100))) << i;
        }
    }
    EXPECT_EQ(P(target->battlePos), P(CCPoint(496, 100)));
}

TEST_F(SkillActionHooksTest, AttackerMovesByKind) {
    struct Case {
        const char* what;
        SkillActonMoveClassify move;
        int x, y;
        uint32_t msecs;
        bool faceLeft;
        CCPoint location;  // at once
        CCPoint shapeEnd;
    };
    // All start at (400, 100). A shift of 64 ends at 464 or 336, and the knock-back ignores x and
    // goes 3 cells, 400 - 96 = 304. Keeping the height leaves the shape at y 130 while the unit
    // stays at 100, which is why two end points are listed.
    const Case cases[] = {
        {"forward", SAMC_ShiftForward, 64, 0, 200, false, CCPoint(464, 100), CCPoint(464, 100)},
        {"forward facing left", SAMC_ShiftForward, 64, 0, 200, true, CCPoint(336, 100), CCPoint(336, 100)},
        {"backward", SAMC_ShiftBackward, 64, 0, 200, false, CCPoint(336, 100), CCPoint(336, 100)},
        {"forward, the shape keeps the height", SAMC_ShiftForwardKeepHeight, 64, 30, 200, false, CCPoint(464, 100),
         CCPoint(464, 130)},
        {"at once", SAMC_ShiftForward, 64, 0, 0, false, CCPoint(464, 100), CCPoint(464, 100)},
        {"a low lift falls back at once", SAMC_LiftBackward, 64, 100, 200, false, CCPoint(336, 100),
         CCPoint(336, 100)},
        {"knock-back", SAMC_KnockBack, 0, 0, 200, false, CCPoint(304, 100), CCPoint(304, 100)},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<Tessarine::QMBattleNpc> unit = Fighter(400, c.faceLeft);
        REF<SkillActionAtt_AttackerMove> move = New<SkillActionAtt_AttackerMove>();
        move->Move = c.move;
        move->x = c.x;
        move->y = c.y;
        move->MSecs = c.msecs;
        move->OnCast(unit.get(), nullptr);
        // The location holds as soon as the hook returns, before any frame has run.
        EXPECT_EQ(P(unit->battlePos), P(c.location)) << c.what;
        // Without a duration the shape must already be in place too, not just after the next
        // frame.
        if (c.msecs == 0) {
            EXPECT_EQ(ShapeAt(*unit), P(c.shapeEnd)) << c.what;
        }
        Play(0.5f);
        EXPECT_EQ(ShapeAt(*unit), P(c.shapeEnd)) << c.what;
    }
}

TEST_F(SkillActionHooksTest, AMoveStopsShortOfAWall) {
    // Columns 14 and 15 (x 448 to 511) are blocked.
    std::string row(40, '.');
    row[14] = row[15] = '#';
    LoadGround(std::vector<std::string>(8, row), "300;100;700;100");
    stl::shared_ptr<Tessarine::QMBattleNpc> unit = Fighter(400);
    REF<SkillActionAtt_AttackerMove> move = New<SkillActionAtt_AttackerMove>();
    move->Move = SAMC_ShiftForward;
    // The full shift would end at 496, inside column 15. Walking back by 32 gives 464 in column
    // 14, also blocked, and then 432, which is free.
    move->x = 96;
    move->MSecs = 300;
    move->OnAttack(unit.get(), nullptr, unit->battlePos, false);
    // The checks allow any place from the start up to the wall: the unit may stop short, but may
    // neither enter the blocked columns nor be thrown back behind its start.
    EXPECT_LT(unit->battlePos.x, 448.0f);
    EXPECT_GE(unit->battlePos.x, 400.0f);
    Play(0.5f);
    EXPECT_EQ(ShapeAt(*unit), P(unit->battlePos));
}

TEST_F(SkillActionHooksTest, AttackPhasePausesTheControllerOrAShapedSprite) {
    stl::shared_ptr<Tessarine::QMBattleNpc> unit = Fighter(400);
    stl::shared_ptr<PauseNotingController> controller = stl::shared_ptr<PauseNotingController>::make();
    // Controller and unit are linked both ways by hand: the controller knows its owner, and the
    // unit hands its pauses to the controller.
    controller->SetOwner(unit.get());
    unit->controller = controller;
    REF<SkillActionAtt_AttackPhase> phase = New<SkillActionAtt_AttackPhase>();
    phase->MSecs = 150;
    phase->OnAttack(unit.get(), nullptr, CCPoint(), false);
    ASSERT_EQ(controller->pauses.size(), 1u);
    EXPECT_FLOAT_EQ(controller->pauses[0], 0.15f);

    REF<ActionShape> figure = LooseFigure(CCPoint(200, 100));
    PlacedSprite shaped(unit, figure.get(), CCPoint(200, 100), false);
    // The hook does two things with the same 0.15 seconds: it returns them as linger time and sets
    // them as the sprite's own pause.
    EXPECT_FLOAT_EQ(phase->OnSpriteHit(&shaped), 0.15f);
    EXPECT_FLOAT_EQ(shaped.get_PauseTimer(), 0.15f);
    PlacedSprite bare(unit, nullptr, CCPoint(200, 100), false);
    // Read before the hook, so the check does not depend on what a new sprite's timer starts with.
    const float untouched = bare.get_PauseTimer();
    EXPECT_EQ(phase->OnSpriteHit(&bare), 0);
    EXPECT_EQ(bare.get_PauseTimer(), untouched);
    // The controller's pause is for attacks only.
    EXPECT_EQ(phase->OnSpriteDead(&shaped), 0);
    // Still only the pause from OnAttack: hooks on a sprite leave the controller alone.
    EXPECT_EQ(controller->pauses.size(), 1u);
    unit->controller = stl::shared_ptr<BattleManager>();
}

TEST_F(SkillActionHooksTest, EntriesWithoutAnActionAreSkippedByEveryTrigger) {
    for (unsigned delay : {0u, 50u}) {
        SCOPED_TRACE(delay);
        stl::shared_ptr<Tessarine::QMBattleNpc> unit = Fighter(400);
        // Needed for the push: without hit stun the target would ignore it and the location check
        // at the end would fail.
        Stun(*unit);
        REF<SkillActionAtt_ChgAct> act = New<SkillActionAtt_ChgAct>();
        act->Action = "攻击";
        act->Delay = delay;
        REF<SkillActionAtt_InjuredMove> push = New<SkillActionAtt_InjuredMove>();
        push->Move = SAMC_ShiftBackward;
        push->x = 64;
        push->Delay = delay;
        REF<SkillAttribute> skill;
        skill.CreateInstance(Tessarine::_Ctor());
        // Entries without an action stand before and after the real one, so a trigger must skip
        // them and go on; stopping at the first would lose the action behind it.
        skill->CastActions = {SkillSegmentAction(), battle_unit_test_support::Entry(act.get()), SkillSegmentAction()};
        SkillSegmentAttribute segment;
        // The segment mixes an attacker action and a target action. The attack trigger takes only
        // the first and the damage trigger only the second.
        segment.Action = {SkillSegmentAction(), battle_unit_test_support::Entry(act.get()),
                          battle_unit_test_support::Entry(push.get()), SkillSegmentAction()};

        unit->Show_AddCastSkillUnit(skill.get());
        unit->Show_AddAttackUnit(&segment, true);
        unit->Show_AddDamageUnit(&segment, 10, 0, nullptr, 0);
        // A delayed action waits in the queue of its trigger, one each for cast, attack and
        // damage, which makes 3. Without a delay it runs inside the trigger and nothing is queued.
        EXPECT_EQ(unit->castQueue.size() + unit->attackQueue.size() + unit->damageQueue.size(), delay ? 3u : 0u);
        // Three updates of 0.05 seconds pass the 50 millisecond delay, so both rounds must end in
        // the same state.
        for (int i = 0; i < 3; ++i) unit->updateActionShow(0.05f);
        EXPECT_STREQ(unit->GetActionShape()->get_ActName().c_str(), "攻击");
        // Facing the way the attacker faces, it turns to face it; pushed
        // backward: to the right.
        EXPECT_EQ(P(unit->battlePos), P(CCPoint(464, 100)));
    }
}

}  // namespace skillactionatt_test
