// What the NPC functions do when the player talks to an NPC: whether the
// hero may use a function (level, profession, mission) and what using it
// does (a request to the server or a screen of the main game layer).

#include "app/AppDelegate.h"
#include "net/NetPacket.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/PopulaceAttribute.h"
#include "tables/SceneAttribute.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace Tessarine {

namespace populacefunctioneffectors_detail {

const unsigned short c_PacketInteraction = 82;
const unsigned short c_PacketSwitchScene = 119;

// Without an application the packet is dropped silently; the effectors still report the use as
// done.
void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// The main game layer the functions' dialogs open on; null without one.
CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// The activity record a function names; null when there is none.
const CounterpartData* ActivityRecord(const _GUID& id) {
    return AttributeContent::__LoadAttributeList__<CounterpartData>("db/CounterpartData.xml").FindAttributeByGuid(id);
}

}  // namespace populacefunctioneffectors_detail

// Answers 0 when the hero may use the function and -1 when not. Level, profession and mission must
// all pass: with R_Level 30 a hero of level 29 is refused and one of level 30 goes on. R_Prof is a
// bit mask: a mask of 5 admits the profession bits 1 and 4 but refuses 2.
int PopulaceFunctionEffector::CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const {
    if (!hero) return -1;
    if (R_Level > hero->get_Level()) return -1;
    // get_ProfessionBit is 0 for a profession of 32 or more: no mask allows it.
    if ((R_Prof & hero->get_ProfessionBit()) == 0) return -1;
    // 0 stands for no mission condition, so a hero without a mission subject can still pass.
    if (R_Mission == 0) return 0;
    const QMMissionSubject* missions = hero->missionSubject.get();
    if (!missions) return -1;
    // A finished mission is enough; otherwise the mission has to be found among the hero's
    // missions by LookforMission.
    if (missions->IsCompleted(R_Mission)) return 0;
    return missions->LookforMission(R_Mission) ? 0 : -1;
}

// The default use: tells the server which NPC and which of its functions was chosen, and leaves
// the effect to the answer. Returns 1 when the use was accepted and 0 when the hero was refused or
// the NPC is missing; the effectors below keep this meaning.
int PopulaceFunctionEffector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                            stl::shared_ptr<QMPopulaceUnit> npc) const {
    if (CheckInteraction(hero) != 0 || !npc) return 0;
    NetPacket_IntInt packet(populacefunctioneffectors_detail::c_PacketInteraction);
    packet.n1 = static_cast<int>(npc->unitId);
    packet.n2 = Index;
    populacefunctioneffectors_detail::Send(packet);
    return 1;
}

// Opens the shop on the client without a request of its own. The dialog receives this effector
// along with the NPC's id, so the effector has to stay valid for as long as the dialog uses it.
int PopulaceFunction_Shop_Effector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                  stl::shared_ptr<QMPopulaceUnit> npc) const {
    if (CheckInteraction(hero) != 0 || !npc) return 0;
    if (CMainGameLayer* layer = populacefunctioneffectors_detail::MainLayer())
        AppDelegate::getSceneHooks()->openNpcShopDialog(layer, this, npc->unitId);
    // The result tells that the hero was allowed, not that a dialog opened; without a main layer
    // it is still 1.
    return 1;
}

int PopulaceFunction_BattleActivityLayer_Effector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                                 stl::shared_ptr<QMPopulaceUnit> npc) const {
    if (CheckInteraction(hero) != 0 || !npc) return 0;
    const CounterpartData* activity = populacefunctioneffectors_detail::ActivityRecord(R_nActivityID);
    CMainGameLayer* layer = populacefunctioneffectors_detail::MainLayer();
    // Both are needed: an activity id without a record in the table opens nothing, though the use
    // still counts as accepted.
    if (activity && layer) {
        AppSceneHooks* hooks = AppDelegate::getSceneHooks();
        // The ids are set before the dialog opens, so they are already in place when it is built.
        hooks->setBattleActivityID(layer, activity->nBattleID, activity->ID);
        hooks->openBattleActivityDialog(layer);
    }
    return 1;
}

