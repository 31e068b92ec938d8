/*
 * Runs the hero's farm, pet house and throne on the client. A request passes a local test, which
 * as a rule names the refusal in a toast, then sends one packet and changes nothing here. The
 * state moves when the server's reply reaches OnSynchClientData, AddFeedName, OnStealFriendPlant
 * or OnCemeterySynchClientData, which also raise farmEvent or throneEvent. A loaded page gives the
 * starting state, and FinishSerializeXml then hooks the time pool. Count-downs come from the
 * owner's time pool and friends' data from its society subject; either may be absent, so both are
 * tested before use.
 */
#include "subject/QMHomeSubject.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "net/packets/FarmPackets.h"
#include "subject/QMSocietySubject.h"
#include "subject/QMTimePoolSubject.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/MoneyClassify.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmhomesubject_detail {

using kdx_singlebyte::XString;

const unsigned int c_ToastShort = 3;
const unsigned int c_ToastLong = 5;

// Cemetery request codes of packet 105.
const int c_LiveIn = 13;
const int c_EndMyStay = 15;
const int c_DriveOutGuest = 16;
const int c_SpeedUpStay = 25;

const char* const c_NotPloughedText = "该块农田还未开垦";
const char* const c_LandNotOpenText = "该块土地还未开垦";
const char* const c_NotGatheringText = "你的女神没有在聚灵中";

void Toast(const char* text, unsigned int mode = c_ToastShort) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), mode, false);
}

// For text that is already translated and filled in; a raw literal belongs in Toast, which does
// the translating.
void ToastText(const XString& text, unsigned int mode = c_ToastShort) {
    PlayerNotices::Get().Toast(text.c_str(), mode, false);
}

// "你的%s不足" with the currency's translated name.
void ToastMoneyNotEnough(int kind) {
    XString text;
    text.Format(__language_translate_format_utf8("你的%s不足"), __language_translate_utf8(ItemAddValueName(kind)));
    ToastText(text);
}

// A format with one name filled in.
void ToastName(const char* format, const XString& name, unsigned int mode = c_ToastShort) {
    XString text;
    text.Format(__language_translate_format_utf8(format), name.c_str());
    ToastText(text, mode);
}

// Without an app the packet is dropped quietly. A request that returns true therefore means that
// the local test passed, not that the server agreed.
void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void SendIntString(unsigned short id, int number, const XString& text) {
    NetPacket_IntString packet(id);
    packet.n1 = number;
    packet.str1 = text;
    Send(packet);
}

// Names compare without case, here and in ListHas and IsMe, which build on this.
bool SameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool ListHas(const std::vector<XString>& list, const XString& name) {
    return std::any_of(list.begin(), list.end(), [&name](const XString& n) { return SameName(n, name); });
}

// The daily lists name each player once, however often a reply repeats.
void AddOnce(std::vector<XString>& list, const XString& name) {
    if (!ListHas(list, name)) list.push_back(name);
}

// The speed-up price of a count-down: half a gold a started minute, at least one.
TimePoolClassify FieldTimer(unsigned int index) {
    // Counts on the field timers being numbered one after another: field 2 uses TPC_FarmField0 +
    // 2.
    return static_cast<TimePoolClassify>(TPC_FarmField0 + static_cast<int>(index));
}

// The state numbers used throughout: 0 not ploughed, 1 ploughed and empty, 2 growing, 3 ripe.
stl::shared_ptr<FarmFieldUnit> NewField(int32_t state) {
    stl::shared_ptr<FarmFieldUnit> field = stl::shared_ptr<FarmFieldUnit>::make();
    field->state = state;
    return field;
}

// Gathered experience of a stay on a throne of `level` whose timer has run
// `passed` seconds (-1 once it is gone): the level's rate a minute, twice the
// rate once the stay has ended.
int GatheredExp(unsigned int level, int passed, bool timerRunning) {
    // Level 1 reads row 0, and a level beyond the table uses its last row. With a rate of 30 a
    // minute, 150 seconds give 2 whole minutes and so 60; 59 seconds give 0, as does a timer that
    // has only just started. Once the timer is gone the answer is 30 * 2 = 60.
    const std::vector<int>& rates = theAtt.prayExpPerMin;
    if (level == 0 || rates.empty()) return 0;
    const size_t row = std::min<size_t>(level - 1, rates.size() - 1);
    // Held at 64 bits so that the product cannot overflow before it is clamped to int below.
    const long long rate = rates[row];
    long long exp;
    if (passed < 1)
        exp = timerRunning ? 0 : rate * 2;
    else
        exp = rate * (passed / 60);
    if (exp > INT_MAX) return INT_MAX;
    if (exp < INT_MIN) return INT_MIN;
    return static_cast<int>(exp);
}

