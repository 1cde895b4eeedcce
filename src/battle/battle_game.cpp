// The game's battle: hit rules, the dialogue queue, the engine's hooks and the battle screen.
#include "battle/battle_game.h"

#include <cstdint>

#include "battle/battle_panels.h"
#include "battle/battle_rules.h"
#include "battle/hit_effect.h"
#include "battle/party_member.h"
#include "battle/transitions.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "menus/dialogs.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/primitives.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area_game.h"
#include "velk/battle_enemy.h"
#include "velk/battle_player.h"
#include "velk/generic_callback_step.h"
#include "velk/input.h"
#include "velk/map_entity.h"
#include "velk/pause_task_step.h"
#include "velk/special_number_step.h"
#include "velk/stats.h"
#include "velk/system.h"
#include "velk/task.h"

using tav::util::Point;
using tav::util::Size;

namespace {

// Translation id of the retry question and the achievement number reported for lucky hits.
constexpr int retry_question_text_id = 1331;
constexpr int lucky_hits_achievement = 1;
// Palette indices for the miss text and its shadow.
constexpr int miss_colour = 13;
constexpr int miss_shadow = 27;

// Builds the rules' view of a fighter from its stats and defending state. Only player entities
// with player stats also get weapon and armour stats, pointing into that member, so the result is
// only usable while the member exists.
battle_rules::Fighter fighter_of(velk::Battle_Entity *entity)
{
	battle_rules::Fighter fighter;
	fighter.base = entity->get_stats();
	fighter.defending = entity->is_defending();
	if (entity->get_type() == velk::Battle_Entity::PLAYER) {
		if (velk::Player_Stats *member = static_cast<velk::Battle_Player *>(entity)->get_player_stats()) {
			fighter.weapon = &member->weapon.stats;
			fighter.armour = &member->armour.stats;
		}
	}
	return fighter;
}

// Where a fighter is drawn, for the marks over it.
Point<int> drawn_position(velk::Battle_Entity *entity)
{
	// Players use their float draw position, truncated; any other entity is treated as a
	// Battle_Enemy.
	if (entity->get_type() == velk::Battle_Entity::PLAYER) {
		Point<float> p = static_cast<velk::Battle_Player *>(entity)->get_draw_pos();
		return {static_cast<int>(p.x), static_cast<int>(p.y)};
	}
	return static_cast<velk::Battle_Enemy *>(entity)->get_position();
}

// May be null; every caller checks before drawing text.
tav::gfx::Font *font()
{
	return tav::sprock::font;
}

// The fill is a banded gradient, finished with end_bander before the primitive batch that draws
// the inner and outer one-pixel borders. Callers pass three nested rectangles, each reaching one
// pixel beyond the previous.
void draw_box(Point<int> fill_pos, Size<int> fill_size, Point<int> inner_pos, Size<int> inner_size,
	Point<int> outer_pos, Size<int> outer_size)
{
	using namespace battle_panels;
	const SDL_Color *palette = tav::sprock::palette;
	SDL_Color *corners = start_bander(num_bands(fill_size.h), palette[box_fill_top], palette[box_fill_bottom], 1.0f);
	tav::gfx::draw_filled_rectangle(corners, Point<float>(fill_pos), Size<float>(fill_size));
	end_bander();
	tav::gfx::draw_primitives_start();
	tav::gfx::draw_rectangle(palette[box_inner_border], Point<float>(inner_pos), Size<float>(inner_size), 1);
	tav::gfx::draw_rectangle(palette[box_outer_border], Point<float>(outer_pos), Size<float>(outer_size), 1);
	tav::gfx::draw_primitives_end();
}

// The shadow is enabled for this draw only and then disabled, so other users of the shared font
// don't inherit it.
void draw_shadowed_text(int palette_index, const std::string &text, Point<int> pos)
{
	if (!font())
		return;
	font()->enable_shadow(tav::sprock::palette[battle_panels::text_shadow], tav::gfx::Font::DROP_SHADOW);
	font()->draw(tav::sprock::palette[palette_index], text, Point<float>(pos));
	font()->disable_shadow();
}

// Compares pointers, not names.
bool contains(const std::vector<velk::Battle_Entity *> &list, const velk::Battle_Entity *entity)
{
	for (const velk::Battle_Entity *e : list)
		if (e == entity)
			return true;
	return false;
}

} // namespace

