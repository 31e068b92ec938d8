/*
 * Applies the game server's hero packets to the lead hero and sends the requests that keep the
 * loading exchange moving. LoadHero makes the hero and asks for the first wallet page; each
 * completed wallet is answered with a request for the next, and the end marker with a request for
 * the subjects. Buddies of the loading exchange are likewise fetched one by one, each reply naming
 * the slot just received. Handlers fetch the hero anew for a packet and hold a share of it until
 * they return. The one state kept here is the entered scene name, written by the map entry's
 * completion.
 */
#include "unit/HeroPacketHandlers.h"

#include <algorithm>
#include <cstdint>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "net/NetDispatch.h"
#include "subject/SubjectPages.h"
#include "tables/AttributeContent.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"

namespace Tessarine {

namespace heropackethandlers_detail {

// Packet ids this file answers with.
const unsigned short c_PacketSynchSubject = 41;
const unsigned short c_PacketSynchBuddy = 58;
const unsigned short c_PacketWalletSynchClient = 67;

// The wallets the lead hero has fetched; every other unit only wallet 0.
const unsigned c_HeroWalletCount = 6;
// Leaves the wallet number once the completion flag is masked off the same byte.
const unsigned char c_WalletNumberBits = 0x7F;

// Kind word of 113: bit 31 ignores the packet, bits 16-30 ask to announce it.
const uint32_t c_SingleDataIgnoreBit = 0x80000000u;
const uint32_t c_SingleDataNotifyBits = 0x7FFF0000u;
const uint32_t c_SingleDataKindBits = 0xFFFFu;
const int c_LastCurrencyKind = 6;

// Main buttons lit when a buddy's level opens an activity effect.
const int c_ActivityButtonA = 34;
const int c_ActivityButtonB = 39;

const char* const c_RenamedText = "恭喜改名成功！";
const char* const c_LevelUpSoundKey = "Sound/LevUp";

// A function-local static is built on the first call, so a caller does not depend on the order in
// which globals are set up, and the reference stays valid while the program runs.
kdx_singlebyte::XString& EnteredSceneName() {
    static kdx_singlebyte::XString s_enteredSceneName;
    return s_enteredSceneName;
}

// Without an application object the packet is dropped silently.
void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

_AttributeList<BuddyAttribute>& BuddyRecords() {
    return AttributeContent::__LoadAttributeList__<BuddyAttribute>("db/BuddyAttribute.xml");
}

// The map entry waits for the scene's pack; the completion keeps its own copy
// of the packet, as the received one dies with the dispatch.
struct EnterSceneCompletion {
    explicit EnterSceneCompletion(const NetPacket_EnterScene& received) : packet(received) {}

    void operator()(const kdx_singlebyte::XString&, bool ok) const {
        AppDelegate* app = sharedAppDelegate();
        if (!app) return;
        // The entered scene name is left as it was here, so it still names the last map that was
        // really handed on.
        if (!ok) {
            app->SwitchTo_LoginScene(false);
            return;
        }
        // Stored before the switch, so that code run by the switch already reads the new name.
        EnteredSceneName() = packet.sceneName;
        app->SwitchTo_GameMainScene(packet, true);
    }

