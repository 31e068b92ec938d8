/*
 * Drives the login screen: its parts, the entrance animation, the server label and the account
 * buttons. Setup looks up the parts by tag, records the places the entrance animates to and
 * prepares the hidden activity notice; onEnter then plays the entrance each time the screen
 * appears. The global g_bEnterSecond outlives the layer and separates the long first entrance,
 * with title animation and notice, from the short later ones. The server label is filled at once
 * if a server is known, otherwise after the server list arrives. Button presses are passed on to
 * the AppDelegate, which switches scenes or signs in.
 */
#include "ui/screens/entry/CLoginLayer.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCMenuItem.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/ActivityOperationLayer.h"

namespace Tessarine {

// Set at the end of the first onEnter and not cleared in this code, so even a newly created login
// layer gets the short entrance afterwards.
bool g_bEnterSecond = false;

namespace cloginlayer_detail {

// Measured from onEnter, and used on the first entrance only. The title starts at 2.52 s and fades
// for 0.3 s, so it is complete at 2.82 s, just when kActivityNoticeDelay shows the notice; the
// container follows at 2.94 s. Change these values together.
const float kFirstEntranceDelay = 2.94f;
const float kTitleAnimationDelay = 0.21f;
const float kTitleDelay = 2.52f;
const float kTitleFade = 0.3f;
const float kEnterExtraDelay = 0.3f;
const float kPartFade = 0.3f;
const float kWelcomeRise = 100.0f;
const float kWelcomeIn = 1.0f;
const float kWelcomeHold = 2.0f;
const float kWelcomeDrop = 50.0f;
const float kWelcomeOut = 0.8f;
const float kServerSlide = 0.1f;
const float kServerSlideRate = 3.0f;
const float kActivityNoticeDelay = 2.82f;
const char* const kMissingPart = "CLoginLayer::initAfterCreate() faild: cannot find btn by tag[%d]";

// The six menu items that follow the enter button, in tag order.
const int kMenuItemTags[6] = {CLoginLayer::kTagMenu1005, CLoginLayer::kTagMenu1006,
                              CLoginLayer::kTagMenu1007, CLoginLayer::kTagMenu1008,
                              CLoginLayer::kTagMenu1009, CLoginLayer::kTagMenu1010};

cocos2d::CCNode* findPart(cocos2d::CCNode* root, int tag) {
    return NodeUtil::getDeepChildByTag(root, tag);
}

// A part that must be there: logged when it is not (or is another kind).
template <class T>
T* requiredPart(cocos2d::CCNode* root, int tag) {
    // The cast turns both a missing node and one of the wrong type into null. Callers get that
    // null back and have to check it.
    T* part = dynamic_cast<T*>(findPart(root, tag));
    if (!part) cocos2d::CCLog(kMissingPart, tag);
    return part;
}

// The first download folder, ending in "/"; empty when there is none.
std::string downloadFolder() {
    const std::vector<std::string> folders = cocos2d::CCFileUtils::sharedFileUtils()->getDownloadPath();
    if (folders.empty() || folders[0].empty()) return std::string();
    std::string folder = folders[0];
    // Callers append a file name directly, so the separator must be there: "a/b" becomes "a/b/",
    // while "a/b/" stays as it is.
    if (folder.back() != '/') folder += '/';
    return folder;
}

// The text a label shows; empty without a label.
std::string labelText(CTTFLabel* label) {
    const char* text = label ? label->getString() : nullptr;
    return text ? std::string(text) : std::string();
}

}  // namespace cloginlayer_detail

// Fallback of getActivityLayoutPath for the cases where no usable downloaded file is found.
const char* const CLoginLayer::kDefaultActivityLayout = "ui/config/activity/ui_config_activity_operation.xml";

CLoginLayer::CLoginLayer()
    : m_pServerLabel(nullptr),
      m_pEnterButton(nullptr),
      m_pMenuItems{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      m_pWelcomeLabel(nullptr),
      m_pTitleAnimation(nullptr),
      m_pTitle(nullptr),
      m_pContainer(nullptr),
      m_pActivityLayer(nullptr) {}

CLoginLayer::~CLoginLayer() {}

// An empty id gives an empty text, which tells initAfterCreate to leave the label as the layout
// wrote it.
kdx_singlebyte::XString CLoginLayer::welcomeText(const kdx_singlebyte::XString& userId) {
    kdx_singlebyte::XString text;
    if (userId.IsEmpty()) return text;
    text.Format(__language_translate_format_utf8("%s,欢迎你归来！"), userId.c_str());
    return text;
}

// Chooses the layout for the activity notice. The result is either the bundled default or a file
// in the download folder that has just loaded as XML; each failed check falls back to the default,
// so the caller gets a path in every case.
kdx_singlebyte::XString CLoginLayer::getActivityLayoutPath(const kdx_singlebyte::XString& fileName) {
    using namespace cloginlayer_detail;
    const kdx_singlebyte::XString fallback(kDefaultActivityLayout);
    if (fileName.IsEmpty()) return fallback;
    // The name comes from the downloaded update list: only a plain file of
    // the download folder, and only one that reads as a layout.
    // The update list names it: nothing that could name a file outside the
    // download folder.
    if (!_kdxIsPlainFileName(fileName.c_str(), fileName.GetLength())) {
        cocos2d::CCLog("CLoginLayer: activity file [%s] refused: not a plain file name", fileName.c_str());
        return fallback;
    }
    const std::string folder = downloadFolder();
    if (folder.empty()) return fallback;
    // A failure is logged but does not end the method; the load below then decides whether the
    // file can be used.
    if (!_kdxFileMakeSurePathExists(folder.c_str()))
        cocos2d::CCLog("CLoginLayer: cannot make %s", folder.c_str());
    const kdx_singlebyte::XString path((folder + fileName.c_str()).c_str());
    // Parsed just to prove that the file reads as XML; the document is thrown away and the path is
    // returned for the layout manager to load.
    kdx_singlebyte::XmlParse document;
    if (!LoadXmlFromFile(document, path.c_str(), false, false)) {
        cocos2d::CCLog("CLoginLayer: activity file [%s] does not read as XML", fileName.c_str());
        return fallback;
    }
    return path;
}

// Finds the parts and puts them in their starting state. A missing part is logged or skipped but
// does not fail the setup, so the screen still opens without it.
bool CLoginLayer::initAfterCreate() {
    using namespace cloginlayer_detail;
    CommonLayer::initAfterCreate();

    m_pServerLabel = requiredPart<CTTFLabel>(this, kTagServerLabel);
    // The position comes from the label's parent, since the whole server button slides in and not
    // the text alone. revealContainer uses it as the end of that slide.
    if (m_pServerLabel && m_pServerLabel->getParent())
        m_tServerBtnPos = m_pServerLabel->getParent()->getPosition();
    m_pEnterButton = requiredPart<cocos2d::CCMenuItem>(this, kTagEnter);
    for (int i = 0; i < 6; ++i) m_pMenuItems[i] = requiredPart<cocos2d::CCMenuItem>(this, kMenuItemTags[i]);
    // Positions are kept for the first two items only, the ones with tags 1005 and 1006.
    for (int i = 0; i < 2; ++i) {
        if (m_pMenuItems[i]) m_tMenuItemPos[i] = m_pMenuItems[i]->getPosition();
    }
    m_pWelcomeLabel = requiredPart<CTTFLabel>(this, kTagWelcome);
    // Must be read before the entrance, which moves the label above and then below this place.
    if (m_pWelcomeLabel) m_tWelcomePos = m_pWelcomeLabel->getPosition();
    m_pTitleAnimation = dynamic_cast<CommonSprite*>(findPart(this, kTagTitleAnimation));
    m_pTitle = dynamic_cast<CommonSprite*>(findPart(this, kTagTitle));
    m_pContainer = findPart(this, kTagContainer);

    // Never revealed on this screen.
    if (m_pMenuItems[1]) m_pMenuItems[1]->setVisible(false);
    if (m_pMenuItems[0]) m_pMenuItems[0]->setVisible(false);

    kdx_singlebyte::XString version;
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(findPart(this, kTagVersion))) {
        version.Format("RVersion: %d.%d.%d", kVersionMajor, kVersionMinor, kVersionPatch);
        label->setString(version.c_str());
    }
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(findPart(this, kTagVersionText))) {
        version.Format(__language_translate_format_utf8("当前版本: %d.%d.%d"), kVersionMajor, kVersionMinor,
                       kVersionPatch);
        label->setString(version.c_str());
    }

