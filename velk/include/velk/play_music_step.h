// A step that makes a score the current music.
#pragma once

#include <string>

#include "velk/step.h"

namespace velk {

class Play_Music_Step : public Step {
public:
	Play_Music_Step(std::string name, Task *task);
	void start() override;
	bool run() override;

private:
	std::string name;
};

} // namespace velk
