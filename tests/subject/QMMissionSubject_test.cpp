// The mission subject: the completed bitset (page, hand-in, growth), the
// accepted list and its order, the acceptance rules, hand-in with a full bag,
// the offered missions, the hero's events reaching the goals, creation by
// name, and packets 84 to 87 through the receive dispatch.

#include "subject/QMHomeSubject.h"
#include "subject/QMMissionSubject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/VBase64Coder.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/NetDispatch.h"
#include "net/NetStream.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace qmmissionsubject_test {

using capturing_app_support::Bytes;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using Tessarine::MissionAttribute;
using Tessarine::MissionEvent;
using Tessarine::QMHeroUnit;
using Tessarine::QMMission;
using Tessarine::QMMissionSubject;
using Tessarine::QMSubjectFactory;
using table_test_support::StoreTableSwap;

// Used both as the item's Guid and in the mission's AwardItems; the two must agree for the award
// to find its item.
const char* const kAwardItem = "C1000001-0000-0000-0000-000000000001";

// A goal met once the progress reaches 1, leading to stage `stage`, that
// records every hook it gets as "hook:id".
class ProbePurpose : public Tessarine::MissionPurpose {
public:
    // Reports success without reading anything, since the probes are set up in code by
    // UseMissions.
    signed char SerializeXml(XmlNode&, signed char) override { return 1; }
    // A null mission is never payable. The test is on the progress alone, so a page's R value
    // decides whether a goal counts as met.
    bool IsPayable(QMMission* mission, const QMMissionSubject*) const override {
        return mission && mission->recordValue >= 1;
    }
    XString GetDescription(QMMission*, QMMissionSubject*, bool) override { return XString(); }
    // Reports the stage number alone; UseMissions sets it to 100 times the mission id.
    void GetNavigateRefs(const Tessarine::NavigateNpcMap&, Tessarine::NavigateRefPopulace& out) const override {
        out.kind = Tessarine::NavigateRefPopulace::Kind_ClearStage;
        out.SetValueNumber(stage);
    }
    void OnGoodsChanged(QMMission* m, QMMissionSubject*) const override { Note("goods", m); }
    void OnBuddyChanged(QMMission* m, QMMissionSubject*) const override { Note("buddy", m); }
    // The value becomes part of the name, so building 12 reaching mission 7 reads "building12:7".
    void OnBuildingChanged(QMMission* m, QMMissionSubject*, int v) const override {
        Note("building" + std::to_string(v), m);
    }
    // Slot and level are both noted: slot 3 at level 6 for mission 7 reads "forged3/6:7".
    void OnEquipmentForged(QMMission* m, QMMissionSubject*, Tessarine::EquipSlotClassify s, unsigned l) const override {
        Note("forged" + std::to_string(s) + "/" + std::to_string(l), m);
    }
    void OnFamourChanged(QMMission* m, QMMissionSubject*, const Tessarine::QMFamousUnit*) const override {
        Note("famous", m);
    }

    // Can append from const hooks because only the pointer is const here, not the vector. The
    // pointer must be set before a hook runs, and the mission must not be null.
    void Note(const std::string& what, QMMission* m) const { calls->push_back(what + ":" + std::to_string(m->GetID())); }

    unsigned int stage = 0;
    // Not owned: points to the fixture's list, shared by all probes so that the order across
    // missions shows.
    std::vector<std::string>* calls = nullptr;
};

// One event of the subject. The tests show code 0 for accepted, 1 for dropped, 2 for handed in, 3
// for progress and 4 for a level change of the owner. The value is the new progress for code 3 and
// 0 for the others; the id is 0 for code 4.
struct Fired {
    int code;
    unsigned id;
    long value;
    bool operator==(const Fired& o) const { return code == o.code && id == o.id && value == o.value; }
};

