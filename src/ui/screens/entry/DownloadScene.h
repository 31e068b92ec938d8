#pragma once
// The first scene of every run: a 2 s splash, then the update check against
// the update service (a newer application, or a patch to download and
// install into the download folder), then the login scene. The work runs on
// one worker thread at a time (the check, a patch download with its install,
// or a package download); the worker never touches the screen: it stores
// progress and sets bits in a state word that the layer's per-frame update
// takes on the main thread.
//
// The scene's handlers and per-frame work are in DownloadScene.cpp, the
// workers in DownloadWorkers.cpp.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonScene.h"

class HttpConnect;

namespace Tessarine {

class CDownloadLayer;
class CProgressTimer;
class CTTFLabel;
class CommonSprite;

class CDownloadScene : public CommonScene {
public:
    CDownloadScene();
    ~CDownloadScene() override;

    // The scene with its layer, keypad on; null (logged "LoginScene::init()
    // failed: failed to create CLoginLayer") when the layer cannot be built.
    static CDownloadScene* create();
    bool init() override;
    // 0.
    int getSceneTag() override;
    CDownloadLayer* getDownloadLayer() const { return m_pDownloadLayer; }

protected:
    // A child of the scene; no reference of its own.
    CDownloadLayer* m_pDownloadLayer;
};

class CDownloadLayer : public CommonLayer {
public:
    enum {
        kTagBar = 91002,
        kTagLabel = 91003,
        kTagVersion = 91005,
        kTagMarker = 91006,
        kTagHidden = 91008,
        kTagSplash = 91009,
    };
    // The state word's bits.
    enum : uint32_t {
        kStateProgress = 0x001,       // progress changed
        kStateFinished = 0x002,       // nothing more to install: leave
        kStateSaveBreak = 0x004,      // stop the worker, save the resume record
        kStatePatchChosen = 0x008,    // confirm the network, then download
        kStateNewClient = 0x010,      // a newer application exists
        kStateApkReady = 0x020,       // the new package is downloaded and prepared
        kStateStopWorker = 0x080,     // stop the worker, forget the total length
        kStateApkFailed = 0x100,      // the package could not be downloaded
        kStateCheckAgain = 0x200,     // a patch was installed
        kStateFailurePrompt = 0x400,  // the retry prompt with the failure text
    };
    static const char* const kLayoutPath;  // "ui/config/ui_config_download.xml"
    static constexpr float kSplashSeconds = 2.0f;
    static constexpr double kUpdateFrameInterval = 0.1;
    static const int kCheckRounds = 5;
    static const int kApkAttempts = 8;

    CDownloadLayer();
    // Stops the worker.
    ~CDownloadLayer() override;

    // ---- the scene (DownloadScene.cpp) ----

    // Hides 91008, shows 91009, finds bar, label and marker (its x kept),
    // writes "版本号: 0.9.16" into 91005.
    bool initAfterCreate() override;
    // The engine's enter, the per-frame update, then startFlashAuth.
    void onEnter() override;
    // Stops the worker, saves the resume record, the engine's exit, no
    // per-frame update.
    void onExit() override;
    // "正在更新数据\n终止更新并退出游戏吗?"; answered by onBackKeyCallback.
    void keyBackClicked() override;
    void onBackKeyCallback(unsigned int button);
    // The 2 s splash on 91009 (when 91008 and 91009 exist), then startUpdateFlow.
    void startFlashAuth();
    void onSplashDone();
    // Waits for the translation load, takes the frame interval (0.1 s), sets
    // the download and temporary folders, then startCheckUpdate.
    void startUpdateFlow();
    // With a network: resets the state and starts the check worker (and the
    // launch notice); without: "没有网络" and the no-network prompt.
    void startCheckUpdate();
    // Under the state lock: bit 0x001, the percentage and the text.
    void setProgress(int percent, const char* text);
    // Takes the state word's bits in their order and acts on each.
    void update(float dt) override;

    // The prompts' answers.
    void showNoNetPrompt();
    void onNoNetCallback(unsigned int button);
    void onMarketCallback(unsigned int button);
    void onNoWifiCallback_DownloadUpdate(unsigned int button);
    void onNoWifiCallback_DownloadApk(unsigned int button);
    void onInstallApkCallback(unsigned int button);
    void onInstallApkCallback_Affirm(unsigned int button);

    // Sets the stop flag; with a worker running, closes the HTTP connection,
    // joins the worker and forgets it.
    void stopWorker();

    // ---- the workers (DownloadWorkers.cpp) ----

