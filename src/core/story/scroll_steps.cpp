// Buying a scroll from a dealer, and the one-time scroll help.
#include "core/story/scroll_steps.h"

#include "core/globals.h"
#include "core/question_step.h"
#include "core/story/area_script.h"
#include "core/texts.h"
#include "sprock/mml.h"
#include "velk/inventory.h"
#include "velk/output.h"
#include "velk/text_format.h"

namespace {

constexpr int text_too_poor = 1363; // one %d: the price
constexpr int text_not_bought = 1366;
constexpr int text_help_question = 1728;
constexpr int text_help_page1 = 1514;
constexpr int text_help_page2 = 1515;
constexpr int text_help_declined = 1516;

} // namespace

// ---- Buy_Scroll_Step ----

Buy_Scroll_Step::Buy_Scroll_Step(int item_id, int price, velk::Task *task)
	: velk::Step(task), item_id(item_id), price(price)
{
}

Buy_Scroll_Step::~Buy_Scroll_Step() = default;

bool Buy_Scroll_Step::run()
{
	if (!done)
		return true;
	send_done_signal();
	return false;
}

// done is set first, so the step ends on every path below.
void Buy_Scroll_Step::done_signal(velk::Step *step)
{
	done = true;
	const std::string tag = speaker_tag(text_scroll_dealer);
	auto *question = dynamic_cast<Question_Step *>(step);
	if (question == nullptr || question->get_choice() != 0) {
		say_tagged(tag, velk::translate(text_not_bought), nullptr);
		return;
	}
	velk::Globals::Instance *inst = velk::globals->instance.get();
	// Only a price above the gold refuses the sale; for example, price 100 with exactly 100 gold
	// buys.
	if (inst == nullptr || price > inst->get_gold()) {
		say_tagged(tag, velk::format_translation(text_too_poor, {price}), nullptr);
		return;
	}
	velk::Object scroll = velk::globals->object_interface
							  ? velk::globals->object_interface->make_object(velk::OBJECT_ITEM, item_id, 1)
							  : velk::Object_Interface().make_object(velk::OBJECT_ITEM, item_id, 1);
	// The scroll goes in first: with no room for it the gold stays with the party.
	if (inst->inventory.add(scroll) != scroll.quantity) {
		say_tagged(tag, velk::translate(text_no_room), nullptr);
		return;
	}
	// Gold is taken only after the scroll fitted.
	inst->add_gold(-price);
	if (Ferrowyn_Globals *g = game_globals())
		velk::play_sound(g->sfx_buysell.get());
	// Translated here once; the help step tags its own boxes with this name.
	const std::string dealer = velk::translate(text_scroll_dealer);
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		return {new Scroll_Help_Step(dealer, task)};
	});
}

// ---- Scroll_Help_Step ----

Scroll_Help_Step::Scroll_Help_Step(std::string speaker, velk::Task *task)
	: velk::Step(task), speaker(std::move(speaker))
{
}

Scroll_Help_Step::~Scroll_Help_Step() = default;

std::string Scroll_Help_Step::tag() const
{
	return speaker_tag(speaker);
}

bool Scroll_Help_Step::run()
{
	if (!done)
		return true;
	send_done_signal();
	return false;
}

void Scroll_Help_Step::start()
{
	velk::Globals::Instance *inst = velk::globals->instance.get();
	// The milestone is set before the question, so the help is offered once per game even when it
	// is declined.
	if (inst == nullptr || inst->is_milestone_complete(offered_milestone)) {
		done = true;
		return;
	}
	inst->set_milestone_complete(offered_milestone, true);
	do_question(tag(), velk::translate(text_help_question), velk::DIALOGUE_SPEECH,
		yes_no_answers(), this);
}

void Scroll_Help_Step::done_signal(velk::Step *step)
{
	// The first signal is the question's answer. The second is the close of the box that
	// say_tagged was handed this step for, and it ends the step.
	if (signals++ > 0) {
		done = true;
		return;
	}
	auto *question = dynamic_cast<Question_Step *>(step);
	// Both help texts go into one call, joined by "^".
	if (question != nullptr && question->get_choice() == 0)
		say_tagged(tag(), velk::translate(text_help_page1) + "^" + velk::translate(text_help_page2), this);
	else
		say_tagged(tag(), velk::translate(text_help_declined), this);
}
