// The engine's loop driven by a script of beats on a test clock.
#include "beat_loop.h"

#include <SDL.h>

#include <memory>

#include "fake_clock.h"
#include "harness_map.h"
#include "platform_clock.h"
#include "core/dialogue_step.h"
#include "sprock/gui.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/forwarding_loop_services.h"
#include "velk/globals.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/main.h"
#include "velk/main_loop.h"

namespace game_test {

namespace {

constexpr int ticks_between_beats = 3;

// The notices shown on the platform's clock, as the fast clock of a driven game shows them.
struct Notices_On_Platform_Clock {
	Notices_On_Platform_Clock() { tav::gfx::internal::set_notification_clock(tav::sprock::get_ticks); }
	~Notices_On_Platform_Clock() { tav::gfx::internal::set_notification_clock(nullptr); }
	Notices_On_Platform_Clock(const Notices_On_Platform_Clock &) = delete;
	Notices_On_Platform_Clock &operator=(const Notices_On_Platform_Clock &) = delete;
};

// Every clock the game reads moves on by one logic tick an iteration: the engine's, and the
// platform's that screen transitions, input repeats and notices read. Were the platform's the
// real one, a screen would come in over fewer ticks the busier the machine.
class Beat_Services : public velk::Forwarding_Loop_Services {
public:
	Beat_Services(test::Fake_Clock &clock, std::int64_t limit)
	    : Forwarding_Loop_Services(velk::get_platform_loop_services()), clock(clock), limit(limit)
	{
	}

	bool poll_event(SDL_Event &event) override
	{
		if (real.poll_event(event))
			return true;
		iterations++;
		const velk::Ticks now = 1000 + iterations * 1000 / 60;
		clock.set(now);
		platform_clock.set(static_cast<Uint32>(now));
		return false;
	}
	bool update() override
	{
		if (!closed && (ticks_run() >= limit || (every_tick && every_tick()))) {
			SDL_Event quit{};
			quit.type = SDL_QUIT;
			SDL_PushEvent(&quit);
			closed = true;
		}
		return real.update();
	}
	void present() override
	{
		if (on_frame)
			on_frame();
		real.present();
	}

	test::Fake_Clock &clock;
	test::Fake_Platform_Clock platform_clock{1000};
	Notices_On_Platform_Clock notices_clock;
	std::int64_t limit;
	std::int64_t iterations = 0;
	bool closed = false;
	std::function<bool()> every_tick;
	std::function<void()> on_frame;
};

} // namespace

std::int64_t ticks_run()
{
	const velk::Main_Loop *loop = velk::get_running_loop();
	return loop ? loop->get_ticks_run() : 0;
}

std::vector<Beat> then(std::vector<Beat> first, const std::vector<Beat> &more)
{
	first.insert(first.end(), more.begin(), more.end());
	return first;
}

Beat wait_ticks(int ticks)
{
	auto until = std::make_shared<std::int64_t>(-1);
	return {[until, ticks] {
		        if (*until < 0)
			        *until = ticks_run() + ticks;
		        return ticks_run() >= *until;
	        },
	        [] {}};
}

std::function<bool()> play_in_order(const std::vector<Beat> &beats, size_t &done)
{
	auto last = std::make_shared<std::int64_t>(0);
	return [&beats, &done, last] {
		if (done == beats.size())
			return true;
		const std::int64_t now = ticks_run();
		if (now - *last < ticks_between_beats || !beats[done].ready())
			return false;
		beats[done].act();
		*last = now;
		done++;
		return false;
	};
}

size_t run_beats(std::vector<Beat> beats, std::int64_t limit, std::function<void()> on_frame)
{
	return run_beats_wrapped({}, std::move(beats), limit, std::move(on_frame));
}

size_t run_beats_wrapped(const Services_Wrapper &wrap, std::vector<Beat> beats, std::int64_t limit,
	std::function<void()> on_frame)
{
	test::Fake_Clock clock(1000);
	Beat_Services services(clock, limit);
	services.on_frame = std::move(on_frame);
	size_t done = 0;
	services.every_tick = play_in_order(beats, done);
	if (wrap)
		velk::go(*wrap(services));
	else
		velk::go(services);
	return done;
}

// The dialogue boxes queued in area mode.
std::vector<Dialogue_Step *> dialogues()
{
	return dialogues_of(velk::globals->area_game);
}

std::vector<Dialogue_Step *> dialogues_of(velk::Game *game)
{
	std::vector<Dialogue_Step *> found;
	if (game) {
		for (velk::System *system : game->get_systems())
			for (velk::Task *task : system->get_tasks())
				for (velk::Step *step : task->get_steps())
					if (auto *box = dynamic_cast<Dialogue_Step *>(step))
						found.push_back(box);
	}
	return found;
}

bool confirming_boxes()
{
	if (dialogues().empty())
		return false;
	if (ticks_run() % 8 == 0)
		test::push_key(SDLK_RETURN);
	return true;
}

Beat close_boxes()
{
	auto quiet = std::make_shared<int>(0);
	return {[quiet] {
				if (confirming_boxes()) {
					*quiet = 0;
					return false;
				}
				return ++*quiet > 20;
			},
		[] {}};
}

} // namespace game_test
