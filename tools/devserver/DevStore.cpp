/*
 * Keeps the devserver's accounts and their heroes' parts in an SQLite database: a file in a data
 * folder or, with an empty folder name, in memory. Open prepares and checks the file, brings a
 * version 1 database up to date, takes the lock and prepares the two statements Save uses.
 * LoadAccounts then reads the rows and remembers them in m_written. Save compares against that
 * copy and the account's own saved parts, writes just the differences in one transaction and
 * updates both copies after the commit.
 */
#include "devserver/DevStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace devserver {

namespace devstore_detail {

// "TESS": what marks a database as this devserver's.
const int c_ApplicationId = 0x54455353;
// LoadAccounts demands exactly these lengths; one row with another size makes the whole load fail.
const size_t c_SaltBytes = 16;
const size_t c_HashBytes = 32;
// A sealed GUID: its salt, then its hash.
const size_t c_SealedGuidBytes = c_SaltBytes + c_HashBytes;
// The log is cut back to this after a checkpoint.
const int64_t c_LogBytesKept = 1 << 20;
const size_t c_MaxHeroNameBytes = 256;
const int64_t c_MaxProfession = 255;
// What of quick_check's first line a message shows at most.
const size_t c_MaxVerdictBytes = 200;

// A text or blob column within bounds; false for another type or a longer value.
bool Column(sqlite3_stmt* stmt, int column, size_t minBytes, size_t maxBytes, std::string* out) {
    const int type = sqlite3_column_type(stmt, column);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) return false;
    // The pointer is fetched before the length: sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then counts the converted bytes.
    const void* bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, column))
                                            : sqlite3_column_blob(stmt, column);
    const int n = sqlite3_column_bytes(stmt, column);
    if (n < 0 || static_cast<size_t>(n) < minBytes || static_cast<size_t>(n) > maxBytes) return false;
    // SQLite gives a null pointer for an empty blob, so an empty value is made from the literal
    // instead.
    out->assign(n > 0 && bytes ? static_cast<const char*>(bytes) : "", static_cast<size_t>(n));
    return true;
}

// Takes an SQL integer from 0 to maxValue; otherwise *out stays as it was. NULL and text are
// refused by their type, and a maxValue of 1 makes it a check for a flag.
bool IntColumn(sqlite3_stmt* stmt, int column, int64_t maxValue, int64_t* out) {
    if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER) return false;
    const int64_t v = sqlite3_column_int64(stmt, column);
    if (v < 0 || v > maxValue) return false;
    *out = v;
    return true;
}

// The account's row as one string, to tell a changed row from the one written.
std::string RowOf(const WorldAccount& a) {
    std::string row;
    for (const std::string* part : {&a.tokenSalt, &a.tokenHash, &a.heroName, &a.guidSalt, &a.guidHash}) {
        // Each string goes in behind its length, so that bytes moving between neighbours still
        // show: "ab" and "c" give 2:ab1:c, while "a" and "bc" give 1:a2:bc.
        row += std::to_string(part->size()) + ":";
        row += *part;
    }
    row += a.hero ? '1' : '0';
    row += a.introShown ? '1' : '0';
    row += std::to_string(a.profession);
    return row;
}

// The struct's bytes as they lie in memory. A version 1 row holds a GUID in this form, and Save
// seals the same form, so the two must not drift apart.
std::string GuidBytes(const _GUID& guid) {
    return std::string(reinterpret_cast<const char*>(&guid), sizeof(guid));
}

// Group and others lose every right to the file or folder; false with errno
// set when it cannot be looked at or changed. A folder meant to be shared
// (sticky, as /tmp) stays as it is.
bool KeepPrivate(const std::string& path, bool folder) {
    struct stat st;
    // lstat looks at a symbolic link itself, not at what it points to.
    if (lstat(path.c_str(), &st) != 0) return false;
    if ((st.st_mode & 077) == 0 || (folder && (st.st_mode & S_ISVTX))) return true;
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // Keeps the owner's bits alone: 0644 becomes 0600 and 0755 becomes 0700.
    return chmod(path.c_str(), st.st_mode & 0700) == 0;
}

