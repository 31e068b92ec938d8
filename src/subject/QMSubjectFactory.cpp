/*
 * Keeps one factory for each kind of subject and makes new subjects from a kind's name. Start-up
 * walks a fixed table, files each factory under the name its own subjects report, then sorts the
 * list by a key built from level and order. Creation goes by name through the hash map, while
 * level queries walk the sorted list, so both must hold the same factories. RegisterAllFactory has
 * to run before the table's kinds can be found, and a factory registered on its own needs
 * SortFactories afterwards.
 */
#include "subject/QMSubjectFactory.h"

#include <algorithm>

#include "subject/CFamousPersonSubject.h"
#include "subject/QMActiteSubject.h"
#include "subject/QMAchievementSubject.h"
#include "subject/QMAthleticsSubject.h"
#include "subject/QMBattleActivitySubject.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMCultureGodSubject.h"
#include "subject/QMFashionSubject.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMLoginReward.h"
#include "subject/QMLoginSevenDay.h"
#include "subject/QMLotteryDrawSubject.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMMissionDailySubject.h"
#include "subject/QMMonthlyCardSubject.h"
#include "subject/QMOnlineAwardSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMStoreSubject.h"
#include "subject/QMTimePoolSubject.h"
#include "subject/QMTimePrisionSubject.h"

