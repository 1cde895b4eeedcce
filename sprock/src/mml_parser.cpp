// The MML score parser: definitions, track texts, and the timing simulation that turns them into
// keyframe lists, envelope references and sample starts in frames.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::audio {

using Internal = MML::Internal;
using Keyframe = Internal::Keyframe;
using Track = Internal::Track;

namespace {

// A line piece holds at most this many characters, the newline included.
constexpr size_t max_line = 999;
// "o" keeps octaves outside 0..11 (only "<" and ">" stay within them), but no further than
// this, so that neither the pitch rule nor a following "<" can overflow.
constexpr int octave_limit = 20;
// Scores longer than this many frames (about six hours at 48000 Hz) are refused, so that
// every frame count of a track, its rest and their sum fits an int.
constexpr long long max_track_frames = INT_MAX / 2;
// The text of one score is small; a larger file is not a score.
constexpr size_t max_score_bytes = 16 * 1024 * 1024;
// Duty is a fraction: 128/255, about 0.502.
constexpr float default_duty = 128.0f / 255.0f;

bool is_note_letter(char c)
{
	return c >= 'a' && c <= 'g';
}

int semitone_of(char letter)
{
	// The table is indexed from 'a' and measured from c: 'e' is index 4 and gives 4, and 'a' gives
	// 9.
	static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
	return semitones[letter - 'a'];
}

bool starts_with(const std::string &text, const char *prefix)
{
	// rfind anchored at 0 matches only at the start, so this is a prefix test.
	return text.rfind(prefix, 0) == 0;
}

long long read_number(const std::string &token, size_t index)
{
	return Internal::number(token, index);
}

// The note-length divisor of a note, rest or tie token: the digits right after the letter (and
// after a note's "+" or "-"), or the default length when there are none or they are 0. A sign is
// not a digit: "r-4" is a rest of the default length. dots_from receives where the dots may begin.
long long note_divisor(const std::string &token, int default_length, char note_char, size_t *dots_from)
{
	// p = 1 skips the letter. A 'w' takes its sign rule from the preceding note's letter.
	size_t p = 1;
	bool letter = is_note_letter(token[0]) || (token[0] == 'w' && is_note_letter(note_char));
	if (letter && p < token.size() && (token[p] == '+' || token[p] == '-')) {
		p++;
	}
	long long d = 0;
	for (; p < token.size() && std::isdigit(static_cast<unsigned char>(token[p])); p++) {
		// The value stops at INT_MAX, so a long run of digits cannot overflow. For "c+8.", d is 8
		// and dots_from is 3.
		d = std::min<long long>(d * 10 + (token[p] - '0'), INT_MAX);
	}
	*dots_from = p;
	return d == 0 ? default_length : d;
}

std::string read_all(SDL_RWops *file, const std::string &name)
{
	std::string text;
	char chunk[65536];
	for (;;) {
		// Reads 64 KiB chunks until a read returns 0. The size is checked after each append, so
		// the error comes once the text passes 16 MiB.
		size_t got = SDL_RWread(file, chunk, 1, sizeof chunk);
		if (got == 0) {
			break;
		}
		text.append(chunk, got);
		if (text.size() > max_score_bytes) {
			throw util::LoadError("MML score too large: " + name);
		}
	}
	return text;
}

// Lines as a reader of at most 999 characters a line sees them: a longer line goes on as the next.
std::vector<std::string> split_lines(const std::string &text)
{
	// Each piece keeps its newline. A 2500-character line with no newline becomes pieces of 999,
	// 999 and 502 characters.
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t newline = text.find('\n', start);
		size_t end = newline == std::string::npos ? text.size() : newline + 1;
		end = std::min(end, start + max_line);
		lines.push_back(text.substr(start, end - start));
		start = end;
	}
	return lines;
}

std::string rtrimmed(std::string s)
{
	while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
		s.pop_back();
	}
	return s;
}