// Used where a negative number would be taken for something other than a time, as in
// CheckFuncAvailable.
int AtLeastZero(int value) {
    return value < 0 ? 0 : value;
}

}  // namespace qmhomesubject_detail

namespace hsd = qmhomesubject_detail;
using kdx_singlebyte::XString;

QMHomeSubject::QMHomeSubject()
    : feedCount(0),
      feedAward(0),
      chickenState(Chicken_None),
      stealCount(0),
      throneOpen(0),
      throneLevel(0),
      hostThroneLevel(0) {}

QMHomeSubject::~QMHomeSubject() {
    // The pool's event holds a pointer to this object, so the handler must be taken off before the
    // object goes. timerSource remembers which pool was hooked, whatever the owner points to by
    // now.
    if (timerSource) timerSource->event -= QMTimePoolSubject::TimerEvent::DelegateType(this, &QMHomeSubject::OnTimer);
}

// Resets the counters and throne levels only; the fields and the name lists are filled by
// SerializeXml.
bool QMHomeSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    feedCount = 0;
    feedAward = 0;
    chickenState = Chicken_None;
    stealCount = 0;
    throneOpen = 0;
    throneLevel = 0;
    hostThroneLevel = 0;
    return true;
}

// One routine for both directions: `load` decides whether each call reads or writes, so the
// attribute names cannot drift apart. throneOpen and hostThroneLevel are not part of the page, and
// a load leaves them as they are.
bool QMHomeSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    SerializeXmlAttCvtEx(load, node, "FeedCount", feedCount);
    SerializeXmlEnumAtt(load, node, "ChickenState", chickenState);
    SerializeXmlAttCvtEx(load, node, "FeedAward", feedAward);
    SerializeXmlAttCvtEx(load, node, "IFed", cleanedByMe);
    SerializeXmlAttCvtEx(load, node, "FedMine", cleanedMine);
    SerializeXmlAttCvtEx(load, node, "StealTimes", stealCount);
    if (load) {
        // Cleared before the farm node is looked for, so a page without one leaves no fields at
        // all.
        fields.clear();
        if (kdx_singlebyte::XmlNode* farm = node.FindFirstNode("farm")) {
            for (const REF<kdx_singlebyte::XmlNode>& child : farm->m_Nodes) {
                // The cap keeps every index below c_MaxFields, the range that the requests and the
                // replies accept.
                if (fields.size() >= c_MaxFields) break;
                // Children of another name are skipped without using up an index, so a field's
                // index is its place among the "field" nodes.
                if (!child || std::strcmp(child->m_NameText.name.c_str(), "field") != 0) continue;
                stl::shared_ptr<FarmFieldUnit> field = stl::shared_ptr<FarmFieldUnit>::make();
                SerializeXmlEnumAtt(load, *child, "State", field->state);
                SerializeXmlAttCvtEx(load, *child, "Level", field->level);
                SerializeXmlEnumAtt(load, *child, "Quality", field->quality);
                SerializeXmlEnumAtt(load, *child, "Classify", field->kind);
                fields.push_back(field);
            }
            // A farm node without any field still gives the hero one ploughed, empty field.
            if (fields.empty()) fields.push_back(hsd::NewField(1));
        }
    } else {
        // This adds the first field to the live list too, not just to the written page.
        if (fields.empty()) fields.push_back(hsd::NewField(1));
        if (kdx_singlebyte::XmlNode* farm = node.AddNode(XString("farm"))) {
            for (const stl::shared_ptr<FarmFieldUnit>& field : fields) {
                kdx_singlebyte::XmlNode* child = farm->AddNode(XString("field"));
                if (!child || !field) continue;
                SerializeXmlEnumAtt(load, *child, "State", field->state);
                SerializeXmlAttCvtEx(load, *child, "Level", field->level);
                SerializeXmlEnumAtt(load, *child, "Quality", field->quality);
                SerializeXmlEnumAtt(load, *child, "Classify", field->kind);
            }
        }
    }
    SerializeXmlAttCvtEx(load, node, "CemeteryLev", throneLevel);
    SerializeXmlAttCvtEx(load, node, "MyFireLive", goddessHost);
    SerializeXmlAttCvtEx(load, node, "GuestName", throneGuest);
    return true;
}

// The old pool is unhooked before the new one is looked up, so calling this after every load never
// leaves two handlers on a pool or one on a pool no longer used.
void QMHomeSubject::FinishSerializeXml(signed char, signed char) {
    const QMTimePoolSubject::TimerEvent::DelegateType handler(this, &QMHomeSubject::OnTimer);
    if (timerSource) timerSource->event -= handler;
    timerSource = TimePool();
    if (timerSource) timerSource->event += handler;
}

