#pragma once
// One character on the equipment panel: its six worn items, name, guild,
// profession, level progress, six battle values, VIP badge and its figure in
// its costume, kept current from the unit's events. The buttons offered
// depend on whose page it is: the hero's, a buddy's or another player's.

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "map/ActionShape.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCProgressTimer;
}  // namespace cocos2d

namespace Tessarine {

class CTTFLabel;
class ItemIconCtl;
class QMEquipableUnit;
class QMHeroUnit;
class QMPetUnit;
class QMWallet;
enum FashionClassify : unsigned int;
enum PetEvent : int;
enum PlayerEvent : int;
enum SingleValueClassify : int;
enum WalletEvent : int;

class BuddyEquipUnitLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/equip/ui_config_equip_grid_unit.xml"

    static constexpr int kNameTag = 101001;
    static constexpr int kProfessionTag = 101002;
    static constexpr int kGuildTag = 101003;
    static constexpr int kFigureHolderTag = 101005;
    // Link to the role panel (shown beside the bag) and to the bag (shown
    // beside the role panel).
    static constexpr int kLinkAttButtonTag = 101006;
    static constexpr int kLinkBagButtonTag = 101007;
    static constexpr int kHeroButtonTag = 101008;
    static constexpr int kOwnButtonTag = 101009;
    static constexpr int kBuddyButtonTag = 101010;
    // Icons 101011..101016 show equipment slots 1..6.
    static constexpr int kFirstIconTag = 101011;
    static constexpr int kIconCount = 6;
    static constexpr int kLevelBarTag = 101020;
    static constexpr int kLevelTextTag = 101021;
    static constexpr int kPhysicAttackTag = 101022;
    static constexpr int kMagicAttackTag = 101023;
    static constexpr int kPhysicDefenceTag = 101024;
    static constexpr int kMagicDefenceTag = 101025;
    static constexpr int kLifeTag = 101026;
    static constexpr int kManaTag = 101027;
    static constexpr int kHiddenLabelTag = 101028;
    static constexpr int kNoElementTag = 102000;
    // Links into another player's pets, skills, famous persons and original spirits.
    static constexpr int kOtherPetButtonTag = 102001;
    static constexpr int kOtherSkillButtonTag = 102002;
    static constexpr int kOtherFamousButtonTag = 102003;
    static constexpr int kOtherOriginalButtonTag = 102004;
    static constexpr int kVipBadgeTag = 102005;

    static constexpr int kFigureZOrder = 999;
    static constexpr float kFigureLift = 20.0f;
    static constexpr float kFigureRaise = 10.0f;
    static constexpr float kFigureScale = 1.3f;
    static constexpr float kBarSeconds = 1.0f;
    // The packet that dismisses a buddy.
    static constexpr unsigned short kFireBuddyPacketId = 60;

    BuddyEquipUnitLayer();
    ~BuddyEquipUnitLayer() override;

    // Always true; a missing part is logged with its tag.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void BindUnit(const stl::shared_ptr<QMEquipableUnit>& unit);
    // Drops the unit and every subscription made for it.
    void UnbindUnit();
    // 1..6 one icon, negative all of them, then the texts; 0, 7 and above
    // change no icon. False without an equipment wallet or for slot 0.
    bool updateEquipUnits(long slot);
    // A tag of 0 or more refreshes that element, a negative one every element
    // and the VIP badge. False while no unit is bound.
    bool updateDatas(int tag);
    void updateData(int tag);
    void updateGuildName(const kdx_singlebyte::XString& name);
    void SetVip();
    void setLinkBtnState(bool attributes);

    void OnWalletChanged(QMWallet* wallet, WalletEvent event, long slot);
    void OnSingleValueChanged(SingleValueClassify kind, int value, int change);
    void OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int a, int b);
    void OnFashionChanged(FashionClassify kind, int value);
    void OnPlayerChanged(PlayerEvent event, int value);

    void btnLink2AttCallback(cocos2d::CCObject* sender);
    void btnLink2BagCallback(cocos2d::CCObject* sender);
    void btLink2SkillCallback(cocos2d::CCObject* sender);
    void btnFireBuddyCallback(cocos2d::CCObject* sender);
    void btnLink2ForgeCallback(cocos2d::CCObject* sender);
    void btnLink2FashionCallback(cocos2d::CCObject* sender);
    void Link2OtherPet(cocos2d::CCObject* sender);
    void Link2OtherSkill(cocos2d::CCObject* sender);
    void Link2OtherFamous(cocos2d::CCObject* sender);
    void Link2OtherOriginal(cocos2d::CCObject* sender);
    // The dismissal box's answer.
    void OnFireBuddyBoxClosed(unsigned int result);

    const stl::shared_ptr<QMEquipableUnit>& getUnit() const { return m_pUnit; }
    ItemIconCtl* getIcon(int index) const;
    cocos2d::CCProgressTimer* getLevelBar() const { return m_pLevelBar; }
    ActionShape* getFigure() const { return m_pFigure.get(); }

    // The level bar's percentage for exp against the level's need; 0 when
    // nothing is needed.
    static float LevelPercent(unsigned int exp, int need);

protected:
    void removeSubscriptions();
    void removeFigure();
    void showNode(int tag, bool visible);
    void updateLevelBar();
    void updateFigure();

    stl::shared_ptr<QMEquipableUnit> m_pUnit;
    REF<ActionShape> m_pFigure;
    ItemIconCtl* m_pIcons[kIconCount];
    cocos2d::CCProgressTimer* m_pLevelBar;
    CTTFLabel* m_pProfession;
    CTTFLabel* m_pValues[6];
    // What the subscriptions were made on.
    stl::shared_ptr<QMHeroUnit> m_pEventHero;
    stl::shared_ptr<QMWallet> m_pEventWallet;
    // The record the dismissal box asks about.
    _GUID m_FireGuid;
};

}  // namespace Tessarine
