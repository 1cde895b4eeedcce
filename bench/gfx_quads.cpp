// 10,000 batched sprite-sized quads per frame drawn into an offscreen render target.
// It needs a display and an OpenGL context; without a monitor run it as
//     xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 build/release/bench/bench_gfx_quads
// The counter "vertices/s" is the vertex throughput of the whole path: batching in the
// vertex cache, one draw call per frame, and the driver's work (finished each frame).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/sprock.h"

namespace {

const int quads_per_frame = 10000;

struct Graphics {
	bool ok = false;
	std::vector<std::string> args = {"bench_gfx_quads", "+width", "320", "+height", "180", "-vsync"};
	std::vector<char *> argv;

	Graphics()
	{
		if (getenv("DISPLAY") == nullptr || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
			return;
		}
		tav::sprock::set_default_settings();
		tav::sprock::hide_window = true;
		for (auto &a : args) {
			argv.push_back(a.data());
		}
		tav::sprock::argc = (int)argv.size();
		tav::sprock::argv = argv.data();
		tav::gfx::static_start();
		try {
			tav::gfx::start(320, 180, true, -1, -1);
			ok = true;
		}
		catch (tav::util::Error &) {
			tav::gfx::static_end();
		}
	}
	~Graphics()
	{
		if (ok) {
			tav::gfx::end();
			tav::gfx::static_end();
		}
		SDL_Quit();
	}
};

} // namespace

static void BM_batched_sprite_quads(benchmark::State &state)
{
	Graphics graphics;
	if (!graphics.ok) {
		state.SkipWithError("needs a display with OpenGL 2.1: run under xvfb-run");
		return;
	}
	using Finish = void(APIENTRY *)();
	auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));

	// A 64 x 64 sheet of 16 x 16 sprites with some transparency.
	std::vector<unsigned char> pixels(64 * 64 * 4);
	for (size_t i = 0; i < pixels.size(); i += 4) {
		pixels[i] = (unsigned char)(i * 7);
		pixels[i + 1] = (unsigned char)(i * 3);
		pixels[i + 2] = (unsigned char)i;
		pixels[i + 3] = (i / 4) % 5 == 0 ? 0 : 255;
	}
	tav::gfx::Image sheet(pixels.data(), {64, 64}, false);
	tav::gfx::Image target(tav::util::Size<int>(512, 512));

	for (auto _ : state) {
		tav::gfx::set_target_image(&target);
		tav::gfx::clear({0, 0, 0, 0});
		sheet.start_batch();
		for (int i = 0; i < quads_per_frame; i++) {
			float x = (float)((i * 37) % 496);
			float y = (float)((i * 91) % 496);
			sheet.draw_region({(float)(i % 4) * 16, (float)((i / 4) % 4) * 16}, {16, 16}, {x, y}, i & 3);
		}
		sheet.end_batch();
		tav::gfx::set_target_backbuffer();
		if (finish != nullptr) {
			finish();
		}
	}
	state.counters["vertices/s"] =
		benchmark::Counter((double)state.iterations() * quads_per_frame * 6, benchmark::Counter::kIsRate);
	state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
// Wall time: a software driver rasterises on threads of its own.
BENCHMARK(BM_batched_sprite_quads)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
