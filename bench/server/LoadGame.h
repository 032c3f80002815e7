// The records of one game of the robot-player load, as the setup leaves them for the driver: who
// sits where, which server process each seat talks to, and the ready parts of its requests.
#pragma once

#include <array>
#include <string>

namespace torva::bench {

struct LoadSeat {
    int server = 0;          // index into the server list
    std::string pollBody;    // the whole table poll form of this seat
    std::string stepSuffix;  // "&turnnetdatalogin=..." after a step's data field
};

struct LoadGame {
    std::string id;
    int script = 0;  // which recorded game it replays
    std::array<LoadSeat, 3> seats;
};

}  // namespace torva::bench
