/*
 * Sends the lead hero's online-award requests as packets without a body and applies the server's
 * answers. The request methods change no field; a later answer passes from NetDispatch to a
 * ProcessPacket function, which finds the lead hero's subject and lets it store the values and
 * raise its event. RegisterOnlineAwardPacketHandlers has to run before the answers can take that
 * path. The countdown answer may also open the drop list of the next award.
 */
#include "subject/QMOnlineAwardSubject.h"

#include <vector>

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmonlineawardsubject_detail {

// Without an app the request is dropped silently, and the caller is not told.
void SendNull(unsigned short id) {
    NetPacket_Null packet(id);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// The pointer is borrowed from the hero, which keeps ownership, so use it at once and do not store
// it. Null means no app, no lead hero or no subject, and the handlers then ignore the packet.
QMOnlineAwardSubject* LeadOnlineAward() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    return hero ? hero->onlineAwardSubject.get() : nullptr;
}

}  // namespace qmonlineawardsubject_detail

QMOnlineAwardSubject::QMOnlineAwardSubject() : LT(0), NA(0), CD(0), event() {}

QMOnlineAwardSubject::~QMOnlineAwardSubject() {}

bool QMOnlineAwardSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    LT = 0;
    NA = 0;
    CD = 0;
    return true;
}

bool QMOnlineAwardSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    // long long: the converter of long keeps 32 bits.
    long long time = LT;
    SerializeXmlAttCvt(load, node, "LT", time);
    // Only a load copies the value back; a save leaves LT untouched.
    if (load) LT = time;
    SerializeXmlAttCvt(load, node, "NA", NA);
    SerializeXmlAttCvt(load, node, "CD", CD);
    return true;
}

void QMOnlineAwardSubject::OnNextDayUpdateSubject() {}

const OnlineAwardAttribute* QMOnlineAwardSubject::get_NextAward() const {
    if (!owner || !theAtt.isGlobalDatabaseLoaded()) return nullptr;
    const std::vector<OnlineAwardAttribute>& rows = theAtt.onlineAwards;
    // NA is unsigned, so a negative index from the server also ends up past the table: -1 becomes
    // 4294967295 and gives null.
    return NA < rows.size() ? &rows[NA] : nullptr;
}

void QMOnlineAwardSubject::NextOnlineAward() {
    qmonlineawardsubject_detail::SendNull(c_NextAwardPacket);
}

void QMOnlineAwardSubject::SynchInfo() {
    qmonlineawardsubject_detail::SendNull(c_SynchInfoPacket);
}

void QMOnlineAwardSubject::OnNextAward(long long countdown, long long index, long long time) {
    // The wire carries 64 bits; the countdown and the index are kept in 32.
    CD = static_cast<int32_t>(countdown);
    NA = static_cast<uint32_t>(index);
    LT = time;
    event(this);
}

// LT keeps its earlier value, as this answer carries no time.
void QMOnlineAwardSubject::OnSynchInfo(int countdown, int index) {
    CD = countdown;
    NA = static_cast<uint32_t>(index);
    event(this);
}

void QMOnlineAwardSubject::OnSynchTime(int countdown) {
    CD = countdown;
    event(this);
}

void ProcessPacket_NextOnlineAward(Iocp::Android::TcpClient*, NetPacket_IntIntInt64& packet) {
    if (QMOnlineAwardSubject* subject = qmonlineawardsubject_detail::LeadOnlineAward())
        subject->OnNextAward(packet.n1, packet.n2, packet.n3);
}

void ProcessPacket_NextOnlineAwardSynchInfo(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (QMOnlineAwardSubject* subject = qmonlineawardsubject_detail::LeadOnlineAward())
        subject->OnSynchInfo(packet.n1, packet.n2);
}

void ProcessPacket_NextOnlineAwardSynchTime(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    QMOnlineAwardSubject* subject = qmonlineawardsubject_detail::LeadOnlineAward();
    if (!subject) return;
    // The countdown is stored and the event raised before the award is looked up. The packet has
    // no index, so the lookup relies on the NA already held.
    subject->OnSynchTime(packet.n1);
    const OnlineAwardAttribute* award = subject->get_NextAward();
    if (!award) return;
    // A drop list the table does not hold would only show an empty dialog.
    const ItemDropSumListAttribute* dropList =
        AttributeContent::__LoadAttributeList__<ItemDropSumListAttribute>("db/ItemDropSumListAttribute.xml")
            .FindAttributeByGuid(award->itemGuid);
    if (!dropList) return;
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (layer) AppDelegate::getSceneHooks()->openOnlineAwardDropList(layer, dropList);
}

void RegisterOnlineAwardPacketHandlers() {
    NetDispatch::SetGamePacketHandler(
        QMOnlineAwardSubject::c_NextAwardPacket,
        &NetDispatch::ReadThen<NetPacket_IntIntInt64, &ProcessPacket_NextOnlineAward>);
    NetDispatch::SetGamePacketHandler(
        QMOnlineAwardSubject::c_SynchInfoPacket,
        &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_NextOnlineAwardSynchInfo>);
    NetDispatch::SetGamePacketHandler(
        QMOnlineAwardSubject::c_SynchTimePacket,
        &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_NextOnlineAwardSynchTime>);
}

}  // namespace Tessarine
