/*
 * Keeps a hero's famous persons, both recruited and not yet recruited, grouped by dynasty,
 * together with the visits made to them and the formations learned. Loading a page goes through
 * SerializeXml and then FinishSerializeXml, which adds the table's remaining persons and sums the
 * battle data. The request methods only check and send a packet; relations, visits and formations
 * change when the answer methods are called with the results. Units are shared pointers, so the
 * recruited map, the selected list and the visit list can hold the same object and see the same
 * state. The selected list is rebuilt by some look-ups as a side effect, and the visit list is a
 * snapshot that has to be refreshed.
 */
#include "subject/CFamousPersonSubject.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "net/packets/FamousPackets.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/FamousAttribute.h"
#include "tables/ForgeTables.h"
#include "tables/GlobalTables.h"
#include "tables/MoneyClassify.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace cfamouspersonsubject_detail {

// Operation log kind of the famous persons and its steps.
const unsigned int c_LogKind = 12;
const unsigned int c_LogGift = 0;
const unsigned int c_LogVisit = 1;
const unsigned int c_LogSpeedUp = 3;
const unsigned int c_LogBuyVisit = 4;

// The relation state a person has on being recruited.
const unsigned int c_FirstState = 1;
// Goods flags name the first four "skillgoods" entries.
const unsigned int c_FlagBits = 4;

// Units keep plain pointers to these records, so the list has to outlive each unit made from it.
_AttributeList<FamousAttribute>& FamousTable() {
    return AttributeContent::__LoadAttributeList__<FamousAttribute>("db/FamousAttribute.xml");
}

// The learned formations are plain pointers into this list and are compared by address when a page
// is loaded.
_AttributeList<FormationAttribute>& FormationTable() {
    return AttributeContent::__LoadAttributeList__<FormationAttribute>("db/FormationAttribute.xml");
}

const FormationAttribute* FindFormation(const _GUID& guid) {
    return FormationTable().FindAttributeByGuid(guid);
}

// An all-zero GUID stands for "no item" or "no skill" in the table entries.
bool IsNull(const _GUID& guid) {
    static const _GUID zero{};
    return std::memcmp(&guid, &zero, sizeof(_GUID)) == 0;
}

bool SameGuid(const _GUID& a, const _GUID& b) {
    return std::memcmp(&a, &b, sizeof(_GUID)) == 0;
}

// A unit that is missing or has no record counts as quality 0, so it sorts behind the others and
// needs no test of its own.
uint32_t QualityOf(const stl::shared_ptr<QMFamousUnit>& unit) {
    return unit && unit->record ? unit->record->Quality : 0;
}

// The comparison has to be strict: with >= two units of equal quality would each come before the
// other, which the standard sort does not allow.
bool HigherQuality(const stl::shared_ptr<QMFamousUnit>& a, const stl::shared_ptr<QMFamousUnit>& b) {
    return QualityOf(a) > QualityOf(b);
}

bool HasId(const stl::shared_ptr<QMFamousUnit>& unit, unsigned int id) {
    return unit && unit->record && unit->record->ID == id;
}

// A new unit of a record: the record's kind and value, all else zero.
stl::shared_ptr<QMFamousUnit> NewUnit(const FamousAttribute* record) {
    stl::shared_ptr<QMFamousUnit> unit = stl::shared_ptr<QMFamousUnit>::make();
    unit->record = record;
    unit->m_nType = record->m_nType;
    unit->m_nID = record->m_nID;
    return unit;
}

// The returned pointer is borrowed from the list and lasts only as long as some list still holds
// the unit.
QMFamousUnit* FindIn(const CFamousPersonSubject::FamousList& list, unsigned int id) {
    for (const stl::shared_ptr<QMFamousUnit>& unit : list)
        if (HasId(unit, id)) return unit.get();
    return nullptr;
}

// The hero's VIP row, clamped to the last; null while the tables are not
// loaded or hold no row.
const VipCapability* VipRow(const QMHeroUnit& hero) {
    // The VIP value is unsigned and is capped before the cast, as a value above INT_MAX would turn
    // negative and ask for a row below the first.
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    return theAtt.GetVipCapability(static_cast<int>(std::min<uint32_t>(hero.get_SingleValue(SVC_Vip), INT_MAX)));
}

// Table columns are signed, so a negative entry such as -1 counts as 0 instead of becoming
// 4294967295.
unsigned int NonNegative(int32_t value) {
    return value > 0 ? static_cast<unsigned int>(value) : 0;
}

// A price past int's range is never affordable.
bool CanPayGold(const QMHeroUnit& hero, unsigned int gold) {
    // A cost is tested as a negative change: 300 gold is asked as -300. Without the limit a price
    // of 3000000000 would be cast to -1294967296 and negated into a gain of 1294967296.
    if (gold > static_cast<unsigned int>(INT_MAX)) return false;
    return hero.TestChgCurrency(MoneyClassify_Gold, -static_cast<int>(gold));
}

void Toast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// The text goes through "%s" so that a percent sign in a translation is not taken for a format.
void ChargeGold() {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeGold("%s", __language_translate_utf8("元宝不足"));
}

void OperateLog(unsigned int step) {
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(c_LogKind, step, 0);
}