// ---- requests ----

bool QMHomeSubject::TestFeedChicken(const XString& houseOwner) const {
    // The hero's own pet house has rules of its own before the shared once-a-day test: nothing
    // while the gift is being prepared, and no further cleaning once the count has reached 2.
    if (IsMe(houseOwner)) {
        if (chickenState == Chicken_Preparing) {
            hsd::Toast("宠物正在准备礼物");
            return false;
        }
        // Any state left other than waiting passes here, without the once-a-day test below.
        if (chickenState != Chicken_Waiting) return true;
        if (feedCount > 1) {
            hsd::Toast("宠舍已经很干净了");
            return false;
        }
    }
    // Reached for other players' houses and for the hero's own while it waits; cleanedByMe holds
    // the houses done today.
    if (HadFedTheirChicken(houseOwner)) {
        hsd::Toast("同一个宠舍每天只能清扫一次");
        return false;
    }
    return true;
}

bool QMHomeSubject::FeedChicken(const XString& houseOwner) {
    // An empty name is refused without a toast.
    if (houseOwner.IsEmpty() || !TestFeedChicken(houseOwner)) return false;
    NetPacket_String packet(c_FeedPacket);
    packet.str1 = houseOwner;
    hsd::Send(packet);
    return true;
}

bool QMHomeSubject::TestPlant(unsigned int index, int kind, int quality, bool pay) const {
    // An index past the list gives null, which is treated like an unploughed field.
    const stl::shared_ptr<FarmFieldUnit> field = GetFarmfieldUnit(index);
    if (!field) {
        hsd::Toast(hsd::c_NotPloughedText);
        return false;
    }
    switch (field->state) {
        case 1: {
            // -1 means that the table has no row for this crop and quality, while 0 is a crop that
            // costs nothing and skips the gold test.
            const int cost = GetPlantCost(kind, quality);
            if (cost == -1) {
                hsd::Toast("获取作物数据错误");
                return false;
            }
            // With `pay` false the price is not looked at, so a screen can ask whether planting is
            // possible apart from the money. A missing owner counts as not enough gold.
            if (cost > 0 && pay && !(owner && owner->TestChgCurrency(MoneyClassify_Gold, -cost))) {
                hsd::ToastMoneyNotEnough(MoneyClassify_Gold);
                return false;
            }
            // The last condition is a time pool; without one the answer is false and no toast is
            // shown.
            return static_cast<bool>(TimePool());
        }
        case 0:
            hsd::Toast(hsd::c_NotPloughedText);
            return false;
        case 2:
        case 3:
            hsd::Toast("该块农田中尚有作物");
            return false;
        default:
            return false;
    }
}

// The unnamed last argument has no effect: the test runs with `pay` true, so the gold is checked
// before anything is sent.
bool QMHomeSubject::Plant(unsigned int index, int kind, int quality, bool) {
    if (!TestPlant(index, kind, quality, true)) return false;
    NetPacket_Plant packet(c_PlantPacket);
    packet.fieldIndex = index;
    packet.cropKind = kind;
    packet.quality = quality;
    hsd::Send(packet);
    return true;
}

bool QMHomeSubject::TestHarvest(unsigned int index, bool speedUp, bool pay) const {
    stl::shared_ptr<FarmFieldUnit> field;
    if (index < c_MaxFields) field = GetFarmfieldUnit(index);
    if (!field || field->state == 0) {
        hsd::Toast(hsd::c_NotPloughedText);
        return false;
    }
    switch (field->state) {
        case 1:
            hsd::Toast("该块农田中没有作物");
            return false;
        // A ripe crop passes at once; `speedUp` and `pay` matter only while it is growing.
        case 3:
            return true;
        case 2: {
            if (!speedUp) {
                hsd::Toast("作物尚未成熟");
                return false;
            }
            const stl::shared_ptr<QMTimePoolSubject> pool = TimePool();
            if (!pool) {
                hsd::Toast("作物时间计算错误");
                return false;
            }
            if (!pay) return true;
            const int seconds = pool->GetTimerLastSecs(hsd::FieldTimer(index));
            // A finished timer must leave before the price is worked out, because SpeedUpCost asks
            // at least 1 gold even for 0 seconds.
            if (seconds == 0) return true;
            if (!(owner && owner->TestChgCurrency(MoneyClassify_Gold, -SpeedUpCost(seconds)))) {
                hsd::ToastMoneyNotEnough(MoneyClassify_Gold);
                return false;
            }
            return true;
        }
        default:
            return false;
    }
}

