// The rules worlds' services kept between worlds by one service object, so that judging a move or
// making a referee's step does not open a preference store each time. Safe from every thread; a
// few are kept, more are made when many requests need one at once.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "server/services/RulesWorld.h"

namespace torva::server {

class RulesWorldPool {
public:
    // A world on pooled services; they go back to the pool when it ends.
    class Lease {
    public:
        Lease(RulesWorldPool& pool, std::unique_ptr<RulesWorld::Services> services,
              const GameState& state);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        RulesWorld& world() { return *world_; }
        CoreController& core() { return world_->core(); }
        GameState& state() { return world_->state(); }

    private:
        RulesWorldPool& pool_;
        std::unique_ptr<RulesWorld::Services> services_;
        std::optional<RulesWorld> world_;
    };

    // Services kept idle at most.
    static constexpr std::size_t kKeep = 16;

    Lease Take(const GameState& state);

private:
    void Give(std::unique_ptr<RulesWorld::Services> services);

    std::mutex mutex_;
    std::vector<std::unique_ptr<RulesWorld::Services>> idle_;
};

}  // namespace torva::server
