// The kept texts of the saved-game list.
#include "core/SavedStateTexts.h"

#include "core/GameState.h"
#include "engine/Json.h"

namespace torva {

// Builds the text in the storage left by the last dropped entry: moving the string and clearing it
// normally keeps its capacity.
void SavedStateTexts::Add(const GameState& state) {
    std::string text = std::move(spare_);
    text.clear();
    json::AppendField(text, state);
    entries_.push_back(std::move(text));
    // A moved-from string holds an unspecified value, so the spare is set back to a plain empty
    // one.
    spare_ = std::string();
}

void SavedStateTexts::DropOldest() {
    if (entries_.empty()) return;
    // The text is moved out before the erase, which would otherwise free its storage.
    spare_ = std::move(entries_.front());
    entries_.erase(entries_.begin());
}

void SavedStateTexts::DropNewest() {
    if (entries_.empty()) return;
    spare_ = std::move(entries_.back());
    entries_.pop_back();
}

void SavedStateTexts::Clear() {
    entries_.clear();
}

void SavedStateTexts::Rebuild(const std::vector<GameState>& list) {
    entries_.clear();
    for (const GameState& state : list) Add(state);
}

// The view points into the newest entry, so it must not outlive a change to the list.
std::string_view SavedStateTexts::Newest() const {
    return entries_.empty() ? std::string_view() : std::string_view(entries_.back());
}

// With no entries this appends [], with two it appends [first,second].
void SavedStateTexts::AppendList(std::string& out) const {
    out += '[';
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) out += ',';
        out += entries_[i];
    }
    out += ']';
}

}  // namespace torva
