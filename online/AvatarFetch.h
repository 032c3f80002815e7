// How a screen asks for a player's avatar: by the player's net index, answered with the name of a
// picture the painter knows (for PlayerIconGUI::SetIconTexture), only when one arrived.
#pragma once

#include <functional>
#include <string>

namespace torva {

// `done` may run several frames later: the caller checks that its row or place still exists
// (a NodeRef) before it uses the picture. An empty AvatarFetch fetches nothing.
using AvatarDone = std::function<void(const std::string& picture)>;
using AvatarFetch = std::function<void(const std::string& netindex, AvatarDone done)>;

}  // namespace torva
