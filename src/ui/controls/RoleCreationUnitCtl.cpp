/*
 * Shows one selectable profession as a picture and reports clicks on it. SetUnit checks the
 * profession, stores it and loads its picture, and a click hands the cell itself to the listener,
 * which can read the choice with getProfession. Until a valid SetUnit the profession is
 * Profession_None.
 */
#include "ui/controls/RoleCreationUnitCtl.h"

#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

RoleCreationUnitCtl::RoleCreationUnitCtl()
    : enabled(true), listener(nullptr), listenerSelector(nullptr), profession(Profession_None) {
    setTouchFlags(getTouchFlags() | kClickTouchFlags);
}

RoleCreationUnitCtl::~RoleCreationUnitCtl() {}

RoleCreationUnitCtl* RoleCreationUnitCtl::create() {
    RoleCreationUnitCtl* cell = new RoleCreationUnitCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool RoleCreationUnitCtl::initAfterCreate() {
    return true;
}

bool RoleCreationUnitCtl::getEnable() {
    return enabled;
}

void RoleCreationUnitCtl::setEnable(bool enable) {
    enabled = enable;
}

// The target is held as a plain pointer, so its owner must clear it here with null before the
// target is destroyed.
void RoleCreationUnitCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector) {
    listener = target;
    listenerSelector = selector;
}

void RoleCreationUnitCtl::SetUnit(ProfessionClassify value) {
    if (value < Profession_1 || value > Profession_3) return;
    // Stored before the picture part is looked up, so the choice holds even in a layout without
    // that part.
    profession = value;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // The path list counts from 0, so profession 3 reads entry 2. An empty entry falls back to the
    // first picture.
    kdx_singlebyte::XString path = mgr->get_RoleCreationImgPath(value - 1);
    if (path.IsEmpty()) path = mgr->get_RoleCreationImgPath(0);
    cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(this, kPictureTag);
    if (!picture) return;
    NodeUtil::createBgImageNoDelay(picture, path.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, -3, false);
    picture->setVisible(true);
}

unsigned int RoleCreationUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                       cocos2d::CCTouch*) {
    // Taken before the listener runs: it may let the cell go.
    const unsigned int taken = event & getTouchFlags();
    // A disabled cell skips the callback but still returns the event as taken.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && enabled && listener &&
        listenerSelector)
        (listener->*listenerSelector)(this);
    return taken;
}

}  // namespace Tessarine
