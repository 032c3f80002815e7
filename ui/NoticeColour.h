// The background colours of the short texts over the table, numbered by their old colour codes.
#pragma once

namespace torva {

// Any other number shows white.
enum class NoticeColour : int { White = 0, Cyan = 2, Yellow = 3, Red = 4 };

}  // namespace torva
