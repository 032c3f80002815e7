// The queue of write transactions and the leader that commits them together.
#include "server/storage/GroupCommit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "server/storage/ConnectionPool.h"

namespace torva::server {

GroupCommit::GroupCommit(Runner runner, int attempts, std::size_t maxMembers)
    : runner_(std::move(runner)),
      attempts_(std::max(attempts, 1)),
      maxMembers_(std::max<std::size_t>(maxMembers, 1)) {}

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
    return leading_ || !queue_.empty();
}

GroupCommit::Outcome GroupCommit::RunOnce(const Body& body) {
    Waiter waiter;
    waiter.member.body = &body;
    std::unique_lock lock(mutex_);
    if (leading_ && leader_ == std::this_thread::get_id()) return Outcome::RolledBack;
    queue_.push_back(&waiter);
    while (!waiter.done) {
        if (!leading_) {
            Lead(lock);
        } else {
            waiter.woken.wait(lock);
        }
    }
    return waiter.member.outcome;
}

void GroupCommit::Lead(std::unique_lock<std::mutex>& lock) {
    leading_ = true;
    leader_ = std::this_thread::get_id();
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
        waiter->woken.notify_one();
    }
    leading_ = false;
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
