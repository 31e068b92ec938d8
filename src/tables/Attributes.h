#pragma once
// The record base of every XML data table and the table template: one table
// file read once into records sorted by id and indexed by GUID.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

// Tag of the constructor the tables create records with.
struct _Ctor {};

// Base of every table record: counted, with a numeric id, a GUID and a name.
class Attributes : public AuxIUnknown<Attributes, VIUnknown, true, _AuxAllocator> {
public:
    Attributes() : ID(0), Guid(), Name() {}
    explicit Attributes(_Ctor) : ID(0), Guid(), Name() {}
    // A copy is a new record with its own count of 1 and every field copied.
    Attributes(const Attributes& other) = default;
    Attributes& operator=(const Attributes& other) = default;
    ~Attributes() override {}

    // Reads (bRead true) or writes the record; 1 on success. This base form
    // moves "ID", "Guid" and "Name"; record types extend it.
    virtual signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead);

    uint32_t ID;
    _GUID Guid;
    kdx_singlebyte::XString Name;

protected:
    // The base fields under the id attribute's name ("ID", or "Id" for the
    // types that spell it so); the name only when withName is set.
    signed char SerializeXmlBaseFields(kdx_singlebyte::XmlNode& node, signed char bRead, const char* idName,
                                       bool withName);
};

// The IID a table writes into its file's root; 0 for record types the store
// does not hold.
template <class T>
struct _AttributeListIID {
    static constexpr unsigned long long value = 0;
};

// The record types of the store and the IIDs their tables write.
class HeroAttribute;
class ItemAttribute;
class PopulaceAttribute;
class BuffAttribute;
class SkillAttribute;
class MissionAttribute;
class BuddyAttribute;
class ZoneAttribute;
class BattleNpcAttribute;
class ItemDropSumListAttribute;
class ItemSetAttribute;
class TreasureItemSetAttribute;
class NewbieSaleAttribute;
class PetEggAttribute;
class PetAttribute;
class HellroadAttribute;
class AthleticsAwardAttribute;
class GlobalBossAttribute;
class MissionAnimateAttribute;
class MissionDailyAttribute;
class MissionDailyAwardAttribute;
class FamousAttribute;
class BattleStageAttribute;
class BattleStageDLevelAttribute;
class BattleSceneAttribute;
class TimePrisionSceneAttribute;
class BattleAIAttribute;
class CounterpartData;
class BattleActivityUnit;
class BattleActivityAttribute;
class GlobalMapAttribute;
class ShootDayItemAttribute;
class RedeemItemAttribute;
class LotteryDrawItemAttribute;
class FashionAttribute;
class MonsterShowAttribute;
class StoreGoodsAttribute;
class FormationAttribute;
class HelperAttribute;
class HelperOptionAttribute;
class ObtainWayAttribute;
class AchievementAttribute;

#define TESSARINE_ATTRIBUTE_LIST_IID(type, iid)          \
    template <>                                          \
    struct _AttributeListIID<type> {                     \
        static constexpr unsigned long long value = iid; \
    }
