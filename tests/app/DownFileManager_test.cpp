// Files pushed by the game server: the request's bytes, chunks arriving as
// packet 2 through the application's receive entry, the temporary file that
// replaces the target only when the whole file is there, the names that may
// not leave the download folder, list files, and the caches dropped at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/DownFileManager.h"
#include "app/QMCacheFileUtils.h"
#include "app/ServicesTestApp.h"
#include "base/CRC32.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCTextureCache.h"

namespace downfilemanager_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using capturing_app_support::VarInt;
using capturing_app_support::ZigZag;
using kdx_singlebyte::XString;
using Tessarine::DownFileManager;

// ---- frames by hand ----

Bytes Block(const std::string& bytes) {
    Bytes out = VarInt(bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Packet 2 to the server: id, checksum, name.
Bytes Request(unsigned int id, unsigned int crc, const std::string& name) {
    return Frame(2, Join({ZigZag(static_cast<int>(id)), ZigZag(static_cast<int>(crc)), Block(name)}));
}
// Packet 2 from the server: total size (or a negative status), offset, id, chunk.
Bytes Chunk(int total, unsigned int offset, unsigned int id, const std::string& bytes) {
    return Frame(2, Join({ZigZag(total), VarInt(offset), VarInt(id), Block(bytes)}));
}
Bytes Status(int status, unsigned int id) {
    return Chunk(status, 0, id, "");
}

unsigned int Crc(const std::string& bytes) {
    return CRC32_Generate(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// ---- completions ----

typedef std::vector<std::pair<bool, std::string>> Calls;

DownFileManager::Callback Recorder(Calls* calls) {
    return DownFileManager::Callback([calls](bool ok, const XString& name) {
        calls->push_back(std::make_pair(ok, std::string(name.c_str())));
    });
}

class PushedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(capture.Start("pushed_files"));
        app = capture.App();
        manager = app->getDownFileManager();
        ASSERT_NE(nullptr, manager);
        download = capture.WritableFolder() + "/download/";
    }
    void TearDown() override {
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        capture.Stop();
    }

    void seed(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(download + name).parent_path());
        std::ofstream(download + name, std::ios::binary) << bytes;
    }
    bool exists(const std::string& name) { return std::filesystem::exists(download + name); }
    // The file as it lies in the download folder; "<none>" when it does not.
    std::string onDisk(const std::string& name) {
        std::ifstream in(download + name, std::ios::binary);
        if (!in) return "<none>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The file as the game reads it (optionally through the file cache).
    std::string read(const std::string& name, bool useCache) {
        cocos2d::CCByteArray* data = Tessarine::getFileData(name.c_str(), "rb", useCache);
        if (!data) return "<none>";
        std::string out(reinterpret_cast<const char*>(data->getData()), data->getLength());
        data->release();
        return out;
    }
    // Everything below the writable folder other than the download folder's
    // files proper: temporary files left over, files written elsewhere.
    std::vector<std::string> strayFiles() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(capture.WritableFolder())) {
            const std::string path = e.path().string();
            const bool inside = path.compare(0, download.size(), download) == 0;
            if (!inside && !e.is_directory()) out.push_back(path);
            if (inside && path.size() > 5 && path.compare(path.size() - 5, 5, ".part") == 0)
                out.push_back(path);
        }
        return out;
    }

    services_test_app::ServicesCapture capture;
    services_test_app::ServicesApp* app = nullptr;
    DownFileManager* manager = nullptr;
    std::string download;
    Calls calls;
};

// ---------------------------------------------------------------------------
// Requests

TEST_F(PushedFiles, RequestCarriesIdAndTheChecksumOfTheLocalCopy) {
    seed("act/have.xml", "<have/>");
    manager->DownFile("act/none.xml", Recorder(&calls));
    manager->DownFile("act/have.xml", Recorder(&calls));
    EXPECT_EQ((std::vector<Bytes>{Request(1, 0, "act/none.xml"), Request(2, Crc("<have/>"), "act/have.xml")}),
              capture.TakeFrames());
    ASSERT_EQ(2u, manager->entries().size());
    EXPECT_STREQ("act/none.xml", manager->entries().at(1).name.c_str());
    EXPECT_STREQ("act/have.xml", manager->entries().at(2).name.c_str());
    EXPECT_EQ(3u, manager->nextRequestId());
    EXPECT_TRUE(calls.empty());

    // Without a connection the request waits in vain, but it is still made.
    app->getGameClient().Close();
    app->DownFile("act/late.xml", Recorder(&calls));
    EXPECT_TRUE(capture.TakeFrames().empty());
    EXPECT_EQ(3u, manager->entries().size());
    EXPECT_EQ(4u, manager->nextRequestId());
}