// Null when there are no globals or the running battle is not a Ferrowyn_Battle_Game.
Ferrowyn_Battle_Game *current_battle()
{
	return velk::globals ? dynamic_cast<Ferrowyn_Battle_Game *>(velk::globals->battle_game) : nullptr;
}

void show_panels(velk::Battle_Game *battle, bool shown)
{
	battle->show_enemy_stats(shown);
	battle->show_player_stats(shown);
}

// Queues a task of two steps: the number, then a battle_hit_callback step monitoring it. The text
// sits three quarters of a tile across from the decoration offset, 12 pixels for 16-pixel tiles.
// Callers raise the waiting-for-hit count themselves, as show_miss does.
void show_floating_text(velk::Battle_Game *battle, velk::Battle_Entity *target, const std::string &text,
	SDL_Color colour, SDL_Color shadow, bool rise, int y_offset)
{
	const int t = tav::sprock::tile_size;
	Point<int> pos = target->get_decoration_offset(dialogs::text_width(text), {t * 3 / 4, 0}, nullptr);
	pos.y += y_offset;
	velk::Task *task = new_task_in(battle);
	auto *number = new velk::Special_Number_Step(colour, shadow, text, pos,
		rise ? velk::Special_Number_Step::MOVEMENT_RISE : velk::Special_Number_Step::MOVEMENT_JITTER, task, false);
	auto *counter = new velk::Generic_Callback_Step(velk::battle_hit_callback, battle, task);
	number->add_monitor(counter);
	task->get_steps().push_back(number);
	task->get_steps().push_back(counter);
}

Ferrowyn_Battle_Game::Ferrowyn_Battle_Game(std::string background, int frame_delay_ms) :
	velk::Battle_Game(background, frame_delay_ms)
{
	tint = tav::sprock::palette[battle_rules::tint_palette_index(background)];
}

Ferrowyn_Battle_Game::~Ferrowyn_Battle_Game() = default;

// ---- rules ----

void Ferrowyn_Battle_Game::get_lucky_misses(velk::Battle_Entity *attacker, velk::Battle_Entity *target, bool *miss,
	bool *critical)
{
	battle_rules::Luck_Outcome outcome;
	if (attacker && target) {
		battle_rules::Luck_Odds odds = battle_rules::luck_odds(fighter_of(attacker), fighter_of(target));
		if (odds.kind != battle_rules::Luck_Kind::none)
			outcome = battle_rules::decide_luck(odds, tav::util::rand(0, 1000));
	}
	if (miss)
		*miss = outcome.miss;
	if (critical)
		*critical = outcome.critical;
}

// Gives 0 when either side or its stats are missing, or on a miss, which also shows the miss text.
// A critical counts toward lucky hits only for player attackers. The element notice is shown alone
// when it is the mixed one, after the target's name for any other non-zero id, and not at all for
// 0.
int Ferrowyn_Battle_Game::get_damage(velk::Battle_Entity *attacker, velk::Battle_Entity *target, int y_offset)
{
	if (!attacker || !target || !attacker->get_stats() || !target->get_stats())
		return 0;
	bool miss = false;
	bool critical = false;
	get_lucky_misses(attacker, target, &miss, &critical);
	if (miss) {
		show_miss(target, y_offset);
		return 0;
	}
	if (critical) {
		auto *game = game_globals() ? game_globals()->game_instance() : nullptr;
		if (game && attacker->get_type() == velk::Battle_Entity::PLAYER) {
			game->lucky_hits++;
			if (battle_rules::critical_earns_achievement(game->lucky_hits))
				report_achievement(lucky_hits_achievement);
		}
		tav::gfx::add_notification(velk::translate(battle_rules::critical_text_id));
	}
	battle_rules::Damage damage =
		battle_rules::physical_damage(fighter_of(attacker), fighter_of(target), critical, tav::util::rand(0, 1000));
	const int notice = battle_rules::element_notice_text_id(damage.element_state);
	if (notice == battle_rules::mixed_element_text_id)
		tav::gfx::add_notification(velk::translate(notice));
	else if (notice != 0)
		tav::gfx::add_notification(target->get_name() + " " + velk::translate(notice));
	return damage.amount;
}

