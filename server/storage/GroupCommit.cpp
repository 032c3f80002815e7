// The queue of write transactions and the leader that commits them together.
#include "server/storage/GroupCommit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "server/storage/ConnectionPool.h"

namespace torva::server {

// Callers' own threads do all the work. Run repeats RunOnce, which queues a Waiter from the
// caller's stack and sleeps until its done flag is set or the thread may lead. A leader takes a
// batch from the front of the queue, runs it with the mutex released, then relocks to hand out the
// results. The queue, the leader list and the done flags are touched only under the mutex.
GroupCommit::GroupCommit(Runner runner, int attempts, std::size_t maxMembers, std::size_t maxGroups,
                         std::size_t crowd)
    : runner_(std::move(runner)),
      attempts_(std::max(attempts, 1)),
      maxMembers_(std::max<std::size_t>(maxMembers, 1)),
      maxGroups_(std::max<std::size_t>(maxGroups, 1)),
      crowd_(std::max<std::size_t>(crowd, 1)) {}

bool GroupCommit::Run(const Body& body) {
    for (int attempt = 0; attempt < attempts_; ++attempt) {
        if (attempt > 0) RetryBackoff(attempt);
        const Outcome outcome = RunOnce(body);
        if (outcome != Outcome::Retry) return outcome == Outcome::Committed;
    }
    return false;
}

std::size_t GroupCommit::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool GroupCommit::Busy() const {
    std::lock_guard lock(mutex_);
    return !leaders_.empty() || !queue_.empty();
}

GroupCommit::Outcome GroupCommit::RunOnce(const Body& body) {
    Waiter waiter;
    waiter.member.body = &body;
    std::unique_lock lock(mutex_);
    if (Leading(std::this_thread::get_id())) return Outcome::RolledBack;
    queue_.push_back(&waiter);
    // Both conditions are checked again after each wake, so a spurious one does no harm. A leader
    // whose own body lay beyond the first maxMembers_ comes back here still waiting.
    while (!waiter.done) {
        if (MayLead()) {
            Lead(lock);
        } else {
            waiter.woken.wait(lock);
        }
    }
    return waiter.member.outcome;
}

bool GroupCommit::MayLead() const {
    // A waiter whose body is already taken can wake to an empty queue and must not lead.
    if (queue_.empty()) return false;
    // With maxGroups_ 2 and crowd_ 8, the eighth queued body may start a second group beside a
    // running one.
    return leaders_.empty() || (leaders_.size() < maxGroups_ && queue_.size() >= crowd_);
}

bool GroupCommit::Leading(std::thread::id thread) const {
    return std::find(leaders_.begin(), leaders_.end(), thread) != leaders_.end();
}

void GroupCommit::Lead(std::unique_lock<std::mutex>& lock) {
    const std::thread::id self = std::this_thread::get_id();
    leaders_.push_back(self);
    const auto end =
        queue_.begin() + static_cast<std::ptrdiff_t>(std::min(queue_.size(), maxMembers_));
    const std::vector<Waiter*> group(queue_.begin(), end);
    queue_.erase(queue_.begin(), end);
    std::vector<Member*> members;
    members.reserve(group.size());
    for (Waiter* waiter : group) members.push_back(&waiter->member);
    lock.unlock();
    RunGroup(members);
    lock.lock();
    for (Waiter* waiter : group) {
        waiter->done = true;
        // Notifying under the lock keeps the Waiter alive: its caller cannot return and destroy it
        // before the mutex is free.
        waiter->woken.notify_one();
    }
    leaders_.erase(std::find(leaders_.begin(), leaders_.end(), self));
    // Bodies that came meanwhile are the next group: their first caller leads it.
    if (!queue_.empty()) queue_.front()->woken.notify_one();
}

void GroupCommit::RunGroup(std::span<Member* const> members) {
    try {
        runner_(members);
    } catch (...) {
        // Only running out of memory gets here; the callers must not wait for ever.
        for (Member* member : members) member->outcome = Outcome::RolledBack;
    }
}

}  // namespace torva::server
