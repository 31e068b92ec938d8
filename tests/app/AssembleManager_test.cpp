// The on-demand pack manager: the pack list and its version ranges, pack
// states, the request queue and its single worker, the progress reports and
// the batching that Update applies, and whole downloads and installs against
// a real nginx (resume, missing and broken packs, hostile entry names,
// cancelling and destroying while a transfer runs).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AssembleManager.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCFileUtils.h"
#include "support/NginxServer.h"
#include "support/ZipBuilder.h"

namespace assemblemanager_test {

using kdx_singlebyte::XString;
using Tessarine::AssembleManager;
using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
using testsupport::WriteZip;
using testsupport::ZipEntry;

// One progress report flattened to plain types, with the text copied into a std::string, so that
// whole sequences can be compared with == and printed when a check fails.
struct Report {
    int done;
    int total;
    std::string text;
};

bool operator==(const Report& a, const Report& b) {
    return a.done == b.done && a.total == b.total && a.text == b.text;
}

// gtest finds this by argument-dependent lookup and uses it to print a Report, or a vector of
// them, when an expectation fails.
std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << "{" << r.done << ", " << r.total << ", \"" << r.text << "\"}";
}

// A completion or a final failure: the reports that end a request.
bool IsFinal(const Report& r) {
    // The total > 0 test keeps {0, 0} from counting as a completion. A running transfer adds one
    // to its total, so 100 of 100 bytes arrives as {100, 101} and is not final, while {100, 100}
    // and {1, 1} are. Error totals other than kFinalFailure, such as -2001, do not end a request
    // either.
    return r.total == AssembleManager::kFinalFailure || (r.total > 0 && r.done == r.total);
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The size check must come first: with a tail longer than the text the unsigned subtraction
    // would wrap around.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Counts matches that do not overlap, because each search starts behind the last match. The
// searched text must not be empty: the position would then never advance and the loop would not
// end.
size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// What the callbacks received, in order.
struct Recorder {
    std::vector<Report> reports;
    // The delegate keeps a pointer to this recorder, so the recorder must stay in place and
    // outlive any delivery. The vector has no lock; it relies on the callbacks running on the
    // thread that reads it, as they do when pump delivers them.
    AssembleManager::ProgressDelegate callback() {
        return AssembleManager::ProgressDelegate(
            [this](int done, int total, const XString& text) { reports.push_back({done, total, text.c_str()}); });
    }
    size_t finals() const { return static_cast<size_t>(std::count_if(reports.begin(), reports.end(), IsFinal)); }
    std::vector<Report> finalReports() const {
        std::vector<Report> out;
        for (const Report& r : reports)
            if (IsFinal(r)) out.push_back(r);
        // Filtering makes a comparison independent of how many progress reports got through, which
        // varies with the timing of the polls.
        return out;
    }
};

// The manager with its protected parts opened for the tests, and a hold that
// keeps the worker inside the first progress call of one pack's transfer.
class ProbeManager : public AssembleManager {
public:
    // The hold is released before Destroy because a worker parked in onHttpProgress would
    // otherwise keep the shutdown waiting for up to 30 seconds. Both steps belong here and not in
    // the base destructor: by then the hold's mutex and condition variable would be gone.
    ~ProbeManager() override {
        releaseHold();
        // Before this object's part is gone: the worker calls onHttpProgress.
        Destroy();
    }

    // Calls the hook through the override below. With no hold name set it goes straight on to the
    // manager's own code, so a test can feed it numbers without any transfer.
    bool progress(long done, long total) { return onHttpProgress(done, total); }
    // Assigns a fresh entry first so that nothing of an earlier request stays behind. No lock is
    // taken, so this is only for a manager whose worker is not running.
    void setCurrent(const char* name, const ProgressDelegate& callback) {
        m_Current = DownloadEntry();
        m_Current.text = name;
        m_Current.callback = callback;
    }
    // Every report in the list, as it stands, taken off it.
    std::vector<Report> takeRaw() {
        std::list<DownloadEntry> batch;
        {
            // Only the swap happens under the lock; the worker can go on adding reports while the
            // batch is copied out. The callbacks are not called here.
            std::lock_guard<std::mutex> lock(m_ReportLock);
            batch.swap(m_lstReports);
        }
        std::vector<Report> out;
        for (const DownloadEntry& e : batch) out.push_back({e.done, e.total, e.text.c_str()});
        return out;
    }
    // Update, with a copy of every report the batch held kept in rawLog.
    void pump() {
        // Callbacks run after the lock is released, so one of them may call back into the manager.
        // rawLog gets the whole batch, also the reports that the selection drops: a batch of two
        // progress reports and a completion logs three entries but delivers only the second and
        // the third.
        std::list<DownloadEntry> batch;
        {
            std::lock_guard<std::mutex> lock(m_ReportLock);
            batch.swap(m_lstReports);
        }
        for (const DownloadEntry& e : batch) rawLog.push_back({e.done, e.total, e.text.c_str()});
        for (const DownloadEntry& e : SelectDeliveredReports(batch)) e.callback(e.done, e.total, e.text);
    }

    // Must be called before the request is made, or the first progress call may already have
    // passed. Clearing both flags lets one manager hold again after an earlier release.
    void holdTransferOf(const char* name) {
        std::lock_guard<std::mutex> lock(m_holdLock);
        m_holdName = name;
        m_bHeld = false;
        m_bReleased = false;
    }
    bool waitUntilHeld() {
        std::unique_lock<std::mutex> lock(m_holdLock);
        // The predicate covers a worker that reached the hold before this wait began, when the
        // notification has already gone by. The result is false if nothing was held within 30
        // seconds.
        return m_holdCv.wait_for(lock, std::chrono::seconds(30), [this] { return m_bHeld; });
    }
    void releaseHold() {
        std::lock_guard<std::mutex> lock(m_holdLock);
        // The flag stays set, so a release that comes before the worker arrives is not lost: the
        // wait then returns at once. Only holdTransferOf clears it.
        m_bReleased = true;
        m_holdCv.notify_all();
    }

    std::vector<Report> rawLog;

protected:
    bool onHttpProgress(long done, long total) override {
        {
            std::unique_lock<std::mutex> lock(m_holdLock);
            // m_bHeld is set once and stays set, so only the first matching call stops and the
            // later calls of the same transfer run through. Other packs never match the name and
            // are not slowed.
            if (!m_holdName.empty() && !m_bHeld && m_Current.text == XString(m_holdName.c_str())) {
                m_bHeld = true;
                m_holdCv.notify_all();
                // Waiting gives up m_holdLock, which is what lets waitUntilHeld and releaseHold
                // get in. The time limit lets a test that failed before its release still come to
                // an end.
                m_holdCv.wait_for(lock, std::chrono::seconds(30), [this] { return m_bReleased; });
            }
        }
        // Reached with the hold lock already released, so the manager's own locking never nests
        // inside it. Its result, the stop flag, is passed on unchanged; a cancel made during the
        // hold is therefore seen by this very call.
        return AssembleManager::onHttpProgress(done, total);
    }

private:
    std::mutex m_holdLock;
    std::condition_variable m_holdCv;
    // Empty means that no transfer is held.
    std::string m_holdName;
    bool m_bHeld = false;
    bool m_bReleased = false;
};

// The usual pack: a marker, a file in a folder with capitals, a sound file
// (stored as "b.og_") and some bulk so that a half archive is a real part.
std::vector<ZipEntry> PackEntries() {
    std::string bulk;
    // A fixed pattern, the same on each run: i = 1 gives 7919 >> 3 = 989, whose low byte is 221.
    // The largest product, 39999 * 7919, is about 317 million and fits an int.
    for (int i = 0; i < 40000; ++i) bulk.push_back(static_cast<char>((i * 7919) >> 3));
    ZipEntry bulkEntry{"Data/Bulk.bin", bulk};
    // Stored without compression, so the archive is larger than the 40000 bytes of this entry. The
    // resume test needs that size to cut it in half.
    bulkEntry.stored = true;
    // The folder counts as an entry too, which makes five; the install reports that run from 0/5
    // to 4/5 depend on this number and order.
    return {{"Data/", ""}, {"Data/A.txt", "alpha"}, {"sound/B.ogg", "ogg-bytes"}, bulkEntry, {"mark.txt", "1"}};
}

// The values are strings because they go into the XML as they are, so a case can write any text it
// likes into an attribute.
struct PackLine {
    std::string name;
    std::string level;
    std::string length;
};

std::string ListXml(const std::string& rootUrl, const std::string& vers) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<assemble url=\"" + rootUrl + "\">\n" + vers +
           "</assemble>\n";
}

