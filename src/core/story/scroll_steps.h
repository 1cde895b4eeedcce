// The magic scrolls' dealers: buying a scroll after the dealer's question, and the one-time help
// on how scrolls are used.
#pragma once

#include <string>

#include "velk/step.h"

// The dealer's line once he has no scroll left to offer (a text id).
constexpr int text_dealer_nothing_more = 1554;

// Answers the dealer's question (the step to signal of do_question; answer 0 buys): takes the
// gold and gives the scroll, then offers the scroll help; or says why not.
class Buy_Scroll_Step : public velk::Step {
public:
	// item_id: the scroll in the item table; price in gold.
	Buy_Scroll_Step(int item_id, int price, velk::Task *task);
	~Buy_Scroll_Step() override;

	// True until the answer came; then tells its monitors and ends.
	bool run() override;
	void done_signal(velk::Step *step) override;

private:
	int item_id;
	int price;
	bool done = false;
};

// Once per game: asks whether the player wants to know how scrolls are used, and explains it on
// yes. Every later run shows nothing and ends at once.
class Scroll_Help_Step : public velk::Step {
public:
	// speaker: the translated name its boxes are tagged with.
	Scroll_Help_Step(std::string speaker, velk::Task *task);
	~Scroll_Help_Step() override;

	bool run() override;
	void start() override;
	void done_signal(velk::Step *step) override;

	// The milestone that records that the help was offered.
	static constexpr int offered_milestone = 27;

private:
	std::string tag() const;

	bool done = false;
	std::string speaker;
	int signals = 0;
};

