// A step that waits on questions as inns and shops do: it reads the answer in its done signal and
// writes down every answer it is told.
#pragma once

#include <vector>

#include "core/question_step.h"
#include "velk/step.h"

namespace game_test {

class Answer_Reader : public velk::Step {
public:
	using velk::Step::Step;
	bool run() override { return true; }
	void done_signal(velk::Step *step) override
	{
		auto *question = dynamic_cast<Question_Step *>(step);
		answers.push_back(question ? question->get_choice() : not_a_question);
	}

	// Written down for a done signal from a step that is no question.
	static constexpr int not_a_question = -2;
	std::vector<int> answers;
};

} // namespace game_test
