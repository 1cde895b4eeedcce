// The names each area's script asks its table for (world/area_table.h). The data build checks
// them against the tables; the script base reports a name asked for that is not declared here.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace world {

// The declared names by area.
const std::map<std::string, std::vector<std::string>> &script_places();
// Whether the script of the area is declared to ask for the name.
bool script_asks_for(const std::string &area, const std::string &name);

} // namespace world
