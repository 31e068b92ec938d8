#pragma once
// The application's scene hooks once the battle screens are linked: the main
// screen's hooks, plus the battle switches and the battle model's calls, which
// reach the running CBattleScene, its HUD and its function overlay.
#include "ui/screens/main/MainSceneHooks.h"

namespace Tessarine {

class BattleSceneHooks : public MainSceneHooks {
public:
    // The one instance the shell installs (AppDelegate::setSceneHooks).
    static BattleSceneHooks& shared();

    stl::shared_ptr<BattleUnitsManager> getBattleUnits(CBattleScene* scene) override;
    bool getBattleMapWidth(CBattleScene* scene, float& width) override;
    cocos2d::CCObject* getValidDamageLabel(CBattleScene* scene, int kind) override;
    cocos2d::CCObject* getValidBeAttackEffect(CBattleScene* scene, int kind) override;
    void GotoNextBattleScene(CBattleScene* scene) override;
    void OnHeroDead(CBattleScene* scene, int ms) override;
    void OnHeroTimePrisonDead(CBattleScene* scene, int ms) override;
    void OnRevie(CBattleScene* scene) override;
    void OnWorldBossHeroDead(CBattleScene* scene, int ms) override;
    void OnWorldBossRevie(CBattleScene* scene) override;
    void OnWorldBossEnd(CBattleScene* scene, int ms) override;
    void OnWorldBossTimerOut(CBattleScene* scene) override;
    void awardBattleItem(CBattleScene* scene, std::vector<std::pair<unsigned int, unsigned int>>& items) override;
    void updateHpRegain(CBattleScene* scene, bool show) override;
    void updateHpRegainGold(CBattleScene* scene, int kind, int price) override;
    void setValueCtlData(CBattleScene* scene, int kind, const kdx_singlebyte::XString& text, bool up,
                         unsigned char r, unsigned char g, unsigned char b) override;
    void onPetBuffEnd(CBattleScene* scene) override;

    // The main screen's creators, and CBattleScene::create of each entry
    // packet as the battle scenes'.
    static void AddSceneCreators(SceneCreators& creators);

    bool initNextBattleScene(CBattleScene* scene, const NetPacket_EnterNextBattleScene& packet) override;
    void preloadBattleSources(CBattleScene* scene) override;
    void preloadNextBattleSources(CBattleScene* scene) override;
    void reInitBattleScene(CBattleScene* scene) override;
    void prepareWorldBossSources(CBattleScene* scene) override;
    void setRivalInfo(CBattleScene* scene, const NetPacket_EnterJJC_NpcRival& packet) override;
    void setRivalInfo(CBattleScene* scene, const NetPacket_EnterJJC_HeroRival& packet) override;
    void setRivalInfo(CBattleScene* scene, const NetPacket_EnterPK_HeroRival& packet) override;
    cocos2d::CCScene* battleSceneNode(CBattleScene* scene) override;
    CBattleScene* asBattleScene(cocos2d::CCScene* scene) override;
};

}  // namespace Tessarine
