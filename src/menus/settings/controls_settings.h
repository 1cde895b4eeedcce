// The controls settings screen: rebinds the game's keys (ten rows) or pad buttons (five rows).
//
// The player picks a row, presses the new key or button, and decides on leaving whether to apply
// the changes. The screen edits a working copy; the engine, the game and the platform get the new
// bindings only when they are applied, and never two rows on one binding.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "menus/settings/settings_screen.h"

class Widget_Controls_List;

// The rows of each screen: fixed English labels.
constexpr int controls_key_rows = 10;
constexpr int controls_pad_rows = 5;
const std::vector<std::string> &controls_row_labels(bool keyboard);

// The first pair of rows p < q among the first `rows` entries that share a binding, as p * rows + q;
// -1 when every binding differs.
int find_duplicate_binding(const std::array<int, controls_key_rows> &bindings, int rows);

class Controls_Settings_GUI : public Settings_Screen {
public:
	// keyboard: the key screen, else the pad screen. The caller pushes it onto the screen stack.
	explicit Controls_Settings_GUI(bool keyboard);
	~Controls_Settings_GUI() override;

	void handle_event(WULX_Event *event) override;
	void update() override;
	void draw_fore() override;

	// Ends the screen, applying the working copy first when apply is true and no two rows share a
	// binding (else the duplicate question is asked and the screen stays).
	void quit(bool apply);
	// Refills the list from the working copy.
	void set_text();
	// A key's display name; empty for a negative code.
	static std::string get_key_name(int code);

	// The answers to the apply question and the duplicate question (Yes_No_Result records whose
	// data is this screen).
	static void apply_callback(void *data);
	static void duplicates_callback(void *data);

	bool is_keyboard() const { return keyboard; }
	bool is_waiting() const { return waiting; }
	int get_waiting_row() const { return waiting_row; }
	const std::array<int, controls_key_rows> &get_bindings() const { return bindings; }

private:
	// The bindings in force, in row order.
	std::array<int, controls_key_rows> current_bindings() const;
	int rows() const { return keyboard ? controls_key_rows : controls_pad_rows; }
	// Handles an event while a row waits for its new binding.
	void handle_waiting_event(WULX_Event *event);
	void take_binding(int binding);
	void stop_waiting();
	void leave();

	Widget_Controls_List *controls_list = nullptr; // owned by the widget tree
	bool keyboard;
	std::array<int, controls_key_rows> bindings{};
	bool waiting = false;
	int waiting_row = 0;
};
