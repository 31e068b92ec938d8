/*
 * Runs the start-up update screen: a splash, then a version check, the prompts that depend on its
 * outcome, and the hand-over to the login scene. The scene builds the layer from its XML layout,
 * and the layer drives everything else. Long work runs on a single worker thread that reports back
 * by setting bits in a lock-protected state word, and update takes those bits on the main thread
 * and opens prompts, starts the next worker or leaves. Prompt answers return to the layer as
 * callbacks carrying a button mask. A worker has to be stopped before the fields it shares are
 * rewritten, and stopWorker must not be called with the state lock held.
 */
#include "ui/screens/entry/DownloadScene.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/UpdateVersion.h"
#include "base/HttpConnect.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"

namespace downloadscene_detail {

// These texts are the arguments of the translation calls, so rewording one also changes what is
// looked up. The ones with placeholders go through the format variant of the translation, the
// others through tr.
const char* const kNoNetwork = "没有网络";
const char* const kNoNetPrompt = "没有检测到网络链接\n设置好网络连接以后重试？";
const char* const kBackKeyPrompt = "正在更新数据\n终止更新并退出游戏吗?";
const char* const kMobileDataPrompt = "手机没有链接到WIFI，即将下载的更新将会消耗网络流量\n继续更新数据吗?";
const char* const kMarketPrompt = "检测到程序有更新，请务必更新后再进入游戏\n现在去更新吗？";
const char* const kStorePrompt = "检测到程序有更新，请务必更新后再进入游戏\n请访问Apple Store更新程序";
const char* const kApkFailedPrompt = "下载新版本失败\n请通过官网或者其他平台手工更新";
const char* const kApkReadyPrompt = "检测到新版本，需要安装新版本才能继续\n安装新版本吗?";
const char* const kInstallNotice = "即将安装\n%s\n如果安装失败，可进入文件浏览器手工安装";
const char* const kVersionFormat = "版本号: %d.%d.%d";
const char* const kProgressFormat = "%s(%02d%%)";
// Joined to the temporary folder by resumeRecordPath, so clearTempFolder deletes the record
// together with the downloaded patches.
const char* const kResumeRecordName = "downloading.xml";

// How long the install notice and the package prompt wait before they press
// their first button themselves.
const float kInstallAutoPress = 30.0f;
const float kApkReadyAutoPress = 10.0f;
// The temporary folder holds only what the workers put there; anything
// nested deeper than this is not theirs and is left alone.
const int kMaxClearDepth = 32;

const char* tr(const char* text) {
    return __language_translate_utf8(text);
}

// AppDelegate's network test: 0 none, 0x10000 internet, plus bit 0 for Wi-Fi.
unsigned int NetState() {
    // Without an installed hook the answer is 0, which callers treat as no network: the check does
    // not start and the no-network prompt appears.
    return Tessarine::AppDelegate::s_pfnGetNetState ? Tessarine::AppDelegate::s_pfnGetNetState() : 0u;
}

// A prompt on the running scene answered by a member of the layer; null when
// no box could be built.
Tessarine::MessageLayer* Prompt(Tessarine::CDownloadLayer* layer, const char* text, unsigned int mask,
                                const char* title, void (Tessarine::CDownloadLayer::*answer)(unsigned int)) {
    // The mask matches the button numbers of setBtnText: callers pass 3 when they label buttons 1
    // and 2, 2 when they label only the second, 1 when only the first.
    Tessarine::MessageLayer* box = Tessarine::MessageLayer::create(text, mask, title);
    if (box && answer)
        box->setMessageCallback(layer, static_cast<Tessarine::MessageLayer::SEL_MessageCallback>(answer));
    return box;
}

// Deletes everything inside dir (not dir itself). Links are removed, never
// followed, so nothing outside the folder can be reached through one.
void ClearDir(const std::string& dir, int depth) {
    // The top folder is depth 0, so folders down to depth 32 are emptied. One at depth 33 is left
    // as it is, and if it holds anything the rmdir calls on it and on its parents fail, because
    // rmdir removes only empty directories.
    if (depth > kMaxClearDepth) return;
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return;
    while (struct dirent* entry = ::readdir(handle)) {
        const char* name = entry->d_name;
        // Following ".." would climb out of the folder and delete its siblings.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        cocos2d::CCLogDebug("_cleardir : d_name = %s", name);
        const std::string path = dir + "/" + name;
        struct stat st;
        // lstat describes the link itself where stat would describe its target, so a link to a
        // directory fails the S_ISDIR test and is unlinked instead of entered.
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // The contents go first because rmdir refuses a directory that still has entries.
            ClearDir(path, depth + 1);
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }
    ::closedir(handle);
}

// The pack list again and an empty file cache, after an install changed the
// files below the download folder. Main thread only: the packs and the
// cache's worker are the main thread's to change. The cache goes first, so
// its worker no longer reads the packs while they are reopened.
void ReloadInstalledFiles() {
    // The order matters: cache, then pack list, then the layout data, so that the layouts are
    // loaded after the pack list has been renewed.
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    if (cocos2d::CCCacheFileUtils* cache = files->getCacheFileUtils()) cache->purgeCachedEntries();
    files->loadPak2FileList();
    Tessarine::UIXMLMgr* layouts = Tessarine::UIXMLMgr::sharedUIXMLMgr();
    layouts->loadSceneXmlPath();
    layouts->loadCommonXmlData();
    layouts->loadUIDataXml();
}

// A file name for a folder of ours: the last part of a reference, refused
// (empty) when nothing or only "." / ".." is left.
kdx_singlebyte::XString SafeFileName(const char* reference) {
    // Only the last part of the reference counts, so a folder named in it has no effect on where
    // the file is put. Callers turn an empty result into an empty path.
    kdx_singlebyte::XString name = _kdxFileGetNameA(reference);
    if (!_kdxIsPlainFileName(name.c_str(), name.GetLength())) return kdx_singlebyte::XString();
    return name;
}

}  // namespace downloadscene_detail

