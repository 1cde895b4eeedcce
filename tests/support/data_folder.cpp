// A temporary data folder for tests that load data files by name.
#include "data_folder.h"

#include <filesystem>

#include "sprock/sprock.h"

namespace test_support {

Data_Folder::Data_Folder()
{
	std::filesystem::create_directories(temp / "data");
	cwd.emplace(temp.path());
	old_use_cwd = tav::sprock::use_cwd;
	tav::sprock::use_cwd = true;
}

Data_Folder::~Data_Folder()
{
	tav::sprock::use_cwd = old_use_cwd;
}

std::string Data_Folder::path(const std::string &name) const
{
	return temp / ("data/" + name);
}

void Data_Folder::write(const std::string &name, const std::string &bytes) const
{
	std::filesystem::path full(path(name));
	std::filesystem::create_directories(full.parent_path());
	write_file(full.string(), bytes);
}

} // namespace test_support