// The attributes come as ready text, which lets a case leave out min or max altogether.
std::string VerXml(const std::string& attributes, const std::vector<PackLine>& packs) {
    std::string out = "\t<ver " + attributes + ">\n";
    for (const PackLine& p : packs)
        out += "\t\t<lvl name=\"" + p.name + "\" level=\"" + p.level + "\" length=\"" + p.length + "\"/>\n";
    return out + "\t</ver>\n";
}

// Fresh bundle and writable folders per test; the shared file utilities are
// thrown away afterwards (the pack folders stay in their download list).
class AssembleManagerFixture : public ::testing::Test {
protected:
    AssembleManagerFixture() : bundle("asm-bundle"), data("asm-data") {}
    // The purge comes first because the shared file utilities outlive a test and would bring along
    // the folders of an earlier one. Both roots are set before a test can call Initialize, which
    // looks for the list below them.
    void SetUp() override {
        cocos2d::CCFileUtils::purgeFileUtils();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.path());
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(data.path());
        manager.reset(new ProbeManager());
    }
    // The manager goes first: its destructor ends the worker, so none is left running when the
    // shared file utilities are purged.
    void TearDown() override {
        manager.reset();
        cocos2d::CCFileUtils::purgeFileUtils();
    }

    // Writes the list into the bundle folder, the place of the shipped one. A failed ASSERT in a
    // helper leaves only the helper, so the calling test still goes on.
    void writeList(const std::string& xml) { ASSERT_TRUE(WriteFileBytes(bundle / "config/rn_assemble.xml", xml)); }
    // The title is the pack name without ".zip", whereas the archive in tmp keeps its full name:
    // p1.zip unpacks into download/assemble/p1.
    std::string packFolder(const std::string& title) { return data.path() + "/download/assemble/" + title; }
    std::string archive(const std::string& name) { return data.path() + "/tmp/" + name; }
    int state(const char* name) {
        XString length;
        return manager->GetAssembleState(name, length);
    }

    // Update (or pump) until the callbacks have seen count final reports,
    // for at most a minute.
    bool drive(Recorder& recorder, size_t count, bool pump = false) {
        // 12000 rounds of 5 ms make the minute. The count covers the recorder's whole life, so a
        // test that makes a second request with the same recorder waits for 2 and not for 1. With
        // pump set, the undelivered reports are kept in rawLog as well.
        for (int i = 0; i < 12000; ++i) {
            if (pump)
                manager->pump();
            else
                manager->Update();
            if (recorder.finals() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TempDir bundle;
    TempDir data;
    std::unique_ptr<ProbeManager> manager;
};

// ---------------------------------------------------------------------------
// The pack list

struct VersionCase {
    const char* label;
    std::string vers;
    bool ok;
    const char* baseUrl;
    std::vector<std::string> names;
};

// gtest calls this to print the parameter; without it the struct would appear as a dump of its
// bytes.
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.label;
}

class AssembleManagerVersion : public AssembleManagerFixture, public ::testing::WithParamInterface<VersionCase> {};

// Runs one row of the table below against the version 916. The base URL and the pack names are
// checked also when Initialize fails, which shows that a failed load leaves neither behind.
TEST_P(AssembleManagerVersion, TakesTheFirstRangeHolding916) {
    const VersionCase& c = GetParam();
    writeList(ListXml("http://h/", c.vers));
    EXPECT_EQ(manager->Initialize(AssembleManager::kListPath), c.ok);
    EXPECT_EQ(std::string(manager->getBaseUrl().c_str()), c.baseUrl);
    std::vector<std::string> names;
    for (const AssembleManager::AssembleInfo& info : manager->getPacks()) names.push_back(info.name.c_str());
    EXPECT_EQ(names, c.names);
    // Without packs every name is unknown.
    if (c.names.empty()) {
        EXPECT_EQ(state("a.zip"), 2);
        Recorder unused;
        EXPECT_EQ(manager->DownloadAssemble("a.zip", unused.callback()), 2);
        EXPECT_FALSE(manager->isWorkerRunning());
    }
}

// Both bounds are inclusive and the first match ends the search. In FirstOfSeveral, 1 to 915
// misses, 900 to 999 holds 916 and wins, and 916 to 916 is never used. An absent min gives 0 to
// 1000, which holds 916; an absent max gives 900 to 0, which holds nothing. ExactBounds shows that
// the base URL gets no slash added.
const VersionCase kVersionCases[] = {
    {"NoneHolds",
     VerXml("min=\"1\" max=\"915\" url=\"old/\"", {{"a.zip", "1", "1M"}}) +
         VerXml("min=\"917\" max=\"2000\" url=\"new/\"", {{"b.zip", "1", "1M"}}),
     false, "", {}},
    {"FirstOfSeveral",
     VerXml("min=\"1\" max=\"915\" url=\"old/\"", {{"a.zip", "1", "1M"}}) +
         VerXml("min=\"900\" max=\"999\" url=\"mid/\"", {{"b.zip", "1", "1M"}, {"c.zip", "2", "2M"}}) +
         VerXml("min=\"916\" max=\"916\" url=\"late/\"", {{"d.zip", "1", "1M"}}),
     true, "http://h/mid/", {"b.zip", "c.zip"}},
    {"ExactBounds", VerXml("min=\"916\" max=\"916\" url=\"x\"", {{"d.zip", "1", "1M"}}), true, "http://h/x", {"d.zip"}},
    // Absent attributes read as 0.
    {"AbsentMin", VerXml("max=\"1000\" url=\"y/\"", {{"e.zip", "1", "1M"}}), true, "http://h/y/", {"e.zip"}},
    {"AbsentMax", VerXml("min=\"900\" url=\"y/\"", {{"e.zip", "1", "1M"}}), false, "", {}},
    {"NoPacks", VerXml("min=\"0\" max=\"99999\" url=\"z/\"", {}), true, "http://h/z/", {}},
};

// gtest accepts only letters, digits and underscores in these names, and they must be unique, so
// the labels have to keep to that.
INSTANTIATE_TEST_SUITE_P(Table, AssembleManagerVersion, ::testing::ValuesIn(kVersionCases),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.label; });

