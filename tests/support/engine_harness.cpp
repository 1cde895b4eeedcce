// The whole engine in a window, for end-to-end tests.
#include "engine_harness.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "data_folder.h"
#include "fake_clock.h"
#include "sprock/gfx.h"
#include "sprock/gui.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "temp_dir.h"
#include "test_files.h"
#include "velk/forwarding_loop_services.h"
#include "velk/globals.h"
#include "velk/main.h"
#include "velk/omnipresent.h"
#include "build_paths.h"

namespace test {

namespace {

// The platform's function table leaves glReadPixels out; tests fetch it themselves.
using Read_Pixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *);

Read_Pixels read_pixels()
{
	return reinterpret_cast<Read_Pixels>(SDL_GL_GetProcAddress("glReadPixels"));
}

// The platform's services with every frame looked at before it is shown.
class Watching_Services : public velk::Forwarding_Loop_Services {
public:
	Watching_Services(velk::Loop_Services &real, std::vector<std::int64_t> &capture_ticks,
		std::map<std::int64_t, Captured_Frame> &frames)
		: Forwarding_Loop_Services(real), capture_ticks(capture_ticks), frames(frames)
	{
	}

	// With a clock, every loop iteration moves it on by one logic tick once the events are taken.
	bool poll_event(SDL_Event &event) override
	{
		if (real.poll_event(event))
			return true;
		if (clock) {
			iterations++;
			clock->set(clock_start + iterations * 1000 / 60);
		}
		return false;
	}
	Fake_Clock *clock = nullptr;
	velk::Ticks clock_start = 0;

