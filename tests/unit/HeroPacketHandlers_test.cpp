// The hero's packet handlers through the application's receive entry: the
// hero packet and the wallet request, the wallet paging with its echoes, the
// subject pages with their acknowledgements and end marker, subjects of the
// player on show, the map entry up to the main-scene switch, buddies, single
// values, levels, experience, the show name, notices, and the silence of every
// handler without a lead hero.

#include "support/GameTestSupport.h"
#include "unit/HeroPacketHandlers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "SimpleAudioEngine.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/NetDispatch.h"
#include "net/NetStream.h"
#include "subject/QMSubjectFactory.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"
#include "unit/QMWallet.h"

namespace heropackethandlers_test {

using capturing_app_support::Bytes;
using goods_test_support::Ev;
using goods_test_support::EventLog;
using Tessarine::AppDelegate;
using Tessarine::NetPacket;
using Tessarine::NetPacket_EnableSubject;
using Tessarine::NetPacket_EnterScene;
using Tessarine::NetPacket_Int;
using Tessarine::NetPacket_LoadHero;
using Tessarine::NetPacket_SynchBuddy;
using Tessarine::NetPacket_SynchSubject;
using Tessarine::NetPacket_WalletSynchClient;
using Tessarine::QMBuddyUnit;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubjectFactory;

// Serves twice: the registration test expects a handler for each of these ids, and TearDown
// removes them again. An id added to the registration belongs here too.
const unsigned short c_HandlerIds[] = {40, 41, 42, 43, 44, 58, 60, 62, 63, 64, 65, 66, 67, 70, 76, 79,
                                      113, 114, 115, 116, 135, 136, 137, 390};

Bytes FrameOf(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }

// The packet starts with id 0, so an id checked afterwards comes from the frame. A failed read is
// reported but still returns the packet, with whatever was read up to then.
template <class P>
P Decode(const Bytes& frame) {
    P packet(0);
    Tessarine::NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
    EXPECT_TRUE(packet.ReadStream(in));
    return packet;
}

// The first two bytes of a frame hold the id, low byte first: 0x2C 0x00 is 44. A frame too short
// for an id gives 0.
unsigned short IdOf(const Bytes& frame) {
    return frame.size() >= 2 ? static_cast<unsigned short>(frame[0] | (frame[1] << 8)) : 0;
}

Bytes IntFrame(unsigned short id, int value) { return test_support::IntPacketFrame(id, value); }

_GUID HeroGuid() {
    _GUID g = {};
    g.Data1 = 0x11223344u;
    g.Data2 = 0x5566;
    g.Data4[0] = 0x77;
    g.Data4[7] = 0x88;
    return g;
}

// The profession byte carries two things: the low bits name the profession, and bit 7 tells the
// handler not to ask for the wallets. 0x81 is therefore profession 1 without a request.
NetPacket_LoadHero HeroPacket(unsigned char flagByte) {
    NetPacket_LoadHero packet(40);
    packet.roleName = "role7";
    packet.showName = "Shown";
    packet.profession = flagByte;
    packet.currency0 = 1500;
    packet.currency1 = 30;
    packet.level = 12;
    // Two values that have no field of their own in the packet: the tests find them again as the
    // stamina single value (42) and as currency 2 (7).
    packet.xml = "<Hero Stamina=\"42\" c2=\"7\"/>";
    packet.guid = HeroGuid();
    packet.serverNumber = 8;
    packet.paymentText = "pay";
    packet.secondText = "second";
    return packet;
}

struct Record {
    unsigned itemId;
    unsigned slot;
    unsigned count;
};

// Bit 7 of the wallet byte marks a wallet as complete and makes the handler answer; callers that
// want this add 0x80 themselves.
NetPacket_WalletSynchClient WalletPage(unsigned char unit, unsigned char wallet, const std::vector<Record>& records) {
    NetPacket_WalletSynchClient page(67);
    page.unit = unit;
    page.wallet = wallet;
    page.count = static_cast<unsigned>(records.size());
    // The count above is the number of records asked for, while no more goods are filled than the
    // page's array can hold.
    for (size_t i = 0; i < records.size() && i < NetPacket_WalletSynchClient::c_MaxGoods; ++i) {
        page.goods[i].itemId = records[i].itemId;
        page.goods[i].slot = records[i].slot;
        page.goods[i].count = records[i].count;
        page.goods[i].xml = "";
    }
    return page;
}

// The mode byte as the buddy tests use it: 0 while loading, 1 to add, 2 or 3 to replace the buddy
// in the slot, with 0x80 added for a dismissed one. The defaults, level 7 and experience 300,
// differ from the values of the packet under test, so the two can be told apart.
NetPacket_SynchBuddy BuddyPacket(unsigned record, unsigned char slot, unsigned char mode, unsigned level = 7,
                                 unsigned exp = 300) {
    NetPacket_SynchBuddy packet(58);
    packet.recordId = record;
    packet.slot = slot;
    packet.keptByte = 4;
    packet.mode = mode;
    packet.level = level;
    packet.exp = exp;
    return packet;
}

// A tenth of a second of 16-bit mono silence.
std::string SilentWav() {
    const uint32_t samples = 2205;
    std::string wav;
    // Appends the n low bytes of a number, lowest first, as the WAV format wants them: put(16, 4)
    // gives 10 00 00 00.
    auto put = [&wav](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    wav += "RIFF";
    // The size after "RIFF" counts everything behind itself: 36 bytes of remaining header plus
    // 2205 samples of 2 bytes, 4446 in all.
    put(36 + samples * 2, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    // Bytes per second: 22050 samples of 2 bytes on one channel.
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(samples * 2, 4);
    wav.append(samples * 2, '\0');
    return wav;
}

// Keeps the order of the list, so comparisons check positions as well. An empty pointer or a buddy
// without a record shows up as 0 instead of crashing the test.
std::vector<unsigned> RecordIds(const std::vector<stl::shared_ptr<QMBuddyUnit>>& buddies) {
    std::vector<unsigned> ids;
    for (const stl::shared_ptr<QMBuddyUnit>& b : buddies) ids.push_back(b && b->buddyAttribute ? b->buddyAttribute->ID : 0);
    return ids;
}

// Scene hooks that hand out a main game layer (an address nobody reads
// through), a player on show and the activity answers, and record what the
// handlers ask of them.
class RecordingHooks : public Tessarine::AppSceneHooks {
public:
    cocos2d::CCScene* createMainScene(const NetPacket_EnterScene& packet) override {
        // A copy, so the test can look at the packet long after the deferred switch has finished
        // with its own.
        entered.push_back(packet);
        // The base class still makes the scene; the hook merely listens.
        return AppSceneHooks::createMainScene(packet);
    }
    Tessarine::CMainGameLayer* getMainGameLayer(cocos2d::CCScene*) override { return Layer(); }
    stl::shared_ptr<QMHeroUnit> getShownPlayerHero(Tessarine::CMainGameLayer* layer) override {
        EXPECT_EQ(layer, Layer());
        return shown;
    }
    int testisOpenActivityEffect(Tessarine::CMainGameLayer*, int level) override {
        askedLevels.push_back(level);
        // Exactly one level opens an activity. With the default of -1 none of the levels used here
        // does, so a test has to set opensAt to see the buttons light up.
        return level == opensAt ? 1 : 0;
    }
    void setMainBtnEffect(Tessarine::CMainGameLayer*, int button, int on) override {
        buttons.push_back(std::make_pair(button, on));
    }

    // Gives the same address for as long as the hooks live, which lets tests and hooks recognise
    // the layer by comparison.
    Tessarine::CMainGameLayer* Layer() { return reinterpret_cast<Tessarine::CMainGameLayer*>(&layerStandIn); }

    int layerStandIn = 0;
    stl::shared_ptr<QMHeroUnit> shown;
    int opensAt = -1;
    std::vector<int> askedLevels;
    std::vector<std::pair<int, int>> buttons;
    std::vector<NetPacket_EnterScene> entered;
};

// An application capturing its game connection's frames, a running scene for
// the toasts, the hero's tables, and the handlers registered.
class HeroHandlers : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    // The application must run before the handlers are tried, and a running scene is needed for
    // toasts to appear; the single mainLoop call makes the new scene the running one.
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_hero_handlers"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterHeroPacketHandlers();
    }

    // Handlers are removed before the application goes. The hero is taken from the application
    // before that is released, and the base fixture with the hero's tables is the last to go.
    void TearDown() override {
        for (unsigned short id : c_HandlerIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        ReleaseApp();
        Stop();
        // The hooks object is a member of this fixture, so the pointer to it must not outlive the
        // test.
        AppDelegate::setSceneHooks(nullptr);
        HeroFixture::TearDown();
    }

    void ReceiveFrame(const Bytes& frame) {
        // The receive entry takes a writable buffer; the copy keeps the caller's frame unchanged
        // for later comparisons.
        Bytes copy = frame;
        App()->onReceiveClientData(&App()->getGameClient(), copy.data(), static_cast<long>(copy.size()));
    }
    void Receive(NetPacket& packet) { ReceiveFrame(FrameOf(packet)); }

    // The lead hero as packet 40 makes it, its wallet request taken away.
    stl::shared_ptr<QMHeroUnit> LoadHero() {
        // Profession 1 with bit 7 clear gives a prepared hero and one wallet request, which is
        // dropped here. Calling this again replaces the lead hero with a new one, which the buddy
        // cases rely on for empty lists.
        NetPacket_LoadHero packet = HeroPacket(1);
        Receive(packet);
        TakeFrames();
        return App()->getLeadHero();
    }

    // The main scene entered with the recording hooks, so that the main game
    // layer exists; its requests are taken away.
    void EnterMainScene() {
        // Set before the switch, because the layer the assertion below compares is supplied by
        // these hooks.
        AppDelegate::setSceneHooks(&hooks);
        NetPacket_EnterScene packet(44);
        packet.sceneName = "town1";
        App()->SwitchTo_GameMainScene(packet, false);
        ASSERT_EQ(App()->getMainGameLayer(), hooks.Layer());
        TakeFrames();
    }

    RecordingHooks hooks;
};

TEST_F(HeroHandlers, RegistrationCoversEveryIdOfTheHero) {
    for (unsigned short id : c_HandlerIds) EXPECT_NE(Tessarine::NetDispatch::GetGamePacketHandler(id), nullptr) << id;
}

TEST_F(HeroHandlers, TheHeroPacketMakesTheHeroAndAsksForTheFirstWallet) {
    // The first request is itself a wallet page: unit 0, wallet 0, no goods, and the complete bit
    // clear.
    NetPacket_WalletSynchClient request = WalletPage(0, 0, {});
    const Bytes walletRequest = FrameOf(request);
    struct Case {
        const char* what;
        unsigned char flagByte;
        bool prepared;
        std::vector<Bytes> frames;
    };
    // The flag bytes taken apart: 0x81 is 0x80 plus profession 1, and 0x09 is profession 9, which
    // the hero's tables do not have.
    const Case cases[] = {
        {"profession 1", 0x01, true, {walletRequest}},
        {"bit 7: no wallet request, and not part of the profession", 0x81, true, {}},
        {"a profession without a record still asks for the wallets", 0x09, false, {walletRequest}},
    };
    for (const Case& c : cases) {
        NetPacket_LoadHero packet = HeroPacket(c.flagByte);
        Receive(packet);
        EXPECT_EQ(TakeFrames(), c.frames) << c.what;
        const stl::shared_ptr<QMHeroUnit> hero = App()->getLeadHero();
        // Even an unknown profession leaves a lead hero behind. The payment texts and the server
        // number sit on the application and are set either way.
        ASSERT_TRUE(hero) << c.what;
        EXPECT_STREQ(App()->getPaymentText().c_str(), "pay") << c.what;
        EXPECT_STREQ(App()->getPaymentText2().c_str(), "second") << c.what;
        EXPECT_EQ(App()->getServerNumber(), 8) << c.what;
        // Without a record the hero has no attribute, so the checks below would reach through an
        // empty pointer.
        if (!c.prepared) {
            EXPECT_FALSE(hero->attribute) << c.what;
            continue;
        }
        ASSERT_TRUE(hero->attribute) << c.what;
        EXPECT_EQ(static_cast<unsigned>(hero->profession), 1u) << c.what;
        EXPECT_STREQ(hero->get_Name().c_str(), "role7") << c.what;
        EXPECT_STREQ(hero->get_ShowName().c_str(), "Shown") << c.what;
        EXPECT_EQ(hero->get_Level(), 12) << c.what;
        EXPECT_EQ(hero->currencies[0], 1500) << c.what;
        EXPECT_EQ(hero->currencies[1], 30) << c.what;
        EXPECT_TRUE(hero->heroGuid == HeroGuid()) << c.what;
        EXPECT_EQ(hero->get_SingleValue(Tessarine::SVC_Stamina), 42u) << c.what;
        EXPECT_EQ(hero->currencies[2], 7) << c.what;
    }
}

// The echo doubles as the request for the next wallet. On the lead hero the wallet counts up from
// 0 to 5, then unit 1 follows; any further unit is done after one page, whatever its wallet
// number, so unit 2 with wallet 4 leads to unit 3, wallet 0. Unit 254 leads to 255, which ends the
// sequence.
TEST_F(HeroHandlers, CompletedWalletsAreEchoedNamingTheNextOne) {
    ASSERT_TRUE(LoadHero());
    struct Case {
        unsigned char unit;
        unsigned char wallet;  // without the complete bit
        unsigned char nextUnit;
        unsigned char nextWallet;
    };
    // The lead hero's six wallets, then wallet 0 of each further unit.
    const Case cases[] = {
        {0, 0, 0, 1}, {0, 1, 0, 2}, {0, 2, 0, 3}, {0, 3, 0, 4}, {0, 4, 0, 5}, {0, 5, 1, 0},
        {1, 0, 2, 0}, {2, 0, 3, 0}, {2, 4, 3, 0}, {0, 0x7F, 1, 0}, {254, 0, 255, 0},
    };
    unsigned item = 500;
    for (const Case& c : cases) {
        // Each page carries records of its own; the echo carries them back.
        const std::vector<Record> records = {{item, 3, 2}, {item + 1, 9, 1}};
        item += 2;
        // The complete bit is what makes the handler answer. Wallet 0x7F travels as 0xFF and
        // counts as past the last wallet, so unit 1 comes next.
        NetPacket_WalletSynchClient page = WalletPage(c.unit, static_cast<unsigned char>(c.wallet | 0x80), records);
        Receive(page);
        const std::vector<Bytes> frames = TakeFrames();
        ASSERT_EQ(frames.size(), 1u) << int(c.unit) << "/" << int(c.wallet);
        // Nothing but unit and wallet may differ from the page sent. The complete bit is gone,
        // because the next wallet number replaces the whole byte.
        NetPacket_WalletSynchClient expected = page;
        expected.unit = c.nextUnit;
        expected.wallet = c.nextWallet;
        EXPECT_EQ(frames[0], FrameOf(expected)) << int(c.unit) << "/" << int(c.wallet);
        // The bytes were compared above; decoding them again makes a failure name the field that
        // is wrong.
        const NetPacket_WalletSynchClient echo = Decode<NetPacket_WalletSynchClient>(frames[0]);
        EXPECT_EQ(echo.id, 67);
        EXPECT_EQ(echo.unit, c.nextUnit) << int(c.unit) << "/" << int(c.wallet);
        EXPECT_EQ(echo.wallet, c.nextWallet) << int(c.unit) << "/" << int(c.wallet);
        EXPECT_EQ(echo.count, 2u);
        EXPECT_EQ(echo.goods[1].itemId, records[1].itemId);
    }

    // Unit 255: every wallet was sent; the subjects are asked for from the start.
    NetPacket_WalletSynchClient done = WalletPage(255, 0, {});
    Receive(done);
    // The 0 is the starting position for the subject pages, the same value that a page with
    // sequence 0 and -1 is acknowledged with.
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{IntFrame(41, 0)});
}

TEST_F(HeroHandlers, WalletPagesFillTheUnitsWallets) {
    const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
    ASSERT_TRUE(hero);
    // The records must be in the item table before the page arrives, since goods are made from
    // them on receipt. 999999 is deliberately not added.
    AddPotion(9101);
    AddPotion(9102);
    AddPotion(9103);
    const stl::shared_ptr<Tessarine::QMWallet> gems = hero->GetWallet(Tessarine::Wallet_4);
    ASSERT_TRUE(gems);
    EventLog log;
    // Attached after the hero is loaded, so the log holds only what the pages of this test cause.
    log.Attach(*gems);

    // Goods made silently; a record the item table lacks fills nothing.
    NetPacket_WalletSynchClient page = WalletPage(0, 4, {{9101, 3, 5}, {9102, 7, 1}, {999999, 9, 1}});
    Receive(page);
    ASSERT_TRUE((*gems)[3]);
    EXPECT_EQ((*gems)[3]->item->ID, 9101u);
    EXPECT_EQ((*gems)[3]->stack, 5);
    ASSERT_TRUE((*gems)[7]);
    EXPECT_EQ((*gems)[7]->item->ID, 9102u);
    EXPECT_FALSE((*gems)[9]);
    // Filling slots raises no event; the refresh comes with the empty page further down.
    EXPECT_TRUE(log.events.empty());

    // Such a record is skipped: the goods already in its slot stay.
    NetPacket_WalletSynchClient unknown = WalletPage(0, 4, {{999999, 3, 1}});
    Receive(unknown);
    ASSERT_TRUE((*gems)[3]);
    EXPECT_EQ((*gems)[3]->item->ID, 9101u);

    // An empty page refreshes the whole wallet, once.
    NetPacket_WalletSynchClient empty = WalletPage(0, 4, {});
    Receive(empty);
    // The value -1 stands for the whole wallet instead of one slot.
    EXPECT_EQ(log.events, (std::vector<std::pair<int, long>>{Ev(Tessarine::WalletEvent_Slots, -1)}));
    log.Clear();

    // A unit the hero does not have, and a wallet number beyond 5.
    NetPacket_WalletSynchClient noUnit = WalletPage(1, 0, {{9103, 1, 1}});
    // No buddy is hired yet, so there is no unit 1 and the goods have nowhere to go. The same
    // number works below, after the hire.
    Receive(noUnit);
    NetPacket_WalletSynchClient noWallet = WalletPage(0, 6, {});
    Receive(noWallet);

    // A count beyond the page's capacity is ignored as a whole.
    NetPacket_WalletSynchClient oversized = WalletPage(0, 4, {{9103, 5, 1}});
    oversized.count = NetPacket_WalletSynchClient::c_MaxGoods + 1;
    // Handed straight to the handler, so the count of one above the capacity reaches it as set.
    // The first record is a valid one for slot 5, and that slot staying empty shows that nothing
    // of the page was used.
    Tessarine::ProcessPacket_WalletSynchClient(&App()->getGameClient(), oversized);
    EXPECT_FALSE((*gems)[5]);
    EXPECT_TRUE(log.events.empty());

    // A hired buddy is unit 1: its own equipment wallet.
    NetPacket_SynchBuddy buddyPacket = BuddyPacket(1, 1, 1);
    Receive(buddyPacket);
    ASSERT_EQ(hero->hiredBuddies.size(), 1u);
    NetPacket_WalletSynchClient buddyPage = WalletPage(1, 0, {{9103, 2, 1}});
    Receive(buddyPage);
    // Unit n is the hired buddy at index n - 1, as unit 0 is the lead hero.
    const stl::shared_ptr<Tessarine::QMWallet> buddyWallet = hero->hiredBuddies[0]->GetWallet(Tessarine::Wallet_0);
    ASSERT_TRUE(buddyWallet);
    ASSERT_TRUE((*buddyWallet)[2]);
    EXPECT_EQ((*buddyWallet)[2]->item->ID, 9103u);
    // The goods must not land in the same slot of the lead hero's own wallet 0.
    EXPECT_FALSE((*hero->GetWallet(Tessarine::Wallet_0))[2]);

    // Pages that are not complete are never answered.
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(HeroHandlers, SubjectPagesAreAcknowledgedAndTheEndMarkerAsksForNotices) {
    // The factory has to be known before the page comes, as the subject is made from its name.
    QMSubjectFactory::RegisterSubjectFactory(QMSubjectFactory::MakeFactory<hero_test_support::HeroProbeKindA>(), 0, 1);
    const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
    ASSERT_TRUE(hero);
    struct Case {
        short a;
        short b;
        const char* name;
        std::vector<Bytes> frames;
    };
    // The answer packs the position to go on from: sequence A in the high half, B + 1 in the low
    // half. So 2 and 0 give 2 * 65536 + 1 = 131073, 0 and -1 give 0, and 0 and 3 give 4. A
    // negative A with another B gets no answer. An unknown name is acknowledged all the same,
    // which keeps the paging going.
    const Case cases[] = {
        {2, 0, "HeroProbeA", {IntFrame(41, 131073)}},
        {0, -1, "HeroProbeA", {IntFrame(41, 0)}},
        {-1, 5, "HeroProbeA", {}},
        {0, 3, "Nobody", {IntFrame(41, 4)}},
    };
    for (const Case& c : cases) {
        NetPacket_SynchSubject page(41);
        page.sequenceA = c.a;
        page.sequenceB = c.b;
        page.name = c.name;
        page.xml = "<S/>";
        Receive(page);
        EXPECT_EQ(TakeFrames(), c.frames) << c.a << " " << c.b;
    }
    EXPECT_TRUE(hero->FindSubject("HeroProbeA"));

    NetPacket_SynchSubject end(41);
    // Both numbers at -1 form the end marker. One of them alone does not: the table above has both
    // such cases.
    end.sequenceA = -1;
    end.sequenceB = -1;
    Receive(end);
    Tessarine::NetPacket_Null notices(135);
    // Two requests in this order: an empty packet 135, then 137 with 0.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{FrameOf(notices), IntFrame(137, 0)}));
}

TEST_F(HeroHandlers, SubjectsOfTheLeadHeroAndOfThePlayerOnShow) {
    QMSubjectFactory::RegisterSubjectFactory(QMSubjectFactory::MakeFactory<hero_test_support::HeroProbeKindA>(), 0, 1);
    const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
    ASSERT_TRUE(hero);
    NetPacket_EnableSubject page(42);
    // Owner 0 is the lead hero; 1 and 2 lead to the player on show, who is reached through the
    // main game layer.
    page.owner = 0;
    page.name = "HeroProbeA";
    page.xml = "<S/>";
    Receive(page);
    EXPECT_TRUE(hero->FindSubject("HeroProbeA"));

    // The player on show lives on the main game layer: without one, nothing.
    page.owner = 2;
    page.name = "Skill";
    Receive(page);
    EXPECT_TRUE(TakeFrames().empty());

    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    // A second, separate hero. Its name is set because the follow-up requests name the player they
    // are about.
    hooks.shown = PreparedHero();
    hooks.shown->attribute->Name = "Other";
    // What a finished "Skill" page asks for next: the same player's "CultureGod". The subjects of
    // a player on show are fetched one after the other by name.
    Tessarine::NetPacket_StringString next(56);
    next.str1 = "Other";
    next.str2 = "CultureGod";
    Receive(page);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{FrameOf(next)});
    // The page belonged to the player on show, so the lead hero must not have gained the subject.
    EXPECT_FALSE(hero->FindSubject("Skill"));

    page.owner = 1;
    page.name = "Famous";
    // After "Famous" the chain goes on with another packet, 53, for the same player's items.
    Tessarine::NetPacket_IntString items(53);
    items.n1 = 0;
    items.str1 = "Other";
    Receive(page);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{FrameOf(items)});