void Ferrowyn_Battle_Game::show_miss(velk::Battle_Entity *target, int y_offset)
{
	// Raises the waiting-for-hit count to match the callback step queued with the text.
	inc_waiting_for_hit(1);
	show_floating_text(this, target, velk::translate(battle_rules::miss_text_id), tav::sprock::palette[miss_colour],
		tav::sprock::palette[miss_shadow], true, y_offset);
}

// ---- the dialogue queue ----

void Ferrowyn_Battle_Game::add_dialogue(std::string tag, std::string text, velk::Dialogue_Type type,
	velk::Dialogue_Position position)
{
	// Four parallel vectors kept the same length; index 0 is the next dialogue.
	dialogue_tags.push_back(std::move(tag));
	dialogue_texts.push_back(std::move(text));
	dialogue_types.push_back(type);
	dialogue_positions.push_back(position);
}

// Starts at most one dialogue per call, and only when no hit is pending. Raising the waiting count
// afterwards holds the next dialogue back until this one's callback step runs, so queued dialogues
// play one after another.
void Ferrowyn_Battle_Game::run_dialogue_queue()
{
	if (dialogue_texts.empty() || get_waiting_for_hit() != 0 || !velk::globals)
		return;
	velk::Task *task = new_task_in(this);
	auto *counter = new velk::Generic_Callback_Step(velk::battle_hit_callback, this, task);
	task->get_steps().push_back(counter);
	velk::globals->do_dialogue(dialogue_tags.front(), dialogue_texts.front(), dialogue_types.front(),
		dialogue_positions.front(), counter);
	dialogue_tags.erase(dialogue_tags.begin());
	dialogue_texts.erase(dialogue_texts.begin());
	dialogue_types.erase(dialogue_types.begin());
	dialogue_positions.erase(dialogue_positions.begin());
	inc_waiting_for_hit(1);
}

bool Ferrowyn_Battle_Game::run()
{
	// Latches once both panels have been shown together; draw_fore shows no panels before that.
	if (get_enemy_stats_shown() && get_player_stats_shown())
		panels_seen = true;
	run_dialogue_queue();
	return velk::Battle_Game::run();
}

void Ferrowyn_Battle_Game::set_highlighted_entities(std::vector<velk::Battle_Entity *> entities)
{
	highlighted = std::move(entities);
}

tav::gfx::Image *Ferrowyn_Battle_Game::get_background() const
{
	// Null for a frame outside the list, including an empty list.
	if (background_frame < 0 || background_frame >= static_cast<int>(backgrounds.size()))
		return nullptr;
	return backgrounds[static_cast<size_t>(background_frame)].get();
}

tav::util::Rectangle<int> Ferrowyn_Battle_Game::picture_bounds() const
{
	tav::gfx::Image *picture = get_background();
	// An empty rectangle when there is no picture, which makes cover_beside_picture skip its bars.
	if (picture == nullptr)
		return {};
	return {get_offset(), picture->size};
}

// ---- the engine's hooks ----

velk::Battle_Player *Ferrowyn_Battle_Game::create_player(int index)
{
	return new Ferrowyn_Battle_Player(index);
}