namespace Tessarine {

// ---------------------------------------------------------------------------
// The scene

CDownloadScene::CDownloadScene() : m_pDownloadLayer(nullptr) {}

CDownloadScene::~CDownloadScene() {}

// Two-step construction: the object is returned autoreleased, so a caller that does not run or
// retain it loses it when the pool drains. A failed init gives null.
CDownloadScene* CDownloadScene::create() {
    CDownloadScene* scene = new CDownloadScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    cocos2d::CCReleaseFailedInit(scene);
    return nullptr;
}

bool CDownloadScene::init() {
    if (!cocos2d::CCScene::init()) return false;
    // The game's touch dispatcher walks into the scene's layers (the boxes).
    setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCNodeTouchPassOn);
    // The scene is passed in as the layer's parent and nothing here adds the child separately. The
    // pointer kept is borrowed and is valid only as long as the scene holds the layer.
    m_pDownloadLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CDownloadLayer>(
        CDownloadLayer::kLayoutPath, this);
    if (!m_pDownloadLayer) {
        cocos2d::CCLog("CDownloadScene::init() failed: failed to create CDownloadLayer");
        return false;
    }
    // Without this the back key would not reach keyBackClicked.
    m_pDownloadLayer->setKeypadEnabled(true);
    return true;
}

int CDownloadScene::getSceneTag() {
    return 0;
}

// ---------------------------------------------------------------------------
// The layer

const char* const CDownloadLayer::kLayoutPath = "ui/config/ui_config_download.xml";

// Two fields start at -1 rather than 0: the total length, meaning not known yet, and the
// percentage, meaning a text shown without a number. The connection object is made once and kept,
// so stopWorker on the main thread can close the same one a worker is using.
CDownloadLayer::CDownloadLayer()
    : m_nNoWifiTip(0),
      m_nDownloaded(0),
      m_nTotalLength(-1),
      m_nPatchVersion(0),
      m_nNewClientVersion(0),
      m_bStop(false),
      m_bConfigChanged(false),
      m_pProgressBar(nullptr),
      m_pProgressLabel(nullptr),
      m_pMarker(nullptr),
      m_fMarkerX(0.0f),
      m_nState(0),
      m_nPercent(-1),
      m_pHttp(stl::shared_ptr<HttpConnect>::make()) {}

