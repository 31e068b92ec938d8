/*
 * Keeps the global boss ranking as a map from rank to entry, along with the hero's own rank, the
 * boss values and a shell count. Packet handlers look up the lead hero's subject and pass their
 * packet on; the lists and single updates then write through WriteEntry, while SetTop10Up shifts
 * entries already in the map. These writes add or overwrite entries and remove none, so ranks from
 * earlier packets stay. Most changes end by raising an event, after the state is stored, so a
 * listener can read the new values. RegisterGlobalBossPacketHandlers has to run before any of
 * these packets can arrive.
 */
#include "subject/QMGlobalBossSubject.h"

#include <iterator>

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeConverters.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmglobalbosssubject_detail {

const unsigned short c_PacketRankDamage = 221;
const unsigned short c_PacketRankName = 222;
const unsigned short c_PacketRankUnit = 223;
const unsigned short c_PacketTopRankUp = 224;
const unsigned short c_PacketMyRankList = 226;
const unsigned short c_PacketTopList = 227;
const unsigned short c_PacketCircle = 230;
// Sent by EnterScene, not received, so it has no handler in RegisterGlobalBossPacketHandlers.
const unsigned short c_PacketEnterScene = 215;

// Inserts {rank, damage, name} or hands the existing entry to update.
template <class Update>
void WriteEntry(std::map<unsigned int, GlobalBossRankEntry>& ranking, unsigned int rank, unsigned long long damage,
                const kdx_singlebyte::XString& name, Update update) {
    // A rank not yet in the map takes the damage and name as given, even 0 or an empty text. The
    // update callback runs for existing entries alone and decides which fields to overwrite.
    std::map<unsigned int, GlobalBossRankEntry>::iterator it = ranking.find(rank);
    if (it == ranking.end()) {
        GlobalBossRankEntry entry;
        entry.rank = rank;
        entry.damage = damage;
        entry.name = name;
        ranking.emplace(rank, entry);
        return;
    }
    update(it->second);
}

}  // namespace qmglobalbosssubject_detail

QMGlobalBossSubject::QMGlobalBossSubject()
    : event(), circle(0), bossValueA(0), freeRevive(false), ranking(), myRank(c_NoRank), bossValueB(0), status(2),
      shells(0) {}

QMGlobalBossSubject::~QMGlobalBossSubject() {}

bool QMGlobalBossSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

bool QMGlobalBossSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    // The shell count is the one value stored; the ranking, ranks and boss values are filled again
    // by packets.
    SerializeXmlAttCvtEx(load, node, "Shell", shells);
    return true;
}

kdx_singlebyte::XString QMGlobalBossSubject::HeroShowName() const {
    // Without an owner the name is empty, and the callers then compare and store that empty text.
    return owner ? owner->get_ShowName() : kdx_singlebyte::XString();
}

bool QMGlobalBossSubject::EnterScene() {
    NetPacket_Null packet(qmglobalbosssubject_detail::c_PacketEnterScene);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
    return true;
}

void QMGlobalBossSubject::FlushInfo(const NetPacket_GlobalBoss_Info& info) {
    circle = info.cycle;
    bossValueA = static_cast<int32_t>(info.announcedValue);
    bossValueB = static_cast<int32_t>(info.bossMaxLife);
    event(this, WBE_InfoArrived, static_cast<int>(info.announcedValue));
}

void QMGlobalBossSubject::FlushCircle(const NetPacket_IntInt& packet) {
    // Takes the second value alone, and raises no event, unlike FlushInfo, which sets circle too.
    circle = packet.n2;
}

void QMGlobalBossSubject::SetStatus(int newStatus) {
    // A status outside 0..c_MaxStatus is ignored: the old one stays and no event goes out.
    if (newStatus < 0 || newStatus > c_MaxStatus) return;
    status = newStatus;
    event(this, WBE_StatusChanged, newStatus);
}

void QMGlobalBossSubject::SetMyRankList(const NetPacket_GlobalBoss_MyRankList& list) {
    const kdx_singlebyte::XString me = HeroShowName();
    for (const DefineGlobeBossRank& row : list.ranks) {
        // A row without a name is the hero's own. A row with rank 12, damage 500 and an empty name
        // sets myRank to 12 and is stored under the hero's show name. If no row is unnamed, myRank
        // keeps its former value.
        if (row.roleName.IsEmpty()) myRank = row.rank;
        const kdx_singlebyte::XString& name = row.roleName.IsEmpty() ? me : row.roleName;
        qmglobalbosssubject_detail::WriteEntry(ranking, row.rank, row.damage, name, [&](GlobalBossRankEntry& e) {
            e.damage = row.damage;
            e.name = name;
        });
    }
    event(this, WBE_MyListChanged, static_cast<int>(myRank));
}

