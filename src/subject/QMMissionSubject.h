#pragma once
// The player's story and side missions: the completed set as a bitset and the
// accepted missions with their progress, kept sorted for the mission screens.
// NPC talks accept and hand in; the server confirms with packets 84 to 86.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Delegate.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "net/NetPacket.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSubject.h"
#include "tables/ItemAttribute.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class MissionAttribute;
class QMMissionSubject;
class QMFamousUnit;
class QMBuddyUnit;

enum MissionEvent : int {
    MissionEvent_Accepted = 0,      // (id, record value)
    MissionEvent_Dropped = 1,       // (id, 0)
    MissionEvent_Completed = 2,     // (id, 0)
    MissionEvent_Progress = 3,      // (id, new record value)
    MissionEvent_OwnerLevel = 4,    // (0, 0)
};

// One accepted mission.
class QMMission {
public:
    QMMission() : sortTag(0), recordValue(0), record(nullptr) {}

    // Empty for an id without a record, or for a null record.
    static stl::shared_ptr<QMMission> make(unsigned int id);
    static stl::shared_ptr<QMMission> make(const MissionAttribute* record);

    // Met goals first, main-line before side missions, higher ids first.
    void FillSorttag(const QMMissionSubject* subject);
    // The record's id; 0 without a record.
    unsigned int GetID() const;

    // Order of the accepted list.
    uint32_t sortTag;
    // The progress the server reports ("R"); 0 when accepted.
    int32_t recordValue;
    // Not owned: records live as long as the table store.
    const MissionAttribute* record;
};

class QMMissionSubject : public QMSubject {
public:
    typedef KDX::MultDelegate<void(QMMissionSubject*, MissionEvent, unsigned int, long)> MissionEventT;
    typedef std::vector<stl::shared_ptr<QMMission>> MissionList;

    // Ids above this are ignored: the id decides how far the bitset grows.
    static constexpr unsigned int c_MaxMissionId = 0x100000;
    static constexpr size_t c_MaxAccepted = 20;
    // The completed bitset grows in steps of this many words.
    static constexpr size_t c_CompletedStep = 20;
    // Main-line missions offered this many levels early.
    static constexpr unsigned int c_AheadLevels = 30;

    QMMissionSubject();
    ~QMMissionSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // The page's text is the base64 of the completed words (little-endian);
    // each accepted mission is an "M" child with "ID" and "R".
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    // Subscribes to the hero's wallets and buddies (once, however often it
    // runs) and lets every goal look at the buddies.
    void FinishSerializeXml(signed char load, signed char flag) override;
    void OnOwnerLevelChanged(int level) override;
    const char* get_SubjectName() const override { return "Mission"; }
    int get_Version() const override { return 1; }

    bool IsCompleted(unsigned int id) const;
    // False for null; otherwise the goal's answer.
    bool IsPayable(QMMission* mission) const;
    stl::shared_ptr<QMMission> LookforMission(unsigned int id) const;

    // The accepted mission (existing or new); empty when it cannot be accepted.
    stl::shared_ptr<QMMission> AcceptMission(unsigned int id, bool = false);
    // The handed-in mission; empty when the goal is not met or the awards do
    // not fit the bag.
    stl::shared_ptr<QMMission> CompleteMission(unsigned int id, bool = false);
    // The dropped mission; send also asks the server to drop it (packet 85).
    stl::shared_ptr<QMMission> DeleteMission(unsigned int id, bool send);

    bool _CheckAcceptMission(const MissionAttribute* record, unsigned int extraLevels) const;
    // True when the mission's award items fit the bag; otherwise a toast.
    bool _CheckAdward(QMMission* mission) const;

    // The records the hero may accept now, highest "RequireMinLevel" first;
    // aheadOne adds at most one main-line mission up to 30 levels early.
    size_t LookforAcceptableMission(std::vector<const MissionAttribute*>& out, bool aheadOne) const;
    // True when a side mission is offered that the previous call did not list.
    bool IsHaveNewMission();
    // Forgets the list IsHaveNewMission compares with.
    void ResetNewMissionList() { lastOffered.clear(); }

    void ChangeRecode(QMMission* mission, int value, bool = false);

    // Forwarded to every accepted mission's goal.
    void OnEquipmentForged(EquipSlotClassify slot, unsigned int level);
    void OnFamourChanged(const QMFamousUnit* famous);
    // The handlers the subject subscribes with.
    void OnGoodsChanged(QMWallet* wallet, WalletEvent kind, long value);
    void OnBuddyChanged(const stl::shared_ptr<QMBuddyUnit>& buddy, BuddyEvent kind, int value);
    // For the home subject's event (kind 0: a building changed).
    void OnBuildingChanged(int kind, int value);
    void OnHomeChanged(HomeFuncEvent kind, int value, int, const kdx_singlebyte::XString&);

    MissionEventT event;
    // Bit m % 32 of word m / 32 set = mission m completed.
    std::vector<uint32_t> completed;
    // At most c_MaxAccepted, sorted by sort tag.
    MissionList accepted;

private:
    void SortAccepted();
    void SetCompletedBit(unsigned int id);
    void Unsubscribe();

    // Side-mission ids IsHaveNewMission listed last time.
    std::vector<unsigned int> lastOffered;
    // The hero subscribed to; its weak self tells whether it is still there.
    QMHeroUnit* subscribedHero;
    stl::weak_ptr<QMHeroUnit> subscribedAlive;
    stl::shared_ptr<QMHomeSubject> subscribedHome;
};

// Packets 84 (id, record value), 85 (id), 86 (id) and 87 for the lead hero's subject.
void ProcessPacket_MissionAccept(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_MissionDelete(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_MissionComplete(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_MissionAwardGoods(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void RegisterMissionPacketHandlers();

}  // namespace Tessarine
