// MML scores as sounds: the registry the mixer walks, play, stop and pause, and the current music.
#include "sprock/mml.h"

#include <algorithm>

#include "sprock/error.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::audio {

using internal::audio_context;
using Track = MML::Internal::Track;

// Holds the Internal of every live score. Each one is added by the constructor and removed by the
// destructor under the audio mutex, and mix walks the list.
std::vector<MML::Internal *> MML::loaded_mml;
// A scratch buffer of one device buffer (samples × channels floats), sized by static_start. It
// caps how many frames mix can produce per call.
std::vector<float> MML::tmp;

MML::Internal::~Internal()
{
	std::lock_guard lock(audio_context.mutex);
	tracks.clear();
	samples.clear();
}

void MML::Internal::set_master_volume(float volume)
{
	// The volume is split evenly across tracks: with 4 tracks and volume 0.8, each track gets a
	// share of 0.2 along with the full 0.8.
	const float share = tracks.empty() ? volume : volume / static_cast<float>(tracks.size());
	for (auto &track : tracks) {
		track->set_master_volume(share, volume);
	}
}

float MML::Internal::get_master_volume()
{
	// Reads the first track's stored value, or 1.0 for a score with no tracks.
	return tracks.empty() ? 1.0f : tracks.front()->get_master_volume();
}

void MML::Internal::set_pause_with_sfx(bool pause_with_sfx)
{
	for (auto &track : tracks) {
		track->set_pause_with_sfx(pause_with_sfx);
	}
}

// Internal loads and parses the score. If that throws, the score is never registered, so the mixer
// never sees a half-built score.
MML::MML(std::string name, bool is_real_path)
    : name(name), internal(std::make_unique<Internal>(std::move(name), is_real_path))
{
	std::lock_guard lock(audio_context.mutex);
	loaded_mml.push_back(internal.get());
}

MML::~MML()
{
	std::lock_guard lock(audio_context.mutex);
	auto it = std::find(loaded_mml.begin(), loaded_mml.end(), internal.get());
	if (it != loaded_mml.end()) {
		loaded_mml.erase(it);
	}
	internal.reset();
}

void MML::play(float volume, bool loop)
{
	// While muted the call does nothing at all, and volume and track state stay as they were.
	if (audio_context.mute) {
		return;
	}
	// All of it under the mutex: the audio thread reads the volumes and the tracks.
	std::lock_guard lock(audio_context.mutex);
	internal->set_mml(this);
	internal->set_master_volume(volume);
	// The current music is kept playing when sound effects are paused.
	if (sprock::music == this) {
		internal->set_pause_with_sfx(false);
	}
	for (auto &track : internal->tracks) {
		track->play(loop);
	}
}

void MML::play(bool loop)
{
	// Plays as a sound effect, at the global effects volume.
	play(sprock::sfx_volume, loop);
}

bool MML::is_done()
{
	// Reads track state without taking the audio mutex. A score with no tracks counts as done
	// (all_of on an empty range), and is_playing gives false for it.
	return std::all_of(internal->tracks.begin(), internal->tracks.end(),
	                   [](const auto &track) { return track->is_done(); });
}

bool MML::is_playing()
{
	return std::any_of(internal->tracks.begin(), internal->tracks.end(),
	                   [](const auto &track) { return track->is_playing(); });
}

void MML::stop()
{
	std::lock_guard lock(audio_context.mutex);
	for (auto &track : internal->tracks) {
		track->stop();
	}
}

void MML::pause()
{
	std::lock_guard lock(audio_context.mutex);
	for (auto &track : internal->tracks) {
		track->pause();
	}
}

// Pauses every registered score, the current music included.
void MML::pause_all()
{
	std::lock_guard lock(audio_context.mutex);
	for (Internal *score : loaded_mml) {
		for (auto &track : score->tracks) {
			track->pause();
		}
	}
}

