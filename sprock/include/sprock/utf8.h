// Counting, stepping, cutting and building UTF-8 text for the font code.
#pragma once

#include <string>

namespace tav::util {

int utf8_len(const std::string &text);
int utf8_len_bytes(const std::string &text, int n);
unsigned int utf8_char_next(const std::string &text, int &pos);
unsigned int utf8_char_offset(const std::string &text, int pos);
unsigned int utf8_char(const std::string &text, int n);
std::string utf8_char_to_string(unsigned int cp);
std::string utf8_substr(const std::string &text, int start, int count);

} // namespace tav::util
