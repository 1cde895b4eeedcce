// Fuzz target: an MML score parsed, then played through the mixer for a bounded time.
#include <vector>

#include "fuzz_support.h"
#include "sprock/audio.h"
#include "sprock/error.h"
#include "sprock/mml.h"

namespace {

// About a second and a half at the fuzz mixer's 22050 Hz.
constexpr int buffers = 32;
constexpr int buffer_frames = 1024;
constexpr int looping_buffers = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	fuzz::start_audio();
	const std::string path = fuzz::temp_path("score.mml");
	fuzz::write_file(path, data, size);
	try {
		tav::audio::MML score(path, true);
		std::vector<Sint16> buffer(buffer_frames);
		auto mix = [&] {
			tav::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(buffer.data()),
			                                     static_cast<int>(buffer.size() * sizeof(Sint16)));
		};
		score.play(1.0f, false);
		for (int i = 0; i < buffers && !score.is_done(); i++) {
			mix();
		}
		// Looping, the tracks rest and start over together: a few buffers of that too.
		score.stop();
		score.play(1.0f, true);
		for (int i = 0; i < looping_buffers; i++) {
			mix();
		}
		score.stop();
	} catch (const tav::util::Error &) {
	}
	return 0;
}
