// Monster shows: the eight step kinds registered in their order, the show
// table read and written back, the effect kind's shifted keys, the path plan
// of a walk along a path, the facing and effect helpers, and the files a show
// asks to preload.

#include "battle/MonsterShowAttribute.h"

#include <gtest/gtest.h>

#include "../tables/TableTestSupport.h"
#include "engine/EngineTestSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BattleFieldTestSupport.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "unit/QMBattleNpc.h"
#include "tables/AttributeContent.h"
#include "tables/KDXFactory.h"

namespace monstershowattribute_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using table_test_support::ExpectRoundTrip;
using table_test_support::LogHas;
using table_test_support::Num;
using table_test_support::ParseGuid;
using table_test_support::TableFixture;
using table_test_support::TakeLog;
using table_test_support::Text;
using namespace Tessarine;

// Keyed by the 64-bit class id. The registry test reads this instance's list straight after
// Register, so Register has to fill this same instantiation.
typedef KDXFactoryT<unsigned long long, MonsterShowActionAtt> ShowFactory;

// One expected registration: the class id that Create and QueryInterface are asked with, and the
// text stored beside it. The position of a row in kKinds counts as well, since the tests go
// through the table by index.
struct KindRow {
    unsigned long long id;
    const char* name;
};

// The registration order and texts of the kinds.
const KindRow kKinds[] = {
    {0x835CA782539FB85EULL, "动作"},   {0x69E145EC53AB87A0ULL, "隐藏或显示"}, {0xB38158FB539FB92AULL, "特效"},
    {0x6D3B1E37539FB94EULL, "位移"},   {0x9BA84C7753A01C93ULL, "路径位移"},   {0x1558D18553A12ED6ULL, "面向"},
    {0xB704658F539FB958ULL, "震屏"},   {0xB010608E539FB965ULL, "音效"},
};

// The keys a step writes, in writing order.
std::string WrittenKeys(MonsterShowActionAtt& action) {
    // The second argument of SerializeXml picks the direction: 0 here writes the step into the
    // node, 1 in ReadStep reads it back out. The element name "A" is the one a show entry uses for
    // its step.
    XmlNode node{XString("A")};
    action.SerializeXml(node, 0);
    // A copy is sorted by attribute index, so the text follows the order in which the keys were
    // written, whatever order the node stores them in. Tests can then compare whole strings.
    std::vector<kdx_singlebyte::XmlAttrib> attribs = node.m_Attribs;
    std::sort(attribs.begin(), attribs.end(), kdx_singlebyte::CmpXmlAttributeIndex);
    std::string out;
    for (const kdx_singlebyte::XmlAttrib& a : attribs) out += Text(a.name) + "=" + Text(a.value) + " ";
    return out;
}

// A show in comparable text: its fields and every entry with its step's keys.
std::string Describe(const MonsterShowAttribute& r) {
    // Used as the yardstick of the round trip: two shows count as equal when this text is equal,
    // so a field left out here would go unchecked there.
    std::string out = Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Num(r.Show) + "|" + Num(r.Duration);
    // An entry without a step is saved without "A", so its class id is not
    // part of what a show keeps.
    for (const MonsterShowAction& entry : r.Action) {
        // The line break comes even for an entry without a step, so a lost or added empty entry
        // still changes the text.
        out += "\n  ";
        if (entry.Action) out += Num(entry.ClassID) + ":" + WrittenKeys(*entry.Action);
    }
    return out;
}

// A new step of a kind read from an "A" element's text.
template <class Kind>
REF<Kind> ReadStep(const std::string& element) {
    // CreateInstance must come first, as the step is read into an existing object. If the text
    // does not parse, the step is returned with its starting values and no error is raised, so a
    // wrong element shows up only in the caller's expectations.
    REF<Kind> step;
    step.CreateInstance();
    XmlParse doc;
    if (doc.Parse(element.c_str(), static_cast<unsigned long>(element.size()))) step->SerializeXml(doc, 1);
    return step;
}

// Gives null both for an entry without a step and for a step of another kind, which is why callers
// assert on the result before reading fields. The pointer is borrowed: it lives as long as the
// entry, or another REF, holds the step.
template <class Kind>
Kind* As(const MonsterShowAction& entry) {
    return dynamic_cast<Kind*>(entry.Action.get());
}

// Plain strings compare as a whole vector, and gtest prints them readably when they differ.
std::vector<std::string> Texts(const std::vector<XString>& v) {
    std::vector<std::string> out;
    for (const XString& s : v) out.push_back(Text(s));
    return out;
}

// Fixture for the tests that need the step kinds while reading or writing table data.
class MonsterShowTable : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Reading a show creates each step by its class id, so the kinds have to be known before a
        // test loads the table. Repeating this for every test is harmless, as a second Register
        // adds nothing.
        MonsterShowActionAtt::Register();
    }
};

// The application object with its sounds recorded instead of played.
class ShowSoundApp : public AppDelegate {
public:
    // A looped sound is noted with " loop" behind its file, so a step that wrongly looped would
    // not match the bare path expected. A null file is noted as an empty text.
    unsigned int PlaySound(const char* file, bool loop) override {
        played.push_back(std::string(file ? file : "") + (loop ? " loop" : ""));
        return 1;
    }
    std::vector<std::string> played;
};