    if (m_pWelcomeLabel) {
        m_pWelcomeLabel->setVisible(false);
        AppDelegate* app = sharedAppDelegate();
        // The welcome names the player's user id; the credential beside it
        // may be a password.
        const kdx_singlebyte::XString welcome =
            app ? welcomeText(app->getUserId()) : kdx_singlebyte::XString();
        if (!welcome.IsEmpty()) {
            m_pWelcomeLabel->setString(welcome.c_str());
            // Starts transparent so that the fade-in of the entrance begins from nothing. Without
            // a welcome text, the label keeps its layout text, and revealContainer decides whether
            // that is worth showing.
            m_pWelcomeLabel->setOpacity(0);
        }
        m_pWelcomeLabel->setVisible(true);
    }

    // The activity file the update check found, else the bundled notice.
    AppDelegate* app = sharedAppDelegate();
    m_strActivityLayout = getActivityLayoutPath(app ? app->getActivityLayoutFile() : kdx_singlebyte::XString());
    m_pActivityLayer =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CActivityOperationLayer>(m_strActivityLayout.c_str(), this);
    // Hidden until onEnter's timer shows it on the first entrance. If it could not be built, login
    // goes on without the notice.
    if (m_pActivityLayer)
        m_pActivityLayer->setVisible(false);
    else
        cocos2d::CCLog("CActivityOperationLayer::initAfterCreate() faild");
    return true;
}