    // Deletions are ignored.
    Tessarine::NetPacket_DeleteSubject gone(43);
    gone.name = "HeroProbeA";
    Receive(gone);
    // The subject enabled at the start of the test is still there after the deletion packet.
    EXPECT_TRUE(hero->FindSubject("HeroProbeA"));
}

TEST_F(HeroHandlers, TheMapEntrySwitchesToTheMainSceneWithItsOwnCopy) {
    ASSERT_TRUE(LoadHero());
    // The hooks are set without entering a scene, since here the packet itself has to bring about
    // the switch.
    AppDelegate::setSceneHooks(&hooks);
    NetPacket_EnterScene packet(44);
    packet.sceneName = "town2";
    packet.packKey = "";
    packet.command = "talk 3";
    packet.x = 120;
    packet.y = -340;
    packet.unitId = 77;
    Receive(packet);

    // The switch waits behind the loading screen for a frame or two.
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // Steps until the scene exists, with a limit of five frames so that a switch that does not
    // happen fails the assertion below and does not hang the test.
    for (int frame = 0; frame < 5 && !App()->getMainScene(); ++frame) director->mainLoop();
    ASSERT_TRUE(App()->getMainScene());
    EXPECT_STREQ(Tessarine::GetEnteredSceneName().c_str(), "town2");
    ASSERT_EQ(hooks.entered.size(), 1u);
    // By now the handler that received the packet has long returned, so the fields show that the
    // waiting switch kept them for itself.
    const NetPacket_EnterScene& made = hooks.entered[0];
    EXPECT_STREQ(made.sceneName.c_str(), "town2");
    EXPECT_STREQ(made.command.c_str(), "talk 3");
    EXPECT_EQ(made.x, 120);
    EXPECT_EQ(made.y, -340);
    EXPECT_EQ(made.unitId, 77u);

    std::vector<unsigned short> ids;
    for (const Bytes& f : TakeFrames()) ids.push_back(IdOf(f));
    // The requests made on entering, compared as a list: a missing, an extra or a reordered one
    // fails the test.
    EXPECT_EQ(ids, (std::vector<unsigned short>{209, 214, 329, 148, 203}));
}

