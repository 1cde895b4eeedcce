// The battle's teaching notices.
#include "battle/battle_tutorials.h"

#include "core/globals.h"
#include "sprock/notifications.h"
#include "velk/globals.h"

void show_tutorial(const Tutorial &tutorial)
{
	// Outside a saved game nothing happens, and the milestone is set first, so repeated calls show
	// the notice once.
	if (!saved_game() || milestone(tutorial.milestone))
		return;
	set_milestone(tutorial.milestone);
	tav::gfx::add_notification(velk::translate(tutorial.text));
}
