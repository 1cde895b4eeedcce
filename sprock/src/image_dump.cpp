// The image dump: every TGA of the data archive written under "out/".
#include <memory>

#include "sprock/image.h"
#include "sprock/util.h"

namespace tav::gfx {

std::string internal::dump_path(const std::string &name)
{
	if (name.empty() || name[0] == '/') {
		return "";
	}
	size_t start = 0;
	while (start <= name.size()) {
		size_t slash = name.find('/', start);
		std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
		if (part.empty() || part == "." || part == "..") {
			return "";
		}
		for (unsigned char c : part) {
			if (c < 0x20 || c == 0x7F || c == '\\') {
				return "";
			}
		}
		if (slash == std::string::npos) {
			break;
		}
		start = slash + 1;
	}
	return "out/" + name;
}

int internal::dump_images(const std::vector<std::string> &names)
{
	int written = 0;
	for (const std::string &name : names) {
		if (name.find(".tga") == std::string::npos) {
			continue;
		}
		std::string path = dump_path(name);
		if (path.empty()) {
			tav::util::errormsg("Not dumping %s: the name leads outside out/\n", name.c_str());
			continue;
		}
		auto image = std::make_unique<Image>(name, true, false);
		// Make the folders of the path outermost first, leaving out the file itself.
		for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
			tav::util::mkdir(path.substr(0, slash));
		}
		image->save(path);
		written++;
	}
	return written;
}

} // namespace tav::gfx
