// More lookups and beats for window tests in the areas of the world.
#include "area_beats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "battle/transitions.h"
#include "core/dialogue_step.h"
#include "core/instance.h"
#include "harness_map.h"
#include "menus/dialogs.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_entity.h"
#include "velk/battle_game.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "world/area_table.h"

namespace game_test {

namespace {

// Set by the first battle, which brings Brann into the party.
constexpr int first_battle_milestone = 7;

} // namespace

// Goes through the game's own translation, so a test compares against the words the current
// language shows.
std::string text(int id)
{
	return velk::translate(id);
}

// Only the top screen counts: answers covered by another screen do not count as showing.
bool answers_showing()
{
	return !tav::sprock::guis.empty() &&
		   dynamic_cast<Positioned_Multiple_Choice_GUI *>(tav::sprock::guis.back()) != nullptr;
}

// The cast's result is dereferenced directly, so callers rely on the instance being the game's own
// kind.
Ferrowyn_Globals::Instance &saved()
{
	return *dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get());
}

// Sums the quantity of every matching slot, so an object spread over several slots counts in full;
// with no match the count is 0.
int count_of(velk::Object_Type type, int id)
{
	int n = 0;
	for (const velk::Object &slot : velk::globals->instance->inventory.get_all())
		if (slot.type == type && slot.id == id)
			n += slot.quantity;
	return n;
}

// The path is built from the area's name, so "cellar" reads misc/world/cellar.area.
world::Area_Table area_table(const std::string &area)
{
	return world::parse_area_table(tav::util::load_text("misc/world/" + area + ".area"));
}

// A missing name fails the test without stopping it, and (-1, -1) comes back so the test can go
// on.
tav::util::Point<int> table_place(const std::string &area, const std::string &name)
{
	const world::Area_Table table = area_table(area);
	const world::Area_Place *p = table.find(name);
	EXPECT_NE(p, nullptr) << area << " names no " << name;
	return p ? p->position : tav::util::Point<int>{-1, -1};
}

// Player slot 1, the one join_second_member fills.
velk::Map_Entity *follower()
{
	return velk::globals->area_game ? velk::globals->area_game->get_player(1) : nullptr;
}

bool plays_in(const std::string &name)
{
	return leader_at_rest() && in_area(name);
}

// The box must also be initialised, so a box still waiting its turn answers false here but true in
// queued.
bool showing(const std::string &text)
{
	for (Dialogue_Step *box : dialogues())
		if (box->get_text() == text && box->is_initialised())
			return true;
	return false;
}

bool queued(const std::string &text)
{
	for (Dialogue_Step *box : dialogues())
		if (box->get_text() == text)
			return true;
	return false;
}

// Scans 0 upward, so the numbers come back in ascending order.
std::vector<int> completed_milestones()
{
	std::vector<int> complete;
	const velk::Globals::Instance &saved = *velk::globals->instance;
	for (int n = 0; n < saved.num_milestones(); n++)
		if (saved.is_milestone_complete(n))
			complete.push_back(n);
	return complete;
}

// Keeps that ascending order; milestones cleared since before are not reported here.
std::vector<int> milestones_added_since(const std::vector<int> &before)
{
	std::vector<int> added;
	for (int n : completed_milestones())
		if (std::find(before.begin(), before.end(), n) == before.end())
			added.push_back(n);
	return added;
}

// Each scene gets two bookkeeping beats around its own beats, and both share one snapshot. The
// snapshot is held by shared_ptr because copies of the beats outlive this call. The opening beat
// waits on settled, sets the given milestones and takes the snapshot; the closing beat waits on
// settled again and writes the difference into changes[i]. For two scenes of two beats each, 8
// beats come back.
std::vector<Beat> play_milestone_scenes(const std::vector<Milestone_Scene> &scenes,
	std::vector<Milestone_Change> &changes, std::function<bool()> settled)
{
	auto before = std::make_shared<std::vector<int>>();
	std::vector<Beat> beats;
	for (size_t i = 0; i < scenes.size(); i++) {
		beats.push_back({settled, [before, given = scenes[i].given] {
							 for (int n : given)
								 velk::globals->instance->set_milestone_complete(n, true);
							 *before = completed_milestones();
						 }});
		beats.insert(beats.end(), scenes[i].beats.begin(), scenes[i].beats.end());
		// changes is captured by reference, so it must outlive the run; at(i) throws when changes
		// has fewer places than there are scenes.
		beats.push_back({settled, [before, &changes, i] {
							 const std::vector<int> now = completed_milestones();
							 changes.at(i).added = milestones_added_since(*before);
							 // A cleared milestone was in the snapshot but is not complete now:
							 // before {3, 5} and now {5, 6} give added {6} and cleared {3}.
							 for (int n : *before)
								 if (std::find(now.begin(), now.end(), n) == now.end())
									 changes.at(i).cleared.push_back(n);
						 }});
	}
	return beats;
}

