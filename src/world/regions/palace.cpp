// The palace: its entrance hall, the two torch-lit cellars and the audience hall.
#include "world/regions/palace.h"

#include <algorithm>

#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/instance.h"
#include "core/question_step.h"
#include "core/story/area_script.h"
#include "core/story/scroll_steps.h"
#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/primitives.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/check_positions_step.h"
#include "velk/chest.h"
#include "velk/generic_callback_step.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/give_object_step.h"
#include "velk/input.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "velk/npc.h"
#include "velk/output.h"
#include "velk/pause_presses_step.h"
#include "velk/play_animation_step.h"
#include "velk/play_sound_step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/wait_step.h"
#include "world/area_game.h"
#include "world/regions/credits.h"
#include "world/scene_walk_step.h"
#include "world/script_kit.h"

using tav::util::Point;

namespace {

using script_kit::make_object;
using script_kit::notice;
using script_kit::pages;
using script_kit::say;
using script_kit::speech;
using script_kit::add_chest;
using script_kit::add_npc;
using script_kit::put_on_map;
using script_kit::set_sprite;

// Speakers.
constexpr int text_prisoner = 1121;

// The Scroll Dealer.
constexpr int text_offer_heal_plus = 1115;
// The dealer offers one scroll at a time: Cure for 100 until the party has it, then Heal Plus for
// 250.
constexpr int text_offer_cure = 1120;
constexpr int text_heal_plus_later = 1553;
constexpr int cure_scroll_item = 7;
constexpr int cure_scroll_price = 100;
constexpr int heal_plus_scroll_item = 12;
constexpr int heal_plus_scroll_price = 250;

// The prisoners' lines.
constexpr int text_prisoner_lines[2] = {1122, 1124};

// The east cellar's chest: the Shank.
constexpr int shank_weapon = 4;

// The pendant scene.
constexpr int vampire_pendant_special = 4;
constexpr int vampire_achievement = 2;
// The name under which the pendant's ability is added to the saved instance.
const char *const vbolt = "vBolt";
constexpr int text_ability_gained = 1182;
constexpr int text_ability_hint = 1183;

// Both cellars' torchlight: a wash of palette colour 11 and the braziers' holes of light.
constexpr int torchlight_palette_entry = 11;
// Both cellars draw their light on this post-draw layer.
constexpr int torchlight_layer = 3;

// A character with no lines of its own, drawn with a sprite the script loads.
velk::Map_Entity *add_figure(velk::Area *area, const std::string &name, const std::string &sprite, Point<int> tile,
	bool paces)
{
	auto *figure = new velk::Map_Entity(name);
	if (paces) {
		// Pacing figures wander around their own start tile; others stand still.
		figure->set_wanders(true, true, false, false, tile, 1);
	}
	set_sprite(figure, sprite);
	if (paces) {
		// Pacing figures move at half their normal speed, applied after the sprite is set.
		figure->set_speed(figure->get_speed() * 0.5f);
	}
	put_on_map(area, figure, tile, velk::DIRECTION_SOUTH);
	return figure;
}

void report_vampire_achievement(void *)
{
	// Shaped as a void(void*) callback so a generic callback step can run it with a null argument.
	report_achievement(vampire_achievement);
}

// Keeps direction keys held while entering from walking the leader on once presses resume.
void clear_input_stash(velk::Map_Entity *leader)
{
	// All four held-direction flags are cleared, so keys still held from the walk in do not move
	// the leader once the scene resumes presses.
	if (leader && leader->get_input_step()) {
		leader->get_input_step()->set_stash(false, false, false, false);
	}
}

// The palace cellars' look: a wash of torchlight colour over everything, then the braziers'
// holes of light in a second, fainter wash.
void draw_cellar_light(Area_Hooks_Ferrowyn &script, Point<float> offset, const std::vector<Point<float>> &torches)
{
	// Example: a palette red of 200 gives a wash red of 50; every channel is scaled by 0.25 and
	// the alpha is 63.
	const SDL_Color p = tav::sprock::palette[torchlight_palette_entry];
	const SDL_Color wash{static_cast<unsigned char>(p.r * 0.25f), static_cast<unsigned char>(p.g * 0.25f),
		static_cast<unsigned char>(p.b * 0.25f), 63};
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	// The wash covers the whole screen from the origin in screen space, so the camera offset does
	// not move it.
	tav::gfx::draw_filled_rectangle(wash, Point<float>(0, 0),
		tav::util::Size<float>(static_cast<float>(screen.w), static_cast<float>(screen.h)));
	// Only the torch tiles and the camera offset are passed to draw_torches; the other arguments
	// are fixed for both cellars.
	script.draw_torches(p, offset, torches, {}, false, 0, false);
}

std::vector<Point<float>> torch_tiles(const Area_Hooks_Ferrowyn &script, const std::vector<std::string> &names)
{
	std::vector<Point<float>> tiles;
	for (const std::string &name : names) {
		// Names are looked up in the area's place table, and tile coordinates are turned into
		// floats for drawing.
		const Point<int> tile = script.place(name);
		tiles.push_back(Point<float>(static_cast<float>(tile.x), static_cast<float>(tile.y)));
	}
	return tiles;
}

} // namespace

