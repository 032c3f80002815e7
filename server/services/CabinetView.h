// The HTML of the account page and of its refusal, in Russian or English. Self-contained pages:
// an inline style, no outside resources, and no referrer sent anywhere.
#pragma once

#include <string>
#include <vector>

#include "core/GameState.h"

namespace torva::server {

struct CabinetModel {
    bool russian = false;
    std::string name;
    std::vector<Data> scores;  // the player's standings, one per variant that has any
    std::vector<std::string> friends;
    std::vector<std::string> likers;
    std::string token;  // written only into the form's hidden field
    std::string note;   // a line over the form after a change; empty for none
    bool noteIsError = false;
};

class CabinetView {
public:
    static std::string Page(const CabinetModel& model);
    // The page for a link that does not prove its player; it says nothing more.
    static std::string InvalidLink(bool russian);
};

}  // namespace torva::server