void Ferrowyn_Battle_Game::start_transition_in()
{
	// Without an area game this battle registers itself in the globals and starts at once.
	// Otherwise one task in the area game pauses the leader's input, runs the transition and
	// resumes the input, in that order.
	velk::Battle_Game::start_transition_in();
	velk::Area_Game *area_game = velk::globals ? velk::globals->area_game : nullptr;
	if (!area_game) {
		// No map to cover (a battle fought on its own): it begins at once.
		if (velk::globals) {
			velk::globals->battle_game = this;
			start();
		}
		return;
	}
	velk::Map_Entity *leader = area_game->get_player(0);
	velk::Task *input_task = leader && leader->get_input_step() ? leader->get_input_step()->get_task() : nullptr;
	velk::Task *task = new_task_in(area_game);
	if (input_task)
		task->get_steps().push_back(new velk::Pause_Task_Step(input_task, true, task));
	task->get_steps().push_back(new Battle_Transition_In_Step(this, task));
	if (input_task)
		task->get_steps().push_back(new velk::Pause_Task_Step(input_task, false, task));
}

void Ferrowyn_Battle_Game::start_transition_out()
{
	// The retry flag is cleared before the outgoing transition is queued.
	if (velk::globals)
		velk::globals->retrying_boss = false;
	velk::Task *task = new_task_in(this);
	task->get_steps().push_back(new Battle_Transition_Out_Step(task));
}

void Ferrowyn_Battle_Game::start_hit_effect(velk::Battle_Entity *target)
{
	// Same pattern as show_floating_text: the effect step, then a monitoring callback step, with
	// the waiting count raised by one.
	if (!target)
		return;
	velk::Task *task = new_task_in(this);
	auto *hit = new Hit_Step(target, 0, task);
	auto *counter = new velk::Generic_Callback_Step(velk::battle_hit_callback, this, task);
	hit->add_monitor(counter);
	task->get_steps().push_back(hit);
	task->get_steps().push_back(counter);
	inc_waiting_for_hit(1);
}

void Ferrowyn_Battle_Game::show_retry_boss_gui()
{
	// The answer arrives through retry_boss_callback once the question closes.
	auto *question =
		new Yes_No_GUI(velk::translate(retry_question_text_id), true, retry_boss_callback, nullptr, true);
	question->hook_omnipresent(true, false);
	tav::sprock::guis.push_back(question);
}

void Ferrowyn_Battle_Game::retry_boss_callback(void *data)
{
	// The answer is yes only for a non-null result that says yes and was not cancelled; the
	// current battle is then told a choice was received.
	auto *result = static_cast<Yes_No_Result *>(data);
	if (velk::globals)
		velk::globals->retry_boss_answer = result && result->yes && !result->cancelled;
	if (velk::globals && velk::globals->battle_game)
		velk::globals->battle_game->set_retry_boss_choice_received(true);
}

// ---- drawing ----

void Ferrowyn_Battle_Game::draw()
{
	// The frame is recomputed from the ticks on every draw. Drawing goes in layers: every entity's
	// back, then each entity with its status mark, then the base game, then every entity's fore.
	background_frame = battle_panels::background_frame(velk::Globals::get_ticks(), start_time, frame_delay,
		static_cast<int>(backgrounds.size()));
	if (tav::gfx::Image *picture = get_background())
		picture->draw(Point<float>(get_offset()));

	for (size_t i = 0; i < entities.size(); i++)
		entities[i]->draw_back();
	for (size_t i = 0; i < entities.size(); i++) {
		entities[i]->draw();
		draw_status_marks(entities[i].get());
	}
	velk::Game::draw();
	for (size_t i = 0; i < entities.size(); i++)
		entities[i]->draw_fore();
}

void Ferrowyn_Battle_Game::draw_status_marks(velk::Battle_Entity *entity)
{
	velk::Base_Stats *stats = entity->get_stats();
	// Only status 1 and the blind status get a mark, and only for entities with a sprite. Status 1
	// uses the globals' poison_sprite; blind uses the game's blind_sprite.
	if (!stats || (stats->status != 1 && stats->status != battle_rules::status_blind) || !entity->get_sprite())
		return;
	tav::gfx::Sprite *mark = nullptr;
	if (stats->status == 1 && velk::globals)
		mark = velk::globals->poison_sprite.get();
	else if (stats->status == battle_rules::status_blind && game_globals())
		mark = game_globals()->blind_sprite.get();
	tav::gfx::Image *image = mark ? mark->get_current_image() : nullptr;
	if (!image)
		return;
	Point<int> tl, br;
	entity->get_sprite()->get_bounds(tl, br);
	Point<int> pos = battle_panels::status_mark_position(drawn_position(entity), tl, br, image->size,
		stats->status == battle_rules::status_blind);
	image->draw(Point<float>(pos));
}

