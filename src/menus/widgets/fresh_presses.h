// Which presses of keys and game-pad inputs began while a screen watched.
//
// A key held since before a screen opened keeps sending repeats of its press; a screen that must
// not act on a press the player made for something else (the battle's command menu, opened while
// the walking key is still down) takes repeats only of the presses it saw begin.
#pragma once

#include <vector>

#include "wulx3/event.h"

class Fresh_Presses {
public:
	// Notes the start and the end of every press; false for a repeat of a press that began before
	// this watched (a focus event is judged by the event it was made from).
	bool take(const WULX_Event *event);

private:
	// One key (by code), pad button, stick axis or hat (by pad and index).
	struct Input {
		int kind;
		int device;
		int index;
		bool operator==(const Input &) const = default;
	};

	std::vector<Input> begun;
};
