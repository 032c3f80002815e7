// The write-ahead log's frames gathered per commit.
#include "engine/WalBatchingVfs.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include <sqlite3.h>

namespace torva {

namespace {

// SQLite writes a frame's header apart from its page; bytes 4 to 7 of the header hold the
// database size in pages after a commit, and zero in every frame that ends no commit.
constexpr int kFrameHeader = 24;
// The most one write carries. SQLite itself never writes more than a frame at once, and the
// system's layer takes no write of 128 KiB or more (it keeps 17 bits of the length); a large
// transaction goes out in writes of this size before its commit.
constexpr size_t kMostGathered = size_t{64} << 10;

bool IsCommitHeader(const void* data, int size) {
    if (size != kFrameHeader) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

}  // namespace

// The registered layer: SQLite is handed `vfs`, whose application data leads back here.
struct WalBatchingLayer {
    struct File;

    sqlite3_vfs vfs{};
    sqlite3_vfs* base = nullptr;
    // Versions 1 to 3 of the file calls, so each file shows SQLite the version the system's
    // file has.
    sqlite3_io_methods methods[3]{};
    std::string name;
    // The open logs, so that Drain reaches them.
    File* logs = nullptr;
    long long logWrites = 0;
    bool registered = false;
};

// One open file of the layer.
struct WalBatchingLayer::File {
    WalBatchingLayer* layer = nullptr;
    sqlite3_file* real = nullptr;
    // Only the write-ahead log gathers; every other file is written through.
    bool log = false;
    // The header of a commit's frame is gathered: the page that follows ends the commit.
    bool endsCommit = false;
    sqlite3_int64 start = 0;
    std::string gathered;
    File* next = nullptr;
    File* prev = nullptr;

    int WriteOut() {
        if (gathered.empty()) return SQLITE_OK;
        ++layer->logWrites;
        const int rc =
            real->pMethods->xWrite(real, gathered.data(), static_cast<int>(gathered.size()), start);
        // On a failure the frames are gone either way: SQLite learns it from this call.
        gathered.clear();
        return rc;
    }