    NetPacket_EnterScene packet;
};

// The sorted buddy list follows a buddy that took another's slot, so that it
// never lists one the hero no longer has.
void ReplaceSortedBuddy(QMHeroUnit& hero, const stl::shared_ptr<QMBuddyUnit>& old,
                        const stl::shared_ptr<QMBuddyUnit>& buddy) {
    std::vector<stl::shared_ptr<QMBuddyUnit>>& sorted = hero.sortedBuddies;
    std::vector<stl::shared_ptr<QMBuddyUnit>>::iterator found = std::find(sorted.begin(), sorted.end(), old);
    // The old buddy may be missing from the sorted list; then nothing is removed and the new one
    // is still inserted.
    if (found != sorted.end()) sorted.erase(found);
    // The list runs by ascending record id. With ids 3, 7, 9 and buddy 5 taking the place of 7,
    // the erase leaves 3, 9 and the walk stops at 9, giving 3, 5, 9. A buddy without a record
    // counts as 0 and goes to the front; the walk also stops at an entry that is null or has no
    // record.
    const uint32_t id = buddy->buddyAttribute ? buddy->buddyAttribute->ID : 0;
    std::vector<stl::shared_ptr<QMBuddyUnit>>::iterator at = sorted.begin();
    while (at != sorted.end() && *at && (*at)->buddyAttribute && (*at)->buddyAttribute->ID < id) ++at;
    sorted.insert(at, buddy);
}

template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

}  // namespace heropackethandlers_detail

// This is the live string, not a copy: the next map entry changes what a held reference shows.
const kdx_singlebyte::XString& GetEnteredSceneName() {
    return heropackethandlers_detail::EnteredSceneName();
}

// ---- the loading exchange ----

void ProcessPacket_LoadHero(Iocp::Android::TcpClient*, NetPacket_LoadHero& packet) {
    using namespace heropackethandlers_detail;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // The flag shares its byte with the profession, so it is saved first and then cleared:
    // CreateLeadRole must see the plain number. With bit 7 as the flag, 0x83 goes on as profession
    // 3.
    const bool noWalletRequest = (packet.profession & NetPacket_LoadHero::c_NoWalletRequestBit) != 0;
    packet.profession = static_cast<unsigned char>(packet.profession & ~NetPacket_LoadHero::c_NoWalletRequestBit);
    // A hero that could not be prepared still gets its wallets asked for.
    app->CreateLeadRole(packet);
    if (noWalletRequest) return;
    // Unit 0, wallet 0 starts the chain that ProcessPacket_WalletSynchClient carries on from its
    // replies.
    NetPacket_WalletSynchClient request(c_PacketWalletSynchClient);
    request.unit = 0;
    request.wallet = 0;
    request.count = 0;
    app->netSend(request);
}

void ProcessPacket_WalletSynchClient(Iocp::Android::TcpClient*, NetPacket_WalletSynchClient& packet) {
    using namespace heropackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    // The end marker has to be tested before the completion bit, as the step to the next unit
    // below relies on a unit number under 255.
    if (packet.unit == NetPacket_WalletSynchClient::c_AllWalletsUnit) {
        NetPacket_Int subjects(c_PacketSynchSubject);
        subjects.n1 = 0;
        Send(subjects);
        return;
    }
    if (packet.wallet & NetPacket_WalletSynchClient::c_WalletCompleteBit) {
        unsigned unit = packet.unit;
        // Traced: unit 0 with wallet 2 complete asks for unit 0, wallet 3. Unit 0 with wallet 5
        // gives 6, which reaches the count, so unit 1, wallet 0 is next. Unit 1 has a single
        // wallet and goes straight on to unit 2, wallet 0.
        unsigned wallet = (packet.wallet & c_WalletNumberBits) + 1u;
        if (unit != 0 || wallet >= c_HeroWalletCount) {
            // unit is below 255 here, so the next one still fits the byte.
            ++unit;
            wallet = 0;
        }
        packet.unit = static_cast<unsigned char>(unit);
        packet.wallet = static_cast<unsigned char>(wallet);
        // The received packet itself is sent back, with only its unit, wallet and id set anew.
        packet.id = c_PacketWalletSynchClient;
        Send(packet);
        return;
    }
    // Both numbers come from the packet and are checked before the unit uses them; a page out of
    // range is dropped whole.
    if (packet.wallet >= c_HeroWalletCount || packet.count > NetPacket_WalletSynchClient::c_MaxGoods) return;
    const stl::shared_ptr<QMEquipableUnit> unit = hero->get_EquipableUnit(static_cast<unsigned>(packet.unit));
    if (!unit) return;
    // Applies the goods, or refreshes the whole wallet for an empty page.
    unit->OnWalletSynchClient(packet);
}

void ProcessPacket_SynchSubject(Iocp::Android::TcpClient*, NetPacket_SynchSubject& packet) {
    // The hero may be an empty pointer here; it is handed on without a test.
    ApplySubjectPage(heropackethandlers_detail::LeadHero(), packet);
}

void ProcessPacket_EnableSubject(Iocp::Android::TcpClient*, NetPacket_EnableSubject& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // Stays empty for owner 0, where the page concerns the lead hero and no layer is needed.
    stl::shared_ptr<QMHeroUnit> shown;
    if (packet.owner != 0) {
        // The player on show is kept by the main game layer.
        CMainGameLayer* layer = app->getMainGameLayer();
        if (!layer) return;
        shown = AppDelegate::getSceneHooks()->getShownPlayerHero(layer);
    }
    ApplyEnableSubject(app->getLeadHero(), shown, packet);
}

void ProcessPacket_DeleteSubject(Iocp::Android::TcpClient*, NetPacket_DeleteSubject& packet) {
    ApplyDeleteSubject(packet);
}

void ProcessPacket_EnterScene(Iocp::Android::TcpClient*, NetPacket_EnterScene& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    const heropackethandlers_detail::EnterSceneCompletion copy(packet);
    const KDX::Delegate<void(const kdx_singlebyte::XString&, bool)> completion(copy);
    // The scene does not change in this handler; EnterSceneCompletion does that when the pack
    // check reports its result.
    app->CheckAndDownloadAssemble(packet.packKey.c_str(), completion);
}

// ---- buddies ----

void ProcessPacket_SynchBuddy(Iocp::Android::TcpClient*, NetPacket_SynchBuddy& packet) {
    using namespace heropackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || packet.recordId == 0) return;
    const BuddyAttribute* record = BuddyRecords().FindAttribute(packet.recordId);
    if (!record) return;
    // Read now, because the bit is masked out of the mode further down while Buddy_Add__ still
    // needs it.
    const bool dismissed = (packet.mode & NetPacket_SynchBuddy::c_DismissedBit) != 0;

