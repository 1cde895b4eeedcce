// Renders an MML score offline through the game's synthesizer into a 16-bit mono WAV file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sprock/audio.h"
#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"

namespace {

// A score that never ends on its own (or a stuck sample) stops here.
constexpr int max_seconds = 30 * 60;
// Used both as the mixer's buffer size and as the number of samples rendered per call.
constexpr int buffer_frames = 4096;

void usage()
{
	std::fprintf(stderr, "usage: mml_render SCORE OUT.wav [--rate N]\n"
	                     "Plays SCORE once (samples it names are read relative to the current folder)\n"
	                     "and writes what the synthesizer produces at N Hz (44100 without --rate).\n");
}

// Writes value little-endian. For example, put(h, 0x1234, 2) appends 0x34 and then 0x12.
void put(std::string &out, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; i++) {
		out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
	}
}

bool write_wav(const std::string &path, const std::vector<Sint16> &pcm, int rate)
{
	// Each mono 16-bit sample takes two bytes.
	const uint32_t data_bytes = static_cast<uint32_t>(pcm.size() * 2);
	std::string header = "RIFF";
	// The RIFF size covers the rest of the file: 36 header bytes after this field, plus the data.
	put(header, 36 + data_bytes, 4);
	header += "WAVEfmt ";
	put(header, 16, 4);
	put(header, 1, 2); // integer PCM
	put(header, 1, 2); // one channel
	put(header, static_cast<uint32_t>(rate), 4);
	// The byte rate is rate × 2 and the block align is 2, both for one 16-bit channel.
	put(header, static_cast<uint32_t>(rate) * 2, 4);
	put(header, 2, 2);
	put(header, 16, 2);
	header += "data";
	put(header, data_bytes, 4);

	std::FILE *file = std::fopen(path.c_str(), "wb");
	if (file == nullptr) {
		return false;
	}
	bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
	          std::fwrite(pcm.data(), 2, pcm.size(), file) == pcm.size();
	// The result is true only when both writes completed and the file closed without error.
	return std::fclose(file) == 0 && ok;
}

// Renders until the score has ended and no sample it started still sounds.
std::vector<Sint16> render(tav::audio::MML &score)
{
	int longest = 0;
	for (const auto &track : score.get_internal()->tracks) {
		// The longest track end time is later used as a minimum sample count for the output.
		longest = std::max(longest, track->get_parsed().end_time);
	}
	std::vector<Sint16> pcm;
	std::vector<Sint16> buffer(buffer_frames);
	const size_t limit = static_cast<size_t>(max_seconds) * tav::sprock::samplerate;
	score.play(1.0f, false);
	// Rendering continues while the score plays or any sample still sounds, up to thirty minutes
	// at the engine sample rate.
	while (pcm.size() < limit &&
	       (!score.is_done() || !tav::audio::internal::audio_context.playing_samples.empty())) {
		// The mixer callback is driven directly; its length argument is in bytes, two per sample.
		tav::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(buffer.data()),
		                                     static_cast<int>(buffer.size() * 2));
		pcm.insert(pcm.end(), buffer.begin(), buffer.end());
	}
	// The last buffer runs past the end: keep the score's length or the last sound, whichever is later.
	size_t end = pcm.size();
	// Trailing silence is trimmed, but never below the score's length. For example, 8192 samples
	// with the last sound at 5000 and a score length of 6000 keeps 6000.
	while (end > 0 && pcm[end - 1] == 0) {
		end--;
	}
	pcm.resize(std::min(pcm.size(), std::max(end, static_cast<size_t>(longest))));
	return pcm;
}

} // namespace

int main(int argc, char **argv)
{
	std::vector<std::string> paths;
	int rate = 44100;
	for (int i = 1; i < argc; i++) {
		// --rate takes the next argument. atoi turns a non-number into 0, which the range check
		// below rejects.
		if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
			rate = std::atoi(argv[++i]);
		} else if (argv[i][0] == '-' && argv[i][1] == '-') {
			usage();
			return 2;
		} else {
			paths.push_back(argv[i]);
		}
	}
	// Exactly one score and one output path are required, with a rate between 1000 and 384000 Hz.
	if (paths.size() != 2 || rate < 1000 || rate > 384000) {
		usage();
		return 2;
	}

	tav::sprock::set_default_settings();
	tav::audio::static_start();
	SDL_AudioSpec spec{};
	spec.freq = rate;
	spec.format = AUDIO_S16LSB;
	spec.channels = 1;
	spec.samples = buffer_frames;
	// The mixer is set up with no audio device, as signed 16-bit little-endian mono at the chosen
	// rate.
	if (!tav::audio::internal::start_without_device(spec)) {
		std::fprintf(stderr, "mml_render: cannot set the mixer up at %d Hz\n", rate);
		return 1;
	}

	int status = 0;
	try {
		tav::audio::MML score(paths[0], true);
		std::vector<Sint16> pcm = render(score);
		if (!write_wav(paths[1], pcm, rate)) {
			std::fprintf(stderr, "mml_render: cannot write %s\n", paths[1].c_str());
			status = 1;
		} else {
			std::printf("%s: %zu frames at %d Hz (%.3f s)\n", paths[1].c_str(), pcm.size(), rate,
			            static_cast<double>(pcm.size()) / rate);
		}
	} catch (const tav::util::Error &e) {
		std::fprintf(stderr, "mml_render: %s: %s\n", paths[0].c_str(), e.error_message.c_str());
		status = 1;
	}
	// Audio is shut down after both a successful render and a failed one.
	tav::audio::end();
	return status;
}