TESSARINE_ATTRIBUTE_LIST_IID(HeroAttribute, 0xADF50B0050D7C1C4ULL);
TESSARINE_ATTRIBUTE_LIST_IID(ItemAttribute, 0xC0E06CF250C8405DULL);
TESSARINE_ATTRIBUTE_LIST_IID(PopulaceAttribute, 0x6B085DA050DBC319ULL);
TESSARINE_ATTRIBUTE_LIST_IID(BuffAttribute, 0xE468F7295396D6C3ULL);
TESSARINE_ATTRIBUTE_LIST_IID(SkillAttribute, 0xC5FD66BB50FDFCB6ULL);
TESSARINE_ATTRIBUTE_LIST_IID(MissionAttribute, 0x7D4D4A2D50D2779EULL);
TESSARINE_ATTRIBUTE_LIST_IID(BuddyAttribute, 0x1B9F4D9250DBC2C6ULL);
TESSARINE_ATTRIBUTE_LIST_IID(ZoneAttribute, 0x72A8C2965146C20EULL);
TESSARINE_ATTRIBUTE_LIST_IID(BattleNpcAttribute, 0x6897F16550DBC30EULL);
TESSARINE_ATTRIBUTE_LIST_IID(ItemDropSumListAttribute, 0x00DC337850DD6146ULL);
TESSARINE_ATTRIBUTE_LIST_IID(ItemSetAttribute, 0xECA3BBFB50E94629ULL);
TESSARINE_ATTRIBUTE_LIST_IID(TreasureItemSetAttribute, 0x853833B7510F7985ULL);
TESSARINE_ATTRIBUTE_LIST_IID(NewbieSaleAttribute, 0xF466F32B52F87F8FULL);
TESSARINE_ATTRIBUTE_LIST_IID(PetEggAttribute, 0x1A1DB6115270AB93ULL);
TESSARINE_ATTRIBUTE_LIST_IID(PetAttribute, 0x32929F155270AB7FULL);
TESSARINE_ATTRIBUTE_LIST_IID(HellroadAttribute, 0x8068D21651613602ULL);
TESSARINE_ATTRIBUTE_LIST_IID(AthleticsAwardAttribute, 0x4D9C10815199EFE1ULL);
TESSARINE_ATTRIBUTE_LIST_IID(GlobalBossAttribute, 0x7D3768A0521AFD34ULL);
TESSARINE_ATTRIBUTE_LIST_IID(MissionAnimateAttribute, 0x09E6D8E6523834FAULL);
TESSARINE_ATTRIBUTE_LIST_IID(MissionDailyAttribute, 0x13F5A857524556CFULL);
TESSARINE_ATTRIBUTE_LIST_IID(MissionDailyAwardAttribute, 0x66110F315245638BULL);
TESSARINE_ATTRIBUTE_LIST_IID(FamousAttribute, 0x99E4E75A526F566CULL);
TESSARINE_ATTRIBUTE_LIST_IID(BattleStageAttribute, 0x9FF7E3CC5281E714ULL);
TESSARINE_ATTRIBUTE_LIST_IID(BattleStageDLevelAttribute, 0x377D7AF152A12C96ULL);
TESSARINE_ATTRIBUTE_LIST_IID(BattleSceneAttribute, 0xF5724A8B52A6CB38ULL);
TESSARINE_ATTRIBUTE_LIST_IID(TimePrisionSceneAttribute, 0x259C02A053391A37ULL);
TESSARINE_ATTRIBUTE_LIST_IID(BattleAIAttribute, 0xD2FB2233528C34B3ULL);
TESSARINE_ATTRIBUTE_LIST_IID(CounterpartData, 0x5FA2894752CA18DEULL);
TESSARINE_ATTRIBUTE_LIST_IID(BattleActivityUnit, 0x27287F6B52F9F1A9ULL);
TESSARINE_ATTRIBUTE_LIST_IID(BattleActivityAttribute, 0xA6BB072852F98523ULL);
TESSARINE_ATTRIBUTE_LIST_IID(GlobalMapAttribute, 0x7B2C67BB5305687DULL);
TESSARINE_ATTRIBUTE_LIST_IID(ShootDayItemAttribute, 0xD3775722531161FEULL);
TESSARINE_ATTRIBUTE_LIST_IID(RedeemItemAttribute, 0x4F0BF45054053468ULL);
TESSARINE_ATTRIBUTE_LIST_IID(LotteryDrawItemAttribute, 0xDABF535653F6F34CULL);
TESSARINE_ATTRIBUTE_LIST_IID(FashionAttribute, 0xAF450F89532662EFULL);
TESSARINE_ATTRIBUTE_LIST_IID(MonsterShowAttribute, 0x751D2151539FB1ADULL);
TESSARINE_ATTRIBUTE_LIST_IID(StoreGoodsAttribute, 0x7D5EE91053A792D4ULL);
TESSARINE_ATTRIBUTE_LIST_IID(FormationAttribute, 0x1753323453A9468EULL);
TESSARINE_ATTRIBUTE_LIST_IID(HelperAttribute, 0x98667BB853BB5806ULL);
TESSARINE_ATTRIBUTE_LIST_IID(HelperOptionAttribute, 0xC560395C53BB6465ULL);
TESSARINE_ATTRIBUTE_LIST_IID(ObtainWayAttribute, 0x02445A3A53E2EB7FULL);
TESSARINE_ATTRIBUTE_LIST_IID(AchievementAttribute, 0x5A6F6D09548BB5B8ULL);
#undef TESSARINE_ATTRIBUTE_LIST_IID

