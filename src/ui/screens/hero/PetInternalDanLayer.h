/*
 * Declares the page for one pet's dans and the layers opened from it, all on the same full-screen
 * base with create, initAfterCreate and getMenuSelectorFunc. The page keeps pointers to the inlay,
 * acupoint and gather dialogs, and the gather dialog keeps one to the dan list. A slot number goes
 * into the page's open methods as an argument, and the inlay and acupoint dialogs each hold a
 * number given through a setter. Changes in the hero's pets, the money and the wallet come back to
 * the page through its handlers.
 */
#pragma once
// The pet screen's internal-dan page: the four dan slots of the chosen pet
// (closed, open and empty, or holding a dan), opening acupoints, inlaying
// and taking out dans, and the dialog that gathers new dans; and the four
// dialogs it opens.

#include "base/shared_ptr.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

class CommonPageScroll;
class GatherInternalDanLayer;
class IconValueCtl;
class InternalDanInlayLayer;
class InternalDanListLayer;
class OpenPetAcupointLayer;
class PetInternalDanUnitCtl;
class QMPetUnit;

// CPetLayer creates the page the first time its tab is opened and afterwards only hides and shows
// it, so members keep their values from one showing to the next.
class PetInternalDanLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kInlayLayoutPath;     // "ui/config/pet/ui_config_inlay_internal_dan.xml"
    static const char* const kGatherLayoutPath;    // "ui/config/pet/ui_config_pet_gather_dan.xml"
    static const char* const kAcupointLayoutPath;  // "ui/config/pet/ui_config_pet_open_acupoint.xml"
    // Tags count within one layer's tree only: 1001 is a pet name here and the list in
    // InternalDanListLayer, and 2001 is the first slot here and the list in the inlay dialog. A
    // lookup has to start from the right layer.
    static constexpr int kPetNameTag = 1001;
    static constexpr int kDanNameTag = 1002;
    static constexpr int kDanEffectTag = 1003;
    static constexpr int kFirstSlotTag = 2001;  // 2001..2004
    static constexpr int kGoldTag = 31003;
    static constexpr int kCopperTag = 31004;
    static constexpr int kGatherButtonTag = 22000;
    static constexpr int kPickButtonTag = 23000;
    // Sizes m_pSlots and bounds getSlot. With 4 the slot numbers are 0 to 3 and the tags end at
    // 2001 + 3 = 2004, so a new count also needs matching nodes in the layout.
    static constexpr unsigned int kSlotCount = 4;

    PetInternalDanLayer();
    ~PetInternalDanLayer() override;
    static PetInternalDanLayer* create();

    void setVisible(bool visible) override;
    // Fails without the player's own hero (logged).
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // On a new choice of pet CPetLayer calls updateDatas, updateUnits and setUnitData, in that
    // order.
    void updateDatas();
    void updateUnits();
    void checkCanOpen();
    void setChooseUnit(unsigned int slot);
    void setUnitData();
    void cleanUnitData();
    void setPickBtn(bool show);
    void OnUnitCtlClicked(cocos2d::CCObject* slot);
    void openPetAcupointLayer(unsigned int slot);
    void openInternalDanInlayLayer(unsigned int slot);
    void openGatherInternalDanLayer(unsigned int unused);
    // Called by CPetLayer after setVisible(true) on each switch to the page while the hero shown
    // is not the player's own.
    void DisableBtns();
    void OnMoneyChanged(MoneyClassify kind, int amount, int delta);
    void OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int slot, int value);
    void OnWalletChanged(QMWallet* wallet, WalletEvent event, long slot);
    void btnGetDanCallback(cocos2d::CCObject* sender);
    void btnPickDanCallback(cocos2d::CCObject* sender);
    // The pick action; only with bit 1 of flags.
    void onOpenChestCallback(unsigned int flags);

    // Slot 4 and up give null, and so does a negative number, since -1 arrives as 4294967295. The
    // test keeps the read inside the array.
    PetInternalDanUnitCtl* getSlot(unsigned int slot) const { return slot < kSlotCount ? m_pSlots[slot] : nullptr; }
    PetInternalDanUnitCtl* getChosenSlot() const { return m_pChosen; }
    bool isEditable() const { return m_bEditable; }
    InternalDanInlayLayer* getInlayLayer() const { return m_pInlayLayer; }
    OpenPetAcupointLayer* getAcupointLayer() const { return m_pAcupointLayer; }
    GatherInternalDanLayer* getGatherLayer() const { return m_pGatherLayer; }

protected:
    PetInternalDanUnitCtl* m_pSlots[kSlotCount];
    PetInternalDanUnitCtl* m_pChosen;
    IconValueCtl* m_pGold;
    IconValueCtl* m_pCopper;
    bool m_bEditable;
    InternalDanInlayLayer* m_pInlayLayer;
    OpenPetAcupointLayer* m_pAcupointLayer;
    GatherInternalDanLayer* m_pGatherLayer;
    // The hero and backpack the subscriptions are on.
    stl::weak_ptr<QMHeroUnit> m_wpSubscribed;
    // Both are weak, so the page keeps neither alive, and lock() gives null once the last owner is
    // gone; a handler can be taken off only while its source still exists.
    stl::weak_ptr<QMWallet> m_wpWallet;
};