    void _startCheckUpdate();
    // Virtual so that a test can watch the codes and cut a transfer.
    virtual bool onCheckUpdateCallback(long done, long total);
    void _startDownloadUpdate();
    virtual bool onDownloadFileCallback(long done, long total);
    // 0 success, negative a broken archive, positive a local write failure
    // (the update history included).
    int _unzipUpdate(const char* archive);
    // Virtual so that a test can stop an install midway.
    virtual bool onUnzipFileCallback(long index, long count);
    // False when the history cannot be written.
    bool saveUpdateCompleted();
    // Main thread or worker.
    void saveBreakDownloading();
    void _startDownloadApk();
    bool onDownloadApkCallback(long done, long total);
    bool _cacheApk(const char* package);

    // ---- what the tests read ----
    uint32_t peekState();
    int peekPercent();
    kdx_singlebyte::XString peekProgressText();
    const kdx_singlebyte::XString& getUpdateUrl() const { return m_strUpdateUrl; }
    const kdx_singlebyte::XString& getPatchFile() const { return m_strPatchFile; }
    const kdx_singlebyte::XString& getPatchMD5() const { return m_strPatchMD5; }
    int getPatchVersion() const { return m_nPatchVersion; }
    const kdx_singlebyte::XString& getFailureText() const { return m_strFailureText; }
    bool isConfigChanged() const { return m_bConfigChanged; }
    bool isWorkerRunning() const { return m_Worker.joinable(); }
    CProgressTimer* getProgressBar() const { return m_pProgressBar; }
    CTTFLabel* getProgressLabel() const { return m_pProgressLabel; }
    CommonSprite* getMarker() const { return m_pMarker; }

protected:
    friend class CXmlLoader;

    // Stops any worker, then runs body on a new one.
    void startWorker(void (CDownloadLayer::*body)());
    // Before a new worker: the stop flag, the state word, the percentage and
    // the progress text cleared.
    void resetForWorker();
    // The progress of a download (patch or package): codes as failure texts,
    // running transfers with runningFormat and done, the start with waiting.
    // Returns the stop flag.
    bool reportDownloadProgress(long done, long total, const char* runningFormat, const char* waiting);
    // Sets bits under the state lock.
    void addState(uint32_t bits);
    // Takes (clears and returns) the given bits under the state lock.
    uint32_t takeState(uint32_t bits);
    // The network test of bits 0x008 and 0x010: no network -> the no-network
    // prompt; Wi-Fi, or mobile with "no_wifi_tip" -> answer(1) at once; mobile
    // otherwise -> the mobile-data prompt answered by answer.
    void confirmNetworkThen(void (CDownloadLayer::*answer)(unsigned int));
    // Bit 0x002's hand-over: the reloads, then the login scene (or, after a
    // configuration change, a new update scene).
    void finishUpdate();
    // Deletes everything inside the temporary folder.
    void clearTempFolder();
    // The resume record's, the patch archive's and the package's paths; empty
    // when the folder is unset or the name is not a plain file name.
    kdx_singlebyte::XString resumeRecordPath() const;
    kdx_singlebyte::XString patchArchivePath() const;
    kdx_singlebyte::XString packagePath() const;

    // Read on the main thread when a check starts, for the worker.
    std::vector<std::pair<kdx_singlebyte::XString, kdx_singlebyte::XString>> m_vUpdateServers;  // Url, Url2
    kdx_singlebyte::XString m_strPlatformFolder;
    int m_nNoWifiTip;

    kdx_singlebyte::XString m_strUpdateUrl;
    kdx_singlebyte::XString m_strUpdateUrl2;
    kdx_singlebyte::XString m_strDownloadFolder;
    kdx_singlebyte::XString m_strTempFolder;
    kdx_singlebyte::XString m_strPatchFile;
    kdx_singlebyte::XString m_strPatchMD5;
    long m_nDownloaded;
    long m_nTotalLength;
    int m_nPatchVersion;
    kdx_singlebyte::XString m_strClientUrl;
    kdx_singlebyte::XString m_strMarketUrl;
    int m_nNewClientVersion;
    // The activity file the version file names, once found or fetched; the
    // main thread hands it to the application. Written under the state lock,
    // like the failure text.
    kdx_singlebyte::XString m_strActivityVersion;
    // Written by the main thread, read by the worker and its callbacks.
    std::atomic<bool> m_bStop;
    bool m_bConfigChanged;
    std::thread m_Worker;

    CProgressTimer* m_pProgressBar;
    CTTFLabel* m_pProgressLabel;
    CommonSprite* m_pMarker;
    float m_fMarkerX;

    std::mutex m_StateLock;
    uint32_t m_nState;
    int m_nPercent;
    kdx_singlebyte::XString m_strProgressText;
    kdx_singlebyte::XString m_strFailureText;

    stl::shared_ptr<HttpConnect> m_pHttp;
};

}  // namespace Tessarine
