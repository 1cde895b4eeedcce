// The question step hands the picked answer to the step waiting on it, once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer_reader.h"
#include "core/question_step.h"
#include "velk/game.h"
#include "velk/system.h"
#include "velk/task.h"

namespace {

using game_test::Answer_Reader;

// For each of the three rows, wires two tasks into one system: one whose step is the reader and
// one whose step is the question, with the reader added as the question's monitor, so a pick
// reaches the reader only through that monitor link.
TEST(Question_Step, the_waiting_step_reads_the_picked_answer_once_and_the_question_ends)
{
	for (int picked : {0, 1, 2}) {
		SCOPED_TRACE(picked);
		velk::Game game;
		auto *system = new velk::System(&game);
		auto *task = new velk::Task(system);
		auto *reader = new Answer_Reader(task);
		task->take_step(reader);
		auto *question_task = new velk::Task(system);
		auto *question = new Question_Step({"Yes", "No", "Later"}, question_task);
		question_task->take_step(question);
		question->add_monitor(reader);
		system->get_tasks().push_back(task);
		system->get_tasks().push_back(question_task);
		game.get_systems().push_back(system);

		EXPECT_EQ(question->get_choice(), -1);
		// Before any pick the choice reads -1 and run() returns true; after the pick run() returns
		// false, which is how the question is seen to end.
		EXPECT_TRUE(question->run());
		question->set_choice(picked);
		question->set_choice(2); // a second pick changes nothing
		EXPECT_EQ(reader->answers, std::vector<int>{picked});
		EXPECT_EQ(question->get_choice(), picked);
		EXPECT_FALSE(question->run());
	}
}

} // namespace