// Without an application object the packet is dropped and the caller is not told, so a request
// method's true does not prove that anything was sent.
void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// Shared by the four visit requests, which differ in the kind and the person. Ending a visit and
// buying one pass 0 as the person. The remaining fields are set to zero so that no stale memory is
// sent.
void SendVisit(unsigned int famousId, unsigned int kind) {
    NetPacket_FamousVisit packet(CFamousPersonSubject::c_VisitPacket);
    packet.famousId = famousId;
    packet.kind = kind;
    packet.eventType = 0;
    packet.valueP = 0;
    packet.valueQ = 0;
    packet.guid = _GUID{};
    packet.valueR = 0;
    Send(packet);
}

// An unsigned 32-bit number has at most 10 digits, so 16 bytes hold it with its terminator.
kdx_singlebyte::XString DynastyName(unsigned int dynasty) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u", dynasty);
    return kdx_singlebyte::XString(text);
}

bool IsNamed(const REF<kdx_singlebyte::XmlNode>& node, const char* name) {
    return node && std::strcmp(node->m_NameText.name.c_str(), name) == 0;
}

// Every "Famous" child of the dynasty elements "0".."6" under parent whose
// "nID" names a record: fn(dynasty, child, record).
template <class Fn>
void ForEachPagePerson(kdx_singlebyte::XmlNode& parent, Fn fn) {
    using kdx_singlebyte::XmlNode;
    // A missing dynasty element is skipped, and so is a person whose id is not in the table. The
    // callback can therefore use its record without a null test.
    for (unsigned int d = 0; d < CFamousPersonSubject::c_DynastyCount; ++d) {
        XmlNode* dynasty = parent.FindFirstNode(DynastyName(d).c_str());
        if (!dynasty) continue;
        for (const REF<XmlNode>& child : dynasty->m_Nodes) {
            if (!IsNamed(child, "Famous")) continue;
            unsigned int id = 0;
            SerializeXmlAttCvtEx(1, *child, "nID", id);
            if (const FamousAttribute* record = CFamousPersonSubject::getAttriFamousById(id)) fn(d, *child, record);
        }
    }
}

// A recruited person's keys after its id, read or written.
void RecruitedKeys(signed char load, kdx_singlebyte::XmlNode& node, QMFamousUnit& unit) {
    // Used for both directions, so the names read and the names written cannot drift apart.
    // Renaming a key here makes older pages lose that value.
    SerializeXmlAttCvtEx(load, node, "Relation", unit.relation);
    SerializeXmlAttCvtEx(load, node, "bVisit", unit.visiting);
    // The time passes through a long long for the serializer. When saving, the copy back just
    // stores the same value again.
    long long startTime = unit.visitStartTime;
    SerializeXmlAttCvtEx(load, node, "VisitStartTime", startTime);
    unit.visitStartTime = startTime;
    SerializeXmlAttCvtEx(load, node, "m_nGetGoodsFlg", unit.goodsTakenFlag);
    SerializeXmlAttCvtEx(load, node, "m_nState", unit.relationState);
}

void VisitEventKeys(signed char load, kdx_singlebyte::XmlNode& node, VisitEventInfo& info) {
    SerializeXmlAttCvtEx(load, node, "nID", info.nID);
    SerializeXmlAttCvtEx(load, node, "nEvent", info.nEvent);
    SerializeXmlAttCvtEx(load, node, "nSuccess", info.nSuccess);
    SerializeXmlAttCvtEx(load, node, "goodsguid", info.goodsguid);
    SerializeXmlAttCvtEx(load, node, "nMoney", info.nMoney);
    SerializeXmlAttCvtEx(load, node, "goodstype", info.goodstype);
}

// Whether every listed person is recruited at least at its listed state.
template <class Subject>
bool MembersReady(const Subject& subject, const FormationAttribute& next) {
    // Fails on the first member that is unknown, not recruited or too low: a member listed at
    // state 3 whose unit is at state 2 gives false. A formation without members counts as ready.
    for (const FamousFormationMember& member : next.Members) {
        const FamousAttribute* record = CFamousPersonSubject::getAttriFamous(member.GUID);
        if (!record) return false;
        const QMFamousUnit* unit = subject.getUnitByID(record->ID);
        if (!unit || unit->relationState < member.state) return false;
    }
    return true;
}

}  // namespace cfamouspersonsubject_detail

namespace cfp = cfamouspersonsubject_detail;

CFamousPersonSubject::CFamousPersonSubject() : freeVisits(c_FreeVisits), visitsMade(0), boughtVisits(0) {}

CFamousPersonSubject::~CFamousPersonSubject() {}

bool CFamousPersonSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    return QMSubject::Initialize(ownerHero, bit, parentSubject);
}

// ---- page ----

