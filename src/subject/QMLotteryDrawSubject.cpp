#include "subject/QMLotteryDrawSubject.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "net/NetPacket.h"
#include "subject/ClockSeconds.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "tables/MoneyClassify.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmlotterydrawsubject_detail {

const unsigned int c_LogKind = 14;
const uint32_t c_FreeWhenConstructed = 5;

void Toast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// The price of draw index from a price list; false past its end.
bool PriceOf(const std::vector<int>& prices, unsigned int index, int& price) {
    if (index >= prices.size()) return false;
    price = prices[index];
    return true;
}

const std::vector<int>* PriceList(std::vector<int> AttributeGlobalTables::*list) {
    return theAtt.isGlobalDatabaseLoaded() ? &(theAtt.*list) : nullptr;
}

// A price of 0 or less is a copper price of its magnitude, a positive one a
// gold price tested only when paying. The magnitude is taken in 64 bits: the
// lowest int has no positive counterpart, and a price past int's range is
// never affordable.
bool CanPayPrice(const QMHeroUnit& hero, int price, bool pay) {
    AppDelegate* app = sharedAppDelegate();
    if (price <= 0) {
        const int64_t copper = -static_cast<int64_t>(price);
        if (copper > INT_MAX || !hero.TestChgCurrency(MoneyClassify_Copper, -static_cast<int>(copper))) {
            if (app) app->notifyChargeCoin("%s", __language_translate_utf8("铜币不足"));
            return false;
        }
        return true;
    }
    if (pay && !hero.TestChgCurrency(MoneyClassify_Gold, -price)) {
        if (app) app->notifyChargeGold("%s", __language_translate_utf8("元宝不足"));
        return false;
    }
    return true;
}

void SendInt(unsigned short id, int value) {
    NetPacket_Int packet(id);
    packet.n1 = value;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void SendNull(unsigned short id) {
    NetPacket_Null packet(id);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void Log(unsigned int b, unsigned int c) {
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(c_LogKind, b, c);
}

// A "seconds left" value read from a page becomes an end time on the clock;
// a page's value near the limit stops there instead of wrapping.
long long EndTimeOf(long long secondsLeft) {
    if (secondsLeft == 0) return 0;
    int64_t now = 0;
    ClockSeconds(now);
    if (now > 0 && secondsLeft > LLONG_MAX - now) return LLONG_MAX;
    if (now < 0 && secondsLeft < LLONG_MIN - now) return LLONG_MIN;
    return secondsLeft + now;
}

// Seconds from now until an end time (0 for none or one passed). A clock
// before its epoch counts from 0: the difference then cannot overflow.
int64_t SecondsUntil(int64_t end) {
    if (end <= 0) return 0;
    int64_t now = 0;
    if (!ClockSeconds(now) || now < 0) now = 0;
    return end > now ? end - now : 0;
}

}  // namespace qmlotterydrawsubject_detail

namespace ldd = qmlotterydrawsubject_detail;

// ---- the normal draw ----

QMLotteryDrawSubject::QMLotteryDrawSubject() : Free(ldd::c_FreeWhenConstructed), Times(0), CD(0) {}

QMLotteryDrawSubject::~QMLotteryDrawSubject() {}

bool QMLotteryDrawSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

void QMLotteryDrawSubject::PrepareSerializeXml(signed char, signed char) {}

void QMLotteryDrawSubject::FinishSerializeXml(signed char, signed char) {}

void QMLotteryDrawSubject::OnNextDayUpdateSubject() {}

bool QMLotteryDrawSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    SerializeXmlAttCvt(load, node, "Free", Free);
    SerializeXmlAttCvt(load, node, "Times", Times);
    // long long: the converter of long keeps 32 bits.
    long long cd = load ? 0 : CoolDownLeft();
    SerializeXmlAttCvt(load, node, "CD", cd);
    if (load) SetCoolDownLeft(cd);
    return true;
}

bool QMLotteryDrawSubject::TestShoot(unsigned int index, bool pay) {
    if (!owner) return false;
    const std::vector<int>* prices = ldd::PriceList(&AttributeGlobalTables::normalLotteryDrawCost);
    int price = 0;
    if (!prices || !ldd::PriceOf(*prices, index, price)) return false;

    // No VIP table means no daily allowance at all.
    const VipCapability* vip = theAtt.GetVipCapability(static_cast<int>(owner->get_SingleValue(SVC_Vip)));
    if (!vip) return false;
    const int64_t draws = index == c_TenDrawIndex ? c_TenDrawCount : (index == 0 ? 1 : 0);
    const int64_t limit = vip->GetValueForDesc(VIP_DESC_NORMAL_LOTTERY_COUNT);
    if (limit < draws + static_cast<int64_t>(Times)) {
        ldd::Toast("次数已用完");
        return false;
    }

    if (index == 0 && CoolDownLeft() <= 0 && Free > 0) return true;
    return ldd::CanPayPrice(*owner, price, pay);
}

