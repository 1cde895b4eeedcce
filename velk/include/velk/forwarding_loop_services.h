// Loop services that hand every call to other services (usually the platform's own), so a caller
// overrides only the one or two calls it watches or drives (tests, the game's fast clock).
#pragma once

#include "velk/main_loop.h"

namespace velk {

class Forwarding_Loop_Services : public Loop_Services {
public:
	explicit Forwarding_Loop_Services(Loop_Services &real) : real(real) {}

	bool poll_event(SDL_Event &event) override { return real.poll_event(event); }
	WULX_Event *deliver(SDL_Event &event) override { return real.deliver(event); }
	WULX_Event *pop_pushed_event() override { return real.pop_pushed_event(); }
	bool update() override { return real.update(); }
	WULX_Event *deliver_timer_event() override { return real.deliver_timer_event(); }
	void update_animations() override { real.update_animations(); }
	bool has_screens() override { return real.has_screens(); }
	void check_work_image() override { real.check_work_image(); }
	bool controller_enabled() override { return real.controller_enabled(); }
	void enable_controller(bool on) override { real.enable_controller(on); }
	bool controller_event(SDL_Event &event) override { return real.controller_event(event); }
	void update_controller() override { real.update_controller(); }
	void clear_frame() override { real.clear_frame(); }
	void draw_screens() override { real.draw_screens(); }
	void draw_notifications() override { real.draw_notifications(); }
	void draw_controller() override { real.draw_controller(); }
	void present() override { real.present(); }
	bool wants_frame() override { return real.wants_frame(); }
	void logic_begins() override { real.logic_begins(); }
	void logic_ends(int ticks) override { real.logic_ends(ticks); }

protected:
	Loop_Services &real;
};

} // namespace velk
