#pragma once
// The two update installers the start-up update scene runs on its worker:
// a patch archive into the download folder, and the first-run preparation of
// a downloaded application package. Both report through delegates, so the
// scene keeps its own texts and state.

#include <string>

#include "app/ZipInstall.h"
#include "base/Delegate.h"

namespace Tessarine {

// A patch: every entry below the download folder; entries whose name is not
// well-formed UTF-8 or whose extension is "bak" are skipped (logged
// "unzip %s"); a file under "config/" sets the configuration-changed flag;
// "<N>/...totalinnerdata..." registers a resource pack in the writable
// folder's pack list.
class PatchInstall : public ZipInstallWalk {
public:
    // (index, count) before each entry and once more with (count, count) at
    // the end; returns the stop flag.
    typedef KDX::Delegate<bool(long, long)> ProgressDelegate;
    // A failure code of ZipInstallWalk.
    typedef KDX::Delegate<void(int)> ErrorDelegate;

    PatchInstall(const ProgressDelegate& progress, const ErrorDelegate& error);

    bool configChanged() const { return m_bConfigChanged; }

    // The pack list edit for an installed "<N>/...totalinnerdata..." file:
    // "pak2res/max" = N and "N/filename" = target in the writable folder's
    // rn_client_pak2_file.xml ("pak2res/min" untouched). False when the name
    // names no pack (the word at the start, or no number before it) or the
    // list cannot be saved.
    static bool RegisterPackFromName(const std::string& lowerName, const std::string& target);
    // The number text of such a name ("7/totalinnerdata.zip" -> "7"); empty
    // when the name names no pack.
    static std::string PackNumberOf(const std::string& lowerName);

protected:
    bool onEntry(long index, long count) override;
    bool mapName(const std::string& lowerName, std::string& relative) override;
    void onError(int code) override;
    void onFileWritten(const std::string& lowerName, const std::string& target) override;
    void onFinished(long count) override;

    ProgressDelegate m_Progress;
    ErrorDelegate m_Error;
    bool m_bConfigChanged;
};

// The first-run preparation of an application package: only
// "AndroidManifest.xml" (stored as "AndroidManifest_916.xml") and the entries
// below "assets/" (stored without that prefix) are extracted; an "assets/"
// pack file registers itself as the only pack. Percentages go to the
// delegate with the text "正在为第一次运行做准备".
class ApkCacheInstall : public ZipInstallWalk {
public:
    typedef KDX::Delegate<void(int percent)> ProgressDelegate;

    explicit ApkCacheInstall(const ProgressDelegate& progress);

    // A package that is not a zip archive counts as prepared (true); false
    // when an entry cannot be read. After the walk: progress 100. Re-reading
    // the pack list, purging the file cache and reloading the layouts are
    // left to the caller on the main thread.
    bool Prepare(const char* package, const char* folder);

protected:
    bool onEntry(long index, long count) override;
    bool mapName(const std::string& lowerName, std::string& relative) override;
    void onFileWritten(const std::string& lowerName, const std::string& target) override;

    ProgressDelegate m_Progress;
};

}  // namespace Tessarine