bool CFamousPersonSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using kdx_singlebyte::XmlNode;
    using kdx_singlebyte::XString;
    // A load replaces the lists and does not merge into them, so loading twice leaves no person or
    // visit doubled. Saving must not come through here.
    if (load) {
        m_Recruited.clear();
        m_VisitLog.clear();
        m_NotRecruited.clear();
        m_Formations.clear();
    }
    SerializeXmlAttCvtEx(load, node, "nVisitsNum", freeVisits);
    SerializeXmlAttCvtEx(load, node, "CurVisitsNum", visitsMade);
    SerializeXmlAttCvtEx(load, node, "nGoldNum", boughtVisits);

    if (load) {
        // Each person goes into the list of the dynasty element it was found in, in page order;
        // nothing is sorted here.
        cfp::ForEachPagePerson(node, [&](unsigned int d, XmlNode& child, const FamousAttribute* record) {
            stl::shared_ptr<QMFamousUnit> unit = stl::shared_ptr<QMFamousUnit>::make();
            unit->record = record;
            cfp::RecruitedKeys(load, child, *unit);
            // Stored for recruited persons because AddMeetFamousList may have set them to values
            // other than the record's.
            SerializeXmlAttCvtEx(load, child, "m_nType", unit->m_nType);
            SerializeXmlAttCvtEx(load, child, "m_nID", unit->m_nID);
            m_Recruited[d].push_back(unit);
        });
        // Visit entries lie directly under the page, among the dynasty elements, so other children
        // are skipped by name. Their order is the log's order, oldest first.
        for (const REF<XmlNode>& child : node.m_Nodes) {
            if (!cfp::IsNamed(child, "VisitEvent")) continue;
            VisitEventInfo info;
            cfp::VisitEventKeys(load, *child, info);
            m_VisitLog.push_back(info);
        }
        // A longer page keeps its newest entries, as additions do.
        if (m_VisitLog.size() > c_VisitLogMax)
            m_VisitLog.erase(m_VisitLog.begin(), m_VisitLog.end() - c_VisitLogMax);

        // For these persons the page holds just the relation and its state. The kind and value
        // come from the record through NewUnit.
        if (XmlNode* others = node.FindFirstNode("FamousNotExchange")) {
            cfp::ForEachPagePerson(*others, [&](unsigned int d, XmlNode& child, const FamousAttribute* record) {
                stl::shared_ptr<QMFamousUnit> unit = cfp::NewUnit(record);
                SerializeXmlAttCvtEx(load, child, "Relation", unit->relation);
                SerializeXmlAttCvtEx(load, child, "m_nState", unit->relationState);
                m_NotRecruited[d].push_back(unit);
            });
        }

        if (XmlNode* formations = node.FindFirstNode("FamousFormation")) {
            for (const REF<XmlNode>& child : formations->m_Nodes) {
                if (!cfp::IsNamed(child, "formation")) continue;
                unsigned int id = 0;
                SerializeXmlAttCvtEx(load, *child, "nFormationID", id);
                // An id the table does not know is skipped, and so is one already in the list,
                // since a formation listed twice would add its battle data twice.
                const FormationAttribute* record = cfp::FormationTable().FindAttribute(id);
                if (!record) continue;
                if (std::find(m_Formations.begin(), m_Formations.end(), record) != m_Formations.end()) continue;
                m_Formations.push_back(record);
            }
        }
        return true;
    }

    for (DynastyMap::iterator it = m_Recruited.begin(); it != m_Recruited.end(); ++it) {
        XmlNode* dynasty = node.AddNode(cfp::DynastyName(it->first));
        if (!dynasty) continue;
        for (const stl::shared_ptr<QMFamousUnit>& unit : it->second) {
            if (!unit) continue;
            XmlNode* child = dynasty->AddNode(XString("Famous"));
            if (!child) continue;
            if (unit->record) {
                // The serializer takes a variable it could also load into, so the record's
                // constant id is copied to a local first.
                unsigned int id = unit->record->ID;
                SerializeXmlAttCvtEx(load, *child, "nID", id);
            }
            cfp::RecruitedKeys(load, *child, *unit);
            if (unit->record) {
                SerializeXmlAttCvtEx(load, *child, "m_nType", unit->m_nType);
                SerializeXmlAttCvtEx(load, *child, "m_nID", unit->m_nID);
            }
        }
    }
    for (VisitEventInfo& info : m_VisitLog) {
        XmlNode* child = node.AddNode(XString("VisitEvent"));
        if (child) cfp::VisitEventKeys(load, *child, info);
    }
    if (XmlNode* others = node.AddNode(XString("FamousNotExchange"))) {
        for (DynastyMap::iterator it = m_NotRecruited.begin(); it != m_NotRecruited.end(); ++it) {
            XmlNode* dynasty = others->AddNode(cfp::DynastyName(it->first));
            if (!dynasty) continue;
            for (const stl::shared_ptr<QMFamousUnit>& unit : it->second) {
                // Without a record there is no id to write, and a load could not tell whose entry
                // it was.
                if (!unit || !unit->record) continue;
                XmlNode* child = dynasty->AddNode(XString("Famous"));
                if (!child) continue;
                unsigned int id = unit->record->ID;
                SerializeXmlAttCvtEx(load, *child, "nID", id);
                SerializeXmlAttCvtEx(load, *child, "Relation", unit->relation);
                SerializeXmlAttCvtEx(load, *child, "m_nState", unit->relationState);
            }
        }
    }
    if (XmlNode* formations = node.AddNode(XString("FamousFormation"))) {
        for (const FormationAttribute* record : m_Formations) {
            if (!record) continue;
            XmlNode* child = formations->AddNode(XString("formation"));
            if (!child) continue;
            unsigned int id = record->ID;
            SerializeXmlAttCvtEx(load, *child, "nFormationID", id);
        }
    }
    return true;
}

// Runs after SerializeXml: first the persons the page did not mention are added, then the battle
// data is summed. AddFormationBD already does the whole sum; doing it again gives the same result,
// because each sum starts from zero.
void CFamousPersonSubject::FinishSerializeXml(signed char, signed char) {
    InitAllFamous();
    AddFormationBD();
    FlushFamousPersonBD();
}

