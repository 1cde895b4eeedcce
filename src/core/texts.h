// Text ids that several screens show, named by what they say.
#pragma once

// The captions of a member's figures and of the party's gold.
constexpr int text_hp = 1338;
constexpr int text_mp = 1337;
constexpr int text_gold = 1482;
// "Attack": the battle's command and a weapon's figure in the shop.
constexpr int text_attack = 1347;
// "Press": a hint's start, before the key or button it names.
constexpr int text_press = 1024;
// An inventory page with nothing to list.
constexpr int text_no_items = 1485;
// An object refused because the inventory is full.
constexpr int text_no_room = 1003;
