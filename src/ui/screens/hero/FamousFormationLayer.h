#pragma once
// The formation page of the famous-person dialog: a card per formation
// (those obtained, or every chain at its obtained or first level) with its
// bonus, the persons the next level asks for, and an upgrade button when
// they are met. An upgrade goes to the server (258); its answer rebuilds the
// page with an effect on the card. The bonus popup adds up every level owned.

#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class CFamousFormationAttributeLayer;
class CFamousPersonSubject;
class CommonPageScroll;
class FormationAttribute;
class QMHeroUnit;

class CFamousFormationLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kAttributeLayoutPath;  // "ui/config/ui_config_famousformationattribute.xml"
    static const char* const kCardTemplate;         // "formation"
    static const char* const kEffectTemplate;       // "formationuplev_effect"
    static constexpr unsigned short c_UpgradePacket = 258;
    static constexpr int kGridTag = 1001;
    static constexpr int kEffectTag = 11911;
    // Card parts (deep tags).
    static constexpr int kNameTag = 1;
    static constexpr int kIconTag = 2;
    static constexpr int kLevelTag = 3;
    static constexpr int kSizeTag = 4;
    static constexpr int kFirstStatTag = 6;  // name 6 + 2k, value 7 + 2k, k = 0..3
    static constexpr int kStatRows = 4;
    static constexpr int kFirstPersonRowTag = 15;  // rows 15..18
    static constexpr int kPersonRows = 4;
    static constexpr int kRowEraTag = 2;
    static constexpr int kRowNameTag = 3;
    static constexpr int kRowStateTag = 4;
    static constexpr int kFrameTag = 19;
    static constexpr int kUpgradeButtonTag = 20;
    static constexpr int kUpgradeMarkTag = 21;
    static constexpr int kNotObtainedTag = 22;
    static constexpr int kFirstStateMarkTag = 23;  // marks 23..26
    // List modes.
    static constexpr int kModeObtained = 0;
    static constexpr int kModeAll = 1;

    CFamousFormationLayer();
    ~CFamousFormationLayer() override;
    static CFamousFormationLayer* create();

    // Fails without the grid.
    bool initAfterCreate() override;
    // Showing lists every formation.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // A null hero is ignored.
    void SetMaster(stl::shared_ptr<QMHeroUnit> hero);
    // Rebuilds the cards; formationId other than -1 is the level whose card
    // gets the upgrade effect.
    void SynFormationLayer(int formationId);
    void UpdateAttribute(cocos2d::CCNode* card, const FormationAttribute* level);
    // Whether the viewed hero meets what the next level asks for.
    bool IsUpLev(const FormationAttribute* level) const;
    void SetEffect(int formationId);
    void ActionEnd();

    void btnAll(cocos2d::CCObject* sender);
    void btnGet(cocos2d::CCObject* sender);
    void btnAllAttributeValue(cocos2d::CCObject* sender);
    void btnUpLev(cocos2d::CCObject* sender);

    // The slot's bonus text: "+N%" from a per-mille percentage, else "+N".
    static kdx_singlebyte::XString SlotText(long value, long permille);
    // The wide stat name of a slot, attack for slots 4 and 6, entry 0 above 14.
    static kdx_singlebyte::XString SlotName(unsigned int slot);

    // ---- read by tests ----
    CommonPageScroll* getGrid() const { return m_pGrid; }
    int getMode() const { return m_nMode; }
    CFamousFormationAttributeLayer* getAttributeLayer() const { return m_pAttributeLayer; }
    const stl::shared_ptr<QMHeroUnit>& getMaster() const { return m_pMaster; }

protected:
    CFamousPersonSubject* subject() const;
    bool isLeadMaster() const;
    // Card at position n (tag first level's ID, card id shown level's ID).
    cocos2d::CCNode* placeCard(unsigned int n, const FormationAttribute& first, const FormationAttribute& shown);

    CommonPageScroll* m_pGrid;
    stl::shared_ptr<QMHeroUnit> m_pMaster;
    CFamousFormationAttributeLayer* m_pAttributeLayer;
    int m_nMode;
    int m_nEffectTag;
    std::vector<kdx_singlebyte::XString> m_QualityFormationColor;
};

}  // namespace Tessarine
