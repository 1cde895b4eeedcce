// The story steps' test area in the engine harness.
#include "story_harness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

#include "area_beats.h"
#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/items.h"
#include "core/question_step.h"
#include "core/story/ship.h"
#include "core/story/story_entities.h"
#include "menus/dialogs.h"
#include "sprock/error.h"
#include "sprock/gui.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/instance.h"
#include "build_paths.h"

namespace story_test {

namespace {

// The least number of ticks between one beat acting and the next beat's ready() being checked.
constexpr std::int64_t beat_gap = 3;

// These run in parallel: each box's handle is kept so its text is taken once, when it is first
// seen. Both are cleared when run_beats starts.
std::vector<std::string> seen_boxes;
std::vector<velk::Step_Handle<Dialogue_Step>> noted_boxes;

// Called every loop iteration. A box open across many iterations is recorded once, but a box that
// opens and closes between two calls is never seen.
void note_boxes()
{
	if (velk::globals == nullptr || velk::globals->area_game == nullptr)
		return;
	for (Dialogue_Step *box : find_steps<Dialogue_Step>(velk::globals->area_game)) {
		bool known = std::any_of(noted_boxes.begin(), noted_boxes.end(),
			[box](const velk::Step_Handle<Dialogue_Step> &h) { return h.get() == box; });
		if (!known) {
			noted_boxes.push_back(velk::Step::handle_of(box));
			seen_boxes.push_back(box->get_text());
		}
	}
}
// Ticks between two presses of the action key, and ticks that answers must have been showing
// before one is picked.
constexpr std::int64_t key_gap = 20;

// Lowercases the member's name to get its sprite name: "Wren" becomes "wren".
std::string lower(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
	return text;
}

// The braces turn the harness's saved fields into one JSON object, which is read through an SDL
// memory stream (closed on return) into the game's instance type; party_following_player is copied
// across by hand.
std::unique_ptr<Ferrowyn_Globals::Instance> game_instance_from(const velk::Globals::Instance &harness)
{
	const std::string text = "{" + harness.save() + "}";
	std::unique_ptr<SDL_RWops, int (*)(SDL_RWops *)> stream(
		SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), SDL_RWclose);
	tav::util::JSON json(stream.get());
	auto game = std::make_unique<Ferrowyn_Globals::Instance>(json.get_root());
	game->party_following_player = harness.party_following_player;
	return game;
}

} // namespace

// A missing sprite is recorded as a test failure, but the sailor is still returned, without a
// sprite.
velk::Map_Entity *Story_Area_Game::create_player(const std::string &name)
{
	auto *member = new Sailor(name);
	try {
		member->set_sprite(new tav::gfx::Sprite(lower(name)));
	}
	catch (const tav::util::Error &e) {
		ADD_FAILURE() << "no sprite for " << name << ": " << e.error_message;
	}
	return member;
}

velk::Map_Entity *Story_Area_Game::create_entity(const std::string &type, tav::util::JSON::Node *node)
{
	return create_story_entity(type, node);
}

// Parent folders are made first, and the copy is recursive and overwriting, so folders work and
// repeated starts do not fail.
void copy_built_data(const std::vector<std::string> &paths)
{
	namespace fs = std::filesystem;
	for (const std::string &path : paths) {
		const fs::path to = fs::path("data") / path;
		fs::create_directories(to.parent_path());
		fs::copy(fs::path(test_support::game_data_dir()) / path, to,
			fs::copy_options::recursive | fs::copy_options::overwrite_existing);
	}
}

// The data is copied before the game starts. Afterwards the instance is replaced, so that
// instance() can cast it, and the translation is loaded from the copied English file.
Story_Area_Game *start_story_game(test::Engine_Harness &harness, const std::vector<std::string> &rows,
	const std::vector<test::Party_Member> &party)
{
	copy_built_data({"text/English.utf8", "gfx/sprites/wren", "gfx/sprites/brann", "gfx/sprites/fish",
		"gfx/sprites/second_chance", "gfx/sprites/splash"});
	auto *game = static_cast<Story_Area_Game *>(test::start_square_game(rows, party, nullptr, new Story_Area_Game()));
	if (game == nullptr)
		return nullptr;
	velk::globals->instance = game_instance_from(*velk::globals->instance);
	velk::globals->object_interface = std::make_unique<Ferrowyn_Object_Interface>();
	velk::globals->load_translation();
	// As the program sets it: direction keys move the focus of the answer lists.
	tav::sprock::convert_directions_to_focus_events = true;
	// Each dialogue the recording globals receive is also opened as a real box, which is why both
	// boxes_seen and shown_texts see it.
	harness.get_globals()->on_dialogue = [](const test::Recording_Globals::Dialogue &box) {
		add_dialogue_box(velk::globals->area_game, box.tag, box.text, box.type, box.position, box.monitor, false);
	};
	return game;
}

// Null if the instance has not been replaced by start_story_game.
Ferrowyn_Globals::Instance *instance()
{
	return dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get());
}

std::int64_t now()
{
	return static_cast<test::Harness_Globals *>(velk::globals)->last_ticks_run;
}

