// The save-slot screen's rows: what each of the five manual saves or autosaves holds, read from
// its file. A damaged file is a "damaged" row that can only be erased; it never stops the screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One slot as the list shows it.
struct Save_Slot_Row {
	std::string text;				 // the play time, "" for an empty or damaged slot
	std::pair<int, int> numbers{-1, -1}; // the two members' experience; (-1, -1) empty, (-2, -2) damaged
	bool exists = false;			 // a readable save
	bool corrupt = false;			 // a file that cannot be loaded or lacks its summary
};

// Reads save<slot + 1>.dat (prefix "save") or auto<slot + 1>.dat (prefix "auto"). A save of one
// or two party members with their experience and the play time is a row; a member not yet
// joined counts 0. Why a file is damaged goes to the log.
Save_Slot_Row read_save_slot(int slot, const std::string &prefix);
// The five rows of the manual saves or of the autosaves.
std::vector<Save_Slot_Row> read_save_slots(bool is_auto);
