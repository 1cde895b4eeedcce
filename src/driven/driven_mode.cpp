// The fast clock and the state dump.
#include "driven/driven_mode.h"

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>

#include "battle/encounters_battle.h"
#include "battle/party_member.h"
#include "battle/transitions.h"
#include "core/dialogue_step.h"
#include "menus/dialogs.h"
#include "menus/screen_names.h"
#include "menus/sliding_menu_gui.h"
#include "menus/widgets/list.h"
#include "sprock/gui.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_entity.h"
#include "velk/battle_game.h"
#include "velk/clock.h"
#include "velk/forwarding_loop_services.h"
#include "velk/general.h"
#include "velk/input.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/main.h"
#include "velk/map_entity.h"
#include "velk/stats.h"
#include "velk/system.h"
#include "velk/task.h"

namespace {

// A switch's value, or an error naming it: "+name value".
bool switch_value(const std::vector<std::string> &args, const std::string &name, std::string &value,
	std::string &error)
{
	for (size_t i = 0; i < args.size(); i++) {
		if (args[i] != "+" + name)
			continue;
		if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '+' || args[i + 1][0] == '-') {
			error = "+" + name + " needs a value";
			return false;
		}
		value = args[i + 1];
		return true;
	}
	return false;
}

// A screen's or a battle's name as the game gives it, or "unnamed".
std::string stable_name(std::string_view name)
{
	return name.empty() ? "unnamed" : std::string(name);
}

// The first step of that kind among the game's tasks for which holds(step) is true, or null.
template <class Kind, class Test>
const Kind *first_step_of(velk::Game *game, Test holds)
{
	if (game == nullptr)
		return nullptr;
	for (velk::System *system : game->get_systems())
		for (velk::Task *task : system->get_tasks())
			for (velk::Step *step : task->get_steps())
				if (auto *found = dynamic_cast<const Kind *>(step); found && holds(*found))
					return found;
	return nullptr;
}

const Dialogue_Step *first_box_shown(velk::Game *game)
{
	return first_step_of<Dialogue_Step>(game,
		[](const Dialogue_Step &box) { return box.is_initialised() && !box.is_done(); });
}

// Whether a battle has been made (a step's roll, a scene) and its wipe still covers the map: the
// battle is not in the slot yet, but the party's next press would reach it.
bool battle_coming(velk::Game *area_game)
{
	return first_step_of<Battle_Transition_In_Step>(area_game, [](const Battle_Transition_In_Step &wipe) {
		return wipe.holds_battle();
	}) != nullptr;
}

// The row selected in the list of a choosing screen (the save slots, the settings, a choice box
// such as a battle's command menu), or -1.
int selected_row(const tav::gui::GUI *screen)
{
	const Widget_List *list = nullptr;
	if (auto *panel = dynamic_cast<const Sliding_Menu_GUI *>(screen))
		list = panel->get_list();
	else if (auto *box = dynamic_cast<const Multiple_Choice_GUI *>(screen))
		list = box->get_list();
	return list ? list->get_selected() : -1;
}

// Where a battle stands: whose turn it is and what that fighter does, and what the turn loop
// waits on.
std::string battle_lines(const velk::Battle_Game *battle)
{
	if (battle == nullptr)
		return "battle_turn: -\nbattle_turns: -\nbattle_waits: -\n";
	const std::vector<velk::Battle_Entity *> fighters = battle->get_all_entities();
	const int turn = battle->get_turn();
	std::ostringstream out;
	out << "battle_turn: ";
	if (turn >= 0 && turn < static_cast<int>(fighters.size())) {
		velk::Battle_Entity *fighter = fighters[static_cast<size_t>(turn)];
		const velk::Base_Stats *stats = fighter->get_stats();
		out << fighter->get_name() << " " << (stats ? stats->hp : 0) << " " << (battle->get_acting() == turn ? 1 : 0);
		if (auto *member = dynamic_cast<const Ferrowyn_Battle_Player *>(fighter))
			out << " " << member->get_action();
		else
			out << " -";
	}
	else
		out << "-";
	out << "\n";
	out << "battle_turns: " << battle->get_turns_begun() << "\n";
	const velk::Ticks delay = std::max<velk::Ticks>(0, battle->get_next_turn_time() - velk::Globals::get_ticks());
	out << "battle_waits: " << battle->get_waiting_for_hit() << " " << delay << " " << battle->get_end_signals() << " "
	    << (battle->is_done() ? 1 : 0) << "\n";
	return out.str();
}

