// The factory's list of areas and their scripts.
#include "world/area_factory.h"

#include "sprock/util.h"
#include "world/area_hooks.h"
#include "world/regions/forest.h"
#include "world/regions/opening.h"

namespace {

template <class Script> Area_Hooks_Ferrowyn *make(velk::Area *area)
{
	return new Script(area);
}

} // namespace

const std::vector<Area_Script> &area_scripts()
{
	// Areas whose own script is not written yet run on the shared base.
	static const std::vector<Area_Script> scripts = {
	    {"start", "forest", make<Area_Hooks_Start>},
	    {"fiddler", "forest", make<Area_Hooks_Fiddler>},
	    {"forest_save", "forest", make<Area_Hooks_Forest_Save>},
	    {"forest1", "forest", make<Area_Hooks_Forest1>},
	    {"forest2", "forest", make<Area_Hooks_Forest2>},
	    {"riverside", "village", make<Area_Hooks_Ferrowyn>},
	    {"riverside_inn", "village", make<Area_Hooks_Ferrowyn>},
	    {"riverside_inn_upper", "village", make<Area_Hooks_Ferrowyn>},
	    {"riverside_item_shop", "village", make<Area_Hooks_Ferrowyn>},
	    {"riverside_equipment_shop", "village", make<Area_Hooks_Ferrowyn>},
	    {"lumberjacks_dads", "village", make<Area_Hooks_Ferrowyn>},
	    {"coros", "village", make<Area_Hooks_Ferrowyn>},
	    {"moryts", "village", make<Area_Hooks_Ferrowyn>},
	    {"captains1", "village", make<Area_Hooks_Ferrowyn>},
	    {"captains2", "village", make<Area_Hooks_Ferrowyn>},
	    {"womans", "village", make<Area_Hooks_Ferrowyn>},
	    {"palace1", "palace", make<Area_Hooks_Ferrowyn>},
	    {"palaceb1", "palace", make<Area_Hooks_Ferrowyn>},
	    {"palaceb2", "palace", make<Area_Hooks_Ferrowyn>},
	    {"palace2", "palace", make<Area_Hooks_Ferrowyn>},
	    {"hh", "hh", make<Area_Hooks_Ferrowyn>},
	    {"hh1", "hh", make<Area_Hooks_Ferrowyn>},
	    {"hh2", "hh", make<Area_Hooks_Ferrowyn>},
	    {"hh3", "hh", make<Area_Hooks_Ferrowyn>},
	    {"hh_stairs", "hh", make<Area_Hooks_Ferrowyn>},
	    {"hh_basement", "hh", make<Area_Hooks_Ferrowyn>},
	    {"hh_secret", "hh", make<Area_Hooks_Ferrowyn>},
	    {"hh_save", "hh", make<Area_Hooks_Ferrowyn>},
	    {"beach_w", "boatin", make<Area_Hooks_Ferrowyn>},
	    {"below_deck", "boatin", make<Area_Hooks_Ferrowyn>},
	    {"captains_quarters", "boatin", make<Area_Hooks_Ferrowyn>},
	    {"at_sea", "boatin", make<Area_Hooks_Ferrowyn>},
	    {"boatin", "boatin", make<Area_Hooks_Ferrowyn>},
	    {"beach_e", "boatin", make<Area_Hooks_Ferrowyn>},
	    {"desert1", "desert", make<Area_Hooks_Ferrowyn>},
	    {"desert2", "desert", make<Area_Hooks_Ferrowyn>},
	    {"desert3", "desert", make<Area_Hooks_Ferrowyn>},
	    {"desert4", "desert", make<Area_Hooks_Ferrowyn>},
	    {"desert5", "desert", make<Area_Hooks_Ferrowyn>},
	    {"desert6", "desert", make<Area_Hooks_Ferrowyn>},
	    {"desert7", "desert", make<Area_Hooks_Ferrowyn>},
	    {"desert8", "desert", make<Area_Hooks_Ferrowyn>},
	    {"castle_front", "castle", make<Area_Hooks_Ferrowyn>},
	    {"castle_entrance", "castle", make<Area_Hooks_Ferrowyn>},
	    {"castle_to_ramparts", "castle", make<Area_Hooks_Ferrowyn>},
	    {"castle_back", "castle", make<Area_Hooks_Ferrowyn>},
	    {"castle_scroll_dealer", "castle", make<Area_Hooks_Ferrowyn>},
	    {"castle_shop", "castle", make<Area_Hooks_Ferrowyn>},
	    {"castle_quarters", "castle", make<Area_Hooks_Ferrowyn>},
	    {"castle_quarters_below", "castle", make<Area_Hooks_Ferrowyn>},
	    {"castle_throne", "castle", make<Area_Hooks_Ferrowyn>},
	    {"mountains1", "mountains", make<Area_Hooks_Ferrowyn>},
	    {"mountains2", "mountains", make<Area_Hooks_Ferrowyn>},
	};
	return scripts;
}

Area_Hooks_Ferrowyn *make_area_hooks(const std::string &name, velk::Area *area)
{
	for (const Area_Script &script : area_scripts()) {
		if (name == script.name) {
			return script.make(area);
		}
	}
	tav::util::debugmsg("No area hooks for '%s'\n", name.c_str());
	return nullptr;
}

std::string area_music(const std::string &name)
{
	for (const Area_Script &script : area_scripts()) {
		if (name == script.name) {
			return std::string("music/") + script.music + ".mml";
		}
	}
	return "";
}
