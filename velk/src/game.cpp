// Games: the Systems of one mode of play; a system that ends is deleted.
#include "velk/game.h"

#include <algorithm>
#include <vector>

#include "velk/system.h"

namespace velk {

Game::~Game()
{
	while (!systems.empty()) {
		System *system = systems.front();
		systems.pop_front();
		delete system;
	}
}

bool Game::holds(System *system) const
{
	return std::find(systems.begin(), systems.end(), system) != systems.end();
}

bool Game::start()
{
	return true;
}

bool Game::run()
{
	// The live list from the front: a System appended during the pass runs in this pass, one
	// inserted before the current position (a disowned step's) from the next tick.
	std::vector<System *> visited;
	auto it = systems.begin();
	while (it != systems.end()) {
		System *system = *it;
		visited.push_back(system);
		bool keep = system->run();
		auto pos = std::find(systems.begin(), systems.end(), system);
		if (pos == systems.end()) {
			// The System took itself out of the list while it ran; its new owner has it. Go on
			// with the first one not yet run.
			it = std::find_if(systems.begin(), systems.end(), [&](System *s) {
				return std::find(visited.begin(), visited.end(), s) == visited.end();
			});
			continue;
		}
		it = std::next(pos);
		if (!keep) {
			systems.erase(pos);
			delete system;
		}
	}
	return !systems.empty();
}

void Game::handle_event(WULX_Event *event)
{
	std::vector<System *> snapshot(systems.begin(), systems.end());
	for (System *system : snapshot) {
		if (holds(system)) {
			system->handle_event(event);
		}
	}
}

void Game::draw()
{
	for (System *system : systems) {
		system->draw();
	}
}

void Game::draw_fore()
{
	for (System *system : systems) {
		system->draw_fore();
	}
}

void Game::lost_device()
{
	for (System *system : systems) {
		system->lost_device();
	}
}

void Game::found_device()
{
	for (System *system : systems) {
		system->found_device();
	}
}

void Game::resize(tav::util::Size<int>) {}

void Game::remove_system(System *system)
{
	auto it = std::find(systems.begin(), systems.end(), system);
	if (it != systems.end()) {
		systems.erase(it);
	}
}

} // namespace velk
