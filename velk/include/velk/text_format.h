// printf-style formatting of texts that come from data files (translations), checked against the
// arguments so that a bad conversion in a data file can never crash or read past the arguments.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace velk {

// One argument of a formatted text: a number or a text.
struct Format_Arg {
	Format_Arg(int value) : number(value) {}
	Format_Arg(std::string value) : is_text(true), text(std::move(value)) {}
	Format_Arg(const char *value) : is_text(true), text(value ? value : "") {}

	bool is_text = false;
	int number = 0;
	std::string text;
};

// Formats like printf: "%%", and "%[n$][flags][width][.precision][length]conversion" with the
// conversions d i u o x X (numbers), s (texts) and f F e E g G (numbers as reals). Length
// modifiers are accepted and ignored. The result never depends on anything but the format and
// args, and every fault is logged and shown plainly instead:
// - a conversion whose argument is of the other kind shows the argument as it is;
// - an unknown conversion ("%n", "%p", "%c", "*" widths, ...), a width or precision above 256,
//   a position of 0, or a missing argument leaves the conversion's text as it stands.
std::string format_text(const std::string &format, const std::vector<Format_Arg> &args);
inline std::string format_text(const std::string &format, std::initializer_list<Format_Arg> args)
{
	return format_text(format, std::vector<Format_Arg>(args));
}

// format_text with the current language's text of a translation id.
std::string format_translation(int id, std::initializer_list<Format_Arg> args);

} // namespace velk
