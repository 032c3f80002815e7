// Write transactions that arrive together share one commit, and so one sync to the disk. A caller
// queues its body; the first caller to find no group running leads the next one: it hands every
// queued body to the runner, which runs them one after another in one transaction and commits once,
// and then wakes each caller with its own outcome. A caller whose outcome says "run again" queues
// its body for a later group, a few times at most.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace torva::server {

class DbSession;

class GroupCommit {
public:
    // What one run of a body came to.
    enum class Outcome { Committed, RolledBack, Retry };
    using Body = std::function<bool(DbSession&)>;
    struct Member {
        const Body* body = nullptr;
        Outcome outcome = Outcome::RolledBack;
    };
    // Runs the members' bodies in their order in one transaction and sets each member's outcome:
    // Committed only when its body asked to commit and the shared commit succeeded.
    using Runner = std::function<void(std::span<Member* const> members)>;

    // `attempts`: runs of one body at most; `maxMembers`: bodies in one group at most;
    // `maxGroups`: groups running at once at most (a database that commits one transaction at a
    // time has no use for more than one). A group starts beside running ones only once
    // `crowd` bodies wait: fewer are better off waiting for the next commit.
    GroupCommit(Runner runner, int attempts, std::size_t maxMembers, std::size_t maxGroups = 1,
                std::size_t crowd = 8);
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Runs `body` in a group: true only when it asked to commit and its group's commit succeeded.
    // Safe from every thread; returns once the outcome is final (durable, when committed). False
    // at once when called from a body of a running group, which could only wait for itself.
    bool Run(const Body& body);

    // Bodies queued for the next group, not yet taken by a leader.
    std::size_t Queued() const;
    // A group is running or queued: a body given now would wait for it.
    bool Busy() const;

private:
    // A caller waiting for its group, on the caller's stack.
    struct Waiter {
        Member member;
        bool done = false;
        std::condition_variable woken;
    };

    Outcome RunOnce(const Body& body);
    // Whether the caller should lead a group now.
    bool MayLead() const;
    bool Leading(std::thread::id thread) const;
    void Lead(std::unique_lock<std::mutex>& lock);
    void RunGroup(std::span<Member* const> members);

    const Runner runner_;
    const int attempts_;
    const std::size_t maxMembers_;
    const std::size_t maxGroups_;
    const std::size_t crowd_;
    mutable std::mutex mutex_;
    std::deque<Waiter*> queue_;
    std::vector<std::thread::id> leaders_;  // the threads running a group now
};

}  // namespace torva::server
