// Where the engine's sounds go.
#include "velk/output.h"

#include "sprock/audio.h"
#include "sprock/sprock.h"

namespace velk {

namespace {

// The default sink, which plays straight through the platform audio.
class Platform_Sink : public Output_Sink {
public:
	void play_sound(tav::audio::Sound *sound, float volume, bool loop) override { sound->play(volume, loop); }
};

Platform_Sink platform_sink;
Output_Sink *sink = &platform_sink;

} // namespace

// Passing null restores the platform sink, so sink is never null.
void set_output_sink(Output_Sink *new_sink)
{
	sink = new_sink ? new_sink : &platform_sink;
}

// A null sound, such as one that failed to load, is ignored.
void play_sound(tav::audio::Sound *sound, float volume, bool loop)
{
	if (sound) {
		sink->play_sound(sound, volume, loop);
	}
}

void play_sound(tav::audio::Sound *sound, bool loop)
{
	play_sound(sound, tav::sprock::sfx_volume, loop);
}

} // namespace velk
