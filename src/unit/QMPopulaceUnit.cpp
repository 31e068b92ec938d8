/*
 * Builds a town NPC from its record and decides what a tap on it sets off. OnSelect looks at where
 * the lead hero is: a near hero goes straight to OnInteraction, a far one is sent walking with a
 * PopulaceInteractionAction that holds the NPC weakly. OnInteraction then takes the first branch
 * that applies: server packet, own function, all functions, dialog. Initialize comes first,
 * because it sets the flags and fills both function lists: the clones that OnInteraction runs and
 * the record copy that the Lookup methods read.
 */
#include "unit/QMPopulaceUnit.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/RandomSource.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/PopulaceShape.h"
#include "map/RoleActions.h"
#include "map/SceneWithRole.h"
#include "net/NetPacket.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmpopulaceunit_detail {

const unsigned short c_PacketInteraction = 82;
// The walk ends 50 below the NPC, spread over 100 units across.
const int c_ApproachSpread = 100;
const float c_ApproachOffset = 50.0f;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Compares the object's real class, so a function of a class derived from type does not match. The
// null test has to come first, since typeid on a dereferenced null pointer throws.
bool IsExactly(const PopulaceFunctionEffector* function, const std::type_info& type) {
    return function && typeid(*function) == type;
}

}  // namespace qmpopulaceunit_detail

QMPopulaceUnit::QMPopulaceUnit() : bid(0), ownEffector(), functionEffectors() {
    kind = QMUC_Populace;
}

QMPopulaceUnit::~QMPopulaceUnit() {
    functionEffectors.clear();
    ownEffector = nullptr;
}

// A null record is refused before any field is touched. A null shape is accepted, and the methods
// that use actionShape test it for that reason.
bool QMPopulaceUnit::Initialize(unsigned id, PopulaceAttribute* record, PopulaceShape* shape) {
    if (!record) return false;
    unitId = id;
    // The shape is expected; a missing one leaves the NPC without a body.
    bid = shape ? shape->BID : 0;
    REF<PopulaceAttribute> copy;
    copy.CreateInstance(*record);
    attribute = copy.get();
    actionShape = shape;
    // Bits are only added, so flags the unit already had stay set.
    flags |= static_cast<uint32_t>(record->Flags);
    functionEffectors.clear();
    // Empty functions and failed clones are left out. The list can therefore be shorter than the
    // record's, and an index into one must not be used for the other.
    for (const REF<PopulaceFunctionEffector>& function : record->Effectors) {
        if (!function) continue;
        REF<PopulaceFunctionEffector> clone = function->Clone();
        if (clone) functionEffectors.push_back(clone);
    }
    return true;
}

// Null both when there is no record yet and when the record is of another class, so callers need
// just one test.
PopulaceAttribute* QMPopulaceUnit::GetPopulaceAttribute() const {
    return dynamic_cast<PopulaceAttribute*>(attribute.get());
}

// The remainder of a negative number is negative in C++, hence the second fold. With p = (200,
// 300) and r = -30 the steps give -30, then 70, then 70, so the hero walks to (220, 250).
cocos2d::CCPoint QMPopulaceUnit::ApproachPoint(const cocos2d::CCPoint& p, int r) {
    using namespace qmpopulaceunit_detail;
    // Folded into 0..99 so that the offset stays in -50..49.
    const int spread = (r % c_ApproachSpread + c_ApproachSpread) % c_ApproachSpread;
    return cocos2d::CCPoint(p.x + static_cast<float>(spread) - c_ApproachOffset, p.y - c_ApproachOffset);
}