// ---- registry ----

TEST(MonsterShowRegistry, RegistersTheEightKindsInOrderWithTheirTexts) {
    MonsterShowActionAtt::Register();
    MonsterShowActionAtt::Register();  // a second start-up changes nothing
    const auto& regs = ShowFactory::GetInstance()->GetRegistrations();
    // The size is asserted first, because the loop below indexes kKinds by the registration's
    // position. It also proves that the second Register left no doubles.
    ASSERT_EQ(regs.size(), sizeof(kKinds) / sizeof(kKinds[0]));
    for (size_t i = 0; i < regs.size(); ++i) {
        EXPECT_EQ(regs[i].first, kKinds[i].id) << i;
        EXPECT_STREQ(regs[i].second, kKinds[i].name) << i;
    }
}

// Asks every kind for every id, so two kinds answering to the same id, or one answering to a
// neighbour's, would be caught. A fresh step comes with exactly one reference, held by the REF.
TEST(MonsterShowRegistry, EveryIdCreatesItsKindWhichAnswersOnlyItsOwnId) {
    MonsterShowActionAtt::Register();
    for (const KindRow& row : kKinds) {
        REF<MonsterShowActionAtt> made = MonsterShowActionAtt::Create(row.id);
        ASSERT_TRUE(made) << row.name;
        EXPECT_EQ(made->GetRefCount(), 1) << row.name;
        for (const KindRow& other : kKinds) {
            // Starts as a non-null dummy so that a refusal can be seen to write null, rather than
            // leave the pointer as it was.
            void* out = reinterpret_cast<void*>(1);
            const bool answered = made->QueryInterface(other.id, &out);
            EXPECT_EQ(answered, other.id == row.id) << row.name << " asked " << other.name;
            if (answered) {
                EXPECT_EQ(out, static_cast<void*>(made.get()));
                // A granted query adds a reference for the caller. Without this release the count
                // would be off for the check of 2 further down, and the step would never be freed.
                made->Release();
            } else {
                EXPECT_EQ(out, nullptr);
            }
        }
        void* self = nullptr;
        // Id 0 stands for the step itself and is granted by every kind. It counts as a reference
        // too: one from the REF and one from the query make 2.
        ASSERT_TRUE(made->QueryInterface(0, &self)) << row.name;
        EXPECT_EQ(made->GetRefCount(), 2);
        made->Release();
        // Every step of a fresh kind starts at zero and does nothing without a unit.
        EXPECT_EQ(made->Delay, 0u);
        made->OnShow(nullptr);
    }
}

TEST(MonsterShowRegistry, UnknownIdCreatesNothingAndLogsOnce) {
    MonsterShowActionAtt::Register();
    table_test_support::StartLogCapture();
    // An id that was never registered gives an empty REF instead of a failure, so a table naming
    // an unknown kind can still be read.
    REF<MonsterShowActionAtt> made = MonsterShowActionAtt::Create(0x1234ULL);
    const std::vector<std::string> log = TakeLog();
    table_test_support::StopLogCapture();
    EXPECT_FALSE(made);
    ASSERT_EQ(log.size(), 1u);
    // The log names the id in decimal: 0x1234 is 4096 + 512 + 48 + 4 = 4660.
    EXPECT_NE(log[0].find("4660"), std::string::npos) << log[0];
}

// ---- the table ----

