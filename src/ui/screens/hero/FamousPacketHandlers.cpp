/*
 * Carries the famous-person packets into the lead hero's subject and the dialog. Each handler
 * looks its targets up afresh through Find, keeps nothing between packets and drops the packet
 * when a target it needs is missing. The relation, visit and formation handlers change the subject
 * before they tell the dialog, so whatever the dialog reads from it is already new.
 * RegisterFamousPacketHandlers ties the packet ids to the handlers and has to run before such
 * packets arrive.
 */
#include "ui/screens/hero/FamousPacketHandlers.h"

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/FamousAttribute.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace famouspackethandlers_detail {

// The handler is a template argument, so each pair of packet and handler gets its own ReadThen
// function, whose address is all the dispatcher has to store.
template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

// What every handler works on; empty members when missing.
struct Target {
    // Holding the hero keeps the owner of the raw subject pointer alive until the handler returns.
    stl::shared_ptr<QMHeroUnit> hero;
    CFamousPersonSubject* subject = nullptr;
    CMainGameLayer* layer = nullptr;
    CFamousLayer* dialog = nullptr;
};

Target Find() {
    Target t;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return t;
    t.hero = app->getLeadHero();
    if (t.hero) t.subject = t.hero->famousSubject.get();
    t.layer = app->getMainGameLayer();
    // Asking for the dialog also builds it, hidden, when there is none yet, so even a handler that
    // ignores the result has an effect.
    if (t.layer) t.dialog = t.layer->getFamousLayer();
    return t;
}

// The animation a relation change plays for a recruited person: the old
// state's when the value reached its threshold (or fell short of the new
// state's), else the new state's.
_GUID RelationAnimation(const CFamousPersonSubject& subject, unsigned int id, unsigned int newState,
                        unsigned int value) {
    // Reads the state the subject holds now, so this must run before SynFamousRelation overwrites
    // it. A person not recruited yet gets the empty guid, meaning no animation.
    const QMFamousUnit* unit = subject.getUnitByID(id);
    if (!unit) return _GUID();
    const unsigned int oldState = unit->relationState;
    // Say state 2 needs 100 and state 3 needs 200, and the person is in state 2. A packet with
    // state 2 plays state 2's animation at 100 and nothing at 99; one with state 3 plays state 2's
    // at 150 and state 3's at 200.
    if (newState == oldState) {
        return value >= CFamousPersonSubject::GetRelationValue(id, oldState)
                   ? CFamousPersonSubject::GetAnimateGuidForState(id, oldState)
                   : _GUID();
    }
    if (value < CFamousPersonSubject::GetRelationValue(id, newState))
        return CFamousPersonSubject::GetAnimateGuidForState(id, oldState);
    return CFamousPersonSubject::GetAnimateGuidForState(id, newState);
}

void RelationChanged(const Target& t, const FamousAttribute& record, const NetPacket_ChangeFamous& packet) {
    const unsigned int id = packet.famousId;
    const _GUID animation = RelationAnimation(*t.subject, id, packet.relationState, packet.relationValue);
    // With the dialog already open the change is kept and shown in place like
    // an unflagged one; dropping it would lose the server's new relation.
    if (packet.showFlag == 0 || t.layer->isFamousDialogVisible()) {
        t.subject->SynFamousRelation(id, packet.relationValue, packet.relationState, packet.giftFlags);
        t.dialog->SynExchangeRelationValue(record.Guid, packet.relationValue, true);
    } else {
        t.layer->openFamousDialog();
        t.subject->SynFamousRelation(id, packet.relationValue, packet.relationState, packet.giftFlags);
        // Comes after the sync, so the details are opened on the new relation.
        t.dialog->ShowFamous(id);
    }
    // Without an animation CallBackAnimate is called directly, and only while the subject still
    // lists goods.
    if (!(animation == _GUID())) {
        t.dialog->SetAnimate(record.Guid, animation);
    } else if (!t.subject->GetGoodsGuidList().empty()) {
        t.dialog->CallBackAnimate();
    }
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound("Sound/Award");
}

void PersonJoined(const Target& t, const FamousAttribute& record, const NetPacket_ChangeFamous& packet) {
    const unsigned int id = packet.famousId;
    // Tested before AddMeetFamousList changes the lists. A repeated packet for a person already
    // recruited opens nothing and plays nothing.
    if (packet.showFlag != 0 && !t.subject->getUnitByID(id) && t.subject->GetNotFamousUnit(id)) {
        t.layer->openFamousDialog();
        t.dialog->PlayAnimate(id, 0, packet.relationValue);
    }
    t.subject->AddMeetFamousList(record.Guid, packet.valueA, packet.valueB);
    t.subject->InitVisitList();
    if (packet.showFlag == 0) t.dialog->AddMakeList(record.Guid, packet.valueA, packet.valueB);
    // Depends on valueB alone, so it happens for flagged and unflagged joins alike.
    if (packet.valueB == 0) t.dialog->SetSelfAnimateID(&record, t.dialog, _GUID());
}

}  // namespace famouspackethandlers_detail