// One mission record: id, class (0 main, 1 side), level window, and the rest
// as attributes.
std::string Mission(unsigned id, int classify, unsigned minLevel, const std::string& rest = "") {
    char guid[64];
    // The id goes into the guid as six hex digits, so each record gets its own: 33 gives C2000021.
    // The text is 36 characters and fits the buffer.
    std::snprintf(guid, sizeof(guid), "C2%06X-0000-0000-0000-000000000001", id);
    return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid + "\" TaskClassify=\"" +
           std::to_string(classify) + "\" RequireMinLevel=\"" + std::to_string(minLevel) + "\" " + rest + "/>";
}

std::string Missions(const std::vector<std::string>& items) {
    std::string out = "<Table>";
    for (const std::string& i : items) out += i;
    return out + "</Table>";
}

// The base64 text of words, little-endian.
std::string Base64Words(const std::vector<uint32_t>& words) {
    std::vector<unsigned char> bytes;
    // Taken apart by shifts, lowest byte first, so the bytes do not depend on the host: 2 becomes
    // 02 00 00 00.
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(w >> (8 * b)));
    VBase64Coder coder;
    coder.Encode(bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Copied out by length, because the encoded text belongs to the coder, which ends with this
    // function.
    return std::string(coder.GetEncodedText(), coder.GetEncodedLength());
}

// Keeps the list's own order, which is what the sorting tests compare.
std::vector<unsigned> Ids(const QMMissionSubject::MissionList& list) {
    std::vector<unsigned> out;
    for (const auto& m : list) out.push_back(m->GetID());
    return out;
}

// A level-20 hero of profession 1 holding the subject, the mission table of
// the test in the store (every goal a probe), and the subject's event recorded.
class MissionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hero = subject_test_support::MakeHero(20);
        hero->profession = Tessarine::Profession_1;
        subject = stl::shared_ptr<QMMissionSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        // The typed pointer is set by hand besides AddSubject, because the packet handlers find
        // the subject through it.
        hero->missionSubject = subject;
        // Also checks that the event names this subject as its source.
        subject->event += QMMissionSubject::MissionEventT::DelegateType(
            [this](QMMissionSubject* s, MissionEvent code, unsigned id, long value) {
                EXPECT_EQ(s, subject.get());
                fired.push_back(Fired{static_cast<int>(code), id, value});
            });
    }

    // The mission table replaced by these records, each goal a probe.
    void UseMissions(const std::vector<std::string>& items) {
        // The old swap has to end before the new one starts. With a single reset the new swap
        // would be built first, and the old one's destructor would then run on a table already
        // replaced.
        missions.reset();
        missions.reset(new StoreTableSwap<MissionAttribute>(Tessarine::theAtt.m_MissionAttribute, Missions(items)));
        // Replaces the goal of every record before a page is loaded, since the goal decides
        // whether a mission counts as met and so where it is sorted.
        for (const REF<MissionAttribute>& r : Tessarine::theAtt.m_MissionAttribute.records) {
            REF<ProbePurpose> probe;
            probe.CreateInstance();
            probe->stage = r->ID * 100;
            probe->calls = &calls;
            r->purpose = probe;
        }
    }
    ProbePurpose* Probe(unsigned id) {
        MissionAttribute* r = Tessarine::theAtt.m_MissionAttribute.FindAttribute(id);
        return r ? dynamic_cast<ProbePurpose*>(r->purpose.get()) : nullptr;
    }
    // Goes through the page loader, as saved data does. A failure is reported with the page text
    // but does not stop the test.
    void Load(const std::string& xml) {
        EXPECT_TRUE(Tessarine::LoadSubjectPage(*subject, XString(xml.c_str()))) << xml;
    }
    std::vector<Fired> TakeFired() {
        std::vector<Fired> out;
        out.swap(fired);
        return out;
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    // Declared first: the records (and their probes) outlive the subject.
    std::unique_ptr<StoreTableSwap<MissionAttribute>> missions;
    // Declared before the hero and the subject, so it is destroyed after them and a late hook
    // still has a list to write to.
    std::vector<std::string> calls;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMMissionSubject> subject;
    std::vector<Fired> fired;
};

// Only a second name for the fixture, which lets the tests report under a suite of their own.
typedef MissionFixture QMMissionBits;

