/*
 * Shows one server of the login list: its name, a state picture and an optional special mark, and
 * passes the server's name to the application when its button is pressed. setData fills the whole
 * cell, while setServerState can refresh the pictures alone. Both pictures come from path formats
 * filled with numbers unpacked from a single state byte.
 */
#include "ui/controls/ServerListUnitCtl.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

namespace serverlistunitctl_detail {

const int kImageTag = -3;
const int kImageZOrder = -2;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);

// The part must not be null; setServerState checks both of its parts before calling.
void setPicture(cocos2d::CCNode* part, const kdx_singlebyte::XString& path) {
    NodeUtil::createBgImage(part, path.c_str(), kNoMargins, kImageZOrder, kImageTag, false, false);
    part->setVisible(true);
}

}  // namespace serverlistunitctl_detail

ServerListUnitCtl::ServerListUnitCtl() {}

ServerListUnitCtl::~ServerListUnitCtl() {}

ServerListUnitCtl* ServerListUnitCtl::create() {
    ServerListUnitCtl* cell = new ServerListUnitCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

void ServerListUnitCtl::setData(const kdx_singlebyte::XString& name, unsigned char state) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kNameTag)))
        label->setString(name.IsEmpty() ? __language_translate_utf8("无") : name.c_str());
    // Keeps the real name, even when the label shows the placeholder for an empty one, because the
    // button callback sends this value.
    serverName = name;
    setServerState(state);
}

void ServerListUnitCtl::setServerState(unsigned char state) {
    using namespace serverlistunitctl_detail;
    // The low four bits are the state and the high four the special mark: 0x23 gives state 3 and
    // special 2.
    const int stateNumber = state & 0xF;
    const int specialNumber = state >> 4;

    cocos2d::CCNode* statePart = NodeUtil::getDeepChildByTag(this, kStateTag);
    // Hidden first, so a cell used again does not keep the previous server's picture when no path
    // is found.
    if (statePart) statePart->setVisible(false);
    bool malformed = false;
    const kdx_singlebyte::XString statePath =
        UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(kStateFormatIndex, stateNumber, &malformed);
    if (!statePath.IsEmpty()) {
        cocos2d::CCLog("nState = %d", stateNumber);
        if (statePart) setPicture(statePart, statePath);
    } else if (malformed) {
        cocos2d::CCLog("ServerListUnitCtl::setData : bad strFormatPath of ServerSelect_State");
    } else {
        cocos2d::CCLog("ServerListUnitCtl::setData : not find strFormatPath of ServerSelect_State");
    }

    cocos2d::CCNode* special = NodeUtil::getDeepChildByTag(this, kSpecialTag);
    cocos2d::CCNode* frame = NodeUtil::getDeepChildByTag(this, kSpecialFrameTag);
    // Picture and frame work as a pair; a layout lacking either one gets no special mark at all.
    if (!special || !frame) return;
    special->setVisible(false);
    frame->setVisible(false);
    // Zero means no mark, and both parts have just been hidden.
    if (specialNumber == 0) return;
    const kdx_singlebyte::XString specialPath =
        UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(kSpecialFormatIndex, specialNumber, &malformed);
    if (!specialPath.IsEmpty()) {
        setPicture(special, specialPath);
        // The frame appears only once its picture has a path, so it is never shown empty after a
        // failed lookup.
        frame->setVisible(true);
    } else if (malformed) {
        cocos2d::CCLog("ServerListUnitCtl::setData : bad strFormatPath of ServerSelect_Special");
    } else {
        cocos2d::CCLog("ServerListUnitCtl::setData : not find strFormatPath of ServerSelect_Special");
    }
}

// Links the layout's button name to its handler; an unknown or null name gives null.
cocos2d::SEL_MenuHandler ServerListUnitCtl::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnServer") == 0)
        return menu_selector(ServerListUnitCtl::btnServerUnitCallback);
    return nullptr;
}

void ServerListUnitCtl::btnServerUnitCallback(cocos2d::CCObject*) {
    // The application stores, saves and connects the server of that name and
    // returns to the login scene; an empty or stale name chooses nothing.
    if (AppDelegate* app = sharedAppDelegate()) app->chooseServer(serverName.c_str());
}

}  // namespace Tessarine
