#pragma once
// Shared by the pack and file-cache tests: a fresh folder tree per test with
// a bundle and a writable folder, files and packs made inside it (packs with
// the same writer as tools/mkpack), and the pack list the update writes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCPak2Writer.h"

namespace pack_test_support {

struct PackEntry {
    std::string name;
    std::string bytes;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// n bytes that are not text and differ from one call to the next.
inline std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1u;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

// The bytes of an array, and the array released (null gives "<null>").
inline std::string Take(cocos2d::CCByteArray* a) {
    if (!a) return "<null>";
    std::string s(reinterpret_cast<const char*>(a->getData()), a->getLength());
    a->release();
    return s;
}

inline void MakePack(const std::string& path, const std::vector<PackEntry>& entries) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    cocos2d::CCPak2Writer writer;
    ASSERT_TRUE(writer.open(path)) << writer.lastError();
    for (const PackEntry& e : entries)
        ASSERT_TRUE(writer.addEntry(e.name, e.bytes.data(), e.bytes.size())) << writer.lastError();
    ASSERT_TRUE(writer.close()) << writer.lastError();
}

// The pack list as the update writes it: number -> archive path; an empty
// path leaves the number's element without "filename".
inline std::string PackList(const std::string& min, const std::string& max,
                            const std::map<int, std::string>& packs) {
    std::string xml = "<client_pak2_file>\n<pak2res min=\"" + min + "\" max=\"" + max + "\"/>\n";
    for (const auto& kv : packs) {
        xml += "<" + std::to_string(kv.first);
        if (!kv.second.empty()) xml += " filename=\"" + kv.second + "\"";
        xml += "/>\n";
    }
    return xml + "</client_pak2_file>\n";
}

// A fresh tree: <root>/bundle is the bundle, <root>/data the writable folder.
class PackTree {
public:
    PackTree() {
        char tmpl[] = "/tmp/packs_test.XXXXXX";
        if (mkdtemp(tmpl)) root = tmpl;
        bundle = root + "/bundle";
        data = root + "/data";
        download = data + "/download";
        std::filesystem::create_directories(bundle);
    }
    ~PackTree() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    PackTree(const PackTree&) = delete;
    PackTree& operator=(const PackTree&) = delete;

    void point(cocos2d::CCFileUtils* fu) const {
        fu->setBundleRoot(bundle);
        fu->setWritablePath(data);
    }
    // <data>/download/<n>/totalinnerdata.zip, where an update puts pack n.
    std::string packPath(int n) const { return download + "/" + std::to_string(n) + "/totalinnerdata.zip"; }
    void writeList(const std::string& xml) const {
        WriteFile(data + "/" + cocos2d::CCFileUtils::kPak2FileListName, xml);
    }

    std::string root, bundle, data, download;
};

}  // namespace pack_test_support
