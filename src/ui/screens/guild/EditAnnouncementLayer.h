#pragma once
// The announcement editor of the guild info tab: the master or an elder
// types the guild's new announcement and publishes it.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CTextField;

class EditAnnouncementLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild_edit_announcement.xml"
    static const char* const kEmptyText;   // "请输入公告内容"
    static constexpr int kInputTag = 26261;

    static EditAnnouncementLayer* create();

    bool initAfterCreate() override;
    // "EditConfirm" after the base's names.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void btnConfirmCallback(cocos2d::CCObject* sender);

protected:
    CTextField* input();
};

}  // namespace Tessarine