void QMGlobalBossSubject::SetTopList(const NetPacket_GlobalBoss_TopList& list) {
    const kdx_singlebyte::XString me = HeroShowName();
    for (const DefineGlobeBossRank& row : list.ranks) {
        const kdx_singlebyte::XString& name = row.roleName.IsEmpty() ? me : row.roleName;
        qmglobalbosssubject_detail::WriteEntry(ranking, row.rank, row.damage, name, [&](GlobalBossRankEntry& e) {
            e.damage = row.damage;
            e.name = row.roleName;
        });
        // Here the hero is recognised by show name, where SetMyRankList goes by the empty name. A
        // list without the hero leaves myRank alone.
        if (row.roleName == me) myRank = row.rank;
    }
    event(this, WBE_TopListChanged, static_cast<int>(myRank));
    // The top list overlaps the hero's own list for the first eight places: rank 8 raises both
    // events, rank 9 just the first.
    if (myRank <= 8) event(this, WBE_MyListChanged, static_cast<int>(myRank));
}

void QMGlobalBossSubject::SetUnitRank(const NetPacket_GlobalBoss_RankUnit& unit) {
    qmglobalbosssubject_detail::WriteEntry(ranking, unit.rank, unit.damage, unit.roleName,
                                           [&](GlobalBossRankEntry& e) {
                                               // All fields are replaced, so a damage of 0 or an
                                               // empty name from this packet does overwrite what
                                               // was stored, unlike in OnRankDamageChanged.
                                               e.damage = unit.damage;
                                               e.name = unit.roleName;
                                               e.rank = unit.rank;
                                           });
    event(this, WBE_RankChanged, static_cast<int>(unit.rank));
}

void QMGlobalBossSubject::OnRankDamageChanged(unsigned int rank, unsigned long long damage,
                                              const kdx_singlebyte::XString& name) {
    qmglobalbosssubject_detail::WriteEntry(ranking, rank, damage, name, [&](GlobalBossRankEntry& e) {
        // Damage 0 and an empty name mean "not given", because the damage and name packets each
        // bring one half. Damage 900 for rank 4 keeps the name stored there, and a later name
        // packet keeps the 900. For a new rank the missing half stays 0 or empty until its packet
        // comes.
        if (damage != 0) e.damage = damage;
        if (!name.IsEmpty()) e.name = name;
    });
    event(this, WBE_RankChanged, static_cast<int>(rank));
}

void QMGlobalBossSubject::SetTop10Up(unsigned int rank, unsigned int count) {
    typedef std::map<unsigned int, GlobalBossRankEntry>::iterator Iter;
    // A climb past rank 0 stops there; the walk visits only the entries that
    // exist between the target and rank, never each number in between.
    const unsigned int places = count < rank ? count : rank;
    // With rank 5 and count 3 the target is 2. With rank 4 and count 9, places is cut to 4 and the
    // target is 0; subtracting 9 from the unsigned rank would wrap to a huge number.
    const unsigned int target = rank - places;

    // The climbing entry is saved first, since the walk overwrites its place before the target is
    // written.
    unsigned long long movedDamage = 0;
    kdx_singlebyte::XString movedName;
    Iter from = ranking.find(rank);
    if (from != ranking.end()) {
        movedDamage = from->second.damage;
        movedName = from->second.name;
    }

    // From rank down: each entry takes the one just above it, read before it
    // is itself overwritten.
    Iter it = ranking.upper_bound(rank);
    // For a climb from 5 to 2, entry 5 takes 4's values, 4 takes 3's and 3 takes 2's; the walk
    // stops at 2, which then gets the saved values. Damage and name move, while the keys and rank
    // fields stay in place.
    while (it != ranking.begin()) {
        --it;
        if (it->first <= target) break;
        if (it == ranking.begin()) break;
        Iter above = std::prev(it);
        // Values move by exactly one rank. If rank 4 is not in the map, entry 5 keeps its own
        // values rather than taking those of rank 3.
        if (above->first + 1 != it->first) continue;
        it->second.damage = above->second.damage;
        it->second.name = above->second.name;
    }

    // With a count of 0 the target is rank itself, so its own values are written back and nothing
    // changes.
    Iter to = ranking.find(target);
    if (to != ranking.end()) {
        to->second.damage = movedDamage;
        to->second.name = movedName;
    }
    event(this, WBE_TopListChanged, static_cast<int>(rank));
}

unsigned int QMGlobalBossSubject::GetMyRank() const {
    const kdx_singlebyte::XString me = HeroShowName();
    // Searches the map instead of reading myRank. An empty name also counts as the hero, because
    // SetTopList can write a row's empty name over an existing entry. The map is ordered by rank,
    // so the lowest matching number wins.
    for (const std::pair<const unsigned int, GlobalBossRankEntry>& e : ranking)
        if (e.second.name.IsEmpty() || e.second.name == me) return e.second.rank;
    return c_NoRank;
}