// Clearing the purchases also takes the next price back to the first row, since NextVisitPrice
// uses their number as its row.
void CFamousPersonSubject::OnNextDayUpdateSubject() {
    freeVisits = c_FreeVisits;
    visitsMade = 0;
    boughtVisits = 0;
}

// Gives each table person that is in neither map a fresh unit among those not recruited. The two
// tests make it repeatable: a second call finds the persons already there and adds none.
void CFamousPersonSubject::InitAllFamous() {
    const _AttributeList<FamousAttribute>& table = cfp::FamousTable();
    for (const REF<FamousAttribute>& ref : table.records) {
        const FamousAttribute* record = ref.get();
        if (!record) break;
        DynastyMap::const_iterator recruited = m_Recruited.find(record->nChaoDai);
        if (recruited != m_Recruited.end() && cfp::FindIn(recruited->second, record->ID)) continue;
        if (GetNotFamousUnit(record->ID)) continue;
        stl::shared_ptr<QMFamousUnit> unit = stl::shared_ptr<QMFamousUnit>::make();
        unit->record = record;
        unit->m_nType = record->m_nType;
        unit->m_nID = record->m_nID;
        m_NotRecruited[record->nChaoDai].push_back(unit);
    }
    // Highest quality first. The stable sort keeps persons of equal quality in the order they had,
    // so lists do not shuffle between calls.
    for (DynastyMap::iterator it = m_NotRecruited.begin(); it != m_NotRecruited.end(); ++it)
        std::stable_sort(it->second.begin(), it->second.end(), &cfp::HigherQuality);
}

// ---- table look-ups ----

const FamousAttribute* CFamousPersonSubject::getAttriFamous(const _GUID& guid) {
    return cfp::FamousTable().FindAttributeByGuid(guid);
}

const FamousAttribute* CFamousPersonSubject::getAttriFamousById(unsigned int id) {
    return cfp::FamousTable().FindAttribute(id);
}

kdx_singlebyte::XString CFamousPersonSubject::getFamousName(const _GUID& guid) {
    const FamousAttribute* record = getAttriFamous(guid);
    return record ? record->Name : kdx_singlebyte::XString();
}

kdx_singlebyte::XString CFamousPersonSubject::GetAttriIconstr(const _GUID& guid) {
    const FamousAttribute* record = getAttriFamous(guid);
    return record ? record->ICONWAYS : kdx_singlebyte::XString();
}

// The result keeps the order of the record's entries, so an index into it is also the index
// IsGetGoods expects. An unknown person gives an empty list.
std::vector<CFamousPersonSubject::Skill> CFamousPersonSubject::getSkillForGuid(const _GUID& guid) {
    std::vector<Skill> skills;
    const FamousAttribute* record = getAttriFamous(guid);
    if (!record) return skills;
    skills.reserve(record->SkillGoods.size());
    for (const FamousSkillGoods& entry : record->SkillGoods) {
        Skill skill;
        skill.skill = entry.skillguid;
        skill.goods = entry.goodguid;
        skills.push_back(skill);
    }
    return skills;
}

// An unknown person gives 0, which a caller cannot tell from a state whose value is 0.
unsigned int CFamousPersonSubject::GetRelationValue(unsigned int id, unsigned int state) {
    const FamousAttribute* record = getAttriFamousById(id);
    return record ? record->GetStateValue(state) : 0;
}

unsigned int CFamousPersonSubject::GetRelationValue(const _GUID& guid, unsigned int state) {
    const FamousAttribute* record = getAttriFamous(guid);
    return record ? record->GetStateValue(state) : 0;
}

_GUID CFamousPersonSubject::GetAnimateGuidForState(unsigned int id, unsigned int state) {
    const FamousAttribute* record = getAttriFamousById(id);
    return record ? record->GetStateAnimate(state) : _GUID{};
}

// ---- look-ups ----

QMFamousUnit* CFamousPersonSubject::GetExchangeFamousPerson(const _GUID& guid) {
    // Selects the person's dynasty as a side effect, replacing the list left by an earlier
    // SetChaoDaiIndex. Use getUnitByID where the selection must stay as it is. An unknown GUID
    // leaves the selection alone.
    const FamousAttribute* record = getAttriFamous(guid);
    if (!record) return nullptr;
    SetChaoDaiIndex(record->nChaoDai);
    for (const stl::shared_ptr<QMFamousUnit>& unit : m_Selected)
        if (unit && unit->record && cfp::SameGuid(unit->record->Guid, guid)) return unit.get();
    return nullptr;
}

QMFamousUnit* CFamousPersonSubject::GetExchangeFamousPerson(unsigned int const& id) {
    const FamousAttribute* record = getAttriFamousById(id);
    if (!record) return nullptr;
    SetChaoDaiIndex(record->nChaoDai);
    return cfp::FindIn(m_Selected, id);
}

// Also changes the selected dynasty, as it asks GetExchangeFamousPerson.
bool CFamousPersonSubject::IsExchange(const _GUID& guid) {
    return GetExchangeFamousPerson(guid) != nullptr;
}

// Looks only under the record's own dynasty and changes nothing. The request and answer methods
// rely on it to tell whether a person is recruited.
QMFamousUnit* CFamousPersonSubject::getUnitByID(unsigned int id) const {
    const FamousAttribute* record = getAttriFamousById(id);
    if (!record) return nullptr;
    DynastyMap::const_iterator it = m_Recruited.find(record->nChaoDai);
    return it == m_Recruited.end() ? nullptr : cfp::FindIn(it->second, id);
}