TEST_F(MonsterShowTable, FixtureShowsReadEveryKindAndSkipUnknownSteps) {
    // The table test reads one show that carries each kind once, plus two entries without a step,
    // and two short shows for the defaults. Entries are addressed by position, so their order in
    // the fixture file is part of what is tested.
    _AttributeList<MonsterShowAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/MonsterShowAttribute.xml");
    ASSERT_EQ(list.records.size(), 3u);

    const MonsterShowAttribute* wolf = list.FindAttribute(1);
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(Text(wolf->Name), "狼王登场");
    EXPECT_FALSE(wolf->Show);  // absent: the monster starts hidden
    EXPECT_EQ(wolf->Duration, 2500u);
    // Durations are kept in whole milliseconds and only turned into seconds on request: 2500
    // becomes 2.5.
    EXPECT_FLOAT_EQ(wolf->DurationSeconds(), 2.5f);
    ASSERT_EQ(wolf->Action.size(), 10u);

    const auto* hide = As<MonsterShowActionAtt_HideOrShow>(wolf->Action[0]);
    ASSERT_NE(hide, nullptr);
    EXPECT_TRUE(hide->Hide);

    const auto* path = As<MonsterShowActionAtt_MovePath>(wolf->Action[1]);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Delay, 100u);
    EXPECT_EQ(Text(path->Path), "-200,0,0,-100,0,400,300");

    const auto* act = As<MonsterShowActionAtt_ChgAct>(wolf->Action[2]);
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->Delay, 150u);
    EXPECT_EQ(act->MSecs, 600u);
    EXPECT_EQ(act->Times, 2u);
    EXPECT_EQ(Text(act->Action), "咆哮");

    const auto* effect = As<MonsterShowActionAtt_ShowEffect>(wolf->Action[3]);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->Delay, 200u);
    EXPECT_EQ(effect->M, 900u);
    EXPECT_EQ(Text(effect->E), "effect/fire.tpxml");
    EXPECT_EQ(effect->Times, 1u);
    EXPECT_EQ(effect->X, -12);
    EXPECT_EQ(effect->Y, 30);
    EXPECT_TRUE(effect->SC);

    const auto* move = As<MonsterShowActionAtt_Move>(wolf->Action[4]);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->Delay, 300u);
    EXPECT_EQ(move->MSecs, 800u);
    EXPECT_EQ(move->x, -150);
    EXPECT_EQ(move->y, 20);

    const auto* face = As<MonsterShowActionAtt_ChangeFace>(wolf->Action[5]);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->Left);

    const auto* shake = As<MonsterShowActionAtt_Shake>(wolf->Action[6]);
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->MSecs, -250);
    EXPECT_EQ(shake->ShakeStyle, 2);
    EXPECT_EQ(shake->ShakeTimes, 30);
    EXPECT_EQ(shake->ShakeLength, 12);

    const auto* sound = As<MonsterShowActionAtt_Sound>(wolf->Action[7]);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Delay, 600u);
    EXPECT_EQ(sound->MSecs, 0u);
    EXPECT_EQ(Text(sound->Path), "sound/roar.wav");

    // An unknown class id keeps its entry without a step, with one log line.
    EXPECT_EQ(wolf->Action[8].ClassID, 42u);
    EXPECT_FALSE(wolf->Action[8].Action);
    EXPECT_TRUE(LogHas("42"));
    // An entry without "A" has neither.
    EXPECT_EQ(wolf->Action[9].ClassID, 0u);
    EXPECT_FALSE(wolf->Action[9].Action);

    const MonsterShowAttribute* plain = list.FindAttribute(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->Show);
    EXPECT_EQ(plain->Duration, 0u);
    EXPECT_TRUE(plain->Action.empty());
    EXPECT_TRUE(list.FindAttribute(3)->Show);  // "1"
}

TEST_F(MonsterShowTable, ShowsSurviveWriteAndReadBack) {
    _AttributeList<MonsterShowAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/MonsterShowAttribute.xml");
    // Compares by Describe, which sees a step only through the keys it writes. A field read
    // wrongly and written back just as wrongly would look the same, hence the look at the values
    // themselves afterwards.
    ExpectRoundTrip(list, Describe);

    // The step values themselves, not just their text, come back.
    _AttributeList<MonsterShowAttribute> again;
    table_test_support::RoundTripTable(list, again);
    const auto* effect = As<MonsterShowActionAtt_ShowEffect>(again.FindAttribute(1)->Action[3]);
    ASSERT_NE(effect, nullptr);
    // These four values come from three keys. Pos 40 fills both Pos and MX, the key MX fills MY
    // with -8, and the key MY fills MD with 450.
    EXPECT_EQ(effect->Pos, 40);
    EXPECT_EQ(effect->MX, 40);
    EXPECT_EQ(effect->MY, -8);
    EXPECT_EQ(effect->MD, 450u);
    // The entries without a step stay entries, now without a class id.
    ASSERT_EQ(again.FindAttribute(1)->Action.size(), 10u);
    // Entry 8 had class id 42 when first loaded. As it has no step it is written without "A", the
    // element that carries the id, so it comes back as 0 while the entry still holds its place.
    EXPECT_EQ(again.FindAttribute(1)->Action[8].ClassID, 0u);
    EXPECT_FALSE(again.FindAttribute(1)->Action[8].Action);
}

// Pins the key mapping of the effect kind, which tables depend on: the key "Pos" sets Pos and MX,
// "MX" sets MY and "MY" sets MD. Giving each field its own key would change the meaning of
// existing records.
TEST_F(MonsterShowTable, EffectKeysAreShiftedOneKeyEarly) {
    struct Case {
        const char* element;
        int32_t pos, mx, my;
        uint32_t md;
        const char* written;
    };
    // In the second row MX="5" lands in MY and MY="100" in MD, while Pos and MX stay 0. Writing
    // goes the same way back, and a value of 0 leaves no key, so only "MX=5 MY=100" is written. In
    // the last row -1 read as unsigned 32-bit gives 4294967295.
    const Case cases[] = {
        {"<A Pos=\"40\" MX=\"-8\" MY=\"450\"/>", 40, 40, -8, 450, "Pos=40 MX=-8 MY=450 "},
        {"<A MX=\"5\" MY=\"100\"/>", 0, 0, 5, 100, "MX=5 MY=100 "},
        {"<A Pos=\"-3\"/>", -3, -3, 0, 0, "Pos=-3 "},
        // "MY" is the unsigned drift time.
        {"<A MY=\"-1\"/>", 0, 0, 0, 4294967295u, "MY=4294967295 "},
    };
    for (const Case& c : cases) {
        // A new step for each row, so that a key missing from the element shows as 0 and not as
        // the value of the row before.
        REF<MonsterShowActionAtt_ShowEffect> e = ReadStep<MonsterShowActionAtt_ShowEffect>(c.element);
        EXPECT_EQ(e->Pos, c.pos) << c.element;
        EXPECT_EQ(e->MX, c.mx) << c.element;
        EXPECT_EQ(e->MY, c.my) << c.element;
        EXPECT_EQ(e->MD, c.md) << c.element;
        EXPECT_EQ(WrittenKeys(*e), c.written) << c.element;
    }
    // The delay of this kind is "D"; "Delay" is not its key.
    REF<MonsterShowActionAtt_ShowEffect> e = ReadStep<MonsterShowActionAtt_ShowEffect>("<A Delay=\"9\" D=\"70\"/>");
    EXPECT_EQ(e->Delay, 70u);
}

