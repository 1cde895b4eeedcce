// Engine sound output for tests.
#include "sound_recorder.h"

#include <SDL.h>

#include <algorithm>

#include "sprock/audio.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"

namespace test {

Sound_Recorder::Sound_Recorder()
{
	// Any running audio is ended first, so the deviceless start begins from nothing.
	tav::audio::end();
	tav::audio::static_start();
	SDL_AudioSpec spec{};
	spec.freq = 44100;
	spec.format = AUDIO_F32LSB;
	spec.channels = 1;
	spec.samples = 1024;
	// 44100 Hz, mono, 32-bit float, 1024 samples a buffer.
	tav::audio::internal::start_without_device(spec);
	velk::set_output_sink(this);
}

Sound_Recorder::~Sound_Recorder()
{
	// The sink is removed before the mixer ends, and any loaded music is freed while the mixer
	// still runs.
	velk::set_output_sink(nullptr);
	delete tav::sprock::music;
	tav::sprock::music = nullptr;
	tav::audio::end();
}

void Sound_Recorder::play_sound(tav::audio::Sound *sound, float volume, bool loop)
{
	played.push_back({sound, volume, loop});
	if (pass_through) {
		sound->play(volume, loop);
	}
}

int Sound_Recorder::count(const tav::audio::Sound *sound) const
{
	// Matches by pointer, so two Sound objects made from the same data count apart.
	return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const Played &p) { return p.sound == sound; }));
}

} // namespace test
