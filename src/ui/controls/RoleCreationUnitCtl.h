#pragma once
// One profession to choose when creating the character: a clickable cell
// whose picture (part 1, found in depth) comes from the RoleCreationImgPath
// list of ui_data.xml.

#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class RoleCreationUnitCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kPictureTag = 1;
    // Hit-tested, click and the touch-down/leave pair.
    static constexpr unsigned int kClickTouchFlags = 0x20000E01u;

    RoleCreationUnitCtl();
    ~RoleCreationUnitCtl() override;

    static RoleCreationUnitCtl* create();

    // The build hook of the layout; nothing to find before SetUnit.
    bool initAfterCreate();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // target is not retained; a click on an enabled cell calls
    // (target->*selector)(cell).
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector);

    // Professions 1 to 3; others change nothing.
    void SetUnit(ProfessionClassify profession);
    ProfessionClassify getProfession() const { return profession; }

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

protected:
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncO listenerSelector;
    ProfessionClassify profession;
};

}  // namespace Tessarine
