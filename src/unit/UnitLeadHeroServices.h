#pragma once
// The unit library's answers to the application object about the lead hero
// and the run's stores (LeadHeroServices). Installed as the library is linked
// and again by the shell.
#include "app/LeadHeroServices.h"

namespace Tessarine {

class UnitLeadHeroServices : public LeadHeroServices {
public:
    static UnitLeadHeroServices& shared();

    stl::shared_ptr<QMHeroUnit> makeHero() override;
    bool loadHero(QMHeroUnit& hero, const NetPacket_LoadHero& packet) override;
    kdx_singlebyte::XString heroName(const QMHeroUnit& hero) override;
    uint32_t unitId(const QMHeroUnit& hero) override;
    kdx_singlebyte::XString enteredSceneName() override;
    void walkTo(QMHeroUnit& hero, const cocos2d::CCPoint& target, cocos2d::CCAction* onArrival) override;
    cocos2d::CCPoint leaveMap(QMHeroUnit& hero) override;
    void dropBattleController(QMHeroUnit& hero) override;
    void receiveSystemChat(QMHeroUnit& hero, int channel, const kdx_singlebyte::XString& text) override;
    bool nextStaminaPrice(const QMHeroUnit& hero, int& price) override;
    bool staminaPurchaseFacts(const QMHeroUnit& hero, StaminaPurchaseFacts& facts) override;
    int goldOf(const QMHeroUnit& hero) override;
    stl::shared_ptr<QMVoiceChatCache> makeVoiceChatCache() override;
    stl::shared_ptr<QMStore> makeStore() override;
    stl::shared_ptr<QMVIPStore> makeVIPStore() override;
};

}  // namespace Tessarine