    // The GUID of a record can be the null one, which names the hero itself.
    const stl::shared_ptr<QMBuddyUnit> hired =
        stl::dynamic_pointer_cast<QMBuddyUnit>(hero->get_EquipableUnit(record->Guid));
    // The cast above gives null for the hero itself, so a null GUID cannot be taken for a hired
    // buddy. A buddy already hired is not built again; the report matters only if it dismisses the
    // buddy.
    if (hired) {
        if (dismissed) hero->Buddy_Fire(hired->unitIndex, false);
        return;
    }
    // A known buddy among the dismissed ones is hired back from its record instead of being made
    // twice.
    if (hero->Buddy_FindFiredBuddy(record->Guid)) {
        if (!dismissed) hero->Buddy_Hire(record, false);
        return;
    }

    const stl::shared_ptr<QMBuddyUnit> buddy = stl::shared_ptr<QMBuddyUnit>::make();
    // A buddy that cannot be initialized leaves the hero's lists untouched, and no further one is
    // asked for.
    if (!buddy->Initialize(hero, packet)) return;
    // With the flag gone the mode compares as a plain number: 0 and 1 add the buddy, higher modes
    // put it into an existing slot.
    packet.mode = static_cast<unsigned char>(packet.mode & ~NetPacket_SynchBuddy::c_DismissedBit);
    if (packet.mode <= 1) {
        hero->Buddy_Add__(buddy, dismissed, false);
    } else if (packet.slot >= 1 && packet.slot <= hero->hiredBuddies.size()) {
        // Slots count from 1, so slot 2 is hiredBuddies[1]. The old buddy is kept in hand before
        // its place is overwritten, as the sorted list is searched for that very pointer.
        const stl::shared_ptr<QMBuddyUnit> old = hero->hiredBuddies[packet.slot - 1u];
        hero->hiredBuddies[packet.slot - 1u] = buddy;
        ReplaceSortedBuddy(*hero, old, buddy);
        // Called last, when both lists already hold the new buddy.
        hero->Buddy_Modify(packet.slot, false);
    }
    if (packet.mode == 0) {
        // The buddies of the loading exchange come one by one.
        NetPacket_Int next(c_PacketSynchBuddy);
        next.n1 = packet.slot & 0x7F;
        Send(next);
    }
}

