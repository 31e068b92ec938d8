#pragma once
// The table store: every data table of the client, each loaded once, either
// by the loading worker or by the first reader that asks for it.

#include <atomic>
#include <cstdint>
#include <exception>
#include <sched.h>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "tables/Attributes.h"
#include "tables/CsvTables.h"
#include "tables/ForgeTables.h"
#include "tables/GlobalTables.h"

namespace Tessarine {

// The CSV tables, the forge tables and the global lists are members of the
// store through these bases, so code names them as members of theAtt.
class AttributeContent : public AuxIUnknown<AttributeContent, VIUnknown, true, _AuxAllocator>,
                         public AttributeCsvTables,
                         public AttributeForgeTables,
                         public AttributeGlobalTables {
public:
    static constexpr KDX_IID IID = 0x3F76CE594BF1E885ULL;

    AttributeContent() {}
    AttributeContent(const AttributeContent&) = delete;
    AttributeContent& operator=(const AttributeContent&) = delete;
    ~AttributeContent() override {}

    // The store for id 0 and its own id (one reference added); otherwise null and false.
    bool QueryInterface(KDX_IID iid, void** out) override;

    // The table, read from its file first unless that has happened already.
    // A missing or unreadable file leaves the table empty but loaded.
    template <class T>
    static _AttributeList<T>& __LoadAttributeList__(_AttributeList<T>& list, const char* path);

    // Every record table, in the fixed load order.
    void LoadAllAttribute();

    // Reads db/global.xml, the CSV tables and db/vip.xml once.
    void initGlobalDatabase();

    // ---- the record tables ----
    // One `_AttributeList<T> m_<T>;` per record type, added with the record
    // type, in this declaration order: HeroAttribute, BuddyAttribute,
    // PopulaceAttribute, BattleNpcAttribute, MissionAttribute, ItemAttribute,
    // SkillAttribute, BuffAttribute, ItemDropSumListAttribute, ItemSetAttribute,
    // TreasureItemSetAttribute, NewbieSaleAttribute, PetEggAttribute,
    // PetAttribute, ZoneAttribute, HellroadAttribute, AthleticsAwardAttribute,
    // GlobalBossAttribute, MissionAnimateAttribute, MissionDailyAttribute,
    // MissionDailyAwardAttribute, FamousAttribute, BattleStageAttribute,
    // BattleStageDLevelAttribute, BattleSceneAttribute,
    // TimePrisionSceneAttribute, BattleAIAttribute, CounterpartData,
    // BattleActivityAttribute, BattleActivityUnit, GlobalMapAttribute,
    // ShootDayItemAttribute, RedeemItemAttribute, LotteryDrawItemAttribute,
    // FashionAttribute, MonsterShowAttribute, StoreGoodsAttribute,
    // FormationAttribute, HelperAttribute, HelperOptionAttribute,
    // ObtainWayAttribute, AchievementAttribute.
};

extern AttributeContent theAtt;

// The loading worker's body: the global database, then every record table;
// the thread then detaches itself. The argument is not used.
void* _startLoadAllAttributes(void* unused);

// A table text "LL@key" is shown as the translation of key; any other text as it is.
kdx_singlebyte::XString ConvertLanguageString(const kdx_singlebyte::XString& text);

namespace attributecontent_detail {

// The table's load lock: a word taken by exchange, waited for by yielding.
// Released on every way out of the load.
class ListLoadLock {
public:
    explicit ListLoadLock(std::atomic<int32_t>& word) : m_word(word) {
        while (m_word.exchange(1, std::memory_order_seq_cst) != 0) sched_yield();
    }
    ~ListLoadLock() { m_word.exchange(0, std::memory_order_seq_cst); }
    ListLoadLock(const ListLoadLock&) = delete;
    ListLoadLock& operator=(const ListLoadLock&) = delete;

private:
    std::atomic<int32_t>& m_word;
};

// The path with ASCII capitals lowered, nothing else changed.
kdx_singlebyte::XString LowerAsciiPath(const char* path);

// Reads and parses one table file (file cache allowed, no log of its own).
bool ReadTableFile(kdx_singlebyte::XmlParse& doc, const char* path);

}  // namespace attributecontent_detail

template <class T>
_AttributeList<T>& AttributeContent::__LoadAttributeList__(_AttributeList<T>& list, const char* path) {
    if (list.loaded.load(std::memory_order_acquire)) return list;
    attributecontent_detail::ListLoadLock lock(list.loadLock);
    if (list.loaded.load(std::memory_order_acquire)) return list;

    const kdx_singlebyte::XString lowered = attributecontent_detail::LowerAsciiPath(path);
    bool read = false;
    try {
        kdx_singlebyte::XmlParse doc;
        if (attributecontent_detail::ReadTableFile(doc, lowered.c_str())) {
            list.SerializeXml(doc, 1);
            read = true;
        }
    } catch (const std::exception&) {
        // Out of memory half-way: what was read stays, the table counts as loaded.
    }
    if (!read) cocos2d::CCLog("AttributeContent::__LoadAttributeList__ faild: file[%s]", lowered.c_str());
    list.loaded.store(1, std::memory_order_release);
    return list;
}

}  // namespace Tessarine
