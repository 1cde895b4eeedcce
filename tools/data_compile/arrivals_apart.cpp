// The world's door arrivals that lie off the way back, each with why it stands.
#include "arrivals_apart.h"

namespace data_compile {

// Returns the same list on every call; check_area_table takes it as `apart`, where an entry
// excuses a door arrival only when its area, its `to` and its tile all match, and an entry that no
// door of its area reaches fails the build in turn.
const std::vector<Arrival_Apart> &world_arrivals_apart()
{
	// Each entry is the area, the area its doors lead into, the arrival tile and why it stands;
	// pairs of adjacent tiles cover the leader's arrival and the follower's beside it.
	static const std::vector<Arrival_Apart> apart = {
		{"hh", "hh3", {25, 28},
			"the upper floor is entered two rows inside its south doorway; its script tells this way in from "
			"the others by the leader's tile and leaves the platform where it was"},
		{"hh", "hh2", {12, 28}, "the wing is entered two rows inside its south-west doorway, as the house was laid out"},
		{"hh", "hh2", {13, 28}, "the follower beside the leader, two rows inside the south-west doorway"},
		{"hh", "hh2", {37, 28}, "the wing is entered two rows inside its south-east doorway, as the house was laid out"},
		{"hh", "hh2", {38, 28}, "the follower beside the leader, two rows inside the south-east doorway"},
		{"hh_basement", "hh", {67, 9},
			"the hall's landing, a row above the stairs down: the hall's script reshapes the landing when the "
			"leader arrives on this tile"},
		{"hh_basement", "hh", {68, 9}, "the follower beside the leader on the hall's landing"},
		{"hh_save", "hh3", {16, 5},
			"the leader steps out east of the save room's door, the follower in it; the upper floor's script "
			"brings the platform to a leader arriving at x 16"},
	};
	return apart;
}

} // namespace data_compile
