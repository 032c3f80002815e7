// Subscriptions to events: a held subscription is the listener's life on the event, whichever of
// the two goes first and whenever, a raise of the event included.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Event.h"
#include "engine/Subscription.h"

namespace torva::test {
namespace {

TEST(EventSubscription, LetsGoOfItsOwnListenerOnlyWhenItEnds) {
    struct Case {
        const char* how;
        void (*end)(std::optional<Subscription>& held, Event<int>& event);
        size_t listenersLeft;  // the no-op, the other listener and what the end leaves
    };
    const Case cases[] = {
        {"out of scope", [](std::optional<Subscription>& held, Event<int>&) { held.reset(); }, 2},
        {"reset", [](std::optional<Subscription>& held, Event<int>&) { held->Reset(); }, 2},
        {"replaced",
         [](std::optional<Subscription>& held, Event<int>& event) {
             *held = event.Subscribe([](int) {});
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Event<int> event;
        int calls = 0;
        int others = 0;
        event.Add([&](int) { ++others; });
        std::optional<Subscription> held = event.Subscribe([&](int) { ++calls; });
        event.Invoke(1);
        c.end(held, event);
        event.Invoke(2);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(others, 2);
        EXPECT_EQ(event.Count(), c.listenersLeft);
        held.reset();
        EXPECT_EQ(event.Count(), 2u);
    }
}

TEST(EventSubscription, MovedItKeepsOneListener) {
    Event<> event;
    int calls = 0;
    Subscription first = event.Subscribe([&] { ++calls; });
    Subscription second = std::move(first);
    first.Reset();  // moved from: holds nothing
    Subscription third;
    third = std::move(second);
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.Count(), 2u);
    // Moved along as a vector grows: every listener once, and gone with the vector.
    std::vector<Subscription> held;
    for (int i = 0; i < 20; ++i) held.push_back(event.Subscribe([&] { ++calls; }));
    event.Invoke();
    EXPECT_EQ(calls, 1 + 21);
    held.clear();
    third = Subscription();
    EXPECT_EQ(event.Count(), 1u);
}

TEST(EventSubscription, ChangesFromInsideARaiseFollowTheRaiseRules) {
    Event<int> event;
    std::vector<std::string> log;
    Subscription self;
    Subscription later;
    Subscription added;
    self = event.Subscribe([&](int v) {
        self.Reset();  // destroys the stored callback while this one runs
        log.push_back("self" + std::to_string(v));
        later.Reset();  // not called, even later in this raise
        added = event.Subscribe([&](int w) { log.push_back("added" + std::to_string(w)); });
    });
    later = event.Subscribe([&](int v) { log.push_back("later" + std::to_string(v)); });
    event.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"self1"}));
    event.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"self1", "added2"}));
}

TEST(EventSubscription, ACallbackOwningASubscriptionGoesSafely) {
    // The last owner of a subscription is a callback on the same event: removing the callback
    // ends the subscription from inside that removal.
    for (const bool itsOwn : {true, false}) {
        SCOPED_TRACE(itsOwn ? "its own subscription" : "another listener's");
        Event<> event;
        auto owned = std::make_shared<Subscription>();
        const std::weak_ptr<Subscription> watch = owned;
        Subscription owner;
        if (itsOwn) {
            *owned = event.Subscribe([owned] {});
        } else {
            *owned = event.Subscribe([] {});
            owner = event.Subscribe([owned] {});
        }
        Subscription* removed = itsOwn ? owned.get() : &owner;
        owned.reset();
        removed->Reset();
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(event.Count(), 1u);
    }
}

TEST(EventSubscription, TheEventMayDieFirst) {
    int calls = 0;
    Subscription reset;
    Subscription held;
    Subscription moved;
    {
        Event<> event;
        reset = event.Subscribe([&] { ++calls; });
        held = event.Subscribe([&] { ++calls; });
        moved = event.Subscribe([&] { ++calls; });
        reset.Reset();
        event.Invoke();
    }
    EXPECT_EQ(calls, 2);
    Subscription elsewhere = std::move(moved);
    held.Reset();
    elsewhere = Subscription();
    // `reset` and `held` end with the test, after their event: nothing is touched.
}

}  // namespace
}  // namespace torva::test