using AssembleManagerList = AssembleManagerFixture;

TEST_F(AssembleManagerList, StatesFoldersAndLengthTexts) {
    writeList(ListXml("http://h/", VerXml("min=\"0\" max=\"9999\" url=\"p/\"",
                                          {{"p1.zip", "3", "1.5M"}, {"p2.zip", "7", "20K"}})));
    // The marker file alone makes p1 count as installed; none of its other contents are there.
    ASSERT_TRUE(WriteFileBytes(packFolder("p1") + "/mark.txt", "1"));
    // A folder with files but without the marker is not installed.
    ASSERT_TRUE(WriteFileBytes(packFolder("p2") + "/data/a.txt", "x"));
    ASSERT_TRUE(manager->Initialize(AssembleManager::kListPath));

    EXPECT_EQ(std::string(manager->getPackFolder().c_str()), data.path() + "/download/assemble/");
    EXPECT_EQ(std::string(manager->getTempFolder().c_str()), data.path() + "/tmp");
    ASSERT_EQ(manager->getPacks().size(), 2u);
    EXPECT_EQ(manager->getPacks()[0].level, 3);
    EXPECT_EQ(manager->getPacks()[1].level, 7);

    // A known text to start from: the last calls show that an unknown or null name leaves the
    // length untouched, while a listed pack overwrites it whether it is installed or not.
    XString length = "unchanged";
    EXPECT_EQ(manager->GetAssembleState("p1.zip", length), 1);
    EXPECT_STREQ(length.c_str(), "1.5M");
    EXPECT_EQ(manager->GetAssembleState("p2.zip", length), 0);
    EXPECT_STREQ(length.c_str(), "20K");
    length = "unchanged";
    EXPECT_EQ(manager->GetAssembleState("p3.zip", length), 2);
    EXPECT_EQ(manager->GetAssembleState(nullptr, length), 2);
    EXPECT_STREQ(length.c_str(), "unchanged");
    Recorder unused;
    // Both requests are settled by the return value alone: 1 for an installed pack and 2 for an
    // unknown one, with no report and no worker.
    EXPECT_EQ(manager->DownloadAssemble("p1.zip", unused.callback()), 1);
    EXPECT_EQ(manager->DownloadAssemble("p3.zip", unused.callback()), 2);
    EXPECT_TRUE(unused.reports.empty());
    EXPECT_FALSE(manager->isWorkerRunning());

    // Every pack folder follows the download folder, once, even after a second Initialize.
    ASSERT_TRUE(manager->Initialize(AssembleManager::kListPath));
    const std::vector<std::string> folders = cocos2d::CCFileUtils::sharedFileUtils()->getDownloadPath();
    const std::vector<std::string> expected = {data.path() + "/download/", packFolder("p1") + "/",
                                               packFolder("p2") + "/"};
    EXPECT_EQ(folders, expected);
    // A file of a pack folder is found by its plain name.
    cocos2d::CCByteArray* found =
        cocos2d::CCFileUtils::sharedFileUtils()->getFileData("data/a.txt", "rb", false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->getData()), found->getLength()), "x");
    // The byte array comes with a reference that the caller has to give back.
    found->release();
}

