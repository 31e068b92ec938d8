#pragma once
// The hero's home: the farm (at most six fields, ploughed, planted, ripe,
// harvested and levelled), the pet house friends clean once a day, crops
// stolen from friends (five a day) and the goddess throne, where the hero's
// goddess gathers experience at home or at a friend's, and a friend's goddess
// may stay. Growth, gift and gathering times are timers of the time pool.
// Requests test locally (a toast names the refusal) and then send; the
// server's replies arrive through the handlers below. "Me" is the hero's
// plain name, compared without case.

#include <cstdint>
#include <map>
#include <vector>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}  // namespace Android
}  // namespace Iocp

namespace Tessarine {

class NetPacket_Int;
class NetPacket_IntInt;
class NetPacket_IntString;
class NetPacket_IntIntString;
class NetPacket_Plant;
class NetPacket_FriendFarmData;
class QMTimePoolSubject;
class QMSocietySubject;
enum TimePoolClassify : int32_t;

enum FarmPlantClassify : int32_t {
    FarmPlant_Money = 0,
    FarmPlant_Exp = 1,
    FarmPlant_Vitality = 2,
};

// Codes of the home's events, of OnSynchClientData, of the cemetery replies,
// of Cemetery_GetData and of CheckFuncAvailable.
enum HomeFuncEvent : int32_t {
    HFE_FeedCount = 2,
    HFE_FedOther = 3,
    HFE_PetHouseTimer = 4,
    HFE_ChickenState = 5,
    HFE_PetHouseChanged = 6,
    HFE_Steal = 7,
    HFE_Plant = 8,
    HFE_Ripe = 9,
    HFE_Harvest = 10,
    HFE_Expand = 11,
    HFE_FieldLevel = 12,
    HFE_GoddessAway = 13,
    HFE_GuestArrived = 14,
    HFE_GoddessHome = 15,
    HFE_DriveOut = 16,
    HFE_GuestLeft = 17,
    HFE_MyGoddessExp = 18,
    HFE_GuestExp = 19,
    HFE_MyGoddessSecs = 20,
    HFE_GuestSecs = 21,
    HFE_SpeedUp = 25,
    HFE_OwnThroneLevel = 23,
    HFE_HostThroneLevel = 24,
    HFE_FarmFunc = 27,
    HFE_PetHouseFunc = 28,
    HFE_GoddessFunc = 29,
};

struct FarmFieldUnit {
    FarmPlantClassify kind = FarmPlant_Money;
    int32_t quality = 0;
    int32_t state = 0;  // 0 not ploughed, 1 empty, 2 growing, 3 ripe
    uint32_t level = 1;
    kdx_singlebyte::XString text;
};

class QMHomeSubject : public QMSubject {
public:
    enum ChickenState : int32_t {
        Chicken_None = 0,
        Chicken_Waiting = 1,
        Chicken_Preparing = 2,
        Chicken_GiftReady = 3,
    };

    typedef KDX::MultDelegate<void(HomeFuncEvent, int, int, const kdx_singlebyte::XString&)> FarmEventT;
    typedef KDX::MultDelegate<void(HomeFuncEvent, int, const kdx_singlebyte::XString&)> ThroneEventT;

    static constexpr unsigned int c_MaxFields = 6;
    static constexpr unsigned int c_StealsPerDay = 5;
    static constexpr unsigned short c_FeedPacket = 90;
    static constexpr unsigned short c_PlantPacket = 91;
    static constexpr unsigned short c_HarvestPacket = 93;
    static constexpr unsigned short c_ExpandPacket = 94;
    static constexpr unsigned short c_FieldUpPacket = 95;
    static constexpr unsigned short c_StealPacket = 96;
    static constexpr unsigned short c_FriendFarmPacket = 98;
    static constexpr unsigned short c_FindGoddessPacket = 102;
    static constexpr unsigned short c_CemeteryPacket = 105;

    QMHomeSubject();
    ~QMHomeSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    void PrepareSerializeXml(signed char, signed char) override {}
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override {}
    const char* get_SubjectName() const override { return "Home"; }
    int get_Version() const override { return 1; }

