// The sheet's animated tiles, registered with the maps that draw them.
#include "world/sheet_animations.h"

#include <sstream>

#include "sprock/error.h"
#include "sprock/util.h"

namespace {

// Both the file loaded and the name in parse errors, so a bad third line reads
// "gfx/images/tiles/tiles0.anim:3: not an animate line".
const char *sheet_animations = "gfx/images/tiles/tiles0.anim";

} // namespace

std::vector<tav::gfx::Tilemap::Animation_Data> parse_sheet_animations(const std::string &text,
	const std::string &name)
{
	std::vector<tav::gfx::Tilemap::Animation_Data> result;
	std::istringstream lines(text);
	std::string line;
	int number = 0;
	while (std::getline(lines, line)) {
		// Counted before the blank-line skip so that numbers match the file's own lines; a line of
		// spaces is not empty and fails the kind read.
		number++;
		if (line.empty()) {
			continue;
		}
		std::istringstream words(line);
		std::string kind;
		tav::gfx::Tilemap::Animation_Data data;
		bool good = static_cast<bool>(words >> kind >> data.topleft.x >> data.topleft.y >> data.size.w >>
									  data.size.h >> data.delay) &&
					kind == "animate" && data.size.w > 0 && data.size.h > 0 && data.delay > 0;
		tav::util::Point<int> frame;
		while (good && words >> frame.x >> frame.y) {
			data.alternatives.push_back(frame);
		}
		// A word that is not a number stops the frame loop short of the end of the line, so eof()
		// is false and the line is refused.
		good = good && words.eof() && !data.alternatives.empty();
		if (!good) {
			throw tav::util::Error(tav::util::string_printf("%s:%d: not an animate line", name.c_str(), number));
		}
		result.push_back(data);
	}
	return result;
}

void add_sheet_animations(tav::gfx::Tilemap *tilemap)
{
	if (tilemap == nullptr) {
		return;
	}
	try {
		// The whole list is parsed before the first registration, so one bad line anywhere leaves
		// every tile still.
		for (const auto &data : parse_sheet_animations(tav::util::load_text(sheet_animations), sheet_animations)) {
			tilemap->add_animation_data(data);
		}
	}
	catch (const tav::util::Error &e) {
		// Still water is no reason to stop the game.
		tav::util::errormsg("%s\n", e.error_message.c_str());
	}
}