namespace palace {

// Checked in order: Cure first, then Heal Plus, which waits for the cellar. Example: with Cure
// owned, no Heal Plus and the cellar not found, the answer is heal_plus_later.
Scroll_Offer scroll_offer(bool has_cure, bool has_heal_plus, bool cellar_found)
{
	if (!has_cure) {
		return Scroll_Offer::cure;
	}
	if (!has_heal_plus) {
		return cellar_found ? Scroll_Offer::heal_plus : Scroll_Offer::heal_plus_later;
	}
	return Scroll_Offer::nothing_more;
}

bool party_has_scroll_or_spell(int item_id, const std::string &spell)
{
	// No globals or no saved instance counts as not having it.
	velk::Globals::Instance *saved = velk::globals ? velk::globals->instance.get() : nullptr;
	if (saved == nullptr) {
		return false;
	}
	// find returns a non-negative index when the item is in the inventory.
	if (saved->inventory.find(make_object(velk::OBJECT_ITEM, item_id, 1)) >= 0) {
		return true;
	}
	// Knowing the spell counts too, so a party that has learned it is not sold the scroll.
	for (const velk::Player_Stats &member : saved->players) {
		const std::vector<std::string> known = member.base.get_spells();
		if (std::find(known.begin(), known.end(), spell) != known.end()) {
			return true;
		}
	}
	return false;
}

// Example: cellar found but pendant not given gives "hh"; every other combination gives "palace1".
std::string audience_hall_exit(bool cellar_found, bool pendant_given)
{
	if (pendant_given) {
		return "palace1";
	}
	return cellar_found ? "hh" : "palace1";
}

} // namespace palace

// ---- the entrance hall ----

Area_Hooks_Palace1::Area_Hooks_Palace1(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_Palace1::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	// The soldiers are created only on a fresh entry; a loaded hall already holds them.
	if (was_loaded || area == nullptr) {
		return true;
	}
	// Soldiers 1 to 4 are named "soldier1" to "soldier4", each at its place and with a dialogue
	// key ending in "-1" to "-4".
	for (int i = 1; i <= 4; i++) {
		const std::string name = "soldier" + std::to_string(i);
		add_npc(area, name, "Soldier", "soldier", "soldier_palace1-" + std::to_string(i), place(name), velk::DIRECTION_SOUTH);
	}
	return true;
}

void Area_Hooks_Palace1::started()
{
	// Only a Ferrowyn area game has a fade-out colour; the next fade-out is set to black before
	// the base's started() runs.
	if (auto *game = dynamic_cast<Ferrowyn_Area_Game *>(velk::globals ? velk::globals->area_game : nullptr)) {
		game->set_next_fadeout_colour(tav::sprock::black);
	}
	Area_Hooks_Ferrowyn::started();
}

