// The settings file as the game writes it with every setting at its default.
#pragma once

namespace game_test {

inline constexpr const char *default_settings_file =
	"windowed=0\nfullscreen=1\nscreen_w=-1\nscreen_h=-1\nsfx_volume=1.000000\nmusic_volume=1.000000\n"
	"key_b1=13\nkey_b2=27\nkey_b3=101\nkey_b4=1073741882\nkey_switch=44\nkey_fs=102\nkey_l=1073741904\n"
	"key_r=1073741903\nkey_u=1073741906\nkey_d=1073741905\njoy_b1=0\njoy_b2=1\njoy_b3=2\njoy_b4=3\n"
	"joy_switch=5\ntv_safe_mode=0\nhide_onscreen_settings_button=0\nrumble_enabled=1\n"
	"use_onscreen_controller=0\nuse_hires_font=0\nlanguage=English\nextra_args=\nprompt_to_install_desktop=1\n";

} // namespace game_test
