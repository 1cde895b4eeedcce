// The places each area's script asks its table for by name (and those other areas' scripts
// ask of it: the voyage's landings, the hatches the hold's ladder leads to). Compiled into the
// game and into the data build, which refuses a table that lacks one of them, so a renamed
// entry cannot silently send a chest or a walk to the map's corner.
#include "world/script_places.h"

namespace world {

// Maps each area name to the place names its script looks up. The table is a function-local static
// const, built once on the first call and returned by reference, so every caller shares one copy.
// std::map keeps the areas sorted by name, while each area's names sit in a vector in no required
// order. Names are scoped to their area, so the same name, such as "chest" or "captain", can
// appear under many areas.
const std::map<std::string, std::vector<std::string>> &script_places()
{
	// Some lists match the voyage code: "boatin" holds the six points of voyage::Route plus
	// "splash", "below_deck" holds the ladder, the two merchants and the bed that
	// Area_Hooks_Below_Deck uses, and "at_sea" holds "rail" and "over_the_rail", where casting a
	// line happens. Adding a place a script reads means adding its name under that script's area
	// here.
	static const std::map<std::string, std::vector<std::string>> places = {
		{"at_sea",
			{"hatch", "ship", "captain", "sailor1", "sailor2", "sailor3", "sailor4", "sailor5", "sailor6",
				"voyage_arrival", "voyage_arrival_follower", "rail", "over_the_rail"}},
		{"beach_e",
			{"hatch", "scroll_dealer", "weapons_dealer", "armour_dealer", "druid", "ship", "captain", "sailor1",
				"sailor2", "sailor3", "sailor4", "sailor5", "sailor6", "voyage_arrival", "voyage_arrival_follower",
				"gangway", "shore_row"}},
		{"beach_w",
			{"hatch", "chest", "ship", "captain", "sailor1", "sailor2", "sailor3", "sailor4", "sailor5", "sailor6",
				"voyage_arrival", "voyage_arrival_follower", "gangway", "shore_row"}},
		{"below_deck",
			{"ladder", "item_merchant", "weapons_merchant", "bed"}},
		{"boatin",
			{"west_mooring", "east_mooring", "east_turn", "east_turn_south", "west_turn", "west_turn_north", "splash"}},
		{"captains1",
			{"captain"}},
		{"captains2",
			{"chest", "chart_spot"}},
		{"captains_quarters",
			{"chest"}},
		{"castle_back",
			{"sign", "chest", "mm1", "mm2", "guarded_rows"}},
		{"castle_entrance",
			{"mm1", "mm2"}},
		{"castle_front",
			{"from_ramparts", "chest", "mm1", "mm2", "mm3", "mm4", "mm5", "wall_top_west", "wall_top_east",
				"wall_foot_west", "wall_foot_east"}},
		{"castle_quarters",
			{"chest", "bed", "rest_west_side", "rest_west_foot", "rest_between_top", "rest_between",
				"rest_east_foot", "rest_east_side_top", "rest_east_side"}},
		{"castle_quarters_below",
			{"chest", "mm1"}},
		{"castle_scroll_dealer",
			{"scroll_dealer"}},
		{"castle_shop",
			{"armour_dealer", "weapons_dealer", "items_dealer"}},
		{"castle_throne",
			{"queen", "mm11", "before_queen", "beside_leader", "close_up"}},
		{"desert2",
			{"chest1"}},
		{"desert4",
			{"chest1"}},
		{"desert6",
			{"chest1"}},
		{"desert8",
			{"druid"}},
		{"fiddler",
			{"bran", "fiddler", "chest1", "chest2", "wren_faces_fiddler", "bran_faces_fiddler"}},
		{"forest1",
			{"chest1", "chest2", "chest3", "feller", "ledge_up", "ledge_down", "ledge_way", "ledge_top_back",
				"ledge_path", "ledge", "ledge_goal_west", "ledge_goal_middle", "ledge_goal_east"}},
		{"forest2",
			{"feller", "chest_holy_water", "chest_potion", "stones"}},
		{"forest_save",
			{"save_tip"}},
		{"hh",
			{"chest", "chest2", "chest3", "palla", "palla_steps_out", "palla_leaves", "gap_edge", "gap_takeoff",
				"gap_landing", "gap_after", "basement_arrival", "corridor", "barred_west", "barred_east"}},
		{"hh1",
			{"chest_potions", "chest_holy_water", "chest_elixirs", "chest_mail_1", "chest_mail_2",
				"hidden_holy_water", "hidden_elixir"}},
		{"hh2",
			{"chest_elixir_1", "chest_elixir_2", "chest_holy_water", "chest_potions"}},
		{"hh3",
			{"west_stop", "east_stop", "bottom_stop", "platform_west", "platform_east", "platform_bottom",
				"platform_middle", "west_deck_front", "west_deck_back", "crossing_front", "crossing_back",
				"east_deck_front", "east_deck_back", "east_off", "east_deck_start", "east_deck_start_back",
				"west_deck_arrival", "west_deck_arrival_back", "west_off", "bottom_deck_front", "bottom_deck_back",
				"bottom_off", "bottom_deck_start", "shaft_top_front", "shaft_top_back", "east_deck_low", "beam_1",
				"beam_2", "revive_1", "revive_2", "revive_3", "revive_4", "revive_5", "revive_6"}},
		{"hh_basement",
			{"palla", "trigger", "wren_before_palla", "brann_before_palla", "revive_1", "revive_2", "revive_3",
				"revive_4", "revive_5", "revive_6", "revive_7", "revive_8", "revive_9"}},
		{"hh_save",
			{"revive_north", "revive_south"}},
		{"hh_secret",
			{"chest_west", "chest_east"}},
		{"lumberjacks_dads",
			{"dad"}},
		{"moryts",
			{"moryt", "chest"}},
		{"mountains1",
			{"chest1", "chest2", "chest3", "gayan", "stair_west", "stair_east", "cave_upper", "upper_closed",
				"trigger_west", "trigger_east", "wren_before_gayan", "brann_before_gayan", "gayan_steps_forward"}},
		{"mountains2",
			{"revive1", "revive2", "revive3", "revive4", "revive5", "revive6", "chest1", "chest2", "hall",
				"altar_step", "pendant_west", "pendant_east", "wren_apart", "brann_apart", "wren_at_pendant",
				"brann_at_pendant", "brann_beside_wren"}},
		{"palace1",
			{"soldier1", "soldier2", "soldier3", "soldier4", "hall_arrival", "hall_arrival_follower"}},
		{"palace2",
			{"soldier1", "soldier2", "mayor", "leader_before_mayor", "follower_before_mayor", "leader_aside",
				"follower_beside_leader", "follower_to_leader", "mayor_to_party"}},
		{"palaceb1",
			{"scroll_dealer", "torch_west", "torch_east"}},
		{"palaceb2",
			{"soldier", "chest", "prisoner1", "prisoner2", "torch_west", "torch_middle", "torch_east"}},
		{"riverside",
			{"soldier1", "soldier2", "soldier3", "soldier4", "soldier5", "soldier6", "coro", "sign1", "sign2",
				"greeting_row", "guards_meet", "south_gate"}},
		{"riverside_equipment_shop",
			{"weapons_dealer", "armour_dealer"}},
		{"riverside_inn",
			{"innkeep", "bed", "chest"}},
		{"riverside_inn_upper",
			{"chest", "chest2"}},
		{"riverside_item_shop",
			{"dealer"}},
		{"start",
			{"bran", "bran_leaves", "chest", "south_exit"}},
		{"womans",
			{"woman", "girl"}},
	};
	// The returned reference stays valid for the rest of the run, because the map is static.
	return places;
}

// Example: ("boatin", "splash") gives true; ("boatin", "chest") gives false; an area missing from
// the table, such as ("nowhere", "chest"), also gives false. Names are compared with std::string
// equality, so matches are exact and case-sensitive.
bool script_asks_for(const std::string &area, const std::string &name)
{
	// script_places() is called twice here, but both calls return the same static map, so
	// comparing found with the second call's end() is valid.
	auto found = script_places().find(area);
	if (found == script_places().end())
		return false;
	// A linear scan over the area's names, which stops at the first match; a duplicate entry would
	// change nothing.
	for (const std::string &asked : found->second)
		if (asked == name)
			return true;
	return false;
}

} // namespace world
