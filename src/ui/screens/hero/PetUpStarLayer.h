#pragma once
// The pet screen's star-up page: a main pet and a second pet in two cells,
// the main pet's aptitudes with the ranges of its star, and, once a fitting
// second pet is chosen, what the main pet would have one star higher; and
// the picker that fills either cell from the hero's other pets.

#include <vector>

#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CommonPageScroll;
class CTTFLabel;
class PetChooseCtl;
class PetChooseLayer;
class QMPetUnit;

class PetUpStarLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kChooseLayoutPath;  // "ui/config/pet/ui_config_pet_choose_layer.xml"
    static constexpr int kMainNameTag = 30001;
    static constexpr int kMainLevelTag = 30002;
    static constexpr int kMainCellTag = 30003;
    static constexpr int kSecondNameTag = 31001;
    static constexpr int kSecondLevelTag = 31002;
    static constexpr int kSecondCellTag = 31003;
    // Current values "%d(%d-%d)" and, for each, the preview's mark and value.
    static constexpr int kSumTag = 32001;
    static constexpr int kSumMarkTag = 32002;
    static constexpr int kSumNewTag = 32003;
    static constexpr int kStrengthTag = 32004;
    static constexpr int kStrengthMarkTag = 32005;
    static constexpr int kStrengthNewTag = 32006;
    static constexpr int kIntelligenceTag = 32007;
    static constexpr int kIntelligenceMarkTag = 32008;
    static constexpr int kIntelligenceNewTag = 32009;
    static constexpr int kPhysiqueTag = 32010;
    static constexpr int kPhysiqueMarkTag = 32011;
    static constexpr int kPhysiqueNewTag = 32012;
    static constexpr int kStarTag = 32013;
    static constexpr int kNewStarMarkTag = 32014;
    static constexpr int kNewStarTag = 32015;
    static constexpr unsigned int kMaxStar = 5;

    PetUpStarLayer();
    ~PetUpStarLayer() override;
    static PetUpStarLayer* create();

    void setVisible(bool visible) override;
    // Always succeeds; a missing label is logged.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    bool SetFirstUnit(const stl::shared_ptr<QMPetUnit>& pet);
    // True when the picker may close.
    bool SetSecondUnit(const stl::shared_ptr<QMPetUnit>& pet);
    void SetAttDatas(const stl::shared_ptr<QMPetUnit>& pet);
    void CleanAllDatas();
    void CleanChangeDatas();
    // Reads both pets from the cells; the argument is not read.
    void SetChangeAttDatas(const stl::shared_ptr<QMPetUnit>& pet);
    void btnPetUpStarCallback(cocos2d::CCObject* sender);
    void OnUnitCtlClicked(cocos2d::CCObject* cell);

    PetChooseCtl* getMainCell() const { return m_pMainCell; }
    PetChooseCtl* getSecondCell() const { return m_pSecondCell; }
    PetChooseLayer* getChooseLayer() const { return m_pChooseLayer; }

protected:
    PetChooseCtl* m_pMainCell;
    PetChooseCtl* m_pSecondCell;
    CTTFLabel* m_pMainName;
    CTTFLabel* m_pMainLevel;
    CTTFLabel* m_pSecondName;
    CTTFLabel* m_pSecondLevel;
    PetChooseLayer* m_pChooseLayer;
};

class PetChooseLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kIconTag = 30000;  // PetIconCtl
    static constexpr int kNameTag = 30001;
    static constexpr int kLevelTag = 30002;
    static constexpr int kExpBarTag = 30003;    // CCProgressTimer
    static constexpr int kExpLabelTag = 30004;  // child of the bar
    static constexpr int kQualityTag = 30005;
    static constexpr int kAptitudeSumTag = 30010;
    static constexpr int kStrengthAptTag = 30011;
    static constexpr int kIntelligenceAptTag = 30012;
    static constexpr int kPhysiqueAptTag = 30013;
    static constexpr int kCombatTag = 30014;
    static constexpr int kListTag = 31001;  // CommonPageScroll
    static constexpr long kIconCount = 45;
    static constexpr unsigned int kPetCount = 32;

    PetChooseLayer();
    ~PetChooseLayer() override;
    static PetChooseLayer* create();

    void setVisible(bool visible) override;
    // Fails without the list.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    // 0 fills the main cell, 1 the second.
    void SetUnitClassify(unsigned int cell);
    void updatePets();
    void updateChooseFrame(long position);
    void updateDatas();
    void initPetWallet(long count);
    // The hero's pets not in either cell, in list order (quality, aptitude sum).
    void SortPets(std::vector<stl::shared_ptr<QMPetUnit>>& pets);
    void OnPetIconCtlClicked(int position, unsigned int touch);
    void btnSureCallback(cocos2d::CCObject* sender);

    const stl::shared_ptr<QMPetUnit>& getHighlightedPet() const { return m_spPet; }
    long getHighlightedPosition() const { return m_nPosition; }
    unsigned int getUnitClassify() const { return m_nUnitClassify; }
    CommonPageScroll* getList() const { return m_pList; }

protected:
    CommonPageScroll* m_pList;
    stl::shared_ptr<QMPetUnit> m_spPet;
    long m_nPosition;
    unsigned int m_nUnitClassify;
};

// The picker's strict order (an unstable sort applies it): empty last, higher
// quality first, then the larger aptitude sum.
bool _SortPets(const stl::shared_ptr<QMPetUnit>& a, const stl::shared_ptr<QMPetUnit>& b);

}  // namespace Tessarine