// Hash of a GUID: its four 32-bit words, little-endian in memory order, each
// multiplied in and then mixed in by exclusive or.
struct _AttributeGuidHash {
    size_t operator()(const _GUID& guid) const {
        unsigned char bytes[16];
        std::memcpy(bytes, &guid, sizeof(bytes));
        uint32_t hash = 0x811C9DC5u;
        for (int w = 0; w < 4; ++w) {
            const unsigned char* b = bytes + 4 * w;
            const uint32_t word = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                  (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
            hash *= 16777619u;
            hash ^= word;
        }
        return hash;
    }
};

struct _AttributeGuidEqual {
    bool operator()(const _GUID& a, const _GUID& b) const { return std::memcmp(&a, &b, sizeof(_GUID)) == 0; }
};

// One loaded table of records of type T.
template <class T>
class _AttributeList {
public:
    typedef REF<T> RecordRef;
    typedef std::unordered_map<_GUID, RecordRef, _AttributeGuidHash, _AttributeGuidEqual> GuidMap;

    _AttributeList() : guidMap(100) {}
    _AttributeList(const _AttributeList&) = delete;
    _AttributeList& operator=(const _AttributeList&) = delete;

    static bool _CmpAttId(const RecordRef& a, const RecordRef& b) { return a->ID < b->ID; }

    // Reading fills the empty table from the root of a table file: 1, or 0
    // when a repeated GUID ended the reading. Writing puts the table into the
    // root and returns 1.
    signed char SerializeXml(kdx_singlebyte::XmlNode& root, signed char bRead);

    // The first record with that id, or null.
    T* FindAttribute(uint32_t id) const {
        typename std::vector<RecordRef>::const_iterator it = LowerBound(id);
        if (it == records.end() || (*it)->ID != id) return nullptr;
        return it->get();
    }

    // The position in records of the first record with the id of the record
    // that has this GUID; -1 when no record has it.
    int32_t IndexOfAttribute(const _GUID& guid) const {
        typename GuidMap::const_iterator found = guidMap.find(guid);
        if (found == guidMap.end()) return -1;
        typename std::vector<RecordRef>::const_iterator it = LowerBound(found->second->ID);
        if (it == records.end() || (*it)->ID != found->second->ID) return static_cast<int32_t>(records.size());
        return static_cast<int32_t>(it - records.begin());
    }

    // The record with this GUID, or null.
    T* FindAttributeByGuid(const _GUID& guid) const {
        typename GuidMap::const_iterator found = guidMap.find(guid);
        return found == guidMap.end() ? nullptr : found->second.get();
    }

    // 0 until read (or its file failed), then 1; written with release order
    // once the table is complete, read with acquire order.
    std::atomic<int32_t> loaded{0};
    // 0 free, 1 taken by the thread reading the table.
    std::atomic<int32_t> loadLock{0};
    bool versionChanged = false;
    signed char reuseID = 1;
    GuidMap guidMap;
    std::vector<RecordRef> records;
    uint32_t nextID = 1;

private:
    typename std::vector<RecordRef>::const_iterator LowerBound(uint32_t id) const {
        return std::lower_bound(records.begin(), records.end(), id,
                                [](const RecordRef& r, uint32_t v) { return r->ID < v; });
    }
};

// Reads the rows of a table file into a table one at a time: from a parsed
// document's root (SerializeXml) or while the file is parsed (the table
// store). The root's attributes are read last; no row depends on them.
template <class T>
class _AttributeListRows : public kdx_singlebyte::XmlRowReader {
public:
    explicit _AttributeListRows(_AttributeList<T>& list) : m_list(list), m_first(list.records.size()) {}

