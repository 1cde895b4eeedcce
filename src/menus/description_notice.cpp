// A list row's description in a notification box.
#include "menus/description_notice.h"

#include "menus/dialogs.h"
#include "sprock/sprock.h"

void show_description_notice(const std::string &text)
{
	tav::sprock::guis.push_back(new Notification_GUI(text, nullptr, nullptr, true));
}
