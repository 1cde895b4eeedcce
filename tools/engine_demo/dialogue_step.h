// A dialogue box at the bottom of the screen: the speaker's name and the text, a page at a
// time ("^" ends a page, "$" a line); the action button turns the page and closes the box.
#pragma once

#include <string>
#include <vector>

#include "velk/step.h"

namespace demo {

class Dialogue_Step : public velk::Step {
public:
	Dialogue_Step(std::string tag, std::string text, velk::Task *task);

	bool run() override;
	void handle_event(WULX_Event *event) override;
	void draw_fore() override;

	bool is_started() const { return started; }

private:
	std::string tag;
	std::vector<std::string> pages;
	size_t page = 0;
	bool started = false;
};

// The text's pages, split at "^".
std::vector<std::string> dialogue_pages(const std::string &text);

} // namespace demo
