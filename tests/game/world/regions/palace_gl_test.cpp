// The palace in the whole game, driven through SDL's queue on the test's clock: the mayor's first
// audience on the first visit to the audience hall, the pendant scene on the visit after the dark
// house's cellar (vBolt, the Vampire Pendant, the door to the dark house for that visit only), the
// Scroll Dealer's offers for what the party holds and knows, and the prisoners across the bars.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "area_beats.h"
#include "area_play.h"
#include "beat_loop.h"
#include "battle/transitions.h"
#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "harness_map.h"
#include "menus/dialogs.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "world/area_game.h"
#include "world/area_hooks.h"
#include "world/regions/credits.h"
#include "world/regions/palace.h"

namespace {

using game_test::answers_showing;
using game_test::area_plays;
using game_test::Beat;
using game_test::close_boxes;
using game_test::current_area;
using game_test::current_script;
using game_test::count_of;
using game_test::dialogues;
using game_test::follower;
using game_test::in_area;
using game_test::leader;
using game_test::place_leader;
using game_test::saved;
using game_test::start_new_game;
using game_test::text;
using tav::util::Point;

class Palace_GL : public game_test::Play_Window {};

std::string pages(int first, int second)
{
	return text(first) + "^" + text(second);
}

// Reads every box as it opens (in order, each once), confirms it, and answers every question
// with the choice given (0 the first); ready once nothing has shown for a while and the area plays
// with the leader's presses back.
Beat read_boxes(std::vector<std::string> &seen, int answer = 1)
{
	auto noted = std::make_shared<std::set<const Dialogue_Step *>>();
	auto quiet = std::make_shared<int>(0);
	auto answers_since = std::make_shared<std::int64_t>(-1);
	return {[&seen, noted, quiet, answers_since, answer] {
		        if (answers_showing()) {
			        *quiet = 0;
			        if (*answers_since < 0)
				        *answers_since = game_test::ticks_run();
			        if (game_test::ticks_run() - *answers_since == 20) { // the answers have slid in
				        for (int i = 0; i < answer; i++)
					        test::push_key(SDLK_DOWN);
				        test::push_key(SDLK_RETURN);
			        }
			        return false;
		        }
		        *answers_since = -1;
		        const std::vector<Dialogue_Step *> boxes = dialogues();
		        for (Dialogue_Step *box : boxes)
			        if (box->is_initialised() && noted->insert(box).second)
				        seen.push_back(box->get_text());
		        if (!boxes.empty()) {
			        *quiet = 0;
			        // Only a box still up takes the key: one more would reach the leader and talk again.
			        const bool up = std::any_of(boxes.begin(), boxes.end(),
				        [](Dialogue_Step *box) { return box->is_initialised() && !box->is_done(); });
			        if (up && game_test::ticks_run() % 8 == 0)
				        test::push_key(SDLK_RETURN);
			        return false;
		        }
		        return area_plays() && !velk::are_presses_paused() && ++*quiet > 30;
	        },
		[] {}};
}

// Brann joins the party beside the leader, as she does at the game's first battle.
Beat brann_joins()
{
	return {area_plays, [] {
		        velk::globals->instance->players.push_back(new_second_member());
		        velk::Area_Game *game = velk::globals->area_game;
		        velk::Area *area = current_area();
		        velk::Map_Entity *member = game->create_player("Brann");
		        if (!member->get_sprite())
			        member->set_sprite(new tav::gfx::Sprite("brann"));
		        const Point<int> at = leader()->get_position();
		        member->set_position({at.x, at.y + 1});
		        member->start(area);
		        member->set_direction(velk::DIRECTION_NORTH, true, false);
		        area->add_entity(member);
		        game->set_player(1, member);
		        velk::globals->instance->party_following_player = true;
	        }};
}

// Sends the party into the area through the area game's change of area.
Beat change_area_to(const std::string &area, std::vector<Point<int>> tiles, velk::Direction facing)
{
	return {area_plays, [area, tiles, facing] {
		        current_area()->set_next_area(area, tiles, std::vector<velk::Direction>(tiles.size(), facing));
	        }};
}

Beat arrived_in(const std::string &area)
{
	return {[area] { return in_area(area) && !velk::globals->area_game->changing_areas(); }, [] {}};
}

std::vector<std::string> texts_of(const std::vector<std::vector<int>> &lines)
{
	std::vector<std::string> out;
	for (const std::vector<int> &line : lines)
		out.push_back(line.size() == 2 ? pages(line[0], line[1]) : text(line[0]));
	return out;
}

TEST_F(Palace_GL, TheFirstVisitToTheAudienceHallPlaysTheMayorsAudienceAndOpensTheSouthRoad)
{
	std::vector<std::string> seen;
	Point<int> leader_at{-1, -1}, follower_at{-1, -1}, back_in_hall{-1, -1};
	bool following = false, milestone_at_start = true;
	const size_t beats = game_test::run_beats({
		start_new_game(),
		close_boxes(),
		game_test::opening_over(),
		brann_joins(),
		{area_plays, [&] { milestone_at_start = velk::globals->instance->is_milestone_complete(14); }},
		change_area_to("palace2", {{7, 14}, {8, 14}}, velk::DIRECTION_NORTH),
		arrived_in("palace2"),
		read_boxes(seen),
		{area_plays,
			[&] {
				leader_at = leader()->get_position();
				follower_at = follower()->get_position();
				following = velk::globals->instance->party_following_player;
				place_leader({7, 13}, velk::DIRECTION_SOUTH);
				test::push_key(SDLK_DOWN);
			}},
		{[] { return in_area("palace1") && area_plays(); }, [&] { back_in_hall = leader()->get_position(); }},
	});
	ASSERT_EQ(beats, 10u) << "the visit stopped early";
	EXPECT_FALSE(milestone_at_start);
	EXPECT_TRUE(velk::globals->instance->is_milestone_complete(14));
	const std::vector<std::string> audience = texts_of({{1126}, {1128}, {1130}, {1132}, {1134}, {1136}, {1138},
		{1140}, {1142}, {1144}, {1146}, {1148}, {1150, 1151}});
	EXPECT_EQ(seen, audience);
	EXPECT_EQ(leader_at, (Point<int>{5, 7}));
	EXPECT_EQ(follower_at, (Point<int>{6, 7}));
	EXPECT_TRUE(following);
	EXPECT_EQ(back_in_hall, (Point<int>{9, 3}));
}

TEST_F(Palace_GL, TheVisitAfterTheCellarGivesThePendantAndVBoltOnceAndTheDoorLeadsToTheDarkHouseThatTimeOnly)
{
	std::vector<std::string> seen, second_visit;
	std::string door_first, door_second;
	Point<int> leader_at{-1, -1}, follower_at{-1, -1};
	bool following = false;
	int achievements_before = -1, achievements_after = -1;
	std::vector<std::string> vampires_after;
	int pendants_after = -1;
	// The pendant scene's achievement is number 2.
	int vampire_achievements = 0;
	set_achievement_listener([&](int id) { vampire_achievements += id == 2 ? 1 : 0; });
	struct Stop_Listening {
		~Stop_Listening() { set_achievement_listener({}); }
	} stop_listening;
	const size_t beats = game_test::run_beats({
		start_new_game(),
		close_boxes(),
		game_test::opening_over(),
		brann_joins(),
		{area_plays,
			[&] {
				velk::globals->instance->set_milestone_complete(14, true);
				velk::globals->instance->set_milestone_complete(18, true);
				saved().add_vampire("vIce", true);
				achievements_before = vampire_achievements;
			}},
		change_area_to("palace2", {{7, 14}, {8, 14}}, velk::DIRECTION_NORTH),
		arrived_in("palace2"),
		{[] { return true; },
			[&] {
				// Settled when the hall became current, before any beat of the scene.
				EXPECT_TRUE(velk::globals->instance->is_milestone_complete(19));
				EXPECT_EQ(saved().vampire(0), "vBolt");
				door_first = current_script()->get_fade_zone({7, 14})->area;
			}},
		read_boxes(seen),
		{area_plays,
			[&] {
				leader_at = leader()->get_position();
				follower_at = follower()->get_position();
				following = velk::globals->instance->party_following_player;
				achievements_after = vampire_achievements;
				vampires_after = saved().get_vampires();
				pendants_after = count_of(velk::OBJECT_SPECIAL, 4);
			}},
		// Down to the entrance hall and up again.
		change_area_to("palace1", {{9, 4}, {10, 4}}, velk::DIRECTION_NORTH),
		arrived_in("palace1"),
		{area_plays,
			[] {
				place_leader({9, 4}, velk::DIRECTION_NORTH);
				test::push_key(SDLK_UP);
			}},
		arrived_in("palace2"),
		read_boxes(second_visit),
		{area_plays, [&] { door_second = current_script()->get_fade_zone({7, 14})->area; }},
	});
	ASSERT_EQ(beats, 16u) << "the visits stopped early";
	const std::vector<std::string> scene = texts_of({{1153}, {1155}, {1157}, {1159, 1160}, {1162}, {1164},
		{1166, 1167}, {1169}, {1171}, {1173, 1174}, {1176}});
	// Then the pendant changes hands (its finding is told in the bag, not in a box), and the rest
	// of the talk with the two notices.
	std::vector<std::string> expected = scene;
	for (const std::string &line : texts_of({{1178, 1179}, {1181}, {1182}, {1183}, {1185}, {1187, 1188}, {1190}}))
		expected.push_back(line);
	EXPECT_EQ(seen, expected);
	EXPECT_EQ(achievements_after - achievements_before, 1);
	EXPECT_EQ(vampires_after, (std::vector<std::string>{"vBolt", "vIce"}));
	EXPECT_EQ(pendants_after, 1);
	EXPECT_EQ(leader_at, (Point<int>{4, 7}));
	EXPECT_EQ(follower_at, (Point<int>{4, 6}));
	EXPECT_TRUE(following);
	EXPECT_EQ(door_first, "hh");
	// The second visit: no scene, nothing given again, the door back to the hall.
	EXPECT_TRUE(second_visit.empty());
	EXPECT_EQ(door_second, "palace1");
	EXPECT_EQ(vampire_achievements - achievements_before, 1);
	EXPECT_EQ(saved().get_vampires(), (std::vector<std::string>{"vBolt", "vIce"}));
	EXPECT_EQ(count_of(velk::OBJECT_SPECIAL, 4), 1);
}

// Neither scroll in the bag and neither spell known, whatever the new game gave.
void forget_scrolls()
{
	velk::Globals::Instance *inst = velk::globals->instance.get();
	for (int item : {7, 12}) {
		int slot;
		while ((slot = inst->inventory.find(velk::globals->object_interface->make_object(velk::OBJECT_ITEM, item, 1))) >= 0)
			inst->inventory.remove(slot, 1);
	}
	for (velk::Player_Stats &member : inst->players) {
		std::vector<std::string> &spells = member.base.spells;
		spells.erase(std::remove_if(spells.begin(), spells.end(),
			             [](const std::string &s) { return s == "Cure" || s == "Heal Plus"; }),
			spells.end());
	}
}

// What the party has of one scroll: nothing, the scroll in its bag, or the spell known.
enum class Has { nothing, scroll, spell };

void give(Has has, int item, const std::string &spell)
{
	velk::Globals::Instance *inst = velk::globals->instance.get();
	if (has == Has::scroll)
		inst->inventory.add(velk::globals->object_interface->make_object(velk::OBJECT_ITEM, item, 1));
	if (has == Has::spell)
		inst->players[1].base.add_spell(spell);
}

TEST_F(Palace_GL, TheScrollDealerOffersWhatThePartyNeitherHoldsNorKnows)
{
	struct Offer_Case {
		Has cure, heal_plus;
		bool cellar_found;
		int first_text; // the question or the dealer's line
	};
	const std::vector<Offer_Case> cases = {
		{Has::nothing, Has::nothing, false, 1120},
		{Has::nothing, Has::scroll, true, 1120},
		{Has::nothing, Has::spell, false, 1120},
		{Has::scroll, Has::nothing, false, 1553},
		{Has::scroll, Has::nothing, true, 1115},
		{Has::spell, Has::nothing, false, 1553},
		{Has::spell, Has::nothing, true, 1115},
		{Has::scroll, Has::scroll, false, 1554},
		{Has::spell, Has::scroll, true, 1554},
		{Has::scroll, Has::spell, true, 1554},
		{Has::spell, Has::spell, false, 1554},
	};
	std::vector<std::vector<std::string>> seen(cases.size());
	std::vector<Beat> beats = {
		start_new_game(),
		close_boxes(),
		game_test::opening_over(),
		brann_joins(), // the second member knows the spells the cases teach
		change_area_to("palaceb1", {{11, 2}, {11, 2}}, velk::DIRECTION_SOUTH),
		arrived_in("palaceb1"),
	};
	for (size_t i = 0; i < cases.size(); i++) {
		const Offer_Case c = cases[i];
		beats.push_back({area_plays, [c] {
			                 forget_scrolls();
			                 give(c.cure, 7, "Cure");
			                 give(c.heal_plus, 12, "Heal Plus");
			                 velk::globals->instance->set_milestone_complete(18, c.cellar_found);
			                 place_leader({6, 5}, velk::DIRECTION_NORTH);
			                 test::push_key(SDLK_RETURN);
		                 }});
		beats.push_back(read_boxes(seen[i], 1));
	}
	const size_t done = game_test::run_beats(beats, 20000);
	ASSERT_EQ(done, beats.size()) << "the talks stopped early";
	for (size_t i = 0; i < cases.size(); i++) {
		const Offer_Case &c = cases[i];
		SCOPED_TRACE(testing::Message() << "case " << i << " cure " << static_cast<int>(c.cure) << " heal plus "
		                                << static_cast<int>(c.heal_plus) << " cellar " << c.cellar_found);
		ASSERT_FALSE(seen[i].empty());
		EXPECT_EQ(seen[i].front(), text(c.first_text));
		const bool question = c.first_text == 1120 || c.first_text == 1115;
		// A declined offer gets the dealer's word of goodbye; a plain line stands alone.
		EXPECT_EQ(seen[i].size(), question ? 2u : 1u);
		if (question && seen[i].size() == 2) {
			EXPECT_EQ(seen[i][1], text(1366));
		}
	}
}

TEST_F(Palace_GL, BuyingTheCureScrollTakesTheGoldAndEndsItsOffer)
{
	std::vector<std::string> first, second;
	int gold_after = -1, scrolls_after = -1;
	const size_t beats = game_test::run_beats({
		start_new_game(),
		close_boxes(),
		game_test::opening_over(),
		change_area_to("palaceb1", {{11, 2}, {11, 2}}, velk::DIRECTION_SOUTH),
		arrived_in("palaceb1"),
		{area_plays,
			[] {
				forget_scrolls();
				velk::globals->instance->gold = 150;
				place_leader({6, 5}, velk::DIRECTION_NORTH);
				test::push_key(SDLK_RETURN);
			}},
		read_boxes(first, 0),
		{area_plays,
			[&] {
				gold_after = velk::globals->instance->gold;
				scrolls_after = count_of(velk::OBJECT_ITEM, 7);
				place_leader({6, 5}, velk::DIRECTION_NORTH);
				test::push_key(SDLK_RETURN);
			}},
		read_boxes(second, 1),
	});
	ASSERT_EQ(beats, 9u) << "the purchase stopped early";
	ASSERT_FALSE(first.empty());
	EXPECT_EQ(first.front(), text(1120));
	EXPECT_EQ(gold_after, 50);
	EXPECT_EQ(scrolls_after, 1);
	ASSERT_FALSE(second.empty());
	EXPECT_EQ(second.front(), text(1553));
}

TEST_F(Palace_GL, APrisonerAnswersOnlyTheLeaderFacingNorthAcrossTheBars)
{
	struct Talk_Case {
		int dx, dy;
		velk::Direction facing;
		bool answers;
	};
	// From where the leader stands relative to prisoner1 (its tile read at the press).
	const std::vector<Talk_Case> cases = {
		{0, 2, velk::DIRECTION_NORTH, true},
		{0, 3, velk::DIRECTION_NORTH, false},
		{1, 2, velk::DIRECTION_NORTH, false},
		{0, 2, velk::DIRECTION_EAST, false},
		{0, 2, velk::DIRECTION_SOUTH, false},
	};
	std::vector<std::vector<std::string>> seen(cases.size());
	std::vector<Beat> beats = {
		start_new_game(),
		close_boxes(),
		game_test::opening_over(),
		change_area_to("palaceb2", {{1, 2}, {1, 2}}, velk::DIRECTION_SOUTH),
		arrived_in("palaceb2"),
	};
	for (size_t i = 0; i < cases.size(); i++) {
		const Talk_Case c = cases[i];
		beats.push_back({[] {
			                 // A prisoner standing still on a whole tile, so the press finds it there.
			                 velk::Map_Entity *p = current_area()->find_entity("prisoner1");
			                 return area_plays() && p != nullptr && !p->is_moving() && p->get_offset().x == 0;
		                 },
			[c] {
				velk::Map_Entity *p = current_area()->find_entity("prisoner1");
				const Point<int> at = p->get_position();
				place_leader({at.x + c.dx, at.y + c.dy}, c.facing);
				test::push_key(SDLK_RETURN);
			}});
		beats.push_back(read_boxes(seen[i]));
	}
	tav::util::srand(34);
	const size_t done = game_test::run_beats(beats, 20000);
	ASSERT_EQ(done, beats.size()) << "the talks stopped early";
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(testing::Message() << "case " << i);
		if (cases[i].answers)
			EXPECT_EQ(seen[i], (std::vector<std::string>{text(1122)}));
		else
			EXPECT_TRUE(seen[i].empty()) << seen[i].front();
	}
}

} // namespace