void Ferrowyn_Battle_Game::draw_fore()
{
	// The bars are painted after the base foreground, so anything it drew outside the picture is
	// covered. At game over the font batch is ended before the screen is cleared to the fade
	// colour.
	velk::Battle_Game::draw_fore();
	cover_beside_picture();
	if (!panels_seen)
		return;
	if (get_enemy_stats_shown())
		draw_enemy_panel();
	if (get_player_stats_shown())
		draw_party_panel();
	draw_indicator();
	const int delay = velk::globals ? velk::globals->gameover_delay : 0;
	if (battle_panels::gameover_screen_shown(is_gameover(), velk::Globals::get_ticks(), gameover_time, delay)) {
		if (font())
			font()->end_batch();
		tav::gfx::clear(velk::globals->gameover_fade_colour);
	}
}

void Ferrowyn_Battle_Game::cover_beside_picture()
{
	const tav::util::Rectangle<int> picture = picture_bounds();
	if (picture.w <= 0 || picture.h <= 0)
		return;
	// The effects draw where their figures take them, some through images of their own: painting
	// the bars again keeps whatever reached beyond the picture out of them, however it was drawn.
	const Point<float> at(picture.pos());
	const Size<float> size(picture.size());
	const Size<float> screen(tav::sprock::screen_size);
	// With a 320x180 screen and a 288x160 picture at (16,10), the bars are 320x10 on top, 320x10
	// from y 170, and 16x160 on each side from x 0 and x 304. Bars with no width or height are
	// skipped.
	const float below = at.y + size.h;
	const float right = at.x + size.w;
	const struct {
		Point<float> at;
		Size<float> size;
	} bars[] = {
		{{0, 0}, {screen.w, at.y}},
		{{0, below}, {screen.w, screen.h - below}},
		{{0, at.y}, {at.x, size.h}},
		{{right, at.y}, {screen.w - right, size.h}},
	};
	for (const auto &bar : bars)
		if (bar.size.w > 0 && bar.size.h > 0)
			tav::gfx::draw_filled_rectangle(tav::sprock::black, bar.at, bar.size);
}

void Ferrowyn_Battle_Game::draw_enemy_panel()
{
	const int lh = font() ? font()->get_height() : 0;
	const battle_panels::Layout l = battle_panels::layout(tav::sprock::screen_size, lh);
	std::vector<std::string> names;
	std::vector<velk::Battle_Entity *> all = get_all_entities();
	for (velk::Battle_Entity *e : all)
		if (e->get_type() == velk::Battle_Entity::ENEMY)
			names.push_back(e->get_name());
	const velk::Battle_Entity *acting_fighter =
		(turn >= 0 && turn < static_cast<int>(all.size())) ? all[static_cast<size_t>(turn)] : nullptr;

	draw_box({l.mx + 2, l.py + 1}, {l.pw - 4, l.ph - 4}, {l.mx + 1, l.py}, {l.pw - 2, l.ph - 2}, {l.mx, l.py - 1},
		{l.pw, l.ph});
	int line = 0;
	for (const battle_panels::Name_Count &row : battle_panels::count_names(names)) {
		bool lit = false;
		for (const velk::Battle_Entity *e : highlighted)
			lit = lit || (e && e->get_name() == row.name);
		const bool their_turn = acting_fighter && acting_fighter->get_name() == row.name;
		const int y = l.line_y(line++);
		const int colour = battle_panels::enemy_row_colour(lit, their_turn);
		draw_shadowed_text(colour, row.name, {l.mx + 3, y});
		const std::string count = std::to_string(row.count);
		draw_shadowed_text(colour, count, {l.mx + l.pw - 3 - 1 - dialogs::text_width(count), y});
	}
}

