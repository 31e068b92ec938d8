#pragma once
// The devour dialog over the pet attribute page: the selected pet eats other
// pets, devouring eggs and internal dans for experience. It lists the
// candidates, chooses them by hand or automatically, previews the level,
// bar, attributes and combat value the pet would reach, asks before
// something valuable is eaten and sends the request.

#include <cstdint>
#include <vector>

#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/PetWidgets.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class CommonPageScroll;
class QMPetUnit;

class PetUpgradeLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kCellTemplate;  // "pet_gobble_up_unit"
    static constexpr int kIconTag = 1001;     // PetIconCtl
    static constexpr int kNameTag = 1003;
    static constexpr int kLevelTag = 1004;
    static constexpr int kExpBarTag = 1005;   // CCProgressTimer
    static constexpr int kExpLabelTag = 1006; // child of the bar
    static constexpr int kGridTag = 1007;     // CommonPageScroll
    static constexpr int kQualityTag = 1008;
    static constexpr int kStrengthTag = 2001;
    static constexpr int kMuscleTag = 2004;
    static constexpr int kIntelligenceTag = 2007;
    static constexpr int kCombatTag = 2010;
    // Preview: each value's mark (first) and its new value (second).
    static constexpr int kStrengthMarkTag = 2002;
    static constexpr int kStrengthNewTag = 2003;
    static constexpr int kMuscleMarkTag = 2005;
    static constexpr int kMuscleNewTag = 2006;
    static constexpr int kIntelligenceMarkTag = 2008;
    static constexpr int kIntelligenceNewTag = 2009;
    static constexpr int kCombatMarkTag = 2011;
    static constexpr int kCombatNewTag = 2012;
    static constexpr int kGobbleUpButtonTag = 3001;  // CMenuTTFLabel
    static constexpr unsigned int kCellCount = 60;
    static constexpr unsigned int kAutoChooseMax = 15;

    PetUpgradeLayer();
    ~PetUpgradeLayer() override;
    static PetUpgradeLayer* create();

    void setVisible(bool visible) override;
    // Always succeeds; a missing grid is logged.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void setDatas(const stl::shared_ptr<QMPetUnit>& pet);
    void updateGoods();
    void AutoChooseUnit();
    // Chooses the egg or dan candidate in this backpack slot, if any.
    void choosePetEgg(unsigned int walletSlot);
    void OnPetGobbleUpCtlClicked(cocos2d::CCObject* cell);
    // Whether one more candidate may be chosen (the argument is not read).
    bool CheckPetGobbleUp(PetGobbleUpUnit* unit);
    void setChangeDatas(std::vector<PetGobbleUpUnit*>& chosen);
    void cleanChangeDatas();
    void btnAutoChooseCallback(cocos2d::CCObject* sender);
    void btnGobbleUpCallback(cocos2d::CCObject* sender);
    void onGobbleUpConfirmCallback(unsigned int buttons);
    void OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int a, int b);

    const stl::shared_ptr<QMPetUnit>& getPet() const { return m_spPet; }
    // In grid order; cell i shows candidate i.
    const std::vector<PetGobbleUpUnit*>& getCandidates() const { return m_vCandidates; }
    // Points into the candidates, in the order chosen.
    const std::vector<PetGobbleUpUnit*>& getChosen() const { return m_vChosen; }
    CommonPageScroll* getGrid() const { return m_pGrid; }

protected:
    CommonPageScroll* m_pGrid;
    stl::shared_ptr<QMPetUnit> m_spPet;
    std::vector<PetGobbleUpUnit*> m_vCandidates;  // owned
    std::vector<PetGobbleUpUnit*> m_vChosen;
    // The hero OnPetChanged is subscribed to.
    stl::weak_ptr<QMHeroUnit> m_wpSubscribed;

    // Builds the candidate list (and empties the chosen one).
    void SortGubbleUpGoods();
    void clearCandidates();
    // Takes the listener and the units off the grid's cells.
    void unbindCells();
    // The cell showing unit, or null.
    PetGobbleUpCtl* cellOf(const PetGobbleUpUnit* unit) const;
    void splitChosen(std::vector<unsigned>& petSlots, std::vector<unsigned>& itemSlots) const;
};

// The experience one candidate gives (64-bit: a pet's sum over the level
// table); 0 for a missing pet or item, an item without its effector, or
// without a lead hero.
uint64_t get_GobbleUp_Exp(const PetGobbleUpUnit* unit);

// The candidates' strict order (an unstable sort applies it): empty last,
// lower quality first, then pets, eggs, dans.
bool _SortGobbleUpHelper(const PetGobbleUpUnit* a, const PetGobbleUpUnit* b);

}  // namespace Tessarine
