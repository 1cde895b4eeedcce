// The save-slot screen's rows, read from the save files.
#include "menus/save_slot_gui.h"

#include <memory>

#include "core/saves.h"
#include "sprock/error.h"
#include "sprock/json.h"
#include "sprock/util.h"
#include "velk/save.h"

using tav::util::JSON;

namespace {

Save_Slot_Row corrupt_row()
{
	Save_Slot_Row row;
	row.numbers = {-2, -2};
	row.corrupt = true;
	return row;
}

} // namespace

Save_Slot_Row read_save_slot(int slot, const std::string &prefix)
{
	std::unique_ptr<JSON> save;
	try {
		save = load_savegame(slot, prefix);
	}
	catch (const tav::util::FileNotFoundError &) {
		return Save_Slot_Row();
	}
	catch (const tav::util::Error &e) {
		tav::util::debugmsg("Corrupt save, error=%s\n", e.error_message.c_str());
		return corrupt_row();
	}
	JSON::Node *root = save ? save->get_root() : nullptr;
	JSON::Node *players = root ? root->find("\"players\"") : nullptr;
	JSON::Node *game = root ? root->find("\"game\"") : nullptr;
	JSON::Node *play_time = game ? game->find("\"play_time\"") : nullptr;
	// A save made before the second member joined is still a save.
	if (players == nullptr || players->children.empty() || players->children.size() > 2 || play_time == nullptr) {
		tav::util::debugmsg("Corrupt save, error=%s\n", "no party or play time");
		return corrupt_row();
	}
	int experience[2] = {0, 0};
	for (size_t i = 0; i < players->children.size(); i++) {
		JSON::Node *node = players->children[i]->find("\"experience\"");
		if (node == nullptr) {
			tav::util::debugmsg("Corrupt save, error=%s\n", "a member without experience");
			return corrupt_row();
		}
		experience[i] = velk::json_to_integer(node);
	}
	Save_Slot_Row row;
	row.text = play_time_to_string(velk::json_to_integer(play_time));
	row.numbers = {experience[0], experience[1]};
	row.exists = true;
	return row;
}

std::vector<Save_Slot_Row> read_save_slots(bool is_auto)
{
	std::vector<Save_Slot_Row> rows;
	for (int slot = 0; slot < num_save_slots; slot++) {
		rows.push_back(read_save_slot(slot, is_auto ? "auto" : "save"));
	}
	return rows;
}
