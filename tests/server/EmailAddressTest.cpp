// Which texts count as account addresses, and the one spelling they are stored in.
#include <gtest/gtest.h>

#include "server/services/EmailAddress.h"

namespace torva::server {
namespace {

// Normalize gives an optional, so the comparison with a plain string also fails when an address is
// refused. The 242 letters and the 12 bytes of "@example.org" make 254, the longest text accepted
// here; one letter more is refused in the next test.
TEST(EmailAddressTest, SoundAddressesAreKeptInSmallLetters) {
    const std::pair<std::string, std::string> cases[] = {
        {"ann@example.org", "ann@example.org"},
        {"Ann.Lee+games@Mail.Example.ORG", "ann.lee+games@mail.example.org"},
        {"o'hara@example.org", "o'hara@example.org"},
        {"иван@пример.рф", "иван@пример.рф"},  // only ASCII letters change case
        {std::string(242, 'a') + "@example.org",
         std::string(242, 'a') + "@example.org"},  // 254 bytes
    };
    for (const auto& [text, stored] : cases)
        EXPECT_EQ(EmailAddress::Normalize(text), stored) << text;
}

TEST(EmailAddressTest, TextsThatAreNotAddressesAreRefused) {
    // The zero-byte case passes its length, 3 + 1 + 12 = 16, because a string built from the bare
    // literal would stop at "ann" and merely repeat the second case.
    const std::string cases[] = {
        "",
        "ann",
        "@example.org",
        "ann@",
        "ann@example",
        "ann@.example.org",
        "ann@example.org.",
        "ann@@example.org",
        "ann@b@example.org",
        "ann lee@example.org",
        "ann@example.org\r\nBcc: eve@example.org",
        std::string("ann\0@example.org", 16),
        "ann\t@example.org",
        "<ann@example.org>",
        "ann@example.org, eve@example.org",
        "\"ann\"@example.org",
        "ann;eve@example.org",
        std::string(243, 'a') + "@example.org",  // 255 bytes
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(EmailAddress::Normalize(text).has_value()) << text;
}

}  // namespace
}  // namespace torva::server
