#pragma once
// The card that presents one acquainted famous person: the quality
// background, the head picture, the name in the quality colour and the
// description, with an OK button. The main game layer owns it.

#include <vector>

#include "base/XString.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CTTFLabel;
class QMFamousUnit;

class CFamousMeetLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kHeadTag = 1003;
    static constexpr int kNameTag = 1004;
    static constexpr int kDescTag = 1005;
    static constexpr int kExtraLabelTags[2] = {1014, 1015};
    static constexpr int kFrameTag = 1016;
    static constexpr int kFrameLabelTag = 1017;
    static constexpr int kBackgroundTag = 2000;

    CFamousMeetLayer();
    ~CFamousMeetLayer() override;
    static CFamousMeetLayer* create();

    // Fails unless labels 1004, 1005, 1014 and 1015 exist.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Not owned; the caller keeps the person alive while the card shows.
    void SetFamousUnit(QMFamousUnit* person) { m_pPerson = person; }
    void UpdateUI();
    // Qualities 0..5 only.
    void UpdateQuality(unsigned int quality);
    void btnOk(cocos2d::CCObject* sender);

    QMFamousUnit* getPerson() const { return m_pPerson; }

protected:
    QMFamousUnit* m_pPerson;
    CTTFLabel* m_pName;
    CTTFLabel* m_pDesc;
    CTTFLabel* m_pExtra[2];
    std::vector<kdx_singlebyte::XString> m_QualityColorHeadBg;
};

}  // namespace Tessarine
