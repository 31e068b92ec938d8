/*
 * Holds the hero's state from creation to final release. The constructor sets up the wallets,
 * chats and pet handler. PrepareLoad then picks the table row of the profession and gives the hero
 * its own copy of the battle attributes, SerializeXml moves the plain values to or from the
 * snapshot, and FinishLoad derives the VIP level, creates the subjects and starts the chats.
 * FinishLoad needs both earlier steps: it refuses to run without the attribute copy and reads the
 * total charge that the snapshot supplied. Afterwards update flushes the subjects whenever
 * dirtyMask is set, and OnFinalDestroy lets go of what the hero holds.
 */
#include "unit/QMHeroUnit.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "subject/CFamousPersonSubject.h"
#include "subject/QMActiteSubject.h"
#include "subject/QMAchievementSubject.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMCultureGodSubject.h"
#include "subject/QMFashionSubject.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMLoginReward.h"
#include "subject/QMLoginSevenDay.h"
#include "subject/QMLotteryDrawSubject.h"
#include "subject/QMMonthlyCardSubject.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMOnlineAwardSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMStoreSubject.h"
#include "subject/QMSubject.h"
#include "subject/QMSubjectFactory.h"
#include "subject/QMTimePoolSubject.h"
#include "subject/QMTimePrisionSubject.h"
#include "subject/QMBattleActivitySubject.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMChat.h"
#include "unit/QMTipinfo.h"
#include "unit/QMVoiceChatCache.h"
#include "unit/QMWallet.h"
#include "unit/UnitLeadHeroServices.h"