TEST_F(AssembleManagerList, TheDownloadedListReplacesTheShippedOneWhole) {
    writeList(ListXml("http://shipped/", VerXml("min=\"0\" max=\"9999\" url=\"s/\"", {{"old.zip", "1", "1M"}})));
    // The same relative path below the writable folder takes precedence over the bundle. The two
    // lists differ in root, range and packs, so any mixing of them would show; old.zip being
    // unknown proves that nothing is merged.
    ASSERT_TRUE(WriteFileBytes(data / "config/rn_assemble.xml",
                               ListXml("http://updated/", VerXml("min=\"900\" max=\"920\" url=\"u/\"",
                                                                 {{"new.zip", "2", "2M"}}))));
    ASSERT_TRUE(manager->Initialize(AssembleManager::kListPath));
    EXPECT_STREQ(manager->getBaseUrl().c_str(), "http://updated/u/");
    ASSERT_EQ(manager->getPacks().size(), 1u);
    EXPECT_STREQ(manager->getPacks()[0].name.c_str(), "new.zip");
    EXPECT_EQ(state("old.zip"), 2);
}

TEST_F(AssembleManagerList, AMissingListFails) {
    // Both folders are new and empty for each test, so the path resolves to nothing. A null path
    // gives the same result.
    EXPECT_FALSE(manager->Initialize(AssembleManager::kListPath));
    EXPECT_FALSE(manager->Initialize(nullptr));
    EXPECT_TRUE(manager->getPacks().empty());
    EXPECT_EQ(state("p1.zip"), 2);
}

// Names that would put a pack's folder or archive outside the pack and
// temporary folders are left out of the list.
TEST_F(AssembleManagerList, NamesThatAreNotFileNamesAreSkipped) {
    // Some of these are harmless as a file name but not once ".zip" is taken off: "...zip" leaves
    // "..", the parent folder, and ".zip" leaves an empty title, which is the folder of all packs
    // itself.
    writeList(ListXml("http://h/", VerXml("min=\"0\" max=\"9999\" url=\"p/\"",
                                          {{"../evil.zip", "1", "1"},
                                           {"a/b.zip", "1", "1"},
                                           {"a\\b.zip", "1", "1"},
                                           {"/abs.zip", "1", "1"},
                                           {".", "1", "1"},
                                           {"..", "1", "1"},
                                           {"", "1", "1"},
                                           {"...zip", "1", "1"},
                                           {"...", "1", "1"},
                                           {".zip", "1", "1"},
                                           {"ok.zip", "1", "1"}})));
    // Bad names are dropped one by one and do not fail the load, so ok.zip at the end of the list
    // still gets in.
    ASSERT_TRUE(manager->Initialize(AssembleManager::kListPath));
    ASSERT_EQ(manager->getPacks().size(), 1u);
    EXPECT_STREQ(manager->getPacks()[0].name.c_str(), "ok.zip");
    EXPECT_EQ(state("../evil.zip"), 2);
    EXPECT_EQ(state("...zip"), 2);
    const std::vector<std::string> folders = cocos2d::CCFileUtils::sharedFileUtils()->getDownloadPath();
    // The skipped names must not reach the file search path either, so the only pack folder in it
    // is that of ok.zip.
    const std::vector<std::string> expected = {data.path() + "/download/", packFolder("ok") + "/"};
    EXPECT_EQ(folders, expected);
}

// ---------------------------------------------------------------------------
// Reports

AssembleManager::DownloadEntry Entry(int done, int total, const char* text, bool withCallback = true) {
    AssembleManager::DownloadEntry e;
    e.done = done;
    e.total = total;
    e.text = text;
    // An empty lambda is enough: the batch rule asks only whether a callback is set, and the text
    // identifies the report in the results.
    if (withCallback) e.callback = AssembleManager::ProgressDelegate([](int, int, const XString&) {});
    return e;
}

struct BatchCase {
    const char* label;
    std::vector<AssembleManager::DownloadEntry> batch;
    std::vector<std::string> delivered;
};

// A progress report waits until a newer one replaces it or a report that must be delivered pushes
// it out first. In "failure inside", a waits, fail sends out a and then itself, c replaces b, and
// the end of the batch sends c. A total of zero or less, or done equal to total, is always
// delivered; {-1, 1} is plain progress.
TEST(AssembleManagerBatch, DeliversFinalsAndTheLastProgressBeforeThem) {
    const BatchCase cases[] = {
        {"empty", {}, {}},
        {"progress only: the last", {Entry(1, 11, "a"), Entry(2, 11, "b"), Entry(3, 11, "c")}, {"c"}},
        {"completion at the end", {Entry(1, 11, "a"), Entry(2, 11, "b"), Entry(100, 100, "ok")}, {"b", "ok"}},
        {"failure inside",
         {Entry(1, 11, "a"), Entry(0, -1001, "fail"), Entry(2, 11, "b"), Entry(3, 11, "c")},
         {"a", "fail", "c"}},
        {"client errors and zero totals are always delivered",
         {Entry(1, 11, "a"), Entry(0, -3, "err"), Entry(-1, 1, "b"), Entry(0, 0, "zero"), Entry(2, 11, "c")},
         {"a", "err", "b", "zero", "c"}},
        {"done equal to total", {Entry(1, 5, "a"), Entry(1, 1, "already"), Entry(1, 5, "b")}, {"a", "already", "b"}},
        {"reports without a callback are dropped",
         {Entry(1, 11, "a"), Entry(2, 11, "b"), Entry(0, -1001, "nobody", false), Entry(100, 100, "x", false)},
         {"b"}},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::list<AssembleManager::DownloadEntry> batch(c.batch.begin(), c.batch.end());
        std::vector<std::string> texts;
        for (const AssembleManager::DownloadEntry& e : AssembleManager::SelectDeliveredReports(batch)) {
            // pump calls each selected callback without checking it, so the selection must never
            // return an entry without one.
            EXPECT_TRUE(static_cast<bool>(e.callback));
            texts.push_back(e.text.c_str());
        }
        EXPECT_EQ(texts, c.delivered);
    }
}

