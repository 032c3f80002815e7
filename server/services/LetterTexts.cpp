// Fixed texts of letters and link pages. Nothing the sender typed goes into them but the link.
#include "server/services/LetterTexts.h"

namespace torva::server {

namespace {

// Both texts go in as they stand, so they must already be valid HTML; the three callers below pass
// fixed sentences. The charset line matters because the Russian text is sent as raw UTF-8 bytes.
std::string Page(const std::string& russian, const std::string& english) {
    return "<!DOCTYPE html>\n<html><head><meta "
           "charset=\"utf-8\"><title>Torva</title></head><body>\n<p lang=\"ru\">" +
           russian + "</p>\n<p lang=\"en\">" + english + "</p>\n</body></html>\n";
}

}  // namespace

// The result fills Letter in field order, subject then text. The link stands on a line of its own
// once per language, and the plain \n line ends become CRLF in Mailer::Message.
Letter LetterTexts::Confirmation(const std::string& link) {
    return {"Torva: подтверждение аккаунта / account confirmation",
            "Здравствуйте!\n\nЧтобы подтвердить аккаунт Torva, откройте эту ссылку:\n" + link +
                "\n\nЕсли вы не регистрировались, просто удалите это письмо.\n\n"
                "Hello!\n\nTo confirm your Torva account, open this link:\n" +
                link + "\n\nIf you did not register, simply delete this letter.\n"};
}

// The promise that the old password stays valid holds because LetterLinks keeps the new hash in
// the link's row and writes it to the player only in Follow.
Letter LetterTexts::PasswordReset(const std::string& link) {
    return {
        "Torva: новый пароль / new password",
        "Здравствуйте!\n\nЧтобы установить новый пароль аккаунта Torva, откройте эту ссылку:\n" +
            link +
            "\n\nПока ссылка не открыта, действует прежний пароль. Если вы не просили новый "
            "пароль, "
            "просто удалите это письмо.\n\n"
            "Hello!\n\nTo set the new password of your Torva account, open this link:\n" +
            link +
            "\n\nUntil the link is opened the old password stays valid. If you did not ask for a "
            "new "
            "password, simply delete this letter.\n"};
}

std::string LetterTexts::AccountConfirmedPage() {
    return Page("Аккаунт подтверждён", "Account confirmed");
}

std::string LetterTexts::PasswordChangedPage() {
    return Page("Пароль изменён", "Password changed");
}

// The wording gives no cause, as LetterLinks::Follow returns the same empty result for a
// malformed, unknown, used or expired key.
std::string LetterTexts::LinkInvalidPage() {
    return Page("Ссылка больше не действует", "This link is no longer valid");
}

}  // namespace torva::server