    // Room for this many more records.
    void Reserve(uint32_t rows);
    // A record from a row; comments are skipped. false once a repeated GUID
    // ended the reading.
    bool ReadRow(kdx_singlebyte::XmlNode& row) override;
    // After the last row: the root's attributes, the id order and the next
    // id. 1, or 0 when a repeated GUID ended the reading.
    signed char Finish(kdx_singlebyte::XmlNode& root);
    // Takes the records read out of the table again: the file turned out
    // broken after them.
    void Discard();

private:
    _AttributeList<T>& m_list;
    size_t m_first;
    uint32_t m_count = 0;  // rows that are no comments
    uint32_t m_largestID = 0;
    REF<T> m_repeated;  // the record whose GUID another had already
};

namespace attributes_detail {

// Comments are kept by the parser as children named "!--"; they are no records.
inline bool IsCommentNode(const kdx_singlebyte::XmlNode& node) {
    const kdx_singlebyte::XString& n = node.m_NameText.name;
    return n.GetLength() == 3 && std::memcmp(n.c_str(), "!--", 3) == 0;
}

}  // namespace attributes_detail

template <class T>
signed char _AttributeList<T>::SerializeXml(kdx_singlebyte::XmlNode& root, signed char bRead) {
    using kdx_singlebyte::XString;
    using PropertyGridEditor::PropertyConvert;
    if (!bRead) {
        unsigned long long iid = _AttributeListIID<T>::value;
        XString iidText;
        PropertyConvert<unsigned long long, XString>::ToString(iid, iidText);
        root.AddAttrib(XString("IID")) = iidText;
        SerializeXmlAttCvtEx(bRead, root, "NextID", nextID, PropertyConvert<unsigned int, XString>());
        SerializeXmlAttCvtEx(bRead, root, "ReuseID", reuseID, PropertyConvert<signed char, XString>());
        root.AddAttrib(XString("Version")) = "1";
        for (const RecordRef& record : records) {
            kdx_singlebyte::XmlNode* item = root.AddNode(XString("item"));
            if (item) record->SerializeXml(*item, 0);
        }
        versionChanged = false;
        return 1;
    }

    uint32_t count = 0;
    for (const REF<kdx_singlebyte::XmlNode>& child : root.m_Nodes)
        if (child && !attributes_detail::IsCommentNode(*child)) ++count;
    _AttributeListRows<T> rows(*this);
    rows.Reserve(count);
    for (const REF<kdx_singlebyte::XmlNode>& child : root.m_Nodes)
        if (child && !rows.ReadRow(*child)) break;
    return rows.Finish(root);
}

template <class T>
void _AttributeListRows<T>::Reserve(uint32_t rows) {
    m_list.records.reserve(m_list.records.size() + rows);
    // One table of the right size instead of rehashing as records arrive.
    m_list.guidMap.reserve(m_list.guidMap.size() + rows);
}

template <class T>
bool _AttributeListRows<T>::ReadRow(kdx_singlebyte::XmlNode& row) {
    if (m_repeated) return false;
    if (attributes_detail::IsCommentNode(row)) return true;
    ++m_count;
    typename _AttributeList<T>::RecordRef record;
    record.CreateInstance(_Ctor());
    record->SerializeXml(row, 1);
    // One look into the map: a repeated GUID leaves it as it was and ends
    // the reading.
    if (!m_list.guidMap.try_emplace(record->Guid, record).second) {
        m_repeated = record;
        return false;
    }
    m_list.records.push_back(record);
    if (record->ID > m_largestID) m_largestID = record->ID;
    return true;
}

template <class T>
signed char _AttributeListRows<T>::Finish(kdx_singlebyte::XmlNode& root) {
    using kdx_singlebyte::XString;
    using PropertyGridEditor::PropertyConvert;
    const signed char bRead = 1;
    _AttributeList<T>& list = m_list;
    unsigned long long iid = 0;
    unsigned int version = 0;
    SerializeXmlAttCvtEx(bRead, root, "IID", iid, PropertyConvert<unsigned long long, XString>());
    SerializeXmlAttCvtEx(bRead, root, "NextID", list.nextID, PropertyConvert<unsigned int, XString>());
    SerializeXmlAttCvtEx(bRead, root, "ReuseID", list.reuseID, PropertyConvert<signed char, XString>());
    SerializeXmlAttCvtEx(bRead, root, "Version", version, PropertyConvert<unsigned int, XString>());
    if (m_repeated) {
        cocos2d::CCLog("加载数据失败！ %s的guid重复", m_repeated->Name.c_str());
        // What was read before the repeat stays usable, in id order.
        std::sort(list.records.begin(), list.records.end(), _AttributeList<T>::_CmpAttId);
        return 0;
    }

    // Tables are mostly written in id order already.
    const bool ascending = std::adjacent_find(list.records.begin(), list.records.end(),
                                              [](const typename _AttributeList<T>::RecordRef& a,
                                                 const typename _AttributeList<T>::RecordRef& b) {
                                                  return !(a->ID < b->ID);
                                              }) == list.records.end();
    if (!ascending) std::sort(list.records.begin(), list.records.end(), _AttributeList<T>::_CmpAttId);
    list.nextID = std::max(
        list.nextID, std::max(static_cast<uint32_t>(m_largestID + 1u), static_cast<uint32_t>(m_count + 1u)));
    list.versionChanged = version != 1;
    list.loaded.store(1, std::memory_order_release);
    return 1;
}

template <class T>
void _AttributeListRows<T>::Discard() {
    for (size_t i = m_first; i < m_list.records.size(); ++i) m_list.guidMap.erase(m_list.records[i]->Guid);
    m_list.records.resize(m_first);
    m_repeated = nullptr;
}

}  // namespace Tessarine