namespace Tessarine {

namespace qmherounit_detail {

using kdx_singlebyte::XString;

// The application core holds the hero only as an opaque pointer: hand it the
// hero's answers as the unit library starts.
struct LeadHeroServicesInstaller {
    LeadHeroServicesInstaller() { SetLeadHeroServices(&UnitLeadHeroServices::shared()); }
};
// A namespace-scope object, so its constructor runs during static initialisation. The order
// against globals of other source files is unspecified, so UnitLeadHeroServices::shared() must not
// depend on those.
LeadHeroServicesInstaller g_leadHeroServicesInstaller;

// Wallet sizes the profession does not change; the backpack (wallet 1) is
// sized from the snapshot.
struct WalletSize {
    // Also the index into the hero's wallets array.
    WalletClassify kind;
    unsigned long slots;
};
// PrepareLoad applies these sizes. Wallet_1 is left out on purpose: SerializeXml sizes it once the
// number of bought slots is known.
const WalletSize c_HeroWalletSizes[] = {
    {Wallet_0, 11}, {Wallet_2, 8}, {Wallet_3, 8}, {Wallet_4, 60}, {Wallet_5, 50},
};

// One typed subject pointer: the subject's name and the step that fills the
// pointer through QuerySubject<T>.
struct TypedSubjectSlot {
    const char* name;
    // A plain function pointer, so the lambdas in the table must stay without captures.
    // FillTypedSubjects skips a null one.
    void (*fill)(QMHeroUnit& hero);
};
// In the order the pointers are filled at the end of loading.
const TypedSubjectSlot c_TypedSubjectSlots[] = {
    {"HeroState",
     [](QMHeroUnit& h) { h.heroStateSubject = h.QuerySubject<QMHeroStateSubject>("HeroState"); }},
    {"Mission", [](QMHeroUnit& h) { h.missionSubject = h.QuerySubject<QMMissionSubject>("Mission"); }},
    {"BattleSchedule",
     [](QMHeroUnit& h) { h.battleSchedule = h.QuerySubject<QMBattleSchedule>("BattleSchedule"); }},
    {"TimePool", [](QMHeroUnit& h) { h.timePoolSubject = h.QuerySubject<QMTimePoolSubject>("TimePool"); }},
    {"Home", [](QMHeroUnit& h) { h.homeSubject = h.QuerySubject<QMHomeSubject>("Home"); }},
    {"Society", [](QMHeroUnit& h) { h.societySubject = h.QuerySubject<QMSocietySubject>("Society"); }},
    {"Skill", [](QMHeroUnit& h) { h.skillSubject = h.QuerySubject<QMSkillSubject>("Skill"); }},
    {"Guild", [](QMHeroUnit& h) { h.guildSubject = h.QuerySubject<QMGuildSubject>("Guild"); }},
    {"Famous", [](QMHeroUnit& h) { h.famousSubject = h.QuerySubject<CFamousPersonSubject>("Famous"); }},
    {"ShootSun", [](QMHeroUnit& h) { h.shootSunSubject = h.QuerySubject<QMShootSunSubject>("ShootSun"); }},
    {"LotteryDraw",
     [](QMHeroUnit& h) { h.lotteryDrawSubject = h.QuerySubject<QMLotteryDrawSubject>("LotteryDraw"); }},
    {"TimePrision",
     [](QMHeroUnit& h) { h.timePrisionSubject = h.QuerySubject<QMTimePrisionSubject>("TimePrision"); }},
    {"OnlineAward",
     [](QMHeroUnit& h) { h.onlineAwardSubject = h.QuerySubject<QMOnlineAwardSubject>("OnlineAward"); }},
    {"RewardSubject",
     [](QMHeroUnit& h) { h.loginReward = h.QuerySubject<QMLoginReward>("RewardSubject"); }},
    {"FixTime", [](QMHeroUnit& h) { h.fixTimeSubject = h.QuerySubject<QMFixTimeActivitySubject>("FixTime"); }},
    {"CultureGod",
     [](QMHeroUnit& h) { h.cultureGodSubject = h.QuerySubject<QMCultureGodSubject>("CultureGod"); }},
    {"Activity", [](QMHeroUnit& h) { h.gameActivity = h.QuerySubject<QMGameActivity>("Activity"); }},
    {"RandSceneNpc",
     [](QMHeroUnit& h) { h.randSceneNpcSubject = h.QuerySubject<QMRandSceneNpcActivitySubject>("RandSceneNpc"); }},
    {"Fashion", [](QMHeroUnit& h) { h.fashionSubject = h.QuerySubject<QMFashionSubject>("Fashion"); }},
    {"Store", [](QMHeroUnit& h) { h.storeSubject = h.QuerySubject<QMStoreSubject>("Store"); }},
    {"VIPStore", [](QMHeroUnit& h) { h.vipStoreSubject = h.QuerySubject<QMSubjectVIPBag>("VIPStore"); }},
    {"BattleActivity",
     [](QMHeroUnit& h) { h.battleActivitySubject = h.QuerySubject<QMBattleActivitySubject>("BattleActivity"); }},
    {"LoginSevenSubject",
     [](QMHeroUnit& h) { h.loginSevenDay = h.QuerySubject<QMLoginSevenDay>("LoginSevenSubject"); }},
    {"Active", [](QMHeroUnit& h) { h.activeSubject = h.QuerySubject<QMActiteSubject>("Active"); }},
    {"MonthlyCard",
     [](QMHeroUnit& h) { h.monthlyCardSubject = h.QuerySubject<QMMonthlyCardSubject>("MonthlyCard"); }},
    {"Achievement",
     [](QMHeroUnit& h) { h.achievementSubject = h.QuerySubject<QMAchievementSubject>("Achievement"); }},
};

// A value the snapshot gives as a single attribute.
template <class T>
void SnapshotValue(kdx_singlebyte::XmlNode& node, signed char load, const char* key, T& value) {
    // One call serves both directions: a nonzero load reads the attribute into value, zero writes
    // value out. That is why value is a non-const reference even when saving, and why callers copy
    // constants and map keys into locals first.
    SerializeXmlAttCvtEx(load, node, key, value);
}

}  // namespace qmherounit_detail

// ---- construction ----

QMHeroUnit::QMHeroUnit()
    : subjectBattleData(),
      heroGuid(),
      profession(Profession_None),
      heroAttributeId(0),
      heroAttribute(nullptr),
      currencies(),
      chargeRecords(),
      singleValues(),
      singleValues64(),
      payFlag(0),
      monthPayEndTime(0),
      monthGetPayTime(0),
      moneyEvent(),
      singleValueEvent(),
      singleValue64Event(),
      lastOnline(0),
      totalOnline(0),
      createTime(0),
      subjectsByName(100),
      subjectList(),
      dirtyMask(0),
      forgeTablesSeen(false),
      buddyEvent(),
      treasureWalletSecs(0),
      newbieEndTime(0),
      newbieCharge(0),
      newbieGoods(0),
      equipUnitIndex(0),
      petEvent(),
      petCountEvent(),
      combatValues(),
      fashionEvent(),
      playerEvent(),
      maxLife(0) {
    kind = QMUC_Hero;
    unitIndex = 0;
    // The wallets receive this while the hero is still under construction, before it has an
    // attribute or a master, so they may keep the pointer but cannot rely on either yet.
    for (unsigned k = 0; k < Wallet_Count; ++k)
        wallets[k] = stl::shared_ptr<QMWallet>::make(this, static_cast<WalletClassify>(k));
    notices = stl::shared_ptr<QMTipinfo>::make();
    // The index is the channel number the Chat_ methods take: 0 world, 1 private, 2 guild, 3
    // system. Moving an entry reroutes its messages.
    chats[0] = stl::shared_ptr<QMWorldChat>::make();
    chats[2] = stl::shared_ptr<QMGuildChat>::make();
    chats[3] = stl::shared_ptr<QMSystemChat>::make();
    chats[1] = stl::shared_ptr<QMPrivateChat>::make();
    // Paired with the removal in the destructor, which must name the same object and method.
    petEvent += PetEventT::DelegateType(this, &QMHeroUnit::OnPetChanged);
}

QMHeroUnit::~QMHeroUnit() {
    // The pet handler leaves first; the members then go in reverse order of
    // construction.
    petEvent -= PetEventT::DelegateType(this, &QMHeroUnit::OnPetChanged);
}

// Creates a hero and then stores the hero's own shared pointer in it, which the constructor cannot
// do because no shared pointer exists at that point. FinishLoad passes get_Master() to the chats,
// so a hero built any other way would have none to give them.
stl::shared_ptr<QMHeroUnit> QMHeroUnit::make() {
    stl::shared_ptr<QMHeroUnit> hero = stl::shared_ptr<QMHeroUnit>::make();
    hero->__set_Master(hero);
    // The cast selects the master field as QMBattleUnit sees it, which takes a pointer of the base
    // type and is set apart from the one above.
    static_cast<QMBattleUnit&>(*hero).master = stl::shared_ptr<QMBattleUnit>(hero);
    return hero;
}

// ---- creation and loading ----

bool QMHeroUnit::PrepareLoad(ProfessionClassify prof) {
    _AttributeList<HeroAttribute>& table =
        AttributeContent::__LoadAttributeList__<HeroAttribute>("db/HeroAttribute.xml");
    HeroAttribute* record = nullptr;
    // Null entries are skipped and the first row of the profession wins, so later rows for the
    // same profession have no effect.
    for (const REF<HeroAttribute>& candidate : table.records) {
        if (candidate && candidate->Profession == prof) {
            record = candidate.get();
            break;
        }
    }
    // Failure leaves the hero untouched, since no field has been assigned yet. The log line says
    // that creating the character failed and that the profession's configuration should be
    // checked.
    if (!record) {
        cocos2d::CCLog("%s", __language_translate_utf8("新建角色失败，请检查英雄的职业配置是否正确"));
        return false;
    }
    // Points at the shared table row and does not own it.
    heroAttribute = record;
    // The battle attributes are copied so that changes to this hero, such as its level, do not
    // alter the table row other lookups read.
    REF<BattleAttribute> copy;
    copy.CreateInstance(static_cast<const BattleAttribute&>(*record));
    attribute = copy.get();
    // Points inside the copy, so battleData and attribute have to be replaced together.
    battleData = &copy->BD;
    profession = prof;
    heroAttributeId = record->ID;
    visible = true;
    for (const qmherounit_detail::WalletSize& size : qmherounit_detail::c_HeroWalletSizes)
        if (wallets[size.kind]) wallets[size.kind]->ResizeSlot(size.slots, WalletSynch_Silent);
    return true;
}

// Loads when load is nonzero and saves when it is zero, with the same keys either way. A key
// renamed here no longer matches snapshots already written.
bool QMHeroUnit::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using qmherounit_detail::SnapshotValue;
    static const char* const s_heroCurrencyKeys[] = {"c2", "c3", "c4", "c5", "c6", "c7"};
    // The number in the key is the currency index: k = 0 pairs "c2" with currencies[2] and k = 5
    // pairs "c7" with currencies[7]. Entries 0 and 1 are not part of the snapshot.
    for (int k = 0; k < 6; ++k) SnapshotValue(node, load, s_heroCurrencyKeys[k], currencies[k + 2]);