TEST_F(PushedFiles, ChunksReplaceTheTargetOnlyWhenTheFileEnds) {
    seed("act/a.xml", "old");
    app->DownFile("act/a.xml", Recorder(&calls));
    capture.Receive(Chunk(6, 0, 1, "abc"));
    // Half a file never shows: the target keeps the old bytes meanwhile.
    EXPECT_EQ("old", onDisk("act/a.xml"));
    EXPECT_TRUE(calls.empty());
    capture.Receive(Chunk(6, 3, 1, "def"));  // ends exactly at the total
    EXPECT_EQ((Calls{{true, "act/a.xml"}}), calls);
    EXPECT_EQ("abcdef", onDisk("act/a.xml"));
    EXPECT_EQ("abcdef", read("act/a.xml", false));
    EXPECT_TRUE(manager->entries().empty());
    EXPECT_TRUE(strayFiles().empty());

    // An empty file is a file too; a chunk past the total also ends it.
    app->DownFile("act/empty.xml", Recorder(&calls));
    capture.Receive(Chunk(0, 0, 2, ""));
    app->DownFile("act/over.xml", Recorder(&calls));
    capture.Receive(Chunk(2, 0, 3, "xyz"));
    EXPECT_EQ((Calls{{true, "act/a.xml"}, {true, "act/empty.xml"}, {true, "act/over.xml"}}), calls);
    EXPECT_TRUE(exists("act/empty.xml"));
    EXPECT_EQ("", onDisk("act/empty.xml"));
    EXPECT_EQ("xyz", onDisk("act/over.xml"));
}

// The server's statuses, with and without chunks before them. An "up to
// date" answer (-2 with no chunk) leaves the local copy exactly as it was.
TEST_F(PushedFiles, StatusesEndTheRequest) {
    struct Case {
        int status;
        const char* chunk;  // sent first at offset 0 when not null
        bool seeded;        // a local copy "old" exists
        bool ok;
        const char* after;
    };
    const Case cases[] = {
        {-2, nullptr, true, true, "old"}, {-2, nullptr, false, true, "<none>"},
        {-2, "part", true, true, "part"}, {-1, nullptr, true, false, "old"},
        {-1, "part", true, false, "old"}, {-1, "part", false, false, "<none>"},
        {-7, "part", true, false, "old"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "st/" + std::to_string(n++) + ".xml";
        SCOPED_TRACE(name);
        if (c.seeded) seed(name, "old");
        calls.clear();
        app->DownFile(name.c_str(), Recorder(&calls));
        const unsigned int id = manager->nextRequestId() - 1;
        if (c.chunk) capture.Receive(Chunk(100, 0, id, c.chunk));
        capture.Receive(Status(c.status, id));
        EXPECT_EQ((Calls{{c.ok, name}}), calls);
        EXPECT_EQ(c.after, onDisk(name));
    }
    EXPECT_TRUE(manager->entries().empty());
    EXPECT_TRUE(strayFiles().empty());
}

// Chunks must continue the file where it stands; anything else fails the
// whole request, and a failed request never touches the target.
TEST_F(PushedFiles, ChunkOffsetsFollowTheBytesWritten) {
    struct Piece {
        unsigned int offset;
        const char* bytes;
    };
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        bool ok;
        const char* after;
    };
    const Case cases[] = {
        {"in order", {{0, "abc"}, {3, "de"}, {5, "f"}}, true, "abcdef"},
        {"gap", {{0, "abc"}, {5, "x"}}, false, "old"},
        {"overlap", {{0, "abc"}, {2, "x"}}, false, "old"},
        {"repeat", {{0, "abc"}, {3, "de"}, {3, "de"}}, false, "old"},
        {"no start", {{4, "abc"}}, false, "old"},
        {"restart", {{0, "abc"}, {0, "xy"}, {2, "z"}}, true, "xyz"},
        {"refused, then in step", {{0, "abc"}, {7, "q"}, {3, "def"}}, false, "old"},
        {"refused, then restarted", {{0, "abc"}, {7, "q"}, {0, "new"}}, false, "old"},
        {"empty chunks", {{0, ""}, {0, "ab"}, {2, ""}, {2, "c"}}, true, "abc"},
    };
    for (const Case& c : cases) {
        seed("off.xml", "old");
        calls.clear();
        manager->DownFile("off.xml", Recorder(&calls));
        const unsigned int id = manager->nextRequestId() - 1;
        for (const Piece& p : c.pieces) manager->WriteFile(id, p.offset, p.bytes, std::strlen(p.bytes));
        manager->DownFileFinished(id, true);
        EXPECT_EQ((Calls{{c.ok, "off.xml"}}), calls) << c.what;
        EXPECT_EQ(c.after, onDisk("off.xml")) << c.what;
        EXPECT_TRUE(strayFiles().empty()) << c.what;
    }
}