// The numbers as the transfer hands them in: a negative total is an error code and not a size.
struct ProgressCase {
    long done;
    long total;
    Report expected;
};

// One is added to error codes as well, so -1 is reported with total 0; that is why the batch rule
// must deliver zero totals. For 5049 of 10099 the scaled sum is 5049 / (10099 / 100) = 50, where
// multiplying first would give 49. For 3000000000 of 4000000000 both numbers are halved; when all
// bytes are in, halving would make them equal, so the total ends one higher.
TEST(AssembleManagerProgress, ReportsBytesTotalPlusOneAndTheTextOfTheCode) {
    const ProgressCase cases[] = {
        {50, 100, {50, 101, "p1.zip(50%)......"}},
        {100, 100, {100, 101, "p1.zip(100%)......"}},
        {0, 0, {0, 1, "p1.zip(0)......"}},
        {-1, 0, {-1, 1, "p1.zip(0)......"}},
        // Above 10000 bytes the total is divided first.
        {5049, 10099, {5049, 10100, "p1.zip(50%)......"}},
        {0, -1, {0, 0, "下载数据包失败,无法获取文件"}},
        {0, -2, {0, -1, "下载数据包失败,重定向文件失败"}},
        {0, -3, {0, -2, "下载数据包失败,打开本地文件失败"}},
        {0, -4, {0, -3, "下载数据包失败,写入本地文件失败"}},
        {0, -5, {0, -4, "下载数据包失败,下载文件失败"}},
        {0, -6, {0, -5, "下载数据包失败,失败代码:-6"}},
        // Beyond 32 bits: scaled, and a running transfer never looks complete.
        {3000000000L, 4000000000L, {1500000000, 2000000000, "p1.zip(75%)......"}},
        {4000000000L, 4000000000L, {2000000000, 2000000001, "p1.zip(100%)......"}},
    };
    Recorder recorder;
    ProbeManager manager;
    // The hook takes the pack name and the callback from the current entry, so one has to be set
    // before any call. No worker exists in this test.
    manager.setCurrent("p1.zip", recorder.callback());
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        EXPECT_FALSE(manager.progress(c.done, c.total));
        const std::vector<Report> raw = manager.takeRaw();
        // takeRaw empties the list for each case, so the single report found belongs to this call.
        ASSERT_EQ(raw.size(), 1u);
        EXPECT_EQ(raw[0], c.expected);
    }

    // The result is the stop flag; without a callback nothing is reported.
    manager.CancelDownloadAssemble(false);
    EXPECT_TRUE(manager.progress(10, 100));
    EXPECT_EQ(manager.takeRaw().size(), 1u);
    manager.setCurrent("p1.zip", AssembleManager::ProgressDelegate());
    EXPECT_TRUE(manager.progress(20, 100));
    EXPECT_TRUE(manager.takeRaw().empty());
}

// ---------------------------------------------------------------------------
// Downloads against nginx

class AssembleManagerDownload : public AssembleManagerFixture {
protected:
    AssembleManagerDownload() : www("asm-www"), work("asm-nginx") {}
    void SetUp() override {
        // The base part comes first, since it creates the manager and sets the roots that
        // writeList and Initialize rely on.
        AssembleManagerFixture::SetUp();
        server.reset(new testsupport::NginxServer(www.path(), work.path()));
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        // Written only after the server has started, because the list contains its address. The
        // url "packs" has no slash at the end, yet the requests go to /packs/p1.zip. p3.zip is
        // listed without an archive behind it, for the test of a missing pack.
        writeList(ListXml(server->url() + "/",
                          VerXml("min=\"900\" max=\"999\" url=\"packs\"",
                                 {{"p1.zip", "1", "1M"}, {"p2.zip", "2", "2M"}, {"p3.zip", "3", "3M"}})));
        // WriteZip makes no folders.
        ASSERT_TRUE(WriteFileBytes(www / "packs/index.txt", "packs"));
        ASSERT_TRUE(WriteZip(www / "packs/p1.zip", PackEntries()));
        ASSERT_TRUE(WriteZip(www / "packs/p2.zip", {{"mark.txt", "2"}, {"Two.txt", "two"}}));
        ASSERT_TRUE(manager->Initialize(AssembleManager::kListPath));
    }
    void TearDown() override {
        // Ends the worker while nginx is still up, so a transfer in progress is stopped by the
        // manager and not by a vanishing server.
        AssembleManagerFixture::TearDown();
        server.reset();
    }
    // Counts requests and not complete downloads: a ranged request that resumes an archive is one
    // more GET in the log.
    size_t gets(const char* name) { return CountOf(server->accessLog(), std::string("GET /packs/") + name); }

    TempDir www;
    TempDir work;
    std::unique_ptr<testsupport::NginxServer> server;
};

