#include "app/UpdateVersion.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"

namespace updateversion_detail {

using kdx_singlebyte::XString;

// Leading blanks, an optional sign and digits, as atol reads them, but held
// at the ends of [lo, hi] instead of overflowing; no digits read as 0. With
// end: behind the digits, or text itself when there are none.
long long ParseClampedDecimal(const char* text, long long lo, long long hi, const char** end = nullptr) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    long long value = 0;
    bool held = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (held) continue;
        const int digit = *p - '0';
        if (!negative) {
            if (value > (hi - digit) / 10) {
                value = hi;
                held = true;
                continue;
            }
            value = value * 10 + digit;
        } else {
            if (value < (lo + digit) / 10) {
                value = lo;
                held = true;
                continue;
            }
            value = value * 10 - digit;
        }
    }
    if (end && p != digits) *end = p;
    return value;
}

int IntAttrib(const kdx_singlebyte::XmlNode& node, const char* name) {
    return static_cast<int>(ParseClampedDecimal(node.FindAttribValue(name).c_str(), INT_MIN, INT_MAX));
}

long LongAttrib(const kdx_singlebyte::XmlNode& node, const char* name) {
    return static_cast<long>(ParseClampedDecimal(node.FindAttribValue(name).c_str(), LONG_MIN, LONG_MAX));
}

// The folder of a file about to be written, so a missing folder does not
// fail the save.
void MakeParentFolder(const char* path) {
    const XString root = _kdxFileGetRootA(path);
    if (!root.IsEmpty()) _kdxFileMakeSurePathExists(root.c_str());
}

// The separators of the date's three formats, "%d/%d/%d", "%d-%d-%d" and
// "%d.%d.%d", each optionally followed by blanks and "%d:%d:%d".
const char kDateSeparators[3] = {'/', '-', '.'};

// A "%d" as scanf reads it (blanks, a sign, digits), held at the int range's
// ends; false without digits.
bool ScanDateNumber(const char*& p, int& out) {
    const char* end = nullptr;
    const long long value = ParseClampedDecimal(p, INT_MIN, INT_MAX, &end);
    if (end == p) return false;
    out = static_cast<int>(value);
    p = end;
    return true;
}

// The fields the format with separator reads from text, as scanf counts
// them: 3 for a date alone, 6 with its time.
int ScanDateTime(const char* text, char separator, int fields[6]) {
    const char* p = text;
    int n = 0;
    for (; n < 3; ++n) {
        if (n > 0) {
            if (*p != separator) return n;
            ++p;
        }
        if (!ScanDateNumber(p, fields[n])) return n;
    }
    if (*p != ' ' && *p != '\t') return n;
    while (*p == ' ' || *p == '\t') ++p;
    for (; n < 6; ++n) {
        if (n > 3) {
            if (*p != ':') return n;
            ++p;
        }
        if (!ScanDateNumber(p, fields[n])) return n;
    }
    return n;
}

bool IsLeapYear(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Whether the fields name a real moment: a year 0..9999 (up to 1900 it
// counts from 1900), a month 0..12 (0 is January too), a day of that month,
// hours, minutes and seconds of a clock. Anything else is no date at all,
// never rolled over into another one.
bool IsCalendarDate(int year, int month, int day, int hour, int minute, int second) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 0 || year > 9999 || month < 0 || month > 12) return false;
    const long fullYear = year > 1900 ? year : 1900L + year;
    const int monthIndex = month > 0 ? month - 1 : 0;
    const int days = kDays[monthIndex] + (monthIndex == 1 && IsLeapYear(fullYear) ? 1 : 0);
    if (day < 1 || day > days) return false;
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

}  // namespace updateversion_detail

