#pragma once
// Writes resource packs: zip archives whose entries are scrambled exactly as
// CCFileUtils unscrambles them (one shared function, one table). Used by the
// mkpack tool, the tests and the fuzz seeds. The scrambling is a storage
// format, not protection.

#include <cstddef>
#include <string>

namespace cocos2d {

class CCPak2Writer {
public:
    CCPak2Writer();
    // Closes an open pack (what was added stays).
    ~CCPak2Writer();
    CCPak2Writer(const CCPak2Writer&) = delete;
    CCPak2Writer& operator=(const CCPak2Writer&) = delete;

    // Creates (or replaces) the archive at zipPath.
    bool open(const std::string& zipPath);
    // Adds one entry. The name must stay inside a folder (not empty, not
    // absolute, no ".." segment) and fit the reader's name buffer. With
    // bScramble false the bytes are stored as given (for broken packs in
    // tests); bDeflate false stores them uncompressed.
    bool addEntry(const std::string& name, const void* data, size_t length, bool bScramble = true,
                  bool bDeflate = true);
    bool close();
    bool isOpen() const { return m_pZip != nullptr; }
    // Why the last call failed.
    const std::string& lastError() const { return m_strError; }

    // Every regular file below folder, named by its path relative to the
    // folder ('/' separators), in name order; symbolic links are skipped.
    // entries receives the number of entries written.
    static bool packFolder(const std::string& folder, const std::string& zipPath, std::string& error,
                           size_t* entries = nullptr);

private:
    bool fail(const std::string& why);

    void* m_pZip;
    std::string m_strError;
};

}  // namespace cocos2d
