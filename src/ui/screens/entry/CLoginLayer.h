#pragma once
// The login screen: the chosen server on the server button, the versions, a
// welcome line, and the buttons that sign in, pick a server, register,
// change the account or its password and quit. Its entrance reveals the
// parts one by one: slowly with the title art the first time in a run, at
// once on every later entrance. The operations notice shows over it once a
// run, as the first entrance settles.

#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCMenuItem;
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class CActivityOperationLayer;
class CTTFLabel;
class CommonSprite;

// False until the first entrance of the run has played: it chooses the long
// entrance or the short one.
extern bool g_bEnterSecond;

class CLoginLayer : public CommonLayer {
public:
    // Parts by layout tag.
    enum {
        kTagEnter = 1004,
        kTagMenu1005 = 1005,
        kTagMenu1006 = 1006,
        kTagMenu1007 = 1007,
        kTagMenu1008 = 1008,
        kTagMenu1009 = 1009,
        kTagMenu1010 = 1010,
        kTagQuit = 1011,
        kTagVersion = 1012,
        kTagVersionText = 1013,
        kTagServerSlide = 1112,
        kTagServerLabel = 1113,
        kTagWelcome = 1114,
        kTagRoleCreation = 1300,
        kTagTitleAnimation = 2305,
        kTagTitle = 2306,
        kTagDecoration = 2307,
        kTagContainer = 9999,
    };
    static const int kVersionMajor = 0;
    static const int kVersionMinor = 9;
    static const int kVersionPatch = 16;
    // The enter button stays disabled this long after a press.
    static constexpr float kEnterLockSeconds = 10.0f;
    static const char* const kDefaultActivityLayout;

    CLoginLayer();
    ~CLoginLayer() override;

    // Finds the parts, hides 1005 and 1006, fills the versions and the welcome
    // line; true even when parts are missing.
    bool initAfterCreate() override;
    // The entrance (see the class comment); every time the layer enters.
    void onEnter() override;

    // The server button when a server is chosen, else a new server list.
    void updateData();
    // The chosen server's name, or "刷新列表中" while there is none.
    void updateServerBtn();
    // Ends the director, which quits the application.
    void keyBackClicked() override;

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnCallback(cocos2d::CCObject* sender);
    void btnServerListCallback(cocos2d::CCObject* sender);
    void btnRegisterCallback(cocos2d::CCObject* sender);
    void btnEnterCallback(cocos2d::CCObject* sender);
    void btnChgAccCallback(cocos2d::CCObject* sender);
    void btnAutoRegisterCallback(cocos2d::CCObject* sender);
    void btnChangesPwdCallback(cocos2d::CCObject* sender);

    // The text of the welcome line for the application object's user id:
    // the translation of "%s,欢迎你归来！" with the id, empty without one.
    // Neither the password nor the sign-in token ever shows.
    static kdx_singlebyte::XString welcomeText(const kdx_singlebyte::XString& userId);
    // The layout of the activity notice: the file the update list named when
    // it is a bare file name in the download folder (created when missing)
    // that reads as XML, else the bundled default.
    static kdx_singlebyte::XString getActivityLayoutPath(const kdx_singlebyte::XString& fileName);

    // ---- parts (null when the layout lacks them) ----
    CTTFLabel* getServerLabel() const { return m_pServerLabel; }
    cocos2d::CCMenuItem* getEnterButton() const { return m_pEnterButton; }
    CTTFLabel* getWelcomeLabel() const { return m_pWelcomeLabel; }
    cocos2d::CCNode* getContainer() const { return m_pContainer; }
    const kdx_singlebyte::XString& getActivityLayout() const { return m_strActivityLayout; }
    CActivityOperationLayer* getActivityLayer() const { return m_pActivityLayer; }

protected:
    // Stops the entrance's actions on a node and hides it.
    static void resetPart(cocos2d::CCNode* node);
    // The entrance of the container's children with the delay d.
    void revealContainer(float delay);
    // The end of the enter button's lock: the button may be pressed again.
    void enableButtonCallback(cocos2d::CCNode* node);

    CTTFLabel* m_pServerLabel;
    cocos2d::CCPoint m_tServerBtnPos;
    cocos2d::CCMenuItem* m_pEnterButton;
    cocos2d::CCMenuItem* m_pMenuItems[6];
    cocos2d::CCPoint m_tMenuItemPos[2];
    CTTFLabel* m_pWelcomeLabel;
    cocos2d::CCPoint m_tWelcomePos;
    CommonSprite* m_pTitleAnimation;
    CommonSprite* m_pTitle;
    cocos2d::CCNode* m_pContainer;
    // The notice's layout, chosen when the layer was built.
    kdx_singlebyte::XString m_strActivityLayout;
    // The notice built from it, a hidden child; null when it could not be built.
    CActivityOperationLayer* m_pActivityLayer;
};

}  // namespace Tessarine
