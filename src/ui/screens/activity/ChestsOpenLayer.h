#pragma once
// What a chest gave: the closed chest shakes and vanishes, the open chest
// rises and the item icons fly out below it in a fan; once an icon has
// landed a tap closes the screen. The main game layer builds it on demand and
// releases it when it closes.

#include <vector>

#include "cocos2d/CCGeometry.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class NetPacket_AwardItemsShowTip;

class CChestsOpenLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kClosedChestTag = 4;
    static constexpr int kOpenChestTag = 5;
    static constexpr int kCloseHintTag = 20;
    // Icon i of the layout is tag kItemIconTagBase + i.
    static constexpr int kItemIconTagBase = 310010;
    // The name label below each icon.
    static constexpr int kItemNameTag = 10;
    // The bit of the touch word that lets a tap close the screen.
    static constexpr unsigned int kClickBit = 0x1u;
    static constexpr float kFanStep = 150.0f;
    static constexpr float kDropHeight = 250.0f;
    static constexpr float kRiseHeight = 100.0f;
    static const char* const kLayoutPath;  // "ui/config/ui_config_boxopen.xml"

    CChestsOpenLayer();
    ~CChestsOpenLayer() override;
    static CChestsOpenLayer* create();

    bool initAfterCreate() override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // Fills the icons, starts the animation and shows the screen centred.
    void openChestsDropLayer(NetPacket_AwardItemsShowTip& packet);
    void Refresh(NetPacket_AwardItemsShowTip& packet);
    void PlayAction();
    void BoxOpen();
    void AddClick();

    // Horizontal offset of icon index among count icons: centred for an odd
    // count, the middle left free for an even one.
    static float ItemOffset(int index, int count);

    // Icons filled from the last packet (never more than the layout has).
    unsigned int getItemCount() const { return m_uItemCount; }
    bool isClickEnabled() const { return (getTouchFlags() & kClickBit) != 0; }

protected:
    // Number of item icons the layout holds, counted from tag 310010 on.
    unsigned int layoutIconCount();
    // Puts the chests and icons back where the layout placed them, so that a
    // second packet while open replays from the start.
    void restoreLayout();
    void close();

    unsigned int m_uItemCount;
    bool m_bLayoutRecorded;
    cocos2d::CCPoint m_tClosedChestPos;
    cocos2d::CCPoint m_tOpenChestPos;
    float m_fOpenChestScale;
    std::vector<cocos2d::CCPoint> m_vIconPositions;
};

}  // namespace Tessarine