std::string trimmed(std::string s)
{
	s = rtrimmed(std::move(s));
	size_t first = 0;
	while (first < s.size() && std::isspace(static_cast<unsigned char>(s[first]))) {
		first++;
	}
	return s.substr(first);
}

void check_definition_number(long long n, const std::string &token)
{
	// Only negative numbers are refused, and read_number has already clamped them into the int
	// range.
	if (n < 0) {
		throw util::LoadError("MML definition number below 0: " + token);
	}
}

// Spreads the envelope's values over [from, to] as keyframes; see the score language notes.
void spread(std::vector<Keyframe> &list, const std::vector<float> &e, int from, int to, float p)
{
	// e must not be empty. The span is cut into k+1 steps: the first k-1 values land at (i+1)·step
	// after from, and the last one lands exactly at to. For from 0, to 400 and three values, they
	// sit at 100, 200 and 400.
	const size_t k = e.size();
	const float step = static_cast<float>(to - from) / static_cast<float>(k + 1);
	for (size_t i = 0; i + 1 < k; i++) {
		// A value equal to both the previous value and the next one adds no keyframe.
		if (e[i] == p && e[i] == e[i + 1]) {
			continue;
		}
		// The frame position is truncated toward zero.
		list.push_back({static_cast<int>(static_cast<float>(i + 1) * step + static_cast<float>(from)), e[i]});
		p = e[i];
	}
	list.push_back({to, e[k - 1]});
}

// One track while the parser runs through its commands.
struct Track_Builder {
	// The keyframe lists, per-note envelope numbers, text and end time that become a Track once
	// parsing is done.
	Track::Parsed parsed;

	int default_length = 4;
	int tempo = 120;
	int octave = 4;
	// The current position in frames, kept as long long so each advance can be checked against
	// max_track_frames before any int cast.
	long long time = 0;
	float volume = 1.0f;
	float duty = default_duty;
	// -1 means no envelope is active. Each *_start field holds the frame at which its envelope was
	// opened.
	int volume_envelope = -1;
	long long volume_envelope_start = 0;
	int offset_envelope = -1;
	long long offset_envelope_start = 0;
	int duty_envelope = -1;
	long long duty_envelope_start = 0;
	int pitch_envelope = -1;
	int pitch_offset_envelope = -1;
	// -1 means no sample is attached to notes.
	int sample = -1;
	bool stretch = false;
	// The span of the last lettered note, which rests do not change. A closing @VA and mode-S
	// envelopes shape this span.
	long long last_note_start = 0;
	long long last_note_end = 0;
	// The letter of the last note or rest, which gives 'w' its sign rule.
	char last_letter = 0;

	Track_Builder()
	{
		// Each list starts with a keyframe at frame 0, so every frame before the first command
		// already has a value.
		parsed.volumes.push_back({0, 1.0f});
		parsed.volume_offsets.push_back({0, 0.0f});
		parsed.dutycycles.push_back({0, default_duty});
	}
};

// Takes one score: line is called for every line piece in order, then finish_tracks once, which
// moves the results out.
class Parser {
public:
	Parser(Internal &score, const std::string &name, bool is_real_path)
	    : score(score), name(name), is_real_path(is_real_path)
	{
	}

	void line(const std::string &text);
	std::vector<Track_Builder> finish_tracks(std::vector<Internal::Wav_Start> &wav_starts);
	// Sample starts from all tracks go into this one shared list, which parse hands to track 0.
	std::vector<Internal::Wav_Start> wav_starts;

private:
	void definition(const std::string &first, const char *text, int position);
	void track_line(const std::string &first, const char *text, int position);
	void command(Track_Builder &track, const std::string &token);
	void note(Track_Builder &track, const std::string &token);
	int length_of(const Track_Builder &track, const std::string &token, char note_char);
	void shape_previous_note(Track_Builder &track, long long start);

