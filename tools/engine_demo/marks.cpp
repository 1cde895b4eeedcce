// Reading the marks files the data build writes beside each map.
#include "marks.h"

#include <sstream>

#include "sprock/error.h"
#include "sprock/util.h"

namespace demo {

namespace {

velk::Direction direction_of(const std::string &word)
{
	// Only the single letters n, e, s and w are directions; any other word gives DIRECTION_NONE,
	// which the parser rejects.
	if (word == "n")
		return velk::DIRECTION_NORTH;
	if (word == "e")
		return velk::DIRECTION_EAST;
	if (word == "s")
		return velk::DIRECTION_SOUTH;
	if (word == "w")
		return velk::DIRECTION_WEST;
	return velk::DIRECTION_NONE;
}

bool read_zone(std::istringstream &words, Mark &zone)
{
	// Reads four integers and requires a positive width and height.
	return static_cast<bool>(words >> zone.position.x >> zone.position.y >> zone.size.w >> zone.size.h) &&
	       zone.size.w > 0 && zone.size.h > 0;
}

} // namespace

tav::util::Point<int> Map_Marks::at(const std::string &name) const
{
	auto found = marks.find(name);
	if (found == marks.end())
		throw tav::util::Error("The map has no mark named " + name);
	return found->second.position;
}

Map_Marks parse_marks(const std::string &text, const std::string &name)
{
	Map_Marks result;
	std::istringstream lines(text);
	std::string line;
	int number = 0;
	// Recognised lines are "mark NAME x y w h", "scroll x y w h MAP dx dy DIR" and "fade x y w h
	// MAP FACING x y [x y ...]". Any other kind leaves good false and throws.
	while (std::getline(lines, line)) {
		number++;
		if (line.empty())
			continue;
		std::istringstream words(line);
		std::string kind, word, extra;
		words >> kind;
		bool good = false;
		if (kind == "mark") {
			Mark mark;
			good = static_cast<bool>(words >> word) && read_zone(words, mark);
			// A repeated mark name replaces the earlier mark.
			result.marks[word] = mark;
		} else if (kind == "scroll") {
			Scroll_Exit exit;
			good = read_zone(words, exit.zone) &&
			       static_cast<bool>(words >> exit.map >> exit.destination.x >> exit.destination.y >> word);
			exit.direction = direction_of(word);
			good = good && exit.direction != velk::DIRECTION_NONE;
			result.scrolls.push_back(exit);
		} else if (kind == "fade") {
			Fade_Exit exit;
			good = read_zone(words, exit.zone) && static_cast<bool>(words >> exit.map >> word);
			exit.facing = direction_of(word);
			tav::util::Point<int> to;
			while (words >> to.x >> to.y)
				exit.destinations.push_back(to);
			// A fade needs at least one destination pair, and the eof test rejects trailing text
			// that is not a number.
			good = good && exit.facing != velk::DIRECTION_NONE && !exit.destinations.empty() && words.eof();
			result.fades.push_back(exit);
		}
		// For mark and scroll lines, any leftover word rejects the line; fade lines already
		// checked eof.
		if (good && kind != "fade")
			good = !(words >> extra);
		if (!good)
			throw tav::util::Error(tav::util::string_printf("%s:%d: not a mark, scroll or fade line", name.c_str(), number));
	}
	return result;
}

Map_Marks load_marks(const std::string &map)
{
	// For example, "demo_meadow" reads "misc/maps/demo_meadow.marks", and that path also labels
	// any errors.
	std::string name = "misc/maps/" + map + ".marks";
	return parse_marks(tav::util::load_text(name), name);
}

} // namespace demo
