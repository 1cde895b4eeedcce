// The one place that knows which script belongs to which area: the 53 area names, in the order
// they are tried, each with its script class and the music region its start plays.
//
// The area-mode game asks the factory every time the engine creates an area, fresh by name or
// restored from its stored state; a new script object is made each time, and the area owns it.
// An area whose own class is not written yet runs on the shared base, which already gives it
// its table's exits, encounters and music.
#pragma once

#include <string>
#include <vector>

namespace velk {
class Area;
}
class Area_Hooks_Ferrowyn;

struct Area_Script {
	const char *name;  // exactly as the engine names the area (case matters)
	const char *music; // region: the area plays "music/<region>.mml"
	Area_Hooks_Ferrowyn *(*make)(velk::Area *area);
};

// Every area of the world, in the order the factory tries them.
const std::vector<Area_Script> &area_scripts();

// The script of the first entry named exactly `name` (the area owns it), or null, logged as
// "No area hooks for '<name>'", for a name not in the list: that area runs without a script.
Area_Hooks_Ferrowyn *make_area_hooks(const std::string &name, velk::Area *area);

// "music/<region>.mml" of the named area, or "" for a name not in the list.
std::string area_music(const std::string &name);