namespace Tessarine {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;

bool versioninfo_tuple_compare(const versioninfo_tuple& a, const versioninfo_tuple& b) {
    return a.Ver > b.Ver;
}

time_t ParseUpdateDateTime(const char* text) {
    using namespace updateversion_detail;
    if (!text || !text[0]) return 0;
    for (const char separator : kDateSeparators) {
        int fields[6] = {0, 0, 0, 0, 0, 0};
        const int n = ScanDateTime(text, separator, fields);
        // A date alone, or a date with the whole time.
        if (n != 3 && n != 6) continue;
        if (n == 3) fields[3] = fields[4] = fields[5] = 0;
        const int year = fields[0], month = fields[1], day = fields[2];
        const int hour = fields[3], minute = fields[4], second = fields[5];
        // The version file comes from outside: a date out of the calendar
        // counts as unreadable.
        if (!IsCalendarDate(year, month, day, hour, minute, second)) return 0;
        std::tm when{};
        when.tm_year = year > 1900 ? year - 1900 : year;
        when.tm_mon = month > 0 ? month - 1 : month;
        when.tm_mday = day;
        when.tm_hour = hour;
        when.tm_min = minute;
        when.tm_sec = second;
        when.tm_isdst = -1;
        return std::mktime(&when);
    }
    return 0;
}

UpdateHistory ReadUpdateHistory(const XmlNode* doc) {
    UpdateHistory history;
    if (!doc) return history;
    const XmlNode* list = doc->FindFirstNode("List");
    if (!list) return history;
    history.Ver = updateversion_detail::IntAttrib(*list, "Ver");
    history.File = list->FindAttribValue("File");
    history.MD5 = list->FindAttribValue("MD5");
    return history;
}

UpdateHistory LoadUpdateHistory(const char* downloadFolder) {
    // Never from the file cache: the history is rewritten during the run.
    if (downloadFolder && downloadFolder[0]) {
        XmlParse local;
        const XString path = _kdxFileGetFullPathA(downloadFolder, "version.xml");
        if (LoadXmlFromFile(local, path.c_str(), false, false)) return ReadUpdateHistory(&local);
    }
    XmlParse shipped;
    if (LoadXmlFromFile(shipped, "version.xml", false, false)) return ReadUpdateHistory(&shipped);
    return UpdateHistory();
}

bool SaveUpdateHistory(const char* path, int ver, const char* file, const char* md5) {
    if (!path || !path[0]) return false;
    XmlParse doc;
    doc.m_NameText.name = "version";
    XmlNode* list = doc.AddNode("List");
    list->AddAttrib("Ver").Format("%d", ver);
    list->AddAttrib("File") = file ? file : "";
    list->AddAttrib("MD5") = md5 ? md5 : "";
    updateversion_detail::MakeParentFolder(path);
    return SaveXmlToFile(doc, path);
}

bool SaveResumeRecord(const char* path, const ResumeRecord& record) {
    if (!path || !path[0]) return false;
    XmlParse doc;
    doc.m_NameText.name = "Downloading";
    doc.AddAttrib("File") = record.File;
    doc.AddAttrib("MD5") = record.MD5;
    doc.AddAttrib("Offset").Format("%ld", record.Offset);
    doc.AddAttrib("Length").Format("%ld", record.Length);
    updateversion_detail::MakeParentFolder(path);
    return SaveXmlToFile(doc, path);
}

bool LoadResumeRecord(const char* path, ResumeRecord& out) {
    if (!path || !path[0]) return false;
    XmlParse doc;
    if (!LoadXmlFromFile(doc, path, false, false)) return false;
    out.File = doc.FindAttribValue("File");
    out.MD5 = doc.FindAttribValue("MD5");
    out.Offset = updateversion_detail::LongAttrib(doc, "Offset");
    out.Length = updateversion_detail::LongAttrib(doc, "Length");
    return true;
}

UpdateDecision SelectUpdate(const XmlNode& root, const UpdateHistory& local, time_t now, int clientVersion) {
    using updateversion_detail::IntAttrib;
    UpdateDecision decision;
    int best = clientVersion;
    XString clientUrl;
    XString marketUrl;
    std::vector<versioninfo_tuple> candidates;

    for (const auto& ref : root.m_Nodes) {
        const XmlNode* entry = ref.get();
        if (!entry) continue;
        const int announced = IntAttrib(*entry, "ClientVersion");
        if (announced > best) {
            best = announced;
            clientUrl = entry->FindAttribValue("ClientUrl");
            marketUrl = entry->FindAttribValue("MarketUrl");
            continue;
        }
        int ver = IntAttrib(*entry, "Ver");
        if (ver == -1) {
            ver = IntAttrib(*entry, "Version");
            if (IntAttrib(*entry, "MinClientVersion") > clientVersion ||
                IntAttrib(*entry, "MaxClientVersion") < clientVersion)
                continue;
        }
        if (ver <= 0 || ver < local.Ver) continue;
        const time_t begin = ParseUpdateDateTime(entry->FindAttribValue("Begin").c_str());
        if (begin > now) continue;
        const time_t end = ParseUpdateDateTime(entry->FindAttribValue("End").c_str());
        if (end > 0 && end < now) continue;
        // A patch depends only on older versions, which keeps the chain below finite.
        const int depend = IntAttrib(*entry, "DependVersion");
        if (depend >= ver) continue;
        versioninfo_tuple candidate;
        candidate.Ver = ver;
        candidate.DependVersion = depend;
        candidate.File = entry->FindAttribValue("File");
        candidate.MD5 = entry->FindAttribValue("MD5");
        if (candidate.File.IsEmpty()) continue;
        if (ver == local.Ver && candidate.File == local.File && candidate.MD5 == local.MD5) continue;
        candidates.push_back(candidate);
    }

    if (best > clientVersion) {
        // Every occurrence of the placeholder names this platform.
        clientUrl.Replace("$PLATFORM$", "nimbo");
        decision.outcome = UpdateDecision::kNewClient;
        decision.newClientVersion = best;
        decision.clientUrl = clientUrl;
        decision.marketUrl = marketUrl;
        return decision;
    }
    if (candidates.empty()) {
        decision.outcome = UpdateDecision::kNothingToDo;
        return decision;
    }

    std::stable_sort(candidates.begin(), candidates.end(), versioninfo_tuple_compare);
    decision.candidates = candidates;
    // Each step moves to a strictly lower Ver, so the walk ends within the
    // list's length; the bound only restates that.
    size_t current = 0;
    for (size_t steps = 0; steps <= candidates.size(); ++steps) {
        const versioninfo_tuple& patch = candidates[current];
        if (patch.DependVersion <= local.Ver || patch.DependVersion <= 0) {
            decision.outcome = UpdateDecision::kPatch;
            decision.patch = patch;
            return decision;
        }
        size_t next = candidates.size();
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i].Ver == patch.DependVersion) {
                next = i;
                break;
            }
        }
        if (next == candidates.size()) break;
        current = next;
    }
    decision.outcome = UpdateDecision::kNoChain;
    return decision;
}

