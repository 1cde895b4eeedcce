// Checked printf-style formatting of data texts.
#include "velk/text_format.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "sprock/util.h"
#include "velk/globals.h"

namespace velk {

namespace {

// Caps field numbers. A width of up to 256, a precision of up to 256 and an int's digits all fit
// in the 1024-byte buffer of format_number.
constexpr int max_field = 256;

// One parsed conversion.
struct Spec {
	// Width and precision use -1 for "not given". valid is set only once a known conversion has
	// been parsed within the caps.
	int position = 0; // 1-based "n$", 0 when not given
	std::string flags;
	int width = -1;
	int precision = -1;
	char conversion = 0;
	bool valid = false;
};

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// Reads decimal digits at i; -1 when there are none, max_field + 1 when the number is too big.
int read_number(const std::string &text, size_t &i)
{
	if (i >= text.size() || !is_digit(text[i])) {
		return -1;
	}
	int value = 0;
	while (i < text.size() && is_digit(text[i])) {
		// Stops adding digits once past max_field, so a long run like "99999" cannot overflow and
		// gives max_field + 1.
		if (value <= max_field) {
			value = value * 10 + (text[i] - '0');
		}
		i++;
	}
	return value > max_field ? max_field + 1 : value;
}

// Parses the conversion starting after the "%" at i; i ends after it (or after the first
// character that cannot belong to it).
Spec parse_spec(const std::string &format, size_t &i)
{
	Spec spec;
	size_t start = i;
	int number = read_number(format, i);
	if (number >= 0 && i < format.size() && format[i] == '$') {
		i++;
		if (number == 0 || number > max_field) {
			return spec;
		}
		spec.position = number;
	} else {
		// Digits not followed by '$' are read again as a width: "%5d" rewinds here and gets width
		// 5.
		i = start;
	}
	while (i < format.size() && std::strchr("-+ #0", format[i])) {
		spec.flags += format[i++];
	}
	spec.width = read_number(format, i);
	if (i < format.size() && format[i] == '.') {
		i++;
		spec.precision = read_number(format, i);
		// A lone "." counts as precision 0, as in printf.
		if (spec.precision < 0) {
			spec.precision = 0;
		}
	}
	// Length modifiers are skipped and never copied on, because every argument is an int or a
	// text.
	while (i < format.size() && std::strchr("hlLqjzt", format[i])) {
		i++;
	}
	// A format that ends inside a conversion leaves it invalid, and its text is copied as it
	// stands.
	if (i >= format.size()) {
		return spec;
	}
	spec.conversion = format[i++];
	if (spec.width > max_field || spec.precision > max_field) {
		return spec;
	}
	spec.valid = std::strchr("diuoxXsfFeEgG", spec.conversion) != nullptr;
	return spec;
}

// Precision cuts first and width pads after: "Hello" with "%-8.3s" gives "Hel" followed by five
// spaces.
std::string format_string(const Spec &spec, const std::string &text)
{
	std::string out = text;
	if (spec.precision >= 0 && out.size() > static_cast<size_t>(spec.precision)) {
		out.resize(spec.precision);
	}
	if (spec.width > 0 && out.size() < static_cast<size_t>(spec.width)) {
		std::string pad(spec.width - out.size(), ' ');
		out = spec.flags.find('-') != std::string::npos ? out + pad : pad + out;
	}
	return out;
}

// Rebuilds the conversion without its position or length modifiers. The int is then passed as a
// double for float conversions and as unsigned for u, o, x and X.
std::string format_number(const Spec &spec, int number)
{
	std::string spec_text = "%" + spec.flags;
	if (spec.width >= 0) {
		spec_text += std::to_string(spec.width);
	}
	if (spec.precision >= 0) {
		spec_text += "." + std::to_string(spec.precision);
	}
	spec_text += spec.conversion;
	char buffer[4 * max_field];
	int n;
	if (std::strchr("fFeEgG", spec.conversion)) {
		n = std::snprintf(buffer, sizeof buffer, spec_text.c_str(), static_cast<double>(number));
	} else if (spec.conversion == 'd' || spec.conversion == 'i') {
		n = std::snprintf(buffer, sizeof buffer, spec_text.c_str(), number);
	} else {
		n = std::snprintf(buffer, sizeof buffer, spec_text.c_str(), static_cast<unsigned>(number));
	}
	return n < 0 ? std::string() : std::string(buffer);
}

} // namespace

std::string format_text(const std::string &format, const std::vector<Format_Arg> &list)
{
	std::string out;
	size_t next_arg = 0;
	bool faulty = false;
	size_t i = 0;
	while (i < format.size()) {
		char c = format[i];
		if (c != '%') {
			out += c;
			i++;
			continue;
		}
		if (i + 1 < format.size() && format[i + 1] == '%') {
			out += '%';
			i += 2;
			continue;
		}
		size_t start = i;
		i++;
		Spec spec = parse_spec(format, i);
		// The index is taken before the validity check, so an invalid conversion without "n$"
		// still uses up an argument. "%2$s %s" shows the second argument and then the first.
		size_t index = spec.position > 0 ? static_cast<size_t>(spec.position - 1) : next_arg++;
		// A bad conversion or a missing argument is copied as written: "%3$d" with two arguments
		// stays "%3$d".
		if (!spec.valid || index >= list.size()) {
			out += format.substr(start, i - start);
			faulty = true;
			continue;
		}
		const Format_Arg &arg = list[index];
		bool wants_text = spec.conversion == 's';
		// When the kinds do not match, the value is still shown, only plain and without its flags,
		// width or precision.
		if (wants_text != arg.is_text) {
			out += arg.is_text ? arg.text : std::to_string(arg.number);
			faulty = true;
		} else if (wants_text) {
			out += format_string(spec, arg.text);
		} else {
			out += format_number(spec, arg.number);
		}
	}
	// Errors are collected over the whole text and reported once for each call.
	if (faulty) {
		tav::util::errormsg("Text \"" + format +
		                    "\" does not fit its arguments; shown as well as it goes.\n");
	}
	return out;
}

std::string format_translation(int id, std::initializer_list<Format_Arg> args)
{
	return format_text(translate(id), args);
}

} // namespace velk
