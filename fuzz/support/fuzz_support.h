// Shared pieces of the fuzz targets: a private data folder, quiet settings and inputs that carry
// several files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Once per process: default settings with logging silenced and a fresh temporary folder. The
// working directory stays as it is: libFuzzer reads corpus paths relative to it.
void start();

// The absolute path of a file in the process's temporary folder.
std::string temp_path(const std::string &name);
// A folder name of this process alone, for files that must lie in the data folder (which the
// program finds beside itself): "fuzz<pid>".
const std::string &own_name();
// The real path of a data name ("gfx/fonts/x/info.ini"); start() schedules the removal of
// data/<anything>/<own_name()> folders made through it.
std::string data_path(const std::string &name);

// Writes bytes to a path, making its folders.
void write_file(const std::string &path, const uint8_t *data, size_t size);
void write_file(const std::string &path, const std::string &bytes);
// Removes a path with everything below it.
void remove_path(const std::string &path);

// The separator between the files of an input that holds several.
inline const std::string separator = "\n=====\n";

// Splits an input at the separator into exactly `count` parts; missing ones are empty and the
// last part keeps any further separators.
std::vector<std::string> split(const uint8_t *data, size_t size, size_t count);

// Sets the mixer up without a sound device, as the offline renderer does.
void start_audio();

} // namespace fuzz