    int Gather(const void* data, int size, sqlite3_int64 offset) {
        const auto end = start + static_cast<sqlite3_int64>(gathered.size());
        const bool follows = offset == end;
        if (!gathered.empty() && (!follows || gathered.size() + size > kMostGathered)) {
            if (const int rc = WriteOut(); rc != SQLITE_OK) return rc;
        }
        if (gathered.empty()) start = offset;
        gathered.append(static_cast<const char*>(data), static_cast<size_t>(size));
        const bool commitEnds = endsCommit;
        endsCommit = !commitEnds && IsCommitHeader(data, size);
        if (commitEnds || gathered.size() >= kMostGathered) return WriteOut();
        return SQLITE_OK;
    }
};

namespace {

using LayerFile = WalBatchingLayer::File;

// What SQLite holds for an open file: its own part first, then ours; the system's file follows in
// the same block.
struct Header {
    sqlite3_file base;
    LayerFile* self;
};

// The system's file sits after the header, aligned as SQLite aligns the block.
constexpr int kRealOffset = static_cast<int>((sizeof(Header) + 7) / 8 * 8);

WalBatchingLayer& LayerOf(sqlite3_vfs* vfs) {
    return *static_cast<WalBatchingLayer*>(vfs->pAppData);
}
sqlite3_vfs* Base(sqlite3_vfs* vfs) {
    return LayerOf(vfs).base;
}
LayerFile& Of(sqlite3_file* file) {
    return *reinterpret_cast<Header*>(file)->self;
}
sqlite3_file* RealOf(sqlite3_file* file) {
    return Of(file).real;
}
const sqlite3_io_methods& Real(sqlite3_file* file) {
    return *RealOf(file)->pMethods;
}

// --- the file calls ------------------------------------------------------------------------------

int Close(sqlite3_file* file) {
    LayerFile* f = &Of(file);
    const int written = f->WriteOut();
    const int closed = f->real->pMethods->xClose(f->real);
    WalBatchingLayer& layer = *f->layer;
    if (f->prev != nullptr) f->prev->next = f->next;
    if (f->next != nullptr) f->next->prev = f->prev;
    if (layer.logs == f) layer.logs = f->next;
    delete f;
    file->pMethods = nullptr;
    return written != SQLITE_OK ? written : closed;
}

int Read(sqlite3_file* file, void* out, int size, sqlite3_int64 offset) {
    if (const int rc = Of(file).WriteOut(); rc != SQLITE_OK) return rc;
    return Real(file).xRead(RealOf(file), out, size, offset);
}

int Write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
    LayerFile& f = Of(file);
    if (!f.log) return Real(file).xWrite(f.real, data, size, offset);
    try {
        return f.Gather(data, size, offset);
    } catch (const std::bad_alloc&) {
        // What was gathered goes out, and this write after it, ungathered.
        if (const int rc = f.WriteOut(); rc != SQLITE_OK) return rc;
        return Real(file).xWrite(f.real, data, size, offset);
    }
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (const int rc = Of(file).WriteOut(); rc != SQLITE_OK) return rc;
    return Real(file).xTruncate(RealOf(file), size);
}

int Sync(sqlite3_file* file, int flags) {
    if (const int rc = Of(file).WriteOut(); rc != SQLITE_OK) return rc;
    return Real(file).xSync(RealOf(file), flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (const int rc = Of(file).WriteOut(); rc != SQLITE_OK) return rc;
    return Real(file).xFileSize(RealOf(file), size);
}

int Lock(sqlite3_file* file, int level) {
    return Real(file).xLock(RealOf(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return Real(file).xUnlock(RealOf(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file).xCheckReservedLock(RealOf(file), out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
    if (const int rc = Of(file).WriteOut(); rc != SQLITE_OK) return rc;
    return Real(file).xFileControl(RealOf(file), op, arg);
}

int SectorSize(sqlite3_file* file) {
    return Real(file).xSectorSize(RealOf(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file).xDeviceCharacteristics(RealOf(file));
}

int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return Real(file).xShmMap(RealOf(file), page, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(file).xShmLock(RealOf(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    Real(file).xShmBarrier(RealOf(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file).xShmUnmap(RealOf(file), deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int size, void** out) {
    if (const int rc = Of(file).WriteOut(); rc != SQLITE_OK) return rc;
    return Real(file).xFetch(RealOf(file), offset, size, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Real(file).xUnfetch(RealOf(file), offset, page);
}

// --- the layer's calls ---------------------------------------------------------------------------

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    WalBatchingLayer& layer = LayerOf(vfs);
    file->pMethods = nullptr;
    auto* real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    const int rc = layer.base->xOpen(layer.base, name, real, flags, outFlags);
    // With no methods set the system's file is not open, and SQLite closes nothing.
    if (real->pMethods == nullptr) return rc;
    auto* self = new (std::nothrow) LayerFile();
    if (self == nullptr) {
        real->pMethods->xClose(real);
        return SQLITE_NOMEM;
    }
    self->layer = &layer;
    self->real = real;
    self->log = (flags & SQLITE_OPEN_WAL) != 0;
    reinterpret_cast<Header*>(file)->self = self;
    const int version = std::clamp(real->pMethods->iVersion, 1, 3);
    file->pMethods = &layer.methods[version - 1];
    if (self->log) {
        self->next = layer.logs;
        if (layer.logs != nullptr) layer.logs->prev = self;
        layer.logs = self;
    }
    return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return Base(vfs)->xDelete(Base(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return Base(vfs)->xAccess(Base(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Base(vfs)->xFullPathname(Base(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
    return Base(vfs)->xDlOpen(Base(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
    Base(vfs)->xDlError(Base(vfs), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return Base(vfs)->xDlSym(Base(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) {
    Base(vfs)->xDlClose(Base(vfs), handle);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return Base(vfs)->xRandomness(Base(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
    return Base(vfs)->xSleep(Base(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
    return Base(vfs)->xCurrentTime(Base(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return Base(vfs)->xGetLastError(Base(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return Base(vfs)->xCurrentTimeInt64(Base(vfs), out);
}
int SetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
    return Base(vfs)->xSetSystemCall(Base(vfs), name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs* vfs, const char* name) {
    return Base(vfs)->xGetSystemCall(Base(vfs), name);
}
const char* NextSystemCall(sqlite3_vfs* vfs, const char* name) {
    return Base(vfs)->xNextSystemCall(Base(vfs), name);
}

void SetUpFileCalls(WalBatchingLayer& layer) {
    for (int version = 1; version <= 3; ++version) {
        sqlite3_io_methods& m = layer.methods[version - 1];
        m.iVersion = version;
        m.xClose = Close;
        m.xRead = Read;
        m.xWrite = Write;
        m.xTruncate = Truncate;
        m.xSync = Sync;
        m.xFileSize = FileSize;
        m.xLock = Lock;
        m.xUnlock = Unlock;
        m.xCheckReservedLock = CheckReservedLock;
        m.xFileControl = FileControl;
        m.xSectorSize = SectorSize;
        m.xDeviceCharacteristics = DeviceCharacteristics;
        if (version >= 2) {
            m.xShmMap = ShmMap;
            m.xShmLock = ShmLock;
            m.xShmBarrier = ShmBarrier;
            m.xShmUnmap = ShmUnmap;
        }
        if (version >= 3) {
            m.xFetch = Fetch;
            m.xUnfetch = Unfetch;
        }
    }
}

void SetUpLayerCalls(WalBatchingLayer& layer) {
    sqlite3_vfs& v = layer.vfs;
    const sqlite3_vfs& base = *layer.base;
    v.iVersion = std::min(base.iVersion, 3);
    v.szOsFile = kRealOffset + base.szOsFile;
    v.mxPathname = base.mxPathname;
    v.zName = layer.name.c_str();
    v.pAppData = &layer;
    v.xOpen = Open;
    v.xDelete = Delete;
    v.xAccess = Access;
    v.xFullPathname = FullPathname;
    v.xDlOpen = DlOpen;
    v.xDlError = DlError;
    v.xDlSym = DlSym;
    v.xDlClose = DlClose;
    v.xRandomness = Randomness;
    v.xSleep = Sleep;
    v.xCurrentTime = CurrentTime;
    v.xGetLastError = GetLastError;
    if (v.iVersion >= 2) v.xCurrentTimeInt64 = CurrentTimeInt64;
    if (v.iVersion >= 3) {
        v.xSetSystemCall = SetSystemCall;
        v.xGetSystemCall = GetSystemCall;
        v.xNextSystemCall = NextSystemCall;
    }
}

}  // namespace

WalBatchingVfs::WalBatchingVfs() : layer_(std::make_unique<WalBatchingLayer>()) {
    WalBatchingLayer& layer = *layer_;
    layer.base = sqlite3_vfs_find(nullptr);
    if (layer.base == nullptr) return;
    // A name of its own per layer: several stores (and worlds) may live in one process.
    layer.name = "torva-wal-batch-" + std::to_string(reinterpret_cast<std::uintptr_t>(&layer));
    SetUpFileCalls(layer);
    SetUpLayerCalls(layer);
    layer.registered = sqlite3_vfs_register(&layer.vfs, 0) == SQLITE_OK;
}

WalBatchingVfs::~WalBatchingVfs() {
    if (layer_->registered) sqlite3_vfs_unregister(&layer_->vfs);
}

const char* WalBatchingVfs::Name() const {
    return layer_->registered ? layer_->name.c_str() : nullptr;
}

bool WalBatchingVfs::Drain() {
    bool ok = true;
    for (WalBatchingLayer::File* log = layer_->logs; log != nullptr; log = log->next) {
        ok = log->WriteOut() == SQLITE_OK && ok;
    }
    return ok;
}

long long WalBatchingVfs::LogWrites() const {
    return layer_->logWrites;
}

}  // namespace torva
