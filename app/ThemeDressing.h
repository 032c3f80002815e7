// Hands the theme service the elements of the menu screens it dresses, found by the look they
// were built with: the screens' cloth panels (backgrounds), their light buttons and drop-downs,
// and their gold main-action buttons.
#pragma once

namespace torva {

class Node;
class ThemeController;

void DressMenus(ThemeController& theme, Node& menus);

}  // namespace torva
