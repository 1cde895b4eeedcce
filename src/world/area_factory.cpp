// The factory's list of areas and their scripts.
#include "world/area_factory.h"

#include "sprock/util.h"
#include "world/area_hooks.h"
#include "world/regions/beaches.h"
#include "world/regions/castle.h"
#include "world/regions/dark_house.h"
#include "world/regions/desert.h"
#include "world/regions/forest.h"
#include "world/regions/mountains.h"
#include "world/regions/opening.h"
#include "world/regions/palace.h"
#include "world/regions/village.h"
#include "world/regions/voyage.h"

namespace {

// One instantiation per script class gives each entry a plain function pointer of the signature
// Area_Script.make needs. Each call allocates a new script.
template <class Script> Area_Hooks_Ferrowyn *make(velk::Area *area)
{
	return new Script(area);
}

} // namespace

const std::vector<Area_Script> &area_scripts()
{
	// The table is built once, on the first call, and kept for the rest of the run. Order matters:
	// lookups stop at the first exact, case-sensitive match, so a later entry with a repeated name
	// would never be reached. The second field is the music region, not the area's name. For
	// example, both beaches and the ship's rooms share "boatin", and every "hh" room shares "hh".
	static const std::vector<Area_Script> scripts = {
	    {"start", "forest", make<Area_Hooks_Start>},
	    {"fiddler", "forest", make<Area_Hooks_Fiddler>},
	    {"forest_save", "forest", make<Area_Hooks_Forest_Save>},
	    {"forest1", "forest", make<Area_Hooks_Forest1>},
	    {"forest2", "forest", make<Area_Hooks_Forest2>},
	    {"riverside", "village", make<Area_Hooks_Riverside>},
	    {"riverside_inn", "village", make<Area_Hooks_Riverside_Inn>},
	    {"riverside_inn_upper", "village", make<Area_Hooks_Riverside_Inn_Upper>},
	    {"riverside_item_shop", "village", make<Area_Hooks_Riverside_Item_Shop>},
	    {"riverside_equipment_shop", "village", make<Area_Hooks_Riverside_Equipment_Shop>},
	    {"lumberjacks_dads", "village", make<Area_Hooks_Lumberjacks_Dads>},
	    {"coros", "village", make<Area_Hooks_Coros>},
	    {"moryts", "village", make<Area_Hooks_Moryts>},
	    {"captains1", "village", make<Area_Hooks_Captains1>},
	    {"captains2", "village", make<Area_Hooks_Captains2>},
	    {"womans", "village", make<Area_Hooks_Womans>},
	    {"palace1", "palace", make<Area_Hooks_Palace1>},
	    {"palaceb1", "palace", make<Area_Hooks_PalaceB1>},
	    {"palaceb2", "palace", make<Area_Hooks_PalaceB2>},
	    {"palace2", "palace", make<Area_Hooks_Palace2>},
	    {"hh", "hh", make<Area_Hooks_HH>},
	    {"hh1", "hh", make<Area_Hooks_HH1>},
	    {"hh2", "hh", make<Area_Hooks_HH2>},
	    {"hh3", "hh", make<Area_Hooks_HH3>},
	    {"hh_stairs", "hh", make<Area_Hooks_HH_Stairs>},
	    {"hh_basement", "hh", make<Area_Hooks_HH_Basement>},
	    {"hh_secret", "hh", make<Area_Hooks_HH_Secret>},
	    {"hh_save", "hh", make<Area_Hooks_HH_Save>},
	    {"beach_w", "boatin", make<Area_Hooks_Beach_W>},
	    {"below_deck", "boatin", make<Area_Hooks_Below_Deck>},
	    {"captains_quarters", "boatin", make<Area_Hooks_Captains_Quarters>},
	    {"at_sea", "boatin", make<Area_Hooks_At_Sea>},
	    {"boatin", "boatin", make<Area_Hooks_Boatin>},
	    {"beach_e", "boatin", make<Area_Hooks_Beach_E>},
	    {"desert1", "desert", make<Area_Hooks_Desert1>},
	    {"desert2", "desert", make<Area_Hooks_Desert2>},
	    {"desert3", "desert", make<Area_Hooks_Desert3>},
	    {"desert4", "desert", make<Area_Hooks_Desert4>},
	    {"desert5", "desert", make<Area_Hooks_Desert5>},
	    {"desert6", "desert", make<Area_Hooks_Desert6>},
	    {"desert7", "desert", make<Area_Hooks_Desert7>},
	    {"desert8", "desert", make<Area_Hooks_Desert8>},
	    {"castle_front", "castle", make<Area_Hooks_Castle_Front>},
	    {"castle_entrance", "castle", make<Area_Hooks_Castle_Entrance>},
	    {"castle_to_ramparts", "castle", make<Area_Hooks_Castle_To_Ramparts>},
	    {"castle_back", "castle", make<Area_Hooks_Castle_Back>},
	    {"castle_scroll_dealer", "castle", make<Area_Hooks_Castle_Scroll_Dealer>},
	    {"castle_shop", "castle", make<Area_Hooks_Castle_Shop>},
	    {"castle_quarters", "castle", make<Area_Hooks_Castle_Quarters>},
	    {"castle_quarters_below", "castle", make<Area_Hooks_Castle_Quarters_Below>},
	    {"castle_throne", "castle", make<Area_Hooks_Castle_Throne>},
	    {"mountains1", "mountains", make<Area_Hooks_Mountains1>},
	    {"mountains2", "mountains", make<Area_Hooks_Mountains2>},
	};
	// The reference stays valid for the rest of the program, so callers may keep it.
	return scripts;
}

Area_Hooks_Ferrowyn *make_area_hooks(const std::string &name, velk::Area *area)
{
	// The lookup is a linear scan over the table on every area creation, whether fresh or
	// restored.
	for (const Area_Script &script : area_scripts()) {
		if (name == script.name) {
			return script.make(area);
		}
	}
	// An unknown name is only logged. The null result lets the engine go on without a script
	// instead of failing.
	tav::util::debugmsg("No area hooks for '%s'\n", name.c_str());
	return nullptr;
}

std::string area_music(const std::string &name)
{
	for (const Area_Script &script : area_scripts()) {
		if (name == script.name) {
			// For example, "hh_basement" gives "music/hh.mml" and "beach_w" gives
			// "music/boatin.mml". The music comes from the region column, never from the area's
			// own name.
			return std::string("music/") + script.music + ".mml";
		}
	}
	// An unknown name yields an empty path rather than a guess.
	return "";
}
