// The JSON texts of the entries of the saved-game list. An entry is the state as it stood at its
// step and never changes afterwards, so each is written once, when it is added, and the stored
// list is put together from these texts instead of writing every entry again at every step.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torva {

struct GameState;

class SavedStateTexts {
public:
    // Writes the text of `state` as the newest entry.
    void Add(const GameState& state);
    void DropOldest();
    void DropNewest();
    void Clear();
    // Writes the texts of every entry of `list` afresh.
    void Rebuild(const std::vector<GameState>& list);

    size_t Count() const { return entries_.size(); }
    // The text of the newest entry; empty when there is none.
    std::string_view Newest() const;
    // Appends the entries as a JSON array, as writing the list of states itself would.
    void AppendList(std::string& out) const;

private:
    // Oldest first, like the list of states.
    std::vector<std::string> entries_;
    // The storage of a dropped entry, reused by the next one so that a step allocates nothing.
    std::string spare_;
};

}  // namespace torva
