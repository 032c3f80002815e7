// Text put into an HTML page: every character that could open markup or leave an attribute is
// written as an entity.
#pragma once

#include <string>
#include <string_view>

namespace torva::server {

class HtmlText {
public:
    // & < > " ' as entities; everything else as it is.
    static std::string Escape(std::string_view text);
};

}  // namespace torva::server