TEST_F(QMMissionBits, PageBitsetAndHandInGrowth) {
    UseMissions({Mission(33, 0, 1), Mission(639, 0, 1), Mission(640, 0, 1)});
    // Word 0 bit 1, word 1 bit 0: missions 1 and 32.
    Load("<Mission>" + Base64Words({2u, 1u}) + "</Mission>");
    EXPECT_EQ(subject->completed.size(), 2u);
    struct Done {
        unsigned id;
        // Mission id sits in word id / 32 at bit id % 32. Id 64 would need a third word and
        // 0xFFFFFFFF one far beyond, and both must read as not completed without touching memory
        // past the two words.
        bool done;
    } done[] = {{1, true}, {32, true}, {0, false}, {33, false}, {64, false}, {0xFFFFFFFFu, false}};
    for (const Done& d : done) EXPECT_EQ(subject->IsCompleted(d.id), d.done) << d.id;

    // Handing in grows the bitset to the next multiple of 20 words past the id's word.
    struct Grow {
        const char* page;
        unsigned id;
        size_t words;
        size_t word;
        // 639 is 19 * 32 + 31, the top bit of the last word that 20 words hold. 640 is 20 * 32 +
        // 0, the first id that needs word 20 and therefore 40 words.
        uint32_t bits;
    } grows[] = {
        {"<Mission/>", 33, 20, 1, 2u},
        {"<Mission/>", 639, 20, 19, 0x80000000u},
        {"<Mission/>", 640, 40, 20, 1u},
    };
    for (const Grow& g : grows) {
        // Each case starts without a bitset, so the size measured below comes from its own
        // hand-in.
        subject->completed.clear();
        Load(std::string("<Mission><M ID=\"") + std::to_string(g.id) + "\" R=\"1\"/></Mission>");
        TakeFired();
        // The page gave the mission R 1, so its goal is met. Success moves it from the accepted
        // list to the bitset and fires a single event.
        ASSERT_TRUE(subject->CompleteMission(g.id)) << g.id;
        EXPECT_EQ(subject->completed.size(), g.words) << g.id;
        EXPECT_EQ(subject->completed[g.word], g.bits) << g.id;
        EXPECT_TRUE(subject->IsCompleted(g.id)) << g.id;
        EXPECT_TRUE(subject->accepted.empty()) << g.id;
        EXPECT_EQ(TakeFired(), (std::vector<Fired>{{2, g.id, 0}})) << g.id;
    }

    // The page writes the same text back, and one "M" a mission.
    Load("<Mission><M ID=\"33\" R=\"4\"/></Mission>");
    XmlNode out;
    ASSERT_TRUE(subject->SerializeXml(out, 0, 0));
    // Compared with the bitset in memory rather than a fixed text, so the check holds whatever the
    // earlier cases left there.
    EXPECT_EQ(std::string(out.m_NameText.value.c_str()), Base64Words(subject->completed));
    XmlNode* m = out.FindFirstNode("M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->FindAttribValue("ID").c_str()), "33");
    EXPECT_EQ(std::string(m->FindAttribValue("R").c_str()), "4");
}

typedef MissionFixture QMMissionList;

TEST_F(QMMissionList, TheListSortsMetFirstMainLineFirstHigherIdFirst) {
    // Ids, classes and progress are chosen so that each rule decides one step: met before unmet
    // puts 7 ahead of 9, main before side puts 5 ahead of 7.
    UseMissions({Mission(5, 0, 1), Mission(7, 1, 1), Mission(9, 0, 1)});
    // 5 met (main), 9 not met (main), 7 met (side); unknown ids are skipped.
    Load("<Mission><M ID=\"9\" R=\"0\"/><M ID=\"7\" R=\"1\"/><M ID=\"4\" R=\"1\"/><M ID=\"5\" R=\"1\"/></Mission>");
    EXPECT_EQ(Ids(subject->accepted), (std::vector<unsigned>{5, 7, 9}));
    // The list is in ascending order of this tag. Bit 31 marks an unmet goal and bit 30 a side
    // mission, so being met outweighs the class. The low part shrinks as the id grows, which puts
    // higher ids first, and is too small to reach the two flags.
    EXPECT_EQ(subject->LookforMission(9)->sortTag, 0x80000000u | (0x9999999u - 9u));
    EXPECT_EQ(subject->LookforMission(7)->sortTag, 0x40000000u | (0x9999999u - 7u));
    EXPECT_FALSE(subject->LookforMission(4));
    EXPECT_TRUE(fired.empty()) << "a page fires nothing";

    // Progress re-sorts: 9 met now goes before 5.
    subject->ChangeRecode(subject->LookforMission(9).get(), 3);
    EXPECT_EQ(Ids(subject->accepted), (std::vector<unsigned>{9, 5, 7}));
    // A null mission is ignored; the single event below belongs to the call before it.
    subject->ChangeRecode(nullptr, 3);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{3, 9, 3}}));

    // Hand-in needs a met goal; drop needs an accepted id.
    subject->ChangeRecode(subject->LookforMission(5).get(), 0);
    TakeFired();
    EXPECT_FALSE(subject->CompleteMission(5));
    EXPECT_FALSE(subject->DeleteMission(6, false));
    // The removed mission is handed back and is still usable after it has left the list.
    EXPECT_EQ(subject->DeleteMission(5, false)->GetID(), 5u);
    EXPECT_EQ(Ids(subject->accepted), (std::vector<unsigned>{9, 7}));
    EXPECT_FALSE(subject->IsCompleted(5)) << "dropped is not completed";
    // The refused hand-in and the drop of an unknown id fired nothing.
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, 5, 0}}));

    subject->OnOwnerLevelChanged(21);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{4, 0, 0}}));
}

