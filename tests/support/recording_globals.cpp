// Engine globals for tests.
#include "recording_globals.h"

#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/instance.h"
#include "velk/omnipresent.h"

namespace test {

bool Recording_Globals::add_title_gui()
{
	// Counted on every call, whether or not a title screen is then reported available.
	title_requests++;
	return title_available;
}

void Recording_Globals::do_dialogue(std::string tag, std::string text, velk::Dialogue_Type type,
	velk::Dialogue_Position position, velk::Step *monitor)
{
	// Recorded before on_dialogue runs, so the hook finds the dialogue both as its argument and at
	// the back of dialogues.
	dialogues.push_back({tag, text, type, position, monitor});
	if (on_dialogue) {
		on_dialogue(dialogues.back());
	}
}

bool Recording_Globals::dialogue_active(velk::Game *, bool)
{
	return false;
}

void Recording_Globals::add_yes_no_gui(std::string text, bool back_cancels, bool yes_selected,
	void (*callback)(void *), void *data)
{
	questions.push_back({text, back_cancels, yes_selected, callback, data});
}

void Recording_Globals::start_new_game()
{
	// Replaces any earlier instance with a fresh one, then calls reset_mini_pause.
	instance = std::make_unique<velk::Globals::Instance>();
	reset_mini_pause();
}

void Recording_Globals::answer_question(bool yes, bool cancelled)
{
	Question &q = questions.back();
	// The callback gets the result, which carries the stored data; the question stays recorded, so
	// a second call answers it again.
	velk::Yes_No_Result result{yes, cancelled, q.data};
	if (q.callback) {
		q.callback(&result);
	}
}

Globals_Scope::Globals_Scope() : globals(new Recording_Globals())
{
	velk::globals = globals;
}

Globals_Scope::~Globals_Scope()
{
	// The games go first, as at the engine's end.
	delete globals->battle_game;
	delete globals->menu_game;
	delete globals->shop_game;
	delete globals->area_game;
	delete globals->omnipresent_game;
	globals->battle_game = nullptr;
	globals->menu_game = nullptr;
	globals->shop_game = nullptr;
	globals->area_game = nullptr;
	globals->omnipresent_game = nullptr;
	// The engine's pointer is cleared before the object it points to is freed.
	velk::globals = nullptr;
	delete globals;
}

} // namespace test