bool QMHomeSubject::Harvest(unsigned int index, bool speedUp, bool) {
    // Money is checked here in the same way as in Plant, but only a speed-up of a growing crop has
    // a price.
    if (!TestHarvest(index, speedUp, true)) return false;
    NetPacket_IntInt packet(c_HarvestPacket);
    packet.n1 = static_cast<int>(index);
    packet.n2 = speedUp ? 1 : 0;
    hsd::Send(packet);
    return true;
}

bool QMHomeSubject::TestExpandField() const {
    if (fields.size() >= c_MaxFields) {
        hsd::Toast("你的农田已没有待开垦的土地了");
        return false;
    }
    const std::vector<FarmfieldOpenAttribute>& rows = theAtt.farmfieldOpens;
    // The number of fields is also the index of the next one and of its table row: with 3 fields,
    // row 3 holds the level and the copper needed for the fourth.
    if (fields.size() >= rows.size()) {
        hsd::Toast("未找到开垦数据");
        return false;
    }
    if (!owner) return false;
    const FarmfieldOpenAttribute& row = rows[fields.size()];
    // Level is tested before money, so a hero short of both hears about the level.
    if (owner->get_Level() < row.value1) {
        hsd::Toast("你的等级不足");
        return false;
    }
    if (!owner->TestChgCurrency(MoneyClassify_Copper, -row.value2)) {
        hsd::ToastMoneyNotEnough(MoneyClassify_Copper);
        return false;
    }
    return true;
}

bool QMHomeSubject::ExpandField(bool) {
    if (!TestExpandField()) return false;
    NetPacket_Null packet(c_ExpandPacket);
    hsd::Send(packet);
    return true;
}

bool QMHomeSubject::TestFieldUpLevel(unsigned int index, bool pay) const {
    if (index >= c_MaxFields) {
        hsd::Toast(hsd::c_LandNotOpenText);
        return false;
    }
    const stl::shared_ptr<FarmFieldUnit> field = GetFarmfieldUnit(index);
    // A missing field counts as state 0. The tests below let only state 1 through, which also
    // guarantees that `field` is not null from there on.
    const int32_t state = field ? field->state : 0;
    if (state == 2 || state == 3) {
        hsd::Toast("需要先收取作物才能进行土地升级");
        return false;
    }
    if (state != 1) {
        hsd::Toast("需要先开垦土地才能升级");
        return false;
    }
    const std::vector<FarmfieldUpLevelAttribute>& rows = theAtt.farmfieldUpLevels;
    // The field's present level picks the row for the next step, so a level equal to the number of
    // rows is the highest.
    if (field->level >= rows.size()) {
        hsd::Toast("该块土地已达到最大等级");
        return false;
    }
    const FarmfieldUpLevelAttribute& row = rows[field->level];
    // `pay` false leaves out the gold price only; a price in another currency is tested either
    // way.
    if (pay || row.value2 != MoneyClassify_Gold) {
        if (!(owner && owner->TestChgCurrency(static_cast<MoneyClassify>(row.value2), -row.value3))) {
            hsd::ToastMoneyNotEnough(row.value2);
            return false;
        }
    }
    return true;
}

bool QMHomeSubject::FieldUpLevel(unsigned int index, bool) {
    if (!TestFieldUpLevel(index, true)) return false;
    NetPacket_Int packet(c_FieldUpPacket);
    packet.n1 = static_cast<int>(index);
    hsd::Send(packet);
    return true;
}

bool QMHomeSubject::TestStealPlant(const XString& friendName, unsigned int index, bool show) const {
    // An empty name or an index out of range is refused without a toast, even with `show` set. The
    // range must be tested before the shift below.
    if (friendName.IsEmpty() || index >= c_MaxFields) return false;
    const char* refusal = nullptr;
    // Both masks keep one bit a field: index 2 is bit value 4, so a stolen mask of 5 means that
    // fields 0 and 2 are done.
    const uint32_t bit = 1u << index;
    const std::map<XString, uint32_t>::const_iterator stolen = stolenToday.find(friendName);
    const stl::shared_ptr<QMSocietySubject> society = Society();
    const SocietyAttribute* entry = society ? society->FindSociety(friendName) : nullptr;
    // The order decides which reason is shown, and it also guards the pointer: `entry` is known to
    // be set by the time its stealable fields are read.
    if (stealCount >= c_StealsPerDay)
        refusal = "你今天已经没有偷菜的机会了";
    else if (stolen != stolenToday.end() && (stolen->second & bit) != 0)
        refusal = "你今天已经偷过这块地了";
    else if (!entry || !entry->IsFriend())
        refusal = "对方不是你的好友，无法偷取";
    else if ((entry->stealableFields & bit) == 0)
        refusal = "无法偷取这块地";
    if (!refusal) return true;
    if (show) hsd::Toast(refusal);
    return false;
}