void MML::set_master_volume(float volume)
{
	std::lock_guard lock(audio_context.mutex);
	internal->set_master_volume(volume);
}

float MML::get_master_volume()
{
	std::lock_guard lock(audio_context.mutex);
	return internal->get_master_volume();
}

void MML::set_pause_with_sfx(bool pause_with_sfx)
{
	std::lock_guard lock(audio_context.mutex);
	internal->set_pause_with_sfx(pause_with_sfx);
}

std::string MML::get_name()
{
	return name;
}

void MML::static_start()
{
	std::lock_guard lock(audio_context.mutex);
	// Uses device_spec, so it must run after the audio device is open. For example, 1024 samples
	// in stereo size tmp to 2048 floats.
	Track::start_synthesis(audio_context.device_spec.freq);
	tmp.assign(static_cast<size_t>(audio_context.device_spec.samples) * audio_context.device_spec.channels,
	           0.0f);
	// Clears the registry but frees no score.
	loaded_mml.clear();
}

void MML::static_stop()
{
	std::lock_guard lock(audio_context.mutex);
	tmp.clear();
	tmp.shrink_to_fit();
}

// Each score is rendered into the zeroed tmp and then added into buffer, so the caller must clear
// buffer first. Returns the most frames any score produced. Frames are capped by tmp: 2048 floats
// in stereo allow at most 1024.
int MML::mix(float *buffer, int frames, bool sfx_paused)
{
	const int channels = std::max<int>(1, audio_context.device_spec.channels);
	frames = std::min(frames, static_cast<int>(tmp.size()) / channels);
	if (frames <= 0) {
		return 0;
	}
	const size_t values = static_cast<size_t>(frames) * channels;
	int most = 0;
	for (Internal *score : loaded_mml) {
		std::fill_n(tmp.begin(), values, 0.0f);
		int produced = 0;
		try {
			for (auto &track : score->tracks) {
				// Stopped tracks, and tracks that pause with effects while effects are paused, add
				// nothing.
				if (!track->is_playing() || (sfx_paused && track->pause_with_sfx())) {
					continue;
				}
				produced = std::max(produced, track->update(tmp.data(), frames));
			}
		} catch (const util::Error &e) {
			// Bad score data must not end the program from the audio thread: the score falls silent.
			util::errormsg("MML failure (%s, %s).\n", e.error_message.c_str(), score->get_name().c_str());
			for (auto &track : score->tracks) {
				track->halt();
			}
			continue;
		} catch (const std::exception &e) {
			util::errormsg("MML failure (%s, %s).\n", e.what(), score->get_name().c_str());
			for (auto &track : score->tracks) {
				track->halt();
			}
			continue;
		}
		// A score that produced no frames is not added, which leaves buffer untouched.
		if (produced > 0) {
			for (size_t i = 0; i < values; i++) {
				buffer[i] += tmp[i];
			}
		}
		most = std::max(most, produced);
	}
	return most;
}

void play_music(std::string name)
{
	MML *music = sprock::music;
	// Asking again for the music already playing does nothing. If it is stopped or paused, it
	// starts again, looped, at the music volume.
	if (music != nullptr && music->get_name() == name) {
		if (music->is_playing()) {
			return;
		}
		music->set_pause_with_sfx(false);
		music->play(sprock::music_volume, true);
		return;
	}
	// Load first: if the score cannot be read, the current music stays as it was.
	auto next = std::make_unique<MML>(name, false);
	// The old score is deleted only after the new one has loaded, then the new one becomes the
	// current music.
	delete sprock::music;
	sprock::music = next.release();
	sprock::music->set_pause_with_sfx(false);
	sprock::music->play(sprock::music_volume, true);
}

void stop_music()
{
	if (sprock::music != nullptr) {
		sprock::music->stop();
	}
}

void pause_music()
{
	if (sprock::music != nullptr) {
		sprock::music->pause();
	}
}

} // namespace tav::audio