	void clear_frame() override
	{
		frame_clock = velk::Globals::get_ticks();
		real.clear_frame();
	}
	// Unless every frame is drawn, only those asked for with capture_after_tick and those that open
	// screens are.
	bool wants_frame() override
	{
		if (!only_captured)
			return true;
		const std::int64_t ticks = velk::get_running_loop()->get_ticks_run();
		return screen_opening() ||
			std::any_of(capture_ticks.begin(), capture_ticks.end(), [ticks](std::int64_t t) { return ticks >= t; });
	}
	bool only_captured = false;
	void present() override
	{
		capture();
		real.present();
	}

private:
	std::int64_t iterations = 0;
	void capture()
	{
		std::int64_t ticks = velk::get_running_loop()->get_ticks_run();
		for (auto it = capture_ticks.begin(); it != capture_ticks.end();) {
			if (ticks < *it) {
				++it;
				continue;
			}
			Captured_Frame frame;
			frame.tick = ticks;
			frame.clock = frame_clock;
			frame.shown_clock = velk::Globals::get_ticks();
			frame.size = tav::sprock::real_screen_size;
			frame.scale = tav::sprock::scale;
			frame.offset = tav::sprock::screen_offset;
			tav::gfx::internal::flush_font_batches();
			frame.pixels.resize(static_cast<size_t>(frame.size.w) * frame.size.h * 4);
			std::vector<unsigned char> bottom_up(frame.pixels.size());
			read_pixels()(0, 0, frame.size.w, frame.size.h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
			size_t row = static_cast<size_t>(frame.size.w) * 4;
			for (int y = 0; y < frame.size.h; y++) {
				std::copy_n(&bottom_up[(frame.size.h - 1 - y) * row], row, &frame.pixels[y * row]);
			}
			frames[*it] = std::move(frame);
			it = capture_ticks.erase(it);
		}
	}

	velk::Ticks frame_clock = 0; // when this frame's drawing began
	std::vector<std::int64_t> &capture_ticks;
	std::map<std::int64_t, Captured_Frame> &frames;
};

std::string harness_data_folder()
{
	return std::string(test_support::test_data_dir()) + "/velk/harness/data";
}

// The harness's own data files, and small fonts made on the spot.
void fill_data_folder(const test_support::Data_Folder &data, bool make_fonts)
{
	std::filesystem::copy(harness_data_folder(), data.root() + "/data",
		std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
	if (!make_fonts) {
		return;
	}
	const std::string glyphs = " ?AHabeilnrs";
	const std::vector<int> ink(glyphs.size(), 3);
	test_support::write_font(data, "font", 5, glyphs, ink);
	test_support::write_font(data, "bold", 5, glyphs, ink);
}

// A message box would wait for a player: the harness logs it and ends the run instead.
std::string *popup_reason = nullptr;

int record_popup(const std::string &title, const std::string &text, tav::gui::Popup_Type)
{
	if (popup_reason) {
		*popup_reason = title + ": " + text;
	}
	return -1;
}

} // namespace

bool screen_opening()
{
	return std::any_of(tav::sprock::guis.begin(), tav::sprock::guis.end(),
		[](const tav::gui::GUI *screen) { return screen && screen->is_transitioning_in(); });
}

void Plain_Title_GUI::draw()
{
	tav::gfx::draw_filled_rectangle(colour, {0, 0}, tav::util::Size<float>(tav::sprock::screen_size));
}

bool Harness_Globals::add_title_gui()
{
	Recording_Globals::add_title_gui();
	if (!title_available) {
		return false;
	}
	title = new Plain_Title_GUI(title_colour);
	tav::sprock::guis.push_back(title);
	return true;
}

bool Harness_Globals::title_gui_is_top()
{
	return !tav::sprock::guis.empty() && tav::sprock::guis.back() == title;
}

void Harness_Globals::loop()
{
	Recording_Globals::loop();
	const velk::Main_Loop *running = velk::get_running_loop();
	std::int64_t ticks = running->get_ticks_run();
	last_ticks_run = ticks;
	last_frames_drawn = running->get_frames_drawn();
	// One tick's actions per iteration: what an action pushes is polled before the next runs,
	// even when a slow iteration ran many ticks.
	if (actions.empty() || actions.begin()->first > ticks) {
		return;
	}
	std::int64_t due = actions.begin()->first;
	while (!actions.empty() && actions.begin()->first == due) {
		auto action = std::move(actions.begin()->second);
		actions.erase(actions.begin());
		action();
	}
}

test_support::RGBA Captured_Frame::window_pixel(int x, int y) const
{
	const unsigned char *p = &pixels[(static_cast<size_t>(y) * size.w + x) * 4];
	return {p[0], p[1], p[2], p[3]};
}

test_support::RGBA Captured_Frame::view_pixel(int x, int y) const
{
	// The middle of the view pixel's block of window pixels.
	int wx = offset.x + static_cast<int>((x + 0.5f) * scale);
	int wy = offset.y + static_cast<int>((y + 0.5f) * scale);
	return window_pixel(wx, wy);
}

Engine_Harness::Engine_Harness(std::vector<std::string> extra_args)
{
	args = {"engine_harness", "+width", "576", "+height", "324", "-fullscreen"};
	args.insert(args.end(), extra_args.begin(), extra_args.end());
}

Engine_Harness::~Engine_Harness() = default;

void Engine_Harness::at_tick(std::int64_t tick, std::function<void()> action)
{
	actions.emplace(tick, std::move(action));
}

void Engine_Harness::capture_after_tick(std::int64_t tick)
{
	capture_ticks.push_back(tick);
}

bool Engine_Harness::run(std::int64_t ticks)
{
	if (!getenv("DISPLAY")) {
		reason = "no display";
		return false;
	}
	test_support::Data_Folder data;
	fill_data_folder(data, make_fonts);
	popup_reason = &reason;
	tav::gui::internal::set_popup_handler(record_popup);
	struct Popup_Reset {
		~Popup_Reset()
		{
			tav::gui::internal::set_popup_handler(nullptr);
			popup_reason = nullptr;
		}
	} popup_reset;
	tav::sprock::static_start_all(0);
	tav::sprock::use_cwd = true;
	tav::sprock::game_name = "Ferrowyn Harness";
	tav::sprock::organization_name = "Ferrowyn Tests";
	tav::sprock::window_title = "Ferrowyn harness";
	tav::sprock::tile_size = 12;
	argv = test_support::make_argv(args);
	tav::sprock::argc = static_cast<int>(argv.size()) - 1;
	tav::sprock::argv = argv.data();

	bool started = false;
	try {
		started = velk::start({144, 81});
	}
	catch (const tav::util::Error &e) {
		reason = e.error_message;
	}
	if (!started) {
		if (reason.empty()) {
			reason = "the engine did not start";
		}
		// The platform may have started before the engine gave up.
		if (SDL_GL_GetCurrentWindow()) {
			test_support::pin_loaded_libraries();
			velk::end();
		}
		tav::sprock::static_end();
		return false;
	}

	// A leak report at exit must still be able to name the OpenGL driver and the input libraries.
	test_support::pin_loaded_libraries();
	harness_globals = new Harness_Globals();
	velk::globals = harness_globals;
	harness_globals->red_triangle_colour = {255, 0, 0, 255};
	harness_globals->load_translation();
	harness_globals->actions = std::move(actions);
	// The window closes after the last tick asked for, once every frame asked for is captured: a
	// loaded machine may draw no frame for a while, and a test must not find its frame missing.
	const std::int64_t give_up = ticks + 3600;
	std::function<void()> close_when_captured;
	close_when_captured = [this, give_up, &close_when_captured] {
		std::int64_t now = velk::get_running_loop()->get_ticks_run();
		if (!capture_ticks.empty() && now < give_up) {
			harness_globals->actions.emplace(now + 1, close_when_captured);
			return;
		}
		SDL_Event close{};
		close.type = SDL_QUIT;
		SDL_PushEvent(&close);
	};
	harness_globals->actions.emplace(ticks, close_when_captured);

	Watching_Services services(velk::get_platform_loop_services(), capture_ticks, frames);
	services.only_captured = draw_only_captured_frames;
	std::unique_ptr<Fake_Clock> clock;
	if (one_tick_per_iteration) {
		clock = std::make_unique<Fake_Clock>(velk::real_ticks());
		services.clock = clock.get();
		services.clock_start = clock->now();
	}
	Uint64 start = SDL_GetTicks64();
	bool ok = true;
	try {
		velk::go(services);
	}
	catch (const tav::util::Error &e) {
		reason = e.error_message;
		ok = false;
	}
	loop_ms = static_cast<std::int64_t>(SDL_GetTicks64() - start);
	ticks_run = harness_globals->last_ticks_run;
	frames_drawn = harness_globals->last_frames_drawn;
	velk::end();
	harness_globals = nullptr;
	tav::sprock::static_end();
	return ok;
}

} // namespace test