    struct ValueKey {
        const char* key;
        SingleValueClassify kind;
    };
    static const ValueKey s_heroValueKeys[] = {
        {"Stamina", SVC_Stamina}, {"Exp", SVC_Exp},
        {"BExp", SVC_BExp},       {"BLvl", SVC_BLvl},
        {"SP", SVC_SP},           {"SkyLamp", SVC_SkyLamp},
        {"BuyStaNum", SVC_BuyStaNum}, {"LevelAward", SVC_LevelAward},
        {"Proficiency", SVC_Proficiency}, {"Drug", SVC_Drug},
        {"Vitality", SVC_Vitality}, {"Reputation", SVC_Reputation},
        {"XP", SVC_XP},           {"Combat", SVC_Combat},
    };
    // The enumerators start at kSingleValueFirst while the array starts at 0, hence the
    // subtraction here and in the other accesses. The 64-bit values use an offset of 1 instead.
    for (const ValueKey& v : s_heroValueKeys) SnapshotValue(node, load, v.key, singleValues[v.kind - kSingleValueFirst]);

    SnapshotValue(node, load, "LastOnline", lastOnline);
    SnapshotValue(node, load, "TotalOnline", totalOnline);
    SnapshotValue(node, load, "createtime", createTime);

    const stl::shared_ptr<QMWallet>& backpack = wallets[Wallet_1];
    if (backpack) {
        if (load) {
            uint32_t add = 0;
            SnapshotValue(node, load, "backpackAdd", add);
            // The limit is applied before the base size is added, so an oversized number in the
            // snapshot can neither wrap the sum nor ask for a huge wallet.
            add = std::min(add, kMaxBackpackAdd);
            backpack->ResizeSlot(QMWallet::c_BackpackBaseSlots + add, WalletSynch_Silent);
        } else {
            // Only the slots beyond the base size are saved, which matches the addition done on
            // loading.
            uint32_t add = backpack->get_NumBackpackAdd();
            SnapshotValue(node, load, "backpackAdd", add);
        }
    }