namespace {

Beat step(Point<int> from, velk::Direction way)
{
	return {area_plays, [from, way] {
		        place_leader(from, way);
		        test::push_key(game_test::key_for(way));
	        }};
}

TEST_F(Palace_GL, TheHallsStairsLeadDownToBothCellarsAndBackAndItsFadeIsBlackAgain)
{
	SDL_Color fade_in_hall{1, 2, 3, 4};
	std::vector<std::pair<std::string, Point<int>>> arrivals;
	std::vector<Point<int>> soldiers;
	auto note = [&arrivals] { arrivals.push_back({current_area()->get_name(), leader()->get_position()}); };
	const size_t beats = game_test::run_beats({
		start_new_game(),
		close_boxes(),
		game_test::opening_over(),
		{area_plays,
			[] {
				// As the dark house sends the party to the hall.
				dynamic_cast<Ferrowyn_Area_Game *>(velk::globals->area_game)->set_next_fadeout_colour({255, 255, 255, 255});
				current_area()->set_next_area("palace1", {{9, 3}, {10, 3}},
					{velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH});
			}},
		arrived_in("palace1"),
		{area_plays,
			[&] {
				fade_in_hall = dynamic_cast<Ferrowyn_Area_Game *>(velk::globals->area_game)->get_next_fadeout_colour();
				for (const char *name : {"soldier1", "soldier2", "soldier3", "soldier4"})
					soldiers.push_back(current_area()->find_entity(name)->get_position());
			}},
		step({2, 10}, velk::DIRECTION_WEST),
		{[] { return in_area("palaceb1") && area_plays(); }, note},
		// Off the stair the party arrived on, and back onto it.
		{area_plays, [] { test::push_key(SDLK_LEFT); }},
		{game_test::leader_at_rest, [] { test::push_key(SDLK_RIGHT); }},
		{[] { return in_area("palace1") && area_plays(); }, note},
		step({17, 10}, velk::DIRECTION_EAST),
		{[] { return in_area("palaceb2") && area_plays(); }, note},
		{area_plays, [] { test::push_key(SDLK_DOWN); }},
		{game_test::leader_at_rest, [] { test::push_key(SDLK_UP); }},
		{[] { return in_area("palace1") && area_plays(); }, note},
	});
	ASSERT_EQ(beats, 16u) << "the walk stopped early";
	EXPECT_EQ(fade_in_hall.r, 0);
	EXPECT_EQ(fade_in_hall.g, 0);
	EXPECT_EQ(fade_in_hall.b, 0);
	EXPECT_EQ(soldiers, (std::vector<Point<int>>{{7, 5}, {12, 5}, {7, 10}, {12, 10}}));
	const std::vector<std::pair<std::string, Point<int>>> expected = {
		{"palaceb1", {11, 2}}, {"palace1", {1, 10}}, {"palaceb2", {1, 2}}, {"palace1", {18, 10}}};
	EXPECT_EQ(arrivals, expected);
}

} // namespace

