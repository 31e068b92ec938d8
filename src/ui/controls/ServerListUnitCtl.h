#pragma once
// One server of the server list: its name, a state picture and an optional
// special mark with a frame. The state byte's low four bits choose the state
// picture, its high four bits the special picture (0: none).
//
// Parts by layout tag (searched in depth): 2 the name (CTTFLabel), 3 the
// state picture, 4 the special picture, 102 its frame.

#include "base/XString.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class ServerListUnitCtl : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kNameTag = 2;
    static constexpr int kStateTag = 3;
    static constexpr int kSpecialTag = 4;
    static constexpr int kSpecialFrameTag = 102;
    // Entries of the PathFormat list: the state and the special picture.
    static constexpr unsigned int kStateFormatIndex = 6;
    static constexpr unsigned int kSpecialFormatIndex = 7;

    ServerListUnitCtl();
    ~ServerListUnitCtl() override;

    static ServerListUnitCtl* create();

    // Shows the name (an empty one as the translation of "无"), keeps it and
    // shows the state.
    void setData(const kdx_singlebyte::XString& name, unsigned char state);
    void setServerState(unsigned char state);

    // "btnServer": chooses this cell's server.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnServerUnitCallback(cocos2d::CCObject* sender);

    const kdx_singlebyte::XString& getServerName() const { return serverName; }

protected:
    kdx_singlebyte::XString serverName;
};

}  // namespace Tessarine