TEST_F(AssembleManagerDownload, DownloadsInstallsAndReportsInOrder) {
    Recorder recorder;
    ASSERT_EQ(manager->DownloadAssemble("p1.zip", recorder.callback()), 0);
    // Pumped and not updated, because the checks below need the reports that delivery would drop.
    ASSERT_TRUE(drive(recorder, 1, true));
    manager->Destroy();

    const std::vector<Report>& raw = manager->rawLog;
    ASSERT_FALSE(raw.empty());
    // The transfer: bytes so far over the client's total + 1.
    const long size = static_cast<long>(ReadFileBytes(www / "packs/p1.zip").size());
    // The last transfer report, with all bytes in but the total one higher, so that it cannot pass
    // for a completion.
    const Report whole{static_cast<int>(size), static_cast<int>(size + 1), "p1.zip(100%)......"};
    EXPECT_NE(std::find(raw.begin(), raw.end(), whole), raw.end());
    size_t at = 0;
    // The number of transfer reports depends on timing, so each is checked by its form only:
    // progress text, and not final.
    while (at < raw.size() && raw[at].text != "p1.zip下载完毕") {
        EXPECT_TRUE(EndsWith(raw[at].text, "......")) << raw[at];
        EXPECT_FALSE(IsFinal(raw[at])) << raw[at];
        ++at;
    }
    ASSERT_LT(at, raw.size());
    // Then one report per entry, the end of the walk and the completion.
    const std::vector<Report> tail(raw.begin() + static_cast<long>(at) + 1, raw.end());
    // The total is the five entries plus one. That keeps {5, 6}, the end of the walk, from looking
    // like a completion; only {100, 100} ends the request.
    const std::vector<Report> expectedTail = {
        {0, 6, "解压 p1.zip(0/5)......"}, {1, 6, "解压 p1.zip(1/5)......"}, {2, 6, "解压 p1.zip(2/5)......"},
        {3, 6, "解压 p1.zip(3/5)......"}, {4, 6, "解压 p1.zip(4/5)......"}, {5, 6, "解压 p1.zip(完成)......"},
        {100, 100, "p1.zip下载成功"},
    };
    EXPECT_EQ(tail, expectedTail);
    // The callback got the completion last.
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.back(), (Report{100, 100, "p1.zip下载成功"}));

    // Lower-cased names, the sound rule, the archive gone, state 1.
    const std::vector<std::string> files = testsupport::ListFilesBelow(packFolder("p1"));
    // The "Data/" entry itself is missing here because only files are listed. The capitals are
    // gone from folder and file names alike.
    const std::vector<std::string> expectedFiles = {"data/a.txt", "data/bulk.bin", "mark.txt", "sound/b.og_"};
    EXPECT_EQ(files, expectedFiles);
    EXPECT_FALSE(FileExists(archive("p1.zip")));
    EXPECT_EQ(state("p1.zip"), 1);
    cocos2d::CCByteArray* found =
        cocos2d::CCFileUtils::sharedFileUtils()->getFileData("data/a.txt", "rb", false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->getData()), found->getLength()), "alpha");
    found->release();

    // Installed: a second request fetches nothing.
    EXPECT_EQ(manager->DownloadAssemble("p1.zip", recorder.callback()), 1);
    EXPECT_EQ(gets("p1.zip"), 1u);
}

TEST_F(AssembleManagerDownload, RequestResultsWhileBusyAndAPackQueuedTwice) {
    Recorder recorder;
    // Holding p2 pins the worker inside its transfer, so the answers below cannot change with the
    // speed of the download.
    manager->holdTransferOf("p2.zip");
    ASSERT_EQ(manager->DownloadAssemble("p2.zip", recorder.callback()), 0);
    ASSERT_TRUE(manager->waitUntilHeld());
    EXPECT_TRUE(manager->isWorkerRunning());
    // -1 stands for the pack being transferred right now. A second request for it gets the same
    // answer and is not queued, so p2 ends with one final report and one GET.
    EXPECT_EQ(state("p2.zip"), -1);
    EXPECT_EQ(manager->DownloadAssemble("p2.zip", recorder.callback()), -1);
    EXPECT_EQ(manager->DownloadAssemble("nope.zip", recorder.callback()), 2);
    // Both queued behind p2: the second finds p1 installed.
    EXPECT_EQ(manager->DownloadAssemble("p1.zip", recorder.callback()), 0);
    EXPECT_EQ(manager->DownloadAssemble("p1.zip", recorder.callback()), 0);
    manager->releaseHold();

    // Three finals for the three accepted requests; the refused ones add none. The order is that
    // of the queue, and the second p1 request ends with {1, 1} without asking the server again.
    ASSERT_TRUE(drive(recorder, 3));
    const std::vector<Report> expected = {
        {100, 100, "p2.zip下载成功"}, {100, 100, "p1.zip下载成功"}, {1, 1, "数据包已经下载完毕"}};
    EXPECT_EQ(recorder.finalReports(), expected);
    EXPECT_EQ(state("p1.zip"), 1);
    EXPECT_EQ(state("p2.zip"), 1);
    EXPECT_EQ(gets("p1.zip"), 1u);
    EXPECT_EQ(gets("p2.zip"), 1u);
    EXPECT_TRUE(FileExists(packFolder("p2") + "/two.txt"));
}

TEST_F(AssembleManagerDownload, APartialArchiveIsResumedWithARange) {
    const std::string whole = ReadFileBytes(www / "packs/p1.zip");
    ASSERT_GT(whole.size(), 1000u);
    // The first half of the real archive, placed where the manager keeps its download, stands for
    // an earlier transfer that broke off.
    ASSERT_TRUE(WriteFileBytes(archive("p1.zip"), whole.substr(0, whole.size() / 2)));

    Recorder recorder;
    ASSERT_EQ(manager->DownloadAssemble("p1.zip", recorder.callback()), 0);
    ASSERT_TRUE(drive(recorder, 1));
    EXPECT_EQ(recorder.reports.back(), (Report{100, 100, "p1.zip下载成功"}));
    // Status 206 shows that the server sent only a part. The full size of bulk.bin then shows that
    // the old half and the new bytes were joined in the right place.
    EXPECT_NE(server->accessLog().find("\" 206 "), std::string::npos) << server->accessLog();
    EXPECT_EQ(ReadFileBytes(packFolder("p1") + "/data/bulk.bin").size(), 40000u);
    EXPECT_EQ(state("p1.zip"), 1);
}