bool QMHomeSubject::StealPlant(const XString& friendName, unsigned int index, bool show) {
    // `show` governs the toast alone; the packet goes out whenever the test passes.
    if (!TestStealPlant(friendName, index, show)) return false;
    hsd::SendIntString(c_StealPacket, static_cast<int>(index), friendName);
    return true;
}

bool QMHomeSubject::QueryFriendFarmData(const XString& name) {
    if (name.IsEmpty()) return false;
    NetPacket_String packet(c_FriendFarmPacket);
    packet.str1 = name;
    hsd::Send(packet);
    return true;
}

bool QMHomeSubject::Cemetery_TestMyCemeteryCanLive() const {
    // An unopened throne is reported first, then one that is already taken by a guest.
    if (throneOpen == 0) {
        hsd::Toast("功能尚未开启");
        return false;
    }
    if (!throneGuest.IsEmpty()) {
        hsd::Toast("我的王座内有女神了");
        return false;
    }
    return static_cast<bool>(TimePool());
}

bool QMHomeSubject::Cemetery_TestLiveInCemetery(const XString& throneOwner) const {
    // The hero's own throne is judged by this subject's own data; any other throne goes by what
    // the society entry says, and its owner must be a friend.
    if (IsMe(throneOwner)) return Cemetery_TestMyCemeteryCanLive() && TimePool();
    const stl::shared_ptr<QMSocietySubject> society = Society();
    const SocietyAttribute* entry = society ? society->FindSociety(throneOwner) : nullptr;
    if (!entry || !entry->IsFriend()) {
        hsd::Toast("对方不是你的好友");
        return false;
    }
    if (!entry->ThroneIsFree()) {
        hsd::Toast("对方的王座已经有女神在聚灵了");
        return false;
    }
    return true;
}

// The throne's owner travels as the text beside the request code, and the unnamed flag is ignored.
bool QMHomeSubject::Cemetery_LiveInCemetery(const XString& throneOwner, bool) {
    if (!Cemetery_TestLiveInCemetery(throneOwner)) return false;
    hsd::SendIntString(c_CemeteryPacket, hsd::c_LiveIn, throneOwner);
    return true;
}

bool QMHomeSubject::Cemetery_FindMyGodness() {
    if (goddessHost.IsEmpty()) {
        hsd::Toast("我的女神不在祈祷中");
        return false;
    }
    // A goddess on the hero's own throne needs no search, so no packet is sent.
    if (IsMe(goddessHost)) {
        hsd::Toast("我的女神在家里呢");
        return false;
    }
    NetPacket_Null packet(c_FindGoddessPacket);
    hsd::Send(packet);
    return true;
}

bool QMHomeSubject::Cemetery_EndExpAward(bool driveOut, bool) {
    // `driveOut` picks the side: true sends the guest off the hero's throne, false ends the stay
    // of the hero's own goddess. Each needs its own name to be set, and the packet carries an
    // empty text.
    if (driveOut && throneGuest.IsEmpty()) {
        hsd::Toast("王座中没有正在聚灵的其它女神");
        return false;
    }
    if (!driveOut && goddessHost.IsEmpty()) {
        hsd::Toast(hsd::c_NotGatheringText);
        return false;
    }
    hsd::SendIntString(c_CemeteryPacket, driveOut ? hsd::c_DriveOutGuest : hsd::c_EndMyStay, XString());
    return true;
}

bool QMHomeSubject::Cemetery_TestSpeedUpExpAward(bool pay) const {
    if (goddessHost.IsEmpty()) {
        hsd::Toast(hsd::c_NotGatheringText);
        return false;
    }
    const stl::shared_ptr<QMTimePoolSubject> pool = TimePool();
    // Without a pool there is no time to price, so the test passes, as it does when `pay` is
    // false.
    if (!pay || !pool) return true;
    const int seconds = pool->GetTimerLastSecs(TPC_CemeteryAway);
    // As with a harvest, a finished stay must not be charged the minimum of 1.
    if (seconds == 0) return true;
    if (!(owner && owner->TestChgCurrency(MoneyClassify_Gold, -SpeedUpCost(seconds)))) {
        hsd::ToastMoneyNotEnough(MoneyClassify_Gold);
        return false;
    }
    return true;
}