TEST_F(QMMissionList, AcceptanceRules) {
    // Vip 2 lies exactly between the two requirements tested, 2 for mission 13 and 3 for mission
    // 5.
    hero->ModifySingleValue(Tessarine::SVC_Vip, 2, false, false);
    UseMissions({
        Mission(1, 0, 1), Mission(2, 0, 21), Mission(3, 0, 1, "RequireMaxLevel=\"19\""),
        Mission(4, 0, 1, "RequireMaxLevel=\"20\""), Mission(5, 0, 1, "RequireVipLev=\"3\""),
        Mission(6, 0, 1, "BitRequireProf=\"4\""), Mission(7, 0, 1, "BitRequireProf=\"6\""),
        Mission(8, 0, 1, "PreQuest=\"1;100;\""), Mission(9, 0, 1, "PreQuest=\"100;\""),
        Mission(10, 0, 1, "PreQuestChoose=\"1;2;\""), Mission(11, 0, 1, "PreQuestChoose=\"2;100;\""),
        Mission(13, 0, 1, "RequireVipLev=\"2\""), Mission(100, 0, 1),
    });
    // 100 is 3 * 32 + 4, hence word 3, bit 4.
    Load("<Mission>" + Base64Words({0u, 0u, 0u, 1u << 4}) + "</Mission>");  // 100 completed
    struct Case {
        unsigned id;
        bool ok;
        // The order matters: 1 is accepted first, so when 8 and 10 are refused it shows that an
        // accepted prerequisite does not count until it is completed. For the profession, masks 6
        // and 4 differ only in the bit of value 2, which is the one this hero needs.
        const char* why;
    } cases[] = {
        {1, true, "all met"},
        {2, false, "level below the minimum"},
        {3, false, "level above the maximum"},
        {4, true, "level at the maximum"},
        {5, false, "vip too low"},
        {13, true, "vip at the requirement"},
        {6, false, "profession bit missing"},
        {7, true, "profession bit present"},
        {8, false, "a prerequisite not completed"},
        {9, true, "every prerequisite completed"},
        {10, false, "none of the choices completed"},
        {11, true, "one choice completed"},
        {100, false, "already completed"},
        {12, false, "no record"},
    };
    for (const Case& c : cases) {
        // The check runs before the acceptance, because an accepted mission no longer passes it.
        // Id 12 hands it a null record, which it must refuse.
        EXPECT_EQ(subject->_CheckAcceptMission(Tessarine::theAtt.m_MissionAttribute.FindAttribute(c.id), 0), c.ok)
            << c.why;
        EXPECT_EQ(static_cast<bool>(subject->AcceptMission(c.id)), c.ok) << c.why;
    }
    // The events follow the order of the cases, so 13 stands before 7, and refusals leave none.
    EXPECT_EQ(TakeFired(),
              (std::vector<Fired>{{0, 1, 0}, {0, 4, 0}, {0, 13, 0}, {0, 7, 0}, {0, 9, 0}, {0, 11, 0}}));
    // The second argument is added to the hero's level: 20 + 1 reaches the minimum of 21.
    EXPECT_TRUE(subject->_CheckAcceptMission(Tessarine::theAtt.m_MissionAttribute.FindAttribute(2), 1))
        << "extra levels reach the minimum";
    EXPECT_FALSE(subject->_CheckAcceptMission(Tessarine::theAtt.m_MissionAttribute.FindAttribute(1), 0))
        << "accepted already";

    // Accepting an accepted id gives the same mission, without an event.
    const stl::shared_ptr<QMMission> again = subject->LookforMission(7);
    // Returning the existing object keeps its progress; a second one would put the same id in the
    // list twice.
    EXPECT_EQ(subject->AcceptMission(7).get(), again.get());
    EXPECT_TRUE(fired.empty());

    // No owner, no acceptance.
    QMMissionSubject ownerless;
    // Mission 1 was acceptable for the hero above, so the refusal here comes from the null owner.
    ASSERT_TRUE(ownerless.Initialize(nullptr, 1, nullptr));
    EXPECT_FALSE(ownerless.AcceptMission(1));
}

