// The words of the server's letters and of the pages their links open, in Russian and English.
#pragma once

#include <string>

namespace torva::server {

struct Letter {
    std::string subject;
    std::string text;
};

class LetterTexts {
public:
    static Letter Confirmation(const std::string& link);
    static Letter PasswordReset(const std::string& link);

    // The short HTML page a followed link shows.
    static std::string AccountConfirmedPage();
    static std::string PasswordChangedPage();
    static std::string LinkInvalidPage();
};

}  // namespace torva::server
