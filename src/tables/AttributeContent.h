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
#include "tables/FamousAttribute.h"
#include "tables/ForgeTables.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "tables/MissionAttribute.h"
#include "tables/PopulaceAttribute.h"
#include "tables/RoleAttribute.h"
#include "tables/SceneAttribute.h"
#include "battle/BattleAIAttribute.h"
#include "battle/BattleActivityAttribute.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BuffAttribute.h"
#include "battle/MonsterShowAttribute.h"
#include "battle/SkillAttribute.h"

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
    _AttributeList<HeroAttribute> m_HeroAttribute;
    _AttributeList<BuddyAttribute> m_BuddyAttribute;
    _AttributeList<PopulaceAttribute> m_PopulaceAttribute;
    _AttributeList<BattleNpcAttribute> m_BattleNpcAttribute;
    _AttributeList<MissionAttribute> m_MissionAttribute;
    _AttributeList<ItemAttribute> m_ItemAttribute;
    _AttributeList<SkillAttribute> m_SkillAttribute;
    _AttributeList<BuffAttribute> m_BuffAttribute;
    _AttributeList<ItemDropSumListAttribute> m_ItemDropSumListAttribute;
    _AttributeList<ItemSetAttribute> m_ItemSetAttribute;
    _AttributeList<TreasureItemSetAttribute> m_TreasureItemSetAttribute;
    _AttributeList<NewbieSaleAttribute> m_NewbieSaleAttribute;
    _AttributeList<PetEggAttribute> m_PetEggAttribute;
    _AttributeList<PetAttribute> m_PetAttribute;
    _AttributeList<ZoneAttribute> m_ZoneAttribute;
    _AttributeList<HellroadAttribute> m_HellroadAttribute;
    _AttributeList<AthleticsAwardAttribute> m_AthleticsAwardAttribute;
    _AttributeList<GlobalBossAttribute> m_GlobalBossAttribute;
    _AttributeList<MissionAnimateAttribute> m_MissionAnimateAttribute;
    _AttributeList<MissionDailyAttribute> m_MissionDailyAttribute;
    _AttributeList<MissionDailyAwardAttribute> m_MissionDailyAwardAttribute;
    _AttributeList<FamousAttribute> m_FamousAttribute;
    _AttributeList<BattleStageAttribute> m_BattleStageAttribute;
    _AttributeList<BattleStageDLevelAttribute> m_BattleStageDLevelAttribute;
    _AttributeList<BattleSceneAttribute> m_BattleSceneAttribute;
    _AttributeList<TimePrisionSceneAttribute> m_TimePrisionSceneAttribute;
    _AttributeList<BattleAIAttribute> m_BattleAIAttribute;
    _AttributeList<CounterpartData> m_CounterpartData;
    _AttributeList<BattleActivityAttribute> m_BattleActivityAttribute;
    _AttributeList<BattleActivityUnit> m_BattleActivityUnit;
    _AttributeList<GlobalMapAttribute> m_GlobalMapAttribute;
    _AttributeList<ShootDayItemAttribute> m_ShootDayItemAttribute;
    _AttributeList<RedeemItemAttribute> m_RedeemItemAttribute;
    _AttributeList<LotteryDrawItemAttribute> m_LotteryDrawItemAttribute;
    _AttributeList<FashionAttribute> m_FashionAttribute;
    _AttributeList<MonsterShowAttribute> m_MonsterShowAttribute;
    _AttributeList<StoreGoodsAttribute> m_StoreGoodsAttribute;
    _AttributeList<FormationAttribute> m_FormationAttribute;
    _AttributeList<HelperAttribute> m_HelperAttribute;
    _AttributeList<HelperOptionAttribute> m_HelperOptionAttribute;
    _AttributeList<ObtainWayAttribute> m_ObtainWayAttribute;
    _AttributeList<AchievementAttribute> m_AchievementAttribute;

    // The store's table of a record type, for the path-only form below.
    template <class T>
    static _AttributeList<T>& TableOf();
    // The store's own table of T, loaded: __LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").
    template <class T>
    static _AttributeList<T>& __LoadAttributeList__(const char* path) {
        return __LoadAttributeList__(TableOf<T>(), path);
    }
};

extern AttributeContent theAtt;