QMFamousUnit* CFamousPersonSubject::GetNotFamousUnit(unsigned int const& id) const {
    // The page may file a person under another dynasty than its record's.
    for (DynastyMap::const_iterator it = m_NotRecruited.begin(); it != m_NotRecruited.end(); ++it)
        if (QMFamousUnit* unit = cfp::FindIn(it->second, id)) return unit;
    return nullptr;
}

QMFamousUnit* CFamousPersonSubject::GetNotFamousUnit(const _GUID& guid) const {
    const FamousAttribute* record = getAttriFamous(guid);
    return record ? GetNotFamousUnit(record->ID) : nullptr;
}

// Copies the dynasty's list and sorts the copy, so the order in the recruited map stays as it was
// while the units are shared. A dynasty with no recruited person leaves the selection empty.
void CFamousPersonSubject::SetChaoDaiIndex(unsigned int dynasty) {
    m_Selected.clear();
    DynastyMap::const_iterator it = m_Recruited.find(dynasty);
    if (it == m_Recruited.end()) return;
    m_Selected = it->second;
    std::stable_sort(m_Selected.begin(), m_Selected.end(), &cfp::HigherQuality);
}

// A snapshot in dynasty order: persons recruited later are missing until this runs again. The
// units are shared, so a change to a visiting flag shows here at once.
void CFamousPersonSubject::InitVisitList() {
    m_VisitList.clear();
    for (DynastyMap::const_iterator it = m_Recruited.begin(); it != m_Recruited.end(); ++it)
        m_VisitList.insert(m_VisitList.end(), it->second.begin(), it->second.end());
}

unsigned int CFamousPersonSubject::VipExtraVisits() const {
    if (!owner) return 0;
    const VipCapability* row = cfp::VipRow(*owner);
    return row ? cfp::NonNegative(row->famousVisitCount) : 0;
}

unsigned int CFamousPersonSubject::GetVisitNum() const {
    // Added in 64 bits and capped, so the sum cannot wrap round to a small number. Purchased
    // visits are not included; StartVisit adds them itself.
    const uint64_t sum = static_cast<uint64_t>(freeVisits) + VipExtraVisits();
    return sum > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(sum);
}

void CFamousPersonSubject::SetGoldVisitNum(unsigned int n) {
    boughtVisits = n;
}

bool CFamousPersonSubject::IsGetGoods(const _GUID& guid, unsigned int i) const {
    const FamousAttribute* record = getAttriFamous(guid);
    if (!record) return false;
    const QMFamousUnit* unit = getUnitByID(record->ID);
    // Besides the list's end, the index must stay below 32, because shifting a 32-bit value by 32
    // or more is undefined. With the flags at 5, binary 101, entries 0 and 2 read as taken and
    // entry 1 does not.
    if (!unit || i >= record->SkillGoods.size() || i >= 32) return false;
    return ((unit->goodsTakenFlag >> i) & 1u) != 0;
}

std::vector<_GUID> CFamousPersonSubject::GetGoodsGuidList() const {
    return m_NewGoods;
}

bool CFamousPersonSubject::IsGetFormation(const _GUID& formation) const {
    return GetFormation(formation) != nullptr;
}

// Levels of one formation share the same first-level GUID, and the match is made on that. The row
// returned is the learned one, which may be another level than the one asked for; IsGetFormation
// is thus true for any level of a learned formation.
const FormationAttribute* CFamousPersonSubject::GetFormation(const _GUID& formation) const {
    const FormationAttribute* record = cfp::FindFormation(formation);
    if (!record) return nullptr;
    for (const FormationAttribute* learned : m_Formations)
        if (learned && cfp::SameGuid(learned->FormationLev1, record->FormationLev1)) return learned;
    return nullptr;
}

stl::shared_ptr<QMWallet> CFamousPersonSubject::Backpack() const {
    return owner ? owner->GetWallet(Wallet_1) : stl::shared_ptr<QMWallet>();
}

bool CFamousPersonSubject::IsGold(const _GUID& guid, unsigned int i) const {
    const FamousAttribute* record = getAttriFamous(guid);
    if (!record) return false;
    const stl::shared_ptr<QMWallet> bag = Backpack();
    if (!bag || i >= record->ItemGuids.size()) return false;
    const FamousGiftItem& entry = record->ItemGuids[i];
    // An entry without an item can be given for gold alone. One with an item costs gold only when
    // the bag has none of it and the entry has a price.
    if (cfp::IsNull(entry.GuidItem)) return true;
    return bag->NumOfItem(entry.GuidItem) == 0 && entry.Gold != 0;
}

// ---- requests ----

bool CFamousPersonSubject::Give(const _GUID& guid, unsigned int const& i) {
    const FamousAttribute* record = getAttriFamous(guid);
    // The result says only that the gift exists. GiveGoods may still refuse it, and its answer is
    // not passed on.
    if (!record || i >= record->ItemGuids.size()) return false;
    GiveGoods(guid, i);
    return true;
}

