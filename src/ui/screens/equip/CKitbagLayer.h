#pragma once
// The bag beside the equipment panel or a shop: one wallet of the hero as a
// paged grid of item icons, the hero's gold and copper, the count of
// occupied slots, sorting and closing. The backpack always shows 100 cells:
// the open slots, then locked rows of five whose last cell carries a cover
// with the unlock hint (first locked row) or the lock mark (the others); a
// touch on any locked cell offers the next five slots.

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

class CommonPageScroll;
class IconValueCtl;
class ItemIconCtl;
class QMPetUnit;

class CKitbagLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;       // "ui/config/ui_config_kitbag.xml"
    static const char* const kCellTemplate;     // "common_item_icon"
    static const char* const kLockRowTemplate;  // "lock_row"
    static const char* const kPetSoundKey;      // "Sound/LevUp"
    static constexpr int kPageScrollTag = 10210;
    static constexpr int kGoldTag = 10700;
    static constexpr int kCopperTag = 10710;
    static constexpr int kCountTag = 10720;
    // The cover on a locked row's last cell, and its two parts.
    static constexpr int kLockRowTag = 100;
    static constexpr int kUnlockHintTag = 100;
    static constexpr int kLockMarkTag = 101;
    // The backpack's cells, open or locked, and the cells of a row.
    static constexpr long kBagCellCount = 100;
    static constexpr long kRowLength = 5;
    static constexpr int kUnlockCount = 5;
    static constexpr unsigned short kSortPacket = 65;
    // Guide steps that point at an item in the bag.
    static constexpr unsigned int kGuideStepFirst = 152;
    static constexpr unsigned int kGuideStepSecond = 550;

    CKitbagLayer();
    ~CKitbagLayer() override;
    static CKitbagLayer* create();

    // Shows that wallet (the same one again only refreshes the icons); an
    // empty pointer leaves no cells. The result of building the grid.
    bool BindWallet(const stl::shared_ptr<QMWallet>& wallet);

    // False without a lead hero or without the page scroll.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    // "btnClose" and "SortBagCallback" only.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Closes the dialog the bag stands beside (and so the bag).
    void btnCloseCallback(cocos2d::CCObject* sender);
    // Asks the server to sort the bound wallet (65).
    void btnSortBagCallback(cocos2d::CCObject* sender);

    void OnWalletChanged(QMWallet* wallet, WalletEvent kind, long value);
    void OnMoneyChanged(MoneyClassify kind, int value, int delta);
    void OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent kind, int a, int b);
    // Click event of each locked cell: the page of the first locked slot,
    // then the offer of the next five slots.
    void OnLockedSlotClicked(int tag, unsigned int touchKind);

    // Rebuilds the grid: total cells, the last `locked` of them locked.
    bool initBag(long total, long locked);
    // One cell, or every open cell for a negative slot.
    bool updateGoods(long slot);
    // After the wallet's slot count changed: bought cells lose their cover
    // and click handler, the hint moves to the new first locked row.
    void updateBagSlot(long count);
    void SetKitbagItemNum();
    unsigned int GetFirstLockPage();

    CommonPageScroll* getPageScroll() const { return m_pPageScroll; }
    const stl::shared_ptr<QMWallet>& getWallet() const { return m_pWallet; }
    IconValueCtl* getGoldDisplay() const { return m_pGold; }
    IconValueCtl* getCopperDisplay() const { return m_pCopper; }
    IconValueCtl* getCountDisplay() const { return m_pCount; }
    ItemIconCtl* getCell(long index) const;

protected:
    // Guide steps 152 and 550 point at the first slot holding their item;
    // the page scroll goes to that slot's page, or to page 0.
    void showGuides(bool toSlotPage);
    unsigned int cellsPerPage() const;
    void subscribeHero();
    void unsubscribeHero();
    void unsubscribeWallet();

    CommonPageScroll* m_pPageScroll;
    stl::shared_ptr<QMWallet> m_pWallet;
    IconValueCtl* m_pGold;
    IconValueCtl* m_pCopper;
    IconValueCtl* m_pCount;
    // The hero whose money and pet events this screen follows.
    stl::shared_ptr<QMHeroUnit> m_pHero;
};

}  // namespace Tessarine
