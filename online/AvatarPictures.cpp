// The avatars of online players, fetched once per net index and kept up to a cap.
#include "online/AvatarPictures.h"

#include <algorithm>
#include <utility>

#include <SDL.h>

#include "engine/Scheduler.h"
#include "engine/sdl/SdlPainter.h"
#include "online/NetController.h"

namespace torva {

namespace {

// Fetch answers from kept_ when it can; otherwise it queues the callback in pending_ and Start
// asks the network. Arrived takes the queue, Keep shrinks and registers the picture, and the
// waiting callbacks receive its name. kept_ and ages_ must change together, because each kept
// entry holds its own iterator into the age list. Whatever is handed out holds only a weak pointer
// to self_, so it does nothing after destruction. The pixel helpers work on 32-bit surfaces, which
// Fitted provides by converting first.
Uint32 PixelAt(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const Uint8*>(surface.pixels) + y * surface.pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

// Each pixel of the smaller picture is the mean of the box of pixels it stands for, so a large
// avatar does not turn to noise as a nearest-pixel copy would.
SurfacePtr ShrinkArgb(const SDL_Surface& source, int width, int height) {
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    for (int y = 0; y < height; ++y) {
        const int y0 = y * source.h / height;
        const int y1 = std::max(y0 + 1, (y + 1) * source.h / height);
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * source.w / width;
            // The boxes join without gaps: 5 source columns shrunk to 2 give columns 0-1 and 2-4.
            // The lower bound of one column keeps the pixel count above zero for the division.
            const int x1 = std::max(x0 + 1, (x + 1) * source.w / width);
            Uint64 sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const Uint32 p = PixelAt(source, sx, sy);
                    // The four channels are summed apart as bytes, so one cannot carry into
                    // another; each mean is at most 255 and fits back into its byte.
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            }
            const auto count = static_cast<Uint64>((y1 - y0) * (x1 - x0));
            Uint32 pixel = 0;
            for (int c = 0; c < 4; ++c) pixel |= static_cast<Uint32>(sum[c] / count) << (8 * c);
            row[x] = pixel;
        }
    }
    return out;
}

// The picture as ARGB, no larger than `side` on either side.
SurfacePtr Fitted(const SDL_Surface& picture, int side) {
    // Converting makes a new surface, so the caller's picture stays unchanged.
    SurfacePtr argb(
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&picture), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb || (argb->w <= side && argb->h <= side)) return argb;
    // Keeps the proportions: 400 by 200 with side 160 becomes 160 by 80. A very thin picture such
    // as 1000 by 2 would round down to height 0, hence the minimum of 1.
    const int longest = std::max(argb->w, argb->h);
    const int width = std::max(1, argb->w * side / longest);
    const int height = std::max(1, argb->h * side / longest);
    return ShrinkArgb(*argb, width, height);
}

}  // namespace

AvatarPictures::AvatarPictures(NetController& net, Scheduler& scheduler, SdlPainter* painter)
    : net_(net),
      scheduler_(scheduler),
      painter_(painter),
      self_(std::make_shared<AvatarPictures*>(this)) {}

// Clearing the shared pointer first cuts off late replies. Entries with an empty name have no
// image to forget.
AvatarPictures::~AvatarPictures() {
    *self_ = nullptr;
    if (painter_ == nullptr) return;
    for (const auto& [netindex, kept] : kept_) {
        if (!kept.picture.empty()) painter_->ForgetImage(kept.picture);
    }
}

AvatarFetch AvatarPictures::Fetcher() {
    return [self = std::weak_ptr<AvatarPictures*>(self_)](const std::string& netindex,
                                                          AvatarDone done) {
        // Two checks, because the lock fails once self_ is released, while the null covers a
        // moment when something else still holds it.
        const auto alive = self.lock();
        if (alive && *alive != nullptr) (*alive)->Fetch(netindex, std::move(done));
    };
}