bool QMHomeSubject::Cemetery_SpeedUpExpAward() {
    if (!Cemetery_TestSpeedUpExpAward(true)) return false;
    hsd::SendIntString(c_CemeteryPacket, hsd::c_SpeedUpStay, XString());
    return true;
}

// ---- queries ----

bool QMHomeSubject::HadFedTheirChicken(const XString& houseOwner) const {
    return hsd::ListHas(cleanedByMe, houseOwner);
}

// Null for an index past the list; callers have to test it.
stl::shared_ptr<FarmFieldUnit> QMHomeSubject::GetFarmfieldUnit(unsigned int index) const {
    if (index < fields.size()) return fields[index];
    return stl::shared_ptr<FarmFieldUnit>();
}

int QMHomeSubject::SpeedUpCost(int seconds) {
    // Wide enough that a huge count of seconds cannot overflow.
    const long long minutes = (static_cast<long long>(seconds) + 60) / 60;
    const long long price = static_cast<long long>(static_cast<double>(minutes) * 0.5);
    if (price < 1) return 1;
    return price > INT_MAX ? INT_MAX : static_cast<int>(price);
}

int QMHomeSubject::GetPlantCost(int kind, int quality) {
    // The price is limited to INT_MAX, since a larger unsigned number could turn negative as an
    // int and be mistaken for the -1 that means no row.
    for (const PlantAttribute& row : theAtt.plants) {
        if (static_cast<int>(row.value1) == kind && static_cast<int>(row.value2) == quality)
            return static_cast<int>(std::min<uint32_t>(row.value4, INT_MAX));
    }
    return -1;
}

unsigned int QMHomeSubject::GetLastStealTimes() const {
    // Compared first because the numbers are unsigned: subtracting a larger count would wrap to a
    // huge remainder.
    return stealCount >= c_StealsPerDay ? 0 : c_StealsPerDay - stealCount;
}

// The index the next opened field will get, or -1 when the farm is full.
int QMHomeSubject::GetExpandbleFieldIndex() const {
    return fields.size() < c_MaxFields ? static_cast<int>(fields.size()) : -1;
}

// 0 means the upgrade is open, -1 that there is none for the field as it stands (missing, not
// empty or at its top level), and -2 that the hero's level is too low. Money is left to
// TestFieldUpLevel.
int QMHomeSubject::GetFieldUpLevelState(unsigned int index) const {
    const stl::shared_ptr<FarmFieldUnit> field = GetFarmfieldUnit(index);
    const std::vector<FarmfieldUpLevelAttribute>& rows = theAtt.farmfieldUpLevels;
    if (!field || field->state != 1 || field->level >= rows.size()) return -1;
    if (!owner || owner->get_Level() < rows[field->level].value1) return -2;
    return 0;
}

// The same three answers as GetFieldUpLevelState, here for the hero's throne; -1 also covers a
// throne that is not open.
int QMHomeSubject::GetPrayUpLevelState() const {
    const std::vector<PrayUpLevelAtt>& rows = theAtt.prayUpLevels;
    if (throneOpen == 0 || throneLevel >= rows.size()) return -1;
    if (!owner || owner->get_Level() < rows[throneLevel].value1) return -2;
    return 0;
}

int QMHomeSubject::CheckFuncAvailable(int code) const {
    switch (code) {
        case HFE_FarmFunc:
            // The first field that is empty or ripe decides: field 0 ripe and field 1 empty gives
            // 2, the other way round gives 1. With neither, the answer is 0.
            for (const stl::shared_ptr<FarmFieldUnit>& field : fields) {
                if (!field) continue;
                if (field->state == 1) return 1;
                if (field->state == 3) return 2;
            }
            return 0;
        case HFE_PetHouseFunc: {
            // Zero or more is the time left, with 0 for a gift that is ready; -1 means no time
            // pool. While nothing is being prepared, -2 says the hero has cleaned its own house
            // today and -3 that it has not.
            if (chickenState == Chicken_GiftReady) return 0;
            if (chickenState == Chicken_Preparing) {
                const stl::shared_ptr<QMTimePoolSubject> pool = TimePool();
                // Kept apart from the negative answers below.
                return pool ? hsd::AtLeastZero(pool->GetTimerLastSecs(TPC_PetHouse)) : -1;
            }
            return HadFedTheirChicken(MyName()) ? -2 : -3;
        }
        case HFE_GoddessFunc: {
            // 0 covers both a goddess who is not away and a stay whose time is up.
            if (goddessHost.IsEmpty()) return 0;
            const stl::shared_ptr<QMTimePoolSubject> pool = TimePool();
            return pool ? hsd::AtLeastZero(pool->GetTimerLastSecs(TPC_CemeteryAway)) : -1;
        }
        default:
            return -1;
    }
}

