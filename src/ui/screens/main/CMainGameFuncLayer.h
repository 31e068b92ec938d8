#pragma once
// The transparent overlay above the town and battle HUDs: short floating
// popups that announce gains (currencies, items, combat power, home bonuses),
// the award-result dialogs, the material popup and one-shot effects in its
// centre. It follows the hero's events only while it is on the running scene,
// so the kept town overlay stays silent while a battle's overlay speaks.

#include <utility>
#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/ccTypes.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMHomeSubject.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/IconValueCtl.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

class IconValueCtl_Anime;
class ItemAttribute;

class CMainGameFuncLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;             // "ui/config/ui_config_main_func.xml"
    static const char* const kAwardResultLayoutPath;  // the activities' award-result dialog
    static const char* const kMaterialLayoutPath;     // the equipment material popup
    static const char* const kValueTemplate;          // "value_icon_nobg"
    static const char* const kGainTemplate;           // "value_icon_nobg2"
    // The child that hosts the one-shot effects.
    static constexpr int kEffectHostTag = 200;
    static constexpr int kFirstPoolTag = 100;
    static constexpr unsigned int kTextPoolSize = 3;
    static constexpr unsigned int kGainPoolSize = 10;
    // A spare text control kept hidden beside the pools.
    static constexpr int kSpareTextTag = 1100;
    static constexpr int kSpareTextZOrder = 106;
    // Battle-data names of the home-function bonus, by index.
    static constexpr int kBattleDataNameCount = 15;
    static const char* const c_BattleDataNames[kBattleDataNameCount];
    // Popup prefixes by ValueIconShow (2 to 8 empty).
    static const char* const c_ValuePrefixes[ValueIconShow_None];
    // The home-function event the overlay announces.
    static constexpr int kHomeFuncEvent = 26;

    CMainGameFuncLayer();
    ~CMainGameFuncLayer() override;
    static CMainGameFuncLayer* create();

    // Builds the pools; always true (a control that cannot be made stops its
    // pool short).
    bool initAfterCreate() override;
    void onEnter() override;
    void onExit() override;

    // Gain popup: the kind's prefix and "+value".
    void addValueCtlData(ValueIconShow kind, int value);
    // Animated value popup: value - delta counting to value.
    void addValueCtlData(ValueIconShow kind, int value, int delta);
    void setValueCtlData(ValueIconShow kind, const kdx_singlebyte::XString& text, bool up);
    void setValueCtlData(ValueIconShow kind, const kdx_singlebyte::XString& text, bool up,
                         const cocos2d::ccColor3B& colour);
    // Item popup "获得 <name>*<count>".
    void setValueCtlData(const ItemAttribute* item, int count);

    void awardItem(unsigned int itemId, unsigned int count);
    void awardItem(std::vector<std::pair<unsigned int, unsigned int>>& items);
    // The award-result dialog with a title and the items; null when it cannot
    // be built.
    CommonLayer* awardItem(const kdx_singlebyte::XString& title, unsigned int itemId, unsigned int count);
    CommonLayer* awardItem(const kdx_singlebyte::XString& title,
                           std::vector<std::pair<unsigned int, unsigned int>>& items);
    bool isAwardItemLayerShow() const;

    // The material popup for an item, built on first use; null when it cannot
    // be built.
    CommonLayer* showMaterialLayer(const ItemAttribute* item);
    void setMaterialVisible(bool visible);
    // The next popup of this kind is swallowed (ValueIconShow_None: none).
    void setValueIconShow(ValueIconShow kind);
    ValueIconShow getValueIconShow() const { return suppressedKind; }
    // A one-shot effect in the centre of the effect host, removed after 1 s.
    void showEffect(const kdx_singlebyte::XString& file, float time);

    // ---- event handlers ----
    void onMoneyChanged(MoneyClassify kind, int value, int delta);
    void OnHeroValueChanged(SingleValueClassify kind, int value, int delta);
    void OnGoodsChanged(QMWallet* wallet, WalletEvent event, long packed);
    void onHomeFuncChanged(HomeFuncEvent event, int index, int value, const kdx_singlebyte::XString& text);
    void onHeroStateChanged(PassiveSkillState state, int a, int b, int c);
    void OnGuildChanged(GuildEvent event, int value, const kdx_singlebyte::XString& text);

    // Text pool: going up the first hidden control, else the oldest slot;
    // going down there is none (null).
    IconValueCtl_Anime* findNullCtl(bool up);
    // Gain pool, the same rule.
    IconValueCtl* findNullCtlEx(bool up);

    const std::vector<IconValueCtl_Anime*>& getTextPool() const { return textPool; }
    const std::vector<IconValueCtl*>& getGainPool() const { return gainPool; }
    const std::vector<CommonLayer*>& getAwardResultLayers() const { return awardResultLayers; }
    CommonLayer* getMaterialLayer() const { return materialLayer; }
    bool isSubscribed() const { return subscribedHero != nullptr; }

protected:
    void runTextAnimation(IconValueCtl* ctl, bool up);
    void runGainAnimation(IconValueCtl* ctl, bool up);

public:
    // An award icon's float in slot of a host of that size: it pops in at 70 %
    // of the height (slots 40 apart, each later by 0.05 s), rises and fades.
    static void RunGainFloat(IconValueCtl* ctl, const cocos2d::CCSize& size, int slot);

protected:
    void subscribe();
    void unsubscribe();

    // Kept once each and reused while hidden.
    std::vector<CommonLayer*> awardResultLayers;
    CommonLayer* materialLayer;
    std::vector<IconValueCtl_Anime*> textPool;
    IconValueCtl_Anime* spareTextCtl;
    std::vector<IconValueCtl*> gainPool;
    int reserved0;
    int reserved1;
    ValueIconShow suppressedKind;
    // The hero whose events reach this overlay, held weakly so a hero that
    // goes first leaves nothing to unsubscribe from.
    QMHeroUnit* subscribedHero;
    stl::weak_ptr<QMHeroUnit> subscribedAlive;
    stl::shared_ptr<QMWallet> subscribedWallet;
    stl::shared_ptr<QMHeroStateSubject> subscribedState;
    stl::shared_ptr<QMGuildSubject> subscribedGuild;
    stl::shared_ptr<QMHomeSubject> subscribedHome;
};

}  // namespace Tessarine
