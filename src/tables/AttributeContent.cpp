/*
 * Owns the client's single table store and fills it in the background. During static
 * initialization a small installer object hands the worker body to AppDelegate; when that body
 * runs, it loads the global database first and then each record table in turn. Every record table
 * goes through the load template in the header, which lowers the path and streams the file's rows
 * through the two helpers here. Game code may ask for the same tables while the worker is still
 * busy, so each table's loaded flag and lock decide which thread reads the file and make the other
 * wait.
 */
#include "tables/AttributeContent.h"

#include <pthread.h>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCByteArray.h"

namespace Tessarine {

// Defined above the installer object on purpose: objects in one source file are constructed in
// order, so the store exists before the worker body is handed out.
AttributeContent theAtt;

namespace attributecontent_detail {

// A null path counts as an empty one. "db/HeroAttribute.xml" comes out as "db/heroattribute.xml",
// so a table file must be stored under its lower-case name wherever file names are case-sensitive.
kdx_singlebyte::XString LowerAsciiPath(const char* path) {
    kdx_singlebyte::XString lowered(path ? path : "");
    const long n = lowered.GetLength();
    if (n == 0) return lowered;
    char* p = lowered.GetBuffer();
    for (long i = 0; i < n; ++i)
        if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] - 'A' + 'a');
    // The length is still n because each capital is replaced in place by one byte.
    lowered.ReleaseBuffer(n);
    return lowered;
}

// False covers both a missing file and a broken one. In the second case some rows may already have
// reached the reader, which is why the caller discards them on false.
bool ReadTableRows(kdx_singlebyte::XmlParse& doc, const char* path, kdx_singlebyte::XmlRowReader& rows) {
    cocos2d::CCByteArray* data = getFileData(path, "rb", true);
    if (!data) return false;
    const bool ok =
        doc.ParseRows(reinterpret_cast<const char*>(data->getData()), data->getLength(), rows) != nullptr;
    // Released only after the parse, which reads straight from this buffer; a failed parse also
    // passes here.
    data->release();
    return ok;
}

// The application core starts the worker but cannot link the tables: hand it
// the body as the tables library starts.
struct AttributeWorkerInstaller {
    AttributeWorkerInstaller() { AppDelegate::s_pfnGlobalAttWorker = &_startLoadAllAttributes; }
};
// Never used by name: it exists so that its constructor runs when the library is loaded.
AttributeWorkerInstaller g_attributeWorkerInstaller;

}  // namespace attributecontent_detail

// When the store is part of an outer object, that object answers for all interfaces, so callers
// see one identity.
bool AttributeContent::QueryInterface(KDX_IID iid, void** out) {
    if (GetOuter()) return GetOuter()->QueryInterface(iid, out);
    return QueryOwnInterface(IID, iid, out);
}