// ---- the west cellar ----

Area_Hooks_PalaceB1::Area_Hooks_PalaceB1(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_PalaceB1::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (area == nullptr) {
		return true;
	}
	if (was_loaded) {
		dealer = area->find_entity("Scroll Dealer");
	}
	else {
		dealer = add_figure(area, "Scroll Dealer", "scroll_dealer", place("scroll_dealer"), false);
	}
	// Watched after either branch, so a found or created dealer is forgotten if it leaves the map.
	watch(&dealer);
	return true;
}

bool Area_Hooks_PalaceB1::activate(velk::Map_Entity *, velk::Map_Entity *activated)
{
	if (activated == nullptr || activated != dealer) {
		return false;
	}
	// The offer is worked out again on each talk from the current inventory, spells and cellar
	// milestone.
	const palace::Scroll_Offer offer =
		palace::scroll_offer(palace::party_has_scroll_or_spell(cure_scroll_item, "Cure"),
			palace::party_has_scroll_or_spell(heal_plus_scroll_item, "Heal Plus"),
			milestone(palace::milestone_cellar_found));
	if (offer == palace::Scroll_Offer::heal_plus_later) {
		say(text_scroll_dealer, text_heal_plus_later);
		return true;
	}
	if (offer == palace::Scroll_Offer::nothing_more) {
		say(text_scroll_dealer, text_dealer_nothing_more);
		return true;
	}
	// Anything past the two early returns is cure or heal_plus; the flag picks item and price,
	// e.g. Heal Plus is item 12 for 250.
	const bool cure = offer == palace::Scroll_Offer::cure;
	const int item = cure ? cure_scroll_item : heal_plus_scroll_item;
	const int price = cure ? cure_scroll_price : heal_plus_scroll_price;
	Buy_Scroll_Step *sale = nullptr;
	// The queued steps pause presses, run the sale, then resume presses; sale is set inside the
	// lambda and then handed to do_question.
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		sale = new Buy_Scroll_Step(item, price, task);
		return {new velk::Pause_Presses_Step(true, false, task), sale, new velk::Pause_Presses_Step(false, false, task)};
	});
	do_question(speaker_tag(text_scroll_dealer), velk::translate(cure ? text_offer_cure : text_offer_heal_plus),
		velk::DIALOGUE_SPEECH, yes_no_answers(), sale);
	return true;
}

std::vector<int> Area_Hooks_PalaceB1::get_post_draw_layers()
{
	std::vector<int> layers = Area_Hooks_Ferrowyn::get_post_draw_layers();
	layers.push_back(torchlight_layer);
	return layers;
}

void Area_Hooks_PalaceB1::post_draw(int layer, Point<float> offset)
{
	Area_Hooks_Ferrowyn::post_draw(layer, offset);
	// The west cellar lights two braziers; the east cellar three.
	if (layer == torchlight_layer) {
		draw_cellar_light(*this, offset, torch_tiles(*this, {"torch_west", "torch_east"}));
	}
}

// ---- the east cellar ----

Area_Hooks_PalaceB2::Area_Hooks_PalaceB2(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

bool Area_Hooks_PalaceB2::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (area == nullptr) {
		return true;
	}
	if (was_loaded) {
		// A loaded cellar already holds its prisoners; either may be null if it is not found.
		prisoners[0] = area->find_entity("prisoner1");
		prisoners[1] = area->find_entity("prisoner2");
	}
	else {
		add_chest(area, "chest", place("chest"), make_object(velk::OBJECT_WEAPON, shank_weapon, 1));
		add_npc(area, "soldier", "Soldier", "soldier", "soldier_palaceb2", place("soldier"), velk::DIRECTION_SOUTH);
		prisoners[0] = add_figure(area, "prisoner1", "prisoner1", place("prisoner1"), true);
		prisoners[1] = add_figure(area, "prisoner2", "prisoner2", place("prisoner2"), true);
	}
	// Both slots are watched, so a removed prisoner becomes null and is skipped below.
	watch(&prisoners[0]);
	watch(&prisoners[1]);
	return true;
}

