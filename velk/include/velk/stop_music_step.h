// A step that stops the current music (it stays current).
#pragma once

#include "velk/step.h"

namespace velk {

class Stop_Music_Step : public Step {
public:
	explicit Stop_Music_Step(Task *task);
	void start() override;
	bool run() override;
};

} // namespace velk