// The calls run one after another on the calling thread. A table some reader has already loaded
// returns at once, and a file that fails is logged and leaves its table empty without stopping
// those after it. The order differs from the declaration order in the header.
void AttributeContent::LoadAllAttribute() {
    // The record tables in their load order, one line each as the record
    // types land:
    //   1 HeroAttribute, 2 ItemAttribute, 3 PopulaceAttribute, 4 BuffAttribute,
    //   5 SkillAttribute, 6 MissionAttribute, 7 BuddyAttribute, 8 ZoneAttribute,
    //   9 BattleNpcAttribute, 10 ItemDropSumListAttribute, 11 ItemSetAttribute,
    //   12 TreasureItemSetAttribute, 13 NewbieSaleAttribute, 14 PetEggAttribute,
    //   15 PetAttribute, 16 HellroadAttribute, 17 AthleticsAwardAttribute,
    //   18 GlobalBossAttribute, 19 MissionAnimateAttribute,
    //   20 MissionDailyAttribute, 21 MissionDailyAwardAttribute,
    //   22 FamousAttribute, 23 BattleStageAttribute,
    //   24 BattleStageDLevelAttribute, 25 BattleSceneAttribute,
    //   26 TimePrisionSceneAttribute, 27 BattleAIAttribute, 28 CounterpartData,
    //   29 BattleActivityUnit, 30 BattleActivityAttribute,
    //   31 GlobalMapAttribute, 32 ShootDayItemAttribute,
    //   33 RedeemItemAttribute, 34 LotteryDrawItemAttribute,
    //   35 FashionAttribute, 36 MonsterShowAttribute, 37 StoreGoodsAttribute,
    //   38 FormationAttribute, 39 HelperAttribute, 40 HelperOptionAttribute,
    //   41 ObtainWayAttribute, 42 AchievementAttribute.
    // Each as: __LoadAttributeList__(m_HeroAttribute, "db/HeroAttribute.xml");
    // ---- begin of the record tables ----
    __LoadAttributeList__(m_HeroAttribute, "db/HeroAttribute.xml");
    __LoadAttributeList__(m_ItemAttribute, "db/ItemAttribute.xml");
    __LoadAttributeList__(m_PopulaceAttribute, "db/PopulaceAttribute.xml");
    __LoadAttributeList__(m_BuffAttribute, "db/BuffAttribute.xml");
    __LoadAttributeList__(m_SkillAttribute, "db/SkillAttribute.xml");
    __LoadAttributeList__(m_MissionAttribute, "db/MissionAttribute.xml");
    __LoadAttributeList__(m_BuddyAttribute, "db/BuddyAttribute.xml");
    __LoadAttributeList__(m_ZoneAttribute, "db/ZoneAttribute.xml");
    __LoadAttributeList__(m_BattleNpcAttribute, "db/BattleNpcAttribute.xml");
    __LoadAttributeList__(m_ItemDropSumListAttribute, "db/ItemDropSumListAttribute.xml");
    __LoadAttributeList__(m_ItemSetAttribute, "db/ItemSetAttribute.xml");
    __LoadAttributeList__(m_TreasureItemSetAttribute, "db/TreasureItemSetAttribute.xml");
    __LoadAttributeList__(m_NewbieSaleAttribute, "db/NewbieSaleAttribute.xml");
    __LoadAttributeList__(m_PetEggAttribute, "db/PetEggAttribute.xml");
    __LoadAttributeList__(m_PetAttribute, "db/PetAttribute.xml");
    __LoadAttributeList__(m_HellroadAttribute, "db/HellroadAttribute.xml");
    __LoadAttributeList__(m_AthleticsAwardAttribute, "db/AthleticsAwardAttribute.xml");
    __LoadAttributeList__(m_GlobalBossAttribute, "db/GlobalBossAttribute.xml");
    __LoadAttributeList__(m_MissionAnimateAttribute, "db/MissionAnimateAttribute.xml");
    __LoadAttributeList__(m_MissionDailyAttribute, "db/MissionDailyAttribute.xml");
    __LoadAttributeList__(m_MissionDailyAwardAttribute, "db/MissionDailyAwardAttribute.xml");
    __LoadAttributeList__(m_FamousAttribute, "db/FamousAttribute.xml");
    __LoadAttributeList__(m_BattleStageAttribute, "db/BattleStageAttribute.xml");
    __LoadAttributeList__(m_BattleStageDLevelAttribute, "db/BattleStageDLevelAttribute.xml");
    __LoadAttributeList__(m_BattleSceneAttribute, "db/BattleSceneAttribute.xml");
    __LoadAttributeList__(m_TimePrisionSceneAttribute, "db/TimePrisionSceneAttribute.xml");
    __LoadAttributeList__(m_BattleAIAttribute, "db/BattleAIAttribute.xml");
    __LoadAttributeList__(m_CounterpartData, "db/CounterpartData.xml");
    __LoadAttributeList__(m_BattleActivityUnit, "db/BattleActivityUnit.xml");
    __LoadAttributeList__(m_BattleActivityAttribute, "db/BattleActivityAttribute.xml");
    __LoadAttributeList__(m_GlobalMapAttribute, "db/GlobalMapAttribute.xml");
    __LoadAttributeList__(m_ShootDayItemAttribute, "db/ShootDayItemAttribute.xml");
    __LoadAttributeList__(m_RedeemItemAttribute, "db/RedeemItemAttribute.xml");
    __LoadAttributeList__(m_LotteryDrawItemAttribute, "db/LotteryDrawItemAttribute.xml");
    __LoadAttributeList__(m_FashionAttribute, "db/FashionAttribute.xml");
    __LoadAttributeList__(m_MonsterShowAttribute, "db/MonsterShowAttribute.xml");
    __LoadAttributeList__(m_StoreGoodsAttribute, "db/StoreGoodsAttribute.xml");
    __LoadAttributeList__(m_FormationAttribute, "db/FormationAttribute.xml");
    __LoadAttributeList__(m_HelperAttribute, "db/HelperAttribute.xml");
    __LoadAttributeList__(m_HelperOptionAttribute, "db/HelperOptionAttribute.xml");
    __LoadAttributeList__(m_ObtainWayAttribute, "db/ObtainWayAttribute.xml");
    // Once this returns, all 42 tables are marked loaded, and later requests return on the first
    // flag check without taking a lock.
    __LoadAttributeList__(m_AchievementAttribute, "db/AchievementAttribute.xml");
    // ---- end of the record tables ----
}

void* _startLoadAllAttributes(void* unused) {
    (void)unused;
    theAtt.initGlobalDatabase();
    theAtt.LoadAllAttribute();
    // A detached thread's resources are reclaimed when it ends, so whoever creates this thread
    // must neither join nor detach it.
    pthread_detach(pthread_self());
    return nullptr;
}

kdx_singlebyte::XString ConvertLanguageString(const kdx_singlebyte::XString& text) {
    // The length test comes first so that the three indexed reads stay inside the text: "LL" has
    // length 2 and is returned unchanged. The prefix is case-sensitive, so "ll@key" is also
    // returned as it is.
    if (text.GetLength() >= 3 && text.c_str()[0] == 'L' && text.c_str()[1] == 'L' && text.c_str()[2] == '@')
        return kdx_singlebyte::XString(__language_translate_utf8(text.c_str() + 3));
    return text;
}

}  // namespace Tessarine
