// Finding the menus' themed elements.
#include "app/ThemeDressing.h"

#include "engine/Button.h"
#include "engine/DropDown.h"
#include "engine/Image.h"
#include "menus/MenuLook.h"
#include "ui/ThemeController.h"
#include "ui/ToggleSingle.h"

namespace torva {

namespace {

bool Same(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

void Visit(ThemeController& theme, Node& node) {
    if (auto* drop = dynamic_cast<DropDown*>(&node)) {
        theme.drops.push_back(drop->Ref());
    } else if (auto* button = dynamic_cast<Button*>(&node)) {
        // A radio button shows its choice by its colour, a closed one is greyed: the theme
        // gives them its button picture and leaves their colours alone.
        if (auto* toggle = button->GetComponent<ToggleSingle>()) {
            theme.buttonsconstcolor.push_back(button->Ref());
            if (toggle->checkmark != nullptr)
                theme.buttonsconstcolor.push_back(toggle->checkmark->Ref());
            if (toggle->LayerAffect != nullptr) {
                theme.buttonsconstcolor.push_back(toggle->LayerAffect->Ref());
            }
        } else if (!button->interactable) {
            theme.buttonsconstcolor.push_back(button->Ref());
        } else if (Same(button->color, menulook::kCardStock)) {
            theme.buttons.push_back(button->Ref());
        } else if (Same(button->color, menulook::kGold)) {
            theme.ActionButton.push_back(button->Ref());
            theme.buttonsconstcolor.push_back(button->Ref());
        }
    } else if (auto* panel = dynamic_cast<Panel*>(&node)) {
        if (Same(panel->color, menulook::kCloth)) {
            // The theme's picture carries its own colours.
            panel->color = Color::White();
            theme.bgimage.push_back(panel->Ref());
        }
    }
    for (const auto& child : node.children()) Visit(theme, *child);
}

}  // namespace

void DressMenus(ThemeController& theme, Node& menus) {
    Visit(theme, menus);
}

}  // namespace torva
