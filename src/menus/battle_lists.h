// The battle's item, spell and ability lists, the number chooser, the single button and a member's
// statistics: small modal screens answering through the dialog records (List_Result, Number_Result,
// Close_Result).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "menus/dialogs.h"

class Widget_Quantity_List;
class Widget_Vampire_List;
class Widget_Slider;

// What both battle lists share: a wide box along the bottom, no transition, no darkening.
class Battle_List_Base : public tav::gui::GUI, public Dialog_Data_Keeper {
public:
	~Battle_List_Base() override;
	void handle_event(WULX_Event *event) override;
	void update() override;
	// 3 % in from the left and bottom edges, the screen's width less both margins.
	void resize(tav::util::Size<int> size) override;
	void set_disabled(int row, bool disabled);
	int get_selected() const;
	Widget_Window *get_window() const { return window; }
	Widget_List *get_list() const { return list; }

protected:
	// back_value as the choice boxes': >= 0 reported (cancelled) on back, -2 closes, others ignore back.
	Battle_List_Base(int back_value, Dialog_Callback callback, void *callback_data);
	// Puts the list in the box and lays the screen out.
	void finish(Widget_List *list);

	Widget_Window *window = nullptr;
	Widget_List *list = nullptr;
	int back_value;

private:
	void answer(int choice, bool cancelled);
};

// Items (count, name) or spells (cost, name).
class Battle_List_GUI : public Battle_List_Base {
public:
	Battle_List_GUI(std::vector<std::pair<int, std::string>> rows, int back_value, Dialog_Callback callback,
		void *callback_data);
	~Battle_List_GUI() override;
	// The English descriptions, one a row, shown with the third button.
	void set_descriptions(std::vector<std::string> descriptions);

private:
	Widget_Quantity_List *quantity_list;
};

// Vampire abilities: (cost text, name).
class Battle_Vampire_List_GUI : public Battle_List_Base {
public:
	Battle_Vampire_List_GUI(std::vector<std::pair<std::string, std::string>> rows, int back_value,
		Dialog_Callback callback, void *callback_data);
	~Battle_Vampire_List_GUI() override;
};

// A number from 0 to stops - 1 on a slider, with OK and Cancel; -1 when cancelled.
class Get_Number_GUI : public tav::gui::GUI, public Dialog_Data_Keeper {
public:
	Get_Number_GUI(std::string caption, int stops, int initial, Dialog_Callback callback, void *callback_data);
	~Get_Number_GUI() override;
	void handle_event(WULX_Event *event) override;
	void update() override;
	Widget_Slider *get_slider() const { return slider; }
	Widget_Label *get_value_label() const { return value_label; }

private:
	void answer(int number);

	Widget_Slider *slider = nullptr;
	Widget_Label *value_label = nullptr;
	Widget_Text_Button *ok_button = nullptr;
	Widget_Text_Button *cancel_button = nullptr;
};

// A box its one button closes, answering a Close_Result (cancelled on back); the callback may be
// null. Keys go straight to the manager: a focus move here makes no sound.
class Close_Box_GUI : public tav::gui::GUI, public Dialog_Data_Keeper {
public:
	void handle_event(WULX_Event *event) override;
	void update() override;
	Widget_Window *get_window() const { return window; }

protected:
	Close_Box_GUI(Dialog_Callback callback, void *callback_data);

	Widget_Window *window = nullptr;
	// The button that closes the box; the subclass makes it.
	Widget_Text_Button *closer = nullptr;

private:
	void answer(bool cancelled);
};

// One button placed anywhere, no transition.
class Button_GUI : public Close_Box_GUI {
public:
	Button_GUI(std::string text, int h_align, int v_align, int pad_left, int pad_right, int pad_top, int pad_bottom,
		float x_fraction, float y_fraction, Dialog_Callback callback, void *callback_data);
	~Button_GUI() override;
	void resize(tav::util::Size<int> size) override;

private:
	int h_align, v_align;
	int pad_left, pad_right, pad_top, pad_bottom;
	float x_fraction, y_fraction;
};

// One party member's portrait, name, status, HP and MP, closed with OK.
class Player_Stats_GUI : public Close_Box_GUI {
public:
	// member: 0 or 1, the index in the saved game's party.
	Player_Stats_GUI(int member, Dialog_Callback callback, void *callback_data);
	~Player_Stats_GUI() override;

	Widget_Label *get_name_label() const { return name_label; }
	Widget_Label *get_status_label() const { return status_label; }
	Widget_Label *get_hp_label() const { return hp_label; }
	Widget_Label *get_mp_label() const { return mp_label; }
	// The portrait (the member's profile picture); null when the game has none loaded.
	Widget *get_portrait() const { return portrait; }

private:
	Widget_Label *status_label = nullptr;
	Widget_Label *hp_label = nullptr;
	Widget_Label *mp_label = nullptr;
	Widget_Label *name_label = nullptr;
	Widget *portrait = nullptr;
};