TEST_F(AssembleManagerDownload, APackMissingOnTheServerFailsAndCanBeAskedAgain) {
    Recorder recorder;
    ASSERT_EQ(manager->DownloadAssemble("p3.zip", recorder.callback()), 0);
    ASSERT_TRUE(drive(recorder, 1));
    EXPECT_EQ(recorder.reports.back(), (Report{0, -1001, "p3.zip下载失败，请稍后重试"}));
    // The failure leaves the pack at state 0 and not at -1, so the same manager accepts it again
    // as soon as the archive exists.
    EXPECT_EQ(state("p3.zip"), 0);
    EXPECT_FALSE(FileExists(packFolder("p3") + "/mark.txt"));

    ASSERT_TRUE(WriteZip(www / "packs/p3.zip", {{"mark.txt", "3"}}));
    ASSERT_EQ(manager->DownloadAssemble("p3.zip", recorder.callback()), 0);
    // Waits for 2 because the recorder still holds the failure of the first request.
    ASSERT_TRUE(drive(recorder, 2));
    EXPECT_EQ(recorder.reports.back(), (Report{100, 100, "p3.zip下载成功"}));
}

struct BrokenPackCase {
    const char* label;
    std::string bytes;  // the archive as served
    // The reports expected between the end of the transfer and the final failure, which is the
    // same for all cases and is added by the test.
    std::vector<Report> installReports;
};

void PrintTo(const BrokenPackCase& c, std::ostream* os) {
    *os << c.label;
}

class AssembleManagerBroken : public AssembleManagerDownload,
                              public ::testing::WithParamInterface<BrokenPackCase> {};

TEST_P(AssembleManagerBroken, IsDeletedAndLeavesNothingOutsideThePackFolder) {
    const BrokenPackCase& c = GetParam();
    // Overwrites the good p1.zip that SetUp put on the server. The transfer itself succeeds; only
    // the install can fail.
    ASSERT_TRUE(WriteFileBytes(www / "packs/p1.zip", c.bytes));
    Recorder recorder;
    ASSERT_EQ(manager->DownloadAssemble("p1.zip", recorder.callback()), 0);
    ASSERT_TRUE(drive(recorder, 1, true));

    const std::vector<Report>& raw = manager->rawLog;
    const auto done = std::find_if(raw.begin(), raw.end(), [](const Report& r) { return r.text == "p1.zip下载完毕"; });
    ASSERT_NE(done, raw.end());
    // Begins behind the end of the transfer. The cases list no report per entry, so the whole
    // archive must be refused before the first file is unpacked.
    const std::vector<Report> tail(done + 1, raw.end());
    std::vector<Report> expected = c.installReports;
    expected.push_back({0, -1001, "p1.zip数据损坏，请稍后重试"});
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(recorder.reports.back(), expected.back());

    EXPECT_EQ(state("p1.zip"), 0);
    EXPECT_FALSE(FileExists(archive("p1.zip")));
    // Three of the cases have a valid mark.txt in front of the bad entry. Had it been written, the
    // pack would count as installed, so an empty folder matters here.
    EXPECT_TRUE(testsupport::ListFilesBelow(packFolder("p1")).empty());
    // Nothing anywhere in the writable folder but the pack folder itself.
    for (const std::string& file : testsupport::ListFilesBelow(data.path())) ADD_FAILURE() << file;
}

// Builds the archive in a scratch folder and reads it back before that folder goes out of scope.
// It runs while the table below is initialised, before any test, so a failure can only be returned
// and not asserted.
std::string ZipBytes(const std::vector<ZipEntry>& entries) {
    TempDir scratch("asm-zip");
    if (!WriteZip(scratch / "a.zip", entries)) return std::string();
    return ReadFileBytes(scratch / "a.zip");
}

// From download/assemble/p1 the entry "../../escape.txt" would land in download, still below the
// writable folder, where the test's last walk would find it. The claimed size 0xFFFFFFF0 is just
// under 4 GiB for an entry that really holds one byte.
const BrokenPackCase kBrokenCases[] = {
    {"NotAZip", std::string(3000, 'Z'), {{0, -2001, "解压数据包失败,无法打开压缩文件"}}},
    {"EntryLeavesTheFolder",
     ZipBytes({{"mark.txt", "1"}, {"../../escape.txt", "x"}}),
     {{0, -2004, "解压数据包失败,无法读取压缩文件"}}},
    {"AbsoluteEntry", ZipBytes({{"mark.txt", "1"}, {"/abs.txt", "x"}}), {{0, -2004, "解压数据包失败,无法读取压缩文件"}}},
    // A directory claiming far more bytes than a pack ever holds.
    {"MoreToUnpackThanAPackHolds",
     testsupport::WithClaimedSizes(ZipBytes({{"mark.txt", "1"}, {"huge.bin", "h"}}), {1, 0xFFFFFFF0u}),
     {{0, -2004, "解压数据包失败,无法读取压缩文件"}}},
};

INSTANTIATE_TEST_SUITE_P(Table, AssembleManagerBroken, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenPackCase>& info) { return info.param.label; });

