// The in-game menu's window tests' fixture.
#include "menu_window.h"

#include <memory>

#include "core/globals.h"
#include "beat_loop.h"
#include "harness_map.h"
#include "menus/menu/list_page.h"
#include "menus/menu/main_menu_gui.h"
#include "menus/widgets/list.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/instance.h"
#include "velk/main.h"
#include "velk/main_loop.h"
#include "velk/stats.h"

namespace menu_test {

Menu_Services::Menu_Services(test::Fake_Clock &clock, std::int64_t limit)
	: Forwarding_Loop_Services(velk::get_platform_loop_services()), clock(clock), limit(limit)
{
}

// Real events are handed on first, so the clock only moves once the queue has drained. Each
// drained poll then sets the game clock to 1000 plus iterations sixtieths of a second in
// milliseconds, using integer division: iteration 1 gives 1016 and iteration 60 gives 2000. The
// platform clock copies that value, so screen transitions keep the same pace.
bool Menu_Services::poll_event(SDL_Event &event)
{
	if (real.poll_event(event))
		return true;
	iterations++;
	clock.set(1000 + iterations * 1000 / 60);
	platform_clock.set(static_cast<Uint32>(clock.now()));
	return false;
}

// At most one SDL_QUIT is pushed, and the closed flag guards this. Once ticks reach limit, the ||
// short-circuits and every_tick is not called. After closing, every_tick is never asked again
// while the loop winds down.
bool Menu_Services::update()
{
	const std::int64_t ticks = velk::get_running_loop()->get_ticks_run();
	if (!closed && (ticks >= limit || (every_tick && every_tick()))) {
		SDL_Event quit{};
		quit.type = SDL_QUIT;
		SDL_PushEvent(&quit);
		closed = true;
	}
	return real.update();
}

// The hook runs before the real present, so it sees the finished frame before it is shown.
void Menu_Services::present()
{
	if (on_frame)
		on_frame();
	real.present();
}

// Every slot is cleared first, so nothing left by an earlier test survives. held[i] then goes into
// slot i, with no gaps.
void fill_bag(const std::vector<Held> &held)
{
	velk::Inventory &bag = velk::globals->instance->inventory;
	for (velk::Object &slot : bag.get_all())
		slot = velk::Object();
	for (size_t i = 0; i < held.size(); i++)
		bag.get_all()[i] = velk::globals->object_interface->make_object(held[i].type, held[i].id, held[i].quantity);
}

// The page's row_slots maps each list row to its inventory slot, and the quantity is read from
// that slot. at() throws if the page has fewer row slots than list rows.
std::vector<std::string> bag_rows(const List_Page &page)
{
	std::vector<std::string> rows;
	Widget_List *list = page.get_list();
	if (list == nullptr)
		return rows;
	const velk::Inventory::Slots &slots = velk::globals->instance->inventory.get_all();
	for (int row = 0; row < list->get_size(); row++) {
		const size_t slot = static_cast<size_t>(page.get_row_slots().at(static_cast<size_t>(row)));
		rows.push_back(std::to_string(slots[slot].quantity) + " " + list->get_item(row) +
					   (list->is_disabled(row) ? " (off)" : "") + (list->is_highlighted(row) ? " (worn)" : ""));
	}
	return rows;
}

Main_Menu_GUI *top_page()
{
	if (tav::sprock::guis.empty())
		return nullptr;
	return dynamic_cast<Main_Menu_GUI *>(tav::sprock::guis.back());
}

// dynamic_cast gives null when the top screen is not a menu page, so any other screen on top
// counts as unsettled.
bool Menu_Window::page_settled()
{
	Main_Menu_GUI *page = top_page();
	return page != nullptr && !page->change_pending() && !page->is_transitioning_out();
}

// The game clock starts at 1000, the same as the services' platform clock. The hook pointer is
// cleared after go() returns, because services is local and its on_frame is destroyed with it.
size_t run_in_order(const std::vector<Beat> &beats, std::int64_t limit, std::function<void()> **on_frame)
{
	test::Fake_Clock clock(1000);
	Menu_Services services(clock, limit);
	size_t done = 0;
	services.every_tick = game_test::play_in_order(beats, done);
	if (on_frame)
		*on_frame = &services.on_frame;
	velk::go(services);
	if (on_frame)
		*on_frame = nullptr;
	return done;
}

// Four fixed beats come before the caller's: start the game, wait for area play, close the opening
// boxes, and wait until "bran" has left with no dialogue showing. The returned count leaves these
// four out, so done 7 reports 3, and anything under 4 reports 0. begun is captured by reference;
// this is valid because the beats run inside run_in_order before this returns.
size_t Menu_Window::run(std::vector<Beat> beats, std::function<void()> new_game_ready, std::int64_t limit)
{
	bool begun = false;
	const Beat new_game = game_test::start_new_game();
	std::vector<Beat> all;
	all.push_back({new_game.ready, [&] {
					   new_game.act();
					   if (new_game_ready)
						   new_game_ready();
					   begun = true;
				   }});
	all.push_back({area_plays, [] {}});
	// The new game's opening plays out first: its boxes confirmed, Brann gone.
	game_test::Beat boxes = game_test::close_boxes();
	all.push_back({boxes.ready, boxes.act});
	all.push_back({[] {
		velk::Area *area = velk::globals->area_game ? velk::globals->area_game->get_current_area() : nullptr;
		return area != nullptr && area->find_entity("bran") == nullptr && game_test::dialogues().empty() &&
			   area_plays();
	}, [] {}});
	all.insert(all.end(), beats.begin(), beats.end());
	const size_t done = run_in_order(all, limit, &on_frame_hook);
	EXPECT_TRUE(begun);
	return done < 4 ? 0 : done - 4;
}

Beat Menu_Window::press(SDL_Keycode key, std::function<bool()> when)
{
	return {std::move(when), [key] { test::push_key(key); }};
}

Beat Menu_Window::wait_settled(std::function<void()> then)
{
	return {page_settled, std::move(then)};
}

// until is shared by every copy of the condition. It is set on the first readiness check, so the
// wait counts from when the beat is first asked, not from when it was built. For example, ticks 2
// first checked at tick 100 becomes ready at 102.
Beat Menu_Window::pause_ticks(int ticks)
{
	auto until = std::make_shared<std::int64_t>(-1);
	return {[until, ticks] {
				const std::int64_t now = velk::get_running_loop()->get_ticks_run();
				if (*until < 0)
					*until = now + ticks;
				return now >= *until;
			},
		[] {}};
}

Beat Menu_Window::now(std::function<void()> then)
{
	return {[] { return true; }, std::move(then)};
}

// Escape waits for area play, and the later presses wait for a settled page. The two-tick pause
// after each press gives the key time to be handled before the next press checks page_settled.
void Menu_Window::open_page(std::vector<Beat> &beats, SDL_Keycode page, const std::vector<SDL_Keycode> &keys)
{
	beats.push_back(press(SDLK_ESCAPE, area_plays));
	beats.push_back(press(page));
	beats.push_back(pause_ticks(2));
	for (SDL_Keycode key : keys) {
		beats.push_back(press(key));
		beats.push_back(pause_ticks(2));
	}
}

// Member 0 is copied whole and then renamed in both name fields, so the new member's stats match
// the first. at(0) throws if the party is empty.
void Menu_Window::add_second_member()
{
	velk::Player_Stats brann = velk::globals->instance->players.at(0);
	brann.name = "Brann";
	brann.base.set_name("Brann");
	velk::globals->instance->players.push_back(brann);
}

} // namespace menu_test