bool IsFullUrl(const char* url) {
    return url && url[0] && std::strstr(url + 1, "://") != nullptr;
}

XString JoinUpdateUrl(const char* address, const char* platformFolder) {
    if (!address || !address[0]) return XString();
    const char* folder = platformFolder && platformFolder[0] ? platformFolder : "ov";
    XString url = _kdxFileGetFullPathA(address, folder);
    const long n = url.GetLength();
    if (n > 0 && url[n - 1] == '/') url = url.Left(n - 1);
    return url;
}

XString ResolveUpdateFileUrl(const char* file, const char* updateUrl) {
    if (!file) return XString();
    if (IsFullUrl(file)) return XString(file);
    return _kdxFileGetFullPathA(updateUrl, file);
}

int UpdatePercent(long done, long total) {
    if (total <= 0) return 0;
    long long percent;
    if (total > 10000) {
        percent = static_cast<long long>(done / (total / 100));
    } else {
        // done x 100 / total without forming done x 100.
        const long long whole = done / total;
        const long long rest = done % total;
        if (whole > INT_MAX / 100) return INT_MAX;
        if (whole < INT_MIN / 100) return INT_MIN;
        percent = whole * 100 + rest * 100 / total;
    }
    if (percent > INT_MAX) return INT_MAX;
    if (percent < INT_MIN) return INT_MIN;
    return static_cast<int>(percent);
}

const char* CheckUpdateCodeText(int code) {
    switch (code) {
    case -1: return "检查更新失败,无法获取文件";
    case -2: return "检查更新失败,重定向文件失败";
    case -3: return "检查更新失败,打开本地文件失败";
    case -4: return "检查更新失败,写入本地文件失败";
    case -5: return "检查更新失败,下载文件失败";
    case -1001: return "检查更新失败,配置错误";
    case -1002: return "检查更新失败,打开文件错误";
    case -1003: return "更新取消,没有合适的版本";
    case -1004: return "更新取消,无法对比版本信息";
    case -1005: return "检查更新失败,无有效更新服务器";
    case -1006: return "连接服务器失败,请重试.";
    default: return nullptr;
    }
}

const char* DownloadUpdateCodeText(int code) {
    switch (code) {
    case -1: return "更新失败,无法获取文件";
    case -2: return "更新失败,重定向文件失败";
    case -3: return "更新失败,打开本地文件失败";
    case -4: return "更新失败,写入本地文件失败";
    case -5: return "更新失败,下载文件失败";
    case -2001: return "更新失败,无法打开压缩文件";
    case -2002: return "更新失败,打开本地文件失败";
    case -2003: return "更新失败,写入本地文件失败";
    case -2004: return "更新失败,无法读取压缩文件";
    default: return nullptr;
    }
}

}  // namespace Tessarine