// The means are checked first, then the person: an item in the bag is enough, otherwise the gold
// must be there, and the person must be recruited. Nothing is deducted here. Missing means are
// shown to the player, while an unknown person or index fails silently.
bool CFamousPersonSubject::GiveGoods(const _GUID& guid, unsigned int const& i) {
    if (!owner) return false;
    const FamousAttribute* record = getAttriFamous(guid);
    const stl::shared_ptr<QMWallet> bag = Backpack();
    if (!record || !bag || i >= record->ItemGuids.size()) return false;
    const FamousGiftItem& entry = record->ItemGuids[i];
    if (!cfp::IsNull(entry.GuidItem)) {
        if (bag->NumOfItem(entry.GuidItem) == 0) {
            if (entry.Gold == 0) {
                cfp::Toast("你背包的物品不足");
                return false;
            }
            if (!cfp::CanPayGold(*owner, entry.Gold)) {
                cfp::ChargeGold();
                return false;
            }
        }
    } else if (!cfp::CanPayGold(*owner, entry.Gold)) {
        cfp::ChargeGold();
        return false;
    }
    const QMFamousUnit* unit = getUnitByID(record->ID);
    if (!unit) return false;
    // Refused only when both limits are reached, the top state and the full relation value of that
    // state. Below the top state a gift goes through even with the current state's value full.
    if (unit->relationState < c_TopState || unit->relation < GetRelationValue(record->ID, unit->relationState)) {
        NetPacket_FamousConnect packet(c_GiftPacket);
        packet.famousId = record->ID;
        packet.kind = NetPacket_FamousConnect::c_GiveGoodsKind;
        packet.giftIndex = i;
        packet.unused = 0;
        // The entry's price is sent even when the bag holds the item.
        packet.goldPrice = entry.Gold;
        cfp::Send(packet);
        cfp::OperateLog(cfp::c_LogGift);
        return true;
    }
    cfp::Toast("你已经拥有最大关系值");
    return false;
}

// Checks the level, the VIP row, the day's visits and the person, in that order, so the player
// sees the first reason that applies. The visit is not marked as running here; VisitStartSuccess
// does that.
bool CFamousPersonSubject::StartVisit(const _GUID& guid) {
    if (!owner) return false;
    const FamousAttribute* record = getAttriFamous(guid);
    if (!record) return false;
    if (owner->get_Level() < static_cast<int>(c_VisitMinLevel)) {
        cfp::Toast("级别不够不能寻访");
        return false;
    }
    if (!cfp::VipRow(*owner)) return false;
    // Free, VIP and purchased visits together. With 2 free, 1 from VIP and 1 purchased, 4 are
    // allowed: a player who has made 3 may go on, one who has made 4 may not. The sum is 64-bit so
    // that purchases cannot make it wrap.
    const uint64_t allowed = static_cast<uint64_t>(GetVisitNum()) + boughtVisits;
    if (visitsMade >= allowed) {
        cfp::Toast("已经到达最大寻访次数");
        return false;
    }
    const QMFamousUnit* unit = getUnitByID(record->ID);
    // Only this person's own visit is looked at here; a visit running with another person does not
    // stop the request.
    if (!unit || unit->visiting) return false;
    cfp::SendVisit(record->ID, NetPacket_FamousVisit::c_KindStart);
    cfp::OperateLog(cfp::c_LogVisit);
    return true;
}

bool CFamousPersonSubject::EndVisit(const _GUID&) {
    // The server ends the running visit; it is not told which person.
    cfp::SendVisit(0, NetPacket_FamousVisit::c_KindEnd);
    return true;
}

// The caller works out the price. It is used here only to test whether the hero can pay and is not
// part of the packet.
bool CFamousPersonSubject::AddSpeedEndVisit(const _GUID& guid, unsigned int gold) {
    const FamousAttribute* record = getAttriFamous(guid);
    if (!owner || !record) return false;
    const QMFamousUnit* unit = getUnitByID(record->ID);
    if (!unit || !unit->visiting) return false;
    if (!cfp::CanPayGold(*owner, gold)) {
        cfp::ChargeGold();
        return false;
    }
    cfp::SendVisit(record->ID, NetPacket_FamousVisit::c_KindFinishForGold);
    cfp::OperateLog(cfp::c_LogSpeedUp);
    return true;
}

bool CFamousPersonSubject::AddVsisitNum() {
    if (!owner) return false;
    const VipCapability* row = cfp::VipRow(*owner);
    if (!row) return false;
    // Only the hero's own cached subject grants purchases.
    const unsigned int limit = owner->famousSubject ? cfp::NonNegative(row->famousVisitBuyCount) : 0;
    // Compares the purchases already made with the limit: with a limit of 2, a count of 0 or 1 may
    // buy and 2 is refused.
    if (boughtVisits >= limit) {
        cfp::Toast("已经到达最大购买次数,请升级VIP进行增加次数");
        return false;
    }
    // Tested before the price is used, as NextVisitPrice returns 0 for a missing row and that
    // could not be told from a real price of 0.
    if (theAtt.itemForgeMoneys.empty()) {
        cocos2d::CCLog("CFamousPersonSubject::AddVsisitNum: no visit price rows");
        return false;
    }
    if (!cfp::CanPayGold(*owner, NextVisitPrice())) {
        cfp::ChargeGold();
        return false;
    }
    cfp::SendVisit(0, NetPacket_FamousVisit::c_KindBuyVisit);
    cfp::OperateLog(cfp::c_LogBuyVisit);
    return true;
}

bool CFamousPersonSubject::SynVisitTime() {
    NetPacket_Null packet(c_VisitTimePacket);
    cfp::Send(packet);
    return true;
}