namespace Tessarine {

namespace qmsubjectfactory_detail {

// Two views of the same shared factories: byName answers lookups and refuses duplicates, sorted
// gives the order for level queries.
struct Registry {
    // 100 is the starting bucket count, not a limit on the number of kinds.
    Registry() : byName(100, KDX::hash_string(), KDX::equal_string()) {}
    QMSubjectFactory::FactoryMap byName;
    // New factories are pushed at the end, so the list is in key order only once SortFactories has
    // run.
    std::vector<stl::shared_ptr<QMSubjectFactory>> sorted;
};

// The local static is built on the first call, so a registration made during static initialisation
// still finds a ready map.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The kinds in registration order, each with its class's factory.
const QMSubjectFactory::KindEntry c_SubjectKinds[] = {
    {"HeroState", 0, 1, 1, &QMSubjectFactory::MakeFactory<QMHeroStateSubject>},
    {"BattleSchedule", 0, 3, 1, &QMSubjectFactory::MakeFactory<QMBattleSchedule>},
    {"Mission", 0, 4, 1, &QMSubjectFactory::MakeFactory<QMMissionSubject>},
    {"TimePool", 0, 6, 1, &QMSubjectFactory::MakeFactory<QMTimePoolSubject>},
    {"Home", 0, 7, 1, &QMSubjectFactory::MakeFactory<QMHomeSubject>},
    {"Society", 0, 8, 1, &QMSubjectFactory::MakeFactory<QMSocietySubject>},
    {"Skill", 0, 9, 1, &QMSubjectFactory::MakeFactory<QMSkillSubject>},
    {"Athletics", 20, 18, 1, &QMSubjectFactory::MakeFactory<QMAthleticsSubject>},
    {"Guild", 0, 19, 1, &QMSubjectFactory::MakeFactory<QMGuildSubject>},
    {"Fashion", 0, 22, 1, &QMSubjectFactory::MakeFactory<QMFashionSubject>},
    {"GlobalBoss", 0, 30, 1, &QMSubjectFactory::MakeFactory<QMGlobalBossSubject>},
    {"MissionDaily", 0, 31, 1, &QMSubjectFactory::MakeFactory<QMMissionDailySubject>},
    {"Famous", 0, 32, 0, &QMSubjectFactory::MakeFactory<CFamousPersonSubject>},
    {"RewardSubject", 0, 33, 0, &QMSubjectFactory::MakeFactory<QMLoginReward>},
    {"FixTime", 0, 34, 0, &QMSubjectFactory::MakeFactory<QMFixTimeActivitySubject>},
    {"CultureGod", 0, 35, 0, &QMSubjectFactory::MakeFactory<QMCultureGodSubject>},
    {"Activity", 0, 36, 0, &QMSubjectFactory::MakeFactory<QMGameActivity>},
    {"RandSceneNpc", 0, 37, 0, &QMSubjectFactory::MakeFactory<QMRandSceneNpcActivitySubject>},
    {"ShootSun", 0, 33, 1, &QMSubjectFactory::MakeFactory<QMShootSunSubject>},
    {"TimePrision", 0, 34, 1, &QMSubjectFactory::MakeFactory<QMTimePrisionSubject>},
    {"OnlineAward", 0, 35, 1, &QMSubjectFactory::MakeFactory<QMOnlineAwardSubject>},
    {"BattleActivity", 0, 36, 1, &QMSubjectFactory::MakeFactory<QMBattleActivitySubject>},
    {"BattleActivity", 0, 38, 1, &QMSubjectFactory::MakeFactory<QMBattleActivitySubject>},    // the same kind again: dropped as a duplicate
    {"Store", 0, 1, 1, &QMSubjectFactory::MakeFactory<QMStoreSubject>},
    {"VIPStore", 0, 1, 1, &QMSubjectFactory::MakeFactory<QMSubjectVIPBag>},
    {"LoginSevenSubject", 0, 33, 0, &QMSubjectFactory::MakeFactory<QMLoginSevenDay>},
    {"LotteryDraw", 0, 33, 1, &QMSubjectFactory::MakeFactory<QMLotteryDrawSubject>},
    {"Active", 0, 39, 0, &QMSubjectFactory::MakeFactory<QMActiteSubject>},
    {"MonthlyCard", 0, 1, 1, &QMSubjectFactory::MakeFactory<QMMonthlyCardSubject>},
    {"Achievement", 0, 1, 1, &QMSubjectFactory::MakeFactory<QMAchievementSubject>},
};
// Derived from the array, so a row added to the table is registered without another edit.
const size_t c_SubjectKindCount = sizeof(c_SubjectKinds) / sizeof(c_SubjectKinds[0]);

}  // namespace qmsubjectfactory_detail

// Key 0 reads as level 0, order 0 until registration sets the real one.
QMSubjectFactory::QMSubjectFactory() : key(0) {}

QMSubjectFactory::~QMSubjectFactory() {}

void QMSubjectFactory::RegisterAllFactory() {
    using namespace qmsubjectfactory_detail;
    // Table order matters where a name repeats: the first "BattleActivity" row is kept with order
    // 36, and the later row with 38 changes nothing.
    for (size_t i = 0; i < c_SubjectKindCount; ++i) {
        const KindEntry& kind = c_SubjectKinds[i];
        // Level and order come from the row, but the name is found inside the call from a sample
        // subject.
        RegisterSubjectFactory(kind.makeFactory(), kind.level, kind.order);
    }
    SortFactories();
}

// Whatever can refuse the factory is checked before its name or key is written, so a dropped one
// is left as it was.
void QMSubjectFactory::RegisterSubjectFactory(const stl::shared_ptr<QMSubjectFactory>& factory, int level, int order) {
    if (!factory) return;
    kdx_singlebyte::XString kindName;
    {
        // A throw-away subject tells the kind's name.
        stl::shared_ptr<QMSubject> sample = factory->make();
        // A null sample or a null name falls back to the name the factory already carries.
        // kindName is filled while the sample is alive because the reported text may belong to it.
        const char* reported = sample ? sample->get_SubjectName() : nullptr;
        kindName = reported ? reported : factory->name.c_str();
    }
    if (kindName.IsEmpty()) return;
    qmsubjectfactory_detail::Registry& registry = qmsubjectfactory_detail::TheRegistry();
    if (registry.byName.find(kindName) != registry.byName.end()) return;
    // The factory takes the filed name, so the names QuerySubjects hands out are the ones
    // FindFactory looks up.
    factory->name = kindName;
    // Not range-checked: an order above 255 spills into the level bits.
    factory->key = static_cast<int32_t>(static_cast<uint32_t>(order) | (static_cast<uint32_t>(level) << 8));
    registry.byName.emplace(kindName, factory);
    registry.sorted.push_back(factory);
}

void QMSubjectFactory::SortFactories() {
    std::vector<stl::shared_ptr<QMSubjectFactory>>& list = qmsubjectfactory_detail::TheRegistry().sorted;
    std::sort(list.begin(), list.end(),
              [](const stl::shared_ptr<QMSubjectFactory>& a, const stl::shared_ptr<QMSubjectFactory>& b) {
                  // Level decides first, then order: level 20 with order 18 gives 20 * 256 + 18 =
                  // 5138, behind the level 0 kinds. Kinds with equal keys, such as "Store" and
                  // "VIPStore", may come out in either order, since std::sort is not stable.
                  return a->key < b->key;
              });
}

// Each call makes a new subject, which the caller still has to initialise. A null name ends as an
// empty result through FindFactory.
stl::shared_ptr<QMSubject> QMSubjectFactory::CreateSubject(const char* kindName) {
    stl::shared_ptr<QMSubjectFactory> factory = FindFactory(kindName);
    if (!factory) return stl::shared_ptr<QMSubject>();
    return factory->make();
}

// With the start-up table, a level 19 hero gets the level 0 kinds and the walk stops at
// "Athletics", which needs 20.
int QMSubjectFactory::QuerySubjects(int level, std::vector<kdx_singlebyte::XString>& names) {
    for (const stl::shared_ptr<QMSubjectFactory>& factory : qmsubjectfactory_detail::TheRegistry().sorted) {
        // Sorted by key with the level in the high bits: every later kind needs more.
        if (factory->get_Level() > level) break;
        names.push_back(factory->name);
    }
    return static_cast<int>(names.size());
}

// Both containers are emptied together: a name left in byName would make a later registration be
// refused while the list stayed empty. A factory still held elsewhere lives on through its own
// reference.
void QMSubjectFactory::ClearAllFactory() {
    qmsubjectfactory_detail::Registry& registry = qmsubjectfactory_detail::TheRegistry();
    registry.byName.clear();
    registry.sorted.clear();
}

stl::shared_ptr<QMSubjectFactory> QMSubjectFactory::FindFactory(const char* kindName) {
    if (!kindName) return stl::shared_ptr<QMSubjectFactory>();
    const qmsubjectfactory_detail::Registry& registry = qmsubjectfactory_detail::TheRegistry();
    auto found = registry.byName.find(kdx_singlebyte::XString(kindName));
    if (found == registry.byName.end()) return stl::shared_ptr<QMSubjectFactory>();
    return found->second;
}

// This is the live list, not a copy: registering, sorting or clearing changes it under the caller
// and can invalidate iterators.
const std::vector<stl::shared_ptr<QMSubjectFactory>>& QMSubjectFactory::GetFactories() {
    return qmsubjectfactory_detail::TheRegistry().sorted;
}

// count may be null when the caller wants the table alone.
const QMSubjectFactory::KindEntry* QMSubjectFactory::GetKindTable(size_t* count) {
    if (count) *count = qmsubjectfactory_detail::c_SubjectKindCount;
    return qmsubjectfactory_detail::c_SubjectKinds;
}

}  // namespace Tessarine
