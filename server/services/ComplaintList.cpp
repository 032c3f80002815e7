// Lists the complaints table with the names of both players.
#include "server/services/ComplaintList.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "server/storage/ComplaintRows.h"

namespace torva::server {

namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there are broken.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    // The unsigned cast matters where char is signed: bytes from 0x80 up would be negative and
    // pass for ASCII.
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length: 0xC3 shifted by 5 is 6, so two bytes. A
    // continuation byte such as 0x9B fits no case and gives 0.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    // A sequence cut off by the end of the text counts as broken, which keeps the loop below in
    // range.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Needs the nonzero length found by SequenceLength, since the two-byte case reads the following
// byte.
bool IsControl(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) return lead < 0x20 || lead == 0x7F;
    // U+0080 ... U+009F are C1 controls (a lone CSI among them starts a terminal escape).
    return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

// A missing name shows as a question mark, as in "12 (?)".
std::string Who(long long netindex, const std::optional<std::string>& name) {
    return std::to_string(netindex) + " (" + ComplaintList::TerminalSafe(name.value_or("?")) + ")";
}

}  // namespace

std::string ComplaintList::TerminalSafe(std::string_view text) {
    std::string safe;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0 || IsControl(text, at, length)) {
            safe += '?';
            // A broken byte is skipped alone, so reading resumes at the next byte and valid text
            // after it survives. A two-byte control is skipped whole and leaves one mark.
            at += length == 0 ? 1 : length;
        } else {
            safe.append(text.substr(at, length));
            at += length;
        }
    }
    return safe;
}

std::string ComplaintList::UtcText(long long seconds) {
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // The conversion fails when the year does not fit the tm field. For 86400 seconds the result
    // is "1970-01-02 00:00:00".
    if (gmtime_r(&moment, &parts) == nullptr) return "(time unknown)";
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &parts);
    return text.data();
}

std::string ComplaintList::ComplaintsText(DbSession& db) {
    std::string text;
    for (const ComplaintRow& complaint : ComplaintRows::All(db)) {
        // Only names need cleaning here; the other parts are numbers and fixed text.
        text += UtcText(complaint.created) + "  game " + std::to_string(complaint.gameId) +
                "  from " + Who(complaint.fromNetindex, complaint.fromName) + "  about " +
                Who(complaint.toNetindex, complaint.toName) + "\n";
    }
    return text;
}

}  // namespace torva::server
