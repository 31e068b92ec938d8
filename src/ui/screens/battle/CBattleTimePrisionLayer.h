#pragma once
// The time-prison banner on the battle HUD: the floor being fought and the
// bonuses the player's tower progress grants in it. No buttons, no events.
//
// Parts by layout tag (both CTTFLabel, skipped when missing): 33010 the bonus
// text, 33011 the floor title.

#include "base/XString.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CBattleTimePrisionLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/battle/ui_config_battle_time_prision_layer.xml"
    static constexpr int kTagBonusText = 33010;
    static constexpr int kTagFloorTitle = 33011;

    CBattleTimePrisionLayer();

    // Fills the bonus text from the lead hero's tower; always true.
    bool initAfterCreate() override;
    void SetFloor(unsigned int floor);
    unsigned int getFloor() const { return m_nFloor; }

    // The bonus text for attack, defence and life bonuses in tenths of a
    // percent: attack and defence on the first line, life after a line break
    // only when both of those are there; "无" when all are 0.
    static kdx_singlebyte::XString BonusText(int attack, int defence, int life);

protected:
    unsigned int m_nFloor;
};

}  // namespace Tessarine