    SnapshotValue(node, load, "Rank", singleValues[SVC_Rank - kSingleValueFirst]);
    // FinishLoad derives the VIP level from this total; the level itself is not stored here.
    SnapshotValue(node, load, "TotalGold", singleValues[SVC_TotalGold - kSingleValueFirst]);
    SerializeChargeRecords(node, load);
    // These two are read but not written back, so a saved node does not carry them.
    if (load) {
        SnapshotValue(node, load, "TWalletUpdateSecs", treasureWalletSecs);
        SnapshotValue(node, load, "NewbieEndTime", newbieEndTime);
    }
    SnapshotValue(node, load, "NewbieCharge", newbieCharge);
    SnapshotValue(node, load, "NewbieGoods", newbieGoods);
    SnapshotValue(node, load, "Days", singleValues[SVC_Days - kSingleValueFirst]);
    SnapshotValue(node, load, "FashionClassify", fashionClassify);
    SnapshotValue(node, load, "LoginDays", singleValues[SVC_LoginDays - kSingleValueFirst]);
    SnapshotValue(node, load, "TotalLoginAward", singleValues64[SVC64_TotalLoginAward - 1]);
    SnapshotValue(node, load, "PayFlag", payFlag);
    SnapshotValue(node, load, "MonthPayEndTime", monthPayEndTime);
    SnapshotValue(node, load, "MonthGetPayTime", monthGetPayTime);
    return true;
}

