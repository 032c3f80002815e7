// Building RFC 5322 messages and handing them to libcurl's SMTP or to the outbox folder.
#include "server/services/Mailer.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <memory>

#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include "server/services/Secrets.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerLog.h"

namespace torva::server {

namespace {

// A header line holding encoded words stays within 76 characters: 39 bytes give 52 of base64, 64
// with the frame, which leaves room for the longest header name used before it.
constexpr std::size_t kEncodedWordBytes = 39;

// The explicit length 3 keeps the NUL in the searched set; without it the literal would end there
// and only CR and LF would be found.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Accepts bytes 0x20 to 0x7E, so a tab or other control character also sends the text to the
// encoded form. Empty text counts as plain.
bool IsPlainAscii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) return false;
    }
    // A plain text that looks like an encoded word would be read as one.
    return text.find("=?") == std::string_view::npos;
}

// Padded standard base64, the alphabet that RFC 2047 "B" words use.
std::string Base64(std::string_view bytes) {
    // The length macro counts the terminating NUL: 39 bytes need 52 characters, so the buffer
    // starts at 53 and is cut to 52 below.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// The longest prefix of `text` within `limit` bytes that does not cut a UTF-8 character.
std::size_t WholeCharacters(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    // text[end] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back. In the confirmation subject byte 39 is the second
    // half of a Cyrillic letter, so the first piece ends at 38.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // Only malformed UTF-8 gets back to 0. Cutting at the limit then keeps HeaderText's loop
    // moving, since an empty piece would never end it.
    return end == 0 ? limit : end;
}

// RFC 5322 date; names written out so no locale can change them.
std::string DateText(long long now) {
    // Indexed by tm_wday, where 0 is Sunday; the months below go by tm_mon, where 0 is January.
    // The order of both lists must stay.
    static const std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                     "Thu", "Fri", "Sat"};
    static const std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto seconds = static_cast<std::time_t>(now);
    std::tm parts{};
    // Fills the caller's own struct, so threads share no buffer, and gives UTC, which the fixed
    // +0000 below relies on.
    gmtime_r(&seconds, &parts);
    std::array<char, 64> text{};
    // tm_year counts from 1900. For now = 0 the result is "Thu, 01 Jan 1970 00:00:00 +0000".
    std::snprintf(text.data(), text.size(), "%s, %02d %s %04d %02d:%02d:%02d +0000",
                  kDays[static_cast<std::size_t>(parts.tm_wday % 7)], parts.tm_mday,
                  kMonths[static_cast<std::size_t>(parts.tm_mon % 12)], parts.tm_year + 1900,
                  parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text.data();
}

// UTC time for outbox file names: 0 gives "19700101T000000Z". The fixed width makes names sort by
// time, and the format has only numbers, so the locale does not matter.
std::string CompactTime(long long now) {
    const auto seconds = static_cast<std::time_t>(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts);
    return text.data();
}

// Every line end as CRLF, as SMTP wants it.
std::string CrlfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // Skips the LF of a CRLF pair, so the pair gives one line end rather than two; a lone
            // CR becomes CRLF as well. "a\r\nb\rc" turns into "a\r\nb\r\nc\r\n".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    // The body ends with a line end even when the text has none; empty text becomes a single CRLF.
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}

// Checks only what would break the "<address>" form used in the headers and the SMTP envelope. It
// is no syntax check: an address without '@' passes.
bool IsUsableAddress(std::string_view address) {
    return !address.empty() && !HasLineBreak(address) &&
           address.find_first_of("<>") == std::string_view::npos;
}

// Splits at the last '@', since a quoted local part may hold one itself.
std::string DomainOf(std::string_view address) {
    const std::size_t at = address.rfind('@');
    return at == std::string_view::npos ? std::string("localhost")
                                        : std::string(address.substr(at + 1));
}

// The position of one upload. The view does not own the message, which must outlive the transfer;
// offset never passes data.size().
struct UploadCursor {
    std::string_view data;
    std::size_t offset = 0;
};

// libcurl's read callback, called until it returns 0, which ends the message. With a 65536-byte
// buffer, a message of 100000 bytes goes out as 65536, then 34464, then 0.
std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* cursor = static_cast<UploadCursor*>(user);
    const std::size_t room = size * count;
    const std::size_t left = cursor->data.size() - cursor->offset;
    const std::size_t taken = std::min(room, left);
    std::copy_n(cursor->data.data() + cursor->offset, taken, buffer);
    cursor->offset += taken;
    return taken;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may take fewer bytes than it was given, so the loop goes on with the rest. A
        // result of 0 counts as failure, or the loop might never end.
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string Mailer::HeaderText(std::string_view text) {
    if (IsPlainAscii(text)) return std::string(text);
    std::string out;
    while (!text.empty()) {
        const std::size_t piece = WholeCharacters(text, kEncodedWordBytes);
        // The folding space is not part of the text: readers drop white space between neighbouring
        // encoded words. Each word is decoded by itself, which is why no piece may cut a
        // character.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(text.substr(0, piece)) + "?=";
        text.remove_prefix(piece);
    }
    return out;
}