	// Tables are kept by number, so a large number costs no more than a small one.
	template <typename Table> static auto &entry(Table &table, long long n)
	{
		// The tables are looked up by key, so a large number only adds one entry.
		return table[static_cast<int>(n)];
	}
	const std::vector<float> *volume_envelope(int n) const
	{
		auto found = score.volume_envelopes.find(n);
		// A null result means the envelope is undefined or empty, so spread is never called with
		// an empty envelope.
		return found == score.volume_envelopes.end() || found->second.values.empty() ? nullptr
		                                                                               : &found->second.values;
	}
	static const std::vector<float> *defined(const Internal::Envelopes &table, int n)
	{
		auto found = table.find(n);
		return found == table.end() || found->second.empty() ? nullptr : &found->second;
	}

	Internal &score;
	const std::string &name;
	bool is_real_path;
	std::vector<Track_Builder> tracks;
};

void Parser::line(const std::string &text)
{
	int position = 0;
	std::string first = Internal::token(text.c_str(), &position);
	// The first token decides the kind of line: '@' is a definition, and an uppercase letter is a
	// track. Any other line, lowercase included, is ignored.
	if (first.empty()) {
		return;
	}
	if (first[0] == '@') {
		definition(first, text.c_str(), position);
	} else if (first[0] >= 'A' && first[0] <= 'Z') {
		track_line(first, text.c_str(), position);
	}
}

void Parser::definition(const std::string &first, const char *text, int position)
{
	// The values: every following token that the predicate accepts.
	auto values = [&](bool allow_minus, float divisor) {
		// Only tokens that start with a digit, or with '-' where allowed, are read; every other
		// token is skipped. "@V1 0 128 -255" gives {0, 0.502, -1}.
		std::vector<float> result;
		int p = position;
		for (std::string t = Internal::token(text, &p); !t.empty(); t = Internal::token(text, &p)) {
			if (std::isdigit(static_cast<unsigned char>(t[0])) || (allow_minus && t[0] == '-')) {
				result.push_back(static_cast<float>(read_number(t, 0)) / divisor);
			}
		}
		return result;
	};

	// Longer prefixes are tested first, "@VA" before "@V" and "@PA"/"@PN" before "@P", because
	// each shorter prefix also matches the longer ones.
	if (starts_with(first, "@VA")) {
		long long n = read_number(first, 4);
		check_definition_number(n, first);
		Internal::Volume_Envelope envelope;
		// The character after "@VA" is the mode, so "@VAS2" has mode 'S' and number 2.
		envelope.mode = first.size() > 3 ? first[3] : 0;
		envelope.values = values(false, 255.0f);
		if (envelope.values.empty()) {
			throw util::LoadError("Volume envelope with no data: " + first + " in " + name);
		}
		entry(score.volume_envelopes, n) = std::move(envelope);
	} else if (starts_with(first, "@V")) {
		long long n = read_number(first, 3);
		check_definition_number(n, first);
		auto list = values(true, 255.0f);
		if (list.empty()) {
			throw util::LoadError("Volume envelope with no data: " + first + " in " + name);
		}
		entry(score.volume_offset_envelopes, n) = std::move(list);
	} else if (starts_with(first, "@PA")) {
		long long n = read_number(first, 3);
		check_definition_number(n, first);
		entry(score.pitch_envelopes, n) = values(false, 1.0f);
	} else if (starts_with(first, "@PN")) {
		long long n = read_number(first, 3);
		check_definition_number(n, first);
		// The list starts with 0, followed by one frequency per note token. In "c+4" the '+'
		// raises the semitone by one, and the octave is read from index 2 and clamped to 0..11.
		std::vector<float> list{0.0f};
		int p = position;
		for (std::string t = Internal::token(text, &p); !t.empty(); t = Internal::token(text, &p)) {
			if (!is_note_letter(t[0])) {
				continue;
			}
			int semitone = semitone_of(t[0]);
			size_t digits = 1;
			if (t.size() > 1 && (t[1] == '+' || t[1] == '-')) {
				semitone += t[1] == '+' ? 1 : -1;
				digits = 2;
			}
			int octave = static_cast<int>(std::clamp<long long>(read_number(t, digits), 0, 11));
			list.push_back(Internal::frequency(semitone, octave));
		}
		entry(score.pitch_envelopes, n) = std::move(list);
	} else if (starts_with(first, "@P")) {
		long long n = read_number(first, 3);
		check_definition_number(n, first);
		entry(score.pitch_offset_envelopes, n) = values(true, 1.0f);
	} else if (starts_with(first, "@D")) {
		long long n = read_number(first, 2);
		check_definition_number(n, first);
		entry(score.duty_envelopes, n) = values(false, 255.0f);
	} else if (starts_with(first, "@S")) {
		long long n = read_number(first, 2);
		check_definition_number(n, first);
		// The sample name lies between the first '{' and the next '}'. Without both braces the
		// definition is ignored.
		std::string rest(text + position);
		size_t open = rest.find('{');
		size_t close = open == std::string::npos ? std::string::npos : rest.find('}', open + 1);
		if (close == std::string::npos) {
			return;
		}
		std::string sample_name = trimmed(rest.substr(open + 1, close - open - 1));
		auto sample = std::make_unique<Sample>(sample_name, is_real_path);
		entry(score.samples, n) = std::move(sample);
	}
}

