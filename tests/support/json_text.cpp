// JSON documents parsed from texts that tests write inline.
#include "json_text.h"

#include <SDL.h>

namespace test_support {

std::unique_ptr<tav::util::JSON> parse_json(const std::string &text)
{
	SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	auto json = std::make_unique<tav::util::JSON>(rw);
	SDL_RWclose(rw);
	return json;
}

} // namespace test_support
