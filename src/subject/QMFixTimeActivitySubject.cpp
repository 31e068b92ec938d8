/*
 * Holds the server's word on the open stamina period and the periods already taken, and sends the
 * claim for the current one. StartFixTimeActivity sets the state and the period together,
 * SetRewardFlg replaces the taken set, and GetStaminaValue tests both before it sends. Sending a
 * claim marks nothing as taken here.
 */
#include "subject/QMFixTimeActivitySubject.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "net/NetPacket.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace qmfixtimeactivitysubject_detail {

const char* const kNotOpenText = "当前不是活动时间";
const char* const kTakenText = "你己经领取过体力";
const char* const kTakeSoundKey = "Sound/LevUp";

void Toast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

}  // namespace qmfixtimeactivitysubject_detail

QMFixTimeActivitySubject::QMFixTimeActivitySubject() : StartStamina(0), bGetRewardFlg(0), period(0) {}

QMFixTimeActivitySubject::~QMFixTimeActivitySubject() {}

bool QMFixTimeActivitySubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

bool QMFixTimeActivitySubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    SerializeXmlAttCvtEx(load, node, "StartStamina", StartStamina);
    SerializeXmlAttCvtEx(load, node, "bGetRewardFlg", bGetRewardFlg);
    return true;
}

void QMFixTimeActivitySubject::StartFixTimeActivity(int32_t state, int32_t currentPeriod) {
    StartStamina = state;
    period = currentPeriod;
}

bool QMFixTimeActivitySubject::GetRewardFlg() const {
    int bit = -1;
    switch (period) {
        case c_FirstPeriod: bit = 0; break;
        case c_SecondPeriod: bit = 1; break;
        case c_ThirdPeriod: bit = 2; break;
        default: return false;
    }
    // Periods 1, 4 and 7 use bits 0, 1 and 2. A taken set of 2 therefore answers true in period 4
    // and false in periods 1 and 7.
    return ((static_cast<uint32_t>(bGetRewardFlg) >> bit) & 1u) != 0;
}

bool QMFixTimeActivitySubject::GetStaminaValue() {
    using namespace qmfixtimeactivitysubject_detail;
    if (!IsStaminaRunning()) {
        Toast(kNotOpenText);
        return false;
    }
    if (GetRewardFlg()) {
        Toast(kTakenText);
        return false;
    }
    // The owner is tested after the two toasts, so the player is still told why a claim is refused
    // when no hero is attached.
    if (!owner) return false;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return false;
    NetPacket_Int request(c_PacketGetStamina);
    // The request does not name the period; n1 is 0 whichever one is open.
    request.n1 = 0;
    app->netSend(request);
    app->PlayConfiguredSound(kTakeSoundKey);
    app->WriteOperateLog(c_LogKind, 0, 0);
    return true;
}

}  // namespace Tessarine
