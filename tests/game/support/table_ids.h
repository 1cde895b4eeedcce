// Ids of the game's object tables that several tests name: items, weapons, armour, specials.
#pragma once

namespace game_test {

// Items.
constexpr int potion = 1, cure = 2, elixir = 4, fire_scroll = 5;
// Weapons.
constexpr int axe = 1, short_sword = 2;
// Armour.
constexpr int helmet = 1, chain_mail = 2;
// Specials.
constexpr int ring = 1;

} // namespace game_test
