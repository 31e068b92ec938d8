// The home's and the friend list's replies through the receive dispatch: what
// each hands to the home or the list, what reaches the friend's home screen
// through the scene hooks, and that nothing happens without a hero, without
// the subject or without the main layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SocietyTestSupport.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/FarmPackets.h"
#include "net/packets/SocietyPackets.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMTimePoolSubject.h"
#include "support/MainLayerHooksTestSupport.h"

namespace homepackethandlers_test {

using capturing_app_support::Bytes;
using society_test_support::Dump;
using society_test_support::Record;
using Strings = std::vector<std::string>;
using Tessarine::QMHomeSubject;
using test_support::IntIntPacketFrame;
using test_support::IntPacketFrame;
using test_support::PacketFrame;

// The main layer's hooks, with the friend's home screen's calls recorded too.
class HomeHooks : public main_layer_hooks_support::RecordingMainLayerHooks {
public:
    // Only the friend's name and the number of fields are written down, as in
    // "showFriendFarmData(Bob,8)"; the contents of the fields are not compared.
    void showFriendFarmData(Layer_t* l, Tessarine::NetPacket_FriendFarmData& data) override {
        EXPECT_EQ(l, Layer());
        calls.push_back(std::string("showFriendFarmData(") + data.friendName.c_str() + "," +
                        std::to_string(data.fields.size()) + ")");
    }
    void showFriendChickenState(Layer_t* l, int count) override {
        EXPECT_EQ(l, Layer());
        calls.push_back("showFriendChickenState(" + std::to_string(count) + ")");
    }
};

// TearDown clears the handlers of these ids, and EveryFrame() builds one frame for each of them. A
// new reply has to be added in both places to be covered and cleaned up.
const unsigned short c_Ids[] = {89, 90, 91, 92, 93, 94, 95, 96, 98, 99, 105, 106, 122, 124, 125, 126};

Bytes Str(unsigned short id, const char* text) {
    Tessarine::NetPacket_String p(id);
    p.str1 = text;
    return PacketFrame(p);
}
Bytes IntStr(unsigned short id, int n, const char* text) {
    Tessarine::NetPacket_IntString p(id);
    p.n1 = n;
    p.str1 = text;
    return PacketFrame(p);
}
Bytes IntIntStr(unsigned short id, int a, int b, const char* text) {
    Tessarine::NetPacket_IntIntString p(id);
    p.n1 = a;
    p.n2 = b;
    p.str1 = text;
    return PacketFrame(p);
}
Bytes Plant(unsigned int index, int kind, int quality) {
    // Kind and quality travel as separate numbers here, while the event reports them in one: kind
    // 1 and quality 2 come out as 1 * 16 + 2 = 18.
    Tessarine::NetPacket_Plant p(91);
    p.fieldIndex = index;
    p.cropKind = kind;
    p.quality = quality;
    return PacketFrame(p);
}
Bytes FriendFarm(const char* name, unsigned int fields) {
    Tessarine::NetPacket_FriendFarmData p(98);
    p.friendName = name;
    p.petHouseState = 1;
    // The fields are only sized, not filled, since the tests look at their number alone.
    p.fields.resize(fields);
    return PacketFrame(p);
}
// A friend entry (125) or its quiet refresh (126) with every field distinct.
Bytes Entry(unsigned short id, const char* name, unsigned char flags) {
    Tessarine::NetPacket_UpdateSociety p(id);
    p.name = name;
    // 300 does not fit in one byte and keptValue's 70000 does not fit in two, so a field stored
    // too narrowly would show up in the dumped record.
    p.level = 300;
    p.profession = 2;
    p.flags = flags;
    p.kept = 7;
    p.shownNumber = 4;
    p.stealableFields = 0x21;
    p.keptValue = 70000;
    return PacketFrame(p);
}

// Adds a home and a time pool to the hero of the base fixture. Tests read the farm and throne
// events through TakeHomeFired(); TakeFired() carries the friend list's events.
class HomePackets : public society_test_support::SocietyFixture {
protected:
    void SetUp() override {
        // Stops here if the base fixture failed, since the lines below use its hero.
        ASSERT_NO_FATAL_FAILURE(SocietyFixture::SetUp());
        timePool = stl::shared_ptr<Tessarine::QMTimePoolSubject>::make();
        ASSERT_TRUE(timePool->Initialize(hero.get(), 1u << 22, nullptr));
        hero->timePoolSubject = timePool;
        home = stl::shared_ptr<QMHomeSubject>::make();
        ASSERT_TRUE(home->Initialize(hero.get(), 1u << 23, nullptr));
        hero->homeSubject = home;
        // Farm and throne events go into the same list, so their order relative to each other is
        // kept. The letter in front tells them apart: "F8:1:18" has two numbers, "T14:0:Bob" has
        // one number and a text. Text is added only when it is not empty.
        home->farmEvent += QMHomeSubject::FarmEventT::DelegateType(
            [this](Tessarine::HomeFuncEvent code, int a, int b, const kdx_singlebyte::XString& text) {
                homeFired.push_back("F" + std::to_string(static_cast<int>(code)) + ":" + std::to_string(a) +
                                    ":" + std::to_string(b) +
                                    (text.IsEmpty() ? "" : std::string(":") + text.c_str()));
            });
        home->throneEvent += QMHomeSubject::ThroneEventT::DelegateType(
            [this](Tessarine::HomeFuncEvent code, int value, const kdx_singlebyte::XString& text) {
                homeFired.push_back("T" + std::to_string(static_cast<int>(code)) + ":" +
                                    std::to_string(value) +
                                    (text.IsEmpty() ? "" : std::string(":") + text.c_str()));
            });
        Tessarine::RegisterHomePacketHandlers();
    }
    void TearDown() override {
        // Handlers and hooks are removed first, so no reply can reach the home or the recorder
        // while they are being released.
        for (unsigned short id : c_Ids) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        // The hero may be missing when SetUp failed early. Otherwise he gives up his references
        // while he still exists, because both subjects were initialized with a bare pointer to
        // him.
        if (hero) {
            hero->homeSubject.reset();
            hero->timePoolSubject.reset();
        }
        home.reset();
        timePool.reset();
        SocietyFixture::TearDown();
    }
    void EnterTown() {
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        // What entering the layer sent or called is thrown away, so the comparisons start from
        // empty logs.
        TakeFrames();
        hooks.Take();
    }
    // Two open, empty fields.
    void TwoFields() {
        // Replaces whatever fields the home had. Only the state is set; the rest stays at its
        // defaults, which Field() shows as "0,0,1,1".
        home->fields.clear();
        for (int i = 0; i < 2; ++i) {
            stl::shared_ptr<Tessarine::FarmFieldUnit> field =
                stl::shared_ptr<Tessarine::FarmFieldUnit>::make();
            field->state = 1;
            home->fields.push_back(field);
        }
    }
    Strings TakeHomeFired() {
        Strings out;
        // Returns the events and leaves the log empty for the next reply.
        out.swap(homeFired);
        return out;
    }
    // "kind,quality,state,level" of field i.
    std::string Field(unsigned int i) const {
        const stl::shared_ptr<Tessarine::FarmFieldUnit> f = home->GetFarmfieldUnit(i);
        // An index without a field gives "none" instead of a null access, which lets rows state
        // that a field was not created.
        if (!f) return "none";
        return std::to_string(static_cast<int>(f->kind)) + "," + std::to_string(f->quality) + "," +
               std::to_string(f->state) + "," + std::to_string(f->level);
    }