// Destroying a std::thread that is still joinable terminates the program, and the worker runs on
// this object, so it has to end before the members go.
CDownloadLayer::~CDownloadLayer() {
    stopWorker();
}

bool CDownloadLayer::initAfterCreate() {
    namespace dsd = downloadscene_detail;
    if (!CommonLayer::initAfterCreate()) return false;
    if (cocos2d::CCNode* hidden = NodeUtil::getDeepChildByTag(this, kTagHidden)) hidden->setVisible(false);
    if (cocos2d::CCNode* splash = NodeUtil::getDeepChildByTag(this, kTagSplash)) splash->setVisible(true);
    // A missing node or one of another type gives null from dynamic_cast. The layer still starts,
    // and update tests each of the three pointers before using it.
    m_pProgressBar = dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(this, kTagBar));
    m_pProgressLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagLabel));
    m_pMarker = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kTagMarker));
    // The marker's starting x is kept because update computes each position from it. Adding to the
    // current position instead would let the offsets pile up.
    if (m_pMarker) m_fMarkerX = m_pMarker->getPosition().x;
    if (CTTFLabel* version = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagVersion))) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8(dsd::kVersionFormat), kClientVersionText[0],
                    kClientVersionText[1], kClientVersionText[2]);
        version->setString(text.c_str());
    }
    return true;
}

void CDownloadLayer::onEnter() {
    CommonLayer::onEnter();
    // Scheduled before the splash starts, because startFlashAuth goes straight into the update
    // flow when a splash node is missing, and the workers' results are seen only in update.
    scheduleUpdate();
    startFlashAuth();
}

void CDownloadLayer::onExit() {
    // The worker is ended before the record is saved, so the download counts no longer change
    // while they are being written.
    stopWorker();
    saveBreakDownloading();
    CommonLayer::onExit();
    unscheduleUpdate();
}

// Neither the worker nor the per-frame update is stopped while the question is open; that happens
// only in the answer.
void CDownloadLayer::keyBackClicked() {
    namespace dsd = downloadscene_detail;
    dsd::Prompt(this, dsd::tr(dsd::kBackKeyPrompt), 3, nullptr, &CDownloadLayer::onBackKeyCallback);
}

// The first button quits the game. Any other answer ends the update and moves on to the login
// scene.
void CDownloadLayer::onBackKeyCallback(unsigned int button) {
    if (button & MessageLayer::kResultFirst) {
        stopWorker();
        cocos2d::CCDirector::sharedDirector()->end();
        return;
    }
    // The scene goes on the next frame: nothing of it may act until then.
    stopWorker();
    unscheduleUpdate();
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // Gives back the frame interval that startUpdateFlow took, before the next scene is chosen.
    app->setFrameIntervalLock(false);
    app->customAnimationInterval();
    app->SwitchTo_LoginScene(true);
    AppDelegate::initializeGlobalAtt();
}

void CDownloadLayer::startFlashAuth() {
    cocos2d::CCNode* hidden = NodeUtil::getDeepChildByTag(this, kTagHidden);
    cocos2d::CCNode* splash = NodeUtil::getDeepChildByTag(this, kTagSplash);
    // Both nodes are needed for the splash. If the layout lacks either one, the update begins at
    // once without the delay.
    if (!hidden || !splash) {
        startUpdateFlow();
        return;
    }
    cocos2d::CCLogDebug("开始闪屏2秒");
    hidden->setVisible(false);
    splash->setVisible(true);
    // The steps run one after another: wait two seconds, hide the splash, call onSplashDone.
    // Actions keep running on a hidden node, so the callback still comes. The closing nullptr ends
    // the argument list.
    splash->runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(kSplashSeconds), cocos2d::CCHide::create(),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CDownloadLayer::onSplashDone)), nullptr));
}

void CDownloadLayer::onSplashDone() {
    startUpdateFlow();
}

