// A night at an inn: the innkeeper's question, payment, both members walking to bed, sleep with
// a jingle and a fade to black, the party healed, an offer to save, and waking up.
#pragma once

#include <string>

#include "core/general.h"
#include "sprock/geometry.h"
#include "velk/globals.h"
#include "velk/step.h"

namespace velk {
class Generic_GUI_Step;
class Map_Entity;
} // namespace velk

class Inn_Step;

// What the save question calls back with: the step showing it and the inn.
struct Inn_Save_Question {
	velk::Step_Handle<velk::Generic_GUI_Step> gui_step;
	Inn_Step *inn = nullptr;
};

class Inn_Step : public velk::Step, public Inn_Step_Mark {
public:
	// speaker: only whether it is empty counts (a tag on every box or none); declined and accepted
	// may be empty (nothing said); price 0 makes the stay free. The leader sleeps one tile west of
	// bed, the follower one tile east. notify (may be null) is told once: when the party goes to
	// bed or, if it never does, when this step ends.
	Inn_Step(velk::Dialogue_Type dialogue_type, std::string speaker, std::string question, std::string declined,
		std::string accepted, std::string not_enough_gold, int price, tav::util::Point<int> bed, velk::Task *task,
		velk::Step *notify);
	~Inn_Step() override;

	bool run() override;
	void start() override;
	void done_signal(velk::Step *step) override;

	bool is_paid() const { return paid; }
	int get_price() const { return price; }
	tav::util::Point<int> get_bed() const { return bed; }

private:
	std::string tag() const;
	void say(const std::string &text);
	void begin_night();
	void tell_notify();
	static void save_question_answered(void *record);
	static void woken_after_saving(void *record);
	static void night_over(void *data);

	bool done = false;
	int signals = 0;
	velk::Dialogue_Type dialogue_type;
	std::string speaker, question, declined, accepted, not_enough_gold;
	int price;
	tav::util::Point<int> bed;
	Inn_Save_Question save_question;
	tav::util::Point<int> leader_position, follower_position;
	bool notified = false;
	velk::Step_Handle<velk::Step> notify; // read null once that step is gone
	bool paid = false;
};
