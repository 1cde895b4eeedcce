// One language's texts by number, from a file of "id:text" lines.
#pragma once

#include <map>
#include <string>

namespace tav::util {

class Translation {
public:
	explicit Translation(const std::string &text);

	std::string translate(int id) const;
	int get_id(const std::string &text) const;
	std::string get_entire_translation() const;

private:
	std::map<int, std::string> texts;
	std::map<std::string, int> ids;
};

} // namespace tav::util