bool AvatarPictures::ValidNetIndex(const std::string& netindex) {
    return !netindex.empty() && netindex.size() <= kNetIndexDigits &&
           std::all_of(netindex.begin(), netindex.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// An invalid index is dropped silently. For a kept picture the callback runs before this returns,
// so callers must be ready for an immediate answer. An entry with an empty name also ends here,
// without a new download.
void AvatarPictures::Fetch(const std::string& netindex, AvatarDone done) {
    if (!ValidNetIndex(netindex)) return;
    if (const auto found = kept_.find(netindex); found != kept_.end()) {
        Touch(found->second);
        if (done && !found->second.picture.empty()) done(found->second.picture);
        return;
    }
    // A second request for the same index joins the waiting list instead of starting another
    // download, and after a stale restart the first answer serves everyone waiting.
    auto [pending, fresh] = pending_.try_emplace(netindex);
    if (done) pending->second.waiting.push_back(std::move(done));
    // A fetch long without answer was cancelled and will never answer: ask again.
    if (fresh || scheduler_.Now() - pending->second.started > kStaleSeconds) Start(netindex);
}

std::string AvatarPictures::PictureOf(const std::string& netindex) const {
    const auto found = kept_.find(netindex);
    return found == kept_.end() ? std::string() : found->second.picture;
}

void AvatarPictures::Start(const std::string& netindex) {
    // Restarts the clock, so the stale limit counts from the latest attempt.
    pending_[netindex].started = scheduler_.Now();
    net_.GetNetTexture2D(
        netindex,
        [self = std::weak_ptr<AvatarPictures*>(self_), netindex](std::optional<Avatar> avatar) {
            const auto alive = self.lock();
            if (alive && *alive != nullptr) (*alive)->Arrived(netindex, std::move(avatar));
        },
        kTries);
}

void AvatarPictures::Arrived(const std::string& netindex, std::optional<Avatar> avatar) {
    const auto pending = pending_.find(netindex);
    if (pending == pending_.end()) return;  // a second answer to a fetch asked again
    // The queue is moved out and the entry erased before any callback runs, so a callback may call
    // Fetch again without disturbing this loop. Keep also runs first, so such a call finds the
    // picture.
    std::vector<AvatarDone> waiting = std::move(pending->second.waiting);
    pending_.erase(pending);
    // Not fetched (no server, no such picture): nothing is kept, a later request asks again.
    if (!avatar) return;
    const std::string picture = Keep(netindex, *avatar);
    if (picture.empty()) return;
    for (AvatarDone& done : waiting) done(picture);
}

// An answer that cannot be turned into a registered picture is still stored, with an empty name,
// so it is not downloaded again while it is kept.
std::string AvatarPictures::Keep(const std::string& netindex, const Avatar& avatar) {
    std::string picture;
    if (avatar.picture) {
        SurfacePtr fitted = Fitted(*avatar.picture, kSide);
        if (fitted) {
            picture = "avatar/" + std::to_string(nextName_++);
            if (painter_ != nullptr && !painter_->RegisterImage(picture, *fitted)) picture.clear();
        }
    }
    // Making room before inserting holds the number of entries at kKeep or below.
    if (kept_.size() >= kKeep) LetOldestGo();
    ages_.push_front(netindex);
    kept_[netindex] = Entry{picture, ages_.begin()};
    return picture;
}

void AvatarPictures::Touch(Entry& kept) {
    // Splicing relinks the list node in place, so the iterator stored in the entry stays valid.
    ages_.splice(ages_.begin(), ages_, kept.age);
}

void AvatarPictures::LetOldestGo() {
    if (ages_.empty()) return;
    // Looked up before pop_back, which destroys the string used as the key.
    const auto oldest = kept_.find(ages_.back());
    ages_.pop_back();
    if (oldest == kept_.end()) return;
    if (painter_ != nullptr && !oldest->second.picture.empty())
        painter_->ForgetImage(oldest->second.picture);
    kept_.erase(oldest);
}

}  // namespace torva