TEST_F(HeroHandlers, BuddiesAreAddedDismissedHiredAgainAndReplaced) {
    struct Case {
        const char* what;
        std::vector<unsigned> hiredBefore;
        std::vector<unsigned> firedBefore;
        unsigned record;
        unsigned char slot;
        unsigned char mode;
        std::vector<unsigned> hiredAfter;
        std::vector<unsigned> firedAfter;
        std::vector<Bytes> frames;
    };
    // While loading, a buddy is answered with its slot, which asks for the next one; slot 0x85 is
    // answered with 5, its high bit removed. In the other modes no answer is expected. Replacement
    // counts slots from 1, so slot 2 is the second hired buddy, and slot 0 or a slot past the end
    // changes nothing.
    const Case cases[] = {
        {"loading: added, the next one asked for", {}, {}, 1, 1, 0, {1}, {}, {IntFrame(58, 1)}},
        {"loading: the slot's high bit is not asked for", {1}, {}, 2, 0x85, 0, {1, 2}, {}, {IntFrame(58, 5)}},
        {"loading: a dismissed one", {}, {}, 2, 3, 0x80, {}, {2}, {IntFrame(58, 3)}},
        {"added", {2}, {}, 1, 2, 1, {2, 1}, {}, {}},
        {"already hired, dismissed bit clear: nothing", {1}, {}, 1, 1, 1, {1}, {}, {}},
        {"already hired, dismissed bit set: dismissed", {1, 2}, {}, 1, 1, 0x81, {2}, {1}, {}},
        {"dismissed, bit clear: hired again", {}, {1}, 1, 1, 1, {1}, {}, {}},
        {"dismissed, bit set: nothing", {}, {1}, 1, 1, 0x81, {}, {1}, {}},
        {"replaces the buddy of slot 2", {1, 2}, {}, 3, 2, 2, {1, 3}, {}, {}},
        {"a slot beyond the list replaces nothing", {1}, {}, 3, 2, 2, {1}, {}, {}},
        {"slot 0 replaces nothing", {1}, {}, 3, 0, 3, {1}, {}, {}},
        {"a record the table lacks", {}, {}, 99, 1, 1, {}, {}, {}},
        {"record 0", {}, {}, 0, 1, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // A new hero per case, so the lists start empty and no case depends on the one before.
        const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
        ASSERT_TRUE(hero) << c.what;
        unsigned char slot = 1;
        for (unsigned id : c.hiredBefore) {
            NetPacket_SynchBuddy hire = BuddyPacket(id, slot++, 1);
            Receive(hire);
        }
        for (unsigned id : c.firedBefore) {
            // Mode 0x81 for a buddy not yet known puts it directly on the dismissed list, with no
            // hire before it.
            NetPacket_SynchBuddy fire = BuddyPacket(id, slot++, 0x81);
            Receive(fire);
        }
        // Checks the starting point first, so a broken preparation is not mistaken for a fault in
        // the packet under test.
        ASSERT_EQ(RecordIds(hero->hiredBuddies), c.hiredBefore) << c.what;
        ASSERT_EQ(RecordIds(hero->firedBuddies), c.firedBefore) << c.what;
        // Keeps the pointers themselves, so buddies made by the packet can be told from those
        // already hired, even with the same record.
        const std::vector<stl::shared_ptr<QMBuddyUnit>> before = hero->hiredBuddies;
        TakeFrames();

        // Level 23 and experience 456 differ from the 7 and 300 used for the preparation.
        NetPacket_SynchBuddy packet = BuddyPacket(c.record, c.slot, c.mode, 23, 456);
        Receive(packet);
        EXPECT_EQ(RecordIds(hero->hiredBuddies), c.hiredAfter) << c.what;
        EXPECT_EQ(RecordIds(hero->firedBuddies), c.firedAfter) << c.what;
        // The sorted list holds exactly the hired buddies.
        std::vector<unsigned> sorted = c.hiredAfter;
        std::sort(sorted.begin(), sorted.end());
        // Expected in ascending order of record id: hired as 2, 1 the sorted list reads 1, 2.
        EXPECT_EQ(RecordIds(hero->sortedBuddies), sorted) << c.what;
        EXPECT_EQ(TakeFrames(), c.frames) << c.what;
        // A buddy made from the packet has its level and experience.
        for (const stl::shared_ptr<QMBuddyUnit>& b : hero->hiredBuddies) {
            if (std::find(before.begin(), before.end(), b) != before.end()) continue;
            // A buddy hired again is the old object coming back, not one made from this packet, so
            // cases with dismissed buddies are left out of the level and experience check.
            if (b->buddyAttribute->ID != c.record || !c.firedBefore.empty()) continue;
            EXPECT_EQ(b->attribute->Level, 23) << c.what;
            EXPECT_EQ(b->exp, 456u) << c.what;
        }
    }
}

TEST_F(HeroHandlers, BuddyDismissalAndExperience) {
    const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
    ASSERT_TRUE(hero);
    for (unsigned id : {1u, 2u}) {
        // Record and unit number agree here: record 1 becomes unit 1 and record 2 becomes unit 2.
        NetPacket_SynchBuddy hire = BuddyPacket(id, static_cast<unsigned char>(id), 1);
        Receive(hire);
    }
    std::vector<std::vector<int>> events;
    hero->singleValueEvent += [&events](Tessarine::SingleValueClassify k, int value, int at) {
        events.push_back({static_cast<int>(k), value, at});
    };

    Tessarine::NetPacket_IntInt buddyExp(116);
    buddyExp.n1 = 2;
    buddyExp.n2 = 9000;
    Receive(buddyExp);
    EXPECT_EQ(hero->hiredBuddies[1]->exp, 9000u);
    // The event carries the unit number from the packet, 2, and not the list index 1.
    EXPECT_EQ(events, (std::vector<std::vector<int>>{{Tessarine::SVC_Exp, 9000, 2}}));
    buddyExp.n1 = 3;  // no such unit
    Receive(buddyExp);
    EXPECT_EQ(events.size(), 1u);

    NetPacket_Int fire(60);
    fire.n1 = 1;
    Receive(fire);
    EXPECT_EQ(RecordIds(hero->hiredBuddies), std::vector<unsigned>{2});
    EXPECT_EQ(RecordIds(hero->firedBuddies), std::vector<unsigned>{1});
    fire.n1 = -1;
    Receive(fire);
    // A negative number matches no buddy, and the remaining one stays hired.
    EXPECT_EQ(hero->hiredBuddies.size(), 1u);
}

TEST_F(HeroHandlers, SingleValuesCurrenciesAndTheLevel) {
    // Registered for level 20, while the loaded hero is at level 12, so the subject must be absent
    // until the level packet at the end of the test.
    QMSubjectFactory::RegisterSubjectFactory(
        QMSubjectFactory::MakeFactory<hero_test_support::HeroProbeKindHigh>(), 20, 1);
    const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
    ASSERT_TRUE(hero);
    int moneyEvents = 0;
    std::vector<std::vector<int>> valueEvents;
    hero->moneyEvent += [&moneyEvents](Tessarine::MoneyClassify, int, int) { ++moneyEvents; };
    hero->singleValueEvent += [&valueEvents](Tessarine::SingleValueClassify k, int value, int at) {
        valueEvents.push_back({static_cast<int>(k), value, at});
    };

    struct Case {
        const char* what;
        uint32_t word;
        int value;
        int currency;  // the currency set, or -1
        int single;    // the single value set, or -1
        bool announced;
    };
    // The low half of the word is the kind: 0 to 6 are currencies, 19 is the level, 20 to 39 are
    // single values, and the rest of those tried here is ignored. In the high half, bit 16 or bit
    // 30 announces a single value, and bit 31 drops the packet whatever its kind. So 0x40000027
    // sets kind 39 with an event, and 0x80010014 does nothing despite bit 16.
    const Case cases[] = {
        {"currency 0", 0x0, 500, 0, -1, false},
        {"currency 6", 0x6, 9, 6, -1, false},
        {"currency 6 with notify bits", 0x00050006, 10, 6, -1, false},
        {"kind 7 is none of the packet's", 0x7, 9, -1, -1, false},
        {"single value 20 with bit 16", 0x00010014, 77, -1, 20, true},
        {"single value 39 with bit 30", 0x40000027, 5, -1, 39, true},
        {"single value 20 silently", 0x14, 78, -1, 20, false},
        {"bit 31 ignores a single value", 0x80010014u, 79, -1, -1, false},
        {"bit 31 ignores a currency", 0x80000000u, 1, -1, -1, false},
        {"kind 40", 0x28, 1, -1, -1, false},
        {"kind 18", 0x12, 1, -1, -1, false},
    };
    for (const Case& c : cases) {
        int32_t currencies[Tessarine::MoneyClassify_Count];
        uint32_t singles[QMHeroUnit::kSingleValueCount];
        // The expected state is the current one with at most one entry changed, so a write to a
        // wrong slot fails as well. Values set by earlier cases simply carry over.
        std::copy(std::begin(hero->currencies), std::end(hero->currencies), currencies);
        std::copy(std::begin(hero->singleValues), std::end(hero->singleValues), singles);
        if (c.currency >= 0) currencies[c.currency] = c.value;
        // The array starts at the first single-value kind, so the kind has to be shifted down to
        // an index.
        if (c.single >= 0) singles[c.single - QMHeroUnit::kSingleValueFirst] = static_cast<uint32_t>(c.value);
        moneyEvents = 0;
        valueEvents.clear();

        Tessarine::NetPacket_IntInt packet(113);
        packet.n1 = static_cast<int>(c.word);
        packet.n2 = c.value;
        Receive(packet);
        EXPECT_TRUE(std::equal(std::begin(currencies), std::end(currencies), hero->currencies)) << c.what;
        EXPECT_TRUE(std::equal(std::begin(singles), std::end(singles), hero->singleValues)) << c.what;
        // A currency raises its event once, with or without notify bits, unlike the single values,
        // which stay silent without them.
        EXPECT_EQ(moneyEvents, c.currency >= 0 ? 1 : 0) << c.what;
        EXPECT_EQ(valueEvents.size(), c.announced ? 1u : 0u) << c.what;
    }

    // Kind 19: the level, and what the new level unlocks.
    EXPECT_FALSE(hero->FindSubject("HeroProbeHigh"));
    valueEvents.clear();
    Tessarine::NetPacket_IntInt level(113);
    // No notify bit is set, yet the level is announced; the last number of the event, 0, is the
    // lead hero's unit number.
    level.n1 = 19;
    level.n2 = 20;
    Receive(level);
    EXPECT_EQ(hero->get_Level(), 20);
    EXPECT_TRUE(hero->FindSubject("HeroProbeHigh"));
    EXPECT_EQ(valueEvents, (std::vector<std::vector<int>>{{Tessarine::SVC_Level, 20, 0}}));
}

TEST_F(HeroHandlers, SixtyFourBitSingleValues) {
    const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
    ASSERT_TRUE(hero);
    struct Case {
        long long kind;
        long long value;
        int set;  // the value set, or -1
    };
    // The kind is taken from the low 16 bits and must lie between 1 and 39: 0x10002 is kind 2. The
    // last row has the bit pattern 0x8000000000000001, whose low half would be the valid kind 1,
    // but it is dropped because the top bit is set. The value 1 << 40 shows that more than 32 bits
    // get through.
    const Case cases[] = {
        {1, 1LL << 40, 1}, {39, 5, 39}, {0x10002, 6, 2}, {0, 7, -1}, {40, 8, -1}, {-1, 9, -1}, {-0x7FFFFFFFFFFFFFFFLL, 10, -1},
    };
    for (const Case& c : cases) {
        unsigned long long values[QMHeroUnit::kSingleValue64Count];
        std::copy(std::begin(hero->singleValues64), std::end(hero->singleValues64), values);
        // Kinds start at 1 and the array at 0.
        if (c.set >= 0) values[c.set - 1] = static_cast<unsigned long long>(c.value);
        Tessarine::NetPacket_IntInt64 packet(114);
        packet.n1 = c.kind;
        packet.n2 = c.value;
        Receive(packet);
        EXPECT_TRUE(std::equal(std::begin(values), std::end(values), hero->singleValues64)) << c.kind;
    }
}

TEST_F(HeroHandlers, UnitLevelsLightTheActivityButtonsAndPlayTheSound) {
    const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
    ASSERT_TRUE(hero);
    NetPacket_SynchBuddy hire = BuddyPacket(1, 1, 1);
    Receive(hire);
    ASSERT_EQ(hero->hiredBuddies.size(), 1u);
    std::vector<std::vector<int>> events;
    hero->singleValueEvent += [&events](Tessarine::SingleValueClassify k, int value, int at) {
        events.push_back({static_cast<int>(k), value, at});
    };
    // Level 30 is the one the hooks report as opening an activity, so 31 is asked about but lights
    // nothing.
    hooks.opensAt = 30;

    struct Case {
        const char* what;
        bool layer;
        int unit;
        int level;
        std::vector<int> asked;
        std::vector<std::pair<int, int>> buttons;
        bool changed;
    };
    // Cases without the main game layer come first: it stays once made.
    const Case cases[] = {
        {"no main game layer", false, 1, 30, {}, {}, true},
        {"a level that opens an activity", true, 1, 30, {30}, {{34, 1}, {39, 1}}, true},
        {"another level", true, 1, 31, {31}, {}, true},
        {"no such unit", true, 2, 30, {}, {}, false},
        {"a negative index", true, -1, 30, {}, {}, false},
    };
    for (const Case& c : cases) {
        // Entered at the first case that wants the layer. Lead hero and buddy stay the same, so
        // the event listener keeps working.
        if (c.layer && !App()->getMainGameLayer()) {
            ASSERT_NO_FATAL_FAILURE(EnterMainScene());
        }
        hooks.askedLevels.clear();
        hooks.buttons.clear();
        events.clear();
        Tessarine::NetPacket_IntInt packet(115);
        packet.n1 = c.unit;
        packet.n2 = c.level;
        Receive(packet);
        // The hooks are asked about the new level only for a unit that exists and with a layer
        // present; the other cases leave the list empty.
        EXPECT_EQ(hooks.askedLevels, c.asked) << c.what;
        EXPECT_EQ(hooks.buttons, c.buttons) << c.what;
        if (c.changed) {
            // Level and event do not depend on the layer: the first case changes both without one.
            EXPECT_EQ(hero->hiredBuddies[0]->attribute->Level, c.level) << c.what;
            EXPECT_EQ(events, (std::vector<std::vector<int>>{{Tessarine::SVC_Level, c.level, c.unit}})) << c.what;
        } else {
            EXPECT_TRUE(events.empty()) << c.what;
        }
    }

    // The level-up sound of the configuration: a second start at once is
    // swallowed by the repeat guard only when the handler played it.
    const char* driver = ::getenv("SDL_AUDIODRIVER");
    // Copied now, because a later setenv may invalidate the text that getenv returned. Afterwards
    // the pointer is only tested for null, which tells an unset variable from an empty one.
    const std::string savedDriver = driver ? driver : "";
    // Ends a sound engine left over from earlier use, so the next one starts with the dummy driver
    // and needs no real audio device.
    CocosDenshion::SimpleAudioEngine::end();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string sound = WritableFolder() + "/levup.wav";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before anything plays it.
    std::ofstream(sound, std::ios::binary) << SilentWav();
    App()->getConfig().AddAttribEx("Sound/LevUp") = sound.c_str();
    // Where no audio can be opened this part is skipped, since the return values below would say
    // nothing about the handler.
    if (CocosDenshion::SimpleAudioEngine::sharedEngine()->willPlayBackgroundMusic()) {
        Tessarine::NetPacket_IntInt packet(115);
        packet.n1 = 1;
        packet.n2 = 32;
        Receive(packet);
        // Zero means the start was refused. The second try after 0.2 seconds succeeds, which shows
        // that the file itself can be played and that the refusal came from the sound the handler
        // had just started.
        EXPECT_EQ(App()->PlaySound(sound.c_str(), false), 0u);
        cocos2d::CCClock::advance(0.2);
        EXPECT_NE(App()->PlaySound(sound.c_str(), false), 0u);
    }
    // The engine is ended again before the variable is restored, so later tests do not inherit one
    // that runs on the dummy driver.
    CocosDenshion::SimpleAudioEngine::end();
    if (driver) ::setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
}

TEST_F(HeroHandlers, ANewShowNameIsAnnounced) {
    const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
    ASSERT_TRUE(hero);
    std::vector<std::pair<int, int>> events;
    hero->playerEvent += [&events](Tessarine::PlayerEvent e, int v) { events.push_back({static_cast<int>(e), v}); };
    Tessarine::NetPacket_String packet(390);
    packet.str1 = "NewName";
    Receive(packet);
    EXPECT_STREQ(hero->get_ShowName().c_str(), "NewName");
    // The show name and the role name are separate; the packet changes the first alone.
    EXPECT_STREQ(hero->get_Name().c_str(), "role7");
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(TakeToast(), "恭喜改名成功！");
}

TEST_F(HeroHandlers, NoticesReachTheLeadHerosList) {
    const stl::shared_ptr<QMHeroUnit> hero = LoadHero();
    ASSERT_TRUE(hero);
    Tessarine::NetPacket_Tipinfo tip(135);
    tip.tipId = 5;
    tip.kind = "SystemAward";
    tip.data1 = "title";
    tip.data2 = "text";
    // Id 135 goes both ways: received it brings a notice, sent empty it asks for more.
    Receive(tip);
    ASSERT_TRUE(hero->notices->FindTipinfo(5));
    EXPECT_STREQ(hero->notices->FindTipinfo(5)->text.c_str(), "text");

    Tessarine::NetPacket_MailList mail(137);
    Tessarine::MailListUnit entry;
    entry.id = 6;
    entry.kind = "SystemGift";
    entry.data = "gift";
    // One entry of a mail list lands in the same list of notices as a single notice does, and is
    // found by its id.
    mail.entries.push_back(entry);
    Receive(mail);
    EXPECT_TRUE(hero->notices->FindTipinfo(6));

    Tessarine::NetPacket_Int64 del(136);
    del.n1 = 5;
    Receive(del);
    EXPECT_FALSE(hero->notices->FindTipinfo(5));
    // Notice 6 is still there, so this deletion asks for nothing; the request comes with the one
    // that empties the list.
    EXPECT_TRUE(TakeFrames().empty());
    del.n1 = 6;
    Receive(del);
    // The last notice gone, more are asked for.
    Tessarine::NetPacket_Null more(135);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{FrameOf(more)});
}

