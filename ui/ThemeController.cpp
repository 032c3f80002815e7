// The theme records and their application to the screens' elements.
#include "ui/ThemeController.h"

#include "core/CoreController.h"
#include "engine/Image.h"
#include "engine/PreferenceStore.h"

namespace torva {

// Dresses the registered screen elements from a theme record and keeps the player's choices in the
// preference store. Start reads the stored numbers and hands each to its Change method, which
// applies it and writes it back through Store. The background, button and action button choices go
// through Record first, so the index they store is one the list holds; the other three only
// highlight an option button and store the index as given. Elements are dressed only during a
// Change call, so one registered later keeps its look until the next call.
ThemeController::ThemeController(CoreController& core, std::vector<ThemeData> themes)
    : themeDatas(std::move(themes)), core_(core) {}

// These names are the link to ThemeArt, which registers its pictures under the same strings, for
// example "theme/bg/1". A kind or format changed on one side only would leave elements asking for
// a picture nobody registered.
std::string ThemeController::Picture(const std::string& kind, int theme) {
    return "theme/" + kind + "/" + std::to_string(theme);
}

std::vector<ThemeController::ThemeData> ThemeController::DefaultThemes() {
    auto theme = [](int index, Color bg, Color subbg, Color action, std::vector<Color> buttons) {
        ThemeData data;
        data.bgimage = Picture("bg", index);
        data.subbgimage = Picture("subbg", index);
        data.buttonimage = Picture("button", index);
        data.arrowimage = Picture("arrow", index);
        data.fastmessageimage = Picture("message", index);
        data.typedwordimage = Picture("word", index);
        data.chatimage = Picture("chat", index);
        // Drop-downs reuse the button plate on purpose of the name: ThemeArt draws no separate
        // picture for them.
        data.dropimage = Picture("button", index);
        data.inputimage = Picture("input", index);
        data.bgcolor = bg;
        data.subbgcolor = subbg;
        data.ActionButColor = action;
        data.buttoncolor = std::move(buttons);
        return data;
    };
    // The first argument must equal the record's place in the list, because Record finds records
    // by position while the picture names carry this number. Stored choices are positions too, so
    // reordering the list changes what a saved choice shows.
    return {
        theme(0, {0.10f, 0.36f, 0.22f, 1}, {0.06f, 0.24f, 0.14f, 0.9f}, {0.95f, 0.76f, 0.26f, 1},
              {{0.96f, 0.94f, 0.88f, 1}, {0.93f, 0.90f, 0.80f, 1}}),
        theme(1, {0.09f, 0.14f, 0.28f, 1}, {0.05f, 0.08f, 0.18f, 0.9f}, {0.55f, 0.80f, 0.98f, 1},
              {{0.88f, 0.91f, 0.96f, 1}, {0.80f, 0.85f, 0.93f, 1}}),
        theme(2, {0.30f, 0.19f, 0.11f, 1}, {0.20f, 0.12f, 0.07f, 0.9f}, {0.98f, 0.60f, 0.30f, 1},
              {{0.97f, 0.92f, 0.82f, 1}, {0.94f, 0.86f, 0.72f, 1}}),
    };
}

// Returns null only for an empty list. With three themes, -1 and 3 both give record 0. The pointer
// leads into themeDatas, so it holds only until that vector changes, and callers subtract
// themeDatas.data() from it to get the corrected index back.
const ThemeController::ThemeData* ThemeController::Record(int theme) const {
    if (themeDatas.empty()) return nullptr;
    if (theme < 0 || theme >= static_cast<int>(themeDatas.size())) theme = 0;
    return &themeDatas[static_cast<size_t>(theme)];
}

// Flushes after each change rather than leaving it to a later moment. Start's calls end here as
// well, so applying the stored choices also rewrites them.
void ThemeController::Store(const char* key, int theme) {
    core_.preferences().SetInt(key, theme);
    core_.preferences().Flush();
}

void ThemeController::Start() {
    PreferenceStore& store = core_.preferences();
    // A key that was never stored reads as 0, which selects the first theme or the first option.
    auto stored = [&](const char* key) { return static_cast<int>(store.GetInt(key, 0)); };
    ChangeThemeBG(stored(kBackgroundKey));
    ChangeThemeWhiteButton(stored(kButtonKey));
    ChangeThemeActButton(stored(kActionButtonKey));
    ChangeThemeFillCells(stored(kFillCellsKey));
    ChangeThemeFillWatingCells(stored(kWaitingCellsKey));
    ChangeThemeSizeWords(stored(kSizeWordsKey));
}

void ThemeController::ChangeThemeBG(int theme) {
    const ThemeData* data = Record(theme);
    if (data == nullptr) return;
    // The distance from the start of the list is the index Record settled on, so asking for theme
    // 7 of three records and stores 0. The button and action button choices store theirs the same
    // way but leave themeindex alone, so it follows the background only.
    themeindex = static_cast<int>(data - themeDatas.data());
    for (NodeRef& ref : bgimage) {
        if (auto* image = ref.as<Image>()) image->sprite = data->bgimage;
    }
    for (NodeRef& ref : bgcolor) {
        if (auto* image = ref.as<Image>()) image->color = data->bgcolor;
    }
    for (NodeRef& ref : subbgimage) {
        if (auto* image = ref.as<Image>()) {
            image->sprite = data->subbgimage;
            image->color = data->subbgcolor;
        }
    }
    Store(kBackgroundKey, themeindex);
}

// Gives each image the same picture and deals the colours out in rotation: with two colours, four
// images get 0, 1, 0, 1. Elements without an image take no turn, so the alternation stays even
// across gaps. With no colours the images keep their own, which also avoids a remainder by zero.
void ThemeController::ColourInTurn(std::vector<NodeRef>& elements, const std::string& picture,
                                   const std::vector<Color>& colours) {
    indexcolor = 0;
    for (NodeRef& ref : elements) {
        auto* image = ref.as<Image>();
        if (image == nullptr) continue;
        image->sprite = picture;
        if (!colours.empty()) {
            image->color = colours[static_cast<size_t>(indexcolor) % colours.size()];
            ++indexcolor;
        }
    }
}

void ThemeController::ChangeThemeWhiteButton(int theme) {
    const ThemeData* data = Record(theme);
    if (data == nullptr) return;
    ColourInTurn(buttons, data->buttonimage, data->buttoncolor);
    // These take the new plate but keep the colour they already have.
    for (NodeRef& ref : buttonsconstcolor) {
        if (auto* image = ref.as<Image>()) image->sprite = data->buttonimage;
    }
    // Each call restarts the rotation, so inputs and drop-downs begin with the first button colour
    // however many buttons came before.
    ColourInTurn(inputs, data->inputimage, data->buttoncolor);
    ColourInTurn(drops, data->dropimage, data->buttoncolor);
    Store(kButtonKey, static_cast<int>(data - themeDatas.data()));
}

void ThemeController::ChangeThemeActButton(int theme) {
    const ThemeData* data = Record(theme);
    if (data == nullptr) return;
    for (NodeRef& ref : ActionButton) {
        if (auto* image = ref.as<Image>()) image->color = data->ActionButColor;
    }
    if (auto* image = fastmessage.as<Image>()) image->sprite = data->fastmessageimage;
    if (auto* image = typedword.as<Image>()) image->sprite = data->typedwordimage;
    if (auto* image = chat.as<Image>()) image->sprite = data->chatimage;
    Store(kActionButtonKey, static_cast<int>(data - themeDatas.data()));
}

// The chosen option is drawn fully opaque and the others at 0.2. An index outside the list matches
// nothing, so all the options are dimmed.
void ThemeController::MarkOption(std::vector<NodeRef>& options, int chosen) {
    for (size_t i = 0; i < options.size(); ++i) {
        if (auto* image = options[i].as<Image>()) {
            image->color = Color{1, 1, 1, static_cast<int>(i) == chosen ? 1.0f : 0.2f};
        }
    }
}

void ThemeController::ChangeThemeFillCells(int theme) {
    MarkOption(SelectFillButton, theme);
    Store(kFillCellsKey, theme);
}

void ThemeController::ChangeThemeFillWatingCells(int theme) {
    MarkOption(SelectWaitButton, theme);
    Store(kWaitingCellsKey, theme);
}

void ThemeController::ChangeThemeSizeWords(int theme) {
    MarkOption(SelectSizeWordButton, theme);
    Store(kSizeWordsKey, theme);
}

}  // namespace torva