// Stopping the old actions keeps a second entrance from running on top of an unfinished one.
void CLoginLayer::resetPart(cocos2d::CCNode* node) {
    if (!node) return;
    node->setVisible(false);
    node->stopAllActions();
}

void CLoginLayer::onEnter() {
    using namespace cloginlayer_detail;
    // Read before anything else, because the flag is set at the end of this method.
    const bool first = !g_bEnterSecond;
    CommonLayer::onEnter();
    updateData();

    if (AppDelegate* app = sharedAppDelegate()) {
        const kdx_singlebyte::XString music = app->getConfig().FindAttribValueEx("LoginScene/Music");
        if (!music.IsEmpty()) app->PlayMusic(music.c_str(), true);
    }

    if (m_pTitleAnimation) {
        // Stays hidden on later entrances, where no action is started to show it.
        m_pTitleAnimation->setVisible(false);
        if (first) {
            m_pTitleAnimation->stopAllActions();
            cocos2d::CCFiniteTimeAction* play = nullptr;
            cocos2d::CCObject* stored = m_pTitleAnimation->getManualAnimation();
            if (cocos2d::CCAnimation* animation = dynamic_cast<cocos2d::CCAnimation*>(stored)) {
                // Played once whatever the stored loop count.
                cocos2d::CCAnimation* once = static_cast<cocos2d::CCAnimation*>(animation->copy());
                once->autorelease();
                once->setLoops(1);
                play = cocos2d::CCAnimate::create(once);
            } else if (cocos2d::CCFiniteTimeAction* action =
                           dynamic_cast<cocos2d::CCFiniteTimeAction*>(stored)) {
                // The stored action is copied too, since a running action carries its own target
                // and elapsed time; the stored one stays unused for another run.
                play = static_cast<cocos2d::CCFiniteTimeAction*>(action->copy());
                if (play) play->autorelease();
            }
            if (play)
                m_pTitleAnimation->runAction(
                    cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kTitleAnimationDelay),
                                                cocos2d::CCShow::create(), play, nullptr));
        }
    }

    if (cocos2d::CCNode* decoration = findPart(this, kTagDecoration)) decoration->setVisible(first);

    if (m_pTitle) {
        m_pTitle->stopAllActions();
        // Both branches fade in from zero, so a title left opaque by an earlier entrance must be
        // made transparent first.
        m_pTitle->setOpacity(0);
        if (first)
            m_pTitle->runAction(cocos2d::CCSequence::createWithTwoActions(
                cocos2d::CCDelayTime::create(kTitleDelay), cocos2d::CCFadeIn::create(kTitleFade)));
        else
            m_pTitle->runAction(cocos2d::CCFadeIn::create(kTitleFade));
    }

    // The notice is offered once a run, as the first entrance settles.
    if (m_pActivityLayer && first)
        m_pActivityLayer->runAction(cocos2d::CCSequence::createWithTwoActions(
            cocos2d::CCDelayTime::create(kActivityNoticeDelay), cocos2d::CCShow::create()));

    // Later entrances use no base delay: most parts appear at once, the enter button after 0.3 s
    // instead of 2.94 + 0.3 = 3.24 s.
    revealContainer(first ? kFirstEntranceDelay : 0.0f);
    g_bEnterSecond = true;
}

