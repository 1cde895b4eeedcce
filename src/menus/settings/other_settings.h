// The other settings: check boxes for the TV-safe border, the on-screen controller (only with a
// touch screen), rumble and the high-resolution font. A toggled box is in force at once; the font
// switches through a notice that then closes the settings. Leaving stores the boxes and writes
// config.ini.
#pragma once

#include "menus/settings/settings_screen.h"

class Widget_Checkbox;

class Other_Settings_GUI : public Settings_Screen {
public:
	Other_Settings_GUI();
	~Other_Settings_GUI() override;

	// A toggled box takes effect at once; the back binding leaves (through exit, no sound).
	void handle_event(WULX_Event *event) override;
	// Stores the boxes, writes config.ini and starts closing. Once.
	void exit() override;

	Widget_Checkbox *get_tv_safe_checkbox() const { return tv_safe_checkbox; }
	Widget_Checkbox *get_onscreen_controller_checkbox() const { return onscreen_controller_checkbox; }
	Widget_Checkbox *get_rumble_checkbox() const { return rumble_checkbox; }
	Widget_Checkbox *get_hires_font_checkbox() const { return hires_font_checkbox; }

protected:
	void back() override;

private:
	void apply_changes(bool onscreen_before, bool tv_safe_before, bool rumble_before);

	// All owned by the widget tree; the on-screen controller's is null without a touch screen.
	Widget_Checkbox *tv_safe_checkbox = nullptr;
	Widget_Checkbox *onscreen_controller_checkbox = nullptr;
	Widget_Checkbox *rumble_checkbox = nullptr;
	Widget_Checkbox *hires_font_checkbox = nullptr;
	bool stored = false;
};

// Overrides whether the machine counts as having a touch screen (tests); restore with false, false.
void set_touchscreen_override(bool active, bool has_touchscreen);