template <>
inline _AttributeList<HeroAttribute>& AttributeContent::TableOf<HeroAttribute>() {
    return theAtt.m_HeroAttribute;
}
template <>
inline _AttributeList<BuddyAttribute>& AttributeContent::TableOf<BuddyAttribute>() {
    return theAtt.m_BuddyAttribute;
}
template <>
inline _AttributeList<PopulaceAttribute>& AttributeContent::TableOf<PopulaceAttribute>() {
    return theAtt.m_PopulaceAttribute;
}
template <>
inline _AttributeList<BattleNpcAttribute>& AttributeContent::TableOf<BattleNpcAttribute>() {
    return theAtt.m_BattleNpcAttribute;
}
template <>
inline _AttributeList<SkillAttribute>& AttributeContent::TableOf<SkillAttribute>() {
    return theAtt.m_SkillAttribute;
}
template <>
inline _AttributeList<BuffAttribute>& AttributeContent::TableOf<BuffAttribute>() {
    return theAtt.m_BuffAttribute;
}
template <>
inline _AttributeList<BattleStageAttribute>& AttributeContent::TableOf<BattleStageAttribute>() {
    return theAtt.m_BattleStageAttribute;
}
template <>
inline _AttributeList<BattleStageDLevelAttribute>& AttributeContent::TableOf<BattleStageDLevelAttribute>() {
    return theAtt.m_BattleStageDLevelAttribute;
}
template <>
inline _AttributeList<BattleSceneAttribute>& AttributeContent::TableOf<BattleSceneAttribute>() {
    return theAtt.m_BattleSceneAttribute;
}
template <>
inline _AttributeList<TimePrisionSceneAttribute>& AttributeContent::TableOf<TimePrisionSceneAttribute>() {
    return theAtt.m_TimePrisionSceneAttribute;
}
template <>
inline _AttributeList<BattleAIAttribute>& AttributeContent::TableOf<BattleAIAttribute>() {
    return theAtt.m_BattleAIAttribute;
}
template <>
inline _AttributeList<BattleActivityAttribute>& AttributeContent::TableOf<BattleActivityAttribute>() {
    return theAtt.m_BattleActivityAttribute;
}
template <>
inline _AttributeList<BattleActivityUnit>& AttributeContent::TableOf<BattleActivityUnit>() {
    return theAtt.m_BattleActivityUnit;
}
template <>
inline _AttributeList<MonsterShowAttribute>& AttributeContent::TableOf<MonsterShowAttribute>() {
    return theAtt.m_MonsterShowAttribute;
}
template <>
inline _AttributeList<MissionAttribute>& AttributeContent::TableOf<MissionAttribute>() {
    return theAtt.m_MissionAttribute;
}
template <>
inline _AttributeList<ItemAttribute>& AttributeContent::TableOf<ItemAttribute>() {
    return theAtt.m_ItemAttribute;
}
template <>
inline _AttributeList<ItemDropSumListAttribute>& AttributeContent::TableOf<ItemDropSumListAttribute>() {
    return theAtt.m_ItemDropSumListAttribute;
}
template <>
inline _AttributeList<ItemSetAttribute>& AttributeContent::TableOf<ItemSetAttribute>() {
    return theAtt.m_ItemSetAttribute;
}
template <>
inline _AttributeList<TreasureItemSetAttribute>& AttributeContent::TableOf<TreasureItemSetAttribute>() {
    return theAtt.m_TreasureItemSetAttribute;
}
template <>
inline _AttributeList<NewbieSaleAttribute>& AttributeContent::TableOf<NewbieSaleAttribute>() {
    return theAtt.m_NewbieSaleAttribute;
}
template <>
inline _AttributeList<PetEggAttribute>& AttributeContent::TableOf<PetEggAttribute>() {
    return theAtt.m_PetEggAttribute;
}
template <>
inline _AttributeList<PetAttribute>& AttributeContent::TableOf<PetAttribute>() {
    return theAtt.m_PetAttribute;
}
template <>
inline _AttributeList<ZoneAttribute>& AttributeContent::TableOf<ZoneAttribute>() {
    return theAtt.m_ZoneAttribute;
}
template <>
inline _AttributeList<HellroadAttribute>& AttributeContent::TableOf<HellroadAttribute>() {
    return theAtt.m_HellroadAttribute;
}
template <>
inline _AttributeList<AthleticsAwardAttribute>& AttributeContent::TableOf<AthleticsAwardAttribute>() {
    return theAtt.m_AthleticsAwardAttribute;
}
template <>
inline _AttributeList<GlobalBossAttribute>& AttributeContent::TableOf<GlobalBossAttribute>() {
    return theAtt.m_GlobalBossAttribute;
}
template <>
inline _AttributeList<MissionAnimateAttribute>& AttributeContent::TableOf<MissionAnimateAttribute>() {
    return theAtt.m_MissionAnimateAttribute;
}
template <>
inline _AttributeList<MissionDailyAttribute>& AttributeContent::TableOf<MissionDailyAttribute>() {
    return theAtt.m_MissionDailyAttribute;
}
template <>
inline _AttributeList<MissionDailyAwardAttribute>& AttributeContent::TableOf<MissionDailyAwardAttribute>() {
    return theAtt.m_MissionDailyAwardAttribute;
}
template <>
inline _AttributeList<FamousAttribute>& AttributeContent::TableOf<FamousAttribute>() {
    return theAtt.m_FamousAttribute;
}
template <>
inline _AttributeList<CounterpartData>& AttributeContent::TableOf<CounterpartData>() {
    return theAtt.m_CounterpartData;
}
template <>
inline _AttributeList<GlobalMapAttribute>& AttributeContent::TableOf<GlobalMapAttribute>() {
    return theAtt.m_GlobalMapAttribute;
}
template <>
inline _AttributeList<ShootDayItemAttribute>& AttributeContent::TableOf<ShootDayItemAttribute>() {
    return theAtt.m_ShootDayItemAttribute;
}
template <>
inline _AttributeList<RedeemItemAttribute>& AttributeContent::TableOf<RedeemItemAttribute>() {
    return theAtt.m_RedeemItemAttribute;
}
template <>
inline _AttributeList<LotteryDrawItemAttribute>& AttributeContent::TableOf<LotteryDrawItemAttribute>() {
    return theAtt.m_LotteryDrawItemAttribute;
}
template <>
inline _AttributeList<FashionAttribute>& AttributeContent::TableOf<FashionAttribute>() {
    return theAtt.m_FashionAttribute;
}
template <>
inline _AttributeList<StoreGoodsAttribute>& AttributeContent::TableOf<StoreGoodsAttribute>() {
    return theAtt.m_StoreGoodsAttribute;
}
template <>
inline _AttributeList<FormationAttribute>& AttributeContent::TableOf<FormationAttribute>() {
    return theAtt.m_FormationAttribute;
}
template <>
inline _AttributeList<HelperAttribute>& AttributeContent::TableOf<HelperAttribute>() {
    return theAtt.m_HelperAttribute;
}
template <>
inline _AttributeList<HelperOptionAttribute>& AttributeContent::TableOf<HelperOptionAttribute>() {
    return theAtt.m_HelperOptionAttribute;
}
template <>
inline _AttributeList<ObtainWayAttribute>& AttributeContent::TableOf<ObtainWayAttribute>() {
    return theAtt.m_ObtainWayAttribute;
}
template <>
inline _AttributeList<AchievementAttribute>& AttributeContent::TableOf<AchievementAttribute>() {
    return theAtt.m_AchievementAttribute;
}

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

