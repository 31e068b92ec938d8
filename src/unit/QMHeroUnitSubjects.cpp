// The hero's subject set: adding and enabling subjects, the battle-data
// re-sum and what a change of level does to the set.

#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCScene.h"
#include "map/ShapeFunction.h"
#include "subject/QMSubject.h"
#include "subject/QMSubjectFactory.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmherounitsubjects_detail {

// Where the level-up effect shows on the running scene, and its depth.
const float kLevelUpEffectX = 640.0f;
const float kLevelUpEffectY = 420.0f;
const int kLevelUpEffectZ = 0xA000000;

// The table's subjects in table order, so that a subject may add others
// while they are walked.
std::vector<stl::shared_ptr<QMSubject>> SubjectSnapshot(const QMHeroUnit::SubjectMap& table) {
    std::vector<stl::shared_ptr<QMSubject>> out;
    out.reserve(table.size());
    for (const auto& entry : table) out.push_back(entry.second);
    return out;
}

}  // namespace qmherounitsubjects_detail

bool QMHeroUnit::AddSubject(const stl::shared_ptr<QMSubject>& subject) {
    if (!subject) return false;
    const char* name = subject->get_SubjectName();
    if (!name || !*name) return false;
    const kdx_singlebyte::XString key(name);
    if (subjectsByName.find(key) != subjectsByName.end()) return false;
    if (subjectsByName.size() >= static_cast<size_t>(kMaxSubjects)) return false;
    // Bits are never reused: subjects leave only all together with the hero.
    const uint32_t bit = 1u << static_cast<unsigned>(subjectsByName.size());
    if (!subject->Initialize(this, bit, nullptr)) return false;
    subjectsByName.emplace(key, subject);
    subjectList.push_back(subject);
    dirtyMask |= bit;
    return true;
}

stl::shared_ptr<QMSubject> QMHeroUnit::EnableSubject(const char* name, bool finish) {
    if (!name) return stl::shared_ptr<QMSubject>();
    auto found = subjectsByName.find(kdx_singlebyte::XString(name));
    if (found != subjectsByName.end()) return found->second;
    // Any registered kind may be enabled by name, whatever the hero's level.
    stl::shared_ptr<QMSubject> made = QMSubjectFactory::CreateSubject(name);
    if (!made || !AddSubject(made)) return stl::shared_ptr<QMSubject>();
    if (finish) made->FinishSerializeXml(true, true);
    return made;
}

stl::shared_ptr<QMSubject> QMHeroUnit::FindSubject(const char* name) const {
    if (!name) return stl::shared_ptr<QMSubject>();
    auto found = subjectsByName.find(kdx_singlebyte::XString(name));
    if (found == subjectsByName.end()) return stl::shared_ptr<QMSubject>();
    return found->second;
}

void QMHeroUnit::FlushSubject() {
    subjectBattleData.Zero();
    // Minors are not visited: their share is part of their major's.
    for (const auto& entry : subjectsByName) subjectBattleData += entry.second->battleData;
    FlushBD();
}

void QMHeroUnit::OnLevelChanged(unsigned int unitId, int level) {
    if (unitId != 0) {
        // A buddy: its share is re-summed on the next frame; the set stays.
        dirtyMask |= 1;
        singleValueEvent(SVC_Level, level, static_cast<int>(unitId));
        return;
    }
    FlushBD();
    // The caller stored the new level in the record; without one the argument is all there is.
    const int heroLevel = attribute ? static_cast<int>(attribute->Level) : level;
    std::vector<kdx_singlebyte::XString> names;
    QMSubjectFactory::QuerySubjects(heroLevel, names);
    for (const kdx_singlebyte::XString& name : names) EnableSubject(name.c_str(), true);
    for (const stl::shared_ptr<QMSubject>& subject : qmherounitsubjects_detail::SubjectSnapshot(subjectsByName))
        subject->OnOwnerLevelChanged(heroLevel);
    dirtyMask |= 1;
    // A subscriber may release the hero: nothing of it is touched after this.
    singleValueEvent(SVC_Level, level, 0);

    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    const kdx_singlebyte::XString effect = app->getConfig().FindAttribValueEx("Scene/LvUpEffect");
    cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    if (effect.IsEmpty() || !running) return;
    // Above everything the scene shows, and gone once it has played.
    using namespace qmherounitsubjects_detail;
    ShapeFunction::AddDelayRemoveShape(running, effect, cocos2d::CCPoint(kLevelUpEffectX, kLevelUpEffectY),
                                       kLevelUpEffectZ, 1.0f, false);
}

}  // namespace Tessarine