TEST_F(HeroHandlers, WithoutALeadHeroNothingHappens) {
    // The point of the whole test: packet 40 has not been received, so the handlers find nobody to
    // act on.
    ASSERT_FALSE(App()->getLeadHero());
    std::vector<Bytes> frames;
    {
        // Wallet byte 0x80 is wallet 0 with the complete bit, a page that a lead hero would answer
        // with an echo. The same goes for most of the others: the end of the wallets, the subject
        // page, the end marker and the loading buddy would each send a frame.
        NetPacket_WalletSynchClient complete = WalletPage(0, 0x80, {{1, 1, 1}});
        NetPacket_WalletSynchClient done = WalletPage(255, 0, {});
        NetPacket_SynchSubject page(41);
        page.sequenceA = 0;
        NetPacket_SynchSubject end(41);
        end.sequenceA = -1;
        end.sequenceB = -1;
        NetPacket_EnableSubject enable(42);
        NetPacket_SynchBuddy buddy = BuddyPacket(1, 1, 0);
        Tessarine::NetPacket_IntInt single(113);
        single.n2 = 5;
        Tessarine::NetPacket_IntInt level(115);
        Tessarine::NetPacket_String name(390);
        name.str1 = "x";
        Tessarine::NetPacket_Tipinfo tip(135);
        Tessarine::NetPacket_Int64 del(136);
        NetPacket* packets[] = {&complete, &done, &page, &end, &enable, &buddy, &single, &level, &name, &tip, &del};
        // The packets are turned into frames at once, so different packet types can go through one
        // loop and outlive their scope as plain bytes.
        for (NetPacket* p : packets) frames.push_back(FrameOf(*p));
    }
    for (const Bytes& frame : frames) {
        ReceiveFrame(frame);
        EXPECT_TRUE(TakeFrames().empty()) << IdOf(frame);
    }
    // The show-name packet would have brought up a toast with a hero present.
    EXPECT_EQ(TakeToast(), "");
    EXPECT_FALSE(App()->getLeadHero());
}

}  // namespace heropackethandlers_test