void CDownloadLayer::startUpdateFlow() {
    AppDelegate* app = sharedAppDelegate();
    if (app) {
        // The translations must be complete before the prompts read them.
        app->joinWorkerThread();
        // The frame rate is this scene's until it ends.
        app->setFrameIntervalLock(true);
    }
    // An interval of 0.1 s means about ten frames a second, so a bit set by a worker can wait
    // roughly a tenth of a second before update acts on it.
    cocos2d::CCDirector::sharedDirector()->setAnimationInterval(kUpdateFrameInterval);

    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    const std::vector<std::string> folders = files->getDownloadPath();
    // Only the first download path is used. With no path the folder stays empty, and packagePath
    // then returns an empty path.
    m_strDownloadFolder =
        folders.empty() ? kdx_singlebyte::XString() : _kdxFileFixupPathExA(folders.front().c_str(), false);
    // A folder that cannot be created is only logged; the check goes on regardless.
    if (!m_strDownloadFolder.IsEmpty() && !_kdxFileMakeSurePathExists(m_strDownloadFolder.c_str()))
        cocos2d::CCLog("CDownloadLayer: cannot create the download folder %s", m_strDownloadFolder.c_str());
    // Both folders must be set before startCheckUpdate, since the paths of the archive, the
    // package and the resume record are built from them.
    m_strTempFolder = _kdxFileFixupPathExA(files->getTempPath().c_str(), false);
    startCheckUpdate();
}

void CDownloadLayer::startCheckUpdate() {
    namespace dsd = downloadscene_detail;
    // Returns before any field is touched or a worker started. The way on is the prompt's answer,
    // which starts the whole scene again once there is a network.
    if (dsd::NetState() == 0) {
        setProgress(-1, dsd::tr(dsd::kNoNetwork));
        showNoNetPrompt();
        return;
    }
    // The worker never reads the configuration: the main thread may reload it.
    stopWorker();
    // emplace_back appends, and this method runs again after each installed patch, so without
    // clearing the list would hold every server twice on the second check.
    m_vUpdateServers.clear();
    m_strPlatformFolder.Empty();
    // Set back first so that an earlier value does not survive when there is no application object
    // to read the setting from.
    m_nNoWifiTip = 0;
    if (AppDelegate* app = sharedAppDelegate()) {
        const kdx_singlebyte::XmlParse& config = app->getConfig();
        long position = 0;
        // The position variable is the search cursor: each call continues from it, and the loop
        // ends when no further "Download" node is found.
        while (kdx_singlebyte::XmlNode* server = config.FindNextNode(position, "Download"))
            m_vUpdateServers.emplace_back(server->FindAttribValue("Url"), server->FindAttribValue("Url2"));
        m_strPlatformFolder = config.FindAttribValueEx("Platform/Url");
        // A patch may bring the configuration: strtoll holds a huge number
        // at its range's end where atoi would overflow.
        m_nNoWifiTip =
            _kdxClampToInt32(std::strtoll(config.FindAttribValue("no_wifi_tip").c_str(), nullptr, 10));
    }

    // Done only after stopWorker above, so no old worker can set a bit once the word is cleared.
    resetForWorker();
    // The previous patch's details are dropped so that a second check starts from nothing: 0 bytes
    // done, length -1, version 0.
    m_strPatchFile.Empty();
    m_strPatchMD5.Empty();
    m_nDownloaded = 0;
    m_nTotalLength = -1;
    m_nPatchVersion = 0;
    startWorker(&CDownloadLayer::_startCheckUpdate);
    if (AppDelegate* app = sharedAppDelegate()) app->PostRunMeNotify();
}

// Callable from either thread. Only the latest call before a frame is shown, as each one
// overwrites the last. A null text is stored as empty, and update then draws nothing for it.
void CDownloadLayer::setProgress(int percent, const char* text) {
    std::lock_guard<std::mutex> lock(m_StateLock);
    m_nState |= kStateProgress;
    m_nPercent = percent;
    m_strProgressText = text ? text : "";
}

