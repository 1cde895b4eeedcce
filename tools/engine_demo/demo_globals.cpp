// The engine demo's globals.
#include "demo_globals.h"

#include <memory>

#include "demo_area_game.h"
#include "dialogue_step.h"
#include "sprock/error.h"
#include "sprock/font.h"
#include "sprock/json.h"
#include "sprock/notifications.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "title_gui.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/game.h"
#include "velk/instance.h"
#include "velk/omnipresent.h"
#include "velk/save.h"
#include "velk/system.h"
#include "velk/task.h"
#include "wulx3/event.h"

namespace demo {

std::string save_slot_path()
{
	return tav::util::get_appdata_dir() + "/save1.dat";
}

SDL_Color palette_colour(int index)
{
	// The index is masked to 0–255, so 260 picks entry 4.
	return tav::sprock::palette[index & 255];
}

namespace {

// The game a dialogue box belongs to: the menu, else the battle, else the area, else the
// always-present game.
velk::Game *top_game()
{
	velk::Globals &g = *velk::globals;
	// Priority order: menu, then battle, then area, then the omnipresent game, whichever is set
	// first.
	if (g.menu_game)
		return g.menu_game;
	if (g.battle_game)
		return g.battle_game;
	if (g.area_game)
		return g.area_game;
	return g.omnipresent_game;
}

// A yes/no question: the action button answers yes, back no (or cancels when it may).
class Yes_No_GUI : public tav::gui::GUI {
public:
	Yes_No_GUI(std::string text, bool back_cancels, void (*callback)(void *), void *data) :
		text(std::move(text)), back_cancels(back_cancels), callback(callback), data(data)
	{
	}

	void handle_event(WULX_Event *event) override
	{
		// Once an answer is given, later key presses are ignored.
		if (event->type != WULX_KEY_DOWN || answered)
			return;
		int key = event->keyboard.code;
		if (key != velk::globals->key_b1 && key != velk::globals->key_b2)
			return;
		velk::Yes_No_Result result;
		result.yes = key == velk::globals->key_b1;
		// Back counts as "no", and counts as cancelled only when back_cancels is set.
		result.cancelled = !result.yes && back_cancels;
		result.callback_data = data;
		// The box marks itself answered and exits before the callback runs. The callback receives
		// a pointer to a local result that lives only for the call.
		answered = true;
		exit();
		if (callback)
			callback(&result);
	}

	void draw() override
	{
		tav::gfx::Font *font = tav::sprock::font;
		if (font == nullptr)
			return;
		const tav::util::Size<int> screen = tav::sprock::screen_size;
		// The question sits just above the screen centre, with the key hint just below it.
		font->draw(palette_colour(text_white), text, {screen.w / 2.0f, screen.h / 2.0f - 8}, true, true);
		font->draw(palette_colour(jade), "Enter / Esc", {screen.w / 2.0f, screen.h / 2.0f + 4}, true, true);
	}

private:
	std::string text;
	bool back_cancels;
	void (*callback)(void *);
	void *data;
	bool answered = false;
};

} // namespace

Demo_Globals::Demo_Globals()
{
	// Where random battles are, one comes between these many steps.
	min_battle_steps = 25;
	// Each random battle comes somewhere between 25 and 50 steps.
	max_battle_steps = 50;
}

bool Demo_Globals::add_title_gui()
{
	// The old title pointer is dropped on every call. Once quit has been chosen, no title is added
	// and false tells the caller.
	title = nullptr;
	if (quit_chosen)
		return false;
	title = new Title_GUI(this);
	tav::sprock::guis.push_back(title);
	return true;
}

bool Demo_Globals::title_gui_is_top()
{
	// The title counts as on top only while it is the last GUI in the list.
	return title != nullptr && !tav::sprock::guis.empty() && tav::sprock::guis.back() == title;
}

bool Demo_Globals::start_new_game()
{
	// A new game is refused while an area game already exists.
	if (area_game != nullptr)
		return false;
	try {
		area_game = start_meadow_game();
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("The new game cannot start: %s\n", e.error_message.c_str());
		return false;
	}
	return true;
}

bool Demo_Globals::continue_game()
{
	if (area_game != nullptr)
		return false;
	// The game stays owned by the unique_ptr until loading succeeds, so any throw below deletes
	// it.
	auto game = std::make_unique<Demo_Area_Game>();
	try {
		std::unique_ptr<tav::util::JSON> json = velk::load_savegame(save_slot_path());
		tav::util::JSON::Node *root = json->get_root();
		// The saved instance replaces the current one. The catch resets it on failure.
		instance = std::make_unique<velk::Globals::Instance>(root);
		velk::Globals::reset_mini_pause();
		velk::read_saved_areas(root, instance->left_areas);
		// read_saved_areas has checked there is a first area.
		std::unique_ptr<velk::Area> area(game->create_area(root->find("\"areas\"")->children[0]));
		// area_game points at the game while the area starts. On failure the catch sets it back to
		// null.
		area_game = game.get();
		if (!area->start())
			throw tav::util::Error("The saved area cannot be started");
		// Hooks are attached only after the area has started.
		area->set_hooks(game->get_area_hooks(area->get_name(), area.get()));
		// The area is handed over with release here, and the game itself is released at the end
		// once nothing can throw.
		game->start_area(area.release());
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("The saved game cannot be loaded: %s\n", e.error_message.c_str());
		tav::gfx::add_notification(velk::translate(text_load_failed));
		// A failed load leaves no area game and no instance, so the title can try again.
		area_game = nullptr;
		instance.reset();
		return false;
	}
	area_game = game.release();
	return true;
}

void Demo_Globals::do_dialogue(std::string tag, std::string text, velk::Dialogue_Type, velk::Dialogue_Position,
	velk::Step *monitor)
{
	velk::Game *game = top_game();
	if (game == nullptr)
		return;
	// Each dialogue gets its own system and task, pushed onto the top game.
	auto *system = new velk::System(game);
	auto *task = new velk::Task(system);
	auto *step = new Dialogue_Step(std::move(tag), std::move(text), task);
	if (monitor)
		step->add_monitor(monitor);
	// Queued monitors join this dialogue and the queue is cleared, so each queued monitor waits on
	// exactly one dialogue.
	for (velk::Step *waiting : next_dialogue_monitors)
		step->add_monitor(waiting);
	next_dialogue_monitors.clear();
	task->take_step(step);
	system->get_tasks().push_back(task);
	game->get_systems().push_back(system);
}

bool Demo_Globals::dialogue_active(velk::Game *game, bool only_started)
{
	if (game == nullptr)
		return false;
	for (velk::System *system : game->get_systems())
		for (velk::Task *task : system->get_tasks())
			for (velk::Step *step : task->get_steps())
				if (auto *dialogue = dynamic_cast<Dialogue_Step *>(step))
					if (!only_started || dialogue->is_started())
						return true;
	return false;
}

void Demo_Globals::add_yes_no_gui(std::string text, bool back_cancels, bool, void (*callback)(void *), void *data)
{
	tav::sprock::guis.push_back(new Yes_No_GUI(std::move(text), back_cancels, callback, data));
}

bool Demo_Globals::can_walk()
{
	// Walking is allowed only when an area game exists, no dialogue is pending on it (started or
	// not), and the title is not on top.
	return area_game != nullptr && !dialogue_active(area_game, false) && !title_gui_is_top();
}

} // namespace demo
