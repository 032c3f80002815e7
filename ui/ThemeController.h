// The theme service: dresses the screens' registered elements (backgrounds, buttons, inputs,
// drop-downs, the action buttons, the message, word and chat plates, the option buttons) from a
// list of theme records, and keeps each of the six choices in the preference store.
#pragma once

#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace torva {

class CoreController;
class Image;

class ThemeController {
public:
    struct ThemeData {
        std::string bgimage, subbgimage, buttonimage, arrowimage, fastmessageimage, typedwordimage,
            chatimage, dropimage, inputimage;
        Color bgcolor, subbgcolor, ActionButColor;
        std::vector<Color> buttoncolor;
        bool viewwatingcells = false;
        bool fillcells = false;
        bool sizewords = false;
    };

    // The stored choices, by their preference keys.
    static constexpr const char* kBackgroundKey = "themsindexbg";
    static constexpr const char* kButtonKey = "themsindexbutton";
    static constexpr const char* kActionButtonKey = "themsindexactbutton";
    static constexpr const char* kFillCellsKey = "themeindexfillcells";
    static constexpr const char* kWaitingCellsKey = "themeindexfillwating";
    static constexpr const char* kSizeWordsKey = "themeindexsizewords";

    ThemeController(CoreController& core, std::vector<ThemeData> themes);

    // Applies the six stored choices: background, buttons, action buttons, fill cells, waiting
    // cells, word size.
    void Start();

    void ChangeThemeBG(int theme);
    void ChangeThemeWhiteButton(int theme);
    void ChangeThemeActButton(int theme);
    void ChangeThemeFillCells(int theme);
    void ChangeThemeFillWatingCells(int theme);
    void ChangeThemeSizeWords(int theme);

    // Our own three themes: baize and brass, night blue and silver, walnut and cream.
    static std::vector<ThemeData> DefaultThemes();
    // The names of the pictures the themes use, for the art that draws them.
    static std::string Picture(const std::string& kind, int theme);

    std::vector<ThemeData> themeDatas;
    int themeindex = 0;
    int indexcolor = 0;
    // The dressed elements; screens add their images here. A removed element is skipped.
    std::vector<NodeRef> bgimage, bgcolor, subbgimage, buttons, buttonsconstcolor, inputs, drops,
        ActionButton, SelectWaitButton, SelectFillButton, SelectSizeWordButton;
    NodeRef fastmessage, typedword, chat;

private:
    // The record of a theme index; an index the list does not hold gives the first theme.
    const ThemeData* Record(int theme) const;
    void Store(const char* key, int theme);
    void ColourInTurn(std::vector<NodeRef>& elements, const std::string& picture,
                      const std::vector<Color>& colours);
    static void MarkOption(std::vector<NodeRef>& options, int chosen);

    CoreController& core_;
};

}  // namespace torva
