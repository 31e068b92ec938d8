#pragma once
// The game activity list (class 0): battle activities, the tower, the
// level-up gifts. Rebuilt each time it is shown.

#include "cocos2d/CCGeometry.h"
#include "ui/screens/activity/GameActivityListLayer.h"

namespace Tessarine {

class CGameActivityLayer : public GameActivityListLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_everydaygame_activity.xml"
    static constexpr uint32_t kActivityClass = 0;
    static constexpr int kMainButton = 34;
    // The activity only its own NPC opens; it never gets a row.
    static const char* const kExcludedName;  // "高级练功房"
    // Height of one row pair the sign scrolls by.
    static constexpr float kSignRowHeight = 100.0f;

    CGameActivityLayer();
    ~CGameActivityLayer() override;
    static CGameActivityLayer* create();

    void setVisible(bool visible) override;
    void InitLayer() override;
    bool UpdateUI(int id) override;
    void OnActivity(int id) override;
    bool ActivityEnd(int id) override;
    // Signs as the base does, then scrolls the last match into view.
    void setSign(const kdx_singlebyte::XString& name) override;

    const cocos2d::CCSize& getBuiltContentSize() const { return m_tContentSize; }

protected:
    void OnBuilt() override;

    // The scroll layer's content as the layout made it.
    cocos2d::CCSize m_tContentSize;
};

}  // namespace Tessarine
