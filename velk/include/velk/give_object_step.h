// A script step that hands the party an object as an opened chest would, and waits until the
// player has read the message.
#pragma once

#include "velk/globals.h"
#include "velk/inventory.h"
#include "velk/step.h"

namespace velk {

class Give_Object_Step : public Step {
public:
	Give_Object_Step(Object object, Dialogue_Position position, Task *task);

	// Waits for the next dialogue box, then opens a chest of the object for the leader: the same
	// messages and the same refusal when it does not fit. Given objects are not counted as chests.
	void start() override;
	// Ends, signalling done, once the message box has closed.
	bool run() override;
	void done_signal(Step *step) override;

private:
	Object object;
	bool done = false;
	Dialogue_Position dialogue_position;
};

} // namespace velk