TEST_F(MonsterShowTable, PreloadFilesOfAShow) {
    _AttributeList<MonsterShowAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/MonsterShowAttribute.xml");
    struct Case {
        uint32_t id;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        // The effect file and the texture it names, normalised.
        {1, {"effect/fire.tpxml", "effect/fire.png"}},
        {2, {}},
        // A missing effect file is still asked for; an empty one is not.
        {3, {"effect/missing.tpxml"}},
    };
    for (const Case& c : cases) {
        std::vector<XString> files;
        // The list already holds a file when the show is asked, which proves that CollectRefFiles
        // adds behind what is there and clears nothing. Several shows can thus be gathered into
        // one list.
        files.push_back(XString("kept"));
        list.FindAttribute(c.id)->CollectRefFiles(files);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(Texts(files), expected) << c.id;
    }
}

TEST_F(MonsterShowTable, CopiedEntriesShareTheirStep) {
    _AttributeList<MonsterShowAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/MonsterShowAttribute.xml");
    const MonsterShowAction& entry = list.FindAttribute(1)->Action[0];
    // Only differences to this count matter, so the test does not depend on how many references
    // the loaded list itself holds.
    const long before = entry.Action->GetRefCount();
    {
        // Copying an entry copies the REF, not the step: both entries point at one object, and a
        // change made through one would show in the other. The extra reference goes when the copy
        // leaves this block. Clone is the way to an independent step.
        MonsterShowAction copy = entry;
        EXPECT_EQ(copy.ClassID, entry.ClassID);
        EXPECT_EQ(copy.Action.get(), entry.Action.get());
        EXPECT_EQ(entry.Action->GetRefCount(), before + 1);
    }
    EXPECT_EQ(entry.Action->GetRefCount(), before);
}

// ---- clones ----

TEST(MonsterShowSteps, ClonesAreNewStepsWithTheSameKeys) {
    MonsterShowActionAtt::Register();
    // One element for each kind, in the order of kKinds. The loop pairs them by index, so a new
    // kind needs its element at the same position in this list.
    const std::string elements[] = {
        "<A Delay=\"5\" MSecs=\"600\" Times=\"2\" Action=\"咆哮\"/>",
        "<A Delay=\"6\" Hide=\"True\"/>",
        "<A D=\"7\" M=\"900\" E=\"effect/fire.tpxml\" Times=\"1\" Pos=\"40\" X=\"-12\" Y=\"30\" MX=\"-8\" MY=\"450\" "
        "SC=\"True\"/>",
        "<A Delay=\"8\" MSecs=\"800\" x=\"-150\" y=\"20\"/>",
        "<A Delay=\"9\" Path=\"1,2,3,4\"/>",
        "<A Delay=\"10\" Left=\"True\"/>",
        "<A Delay=\"11\" MSecs=\"-250\" ShakeStyle=\"2\" ShakeTimes=\"30\" ShakeLength=\"12\"/>",
        "<A Delay=\"12\" MSecs=\"100\" Path=\"sound/roar.wav\"/>",
    };
    for (size_t i = 0; i < sizeof(kKinds) / sizeof(kKinds[0]); ++i) {
        REF<MonsterShowActionAtt> step = MonsterShowActionAtt::Create(kKinds[i].id);
        ASSERT_TRUE(step);
        XmlParse doc;
        ASSERT_TRUE(doc.Parse(elements[i].c_str(), static_cast<unsigned long>(elements[i].size())));
        step->SerializeXml(doc, 1);
        REF<MonsterShowActionAtt> copy = step->Clone();
        ASSERT_TRUE(copy) << kKinds[i].name;
        // The clone is a separate object with a single reference of its own, and making it leaves
        // no reference behind on the source.
        EXPECT_NE(copy.get(), step.get());
        EXPECT_EQ(copy->GetRefCount(), 1);
        EXPECT_EQ(step->GetRefCount(), 1);
        EXPECT_TRUE(copy->QueryInterface(kKinds[i].id, nullptr)) << kKinds[i].name;
        EXPECT_EQ(WrittenKeys(*copy), WrittenKeys(*step)) << kKinds[i].name;
        // Two empty texts would also be equal, so this makes sure that the element was really read
        // and that there was something to copy.
        EXPECT_NE(WrittenKeys(*copy), "") << kKinds[i].name;
    }
}

// ---- walk along a path ----

