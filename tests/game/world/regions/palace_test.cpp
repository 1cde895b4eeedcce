// The palace's rules without a window: what the Scroll Dealer offers for what the party has,
// and where the audience hall's door leads.
#include <gtest/gtest.h>

#include <string>

#include "world/regions/palace.h"

namespace {

using palace::Scroll_Offer;

// Cure comes first whenever it is missing. With cure held, Heal Plus is offered only when the
// cellar is found, and is otherwise deferred. With both held, there is nothing more.
TEST(Palace_Rules, the_scroll_dealer_offers_cure_first_then_heal_plus_once_the_cellar_is_found)
{
	const struct {
		bool has_cure, has_heal_plus, cellar_found;
		Scroll_Offer offer;
	} cases[] = {
		{false, false, false, Scroll_Offer::cure},
		{false, false, true, Scroll_Offer::cure},
		{false, true, false, Scroll_Offer::cure},
		{false, true, true, Scroll_Offer::cure},
		{true, false, false, Scroll_Offer::heal_plus_later},
		{true, false, true, Scroll_Offer::heal_plus},
		{true, true, false, Scroll_Offer::nothing_more},
		{true, true, true, Scroll_Offer::nothing_more},
	};
	for (const auto &c : cases) {
		// The trace names the three flags of a failing row.
		SCOPED_TRACE(testing::Message() << "cure " << c.has_cure << " heal plus " << c.has_heal_plus << " cellar "
										<< c.cellar_found);
		EXPECT_EQ(palace::scroll_offer(c.has_cure, c.has_heal_plus, c.cellar_found), c.offer);
	}
}

TEST(Palace_Rules, the_audience_halls_door_leads_to_the_dark_house_only_on_the_visit_after_its_cellar)
{
	const struct {
		bool cellar_found, pendant_given;
		const char *target;
	} cases[] = {
		{false, false, "palace1"},
		{true, false, "hh"},
		{true, true, "palace1"},
		{false, true, "palace1"},
	};
	// Only the row with the cellar found and no pendant given leads to "hh". The other three rows
	// lead back to "palace1".
	for (const auto &c : cases) {
		EXPECT_EQ(palace::audience_hall_exit(c.cellar_found, c.pendant_given), c.target)
			<< "cellar " << c.cellar_found << " pendant " << c.pendant_given;
	}
}

} // namespace