bool Area_Hooks_PalaceB2::activate_with(velk::Map_Entity *activator)
{
	// Only the leader facing north can start a prisoner's line.
	if (!script_kit::is_leader(activator) || activator->get_direction() != velk::DIRECTION_NORTH) {
		return false;
	}
	const Point<int> leader = activator->get_position();
	for (int i = 0; i < 2; i++) {
		velk::Map_Entity *prisoner = prisoners[i];
		if (prisoner == nullptr) {
			continue;
		}
		const Point<int> at = prisoner->get_position();
		// A prisoner answers only when exactly two tiles north in the same column. Example: a
		// leader at (6,9) reaches a prisoner at (6,7) but not one at (6,8).
		if (at.x != leader.x || leader.y - at.y != 2) {
			continue;
		}
		// Records whether the prisoner was moving, its direction and the entity, for reset_anim,
		// which the callback step runs with this record.
		auto *record = new Reset_Anim_Data{prisoner->is_moving(), static_cast<int>(prisoner->get_direction()), prisoner};
		velk::Step *back_to_pacing = nullptr;
		velk::Task *task = add_area_steps([&](velk::Task *t) -> std::vector<velk::Step *> {
			back_to_pacing = new velk::Generic_Callback_Step(reset_anim, record, t);
			return {back_to_pacing};
		});
		if (task == nullptr) {
			// No task was made, so no step will use the record and it is freed here.
			delete record;
			return false;
		}
		// The prisoner turns south to face the leader before speaking; the first match answers and
		// the loop ends.
		prisoner->set_direction(velk::DIRECTION_SOUTH, true, false);
		say(text_prisoner, text_prisoner_lines[i], back_to_pacing);
		return true;
	}
	return false;
}

std::vector<int> Area_Hooks_PalaceB2::get_post_draw_layers()
{
	std::vector<int> layers = Area_Hooks_Ferrowyn::get_post_draw_layers();
	layers.push_back(torchlight_layer);
	return layers;
}

void Area_Hooks_PalaceB2::post_draw(int layer, Point<float> offset)
{
	Area_Hooks_Ferrowyn::post_draw(layer, offset);
	if (layer == torchlight_layer) {
		draw_cellar_light(*this, offset, torch_tiles(*this, {"torch_west", "torch_middle", "torch_east"}));
	}
}

// ---- the audience hall ----

Area_Hooks_Palace2::Area_Hooks_Palace2(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	// The table's door leads to the entrance hall; the one to the dark house is its script exit.
	const std::string target = palace::audience_hall_exit(milestone(palace::milestone_cellar_found),
		milestone(palace::milestone_pendant_given));
	// Only a target other than "palace1" opens a script exit, so the dark-house door exists only
	// between finding the cellar and getting the pendant.
	if (target != "palace1") {
		open_script_exit(target);
	}
}

bool Area_Hooks_Palace2::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	if (area == nullptr) {
		return true;
	}
	if (was_loaded) {
		mayor = area->find_entity("mayor");
	}
	else {
		add_npc(area, "soldier1", "Soldier", "soldier", "soldier_palace2-1", place("soldier1"), velk::DIRECTION_SOUTH);
		add_npc(area, "soldier2", "Soldier", "soldier", "soldier_palace2-2", place("soldier2"), velk::DIRECTION_SOUTH);
		mayor = add_npc(area, "mayor", "Mayor", "mayor", "mayor", place("mayor"), velk::DIRECTION_SOUTH);
	}
	watch(&mayor);
	return true;
}

void Area_Hooks_Palace2::started()
{
	velk::Map_Entity *leader = party_leader();
	velk::Map_Entity *follower = party_follower();
	if (leader != nullptr) {
		// The first audience plays once; afterwards the pendant scene plays only after the cellar
		// is found and until the pendant is given. Both need a leader.
		if (!milestone(palace::milestone_first_audience)) {
			play_first_audience(leader, follower);
		}
		else if (milestone(palace::milestone_cellar_found) && !milestone(palace::milestone_pendant_given)) {
			play_pendant_scene(leader, follower);
		}
	}
	Area_Hooks_Ferrowyn::started();
}

