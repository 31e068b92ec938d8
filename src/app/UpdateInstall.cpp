/*
 * Supplies the hooks for two kinds of archive that ZipInstallWalk::Run unpacks. Run calls mapName
 * for the entries twice, first in a scan that writes nothing and then while unpacking, with
 * onEntry before each unpacked entry and onFileWritten after each stored file. A file that carries
 * a pack number is also recorded in the pack list, an XML file in the writable folder that is
 * loaded, edited and saved again for each such file. PatchInstall works on lower-cased names,
 * ApkCacheInstall on names as the archive spells them.
 */
#include "app/UpdateInstall.h"

#include <cstdio>
#include <cstring>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

namespace Tessarine {

namespace updateinstall_detail {

const char kPackWord[] = "totalinnerdata";
const char kAssetsPrefix[] = "assets/";
// sizeof counts the closing NUL, so this is 8 - 1 = 7.
const size_t kAssetsPrefixLength = sizeof(kAssetsPrefix) - 1;
const char kManifestName[] = "AndroidManifest.xml";
const char kPackListRoot[] = "client_pak2_file";
// Pack numbers the list reader turns into 32-bit integers.
const size_t kMaxPackNumberDigits = 9;

// compare clips the range to the text's length, so a text shorter than the prefix is simply
// unequal.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string PackListPath() {
    const std::string writable = cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath();
    return _kdxFileFixupPathExA(
               _kdxFileGetFullPathA(writable.c_str(), cocos2d::CCFileUtils::kPak2FileListName).c_str(), false)
        .c_str();
}

// Loads the pack list (a new document when there is none or it does not
// parse) and gives it a root name: a nameless root would be written as text
// no reader accepts.
void LoadPackList(kdx_singlebyte::XmlParse& doc, const std::string& path) {
    if (!LoadXmlFromFile(doc, path.c_str(), false, false)) doc.Clear();
    // A root name that was loaded is kept; only a nameless document gets the default.
    if (doc.m_NameText.name.IsEmpty()) doc.m_NameText.name = kPackListRoot;
}

}  // namespace updateinstall_detail

// ---------------------------------------------------------------------------
// PatchInstall

PatchInstall::PatchInstall(const ProgressDelegate& progress, const ErrorDelegate& error)
    : m_Progress(progress), m_Error(error), m_bConfigChanged(false) {}

// The search starts at index 1, so a word at the very start is not found. For
// "12/totalinnerdata.zip" the word is at 3 and the text before index 2 is "12";
// "a/7/totalinnerdata.zip" gives "a/7", which the digit check rejects.
std::string PatchInstall::PackNumberOf(const std::string& lowerName) {
    using namespace updateinstall_detail;
    if (lowerName.size() < 2) return std::string();
    const size_t at = lowerName.find(kPackWord, 1);
    if (at == std::string::npos) return std::string();
    // The text before the character that precedes the word ("7/totalinnerdata.zip").
    std::string number = lowerName.substr(0, at - 1);
    // Only a plain decimal number can name the list's element and its range.
    if (number.empty() || number.size() > kMaxPackNumberDigits) return std::string();
    for (char c : number)
        if (c < '0' || c > '9') return std::string();
    // Returned as written: leading zeros stay and become part of the element's name.
    return number;
}

bool PatchInstall::RegisterPackFromName(const std::string& lowerName, const std::string& target) {
    using namespace updateinstall_detail;
    const std::string number = PackNumberOf(lowerName);
    if (number.empty()) return false;
    const std::string listPath = PackListPath();
    kdx_singlebyte::XmlParse doc;
    LoadPackList(doc, listPath);
    // The last pack registered sets the maximum, whatever value was loaded.
    doc.AddAttribEx("pak2res/max") = number.c_str();
    doc.AddAttribEx((number + "/filename").c_str()) = target.c_str();
    if (SaveXmlToFile(doc, listPath.c_str())) return true;
    cocos2d::CCLog("PatchInstall: cannot write the pack list %s", listPath.c_str());
    return false;
}

// True makes Run return 1 at once, without onError or onFinished; an empty delegate never stops
// the walk.
bool PatchInstall::onEntry(long index, long count) {
    return !m_Progress.IsEmpty() && m_Progress(index, count);
}