// Reads and parses one table file (file cache allowed, no log of its own),
// handing the rows to rows as they are read.
bool ReadTableRows(kdx_singlebyte::XmlParse& doc, const char* path, kdx_singlebyte::XmlRowReader& rows);

}  // namespace attributecontent_detail

template <class T>
_AttributeList<T>& AttributeContent::__LoadAttributeList__(_AttributeList<T>& list, const char* path) {
    if (list.loaded.load(std::memory_order_acquire)) return list;
    attributecontent_detail::ListLoadLock lock(list.loadLock);
    if (list.loaded.load(std::memory_order_acquire)) return list;

    const kdx_singlebyte::XString lowered = attributecontent_detail::LowerAsciiPath(path);
    bool read = false;
    try {
        // The records are built as the rows are read; a file that turns out
        // broken after some rows leaves the table as empty as one that never
        // parsed.
        kdx_singlebyte::XmlParse doc;
        _AttributeListRows<T> rows(list);
        if (attributecontent_detail::ReadTableRows(doc, lowered.c_str(), rows)) {
            rows.Finish(doc);
            read = true;
        } else {
            rows.Discard();
        }
    } catch (const std::exception&) {
        // Out of memory half-way: what was read stays, the table counts as loaded.
    }
    if (!read) cocos2d::CCLog("AttributeContent::__LoadAttributeList__ faild: file[%s]", lowered.c_str());
    list.loaded.store(1, std::memory_order_release);
    return list;
}

}  // namespace Tessarine