TEST(MonsterShowPath, SplitsAtCommasLikeAtoi) {
    struct Case {
        const char* text;
        std::vector<int32_t> values;
    };
    // Each field follows atoi: "a" gives 0, "7x" gives 7 and leading blanks are skipped. An empty
    // field between or before commas counts as 0 so that later values keep their position. Numbers
    // beyond 32 bits stop at the limits instead of wrapping.
    const Case cases[] = {
        {"", {}},
        {"-200,0,0,-100,0,400,300", {-200, 0, 0, -100, 0, 400, 300}},
        {"1,,2", {1, 0, 2}},
        {",5", {0, 5}},
        {"1,2,", {1, 2}},  // a comma at the end adds no field
        {"a,7x, 3", {0, 7, 3}},
        {"99999999999,-99999999999", {2147483647, -2147483647 - 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(MonsterShowActionAtt_MovePath::SplitPath(c.text), c.values) << c.text;
    EXPECT_TRUE(MonsterShowActionAtt_MovePath::SplitPath(nullptr).empty());
}

// MakePlan takes the values in threes of x, y and milliseconds. The first three place the figure,
// the next ones are moves, and the last value of all times the way back. Offsets are counted from
// the monster's own place.
TEST(MonsterShowPath, PlansPlacementMovesAndTheWayBack) {
    typedef MonsterShowActionAtt_MovePath::Leg Leg;
    struct Case {
        const char* path;
        bool planned;
        int32_t firstX, firstY;
        bool firstFacesLeft;
        std::vector<Leg> moves;
        bool moveBack;
        float backSeconds;
    };
    // In "0,0,0,5,5,100,7,250" the placement and one move use six values. The remaining 7 and 250
    // are too few for a further move with a value behind it, so the 7 goes unused and the way back
    // takes 250 ms, or 0.25 s. A placement to the right of home faces left, one at or left of home
    // faces right.
    const Case cases[] = {
        // 200 to the left facing right, to 100 left in 0.4 s, back in 0.3 s.
        {"-200,0,0,-100,0,400,300", true, -200, 0, false, {{-100, 0, 0.4f}}, true, 0.3f},
        // Fewer than four values: no plan at all.
        {"", false, 0, 0, false, {}, false, 0},
        {"50,10,0", false, 0, 0, false, {}, false, 0},
        // One triple and a final value: placed, no move, no way back.
        {"50,10,0,900", true, 50, 10, true, {}, false, 0},
        // Triples while a value remains behind them; the last value times the way back.
        {"10,0,0,20,0,100,30,0,200,500", true, 10, 0, true, {{20, 0, 0.1f}, {30, 0, 0.2f}}, true, 0.5f},
        {"0,0,0,5,5,100,7,250", true, 0, 0, false, {{5, 5, 0.1f}}, true, 0.25f},
        // A negative time takes no time.
        {"0,0,0,5,5,-100,-300", true, 0, 0, false, {{5, 5, 0.0f}}, true, 0.0f},
    };
    for (const Case& c : cases) {
        MonsterShowActionAtt_MovePath::Plan plan;
        plan.moves.push_back(Leg{1, 1, 1});  // a reused plan starts over
        const bool planned = MonsterShowActionAtt_MovePath::MakePlan(MonsterShowActionAtt_MovePath::SplitPath(c.path), plan);
        // Even when no plan is made, the fields and moves are expected back at their empty values,
        // so nothing of an earlier plan can be played by mistake.
        EXPECT_EQ(planned, c.planned) << c.path;
        EXPECT_EQ(plan.firstX, c.firstX) << c.path;
        EXPECT_EQ(plan.firstY, c.firstY) << c.path;
        EXPECT_EQ(plan.firstFacesLeft, c.firstFacesLeft) << c.path;
        // An assertion rather than an expectation, because the loop below indexes both lists by
        // the same number.
        ASSERT_EQ(plan.moves.size(), c.moves.size()) << c.path;
        for (size_t i = 0; i < c.moves.size(); ++i) {
            EXPECT_EQ(plan.moves[i].dx, c.moves[i].dx) << c.path << " move " << i;
            EXPECT_EQ(plan.moves[i].dy, c.moves[i].dy) << c.path << " move " << i;
            EXPECT_FLOAT_EQ(plan.moves[i].seconds, c.moves[i].seconds) << c.path << " move " << i;
        }
        EXPECT_EQ(plan.moveBack, c.moveBack) << c.path;
        EXPECT_FLOAT_EQ(plan.backSeconds, c.backSeconds) << c.path;
    }
}

// ---- facing, effect and sound ----

TEST(MonsterShowSteps, WalkInFacesBackTowardItsPlace) {
    struct Case {
        int32_t x;
        bool left;
    };
    // Only an offset above zero faces left: a monster starting to the right of its place has to
    // walk left to reach it. Zero counts as facing right.
    const Case cases[] = {{0, false}, {1, true}, {200, true}, {-1, false}, {-150, false}};
    for (const Case& c : cases) EXPECT_EQ(MonsterShowActionAtt_Move::FacesLeft(c.x), c.left) << c.x;
    MonsterShowActionAtt_Move move;
    move.MSecs = 800;
    EXPECT_FLOAT_EQ(move.MoveSeconds(), 0.8f);
}

TEST(MonsterShowSteps, EffectLifeOffsetAndDrift) {
    MonsterShowActionAtt_ShowEffect e;
    e.M = 900;
    struct LifeCase {
        uint32_t times, onePlay, life;
    };
    // With Times at 0 the life is M, here 900 ms. Otherwise it is Times multiplied by the length
    // of one play, so 3 x 450 gives 1350, and a play of length 0 gives 0 without falling back to
    // M. The last row would be 10,000,000,000 and is held at the largest 32-bit value instead of
    // wrapping to a short life.
    const LifeCase lives[] = {{0, 450, 900}, {1, 450, 450}, {3, 450, 1350}, {2, 0, 0}, {100000, 100000, 4294967295u}};
    for (const LifeCase& c : lives) {
        e.Times = c.times;
        EXPECT_EQ(e.LifeMs(c.onePlay), c.life) << c.times << " x " << c.onePlay;
    }
    e.X = -12;
    e.Y = 30;
    e.MX = 40;
    e.MY = -8;
    e.MD = 450;
    // The argument tells whether the figure faces left. Only the horizontal part changes sign
    // then; the height stays, so an effect above the figure remains above it.
    EXPECT_EQ(Text(e.Offset(false)), "(-12,30)");
    EXPECT_EQ(Text(e.Offset(true)), "(12,30)");
    EXPECT_EQ(Text(e.Drift(false)), "(40,-8)");
    EXPECT_EQ(Text(e.Drift(true)), "(-40,-8)");
    EXPECT_FLOAT_EQ(e.DriftSeconds(), 0.45f);
}

TEST(MonsterShowSteps, SoundWithoutDelayPlaysAtOnce) {
    // The step is not handed an application object but finds it through shared state. Purging
    // before and after keeps other tests from supplying one here, or from meeting what this test
    // leaves.
    engine_test_support::purgeEngine();
    MonsterShowActionAtt_Sound sound;
    sound.Path = XString("sound/roar.wav");
    // Without an application object nothing plays and nothing breaks.
    sound.OnShow(nullptr);
    {
        // Constructing it is enough for the step to find it. It ends with the block, before the
        // engine is purged again.
        ShowSoundApp app;
        struct Case {
            uint32_t msecs;
            const char* path;
            std::vector<std::string> played;
        };
        const Case cases[] = {
            {0, "sound/roar.wav", {"sound/roar.wav"}},
            {0, "", {}},
            // A delayed sound waits for the battle scene.
            {500, "sound/roar.wav", {}},
        };
        for (const Case& c : cases) {
            // The record is emptied for each case, so an empty expectation really means that this
            // call played nothing. The unit is null throughout, as an undelayed sound needs none.
            app.played.clear();
            sound.MSecs = c.msecs;
            sound.Path = XString(c.path);
            sound.OnShow(nullptr);
            EXPECT_EQ(app.played, c.played) << c.msecs << " " << c.path;
        }
    }
    engine_test_support::purgeEngine();
}

}  // namespace monstershowattribute_test

// ---- the steps at work on a monster of the running battle ----

namespace monstershowonfield_test {

using cocos2d::CCPoint;
using kdx_singlebyte::XString;
using table_test_support::Text;
using Tessarine::MonsterShowAction;
using Tessarine::MonsterShowActionAtt;
using Tessarine::MonsterShowAttribute;
using Tessarine::QMBattleNpc;

// The place that the figure checks below are measured from, such as 400 - 200 = 200 for a path
// starting at -200.
const CCPoint kHome(400.0f, 100.0f);

// Runs the steps against a real unit and figure. Most tests call OnShow directly and then let
// frames pass; only the first goes through a whole show and its queue.
class MonsterShowOnField : public battle_field_test_support::BattleFieldFixture {
protected:
    void SetUp() override {
        BattleFieldFixture::SetUp();
        MonsterShowActionAtt::Register();
    }

    // A monster of the field standing at kHome with its figure and its own
    // controller.
    stl::shared_ptr<QMBattleNpc> Monster() {
        stl::shared_ptr<QMBattleNpc> npc = AddMonster(7, 0, true);
        // Unit and figure are placed separately, on the same point. The steps shift only the
        // figure, so a test can tell the two apart afterwards.
        npc->set_Location(kHome, false, false);
        GiveFigure(*npc, kHome);
        return npc;
    }

    // Director frames of 50 ms: the engine actions run on (an action's
    // first tick takes no time).
    void Play(int frames) {
        // Because the first tick takes no time, n frames move a newly started action on by (n - 1)
        // x 0.05 s: 9 frames give 0.4 s.
        for (int i = 0; i < frames; ++i) frame(0.05f);
    }

    // Needs a monster that was given a figure, since the pointer is followed without a check. The
    // monster added without one must not be passed here.
    static Tessarine::ActionShape& Figure(QMBattleNpc& npc) { return *npc.GetActionShape(); }

    // Leaves the step at its starting values except for the delay. The returned REF has to be kept
    // by the test while it still sets fields.
    template <class Kind>
    static REF<Kind> MakeStep(unsigned delay) {
        REF<Kind> step;
        step.CreateInstance();
        step->Delay = delay;
        return step;
    }

    // Fills the entry by hand the way loading would. The class id has to match the kind of the
    // step, as nothing here derives one from the other.
    static void Add(MonsterShowAttribute& show, MonsterShowActionAtt* step, unsigned long long id) {
        MonsterShowAction entry;
        entry.ClassID = id;
        entry.Action = step;
        show.Action.push_back(entry);
    }
};

TEST_F(MonsterShowOnField, DurationZeroEndsOnTheFirstFrameAfterItsUndelayedSteps) {
    stl::shared_ptr<QMBattleNpc> npc = Monster();
    // Starts out facing right, so that facing left afterwards can only come from the undelayed
    // step.
    Figure(*npc).SetFaceLeftOrRight(false);
    REF<MonsterShowAttribute> show;
    show.CreateInstance(Tessarine::_Ctor());
    show->Show = false;
    show->Duration = 0;
    REF<Tessarine::MonsterShowActionAtt_ChangeFace> turn =
        MakeStep<Tessarine::MonsterShowActionAtt_ChangeFace>(0);
    turn->Left = true;
    Add(*show, turn.get(), Tessarine::MonsterShowActionAtt_ChangeFace::CLASS_ID);
    // Its delay of 10 ms lies within the first frame of 50 ms, yet the show of length 0 is over
    // before it gets its turn. If it ran, it would turn the figure right again.
    REF<Tessarine::MonsterShowActionAtt_ChangeFace> late =
        MakeStep<Tessarine::MonsterShowActionAtt_ChangeFace>(10);
    late->Left = false;
    Add(*show, late.get(), Tessarine::MonsterShowActionAtt_ChangeFace::CLASS_ID);

    // Starting the show hides both the unit and its figure, because Show is false. Neither comes
    // back until the show has ended.
    npc->BattleShow_AddUnit(show.get());
    EXPECT_FALSE(npc->isVisible());
    EXPECT_FALSE(Figure(*npc).get_Visible());
    Step(0.05f, 1);
    // The queue ran before the end: the undelayed turn, not the later one.
    EXPECT_LT(npc->showTimer, 0.0f);
    EXPECT_TRUE(Figure(*npc).IsFaceLeft());
    EXPECT_TRUE(npc->isVisible());
    EXPECT_EQ(Text(Figure(*npc).get_ActName()), "待机");
    Step(0.05f, 4);
    // Four more frames are 0.2 s, long past the delay of the second step, so it was dropped with
    // the end of the show and not merely put off.
    EXPECT_TRUE(Figure(*npc).IsFaceLeft());
}

TEST_F(MonsterShowOnField, PathPlacesTheMonsterWalksItAndBringsItBack) {
    stl::shared_ptr<QMBattleNpc> npc = Monster();
    Tessarine::MonsterShowActionAtt_MovePath path;
    path.Path = XString("-200,0,0,-100,0,400,300");
    path.OnShow(npc.get());
    // 200 to the left of its place, facing right.
    EXPECT_FLOAT_EQ(Figure(*npc).get_Location().x, 200.0f);
    EXPECT_FLOAT_EQ(Figure(*npc).get_Location().y, 100.0f);
    EXPECT_FALSE(Figure(*npc).IsFaceLeft());
    Play(9);  // the first tick, then 0.4 s: at 100 to the left
    // The move leads from 200 to 400 - 100 = 300. The tolerance of one unit allows for rounding
    // over the frames.
    EXPECT_NEAR(Figure(*npc).get_Location().x, 300.0f, 1.0f);
    EXPECT_FALSE(Figure(*npc).IsFaceLeft());
    Play(6);  // 0.3 s more: home
    EXPECT_NEAR(Figure(*npc).get_Location().x, kHome.x, 1.0f);
    // The unit itself never left its place.
    EXPECT_FLOAT_EQ(npc->battlePos.x, kHome.x);
}

TEST_F(MonsterShowOnField, ANewerMoveStopsTheRunningOne) {
    stl::shared_ptr<QMBattleNpc> npc = Monster();
    Tessarine::MonsterShowActionAtt_MovePath path;
    path.Path = XString("-200,0,0,-100,0,400,300");
    path.OnShow(npc.get());
    // One tick without time and one of 0.05 s, so the walk is still early in its first move of 0.4
    // s and well short of 300.
    Play(2);
    // Too short a path only stops the walk where it is.
    Tessarine::MonsterShowActionAtt_MovePath stop;
    // Three values make no plan, so no new move begins, but the running one is still stopped. The
    // order matters: the old walk ends before the new path is judged.
    stop.Path = XString("50,0,0");
    stop.OnShow(npc.get());
    const float stopped = Figure(*npc).get_Location().x;
    EXPECT_LT(stopped, 300.0f);
    // One second would have been enough for the rest of the move and the way back, so an unchanged
    // position proves that the whole sequence was stopped.
    Play(20);
    EXPECT_FLOAT_EQ(Figure(*npc).get_Location().x, stopped);
}

TEST_F(MonsterShowOnField, WalkInFromAnOffset) {
    struct Case {
        uint32_t msecs;
        int32_t x;
        float placedX;
        bool facesLeft;
    };
    // The figure is put at home plus x at once, 400 + 150 = 550 or 400 - 120 = 280, and then walks
    // home within MSecs. With x at 0 it stays where it is and faces right.
    const Case cases[] = {
        {500, 150, 550.0f, true},
        {500, -120, 280.0f, false},
        {500, 0, 400.0f, false},
        {0, 150, 400.0f, true},  // no time: nothing at all
    };
    stl::shared_ptr<QMBattleNpc> npc = Monster();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.msecs) + " " + std::to_string(c.x));
        // The timed cases begin facing right, so the turn to the left for 150 is the step's doing.
        // The case without time begins facing left and has to keep that.
        Figure(*npc).SetFaceLeftOrRight(c.msecs == 0);
        Tessarine::MonsterShowActionAtt_Move move;
        move.MSecs = c.msecs;
        move.x = c.x;
        move.OnShow(npc.get());
        EXPECT_FLOAT_EQ(Figure(*npc).get_Location().x, c.placedX);
        EXPECT_EQ(Figure(*npc).IsFaceLeft(), c.facesLeft);
        // 12 frames give 0.55 s of movement, a little more than the 0.5 s of the walk. The figure
        // is then home again, which the next case relies on because the monster is reused.
        Play(12);
        EXPECT_NEAR(Figure(*npc).get_Location().x, kHome.x, 1.0f);
    }
}