// Each bit is cleared as it is taken, so it acts once. A bit set after its test has passed waits
// for the next frame. The tests do not follow the numeric order of the bits: leaving comes early
// because it ends the frame, and checking again comes last because it clears the whole word.
void CDownloadLayer::update(float) {
    namespace dsd = downloadscene_detail;
    if (takeState(kStateProgress)) {
        // takeState has already released the lock, which is not recursive, so it must not be
        // called inside this block. If a worker reports in between, the newer text is drawn now,
        // and the bit it left finds an empty text on the next frame.
        std::lock_guard<std::mutex> lock(m_StateLock);
        if (!m_strProgressText.IsEmpty()) {
            // A negative percentage changes the label only and leaves the bar and the marker where
            // they were.
            if (m_nPercent >= 0 && m_pProgressBar) {
                // A count past its total never draws beyond the bar.
                const int shown = m_nPercent > 100 ? 100 : m_nPercent;
                m_pProgressBar->setPercentage(static_cast<float>(shown));
                if (m_pMarker) {
                    // Example: a starting x of 40, a bar 200 wide and 25 percent put the marker at
                    // 40 + 200 * 25 / 100 = 90. Its y is unchanged.
                    const float width = m_pProgressBar->getContentSize().width;
                    m_pMarker->setPosition(cocos2d::CCPoint(
                        m_fMarkerX + width * static_cast<float>(shown) / 100.0f, m_pMarker->getPosition().y));
                }
            }
            if (m_pProgressLabel) {
                if (m_nPercent < 0) {
                    m_pProgressLabel->setString(m_strProgressText.c_str());
                } else {
                    kdx_singlebyte::XString line;
                    // The label uses the stored percentage, not the limited one. A value of 7 is
                    // written as "(07%)" after the text, and 130 would read "(130%)" while the bar
                    // stands at 100.
                    line.Format(__language_translate_format_utf8(dsd::kProgressFormat),
                                m_strProgressText.c_str(), m_nPercent);
                    m_pProgressLabel->setString(line.c_str());
                }
            }
            m_strProgressText.Empty();
        }
    }
    if (takeState(kStateFinished)) {
        // The scene is left: nothing else of this frame applies to it.
        finishUpdate();
        return;
    }
    if (takeState(kStateSaveBreak)) {
        // Joining the worker first keeps the counts still while the record is written.
        stopWorker();
        saveBreakDownloading();
    }
    if (takeState(kStateFailurePrompt)) {
        kdx_singlebyte::XString text;
        {
            // The text is copied so that the lock is free again before the prompt is built; a
            // worker reporting progress is not held up meanwhile.
            std::lock_guard<std::mutex> lock(m_StateLock);
            text = m_strFailureText;
        }
        if (MessageLayer* box =
                dsd::Prompt(this, text.c_str(), 3, nullptr, &CDownloadLayer::onNoNetCallback)) {
            box->setBtnText(1, dsd::tr("退出游戏"));
            box->setBtnText(2, dsd::tr("重  试"));
        }
    }
    if (takeState(kStateStopWorker)) {
        // The length is reset after the join, so the worker cannot write it back.
        stopWorker();
        m_nTotalLength = -1;
    }
    // On Wi-Fi this does not wait for an answer: the callback runs at once, clears the state word
    // and starts the download, so bits still waiting from the check are dropped.
    if (takeState(kStatePatchChosen)) confirmNetworkThen(&CDownloadLayer::onNoWifiCallback_DownloadUpdate);
    if (takeState(kStateNewClient)) {
        // Three cases: a market address leads to the store prompt, no address at all to a notice
        // that can only be closed by quitting, and a package address alone to the download after
        // the network test.
        if (!m_strMarketUrl.IsEmpty()) {
            if (MessageLayer* box = dsd::Prompt(this, dsd::tr(dsd::kMarketPrompt), 3, nullptr,
                                                &CDownloadLayer::onMarketCallback)) {
                box->setBtnText(1, dsd::tr("更  新"));
                box->setBtnText(2, dsd::tr("退  出"));
            }
        } else if (m_strClientUrl.IsEmpty()) {
            // Mask 2 offers only the second button, so the answer lacks the first button's bit and
            // onInstallApkCallback ends the game.
            if (MessageLayer* box = dsd::Prompt(this, dsd::tr(dsd::kStorePrompt), 2, dsd::tr("更  新"),
                                                &CDownloadLayer::onInstallApkCallback))
                box->setBtnText(2, dsd::tr("退  出"));
        } else {
            confirmNetworkThen(&CDownloadLayer::onNoWifiCallback_DownloadApk);
        }
    }
    if (takeState(kStateApkFailed)) {
        stopWorker();
        if (MessageLayer* box = dsd::Prompt(this, dsd::tr(dsd::kApkFailedPrompt), 2, dsd::tr("更  新"),
                                            &CDownloadLayer::onInstallApkCallback))
            box->setBtnText(2, dsd::tr("退  出"));
    }
    if (takeState(kStateApkReady)) {
        // What the package's preparation wrote is read here, on the main thread.
        dsd::ReloadInstalledFiles();
        if (MessageLayer* box = dsd::Prompt(this, dsd::tr(dsd::kApkReadyPrompt), 3, dsd::tr("更  新"),
                                            &CDownloadLayer::onInstallApkCallback)) {
            box->setBtnText(1, dsd::tr("安  装"), dsd::kApkReadyAutoPress);
            box->setBtnText(2, dsd::tr("退  出"));
        }
    }
    // Kept as the last step because startCheckUpdate resets the state word and may have a new
    // worker running before it returns.
    if (takeState(kStateCheckAgain)) startCheckUpdate();
}