void ProcessPacket_FireBuddy(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = heropackethandlers_detail::LeadHero();
    if (!hero) return;
    hero->Buddy_Fire(static_cast<unsigned>(packet.n1), false);
}

void ProcessPacket_SynchBuddyLevel(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace heropackethandlers_detail;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    const stl::shared_ptr<QMHeroUnit> hero = app->getLeadHero();
    if (!hero) return;
    const unsigned index = static_cast<unsigned>(packet.n1);
    const int level = packet.n2;
    const stl::shared_ptr<QMEquipableUnit> unit = hero->get_EquipableUnit(index);
    if (!unit) return;
    // The button effects need the main layer; the level itself is applied with or without it.
    if (CMainGameLayer* layer = app->getMainGameLayer()) {
        AppSceneHooks* hooks = AppDelegate::getSceneHooks();
        if (hooks->testisOpenActivityEffect(layer, level) == 1) {
            hooks->setMainBtnEffect(layer, c_ActivityButtonA, 1);
            hooks->setMainBtnEffect(layer, c_ActivityButtonB, 1);
        }
    }
    // The record gets the new level before OnLevelChanged runs, so that code reading the record
    // there finds the current number.
    if (unit->attribute) unit->attribute->Level = level;
    hero->OnLevelChanged(index, level);
    const kdx_singlebyte::XString sound = app->getConfig().FindAttribValueEx(c_LevelUpSoundKey);
    app->PlaySound(sound.c_str(), false);
}

void ProcessPacket_SynchBuddyExp(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = heropackethandlers_detail::LeadHero();
    if (!hero) return;
    const stl::shared_ptr<QMEquipableUnit> unit = hero->get_EquipableUnit(static_cast<unsigned>(packet.n1));
    if (!unit) return;
    unit->AddExp(static_cast<unsigned>(packet.n2), false);
}

// ---- single values and the show name ----

void ProcessPacket_SynchSingleData(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace heropackethandlers_detail;
    // The kind word packs flags and kind: 0x00010014 has the ignore bit clear, a notify bit set
    // and kind 20.
    const uint32_t word = static_cast<uint32_t>(packet.n1);
    if (word & c_SingleDataIgnoreBit) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    const int kind = static_cast<int>(word & c_SingleDataKindBits);
    const int value = packet.n2;
    // Level is tested ahead of the ranges below, so its kind goes this way whatever its number.
    if (kind == SVC_Level) {
        if (hero->attribute) hero->attribute->Level = value;
        hero->OnLevelChanged(0, value);
    } else if (kind <= c_LastCurrencyKind) {
        // Kinds 0 to 6. The mask leaves no negative kind, so the upper bound is enough.
        hero->ChgCurrency(static_cast<MoneyClassify>(kind), value, false, false, false, false);
    } else if (kind >= QMHeroUnit::kSingleValueFirst &&
               kind < QMHeroUnit::kSingleValueFirst + QMHeroUnit::kSingleValueCount) {
        // One set bit among 16 to 30 is enough to ask for the announcement.
        const bool notify = (word & c_SingleDataNotifyBits) != 0;
        hero->ModifySingleValue(static_cast<SingleValueClassify>(kind), static_cast<unsigned>(value), false, notify);
    }
}

void ProcessPacket_SynchSingleDataUInt64(Iocp::Android::TcpClient*, NetPacket_IntInt64& packet) {
    using namespace heropackethandlers_detail;
    // A negative kind has its top bit set and is ignored, much like bit 31 in packet 113.
    if (packet.n1 < 0) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    // Only the low 16 bits name the kind; the bits above them have no effect here, unlike the
    // notify bits of packet 113.
    const int kind = static_cast<int>(static_cast<unsigned long long>(packet.n1) & c_SingleDataKindBits);
    // These kinds count from 1, so 0 is refused as well as one past the last.
    if (kind < 1 || kind > QMHeroUnit::kSingleValue64Count) return;
    hero->ModifySingleValueUint64(static_cast<SingleValueUint64Classify>(kind),
                                  static_cast<unsigned long long>(packet.n2), false);
}

