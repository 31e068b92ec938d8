/*
 * Drives a mission from an entry in an NPC's dialog through the mission view to the server and the
 * hero's local mission list. An entry loads its mission record when built, carries the view's
 * single command in m_interactEffector, and on a tap opens the view only if its own
 * CheckInteraction returns 0. The command then sends its packet and changes the hero's
 * QMMissionSubject, either at once or as the completion of the mission's animation. Completions
 * capture the id, hero and NPC by value, because they can run long after the tap.
 */
#include "ui/screens/main/MissionFunctionEffectors.h"

#include <functional>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "net/NetPacket.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace Tessarine {

namespace missionfunctioneffectors_detail {

const unsigned short c_PacketAcceptMission = 84;
const unsigned short c_PacketCompleteMission = 86;
const unsigned int c_ToastSeconds = 3;

// Gives null for an id the table does not hold, so each caller tests the result before reading it.
MissionAttribute* MissionRecord(unsigned int id) {
    return AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml").FindAttribute(id);
}

// Folds "no hero" and "hero without a mission subject" into one null, so callers need a single
// test. The pointer is borrowed from the hero: keep the hero's shared_ptr for as long as it is
// used.
QMMissionSubject* Missions(const stl::shared_ptr<QMHeroUnit>& hero) {
    return hero ? hero->missionSubject.get() : nullptr;
}

// The held mission when it is (or is not) ready to hand in; null otherwise.
stl::shared_ptr<QMMission> HeldMission(const stl::shared_ptr<QMHeroUnit>& hero, unsigned int id, bool payable) {
    QMMissionSubject* missions = Missions(hero);
    if (!missions) return stl::shared_ptr<QMMission>();
    stl::shared_ptr<QMMission> mission = missions->LookforMission(id);
    // Comparing with payable lets one lookup serve two entries: false finds a mission still in
    // progress, true one ready to hand in. The same mission in the same state never passes for
    // both.
    if (!mission || missions->IsPayable(mission.get()) != payable) return stl::shared_ptr<QMMission>();
    return mission;
}

void SendMission(unsigned short packetId, const stl::shared_ptr<QMPopulaceUnit>& npc, unsigned int missionId) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    NetPacket_IntInt packet(packetId);
    packet.n1 = npc ? static_cast<int>(npc->unitId) : 0;
    packet.n2 = static_cast<int>(missionId);
    app->netSend(packet);
}

void ShowNpc(const stl::shared_ptr<QMPopulaceUnit>& npc, bool missionsOnly, bool closeIfEmpty) {
    if (AppDelegate* app = sharedAppDelegate()) app->showNpcInteraction(npc, missionsOnly, closeIfEmpty);
}

// A default-constructed id means that the record names no animation; PlayAnimationThen then
// returns false and the caller finishes the work itself.
bool HasAnimation(const _GUID& id) {
    return id != _GUID();
}

// Plays the mission's animation with done as its completion; false (done
// not run) when no animation layer exists, so the caller goes on at once.
// With popDialog the NPC dialog leaves the stack first (popping it later
// would take the animation above it along).
bool PlayAnimationThen(const _GUID& id, const std::function<void()>& done, bool popDialog) {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (!HasAnimation(id) || !layer) return false;
    MissionAnimateLayer* player = layer->getMissionAnimateLayer();
    if (!player) return false;
    // Set only after every early return, so a false result leaves no completion behind, and before
    // PlayMissionAnimate, so the animation cannot start without it.
    player->closeCallback = KDX::Delegate<void()>(done);
    if (popDialog) {
        InteractiveLayer* dialog = layer->getInteractiveLayer();
        if (dialog && dialog->isVisible()) app->popTopmostUI(dialog, false);
    }
    layer->PlayMissionAnimate(id);
    return true;
}

// Copies through the concrete type. Each class passes its own *this, so a new subclass needs its
// own Clone; the inherited one would copy just the parent part and lose the overrides.
template <class Kind>
REF<PopulaceFunctionEffector> CloneKind(const Kind& self) {
    REF<Kind> copy;
    copy.CreateInstance(self);
    return REF<PopulaceFunctionEffector>(copy.get());
}

// The record's answer text, or the default when the record leaves it empty.
kdx_singlebyte::XString Caption(const kdx_singlebyte::XString& answer, const char* fallback) {
    return answer.IsEmpty() ? kdx_singlebyte::XString(__language_translate_utf8(fallback)) : answer;
}

kdx_singlebyte::XString NoRecordText() {
    return kdx_singlebyte::XString(__language_translate_utf8("无"));
}

}  // namespace missionfunctioneffectors_detail

using namespace missionfunctioneffectors_detail;

// ---- the mission entries ----

