// A scripted platform for the main loop.
#include "fake_loop_services.h"

#include <string>

#include "wulx3/wulx3_sdl.h"

namespace test {

// Events come out oldest first, and the call answers false once the queue is empty, as
// SDL_PollEvent does.
bool Fake_Loop_Services::poll_event(SDL_Event &event)
{
	if (sdl_events.empty()) {
		return false;
	}
	event = sdl_events.front();
	sdl_events.pop_front();
	return true;
}

// Each delivered event is recorded before it is converted into the single current member. The
// returned pointer points at that member, so the next deliver, pop_pushed_event or
// deliver_timer_event overwrites what it shows.
WULX_Event *Fake_Loop_Services::deliver(SDL_Event &event)
{
	delivered.push_back(event);
	current = wulx_sdl_convert_event(&event);
	return &current;
}

// Pushed events come out oldest first, and the call gives null once none is left.
WULX_Event *Fake_Loop_Services::pop_pushed_event()
{
	if (pushed.empty()) {
		return nullptr;
	}
	current = pushed.front();
	pushed.pop_front();
	return &current;
}

// Each call is counted, and the answer is whatever the test last set in update_result.
bool Fake_Loop_Services::update()
{
	updates++;
	if (log_ticks) {
		log.push_back("update");
	}
	return update_result;
}

WULX_Event *Fake_Loop_Services::deliver_timer_event()
{
	timer_events++;
	if (log_ticks) {
		log.push_back("timer");
	}
	// The event is reset first so that no field of an earlier event is left in the tick.
	current = WULX_Event();
	current.type = WULX_TICK;
	return &current;
}

void Fake_Loop_Services::update_animations()
{
	animation_ticks++;
	if (log_ticks) {
		log.push_back("animations");
	}
}

void Fake_Loop_Services::logic_begins()
{
	if (log_ticks) {
		log.push_back("logic begins");
	}
}

void Fake_Loop_Services::logic_ends(int ticks)
{
	if (log_ticks) {
		log.push_back("logic ends " + std::to_string(ticks));
	}
}

bool Fake_Loop_Services::controller_event(SDL_Event &event)
{
	// Every touch is logged whether or not log_ticks is set, even one the controller refuses. Only
	// touches are ever taken, and only while controller_takes_touches is set.
	bool touch = event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP || event.type == SDL_FINGERMOTION;
	if (touch) {
		log.push_back("controller took a touch");
	}
	return touch && controller_takes_touches;
}

void Fake_Loop_Services::update_controller()
{
	if (log_ticks) {
		log.push_back("controller update");
	}
}

void Fake_Loop_Services::clear_frame()
{
	// The drawing calls log without checking log_ticks, so the log always shows the order of each
	// frame's steps.
	log.push_back("clear");
}

void Fake_Loop_Services::draw_screens()
{
	log.push_back("screens");
}

void Fake_Loop_Services::draw_notifications()
{
	log.push_back("notifications");
}

void Fake_Loop_Services::draw_controller()
{
	log.push_back("controller");
}

void Fake_Loop_Services::present()
{
	log.push_back("present");
}

void Fake_Loop_Services::queue_key(int key, bool down)
{
	SDL_Event event{};
	// The state is set to match the type, so the converted event reads as a consistent press or
	// release.
	event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	event.key.keysym.sym = key;
	queue(event);
}

void Fake_Loop_Services::queue_quit()
{
	SDL_Event event{};
	event.type = SDL_QUIT;
	queue(event);
}

} // namespace test