TEST_F(PushedFiles, ChunksWithoutBytesOrBeyondTheSizeBoundFail) {
    const unsigned long bound = 64ul * 1024 * 1024;
    // Never written: the bound is checked before anything is read from it.
    const std::vector<char> big(bound + 1, 'x');
    struct Case {
        const char* what;
        unsigned int firstLength;  // a first chunk of this many bytes, when not 0
        unsigned int offset;
        const char* bytes;
        unsigned long length;
    };
    const Case cases[] = {
        {"null bytes", 0, 0, nullptr, 5},
        {"one chunk over the bound", 0, 0, big.data(), bound + 1},
        {"the sum over the bound", 1, 1, big.data(), bound},
    };
    for (const Case& c : cases) {
        seed("big.bin", "old");
        calls.clear();
        manager->DownFile("big.bin", Recorder(&calls));
        const unsigned int id = manager->nextRequestId() - 1;
        if (c.firstLength) manager->WriteFile(id, 0, big.data(), c.firstLength);
        manager->WriteFile(id, c.offset, c.bytes, c.length);
        manager->DownFileFinished(id, true);
        EXPECT_EQ((Calls{{false, "big.bin"}}), calls) << c.what;
        EXPECT_EQ("old", onDisk("big.bin")) << c.what;
        EXPECT_TRUE(strayFiles().empty()) << c.what;
    }
}

// A chunk that cannot be stored, or a file that cannot take the target's
// place, makes the request fail instead of reporting a broken file as done.
TEST_F(PushedFiles, FilesThatCannotBeStoredFail) {
    seed("blocker", "a file where a folder is needed");
    std::filesystem::create_directories(download + "folder/inside");
    const char* names[] = {"blocker/x.xml", "folder"};
    for (const char* name : names) {
        calls.clear();
        manager->DownFile(name, Recorder(&calls));
        const unsigned int id = manager->nextRequestId() - 1;
        capture.Receive(Chunk(3, 0, id, "abc"));
        EXPECT_EQ((Calls{{false, name}}), calls) << name;
        EXPECT_TRUE(strayFiles().empty()) << name;
    }
    EXPECT_EQ("a file where a folder is needed", onDisk("blocker"));
    EXPECT_TRUE(std::filesystem::is_directory(download + "folder/inside"));
}