bool box_open()
{
	return !find_steps<Dialogue_Step>(velk::globals->area_game).empty();
}

// Each iteration notes boxes and then tries the next beat. For example, with the last act at tick
// 10, nothing fires at tick 12, and at tick 13 ready() is asked. Returning true after the last
// beat ends the drive.
std::vector<std::string> run_beats(test::Engine_Harness &harness, std::vector<Named_Beat> beats, std::int64_t ticks)
{
	std::vector<std::string> done;
	std::int64_t last = 0;
	size_t next = 0;
	seen_boxes.clear();
	noted_boxes.clear();
	test::drive(harness, 6, [&]() -> bool {
		note_boxes();
		if (next == beats.size())
			return true;
		if (now() - last < beat_gap || !beats[next].ready())
			return false;
		if (beats[next].act)
			beats[next].act();
		done.push_back(beats[next].name);
		last = now();
		next++;
		return false;
	});
	// start_story_game switches the focus conversion on, so the value from before the run is put
	// back afterwards.
	const bool kept_focus_conversion = tav::sprock::convert_directions_to_focus_events;
	if (!harness.run(ticks)) {
		// Prepending the engine's reason makes the returned list longer than the beats, so a
		// caller's size check fails.
		done.insert(done.begin(), "the engine did not run: " + harness.why());
	}
	tav::sprock::convert_directions_to_focus_events = kept_focus_conversion;
	return done;
}

Named_Beat answer(int choice)
{
	// Shared so that the state lasts across copies of the std::function; seen is -1 while the
	// answers are not showing.
	auto seen = std::make_shared<std::int64_t>(-1);
	auto pressed = std::make_shared<std::int64_t>(0);
	return {"answer " + std::to_string(choice),
		[seen, pressed] {
			if (!game_test::answers_showing()) {
				*seen = -1;
				if (box_open() && now() - *pressed >= key_gap) {
					test::push_key(SDLK_RETURN);
					*pressed = now();
				}
				return false;
			}
			if (*seen < 0)
				*seen = now();
			return now() - *seen >= key_gap; // the answers have slid in
		},
		[choice] {
			// For example, choice 2 presses down, down, then the action key.
			for (int i = 0; i < choice; i++)
				test::push_key(SDLK_DOWN);
			test::push_key(SDLK_RETURN);
		}};
}

// A question is counted each time question_waiting goes from false to true, and done() is checked
// before any key is pressed. This beat has no act; it answers with keys from inside ready().
Named_Beat read_boxes_until(std::string name, std::function<bool()> done, int answer_to_questions, int *questions)
{
	auto pressed = std::make_shared<std::int64_t>(0);
	auto seen = std::make_shared<std::int64_t>(-1);
	auto waiting = std::make_shared<bool>(false);
	return {std::move(name),
		[done = std::move(done), pressed, seen, waiting, answer_to_questions, questions] {
			const bool asking = question_waiting();
			if (asking && !*waiting && questions)
				(*questions)++;
			*waiting = asking;
			if (done())
				return true;
			if (!game_test::answers_showing()) {
				*seen = -1;
				if (box_open() && now() - *pressed >= key_gap) {
					test::push_key(SDLK_RETURN);
					*pressed = now();
				}
				return false;
			}
			if (*seen < 0)
				*seen = now();
			if (now() - *seen >= key_gap && now() - *pressed >= key_gap) {
				for (int i = 0; i < answer_to_questions; i++)
					test::push_key(SDLK_DOWN);
				test::push_key(SDLK_RETURN);
				*pressed = now();
			}
			return false;
		},
		nullptr};
}

// A question whose choice is below zero is still waiting for its answer.
bool question_waiting()
{
	for (Question_Step *question : find_steps<Question_Step>(velk::globals->area_game))
		if (question->get_choice() < 0)
			return true;
	return false;
}

// The lines have the form "id:text", and rfind at position 0 tests for the prefix, so id 1372
// takes the rest of the line that begins "1372:". A missing id is a test failure and returns "".
std::string english(int id)
{
	std::ifstream file(std::string(test_support::game_data_dir()) + "/text/English.utf8");
	const std::string prefix = std::to_string(id) + ":";
	for (std::string line; std::getline(file, line);)
		if (line.rfind(prefix, 0) == 0)
			return line.substr(prefix.size());
	ADD_FAILURE() << "no English text " << id;
	return "";
}

// Since ready() always holds, the action runs as soon as the beat gap has passed.
Named_Beat act(std::string name, std::function<void()> action)
{
	return {std::move(name), [] { return true; }, std::move(action)};
}

const std::vector<std::string> &boxes_seen()
{
	return seen_boxes;
}

// Read from the recording globals, so this holds every dialogue so far and is not cleared by
// run_beats.
std::vector<std::string> shown_texts()
{
	std::vector<std::string> texts;
	for (const auto &box : static_cast<test::Recording_Globals *>(velk::globals)->dialogues)
		texts.push_back(box.text);
	return texts;
}

} // namespace story_test