TEST_F(QMMissionList, TwentyAcceptedAndIdsOutOfRange) {
    std::vector<std::string> items;
    for (unsigned id = 1; id <= 21; ++id) items.push_back(Mission(id, 0, 1));
    // 0x100001 is 1048577, the id used in decimal in the page below. Its record exists, so a
    // refusal cannot be blamed on a missing one.
    items.push_back(Mission(0x100001, 0, 1));
    UseMissions(items);
    for (unsigned id = 1; id <= 20; ++id) ASSERT_TRUE(subject->AcceptMission(id)) << id;
    // Mission 21 has the same open requirements as the twenty before it, so only the limit can
    // stop it.
    EXPECT_FALSE(subject->AcceptMission(21)) << "a 21st is refused";
    EXPECT_EQ(subject->accepted.size(), 20u);
    TakeFired();

    // Ids past the bound are never accepted, handed in or dropped, and do not grow the bitset.
    subject->accepted.clear();
    EXPECT_FALSE(subject->AcceptMission(0x100001));
    Load("<Mission><M ID=\"1048577\" R=\"1\"/></Mission>");
    ASSERT_EQ(subject->accepted.size(), 1u) << "the page takes any known id";
    // R 1 makes the goal met, so only the bound on the id stands in the way. Setting its bit would
    // take more than 32768 words.
    EXPECT_FALSE(subject->CompleteMission(0x100001));
    EXPECT_FALSE(subject->DeleteMission(0x100001, false));
    EXPECT_TRUE(subject->completed.empty());
    EXPECT_TRUE(fired.empty());
}