// One line, whatever the text holds.
std::string one_line(std::string text)
{
	for (char &c : text)
		if (c == '\n' || c == '\r')
			c = ' ';
	return text;
}

// ---- the figures ----

using Steady = std::chrono::steady_clock;

std::atomic<bool> work_timed{false};

// Saves are also made on the autosave thread.
struct Work_Figure {
	std::atomic<std::int64_t> count{0};
	std::atomic<std::int64_t> longest_ns{0};
};
Work_Figure save_figure, load_figure;

Work_Figure &figure_of(Timed_Work work)
{
	return work == Timed_Work::save ? save_figure : load_figure;
}

// Logic ticks are timed on the main thread only.
struct Tick_Figure {
	std::int64_t ticks = 0;
	std::int64_t total_ns = 0;
	std::int64_t worst_ns = 0;
};
Tick_Figure tick_figure;

std::string milliseconds(std::int64_t ns)
{
	std::ostringstream out;
	out << std::fixed << std::setprecision(3) << static_cast<double>(ns) / 1e6;
	return out.str();
}

std::string figure_lines()
{
	const Tick_Figure &t = tick_figure;
	std::string lines = "ticks: " + std::to_string(t.ticks) + " " + milliseconds(t.ticks ? t.total_ns / t.ticks : 0) +
	                    " " + milliseconds(t.worst_ns) + "\n";
	lines += "saves: " + std::to_string(save_figure.count.load()) + " " + milliseconds(save_figure.longest_ns.load()) + "\n";
	lines += "loads: " + std::to_string(load_figure.count.load()) + " " + milliseconds(load_figure.longest_ns.load()) + "\n";
	return lines;
}

// Game time between two dumps: shorter than a step, so a driver sees each tile walked.
constexpr velk::Ticks dump_interval = 100;

velk::Ticks fast_now = 0;
velk::Ticks fast_clock()
{
	return fast_now;
}
// The platform's clock (screen transitions, input repeats) on the same fast clock.
Uint32 fast_platform_clock()
{
	return static_cast<Uint32>(fast_now);
}

// ---- the keys a driver sends ----

// Presses taken off the queue, those the game could not take (a screen coming in or going, a
// scene holding the party's presses, an area change), and keys down now.
struct Key_Figure {
	std::int64_t presses = 0;
	std::int64_t not_taken = 0;
	int held = 0;
};
Key_Figure key_figure;
std::int64_t frames_drawn = 0;

// A frame asked for from outside (a driver's failure screenshot), through SIGUSR1.
volatile std::sig_atomic_t frame_asked = 0;
void ask_for_frame(int)
{
	frame_asked = 1;
}

velk::Map_Entity *area_leader()
{
	velk::Area_Game *area_game = velk::globals ? velk::globals->area_game : nullptr;
	return area_game && area_game->get_current_area() ? area_game->get_player(0) : nullptr;
}

// Whether the area is being left: the next area named (the leader reached an exit) or the
// change running.
bool area_changing()
{
	velk::Area_Game *area_game = velk::globals ? velk::globals->area_game : nullptr;
	velk::Area *area = area_game ? area_game->get_current_area() : nullptr;
	return area && (area_game->changing_areas() || !area->get_next_area_name().empty());
}

// Whether the party takes presses in the area: no scene holds them and no area change runs.
bool party_takes_presses()
{
	velk::Map_Entity *leader = area_leader();
	velk::Map_Entity_Input_Step *input = leader ? leader->get_input_step() : nullptr;
	return input && !input->are_presses_paused() && !velk::are_presses_paused() && !area_changing();
}