namespace {

TEST_F(Palace_GL, WithWrenAloneTheAudiencePlaysToItsEndWithoutWaitingForASecondMember)
{
	// A new game's party is Wren alone until Brann joins: nothing of the scene waits for her.
	std::vector<std::string> seen;
	Point<int> leader_at{-1, -1};
	const size_t beats = game_test::run_beats({
		start_new_game(),
		close_boxes(),
		game_test::opening_over(),
		change_area_to("palace2", {{7, 14}}, velk::DIRECTION_NORTH),
		arrived_in("palace2"),
		read_boxes(seen),
		{area_plays, [&] { leader_at = leader()->get_position(); }},
	});
	ASSERT_EQ(beats, 7u) << "the audience stopped early";
	ASSERT_EQ(follower(), nullptr);
	EXPECT_EQ(seen.size(), 13u);
	EXPECT_EQ(leader_at, (Point<int>{5, 7}));
	EXPECT_TRUE(velk::globals->instance->is_milestone_complete(14));
	EXPECT_FALSE(velk::are_presses_paused());
}

} // namespace

namespace {

// The palace's scenes as a player meets them, each from a story standing just before it, and the milestones
// each leaves set (the story's chain rests on them): the mayor's audience opens the south road, the visit after
// the dark house's cellar gives the pendant, the first scroll bought has scrolls explained; the visits between
// set none.
TEST_F(Palace_GL, EachSceneOfThePalaceLeavesItsMilestonesSet)
{
	auto seen = std::make_shared<std::vector<std::string>>();
	auto up_to_the_audience_hall = [seen](int answer) {
		return std::vector<Beat>{change_area_to("palace1", {{9, 4}, {10, 4}}, velk::DIRECTION_NORTH), arrived_in("palace1"),
			change_area_to("palace2", {{7, 14}, {8, 14}}, velk::DIRECTION_NORTH), arrived_in("palace2"),
			read_boxes(*seen, answer)};
	};
	std::vector<game_test::Milestone_Scene> scenes;
	scenes.push_back({"the first visit to the audience hall", {}, up_to_the_audience_hall(1), {14}});
	scenes.push_back({"the audience hall again before the dark house's cellar", {}, up_to_the_audience_hall(1), {}});
	scenes.push_back({"the visit after the dark house's cellar", {18}, up_to_the_audience_hall(1), {19}});
	scenes.push_back({"the audience hall after the pendant", {}, up_to_the_audience_hall(1), {}});
	scenes.push_back({"the first scroll bought in the cellar, yes to its explanation", {},
		{change_area_to("palaceb1", {{11, 2}, {11, 2}}, velk::DIRECTION_SOUTH), arrived_in("palaceb1"),
			{area_plays,
				[] {
					forget_scrolls();
					velk::globals->instance->gold = 150;
					place_leader({6, 5}, velk::DIRECTION_NORTH);
					test::push_key(SDLK_RETURN);
				}},
			read_boxes(*seen, 0)},
		{27}});
	game_test::run_milestone_table(
		"the palace", {start_new_game(), close_boxes(), game_test::opening_over(), brann_joins()}, scenes, 20000);
}

} // namespace
