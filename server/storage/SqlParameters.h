// Finds the parameters a statement's text names ($1, $2, ...), outside quotes and comments, so
// that a statement given more or fewer values than it takes is refused before it runs.
#pragma once

#include <string_view>

namespace torva::server {

// The highest $N the statement names, 0 when none; -1 when a number is too large to be one.
int HighestParameter(std::string_view sql);

}  // namespace torva::server
