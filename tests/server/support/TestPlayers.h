// Players put straight into a server's database for tests, with tokens the test knows.
#pragma once

#include <string>

namespace torva::server {

class DbSession;

struct TestPlayer {
    long long netindex = 0;
    std::string netindexText;
    std::string regtoken;
    std::string gametoken;
};

// A player row with fresh tokens; `activation` 2 makes it a confirmed account (with `email` and no
// usable password unless `passwordHash` is given).
TestPlayer AddTestPlayer(DbSession& db, const std::string& name, int activation,
                         const std::string& email = "", const std::string& passwordHash = "");

}  // namespace torva::server
