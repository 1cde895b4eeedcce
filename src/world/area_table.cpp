// Reading an area's table of exits, named places and encounters.
#include "world/area_table.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <sstream>

namespace world {

using tav::util::Point;
using tav::util::Rectangle;
using tav::util::Size;

namespace {

// The words of one line, and where it stands, with the reader of each kind of value.
class Line {
public:
	Line(int number, std::vector<std::string> words) : number(number), words(std::move(words)) {}

	// Every reader error goes through here, so each Area_Table_Error carries the file's line
	// number along with the message.
	[[noreturn]] void fail(const std::string &reason) const { throw Area_Table_Error(number, reason); }

	size_t count() const { return words.size(); }
	// at() throws std::out_of_range past the end rather than an Area_Table_Error, so the readers
	// below check count() before they index.
	const std::string &operator[](size_t i) const { return words.at(i); }

	int integer(size_t i, const char *what) const
	{
		// A missing word is reported against the last word present. words is never empty, because
		// parse_area_table builds a Line only from a non-empty line.
		if (i >= words.size())
			fail(std::string("expected ") + what + " after \"" + words.back() + "\"");
		const std::string &w = words[i];
		char *end = nullptr;
		// errno is cleared first because strtol only sets it on overflow. end must reach the
		// word's end, so "12x" fails. The ±100000 bound keeps the cast to int exact.
		errno = 0;
		long value = std::strtol(w.c_str(), &end, 10);
		if (w.empty() || *end != '\0' || errno != 0 || value < -100000 || value > 100000)
			fail(std::string("expected ") + what + ", not \"" + w + "\"");
		return static_cast<int>(value);
	}

	int size_value(size_t i, const char *what) const
	{
		int value = integer(i, what);
		// Widths and heights read as integers first: "0" and "-3" pass integer() but fail here.
		if (value < 1)
			fail(std::string(what) + " is at least 1, not " + words[i]);
		return value;
	}

	int direction(size_t i) const
	{
		if (i >= words.size())
			fail("expected a direction (n, e, s or w)");
		// Only the lowercase single letters match; "N" or "north" give 0 and fail.
		int d = direction_from_letter(words[i]);
		if (d == 0)
			fail("a direction is n, e, s or w, not \"" + words[i] + "\"");
		return d;
	}

	// x is the word at i and y the word at i + 1; a missing or bad y fails with the same
	// description.
	Point<int> point(size_t i, const char *what) const { return {integer(i, what), integer(i + 1, what)}; }