// The number of purchases so far picks the row: with none made row 0 is asked for, after two
// purchases row 2. Unloaded tables or a missing row give 0, and so does a negative price.
unsigned int CFamousPersonSubject::NextVisitPrice() const {
    if (!theAtt.isGlobalDatabaseLoaded()) return 0;
    const ItemForgeMoneyAttribute* row = theAtt.GetItemForgeMoneyRow(boughtVisits);
    return row ? cfp::NonNegative(row->goldPrice) : 0;
}

// ---- answers ----

int CFamousPersonSubject::AddMeetFamousList(const _GUID& guid, unsigned int const& mId, unsigned int const& mType,
                                            bool) {
    // Returns the new person's index in its dynasty's list, or -1 when nothing was added: an
    // unknown record, no owner, an owner without a skill subject, or a person already recruited.
    // The last test keeps a repeated answer from adding the person twice.
    const FamousAttribute* record = getAttriFamous(guid);
    if (!record || !owner || !owner->skillSubject) return -1;
    if (getUnitByID(record->ID)) return -1;
    stl::shared_ptr<QMFamousUnit> unit = cfp::NewUnit(record);
    unit->relationState = cfp::c_FirstState;
    // A nonzero id replaces the record's value and kind, both together; with 0 the ones NewUnit
    // took from the record stay.
    if (mId != 0) {
        unit->m_nID = mId;
        unit->m_nType = mType;
    }
    int position = 0;
    DynastyMap::iterator it = m_Recruited.find(record->nChaoDai);
    if (it == m_Recruited.end()) {
        m_Recruited[record->nChaoDai].push_back(unit);
    } else {
        FamousList& list = it->second;
        // Walks past each person of the same or higher quality, so the new one lands behind its
        // equals. With qualities 5, 4, 4, 2 a new 4 goes to index 3, before the 2.
        FamousList::iterator at = list.begin();
        while (at != list.end() && cfp::QualityOf(*at) >= record->Quality) ++at;
        // Taken before the insertion, which may move the list's storage and leave the iterator
        // invalid.
        position = static_cast<int>(at - list.begin());
        if (at == list.end()) {
            list.push_back(unit);
            position = static_cast<int>(list.size() - 1);
        } else {
            list.insert(at, unit);
        }
    }
    // Taken off the other map so that no person is in both. The mission subject is told after both
    // maps are up to date.
    DelNotFamousList(guid);
    if (owner->missionSubject) owner->missionSubject->OnFamourChanged(unit.get());
    FlushFamousPersonBD();
    return position;
}

// Removes at most one entry and returns at once, so the iterator spoilt by erase is not used
// again. An unknown GUID or a person who is not listed changes nothing.
void CFamousPersonSubject::DelNotFamousList(const _GUID& guid) {
    const FamousAttribute* record = getAttriFamous(guid);
    if (!record) return;
    // Its own dynasty first, then any list the page filed it under.
    DynastyMap::iterator own = m_NotRecruited.find(record->nChaoDai);
    // Holds the map's iterators in search order. When the own dynasty has no list, own is the end
    // iterator and the loop below simply takes them all.
    std::vector<DynastyMap::iterator> order;
    if (own != m_NotRecruited.end()) order.push_back(own);
    for (DynastyMap::iterator it = m_NotRecruited.begin(); it != m_NotRecruited.end(); ++it)
        if (it != own) order.push_back(it);
    for (DynastyMap::iterator it : order) {
        FamousList& list = it->second;
        for (FamousList::iterator at = list.begin(); at != list.end(); ++at) {
            if (cfp::HasId(*at, record->ID)) {
                list.erase(at);
                return;
            }
        }
    }
}

// Applies to recruited persons first and then to the others, so a relation can grow before
// recruiting. An id found in neither map returns early and leaves the last list of new goods in
// place.
void CFamousPersonSubject::SynFamousRelation(unsigned int const& id, unsigned int relation, unsigned int state,
                                             unsigned int flags, bool) {
    QMFamousUnit* unit = getUnitByID(id);
    if (!unit) unit = GetNotFamousUnit(id);
    if (!unit) return;
    m_NewGoods.clear();
    if (unit->record) {
        const std::vector<FamousSkillGoods>& goods = unit->record->SkillGoods;
        // Has to be worked out before the new flags are stored below, or nothing would differ. Old
        // flags 1 (binary 01) and new flags 3 (binary 11) give 2, so only entry 1 is reported. A
        // bit that goes from set to clear counts as a change too.
        const uint32_t changed = unit->goodsTakenFlag ^ flags;
        for (unsigned int i = 0; i < cfp::c_FlagBits && i < goods.size(); ++i) {
            if (((changed >> i) & 1u) == 0) continue;
            // An entry is reported by its goods when it has them and otherwise by its skill; one
            // with neither adds nothing.
            if (!cfp::IsNull(goods[i].goodguid))
                m_NewGoods.push_back(goods[i].goodguid);
            else if (!cfp::IsNull(goods[i].skillguid))
                m_NewGoods.push_back(goods[i].skillguid);
        }
    }
    unit->relation = relation;
    unit->goodsTakenFlag = flags;
    unit->relationState = state;
}

