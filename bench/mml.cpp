// Synthesis speed of a four-track score on one core, reported as a multiple of real time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sprock/audio.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"

namespace {

// A busy piece: a pulse lead with volume envelopes and duty steps, a triangle bass, a sawtooth
// with a pitch envelope and a noise drum line, all four sounding almost all the time.
const char *score_text =
    "@VAS0 255 200 160 120\n"
    "@PA0 0 0 3000\n"
    "@V01 -40 0 -40\n"
    "A t140 l8 o5 @VAS0 y64 c d e f g a b > c < b a g f e d c4 y128 e g > c < g e c4 @VAS0\n"
    "A @VAS0 c d e f g a b > c < b a g f e d c4 y32 e g > c < g e c4 @VAS0\n"
    "B t140 l4 o3 @TYPE4 c c g g a a g2 f f e e d d c2 c c g g a a g2 f f e e d d c2\n"
    "C t140 l8 o4 @TYPE2 @V01 e g e g f a f a @V01 @PA0 g2 @PA0 e g e g f a f a g2 e g e g f a f a g2 e g e "
    "g "
    "f a f a g2\n"
    "D t140 l16 o2 @TYPE1 c c r c c c r c c c r c c c r c c c r c c c r c c c r c c c r c c c r c c c r c c "
    "c r c "
    "c c r c c c r c c c r c c c r c c c r c c c r c c c r c c c r c c c r c c c r c c c r c c c r c c c r "
    "c\n";

std::string write_score()
{
	std::string path = "/tmp/ferrowyn_bench_" + std::to_string(::getpid()) + ".mml";
	std::FILE *file = std::fopen(path.c_str(), "w");
	if (file == nullptr) {
		return "";
	}
	std::fputs(score_text, file);
	std::fclose(file);
	return path;
}

void BM_MmlSynthesis(benchmark::State &state)
{
	const int rate = static_cast<int>(state.range(0));
	const int frames = 4096;
	tav::sprock::set_default_settings();
	tav::audio::static_start();
	SDL_AudioSpec spec{};
	spec.freq = rate;
	spec.format = AUDIO_F32LSB;
	spec.channels = 1;
	spec.samples = frames;
	if (!tav::audio::internal::start_without_device(spec)) {
		state.SkipWithError("the mixer cannot be set up");
		return;
	}
	std::string path = write_score();
	{
		tav::audio::MML score(path, true);
		score.play(1.0f, true);
		std::vector<float> buffer(frames);
		for (auto _ : state) {
			tav::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(buffer.data()),
			                                     static_cast<int>(buffer.size() * sizeof(float)));
			benchmark::DoNotOptimize(buffer.data());
		}
		// Seconds of audio made per second of processor time: the multiple of real time.
		state.counters["x_realtime"] = benchmark::Counter(
		    static_cast<double>(state.iterations()) * frames / rate, benchmark::Counter::kIsRate);
		state.SetLabel("4 tracks, mono, one core");
	}
	std::remove(path.c_str());
	tav::audio::end();
}

BENCHMARK(BM_MmlSynthesis)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