void Ferrowyn_Battle_Game::draw_party_panel()
{
	const int lh = font() ? font()->get_height() : 0;
	const battle_panels::Layout l = battle_panels::layout(tav::sprock::screen_size, lh);
	const int px = l.party_x();
	draw_box({px + 1, l.py + 1}, {l.pw - 3, l.ph - 4}, {px, l.py}, {l.pw - 1, l.ph - 2}, {px - 1, l.py - 1},
		{l.pw + 1, l.ph});
	const General_Resources &resources = general_resources();
	const int right = px + l.pw - 3;
	const int slot = dialogs::text_width("5555");
	std::vector<velk::Battle_Entity *> party = get_players();
	for (size_t i = 0; i < party.size(); i++) {
		velk::Battle_Entity *member = party[i];
		velk::Base_Stats *stats = member->get_stats();
		if (!stats)
			continue;
		const int y = l.line_y(static_cast<int>(i));
		const int colour = battle_panels::party_row_colour(contains(highlighted, member),
			static_cast<int>(i) == turn, stats->hp, stats->fixed.max_hp);
		tav::gfx::Image *portrait = i == 0 ? resources.mini_wren : (i == 1 ? resources.mini_brann : nullptr);
		if (portrait)
			draw_shadowed_image(tav::sprock::palette[battle_panels::text_shadow], portrait,
				{static_cast<float>(px + 2), static_cast<float>(y + 2)}, tav::gfx::Font::DROP_SHADOW);
		const std::string current = std::to_string(stats->hp) + "/";
		draw_shadowed_text(colour, current, {right - slot - 2 - dialogs::text_width(current), y});
		draw_shadowed_text(colour, std::to_string(stats->fixed.max_hp), {right - slot - 1, y});
	}
}

void Ferrowyn_Battle_Game::draw_indicator()
{
	if (!is_indicator_shown())
		return;
	const int lh = font() ? font()->get_height() : 0;
	const battle_panels::Layout l = battle_panels::layout(tav::sprock::screen_size, lh);
	const int w = dialogs::text_width(get_indicator());
	const int x = battle_panels::indicator_x(get_indicator_flag(), w, tav::sprock::screen_size.w, l.mx);
	const int y = l.my;
	draw_box({x + 2, y + 2}, {w + 3, lh + 2}, {x + 1, y + 1}, {w + 5, lh + 4}, {x, y}, {w + 7, lh + 6});
	draw_shadowed_text(battle_panels::row_plain, get_indicator(), {x + 3, y + 3});
}

void Ferrowyn_Battle_Game::draw_cost_box(const std::string &text)
{
	if (!font())
		return;
	const int lh = font()->get_height();
	const battle_panels::Layout l = battle_panels::layout(tav::sprock::screen_size, lh);
	const int w = dialogs::text_width(text);
	draw_box({l.mx + 2, l.py - lh - 4}, {w + 3, lh + 2}, {l.mx + 1, l.py - lh - 5}, {w + 5, lh + 4},
		{l.mx, l.py - lh - 6}, {w + 7, lh + 6});
	font()->draw(SDL_Color{255, 255, 255, 255}, text, Point<float>(Point<int>{l.mx + 3, l.py - lh - 3}));
}

void Ferrowyn_Battle_Game::draw_selection_arrow(velk::Battle_Entity *entity)
{
	tav::gfx::Image *arrow = game_globals() ? game_globals()->selection_arrow.get() : nullptr;
	if (!entity || !arrow)
		return;
	tav::gfx::Image *frame = entity->get_sprite() ? entity->get_sprite()->get_current_image() : nullptr;
	const int frame_h = frame ? frame->size.h : 0;
	Point<int> offset = battle_panels::selection_arrow_offset(tav::sprock::tile_size, frame_h, arrow->size.h);
	// The image points left: as it is right of an enemy, flipped left of a party member (flags 1).
	int flags = 0;
	Point<int> pos = entity->get_decoration_offset(arrow->size.w, offset, &flags);
	start_pulse_brighten(0.25f, false, true, 500);
	arrow->draw(Point<float>(pos), flags);
	end_pulse_brighten();
}
