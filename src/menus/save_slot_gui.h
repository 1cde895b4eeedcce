// The save-slot screen: the five manual saves or the five autosaves with each one's play time and
// both members' experience, to choose a slot to save into or to load from, and to erase saves.
//
// A sliding panel (Sliding_Menu_GUI) that drops down when opened and goes up when backed out of.
// The manual and the autosave screens stand side by side: left and right (or a click on the
// blinking hint at the bottom) slide from one to the other; the saving screen never shows the
// autosaves. The screen only chooses: the caller's callback gets a Save_Slot_Result and saves or
// loads. A damaged file is a "damaged" row that can only be erased; it never stops the screen.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/saves.h"
#include "menus/dialogs.h"
#include "menus/sliding_menu_gui.h"
#include "sprock/geometry.h"

// One slot as the list shows it.
struct Save_Slot_Row {
	std::string text;				 // the play time, "" for an empty or damaged slot
	std::pair<int, int> numbers{-1, -1}; // the members' experience; (-1, -1) empty, (-2, -2) damaged,
										 // (n, -3) a party of one
	bool exists = false;			 // a readable save
	bool corrupt = false;			 // a file that cannot be loaded or lacks its summary
};

// Reads save<slot + 1>.dat (prefix "save") or auto<slot + 1>.dat (prefix "auto"). A save of one
// or two party members with their experience and the play time is a row; a member not yet
// joined has no number. Why a file is damaged goes to the log.
Save_Slot_Row read_save_slot(int slot, const std::string &prefix);
// The five rows of the manual saves or of the autosaves.
std::vector<Save_Slot_Row> read_save_slots(bool is_auto);

class Widget_Save_Game_List;

class Save_Slot_GUI : public Sliding_Menu_GUI {
public:
	static constexpr velk::Ticks switch_duration = 250;

	// saving: choose a slot to save into (else one to load from). selected: the row selected at
	// first. callback (required) gets the Save_Slot_Result with callback_data. is_auto: the
	// autosaves (else the manual saves).
	Save_Slot_GUI(bool saving, int selected, Dialog_Callback callback, void *callback_data, bool is_auto);
	~Save_Slot_GUI() override;

	// Back answers "backed out" and slides the panel up; left and right switch between the manual
	// saves and the autosaves when loading. Nothing is taken while a slide or a switch runs.
	void handle_event(WULX_Event *event) override;
	// The slide, the switch, and a pressed row: a question, or the answer at once for an empty slot.
	void update() override;
	void draw() override;
	// The caption, then the blinking hint to the other screen (loading only).
	void draw_fore() override;

	// Re-reads the five slots and refills the list (selection back on row 0).
	void set_text();
	// Answers the caller with the selected slot and fades the screen out.
	void load();
	// Removes the selected slot's file (a failure is ignored) and re-reads the slots.
	void erase();
	// Starts the sideways slide to the other screen (manual or autosaves).
	void change_guis();
	// How far the switch has gone: 0 to 1, slow at first.
	float get_change_p() const;

	// Where the hint to the other screen lies on the view (corners (x, y) and (x + w, y + h), both
	// inside), for a screen of size, a platform font height fh and width tw of the hint's text, a
	// bold font height bh and an arrow image of arrow_size: the autosave screen's at the bottom
	// left, the manual screen's at the bottom right.
	static tav::util::Rectangle<int> hint_rectangle(bool is_auto, tav::util::Size<int> size, int fh, int tw, int bh,
		tav::util::Size<int> arrow_size);

	Widget_Save_Game_List *get_save_list() const;
	bool slot_exists(int slot) const { return exists[slot]; }
	bool slot_corrupt(int slot) const { return corrupt[slot]; }
	int get_selected_slot() const { return selected_slot; }
	bool is_saving() const { return saving; }
	bool is_auto_screen() const { return is_auto; }
	bool is_switching() const { return switching; }
	// Not while the panel slides, the switch to the other screen runs, or once answered.
	bool takes_presses() const override
	{
		return Sliding_Menu_GUI::takes_presses() && !switching && !answered;
	}
	Save_Slot_GUI *get_other_screen() const { return other_screen.get(); }

private:
	// The hint's rectangle, its text and where the arrow goes, on this screen now.
	struct Hint {
		tav::util::Rectangle<int> box;
		std::string text;
		int text_width = 0;
		int text_y = 0;
		tav::util::Point<int> arrow;
	};
	Hint hint() const;
	bool hits_hint(const WULX_Event *event) const;
	void ask(int text_id, Dialog_Callback answer, bool no_first);
	void answer_back();
	void draw_hint();

	static void overwrite_callback(void *record);
	static void load_callback(void *record);
	static void erase_callback(void *record);

	Dialog_Callback callback;
	void *callback_data;
	bool exists[num_save_slots] = {};
	bool corrupt[num_save_slots] = {};
	int selected_slot = 0;
	bool saving;
	bool is_auto;
	std::unique_ptr<Save_Slot_GUI> other_screen; // owned until pushed
	velk::Ticks switch_start = 0;
	bool switching = false;
	bool answered = false;
	glm::mat4 switch_modelview{1.0f};
	glm::mat4 switch_projection{1.0f};
};
