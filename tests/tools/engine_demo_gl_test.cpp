// The engine demo in a window: the engine started on the built data archive with the demo's
// title screen, which draws and ends the program when the player quits.
#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <filesystem>
#include <map>

#include "demo_globals.h"
#include "fake_clock.h"
#include "gl_window.h"
#include "harness_map.h"
#include "platform_clock.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/forwarding_loop_services.h"
#include "velk/main.h"
#include "build_paths.h"

namespace {

// The platform's loop services, with keys pressed at given ticks and one frame read back.
class Driving_Services : public velk::Forwarding_Loop_Services {
public:
	Driving_Services(velk::Loop_Services &real, std::int64_t read_at) : Forwarding_Loop_Services(real), read_at(read_at)
	{
	}

	void present() override
	{
		// One frame a logic tick of game time, however slowly the software renderer draws: the
		// screens' fades and the game then run on the same clock.
		clock.advance(tick_ms);
		platform_clock.advance(tick_ms);
		std::int64_t ticks = velk::get_running_loop()->get_ticks_run();
		if (ticks >= read_at && pixels.empty())
			read_frame();
		while (!keys.empty() && ticks >= keys.begin()->first) {
			test::push_key(keys.begin()->second);
			keys.erase(keys.begin());
		}
		// The window closes at the end, as a player would close it.
		if (ticks >= close_at && !closed) {
			SDL_Event quit{};
			quit.type = SDL_QUIT;
			SDL_PushEvent(&quit);
			closed = true;
		}
		real.present();
	}

	// The view pixel (x, y) of the frame read.
	SDL_Color view_pixel(int x, int y) const
	{
		int wx = offset.x + (int)(x * scale + scale / 2);
		int wy = offset.y + (int)(y * scale + scale / 2);
		const unsigned char *p = &pixels[((size_t)(size.h - 1 - wy) * size.w + wx) * 4];
		return {p[0], p[1], p[2], p[3]};
	}
	// Pixels of the frame read in that colour.
	int count(SDL_Color c) const
	{
		int n = 0;
		for (size_t i = 0; i + 3 < pixels.size(); i += 4)
			n += pixels[i] == c.r && pixels[i + 1] == c.g && pixels[i + 2] == c.b;
		return n;
	}

	std::multimap<std::int64_t, SDL_Keycode> keys;
	std::int64_t close_at = 600;
	bool closed = false;
	std::vector<unsigned char> pixels;

private:
	void read_frame()
	{
		using Read_Pixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *);
		auto read = reinterpret_cast<Read_Pixels>(SDL_GL_GetProcAddress("glReadPixels"));
		size = tav::sprock::real_screen_size;
		scale = tav::sprock::scale;
		offset = tav::sprock::screen_offset;
		pixels.resize((size_t)size.w * size.h * 4);
		read(0, 0, size.w, size.h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	}

	static constexpr int tick_ms = 17;
	test::Fake_Clock clock{1000};
	test::Fake_Platform_Clock platform_clock{1000};
	std::int64_t read_at;
	tav::util::Size<int> size;
	float scale = 1;
	tav::util::Point<int> offset;
};

// The engine started from the build folder, which holds ferrowyn.qva, with the demo's globals.
class Engine_Demo_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::static_start_all(0);
		tav::sprock::tile_size = 12;
		tav::sprock::argc = 2;
		tav::sprock::argv = args;
		try {
			started = velk::start({144, 81});
		}
		catch (const tav::util::Error &e) {
			ADD_FAILURE() << e.error_message;
		}
		if (!started) {
			if (getenv("DISPLAY") == nullptr) {
				SKIP_OR_FAIL("no display for the engine");
			}
			GTEST_FAIL() << "the engine did not start";
		}
		// A leak report at exit must still be able to name the OpenGL driver's libraries.
		test_support::pin_loaded_libraries();
		velk::globals = new demo::Demo_Globals();
		velk::globals->load_translation();
	}
	void TearDown() override
	{
		if (started)
			velk::end();
		tav::sprock::static_end();
	}

	static bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

	test_support::Scoped_Cwd cwd{std::filesystem::path(test_support::game_archive()).parent_path().string()};
	bool started = false;
	char program[5] = "demo";
	char no_cursor[15] = "-custom-cursor";
	char *args[3] = {program, no_cursor, nullptr};
};

TEST_F(Engine_Demo_GL, TitleDrawsFromTheArchiveAndQuitEndsTheProgram)
{
	ASSERT_NE(tav::sprock::qva, nullptr) << "the archive was not found";
	Driving_Services services(velk::get_platform_loop_services(), 30);
	services.keys = {{40, SDLK_UP}, {41, SDLK_RETURN}}; // up from the top line wraps to Quit
	velk::go(services);
	EXPECT_FALSE(services.closed) << "choosing Quit did not end the program";
	ASSERT_FALSE(services.pixels.empty());
	EXPECT_TRUE(same(services.view_pixel(1, 1), tav::sprock::palette[demo::night]));
	EXPECT_GT(services.count(tav::sprock::palette[demo::gold]), 20) << "no title";
	EXPECT_GT(services.count(tav::sprock::palette[demo::jade]), 20) << "no chosen line";
}

TEST_F(Engine_Demo_GL, NewGameShowsTheMeadowWithTheParty)
{
	Driving_Services services(velk::get_platform_loop_services(), 120);
	services.keys = {{40, SDLK_RETURN}};
	services.close_at = 130;
	velk::go(services);
	EXPECT_TRUE(services.closed);
	ASSERT_FALSE(services.pixels.empty());
	EXPECT_FALSE(same(services.view_pixel(1, 1), tav::sprock::palette[demo::night])) << "still the title";
	// Grass (palette 132) covers much of the meadow around the party.
	EXPECT_GT(services.count(tav::sprock::palette[132]), 200);
	// Wren's outline is drawn.
	EXPECT_GT(services.count(tav::sprock::palette[demo::outline_black]), 20);
}

} // namespace