void expect_milestone_changes(const std::vector<Milestone_Scene> &scenes, const std::vector<Milestone_Change> &changes)
{
	// On a size mismatch the ASSERT returns from here, before any row is indexed.
	ASSERT_EQ(changes.size(), scenes.size());
	for (size_t i = 0; i < scenes.size(); i++) {
		SCOPED_TRACE(scenes[i].what);
		EXPECT_EQ(changes[i].added, scenes[i].added) << "the milestones the scene set";
		EXPECT_EQ(changes[i].cleared, scenes[i].cleared) << "the milestones the scene cleared";
	}
}

bool scene_settled()
{
	return leader_at_rest() && dialogues().empty() && !velk::are_presses_paused();
}

void run_milestone_table(const std::string &region, std::vector<Beat> first_beats,
	const std::vector<Milestone_Scene> &scenes, std::int64_t limit, std::function<bool()> settled)
{
	std::vector<Milestone_Change> changes(scenes.size());
	std::vector<Beat> beats = std::move(first_beats);
	for (const Beat &beat : play_milestone_scenes(scenes, changes, std::move(settled)))
		beats.push_back(beat);
	// Counted after the first beats are added, so every beat must run; a smaller count from
	// run_beats means the run ended before reaching them all.
	const size_t expected = beats.size();
	ASSERT_EQ(run_beats(beats, limit), expected) << region << " stopped early";
	expect_milestone_changes(scenes, changes);
}

// Each living enemy takes damage equal to its whole hp. The action key goes in only when
// ticks_run() is a multiple of 8, which confirms the messages one at a time.
bool win_battle()
{
	velk::Battle_Game *battle = velk::globals->battle_game;
	if (battle == nullptr)
		return false;
	for (velk::Battle_Entity *enemy : battle->get_enemies())
		if (!enemy->is_dead() && enemy->get_stats()->hp > 0)
			enemy->take_damage(enemy->get_stats()->hp, velk::Battle_Entity::DAMAGE_HIT, 0);
	if (ticks_run() % 8 == 0)
		test::push_key(SDLK_RETURN);
	return true;
}

// Needs area mode with a current area, since game and current_area() are used without checks. The
// milestone keeps the first battle from adding him again. His party entry is added before his map
// entity is made, placed, started facing south, added to the area and set as player 1.
void join_second_member(tav::util::Point<int> tile)
{
	// He has joined: the first battle will not bring him in again.
	velk::globals->instance->set_milestone_complete(first_battle_milestone, true);
	velk::globals->instance->players.push_back(new_second_member());
	velk::Area_Game *game = velk::globals->area_game;
	velk::Map_Entity *member = game->create_player("Brann");
	member->set_position(tile);
	member->start(current_area());
	member->set_direction(velk::DIRECTION_SOUTH, true, false);
	current_area()->add_entity(member);
	game->set_player(1, member);
	velk::globals->instance->party_following_player = true;
}

Beat fade_to(const std::string &area, tav::util::Point<int> leader_tile, tav::util::Point<int> partner_tile,
	velk::Direction facing)
{
	// The beat waits for area_plays; the values are copied in because the beat runs after this
	// returns.
	return {area_plays, [=] { current_area()->set_next_area(area, {leader_tile, partner_tile}, {facing, facing}); }};
}

Beat step_from(tav::util::Point<int> tile, velk::Direction facing, SDL_Keycode key)
{
	// The leader is placed before the key is pushed, so the step always starts from the given tile
	// and facing.
	return {area_plays, [=] {
				place_leader(tile, facing);
				test::push_key(key);
			}};
}

} // namespace game_test