PopulaceFunction_Mission_Effector::PopulaceFunction_Mission_Effector(unsigned int missionId)
    : m_missionId(missionId), m_mission(MissionRecord(missionId)), m_interactEffector() {
    // Without a record Title keeps what the base class gave it, and the subclasses fall back on
    // their null checks of m_mission.
    if (m_mission) Title = m_mission->Name;
}

REF<PopulaceFunctionEffector> PopulaceFunction_Mission_Effector::Clone() const {
    return CloneKind(*this);
}

// CheckInteraction is virtual here, so the test is that of the entry's own class. The result tells
// only whether there was an NPC: 1 is returned also when the check fails or the app is absent.
int PopulaceFunction_Mission_Effector::OpenMissionView(stl::shared_ptr<QMHeroUnit> hero,
                                                       stl::shared_ptr<QMPopulaceUnit> npc,
                                                       stl::shared_ptr<QMPopulaceUnit> fallback) const {
    if (!npc) return 0;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return 1;
    if (CheckInteraction(hero) == 0)
        app->showMissionInteraction(npc, this);
    else
        app->showNpcInteraction(fallback, true, false);
    return 1;
}

kdx_singlebyte::XString PopulaceFunction_Mission_Effector::getTalkContent() const {
    return kdx_singlebyte::XString();
}

AcceptTaskFunctionEffector::AcceptTaskFunctionEffector(unsigned int missionId)
    : PopulaceFunction_Mission_Effector(missionId) {
    Icon = "MissionAcceptable";
    // Leaves m_interactEffector null. The view is not reached in that state, because
    // CheckInteraction refuses an entry without a record.
    if (!m_mission) return;
    REF<InteractAcceptTaskFunctionEffector> command;
    command.CreateInstance(missionId);
    // The member takes its reference while command still holds the object; the title set next goes
    // to that same object.
    m_interactEffector = command.get();
    command->Title = Caption(m_mission->AcceptAnswer, "接受任务");
}

REF<PopulaceFunctionEffector> AcceptTaskFunctionEffector::Clone() const {
    return CloneKind(*this);
}

int AcceptTaskFunctionEffector::CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const {
    QMMissionSubject* missions = Missions(hero);
    if (!m_mission || !missions) return -1;
    // Turns the subject's yes or no into the effector convention, where 0 means allowed and -1
    // refused.
    return missions->_CheckAcceptMission(m_mission.get(), 0) ? 0 : -1;
}

int AcceptTaskFunctionEffector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                              stl::shared_ptr<QMPopulaceUnit> npc) const {
    return OpenMissionView(hero, npc, npc);
}

kdx_singlebyte::XString AcceptTaskFunctionEffector::getTalkContent() const {
    return m_mission ? m_mission->AcceptDesc : NoRecordText();
}

// Unlike the accept and complete entries, this one makes its command even without a record:
// Caption then receives an empty string and returns the translated default.
AcceptedTaskFunctionEffector::AcceptedTaskFunctionEffector(unsigned int missionId)
    : PopulaceFunction_Mission_Effector(missionId) {
    Icon = "MissionAccepted";
    REF<InteractAcceptedTaskFunctionEffector> command;
    command.CreateInstance();
    m_interactEffector = command.get();
    command->Title = Caption(m_mission ? m_mission->UnderwayAnswer : kdx_singlebyte::XString(), "任务未完成");
}

REF<PopulaceFunctionEffector> AcceptedTaskFunctionEffector::Clone() const {
    return CloneKind(*this);
}

int AcceptedTaskFunctionEffector::CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const {
    if (!m_mission || !hero) return -1;
    return HeldMission(hero, m_missionId, false) ? 0 : -1;
}

int AcceptedTaskFunctionEffector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                stl::shared_ptr<QMPopulaceUnit> npc) const {
    // Passes an empty fallback, whereas the accept and complete entries hand over the NPC itself.
    return OpenMissionView(hero, npc, stl::shared_ptr<QMPopulaceUnit>());
}

kdx_singlebyte::XString AcceptedTaskFunctionEffector::getTalkContent() const {
    return m_mission ? m_mission->UnderwayDesc : NoRecordText();
}

CompleteTaskFunctionEffector::CompleteTaskFunctionEffector(unsigned int missionId)
    : PopulaceFunction_Mission_Effector(missionId) {
    Icon = "MissionAccomplished";
    if (!m_mission) return;
    REF<InteractCompleteTaskFunctionEffector> command;
    command.CreateInstance(missionId);
    m_interactEffector = command.get();
    command->Title = Caption(m_mission->CompleteAnswer, "完成任务");
}

REF<PopulaceFunctionEffector> CompleteTaskFunctionEffector::Clone() const {
    return CloneKind(*this);
}

int CompleteTaskFunctionEffector::CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const {
    if (!m_mission || !hero) return -1;
    // Asked again on the tap, since the mission may have changed state after the dialog was built.
    return HeldMission(hero, m_missionId, true) ? 0 : -1;
}

