// A file layer for SQLite over the system's own that hands the write-ahead log the frames of a
// commit in one write. SQLite writes every frame as two writes (its header, then its page), so the
// commit of a game step, four pages, cost eight system calls; gathered, it costs one, made while
// SQLite writes the commit's last frame, so a commit that has returned is in the file exactly as
// before. Every other use of the log (reads, syncs, its size, truncating, closing) first writes
// out what is gathered. The database file itself is written through unchanged.
#pragma once

#include <memory>

namespace torva {

// The layer's workings, in the source file.
struct WalBatchingLayer;

class WalBatchingVfs {
public:
    // Over the default file layer, registered under a name of its own; without a default layer
    // it stays unregistered and Name() is null.
    WalBatchingVfs();
    // Every connection opened through it must be closed first.
    ~WalBatchingVfs();
    WalBatchingVfs(const WalBatchingVfs&) = delete;
    WalBatchingVfs& operator=(const WalBatchingVfs&) = delete;

    // The name to give sqlite3_open_v2; null when the layer is not available.
    const char* Name() const;

    // Writes out whatever a log still holds gathered (nothing, after a commit has returned);
    // false when a write failed.
    bool Drain();

    // How many writes the layer has made to the logs, for tests and measurements.
    long long LogWrites() const;

private:
    std::unique_ptr<WalBatchingLayer> layer_;
};

}  // namespace torva