TEST_F(PushedFiles, StrayChunksAndEndsAreIgnored) {
    manager->WriteFile(0, 0, "abc", 3);
    manager->WriteFile(42, 0, "abc", 3);
    manager->DownFileFinished(0, true);
    manager->DownFileFinished(42, true);
    capture.Receive(Chunk(3, 0, 42, "abc"));
    capture.Receive(Status(-2, 0));
    EXPECT_FALSE(std::filesystem::exists(download));
    // A request is finished once; a second end is a stray one.
    manager->DownFile("once.xml", Recorder(&calls));
    capture.Receive(Chunk(3, 0, 1, "abc"));
    capture.Receive(Status(-1, 1));
    capture.Receive(Chunk(3, 0, 1, "zzz"));
    EXPECT_EQ((Calls{{true, "once.xml"}}), calls);
    EXPECT_EQ("abc", onDisk("once.xml"));
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(PushedFiles, TwoRequestsForOneNameAreFinishedSeparately) {
    seed("same.xml", "old");
    manager->DownFile("same.xml", Recorder(&calls));
    manager->DownFile("same.xml", Recorder(&calls));
    EXPECT_EQ((std::vector<Bytes>{Request(1, Crc("old"), "same.xml"), Request(2, Crc("old"), "same.xml")}),
              capture.TakeFrames());
    ASSERT_EQ(2u, manager->entries().size());
    // Interleaved chunks do not mix: each request has its own temporary file.
    manager->WriteFile(1, 0, "on", 2);
    manager->WriteFile(2, 0, "tw", 2);
    manager->WriteFile(1, 2, "e", 1);
    manager->WriteFile(2, 2, "o", 1);
    manager->DownFileFinished(2, true);
    EXPECT_EQ("two", onDisk("same.xml"));
    EXPECT_EQ(1u, manager->entries().size());
    manager->DownFileFinished(1, true);
    EXPECT_EQ("one", onDisk("same.xml"));
    EXPECT_EQ((Calls{{true, "same.xml"}, {true, "same.xml"}}), calls);
    EXPECT_TRUE(strayFiles().empty());
}

// ---------------------------------------------------------------------------
// Names

TEST_F(PushedFiles, NamesMustStayInsideTheDownloadFolder) {
    const char* refused[] = {"",          "/etc/passwd",   "\\x.xml",
                             "../x.xml",  "a/../../x.xml", "a\\..\\..\\x",
                             "..",        "a/..",          "a\\..",
                             "C:x.xml",   "dir/",          "dir\\",
                             ".",         "a/./",          "../../../../../../../../x",
                             "~/.bashrc", "~\\x"};
    for (const char* name : refused) {
        calls.clear();
        manager->DownFile(name, Recorder(&calls));
        EXPECT_EQ((Calls{{false, name}}), calls) << name;
        EXPECT_EQ("", DownFileManager::TargetPath(name)) << name;
    }
    calls.clear();
    manager->DownFile(nullptr, Recorder(&calls));
    EXPECT_EQ((Calls{{false, ""}}), calls);
    EXPECT_TRUE(capture.TakeFrames().empty());
    EXPECT_TRUE(manager->entries().empty());
    EXPECT_EQ(1u, manager->nextRequestId());

    // Names that only look odd stay inside.
    calls.clear();
    struct Accepted {
        const char* name;
        const char* target;
    };
    const Accepted accepted[] = {
        {"..a.xml", "..a.xml"}, {"a/b/c.xml", "a/b/c.xml"}, {"./a.xml", "a.xml"},
        {"a..b/c", "a..b/c"},   {"~x.xml", "~x.xml"},
    };
    for (const Accepted& a : accepted) {
        EXPECT_EQ(download + a.target, DownFileManager::TargetPath(a.name)) << a.name;
        manager->DownFile(a.name, Recorder(&calls));
    }
    EXPECT_EQ(sizeof(accepted) / sizeof(accepted[0]), capture.TakeFrames().size());
    EXPECT_TRUE(calls.empty());
}

// ---------------------------------------------------------------------------
// List files

TEST_F(PushedFiles, ListFileRequestsItsNamesLastFirstAndEndsWithTheFirst) {
    const char* lists[] = {"a.xml\n\nb.xml",
                           "\xEF\xBB\xBF"
                           "a.xml\r\n\r\nb.xml\r\n"};
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        seed("list.txt", list);
        calls.clear();
        capture.TakeFrames();
        const unsigned int first = manager->nextRequestId();
        app->DownListFile("list.txt", Recorder(&calls));
        EXPECT_EQ((std::vector<Bytes>{Request(first, Crc(list), "list.txt")}), capture.TakeFrames());
        // Our copy is up to date: the list as it is names the files.
        capture.Receive(Status(-2, first));
        EXPECT_EQ((std::vector<Bytes>{Request(first + 1, 0, "b.xml"), Request(first + 2, 0, "a.xml")}),
                  capture.TakeFrames());
        EXPECT_TRUE(calls.empty());
        capture.Receive(Status(-1, first + 1));  // b.xml
        EXPECT_TRUE(calls.empty());
        // a.xml is the last to go: the list is done, whatever became of the files.
        capture.Receive(Status(-1, first + 2));
        EXPECT_EQ((Calls{{true, "list.txt"}}), calls);
        EXPECT_TRUE(manager->entries().empty());
    }
}

