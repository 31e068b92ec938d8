#pragma once
// The rename dialog a rename card opens: the player types (or pastes) a new
// character name, the dialog checks it with the same rules as character
// creation and sends it with the card's bag slot.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CTextField;

class ChangeNameLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kNameFieldTag = 27001;
    // The slot of a dialog opened without a card.
    static constexpr unsigned int kNoSlot = static_cast<unsigned int>(-1);
    // The refusal box presses its button by itself after this long.
    static constexpr float kMessageAutoSeconds = 5.0f;

    ChangeNameLayer();

    bool initAfterCreate() override;
    // "Confirm" and "Paste" after the base's "btnClose" and "btnQuestion".
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Closes the dialog, then shows the placeholder in the box again.
    void btnCloseCallback(cocos2d::CCObject* sender) override;
    void btnConfirmCallback(cocos2d::CCObject* sender);
    void btnPasteCallback(cocos2d::CCObject* sender);

    // The bag slot of the rename card the name is sent with.
    void SetWalletSlot(unsigned int slot) { m_uWalletSlot = slot; }
    unsigned int getWalletSlot() const { return m_uWalletSlot; }

    // The typed name passes the local checks; a failure shows its message
    // box, which presses itself after 5 s.
    bool canChangeName();

protected:
    CTextField* nameField();

    unsigned int m_uWalletSlot;
};

}  // namespace Tessarine
