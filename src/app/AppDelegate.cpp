/*
 * Runs the application from launch to exit: it loads the layered configuration and the player's
 * profile, sets up the view, and ties two TCP clients, sound and scenes together. Launch ends in
 * initializeGame, which binds the clients' delegates and shows the update scene or schedules a
 * handover. From then on the scheduler drives mainLoop and the frame-rate check, while connection
 * events reach the running scene through AppSceneHooks. Function-pointer hooks supply screens and
 * device services and are tested for null before use. The worker thread reads through the file
 * cache, so it is joined before the cache is deleted.
 */
#include "app/AppDelegate.h"
#include "app/LeadHeroServices.h"

#include <errno.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SimpleAudioEngine.h"
#include "app/AppPingScheduler.h"
#include "app/AssembleManager.h"
#include "app/DownFileManager.h"
#include "app/Language.h"
#include "app/PallwickTouchDispatcher.h"
#include "app/PlayerNotices.h"
#include "app/QMCacheFileUtils.h"
#include "base/KdxHelper.h"
#include "base/VMemFile.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/ccMacros.h"
#include "net/NetPacket.h"

namespace appdelegate_detail {

const char* const kBaseConfig = "config/rn_client.xml";
const char* const kGameConfig = "config/rn_client_game.xml";
const char* const kDownloadedConfig = "../config/rn_client.xml";
const char* const kAssembleList = "config/rn_assemble.xml";
const char* const kChannelConfig = "config/rn_channel.xml";
const char* const kProfileName = "rn_profile.xml";
const char* const kDefaultLanguage = "chs";

const float kDesignWidth = 1280.0f;
const float kDesignHeight = 720.0f;
// Aspect ratios (relative to 16:9) outside this band get show-all.
const float kShowAllBelow = 0.843f;
const float kShowAllAbove = 1.186f;
const double kFrameInterval = 1.0 / 30.0;
const double kLowEnergyFrameInterval = 0.05;
const float kAnimationCheckSeconds = 2.0f;
// Room reserved for a request frame; most fit without growing.
const size_t kSendReserve = 512;

// A decimal text as the configuration and the profile hold it; anything that
// is no number reads as 0, values beyond 32 bits are clamped.
int32_t DecimalValue(const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    // Parsing in 64 bits lets the clamp see values a 32-bit int cannot hold: "3000000000" becomes
    // 2147483647. Digits are read up to the first other character, so "12abc" gives 12.
    long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Level 81, not charging: what the device layer reports on this platform.
const unsigned int kDefaultBatteryState = 81;

// customAnimationInterval divides this value by 256 to get the charging state. The default of 81
// gives 0, so without a device hook the low-energy rate can apply.
unsigned int BatteryState() {
    return Tessarine::AppDelegate::s_pfnGetBatteryState ? Tessarine::AppDelegate::s_pfnGetBatteryState()
                                                          : kDefaultBatteryState;
}

// A port from the configuration; one a socket cannot use reads as 0, which
// fails the attempt instead of reaching some other port.
unsigned short PortValue(const char* text) {
    // Clamping before the range test matters: "4294967376" becomes INT32_MAX and is refused, where
    // plain truncation to 32 bits would have turned it into port 80.
    const int32_t port = DecimalValue(text);
    return port >= 0 && port <= 0xFFFF ? static_cast<unsigned short>(port) : 0;
}

// Without an update scene (a host that registers none): on the next frame it
// hands over the way the update scene does when it ends.
class StartupHandover : public cocos2d::CCObject {
public:
    // Zero interval, repeat count and delay make the selector fire once, on the next scheduler
    // update. By then initializeGame has returned, so the login scene is not shown from inside the
    // launch call.
    static void schedule() {
        StartupHandover* handover = new StartupHandover();
        // The scheduler keeps it until it has run once.
        cocos2d::CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
            schedule_selector(StartupHandover::run), handover, 0.0f, 0, 0.0f, false);
        handover->release();
    }
    void run(float) {
        if (Tessarine::AppDelegate* app = Tessarine::sharedAppDelegate()) {
            app->SwitchTo_LoginScene(true);
            Tessarine::AppDelegate::initializeGlobalAtt();
        }
    }
};

// Whether path names a regular file that can be opened for reading.
bool CanOpenFile(const std::string& path) {
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A directory also opens with O_RDONLY, so a successful open is not enough. The type is read
    // from the open descriptor, which describes the same file that was opened.
    struct stat st;
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

// The underscore form: the last character replaced by "_".
std::string UnderscoreForm(const std::string& name) {
    // On an empty name size() - 1 would wrap around and write outside the string. GetAudioRealPath
    // does pass an empty candidate when there is no download folder.
    if (name.empty()) return name;
    std::string s = name;
    s[s.size() - 1] = '_';
    return s;
}

// Adds the separator only where the folder lacks one. An empty writable path gives the bare name,
// which then resolves against the working directory.
std::string WritableFile(const char* name) {
    std::string folder = cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

// A single write may take only part of the data, so the loop moves on by what was accepted until
// nothing is left. An interrupted call is repeated; any other error gives up and may leave a
// partial file for the caller to remove.
bool WriteAll(int fd, const void* data, size_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    while (count > 0) {
        ssize_t n = ::write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Numbers the temporary files of SaveXmlToFile. Together with the process id it keeps two saves
// from choosing the same name, and being atomic it does so across threads too.
std::atomic<unsigned int> g_saveCounter(0);

// The menu items' click sound goes through the application's sound player.
void PlayClickSound(const char* file) {
    if (Tessarine::AppDelegate* app = Tessarine::sharedAppDelegate()) app->PlaySound(file, false);
}

// Merges one optional configuration layer; a layer that does not load is skipped.
void MergeLayer(kdx_singlebyte::XmlParse& config, const char* path) {
    // The layer is parsed into its own document, so a missing or broken file leaves config exactly
    // as it was. Errors are not logged because each of these layers is optional.
    kdx_singlebyte::XmlParse layer;
    if (Tessarine::LoadXmlFromFile(layer, path, false, true)) config.Merge(layer);
}

// The running scene when the screens say it is a CommonScene, else null.
cocos2d::CCScene* RunningCommonScene() {
    // A network event can arrive at a time when there is no director; asking first avoids creating
    // one just to look for a scene. A non-null result also proves that the scene hooks are set,
    // which is why the callers use getSceneHooks() without another test.
    if (!cocos2d::CCDirector::hasSharedDirector()) return nullptr;
    cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    if (!running) return nullptr;
    Tessarine::AppSceneHooks* hooks = Tessarine::AppDelegate::getSceneHooks();
    return hooks && hooks->isCommonScene(running) ? running : nullptr;
}

// A version the server asks for, as the version box shows it. A negative
// number (a malformed answer) has no a.b.c form: the box says it could not
// be read rather than show negative parts.
std::string RequiredVersionText(int version) {
    if (version < 0) return __language_translate_utf8("无法识别");
    return Tessarine::_to_version(version);
}

}  // namespace appdelegate_detail

namespace Tessarine {

// ---------------------------------------------------------------------------
// Files

cocos2d::CCByteArray* getFileData(const char* path, const char* mode, bool useCache) {
    if (!path || !mode) return nullptr;
    return cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path, mode, useCache);
}

// Returns false both when the file cannot be read and when its text does not parse. The document
// is not cleared here, so a caller that reuses one has to call Clear itself, as initializeConfig
// and loadProfile do.
bool LoadXmlFromFile(kdx_singlebyte::XmlParse& doc, const char* path, bool logErrors, bool useCache) {
    cocos2d::CCByteArray* data = getFileData(path, "rb", useCache);
    if (!data) {
        if (logErrors) cocos2d::CCLog("LoadXmlFromFile(%s) failed to load xml file", path ? path : "");
        return false;
    }
    bool ok = doc.Parse(reinterpret_cast<const char*>(data->getData()), data->getLength()) != nullptr;
    // The byte array belongs to this function once getFileData returns it. It is released after
    // parsing and before the result is examined, so both outcomes free it.
    data->release();
    // path needs no null test here: getFileData answers a null path with null, and that case has
    // already returned above.
    if (!ok && logErrors) cocos2d::CCLog("LoadXmlFromFile(%s) failed to serialize xml file", path);
    return ok;
}

// Writes the document to memory first, so a failure there never touches the disk. The bytes then
// go to a temporary file after a UTF-8 byte order mark, and only a complete, synced file is
// renamed over the target. False means the old file is still in place.
bool SaveXmlToFile(const kdx_singlebyte::XmlParse& doc, const char* path) {
    using namespace appdelegate_detail;
    if (!path || !path[0]) return false;
    VMemFile memory;
    // Empty and growing: the length is what the document writes.
    if (!memory.Open(nullptr, 0)) return false;
    const unsigned char zero = 0;
    if (!doc.Write(memory, 0) || memory.Write(&zero, 1) != 1) return false;

    // A temporary file in the same folder, so the rename replaces the old
    // file in one step and a failed write leaves it untouched.
    char suffix[64];
    // The first save of process 4211 gets the suffix ".tmp.4211.0", the next ".tmp.4211.1". O_EXCL
    // below makes a name that already exists fail the save instead of overwriting that file.
    std::snprintf(suffix, sizeof(suffix), ".tmp.%ld.%u", static_cast<long>(::getpid()),
                  g_saveCounter.fetch_add(1));
    const std::string target(path);
    const std::string temp = target + suffix;
    // The player's own files: no one else on the machine reads them.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    static const unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};
    bool ok = WriteAll(fd, kBom, sizeof(kBom)) &&
              WriteAll(fd, memory.GetMemory(), static_cast<size_t>(memory.GetLength())) && ::fsync(fd) == 0;
    // The descriptor is closed even after a failed write. An error from close also counts as
    // failure, since some file systems report a lost write only at that point, and the rename must
    // not follow one.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Yields null when there is no application object or when it is of another type. Code that can run
// without this delegate, such as the timers and the click sound, tests for that.
AppDelegate* sharedAppDelegate() {
    return dynamic_cast<AppDelegate*>(cocos2d::CCApplication::sharedApplication());
}

// ---------------------------------------------------------------------------
// AppDelegateScheduler

AppDelegateScheduler* AppDelegateScheduler::create() {
    // The object comes back autoreleased, so it has to be scheduled or retained before the current
    // pool is drained.
    AppDelegateScheduler* scheduler = new AppDelegateScheduler();
    scheduler->autorelease();
    return scheduler;
}

AppDelegateScheduler::~AppDelegateScheduler() {}

// The delegate is looked up on each tick instead of being stored, so a timer that is still
// scheduled after the delegate has gone finds null and does nothing.
void AppDelegateScheduler::update(float) {
    if (AppDelegate* app = sharedAppDelegate()) app->mainLoop();
}

void AppDelegateScheduler::onAnimationInterval(float) {
    if (AppDelegate* app = sharedAppDelegate()) app->customAnimationInterval();
}

// ---------------------------------------------------------------------------
// Construction

AppDelegate::AppDelegate()
    : m_DesignSize(appdelegate_detail::kDesignWidth, appdelegate_detail::kDesignHeight),
      m_nResolutionPolicy(cocos2d::kResolutionNoBorder),
      m_pHeroSettingsNode(nullptr),
      m_AuthSemaphore(),
      m_bAuthSemaphoreMade(false),
      m_bLaunchNoticeSent(false),
      m_strAuthName("unknown"),
      m_bShellReady(false),
      m_bFrameIntervalLock(false),
      m_bLowEnergyModel(false),
      m_nServerNumber(0),
      m_nServerPort(0),
      m_nServerId(0),
      m_nBagMode(0),
      m_pAnchorNodes(),
      m_pMainScene(nullptr),
      m_pRoleCreationScene(nullptr),
      m_pMainGameLayer(nullptr),
      m_pBattleScene(nullptr),
      m_pFileCache(nullptr),
      m_bMusicEnabled(true),
      m_bSoundEnabled(true),
      m_mapSoundPlayTimes(100),
      m_pNewbieComicScene(nullptr),
      m_pChargeGoods(nullptr),
      m_vTitleHolders(4) {
    // The run's managers, the pushed-file manager first.
    m_pDownFileManager = stl::shared_ptr<DownFileManager>::make();
    m_pAssembleManager = stl::shared_ptr<AssembleManager>::make();
    LeadHeroServices& models = GetLeadHeroServices();
    m_pVoiceChatCache = models.makeVoiceChatCache();
    m_pStore = models.makeStore();
    m_pVIPStore = models.makeVIPStore();
    // The result is kept because the destructor may only destroy a semaphore that was really made.
    m_bAuthSemaphoreMade = sem_init(&m_AuthSemaphore, 0, 0) == 0;
    if (!m_bAuthSemaphoreMade) cocos2d::CCLog("AppDelegate: the authorisation semaphore could not be made");
    // Every game frame is an answer for the heartbeat.
    NetDispatch::OnServerMsgReturn = KDX::Delegate<void()>(this, &AppDelegate::OnServerMsgReturn);
    cocos2d::CCMenuItem::setClickSoundPlayer(&appdelegate_detail::PlayClickSound);
}

AppDelegate::~AppDelegate() {
    // The player is cleared only while it is still this file's function, so one installed by other
    // code in the meantime stays. onExit makes the same test, and running both does no harm.
    if (cocos2d::CCMenuItem::getClickSoundPlayer() == &appdelegate_detail::PlayClickSound)
        cocos2d::CCMenuItem::setClickSoundPlayer(nullptr);
    // The translation load and the pack worker read through the file cache;
    // neither may outlive it.
    if (m_pAssembleManager) m_pAssembleManager->Destroy();
    m_WorkerThread.Join();
    destroyFileCache();
    releaseRunState();
    setChargeGoods(nullptr);
    // The clients are members and are destroyed after this body has run. With their delegates
    // emptied, an event raised during that time cannot call into a delegate object that is already
    // half destroyed.
    m_GameClient.m_ConnectDelegate = Iocp::Android::TcpClient::EventDelegate();
    m_GameClient.m_CloseDelegate = Iocp::Android::TcpClient::EventDelegate();
    m_GameClient.m_ReceiveDelegate = Iocp::Android::TcpClient::EventDelegate();
    m_SvrlistClient.m_ConnectDelegate = Iocp::Android::TcpClient::EventDelegate();
    m_SvrlistClient.m_CloseDelegate = Iocp::Android::TcpClient::EventDelegate();
    m_SvrlistClient.m_ReceiveDelegate = Iocp::Android::TcpClient::EventDelegate();
    if (m_bAuthSemaphoreMade) sem_destroy(&m_AuthSemaphore);
}

// Both onExit and the destructor come here; the null test makes the second call do nothing. The
// cache is unregistered from CCFileUtils before it is deleted, and only if it is still the
// registered one, so no file read goes through a dangling pointer.
void AppDelegate::destroyFileCache() {
    if (!m_pFileCache) return;
    m_pFileCache->purgeCachedEntries();
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    if (files->getCacheFileUtils() == m_pFileCache) files->setCacheFileUtils(nullptr);
    delete m_pFileCache;
    m_pFileCache = nullptr;
}

// The scene and layer pointers are borrowed and are only forgotten. The lead hero and the anchor
// nodes are held by this object, so those are really released.
void AppDelegate::releaseRunState() {
    m_pMainScene = nullptr;
    m_pRoleCreationScene = nullptr;
    m_pMainGameLayer = nullptr;
    m_pNewbieComicScene = nullptr;
    m_pLeadHero.reset();
    releaseAnchorNodes();
}

void AppDelegate::holdChargeGoods(AuthPurchaseInterface* goods, cocos2d::CCObject* object) {
    if (goods == m_pChargeGoods) return;
    // The new object is retained before the old one is released. If both interfaces belong to the
    // same object, the opposite order could drop its last reference and destroy it in between.
    if (object) object->retain();
    if (m_pChargeGoodsObject) m_pChargeGoodsObject->release();
    m_pChargeGoods = goods;
    m_pChargeGoodsObject = object;
}

void AppDelegate::releaseAnchorNodes() {
    // Iterating by reference lets each slot be set to null after its release, so the destructor
    // can repeat this after onExit without releasing a node twice.
    for (cocos2d::CCNode*& anchor : m_pAnchorNodes) {
        if (anchor) anchor->release();
        anchor = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Hooks (see AppDelegate.h)

void (*AppDelegate::s_pfnStartupRegistrations)() = nullptr;
// Left null, initializeGame schedules StartupHandover to reach the login scene. A hook that is set
// but returns null makes initializeGame, and with it the launch, fail.
cocos2d::CCScene* (*AppDelegate::s_pfnCreateUpdateScene)() = nullptr;
void (*AppDelegate::s_pfnReloadCommonLayoutData)() = nullptr;
void (*AppDelegate::s_pfnConfigLoaded)(kdx_singlebyte::XmlParse&) = nullptr;
void (*AppDelegate::s_pfnDestroyLeadHero)(QMHeroUnit*) = nullptr;
void (*AppDelegate::s_pfnExitRegistrations)() = nullptr;
// Without this hook, or when it returns 0, PostRunMeNotify leaves without marking the notice as
// sent, so a later call can still send it.
unsigned int (*AppDelegate::s_pfnGetNetState)() = nullptr;
unsigned int (*AppDelegate::s_pfnGetBatteryState)() = nullptr;
std::string (*AppDelegate::s_pfnGetDeviceDescript)() = nullptr;
void (*AppDelegate::s_pfnNotifyRunMe)(const char*, const char*, const char*) = nullptr;
void (*AppDelegate::s_pfnGameExitAuth)(bool) = nullptr;
void (*AppDelegate::s_pfnGamePaused)() = nullptr;
void (*AppDelegate::s_pfnUpdateAppInMarket)(const char*) = nullptr;
void (*AppDelegate::s_pfnShowWirelessSettings)() = nullptr;
// The returned node must carry a reference that the caller owns, as a plain new does:
// createAnchorNodes stores it without retaining it, and releaseAnchorNodes releases it.
cocos2d::CCNode* (*AppDelegate::s_pfnCreateAnchorNode)() = nullptr;
// The array holds the LiSha, WuHun and MingYan speeds in that order. It is a local of
// initializeGame, so the hook has to copy the values rather than keep the pointer.
void (*AppDelegate::s_pfnApplyUnitSpeeds)(const int32_t speeds[3]) = nullptr;
void (*AppDelegate::s_pfnForgetParsedFiles)(const char* path) = nullptr;

// ---------------------------------------------------------------------------
// Start-up and exit

bool AppDelegate::applicationDidFinishLaunching() {
    using namespace appdelegate_detail;
    // The order of start-up matters. The file cache and the packs come first because the
    // configuration is read through CCFileUtils, and the profile follows before anything that
    // depends on it: the frame interval needs the low-energy flag, and initializeGame needs the
    // last server and the music setting.
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    if (!m_pFileCache) {
        m_pFileCache = new QMCacheFileUtils();
        files->setCacheFileUtils(m_pFileCache);
    }
    initializePak2FileSystem();
    // The named factories live in the libraries above this one.
    if (s_pfnStartupRegistrations) s_pfnStartupRegistrations();
    files->setPopupNotify(false);
    if (!initializeConfig()) return false;
    cocos2d::CCLogDebug("init Config finished");
    loadProfile();

    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());

    // The scheduler keeps the object alive.
    AppDelegateScheduler* hooks = AppDelegateScheduler::create();
    cocos2d::CCScheduler* scheduler = director->getScheduler();
    scheduler->scheduleSelector(schedule_selector(AppDelegateScheduler::update), hooks, 0.0f, kCCRepeatForever,
                                0.0f, false);
    // The first check comes two seconds after launch. Until then the interval set further down
    // applies, and it considers the low-energy flag but not the charging state.
    scheduler->scheduleSelector(schedule_selector(AppDelegateScheduler::onAnimationInterval), hooks,
                                kAnimationCheckSeconds, kCCRepeatForever, kAnimationCheckSeconds, false);

    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    director->setOpenGLView(view);
    const cocos2d::CCSize frame = view->getFrameSize();
    m_nResolutionPolicy = cocos2d::kResolutionNoBorder;
    // An empty frame would divide by zero, so it keeps no-border. A 1024x768 frame gives 1.333 /
    // 1.778 = 0.75 and switches to show-all.
    if (frame.width > 0 && frame.height > 0) {
        const float r = (frame.width / frame.height) / (kDesignWidth / kDesignHeight);
        if (r < kShowAllBelow || r > kShowAllAbove) m_nResolutionPolicy = cocos2d::kResolutionShowAll;
    }
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                  static_cast<cocos2d::ResolutionPolicy>(m_nResolutionPolicy));

    director->setDisplayStats(false);
    director->setAnimationInterval(m_bLowEnergyModel ? kLowEnergyFrameInterval : kFrameInterval);

    // The visible area depends on the design size and policy, so it is read only after
    // setDesignResolutionSize, and the anchors are laid out from it.
    const cocos2d::CCPoint origin = view->getVisibleOrigin();
    const cocos2d::CCSize visible = view->getVisibleSize();
    createAnchorNodes(origin, visible);
    const cocos2d::CCRect& viewport = view->getViewPortRect();
    cocos2d::CCLogDebug("VisibleOrigin:%f,%f", origin.x, origin.y);
    cocos2d::CCLogDebug("VisibleOrigin:%f,%f", visible.width, visible.height);
    cocos2d::CCLogDebug("FrameSize:%f,%f", frame.width, frame.height);
    cocos2d::CCLogDebug("ViewPort.Point:%f,%f", viewport.origin.x, viewport.origin.y);
    cocos2d::CCLogDebug("ViewPort.Size:%f,%f", viewport.size.width, viewport.size.height);
    return initializeGame(true);
}

bool AppDelegate::initializeGame(bool first) {
    using namespace appdelegate_detail;
    static const char* const kSpeedKeys[3] = {"UnitMove/Speed_LiSha", "UnitMove/Speed_WuHun",
                                               "UnitMove/Speed_MingYan"};
    int32_t speeds[3];
    // A key missing from the configuration reads as an empty text and therefore as speed 0.
    for (int i = 0; i < 3; ++i) speeds[i] = DecimalValue(m_xmlConfig.FindAttribValueEx(kSpeedKeys[i]).c_str());
    if (s_pfnApplyUnitSpeeds) s_pfnApplyUnitSpeeds(speeds);

    // The name decides whether a saved server exists: without it, host and port are left alone.
    // saveProfile follows the same rule and drops the whole record when the name is empty.
    m_strServerName = m_xmlProfile.FindAttribValueEx("lastloginserver/name");
    if (!m_strServerName.IsEmpty()) {
        m_strServerHost = m_xmlProfile.FindAttribValueEx("lastloginserver/host");
        m_nServerPort = DecimalValue(m_xmlProfile.FindAttribValueEx("lastloginserver/port").c_str());
    }

    // ---- connections ----
    m_GameClient.m_ConnectDelegate = Iocp::Android::TcpClient::EventDelegate(this, &AppDelegate::onNewClientConnect);
    m_GameClient.m_CloseDelegate = Iocp::Android::TcpClient::EventDelegate(this, &AppDelegate::onCloseClientConnect);
    m_SvrlistClient.m_ConnectDelegate =
        Iocp::Android::TcpClient::EventDelegate(this, &AppDelegate::onNewSvrlistConnect);
    m_SvrlistClient.m_CloseDelegate =
        Iocp::Android::TcpClient::EventDelegate(this, &AppDelegate::onCloseSvrlistConnect);
    // ---- end connections ----
    m_GameClient.m_ReceiveDelegate =
        Iocp::Android::TcpClient::EventDelegate(static_cast<NetDispatch*>(this), &NetDispatch::onReceiveClientData);
    m_SvrlistClient.m_ReceiveDelegate =
        Iocp::Android::TcpClient::EventDelegate(static_cast<NetDispatch*>(this), &NetDispatch::onReceiveSvrlistData);

    const kdx_singlebyte::XString music = m_xmlProfile.FindAttribValueEx("set_up/music");
    // A profile without the setting counts as on; only a stored value that reads as 0 turns music
    // and sounds off.
    set_CanPlayMusic(music.IsEmpty() || DecimalValue(music.c_str()) != 0);

    if (first)
        PostRunMeNotify();
    else if (s_pfnReloadCommonLayoutData)
        s_pfnReloadCommonLayoutData();

    // The first launch and a later restart both come through here; first only tells showScene
    // whether it may run the scene on an empty stack.
    if (s_pfnCreateUpdateScene) {
        cocos2d::CCScene* updateScene = s_pfnCreateUpdateScene();
        if (!updateScene) return false;
        showScene(updateScene, first);
    } else {
        StartupHandover::schedule();
    }
    m_nBagMode = 0;
    return true;
}

void AppDelegate::PostRunMeNotify() {
    if (m_bLaunchNoticeSent) return;
    if (!s_pfnGetNetState || s_pfnGetNetState() == 0) return;
    // Set before the hook and the address are looked at, so once a network was seen the notice is
    // attempted at most once, even if it then turns out that nothing can be sent.
    m_bLaunchNoticeSent = true;
    cocos2d::CCLogDebug("NotifyRunMe");
    if (!s_pfnNotifyRunMe) return;
    // A bundle without a notice address sends no notice, rather than a post
    // that can only fail.
    const kdx_singlebyte::XString url = m_xmlConfig.FindAttribValueEx("NotifyRunMe/Url");
    if (url.IsEmpty()) return;
    const std::string device = s_pfnGetDeviceDescript ? s_pfnGetDeviceDescript() : std::string();
    s_pfnNotifyRunMe(url.c_str(), device.c_str(), m_strAuthName.c_str());
}

// An empty stack runs the scene if first is set, a stack deeper than one is unwound before the
// replacement, and everything else is a plain replacement.
void AppDelegate::showScene(cocos2d::CCScene* scene, bool first) {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // Running a scene over another one would stack them: a late "first" replaces.
    if (first && director->getSceneStackCount() == 0) {
        director->runWithScene(scene);
        return;
    }
    // A battle runs pushed over the kept main scene. Replacing the battle
    // alone would leave the town, with its HUD and screens, on the stack for
    // the rest of the run: it goes too, cleaned up as a pop past it would.
    if (director->getSceneStackCount() > 1) {
        director->popToRootScene();
        if (m_pMainScene && m_pMainScene != director->getRunningScene()) m_pMainScene->cleanup();
    }
    director->replaceScene(scene);
}

void AppDelegate::createAnchorNodes(const cocos2d::CCPoint& visibleOrigin, const cocos2d::CCSize& visibleSize) {
    // Fits the largest 1.6:1 box into the visible area. For 1280x720 the ratio 1.778 exceeds 1.6,
    // so the box is 1152x720 and 128 units of width stay free. A zero height skips the division
    // and takes the width-based branch.
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    cocos2d::CCSize box;
    if (H > 0 && W / H > 1.6f)
        box = cocos2d::CCSize(std::floor(H * 1.6f), H);
    else
        box = cocos2d::CCSize(W, std::floor(W / 1.6f));
    // Every anchor sits on the visible area, so all ten carry its origin (it
    // is not zero when the window is wider or taller than the design).
    const float freeW = W - box.width;
    const float freeH = H - box.height;
    // Anchor 0 covers the whole visible area and ignores the tables. Anchors 1 to 9 form a 3x3
    // grid, three columns to a row with row 0 at the bottom, and each factor says how much of the
    // free space lies before the box. With 128 units free, anchors 4, 5 and 6 start at x offsets
    // 0, 64 and 128.
    static const float kColumn[10] = {0, 0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
    static const float kRow[10] = {0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};
    for (int n = 0; n < kAnchorCount; ++n) {
        // Laying the anchors out again replaces the old nodes. Their reference is dropped here, so
        // a pointer taken from getAnchorNode earlier must be retained if it is to survive that.
        if (m_pAnchorNodes[n]) m_pAnchorNodes[n]->release();
        // Plain construction: the anchors are reference frames, never drawn
        // or touched, and belong to no parent.
        cocos2d::CCNode* anchor = s_pfnCreateAnchorNode ? s_pfnCreateAnchorNode() : new cocos2d::CCNode();
        if (n == 0) {
            anchor->setPosition(visibleOrigin);
            anchor->setContentSize(visibleSize);
        } else {
            anchor->setPosition(cocos2d::CCPoint(visibleOrigin.x + freeW * kColumn[n], visibleOrigin.y + freeH * kRow[n]));
            anchor->setContentSize(box);
        }
        m_pAnchorNodes[n] = anchor;
    }
}

// Valid indexes run from 0 to kAnchorCount - 1. The result is borrowed, and it is null before
// createAnchorNodes has run and after the anchors were released.
cocos2d::CCNode* AppDelegate::getAnchorNode(int index) const {
    if (index < 0 || index >= kAnchorCount) return nullptr;
    return m_pAnchorNodes[index];
}

// With the animation stopped the scheduler no longer ticks, so mainLoop does not update the
// network clients either until the application returns to the foreground.
void AppDelegate::applicationDidEnterBackground() {
    cocos2d::CCDirector::sharedDirector()->stopAnimation();
    CocosDenshion::SimpleAudioEngine::sharedEngine()->pauseBackgroundMusic();
    if (s_pfnGamePaused) s_pfnGamePaused();
}

void AppDelegate::applicationWillEnterForeground() {
    cocos2d::CCDirector::sharedDirector()->startAnimation();
    CocosDenshion::SimpleAudioEngine::sharedEngine()->resumeBackgroundMusic();
}

void AppDelegate::onExit() {
    if (s_pfnGameExitAuth) s_pfnGameExitAuth(true);
    // A translation load still running reads through the file cache and the
    // packs that go below.
    m_WorkerThread.Join();
    destroyFileCache();
    // Asking first avoids creating a director during exit only to clear its dispatcher.
    if (cocos2d::CCDirector::hasSharedDirector())
        cocos2d::CCDirector::sharedDirector()->setNativeTouchDispatcher(nullptr);
    // The profile can still be written after the file cache has gone, because SaveXmlToFile works
    // on plain file descriptors.
    saveProfile();
    m_pMainScene = nullptr;
    m_pRoleCreationScene = nullptr;
    m_pMainGameLayer = nullptr;
    if (m_pLeadHero) {
        // The hook runs while m_pLeadHero still holds the unit. It may detach the unit from other
        // objects but must not delete it, since the reset that follows gives up the reference.
        if (s_pfnDestroyLeadHero) s_pfnDestroyLeadHero(m_pLeadHero.get());
        m_pLeadHero.reset();
    }
    releaseAnchorNodes();
    if (s_pfnExitRegistrations)
        s_pfnExitRegistrations();
    else
        PlayerNotices::Get().PurgeToast();
    cocos2d::CCFileUtils::sharedFileUtils()->ClosePak2FileSys();
    if (m_pAssembleManager) m_pAssembleManager->Destroy();
    __language_destroy();
    if (cocos2d::CCMenuItem::getClickSoundPlayer() == &appdelegate_detail::PlayClickSound)
        cocos2d::CCMenuItem::setClickSoundPlayer(nullptr);
}

// ---------------------------------------------------------------------------
// Configuration and profile

bool AppDelegate::initializeConfig() {
    using namespace appdelegate_detail;
    m_xmlConfig.Clear();
    // The base file is the only layer that must load. Without it the function returns before the
    // assemble list and the translation are started, and the launch fails.
    if (!LoadXmlFromFile(m_xmlConfig, kBaseConfig, true, true)) return false;

    kdx_singlebyte::XString platformLayer;
    // The layer's name comes from m_strAuthName, which is "unknown" until SetAuth runs. SetAuth
    // therefore has to be called before the launch to select another file.
    platformLayer.Format("config/rn_client_%s.xml", m_strAuthName.c_str());
    MergeLayer(m_xmlConfig, platformLayer.c_str());
    // The downloaded update of the base file sits beside the download folder.
    std::vector<std::string> downloads = cocos2d::CCFileUtils::sharedFileUtils()->getDownloadPath();
    if (!downloads.empty()) {
        kdx_singlebyte::XString folder = _kdxFileFixupPathExA(downloads[0].c_str(), false);
        kdx_singlebyte::XString downloaded = _kdxFileGetFullPathA(folder.c_str(), kDownloadedConfig);
        MergeLayer(m_xmlConfig, downloaded.c_str());
    }
    MergeLayer(m_xmlConfig, kGameConfig);
    // The hook gets the document after the last merge and before the language is read, so a change
    // it makes to the language still takes effect.
    if (s_pfnConfigLoaded) s_pfnConfigLoaded(m_xmlConfig);

    if (m_pAssembleManager) m_pAssembleManager->Initialize(kAssembleList);

    kdx_singlebyte::XString language = m_xmlConfig.FindAttribValue("language");
    if (language.IsEmpty()) language = kDefaultLanguage;
    // A reload waits for the previous translation load before starting the next.
    m_WorkerThread.Join();
    // The thread may still be running after this function has returned, so the lambda captures its
    // own copy of the language rather than a pointer into the local string.
    const std::string lang(language.c_str());
    m_WorkerThread.Start(KDX::Delegate<void()>([lang] { __language_initialize(lang.c_str()); }));
    return true;
}

// The launch ignores this result, so start-up goes on even when no pack list could be loaded.
bool AppDelegate::initializePak2FileSystem() {
    return cocos2d::CCFileUtils::sharedFileUtils()->loadPak2FileList();
}

bool AppDelegate::initializeChannel() {
    m_xmlChannel.Clear();
    // On failure the channel document is left without a loaded configuration, while
    // m_strChannelName keeps its earlier value.
    if (!LoadXmlFromFile(m_xmlChannel, appdelegate_detail::kChannelConfig, true, true)) return false;
    m_strChannelName = m_xmlChannel.FindAttribValueEx("channel_net/name");
    return true;
}

bool AppDelegate::loadProfile() {
    using namespace appdelegate_detail;
    const std::string path = WritableFile(kProfileName);
    // A missing profile is normal on a first run, so nothing is logged and the launch does not
    // check the result. Every setting then falls back to how its reader treats an empty text: low
    // energy off, music on.
    bool loaded = LoadXmlFromFile(m_xmlProfile, path.c_str(), false, true);
    // A profile that does not parse is as good as none.
    if (!loaded) m_xmlProfile.Clear();
    m_bLowEnergyModel = DecimalValue(m_xmlProfile.FindAttribValueEx("set_up/low_energy").c_str()) != 0;
    return loaded;
}

bool AppDelegate::saveProfile() {
    // A document that was never loaded, or was cleared by loadProfile, has to be given its root
    // name before it is written.
    m_xmlProfile.m_NameText.name = "profile";
    if (!m_strServerName.IsEmpty()) {
        m_xmlProfile.AddAttribEx("lastloginserver/name") = m_strServerName;
        m_xmlProfile.AddAttribEx("lastloginserver/host") = m_strServerHost;
        m_xmlProfile.AddAttribEx("lastloginserver/port").Format("%d", static_cast<int>(m_nServerPort));
    } else {
        // Without this a server that is no longer chosen would stay in the file and be restored by
        // initializeGame on the next start.
        m_xmlProfile.DelNode("lastloginserver", 1);
    }
    const std::string path = appdelegate_detail::WritableFile(appdelegate_detail::kProfileName);
    return SaveXmlToFile(m_xmlProfile, path.c_str());
}

// The name is lowered because initializeConfig builds a file name from it, so "ABC" selects
// config/rn_client_abc.xml. Null becomes an empty name. The returned pointer belongs to
// m_strAuthName and is good only until that string changes.
const char* AppDelegate::SetAuth(const char* name) {
    m_strAuthName = name ? name : "";
    m_strAuthName.MakeLower();
    return m_strAuthName.c_str();
}

void* (*AppDelegate::s_pfnGlobalAttWorker)(void*) = nullptr;
std::atomic<unsigned> AppDelegate::s_nGlobalAttStarted(0);

// Each call starts another thread; nothing here checks whether an earlier one has finished.
// StartupHandover and every connectToServer call come through here, so the worker has to cope with
// being started more than once.
void AppDelegate::initializeGlobalAtt() {
    void* (*worker)(void*) = s_pfnGlobalAttWorker;
    if (!worker) {
        cocos2d::CCLog("AppDelegate::initializeGlobalAtt: no table loader");
        return;
    }
    // The worker detaches its own thread when it is done.
    pthread_t thread;
    const int rc = pthread_create(&thread, nullptr, worker, nullptr);
    if (rc != 0) {
        cocos2d::CCLog("AppDelegate::initializeGlobalAtt: pthread_create failed (%d)", rc);
        return;
    }
    // Counted only after pthread_create has succeeded, so the number reflects threads that were
    // really started.
    ++s_nGlobalAttStarted;
}

// Changes memory only; saveProfile writes name, host and port later, but not the id. A null or
// empty name makes that save remove the stored server.
void AppDelegate::setChosenServer(const char* name, const char* host, int32_t port, unsigned char id) {
    m_strServerName = name ? name : "";
    m_strServerHost = host ? host : "";
    m_nServerPort = port;
    m_nServerId = id;
}

// ---------------------------------------------------------------------------
// Per frame and timers

void AppDelegate::mainLoop() {
    // Both clients are updated on every scheduler tick, whatever scene is showing, so connections
    // can make progress during scene changes as well.
    m_GameClient.Update();
    m_SvrlistClient.Update();
    if (m_pAssembleManager) m_pAssembleManager->Update();
}

void AppDelegate::customAnimationInterval() {
    using namespace appdelegate_detail;
    // While the lock is set, the interval chosen by whoever set it is left alone. The next check
    // after it is cleared puts the normal value back.
    if (m_bFrameIntervalLock) return;
    double interval = kFrameInterval;
    if (m_bLowEnergyModel) {
        // The charging state sits above the low eight bits. 593 is 2 * 256 + 81 and gives 2, which
        // keeps 30 frames a second; a plain 81 gives 0 and drops to 20.
        const unsigned int charging = appdelegate_detail::BatteryState() / 256;
        // Charging (2) or full (5) keeps the full rate.
        interval = (charging == 2 || charging == 5) ? static_cast<double>(static_cast<float>(kFrameInterval))
                                                      : kLowEnergyFrameInterval;
    }
    cocos2d::CCDirector::sharedDirector()->setAnimationInterval(interval);
}

void AppDelegate::PurgeCachedData() {
    if (cocos2d::CCCacheFileUtils* cache = cocos2d::CCFileUtils::sharedFileUtils()->getCacheFileUtils())
        cache->purgeCachedEntries();
    if (s_pfnForgetParsedFiles) s_pfnForgetParsedFiles(nullptr);
    cocos2d::CCDirector::sharedDirector()->purgeCachedData();
#if defined(__GLIBC__)
    // What the scene left is free but still held by the allocator; give
    // the pages back, as the phone's purge gives them back.
    malloc_trim(0);
#endif
}

// ---------------------------------------------------------------------------
// Sound and music

kdx_singlebyte::XString AppDelegate::GetAudioRealPath(const char* name) {
    using namespace appdelegate_detail;
    // Looks for the file in the download folder, then there in the underscore form, then in the
    // bundle under both names. The first hit wins, so a downloaded file takes precedence over a
    // bundled one. An empty result means nothing was found.
    if (!name || !name[0]) return kdx_singlebyte::XString();
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    std::string candidate;
    // Absolute paths have to be accepted because PlayMusic remembers the resolved path, and
    // set_CanPlayMusic later hands that path back in to restart the music.
    if (name[0] == '/') {
        candidate = name;
    } else {
        // A name from data must stay inside the folders it is looked up in.
        if (!cocos2d::CCFileUtils::isConfinedName(name)) return kdx_singlebyte::XString();
        std::vector<std::string> downloads = files->getDownloadPath();
        if (!downloads.empty()) {
            kdx_singlebyte::XString folder = _kdxFileFixupPathExA(downloads[0].c_str(), false);
            candidate = _kdxFileGetFullPathA(folder.c_str(), name).c_str();
        }
    }
    if (CanOpenFile(candidate)) return kdx_singlebyte::XString(candidate.c_str());
    // With an empty candidate both this form and the test above simply fail, and the search moves
    // on to the bundle.
    const std::string underscored = UnderscoreForm(candidate);
    if (CanOpenFile(underscored)) return kdx_singlebyte::XString(underscored.c_str());

    std::string bundled = files->getIOSPath(name);
    if (!bundled.empty()) return kdx_singlebyte::XString(bundled.c_str());
    return kdx_singlebyte::XString(files->getIOSPath(UnderscoreForm(name).c_str()).c_str());
}

void AppDelegate::PlayMusic(const char* name, bool remember) {
    kdx_singlebyte::XString path = GetAudioRealPath(name);
    if (path.IsEmpty()) return;
    // Remembered even while music is off, so that switching it on starts the track that should be
    // playing now. A name that resolves to nothing has already returned and leaves the earlier
    // track remembered.
    if (remember) m_strCurrentMusic = path;
    if (m_bMusicEnabled) CocosDenshion::SimpleAudioEngine::sharedEngine()->playBackgroundMusic(path.c_str(), true);
}

// The remembered track is kept, so switching music off and on again would start it once more.
void AppDelegate::StopPlayMusic() {
    if (m_bMusicEnabled) CocosDenshion::SimpleAudioEngine::sharedEngine()->stopBackgroundMusic(false);
}

// A key that is not configured gives an empty name, which PlaySound answers with 0, the same value
// it uses for a sound it did not start.
unsigned int AppDelegate::PlayConfiguredSound(const char* key) {
    const kdx_singlebyte::XString file = getConfig().FindAttribValueEx(key);
    return PlaySound(file.c_str(), false);
}

unsigned int AppDelegate::PlaySound(const char* file, bool loop) {
    if (!file || !m_bSoundEnabled) return 0;
    kdx_singlebyte::XString path = GetAudioRealPath(file);
    const long long now = cocos2d::CCClock::nowMicros() / 1000;
    // The guard works on the resolved path, so two names that lead to the same file share one time
    // stamp.
    SoundTimeMap::iterator last = m_mapSoundPlayTimes.find(path);
    // A clock that went back does not silence the sound until it catches up.
    if (last != m_mapSoundPlayTimes.end() && now >= last->second && now - last->second < kSoundRepeatGuardMs)
        return 0;
    // Only an accepted request updates the time. A sound requested on every frame therefore still
    // plays again each time the guard period is over, instead of being silenced for as long as the
    // requests continue.
    m_mapSoundPlayTimes[path] = now;
    if (path.IsEmpty()) return 0;
    return CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect(path.c_str(), loop);
}

void AppDelegate::StopSound(unsigned int id) {
    CocosDenshion::SimpleAudioEngine::sharedEngine()->stopEffect(id);
}

void AppDelegate::StopAllSounds() {
    CocosDenshion::SimpleAudioEngine::sharedEngine()->stopAllEffects();
}

void AppDelegate::set_CanPlayMusic(bool on) {
    // Sound effects follow the switch on every call. The music part below runs only on a real
    // change, so repeating the current value neither restarts the track nor writes to the profile.
    m_bSoundEnabled = on;
    if (on == m_bMusicEnabled) return;
    // Has to be set before PlayMusic is called, which starts nothing while this flag is false.
    m_bMusicEnabled = on;
    if (on) {
        // A copy, because PlayMusic assigns m_strCurrentMusic while it still holds the pointer it
        // was given.
        const kdx_singlebyte::XString music = m_strCurrentMusic;
        PlayMusic(music.c_str(), true);
    } else {
        CocosDenshion::SimpleAudioEngine::sharedEngine()->stopBackgroundMusic(false);
    }
    m_xmlProfile.AddAttribEx("set_up/music").Format("%d", on ? 1 : 0);
}

// The frame interval itself does not change here. customAnimationInterval picks the flag up at its
// next run, about two seconds later at most while the scheduler is ticking.
void AppDelegate::set_LowEnergyModel(bool on) {
    m_bLowEnergyModel = on;
    m_xmlProfile.AddAttribEx("set_up/low_energy").Format("%d", on ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Connections

void AppDelegate::netSend(NetPacket& packet) {
    // A packet sent without a connection is dropped, not queued, and the caller is not told. The
    // heartbeat is not informed either, since nothing went out.
    if (m_GameClient.GetState() != Iocp::Android::TcpClient::kStateConnected) return;
    Ping_ClientMsgSend();
    NetWriteStream out;
    out.buffer.reserve(appdelegate_detail::kSendReserve);
    // A frame the 16-bit length cannot describe is never sent.
    if (!packet.WriteFrame(out)) return;
    m_GameClient.SendBuffer(out.buffer.data(), static_cast<long>(out.buffer.size()));
}

void AppDelegate::OnServerMsgReturn() {
    Ping_ServerMsgReturn();
}

// ---- connections ----

bool AppSceneHooks::isCommonScene(cocos2d::CCScene*) { return false; }
// The default hooks recognise no scene as common, so no connection event is passed on until a host
// overrides both functions.
void AppSceneHooks::onNetEvent(cocos2d::CCScene*, int, int) {}

bool AppDelegate::connectToServer(const KDX::Delegate<void()>& completion) {
    // The tables load while the connection is made (on every call).
    initializeGlobalAtt();
    // No attempt is made here, so the completion is discarded. The table loader above has been
    // started all the same.
    if (m_strServerHost.IsEmpty()) {
        PlayerNotices::Get().Toast(__language_translate_utf8("无法获得服务器信息"), 3, false);
        return false;
    }
    cocos2d::CCLog(__language_translate_format_utf8("connect server at %s : %d"), m_strServerHost.c_str(),
                   static_cast<int>(m_nServerPort));
    // A port the socket cannot use fails the attempt instead of reaching another one.
    const unsigned short port =
        m_nServerPort >= 0 && m_nServerPort <= 0xFFFF ? static_cast<unsigned short>(m_nServerPort) : 0;
    // Dropping an earlier connection here is no event for the scenes.
    m_GameClient.m_CloseDelegate = Iocp::Android::TcpClient::EventDelegate();
    m_GameClient.Connect(m_strServerHost.c_str(), port);
    // Restored right after the old connection was replaced, so that a later loss of the new one is
    // reported again.
    m_GameClient.m_CloseDelegate = Iocp::Android::TcpClient::EventDelegate(this, &AppDelegate::onCloseClientConnect);
    m_PendingConnect = completion;
    // True means only that an attempt was started. Its outcome arrives in onNewClientConnect.
    return true;
}

bool AppDelegate::connectToSvrlist() {
    using namespace appdelegate_detail;
    // A missing address or port is not caught here: the attempt is made with an empty host or port
    // 0, and the function returns true regardless. Callers learn the result from
    // onNewSvrlistConnect.
    const kdx_singlebyte::XString address = m_xmlConfig.FindAttribValueEx("svrlist_net/address");
    const unsigned short port = PortValue(m_xmlConfig.FindAttribValueEx("svrlist_net/port").c_str());
    // Dropping an earlier connection here is no event for the scenes.
    m_SvrlistClient.m_CloseDelegate = Iocp::Android::TcpClient::EventDelegate();
    m_SvrlistClient.Connect(address.c_str(), port);
    m_SvrlistClient.m_CloseDelegate =
        Iocp::Android::TcpClient::EventDelegate(this, &AppDelegate::onCloseSvrlistConnect);
    return true;
}

void AppDelegate::onNewClientConnect(Iocp::Android::TcpClient*, void*, long ok) {
    if (ok) {
        // A good connection clears the lost mark and starts the heartbeat before the handshake
        // goes out, because netSend already reports that frame to the heartbeat.
        m_bGameConnectionLost = false;
        cocos2d::CCLog("%s", __language_translate_utf8("connect server succeeded!"));
        InstallPingServerScheduler();
        // The handshake is the first frame of every game connection.
        NetPacket_IntIntString hello(6);
        // The client version goes first and the protocol version second;
        // ProcessPacket_VerifyVersion reads the server's answer in the same order.
        hello.n1 = kClientVersion;
        hello.n2 = kProtocolVersion;
        hello.str1 = m_xmlConfig.FindAttribValue("language");
        netSend(hello);
    }
    PlayerNotices::Get().CloseToast();
    if (cocos2d::CCScene* scene = appdelegate_detail::RunningCommonScene()) {
        // A good connection is a developer's trace; a failed one is news.
        if (ok)
            cocos2d::CCLogDebug("===============onNewClientConnect ok========================");
        else
            cocos2d::CCLog("===============Reconnect failed========================");
        // The second argument names the connection, 0 for the game server and 1 for the server
        // list. The third is 0 for connected, -1 for a failed attempt and 1 for an established
        // connection that closed.
        getSceneHooks()->onNetEvent(scene, 0, ok ? 0 : -1);
    }
    // Announced: the scene has run or dropped the completion by now.
    m_PendingConnect = KDX::Delegate<void()>();
}

void AppDelegate::onCloseClientConnect(Iocp::Android::TcpClient*, void*, long hadConnected) {
    cocos2d::CCLog("%s", __language_translate_utf8("connect server closed!"));
    UninstallPingServerScheduler();
    PlayerNotices::Get().CloseToast();
    // An attempt that never connected ends here: the heartbeat and the toast are cleaned up, but
    // it is no lost connection, and the scene gets no close event for it.
    if (!hadConnected) return;
    m_bGameConnectionLost = true;
    if (cocos2d::CCScene* scene = appdelegate_detail::RunningCommonScene()) {
        cocos2d::CCLog("===============Reconnect failed========================");
        getSceneHooks()->onNetEvent(scene, 0, 1);
    }
}

void AppDelegate::onNewSvrlistConnect(Iocp::Android::TcpClient*, void*, long ok) {
    PlayerNotices::Get().CloseToast();
    if (cocos2d::CCScene* scene = appdelegate_detail::RunningCommonScene())
        getSceneHooks()->onNetEvent(scene, 1, ok ? 0 : -1);
}

void AppDelegate::onCloseSvrlistConnect(Iocp::Android::TcpClient*, void*, long hadConnected) {
    PlayerNotices::Get().CloseToast();
    if (!hadConnected) return;
    if (cocos2d::CCScene* scene = appdelegate_detail::RunningCommonScene()) getSceneHooks()->onNetEvent(scene, 1, 1);
}

void AppDelegate::ProcessPacket_VerifyVersion(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    // Only the protocol decides; the client version is for the message.
    if (packet.n2 == kProtocolVersion) return;
    // Closed before the message is shown, so the mismatched connection is not kept while the
    // player reads it.
    m_GameClient.Close();
    if (packet.n1 < 0 || packet.n2 < 0)
        cocos2d::CCLog("ProcessPacket_VerifyVersion: no version in the answer (client %d, protocol %d)",
                       packet.n1, packet.n2);
    char text[512];
    std::snprintf(text, sizeof(text),
                  __language_translate_format_utf8(
                      "当前 客户端版本 %s\n网络协议版本 %s\n需求 客户端版本: %s\n网络协议版本 %s"),
                  _to_version(kClientVersion).c_str(), _to_version(kProtocolVersion).c_str(),
                  appdelegate_detail::RequiredVersionText(packet.n1).c_str(),
                  appdelegate_detail::RequiredVersionText(packet.n2).c_str());
    PlayerNotices::Message(text, __language_translate_utf8("版本错误"));
}

void AppDelegate::ProcessPacket_Ping(Iocp::Android::TcpClient*, NetPacket_Ping&) {}

// ---- end connections ----

// The server list's error reply: ProcessPacket_Error, the result packet's handler.
void AppDelegate::OnSvrlistError(Iocp::Android::TcpClient* client, NetPacket_IntString& packet) {
    ProcessPacket_Error(client, packet);
}

void AppDelegate::OnSvrlistServers(Iocp::Android::TcpClient* client, NetPacket_ListGameServer& packet) {
    ProcessPacket_ListServer(client, packet);
}

bool AppDelegate::DispatchGamePacket(Iocp::Android::TcpClient* client, unsigned short id,
                                     const NetReadStream& stream) {
    // The login handlers get the packet first. Once they report it as handled, the general
    // dispatch never sees it, so an id known to both is served by the login side.
    return DispatchLoginPacket(client, id, stream) || NetDispatch::DispatchGamePacket(client, id, stream);
}

}  // namespace Tessarine
