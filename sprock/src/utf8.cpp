// Counting, stepping, cutting and building UTF-8 text for the font code.
#include "sprock/utf8.h"

namespace tav::util {

namespace {

// Bytes of the character whose lead byte is c; continuation bytes are not checked.
int sequence_length(unsigned char c)
{
	if (c < 0x80) {
		return 1;
	}
	if ((c & 0xe0) == 0xc0) {
		return 2;
	}
	if ((c & 0xf0) == 0xe0) {
		return 3;
	}
	return 4;
}

// The code point at byte pos and its length in bytes. A sequence cut off by
// the end of the text decodes as 0 and covers the rest of the text.
unsigned int decode(const std::string &text, int pos, int &length)
{
	if (pos < 0 || static_cast<size_t>(pos) >= text.size()) {
		length = 0;
		return 0;
	}
	unsigned char lead = static_cast<unsigned char>(text[static_cast<size_t>(pos)]);
	length = sequence_length(lead);
	size_t available = text.size() - static_cast<size_t>(pos);
	if (static_cast<size_t>(length) > available) {
		length = static_cast<int>(available);
		return 0;
	}
	static const unsigned char lead_mask[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
	unsigned int cp = lead & lead_mask[length];
	for (int i = 1; i < length; i++) {
		cp = (cp << 6) | (static_cast<unsigned char>(text[static_cast<size_t>(pos + i)]) & 0x3f);
	}
	return cp;
}

// Byte offset of character n (counted up to the end or the first NUL byte);
// the offset where counting stopped when the text has fewer characters.
size_t byte_offset(const std::string &text, int n)
{
	size_t pos = 0;
	for (int i = 0; i < n && pos < text.size() && text[pos] != '\0'; i++) {
		int length = 0;
		decode(text, static_cast<int>(pos), length);
		pos += static_cast<size_t>(length);
	}
	return pos;
}

} // namespace

int utf8_len(const std::string &text)
{
	int count = 0;
	size_t pos = 0;
	while (pos < text.size() && text[pos] != '\0') {
		int length = 0;
		decode(text, static_cast<int>(pos), length);
		pos += static_cast<size_t>(length);
		count++;
	}
	return count;
}

int utf8_len_bytes(const std::string &text, int n)
{
	if (text.empty() || (n <= 0 && n != -1)) {
		return 0;
	}
	if (n == -1) {
		n = utf8_len(text);
	}
	return static_cast<int>(byte_offset(text, n));
}

unsigned int utf8_char_next(const std::string &text, int &pos)
{
	int length = 0;
	unsigned int cp = decode(text, pos, length);
	pos += length;
	return cp;
}

unsigned int utf8_char_offset(const std::string &text, int pos)
{
	int length = 0;
	return decode(text, pos, length);
}

unsigned int utf8_char(const std::string &text, int n)
{
	if (n < 0) {
		return 0;
	}
	size_t pos = byte_offset(text, n);
	if (pos >= text.size() || text[pos] == '\0') {
		return 0;
	}
	return utf8_char_offset(text, static_cast<int>(pos));
}

std::string utf8_char_to_string(unsigned int cp)
{
	std::string s;
	if (cp == 0) {
		return s;
	}
	if (cp & 0x1f0000) {
		s += static_cast<char>(0xf0 | ((cp >> 18) & 0x07));
		s += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
		s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
		s += static_cast<char>(0x80 | (cp & 0x3f));
	} else if (cp & 0xf800) {
		s += static_cast<char>(0xe0 | ((cp >> 12) & 0x0f));
		s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
		s += static_cast<char>(0x80 | (cp & 0x3f));
	} else if (cp & 0x780) {
		s += static_cast<char>(0xc0 | ((cp >> 6) & 0x1f));
		s += static_cast<char>(0x80 | (cp & 0x3f));
	} else {
		s += static_cast<char>(cp & 0x7f);
	}
	return s;
}

std::string utf8_substr(const std::string &text, int start, int count)
{
	size_t from = start > 0 ? byte_offset(text, start) : 0;
	if (from >= text.size()) {
		return std::string();
	}
	std::string rest = text.substr(from);
	if (count == -1) {
		return rest;
	}
	return rest.substr(0, byte_offset(rest, count > 0 ? count : 0));
}

} // namespace tav::util