// Ends a statement's use, whatever happened.
struct Reset {
    // Borrowed: whoever prepared the statement still has to finalize it.
    sqlite3_stmt* stmt;
    ~Reset() {
        if (!stmt) return;
        // The reset comes first, as a statement in the middle of a step cannot be bound anew. The
        // bindings are SQLITE_STATIC pointers into the caller's strings, so none may stay behind
        // for the next use.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

}  // namespace devstore_detail

const char* const DevStore::c_FileName = "devserver.sqlite";

DevStore::DevStore() {}

DevStore::~DevStore() {
    Close();
}

// Can be called at any time and more than once, since finalizing a null statement does nothing.
// m_path is kept: CreateFile closes its database and then still needs the path for the rename.
// Clearing m_written means Restore finds no account until the next load or save.
void DevStore::Close() {
    for (sqlite3_stmt** stmt : {&m_putAccount, &m_putPart}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_written.clear();
}

bool DevStore::Checkpoint(std::string* error) {
    // A database in memory, or none at all, has no log to move, which counts as success.
    if (!m_db || m_path.empty()) return true;
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK)
        return true;
    *error = Failure("cannot move its log into the file");
    return false;
}

// Adds SQLite's own message only when the connection's last call failed. It reads that from m_db,
// so a caller has to build the text before it calls Close.
std::string DevStore::Failure(const std::string& what) const {
    const char* where = m_path.empty() ? "the devserver's database (in memory)" : m_path.c_str();
    const bool told = m_db && sqlite3_errcode(m_db) != SQLITE_OK;
    return std::string(where) + ": " + what + (told ? std::string(": ") + sqlite3_errmsg(m_db) : std::string());
}

std::string DevStore::Damaged(const std::string& what) const {
    return Failure(what) + " (delete the data folder, or run ./play --reset-world, to start over)";
}

bool DevStore::Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = Failure(std::string("cannot run ") + sql);
    // Failure asks the connection for the message, so this copy is not used, but sqlite3_exec
    // allocated it and it must be freed.
    sqlite3_free(message);
    return false;
}

// For statements that are run many times, as the PERSISTENT flag tells SQLite. The caller
// finalizes the result; the two kept in members are finalized by Close.
bool DevStore::Prepare(const char* sql, sqlite3_stmt** stmt, std::string* error) {
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) return true;
    *error = Failure(std::string("cannot prepare ") + sql);
    return false;
}

bool DevStore::CreateSchema(std::string* error) {
    // Long enough: even with two numbers of 11 characters each the text has 71 characters.
    char pragma[96];
    std::snprintf(pragma, sizeof(pragma), "PRAGMA application_id = %d; PRAGMA user_version = %d;",
                  devstore_detail::c_ApplicationId, c_SchemaVersion);
    // Tables, application id and version go in as one transaction, so no database has the tables
    // without its marks. When a step fails the transaction is left open; both callers then close
    // the connection, which rolls it back.
    return Exec("BEGIN IMMEDIATE", error) &&
           Exec(
               "CREATE TABLE account (uid TEXT PRIMARY KEY NOT NULL, salt BLOB NOT NULL, hash BLOB NOT NULL, "
               "hero INTEGER NOT NULL, hero_name TEXT NOT NULL, profession INTEGER NOT NULL, "
               "intro_shown INTEGER NOT NULL, guid BLOB NOT NULL) WITHOUT ROWID",
               error) &&
           Exec(
               "CREATE TABLE hero_part (uid TEXT NOT NULL, part TEXT NOT NULL, data BLOB NOT NULL, "
               "PRIMARY KEY (uid, part)) WITHOUT ROWID",
               error) &&
           Exec(pragma, error) && Exec("COMMIT", error);
}