// Unlike InternalDanListLayer, it keeps a chosen cell and a target slot between calls, since the
// click on a cell and the inlay button arrive as separate callbacks.
class InternalDanInlayLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kListTag = 2001;
    static constexpr int kHasDansTag = 3001;
    static constexpr int kNoDansTag = 3002;
    static constexpr int kDanNameTag = 1002;
    static constexpr int kDanEffectTag = 1003;

    InternalDanInlayLayer();
    ~InternalDanInlayLayer() override;
    static InternalDanInlayLayer* create();

    void setVisible(bool visible) override;
    // Always succeeds; a missing list is logged.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Stores the number as it comes, with no range check and no redraw; the page's slots run from
    // 0 to 3.
    void setTargetSlot(unsigned int slot) { m_nTargetSlot = slot; }
    unsigned int getTargetSlot() const { return m_nTargetSlot; }
    void updateUnits();
    void setDatas(int itemId);
    void cleanDatas();
    void OnUnitCtlClicked(cocos2d::CCObject* cell);
    void btnInlayCallback(cocos2d::CCObject* sender);
    void btnCancelCallback(cocos2d::CCObject* sender);
    void btnGatherDanCallback(cocos2d::CCObject* sender);

    // Can be null, because initAfterCreate lets the dialog open without its list.
    CommonPageScroll* getList() const { return m_pList; }
    PetInternalDanUnitCtl* getChosenCell() const { return m_pChosen; }

protected:
    CommonPageScroll* m_pList;
    PetInternalDanUnitCtl* m_pChosen;
    unsigned int m_nTargetSlot;
};

class GatherInternalDanLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kListLayoutPath;  // "ui/config/pet/ui_config_pet_internal_dan_list.xml"
    static constexpr int kPetNameTag = 1001;
    static constexpr int kDanNameTag = 1002;
    static constexpr int kDanEffectTag = 1003;
    static constexpr int kPreviewTag = 1004;
    static constexpr int kMaterialIconTag = 3001;
    static constexpr int kMaterialNameTag = 3002;
    static constexpr int kMaterialCountTag = 3003;
    static constexpr float kPreviewSeconds = 1.0f;

    GatherInternalDanLayer();
    ~GatherInternalDanLayer() override;
    static GatherInternalDanLayer* create();

    void setVisible(bool visible) override;
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void updateDatas();
    // Takes the elapsed seconds as a float, the signature cocos2d asks of a scheduled selector.
    void updataTime(float dt);
    void RandomShowUnit();
    void setUnitData(int itemId);
    void cleanUnitData();
    void btnSureCallback(cocos2d::CCObject* sender);
    void btnLookAtCallback(cocos2d::CCObject* sender);
    void btnBuyCallback(cocos2d::CCObject* sender);

    InternalDanListLayer* getListLayer() const { return m_pListLayer; }
    // The preview timer runs.
    bool isPreviewing() const;

protected:
    InternalDanListLayer* m_pListLayer;
    // The engine cannot be asked whether a selector is scheduled.
    bool m_bPreviewing;
};

class OpenPetAcupointLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kMaterialIconTag = 3001;
    static constexpr int kMaterialNameTag = 3002;
    static constexpr int kMaterialCountTag = 3003;

    OpenPetAcupointLayer();
    ~OpenPetAcupointLayer() override;
    static OpenPetAcupointLayer* create();

    void setVisible(bool visible) override;
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Only stores the number; updateDatas is a separate call.
    void setAcupoint(unsigned int acupoint) { m_nAcupoint = acupoint; }
    unsigned int getAcupoint() const { return m_nAcupoint; }
    void updateDatas();
    void btnSureCallback(cocos2d::CCObject* sender);
    void btnCancelCallback(cocos2d::CCObject* sender);
    void btnBuyCallback(cocos2d::CCObject* sender);

protected:
    unsigned int m_nAcupoint;
};

class InternalDanListLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kListTag = 1001;
    static constexpr int kDanNameTag = 1002;
    static constexpr int kDanEffectTag = 1003;

    InternalDanListLayer();
    ~InternalDanListLayer() override;
    static InternalDanListLayer* create();

    void setVisible(bool visible) override;
    // Always succeeds; a missing list is logged.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void updateUnits();
    void setDatas(int itemId);
    void cleanDatas();
    void OnUnitCtlClicked(cocos2d::CCObject* cell);

    // Null when the layout has no list, as in the inlay dialog.
    CommonPageScroll* getList() const { return m_pList; }

protected:
    CommonPageScroll* m_pList;
};

}  // namespace Tessarine