// The loop with the game clock moved on by one logic tick whenever the event queue is empty, a
// frame drawn only when something needs it, and the dump written every dump_interval.
class Fast_Services : public velk::Forwarding_Loop_Services {
public:
	Fast_Services(velk::Loop_Services &real, const Driven_Switches &switches)
	    : Forwarding_Loop_Services(real), switches(switches)
	{
		if (switches.fast_frames > 0) {
			fast_now = velk::real_ticks();
			velk::set_tick_source(fast_clock);
			tav::sprock::internal::set_tick_source(fast_platform_clock);
			tav::gfx::internal::set_notification_clock(fast_platform_clock);
		}
		key_figure = {};
		frames_drawn = 0;
		previous_frame_handler = std::signal(SIGUSR1, ask_for_frame);
	}
	~Fast_Services() override
	{
		std::signal(SIGUSR1, previous_frame_handler == SIG_ERR ? SIG_DFL : previous_frame_handler);
		if (switches.fast_frames > 0) {
			velk::set_tick_source(nullptr);
			tav::sprock::internal::set_tick_source(nullptr);
			tav::gfx::internal::set_notification_clock(nullptr);
		}
	}

	bool poll_event(SDL_Event &event) override
	{
		while (true) {
			if (real.poll_event(event)) {
				note_key(event);
				return true;
			}
			// On the fast clock a key held holds the clock: a press and its release are taken
			// in the same game instant however late a loaded machine delivers the release, so
			// a tap never walks on or repeats. The release always comes: the window losing the
			// keyboard releases every key held. On the real clock a key held walks on, as a
			// player's does.
			if (switches.fast_frames <= 0 || keys_down.empty())
				break;
			SDL_WaitEvent(nullptr);
		}
		iterations++;
		if (switches.fast_frames > 0)
			fast_now = start + iterations * 1000 / std::max(1, tav::sprock::logic_rate);
		// On the loop's clock, not the game's: the game clock stands still while the quit
		// question is open, and a driver must see the question to answer it.
		const velk::Ticks now = velk::real_ticks();
		if (!switches.dump_path.empty() && now >= next_dump) {
			write_state_dump(switches.dump_path);
			next_dump = now + dump_interval;
		}
		return false;
	}

	// With the fast clock a frame is drawn only when something needs it: one in every
	// fast_frames iterations to show the game going, a screen coming in (its transition runs as
	// it is drawn, and it takes no presses before), one in every frames_while_drawing_needed
	// while a battle or a dialogue box shows (left undrawn, a box stops taking its
	// confirmations and a sea battle stops taking turns: the story stalls), and a frame asked
	// for.
	bool wants_frame() override
	{
		if (!real.wants_frame())
			return false;
		if (switches.fast_frames <= 0 || iterations % switches.fast_frames == 0 || frame_asked)
			return true;
		for (const tav::gui::GUI *screen : tav::sprock::guis)
			if (screen->is_transitioning_in())
				return true;
		const bool story_waits_on_drawing =
		    velk::globals && (velk::globals->battle_game || first_box_shown(velk::globals->area_game));
		return story_waits_on_drawing && iterations % frames_while_drawing_needed == 0;
	}
	void present() override
	{
		real.present();
		frames_drawn++;
		frame_asked = 0;
	}

	// The logic of the ticks due, timed for the figures; each tick counts as an equal share.
	void logic_begins() override
	{
		if (!switches.dump_path.empty())
			logic_began = Steady::now();
	}
	void logic_ends(int ticks) override
	{
		if (switches.dump_path.empty() || ticks <= 0)
			return;
		const std::int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - logic_began).count();
		tick_figure.ticks += ticks;
		tick_figure.total_ns += took;
		tick_figure.worst_ns = std::max(tick_figure.worst_ns, took / ticks);
	}