void ProcessPacket_SynchPlayerName(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    using namespace heropackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || !hero->attribute) return;
    // The name is stored first, so that the label and the event's listeners work with the new one.
    hero->attribute->ShowName = packet.str1;
    hero->ShowNameLabel();
    hero->playerEvent(PlayerEvent_NameChanged, 0);
    PlayerNotices::Get().Toast(__language_translate_utf8(c_RenamedText), 3, false);
}

// ---- notices ----

void ProcessPacket_TipinfoAdd(Iocp::Android::TcpClient*, NetPacket_Tipinfo& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = heropackethandlers_detail::LeadHero();
    // The raw pointer is null without a hero, and is valid only while the local share above is
    // held.
    ApplyTipinfoAdd(hero.get(), packet);
}

void ProcessPacket_TipinfoDel(Iocp::Android::TcpClient*, NetPacket_Int64& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = heropackethandlers_detail::LeadHero();
    ApplyTipinfoDel(hero.get(), packet);
}

void ProcessPacket_TipinfoQueryMailList(Iocp::Android::TcpClient*, NetPacket_MailList& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = heropackethandlers_detail::LeadHero();
    ApplyTipinfoMailList(hero.get(), packet);
}

// ---- registration ----

void RegisterHeroPacketHandlers() {
    using heropackethandlers_detail::Register;
    // Ids 41, 58 and 67 go both ways: the handlers above also send requests under the same
    // numbers.
    Register<NetPacket_LoadHero, &ProcessPacket_LoadHero>(40);
    Register<NetPacket_SynchSubject, &ProcessPacket_SynchSubject>(41);
    Register<NetPacket_EnableSubject, &ProcessPacket_EnableSubject>(42);
    Register<NetPacket_DeleteSubject, &ProcessPacket_DeleteSubject>(43);
    Register<NetPacket_EnterScene, &ProcessPacket_EnterScene>(44);
    Register<NetPacket_SynchBuddy, &ProcessPacket_SynchBuddy>(58);
    Register<NetPacket_Int, &ProcessPacket_FireBuddy>(60);
    Register<NetPacket_WalletQuerySlot, &ProcessPacket_WalletSlotCount>(62);
    Register<NetPacket_WalletSlotChanged, &ProcessPacket_WalletSlotChanged>(63);
    Register<NetPacket_WalletSlotNumber, &ProcessPacket_WalletSlotNumber>(64);
    Register<NetPacket_Int, &ProcessPacket_WalletSortMerge>(65);
    Register<NetPacket_WalletRemoveSlot, &ProcessPacket_WalletRemoveSlot>(66);
    Register<NetPacket_WalletSynchClient, &ProcessPacket_WalletSynchClient>(67);
    Register<NetPacket_Int, &ProcessPacket_TreasureWalletSecs>(70);
    Register<NetPacket_IntInt, &ProcessPacket_EquipDigHole>(76);
    Register<NetPacket_AwardItemsShowTip, &ProcessPacket_AwardItemsShowTip>(79);
    Register<NetPacket_IntInt, &ProcessPacket_SynchSingleData>(113);
    Register<NetPacket_IntInt64, &ProcessPacket_SynchSingleDataUInt64>(114);
    Register<NetPacket_IntInt, &ProcessPacket_SynchBuddyLevel>(115);
    Register<NetPacket_IntInt, &ProcessPacket_SynchBuddyExp>(116);
    Register<NetPacket_Tipinfo, &ProcessPacket_TipinfoAdd>(135);
    Register<NetPacket_Int64, &ProcessPacket_TipinfoDel>(136);
    Register<NetPacket_MailList, &ProcessPacket_TipinfoQueryMailList>(137);
    Register<NetPacket_String, &ProcessPacket_SynchPlayerName>(390);
}

}  // namespace Tessarine
