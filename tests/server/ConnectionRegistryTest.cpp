// Making room on a full server: the longest-open connection is asked to close first, each one once,
// and a connection gone meanwhile is never asked.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "server/http/ConnectionRegistry.h"

namespace torva::server {
namespace {

class CountingConnection : public HttpConnection {
public:
    void StopWhenIdle() override { ++asked; }
    int asked = 0;
};

TEST(ConnectionRegistryTest, AsksTheOldestFirstAndEachOnce) {
    ConnectionRegistry registry;
    std::vector<std::shared_ptr<CountingConnection>> open;
    for (int i = 0; i < 4; ++i) {
        open.push_back(std::make_shared<CountingConnection>());
        registry.Add(open.back());
    }
    registry.Remove(open[1].get());  // closed on its own before anyone asked

    const std::vector<int> expectedAsked[] = {{1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 1}};
    for (const std::vector<int>& expected : expectedAsked) {
        EXPECT_TRUE(registry.AskOldestToClose());
        for (std::size_t i = 0; i < open.size(); ++i) EXPECT_EQ(open[i]->asked, expected[i]) << i;
    }
    EXPECT_FALSE(registry.AskOldestToClose()) << "every open connection was asked already";
    EXPECT_EQ(registry.Count(), 3u) << "asking closes nothing by itself";

    const auto later = std::make_shared<CountingConnection>();
    registry.Add(later);
    EXPECT_TRUE(registry.AskOldestToClose());
    EXPECT_EQ(later->asked, 1);
}

}  // namespace
}  // namespace torva::server
