// Where the engine's sounds go: to the platform by default, to a recorder in tests.
#pragma once

namespace tav::audio { class Sound; }

namespace velk {

class Output_Sink {
public:
	virtual ~Output_Sink() = default;
	virtual void play_sound(tav::audio::Sound *sound, float volume, bool loop) = 0;
};

// Installs sink (not owned) for every engine output; null restores the platform's.
void set_output_sink(Output_Sink *sink);

// Plays sound at volume; nothing for a null sound.
void play_sound(tav::audio::Sound *sound, float volume, bool loop = false);
// The same at the sound-effects volume.
void play_sound(tav::audio::Sound *sound, bool loop = false);

} // namespace velk