// An install that cannot write (here a file where the pack's folder goes, as
// a full disk would) ends in the final failure the dialog shows; the whole
// archive stays, and installs once the way is clear.
TEST_F(AssembleManagerDownload, AWriteFailureOfTheInstallIsAFinalFailure) {
    // A plain file at this path keeps the pack's folder from being created, which makes writing
    // fail without needing a full disk.
    ASSERT_TRUE(WriteFileBytes(packFolder("p2"), "in the way"));
    Recorder recorder;
    ASSERT_EQ(manager->DownloadAssemble("p2.zip", recorder.callback()), 0);
    ASSERT_TRUE(drive(recorder, 1, true));

    const std::vector<Report>& raw = manager->rawLog;
    const auto done = std::find_if(raw.begin(), raw.end(), [](const Report& r) { return r.text == "p2.zip下载完毕"; });
    ASSERT_NE(done, raw.end());
    // Two entries plus one give the total 3. The -2002 report tells the cause but is not final;
    // the request ends with the -1001 behind it, so drive stops at one final.
    const std::vector<Report> expected = {{0, 3, "解压 p2.zip(0/2)......"},
                                          {0, -2002, "解压数据包失败,打开本地文件失败"},
                                          {0, -1001, "下载p2.zip时写入数据失败，请检查是否有足够的存储空间"}};
    EXPECT_EQ(std::vector<Report>(done + 1, raw.end()), expected);
    EXPECT_EQ(recorder.reports.back(), expected.back());
    EXPECT_EQ(state("p2.zip"), 0);
    // Unlike a broken pack, the archive is kept byte for byte, because the fault lay with the disk
    // and not with the data.
    EXPECT_EQ(ReadFileBytes(archive("p2.zip")), ReadFileBytes(www / "packs/p2.zip"));

    ASSERT_EQ(0, ::unlink(packFolder("p2").c_str()));
    ASSERT_EQ(manager->DownloadAssemble("p2.zip", recorder.callback()), 0);
    ASSERT_TRUE(drive(recorder, 2, true));
    EXPECT_EQ(recorder.reports.back(), (Report{100, 100, "p2.zip下载成功"}));
    EXPECT_EQ(ReadFileBytes(packFolder("p2") + "/two.txt"), "two");
    EXPECT_EQ(state("p2.zip"), 1);
}

TEST_F(AssembleManagerDownload, CancelDuringATransferReportsTheFailure) {
    Recorder recorder;
    // The hold makes sure that the cancel falls inside the transfer; a small archive from a local
    // server could otherwise be complete before the cancel.
    manager->holdTransferOf("p1.zip");
    ASSERT_EQ(manager->DownloadAssemble("p1.zip", recorder.callback()), 0);
    ASSERT_TRUE(manager->waitUntilHeld());
    // Must come before the release: the held progress call then returns the stop flag, and that is
    // what ends the transfer.
    EXPECT_TRUE(manager->CancelDownloadAssemble(false));
    manager->releaseHold();

    ASSERT_TRUE(drive(recorder, 1));
    EXPECT_EQ(recorder.reports.back(), (Report{0, -1001, "p1.zip下载失败，请稍后重试"}));
    EXPECT_EQ(state("p1.zip"), 0);
    // The worker ends by itself once the stop flag is seen.
    for (int i = 0; i < 6000 && manager->isWorkerRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Checked after a wait of at most 30 seconds (6000 times 5 ms), since the final report can be
    // delivered a little before the worker has ended.
    EXPECT_FALSE(manager->isWorkerRunning());

    // The next request clears the stop flag and gets the pack.
    ASSERT_EQ(manager->DownloadAssemble("p1.zip", recorder.callback()), 0);
    ASSERT_TRUE(drive(recorder, 2));
    EXPECT_EQ(recorder.reports.back(), (Report{100, 100, "p1.zip下载成功"}));
}

// ---------------------------------------------------------------------------
// A server that accepts and never answers: only closing the connection ends
// the transfer.

class SilentServer {
public:
    SilentServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port is left at zero, so the system picks a free one and getsockname reads it back.
        // If any step fails, m_port stays 0, which the test checks before it uses the server.
        if (m_listen >= 0 && ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(m_listen, 4) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (m_client >= 0) ::close(m_client);
        if (m_listen >= 0) ::close(m_listen);
    }
    int port() const { return m_port; }
    // Takes the client's connection once it comes (at most 30 s).
    bool acceptClient() {
        // accept alone would block without limit if the client never came; poll puts a bound on
        // it.
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 30000) != 1) return false;
        // The connection is kept open but never read or written, so the client waits for an answer
        // until one side closes.
        m_client = ::accept(m_listen, nullptr, nullptr);
        return m_client >= 0;
    }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
};

using AssembleManagerStop = AssembleManagerFixture;

TEST_F(AssembleManagerStop, DestroyEndsABlockedTransferAndJoinsTheWorker) {
    SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    writeList(ListXml("http://127.0.0.1:" + std::to_string(silent.port()) + "/",
                      VerXml("min=\"0\" max=\"9999\" url=\"packs\"", {{"p1.zip", "1", "1M"}})));
    ASSERT_TRUE(manager->Initialize(AssembleManager::kListPath));

    Recorder recorder;
    ASSERT_EQ(manager->DownloadAssemble("p1.zip", recorder.callback()), 0);
    // Once the connection is accepted, the worker is known to be in its transfer. Without this
    // step Destroy could run before the worker had connected, and the blocked case would go
    // untested.
    ASSERT_TRUE(silent.acceptClient());
    manager->Destroy();

    // No worker is left, and the pack is back at state 0 and not stuck at -1.
    EXPECT_FALSE(manager->isWorkerRunning());
    EXPECT_EQ(state("p1.zip"), 0);
    // The reports of the ended transfer went with it.
    manager->Update();
    EXPECT_TRUE(recorder.reports.empty());
}

}  // namespace assemblemanager_test