private:
	// A battle or a dialogue box moves on only when drawn now and then.
	static constexpr int frames_while_drawing_needed = 30;

	void note_key(const SDL_Event &event)
	{
		if (event.type == SDL_KEYUP) {
			std::erase(keys_down, event.key.keysym.sym);
		}
		else if (event.type == SDL_KEYDOWN && !event.key.repeat) {
			if (std::find(keys_down.begin(), keys_down.end(), event.key.keysym.sym) == keys_down.end())
				keys_down.push_back(event.key.keysym.sym);
			key_figure.presses++;
			judge_press();
		}
		key_figure.held = static_cast<int>(keys_down.size());
	}

	// Whether the game can take a press now, judged before it is handed on (whatever the press
	// then does: a step into a wall is a press taken).
	void judge_press()
	{
		velk::Globals *g = velk::globals;
		bool taken = true;
		if (!tav::sprock::guis.empty()) {
			taken = tav::sprock::guis.back()->takes_presses();
		}
		else if (!g || g->is_mini_paused()) {
			taken = false;
		}
		else if (!g->battle_game && !g->menu_game && !g->shop_game && area_leader()) {
			if (first_box_shown(g->area_game))
				taken = true;
			else if (!party_takes_presses())
				taken = false;
		}
		if (!taken)
			key_figure.not_taken++;
	}

	const Driven_Switches switches;
	velk::Ticks start = velk::real_ticks();
	std::int64_t iterations = 0;
	velk::Ticks next_dump = 0;
	Steady::time_point logic_began;
	std::vector<SDL_Keycode> keys_down;
	void (*previous_frame_handler)(int) = SIG_DFL;
};

} // namespace

Driven_Switches read_driven_switches(const std::vector<std::string> &args)
{
	Driven_Switches switches;
	std::string frames;
	if (switch_value(args, "fast-clock", frames, switches.error)) {
		char *end = nullptr;
		const long n = std::strtol(frames.c_str(), &end, 10);
		if (end == frames.c_str() || *end != '\0' || n < 1 || n > 1000)
			switches.error = "+fast-clock takes a number of loop iterations a frame is shown in, 1 to 1000";
		else
			switches.fast_frames = static_cast<int>(n);
	}
	switch_value(args, "state-dump", switches.dump_path, switches.error);
	return switches;
}

bool run_loop(const Driven_Switches &switches)
{
	if (switches.fast_frames == 0 && switches.dump_path.empty())
		return velk::go();
	Fast_Services services(velk::get_platform_loop_services(), switches);
	work_timed = !switches.dump_path.empty();
	const bool ran = velk::go(services);
	work_timed = false;
	if (!switches.dump_path.empty())
		write_state_dump(switches.dump_path);
	return ran;
}

std::unique_ptr<velk::Loop_Services> make_driven_services(velk::Loop_Services &real, const Driven_Switches &switches)
{
	return std::make_unique<Fast_Services>(real, switches);
}

bool timing_work()
{
	return work_timed;
}

void note_work_time(Timed_Work work, std::chrono::steady_clock::duration took)
{
	Work_Figure &figure = figure_of(work);
	const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
	figure.count++;
	std::int64_t longest = figure.longest_ns.load();
	while (ns > longest && !figure.longest_ns.compare_exchange_weak(longest, ns)) {
	}
}

