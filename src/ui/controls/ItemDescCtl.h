#pragma once
// The item description popup and its two row widgets. The popup (layout
// ui/config/ui_config_itemdesc.xml, one per parent under tag 9250) shows an
// item's name, forge level, main attribute, requirements, use effect,
// description, sell price, inlaid gems and ways to obtain it beside the icon
// it was opened for, with up to four function buttons. While shown it hooks
// the touch dispatcher and closes on a touch outside it or the back key.

#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CMenuTTFLabel;
class CTTFLabel;
class CommonGrid;
class FamousAttribute;
class ItemAttribute;
class MagicEquipLevCtl;
class ObtainWayAttribute;
class QMGoods;

// Profession names by profession bit (source texts).
extern const char* const c_vProfNames[4];

class ItemDescCtl : public CommonLayer {
public:
    static constexpr int kLineCount = 11;
    static constexpr int kButtonCount = 4;
    static constexpr int kRowCount = 6;
    static constexpr int kObtainGridTag = 12;
    static constexpr int kNameSeparatorTag = 13;
    static constexpr int kDescSeparatorTag = 14;
    static constexpr int kGemSeparatorTag = 15;
    static constexpr int kTextBgTag = 16;
    static constexpr int kMagicEquipLevTag = 18;
    static constexpr int kGemGridTag = 19;
    static constexpr int kFirstButtonTag = 20;
    static constexpr int kHiddenLabelTag = 9999;
    static constexpr int kBgImageTag = -3;
    static constexpr unsigned int kHookMask = 0x100200u;
    static constexpr float kGap = 10.0f;
    static const char* const kGemRowTemplate;        // "gem_info_ctl"
    static const char* const kObtainWayRowTemplate;  // "obtain_way_info_ctl"
    // Guide steps started by the first function of the popup.
    static constexpr unsigned int kEquipGuideStep = 551;
    static constexpr unsigned int kHatchGuideStep = 153;
    static constexpr unsigned int kInlayGuideStep = 512;

    ItemDescCtl();
    ~ItemDescCtl() override;

    // The popup among parent's children (tag 9250), else one built from the
    // layout and added there hidden; null when the build fails (logged for
    // the named owner class).
    static ItemDescCtl* obtainUnder(cocos2d::CCNode* parent, const char* ownerName);

    // False (nothing changes) without item, anchor or parent. Takes funcs by
    // swapping: the caller's vector keeps its length, all entries 0.
    bool setItem(const ItemAttribute* item, const stl::shared_ptr<QMGoods>& goods, cocos2d::CCNode* anchor,
                 std::vector<ItemDescFuncClassify>& funcs);
    void setBtnFunc(std::vector<ItemDescFuncClassify>& funcs);
    void updateContent();
    void updatePosition(cocos2d::CCNode* anchor);
    // The name colour of an item quality.
    cocos2d::ccColor3B getEquality(unsigned int quality);
    void setLableBgSize(cocos2d::CCSize size, int tag);
    // Hides and unhooks.
    void close();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    void callbackVisibleTrue() override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnCallback(cocos2d::CCObject* sender);
    void onDelItemConfirmCallback(unsigned int result);

    cocos2d::CCNode* getAnchorNode() const { return anchorNode; }
    const ItemAttribute* getItemAttribute() const { return itemAttribute; }
    const stl::shared_ptr<QMGoods>& getGoods() const { return bindGoods; }
    const std::vector<ItemDescFuncClassify>& getFuncs() const { return funcs; }

    CMenuTTFLabel* funcButtons[kButtonCount];
    CTTFLabel* lines[kLineCount];
    CommonGrid* gemGrid;
    MagicEquipLevCtl* magicEquipLev;
    CommonGrid* obtainWayGrid;
    cocos2d::CCPoint buttonOrigin;
    float bottomMargin;

protected:
    void setAnchorNode(cocos2d::CCNode* anchor);
    CTTFLabel* line(int tag) const { return tag >= 1 && tag <= kLineCount ? lines[tag - 1] : nullptr; }
    // Text set, shown; its height, 0 without the line.
    float showLine(int tag, const kdx_singlebyte::XString& text);
    void hideLine(int tag);
    float fillGemRows();
    float fillObtainRows(unsigned int anchorClassify);
    bool fillPetLines(float& height);
    void layoutContent(float top);

    // Retained while bound, so a list that drops the icon leaves no dangling
    // anchor behind.
    cocos2d::CCNode* anchorNode;
    const ItemAttribute* itemAttribute;
    stl::shared_ptr<QMGoods> bindGoods;
    std::vector<ItemDescFuncClassify> funcs;
    // The buttons' places in the layout, for the function counts that use them.
    cocos2d::CCPoint buttonLayoutPos[kButtonCount];
};

// A row of inlaid gems: the gem's icon (part 101) and its attribute (102).
class InlayedGemInfoCtl : public CommonNode {
public:
    static constexpr int kIconTag = 101;
    static constexpr int kTextTag = 102;
    // Null is an empty hole.
    void setData(const ItemAttribute* gem);
};

// A way to obtain an item: its picture (101), the go button (102), the done
// mark of a completed stage (103) and the text (104).
class ObtainWayInfoCtl : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kIconTag = 101;
    static constexpr int kButtonTag = 102;
    static constexpr int kDoneMarkTag = 103;
    static constexpr int kTextTag = 104;

    ObtainWayInfoCtl();

    bool setData(const ObtainWayAttribute* way);
    bool setData(const FamousAttribute* person);
    void btnCallback(cocos2d::CCObject* sender);
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    const ObtainWayAttribute* obtainWay;
    const FamousAttribute* famous;
};

}  // namespace Tessarine
