// A temporary data folder that the platform's data-file calls read from, for tests that load
// maps, sprites, fonts and images by their data names.
#pragma once

#include <optional>
#include <string>

#include "temp_dir.h"

namespace test_support {

// Makes "<temp>/data/", changes into <temp> and sets tav::sprock::use_cwd; all undone at the
// end. Tests using it must not rely on a data archive (tav::sprock::qva stays as it is).
class Data_Folder {
public:
	Data_Folder();
	~Data_Folder();
	Data_Folder(const Data_Folder &) = delete;
	Data_Folder &operator=(const Data_Folder &) = delete;

	// Writes a data file ("gfx/sprites/x/sprite.json"), making its folders.
	void write(const std::string &name, const std::string &bytes) const;
	// The real path of a data name.
	std::string path(const std::string &name) const;
	const std::string &root() const { return temp.path(); }

private:
	Temp_Dir temp;
	std::optional<Scoped_Cwd> cwd;
	bool old_use_cwd = false;
};

} // namespace test_support
