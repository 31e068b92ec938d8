#pragma once
// The popup telling where a missing material can be obtained: one row with a
// go button per obtain way of the item. The frame grows or shrinks with the
// rows, always from the sizes and positions the layout built, so showing it
// again and again never adds up.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CommonGrid;
class ItemAttribute;

class MaterialRequestLayer : public CommonFullScreenFuncLayer {
public:
    // The frame, the close button's holder, the title band, the inner panel,
    // the list's background and the rows' grid; 1004 and 1008 are the labels.
    static constexpr int kFrameTag = 1001;
    static constexpr int kCloseHolderTag = 1002;
    static constexpr int kTitleBandTag = 1003;
    static constexpr int kTitleLabelTag = 1004;
    static constexpr int kListBgTag = 1005;
    static constexpr int kGridTag = 1006;
    static constexpr int kInnerTag = 1007;
    static constexpr int kHintLabelTag = 1008;
    static const char* const kRowTemplate;  // "obtain_way_info_ctl2"
    // The tag of the background pictures that follow a node's size.
    static constexpr int kBgImageTag = -3;

    MaterialRequestLayer();

    // Remembers the layout's positions and sizes; false (logged) at the first
    // part missing.
    bool initAfterCreate() override;
    // One row per obtain way of the item, then the sizes and positions to fit
    // them. Nothing for a null item.
    void updateData(const ItemAttribute* item);
    void AutoUpdateSize();
    void AutoUpdatePosition();

    void keyBackClicked() override;

    CommonGrid* getGrid() const { return m_pGrid; }
    float getTotalHeight() const { return m_fTotalHeight; }

protected:
    cocos2d::CCNode* part(int tag);
    // Gives node its layout size grown by the rows, refitting its background.
    void growFromLayout(cocos2d::CCNode* node, const cocos2d::CCSize& layoutSize);

    CommonGrid* m_pGrid;
    float m_fTotalHeight;
    cocos2d::CCPoint m_tTitleBandPos;  // 1003
    cocos2d::CCPoint m_tTitlePos;      // 1004
    cocos2d::CCPoint m_tHintPos;       // 1008
    cocos2d::CCPoint m_tClosePos;      // 1002
    cocos2d::CCPoint m_tFramePos;      // 1001
    cocos2d::CCSize m_tFrameSize;      // 1001
    cocos2d::CCSize m_tInnerSize;      // 1007
    cocos2d::CCPoint m_tListBgPos;     // 1005
    cocos2d::CCSize m_tListBgSize;     // 1005
    cocos2d::CCPoint m_tGridPos;       // 1006
};

}  // namespace Tessarine