int QMHomeSubject::Cemetery_GetData(int code) const {
    const stl::shared_ptr<QMTimePoolSubject> pool = TimePool();
    switch (code) {
        case HFE_MyGoddessExp: {
            if (goddessHost.IsEmpty() || !pool) return 0;
            // The rate follows the throne she sits on: the hero's own level at home, the host's
            // level elsewhere.
            const unsigned int level = IsMe(goddessHost) ? throneLevel : hostThroneLevel;
            return hsd::GatheredExp(level, pool->GetTimerPassedSecs(TPC_CemeteryAway),
                                    pool->HasTimer(TPC_CemeteryAway));
        }
        case HFE_GuestExp:
            if (throneGuest.IsEmpty() || !pool) return 0;
            // A guest gathers at the level of the hero's throne, timed by the home timer and not
            // by the away timer.
            return hsd::GatheredExp(throneLevel, pool->GetTimerPassedSecs(TPC_CemeteryHome),
                                    pool->HasTimer(TPC_CemeteryHome));
        case HFE_MyGoddessSecs:
            if (goddessHost.IsEmpty() || !pool) return 0;
            return hsd::AtLeastZero(pool->GetTimerLastSecs(TPC_CemeteryAway));
        case HFE_GuestSecs:
            if (throneGuest.IsEmpty() || !pool) return 0;
            return hsd::AtLeastZero(pool->GetTimerLastSecs(TPC_CemeteryHome));
        case HFE_OwnThroneLevel:
            // The unsigned levels are capped so that they cannot come out negative.
            return static_cast<int>(std::min<uint32_t>(throneLevel, INT_MAX));
        case HFE_HostThroneLevel:
            return static_cast<int>(std::min<uint32_t>(hostThroneLevel, INT_MAX));
        default:
            return 0;
    }
}

bool QMHomeSubject::IsMe(const XString& name) const {
    // The test for empty matters when there is no owner: MyName is then empty as well, and an
    // empty name would otherwise match it.
    return !name.IsEmpty() && hsd::SameName(name, MyName());
}

XString QMHomeSubject::MyName() const {
    return owner ? owner->get_Name() : XString();
}

// ---- replies applied ----

bool QMHomeSubject::FieldIndexAccepted(int code, int index) {
    // Checked while the index is still signed, so a negative one from the server is refused before
    // it is cast to unsigned.
    if (index >= 0 && index < static_cast<int>(c_MaxFields)) return true;
    cocos2d::CCLog("home: farm reply %d for field %d refused", code, index);
    return false;
}

void QMHomeSubject::OnSynchClientData(int code, int a, int b) {
    // Cases that end in `break` share the one farmEvent at the bottom; those that `return` raise
    // none there. An unknown code is ignored.
    switch (code) {
        case HFE_FeedCount:
            feedCount = a;
            break;
        case HFE_ChickenState:
            chickenState = static_cast<ChickenState>(a);
            // The cleaning count follows the state: above 1 it is set to the full 2, and at 1 a
            // new round begins with no cleanings and an empty list of helpers. Other values leave
            // both alone.
            if (a > 1) {
                feedCount = 2;
            } else if (a == 1) {
                feedCount = 0;
                cleanedMine.clear();
            }
            break;
        case HFE_Expand:
            // OnExpandField announces each field it adds, so this case returns and does not raise
            // the event a second time.
            if (FieldIndexAccepted(code, a)) OnExpandField(static_cast<unsigned int>(a));
            return;
        case HFE_Plant:
        case HFE_Ripe:
        case HFE_Harvest:
        case HFE_FieldLevel: {
            if (!FieldIndexAccepted(code, a)) return;
            // Makes sure that the field exists before it is dereferenced on the next line. If the
            // reply is ahead of the list, listeners get the expansion events first and then the
            // one for this reply.
            OnExpandField(static_cast<unsigned int>(a));
            FarmFieldUnit& field = *fields[static_cast<size_t>(a)];
            if (code == HFE_Plant) {
                // One number carries both: the low four bits are the quality and the rest is the
                // kind, so 35 is kind 2 with quality 3.
                field.kind = static_cast<FarmPlantClassify>(b >> 4);
                field.quality = b & 0xF;
                field.state = 2;
                field.text.Empty();
            } else if (code == HFE_Ripe) {
                field.state = 3;
            } else if (code == HFE_Harvest) {
                // Only the state goes back; kind and quality keep the harvested crop's values
                // until the next planting.
                field.state = 1;
            } else {
                field.level = static_cast<uint32_t>(b);
            }
            break;
        }
        default:
            return;
    }
    farmEvent(static_cast<HomeFuncEvent>(code), a, b, XString());
}