void Parser::track_line(const std::string &first, const char *text, int position)
{
	// 'A' maps to track 0 and 'Z' to 25. Growing the vector lets lines name tracks in any order,
	// and each skipped letter becomes an empty track that ends at frame 0.
	size_t index = static_cast<size_t>(first[0] - 'A');
	if (tracks.size() <= index) {
		tracks.resize(index + 1);
	}
	Track_Builder &track = tracks[index];
	std::string commands = rtrimmed(text + position);
	// Several lines with the same letter continue one track, and their text is joined.
	track.parsed.text += commands;
	int p = 0;
	for (std::string t = Internal::token(commands.c_str(), &p); !t.empty();
	     t = Internal::token(commands.c_str(), &p)) {
		command(track, t);
	}
}

int Parser::length_of(const Track_Builder &track, const std::string &token, char note_char)
{
	size_t dots_from = 0;
	if (note_divisor(token, track.default_length, note_char, &dots_from) <= 0) {
		throw util::LoadError("MML note length must be above 0: " + token + " in " + name);
	}
	return Internal::onenotelength(token, track.default_length, track.tempo, note_char);
}

// With an envelope of mode "S" active, every note or rest spreads it over the note before it.
void Parser::shape_previous_note(Track_Builder &track, long long start)
{
	// Only an envelope opened before this note's start shapes the previous note.
	if (track.volume_envelope < 0 || track.volume_envelope_start >= start ||
	    volume_envelope(track.volume_envelope) == nullptr) {
		return;
	}
	const auto &envelope = score.volume_envelopes.at(track.volume_envelope);
	if (envelope.mode != 'S') {
		return;
	}
	auto &volumes = track.parsed.volumes;
	// The volume holds at the old level up to the note start, follows the envelope until this note
	// starts, then returns to the track volume.
	volumes.push_back({static_cast<int>(track.last_note_start), track.volume});
	spread(volumes, envelope.values, static_cast<int>(track.last_note_start), static_cast<int>(start),
	       track.volume);
	volumes.push_back({static_cast<int>(start), track.volume});
}

