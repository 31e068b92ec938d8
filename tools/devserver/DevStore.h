#pragma once
// Where the devserver keeps what players change: the accounts (made at run
// time too), each account's hero and that hero's state in named parts
// (DevSession::SaveParts), in one SQLite database in the data folder. Each
// save is one transaction, so a crash loses at most the change in flight.
// The file is read as outside input: every count, length and value is
// checked before it is used. The folder is the owner's alone (0700), and so
// are the database and its log (0600).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "devserver/DevLogin.h"

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

class DevStore {
public:
    // The database file in the data folder; deleting the folder (or this
    // file with its "-wal" beside it) starts the world over.
    static const char* const c_FileName;
    // 2: a hero's GUID kept as a salt and its hash; a database of version 1
    // (the GUID in clear) is brought to it when it opens.
    static const int c_SchemaVersion = 2;
    // Pages the write-ahead log may grow to before they are moved into the
    // file, so that a damaged log costs little.
    static const int c_CheckpointPages = 64;
    // What the file may hold at most.
    static const size_t c_MaxAccounts = devserver::c_MaxAccounts;
    static const size_t c_MaxUidBytes = 4096;
    static const size_t c_MaxPartsPerHero = 64;
    static const size_t c_MaxPartNameBytes = 32;
    static const size_t c_MaxPartBytes = 1u << 20;
    // Room for every account kept with a hero of a few dozen KiB.
    static const size_t c_MaxTotalBytes = 1u << 30;

    DevStore();
    ~DevStore();
    DevStore(const DevStore&) = delete;
    DevStore& operator=(const DevStore&) = delete;

    // Opens <folder>/c_FileName, making the folder and the database when they
    // are not there (a new database is written whole beside it, then renamed
    // into place); an empty folder keeps the database in memory (nothing
    // survives the process). The file is held by this process until Close.
    // False with a message naming the file when it is not a database of this
    // devserver, is damaged (an empty file too), comes from a newer
    // devserver or another process holds it.
    bool Open(const std::string& folder, std::string* error);
    // Moves what the log holds into the file and empties the log (at a clean
    // stop); false with a message when that fails.
    bool Checkpoint(std::string* error);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    // The database file; empty in memory.
    const std::string& Path() const { return m_path; }

    // Every stored account, each with its hero's saved parts. False with a
    // message when a row is out of bounds.
    bool LoadAccounts(std::vector<WorldAccount>* out, std::string* error);
    // Writes the account (its token sealed first) and those of `parts` that
    // differ from account->saved, all in one transaction; account->saved
    // then holds them. Nothing is written when nothing changed. False with a
    // message (the database as it was) when the write fails.
    // A hero GUID the store does not hold yet is sealed (guidSalt, guidHash)
    // first.
    bool Save(WorldAccount* account, const SavedParts& parts, std::string* error);
    // After a Save that failed: the account's fields back as the store last
    // wrote them (its saved parts are those already). False when the store
    // never wrote the account.
    bool Restore(WorldAccount* account) const;

private:
    bool Exec(const char* sql, std::string* error);
    bool Prepare(const char* sql, sqlite3_stmt** stmt, std::string* error);
    // A message naming the file, with SQLite's word when it has one; a
    // damaged one adds how to start over.
    std::string Failure(const std::string& what) const;
    std::string Damaged(const std::string& what) const;
    bool CreateSchema(std::string* error);
    // Makes the folder and, when it holds no database, a new one; an empty
    // or foreign file is refused, a lax mode tightened.
    bool PrepareFile(const std::string& folder, std::string* error);
    bool CreateFile(const std::string& folder, std::string* error);
    // A database of version 1: each GUID in clear becomes its seal.
    bool SealGuids(std::string* error);

    sqlite3* m_db = nullptr;
    std::string m_path;
    sqlite3_stmt* m_putAccount = nullptr;
    sqlite3_stmt* m_putPart = nullptr;
    // Each stored account as last written (its parts left out), so an
    // unchanged one is not written again and a failed write can be undone.
    std::map<std::string, WorldAccount> m_written;
};

}  // namespace devserver