void CDownloadLayer::showNoNetPrompt() {
    namespace dsd = downloadscene_detail;
    if (MessageLayer* box =
            dsd::Prompt(this, dsd::tr(dsd::kNoNetPrompt), 3, nullptr, &CDownloadLayer::onNoNetCallback)) {
        box->setBtnText(1, dsd::tr("退出游戏"));
        box->setBtnText(2, dsd::tr("重  试"));
    }
}

// Answers both the no-network prompt and the failure prompt. The first button quits; the other one
// retries if there is a network by now.
void CDownloadLayer::onNoNetCallback(unsigned int button) {
    namespace dsd = downloadscene_detail;
    if (button & MessageLayer::kResultFirst) {
        stopWorker();
        cocos2d::CCDirector::sharedDirector()->end();
        return;
    }
    if (dsd::NetState() != 0) {
        // The whole scene again; an interrupted download resumes from its record.
        if (AppDelegate* app = sharedAppDelegate()) app->initializeGame(false);
        return;
    }
    // Still offline: the settings are opened if the hook exists, and the prompt is put up again,
    // so this repeats until a network appears or the player quits.
    if (AppDelegate::s_pfnShowWirelessSettings) AppDelegate::s_pfnShowWirelessSettings();
    showNoNetPrompt();
}

// Without the market hook the address is only logged. Any answer other than the first button
// quits.
void CDownloadLayer::onMarketCallback(unsigned int button) {
    if (button & MessageLayer::kResultFirst) {
        // The store opens over the game; the scene stays.
        if (AppDelegate::s_pfnUpdateAppInMarket)
            AppDelegate::s_pfnUpdateAppInMarket(m_strMarketUrl.c_str());
        else
            cocos2d::CCLog("UpdateAppInMarket: %s", m_strMarketUrl.c_str());
        return;
    }
    stopWorker();
    cocos2d::CCDirector::sharedDirector()->end();
}

void CDownloadLayer::confirmNetworkThen(void (CDownloadLayer::*answer)(unsigned int)) {
    namespace dsd = downloadscene_detail;
    // The values work out like this: 0x10001 has bit 0 set and goes ahead at once; 0x10000 goes
    // ahead only when no_wifi_tip is not 0 and otherwise asks; 0 leads to the no-network prompt.
    const unsigned int net = dsd::NetState();
    if (net == 0) {
        showNoNetPrompt();
        return;
    }
    if ((net & 1u) || m_nNoWifiTip != 0) {
        (this->*answer)(MessageLayer::kResultFirst);
        return;
    }
    if (MessageLayer* box = dsd::Prompt(this, dsd::tr(dsd::kMobileDataPrompt), 3, nullptr, answer)) {
        box->setBtnText(1, dsd::tr("继  续"));
        box->setBtnText(2, dsd::tr("退  出"));
    }
}