TEST_F(MonsterShowOnField, FaceVisibilityAndAnimationSteps) {
    stl::shared_ptr<QMBattleNpc> npc = Monster();
    Tessarine::MonsterShowActionAtt_HideOrShow hide;
    hide.Hide = true;
    hide.OnShow(npc.get());
    EXPECT_FALSE(npc->isVisible());
    hide.Hide = false;
    hide.OnShow(npc.get());
    EXPECT_TRUE(npc->isVisible());

    Tessarine::MonsterShowActionAtt_ChangeFace face;
    // Goes through both directions and back, so at least one turn each way is a real change
    // whichever way the figure faced before.
    for (bool left : {true, false, true}) {
        face.Left = left;
        face.OnShow(npc.get());
        EXPECT_EQ(Figure(*npc).IsFaceLeft(), left);
    }

    Tessarine::MonsterShowActionAtt_ChgAct act;
    act.Action = XString("攻击");
    act.MSecs = 300;
    act.OnShow(npc.get());
    // The new animation is set inside OnShow; no frame has to pass before its name can be read.
    EXPECT_EQ(Text(Figure(*npc).get_ActName()), "攻击");

    // A monster without a figure is left alone.
    stl::shared_ptr<QMBattleNpc> bare = AddMonster(8, 0, true);
    hide.Hide = true;
    hide.OnShow(bare.get());
    EXPECT_TRUE(bare->isVisible());
    // Nothing to compare here: the face and animation steps only have to return without touching
    // the figure that is not there.
    face.OnShow(bare.get());
    act.OnShow(bare.get());
}

