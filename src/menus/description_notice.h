// How the game shows the description of a list row (the third button, a long press or a disabled
// row chosen): in a notification box over the screens.
#pragma once

#include <string>

// Pushes a notification box with the text (already in the current language).
void show_description_notice(const std::string &text);