    // ---- requests: test (toast on refusal), then send; true when sent ----
    bool TestFeedChicken(const kdx_singlebyte::XString& owner) const;
    bool FeedChicken(const kdx_singlebyte::XString& owner);
    bool TestPlant(unsigned int index, int kind, int quality, bool pay) const;
    bool Plant(unsigned int index, int kind, int quality, bool pay);
    bool TestHarvest(unsigned int index, bool speedUp, bool pay) const;
    bool Harvest(unsigned int index, bool speedUp, bool pay = true);
    bool TestExpandField() const;
    bool ExpandField(bool pay = true);
    bool TestFieldUpLevel(unsigned int index, bool pay) const;
    bool FieldUpLevel(unsigned int index, bool pay = true);
    bool TestStealPlant(const kdx_singlebyte::XString& friendName, unsigned int index, bool show) const;
    bool StealPlant(const kdx_singlebyte::XString& friendName, unsigned int index, bool show = true);
    bool QueryFriendFarmData(const kdx_singlebyte::XString& name);
    bool Cemetery_TestMyCemeteryCanLive() const;
    bool Cemetery_TestLiveInCemetery(const kdx_singlebyte::XString& owner) const;
    bool Cemetery_LiveInCemetery(const kdx_singlebyte::XString& owner, bool show = true);
    bool Cemetery_FindMyGodness();
    // driveOut: send away the guest at my throne (16), else end my goddess's stay (15).
    // False when the test refuses.
    bool Cemetery_EndExpAward(bool driveOut, bool show = true);
    bool Cemetery_TestSpeedUpExpAward(bool pay) const;
    bool Cemetery_SpeedUpExpAward();

    // ---- queries ----
    int32_t GetFeedCount() const { return feedCount; }
    bool HadFedTheirChicken(const kdx_singlebyte::XString& owner) const;
    stl::shared_ptr<FarmFieldUnit> GetFarmfieldUnit(unsigned int index) const;
    // The gold cost of the first crop row of that kind and quality, -1 without.
    static int GetPlantCost(int kind, int quality);
    // Gold to finish a wait of that many seconds at once:
    // max(1, trunc(((seconds + 60) div 60) x 0.5)).
    static int SpeedUpCost(int seconds);
    unsigned int GetLastStealTimes() const;
    // The field count while below six, else -1.
    int GetExpandbleFieldIndex() const;
    int GetFieldUpLevelState(unsigned int index) const;
    int GetPrayUpLevelState() const;
    int CheckFuncAvailable(int code) const;
    int Cemetery_GetData(int code) const;
    ChickenState GetChickenState() const { return chickenState; }
    bool IsMe(const kdx_singlebyte::XString& name) const;
    kdx_singlebyte::XString MyName() const;

    // ---- replies applied ----
    void OnSynchClientData(int code, int a, int b);
    void AddFeedName(const kdx_singlebyte::XString& name, int a);
    void OnStealFriendPlant(const kdx_singlebyte::XString& friendName, uint32_t bits, uint32_t count);
    void OnCemeterySynchClientData(int code, int value, const kdx_singlebyte::XString& text);
    void OnExpandField(unsigned int index);

    std::vector<kdx_singlebyte::XString> cleanedByMe;  // "IFed"
    std::vector<kdx_singlebyte::XString> cleanedMine;  // "FedMine"
    std::map<kdx_singlebyte::XString, uint32_t> stolenToday;
    kdx_singlebyte::XString lastThrone;
    FarmEventT farmEvent;
    ThroneEventT throneEvent;
    int32_t feedCount;
    uint32_t feedAward;
    ChickenState chickenState;
    std::vector<stl::shared_ptr<FarmFieldUnit>> fields;
    uint32_t stealCount;
    uint32_t throneOpen;
    uint32_t throneLevel;
    kdx_singlebyte::XString goddessHost;   // "MyFireLive"
    kdx_singlebyte::XString throneGuest;   // "GuestName"
    uint32_t hostThroneLevel;

private:
    stl::shared_ptr<QMTimePoolSubject> TimePool() const;
    stl::shared_ptr<QMSocietySubject> Society() const;
    void OnTimer(TimePoolClassify kind, int seconds, int length);
    // A farm reply's field index within the six fields; logs the refusal.
    static bool FieldIndexAccepted(int code, int index);

    // The time pool whose timer event this subject follows.
    stl::shared_ptr<QMTimePoolSubject> timerSource;
};

// The home's replies (89-96, 98, 99, 105, 106) for the lead hero's home
// subject; 98 and 99 go to the friend's home screen while it shows.
void ProcessPacket_HomeFuncEvent(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_FeedChicken(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
void ProcessPacket_FarmfieldPlant(Iocp::Android::TcpClient* client, NetPacket_Plant& packet);
void ProcessPacket_FarmfieldRiped(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_FarmfieldHarvest(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_FarmfieldExpand(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_FarmfieldUpLevel(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_StealPlant(Iocp::Android::TcpClient* client, NetPacket_IntIntString& packet);
void ProcessPacket_FriendFarmData(Iocp::Android::TcpClient* client, NetPacket_FriendFarmData& packet);
void ProcessPacket_FriendChickenState(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
void ProcessPacket_HomeCemeteryStr(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
void ProcessPacket_HomeCemeteryInt(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// Every handler of the home and the friend list.
void RegisterHomePacketHandlers();

}  // namespace Tessarine
