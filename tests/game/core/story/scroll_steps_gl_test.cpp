// Buying a scroll from a dealer in the whole engine: the dealer's question answered with keys, the
// gold taken and the scroll given, the one-time help offered on the first purchase only, and the
// dealer's answers when the scroll is declined, too dear or finds no room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "area_beats.h"
#include "core/general.h"
#include "core/question_step.h"
#include "core/story/scroll_steps.h"
#include "probe_step.h"
#include "sprock/sprock.h"
#include "story_harness.h"
#include "table_ids.h"
#include "temp_dir.h"
#include "velk/area_game.h"
#include "velk/instance.h"

namespace {

using game_test::potion;
using story_test::Named_Beat;

constexpr int scroll = 12;
constexpr int price = 250;
constexpr std::int64_t purchase_ticks_allowed = 4000;

const std::vector<std::string> open_field = {".......", ".......", "......."};

struct Purchase {
	int gold = 0;
	int answer = 0;
	int help_answer = 0;
	bool fill_bag = false; // every slot full of something else
	bool help_offered_before = false;
	// What the run saw.
	std::vector<std::string> ran;
	int gold_after = -1;
	int scrolls_after = -1;
	bool help_milestone = false;
	std::vector<std::string> texts;
	int help_questions = 0;
};

bool purchase_showed(const Purchase &p, const std::string &text)
{
	return std::find(p.texts.begin(), p.texts.end(), text) != p.texts.end();
}

// One purchase in a new game: the dealer's question as its script asks it, the answer with keys,
// then every box read (the help's question answered too) until the steps are gone.
void buy(Purchase &p)
{
	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env("HOME", home.path());
	test::Engine_Harness harness;
	harness.one_tick_per_iteration = true;
	velk::Step_Handle<Buy_Scroll_Step> buying;
	std::vector<Named_Beat> beats = {
		story_test::act("start",
			[&] {
				ASSERT_NE(story_test::start_story_game(harness, open_field, {{"Wren", {1, 1}, {255, 0, 0, 255}}}),
					nullptr);
				story_test::instance()->gold = p.gold;
				story_test::instance()->set_milestone_complete(Scroll_Help_Step::offered_milestone,
					p.help_offered_before);
				if (p.fill_bag)
					for (velk::Object &slot : story_test::instance()->inventory.get_all())
						slot = velk::globals->object_interface->make_object(velk::OBJECT_ITEM, potion, 99);
			}),
		{"title gone", [] { return tav::sprock::guis.empty(); }, nullptr},
		story_test::act("offer",
			[&] {
				test::add_script(velk::globals->area_game, [&](velk::Task *task) -> std::vector<velk::Step *> {
					auto *step = new Buy_Scroll_Step(scroll, price, task);
					buying = velk::Step::handle_of(step);
					do_question("Dealer: ", "A scroll for 250 gold?", velk::DIALOGUE_SPEECH, {"Buy", "Leave"}, step);
					return {step};
				});
			}),
		story_test::answer(p.answer),
		{"answered", [&] { return !buying; }, nullptr},
		story_test::read_boxes_until("all read",
			[&] {
				return !buying && find_steps<Scroll_Help_Step>(velk::globals->area_game).empty() &&
					   !story_test::box_open() && !game_test::answers_showing();
			},
			p.help_answer, &p.help_questions),
		story_test::act("look",
			[&] {
				p.gold_after = story_test::instance()->gold;
				p.scrolls_after = game_test::count_of(velk::OBJECT_ITEM, scroll);
				p.help_milestone = story_test::instance()->is_milestone_complete(Scroll_Help_Step::offered_milestone);
				p.texts = story_test::shown_texts();
			}),
	};
	p.ran = story_test::run_beats(harness, beats, purchase_ticks_allowed);
}

} // namespace

TEST(Scroll_Steps_GL, the_first_purchase_takes_the_gold_gives_the_scroll_and_offers_the_help_once)
{
	Purchase p;
	p.gold = 250; // exactly the price
	buy(p);
	ASSERT_EQ(p.ran.size(), 7u) << "stopped after: " << (p.ran.empty() ? "nothing" : p.ran.back());
	EXPECT_EQ(p.gold_after, 0);
	EXPECT_EQ(p.scrolls_after, 1);
	EXPECT_TRUE(p.help_milestone);
	EXPECT_EQ(p.help_questions, 1);
	// Yes: both pages of the explanation in one box.
	EXPECT_TRUE(purchase_showed(p, story_test::english(1514) + "^" + story_test::english(1515)));
	EXPECT_FALSE(purchase_showed(p, story_test::english(1516)));
}

TEST(Scroll_Steps_GL, declining_the_help_says_so_and_it_is_never_offered_again)
{
	Purchase first;
	first.gold = 300;
	first.help_answer = 1;
	buy(first);
	ASSERT_EQ(first.ran.size(), 7u) << "stopped after: " << (first.ran.empty() ? "nothing" : first.ran.back());
	EXPECT_EQ(first.help_questions, 1);
	EXPECT_TRUE(purchase_showed(first, story_test::english(1516)));
	EXPECT_TRUE(first.help_milestone);

	// A later purchase in a game where the help was offered: the scroll and nothing more.
	Purchase later;
	later.gold = 300;
	later.help_offered_before = true;
	buy(later);
	ASSERT_EQ(later.ran.size(), 7u) << "stopped after: " << (later.ran.empty() ? "nothing" : later.ran.back());
	EXPECT_EQ(later.gold_after, 50);
	EXPECT_EQ(later.scrolls_after, 1);
	EXPECT_EQ(later.help_questions, 0);
	EXPECT_TRUE(later.texts.empty());
}

TEST(Scroll_Steps_GL, a_purchase_that_cannot_be_made_keeps_the_gold_and_says_why)
{
	struct Case {
		const char *name;
		int gold;
		int answer;
		bool fill_bag;
		std::string said;
	};
	const std::vector<Case> cases = {
		{"one gold short", 249, 0, false, "This scroll costs 250 gold. Come back when you have it."},
		{"declined", 1000, 1, false, story_test::english(1366)},
		{"no room in the bag", 1000, 0, true, story_test::english(1003)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Purchase p;
		p.gold = c.gold;
		p.answer = c.answer;
		p.fill_bag = c.fill_bag;
		buy(p);
		ASSERT_EQ(p.ran.size(), 7u) << "stopped after: " << (p.ran.empty() ? "nothing" : p.ran.back());
		EXPECT_EQ(p.gold_after, c.gold);
		EXPECT_EQ(p.scrolls_after, 0);
		ASSERT_EQ(p.texts.size(), 1u);
		EXPECT_EQ(p.texts[0], c.said);
		EXPECT_EQ(p.help_questions, 0);
		EXPECT_FALSE(p.help_milestone);
	}
}
