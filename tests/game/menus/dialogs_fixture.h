// The window fixture of the dialog tests: the widget tests' window, test font and recorded sounds,
// the texts the dialogs show, and a recorder of what the dialogs answer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menus/dialogs.h"
#include "widgets/widget_gallery.h"

namespace dialogs_test {

// What the dialogs answered; each callback finds its recorder through callback_data.
struct Recorder {
	virtual ~Recorder() = default;

	std::vector<int> choices;
	std::vector<std::pair<bool, bool>> yes_no; // yes, cancelled
	int notices = 0;
	std::vector<std::pair<int, bool>> lists; // choice, cancelled
	std::vector<int> numbers;
	std::vector<bool> closes; // cancelled

	int total() const
	{
		return static_cast<int>(choices.size() + yes_no.size() + lists.size() + numbers.size() + closes.size()) +
		       notices;
	}

	static void on_choice(void *data)
	{
		auto *r = static_cast<Choice_Result *>(data);
		static_cast<Recorder *>(r->callback_data)->choices.push_back(r->choice);
	}
	static void on_yes_no(void *data)
	{
		auto *r = static_cast<Yes_No_Result *>(data);
		static_cast<Recorder *>(r->callback_data)->yes_no.emplace_back(r->yes, r->cancelled);
	}
	static void on_notice(void *data)
	{
		auto *r = static_cast<Notification_Result *>(data);
		static_cast<Recorder *>(r->callback_data)->notices++;
	}
	static void on_list(void *data)
	{
		auto *r = static_cast<List_Result *>(data);
		static_cast<Recorder *>(r->callback_data)->lists.emplace_back(r->choice, r->cancelled);
	}
	static void on_number(void *data)
	{
		auto *r = static_cast<Number_Result *>(data);
		static_cast<Recorder *>(r->callback_data)->numbers.push_back(r->number);
	}
	static void on_close(void *data)
	{
		auto *r = static_cast<Close_Result *>(data);
		static_cast<Recorder *>(r->callback_data)->closes.push_back(r->cancelled);
	}
};

// Data a dialog owns: counts its own freeing.
struct Counted {
	explicit Counted(int *freed) : freed(freed) {}
	~Counted() { ++*freed; }
	int *freed;
};

// A recorder a dialog owns: hands its choices out when it is freed.
struct Counted_Recorder : Recorder {
	Counted_Recorder(int *freed, std::vector<int> *seen) : freed(freed), seen(seen) {}
	~Counted_Recorder() override
	{
		*seen = choices;
		++*freed;
	}
	int *freed;
	std::vector<int> *seen;
};

class Dialogs_GL : public gallery::Widget_Test {
protected:
	void SetUp() override;

	// Pushes the dialog and lets its opening transition run out.
	template <class T> T *open(T *screen)
	{
		push(screen);
		screen->pre_draw();
		platform_clock.advance(250);
		screen->draw_back();
		return screen;
	}
	// One logic tick as the main loop runs it: the tick event, then the screens' update.
	void tick();
	// Closes every screen and lets the platform remove them.
	void close_all();
	void clear_view();
	// The screen's own pass: draw_back, draw, draw_fore.
	void draw_screen_pass(tav::gui::GUI *screen);
	void flush();
};

} // namespace dialogs_test
