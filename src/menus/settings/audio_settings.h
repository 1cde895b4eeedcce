// The audio settings: a sound-effect and a music volume slider, each in force while it moves;
// leaving writes both to config.ini.
#pragma once

#include "menus/settings/settings_screen.h"

class Widget_Slider;

class Audio_Settings_GUI : public Settings_Screen {
public:
	Audio_Settings_GUI();
	~Audio_Settings_GUI() override;

	// The sliders' values become the volumes (sound effects every tick, music when it changes).
	void update() override;

	Widget_Slider *get_sfx_slider() const { return sfx_slider; }
	Widget_Slider *get_music_slider() const { return music_slider; }

private:
	Widget_Slider *sfx_slider = nullptr;   // owned by the widget tree
	Widget_Slider *music_slider = nullptr; // owned by the widget tree
};

// The master volume of the music playing for the music volume m: a third of it while the map's
// game is paused under a menu.
float music_master_volume(float m, bool area_paused);