    // Every reply once, in an order that changes something each time.
    static std::vector<Bytes> EveryFrame() {
        // Field 1 is planted, ripens and is harvested in turn; the guest arrives with 105 before
        // 106 sends him away; and the friends are added by 125 and 126 before 122 and 124 remove
        // them. In another order some replies would have nothing to act on, and the test that
        // expects silence would prove less.
        return {IntIntPacketFrame(89, 2, 1),
                IntStr(90, -1, "Bob"),
                Plant(1, 1, 2),
                IntPacketFrame(92, 1),
                IntPacketFrame(93, 1),
                IntPacketFrame(94, 3),
                IntIntPacketFrame(95, 0, 2),
                IntIntStr(96, 1, 1, "Bob"),
                FriendFarm("Bob", 2),
                IntStr(99, 2, "Bob"),
                IntStr(105, 14, "Bob"),
                IntIntPacketFrame(106, 17, 1),
                Entry(125, "Bob", 1),
                Entry(126, "Ann", 1),
                Str(122, "Bob"),
                Str(124, "Ann")};
    }

    HomeHooks hooks;
    stl::shared_ptr<Tessarine::QMTimePoolSubject> timePool;
    stl::shared_ptr<QMHomeSubject> home;
    Strings homeFired;
};

// The farm cycle and the throne as the server tells them; a friend's home
// goes to the screen. No reply is answered.
TEST_F(HomePackets, HomeRepliesReachTheHomeAndTheScreen) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    TwoFields();
    // After each reply the test also reads one field. It is often the one the reply names, but for
    // a refused reply it may be the place where a wrongly added field would appear.
    struct Case {
        const char* what;
        Bytes frame;
        Strings events;
        std::string calls;
        unsigned int field;
        std::string fieldAfter;  // "kind,quality,state,level"
    };
    // The rows continue one another. Field 1 goes through states 2, 3 and 1 while keeping its kind
    // and quality. Kind 17 keeps only its low four bits, 1, so with quality 3 the event shows 16 +
    // 3 = 19. Expanding to field 3 from two fields adds 2 and 3 with an event for each. 0x80000000
    // turns negative as an int, so a signed comparison with the field count would let it through.
    const Case cases[] = {
        {"89 cleaning count", IntIntPacketFrame(89, 2, 1), {"F2:1:0"}, "", 0, "0,0,1,1"},
        {"89 unknown kind", IntIntPacketFrame(89, 40, 1), {}, "", 0, "0,0,1,1"},
        {"91 planted: kind and quality packed", Plant(1, 1, 2), {"F8:1:18"}, "", 1, "1,2,2,1"},
        {"91 the kind keeps its low four bits", Plant(0, 17, 3), {"F8:0:19"}, "", 0, "1,3,2,1"},
        {"92 ripe", IntPacketFrame(92, 1), {"F9:1:0"}, "", 1, "1,2,3,1"},
        {"93 harvested", IntPacketFrame(93, 1), {"F10:1:0"}, "", 1, "1,2,1,1"},
        {"94 expanded to field 3", IntPacketFrame(94, 3), {"F11:2:0", "F11:3:0"}, "", 3, "0,0,1,1"},
        {"95 field level", IntIntPacketFrame(95, 3, 2), {"F12:3:2"}, "", 3, "0,0,1,2"},
        {"91 field 6 is no field", Plant(6, 1, 1), {}, "", 6, "none"},
        {"92 field 6 is no field", IntPacketFrame(92, 6), {}, "", 6, "none"},
        {"94 field 6 is no field", IntPacketFrame(94, 6), {}, "", 4, "none"},
        {"91 an index past int", Plant(0x80000000u, 1, 1), {}, "", 4, "none"},
        {"98 a friend's home", FriendFarm("Bob", 8), {}, "showFriendFarmData(Bob,8)", 0, "1,3,2,1"},
        {"99 a friend's pet house", IntStr(99, 2, "ignored"), {}, "showFriendChickenState(2)", 0, "1,3,2,1"},
        {"105 a guest at my throne", IntStr(105, 14, "Bob"), {"T14:0:Bob"}, "", 0, "1,3,2,1"},
    };
    // All logs are emptied in each round, the toast without a check, so no row sees what an
    // earlier one left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receive(c.frame);
        EXPECT_EQ(c.events, TakeHomeFired());
        EXPECT_EQ(c.calls, hooks.Take());
        EXPECT_EQ(c.fieldAfter, Field(c.field));
        TakeToast();
    }
    // The 1 comes from the first 89 row; the row with the unknown kind did not add to it. Four
    // fields remain, so none of the replies about field 6 enlarged the farm.
    EXPECT_EQ(1, home->GetFeedCount());
    EXPECT_EQ(4u, home->fields.size());
    EXPECT_EQ("Bob", std::string(home->throneGuest.c_str()));

    // 106: the guest sent away, named in the toast and the event.
    Receive(IntIntPacketFrame(106, 17, 1));
    // The reply carries no name, so "Bob" must come from the guest that 105 stored, read before
    // the field is cleared.
    EXPECT_EQ("成功驱逐了Bob的女神", TakeToast());
    const Strings fired = TakeHomeFired();
    // Searched for rather than compared as a whole list, so other events fired by the same reply
    // do not matter.
    EXPECT_NE(fired.end(), std::find(fired.begin(), fired.end(), "T17:1:Bob"));
    EXPECT_TRUE(home->throneGuest.IsEmpty());
    EXPECT_TRUE(TakeFrames().empty()) << "replies are not answered";
}