void Area_Hooks_Palace2::play_first_audience(velk::Map_Entity *leader, velk::Map_Entity *follower)
{
	clear_input_stash(leader);
	// The milestone is set before the scene is built, so re-entering the hall never starts the
	// audience again.
	set_milestone(palace::milestone_first_audience);
	velk::Task *task = add_scene();
	if (task == nullptr) {
		return;
	}
	const Point<int> leader_goal = place("leader_before_mayor");
	const Point<int> follower_goal = place("follower_before_mayor");
	auto &steps = task->get_steps();
	steps.push_back(new velk::Pause_Presses_Step(true, false, task));
	steps.push_back(new Scene_Walk_Step(leader, leader_goal, task));
	if (follower) {
		// With a follower, a check-positions step places both party members on their goals before
		// the talk.
		steps.push_back(new velk::Check_Positions_Step({leader, follower}, {leader_goal, follower_goal}, true, task));
	}
	const velk::Dialogue_Position bottom = velk::DIALOGUE_BOTTOM;
	// Each row pairs a speaker with a line of text; all are spoken at the bottom in this order.
	const int lines[][2] = {{text_wren, 1126}, {text_mayor, 1128}, {text_brann, 1130}, {text_mayor, 1132},
		{text_mayor, 1134}, {text_wren, 1136}, {text_mayor, 1138}, {text_wren, 1140}, {text_mayor, 1142},
		{text_brann, 1144}, {text_mayor, 1146}, {text_wren, 1148}};
	for (const auto &line : lines) {
		steps.push_back(speech(line[0], line[1], bottom, task));
	}
	steps.push_back(speech(text_mayor, pages({1150, 1151}), bottom, task));
	// The scene ends by calling set_following with this hall, then resumes presses.
	steps.push_back(new velk::Generic_Immediate_Callback_Step(set_following, this, task));
	steps.push_back(new velk::Pause_Presses_Step(false, false, task));

	if (follower) {
		// The follower's walk runs as a parallel task tied to the main scene, so both members move
		// at once.
		velk::Task *follower_task = add_scene_task(task);
		follower_task->get_steps().push_back(new Scene_Walk_Step(follower, follower_goal, follower_task));
	}
}