// Stores a map of names to sets of numbers as flat attributes. A single record "a" holding 6 and
// 30 becomes CRMAPSIZE=1, CR_0_Name=a, CR_0_Size=2, CR_a_0_Value=6 and CR_a_1_Value=30. Names and
// sizes are keyed by record index, values by record name.
void QMHeroUnit::SerializeChargeRecords(kdx_singlebyte::XmlNode& node, signed char load) {
    using kdx_singlebyte::XString;
    using qmherounit_detail::SnapshotValue;
    XString key;
    if (!load) {
        int32_t count = static_cast<int32_t>(chargeRecords.size());
        SnapshotValue(node, load, "CRMAPSIZE", count);
        int32_t i = 0;
        for (ChargeRecordMap::value_type& record : chargeRecords) {
            // A copy, because the map's key is const and SnapshotValue takes a non-const
            // reference.
            XString name = record.first;
            key.Format("CR_%d_Name", i);
            SnapshotValue(node, load, key.c_str(), name);
            int32_t size = static_cast<int32_t>(record.second.size());
            key.Format("CR_%d_Size", i);
            SnapshotValue(node, load, key.c_str(), size);
            int32_t k = 0;
            for (int32_t value : record.second) {
                key.Format("CR_%s_%d_Value", name.c_str(), k);
                SnapshotValue(node, load, key.c_str(), value);
                ++k;
            }
            ++i;
        }
        return;
    }

    // Loading replaces the old records instead of merging into them.
    chargeRecords.clear();
    int32_t count = 0;
    SnapshotValue(node, load, "CRMAPSIZE", count);
    // Every record and every value takes an attribute of its own, so the
    // element's attribute count bounds both loops whatever the counts say.
    const long long held = static_cast<long long>(node.m_Attribs.size());
    // One budget shared by all records, so many records with large sizes cannot multiply the work.
    long long valuesLeft = held;
    // A negative count stays negative here, so the loop below does not run. A count of 1000 on an
    // element with 12 attributes gives at most 12 rounds.
    const long long records = std::min<long long>(count, held);
    // A name met again only reads the values beyond those already read.
    std::map<XString, long long> readUpTo;
    for (long long i = 0; i < records; ++i) {
        XString name;
        key.Format("CR_%lld_Name", i);
        SnapshotValue(node, load, key.c_str(), name);
        int32_t size = 0;
        key.Format("CR_%lld_Size", i);
        SnapshotValue(node, load, key.c_str(), size);
        const long long values = std::min<long long>(size, held);
        // The reference stays valid because inserting into a std::map does not move its entries.
        // If a name comes first with size 2 and again with size 3, the first round reads values 0
        // and 1 and the second starts at 2.
        long long& done = readUpTo[name];
        for (long long k = done; k < values && valuesLeft > 0; ++k, --valuesLeft) {
            int32_t value = 0;
            key.Format("CR_%s_%lld_Value", name.c_str(), k);
            SnapshotValue(node, load, key.c_str(), value);
            // The map entry is created only together with a value, so a record of size 0 does not
            // come back after loading.
            chargeRecords[name].insert(value);
            done = k + 1;
        }
    }
}

// Completes the hero after the snapshot is read; false means PrepareLoad has not supplied an
// attribute. The order matters: subjects must exist before the typed pointers are filled by name,
// and the pointers must be filled before the subjects finish and fashionSubject is used.
bool QMHeroUnit::FinishLoad() {
    if (!attribute) return false;

    // VIP level: the last row whose charge threshold the total charge reaches.
    uint32_t vip = 0;
    // Without the tables the level is set to 0, whatever it held before.
    if (theAtt.isGlobalDatabaseLoaded()) {
        const long long total = singleValues[SVC_TotalGold - kSingleValueFirst];
        const std::vector<VipCapability>& rows = theAtt.vipCapabilities;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Stops at the first threshold above the total, so the rows must be in ascending
            // order, and the row index is the level. With thresholds 0, 100 and 500 and a total of
            // 300, rows 0 and 1 pass, row 2 stops the loop and the level is 1. A total equal to a
            // threshold reaches it.
            if (static_cast<long long>(rows[i].chargeGold) > total) break;
            vip = static_cast<uint32_t>(i);
        }
    }
    singleValues[SVC_Vip - kSingleValueFirst] = vip;

    std::vector<kdx_singlebyte::XString> names;
    QMSubjectFactory::QuerySubjects(get_Level(), names);
    for (const kdx_singlebyte::XString& name : names) {
        // A subject already registered under the name is kept, so its state is not replaced by a
        // fresh one.
        if (subjectsByName.find(name) != subjectsByName.end()) continue;
        AddSubject(QMSubjectFactory::CreateSubject(name.c_str()));
    }

    FillTypedSubjects();

    // A subject finishing may add another: walk a copy.
    const std::vector<stl::shared_ptr<QMSubject>> finishing = subjectList;
    for (const stl::shared_ptr<QMSubject>& subject : finishing)
        if (subject) subject->FinishSerializeXml(1, 1);

    // Runs after the subjects have finished, so that it works on completed fashion data, and
    // before the flush below.
    if (fashionSubject) fashionSubject->UpdateBDByFashion();

    // Flushing here and then clearing the mask spares the first update a second flush for changes
    // made while loading.
    FlushSubject();
    dirtyMask = 0;

    // The chats come last and receive the shared pointer that make stored.
    stl::shared_ptr<QMHeroUnit> self = get_Master();
    for (int i = 0; i < kChatCount; ++i)
        if (chats[i]) chats[i]->Initialize(self);
    return true;
}