bool QMLotteryDrawSubject::Shoot(unsigned int index) {
    if (!TestShoot(index, true)) return false;
    ldd::SendInt(c_DrawPacket, static_cast<int>(index));
    ldd::Log(index != 0 ? 1 : 0, 0);
    return true;
}

void QMLotteryDrawSubject::SynchInfo() {
    ldd::SendNull(c_InfoPacket);
}

void QMLotteryDrawSubject::SetCoolDownLeft(int64_t secondsLeft) {
    CD = ldd::EndTimeOf(secondsLeft);
}

int64_t QMLotteryDrawSubject::CoolDownLeft() const { return ldd::SecondsUntil(CD); }

// ---- the luxury draw ----

QMShootSunSubject::QMShootSunSubject()
    : Free(ldd::c_FreeWhenConstructed), Shoots(0), Award(0), redeemItem(0), FirstDrawLottery(0), Time(0) {}

QMShootSunSubject::~QMShootSunSubject() {}

bool QMShootSunSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

void QMShootSunSubject::PrepareSerializeXml(signed char, signed char) {}

void QMShootSunSubject::FinishSerializeXml(signed char, signed char) {}

void QMShootSunSubject::OnNextDayUpdateSubject() {}

bool QMShootSunSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    SerializeXmlAttCvt(load, node, "Free", Free);
    SerializeXmlAttCvt(load, node, "Shoots", Shoots);
    SerializeXmlAttCvt(load, node, "Award", Award);
    SerializeXmlAttCvt(load, node, "redeemItem", redeemItem);
    SerializeXmlAttCvt(load, node, "FirstDrawLottery", FirstDrawLottery);
    if (load) {
        // Kept in 32 bits as the luxury draw's packets carry it.
        uint32_t left = 0;
        SerializeXmlAttCvt(load, node, "Time", left);
        SetTimeLeft(left);
    }
    return true;
}

bool QMShootSunSubject::TestShoot(unsigned int index, bool pay) {
    if (!owner) return false;
    const std::vector<int>* prices = ldd::PriceList(&AttributeGlobalTables::luxuryLotteryDrawCost);
    int price = 0;
    if (!prices || !ldd::PriceOf(*prices, index, price)) return false;
    return ldd::CanPayPrice(*owner, price, pay);
}

bool QMShootSunSubject::Shoot(unsigned int index) {
    if (!TestShoot(index, true)) return false;
    ldd::SendInt(c_DrawPacket, static_cast<int>(index));
    ldd::Log(index != 0 ? 3 : 2, 0);
    return true;
}

void QMShootSunSubject::SynchInfo() {
    ldd::SendNull(c_InfoPacket);
}

bool QMShootSunSubject::IsRedeemed(unsigned int id) const {
    return id < c_RedeemBits && (redeemItem & (1u << id)) != 0;
}

void QMShootSunSubject::SetTimeLeft(uint32_t secondsLeft) {
    // Kept in 32 bits as the luxury draw's packets carry it.
    const long long end = ldd::EndTimeOf(secondsLeft);
    Time = end <= 0 ? 0 : static_cast<uint32_t>(std::min<long long>(end, UINT32_MAX));
}

uint32_t QMShootSunSubject::TimeLeft() const {
    // Never more than Time itself, so it fits.
    return static_cast<uint32_t>(ldd::SecondsUntil(Time));
}

bool QMShootSunSubject::TestRedeemItem(unsigned int id) {
    if (!owner) return false;
    if (IsRedeemed(id)) {
        ldd::Toast("已经领过这个奖品了");
        return false;
    }
    // An id the bit set cannot mark could never be recorded as taken.
    const RedeemItemAttribute* offer =
        id < c_RedeemBits
            ? AttributeContent::__LoadAttributeList__<RedeemItemAttribute>("db/RedeemItemAttribute.xml")
                  .FindAttribute(id)
            : nullptr;
    if (!offer ||
        !AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(
            offer->Item)) {
        ldd::Toast("物品错误！");
        return false;
    }
    if (static_cast<int64_t>(Shoots) < static_cast<int64_t>(offer->Integral)) {
        ldd::Toast("积分不足！");
        return false;
    }
    return true;
}

bool QMShootSunSubject::RedeemItem(unsigned int id) {
    if (!TestRedeemItem(id)) return false;
    ldd::SendInt(c_RedeemPacket, static_cast<int>(id));
    ldd::Log(4, id);
    return true;
}

}  // namespace Tessarine