// Marks the visit as running, keeps its outcome on the unit, counts it and logs it. A person who
// is not recruited gives false, and then neither the count nor the log changes.
bool CFamousPersonSubject::VisitStartSuccess(unsigned int& event, unsigned int& success, unsigned int& id,
                                             unsigned int& money, _GUID& goods, unsigned int goodsType) {
    QMFamousUnit* unit = getUnitByID(id);
    if (!unit) return false;
    unit->visiting = true;
    unit->visitGoods = goods;
    unit->visitEvent = event;
    // One field holds either figure: the money when there was an event, the success value when the
    // event is 0. Readers need visitEvent to tell which.
    unit->visitValue = event != 0 ? money : success;
    // Stops at the largest value, because wrapping to 0 would hand back all the day's visits.
    if (visitsMade < UINT_MAX) ++visitsMade;
    VisitEventInfo info;
    info.nID = id;
    info.nEvent = event;
    info.nSuccess = success;
    info.goodsguid = goods;
    info.nMoney = money;
    info.goodstype = goodsType;
    // Added at the end and trimmed from the front, so the log keeps its newest entries and the
    // oldest fall out first.
    m_VisitLog.push_back(info);
    while (m_VisitLog.size() > c_VisitLogMax) m_VisitLog.erase(m_VisitLog.begin());
    return true;
}

// Clears only the running mark, which lets StartVisit accept the person again. The visit count,
// the log and the stored outcome stay.
bool CFamousPersonSubject::EndVisitSuccess(unsigned int const& id) {
    QMFamousUnit* unit = getUnitByID(id);
    if (!unit) return false;
    unit->visiting = false;
    return true;
}

// Learns a formation or changes its level. The list holds one row per formation, so a row with the
// same first level takes the old one's place, and only a new formation is appended.
void CFamousPersonSubject::SynFormation(unsigned int id) {
    const FormationAttribute* record = cfp::FormationTable().FindAttribute(id);
    if (!record) return;
    bool replaced = false;
    // A reference to the pointer, so that the assignment below changes the list's own entry and
    // not a copy.
    for (const FormationAttribute*& learned : m_Formations) {
        if (learned && cfp::SameGuid(learned->FormationLev1, record->FormationLev1)) {
            learned = record;
            replaced = true;
            break;
        }
    }
    if (!replaced) m_Formations.push_back(record);
    AddFormationBD();
}

// ---- battle data ----

void CFamousPersonSubject::FlushFamousPersonBD() {
    // Rebuilds the sum from zero, so it can be called after each change without adding anything
    // twice. Recruited persons count with their record's full battle data whatever their relation
    // state; those not recruited do not count. Without an owner the old sum stays.
    if (!owner) return;
    battleData.Zero();
    for (DynastyMap::const_iterator it = m_Recruited.begin(); it != m_Recruited.end(); ++it)
        for (const stl::shared_ptr<QMFamousUnit>& unit : it->second)
            if (unit && unit->record) battleData += unit->record->BD;
    for (const FormationAttribute* formation : m_Formations)
        if (formation) battleData += formation->BD;
    // The hero re-sums every subject on its next update.
    owner->dirtyMask |= 1u;
}

// Formations are not added on their own, as that would count them again on top of the last sum;
// the whole is summed anew.
void CFamousPersonSubject::AddFormationBD() {
    FlushFamousPersonBD();
}

// ---- red dots ----

bool CFamousPersonSubject::IsShowNotify() const {
    return IsShowVisitNotify() || IsShowFormationNotify();
}

bool CFamousPersonSubject::IsShowVisitNotify() const {
    // Only free and VIP visits raise the dot; purchased ones do not. It also stays off while a
    // person in the visit list is being visited, so InitVisitList has to be current for this to
    // hold.
    if (visitsMade >= GetVisitNum()) return false;
    for (const stl::shared_ptr<QMFamousUnit>& unit : m_VisitList)
        if (unit && unit->visiting) return false;
    return true;
}

bool CFamousPersonSubject::IsShowFormationNotify() const {
    // Asks the subject the hero has cached, which need not be this object.
    if (!owner || !owner->famousSubject) return false;
    return owner->famousSubject->IsUpLevFormation();
}

// True when some formation could rise. The first loop looks at learned formations, where a row
// without a next level is passed over; the second looks at the table's formations not learned yet.
// While the function is not open to the hero the answer is false.
bool CFamousPersonSubject::IsUpLevFormation() const {
    if (!owner || !owner->IsFuncOpened(static_cast<OpenMainBtnClassify>(c_FormationFunction))) return false;
    for (const FormationAttribute* learned : m_Formations) {
        if (!learned) return false;
        const FormationAttribute* next = cfp::FindFormation(learned->nextFormation);
        if (next && cfp::MembersReady(*this, *next)) return true;
    }
    const _AttributeList<FormationAttribute>& table = cfp::FormationTable();
    for (const REF<FormationAttribute>& ref : table.records) {
        const FormationAttribute* record = ref.get();
        // A row whose own GUID is its first-level GUID is the start of a formation, so each
        // formation is looked at once and its higher levels are skipped.
        if (!record || !cfp::SameGuid(record->FormationLev1, record->Guid)) continue;
        // Matches at any level, so formations the first loop has dealt with are not looked at
        // again.
        if (IsGetFormation(record->Guid)) continue;
        const FormationAttribute* next = cfp::FindFormation(record->nextFormation);
        if (!next) return false;
        if (cfp::MembersReady(*this, *next)) return true;
    }
    return false;
}

}  // namespace Tessarine