void QMHomeSubject::OnExpandField(unsigned int index) {
    if (index >= c_MaxFields) {
        cocos2d::CCLog("home: expansion to field %u refused", index);
        return;
    }
    // Fills every gap up to the index: with 2 fields and index 4, fields 2, 3 and 4 are added with
    // an event each. An index already in the list does nothing.
    while (fields.size() < index + 1) {
        stl::shared_ptr<FarmFieldUnit> field = hsd::NewField(1);
        // Stored before the event, so a listener can fetch the field by the index it is given.
        fields.push_back(field);
        farmEvent(HFE_Expand, static_cast<int>(fields.size() - 1), 0, XString());
    }
}

void QMHomeSubject::AddFeedName(const XString& name, int a) {
    // -1 in `a` means that the hero cleaned the named player's house. Otherwise `name` cleaned the
    // hero's house and `a` is the new count; if that was the hero, the name goes into both lists,
    // which is what makes the once-a-day test hold at home.
    const bool mine = IsMe(name);
    if (mine || a == -1) hsd::AddOnce(cleanedByMe, name);
    if (a == -1) {
        hsd::ToastName("你清扫了%s的宠舍", name);
        farmEvent(HFE_FedOther, -1, 0, name);
        // Leaves here because the hero's own count and helpers are not touched by cleaning
        // elsewhere.
        return;
    }
    hsd::AddOnce(cleanedMine, name);
    feedCount = a;
    farmEvent(HFE_FeedCount, a, 0, XString());
    // A count above 1 picks the wording that says the pet has gone to prepare its gift.
    if (mine)
        hsd::Toast(a > 1 ? "你清扫了自己的宠舍，宠物已经去准备感谢礼物了" : "你清扫了自己的宠舍");
    else
        hsd::ToastName(a > 1 ? "%s清扫了你的宠舍，宠物已经去准备感谢礼物了" : "%s清扫了你的宠舍", name);
}

void QMHomeSubject::OnStealFriendPlant(const XString& friendName, uint32_t bits, uint32_t count) {
    // The reply carries the whole mask for this friend and the whole count for the day, so both
    // replace the old values and are not added to them.
    stolenToday[friendName] = bits;
    stealCount = count;
    farmEvent(HFE_Steal, static_cast<int>(std::min<uint32_t>(count, INT_MAX)), 0, XString());
}

void QMHomeSubject::OnCemeterySynchClientData(int code, int value, const XString& text) {
    switch (code) {
        case HFE_GoddessAway:
            goddessHost = text;
            throneEvent(HFE_GoddessAway, value, text);
            break;
        case HFE_GuestArrived:
            throneGuest = text;
            throneEvent(HFE_GuestArrived, value, text);
            break;
        case HFE_GoddessHome:
            // The text names whoever sent her away. It is empty or the hero's own name when there
            // is nobody else to report, and no toast is shown then.
            if (!text.IsEmpty() && !IsMe(text)) hsd::ToastName("女神被%s驱赶了出来", text, hsd::c_ToastLong);
            // Kept before the host is emptied, so the throne she has just left is still known when
            // the event runs.
            lastThrone = goddessHost;
            goddessHost.Empty();
            throneEvent(HFE_GoddessHome, value, XString());
            break;
        case HFE_GuestLeft: {
            // Copied first, since the name is needed for the toast and the event after throneGuest
            // has been emptied.
            const XString former = throneGuest;
            if (!former.IsEmpty())
                hsd::ToastName(value != 0 ? "成功驱逐了%s的女神" : "%s的女神离开了你的王座", former, hsd::c_ToastLong);
            throneGuest.Empty();
            // One departure raises two events, first with the former guest's name and then with
            // the reply's own text; a listener must cope with both. The throne is already empty by
            // then.
            throneEvent(HFE_GuestLeft, value, former);
            throneEvent(HFE_GuestLeft, value, text);
            break;
        }
        default:
            break;
    }
}

// Null without an owner, and also when the owner has no pool yet, so callers test the result.
// Society works alike.
stl::shared_ptr<QMTimePoolSubject> QMHomeSubject::TimePool() const {
    return owner ? owner->timePoolSubject : stl::shared_ptr<QMTimePoolSubject>();
}

stl::shared_ptr<QMSocietySubject> QMHomeSubject::Society() const {
    return owner ? owner->societySubject : stl::shared_ptr<QMSocietySubject>();
}

// The screens follow the timers themselves; the subject only listens.
void QMHomeSubject::OnTimer(TimePoolClassify, int, int) {}

}  // namespace Tessarine
