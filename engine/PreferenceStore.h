// The key-value preference store on SQLite: text and integer values under a key, delete, and an
// explicit flush that commits. Writes between flushes form one transaction, so a value is on disk
// whole or not at all. A store holds its file for its whole life: no other connection uses it
// meanwhile. A damaged database file is moved aside and a fresh store is started.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace torva {

class Log;
class WalBatchingVfs;

class PreferenceStore {
public:
    // Opens (or creates) `folder`/`fileName`. On failure the store still works, in memory only,
    // and says so in the log; `Persistent()` tells which.
    PreferenceStore(const std::filesystem::path& folder, Log& log,
                    std::string_view fileName = "preferences.sqlite");
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool SetString(std::string_view key, std::string_view value);
    bool SetInt(std::string_view key, long long value);
    // The text under the key; `fallback` when absent or when the key holds an integer.
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    long long GetInt(std::string_view key, long long fallback = 0) const;
    bool HasKey(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    // Commits every write since the last flush.
    bool Flush();

    bool Persistent() const { return persistent_; }
    const std::filesystem::path& FilePath() const { return path_; }

private:
    enum class OpenResult { ok, damaged, unavailable };
    OpenResult Open(const std::string& target);
    bool Prepare();
    bool Healthy();
    void Close();
    void MoveAside();
    // Steps a statement without results once and resets it; true when it ran to its end.
    bool Run(sqlite3_stmt* statement);
    bool BeginIfNeeded();
    bool Write(std::string_view key, std::string_view text, const long long* number);
    void Note(std::string_view what) const;

    std::filesystem::path path_;
    Log& log_;
    // The file layer the database is opened through; it outlives every connection of the store.
    std::unique_ptr<WalBatchingVfs> vfs_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    bool inTransaction_ = false;
    bool persistent_ = false;
};

}  // namespace torva