// Opens afresh, dropping whatever was open before. On failure the store ends up closed, and each
// message is built before Close because it needs the connection.
bool DevStore::Open(const std::string& folder, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    Close();
    m_path.clear();
    if (!folder.empty()) {
        m_path = folder + (folder.back() == '/' ? "" : "/") + c_FileName;
        if (!PrepareFile(folder, error)) {
            Close();
            return false;
        }
    }
    // The file is there by now: one that went in the meantime is not made again.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | (m_path.empty() ? SQLITE_OPEN_CREATE : 0);
    // SQLite usually hands out a connection even when opening fails, which is why the failure path
    // reads its message and then closes it.
    if (sqlite3_open_v2(m_path.empty() ? ":memory:" : m_path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        *error = Failure("cannot open");
        Close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // One devserver at a time: the file stays locked while it runs.
    if (!Exec("PRAGMA locking_mode = EXCLUSIVE", error)) {
        Close();
        return false;
    }
    // A damaged file is found now rather than halfway through a game.
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    // Opening alone reads nothing from the file, so damage and another process's lock both show
    // here first. A sound database answers with the single row "ok".
    const bool read = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                      sqlite3_step(check) == SQLITE_ROW &&
                      devstore_detail::Column(check, 0, 0, devstore_detail::c_MaxVerdictBytes, &verdict);
    // Taken before sqlite3_finalize, which is a further call on the connection and may change the
    // code.
    const int code = sqlite3_extended_errcode(m_db);
    sqlite3_finalize(check);
    if (!read || verdict != "ok") {
        // An extended code carries its primary code in the low byte: SQLITE_BUSY_RECOVERY is 261,
        // and 261 & 0xFF is 5, SQLITE_BUSY.
        if ((code & 0xFF) == SQLITE_BUSY)
            *error = Failure("in use by another devserver");
        else
            *error = Damaged("not a database this devserver can read" + (read ? ": " + verdict : std::string()));
        Close();
        return false;
    }
    // -1 stands for "could not be read", because 0 is a proper answer: a new database gives 0 for
    // all three.
    int64_t application = -1, version = -1, tables = -1;
    const struct {
        const char* sql;
        int64_t* out;
    } reads[] = {{"PRAGMA application_id", &application},
                 {"PRAGMA user_version", &version},
                 {"SELECT count(*) FROM sqlite_master", &tables}};
    for (const auto& r : reads) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, r.sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            *r.out = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    if (application < 0 || version < 0 || tables < 0) {
        *error = Damaged("cannot read its header");
        Close();
        return false;
    }
    // Nothing in it yet, as with each database in memory. A file from CreateFile already has its
    // tables and marks and goes on to the checks below.
    if (tables == 0 && version == 0 && application == 0) {
        if (!CreateSchema(error)) {
            Close();
            return false;
        }
    } else if (application != devstore_detail::c_ApplicationId) {
        *error = Damaged("not a database of this devserver");
        Close();
        return false;
    } else if (version != c_SchemaVersion && version != 1) {
        *error = Damaged("written by a devserver of another version (" + std::to_string(version) + ")");
        Close();
        return false;
    }
    // Write-ahead log, synced at every commit, so that what a client was
    // answered is on the disk, and moved into the file whenever it passes a
    // few pages; taking the write lock now keeps a second devserver out from
    // the start. What a row held before leaves no trace in the file.
    char checkpoint[64];
    std::snprintf(checkpoint, sizeof(checkpoint), "PRAGMA wal_autocheckpoint = %d", c_CheckpointPages);
    char logLimit[64];
    std::snprintf(logLimit, sizeof(logLimit), "PRAGMA journal_size_limit = %lld",
                  static_cast<long long>(devstore_detail::c_LogBytesKept));
    // A database in memory has no log, so these settings are for the file alone.
    if (!m_path.empty() &&
        (!Exec("PRAGMA journal_mode = WAL", error) || !Exec("PRAGMA synchronous = FULL", error) ||
         !Exec(checkpoint, error) || !Exec(logLimit, error))) {
        Close();
        return false;
    }
    // Makes SQLite overwrite deleted content with zeros. It has to be on before SealGuids runs,
    // whose updates replace GUIDs stored in clear.
    if (!Exec("PRAGMA secure_delete = ON", error)) {
        Close();
        return false;
    }
    // `version` still holds what the header said on opening, so a database created just above has
    // 0 here and is not converted.
    if (version == 1 && !SealGuids(error)) {
        Close();
        return false;
    }
    // The empty transaction is there for its lock: under locking_mode EXCLUSIVE, COMMIT does not
    // give the lock back.
    if (!Exec("BEGIN EXCLUSIVE", error) || !Exec("COMMIT", error) ||
        !Prepare("INSERT OR REPLACE INTO account (uid, salt, hash, hero, hero_name, profession, intro_shown, guid) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 &m_putAccount, error) ||
        !Prepare("INSERT OR REPLACE INTO hero_part (uid, part, data) VALUES (?, ?, ?)", &m_putPart, error)) {
        if ((sqlite3_extended_errcode(m_db) & 0xFF) == SQLITE_BUSY) *error = Failure("in use by another devserver");
        Close();
        return false;
    }
    return true;
}

// Sees to it that m_path, which Open has set, names a private, regular, non-empty file, creating
// it if there is none. What it cannot vouch for it reports instead of replacing.
bool DevStore::PrepareFile(const std::string& folder, std::string* error) {
    namespace d = devstore_detail;
    std::error_code ec;
    // A folder that exists already is no error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make the data folder " + folder + ": " + ec.message();
        return false;
    }
    if (!d::KeepPrivate(folder, true)) {
        *error = "cannot make the data folder " + folder + " private: " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (lstat(m_path.c_str(), &st) != 0) {
        // Only "no such file" leads on to creation; with any other error a database may well be
        // there.
        if (errno != ENOENT) {
            *error = Failure(std::string("cannot look at it: ") + std::strerror(errno));
            return false;
        }
        // A log without its database is what is left of a damaged one.
        if (lstat((m_path + "-wal").c_str(), &st) == 0) {
            *error = Damaged("missing, while its log " + m_path + "-wal is there");
            return false;
        }
        return CreateFile(folder, error);
    }
    // As lstat does not follow links, a symbolic link is refused too, even one that points to a
    // regular file.
    if (!S_ISREG(st.st_mode)) {
        *error = Damaged("not a file");
        return false;
    }
    // The devserver never leaves an empty file: such a file lost what it held.
    if (st.st_size == 0) {
        *error = Damaged("an empty file, not a database this devserver can read");
        return false;
    }
    // An earlier devserver made them readable by all.
    for (const std::string& path : {m_path, m_path + "-wal", m_path + "-shm"}) {
        // The log and the shared-memory file need not exist, so their absence is passed over.
        if (d::KeepPrivate(path, false) || errno == ENOENT) continue;
        *error = "cannot make " + path + " private: " + std::strerror(errno);
        return false;
    }
    return true;
}

// Builds the whole database under a second name and renames it at the end, so a run cut short
// leaves no half-made file at m_path, only a ".new" that the next attempt removes.
bool DevStore::CreateFile(const std::string& folder, std::string* error) {
    const std::string fresh = m_path + ".new";
    // What a creation cut short left.
    for (const std::string& stale : {fresh, fresh + "-journal"}) unlink(stale.c_str());
    // Made here rather than by SQLite, so that the file has mode 0600 from the start. O_EXCL makes
    // the call fail if something has taken the name since the unlink.
    const int fd = open(fresh.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot create " + fresh + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    // Uses m_db because CreateSchema works on it; Open opens the finished file again under its
    // real name.
    bool ok = sqlite3_open_v2(fresh.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) ==
              SQLITE_OK;
    if (!ok) *error = Failure("cannot create " + fresh);
    ok = ok && CreateSchema(error);
    // The connection must be closed before the file changes its name. Both messages above are
    // built by then, while m_db could still be asked.
    Close();
    // Both names are in the same folder, so the rename is a single step: the database is there
    // whole or not at all.
    if (ok && rename(fresh.c_str(), m_path.c_str()) != 0) {
        *error = "cannot rename " + fresh + " to " + m_path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(fresh.c_str());
        return false;
    }
    // The new name is an entry of the folder, and syncing the folder makes it last through a power
    // cut. This is extra: the creation counts as done even if the folder cannot be opened.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Turns a version 1 database, whose guid column holds the plain bytes, into the present form of
// salt followed by hash. All rows and the version number change in one transaction, so an
// interrupted run leaves the old state and the next Open starts the conversion again.
bool DevStore::SealGuids(std::string* error) {
    namespace d = devstore_detail;
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    // The rows are collected first, so that no SELECT is walking the table while the UPDATE
    // changes it.
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    bool ok = Prepare("SELECT uid, guid FROM account", &stmt, error);
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string uid, guid;
        // In version 1 a guid has exactly the size of the struct; a value of another size stops
        // the conversion.
        ok = rows.size() < c_MaxAccounts && d::Column(stmt, 0, 1, c_MaxUidBytes, &uid) &&
             d::Column(stmt, 1, sizeof(_GUID), sizeof(_GUID), &guid);
        if (!ok)
            *error =
                Damaged("an account row is out of bounds (a GUID of the wrong size, or too many accounts)");
        rows.emplace_back(uid, guid);
    }
    sqlite3_finalize(stmt);
    if (ok && step != SQLITE_DONE) {
        *error = Damaged("cannot read the accounts");
        ok = false;
    }
    ok = ok && Prepare("UPDATE account SET guid = ? WHERE uid = ?", &stmt, error);
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        std::string salt, hash;
        // A default GUID means the hero has none. It is not sealed: salt and hash stay empty, and
        // the empty blob written for it is what LoadAccounts takes as "no GUID".
        if (rows[i].second != d::GuidBytes(_GUID()) && !SealSecret(rows[i].second, &salt, &hash)) {
            *error = "cannot seal the GUID of a hero";
            ok = false;
            break;
        }
        const std::string sealed = salt + hash;
        // Declared after `sealed`, so it is destroyed first and the binding is dropped while the
        // bytes are still there.
        d::Reset hold{stmt};
        ok = sqlite3_bind_blob(stmt, 1, sealed.data(), static_cast<int>(sealed.size()), SQLITE_STATIC) ==
                 SQLITE_OK &&
             sqlite3_bind_text(stmt, 2, rows[i].first.data(), static_cast<int>(rows[i].first.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_step(stmt) == SQLITE_DONE;
        // Built inside the loop, before `hold` resets the statement, so that it tells of the step
        // that failed.
        if (!ok) *error = Failure("cannot seal the GUIDs of its heroes");
    }
    sqlite3_finalize(stmt);
    char version[64];
    std::snprintf(version, sizeof(version), "PRAGMA user_version = %d", c_SchemaVersion);
    // The new version number is committed together with the seals; set apart from them, a crash in
    // between could leave sealed rows marked as version 1, to be sealed twice.
    if (!ok || !Exec(version, error) || !Exec("COMMIT", error)) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    // The GUIDs in clear leave the log and the file now.
    return Checkpoint(error);
}

// Reads everything or nothing: one bad row fails the load. *out is emptied at the start and filled
// only when both tables have been read; m_written changes just as late.
bool DevStore::LoadAccounts(std::vector<WorldAccount>* out, std::string* error) {
    namespace d = devstore_detail;
    std::string ignored;
    if (!error) error = &ignored;
    out->clear();
    if (!m_db) {
        *error = "the devserver's database is not open";
        return false;
    }
    std::vector<WorldAccount> accounts;
    std::map<std::string, size_t> byUid;
    std::map<std::string, WorldAccount> written;
    sqlite3_stmt* stmt = nullptr;
    if (!Prepare("SELECT uid, salt, hash, hero, hero_name, profession, intro_shown, guid FROM account", &stmt, error))
        return false;
    int step = SQLITE_ROW;
    bool ok = true;
    while (ok && (step = sqlite3_step(stmt)) == SQLITE_ROW) {
        WorldAccount a;
        int64_t hero = 0, profession = 0, intro = 0;
        std::string guid;
        // The conditions run left to right and stop at the first failure. The guid column is
        // either empty or 16 + 32 = 48 bytes, nothing between.
        ok = accounts.size() < c_MaxAccounts && d::Column(stmt, 0, 1, c_MaxUidBytes, &a.uid) &&
             d::Column(stmt, 1, d::c_SaltBytes, d::c_SaltBytes, &a.tokenSalt) &&
             d::Column(stmt, 2, d::c_HashBytes, d::c_HashBytes, &a.tokenHash) &&
             d::IntColumn(stmt, 3, 1, &hero) && d::Column(stmt, 4, 0, d::c_MaxHeroNameBytes, &a.heroName) &&
             d::IntColumn(stmt, 5, d::c_MaxProfession, &profession) && d::IntColumn(stmt, 6, 1, &intro) &&
             d::Column(stmt, 7, 0, d::c_SealedGuidBytes, &guid) &&
             (guid.empty() || guid.size() == d::c_SealedGuidBytes);
        if (!ok) break;
        a.hero = hero != 0;
        a.profession = static_cast<unsigned>(profession);
        a.introShown = intro != 0;
        // Only the seal can be read back; the plain GUID is not in the database, so a.guid is not
        // set from the row.
        if (!guid.empty()) {
            a.guidSalt = guid.substr(0, d::c_SaltBytes);
            a.guidHash = guid.substr(d::c_SaltBytes);
        }
        // Position in `accounts`, to which the hero parts below are matched by uid. The copy for
        // m_written has to be made before the account is moved away.
        byUid[a.uid] = accounts.size();
        written[a.uid] = a;
        accounts.push_back(std::move(a));
    }
    sqlite3_finalize(stmt);
    // Two different failures meet here: with ok false a row was refused, with ok true SQLite
    // itself stopped before the end of the table.
    if (!ok || step != SQLITE_DONE) {
        *error = ok ? Damaged("cannot read the accounts")
                    : Damaged("an account row is out of bounds (more than " + std::to_string(c_MaxAccounts) +
                              " accounts, or a value of the wrong type or size)");
        return false;
    }
    if (!Prepare("SELECT uid, part, data FROM hero_part", &stmt, error)) return false;
    size_t total = 0;
    std::string why;
    while (why.empty() && (step = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string uid, part, data;
        if (!d::Column(stmt, 0, 1, c_MaxUidBytes, &uid) || !d::Column(stmt, 1, 1, c_MaxPartNameBytes, &part) ||
            !d::Column(stmt, 2, 0, c_MaxPartBytes, &data)) {
            why = "a hero part is of the wrong type or larger than " + std::to_string(c_MaxPartBytes) + " bytes";
            break;
        }
        const auto found = byUid.find(uid);
        if (found == byUid.end()) continue;  // an account that is no longer there
        SavedParts& saved = accounts[found->second].saved;
        // Counts the data of all heroes together, and only of parts whose account exists; both
        // limits are checked before the part is kept.
        total += data.size();
        if (saved.size() >= c_MaxPartsPerHero || total > c_MaxTotalBytes) {
            why = "more hero parts than a devserver writes";
            break;
        }
        saved[part] = std::move(data);
    }
    sqlite3_finalize(stmt);
    if (!why.empty() || step != SQLITE_DONE) {
        *error = why.empty() ? Damaged("cannot read the heroes") : Damaged(why);
        return false;
    }
    // Reached only after both tables were read in full, so a failed load leaves the record of
    // written rows as it was.
    m_written = std::move(written);
    *out = std::move(accounts);
    return true;
}

// Writes what differs from the last written state, all in one transaction. Parts are added or
// replaced, not deleted: one that is missing from `parts` keeps its stored value. After a failure
// account->saved and m_written still show the last commit, so the next call finds the same
// differences again.
bool DevStore::Save(WorldAccount* account, const SavedParts& parts, std::string* error) {
    namespace d = devstore_detail;
    std::string ignored;
    if (!error) error = &ignored;
    if (!m_db) {
        *error = "the devserver's database is not open";
        return false;
    }
    // Runs before RowOf, which looks at the token's salt and hash and not at the token itself.
    if (!SealToken(account)) {
        *error = "cannot seal the token of an account";
        return false;
    }
    const auto written = m_written.find(account->uid);
    // A GUID the store has not sealed yet (new, or new to this run) is; one
    // it sealed keeps its seal.
    const bool newGuid =
        !(account->guid == _GUID()) &&
        (written == m_written.end() || !(written->second.guid == account->guid) || account->guidHash.empty());
    if (newGuid && !SealSecret(d::GuidBytes(account->guid), &account->guidSalt, &account->guidHash)) {
        *error = "cannot seal the GUID of a hero";
        return false;
    }
    // The GUID's seal has to be in place by now, since a new seal is what makes a new GUID show as
    // a changed row.
    const std::string row = d::RowOf(*account);
    const bool rowChanged = written == m_written.end() || d::RowOf(written->second) != row;
    // Points into `parts`, which stays untouched during the call. If the account last saved "a"
    // and "b" and only "b" differs now, the list holds "b" alone.
    std::vector<const SavedParts::value_type*> changed;
    for (const auto& part : parts) {
        const auto was = account->saved.find(part.first);
        if (was == account->saved.end() || was->second != part.second) changed.push_back(&part);
    }
    // With nothing to write no transaction is begun, so saving an unchanged account costs no disk
    // sync.
    if (!rowChanged && changed.empty()) return true;
    if (account->uid.empty() || account->uid.size() > c_MaxUidBytes) {
        *error = "an account's uid is empty or too long to store";
        return false;
    }
    // Checked before the transaction with the limits LoadAccounts applies to a part's name and
    // data, so that an oversized part is refused here and does not spoil a later load.
    for (const auto* part : changed) {
        if (part->first.empty() || part->first.size() > c_MaxPartNameBytes || part->second.size() > c_MaxPartBytes) {
            *error = "the hero part " + part->first + " is too large to store";
            return false;
        }
    }
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    bool ok = true;
    if (rowChanged) {
        d::Reset hold{m_putAccount};
        const WorldAccount& a = *account;
        const std::string sealedGuid = a.guidSalt + a.guidHash;
        // SQLITE_STATIC makes SQLite use the bytes where they are, without a copy, so the account
        // must not change until the step is done. Column 8 is salt and hash in one blob, which
        // LoadAccounts splits again after the salt's 16 bytes.
        ok = sqlite3_bind_text(m_putAccount, 1, a.uid.data(), static_cast<int>(a.uid.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_blob(m_putAccount, 2, a.tokenSalt.data(), static_cast<int>(a.tokenSalt.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_blob(m_putAccount, 3, a.tokenHash.data(), static_cast<int>(a.tokenHash.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_int(m_putAccount, 4, a.hero ? 1 : 0) == SQLITE_OK &&
             sqlite3_bind_text(m_putAccount, 5, a.heroName.data(), static_cast<int>(a.heroName.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_int64(m_putAccount, 6, static_cast<sqlite3_int64>(a.profession)) == SQLITE_OK &&
             sqlite3_bind_int(m_putAccount, 7, a.introShown ? 1 : 0) == SQLITE_OK &&
             sqlite3_bind_blob(m_putAccount, 8, sealedGuid.data(), static_cast<int>(sealedGuid.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_step(m_putAccount) == SQLITE_DONE;
    }
    for (size_t i = 0; ok && i < changed.size(); ++i) {
        d::Reset hold{m_putPart};
        const auto& part = *changed[i];
        ok = sqlite3_bind_text(m_putPart, 1, account->uid.data(), static_cast<int>(account->uid.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_text(m_putPart, 2, part.first.data(), static_cast<int>(part.first.size()), SQLITE_STATIC) ==
                 SQLITE_OK &&
             sqlite3_bind_blob(m_putPart, 3, part.second.data(), static_cast<int>(part.second.size()), SQLITE_STATIC) ==
                 SQLITE_OK &&
             sqlite3_step(m_putPart) == SQLITE_DONE;
    }
    // The COMMIT is run directly rather than through Exec, so that its failure gets the same
    // message and the same ROLLBACK as a failed row.
    if (!ok || sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = Failure(changed.empty() ? "cannot save an account" : "cannot save a hero");
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    // Only now, after the commit, do the parts count as saved; marking them earlier would hide
    // them from the next comparison if the write failed.
    for (const auto* part : changed) account->saved[part->first] = part->second;
    // Kept without its parts: they are the account's own.
    SavedParts saved = std::move(account->saved);
    // A moved-from container has no promised content, so it is emptied before the account is
    // copied.
    account->saved.clear();
    m_written[account->uid] = *account;
    account->saved = std::move(saved);
    return true;
}

// Puts the account's fields back to the row last loaded or saved, for instance after a failed
// Save, which may already have put a new seal into the account. Returns false and changes nothing
// for a uid the store has not written or read.
bool DevStore::Restore(WorldAccount* account) const {
    const auto written = m_written.find(account->uid);
    if (written == m_written.end()) return false;
    // The remembered copy has no parts, so the account's own are set aside and put back; otherwise
    // the assignment would wipe them and the next Save would write every part again.
    SavedParts saved = std::move(account->saved);
    *account = written->second;
    account->saved = std::move(saved);
    return true;
}

}  // namespace devserver
