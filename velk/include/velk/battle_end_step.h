// The step that monitors a battle's closing messages and tells the battle each time one is read.
#pragma once

#include "velk/step.h"

namespace velk {

class Battle_End_Step : public Step {
public:
	explicit Battle_End_Step(Task *task);

	// Never ends by itself: it lives as long as the battle's Systems.
	bool run() override;
	void done_signal(Step *step) override;

	int get_count() const { return count; }

private:
	int count = 0;
};

} // namespace velk