// No worker may be running here. Clearing the stop flag would let an old one carry on, and
// clearing the word would lose its bits. The failure text and the activity version are left alone.
void CDownloadLayer::resetForWorker() {
    m_bStop = false;
    std::lock_guard<std::mutex> lock(m_StateLock);
    m_nState = 0;
    m_nPercent = -1;
    m_strProgressText.Empty();
}

void CDownloadLayer::onNoWifiCallback_DownloadUpdate(unsigned int button) {
    // A worker whose body has returned is still joinable until it is joined, so this is needed
    // even when the check has long finished. The method is reached from the prompt or directly
    // from confirmNetworkThen.
    stopWorker();
    if (!(button & MessageLayer::kResultFirst)) {
        cocos2d::CCDirector::sharedDirector()->end();
        return;
    }
    resetForWorker();
    cocos2d::CCLog("download update %s",
                   ResolveUpdateFileUrl(m_strPatchFile.c_str(), m_strUpdateUrl.c_str()).c_str());
    startWorker(&CDownloadLayer::_startDownloadUpdate);
}

void CDownloadLayer::onNoWifiCallback_DownloadApk(unsigned int button) {
    stopWorker();
    if (!(button & MessageLayer::kResultFirst)) {
        cocos2d::CCDirector::sharedDirector()->end();
        return;
    }
    resetForWorker();
    cocos2d::CCLog("download apk %s/%s", m_strUpdateUrl.c_str(), m_strClientUrl.c_str());
    startWorker(&CDownloadLayer::_startDownloadApk);
}

// Shared by three prompts. Only the package-ready one offers the first button, which leads to the
// install notice; the store and failed-download prompts can only end the game here.
void CDownloadLayer::onInstallApkCallback(unsigned int button) {
    namespace dsd = downloadscene_detail;
    stopWorker();
    if (!(button & MessageLayer::kResultFirst)) {
        cocos2d::CCDirector::sharedDirector()->end();
        return;
    }
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(dsd::kInstallNotice), packagePath().c_str());
    if (MessageLayer* box = dsd::Prompt(this, text.c_str(), 1, dsd::tr("安  装"),
                                        &CDownloadLayer::onInstallApkCallback_Affirm))
        box->setBtnText(1, dsd::tr("确定-%s"), dsd::kInstallAutoPress);
}

void CDownloadLayer::onInstallApkCallback_Affirm(unsigned int) {}

// Runs in a fixed order: the worker ends, the temporary files go, the frame rate is given back and
// the files are reloaded, and only then is the next scene chosen, so that it starts with the
// installed files.
void CDownloadLayer::finishUpdate() {
    namespace dsd = downloadscene_detail;
    stopWorker();
    unscheduleUpdate();
    clearTempFolder();
    // onExit still calls saveBreakDownloading when the scene is left, and it then finds the counts
    // at their starting values.
    m_nDownloaded = 0;
    m_nTotalLength = -1;
    AppDelegate* app = sharedAppDelegate();
    if (app) {
        app->setFrameIntervalLock(false);
        app->customAnimationInterval();
    }
    dsd::ReloadInstalledFiles();
    if (!app) return;

    kdx_singlebyte::XString activity;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        activity = m_strActivityVersion;
    }
    // With no activity version the application keeps whatever layout file it already has.
    if (!activity.IsEmpty()) app->setActivityLayoutFile(activity);

    // A plain bool, not an atomic one; reading it here relies on stopWorker above having joined
    // the worker.
    if (m_bConfigChanged) {
        // New configuration files: the whole start again, with a new update scene.
        app->initializeConfig();
        app->initializeGame(false);
        app->initializeChannel();
        return;
    }
    app->SwitchTo_LoginScene(true);
    AppDelegate::initializeGlobalAtt();
}

void CDownloadLayer::clearTempFolder() {
    namespace dsd = downloadscene_detail;
    // Without a folder there is nothing of ours to clear (and an empty path
    // must never mean the current directory).
    if (m_strTempFolder.IsEmpty()) return;
    // Trailing slashes are cut while more than one character is left: "/a/b//" becomes "/a/b", and
    // "///" shrinks to "/", which the next test refuses so that the root is not emptied.
    std::string folder = m_strTempFolder.c_str();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || folder == "/") return;
    dsd::ClearDir(folder, 0);
}

