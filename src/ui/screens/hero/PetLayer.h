#pragma once
// The pet screen: the pets of one hero (the player's own, or another player's
// view-only) as a list of icons with one selected, and the pages behind its
// tabs (attributes, internal dans, star-up) that work on the selected pet;
// and the details card shown when the hero obtains a pet.

#include <vector>

#include "base/shared_ptr.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class ActionShape;
class CommonPageScroll;
class PetAttributeLayer;
class PetInternalDanLayer;
class PetUpStarLayer;
class QMPetUnit;

class CPetLayer : public CommonFullScreenFuncLayer, public CTabControlButtonDelegate {
public:
    static const char* const kLayoutPath;            // "ui/config/pet/ui_config_pet.xml"
    static const char* const kAttributeLayoutPath;   // "ui/config/pet/ui_config_pet_attribute.xml"
    static const char* const kInternalDanLayoutPath; // "ui/config/pet/ui_config_pet_internal_dan.xml"
    static const char* const kUpStarLayoutPath;      // "ui/config/pet/ui_config_pet_upstar_layer.xml"
    static const char* const kIconTemplate;          // "common_pet_icon"
    static constexpr int kTabsTag = 31001;
    static constexpr int kListTag = 31002;
    static constexpr int kAttributePageTag = 31100;
    static constexpr int kInternalDanPageTag = 31200;
    static constexpr int kUpStarPageTag = 31300;
    // Shown on the attribute and internal-dan tabs only.
    static constexpr int kSideNodeTag = 101;
    static constexpr int kIconCount = 32;

    CPetLayer();
    ~CPetLayer() override;
    static CPetLayer* create();

    void setVisible(bool visible) override;
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    bool BeforeUnitBtnActive(unsigned int index) override;
    void keyBackClicked() override;

    // A null hero is ignored; the screen listens to its master's pet event only.
    void SetMaster(stl::shared_ptr<QMHeroUnit> hero);
    // Selects the master's pet at 1-based slot; 0 or an empty slot selects nothing.
    void setSelectUnit(int slot);
    void setChoosedLayer(int index);
    void switchChildLayer(int pageTag);
    void updatePets();
    void updateChooseFrame(long position);
    void updateDatas();
    void initPetWallet(long count);
    // The master's pets in list order (carried, quality, aptitude sum).
    void SortPets(std::vector<stl::shared_ptr<QMPetUnit>>& pets);

    void tabPetAttributeCallback(cocos2d::CCObject* sender);
    void tabPetInternalDanCallback(cocos2d::CCObject* sender);
    void tabPetUpStarCallback(cocos2d::CCObject* sender);
    void OnPetIconCtlClicked(int position, unsigned int touch);
    void OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int a, int b);

    // The carry ("btnPetBattle") and rest ("btnCancelBattle") roads the
    // attribute page's buttons take; page is the attribute page.
    void carrySelected(PetAttributeLayer* page);
    void restSelected(PetAttributeLayer* page);

    const stl::shared_ptr<QMPetUnit>& getSelectedPet() const { return m_spSelectedPet; }
    long getSelectedPosition() const { return m_nSelectedPosition; }
    const stl::shared_ptr<QMHeroUnit>& getMaster() const { return m_spMaster; }
    // The master is the player's own hero.
    bool isOwnMaster() const;
    PetAttributeLayer* getAttributePage() const { return m_pAttributePage; }
    PetInternalDanLayer* getInternalDanPage() const { return m_pInternalDanPage; }
    PetUpStarLayer* getUpStarPage() const { return m_pUpStarPage; }
    CTabControlButton* getTabs() const { return m_pTabs; }
    CommonPageScroll* getList() const { return m_pList; }

protected:
    PetAttributeLayer* m_pAttributePage;
    PetInternalDanLayer* m_pInternalDanPage;
    PetUpStarLayer* m_pUpStarPage;
    CTabControlButton* m_pTabs;
    CommonPageScroll* m_pList;
    stl::shared_ptr<QMPetUnit> m_spSelectedPet;
    long m_nSelectedPosition;
    stl::shared_ptr<QMHeroUnit> m_spMaster;
    // The hero OnPetChanged is subscribed to.
    stl::weak_ptr<QMHeroUnit> m_wpSubscribed;
};

// The strict list order of the pet screen (an unstable sort applies it).
bool _SortPetsHelper(const stl::shared_ptr<QMPetUnit>& a, const stl::shared_ptr<QMPetUnit>& b);

class CPetInfoLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/pet/ui_config_pet_info.xml"
    static constexpr int kNameTag = 1001;
    static constexpr int kModelTag = 1002;
    static constexpr int kShareTag = 1003;
    static constexpr int kAptitudeSumTag = 2001;
    static constexpr int kStrengthAptTag = 2002;
    static constexpr int kIntelligenceAptTag = 2003;
    static constexpr int kPhysiqueAptTag = 2004;
    static constexpr int kQualityTag = 2005;
    static constexpr int kStrengthTag = 2006;
    static constexpr int kIntelligenceTag = 2007;
    static constexpr int kMuscleTag = 2008;

    CPetInfoLayer();
    ~CPetInfoLayer() override;
    static CPetInfoLayer* create();

    void setVisible(bool visible) override;
    bool initAfterCreate() override;
    void callbackVisibleTrue() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void InitDatas(const stl::shared_ptr<QMPetUnit>& pet);
    void btnOpenCallback(cocos2d::CCObject* sender);

    const stl::shared_ptr<QMPetUnit>& getPet() const { return m_spPet; }
    ActionShape* getModel() const { return m_pModel; }

protected:
    stl::shared_ptr<QMPetUnit> m_spPet;
    ActionShape* m_pModel;
};

}  // namespace Tessarine
