// MML scores: the score language, the synthesizer that plays its tracks, and the current music.
#pragma once

#include <SDL.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sprock/audio.h"

namespace tav::audio {

class Sample;

// A score as a sound: parsed at construction, registered with the mixer, silent until played.
class MML : public Sound {
public:
	class Internal;

	// Parses "audio/mml/" + name from the data, or the file name itself when is_real_path.
	explicit MML(std::string name, bool is_real_path = false);
	~MML() override;
	MML(const MML &) = delete;
	MML &operator=(const MML &) = delete;

	// A paused score resumes where it stopped; a playing one starts over.
	void play(float volume, bool loop) override;
	// At the sound-effect volume.
	void play(bool loop) override;
	bool is_done() override;
	void stop() override;
	// Keeps the position.
	void pause();
	bool is_playing();
	void set_master_volume(float volume);
	float get_master_volume();
	void set_pause_with_sfx(bool pause_with_sfx);
	std::string get_name();
	Internal *get_internal() { return internal.get(); }

	static void pause_all();
	static void static_start();
	static void static_stop();
	// The music half of the audio callback (the audio mutex is held): adds every playing score
	// into buffer. Returns the most frames any track produced.
	static int mix(float *buffer, int frames, bool sfx_paused);

private:
	std::string name;
	std::unique_ptr<Internal> internal;

	// Every existing score in construction order; guarded by the audio mutex.
	static std::vector<Internal *> loaded_mml;
	static std::vector<float> tmp;
};

// A parsed score: its tracks, its samples and the definition tables the tracks share.
class MML::Internal {
public:
	// A value at a time in frames; between two keyframes values are interpolated.
	struct Keyframe {
		int time = 0;
		float value = 0.0f;
		bool operator==(const Keyframe &) const = default;
	};
	// A sample the first track starts at a frame of the score.
	struct Wav_Start {
		int sample = 0;
		int start = 0;
		int length = 0; // frames to stretch it over, 0 = its natural length
		Instance_Id instance = 0;
		float volume = 1.0f;
	};
	struct Volume_Envelope {
		char mode = 0;
		std::vector<float> values;
	};
	// Definitions by number; a number never defined, or defined without values, is not defined.
	using Envelopes = std::map<int, std::vector<float>>;
	class Track;

	Internal(std::string name, bool is_real_path);
	~Internal();
	Internal(const Internal &) = delete;
	Internal &operator=(const Internal &) = delete;

	// The next token of text from *position on; the empty string at the end.
	static std::string token(const char *text, int *position);
	// Frames of a note, rest or tie token ("c4.", "r8", "w2") at the device's frequency.
	static int onenotelength(const std::string &token, int default_length, int tempo, char note_char);
	// The decimal number starting at index of the token (optional sign, digits; none gives 0),
	// held within the range of an int.
	static int number(const std::string &token, size_t index);
	// The octave an "o" token sets: any octave a score may mean, bounded so arithmetic on it is safe.
	static int octave_number(const std::string &token);
	// Hz of a semitone (c 0 .. b 11; one step outside for a sharpened b or flattened c) in an octave.
	static float frequency(int semitone, int octave);

	void set_mml(MML *mml) { this->mml = mml; }
	MML *get_mml() { return mml; }
	const std::string &get_name() const { return name; }
	void set_master_volume(float volume);
	float get_master_volume();
	void set_pause_with_sfx(bool pause_with_sfx);

	std::vector<std::unique_ptr<Track>> tracks;
	MML *mml = nullptr;
	std::map<int, std::unique_ptr<Sample>> samples;

	std::map<int, Volume_Envelope> volume_envelopes;
	Envelopes volume_offset_envelopes;
	Envelopes pitch_envelopes;
	Envelopes pitch_offset_envelopes;
	Envelopes duty_envelopes;

private:
	void parse(const std::string &source, bool is_real_path);

	std::string name;
};

// One voice of a score: interprets its command text while it plays and synthesises it.
// Every operation runs under the audio mutex.
class MML::Internal::Track {
public:
	enum Type { PULSE = 0, NOISE = 1, SAWTOOTH = 2, SINE = 3, TRIANGLE = 4, NOISE2 = 5 };

