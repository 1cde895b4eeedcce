// The part the two sample targets share.
#include "sample_support.h"

#include <vector>

#include "fuzz_support.h"
#include "sprock/audio.h"
#include "sprock/error.h"
#include "sprock/sample.h"

namespace fuzz {

void fuzz_sample(const std::string &name, const uint8_t *data, size_t size)
{
	start();
	start_audio();
	const std::string file = temp_path(name);
	write_file(file, data, size);
	try {
		tav::audio::Sample sample(file, true);
		sample.play(1.0f, false);
		sample.play_stretched(0.5f, 100, 3000, 0);
		// 1024 Sint16 values are 2048 bytes, one buffer of the 1024-sample mono 16-bit spec that
		// start_audio sets. Four calls mix 4096 samples.
		std::vector<Sint16> buffer(1024);
		for (int i = 0; i < 4; i++) {
			tav::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(buffer.data()),
			                                     static_cast<int>(buffer.size() * sizeof(Sint16)));
		}
		// This stops the copies started above before the sample goes out of scope.
		sample.stop_all();
	} catch (const tav::util::Error &) {
	}
}

} // namespace fuzz