	int number;

private:
	std::vector<std::string> words;
};

// Only ASCII letters, digits and '_' are allowed, and a digit may come first, so "2nd" is a name
// but "a-b" is not.
bool is_name(const std::string &s)
{
	if (s.empty())
		return false;
	for (char c : s) {
		bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
		if (!ok)
			return false;
	}
	return true;
}

Area_Exit read_exit(const Line &line)
{
	const char *scroll_form = "exit scroll <x> <y> <w> <h> to <area> <x> <y> <n|e|s|w>";
	const char *fade_form =
	    "exit fade <x> <y> <w> <h> to <area> <x> <y> [<x> <y> ...] facing <n|e|s|w> [...]";
	// The || only reads line[1] once the count allows it.
	if (line.count() < 2 || (line[1] != "scroll" && line[1] != "fade"))
		line.fail("an exit is \"exit scroll ...\" or \"exit fade ...\"");
	Area_Exit exit;
	exit.line = line.number;
	exit.scroll = line[1] == "scroll";
	const char *form = exit.scroll ? scroll_form : fade_form;
	// Nine words ensures that index 6 ("to"), 7 (the area) and 8 (the first arrival x) exist. Each
	// form's exact shape is checked further down.
	if (line.count() < 9 || line[6] != "to")
		line.fail(std::string("expected \"") + form + "\"");
	exit.position = line.point(2, "the zone's x and y");
	exit.size = {line.size_value(4, "the zone's width"), line.size_value(5, "the zone's height")};
	exit.area = line[7];
	if (!is_name(exit.area))
		line.fail("\"" + exit.area + "\" is no area name");
	if (exit.scroll) {
		// A scroll has exactly 11 words: the arrival x and y at 8 and 9, and one direction at 10.
		if (line.count() != 11)
			line.fail(std::string("expected \"") + scroll_form + "\"");
		exit.destinations.push_back(line.point(8, "the arrival tile"));
		exit.directions.push_back(line.direction(10));
		return exit;
	}
	size_t i = 8;
	// Pairs are read until "facing". An odd number of words makes point() take "facing" as a y:
	// for "... to cave 3 4 5 facing n", the read at 8 gives (3,4), and the read at 10 tries
	// (5,"facing") and fails.
	while (i < line.count() && line[i] != "facing") {
		exit.destinations.push_back(line.point(i, "an arrival tile"));
		i += 2;
	}
	// This fails when there is no "facing" at all, or when "facing" comes straight after the area
	// with no arrival tile.
	if (i >= line.count() || exit.destinations.empty())
		line.fail(std::string("expected \"") + fade_form + "\"");
	for (i++; i < line.count(); i++)
		exit.directions.push_back(line.direction(i));
	if (exit.directions.empty())
		line.fail("a door gives the party's facing after \"facing\"");
	// Fewer facings than arrival tiles passes; only more facings fails.
	if (exit.directions.size() > exit.destinations.size())
		line.fail("more facings than arrival tiles");
	return exit;
}

// The word must be one of the four names and also one that this kind allows: "zone z 1 2 3 4
// solid" fails with "does not go with zone".
Area_Place::Ground read_ground(const Line &line, size_t i, std::initializer_list<Area_Place::Ground> allowed)
{
	static const std::pair<const char *, Area_Place::Ground> names[] = {{"free", Area_Place::free},
	                                                                    {"solid", Area_Place::solid},
	                                                                    {"any", Area_Place::any},
	                                                                    {"off", Area_Place::off}};
	for (const auto &[word, ground] : names) {
		if (line[i] == word) {
			for (Area_Place::Ground a : allowed)
				if (a == ground)
					return ground;
			line.fail("\"" + line[i] + "\" does not go with " + line[0]);
		}
	}
	// This is reached only for a word that is no ground name at all. fail is [[noreturn]], so no
	// return is needed after it.
	line.fail("expected the ground (free, solid, any or off), not \"" + line[i] + "\"");
}

Area_Place read_place(const Line &line)
{
	Area_Place place;
	place.line = line.number;
	// Four words (kind, name, x, y) is the fewest that any kind takes, and it lets line[1] to
	// line[3] be read.
	if (line.count() < 4)
		line.fail("expected \"" + line[0] + " <name> <x> <y> ...\"");
	place.name = line[1];
	if (!is_name(place.name))
		line.fail("\"" + place.name + "\" is no name (letters, digits and _)");
	place.position = line.point(2, "x and y");
	const std::string &kind = line[0];
	if (kind == "tile") {
		place.kind = Area_Place::tile;
		if (line.count() > 5)
			line.fail("expected \"tile <name> <x> <y> [free | solid | any | off | arrival]\"");
		// "arrival" is not a ground name, so it is tested before read_ground and leaves ground at
		// its default, free.
		if (line.count() == 5 && line[4] == "arrival")
			place.arrival = true;
		else if (line.count() == 5)
			place.ground =
			    read_ground(line, 4, {Area_Place::free, Area_Place::solid, Area_Place::any, Area_Place::off});
	} else if (kind == "zone") {
		place.kind = Area_Place::zone;
		// A zone's ground defaults to any, not the struct's free, unless a seventh word says free.
		place.ground = Area_Place::any;
		if (line.count() != 6 && line.count() != 7)
			line.fail("expected \"zone <name> <x> <y> <w> <h> [any | free]\"");
		place.size = {line.size_value(4, "the width"), line.size_value(5, "the height")};
		if (line.count() == 7)
			place.ground = read_ground(line, 6, {Area_Place::any, Area_Place::free});
	} else if (kind == "entity") {
		place.kind = Area_Place::entity;
		if (line.count() != 4 && line.count() != 6)
			line.fail("expected \"entity <name> <x> <y> [<w> <h>]\"");
		if (line.count() == 6)
			place.size = {line.size_value(4, "the width"), line.size_value(5, "the height")};
	} else {
		// Any kind other than tile, zone or entity is taken as a walk; parse_area_table calls this
		// only for those four kinds.
		place.kind = Area_Place::walk;
		if (line.count() < 6 || line[4] != "from")
			line.fail("expected \"walk <name> <x> <y> from <name> [<name> ...] [off]\"");
		for (size_t i = 5; i < line.count(); i++) {
			// "off" counts as the ground only as the last word. Anywhere else it is kept as a
			// place name: "walk g 1 2 from off a" gives from = {off, a}.
			if (line[i] == "off" && i + 1 == line.count())
				place.ground = Area_Place::off;
			else
				place.from.push_back(line[i]);
		}
		// "walk g 1 2 from off" has six words, but its one word after "from" becomes the ground,
		// so from is empty and this fails.
		if (place.from.empty())
			line.fail("a walk starts from at least one named place");
	}
	return place;
}

Rectangle<int> read_rectangle(const Line &line, size_t first, const char *form)
{
	// Exactly four numbers must follow first, so "calm 1 2 3" or a trailing word fails with the
	// caller's form.
	if (line.count() != first + 4)
		line.fail(std::string("expected \"") + form + "\"");
	return Rectangle<int>(line.integer(first, "x"), line.integer(first + 1, "y"),
	                      line.size_value(first + 2, "the width"), line.size_value(first + 3, "the height"));
}

} // namespace

// Any string other than these four letters gives 0, which Line::direction turns into an error.
int direction_from_letter(const std::string &letter)
{
	if (letter == "n")
		return 1;
	if (letter == "e")
		return 2;
	if (letter == "s")
		return 3;
	if (letter == "w")
		return 4;
	return 0;
}

const Area_Place *Area_Table::find(const std::string &name) const
{
	// This is a linear search returning the first match. Names are unique because parse_area_table
	// refuses a duplicate before pushing it.
	for (const Area_Place &p : places)
		if (p.name == name)
			return &p;
	return nullptr;
}

Area_Table parse_area_table(const std::string &text)
{
	Area_Table table;
	std::istringstream in(text);
	std::string raw;
	int number = 0;
	while (std::getline(in, raw)) {
		number++;
		// getline splits only on '\n', so a file with CRLF line ends is refused at its first line
		// rather than stripped.
		if (!raw.empty() && raw.back() == '\r')
			throw Area_Table_Error(number, "carriage return at the end of the line");
		std::istringstream words_in(raw);
		std::vector<std::string> words;
		// >> splits on any whitespace, so tabs and runs of spaces separate words alike, and
		// indentation is ignored.
		for (std::string w; words_in >> w;)
			words.push_back(w);
		// >> never yields an empty word, so words[0][0] exists. Any first word starting with '#'
		// makes a comment, as in "#x" or "# x"; a '#' later in a line is just a word.
		if (words.empty() || words[0][0] == '#')
			continue;
		Line line(number, words);
		const std::string &kind = words[0];
		if (kind == "exit") {
			table.exits.push_back(read_exit(line));
		} else if (kind == "script_exit") {
			table.script_exits.push_back(read_exit(line));
		} else if (kind == "tile" || kind == "zone" || kind == "entity" || kind == "walk") {
			Area_Place place = read_place(line);
			// Only places are checked for duplicates, since exits carry no names. The error points
			// back to the earlier line.
			if (const Area_Place *other = table.find(place.name))
				line.fail("the name " + place.name + " is already given on line " +
				          std::to_string(other->line));
			table.places.push_back(place);
		} else if (kind == "battles") {
			// A battles line must list at least one class, so a non-empty list here means a second
			// battles line.
			if (!table.battles.empty())
				line.fail("the encounters are already listed");
			if (words.size() < 2)
				line.fail("expected \"battles <encounter class> [...]\"");
			for (size_t i = 1; i < words.size(); i++) {
				if (!is_name(words[i]))
					line.fail("\"" + words[i] + "\" is no encounter class name");
				table.battles.push_back(words[i]);
			}
		} else if (kind == "animated_tiles") {
			if (words.size() != 1)
				line.fail("\"animated_tiles\" stands alone");
			table.animated_tiles = true;
		} else if (kind == "has_battles") {
			if (words.size() != 1)
				line.fail("\"has_battles\" stands alone");
			table.has_battles = true;
		} else if (kind == "calm") {
			// Only the exact two words "calm saving" set the flag. Every other calm line must be a
			// rectangle, so "calm saving 1" fails as one.
			if (words.size() == 2 && words[1] == "saving")
				table.calm_while_saving = true;
			else
				table.calm.push_back(read_rectangle(line, 1, "calm <x> <y> <w> <h>\" or \"calm saving"));
		} else if (kind == "battle_ground") {
			Rectangle<int> r = read_rectangle(line, 1, "battle_ground <column> <row> <w> <h>");
			// Width and height are already at least 1 through size_value, so only the origin is
			// checked here.
			if (r.x < 0 || r.y < 0)
				line.fail("sheet tiles have no negative columns or rows");
			table.battle_ground.push_back(r);
		} else {
			line.fail(
			    "expected \"exit\", \"script_exit\", \"tile\", \"zone\", \"entity\", \"walk\", \"battles\", \"has_battles\", "
			    "\"calm\", \"battle_ground\" or \"animated_tiles\", not \"" +
			    kind + "\"");
		}
	}
	// Walk starts are resolved after every line is read, so a walk may name a place given further
	// down, including another walk. The error points at the walk's own line.
	for (const Area_Place &p : table.places)
		for (const std::string &from : p.from)
			if (table.find(from) == nullptr)
				throw Area_Table_Error(p.line, "the walk " + p.name + " starts from " + from +
				                                   ", which is not named");
	return table;
}

} // namespace world