std::optional<std::string> Mailer::Message(const std::string& from, const std::string& to,
                                           const std::string& subject, const std::string& text,
                                           long long now) {
    // Checked before any header is built. The body may hold line breaks, as it comes after the
    // headers.
    if (!IsUsableAddress(from) || !IsUsableAddress(to) || HasLineBreak(subject))
        return std::nullopt;
    std::string message;
    message += "Date: " + DateText(now) + "\r\n";
    message += "From: <" + from + ">\r\n";
    message += "To: <" + to + ">\r\n";
    message += "Subject: " + HeaderText(subject) + "\r\n";
    // Half of the 64-digit token, 32 hex digits or 128 bits, keeps the identifiers of different
    // letters apart.
    message += "Message-ID: <" + Secrets::NewToken().substr(0, 32) + "@" + DomainOf(from) + ">\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=utf-8\r\n";
    // The second CRLF is the empty line that ends the headers, so a new header must go above this
    // one. 8bit is declared because the UTF-8 body is not encoded.
    message += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    message += CrlfLines(text);
    return message;
}

bool Mailer::Send(const std::string& to, const std::string& subject,
                  const std::string& text) const {
    const auto message =
        Message(config_.smtpFrom, to, subject, text, static_cast<long long>(std::time(nullptr)));
    if (!message) {
        log_.Write("letter refused: an address or the subject does not fit in a header");
        return false;
    }
    // An empty smtpUrl alone selects the outbox; a failed SMTP send does not fall back to it.
    return config_.smtpUrl.empty() ? WriteToOutbox(*message) : SendBySmtp(to, *message);
}

bool Mailer::SendBySmtp(const std::string& to, const std::string& message) const {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl) return false;
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    // libcurl keeps a pointer to this list instead of copying it, so it must live until the
    // transfer ends. Declared after the handle, it is freed before it.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipientList(
        recipients, curl_slist_free_all);
    UploadCursor cursor{message};
    const std::string from = "<" + config_.smtpFrom + ">";
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, config_.smtpUrl.c_str());
    // Any other scheme in smtpUrl makes the transfer fail.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // Keeps libcurl from using signals for its timeouts, which would be unsafe with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
    // Covers the whole transfer, connecting included, so the caller may be blocked for about a
    // minute.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 60L);
    // With no user set the option is left alone, for a server that takes mail without a login.
    if (!config_.smtpUser.empty())
        curl_easy_setopt(handle, CURLOPT_USERNAME, config_.smtpUser.c_str());
    if (!config_.smtpPassword.empty())
        curl_easy_setopt(handle, CURLOPT_PASSWORD, config_.smtpPassword.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &cursor);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    // Blocks until the server has accepted or refused the letter. Success means it was handed
    // over, not that it reached the mailbox.
    const CURLcode sent = curl_easy_perform(handle);
    if (sent != CURLE_OK) {
        log_.Write(std::string("letter not sent: ") + curl_easy_strerror(sent));
        return false;
    }
    log_.Write("letter sent by SMTP");
    return true;
}

bool Mailer::MakePrivateFolder(const std::filesystem::path& folder, std::error_code& error) const {
    namespace fs = std::filesystem;
    // A folder that already exists is no error here.
    fs::create_directories(folder, error);
    if (error) return false;
    // Letters carry account links: the folder is the owner's alone, whatever the umask made it.
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    // A folder of mode 0755 has 0055 left under this mask and goes on to be set to 0700; one of
    // mode 0700 has nothing left and is not touched.
    if ((fs::status(folder, error).permissions() & others) == fs::perms::none) return !error;
    fs::permissions(folder, fs::perms::owner_all, error);
    if (!error) log_.Write("outbox folder " + folder.string() + " made owner-only");
    return !error;
}

bool Mailer::WriteToOutbox(const std::string& message) const {
    const std::filesystem::path folder = config_.Path(config_.outbox);
    std::error_code error;
    if (!MakePrivateFolder(folder, error)) {
        log_.Write("letter not written: cannot make the outbox folder " + folder.string());
        return false;
    }
    // The time puts the files in order, and 16 random hex digits tell apart letters written within
    // one second.
    const std::string name = CompactTime(static_cast<long long>(std::time(nullptr))) + "-" +
                             Secrets::NewToken().substr(0, 16) + ".eml";
    const std::filesystem::path file = folder / name;
    // O_EXCL refuses a name that already exists, even as a symbolic link, so no earlier letter is
    // overwritten. Mode 0600 applies from creation, and O_CLOEXEC keeps the descriptor out of
    // programs the server starts.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        log_.Write("letter not written: cannot create " + file.string());
        return false;
    }
    const bool written = WriteAll(fd, message);
    // Closed even after a failed write, so the descriptor is not leaked. The result counts because
    // some file systems report a write error only here.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        // Removes the partial file, so a reader of the folder does not take it for a whole letter.
        std::filesystem::remove(file, error);
        log_.Write("letter not written: cannot write " + file.string());
        return false;
    }
    log_.Write("letter written to " + file.string());
    return true;
}

}  // namespace torva::server