void Parser::note(Track_Builder &track, const std::string &token)
{
	const char letter = token[0];
	const long long start = track.time;
	// Frames this note or rest lasts, taken from its own letter's sign rule.
	const int length = length_of(track, token, letter);
	shape_previous_note(track, start);
	// One entry per note or rest, since 'r' also comes here. This keeps the per-note lists in step
	// with the notes.
	track.parsed.pitch_envelope_per_note.push_back(track.pitch_envelope);
	track.parsed.pitch_offset_per_note.push_back(track.pitch_offset_envelope);
	if (is_note_letter(letter) && track.sample >= 0) {
		// A sample start is recorded only for lettered notes. A start with the same sample at the
		// same frame as the last entry is dropped. Without stretch the length is 0.
		bool repeated = !wav_starts.empty() && wav_starts.back().sample == track.sample &&
		                wav_starts.back().start == static_cast<int>(start);
		if (!repeated) {
			wav_starts.push_back(
			    {track.sample, static_cast<int>(start), track.stretch ? length : 0, 0, track.volume});
		}
	}
	track.time += length;
	// Checked right after each advance, so time never grows far past the limit.
	if (track.time > max_track_frames) {
		throw util::LoadError("MML track too long: " + name);
	}
	track.last_letter = letter;
	if (is_note_letter(letter)) {
		track.last_note_start = start;
		track.last_note_end = track.time;
	}
}

void Parser::command(Track_Builder &track, const std::string &t)
{
	auto &parsed = track.parsed;
	// now is taken before any note advances time.
	const int now = static_cast<int>(track.time);
	const char c = t[0];
	if (is_note_letter(c) || c == 'r') {
		note(track, t);
	} else if (c == 'w') {
		// A tie lengthens the last note: time and last_note_end move, but no per-note entry or
		// sample start is added.
		track.time += length_of(track, t, track.last_letter);
		if (track.time > max_track_frames) {
			throw util::LoadError("MML track too long: " + name);
		}
		track.last_note_end = track.time;
	} else if (c == 'l') {
		track.default_length = static_cast<int>(read_number(t, 1));
		if (track.default_length <= 0) {
			throw util::LoadError("MML default length must be above 0: " + t + " in " + name);
		}
	} else if (c == 't') {
		track.tempo = static_cast<int>(read_number(t, 1));
		if (track.tempo <= 0) {
			throw util::LoadError("MML tempo must be above 0: " + t + " in " + name);
		}
	} else if (c == 'o') {
		track.octave = Internal::octave_number(t);
	} else if (c == '<') {
		// '<' raises the octave and '>' lowers it, each kept within 0..11.
		track.octave = std::min(track.octave + 1, 11);
	} else if (c == '>') {
		track.octave = std::max(track.octave - 1, 0);
	} else if (c == 'v') {
		float value = static_cast<float>(read_number(t, 1)) / 255.0f;
		// The old and new values share one frame, so the volume steps instead of ramping. "v128"
		// at frame 9600 adds {9600, 1.0} and {9600, 0.502}.
		parsed.volumes.push_back({now, track.volume});
		parsed.volumes.push_back({now, value});
		track.volume = value;
	} else if (c == 'y') {
		float value = static_cast<float>(read_number(t, 1)) / 255.0f;
		parsed.dutycycles.push_back({now, track.duty});
		parsed.dutycycles.push_back({now, value});
		track.duty = value;
	} else if (c == 's') {
		track.stretch = read_number(t, 1) != 0;
	} else if (starts_with(t, "@VA")) {
		// The same command toggles: the first @VA opens the envelope. The next one, whatever its
		// number, spreads the open envelope over the last lettered note and closes it.
		if (track.volume_envelope < 0) {
			track.volume_envelope = static_cast<int>(read_number(t, 4));
			track.volume_envelope_start = track.time;
			return;
		}
		if (const std::vector<float> *values = volume_envelope(track.volume_envelope)) {
			int from = static_cast<int>(track.last_note_start);
			int to = static_cast<int>(track.last_note_end);
			parsed.volumes.push_back({from, track.volume});
			spread(parsed.volumes, *values, from, to, track.volume);
			parsed.volumes.push_back({to, track.volume});
		}
		track.volume_envelope = -1;
	} else if (starts_with(t, "@V")) {
		// Opening adds a 0 offset at now. Closing spreads the envelope from the opening frame to
		// now, then returns to 0.
		if (track.offset_envelope < 0) {
			track.offset_envelope = static_cast<int>(read_number(t, 3));
			track.offset_envelope_start = track.time;
			parsed.volume_offsets.push_back({now, 0.0f});
			return;
		}
		if (const std::vector<float> *values = defined(score.volume_offset_envelopes, track.offset_envelope)) {
			spread(parsed.volume_offsets, *values, static_cast<int>(track.offset_envelope_start), now, 0.0f);
			parsed.volume_offsets.push_back({now, 0.0f});
		}
		track.offset_envelope = -1;
	} else if (starts_with(t, "@D")) {
		if (track.duty_envelope < 0) {
			track.duty_envelope = static_cast<int>(read_number(t, 2));
			track.duty_envelope_start = track.time;
			return;
		}
		if (const std::vector<float> *values = defined(score.duty_envelopes, track.duty_envelope)) {
			spread(parsed.dutycycles, *values, static_cast<int>(track.duty_envelope_start), now, track.duty);
			parsed.dutycycles.push_back({now, track.duty});
		}
		track.duty_envelope = -1;
	} else if (starts_with(t, "@PA") || starts_with(t, "@PN")) {
		int n = static_cast<int>(read_number(t, 3));
		// While an envelope is active, any such token turns it off whatever its number. An
		// undefined number never turns one on.
		if (track.pitch_envelope >= 0) {
			track.pitch_envelope = -1;
		} else if (defined(score.pitch_envelopes, n) != nullptr) {
			track.pitch_envelope = n;
		}
	} else if (starts_with(t, "@P")) {
		int n = static_cast<int>(read_number(t, 3));
		if (track.pitch_offset_envelope >= 0) {
			track.pitch_offset_envelope = -1;
		} else if (defined(score.pitch_offset_envelopes, n) != nullptr) {
			track.pitch_offset_envelope = n;
		}
	} else if (starts_with(t, "@S")) {
		int n = static_cast<int>(read_number(t, 2));
		// Naming the attached sample again detaches it, and any other number switches to that
		// sample.
		track.sample = track.sample == n ? -1 : n;
	}
}

