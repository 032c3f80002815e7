// A class-wide event: an ordered list of callbacks that starts with one callback doing nothing, so
// raising it needs no empty check. A callback may add or remove listeners while it runs: one added
// is called from the next raise, one removed is not called again, even later in this raise.
// A listener that may die before the event holds the Subscription that Subscribe returns.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Subscription.h"

namespace torva {

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() : listeners_(std::make_shared<Listeners>()) {
        Add([](Args...) {});
    }
    // Subscriptions point at this event's own list, which a copy would share.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // For a listener that lives as long as the event; returns an id for Remove.
    int Add(Callback callback) {
        std::vector<Listener>& all = listeners_->all;
        all.push_back({++listeners_->lastId, std::move(callback)});
        return all.back().id;
    }
    void Remove(int id) { listeners_->Remove(id); }
    // For a listener that may die first: it is removed when the subscription goes.
    [[nodiscard]] Subscription Subscribe(Callback callback) {
        const int id = Add(std::move(callback));
        return Subscription(listeners_, id);
    }
    void Invoke(Args... args) {
        const std::vector<Listener>& all = listeners_->all;
        std::vector<int> ids;
        ids.reserve(all.size());
        for (const Listener& listener : all) ids.push_back(listener.id);
        for (int id : ids) {
            // Copied first: the callback may remove itself and so destroy the stored one.
            Callback callback;
            for (const Listener& listener : all) {
                if (listener.id == id) callback = listener.callback;
            }
            if (callback) callback(args...);
        }
    }
    size_t Count() const { return listeners_->all.size(); }

private:
    struct Listener {
        int id;
        Callback callback;
    };
    struct Listeners final : Subscription::Source {
        void Remove(int id) override {
            const auto found = std::find_if(all.begin(), all.end(),
                                            [id](const Listener& l) { return l.id == id; });
            if (found == all.end()) return;
            // Destroyed once the list is whole again: what it holds may remove other listeners.
            const Callback removed = std::move(found->callback);
            all.erase(found);
        }
        std::vector<Listener> all;
        int lastId = 0;
    };
    std::shared_ptr<Listeners> listeners_;
};

}  // namespace torva
