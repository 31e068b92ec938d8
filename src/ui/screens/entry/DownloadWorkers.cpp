// The update layer's workers: the version check, the patch download with its
// install, and the application package download with its first-run
// preparation. They run on the layer's worker thread and report only through
// setProgress, the state word and the layer's fields; the main thread does
// every reload (pack list, file cache, layouts) when it takes the bits.

#include "ui/screens/entry/DownloadScene.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/Language.h"
#include "app/UpdateInstall.h"
#include "app/UpdateVersion.h"
#include "app/ZipInstall.h"
#include "base/HttpConnect.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"

namespace downloadworkers_detail {

using kdx_singlebyte::XString;

// The version file is a short list of entries; anything far larger is not one.
const long kMaxVersionFileBytes = 16L * 1024 * 1024;


// folder + "/" + name, without doubling a separator the folder ends with.
XString joinPath(const XString& folder, const char* name) {
    XString path = folder;
    const long n = path.GetLength();
    if (n > 0 && path[n - 1] != '/' && path[n - 1] != '\\') path += "/";
    path += name;
    return path;
}

// The folder itself, created when missing (the trailing separator makes the
// last component a folder too).
void makeFolder(const XString& folder) {
    if (folder.IsEmpty()) return;
    const XString withSlash = joinPath(folder, "");
    if (!_kdxFileMakeSurePathExists(withSlash.c_str())) cocos2d::CCLog("cannot make folder %s", withSlash.c_str());
}

bool isRegularFile(const char* path) {
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Size of a regular file, 0 when there is none.
long localFileSize(const char* path) {
    struct stat st;
    if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
    // HttpConnect counts offsets in long; a larger file cannot be resumed anyway.
    return static_cast<long>(st.st_size);
}

void removeLocalFile(const char* path) {
    if (path && path[0]) std::remove(path);
}

// A document read straight from the file: the check runs on the worker and
// must not go through the file utilities' packs or cache.
bool loadXmlFile(kdx_singlebyte::XmlParse& doc, const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    struct stat st;
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        st.st_size > kMaxVersionFileBytes) {
        std::fclose(f);
        return false;
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    const size_t got = std::fread(&bytes[0], 1, bytes.size(), f);
    std::fclose(f);
    if (got == 0) return false;
    return doc.Parse(bytes.data(), static_cast<unsigned long>(got)) != nullptr;
}

// A progress number (bytes so far) for a "%d" text.
int toIntForText(long value) { return _kdxClampToInt32(value); }

XString formatNumber(const char* format, long value) {
    XString text;
    text.Format(__language_translate_format_utf8(format), toIntForText(value));
    return text;
}

// The text of a failure code: its own translated text, else the family's
// "...失败代码:%d" text.
XString codeText(const char* own, const char* fallbackFormat, long code) {
    if (own) return XString(__language_translate_utf8(own));
    return formatNumber(fallbackFormat, code);
}

}  // namespace downloadworkers_detail

namespace Tessarine {

using kdx_singlebyte::XString;

// ---------------------------------------------------------------------------
// The check

void CDownloadLayer::_startCheckUpdate() {
    using namespace downloadworkers_detail;
    makeFolder(m_strTempFolder);
    const XString versionPath = joinPath(m_strTempFolder, "version.xml");
    const HttpConnect::ProgressDelegate checkProgress(this, &CDownloadLayer::onCheckUpdateCallback);

    // The servers in order, each up to kCheckRounds rounds of Url2 then Url.
    bool fetched = false;
    for (const auto& server : m_vUpdateServers) {
        const XString url = JoinUpdateUrl(server.first.c_str(), m_strPlatformFolder.c_str());
        const XString url2 = JoinUpdateUrl(server.second.c_str(), m_strPlatformFolder.c_str());
        // A stop request ends the rounds: the main thread is waiting to join.
        for (int round = 0; round < kCheckRounds && !fetched && !m_bStop; ++round) {
            if (!url2.IsEmpty() && m_pHttp) {
                const XString source = url2 + "_ios/version.xml";
                cocos2d::CCLogDebug("get version xml path %s", source.c_str());
                fetched = m_pHttp->GetFile(source.c_str(), versionPath.c_str(), 0, checkProgress);
            }
            if (!fetched && !url.IsEmpty() && m_pHttp && !m_bStop) {
                const XString source = url + "_ios/version.xml";
                cocos2d::CCLogDebug("get version xml path %s", source.c_str());
                fetched = m_pHttp->GetFile(source.c_str(), versionPath.c_str(), 0, checkProgress);
            }
        }
        if (fetched) {
            // Patch and package paths are relative to "Url", also when the
            // version file came from "Url2".
            m_strUpdateUrl = url;
            m_strUpdateUrl2 = url2;
            break;
        }
        if (m_bStop) break;
        onCheckUpdateCallback(0, -1006);
    }

    if (m_bStop) {
        addState(kStateSaveBreak);
        return;
    }
    if (!fetched) {
        onCheckUpdateCallback(0, -1005);
        {
            std::lock_guard<std::mutex> lock(m_StateLock);
            m_strFailureText = __language_translate_utf8("检查更新失败,无有效更新服务器，是否重试？");
        }
        addState(kStateFailurePrompt | kStateSaveBreak);
        return;
    }

    setProgress(-1, __language_translate_utf8("开始对比更新内容"));
    setProgress(-1, __language_translate_utf8("读取本地更新历史"));
    const UpdateHistory local = LoadUpdateHistory(m_strDownloadFolder.c_str());

    setProgress(-1, __language_translate_utf8("读取最新更新历史"));
    kdx_singlebyte::XmlParse remote;
    if (!loadXmlFile(remote, versionPath.c_str())) {
        onCheckUpdateCallback(0, -1002);
        {
            std::lock_guard<std::mutex> lock(m_StateLock);
            m_strFailureText = __language_translate_utf8("读取更新记录信息失败，是否重试？");
        }
        addState(kStateFailurePrompt | kStateSaveBreak);
        return;
    }

    // The activity notice file the version file names, kept in the download
    // folder; a failed fetch leaves it unset and the check goes on.
    if (const XString* activity = remote.FindAttrib("ActivityVersion")) {
        const XString name = *activity;
        // It names a file written into the download folder: a plain file
        // name only, the rule the login layer applies when it reads it back.
        if (!_kdxIsPlainFileName(name.c_str(), name.GetLength())) {
            cocos2d::CCLog("ActivityVersion [%s] refused: not a plain file name", name.c_str());
        } else {
            makeFolder(m_strDownloadFolder);
            const XString path = joinPath(m_strDownloadFolder, name.c_str());
            const XString source = m_strUpdateUrl + "_ios/" + name;
            cocos2d::CCLogDebug("get ActivityVersion xml path %s", source.c_str());
            bool have = isRegularFile(path.c_str());
            if (!have && m_pHttp) {
                have = m_pHttp->GetFile(source.c_str(), path.c_str(), 0, checkProgress);
                // A cut transfer must not pass for the file on the next run.
                if (!have) removeLocalFile(path.c_str());
                if (m_bStop) addState(kStateSaveBreak);
            }
            if (have) {
                std::lock_guard<std::mutex> lock(m_StateLock);
                m_strActivityVersion = name;
            }
        }
    }

    setProgress(-1, __language_translate_utf8("对比更新内容"));
    const UpdateDecision decision = SelectUpdate(remote, local, std::time(nullptr));
    switch (decision.outcome) {
    case UpdateDecision::kNewClient:
        setProgress(-1, __language_translate_utf8("程序有更新"));
        m_nNewClientVersion = decision.newClientVersion;
        m_strClientUrl = decision.clientUrl;
        m_strMarketUrl = decision.marketUrl;
        addState(kStateNewClient);
        return;
    case UpdateDecision::kNothingToDo:
        setProgress(-1, __language_translate_utf8("无需更新"));
        addState(kStateFinished);
        return;
    case UpdateDecision::kNoChain:
        setProgress(-1, __language_translate_utf8("查找合适的更新版本"));
        setProgress(-1, __language_translate_utf8("没有更新内容"));
        addState(kStateFinished);
        return;
    case UpdateDecision::kPatch:
        setProgress(-1, __language_translate_utf8("查找合适的更新版本"));
        setProgress(-1, __language_translate_utf8("准备更新"));
        m_nPatchVersion = decision.patch.Ver;
        m_strPatchFile = decision.patch.File;
        m_strPatchMD5 = decision.patch.MD5;
        m_nDownloaded = 0;
        m_nTotalLength = -1;
        addState(kStatePatchChosen);
        return;
    }
}

bool CDownloadLayer::onCheckUpdateCallback(long done, long total) {
    using namespace downloadworkers_detail;
    if (total < 0) {
        const XString text = codeText(CheckUpdateCodeText(toIntForText(total)), "检查更新失败,失败代码:%d", total);
        setProgress(-1, text.c_str());
    } else if (total > 0) {
        const XString text = formatNumber("检查更新(%d)......", done);
        setProgress(UpdatePercent(done, total), text.c_str());
    } else if (done >= -98) {
        setProgress(0, __language_translate_utf8("检查更新"));
    }
    return m_bStop;
}

// ---------------------------------------------------------------------------
// The patch

void CDownloadLayer::_startDownloadUpdate() {
    using namespace downloadworkers_detail;
    setProgress(-1, __language_translate_utf8("开始下载更新包"));
    makeFolder(m_strTempFolder);

    // The archive is named by the version file: a name that is no plain file
    // name would land outside the temporary folder, so it counts as a failed
    // download.
    const XString archive = patchArchivePath();
    if (archive.IsEmpty()) {
        cocos2d::CCLog("download update: no usable archive name in [%s]", m_strPatchFile.c_str());
        {
            std::lock_guard<std::mutex> lock(m_StateLock);
            m_strFailureText = __language_translate_utf8("下载更新包失败，是否重试？");
        }
        addState(kStateFailurePrompt | kStateSaveBreak);
        return;
    }

    long expected = 0;
    ResumeRecord record;
    if (LoadResumeRecord(resumeRecordPath().c_str(), record)) {
        if (record.File == m_strPatchFile && record.MD5 == m_strPatchMD5)
            expected = record.Length;
        else
            removeLocalFile(archive.c_str());  // the partial archive of another patch
    }

    if (m_bStop) {
        addState(kStateSaveBreak);
        return;
    }

    const long size = localFileSize(archive.c_str());
    m_nDownloaded = 0;
    m_nTotalLength = -1;

    if (!(expected > 0 && expected == size)) {
        const XString url = ResolveUpdateFileUrl(m_strPatchFile.c_str(), m_strUpdateUrl.c_str());
        const HttpConnect::ProgressDelegate progress(this, &CDownloadLayer::onDownloadFileCallback);
        const bool ok = m_pHttp && m_pHttp->GetFile(url.c_str(), archive.c_str(), size, progress);
        if (!ok) {
            // The record is saved on the main thread; the retry resumes.
            {
                std::lock_guard<std::mutex> lock(m_StateLock);
                m_strFailureText = __language_translate_utf8("下载更新包失败，是否重试？");
            }
            addState(kStateFailurePrompt | kStateSaveBreak);
            return;
        }
        if (m_bStop) {
            addState(kStateSaveBreak);
            return;
        }
        // The record now holds the complete length.
        saveBreakDownloading();
    }

    const int result = _unzipUpdate(archive.c_str());
    if (result == 0) {
        addState(kStateCheckAgain);
    } else if (result < 0) {
        {
            std::lock_guard<std::mutex> lock(m_StateLock);
            m_strFailureText = __language_translate_utf8("下载的更新包发现损坏，是否重试？");
        }
        addState(kStateFailurePrompt);
        removeLocalFile(archive.c_str());
        addState(kStateStopWorker);
    } else if (m_bStop) {
        // Stopped by the main thread, which has its own way on.
        addState(kStateStopWorker);
    } else {
        // A local write failed (disk full, unwritable folder): without the
        // prompt the scene would wait for ever. The callback's text stays on
        // the label; the whole archive stays for the retry to install.
        {
            std::lock_guard<std::mutex> lock(m_StateLock);
            m_strFailureText = __language_translate_utf8("下载的更新包发现损坏，是否重试？");
        }
        addState(kStateFailurePrompt | kStateStopWorker);
    }
}

bool CDownloadLayer::reportDownloadProgress(long done, long total, const char* runningFormat,
                                            const char* waiting) {
    using namespace downloadworkers_detail;
    if (total < 0) {
        const XString text = codeText(DownloadUpdateCodeText(toIntForText(total)), "更新失败,失败代码:%d", total);
        setProgress(-1, text.c_str());
    } else if (total > 0) {
        m_nDownloaded = done;
        m_nTotalLength = total;
        const XString text = formatNumber(runningFormat, done);
        setProgress(UpdatePercent(done, total), text.c_str());
    } else if (done >= -98) {
        setProgress(0, __language_translate_utf8(waiting));
    }
    return m_bStop;
}

bool CDownloadLayer::onDownloadFileCallback(long done, long total) {
    return reportDownloadProgress(done, total, "下载数据中(%d)......", "下载数据中......");
}

int CDownloadLayer::_unzipUpdate(const char* archive) {
    PatchInstall install(PatchInstall::ProgressDelegate(this, &CDownloadLayer::onUnzipFileCallback),
                         PatchInstall::ErrorDelegate([this](int code) { onDownloadFileCallback(0, code); }));
    const int result = install.Run(archive, m_strDownloadFolder.c_str());
    // Files under config/ written before a failure still changed the configuration.
    if (install.configChanged()) m_bConfigChanged = true;
    if (result != 0) return result;
    // Without the history the next check would choose this patch again, and
    // install it again, for ever.
    if (!saveUpdateCompleted()) {
        onDownloadFileCallback(0, ZipInstallWalk::kErrWriteLocal);
        return 1;
    }
    return 0;
}

bool CDownloadLayer::onUnzipFileCallback(long index, long count) {
    if (count < 0)
        setProgress(-1, __language_translate_utf8("展开文件失败"));
    else
        setProgress(UpdatePercent(index, count), __language_translate_utf8("展开文件"));
    return m_bStop;
}

bool CDownloadLayer::saveUpdateCompleted() {
    using namespace downloadworkers_detail;
    const XString path = joinPath(m_strDownloadFolder, "version.xml");
    if (SaveUpdateHistory(path.c_str(), m_nPatchVersion, m_strPatchFile.c_str(), m_strPatchMD5.c_str()))
        return true;
    cocos2d::CCLog("cannot write the update history %s", path.c_str());
    return false;
}

void CDownloadLayer::saveBreakDownloading() {
    if (m_nTotalLength < 0) return;
    ResumeRecord record;
    record.File = m_strPatchFile;
    record.MD5 = m_strPatchMD5;
    record.Offset = m_nDownloaded;
    record.Length = m_nTotalLength;
    const XString path = resumeRecordPath();
    if (!SaveResumeRecord(path.c_str(), record)) cocos2d::CCLog("cannot write the resume record %s", path.c_str());
    m_nTotalLength = -1;
}

// ---------------------------------------------------------------------------
// The application package

void CDownloadLayer::_startDownloadApk() {
    using namespace downloadworkers_detail;
    makeFolder(m_strDownloadFolder);
    const XString package = packagePath();
    if (package.IsEmpty()) {
        cocos2d::CCLog("download apk: no usable package name in [%s]", m_strClientUrl.c_str());
        addState(kStateApkFailed);
        return;
    }
    const XString url = ResolveUpdateFileUrl(m_strClientUrl.c_str(), m_strUpdateUrl.c_str());
    const HttpConnect::ProgressDelegate progress(this, &CDownloadLayer::onDownloadApkCallback);
    for (int attempt = 0; attempt < kApkAttempts; ++attempt) {
        // A stop request ends the attempts: the main thread is waiting to join.
        if (m_bStop) return;
        m_nDownloaded = 0;
        m_nTotalLength = -1;
        const long size = localFileSize(package.c_str());
        // A failed download is tried again from the size it reached.
        if (!m_pHttp || !m_pHttp->GetFile(url.c_str(), package.c_str(), size, progress)) continue;
        if (m_bStop) return;
        if (_cacheApk(package.c_str())) {
            addState(kStateApkReady);
            return;
        }
        removeLocalFile(package.c_str());
    }
    addState(kStateApkFailed);
}

bool CDownloadLayer::onDownloadApkCallback(long done, long total) {
    return reportDownloadProgress(done, total, "下载安装包(%d)......", "下载安装包......");
}

bool CDownloadLayer::_cacheApk(const char* package) {
    // Prepare logs "Cache %s" with the package.
    ApkCacheInstall install(ApkCacheInstall::ProgressDelegate(
        [this](int percent) { setProgress(percent, __language_translate_utf8("正在为第一次运行做准备")); }));
    // The pack list re-read, the cache purge and the layout reloads follow on
    // the main thread when it takes the package's bit.
    return install.Prepare(package, m_strDownloadFolder.c_str());
}

}  // namespace Tessarine
