/*
 * Handles the newbie activity packets, ids 330 to 334. Each handler drops its packet when there is
 * no lead hero; the first three then store a value in the hero, and all pass on to the scene hooks
 * if the main game layer exists. RegisterNewbiePacketHandlers has to run before these packets can
 * reach their handlers.
 */
#include "unit/NewbiePacketHandlers.h"

#include <cstdint>

#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "net/NetDispatch.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace newbiepackethandlers_detail {

// The overlay's gold popup (ValueIconShow_Gold): the try's gold change is
// shown by the treasure bowl itself.
const int c_GoldValueIcon = 1;

// Empty when there is no app delegate or no hero yet. Callers keep the returned pointer while they
// write to the hero, which holds it alive.
stl::shared_ptr<QMHeroUnit> NewbieHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* NewbieMainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// The handler is a template argument, so each pair yields its own plain function address with
// nothing captured. A handler whose packet type differs from P does not compile.
template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

}  // namespace newbiepackethandlers_detail

void ProcessPacket_NewbieActivity_ChargeReturn(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace newbiepackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = NewbieHero();
    if (!hero) return;
    // The cast keeps the bits: an n1 of -1 would be stored as 4294967295.
    hero->newbieCharge = static_cast<uint32_t>(packet.n1);
    // Needs no null test, because NewbieHero returns a hero only when the delegate exists.
    AppDelegate* app = sharedAppDelegate();
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    // A missing overlay skips only the popup setting; the bowl numbers below still change.
    if (CMainGameFuncLayer* overlay = hooks->getMainFuncLayer(app->getMainScene()))
        hooks->setValueIconShow(overlay, c_GoldValueIcon);
    if (CMainGameLayer* layer = NewbieMainLayer()) hooks->changeTreasureBowlNumbers(layer, packet.n2);
}

void ProcessPacket_NewbieActivity_BuyGoods(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    using namespace newbiepackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = NewbieHero();
    if (!hero) return;
    // Replaces the stored value rather than adding to it, so a repeated packet leaves the same
    // state. It is written before the refresh, whose hook receives only the layer.
    hero->newbieGoods = static_cast<int32_t>(packet.n1);
    if (CMainGameLayer* layer = NewbieMainLayer()) AppDelegate::getSceneHooks()->refreshNewbieShopGoods(layer);
}

void ProcessPacket_NewbieActivity_TimeLastSecs(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    using namespace newbiepackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = NewbieHero();
    if (!hero) return;
    hero->newbieEndTime = static_cast<uint32_t>(packet.n1);
    CMainGameLayer* layer = NewbieMainLayer();
    // The time is already stored by now, so without a layer only the two redraws are lost.
    if (!layer) return;
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    hooks->refreshNewbieShopTime(layer);
    hooks->refreshTreasureBowlTime(layer);
}

// Stores nothing in the hero: without a layer the text is dropped.
void ProcessPacket_NewbieActivity_ChargeRecord(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    using namespace newbiepackethandlers_detail;
    if (!NewbieHero()) return;
    if (CMainGameLayer* layer = NewbieMainLayer()) AppDelegate::getSceneHooks()->refreshTreasureBowlRecord(layer, packet.str1);
}

void ProcessPacket_NewbieActivity_ChargeSingleRecord(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    using namespace newbiepackethandlers_detail;
    if (!NewbieHero()) return;
    if (CMainGameLayer* layer = NewbieMainLayer())
        AppDelegate::getSceneHooks()->insertTreasureBowlRecord(layer, packet.str1, static_cast<unsigned int>(packet.n1));
}

// The compiler checks handler against packet type but not against the id, so a wrong number here
// would go unnoticed until a packet is misread.
void RegisterNewbiePacketHandlers() {
    using newbiepackethandlers_detail::Register;
    Register<NetPacket_IntInt, &ProcessPacket_NewbieActivity_ChargeReturn>(330);
    Register<NetPacket_Int, &ProcessPacket_NewbieActivity_BuyGoods>(331);
    Register<NetPacket_Int, &ProcessPacket_NewbieActivity_TimeLastSecs>(332);
    Register<NetPacket_String, &ProcessPacket_NewbieActivity_ChargeRecord>(333);
    Register<NetPacket_IntString, &ProcessPacket_NewbieActivity_ChargeSingleRecord>(334);
}

}  // namespace Tessarine