// Reassigns each pointer in the table from a lookup by name, so a new typed pointer on the hero
// also needs a row in c_TypedSubjectSlots.
void QMHeroUnit::FillTypedSubjects() {
    for (const qmherounit_detail::TypedSubjectSlot& slot : qmherounit_detail::c_TypedSubjectSlots)
        if (slot.fill) slot.fill(*this);
}

void QMHeroUnit::update(float dt) {
    QMBattleUnit::update(dt);
    // The wallets come right after the login, often before the table loader
    // has filled the forge tables: their forge bonus is added on the first
    // frame that sees the tables.
    if (!forgeTablesSeen && theAtt.isGlobalDatabaseLoaded()) {
        // Set once and never cleared here, so the pending forge bonuses are applied in a single
        // frame.
        forgeTablesSeen = true;
        ApplyPendingForge();
        bool buddiesChanged = false;
        for (const stl::shared_ptr<QMBuddyUnit>& buddy : hiredBuddies)
            if (buddy && buddy->ApplyPendingForge()) buddiesChanged = true;
        // Fired buddies get their bonus too, but the result is ignored: they have no share in the
        // hero's sum, so no flush is needed for them.
        for (const stl::shared_ptr<QMBuddyUnit>& buddy : firedBuddies)
            if (buddy) buddy->ApplyPendingForge();
        // The buddies' share is re-summed below, as after a hire.
        if (buddiesChanged) dirtyMask |= 1u;
    }
    // Tested after the forge step, so a mark set there is flushed in the same frame. Clearing
    // follows the flush, so marks made during the flush do not cause another one on the next
    // frame.
    if (dirtyMask != 0) {
        FlushSubject();
        dirtyMask = 0;
    }
}

// Releases the hero's contents ahead of the destructor. Event handlers are dropped before the
// subjects, so nothing subscribed to those events is called while the subjects go away.
void QMHeroUnit::OnFinalDestroy() {
    QMEquipableUnit::OnFinalDestroy();
    moneyEvent.clear();
    singleValueEvent.clear();
    buddyEvent.clear();
    // The name map, the list and the typed pointers refer to the same subjects, so clearing one
    // does not empty the others. The list is emptied from the back, last entry first.
    subjectsByName.clear();
    while (!subjectList.empty()) subjectList.pop_back();
    hiredBuddies.clear();
    firedBuddies.clear();
    pets.clear();
    heroStateSubject.reset();
    missionSubject.reset();
    battleSchedule.reset();
    homeSubject.reset();
    timePoolSubject.reset();
    societySubject.reset();
    skillSubject.reset();
    shootSunSubject.reset();
    lotteryDrawSubject.reset();
    activeSubject.reset();
    notices.reset();
    fashionSubject.reset();
    storeSubject.reset();
    vipStoreSubject.reset();
    achievementSubject.reset();
    onlineAwardSubject.reset();
    monthlyCardSubject.reset();
    // Only the pointer is dropped; the row belongs to the table.
    heroAttribute = nullptr;
    // From here on the Chat_ methods find null channels and ignore messages.
    for (int i = 0; i < kChatCount; ++i) chats[i].reset();
}

// ---- accessors ----

int QMHeroUnit::get_Level() const {
    // The level lives in the attribute copy, so it reads 0 until PrepareLoad has succeeded.
    return attribute ? attribute->Level : 0;
}

// Gives 0 while the tables are still loading or when no level row is found, so a caller dividing
// by it must test for 0.
int QMHeroUnit::get_MaxExp() const {
    if (!theAtt.isGlobalDatabaseLoaded()) return 0;
    const HeroLevelTable* row = FindLevelRowUpToLast(theAtt.heroLevels, get_Level());
    return row ? row->exp : 0;
}

// Returns an all-zero identifier. It is a function static so that the returned reference stays
// valid.
const _GUID& QMHeroUnit::GetBuddyIdentify() const {
    static const _GUID s_qmheroNullGuid = {};
    return s_qmheroNullGuid;
}

kdx_singlebyte::XString QMHeroUnit::GetGuildName() const {
    return guildSubject ? guildSubject->GetGuildName() : kdx_singlebyte::XString();
}

// The hero's own position text ("宗主", "长老" or empty), also left in out.
kdx_singlebyte::XString QMHeroUnit::GetGuildPosition(kdx_singlebyte::XString& out) const {
    out = guildSubject ? guildSubject->GetGuildPosition(get_ShowName()) : kdx_singlebyte::XString();
    return out;
}

