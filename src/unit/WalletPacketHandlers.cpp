// The server's wallet packets for the lead hero and its buddies: slot counts,
// slot contents, stacks, sorting, removals, the treasure wallet's countdown,
// a new gem hole and award items. The unit applies each change itself.

#include <cstdint>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/NetPacket.h"
#include "net/packets/WalletPackets.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace walletpackethandlers_detail {

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The unit a packet's unit byte names; empty without a lead hero or unit.
stl::shared_ptr<QMEquipableUnit> UnitOf(unsigned char unitIndex) {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->get_EquipableUnit(unitIndex) : stl::shared_ptr<QMEquipableUnit>();
}

// The main scene's overlay shows the packet's items; with running, only
// while the main scene is the running scene.
std::vector<std::pair<unsigned int, unsigned int>> ItemsOf(const NetPacket_AwardItemsShowTip& packet) {
    std::vector<std::pair<unsigned int, unsigned int>> items;
    items.reserve(packet.items.size());
    for (const AwardItemNetDefine& item : packet.items) items.push_back(std::make_pair(item.itemId, item.count));
    return items;
}

void ShowOnMainOverlay(AppDelegate* app, const NetPacket_AwardItemsShowTip& packet, bool running) {
    cocos2d::CCScene* mainScene = app->getMainScene();
    if (!mainScene) return;
    if (running && cocos2d::CCDirector::sharedDirector()->getRunningScene() != mainScene) return;
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    CMainGameFuncLayer* overlay = hooks->getMainFuncLayer(mainScene);
    if (!overlay) return;
    std::vector<std::pair<unsigned int, unsigned int>> items = ItemsOf(packet);
    hooks->awardItem(overlay, items);
}

// The running battle scene's HUD lists the items.
void ShowOnBattleHud(AppDelegate* app, const NetPacket_AwardItemsShowTip& packet) {
    CBattleScene* scene = app->getBattleScene();
    if (!scene) return;
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    if (cocos2d::CCDirector::sharedDirector()->getRunningScene() != hooks->battleSceneNode(scene)) return;
    std::vector<std::pair<unsigned int, unsigned int>> items = ItemsOf(packet);
    hooks->awardBattleItem(scene, items);
}

}  // namespace walletpackethandlers_detail

void ProcessPacket_WalletSlotCount(Iocp::Android::TcpClient*, NetPacket_WalletQuerySlot& packet) {
    if (const stl::shared_ptr<QMEquipableUnit> unit = walletpackethandlers_detail::UnitOf(packet.unitIndex))
        unit->OnWalletQuerySlot(packet);
}

void ProcessPacket_WalletSlotChanged(Iocp::Android::TcpClient*, NetPacket_WalletSlotChanged& packet) {
    if (const stl::shared_ptr<QMEquipableUnit> unit = walletpackethandlers_detail::UnitOf(packet.unitIndex))
        unit->OnWalletSlotChanged(packet);
}

void ProcessPacket_WalletSlotNumber(Iocp::Android::TcpClient*, NetPacket_WalletSlotNumber& packet) {
    if (const stl::shared_ptr<QMEquipableUnit> unit = walletpackethandlers_detail::UnitOf(packet.unitIndex))
        unit->OnWalletSlotNumber(packet);
}

void ProcessPacket_WalletSortMerge(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // Always the lead hero's own wallet, whichever unit's screen asked.
    if (const stl::shared_ptr<QMHeroUnit> hero = walletpackethandlers_detail::LeadHero())
        hero->OnWalletSortAndMerge(packet);
}

void ProcessPacket_WalletRemoveSlot(Iocp::Android::TcpClient*, NetPacket_WalletRemoveSlot& packet) {
    if (const stl::shared_ptr<QMEquipableUnit> unit = walletpackethandlers_detail::UnitOf(packet.unitIndex))
        unit->OnWalletRemoveSlot(packet);
}

void ProcessPacket_TreasureWalletSecs(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero) return;
    // A negative count would read as a wait of many years.
    hero->treasureWalletSecs = packet.n1 > 0 ? static_cast<uint32_t>(packet.n1) : 0u;
    if (CMainGameLayer* layer = app->getMainGameLayer())
        AppDelegate::getSceneHooks()->updateTreasureShopSecs(layer);
}

void ProcessPacket_EquipDigHole(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (!layer) return;
    // The gem dialog plays the new hole's effect.
    AppDelegate::getSceneHooks()->showDigHoleAnimation(layer, packet.n1, packet.n2);
}

void ProcessPacket_AwardItemsShowTip(Iocp::Android::TcpClient*, NetPacket_AwardItemsShowTip& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    switch (packet.showWhere) {
        case 1:
        case 4:
            if (CMainGameLayer* layer = app->getMainGameLayer())
                AppDelegate::getSceneHooks()->showLotteryAward(layer, packet);
            break;
        case 5:
            if (CMainGameLayer* layer = app->getMainGameLayer())
                AppDelegate::getSceneHooks()->openChestsDropLayer(layer, packet);
            break;
        case 2:
            walletpackethandlers_detail::ShowOnMainOverlay(app, packet, false);
            break;
        default:
            walletpackethandlers_detail::ShowOnBattleHud(app, packet);
            walletpackethandlers_detail::ShowOnMainOverlay(app, packet, true);
            break;
    }
}

}  // namespace Tessarine
