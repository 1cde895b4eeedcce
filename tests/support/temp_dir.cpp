// Scoped test helpers: a temporary folder, an environment variable and the working directory.
#include "temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test_support {

Temp_Dir::Temp_Dir()
{
	// mkdtemp replaces the trailing XXXXXX in place, so the name is copied into a writable,
	// NUL-terminated buffer.
	std::string base = std::filesystem::temp_directory_path().string() + "/ferrowyn-test-XXXXXX";
	std::vector<char> name(base.begin(), base.end());
	name.push_back('\0');
	if (!mkdtemp(name.data())) {
		throw std::runtime_error("mkdtemp failed for " + base);
	}
	dir = name.data();
}

Temp_Dir::~Temp_Dir()
{
	// The error_code overloads keep the destructor from throwing; a folder that is already gone is
	// no error.
	std::error_code ignored;
	// Folders a test made unreadable must still go.
	std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ignored);
	std::filesystem::remove_all(dir, ignored);
}

Scoped_Env::Scoped_Env(std::string name_, const std::optional<std::string> &value) : name(std::move(name_))
{
	// An unset variable and an empty one are kept apart: old_value stays empty only when the
	// variable was unset, and the destructor then unsets it again.
	if (const char *old = getenv(name.c_str())) {
		old_value = old;
	}
	if (value) {
		setenv(name.c_str(), value->c_str(), 1);
	} else {
		unsetenv(name.c_str());
	}
}

Scoped_Env::~Scoped_Env()
{
	if (old_value) {
		setenv(name.c_str(), old_value->c_str(), 1);
	} else {
		unsetenv(name.c_str());
	}
}

Scoped_Cwd::Scoped_Cwd(const std::string &path)
{
	char buf[PATH_MAX];
	if (!getcwd(buf, sizeof buf)) {
		throw std::runtime_error("getcwd failed");
	}
	old_path = buf;
	if (chdir(path.c_str()) != 0) {
		throw std::runtime_error("chdir failed: " + path);
	}
}

Scoped_Cwd::~Scoped_Cwd()
{
	if (chdir(old_path.c_str()) != 0) {
		// A destructor cannot throw, and a wrong working directory would carry over into later
		// tests, so the run stops.
		std::abort();
	}
}

void write_file(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	// Checked after the write, so a failed open and a short write both throw.
	if (!out) {
		throw std::runtime_error("cannot write " + path);
	}
}

std::optional<std::string> read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in) {
		return std::nullopt;
	}
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

int file_mode(const std::string &path)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0) {
		return -1;
	}
	// The mask keeps the setuid, setgid and sticky bits along with the permissions, so a 0755
	// folder gives 0755; stat follows a symlink to its target.
	return static_cast<int>(st.st_mode & 07777);
}

} // namespace test_support
