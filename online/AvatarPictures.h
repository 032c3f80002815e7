// One world's avatars of online players: fetched from the game server by net index, scaled down,
// made drawable under names of this class's own ("avatar/<n>", never made from what the server
// sent), kept per net index up to a cap, and handed to the screens through an AvatarFetch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "online/AvatarFetch.h"
#include "online/NetTransport.h"

namespace torva {

class NetController;
class Scheduler;
class SdlPainter;

class AvatarPictures {
public:
    // More than a full best-players board (its rows and the person's own) and a table together,
    // so no picture on screen is let go while it is shown.
    static constexpr std::size_t kKeep = 128;
    // Pictures are kept at most this many pixels on a side: a place shows them at about 110.
    static constexpr int kSide = 160;
    // A fetch not answered by then was cancelled with the client's other tasks (the HTTP client
    // gives up on a reply after 30 seconds): a new request for that net index fetches again.
    static constexpr double kStaleSeconds = 40;
    // Net indexes are decimal numbers; anything else is not fetched.
    static constexpr std::size_t kNetIndexDigits = 18;
    // Re-tries of a failed download, as every caller of the avatar request makes.
    static constexpr int kTries = 0;

    // `painter` may be null: the pictures are then fetched and named, but nothing is drawn.
    AvatarPictures(NetController& net, Scheduler& scheduler, SdlPainter* painter);
    // Lets every picture go; replies still on their way reach nobody.
    ~AvatarPictures();
    AvatarPictures(const AvatarPictures&) = delete;
    AvatarPictures& operator=(const AvatarPictures&) = delete;

    // What the screens are given; it does nothing once this object is gone.
    AvatarFetch Fetcher();
    // `done` gets the picture's name when a picture of `netindex` is (or becomes) known; it is
    // not called for a picture that cannot be fetched or read (the default picture stays).
    void Fetch(const std::string& netindex, AvatarDone done);

    // The name kept for `netindex`; empty when none (or when what came was not a picture).
    std::string PictureOf(const std::string& netindex) const;
    std::size_t Kept() const { return kept_.size(); }
    std::size_t Fetching() const { return pending_.size(); }

    static bool ValidNetIndex(const std::string& netindex);

private:
    struct Entry {
        std::string picture;  // empty: the server's answer was no picture
        std::list<std::string>::iterator age;
    };
    struct Pending {
        double started = 0;
        std::vector<AvatarDone> waiting;
    };

    void Start(const std::string& netindex);
    void Arrived(const std::string& netindex, std::optional<Avatar> avatar);
    std::string Keep(const std::string& netindex, const Avatar& avatar);
    void Touch(Entry& kept);
    void LetOldestGo();

    NetController& net_;
    Scheduler& scheduler_;
    SdlPainter* painter_;
    std::unordered_map<std::string, Entry> kept_;
    std::list<std::string> ages_;  // net indexes, most recently asked for first
    std::unordered_map<std::string, Pending> pending_;
    std::uint64_t nextName_ = 0;
    // Cleared when this object goes: the replies and fetchers it gave out check it.
    std::shared_ptr<AvatarPictures*> self_;
};

}  // namespace torva
