// Pooled services of the rules worlds.
#include "server/services/RulesWorldPool.h"

namespace torva::server {

// Lends out rules worlds on reused services. Take pops an idle set or makes one, the lease builds
// a world on it, and the lease's end passes the set to Give.
RulesWorldPool::Lease::Lease(RulesWorldPool& pool, std::unique_ptr<RulesWorld::Services> services,
                             const GameState& state)
    : pool_(pool), services_(std::move(services)) {
    world_.emplace(state, *services_);
}

RulesWorldPool::Lease::~Lease() {
    // The world refers to the services, so it must end before another thread can take them.
    world_.reset();
    pool_.Give(std::move(services_));
}

RulesWorldPool::Lease RulesWorldPool::Take(const GameState& state) {
    std::unique_ptr<RulesWorld::Services> services;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            services = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // Made outside the lock, so other threads need not wait.
    if (!services) services = std::make_unique<RulesWorld::Services>();
    return Lease(*this, std::move(services), state);
}

void RulesWorldPool::Give(std::unique_ptr<RulesWorld::Services> services) {
    std::lock_guard lock(mutex_);
    if (services && idle_.size() < kKeep) idle_.push_back(std::move(services));
}

}  // namespace torva::server
