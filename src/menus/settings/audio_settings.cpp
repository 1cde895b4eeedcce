// The audio settings screen.
#include "menus/settings/audio_settings.h"

#include <cmath>

#include "core/settings.h"
#include "menus/settings/settings_gui.h"
#include "menus/widgets/slider.h"
#include "menus/widgets/widget.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "wulx3/wulx3.h"

namespace {

// Text ids handed to velk::translate for the two labels.
constexpr int sfx_text = 1326;
constexpr int music_text = 1327;

// The label is handed to the widget tree by set_parent at the call site.
Widget_Label *make_label(int id)
{
	auto *label = new Widget_Label(velk::translate(id), -1, false);
	label->set_shadow_colour(tav::sprock::black);
	label->set_centre_x(true);
	return label;
}

// The fraction is cut off, not rounded: a volume of 0.755 shows as 75.
int percent(float volume)
{
	return static_cast<int>(std::trunc(volume * 100.0f));
}

} // namespace

// Example: m = 0.6 while paused gives 0.1998; unpaused it stays 0.6.
float music_master_volume(float m, bool area_paused)
{
	return area_paused ? 0.333f * m : m;
}

Audio_Settings_GUI::Audio_Settings_GUI() : Settings_Screen(Settings_GUI::row_name(Settings_GUI::AUDIO))
{
	auto *root = new Widget(1.0f, 1.0f);
	root->set_background_colour(tav::sprock::palette[24]);
	auto *column = new Widget();
	// The column is transparent, so the root's palette colour shows behind the widgets.
	column->set_background_colour({0, 0, 0, 0});
	column->set_centre_x(true);
	column->set_centre_y(true);
	column->set_parent(root);

	Widget_Label *sfx_label = make_label(sfx_text);
	sfx_label->set_padding_top(10);
	sfx_label->set_parent(column);

	sfx_slider = new Widget_Slider(101, 101, percent(settings().sfx_volume));
	sfx_slider->set_centre_x(true);
	sfx_slider->set_clear_float_x(true);
	// Each top padding is the sum of the heights above it plus a gap (13, 23, 26). This stacks the
	// four widgets in one column.
	sfx_slider->set_padding_top(sfx_label->get_height() + 13);
	sfx_slider->set_parent(column);

	Widget_Label *music_label = make_label(music_text);
	music_label->set_clear_float_x(true);
	music_label->set_padding_top(sfx_label->get_height() + sfx_slider->get_height() + 23);
	music_label->set_parent(column);

	music_slider = new Widget_Slider(101, 101, percent(settings().music_volume));
	music_slider->set_centre_x(true);
	music_slider->set_clear_float_x(true);
	music_slider->set_padding_top(
		sfx_label->get_height() + sfx_slider->get_height() + music_label->get_height() + 26);
	music_slider->set_parent(column);

	make_manager(root);
	gui->set_focus(sfx_slider);
}

Audio_Settings_GUI::~Audio_Settings_GUI() = default;

void Audio_Settings_GUI::update()
{
	// During a transition the sliders are not read, so nothing is written.
	if (in_transition()) {
		return;
	}
	Settings &s = settings();
	// The sound-effect volume is written on every tick, moved or not.
	const float sfx = sfx_slider->get_value() / 100.0f;
	s.sfx_volume = sfx;
	tav::sprock::sfx_volume = sfx;

	const float music = music_slider->get_value() / 100.0f;
	// The first tick after opening can differ from the stored value (0.755 shows as 75 and reads
	// back as 0.75), so it is written then. After that, only a moved slider gets past this.
	if (music == s.music_volume) {
		return;
	}
	s.music_volume = music;
	// The engine gets 0.8 of the setting, while the playing music's master volume gets the full
	// setting (or a third of it while paused).
	tav::sprock::music_volume = 0.8f * music;
	if (tav::sprock::music != nullptr) {
		// Each link is checked for null; with no map game the music counts as not paused.
		const bool paused =
			velk::globals != nullptr && velk::globals->area_game != nullptr && velk::globals->area_game->is_paused();
		tav::sprock::music->set_master_volume(music_master_volume(music, paused));
	}
}
