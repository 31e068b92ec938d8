/*
 * Gives each question of the hero seam a neutral base answer (null pointer, empty string, zero or
 * false) and keeps the installed object in InstalledService. The base class can itself be
 * instantiated, so GetLeadHeroServices returns a usable reference even when nothing is installed,
 * and an implementation overrides just what it can answer. Callers have to test a returned pointer
 * or bool before using the result.
 */
#include "app/LeadHeroServices.h"

#include "app/InstalledService.h"

namespace Tessarine {

stl::shared_ptr<QMHeroUnit> LeadHeroServices::makeHero() {
    return stl::shared_ptr<QMHeroUnit>();
}

bool LeadHeroServices::loadHero(QMHeroUnit&, const NetPacket_LoadHero&) {
    return false;
}

kdx_singlebyte::XString LeadHeroServices::heroName(const QMHeroUnit&) {
    return kdx_singlebyte::XString();
}

uint32_t LeadHeroServices::unitId(const QMHeroUnit&) {
    return 0;
}

kdx_singlebyte::XString LeadHeroServices::enteredSceneName() {
    return kdx_singlebyte::XString();
}

void LeadHeroServices::walkTo(QMHeroUnit&, const cocos2d::CCPoint&, cocos2d::CCAction*) {}

cocos2d::CCPoint LeadHeroServices::leaveMap(QMHeroUnit&) {
    return cocos2d::CCPoint();
}

void LeadHeroServices::dropBattleController(QMHeroUnit&) {}

void LeadHeroServices::receiveSystemChat(QMHeroUnit&, int, const kdx_singlebyte::XString&) {}

// Leaves price unwritten, so a caller may rely on it only after true.
bool LeadHeroServices::nextStaminaPrice(const QMHeroUnit&, int&) {
    return false;
}

bool LeadHeroServices::staminaPurchaseFacts(const QMHeroUnit&, StaminaPurchaseFacts&) {
    return false;
}

int LeadHeroServices::goldOf(const QMHeroUnit&) {
    return 0;
}

stl::shared_ptr<QMVoiceChatCache> LeadHeroServices::makeVoiceChatCache() {
    return stl::shared_ptr<QMVoiceChatCache>();
}

stl::shared_ptr<QMStore> LeadHeroServices::makeStore() {
    return stl::shared_ptr<QMStore>();
}

stl::shared_ptr<QMVIPStore> LeadHeroServices::makeVIPStore() {
    return stl::shared_ptr<QMVIPStore>();
}

// Just the pointer is stored, so the object must outlive its installation.
void SetLeadHeroServices(LeadHeroServices* services) {
    InstalledService<LeadHeroServices>::Install(services);
}

LeadHeroServices& GetLeadHeroServices() {
    return InstalledService<LeadHeroServices>::Get();
}

}  // namespace Tessarine
