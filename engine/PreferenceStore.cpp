// The preference store on SQLite.
#include "engine/PreferenceStore.h"

#include <system_error>

#include <sqlite3.h>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/WalBatchingVfs.h"

namespace torva {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// How every connection is set up, in this order.
//
// Durability: every flush is one commit, and a game flushes after each step. In WAL mode with
// synchronous=NORMAL a commit appends its pages to the -wal file with one plain write (the file
// layer gathers them, see WalBatchingVfs) and no fsync, so once Flush returns the step is in the
// file as the operating system holds it: it survives the program being killed or crashing at any
// moment after. Only a power cut or an OS crash can take back the last commits, never damage the
// file; FULL would guard against that too, with an fsync per step (milliseconds on a phone's
// flash) for every move of every game.
//
// Exclusive locking: the file is the private store of one running application, so the connection
// takes its lock once and keeps it; a commit then makes no lock calls of its own (they cost about
// a fifth of a step's save) and the write-ahead index lives in memory instead of a -shm file. It
// must be set before the file enters WAL mode. Another program opening the file meanwhile waits
// out its busy time and keeps its values in memory, as with any locked file.
constexpr const char* kSetUp[] = {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=WAL",
                                  "PRAGMA synchronous=NORMAL", kSchema};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A suffix that keeps every moved-aside file apart.
std::string StampForName() {
    std::string stamp = datetime::NowText();
    for (char& c : stamp) {
        if (c == '/' || c == ':' || c == ' ') c = '-';
    }
    return stamp;
}

}  // namespace

PreferenceStore::PreferenceStore(const std::filesystem::path& folder, Log& log,
                                 std::string_view fileName)
    : path_(folder / std::string(fileName)), log_(log), vfs_(std::make_unique<WalBatchingVfs>()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    OpenResult result = Open(path_.string());
    if (result == OpenResult::damaged) {
        // Only a file that SQLite reads as damaged is moved aside; a locked or read-only file, a
        // folder at the path, or a folder that cannot be made is left alone.
        Close();
        MoveAside();
        result = Open(path_.string());
    }
    if (result == OpenResult::ok) {
        persistent_ = true;
        return;
    }
    Close();
    Note("preference store: cannot open " + path_.string() + ", settings are kept in memory only");
    if (Open(":memory:") != OpenResult::ok) Close();
}

PreferenceStore::~PreferenceStore() {
    Flush();
    Close();
}

PreferenceStore::OpenResult PreferenceStore::Open(const std::string& target) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // A step's commit reaches the log in one write instead of two per page (see WalBatchingVfs).
    const char* layer = target == ":memory:" ? nullptr : vfs_->Name();
    if (sqlite3_open_v2(target.c_str(), &db_, flags, layer) != SQLITE_OK) {
        return OpenResult::unavailable;
    }
    sqlite3_busy_timeout(db_, 2000);
    bool ready = true;
    for (const char* sql : kSetUp) ready = ready && Exec(db_, sql);
    if (!ready) {
        const int code = sqlite3_errcode(db_) & 0xff;
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? OpenResult::damaged
                                                               : OpenResult::unavailable;
    }
    if (!Healthy()) return OpenResult::damaged;
    return Prepare() ? OpenResult::ok : OpenResult::unavailable;
}

bool PreferenceStore::Healthy() {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        return false;
    bool ok = sqlite3_step(check) == SQLITE_ROW;
    if (ok) {
        const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        ok = answer != nullptr && std::string_view(answer) == "ok";
    }
    sqlite3_finalize(check);
    return ok;
}

bool PreferenceStore::Prepare() {
    // Prepared once: a step of a game runs begin, put and commit, and parsing them each time costs
    // about as much as the put of a small value.
    const struct {
        sqlite3_stmt** statement;
        const char* sql;
    } statements[] = {
        {&put_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)"},
        {&get_, "SELECT value FROM prefs WHERE key = ?1"},
        {&del_, "DELETE FROM prefs WHERE key = ?1"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
    };
    for (const auto& entry : statements) {
        if (sqlite3_prepare_v2(db_, entry.sql, -1, entry.statement, nullptr) != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

void PreferenceStore::Close() {
    for (sqlite3_stmt** statement : {&put_, &get_, &del_, &begin_, &commit_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
    inTransaction_ = false;
}

void PreferenceStore::MoveAside() {
    // Two damages within one second get the same stamp; a number keeps the earlier file.
    const std::string stamped = path_.string() + ".damaged-" + StampForName();
    std::string aside = stamped;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(aside, error); ++n) {
        aside = stamped + "-" + std::to_string(n);
    }
    std::filesystem::rename(path_, aside, error);
    for (const char* side : {"-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::rename(path_.string() + side, aside + side, ignored);
    }
    if (error) {
        std::filesystem::remove(path_, error);
        Note("preference store: damaged file " + path_.string() + " removed, starting afresh");
    } else {
        Note("preference store: damaged file moved aside to " + aside + ", starting afresh");
    }
}

void PreferenceStore::Note(std::string_view what) const {
    log_.Write(what);
}

bool PreferenceStore::Run(sqlite3_stmt* statement) {
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done;
}

bool PreferenceStore::BeginIfNeeded() {
    if (begin_ == nullptr) return false;
    if (!inTransaction_) inTransaction_ = Run(begin_);
    return inTransaction_;
}

bool PreferenceStore::Write(std::string_view key, std::string_view text, const long long* number) {
    if (put_ == nullptr || !BeginIfNeeded()) return false;
    sqlite3_reset(put_);
    // Bound without a copy: SQLite reads the texts during the step only, and the bindings are
    // cleared before the caller's texts can go away.
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (number != nullptr) {
        sqlite3_bind_int64(put_, 2, *number);
    } else {
        sqlite3_bind_text(put_, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    const bool ok = Run(put_);
    sqlite3_clear_bindings(put_);
    if (!ok)
        Note("preference store: cannot write " + std::string(key) + ": " + sqlite3_errmsg(db_));
    return ok;
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, value, nullptr);
}

bool PreferenceStore::SetInt(std::string_view key, long long value) {
    return Write(key, {}, &value);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    std::string result(fallback);
    if (get_ == nullptr) return result;
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
        result.assign(text, static_cast<size_t>(sqlite3_column_bytes(get_, 0)));
    }
    sqlite3_reset(get_);
    return result;
}

long long PreferenceStore::GetInt(std::string_view key, long long fallback) const {
    long long result = fallback;
    if (get_ == nullptr) return result;
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
        result = sqlite3_column_int64(get_, 0);
    }
    sqlite3_reset(get_);
    return result;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    if (get_ == nullptr) return false;
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(get_) == SQLITE_ROW;
    sqlite3_reset(get_);
    return found;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    if (del_ == nullptr || !BeginIfNeeded()) return false;
    sqlite3_reset(del_);
    sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(del_) == SQLITE_DONE;
    sqlite3_reset(del_);
    return ok;
}

bool PreferenceStore::Flush() {
    if (db_ == nullptr || !inTransaction_) return db_ != nullptr;
    inTransaction_ = false;
    // The layer writes a commit out while SQLite writes its last frame; should a log still hold
    // anything gathered, it goes out before the flush counts as done.
    if (Run(commit_) && vfs_->Drain()) return true;
    Note(std::string("preference store: commit failed: ") + sqlite3_errmsg(db_));
    Exec(db_, "ROLLBACK");
    return false;
}

}  // namespace torva
