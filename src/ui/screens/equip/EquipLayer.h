#pragma once
// The equipment panels: the player's own (CEquipLayer, always the lead hero)
// and another player's, view only (CTargetEquipLayer). Both are full-screen
// screens of one layout that hold a character page (BuddyEquipUnitLayer) in
// their container; the role panel or the bag stands beside them.

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class BuddyEquipUnitLayer;
class CommonLayer;
class QMBuddyUnit;
class QMGuildSubject;
class QMPlayerUnit;
enum BuddyEvent : int;
// The guild subject's event code.
enum GuildEvent : int;

class CEquipLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/equip/ui_config_equip.xml"
    static constexpr int kContainerTag = 10105;
    // The titles that tell the companion: the bag (102000) or the role panel (102001).
    static constexpr int kBagTitleTag = 102000;
    static constexpr int kAttTitleTag = 102001;
    // The page in the container.
    static constexpr int kPageTag = 2000;

    CEquipLayer();
    ~CEquipLayer() override;

    // False only when the container is missing.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    void keyBackClicked() override;

    // Binds the page (made on first use) to the lead hero; always called
    // with an empty buddy and event 3. False without a lead hero or when the
    // page cannot be built.
    bool updateBuddyUnits(const stl::shared_ptr<QMBuddyUnit>& buddy, BuddyEvent event, int value);
    // The container's child 2000 when it is a page, else null.
    BuddyEquipUnitLayer* GetBuddyEquipUnitLayer();
    // True: the role panel is the companion; false: the bag. False when
    // there is no page to pass the state on to.
    bool setLinkTitleState(bool attributes);
    // Guild events 0, 4 and 7 put the hero's guild name on the page.
    void OnGuildChanged(GuildEvent event, int value, const kdx_singlebyte::XString& text);

    CommonLayer* getContainer() const { return m_pContainer; }

protected:
    CommonLayer* m_pContainer;
    BuddyEquipUnitLayer* m_pPage;
    // The subject subscribed to, so the destructor takes the same one off.
    stl::shared_ptr<QMGuildSubject> m_spGuildSubject;
};

class CTargetEquipLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/equip/ui_config_equip.xml"
    static constexpr int kContainerTag = 10105;

    CTargetEquipLayer();
    ~CTargetEquipLayer() override;

    // False only when the container is missing.
    bool initAfterCreate() override;
    void keyBackClicked() override;

    // A page for the player in the container, in place of the page of an
    // earlier call. False for an empty player or when the page cannot be built.
    bool showTargetEquip(const stl::shared_ptr<QMPlayerUnit>& player);

    CommonLayer* getContainer() const { return m_pContainer; }
    // The page on show, or null.
    BuddyEquipUnitLayer* getPage() const { return m_pPage; }

protected:
    CommonLayer* m_pContainer;
    BuddyEquipUnitLayer* m_pPage;
};

}  // namespace Tessarine
