// The language settings: the four languages, each named in the current language. Picking another
// one puts its texts in force at once; a notice then closes the settings so that they are built
// again in the new language, and the title shows its new texts.
#pragma once

#include <string>

#include "menus/settings/settings_screen.h"

struct Language_Row {
	int text_id;	   // the language's name
	const char *value; // what the language setting and config.ini hold
};
// The rows in their order.
extern const Language_Row language_rows[4];
// The row of a language setting value; 0 (English) for any other value.
int language_row(const std::string &value);

class Language_Settings_GUI : public Settings_Screen {
public:
	Language_Settings_GUI();
	~Language_Settings_GUI() override;

	// A pressed row with another language switches to it.
	void update() override;
	// Fills the list with the language names and selects the current language.
	void set_text();
};

// Switches the game's language to value (one of the rows'): its texts are loaded, config.ini is
// written. False (and nothing changed) when the texts cannot be loaded.
bool change_language(const std::string &value);