TEST_F(QMMissionList, OfferedMissionsAndNewOnes) {
    UseMissions({
        Mission(1, 0, 35),  // main, 15 levels ahead: offered early
        Mission(2, 0, 40),  // main, also within 30 levels: only one is
        Mission(3, 1, 25),  // side above the level
        Mission(4, 1, 5),   // side at the level
        Mission(5, 0, 51),  // main, more than 30 ahead
        Mission(6, 0, 10),  // main at the level
    });
    std::vector<const MissionAttribute*> out(3, nullptr);
    // Reads every element without a null check, so it relies on the call cutting the vector to the
    // number found: the second call leaves two.
    auto ids = [&out]() {
        std::vector<unsigned> v;
        for (const MissionAttribute* r : out) v.push_back(r->ID);
        return v;
    };
    // At level 20 the early window ends at 50, which leaves out mission 5 at 51. Of 1 and 2, both
    // within it, only 1 is offered, and side mission 3 at 25 gets no early offer.
    EXPECT_EQ(subject->LookforAcceptableMission(out, true), 3u);
    EXPECT_EQ(ids(), (std::vector<unsigned>{1, 6, 4})) << "highest minimum level first";
    // With false no mission is offered early, so only those at or below the hero's level remain.
    EXPECT_EQ(subject->LookforAcceptableMission(out, false), 2u);
    EXPECT_EQ(ids(), (std::vector<unsigned>{6, 4}));

    // New: a side mission the previous call did not list.
    EXPECT_TRUE(subject->IsHaveNewMission());
    EXPECT_FALSE(subject->IsHaveNewMission());
    hero->attribute->Level = 25;
    EXPECT_TRUE(subject->IsHaveNewMission()) << "3 comes within reach";
    EXPECT_FALSE(subject->IsHaveNewMission());
    // Forgets what was listed, so the same side missions count as new again.
    subject->ResetNewMissionList();
    EXPECT_TRUE(subject->IsHaveNewMission());
}

TEST_F(QMMissionList, TheHerosEventsReachEveryGoal) {
    UseMissions({Mission(5, 0, 1), Mission(7, 0, 1)});
    Load("<Mission><M ID=\"5\"/><M ID=\"7\"/></Mission>");
    EXPECT_TRUE(calls.empty()) << "nothing before loading ends";
    // The home joins the hero before loading ends, so its event is already there when the subject
    // subscribes.
    stl::shared_ptr<Tessarine::QMHomeSubject> home = stl::shared_ptr<Tessarine::QMHomeSubject>::make();
    ASSERT_TRUE(hero->AddSubject(home));
    subject->FinishSerializeXml(true, true);
    subject->FinishSerializeXml(true, true);
    // Each end of loading runs the buddy hook once for every mission, 7 before 5 because the
    // higher id sorts first.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"buddy:7", "buddy:5", "buddy:7", "buddy:5"}));

    // Subscribed once however often loading ends.
    struct Wallet {
        unsigned wallet;
        Tessarine::WalletEvent kind;
        // Both wallet and kind must fit: wallets 1, 4 and 5 count, and only for the slots event.
        bool heard;
    } wallets[] = {
        {Tessarine::Wallet_1, Tessarine::WalletEvent_Slots, true},
        {Tessarine::Wallet_4, Tessarine::WalletEvent_Slots, true},
        {Tessarine::Wallet_5, Tessarine::WalletEvent_Slots, true},
        {Tessarine::Wallet_0, Tessarine::WalletEvent_Slots, false},
        {Tessarine::Wallet_1, Tessarine::WalletEvent_SlotCount, false},
        {Tessarine::Wallet_1, Tessarine::WalletEvent_Cleared, false},
    };
    for (const Wallet& w : wallets) {
        stl::shared_ptr<Tessarine::QMWallet> wallet = hero->GetWallet(w.wallet);
        ASSERT_TRUE(wallet);
        // Raised directly without changing the wallet, so just the subscription is tested. A
        // handler added twice would show each goal twice.
        wallet->changeEvent(wallet.get(), w.kind, 0);
        EXPECT_EQ(TakeCalls(), w.heard ? (std::vector<std::string>{"goods:7", "goods:5"}) : std::vector<std::string>())
            << w.wallet << "/" << w.kind;
    }
    for (int kind : {0, 1, 2}) {
        // Kinds 0 and 1 reach the goals and kind 2 does not; the buddy pointer is empty
        // throughout.
        hero->buddyEvent(stl::shared_ptr<Tessarine::QMBuddyUnit>(), static_cast<Tessarine::BuddyEvent>(kind), 0);
        EXPECT_EQ(TakeCalls(), kind < 2 ? (std::vector<std::string>{"buddy:7", "buddy:5"}) : std::vector<std::string>())
            << kind;
    }
    // The home's events: only kind 0 (a building) reaches the goals.
    home->farmEvent(static_cast<Tessarine::HomeFuncEvent>(0), 12, 0, "");
    // The same building value with another kind must leave no call in the list below.
    home->farmEvent(Tessarine::HFE_Plant, 12, 0, "");
    subject->OnEquipmentForged(static_cast<Tessarine::EquipSlotClassify>(3), 6);
    subject->OnFamourChanged(nullptr);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"building12:7", "building12:5", "forged3/6:7", "forged3/6:5",
                                                     "famous:7", "famous:5"}));

    // A subject gone before its hero leaves no handler behind.
    hero->subjectList.clear();
    hero->subjectsByName.clear();
    hero->missionSubject.reset();
    subject.reset();
    // The wallet, the hero and the home live on. A handler left behind would run on a destroyed
    // subject, so the empty list shows that the destructor unsubscribed.
    hero->GetWallet(Tessarine::Wallet_1)->changeEvent(nullptr, Tessarine::WalletEvent_Slots, 0);
    hero->buddyEvent(stl::shared_ptr<Tessarine::QMBuddyUnit>(), Tessarine::BuddyEvent_Hired, 0);
    home->farmEvent(static_cast<Tessarine::HomeFuncEvent>(0), 12, 0, "");
    EXPECT_TRUE(calls.empty());
}