bool PatchInstall::mapName(const std::string& lowerName, std::string& relative) {
    const bool utf8 = _kdxCheckUtf8(lowerName.c_str(), static_cast<long>(lowerName.size())) != nullptr;
    if (!utf8 || std::strcmp(_kdxFileGetExtA(lowerName.c_str()).c_str(), "bak") == 0) {
        // The scan asks about the same names first, so logging only outside it gives one line per
        // skipped entry.
        if (!scanning()) cocos2d::CCLog("unzip %s", lowerName.c_str());
        return false;
    }
    relative = lowerName;
    return true;
}

void PatchInstall::onError(int code) {
    if (!m_Error.IsEmpty()) m_Error(code);
}

// lowerName is the entry's name in the archive, target the path really written, which differs for
// renamed sound files.
void PatchInstall::onFileWritten(const std::string& lowerName, const std::string& target) {
    if (updateinstall_detail::StartsWith(lowerName, "config/")) m_bConfigChanged = true;
    if (!PackNumberOf(lowerName).empty()) RegisterPackFromName(lowerName, target);
}

void PatchInstall::onFinished(long count) {
    // The stop flag returned here is ignored, as no entry is left to stop before.
    if (!m_Progress.IsEmpty()) m_Progress(count, count);
}

// ---------------------------------------------------------------------------
// ApkCacheInstall

ApkCacheInstall::ApkCacheInstall(const ProgressDelegate& progress) : m_Progress(progress) {
    // mapName compares with "AndroidManifest.xml" exactly, which a lower-cased name would never
    // match.
    m_bLowerNames = false;
    m_bDeleteBeforeWrite = false;
}

// A null or empty package path also ends as kErrOpenArchive, so it returns true and reports no
// 100.
bool ApkCacheInstall::Prepare(const char* package, const char* folder) {
    cocos2d::CCLog("Cache %s", package ? package : "");
    const int result = Run(package, folder);
    // Not a zip archive: there is nothing to prepare.
    if (result < 0 && lastError() == kErrOpenArchive) return true;
    if (!m_Progress.IsEmpty()) m_Progress(100);
    // Any failure, a local write included, leaves the package unprepared.
    return result == 0;
}

bool ApkCacheInstall::onEntry(long index, long count) {
    if (m_Progress.IsEmpty() || count <= 0) return false;
    const long long k = index;
    const long long n = count;
    // 250 of 500 entries gives 50; 5000 of 20000 gives 5000 / 200 = 25. Every 1678 blocks written
    // add one point more, so large files move the bar too, and the sum is held at 100.
    long long percent = n > 10000 ? k / (n / 100) : k * 100 / n;
    percent += blocksWritten() / 1678;
    if (percent > 100) percent = 100;
    m_Progress(static_cast<int>(percent));
    return false;
}

bool ApkCacheInstall::mapName(const std::string& name, std::string& relative) {
    using namespace updateinstall_detail;
    if (name == kManifestName) {
        char stored[64];
        std::snprintf(stored, sizeof(stored), "AndroidManifest_%d.xml", AppDelegate::kClientVersion);
        relative = stored;
        return true;
    }
    // "assets/" itself is the folder we write into.
    if (name.size() > kAssetsPrefixLength && StartsWith(name, kAssetsPrefix)) {
        // "assets/ui/a.png" becomes "ui/a.png".
        relative = name.substr(kAssetsPrefixLength);
        return true;
    }
    return false;
}

void ApkCacheInstall::onFileWritten(const std::string& name, const std::string& target) {
    using namespace updateinstall_detail;
    if (!StartsWith(name, kAssetsPrefix)) return;
    // The hook gets the archive's name, not the mapped one, so the prefix has to come off again
    // before the number is read.
    const std::string number = PatchInstall::PackNumberOf(name.substr(kAssetsPrefixLength));
    if (number.empty()) return;
    const std::string listPath = PackListPath();
    kdx_singlebyte::XmlParse doc;
    LoadPackList(doc, listPath);
    doc.m_NameText.name = kPackListRoot;
    // Entries of earlier packs stay in the list; the equal ends of the range are what leave this
    // pack as the only one.
    doc.AddAttribEx("pak2res/min") = number.c_str();
    doc.AddAttribEx("pak2res/max") = number.c_str();
    doc.AddAttribEx((number + "/filename").c_str()) = target.c_str();
    if (SaveXmlToFile(doc, listPath.c_str()))
        cocos2d::CCLog("write config file success %s", listPath.c_str());
    else
        cocos2d::CCLog("ApkCacheInstall: cannot write the pack list %s", listPath.c_str());
}

}  // namespace Tessarine
