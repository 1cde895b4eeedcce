// A step that stops a sound it does not own.
#pragma once

#include "velk/step.h"

namespace tav::audio {
class Sound;
}

namespace velk {

class Stop_Sound_Step : public Step {
public:
	Stop_Sound_Step(tav::audio::Sound *sound, Task *task);
	bool run() override;

private:
	tav::audio::Sound *sound;
};

} // namespace velk
