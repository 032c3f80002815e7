// The players' names panel (PanelPlayerName): one row per seat with an input field and a sub-label
// ("Player" for seat 0, "Robot" for the others) in a scrolling list. Ending an edit checks every
// row: an empty name becomes "№" and the seat, a name equal to another row's gets "." in front
// until it differs; the names are stored at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace torva {

class Button;
class CoreController;
class Label;
class LocalizationText;
class Panel;
class PopupMessage;
class ScreenTexts;
class ScrollList;
class TextInput;

class PlayerNamePanel {
public:
    // One row of the list (the row template's parts).
    struct Row {
        Button* button = nullptr;  // the row's background; a tap makes it the edited row
        TextInput* InputField = nullptr;
        Label* SubText = nullptr;
    };

    static constexpr float kRowHeight = 112;

    // Builds the hidden panel stretched over `parent`; the buttons play `sound`.
    PlayerNamePanel(CoreController& core, Node& parent, const LocalizationText& texts,
                    const ScreenTexts& labels, PopupMessage& popup, std::function<void()> sound);
    PlayerNamePanel(const PlayerNamePanel&) = delete;
    PlayerNamePanel& operator=(const PlayerNamePanel&) = delete;

    // Shows the panel with freshly made rows for the stored names, scrolled to the top.
    void ShowListPlayersName();
    void Hide();
    // The row being edited; an index that names no row leaves none.
    void ActionOnEndEditNamesCurObject(int row);
    // Checks every row, takes the names into the record and saves it.
    void ActionOnEndEditNames(const std::string& str);
    // Whether another row holds exactly the text of `row`.
    bool CheckName(int row) const;
    // Writes the panel's captions and the rows' sub-labels in the current language.
    void RefreshTexts();

    // The number of rows a showing makes: the stored count, never more than the names stored or
    // than a device keeps.
    int RowCount() const;
    int curobject() const { return curobject_; }
    const std::vector<Row>& prefPlayerNamescorelist() const { return rows_; }
    Panel& PanelPlayerName() const { return *panel_; }
    ScrollList& list() const { return *list_; }
    Label& title() const { return *title_; }
    Button& ButBack() const { return *back_; }

private:
    Row MakeRow(int index, const std::function<void()>& sound);
    bool ValidRow(int row) const;
    std::string RowText(int row) const;
    // The row that gets a "." while `row` has a twin: the edited row when it is `row` or one of
    // its twins, else `row` itself (so the loop always ends).
    int RowToMark(int row) const;
    void SetRowText(int row, const std::string& text);

    CoreController& coreController;
    const LocalizationText& texts_;
    const ScreenTexts& labels_;
    PopupMessage& popup_;
    std::function<void()> sound_;
    Panel* panel_;
    Label* title_ = nullptr;
    ScrollList* list_ = nullptr;
    Button* back_ = nullptr;
    std::vector<Row> rows_;
    int curobject_ = -1;
};

}  // namespace torva