// The application with the mission handlers, a scene for the toasts, and the
// hero as lead hero.
class QMMissionApp : public MissionFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        // The base comes first, because the hero it makes becomes the lead hero at the end.
        MissionFixture::SetUp();
        // Toasts within 200 ms of the last one are merged. A clock of its own,
        // far from where other tests step theirs, keeps this test's toasts
        // from holding off (or being held off by) theirs.
        cocos2d::CCClock::useSteppedTime(2000000000LL * 1000000LL);
        ASSERT_NO_FATAL_FAILURE(Start("subject_mission"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // runWithScene only queues the scene; one pass of the main loop makes it the running one,
        // which the toasts need.
        director->mainLoop();
        Tessarine::RegisterMissionPacketHandlers();
        App()->setLeadHero(hero);
    }
    // Handlers and lead hero go before the application is released, and the real clock returns
    // last. The hero and subject themselves are freed with the fixture's members.
    void TearDown() override {
        for (unsigned short id : {84, 85, 86, 87}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        Tessarine::TipInfoLayer::purgeData();
        QMSubjectFactory::ClearAllFactory();
        ReleaseApp();
        Stop();
        cocos2d::CCClock::useRealTime();
    }

    static std::string TakeToast() { return test_support::TakeToast(); }
    static Bytes Frame(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }
    static Bytes IntFrame(unsigned short id, int value) { return test_support::IntPacketFrame(id, value); }
    static Bytes IntIntFrame(unsigned short id, int a, int b) { return test_support::IntIntPacketFrame(id, a, b); }
};

TEST_F(QMMissionApp, HandInWithAFullBagIsRefused) {
    // Lives until the end of the test, so the award's guid names a known item for as long as the
    // missions are in use.
    StoreTableSwap<Tessarine::ItemAttribute> items{
        Tessarine::theAtt.m_ItemAttribute,
        "<Table><item ID=\"1\" Guid=\"" + std::string(kAwardItem) + "\" Name=\"铁矿\"/></Table>"};
    UseMissions({Mission(5, 0, 1, "AwardItems=\"1*" + std::string(kAwardItem) + ";\""), Mission(6, 0, 1)});
    Load("<Mission><M ID=\"5\" R=\"1\"/><M ID=\"6\" R=\"1\"/></Mission>");
    // The new hero's wallet has no free slot at all, which serves as the full bag.
    ASSERT_EQ(hero->GetWallet(Tessarine::Wallet_1)->get_NumFreeSlot(), 0);

    EXPECT_FALSE(subject->CompleteMission(5));
    // The toast says that the bag is full.
    EXPECT_EQ(TakeToast(), "背包空间已满");
    EXPECT_TRUE(subject->LookforMission(5)) << "stays accepted";
    // The refusal comes before any change: the mission keeps its place, its bit stays clear and no
    // event fires.
    EXPECT_FALSE(subject->IsCompleted(5));

    // The same full bag does not hinder a mission without award items.
    EXPECT_TRUE(subject->CompleteMission(6)) << "nothing to carry";
    EXPECT_EQ(TakeToast(), "");
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{2, 6, 0}}));
}