kdx_singlebyte::XString CDownloadLayer::resumeRecordPath() const {
    namespace dsd = downloadscene_detail;
    if (m_strTempFolder.IsEmpty()) return kdx_singlebyte::XString();
    return _kdxFileGetFullPathA(m_strTempFolder.c_str(), dsd::kResumeRecordName);
}

kdx_singlebyte::XString CDownloadLayer::patchArchivePath() const {
    namespace dsd = downloadscene_detail;
    // A reference such as "a/b/p.zip" yields p.zip directly below the temporary folder.
    const kdx_singlebyte::XString name = dsd::SafeFileName(m_strPatchFile.c_str());
    if (m_strTempFolder.IsEmpty() || name.IsEmpty()) return kdx_singlebyte::XString();
    return _kdxFileGetFullPathA(m_strTempFolder.c_str(), name.c_str());
}

kdx_singlebyte::XString CDownloadLayer::packagePath() const {
    namespace dsd = downloadscene_detail;
    // The package goes to the download folder rather than the temporary one, so clearTempFolder
    // does not remove it.
    const kdx_singlebyte::XString name = dsd::SafeFileName(m_strClientUrl.c_str());
    if (m_strDownloadFolder.IsEmpty() || name.IsEmpty()) return kdx_singlebyte::XString();
    return _kdxFileGetFullPathA(m_strDownloadFolder.c_str(), name.c_str());
}

void CDownloadLayer::startWorker(void (CDownloadLayer::*body)()) {
    // stopWorker leaves the stop flag set, which is why it is cleared again on the next line;
    // without that the new worker would see a stop request from its first moment. Assigning to a
    // thread that is still joinable would also terminate the program.
    stopWorker();
    m_bStop = false;
    try {
        // The thread uses this object directly and holds no reference to it, so the layer must
        // outlive it; onExit and the destructor both stop it. If the thread cannot be created, the
        // failure is logged and m_Worker stays not joinable.
        m_Worker = std::thread([this, body]() { (this->*body)(); });
    } catch (const std::system_error& error) {
        cocos2d::CCLog("CDownloadLayer: cannot start a worker: %s", error.what());
    }
}

// May be called repeatedly and without a worker. The caller must not hold the state lock: a worker
// waiting for it in addState could not finish, and the join would wait forever.
void CDownloadLayer::stopWorker() {
    m_bStop = true;
    if (!m_Worker.joinable()) return;
    // A blocked transfer returns once its connection is closed.
    if (m_pHttp) m_pHttp->Close();
    // A thread cannot join itself; the attempt would throw. A call made on the worker therefore
    // detaches it. Either way m_Worker is no longer joinable afterwards.
    if (m_Worker.get_id() == std::this_thread::get_id())
        m_Worker.detach();
    else
        m_Worker.join();
}

// Bits are added to those still waiting. Setting the same bit twice before a frame makes update
// act once.
void CDownloadLayer::addState(uint32_t bits) {
    std::lock_guard<std::mutex> lock(m_StateLock);
    m_nState |= bits;
}

// Reading and clearing under one lock means a bit set by a worker in between cannot be lost.
// Example: with 0x009 stored, taking 0x008 returns 0x008 and leaves 0x001.
uint32_t CDownloadLayer::takeState(uint32_t bits) {
    std::lock_guard<std::mutex> lock(m_StateLock);
    const uint32_t taken = m_nState & bits;
    m_nState &= ~bits;
    return taken;
}

// Leaves the bits in place, so looking does not take work away from update.
uint32_t CDownloadLayer::peekState() {
    std::lock_guard<std::mutex> lock(m_StateLock);
    return m_nState;
}

int CDownloadLayer::peekPercent() {
    std::lock_guard<std::mutex> lock(m_StateLock);
    return m_nPercent;
}

// The copy is made before the lock is released, so the caller gets a whole text even if a worker
// replaces it right after.
kdx_singlebyte::XString CDownloadLayer::peekProgressText() {
    std::lock_guard<std::mutex> lock(m_StateLock);
    return m_strProgressText;
}

}  // namespace Tessarine