// The value the snapshot carries under "Rank".
uint32_t QMHeroUnit::GetAthleticsRank() const {
    return singleValues[SVC_Rank - kSingleValueFirst];
}

// The argument is the new total, not an increment, and 0 is ignored. The event carries the total
// and the change: going from 100 to 150 reports 150 and 50. The subtraction is unsigned and then
// cast to int, so going from 150 to 20 reports -130.
void QMHeroUnit::AddExp(unsigned value, bool) {
    if (value == 0) return;
    uint32_t& exp = singleValues[SVC_Exp - kSingleValueFirst];
    const uint32_t old = exp;
    exp = value;
    singleValueEvent(SVC_Exp, static_cast<int>(value), static_cast<int>(static_cast<uint32_t>(value - old)));
}

unsigned QMHeroUnit::get_Exp() const {
    return singleValues[SVC_Exp - kSingleValueFirst];
}

// Refills life and mana to their maximum with buffs included, after the base class has reset its
// part.
void QMHeroUnit::resetAtt() {
    QMBattleUnit::resetAtt();
    // A negative table value leaves the unit at 0 rather than wrapping.
    life = _kdxClampToUInt32(GetBattleDataWithBuff(BDC_MaxLife));
    mana = _kdxClampToUInt32(GetBattleDataWithBuff(BDC_MaxMana));
    // Both values are set before either event fires, so a listener to the life change already sees
    // the new mana.
    battleEvent(this, BUE_LifeChanged, 0);
    battleEvent(this, BUE_ManaChanged, 0);
}

// ---- chat routing ----

void QMHeroUnit::Chat_sayMsg(int channel, const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target) {
    // An unknown or released channel drops the message silently.
    if (channel < 0 || channel >= kChatCount || !chats[channel]) return;
    chats[channel]->say(text, target);
}

void QMHeroUnit::Chat_receivedNewMsg(int channel, const kdx_singlebyte::XString& text,
                                     const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString& target,
                                     unsigned char vip) {
    // Tested before the range check, because a broadcast goes to the system chat whatever number
    // the constant has.
    if (channel == kChatBroadcast) {
        if (chats[3]) chats[3]->OnReciveSystemBroadcast(text);
        return;
    }
    if (channel < 0 || channel >= kChatCount || !chats[channel]) return;
    // The false and the two zeros mark a text message: no voice, no voice id and no length.
    chats[channel]->receivedMsg(text, sender, target, false, 0, 0, vip);
}

// Module messages go to the system chat; channel, names and VIP level are ignored.
void QMHeroUnit::Chat_receivedMoudleNewMsg(int, const kdx_singlebyte::XString& text, const kdx_singlebyte::XString&,
                                           const kdx_singlebyte::XString&, unsigned char) {
    if (chats[3]) chats[3]->OnReciveSystemModuleMsg(text);
}

void QMHeroUnit::Chat_receiveVoiceChatMsg(int channel, const kdx_singlebyte::XString& name, unsigned voiceId,
                                          unsigned voiceLength) {
    if (channel < 0 || channel >= kChatCount || !chats[channel]) return;
    // A voice message carries no text or target, only the id and length. The sound data arrives
    // separately through Chat_receiveRequestVoiceChatDataMsg.
    chats[channel]->receivedMsg(kdx_singlebyte::XString(), name, kdx_singlebyte::XString(), true, voiceId,
                                voiceLength, 0);
}

// Stores fetched voice data and then plays it. Without the application or its cache the data is
// dropped.
void QMHeroUnit::Chat_receiveRequestVoiceChatDataMsg(int, unsigned id, std::vector<char>& data, unsigned length) {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getVoiceChatCache()) return;
    const stl::shared_ptr<QMVoiceChatCache> cache = app->getVoiceChatCache();
    cache->AddNewCacheData(id, data, length);
    // The cache keeps the first copy of an id: its length is the one played.
    const int recorded = cache->GetRecordTime(id);
    // Playback needs a main game layer and a positive recorded length; otherwise the data just
    // stays in the cache. If id 7 is already stored with length 3 and arrives again with length 5,
    // the length passed on is 3.
    if (CMainGameLayer* layer = app->getMainGameLayer())
        if (recorded > 0) AppDelegate::getSceneHooks()->playFetchedVoice(layer, id, static_cast<float>(recorded));
}

}  // namespace Tessarine
