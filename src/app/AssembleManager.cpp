/*
 * Reads an XML list of downloadable packs, then fetches and unzips them one at a time on a worker
 * thread. Initialize picks the entry for the client version and fills the pack table;
 * DownloadAssemble queues a request, starts the worker if needed and posts a semaphore. The worker
 * downloads an archive to the temporary folder, unzips it into the pack's own folder and queues
 * reports, which reach their callbacks when Update is called. Requests and the stop and running
 * flags are written under m_RequestLock, reports wait under m_ReportLock, and a pack's atomic
 * state is what both threads consult.
 */
#include "app/AssembleManager.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/HttpConnect.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

namespace assemblemanager_detail {

using kdx_singlebyte::XString;

// The client version the "ver" ranges are matched against.
const long kClientVersion = 916;

// Joined to the download folder, so the leading ".." places it beside that folder rather than
// inside it.
const char* const kReplacementList = "../config/rn_assemble.xml";
const char* const kPackFolderName = "assemble/";

// These texts are handed to the translation functions first and filled in afterwards, so a
// translation must keep the same placeholders in the same order as the Format calls supply
// arguments.
const char* const kTextAlreadyDone = "数据包已经下载完毕";
const char* const kTextDownloadFailed = "%s下载失败，请稍后重试";
const char* const kTextDownloaded = "%s下载完毕";
const char* const kTextInstalled = "%s下载成功";
const char* const kTextDamaged = "%s数据损坏，请稍后重试";
const char* const kTextNoSpace = "下载%s时写入数据失败，请检查是否有足够的存储空间";
const char* const kTextProgress = "%s(%d%%)......";
const char* const kTextNoTotal = "%s(0)......";
const char* const kTextOtherCode = "下载数据包失败,失败代码:%d";
const char* const kTextUnzipEntry = "解压 %s(%d/%d)......";
const char* const kTextUnzipDone = "解压 %s(完成)......";

// The HTTP client's error codes -1 .. -5.
const char* HttpErrorText(long code) {
    // A null result tells onHttpProgress to fall back to the text that prints the number itself.
    switch (code) {
        case -1: return "下载数据包失败,无法获取文件";
        case -2: return "下载数据包失败,重定向文件失败";
        case -3: return "下载数据包失败,打开本地文件失败";
        case -4: return "下载数据包失败,写入本地文件失败";
        case -5: return "下载数据包失败,下载文件失败";
        default: return nullptr;
    }
}

// Codes without a text of their own, whatever their value, are reported as an unreadable archive.
const char* UnzipErrorText(int code) {
    switch (code) {
        case Tessarine::ZipInstallWalk::kErrOpenArchive: return "解压数据包失败,无法打开压缩文件";
        case Tessarine::ZipInstallWalk::kErrOpenLocal: return "解压数据包失败,打开本地文件失败";
        case Tessarine::ZipInstallWalk::kErrWriteLocal: return "解压数据包失败,写入本地文件失败";
        default: return "解压数据包失败,无法读取压缩文件";
    }
}

// Reports carry 32-bit numbers while sizes and counts are long: out-of-range values stick to the
// nearest limit instead of wrapping to the other sign.
int32_t ClampInt32(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// An attribute read as a C integer: absent or not a number is 0.
long ReadInteger(const XString& text) {
    // strtoll sets errno only on failure, so a value left by an earlier call would be taken for an
    // overflow here.
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) v = v < 0 ? LLONG_MIN : LLONG_MAX;
    return ClampInt32(v);
}

XString Translated(const char* text) {
    return XString(__language_translate_utf8(text));
}

XString FormattedName(const char* format, const XString& name) {
    XString text;
    text.Format(__language_translate_format_utf8(format), name.c_str());
    return text;
}

// The list comes from a file an update may replace: a pack name must be a
// bare file name, or its folder and archive would lie outside the pack and
// temporary folders.
bool IsPackFileName(const XString& name) {
    if (!_kdxIsPlainFileName(name.c_str(), name.GetLength())) return false;
    // "...zip" has the title "..": its folder would be the download folder.
    const XString title = _kdxFileGetTitleA(name.c_str());
    return !title.IsEmpty() && title != XString(".") && title != XString("..");
}

// A directory of that name does not count, so a folder called like the mark file cannot pass for
// an installed pack.
bool RegularFileExists(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The result goes to GetFile as the size already on disk; a missing file, a non-regular file and a
// failed stat all give 0.
long FileSizeOrZero(const char* path) {
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
    return st.st_size > LONG_MAX ? LONG_MAX : static_cast<long>(st.st_size);
}

typedef std::function<void(int32_t, int32_t, const XString&)> ReportFn;

// The pack install: the shared zip walk with this installer's reports.
class AssembleInstallWalk : public Tessarine::ZipInstallWalk {
public:
    AssembleInstallWalk(const XString& name, ReportFn report) : m_strName(name), m_fnReport(std::move(report)) {
        m_bYieldBetweenEntries = true;
    }

protected:
    // The total is one more than the entry count, because SelectDeliveredReports takes done equal
    // to total as completion. With 3 entries the last walk report reads 3 of 4, leaving the true
    // end to the report _download posts.
    bool onEntry(long index, long count) override {
        XString text;
        text.Format(__language_translate_format_utf8(kTextUnzipEntry), m_strName.c_str(), ClampInt32(index),
                    ClampInt32(count));
        m_fnReport(ClampInt32(index), ClampInt32(static_cast<long long>(count) + 1), text);
        return false;
    }
    // The code travels in the total field with done at 0; _download still posts its own final
    // failure after the walk returns.
    void onError(int code) override { m_fnReport(0, code, Translated(UnzipErrorText(code))); }
    void onFinished(long count) override {
        m_fnReport(ClampInt32(count), ClampInt32(static_cast<long long>(count) + 1),
                   FormattedName(kTextUnzipDone, m_strName));
    }

private:
    XString m_strName;
    ReportFn m_fnReport;
};

}  // namespace assemblemanager_detail

namespace Tessarine {

using kdx_singlebyte::XString;

const char* const AssembleManager::kListPath = "config/rn_assemble.xml";
const char* const AssembleManager::kMarkFile = "mark.txt";

AssembleManager::AssembleManager() : m_bWorkerRunning(false), m_bStop(false), m_pSem(SEM_FAILED) {
    m_pHttp = stl::shared_ptr<HttpConnect>::make();
    // Process id and address: parallel processes and managers never share one.
    char name[96];
    std::snprintf(name, sizeof(name), "/AssembleManager.sem.%ld.%p", static_cast<long>(getpid()),
                  static_cast<void*>(this));
    m_strSemName = name;
    // The count starts at 0, so a worker sleeps until the first post. If opening fails the manager
    // stays usable: waiting then returns at once, and posting and draining do nothing.
    m_pSem = sem_open(name, O_CREAT, 0644, 0);
    if (m_pSem == SEM_FAILED) cocos2d::CCLog("AssembleManager: sem_open %s failed (%d)", name, errno);
}

AssembleManager::~AssembleManager() {
    // The worker may be asleep on the semaphore, so it has to be joined before the semaphore is
    // closed.
    Destroy();
    if (m_pSem != SEM_FAILED) {
        sem_close(m_pSem);
        // A named semaphore outlives its handles; without the unlink the name would remain in the
        // system after the process ends.
        sem_unlink(m_strSemName.c_str());
        m_pSem = SEM_FAILED;
    }
}

bool AssembleManager::Initialize(const char* path) {
    using namespace assemblemanager_detail;
    // The worker reads the base address and keeps a pointer into m_vAssembles while it downloads,
    // so it must have ended before either is reset. From here on a failure returns false with an
    // empty pack table.
    Destroy();
    m_vAssembles.clear();
    m_strBaseUrl.Empty();
    m_bStop = false;

    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    m_strTempFolder = _kdxFileFixupPathExA(files->getTempPath().c_str(), false);
    const std::vector<std::string> downloads = files->getDownloadPath();
    XString downloadFolder;
    if (!downloads.empty()) downloadFolder = _kdxFileFixupPathExA(downloads[0].c_str(), false);
    m_strPackFolder = downloadFolder.IsEmpty() ? XString()
                                               : _kdxFileGetFullPathA(downloadFolder.c_str(), kPackFolderName);

    kdx_singlebyte::XmlParse doc;
    if (!path || !LoadXmlFromFile(doc, path, true, false)) return false;
    if (!downloadFolder.IsEmpty()) {
        const XString replacementPath = _kdxFileGetFullPathA(downloadFolder.c_str(), kReplacementList);
        kdx_singlebyte::XmlParse replacement;
        if (LoadXmlFromFile(replacement, replacementPath.c_str(), false, false)) {
            // A replacement takes the place of the whole list; nothing of the first one is kept.
            // When it cannot be loaded, the list from path stays in use. That first list must load
            // in either case.
            doc.Clear();
            doc.Merge(replacement);
        }
    }

    XString baseUrl = doc.FindAttribValue("url");
    kdx_singlebyte::XmlNode* ver = nullptr;
    long pos = 0;
    while (kdx_singlebyte::XmlNode* candidate = doc.FindNextNode(pos, "ver")) {
        // Both ends are inclusive and the first match wins: min 900 and max 920 accept 916. A
        // missing attribute reads as 0, so a missing min sets no lower bound, while a missing max
        // never matches.
        if (ReadInteger(candidate->FindAttribValue("min")) <= kClientVersion &&
            ReadInteger(candidate->FindAttribValue("max")) >= kClientVersion) {
            ver = candidate;
            break;
        }
    }
    if (!ver) {
        cocos2d::CCLog("AssembleManager: %s has no pack list for version %ld", path, kClientVersion);
        return false;
    }
    // Plain concatenation: the entry's part is appended to the document's part with no separator
    // added.
    m_strBaseUrl = baseUrl + ver->FindAttribValue("url");

    pos = 0;
    while (kdx_singlebyte::XmlNode* lvl = ver->FindNextNode(pos, "lvl")) {
        AssembleInfo info;
        info.name = lvl->FindAttribValue("name");
        if (!IsPackFileName(info.name)) {
            cocos2d::CCLog("AssembleManager: the pack name \"%s\" is not a file name; skipped", info.name.c_str());
            continue;
        }
        info.level = static_cast<int32_t>(ReadInteger(lvl->FindAttribValue("level")));
        info.length = lvl->FindAttribValue("length");
        if (!m_strPackFolder.IsEmpty()) {
            const XString folder =
                _kdxFileGetFullPathA(m_strPackFolder.c_str(), _kdxFileGetTitleA(info.name.c_str()).c_str());
            const XString mark = _kdxFileGetFullPathA(folder.c_str(), kMarkFile);
            // The installed state is derived from the disk, so a pack with its mark file is
            // recognised after a restart and DownloadAssemble will not queue it.
            info.state = RegularFileExists(mark.c_str()) ? 1 : 0;
            // Listed once: the file search looks into every pack folder after
            // the download folder.
            files->addDownloadPath(folder.c_str());
        }
        // Growth may move the elements, which is harmless only because no worker runs during
        // Initialize. Afterwards the table keeps its size, so pointers from findPack hold until
        // the next Initialize.
        m_vAssembles.push_back(info);
    }
    return true;
}

// With duplicate names the first entry is the one found, so its state stands for them all.
AssembleManager::AssembleInfo* AssembleManager::findPack(const char* name) {
    if (!name) return nullptr;
    for (AssembleInfo& info : m_vAssembles)
        if (info.name == XString(name)) return &info;
    return nullptr;
}

// Returns 2 for an unknown name and leaves length untouched. Otherwise 0 is not installed, 1
// installed and -1 being worked on; a request still waiting in the queue reads as 0.
int AssembleManager::GetAssembleState(const char* name, XString& length) {
    AssembleInfo* pack = findPack(name);
    if (!pack) return 2;
    length = pack->length;
    return pack->state.load();
}

// A result of 0 means the request was queued; any other value means the callback was not kept and
// will not be called. Asking twice before the worker takes up the pack queues both requests, and
// once the first has succeeded the second is answered with the "already done" report.
int AssembleManager::DownloadAssemble(const char* name, const ProgressDelegate& callback) {
    AssembleInfo* pack = findPack(name);
    if (!pack) return 2;
    const int state = pack->state.load();
    if (state != 0) return state;

    bool start = false;
    {
        std::lock_guard<std::mutex> lock(m_RequestLock);
        DownloadEntry request;
        request.text = pack->name;
        request.callback = callback;
        m_lstRequests.push_back(request);
        // Lifts the stop left by an earlier cancel, which would make the worker end without taking
        // this request.
        m_bStop = false;
        // A worker that has decided to end has cleared the flag under this
        // lock, so the request just queued is never left without one.
        if (!m_bWorkerRunning) {
            m_bWorkerRunning = true;
            start = true;
        }
    }
    if (start) {
        // The previous thread has ended or is about to: nothing holds it up.
        if (m_Worker.joinable()) m_Worker.join();
        m_Worker = std::thread([this] { _threadMain(); });
    }
    // One post per request matches the one wait per request in _threadMain. The semaphore
    // remembers the post, so it does not matter whether the new thread is waiting yet.
    postSemaphore();
    return 0;
}

// Requests still queued are dropped without any report to their callbacks. With wait false the
// call may return while the worker is still finishing its current pack.
bool AssembleManager::CancelDownloadAssemble(bool wait) {
    bool running;
    {
        std::lock_guard<std::mutex> lock(m_RequestLock);
        m_lstRequests.clear();
        m_bStop = true;
        running = m_bWorkerRunning;
    }
    // A transfer blocked on the network returns now.
    m_pHttp->Close();
    // Wakes a worker asleep on the semaphore, so that it sees the stop flag and ends.
    if (running) postSemaphore();
    if (wait && m_Worker.joinable()) {
        joinWorker();
        if (running) {
            std::lock_guard<std::mutex> lock(m_RequestLock);
            m_bStop = false;
        }
    }
    return true;
}

// Ends the worker and also discards reports not yet delivered, final ones included, so their
// callbacks will not run. The manager can take new requests afterwards.
void AssembleManager::Destroy() {
    {
        std::lock_guard<std::mutex> lock(m_RequestLock);
        m_lstRequests.clear();
        m_bStop = true;
    }
    if (m_pHttp) m_pHttp->Close();
    if (m_Worker.joinable()) {
        postSemaphore();
        joinWorker();
    }
    {
        // Cleared only after the join, since a running worker could still add reports behind it.
        std::lock_guard<std::mutex> lock(m_ReportLock);
        m_lstReports.clear();
    }
    std::lock_guard<std::mutex> lock(m_RequestLock);
    m_bStop = false;
}

// True from the moment DownloadAssemble decides to start a thread until the worker decides to end,
// not merely while a transfer runs.
bool AssembleManager::isWorkerRunning() {
    std::lock_guard<std::mutex> lock(m_RequestLock);
    return m_bWorkerRunning;
}

// Callbacks run on the thread that calls this, and nothing is delivered until it is called.
void AssembleManager::Update() {
    std::list<DownloadEntry> batch;
    {
        std::lock_guard<std::mutex> lock(m_ReportLock);
        // Swapping takes the whole queue at once, so the worker is hardly held up when it posts.
        batch.swap(m_lstReports);
    }
    if (batch.empty()) return;
    // Callbacks run without the lock: they may ask for the next pack.
    const std::vector<DownloadEntry> delivered = SelectDeliveredReports(batch);
    for (const DownloadEntry& report : delivered) report.callback(report.done, report.total, report.text);
}

// Thins a batch so that callbacks are not flooded: it keeps final reports, the one just before
// each final report, and the last of the batch. From 10/101, 20/101, 30/101 and 100/100 only
// 30/101 and 100/100 are delivered.
std::vector<AssembleManager::DownloadEntry> AssembleManager::SelectDeliveredReports(
    const std::list<DownloadEntry>& batch) {
    std::vector<const DownloadEntry*> withCallback;
    for (const DownloadEntry& report : batch)
        if (report.callback) withCallback.push_back(&report);
    // A total below 1 marks a failure, equal numbers mark completion, such as 1/1 or 100/100.
    auto isFinal = [](const DownloadEntry& r) { return r.total < 1 || r.total == r.done; };
    std::vector<DownloadEntry> delivered;
    for (size_t i = 0; i < withCallback.size(); ++i) {
        const DownloadEntry& report = *withCallback[i];
        const bool last = i + 1 == withCallback.size();
        if (isFinal(report) || last || isFinal(*withCallback[i + 1])) delivered.push_back(report);
    }
    return delivered;
}

// ---- the worker ----

bool AssembleManager::waitSemaphore() {
    // Without a semaphore the queue alone decides: the worker ends once it
    // finds it empty, and DownloadAssemble starts a new one.
    if (m_pSem == SEM_FAILED) return true;
    for (;;) {
        if (sem_wait(m_pSem) == 0) return true;
        // A signal can interrupt the wait without a post having arrived, so that case waits again;
        // any other error ends the worker.
        if (errno != EINTR) return false;
    }
}

void AssembleManager::postSemaphore() {
    if (m_pSem != SEM_FAILED) sem_post(m_pSem);
}

void AssembleManager::drainSemaphore() {
    if (m_pSem == SEM_FAILED) return;
    while (sem_trywait(m_pSem) == 0) {
    }
}

void AssembleManager::joinWorker() {
    // Callers must have set m_bStop and posted beforehand: a worker asleep on the semaphore would
    // never clear the running flag, and the loop below would not end. They must not hold
    // m_RequestLock, which the loop and the worker both take.
    if (!m_Worker.joinable()) return;
    // A connection the worker opened just after the caller's Close would
    // hold it until the receive times out: close again until it has ended.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_RequestLock);
            if (!m_bWorkerRunning) break;
        }
        m_pHttp->Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_Worker.join();
    {
        std::lock_guard<std::mutex> lock(m_RequestLock);
        m_bWorkerRunning = false;
    }
    // Posts of requests that were dropped would only wake the next worker to
    // an empty queue.
    drainSemaphore();
}

void AssembleManager::_threadMain() {
    for (;;) {
        const bool woken = waitSemaphore();
        DownloadEntry request;
        {
            std::lock_guard<std::mutex> lock(m_RequestLock);
            if (!woken || m_bStop || m_lstRequests.empty()) {
                m_bWorkerRunning = false;
                return;
            }
            // The request is copied out and removed so that the lock is free during the download,
            // and further requests or a cancel can get in.
            request = m_lstRequests.front();
            m_lstRequests.pop_front();
        }
        _download(request);
    }
}

void AssembleManager::postReport(int32_t done, int32_t total, const XString& text, const ProgressDelegate& callback) {
    // Update would drop it anyway.
    if (!callback) return;
    DownloadEntry report;
    report.done = done;
    report.total = total;
    report.text = text;
    report.callback = callback;
    std::lock_guard<std::mutex> lock(m_ReportLock);
    m_lstReports.push_back(report);
}

// Takes one pack from state 0 through -1 to either 1 or back to 0. In each outcome the state is
// set before the final report is posted, so a callback that asks for the pack again does not find
// it still busy.
void AssembleManager::_download(const DownloadEntry& request) {
    using namespace assemblemanager_detail;
    AssembleInfo* pack = findPack(request.text.c_str());
    if (!pack) return;
    const int state = pack->state.load();
    if (state == -1) return;
    if (state == 1) {
        // Installed by an earlier request of this run: nothing to fetch again.
        postReport(1, 1, Translated(kTextAlreadyDone), request.callback);
        return;
    }
    // From here DownloadAssemble turns down further requests for this pack until the state changes
    // again.
    pack->state = -1;

    const XString name = pack->name;
    // onHttpProgress receives only two numbers, so the pack name and callback reach it through
    // m_Current.
    m_Current = request;
    m_Current.done = 0;
    m_Current.total = 0;
    // The archive is named after the pack, so what a failed transfer left behind is found again by
    // the next request, which passes its size to GetFile.
    const XString archive = _kdxFileGetFullPathA(m_strTempFolder.c_str(), name.c_str());
    const XString url = _kdxFileGetFullPathA(m_strBaseUrl.c_str(), name.c_str());
    const long size = FileSizeOrZero(archive.c_str());

    // A cancel that came before the transfer began must not be missed: the
    // client closes its previous connection itself when it starts.
    bool downloaded = false;
    if (!m_bStop) {
        downloaded = m_pHttp->GetFile(url.c_str(), archive.c_str(), size,
                                      HttpConnect::ProgressDelegate(this, &AssembleManager::onHttpProgress));
    }
    if (!downloaded) {
        pack->state = 0;
        postReport(0, kFinalFailure, FormattedName(kTextDownloadFailed, name), request.callback);
        m_Current = DownloadEntry();
        return;
    }

    // Repeats the last numbers of the transfer. One that ended at 5000 of 5000 bytes reads 5000 of
    // 5001 here, so it does not count as final while the unzip is still to come.
    postReport(m_Current.done, m_Current.total, FormattedName(kTextDownloaded, name), request.callback);
    const int result = _unzipAssemble(name, m_Current);
    if (result == 0) {
        ::unlink(archive.c_str());
        pack->state = 1;
        postReport(100, 100, FormattedName(kTextInstalled, name), request.callback);
    } else if (result < 0) {
        // A broken archive would only fail again: the next request starts over.
        ::unlink(archive.c_str());
        pack->state = 0;
        postReport(0, kFinalFailure, FormattedName(kTextDamaged, name), request.callback);
    } else {
        // A positive result means local writing failed, not that the archive is bad, so the
        // archive is kept for the next try.
        pack->state = 0;
        postReport(0, kFinalFailure, FormattedName(kTextNoSpace, name), request.callback);
    }
    m_Current = DownloadEntry();
}

// Turns the client's byte counts into a report and hands back the stop flag. A negative total is
// an error code instead of a size, and 0 means the size is not known.
bool AssembleManager::onHttpProgress(long done, long total) {
    using namespace assemblemanager_detail;
    long long reportDone = done;
    // The extra one keeps a finished transfer from reading as completion: 500 of 500 becomes 500
    // of 501. Error codes stay below 1, -1 becoming 0 and -5 becoming -4, and so count as final.
    long long reportTotal = total < LLONG_MAX ? static_cast<long long>(total) + 1 : LLONG_MAX;
    // Sizes beyond 32 bits are scaled down, and stay below the total while
    // the transfer runs: done equal to total would read as completion.
    if (reportTotal > INT32_MAX || reportDone > INT32_MAX) {
        // For 3,000,000,000 of 6,000,000,000 bytes the scale is 3, giving 1,000,000,000 of
        // 2,000,000,000. When all bytes are in, both sides divide to 2,000,000,000, and the line
        // after the divisions raises the total by one.
        const long long scale = (reportTotal > reportDone ? reportTotal : reportDone) / INT32_MAX + 1;
        const bool running = reportDone < reportTotal;
        reportDone /= scale;
        reportTotal /= scale;
        if (running && reportDone >= reportTotal) reportTotal = reportDone + 1;
    }
    m_Current.done = ClampInt32(reportDone);
    m_Current.total = ClampInt32(reportTotal);

    if (m_Current.callback) {
        const XString& name = m_Current.text;
        XString text;
        if (total < 0) {
            const char* fixed = HttpErrorText(total);
            if (fixed)
                text = Translated(fixed);
            else
                text.Format(__language_translate_format_utf8(kTextOtherCode), static_cast<int>(ClampInt32(total)));
        } else if (total > 0) {
            // The larger form divides first, so the product cannot overflow.
            long percent;
            // For 12,345 of 20,000 the divisor is 200 and the result 61. Small totals multiply
            // first, because total / 100 would be 0 below 100 and too coarse just above it: 50 of
            // 199 gives 25.
            if (total > 10000)
                percent = done / (total / 100);
            else
                percent = (done > LONG_MAX / 100 || done < -(LONG_MAX / 100)) ? done / total * 100
                                                                                : done * 100 / total;
            text.Format(__language_translate_format_utf8(kTextProgress), name.c_str(),
                        static_cast<int>(ClampInt32(percent)));
        } else {
            text = FormattedName(kTextNoTotal, name);
        }
        postReport(m_Current.done, m_Current.total, text, m_Current.callback);
    }
    return m_bStop;
}

int AssembleManager::_unzipAssemble(const XString& name, const DownloadEntry& report) {
    using namespace assemblemanager_detail;
    // The folder is built just as in Initialize, so the mark file is later looked for where the
    // pack was unzipped: "stage1.zip" goes to the folder "stage1".
    const XString folder = _kdxFileGetFullPathA(m_strPackFolder.c_str(), _kdxFileGetTitleA(name.c_str()).c_str());
    const XString archive = _kdxFileGetFullPathA(m_strTempFolder.c_str(), name.c_str());
    if (!_kdxFileMakeSurePathExists(folder.c_str()))
        cocos2d::CCLog("AssembleManager: cannot create the pack folder %s", folder.c_str());
    // Copied so that the lambda owns its callback and does not depend on the report passed in,
    // which is m_Current itself.
    const ProgressDelegate callback = report.callback;
    AssembleInstallWalk walk(name, [this, callback](int32_t done, int32_t total, const XString& text) {
        postReport(done, total, text, callback);
    });
    // The sign of the result decides what _download does next: 0 is installed, negative discards
    // the archive, positive keeps it.
    return walk.Run(archive.c_str(), folder.c_str());
}

}  // namespace Tessarine
