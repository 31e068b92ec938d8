#pragma once
// What the application object asks of the player's hero and of the run's
// models. The hero and the stores are the unit library's, above the
// application core, so the core holds them only as opaque pointers: the unit
// library installs its answers (SetLeadHeroServices) as it is linked, and the
// shell installs them again before the launch. Until then every answer is the
// plain one: no hero is made, nothing moves, no price is known. Main thread
// only.

#include <cstdint>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"

namespace cocos2d {
class CCAction;
}  // namespace cocos2d

namespace Tessarine {

class QMHeroUnit;
class QMStore;
class QMVIPStore;
class QMVoiceChatCache;
class NetPacket_LoadHero;

// The hero's figures a stamina purchase is judged by.
struct StaminaPurchaseFacts {
    // The gold price of the next purchase; bought of allowed purchases today.
    int price = 0;
    long long bought = 0;
    long long allowed = 0;
    unsigned long long stamina = 0;
    unsigned long long maxStamina = 0;
};

class LeadHeroServices {
public:
    virtual ~LeadHeroServices() {}

    // A new hero, empty until loadHero; the plain answer makes none.
    virtual stl::shared_ptr<QMHeroUnit> makeHero();
    // Prepares the hero for the packet's profession, then reads the snapshot,
    // currencies 0 and 1, GUID, role name, show name and level. False (the
    // rest not read) when the profession cannot be prepared.
    virtual bool loadHero(QMHeroUnit& hero, const NetPacket_LoadHero& packet);
    virtual kdx_singlebyte::XString heroName(const QMHeroUnit& hero);
    virtual uint32_t unitId(const QMHeroUnit& hero);
    // The map of the latest map entry.
    virtual kdx_singlebyte::XString enteredSceneName();
    // Walks the hero to target on its map and runs onArrival there.
    virtual void walkTo(QMHeroUnit& hero, const cocos2d::CCPoint& target, cocos2d::CCAction* onArrival);
    // The hero's display leaves its map; where it stood (zero without a figure).
    virtual cocos2d::CCPoint leaveMap(QMHeroUnit& hero);
    // The hero's battle controller goes.
    virtual void dropBattleController(QMHeroUnit& hero);
    // A chat line of the system channel for the hero's chat.
    virtual void receiveSystemChat(QMHeroUnit& hero, int channel, const kdx_singlebyte::XString& text);
    // The gold price of the hero's next stamina purchase; false when the
    // price list is empty.
    virtual bool nextStaminaPrice(const QMHeroUnit& hero, int& price);
    // False when the VIP table is not loaded or empty, or the price list is empty.
    virtual bool staminaPurchaseFacts(const QMHeroUnit& hero, StaminaPurchaseFacts& facts);
    virtual int goldOf(const QMHeroUnit& hero);
    // The run's models, made once with the application object.
    virtual stl::shared_ptr<QMVoiceChatCache> makeVoiceChatCache();
    virtual stl::shared_ptr<QMStore> makeStore();
    virtual stl::shared_ptr<QMVIPStore> makeVIPStore();
};

// Null puts back the plain answers. Not owned.
void SetLeadHeroServices(LeadHeroServices* services);
LeadHeroServices& GetLeadHeroServices();

}  // namespace Tessarine