// No layer is entered here: these replies change the home, fire events and show toasts without
// one.
TEST_F(HomePackets, CleaningAndStealingReplies) {
    Receive(IntStr(90, -1, "Bob"));
    EXPECT_EQ("你清扫了Bob的宠舍", TakeToast());
    EXPECT_EQ(Strings{"F3:-1:0:Bob"}, TakeHomeFired());
    // The home remembers whose pet house was cleaned, by name.
    EXPECT_TRUE(home->HadFedTheirChicken("Bob"));

    // 96: steals made today, then the friend's stolen-fields flags.
    Receive(IntIntStr(96, 2, 5, "Bob"));
    // The first number is the day's count of steals, and the second is a set of flags: 5 has bits
    // 0 and 2 set.
    EXPECT_EQ(2u, home->stealCount);
    // Checked before the lookup below, since operator[] on a missing name would insert an entry.
    ASSERT_EQ(1u, home->stolenToday.count("Bob"));
    EXPECT_EQ(5u, home->stolenToday["Bob"]);
    const Strings fired = TakeHomeFired();
    // Must be fatal, because the next line reads the first element. Only the start of that event
    // is compared, its code and the steal count.
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ("F7:2", fired[0].substr(0, 4));
}

// 125 toasts when the name is new or changes list, 126 never; 122 and 124
// remove; each record carries every field of the packet.
TEST_F(HomePackets, FriendListReplies) {
    // toast is empty where none may appear; events holds what the friend list fires, with code 0
    // for a new or moved name, 2 for a refresh and 1 for a removal.
    struct Case {
        const char* what;
        Bytes frame;
        std::string toast;
        Strings events;
    };
    // Bit 0 of the flags decides the list: 0x03 makes Bob a friend and 0x00 moves him to the black
    // list. 0x08 leaves bit 0 clear, so it counts as the same list again and only refreshes. Ann's
    // 0x09 after 0x01 is likewise no change. Removing an unknown name fires nothing, and names are
    // matched with their case.
    const Case cases[] = {
        {"125 a new friend", Entry(125, "Bob", 0x03), "将Bob添加到好友成功", {"0:Bob"}},
        {"125 to the black list", Entry(125, "Bob", 0x00), "将Bob添加到黑名单成功", {"0:Bob"}},
        {"125 the same again", Entry(125, "Bob", 0x08), "", {"2:Bob"}},
        {"126 a quiet new friend", Entry(126, "Ann", 0x01), "", {"0:Ann"}},
        {"126 a quiet refresh", Entry(126, "Ann", 0x09), "", {"2:Ann"}},
        {"122 removed", Str(122, "Bob"), "", {"1:Bob"}},
        {"124 removed", Str(124, "Ann"), "", {"1:Ann"}},
        {"124 an unknown name", Str(124, "Cat"), "", {}},
        {"125 other case is another name", Entry(125, "bob", 0x01), "将bob添加到好友成功", {"0:bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receive(c.frame);
        // The display time is read before TakeToast() takes the toast away, and only in rows that
        // expect one.
        if (!c.toast.empty()) {
            EXPECT_EQ(3, ToastMode());
        }
        EXPECT_EQ(c.toast, TakeToast());
        EXPECT_EQ(c.events, TakeFired());
    }
    // Bob and Ann were removed on the way, so only "bob" is left. The last number, 33, is the 0x21
    // sent as stealableFields.
    EXPECT_EQ(Strings{"bob:2,1,300,70000,7,4,33"}, Dump(*society));
    EXPECT_TRUE(TakeFrames().empty());
}

// Each handler needs the lead hero and its subject; the screen's also the
// main layer.
TEST_F(HomePackets, NothingHappensWithoutHeroSubjectOrMainLayer) {
    TwoFields();
    // Each row takes away one thing and marks which group of replies must then be silent. The
    // other group still has all it needs and is not sent.
    struct Case {
        const char* what;
        bool leadHero;
        bool homeSubject;
        bool societySubject;
        bool homeIds;  // the home's replies do nothing
        bool listIds;  // the friend list's replies do nothing
    };
    const Case cases[] = {
        {"no hero", false, true, true, true, true},
        {"no home", true, false, true, true, false},
        {"no friend list", true, true, false, false, true},
    };
    // The layer is present in every row, so a missing screen call is due to the missing hero or
    // subject.
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hero and both subjects are set again from the fixture's own pointers in each row, which
        // also restores what the row before took away.
        App()->setLeadHero(c.leadHero ? hero : stl::shared_ptr<Tessarine::QMHeroUnit>());
        hero->homeSubject = c.homeSubject ? home : stl::shared_ptr<QMHomeSubject>();
        hero->societySubject = c.societySubject ? society : stl::shared_ptr<Tessarine::QMSocietySubject>();
        for (const Bytes& frame : EveryFrame()) {
            // The friend list's ids start at 122 and the home's end at 106, so the low byte of the
            // id is enough to tell the groups apart.
            const bool isList = frame[0] >= 122;
            // Skips replies that would rightly take effect in this row, such as the friend list's
            // when only the home is missing.
            if (isList ? !c.listIds : !c.homeIds) continue;
            SCOPED_TRACE(frame[0]);
            Receive(frame);
            EXPECT_TRUE(TakeHomeFired().empty());
            EXPECT_TRUE(TakeFired().empty());
            EXPECT_EQ("", hooks.Take());
            EXPECT_EQ("", TakeToast());
        }
        // The fixture still holds the home and the friend list after the hero loses them, so their
        // contents can be checked: field 1 is as TwoFields() made it, nothing was counted and no
        // friend was added.
        EXPECT_EQ("0,0,1,1", Field(1));
        EXPECT_EQ(0, home->GetFeedCount());
        EXPECT_TRUE(society->GetEntries().empty());
    }
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(HomePackets, TheFriendsHomeNeedsTheMainLayer) {
    // The hooks are installed without entering a layer. The silence below is then due to the
    // missing layer and not to missing hooks, and the assertion that follows makes sure of that
    // condition.
    Tessarine::AppDelegate::setSceneHooks(&hooks);
    ASSERT_EQ(nullptr, App()->getMainGameLayer());
    Receive(FriendFarm("Bob", 1));
    Receive(IntStr(99, 1, "Bob"));
    EXPECT_EQ("", hooks.Take());
}

}  // namespace homepackethandlers_test
