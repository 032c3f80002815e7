// Opens an address in the person's browser: `xdg-open` started with the address as its one
// argument (never through a shell) and not waited for. The address is never logged: it may carry
// a token.
#pragma once

#include <string>
#include <string_view>

namespace torva {

class Log;

class BrowserOpener {
public:
    explicit BrowserOpener(Log& log) : log_(log) {}

    // True when the opener was started. Only http and https addresses without control
    // characters are opened: anything else could make the opener run a local file or read an
    // option.
    bool Open(std::string_view address);

    static bool Openable(std::string_view address);

private:
    Log& log_;
};

}  // namespace torva