std::vector<Track_Builder> Parser::finish_tracks(std::vector<Internal::Wav_Start> &starts)
{
	for (auto &track : tracks) {
		int end = static_cast<int>(track.time);
		auto &parsed = track.parsed;
		// Each list is closed with the final value at the end frame. std::unique then drops
		// consecutive identical keyframes, such as a step to the value already set.
		parsed.volumes.push_back({end, track.volume});
		parsed.volume_offsets.push_back({end, 0.0f});
		parsed.dutycycles.push_back({end, track.duty});
		for (auto *list : {&parsed.volumes, &parsed.volume_offsets, &parsed.dutycycles}) {
			list->erase(std::unique(list->begin(), list->end()), list->end());
		}
		parsed.end_time = end;
	}
	starts = std::move(wav_starts);
	return std::move(tracks);
}

} // namespace

int Internal::number(const std::string &token, size_t index)
{
	// An index past the end reads as 0. strtoll reads an optional sign and digits and stops at
	// anything else, so "12.5" gives 12 and a token with no digits gives 0.
	if (index >= token.size()) {
		return 0;
	}
	long long value = std::strtoll(token.c_str() + index, nullptr, 10);
	return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int Internal::octave_number(const std::string &token)
{
	// "o" is clamped to ±octave_limit, not to 0..11.
	return std::clamp(number(token, 1), -octave_limit, octave_limit);
}

std::string Internal::token(const char *text, int *position)
{
	int p = *position;
	auto space = [&](int i) { return std::isspace(static_cast<unsigned char>(text[i])) != 0; };
	while (text[p] != '\0' && space(p)) {
		p++;
	}
	if (text[p] == '\0') {
		*position = p;
		return "";
	}
	std::string t(1, text[p++]);
	const bool definition = t[0] == '@';
	// After the first character, of any kind, a token takes only digits, '+', '-' and '.', plus
	// uppercase letters for '@' tokens. So "cde" gives three tokens and "c+8.r4" gives "c+8." and
	// "r4".
	for (char c = text[p]; c != '\0'; c = text[++p]) {
		bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
		if (!(digit || c == '+' || c == '-' || c == '.' || (definition && c >= 'A' && c <= 'Z'))) {
			break;
		}
		t += c;
	}
	// Trailing whitespace is skipped, so position rests on the next token or the terminator.
	while (text[p] != '\0' && space(p)) {
		p++;
	}
	*position = p;
	return t;
}

int Internal::onenotelength(const std::string &token, int default_length, int tempo, char note_char)
{
	if (token.empty() || tempo <= 0) {
		return 0;
	}
	size_t dots_from = 0;
	long long d = note_divisor(token, default_length, note_char, &dots_from);
	if (d <= 0) {
		return 0;
	}
	// Frames in a whole note (samplerate / (tempo/4/60)), divided by d. At 48000 Hz and tempo 120,
	// a whole note is 96000 frames and d = 4 gives 24000.
	const float base = static_cast<float>(sprock::samplerate) / (static_cast<float>(tempo) * 0.25f / 60.0f) /
	                   static_cast<float>(d);
	float length = base;
	float addition = base;
	// Each dot adds half of the previous addition, wherever it appears after dots_from: one dot
	// makes 24000 into 36000, and two make it 42000.
	for (size_t i = dots_from; i < token.size(); i++) {
		if (token[i] == '.') {
			addition *= 0.5f;
			length += addition;
		}
	}
	return static_cast<int>(std::min(length, static_cast<float>(max_track_frames)));
}

Internal::Internal(std::string name, bool is_real_path) : name(std::move(name))
{
	SDL_RWops *file = nullptr;
	if (is_real_path) {
		// A real path is opened directly, while other names are looked up under "audio/mml/". A
		// name that is not found becomes the same LoadError.
		file = SDL_RWFromFile(this->name.c_str(), "r");
	} else {
		try {
			file = util::open_file("audio/mml/" + this->name);
		} catch (const util::FileNotFoundError &) {
			file = nullptr;
		}
	}
	if (file == nullptr) {
		throw util::LoadError("Error loading MML");
	}
	// Each file is closed with the call that matches how it was opened, on the error path too, and
	// before parsing starts.
	auto close = [&] {
		if (is_real_path) {
			SDL_RWclose(file);
		} else {
			util::close_file(file);
		}
	};
	std::string source;
	try {
		source = read_all(file, this->name);
	} catch (...) {
		close();
		throw;
	}
	close();
	parse(source, is_real_path);
}

void Internal::parse(const std::string &source, bool is_real_path)
{
	Parser parser(*this, name, is_real_path);
	for (const std::string &line : split_lines(source)) {
		parser.line(line);
	}
	std::vector<Wav_Start> starts;
	std::vector<Track_Builder> built = parser.finish_tracks(starts);

	int longest = 0;
	for (const auto &track : built) {
		longest = std::max(longest, track.parsed.end_time);
	}
	for (size_t i = 0; i < built.size(); i++) {
		Track::Parsed parsed = std::move(built[i].parsed);
		// Padding each track to the longest keeps looped tracks in step. If A ends at 96000 and B
		// at 48000, B rests 48000 frames.
		parsed.loop_rest = longest - parsed.end_time;
		if (i == 0) {
			parsed.wav_starts = std::move(starts);
		}
		tracks.push_back(std::make_unique<Track>(std::move(parsed), *this));
	}
}

} // namespace tav::audio
