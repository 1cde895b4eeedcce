// A step that makes a score the current music.
#include "velk/play_music_step.h"

#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/util.h"

namespace velk {

Play_Music_Step::Play_Music_Step(std::string name, Task *task) : Step(task), name(std::move(name)) {}

void Play_Music_Step::start()
{
	try {
		tav::audio::play_music(name);
	} catch (const tav::util::Error &e) {
		tav::util::errormsg("Music %s: %s\n", name.c_str(), e.error_message.c_str());
	}
}

bool Play_Music_Step::run()
{
	send_done_signal();
	return false;
}

} // namespace velk
