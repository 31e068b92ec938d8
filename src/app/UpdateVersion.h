#pragma once
// What the start-up update check decides, free of threads and screens: the
// version file's entries against the local update history, the patch chain,
// the update history and resume record files, the update service's URLs and
// the progress texts of the update's codes.

#include <ctime>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"

namespace Tessarine {

// This client's version, compared with the version file's numbers.
constexpr int kClientVersion = 916;
// Shown as "版本号: %d.%d.%d".
constexpr int kClientVersionText[3] = {0, 9, 16};

// A patch candidate.
struct versioninfo_tuple {
    int Ver = 0;
    int DependVersion = 0;
    kdx_singlebyte::XString File;
    kdx_singlebyte::XString MD5;
};
// Higher Ver first.
bool versioninfo_tuple_compare(const versioninfo_tuple& a, const versioninfo_tuple& b);

// "Begin"/"End" of a version file entry: "%d/%d/%d", "%d-%d-%d" or
// "%d.%d.%d" (year, month, day), each optionally followed by blanks and
// "%d:%d:%d"; a year above 1900 counts from 1900, a month above 0 from 1;
// converted as local time. 0 for an empty or unreadable text (no limit),
// and so for a number beyond int or a date or time outside the calendar
// (month 13, 30 February, 24:00:00), which is never rolled over.
time_t ParseUpdateDateTime(const char* text);

// The last installed patch ("List" of the "version" document); Ver -1 when
// there is none.
struct UpdateHistory {
    int Ver = -1;
    kdx_singlebyte::XString File;
    kdx_singlebyte::XString MD5;
};
// From a loaded history document; null or no "List": Ver -1.
UpdateHistory ReadUpdateHistory(const kdx_singlebyte::XmlNode* doc);
// The download folder's "version.xml", else the shipped copy read through
// the file utilities; Ver -1 when neither loads.
UpdateHistory LoadUpdateHistory(const char* downloadFolder);
// Writes path (through SaveXmlToFile): root "version", one child "List" with
// "Ver" in decimal, "File" and "MD5".
bool SaveUpdateHistory(const char* path, int ver, const char* file, const char* md5);

// The resume record "downloading.xml": root "Downloading" with "File", "MD5",
// "Offset" and "Length" (decimal).
struct ResumeRecord {
    kdx_singlebyte::XString File;
    kdx_singlebyte::XString MD5;
    long Offset = 0;
    long Length = -1;
};
bool SaveResumeRecord(const char* path, const ResumeRecord& record);
// False when the file does not load as XML.
bool LoadResumeRecord(const char* path, ResumeRecord& out);

// The check's decision over the version file's entries (steps 7 to 11).
struct UpdateDecision {
    enum Outcome {
        kNewClient,      // a newer application: "程序有更新"
        kNothingToDo,    // no candidate: "无需更新"
        kNoChain,        // no candidate applies to the local version: "没有更新内容"
        kPatch,          // patch holds the one to install: "准备更新"
    };
    Outcome outcome = kNothingToDo;
    int newClientVersion = 0;
    // "ClientUrl" with "$PLATFORM$" replaced by "nimbo", and "MarketUrl".
    kdx_singlebyte::XString clientUrl;
    kdx_singlebyte::XString marketUrl;
    versioninfo_tuple patch;
    // Every applicable candidate, sorted by versioninfo_tuple_compare.
    std::vector<versioninfo_tuple> candidates;
};
UpdateDecision SelectUpdate(const kdx_singlebyte::XmlNode& root, const UpdateHistory& local, time_t now,
                            int clientVersion = kClientVersion);

// A URL is full when "://" starts after its first character.
bool IsFullUrl(const char* url);
// An update server address joined with the platform folder ("ov" when
// empty) through _kdxFileGetFullPathA, one trailing "/" stripped; empty for
// an empty address.
kdx_singlebyte::XString JoinUpdateUrl(const char* address, const char* platformFolder);
// A patch or package reference: as it is when full, else joined to updateUrl.
kdx_singlebyte::XString ResolveUpdateFileUrl(const char* file, const char* updateUrl);

// done x 100 / total, or done / (total / 100) when total > 10000 (no
// overflow); 0 for a total of 0 or less.
int UpdatePercent(long done, long total);

// The untranslated texts of failure codes, null for a code without its own
// text (the caller formats the "...失败代码:%d" text).
const char* CheckUpdateCodeText(int code);   // "检查更新失败,..." family
const char* DownloadUpdateCodeText(int code);  // "更新失败,..." family

}  // namespace Tessarine