TEST_F(MonsterShowOnField, EffectPlaysBesideTheFigureAndDrifts) {
    stl::shared_ptr<QMBattleNpc> npc = Monster();
    cocos2d::CCNode* layer = map->GetLayer(Tessarine::Scene::kRoleLayer)->GetNode();
    ASSERT_NE(layer, nullptr);
    const unsigned before = layer->getChildrenCount();
    // The sprite is added to a layer that already has children. Remembering them lets the test
    // pick out the new one without relying on its position in the list.
    std::vector<cocos2d::CCNode*> old;
    for (unsigned i = 0; i < before; ++i)
        old.push_back(static_cast<cocos2d::CCNode*>(layer->getChildren()->objectAtIndex(i)));

    Tessarine::MonsterShowActionAtt_ShowEffect effect;
    effect.E = XString("scene/actor/missing.tpxml");
    effect.OnShow(npc.get());
    // An effect whose file cannot be loaded adds nothing to the layer, so no empty node is left
    // behind.
    EXPECT_EQ(layer->getChildrenCount(), before);

    Figure(*npc).SetFaceLeftOrRight(true);
    effect.E = XString("scene/actor/hit.tpxml");
    // Times is not set, so the life is M, 2000 ms. The fields are filled directly here, so the
    // shift of the keys plays no part and MX is really the horizontal drift.
    effect.M = 2000;
    effect.X = 30;
    effect.Y = 20;
    effect.MX = 100;
    effect.MD = 500;
    effect.OnShow(npc.get());
    ASSERT_EQ(layer->getChildrenCount(), before + 1);
    // Borrowed from the layer, which drops the node once the effect's life is over. It may be used
    // up to the last position check, but not after the final frames.
    cocos2d::CCNode* shown = nullptr;
    for (unsigned i = 0; i < layer->getChildrenCount(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(layer->getChildren()->objectAtIndex(i));
        if (std::find(old.begin(), old.end(), child) == old.end()) shown = child;
    }
    ASSERT_NE(shown, nullptr);
    // Facing left: the offset and the drift turn round, the sprite mirrors.
    EXPECT_FLOAT_EQ(shown->getPosition().x, kHome.x - 30.0f);
    EXPECT_FLOAT_EQ(shown->getPosition().y, kHome.y + 20.0f);
    EXPECT_LT(shown->getScaleX(), 0.0f);
    Play(11);  // the first tick, then 0.5 s
    // Start and drift add up to the left: 400 - 30 = 370, then 100 further within 0.5 s, which
    // gives 270.
    EXPECT_NEAR(shown->getPosition().x, kHome.x - 130.0f, 1.0f);
    // Together with the 11 frames before, this makes 51 frames or about 2.5 s, past the life of 2
    // s. The effect removes its own node; the test does no clearing up.
    Play(40);  // its life is over
    EXPECT_EQ(layer->getChildrenCount(), before);
}

}  // namespace monstershowonfield_test