// Starts the entrance of the container's direct children, choosing by tag; deeper nodes just move
// and show with their parent. The delay is the common start time in seconds.
void CLoginLayer::revealContainer(float delay) {
    using namespace cloginlayer_detail;
    if (!m_pContainer || !m_pContainer->getChildren()) return;
    // Taken first: the walk runs actions and changes nothing, but it must not
    // depend on that.
    std::vector<cocos2d::CCNode*> children;
    cocos2d::CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pContainer->getChildren(), object) {
        if (cocos2d::CCNode* child = dynamic_cast<cocos2d::CCNode*>(object)) children.push_back(child);
    }
    for (cocos2d::CCNode* child : children) {
        const int tag = child->getTag();
        // Hidden on each entrance, and no action is started that would show them again.
        if (tag == kTagMenu1007 || tag == kTagMenu1008 || tag == kTagMenu1009 || tag == kTagMenu1010) {
            child->setVisible(false);
            continue;
        }
        // Skipped because initAfterCreate has already hidden these two and nothing here should
        // touch them.
        if (tag == kTagMenu1005 || tag == kTagMenu1006) continue;
        // Has to come before the branches: it hides the child and clears its old actions, and each
        // sequence below shows it again at the right time.
        resetPart(child);
        if (tag == kTagEnter) {
            child->setScale(1.0f);
            child->runAction(cocos2d::CCSequence::createWithTwoActions(
                cocos2d::CCDelayTime::create(delay + kEnterExtraDelay), cocos2d::CCShow::create()));
        } else if (tag == kTagWelcome) {
            // An empty welcome, or the layout's blank one, stays hidden.
            const std::string text = labelText(dynamic_cast<CTTFLabel*>(child));
            // Leaving here keeps the label hidden, since resetPart has just hidden it and no
            // action follows.
            if (text.empty() || text[0] == ' ') continue;
            const cocos2d::CCPoint& home = m_tWelcomePos;
            child->setPosition(cocos2d::CCPoint(home.x, home.y + kWelcomeRise));
            // Drops from 100 above its home while fading in, holds, then sinks 50 further while
            // fading out. On the first entrance it appears at 3.24 s, is in place at 4.24 s,
            // starts to go at 6.24 s and is gone at 7.04 s.
            child->runAction(cocos2d::CCSequence::create(
                cocos2d::CCDelayTime::create(delay + kEnterExtraDelay), cocos2d::CCShow::create(),
                cocos2d::CCSpawn::createWithTwoActions(cocos2d::CCMoveTo::create(kWelcomeIn, home),
                                                       cocos2d::CCFadeIn::create(kWelcomeIn)),
                cocos2d::CCDelayTime::create(kWelcomeHold),
                cocos2d::CCSpawn::createWithTwoActions(
                    cocos2d::CCMoveTo::create(kWelcomeOut, cocos2d::CCPoint(home.x, home.y - kWelcomeDrop)),
                    cocos2d::CCFadeOut::create(kWelcomeOut)),
                nullptr));
        } else if (tag == kTagServerSlide) {
            // Starts a full width left of the container's origin, at its final height, so the
            // slide is purely horizontal. The start is set anew each time because the previous
            // entrance left the button at its goal.
            child->setPosition(cocos2d::CCPoint(-child->getContentSize().width, m_tServerBtnPos.y));
            child->runAction(cocos2d::CCSequence::create(
                cocos2d::CCDelayTime::create(delay), cocos2d::CCShow::create(),
                cocos2d::CCEaseOut::create(cocos2d::CCMoveTo::create(kServerSlide, m_tServerBtnPos),
                                           kServerSlideRate),
                nullptr));
        } else {
            child->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(delay),
                                                         cocos2d::CCShow::create(),
                                                         cocos2d::CCFadeIn::create(kPartFade), nullptr));
        }
    }
}

