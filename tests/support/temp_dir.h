// Scoped test helpers: a temporary folder, an environment variable and the working directory.
#pragma once

#include <optional>
#include <string>

namespace test_support {

// A fresh folder under the system's temporary folder, removed with its contents.
class Temp_Dir {
public:
	Temp_Dir();
	~Temp_Dir();
	Temp_Dir(const Temp_Dir &) = delete;
	Temp_Dir &operator=(const Temp_Dir &) = delete;

	const std::string &path() const { return dir; }
	// path() + "/" + name
	std::string operator/(const std::string &name) const { return dir + "/" + name; }

private:
	std::string dir;
};

// Sets (or with std::nullopt unsets) one environment variable and restores it.
class Scoped_Env {
public:
	Scoped_Env(std::string name, const std::optional<std::string> &value);
	~Scoped_Env();
	Scoped_Env(const Scoped_Env &) = delete;
	Scoped_Env &operator=(const Scoped_Env &) = delete;

private:
	std::string name;
	std::optional<std::string> old_value;
};

// Changes the working directory and changes back.
class Scoped_Cwd {
public:
	explicit Scoped_Cwd(const std::string &path);
	~Scoped_Cwd();
	Scoped_Cwd(const Scoped_Cwd &) = delete;
	Scoped_Cwd &operator=(const Scoped_Cwd &) = delete;

private:
	std::string old_path;
};

// Writes bytes to a file, replacing it; throws std::runtime_error on failure.
void write_file(const std::string &path, const std::string &bytes);
// The whole file, or std::nullopt when it cannot be read.
std::optional<std::string> read_file(const std::string &path);
// The permission bits of a path (e.g. 0700), or -1 when it does not exist.
int file_mode(const std::string &path);

} // namespace test_support