void Area_Hooks_Palace2::play_pendant_scene(velk::Map_Entity *leader, velk::Map_Entity *follower)
{
	// The milestone and the vampire ability are recorded before any step runs.
	set_milestone(palace::milestone_pendant_given);
	if (Ferrowyn_Globals::Instance *saved = story_instance()) {
		saved->add_vampire(vbolt, false);
	}
	clear_input_stash(leader);
	// Following is switched off with a null argument here and switched on again with this hall at
	// the scene's end.
	set_following(nullptr);
	velk::Task *lead = add_scene();
	if (lead == nullptr) {
		return;
	}
	const velk::Dialogue_Position top = velk::DIALOGUE_TOP;
	const velk::Dialogue_Position bottom = velk::DIALOGUE_BOTTOM;
	const Point<int> leader_goal = place("leader_before_mayor");
	const Point<int> follower_goal = place("follower_before_mayor");

	// The leader walks before the mayor; the talk; the leader steps aside.
	auto &l = lead->get_steps();
	l.push_back(new velk::Pause_Presses_Step(true, false, lead));
	l.push_back(new Scene_Walk_Step(leader, leader_goal, lead));
	if (follower) {
		l.push_back(new velk::Check_Positions_Step({leader, follower}, {leader_goal, follower_goal}, true, lead));
	}
	l.push_back(speech(text_mayor, 1153, bottom, lead));
	l.push_back(speech(text_brann, 1155, bottom, lead));
	l.push_back(speech(text_wren, 1157, bottom, lead));
	l.push_back(speech(text_mayor, pages({1159, 1160}), bottom, lead));
	// Wren's last word is kept so the mayor's task can wait on it.
	velk::Step *last_word = speech(text_wren, 1162, bottom, lead);
	l.push_back(last_word);
	// The step aside is kept so the follower's task can wait on it before turning south.
	auto *step_aside = new Scene_Walk_Step(leader, place("leader_aside"), lead);
	l.push_back(step_aside);
	l.push_back(new velk::Play_Animation_Step(leader->get_sprite(), "stand_s", lead));

	// The follower walks up beside the leader and turns south once the leader has stepped aside.
	velk::Task *follow = add_scene_task(lead);
	if (follower) {
		auto &f = follow->get_steps();
		f.push_back(new Scene_Walk_Step(follower, follower_goal, follow));
		auto *after_aside = new velk::Wait_Step(follow);
		step_aside->add_monitor(after_aside);
		f.push_back(after_aside);
		f.push_back(new velk::Play_Animation_Step(follower->get_sprite(), "stand_s", follow));
	}

	// The mayor comes down, weeps, and hands over the pendant; the ability wakes.
	velk::Task *mayor_task = add_scene_task(lead);
	auto &m = mayor_task->get_steps();
	// The mayor's task holds until Wren's last word is closed, so his walk runs alongside the
	// leader stepping aside.
	auto *after_last_word = new velk::Wait_Step(mayor_task);
	last_word->add_monitor(after_last_word);
	m.push_back(after_last_word);
	if (mayor) {
		m.push_back(new Scene_Walk_Step(mayor, place("mayor_to_party"), mayor_task));
		m.push_back(new velk::Play_Animation_Step(mayor->get_sprite(), "cry", mayor_task));
	}
	m.push_back(speech(text_mayor, 1164, top, mayor_task));
	m.push_back(speech(text_wren, pages({1166, 1167}), bottom, mayor_task));
	m.push_back(speech(text_mayor, 1169, top, mayor_task));
	m.push_back(speech(text_wren, 1171, bottom, mayor_task));
	m.push_back(speech(text_mayor, pages({1173, 1174}), top, mayor_task));
	m.push_back(speech(text_brann, 1176, bottom, mayor_task));
	if (follower) {
		// The follower moves beside the leader and faces west before the pendant is handed over.
		m.push_back(new Scene_Walk_Step(follower, place("follower_beside_leader"), mayor_task));
		m.push_back(new velk::Play_Animation_Step(follower->get_sprite(), "stand_w", mayor_task));
	}
	// The pendant is a special object handed over with its message at the top.
	m.push_back(new velk::Give_Object_Step(make_object(velk::OBJECT_SPECIAL, vampire_pendant_special, 1), top,
		mayor_task));
	m.push_back(speech(text_mayor, pages({1178, 1179}), top, mayor_task));
	m.push_back(speech(text_wren, 1181, bottom, mayor_task));
	// Level-up sound, achievement report and the two ability notices follow the pendant, in this
	// order.
	m.push_back(new velk::Play_Sound_Step(velk::globals->levelup_sound.get(), false, false, 1.0f, mayor_task));
	m.push_back(new velk::Generic_Immediate_Callback_Step(report_vampire_achievement, nullptr, mayor_task));
	m.push_back(notice(text_ability_gained, velk::DIALOGUE_TOP, mayor_task));
	m.push_back(notice(text_ability_hint, velk::DIALOGUE_TOP, mayor_task));
	m.push_back(speech(text_brann, 1185, top, mayor_task));
	m.push_back(speech(text_mayor, pages({1187, 1188}), top, mayor_task));
	m.push_back(speech(text_brann, 1190, top, mayor_task));
	if (follower) {
		m.push_back(new Scene_Walk_Step(follower, place("follower_to_leader"), mayor_task));
	}
	// Following and presses are restored at the end of the mayor's task, the last of the three to
	// finish.
	m.push_back(new velk::Generic_Immediate_Callback_Step(set_following, this, mayor_task));
	m.push_back(new velk::Pause_Presses_Step(false, false, mayor_task));
}
