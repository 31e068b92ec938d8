#pragma once
// Where the devserver keeps what players change: the accounts (made at run
// time too), each account's hero and that hero's state in named parts
// (DevSession::SaveParts), in one SQLite database in the data folder. Each
// save is one transaction, so a crash loses at most the change in flight.
// The file is read as outside input: every count, length and value is
// checked before it is used.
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
    static const int c_SchemaVersion = 1;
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
    // are not there; an empty folder keeps the database in memory (nothing
    // survives the process). The file is held by this process until Close.
    // False with a message naming the file when it is not a database of this
    // devserver, is damaged, comes from a newer devserver or another
    // process holds it.
    bool Open(const std::string& folder, std::string* error);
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
    bool Save(WorldAccount* account, const SavedParts& parts, std::string* error);

private:
    bool Exec(const char* sql, std::string* error);
    bool Prepare(const char* sql, sqlite3_stmt** stmt, std::string* error);
    // A message naming the file, with SQLite's word when it has one; a
    // damaged one adds how to start over.
    std::string Failure(const std::string& what) const;
    std::string Damaged(const std::string& what) const;
    bool CreateSchema(std::string* error);

    sqlite3* m_db = nullptr;
    std::string m_path;
    sqlite3_stmt* m_putAccount = nullptr;
    sqlite3_stmt* m_putPart = nullptr;
    // Each stored account's row as last written, so an unchanged one is not
    // written again.
    std::map<std::string, std::string> m_rows;
};

}  // namespace devserver