TEST_F(PushedFiles, ListFileThatArrivesIsTheOneRead) {
    seed("list.txt", "old.xml");
    app->DownListFile("list.txt", Recorder(&calls));
    capture.TakeFrames();
    capture.Receive(Chunk(9, 0, 1, "new1.xml\n"));
    EXPECT_EQ((std::vector<Bytes>{Request(2, 0, "new1.xml")}), capture.TakeFrames());
    capture.Receive(Status(-2, 2));
    EXPECT_EQ((Calls{{true, "list.txt"}}), calls);
}

TEST_F(PushedFiles, ListFilesThatCannotBeUsed) {
    // Missing everywhere: false at once when the request ends, nothing more.
    app->DownListFile("none.txt", Recorder(&calls));
    capture.TakeFrames();
    capture.Receive(Status(-1, 1));
    EXPECT_EQ((Calls{{false, "none.txt"}}), calls);
    EXPECT_TRUE(capture.TakeFrames().empty());

    // A list name outside the folder is neither requested nor read.
    calls.clear();
    app->DownListFile("../list.txt", Recorder(&calls));
    app->DownListFile("/etc/hostname", Recorder(&calls));
    EXPECT_EQ((Calls{{false, "../list.txt"}, {false, "/etc/hostname"}}), calls);
    EXPECT_TRUE(capture.TakeFrames().empty());

    // A list without any name calls nothing.
    calls.clear();
    seed("blank.txt", "\r\n\n\r");
    manager->_ParseListFileAndDownAll("blank.txt", Recorder(&calls));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(capture.TakeFrames().empty());
}

TEST_F(PushedFiles, NamesFromAListFileAreConfinedToo) {
    seed("list.txt", "../evil.xml\nok.xml\n/etc/passwd");
    manager->_ParseListFileAndDownAll("list.txt", Recorder(&calls));
    const unsigned int id = manager->nextRequestId() - 1;
    EXPECT_EQ((std::vector<Bytes>{Request(id, 0, "ok.xml")}), capture.TakeFrames());
    // Line 0 was refused at once, which ends the list at once.
    EXPECT_EQ((Calls{{true, "list.txt"}}), calls);
    EXPECT_EQ(1u, manager->entries().size());
}

TEST_F(PushedFiles, ListFileWithTooManyNamesIsRefused) {
    std::string list;
    for (int i = 0; i < 5000; ++i) list += "f" + std::to_string(i) + "\n";
    seed("many.txt", list);
    manager->_ParseListFileAndDownAll("many.txt", Recorder(&calls));
    EXPECT_EQ((Calls{{false, "many.txt"}}), calls);
    EXPECT_TRUE(capture.TakeFrames().empty());
}

// ---------------------------------------------------------------------------
// Caches

TEST_F(PushedFiles, FinishedFileLeavesTheFileAndTextureCaches) {
    app->attachFileCache();
    seed("act/pic.png", "old");
    cocos2d::CCByteArray* cached = cocos2d::CCByteArray::create("old", 3);
    app->getFileCache()->cacheFileData("act/pic.png", "rb", cached);
    cached->release();
    unsigned char pixels[16] = {};
    cocos2d::CCImage* image = new cocos2d::CCImage();
    ASSERT_TRUE(image->initWithImageData(pixels, sizeof(pixels), cocos2d::CCImage::kFmtRawData, 2, 2));
    ASSERT_NE(nullptr, cocos2d::CCTextureCache::sharedTextureCache()->addUIImage(image, "act/pic.png"));
    image->release();

    app->DownFile("act/pic.png", Recorder(&calls));
    capture.Receive(Chunk(3, 0, 1, "new"));
    EXPECT_EQ((Calls{{true, "act/pic.png"}}), calls);
    EXPECT_FALSE(app->getFileCache()->isPathCached("act/pic.png"));
    EXPECT_EQ("new", read("act/pic.png", true));
    EXPECT_EQ(nullptr, cocos2d::CCTextureCache::sharedTextureCache()->textureForKey("act/pic.png"));
}

}  // namespace downfilemanager_test