void ProcessPacket_Famous(Iocp::Android::TcpClient*, NetPacket_ChangeFamous& packet) {
    using namespace famouspackethandlers_detail;
    const Target t = Find();
    // The layer needs no check of its own: Find can only get a dialog through it.
    if (!t.subject || !t.dialog) return;
    const FamousAttribute* record = CFamousPersonSubject::getAttriFamousById(packet.famousId);
    if (!record) return;
    if (packet.changeKind == NetPacket_ChangeFamous::c_KindRelation) {
        RelationChanged(t, *record, packet);
    } else if (packet.changeKind == NetPacket_ChangeFamous::c_KindJoin) {
        PersonJoined(t, *record, packet);
    }
}

void ProcessPacket_FamousExchangeTime(Iocp::Android::TcpClient*, NetPacket_FamousUpdate&) {
    famouspackethandlers_detail::Find();
}

void ProcessPacket_FamousVisit(Iocp::Android::TcpClient*, NetPacket_FamousVisit& packet) {
    using namespace famouspackethandlers_detail;
    const Target t = Find();
    if (!t.subject || !t.dialog) return;
    if (packet.kind == NetPacket_FamousVisit::c_KindEnd) {
        t.subject->EndVisitSuccess(packet.famousId);
        t.dialog->VisitEnd(packet.famousId);
    } else if (packet.kind == NetPacket_FamousVisit::c_KindStart) {
        // The subject and the dialog take the same six values in the same order; keep both calls
        // in step.
        t.subject->VisitStartSuccess(packet.eventType, packet.valueP, packet.famousId, packet.valueQ, packet.guid,
                                     packet.valueR);
        t.dialog->VisitStart(packet.eventType, packet.valueP, packet.famousId, packet.valueQ, packet.guid,
                             packet.valueR);
    }
}

void ProcessPacket_SynFamousVisitTime(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace famouspackethandlers_detail;
    // The seconds arrive signed. Cast directly, -1 would become 4294967295 seconds, so zero and
    // everything below it is passed on as 0.
    const Target t = Find();
    // A negative count-down is over.
    if (t.dialog)
        t.dialog->UpdateVisitTime(static_cast<unsigned int>(packet.n1),
                                  packet.n2 > 0 ? static_cast<unsigned int>(packet.n2) : 0u);
}

void ProcessPacket_SynFamousVisitData(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace famouspackethandlers_detail;
    const Target t = Find();
    if (t.dialog) t.dialog->UpdateVisitData(static_cast<unsigned int>(packet.n1), static_cast<unsigned int>(packet.n2));
}

void ProcessPacket_SynFamousFormationData(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    using namespace famouspackethandlers_detail;
    const Target t = Find();
    // Only the subject is required here: the formation is recorded even when there is no dialog to
    // show it.
    if (!t.subject) return;
    t.subject->SynFormation(static_cast<unsigned int>(packet.n1));
    if (t.dialog) t.dialog->SynFormation(static_cast<unsigned int>(packet.n1));
}

void RegisterFamousPacketHandlers() {
    using namespace famouspackethandlers_detail;
    // A packet type that does not fit its handler fails to compile. 256 and 257 share one type,
    // though, so swapping their handlers would compile and misread both numbers.
    Register<NetPacket_ChangeFamous, &ProcessPacket_Famous>(252);
    Register<NetPacket_FamousUpdate, &ProcessPacket_FamousExchangeTime>(253);
    Register<NetPacket_FamousVisit, &ProcessPacket_FamousVisit>(255);
    Register<NetPacket_IntInt, &ProcessPacket_SynFamousVisitTime>(256);
    Register<NetPacket_IntInt, &ProcessPacket_SynFamousVisitData>(257);
    Register<NetPacket_Int, &ProcessPacket_SynFamousFormationData>(258);
}

}  // namespace Tessarine
