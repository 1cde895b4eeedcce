// The Progress page: resume (closes the menu as back does), save (the save-slot screen, where the
// area allows saving) and quit (the quit question).
#pragma once

#include "menus/menu/main_menu_gui.h"

class Widget_Text_Button;

class Progress_GUI : public Main_Menu_GUI {
public:
	explicit Progress_GUI(int character);

	void update() override;

	Widget_Text_Button *get_resume_button() const { return resume_button; }
	Widget_Text_Button *get_save_button() const { return save_button; }
	Widget_Text_Button *get_quit_button() const { return quit_button; }

private:
	Widget_Text_Button *resume_button = nullptr;
	Widget_Text_Button *save_button = nullptr;
	Widget_Text_Button *quit_button = nullptr;
};