// Runs on each entrance. With a server already chosen, the label is refreshed and no list is
// requested.
void CLoginLayer::updateData() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    if (!app->getServerName().IsEmpty()) {
        updateServerBtn();
        return;
    }
    // The list's reply chooses the default server and calls back here.
    app->connectToSvrlist();
}

// Shows the chosen server, or a text saying the list is being refreshed while there is none. Does
// nothing when the layout lacks the label.
void CLoginLayer::updateServerBtn() {
    if (!m_pServerLabel) return;
    AppDelegate* app = sharedAppDelegate();
    if (app && !app->getServerName().IsEmpty())
        m_pServerLabel->setString(app->getServerName().c_str());
    else
        m_pServerLabel->setString(__language_translate_utf8("刷新列表中"));
}

// Ends the director, and so the game, instead of going back: this screen has nothing behind it.
// The quit button takes the same way.
void CLoginLayer::keyBackClicked() {
    cocos2d::CCDirector::sharedDirector()->end();
}

cocos2d::SEL_MenuHandler CLoginLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    struct Entry {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    };
    // To add a button, add its layout name and handler here; names not listed are passed to the
    // base class.
    static const Entry kHandlers[] = {
        {"btnCallback", menu_selector(CLoginLayer::btnCallback)},
        {"btnServerList", menu_selector(CLoginLayer::btnServerListCallback)},
        {"btnRegister", menu_selector(CLoginLayer::btnRegisterCallback)},
        {"btnEnter", menu_selector(CLoginLayer::btnEnterCallback)},
        {"btnChgAcc", menu_selector(CLoginLayer::btnChgAccCallback)},
        {"btnAutoRegister", menu_selector(CLoginLayer::btnAutoRegisterCallback)},
        {"btnChangesPwd", menu_selector(CLoginLayer::btnChangesPwdCallback)},
    };
    for (const Entry& entry : kHandlers) {
        if (std::strcmp(entry.name, name) == 0) return entry.handler;
    }
    return CommonLayer::getMenuSelectorFunc(name);
}

void CLoginLayer::btnCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    // A sender that is not a node counts as tag 0. Apart from role creation and quit, a press is
    // just logged.
    const int tag = node ? node->getTag() : 0;
    cocos2d::CCLog("btn of tag[%d] pressed", tag);
    if (tag == kTagRoleCreation) {
        if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_RoleCreationScene();
    } else if (tag == kTagQuit) {
        keyBackClicked();
    }
}

void CLoginLayer::btnServerListCallback(cocos2d::CCObject*) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_ServerSelectScene(false);
}

void CLoginLayer::btnRegisterCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    app->SwitchTo_CreateAccountScene();
    // The last two values tell the actions of this screen apart in the log: 0 is enter, 1
    // register, 2 change account, under the common kind 2.
    app->WriteOperateLog(2, 1, 0);
}

void CLoginLayer::btnEnterCallback(cocos2d::CCObject* sender) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    app->WriteOperateLog(2, 0, 0);
    // One sign-in at a time: the button comes back by itself after the lock.
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(sender)) {
        // Disabled before the sign-in below starts, so a second tap cannot start another. The
        // timed action runs on the button itself, which is how enableButtonCallback receives it as
        // its node.
        button->setEnabled(false);
        button->runAction(cocos2d::CCSequence::createWithTwoActions(
            cocos2d::CCDelayTime::create(kEnterLockSeconds),
            cocos2d::CCCallFuncN::create(this, callfuncN_selector(CLoginLayer::enableButtonCallback))));
    }
    app->quickLoginGameServer();
}

void CLoginLayer::enableButtonCallback(cocos2d::CCNode* node) {
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(node)) button->setEnabled(true);
}

void CLoginLayer::btnChgAccCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    app->SwitchTo_InputUserScene();
    app->WriteOperateLog(2, 2, 0);
}

void CLoginLayer::btnAutoRegisterCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // The order matters: cleared afterwards, the sign-in would start with the remembered account
    // still in place.
    app->clearAccountInfo();
    app->quickLoginGameServer();
}

void CLoginLayer::btnChangesPwdCallback(cocos2d::CCObject*) {
    if (AppDelegate* app = sharedAppDelegate()) app->changePasswordOutGame();
}

}  // namespace Tessarine
