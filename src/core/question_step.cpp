// The question: its box, its answer list and the answer handed to the waiting step.
#include "core/question_step.h"

#include <memory>

#include "core/dialogue_step.h"
#include "core/general.h"
#include "menus/dialogs.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/task.h"

namespace {

void answered(void *data)
{
	auto *result = static_cast<Choice_Result *>(data);
	if (auto *step = static_cast<velk::Step_Handle<Question_Step> *>(result->callback_data))
		if (Question_Step *question = step->get())
			question->set_choice(result->choice);
}

} // namespace

Question_Step::Question_Step(std::vector<std::string> choices, velk::Task *task) :
	velk::Step(task), choices(std::move(choices))
{
}

Question_Step::~Question_Step() = default;

bool Question_Step::run()
{
	return !done;
}

void Question_Step::done_signal(velk::Step *step)
{
	auto *box = dynamic_cast<Dialogue_Step *>(step);
	if (box == nullptr)
		return;
	dialogue = velk::Step::handle_of(box);
	int h = 0;
	Dialogue_Step::get_positions(&h, nullptr, nullptr, nullptr, nullptr, velk::DIALOGUE_TOP);
	// The list may outlive this step (its game ends): it reaches the step only through a handle
	// it owns, which reads null once the step is gone.
	auto answer_handle = std::make_unique<velk::Step_Handle<Question_Step>>(velk::Step::handle_of(this));
	auto *list = new Positioned_Multiple_Choice_GUI(false, "", choices, -1, 1, -1, 0, 0, h + 4, 0, 0.03f, 0.03f,
		answered, answer_handle.get(), 2, 50, true, 0.571f, nullptr);
	list->own_callback_data(std::move(answer_handle));
	// The answers fade in where they stand; they do not grow out of nothing.
	list->use_enlarge_transition(false);
	list->use_shrink_transition(false);
	list->resize(tav::sprock::screen_size);
	tav::sprock::guis.push_back(list);
}

void Question_Step::set_choice(int index)
{
	if (done)
		return;
	choice = index;
	if (Dialogue_Step *box = dialogue.get())
		box->dismiss();
	send_done_signal();
	done = true;
}

void do_question(std::string tag, std::string text, velk::Dialogue_Type type, std::vector<std::string> choices,
	velk::Step *monitor)
{
	velk::Game *game = velk::globals->battle_game ? static_cast<velk::Game *>(velk::globals->battle_game)
												   : static_cast<velk::Game *>(velk::globals->area_game);
	if (game == nullptr)
		return;
	const std::vector<velk::Task *> tasks = add_scene(game, 2);
	velk::Task *question_task = tasks[0];
	velk::Task *box_task = tasks[1];
	auto *question = new Question_Step(std::move(choices), question_task);
	if (monitor)
		question->add_monitor(monitor);
	question_task->take_step(question);
	auto *box = new Dialogue_Step(std::move(tag), std::move(text), type, velk::DIALOGUE_TOP, box_task, false);
	box->set_dismissable(false);
	box->add_monitor(question);
	box_task->take_step(box);
}

std::vector<std::string> yes_no_answers()
{
	return {velk::translate(text_yes), velk::translate(text_no)};
}