int PopulaceFunction_BattleActivityFixTimeLayer_Effector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                                        stl::shared_ptr<QMPopulaceUnit> npc) const {
    if (CheckInteraction(hero) != 0 || !npc) return 0;
    const CounterpartData* activity = populacefunctioneffectors_detail::ActivityRecord(R_nActivityID);
    CMainGameLayer* layer = populacefunctioneffectors_detail::MainLayer();
    // Unlike the effector above, this one hands the activity's ID straight to the layer and sets
    // no battle id first.
    if (activity && layer) AppDelegate::getSceneHooks()->enterBattleActivityFixTime(layer, activity->ID);
    return 1;
}

int PopulaceFunction_TreasureShop_Effector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                          stl::shared_ptr<QMPopulaceUnit> npc) const {
    if (CheckInteraction(hero) != 0 || !npc) return 0;
    if (CMainGameLayer* layer = populacefunctioneffectors_detail::MainLayer())
        AppDelegate::getSceneHooks()->openTreasureShopKitbagDialog(layer, npc->unitId);
    return 1;
}

// Asks the server for the scene change, naming the NPC and carrying the command that waits in the
// main scene.
int PopulaceFunction_SwitchScene_Effector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                         stl::shared_ptr<QMPopulaceUnit> npc) const {
    if (CheckInteraction(hero) != 0 || !npc) return 0;
    NetPacket_IntString packet(populacefunctioneffectors_detail::c_PacketSwitchScene);
    packet.n1 = static_cast<int>(npc->unitId);
    // The server returns the command with the next map entry.
    AppDelegate* app = sharedAppDelegate();
    // Taken only after the check has passed, so a refused use leaves the pending command where it
    // is.
    if (app) packet.str1 = AppDelegate::getSceneHooks()->takePendingCommand(app->getMainScene());
    populacefunctioneffectors_detail::Send(packet);
    return 1;
}

// Runs no CheckInteraction: hero and NPC are ignored, may be null, and the answer is 1 in every
// case. The redeem code and global map effectors below work the same way.
int PopulaceFunction_BattleStage_Effector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                         stl::shared_ptr<QMPopulaceUnit> npc) const {
    (void)hero;
    (void)npc;
    if (CMainGameLayer* layer = populacefunctioneffectors_detail::MainLayer())
        AppDelegate::getSceneHooks()->openBattleStageChooseDialog(layer);
    return 1;
}

// Keeps the usual check, since the result still has to tell whether this hero may use the
// function, but sends no packet and opens no screen.
int PopulaceFunction_GotoBattleScene_Effector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                             stl::shared_ptr<QMPopulaceUnit> npc) const {
    // The server runs the battle entry; the client only answers.
    return CheckInteraction(hero) == 0 && npc ? 1 : 0;
}

int PopulaceFunction_RedeemCode_Effector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                        stl::shared_ptr<QMPopulaceUnit> npc) const {
    (void)hero;
    (void)npc;
    if (CMainGameLayer* layer = populacefunctioneffectors_detail::MainLayer())
        AppDelegate::getSceneHooks()->openRedeemCodeDialog(layer);
    return 1;
}

// Needs only the main layer, so level, profession and mission conditions in the record have no
// effect on it.
int PopulaceFunction_GlobalMap_Effector::OnInteraction(stl::shared_ptr<QMHeroUnit> hero,
                                                       stl::shared_ptr<QMPopulaceUnit> npc) const {
    (void)hero;
    (void)npc;
    if (CMainGameLayer* layer = populacefunctioneffectors_detail::MainLayer())
        AppDelegate::getSceneHooks()->openGolbalMapLayer(layer);
    return 1;
}

}  // namespace Tessarine