bool QMGlobalBossSubject::DecShellCount() {
    // Refusing at zero keeps the count from being taken below it, and tells the caller that no
    // shell was used.
    if (shells == 0) return false;
    --shells;
    return true;
}

namespace qmglobalbosssubject_detail {

// The lead hero's subject, found by its fixed name.
stl::shared_ptr<QMGlobalBossSubject> LeadHeroSubject() {
    // Without an app or a lead hero the result is an empty pointer, which the handlers test; the
    // packet is then dropped, not kept for later.
    AppDelegate* app = sharedAppDelegate();
    if (!app) return stl::shared_ptr<QMGlobalBossSubject>();
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    if (!hero) return stl::shared_ptr<QMGlobalBossSubject>();
    return hero->QuerySubject<QMGlobalBossSubject>("GlobalBoss");
}

}  // namespace qmglobalbosssubject_detail

// Passes an empty name so that OnRankDamageChanged leaves the stored one in place.
void ProcessPacket_GlobalBossRankDamage(Iocp::Android::TcpClient*, NetPacket_GlobalBoss_RankDamage& packet) {
    if (stl::shared_ptr<QMGlobalBossSubject> s = qmglobalbosssubject_detail::LeadHeroSubject())
        s->OnRankDamageChanged(packet.rank, packet.damage, kdx_singlebyte::XString());
}

// Passes damage 0 so that the stored damage survives the change of name.
void ProcessPacket_GlobalBossRankName(Iocp::Android::TcpClient*, NetPacket_GlobalBoss_RankName& packet) {
    if (stl::shared_ptr<QMGlobalBossSubject> s = qmglobalbosssubject_detail::LeadHeroSubject())
        s->OnRankDamageChanged(packet.rank, 0, packet.roleName);
}

void ProcessPacket_GlobalBossRankUnit(Iocp::Android::TcpClient*, NetPacket_GlobalBoss_RankUnit& packet) {
    if (stl::shared_ptr<QMGlobalBossSubject> s = qmglobalbosssubject_detail::LeadHeroSubject()) s->SetUnitRank(packet);
}

void ProcessPacket_GlobalBossTopRankUp(Iocp::Android::TcpClient*, NetPacket_GlobalBoss_TopRankUp& packet) {
    if (stl::shared_ptr<QMGlobalBossSubject> s = qmglobalbosssubject_detail::LeadHeroSubject())
        s->SetTop10Up(packet.rank, packet.places);
}

void ProcessPacket_GlobalBossMyRankList(Iocp::Android::TcpClient*, NetPacket_GlobalBoss_MyRankList& packet) {
    if (stl::shared_ptr<QMGlobalBossSubject> s = qmglobalbosssubject_detail::LeadHeroSubject())
        s->SetMyRankList(packet);
}

void ProcessPacket_GlobalBossTopList(Iocp::Android::TcpClient*, NetPacket_GlobalBoss_TopList& packet) {
    if (stl::shared_ptr<QMGlobalBossSubject> s = qmglobalbosssubject_detail::LeadHeroSubject()) s->SetTopList(packet);
}

void ProcessPacket_GlobalBossCircle(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (stl::shared_ptr<QMGlobalBossSubject> s = qmglobalbosssubject_detail::LeadHeroSubject()) s->FlushCircle(packet);
}

// Ties each packet number to its handler through ReadThen. The packet type named there must be the
// one the handler takes, so a change to one has to be made in both.
void RegisterGlobalBossPacketHandlers() {
    using namespace qmglobalbosssubject_detail;
    NetDispatch::SetGamePacketHandler(
        c_PacketRankDamage,
        &NetDispatch::ReadThen<NetPacket_GlobalBoss_RankDamage, &ProcessPacket_GlobalBossRankDamage>);
    NetDispatch::SetGamePacketHandler(
        c_PacketRankName, &NetDispatch::ReadThen<NetPacket_GlobalBoss_RankName, &ProcessPacket_GlobalBossRankName>);
    NetDispatch::SetGamePacketHandler(
        c_PacketRankUnit, &NetDispatch::ReadThen<NetPacket_GlobalBoss_RankUnit, &ProcessPacket_GlobalBossRankUnit>);
    NetDispatch::SetGamePacketHandler(
        c_PacketTopRankUp,
        &NetDispatch::ReadThen<NetPacket_GlobalBoss_TopRankUp, &ProcessPacket_GlobalBossTopRankUp>);
    NetDispatch::SetGamePacketHandler(
        c_PacketMyRankList,
        &NetDispatch::ReadThen<NetPacket_GlobalBoss_MyRankList, &ProcessPacket_GlobalBossMyRankList>);
    NetDispatch::SetGamePacketHandler(
        c_PacketTopList, &NetDispatch::ReadThen<NetPacket_GlobalBoss_TopList, &ProcessPacket_GlobalBossTopList>);
    NetDispatch::SetGamePacketHandler(c_PacketCircle,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_GlobalBossCircle>);
}

}  // namespace Tessarine
