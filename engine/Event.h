// A class-wide event: an ordered list of callbacks that starts with one callback doing nothing, so
// raising it needs no empty check. A callback may add or remove listeners while it runs: one added
// is called from the next raise, one removed is not called again, even later in this raise.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace torva {

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() { Add([](Args...) {}); }

    // Returns an id for Remove.
    int Add(Callback callback) {
        listeners_.push_back({++lastId_, std::move(callback)});
        return lastId_;
    }
    void Remove(int id) {
        std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
    }
    void Invoke(Args... args) {
        std::vector<int> ids;
        ids.reserve(listeners_.size());
        for (const Listener& listener : listeners_) ids.push_back(listener.id);
        for (int id : ids) {
            // Copied first: the callback may remove itself and so destroy the stored one.
            Callback callback;
            for (const Listener& listener : listeners_) {
                if (listener.id == id) callback = listener.callback;
            }
            if (callback) callback(args...);
        }
    }
    size_t Count() const { return listeners_.size(); }

private:
    struct Listener {
        int id;
        Callback callback;
    };
    std::vector<Listener> listeners_;
    int lastId_ = 0;
};

}  // namespace torva
