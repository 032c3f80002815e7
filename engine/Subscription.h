// A listener's hold on an event: the listener is removed when the subscription is reset or
// destroyed. It only observes the event's list, so the event may go first.
#pragma once

#include <memory>
#include <utility>

namespace torva {

class Subscription {
public:
    // The list a subscription removes its listener from; an event keeps it in a shared pointer.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void Remove(int id) = 0;
    };

    Subscription() = default;
    Subscription(std::weak_ptr<Source> source, int id) : source_(std::move(source)), id_(id) {}
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept
        : source_(std::move(other.source_)), id_(std::exchange(other.id_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            source_ = std::move(other.source_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Removes the listener now; does nothing when it is gone already or the event has died.
    void Reset() {
        // Emptied first: the removed callback may own this subscription and go with it.
        const std::shared_ptr<Source> source = std::exchange(source_, {}).lock();
        const int id = std::exchange(id_, 0);
        if (source) source->Remove(id);
    }

private:
    std::weak_ptr<Source> source_;
    int id_ = 0;
};

}  // namespace torva
