/*
 * Holds CanGetNum and Geted as loaded or last sent by the server, and tests them before a card is
 * added or the day's gold is requested. GetDayGold leaves both numbers alone; the Refresh methods
 * store what a packet brings and then raise the event.
 */
#include "subject/QMMonthlyCardSubject.h"

#include <vector>

#include "app/AppDelegate.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/GlobalTables.h"

namespace Tessarine {

QMMonthlyCardSubject::QMMonthlyCardSubject() : event(), Geted(0), CanGetNum(0) {}

QMMonthlyCardSubject::~QMMonthlyCardSubject() {}

bool QMMonthlyCardSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    owner = ownerHero;
    dirtyBit = bit;
    parent = parentSubject;
    return true;
}

bool QMMonthlyCardSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    // Through 32 bits: the 8-bit converter would read and write a character.
    uint32_t geted = Geted;
    SerializeXmlAttCvt(load, node, "Geted", geted);
    // Narrowed to 8 bits, so a stored 256 would load as 0.
    if (load) Geted = static_cast<uint8_t>(geted);
    SerializeXmlAttCvt(load, node, "CanGetNum", CanGetNum);
    return true;
}

void QMMonthlyCardSubject::FinishSerializeXml(signed char, signed char) {}

int QMMonthlyCardSubject::GetAddCardDayLimit() {
    if (!theAtt.isGlobalDatabaseLoaded()) return 0;
    const std::vector<MonthlyCardAttribute>& rows = theAtt.monthlyCards;
    return rows.empty() ? 0 : rows.front().value4;
}

bool QMMonthlyCardSubject::CanAddCard() const {
    // Rows with fewer than four numbers never reach the table, so an empty
    // table also stands for a malformed one.
    if (!theAtt.isGlobalDatabaseLoaded() || theAtt.monthlyCards.empty()) return false;
    // The limit itself still passes: with a value4 of 90, a CanGetNum of 90 gives true and 91
    // gives false.
    return theAtt.monthlyCards.front().value4 >= CanGetNum;
}

bool QMMonthlyCardSubject::GetDayGold() {
    // Refused without an owner, with no days left or once Geted is set. True means the conditions
    // held, not that gold has arrived.
    if (!owner || CanGetNum <= 0 || Geted != 0) return false;
    NetPacket_Null request(c_GetDayGoldPacket);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(request);
    return true;
}

void QMMonthlyCardSubject::RefreshAll(const NetPacket_IntInt& packet) {
    CanGetNum = packet.n1;
    Geted = static_cast<uint8_t>(packet.n2);
    event(this, c_EventRefreshAll);
}

void QMMonthlyCardSubject::RefreshAddCard(const NetPacket_Int& packet) {
    // Geted keeps its value here, unlike in the other two refreshes.
    CanGetNum = packet.n1;
    event(this, c_EventAddCard);
}

void QMMonthlyCardSubject::RefreshGetDayGold(const NetPacket_IntInt& packet) {
    CanGetNum = packet.n1;
    Geted = static_cast<uint8_t>(packet.n2);
    event(this, c_EventGetDayGold);
}

}  // namespace Tessarine
