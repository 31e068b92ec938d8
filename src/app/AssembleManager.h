#pragma once
// On-demand resource packs: zip archives listed in "config/rn_assemble.xml"
// that are downloaded over HTTP (with resume) when the game first needs them
// and installed below "assemble/<title>/" of the download folder, a folder
// the file utilities then search like the download folder itself. One worker
// thread serves the queued requests; its reports reach the main thread
// through a list that Update drains once per frame.
//
// Main thread: Initialize, GetAssembleState, DownloadAssemble,
// CancelDownloadAssemble, Update, Destroy. Worker: download and install.

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ZipInstall.h"
#include "base/Delegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"

class HttpConnect;

namespace Tessarine {

class AssembleManager {
public:
    typedef KDX::Delegate<void(int, int, const kdx_singlebyte::XString&)> ProgressDelegate;

    // The total of a final failure report.
    static const int kFinalFailure = -1001;
    // The list and the pack marker.
    static const char* const kListPath;   // "config/rn_assemble.xml"
    static const char* const kMarkFile;   // "mark.txt"

    struct AssembleInfo {
        kdx_singlebyte::XString name;
        // 0 not installed, 1 installed, -1 being downloaded.
        std::atomic<int32_t> state;
        int32_t level;
        kdx_singlebyte::XString length;

        AssembleInfo() : state(0), level(0) {}
        AssembleInfo(const AssembleInfo& o)
            : name(o.name), state(o.state.load()), level(o.level), length(o.length) {}
        AssembleInfo& operator=(const AssembleInfo& o) {
            name = o.name;
            state.store(o.state.load());
            level = o.level;
            length = o.length;
            return *this;
        }
    };

    // A request (text = the pack name) or a report (text = what to show).
    struct DownloadEntry {
        int32_t done = 0;
        int32_t total = 0;
        kdx_singlebyte::XString text;
        ProgressDelegate callback;
    };

    AssembleManager();
    // Destroy, then closes and unlinks the semaphore. A subclass that
    // overrides onHttpProgress calls Destroy in its own destructor: the
    // worker may still be calling it.
    virtual ~AssembleManager();
    AssembleManager(const AssembleManager&) = delete;
    AssembleManager& operator=(const AssembleManager&) = delete;

    // Reads the pack list (a "../config/rn_assemble.xml" beside the download
    // folder replaces it whole), takes the first "ver" whose range holds 916,
    // notes which packs are installed and adds every pack's folder to the
    // download folders. False when the list does not load or no "ver" fits.
    bool Initialize(const char* path);
    // 2 for an unknown name (or an empty list); else the state (0, 1, -1),
    // with the pack's size text copied to length.
    int GetAssembleState(const char* name, kdx_singlebyte::XString& length);
    // 2 unknown; the state when not 0; else queues the request, starts the
    // worker when none runs and returns 0.
    int DownloadAssemble(const char* name, const ProgressDelegate& callback);
    // Empties the queue and asks the worker to stop; with wait, joins it.
    // Always true.
    bool CancelDownloadAssemble(bool wait);
    // Main thread, every frame: delivers the reports of the batch.
    void Update();
    // Stops and joins the worker, drops queued requests and reports.
    void Destroy();

    // ---- what tests and the dialog read ----
    const kdx_singlebyte::XString& getBaseUrl() const { return m_strBaseUrl; }
    const kdx_singlebyte::XString& getPackFolder() const { return m_strPackFolder; }
    const kdx_singlebyte::XString& getTempFolder() const { return m_strTempFolder; }
    const std::vector<AssembleInfo>& getPacks() const { return m_vAssembles; }
    bool isWorkerRunning();

    // Which of the reports of one batch are delivered (the rule of Update).
    static std::vector<DownloadEntry> SelectDeliveredReports(const std::list<DownloadEntry>& batch);

protected:
    // The worker's loop.
    void _threadMain();
    // One request.
    void _download(const DownloadEntry& request);
    // The HTTP client's progress for the current request; returns the stop
    // flag. Worker thread; virtual so that tests can hold a transfer.
    virtual bool onHttpProgress(long done, long total);
    // Installs the archive of name from the temporary folder: 0 done,
    // negative broken archive, positive local write failure.
    int _unzipAssemble(const kdx_singlebyte::XString& name, const DownloadEntry& report);
    void postReport(int32_t done, int32_t total, const kdx_singlebyte::XString& text,
                    const ProgressDelegate& callback);
    AssembleInfo* findPack(const char* name);
    // The semaphore: one wait (false when it failed), one post, and the
    // surplus posts dropped once no worker runs.
    bool waitSemaphore();
    void postSemaphore();
    void drainSemaphore();
    // Joins a started worker thread (running or finished) and drops the
    // surplus posts; main thread.
    void joinWorker();

    kdx_singlebyte::XString m_strBaseUrl;
    kdx_singlebyte::XString m_strPackFolder;
    kdx_singlebyte::XString m_strTempFolder;
    std::vector<AssembleInfo> m_vAssembles;

    std::mutex m_RequestLock;
    std::list<DownloadEntry> m_lstRequests;
    std::mutex m_ReportLock;
    std::list<DownloadEntry> m_lstReports;

    stl::shared_ptr<HttpConnect> m_pHttp;
    // Started by DownloadAssemble; m_bWorkerRunning (under the request lock)
    // says whether it still serves requests, the thread object is joined
    // before a new one starts and by Cancel(wait) and Destroy.
    std::thread m_Worker;
    bool m_bWorkerRunning;
    std::atomic<bool> m_bStop;
    sem_t* m_pSem;
    std::string m_strSemName;

    // The request the worker is on (worker only).
    DownloadEntry m_Current;
};

}  // namespace Tessarine