	// What the parser hands a track.
	struct Parsed {
		std::string text;
		std::vector<Keyframe> volumes;
		std::vector<Keyframe> volume_offsets;
		std::vector<Keyframe> dutycycles;
		std::vector<int> pitch_envelope_per_note;
		std::vector<int> pitch_offset_per_note;
		int loop_rest = 0;
		std::vector<Wav_Start> wav_starts;
		int end_time = 0;
	};

	Track(Parsed parsed, Internal &score);
	~Track();
	Track(const Track &) = delete;
	Track &operator=(const Track &) = delete;

	// Fills note_pitches, the noise table and the noise accumulators for the device's frequency.
	static void start_synthesis(int device_frequency);

	void reset(unsigned delay);
	// Adds up to frames frames of this voice into buffer; returns the frames produced.
	int update(float *buffer, int frames);
	void play(bool loop);
	void pause();
	void stop();
	// After a synthesis error: silent and done, its samples stopped.
	void halt();
	bool is_playing() const { return playing; }
	bool is_done() const { return done; }
	void set_pause_with_sfx(bool value) { pause_with_sfx_on = value; }
	bool pause_with_sfx() const { return pause_with_sfx_on; }
	void set_master_volume(float share, float master);
	float get_master_volume() const { return master_volume; }
	float get_volume_share() const { return volume_share; }
	void start_wavs(unsigned delay, unsigned from);
	void stop_wavs();
	void set_sample_volumes(float volume);

	const Parsed &get_parsed() const { return parsed; }
	int get_time() const { return time; }
	const std::vector<Wav_Start> &get_wav_starts() const { return parsed.wav_starts; }

private:
	// Where a pitch or offset envelope stands for the current frame.
	struct Envelope_Point {
		float value;
		float position;
		float length;
	};
	// Remembers the run of equal envelope values that the oscillator's phase started at.
	struct Restart_Memory {
		float last_value = -1.0f;
		float run_start = 0.0f;
		int run_count = 0;
	};

	// At the end of a pass that is not repeated: back to the beginning, not playing, done.
	void finish();
	std::string next_note();
	int notelength(const std::string &note);
	void generate(float *buffer, int count);
	Envelope_Point real_get_frequency(int row, const Envelopes &table, float start_value,
	                                  float no_envelope_value, Restart_Memory &memory);
	float real_get_volume(int &list_position, const std::vector<Keyframe> &list, int curve);
	float get_volume();
	float get_dutycycle();
	float wave(float phase, float frequency);
	float fade_gain(float position, float length, float frequency);
	int envelope_row(const std::vector<int> &per_note) const;

	Parsed parsed;
	Internal &score;
	// A Type, or any other number from "@TYPE": such a track is silent while its time runs on.
	int type = PULSE;

	int time = 0;
	bool restart_phase = true;
	int volume_curve = 0;
	int pitch_curve = 0;
	int duty_curve = 0;
	int octave = 4;
	int default_length = 4;
	int tempo = 120;
	int note_index = 0;
	int volume_position = 0;
	int volume_offset_position = 0;
	int duty_position = 0;
	int text_position = 0;
	std::string current_note;
	int note_length = 0;
	int note_position = 0;
	std::atomic<bool> done{false};
	bool loop_rest_phase = false;
	bool loop = false;
	std::atomic<bool> playing{false};

	Restart_Memory pitch_memory;
	Restart_Memory offset_memory;

	float volume_share = 1.0f;
	float master_volume = 1.0f;
	float mix_volume = 1.0f;

	float noise_hold = 0.0f;
	float noise2_hold = 0.0f;
	float fade_length = 0.0f;
	bool fade_active = false;
	float last_position = 0.0f;

	int selected_sample = -1;
	bool pause_with_sfx_on = true;
};

// Makes the named score the current music, looping at the music volume. The music already
// current and playing is left alone; paused or stopped, it plays again.
void play_music(std::string name);
// Stops the current music; it stays current and loaded.
void stop_music();
void pause_music();

} // namespace tav::audio