int CompleteTaskFunctionEffector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                stl::shared_ptr<QMPopulaceUnit> npc) const {
    return OpenMissionView(hero, npc, npc);
}

kdx_singlebyte::XString CompleteTaskFunctionEffector::getTalkContent() const {
    return m_mission ? m_mission->CompleteDesc : NoRecordText();
}

// ---- the mission view's commands ----

InteractAcceptTaskFunctionEffector::InteractAcceptTaskFunctionEffector(unsigned int missionId)
    : m_missionId(missionId) {}

REF<PopulaceFunctionEffector> InteractAcceptTaskFunctionEffector::Clone() const {
    return CloneKind(*this);
}

// This check has a visible side effect: each call with a full list shows the toast. OnInteraction
// therefore calls it once and reuses the answer.
int InteractAcceptTaskFunctionEffector::CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const {
    QMMissionSubject* missions = Missions(hero);
    if (!missions) return -1;
    if (missions->accepted.size() < QMMissionSubject::c_MaxAccepted) return 0;
    TipInfoLayer::create(__language_translate_utf8("不能再接取更多任务了"), c_ToastSeconds, false);
    return -1;
}

// A refused check and an accept without animation both end in ShowNpc, which rebuilds the dialog.
// With an animation the dialog has been popped and is not reopened here.
int InteractAcceptTaskFunctionEffector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                      stl::shared_ptr<QMPopulaceUnit> npc) const {
    if (!npc) return 0;
    if (CheckInteraction(hero) == 0) {
        // Copied so that the completion does not touch this effector, which may be gone by then:
        // the dialog makes new ones on each rebuild.
        const unsigned int id = m_missionId;
        // Kept by the completion: the hero may change before the animation ends.
        const stl::shared_ptr<QMHeroUnit> owner = hero;
        const std::function<void()> accept = [id, owner, npc] {
            SendMission(c_PacketAcceptMission, npc, id);
            if (QMMissionSubject* missions = Missions(owner)) missions->AcceptMission(id, false);
        };
        const MissionAttribute* record = MissionRecord(id);
        if (record && PlayAnimationThen(record->AAnimate, accept, true)) return 1;
        // Runs before ShowNpc, so the dialog is rebuilt from a list that has already been through
        // AcceptMission.
        accept();
    }
    ShowNpc(npc, true, false);
    return 1;
}

InteractAcceptedTaskFunctionEffector::InteractAcceptedTaskFunctionEffector() {}

REF<PopulaceFunctionEffector> InteractAcceptedTaskFunctionEffector::Clone() const {
    return CloneKind(*this);
}

int InteractAcceptedTaskFunctionEffector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                        stl::shared_ptr<QMPopulaceUnit> npc) const {
    // The condition groups as (check passed and NPC present) ? 1 : 0. The check is the inherited
    // one, as this class does not override it.
    return CheckInteraction(hero) == 0 && npc ? 1 : 0;
}

InteractCompleteTaskFunctionEffector::InteractCompleteTaskFunctionEffector(unsigned int missionId)
    : m_missionId(missionId) {}

REF<PopulaceFunctionEffector> InteractCompleteTaskFunctionEffector::Clone() const {
    return CloneKind(*this);
}

// Returns 0 when there is no NPC, the check fails or the mission is no longer ready, and 1 once
// the hand-in was tried, even if _CheckAdward turned it down.
int InteractCompleteTaskFunctionEffector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                        stl::shared_ptr<QMPopulaceUnit> npc) const {
    if (!npc) return 0;
    if (CheckInteraction(hero) != 0) {
        ShowNpc(npc, true, false);
        return 0;
    }
    const stl::shared_ptr<QMMission> mission = HeldMission(hero, m_missionId, true);
    // A mission found here also proves that the hero and its subject exist, which is why
    // Missions(hero) is dereferenced below without a test.
    if (!mission) return 0;
    // The subject names a failing check itself.
    if (!Missions(hero)->_CheckAdward(mission.get())) return 1;
    const unsigned int id = m_missionId;
    const stl::shared_ptr<QMHeroUnit> owner = hero;
    const MissionAttribute* record = MissionRecord(id);
    const std::function<void()> animated = [id, owner, npc] {
        SendMission(c_PacketCompleteMission, npc, id);
        // Tested again, unlike in the direct path, because this runs only when the animation ends.
        if (QMMissionSubject* missions = Missions(owner)) missions->CompleteMission(id, false);
        ShowNpc(npc, true, true);
    };
    if (record && PlayAnimationThen(record->CAnimate, animated, false)) return 1;
    // The same steps as in animated, except that the dialog is shown with closeIfEmpty false
    // instead of true.
    SendMission(c_PacketCompleteMission, npc, id);
    Missions(hero)->CompleteMission(id, false);
    ShowNpc(npc, true, false);
    return 1;
}

}  // namespace Tessarine