TEST_F(QMMissionApp, DroppingSendsOnlyWhenAsked) {
    UseMissions({Mission(5, 0, 1), Mission(6, 0, 1)});
    Load("<Mission><M ID=\"5\"/><M ID=\"6\"/></Mission>");
    ASSERT_TRUE(subject->DeleteMission(5, false));
    // With false the mission is dropped locally only, the form that suits a drop the server itself
    // announced.
    EXPECT_TRUE(TakeFrames().empty());
    ASSERT_TRUE(subject->DeleteMission(6, true));
    // With true the id also goes out in packet 85, the same number that brings a drop from the
    // server.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{IntFrame(85, 6)}));
}

TEST_F(QMMissionApp, Packets84To87ThroughTheDispatch) {
    // Mission 6 needs level 90 against the hero's 20, so its progress packet must not get it
    // accepted.
    UseMissions({Mission(5, 0, 1), Mission(6, 0, 90), Mission(7, 0, 1)});
    Load("<Mission><M ID=\"7\" R=\"0\"/></Mission>");

    // 84: an accepted mission's progress; a new acceptable one is accepted
    // first; one that cannot be accepted changes nothing.
    Receive(IntIntFrame(84, 7, 1));
    Receive(IntIntFrame(84, 5, 2));
    Receive(IntIntFrame(84, 6, 3));
    Receive(IntIntFrame(84, 0x100001, 3));
    // Mission 7 was in the list and only gets its progress. Mission 5 fires its acceptance before
    // its progress, and the last two packets leave nothing.
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{3, 7, 1}, {0, 5, 0}, {3, 5, 2}}));
    EXPECT_EQ(subject->LookforMission(5)->recordValue, 2);
    EXPECT_FALSE(subject->LookforMission(6));

    // 86 hands in, 85 drops, 87 changes nothing.
    Receive(IntFrame(86, 7));
    Receive(IntFrame(85, 5));
    // The second drop finds no accepted mission 5 and fires nothing.
    Receive(IntFrame(85, 5));
    Receive(IntFrame(87, 5));
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{2, 7, 0}, {1, 5, 0}}));
    EXPECT_TRUE(subject->IsCompleted(7));
    EXPECT_TRUE(subject->accepted.empty());
    EXPECT_TRUE(TakeFrames().empty()) << "none is answered";

    // Without the subject, or without a lead hero, nothing happens.
    hero->missionSubject.reset();
    Receive(IntIntFrame(84, 5, 1));
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    Receive(IntIntFrame(84, 5, 1));
    // With no lead hero at all, the handlers must return before they look for a subject.
    Receive(IntFrame(86, 5));
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(subject->accepted.empty());
}

TEST_F(QMMissionApp, MadeByNameAndHeldByTheHerosTypedPointer) {
    QMSubjectFactory::RegisterAllFactory();
    stl::shared_ptr<Tessarine::QMSubject> made = QMSubjectFactory::CreateSubject("Mission");
    ASSERT_TRUE(subject_test_support::As<QMMissionSubject>(made));
    EXPECT_EQ(made->get_Version(), 1);

    stl::shared_ptr<QMHeroUnit> other = subject_test_support::MakeHero(1);
    // The hero was given no mission subject by hand; once loading ends it holds one, made through
    // the registered factories.
    ASSERT_TRUE(other->FinishLoad());
    ASSERT_TRUE(other->missionSubject);
    // Both ways must lead to one object, since the handlers use the typed pointer and other code
    // may look the subject up by name.
    EXPECT_EQ(other->missionSubject.get(), other->FindSubject("Mission").get());
}

}  // namespace qmmissionsubject_test