void QMPopulaceUnit::OnSelect(const stl::shared_ptr<QMUnit>& self) {
    using namespace qmpopulaceunit_detail;
    // An NPC whose figure is playing the death action does not react. The action name is compared
    // with the translated word, so both must come out as the same text.
    if (actionShape && actionShape->get_ActName() == __language_translate_utf8("死亡")) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Nothing to walk or talk for without a hero.
    if (!hero) return;
    const stl::shared_ptr<QMPopulaceUnit> npc = _CastSelector<true>::_SAFE_UNITCASTP_<QMPopulaceUnit>(self, QMUC_Populace);
    // Without a scene there are no positions to compare, so the NPC acts at once.
    if (!scene) {
        OnInteraction(npc);
        return;
    }

    // Finding the id is not enough: the pointer comparison makes sure that the entry is the lead
    // hero itself and not another unit stored under the same number.
    SceneWithRole::UnitMap::const_iterator entry = scene->m_Units.find(hero->unitId);
    if (entry != scene->m_Units.end() && entry->second.get() == hero.get()) {
        cocos2d::CCNode* node = actionShape ? actionShape->GetNode() : nullptr;
        // A hero without a figure has no place to walk from.
        if (!node || !hero->actionShape) return;
        const cocos2d::CCPoint p = node->getPosition();
        const cocos2d::CCPoint& at = hero->actionShape->get_Location();
        const float dx = at.x - p.x;
        const float dy = at.y - p.y;
        // Both sides are squared, which saves a square root; the limit is 60 units. An offset of
        // 36 by 48 gives 1296 + 2304 = 3600, which is not below the limit, so the hero still
        // walks.
        if (dx * dx + dy * dy < kNearSquared) {
            OnInteraction(npc);
            return;
        }
        const cocos2d::CCPoint target = ApproachPoint(p, KDX::RandomSource::Next());
        // target is a local, so its address is good only during this call. The weak pointer means
        // that a pending walk does not keep the NPC alive.
        hero->MoveAndSend(&target, PopulaceInteractionAction::create(stl::weak_ptr<QMPopulaceUnit>(npc)));
        return;
    }

    // The unit standing under id 0 with the hero's name walks up quietly.
    SceneWithRole::UnitMap::const_iterator stand = scene->m_Units.find(0);
    if (stand != scene->m_Units.end() && stand->second && stand->second->get_Name() == hero->get_Name()) {
        cocos2d::CCNode* node = actionShape ? actionShape->GetNode() : nullptr;
        if (!node) return;
        const cocos2d::CCPoint p = node->getPosition();
        QMUnit* walker = stand->second.get();
        // This walk aims at the NPC's own position, without the offset of ApproachPoint and
        // without a distance test.
        walker->move.Init(&p, PopulaceInteractionAction::create(stl::weak_ptr<QMPopulaceUnit>(npc)), walker, true);
        return;
    }
    // The hero is not on this scene under either id, so there is nobody to walk and the NPC acts
    // at once.
    OnInteraction(npc);
}

// The order of the tests is a priority. With flags 0x22 both bits are set, yet only the packet is
// sent and no local function runs. npc is taken by value, so the NPC it points to lives at least
// until the call ends.
void QMPopulaceUnit::OnInteraction(stl::shared_ptr<QMPopulaceUnit> npc) {
    using namespace qmpopulaceunit_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    if (flags & kFlagAskServer) {
        NetPacket_IntInt packet(c_PacketInteraction);
        packet.n1 = static_cast<int>(unitId);
        packet.n2 = -1;
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
        return;
    }
    if (ownEffector) {
        ownEffector->OnInteraction(hero, npc);
        return;
    }
    if (flags & kFlagRunAll) {
        // A copy: a function may change the NPC while the list is walked.
        const std::vector<REF<PopulaceFunctionEffector>> functions = functionEffectors;
        for (const REF<PopulaceFunctionEffector>& function : functions)
            if (function) function->OnInteraction(hero, npc);
        return;
    }
    if (AppDelegate* app = sharedAppDelegate()) app->showNpcInteraction(npc, false, false);
}

// The result belongs to this NPC or its record copy, so the caller must not release it. The clones
// in functionEffectors are not searched.
PopulaceFunctionEffector* QMPopulaceUnit::LookupFirstEffector(const std::type_info& type) const {
    using namespace qmpopulaceunit_detail;
    if (IsExactly(ownEffector.get(), type)) return ownEffector.get();
    const PopulaceAttribute* record = GetPopulaceAttribute();
    if (!record) return nullptr;
    for (const REF<PopulaceFunctionEffector>& function : record->Effectors)
        if (IsExactly(function.get(), type)) return function.get();
    return nullptr;
}

// position names the next place to test: 0 is ownEffector, and k is the record's function k - 1.
// With three record functions, of which ownEffector and index 1 match, the calls return
// ownEffector (position 1), index 1 (position 3), then null (position 4). Further calls stay null,
// as 4 is above the count.
PopulaceFunctionEffector* QMPopulaceUnit::LookupNextEffector(unsigned long& position,
                                                             const std::type_info& type) const {
    using namespace qmpopulaceunit_detail;
    const PopulaceAttribute* record = GetPopulaceAttribute();
    const unsigned long count = record ? static_cast<unsigned long>(record->Effectors.size()) : 0;
    if (position > count) return nullptr;
    if (position == 0) {
        position = 1;
        if (IsExactly(ownEffector.get(), type)) return ownEffector.get();
    }
    for (unsigned long i = position; i <= count; ++i) {
        PopulaceFunctionEffector* function = record->Effectors[i - 1].get();
        position = i + 1;
        if (IsExactly(function, type)) return function;
    }
    return nullptr;
}

}  // namespace Tessarine