std::string state_dump_text()
{
	std::ostringstream out;
	velk::Globals *g = velk::globals;
	out << "time: " << velk::Globals::get_ticks() << "\n";
	out << "loop_time: " << velk::real_ticks() << "\n";
	velk::Area_Game *area_game = g ? g->area_game : nullptr;
	velk::Area *area = area_game ? area_game->get_current_area() : nullptr;
	out << "area: " << (area ? area->get_name() : "-") << "\n";
	velk::Map_Entity *leader = area ? area_game->get_player(0) : nullptr;
	if (leader)
		out << "tile: " << leader->get_position().x << " " << leader->get_position().y << " "
		    << static_cast<int>(leader->get_direction()) << "\n";
	else
		out << "tile: -\n";
	const bool moving = leader && (leader->get_offset().x != 0 || leader->get_offset().y != 0);
	out << "moving: " << (moving ? 1 : 0) << "\n";
	// Named as the leader arrives on an exit, so a driver sees it with the arrival.
	out << "area_change: " << (area_changing() ? 1 : 0) << "\n";
	velk::Globals::Instance *instance = g ? g->instance.get() : nullptr;
	out << "milestones:";
	if (instance)
		for (int n = 0; n < instance->num_milestones(); n++)
			if (instance->is_milestone_complete(n))
				out << " " << n;
	out << "\n";
	out << "gold: " << (instance ? instance->get_gold() : 0) << "\n";
	out << "party:";
	if (instance) {
		const char *separator = " ";
		for (const velk::Player_Stats &member : instance->players) {
			const velk::Base_Stats &s = member.base;
			out << separator << member.name << " " << s.hp << "/" << s.fixed.max_hp << " " << s.mp << "/"
			    << s.fixed.max_mp << " " << member.level;
			separator = "; ";
		}
	}
	out << "\n";
	// What each member wears: "<name> <weapon id> <armour id>", 0 for nothing.
	out << "equipment:";
	if (instance) {
		const char *separator = " ";
		for (const velk::Player_Stats &member : instance->players) {
			out << separator << member.name << " " << member.weapon.id << " " << member.armour.id;
			separator = "; ";
		}
	}
	out << "\n";
	out << "bag:";
	if (instance)
		for (const velk::Object &object : instance->inventory.get_all())
			if (object.type != velk::OBJECT_NONE && object.quantity > 0)
				out << " " << static_cast<int>(object.type) << ":" << object.id << "x" << object.quantity;
	out << "\n";
	out << "battle: " << (g && g->battle_game ? stable_name(encounter_name(*g->battle_game)) : "-") << "\n";
	// Named in the same dump as the step whose roll made the battle.
	out << "battle_coming: " << (battle_coming(area_game) ? 1 : 0) << "\n";
	out << battle_lines(g ? g->battle_game : nullptr);
	out << "screen: " << (tav::sprock::guis.empty() ? "-" : stable_name(screen_name(*tav::sprock::guis.back()))) << "\n";
	// A screen coming in, sliding or going out drops presses: a driver waits for 1 before it presses.
	if (tav::sprock::guis.empty())
		out << "screen_ready: -\n";
	else
		out << "screen_ready: " << (tav::sprock::guis.back()->takes_presses() ? 1 : 0) << "\n";
	const int row = selected_row(tav::sprock::guis.empty() ? nullptr : tav::sprock::guis.back());
	out << "row: " << (row < 0 ? "-" : std::to_string(row + 1)) << "\n";
	const Dialogue_Step *box = nullptr;
	if (g) {
		box = first_box_shown(g->battle_game);
		if (box == nullptr)
			box = first_box_shown(area_game);
	}
	out << "dialogue: " << (box ? one_line(box->get_text()) : "-") << "\n";
	out << "dialogue_paged: " << (box ? std::to_string(box->get_offset()) : "-") << "\n";
	out << "keys: " << key_figure.presses << " " << key_figure.not_taken << " " << key_figure.held << "\n";
	out << "frames: " << frames_drawn << "\n";
	out << figure_lines();
	return out.str();
}

bool write_state_dump(const std::string &path)
{
	const std::string temporary = path + ".new";
	{
		std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
		file << state_dump_text();
		if (!file.flush()) {
			tav::util::errormsg("The state dump cannot be written to %s\n", temporary.c_str());
			return false;
		}
	}
	std::error_code error;
	std::filesystem::rename(temporary, path, error);
	if (error) {
		tav::util::errormsg("The state dump cannot be moved to %s: %s\n", path.c_str(), error.message().c_str());
		return false;
	}
	return true;
}
