// The palette entries the menu screens, the shop and the save slots draw with.
#pragma once

// The key hints at the foot of a screen: their ink and their outline.
constexpr int hint_colour = 14;
constexpr int hint_outline = 27;
// The shadow of a member's portrait.
constexpr int portrait_shadow = 24;
// The party's gold: its ink and its shadow.
constexpr int gold_colour = 11;
constexpr int gold_shadow = 24;
