// Shared pieces of the fuzz targets.
#include "fuzz_support.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sprock/audio.h"
#include "sprock/sprock.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Empty until start() runs; after that it holds the folder mkdtemp made, and temp_path() joins
// names onto it.
std::string temp_folder;
std::vector<std::string> data_folders; // own folders made in the data folder

// Registered with atexit by start(). The error_code overloads keep a folder that is already gone
// from throwing during exit.
void clean_up()
{
	std::error_code ignored;
	fs::remove_all(temp_folder, ignored);
	for (const std::string &folder : data_folders) {
		fs::remove_all(folder, ignored);
	}
}

} // namespace

void start()
{
	static bool started = false;
	if (started) {
		return;
	}
	// The flag is set before the work, so any later call returns at once and the folder is made
	// only once per process.
	started = true;
	tav::sprock::set_default_settings();
	tav::sprock::error_level = 0;
	// mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer that
	// std::string::data() gives.
	std::string pattern = (fs::temp_directory_path() / "ferrowyn-fuzz-XXXXXX").string();
	if (mkdtemp(pattern.data()) == nullptr) {
		std::perror("mkdtemp");
		std::abort();
	}
	temp_folder = pattern;
	// Gone when the process ends normally; a crashing run leaves its files for inspection.
	std::atexit(clean_up);
}

std::string temp_path(const std::string &name)
{
	return (fs::path(temp_folder) / name).string();
}

const std::string &own_name()
{
	// Built once, e.g. pid 4321 gives "fuzz4321"; every later call returns the same string.
	static const std::string name = "fuzz" + std::to_string(getpid());
	return name;
}

std::string data_path(const std::string &name)
{
	// Computed on the first call. When SDL gives no base path, base is just "data/", relative to
	// the working directory.
	static const std::string base = [] {
		char *path = SDL_GetBasePath();
		std::string text = path ? path : "";
		SDL_free(path);
		return text + "data/";
	}();
	std::string path = base + name;
	// Remember the first folder below data/ that carries our name, to remove it at the end.
	size_t at = path.find("/" + own_name() + "/", base.size() - 1);
	if (at != std::string::npos) {
		std::string folder = path.substr(0, at + 1 + own_name().size());
		// Each folder is recorded once however many files are written in it.
		if (std::find(data_folders.begin(), data_folders.end(), folder) == data_folders.end()) {
			data_folders.push_back(folder);
		}
	}
	return path;
}

void write_file(const std::string &path, const uint8_t *data, size_t size)
{
	fs::path p(path);
	if (p.has_parent_path()) {
		fs::create_directories(p.parent_path());
	}
	// trunc keeps a shorter input from leaving the tail of an earlier, longer one.
	std::ofstream out(p, std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

void write_file(const std::string &path, const std::string &bytes)
{
	write_file(path, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

void remove_path(const std::string &path)
{
	std::error_code ignored;
	fs::remove_all(path, ignored);
}

std::vector<std::string> split(const uint8_t *data, size_t size, size_t count)
{
	std::string input(reinterpret_cast<const char *>(data), size);
	std::vector<std::string> parts;
	size_t begin = 0;
	// At most count - 1 cuts are made, so the last part keeps any further separators.
	while (parts.size() + 1 < count) {
		size_t end = input.find(separator, begin);
		if (end == std::string::npos) {
			break;
		}
		parts.push_back(input.substr(begin, end - begin));
		begin = end + separator.size();
	}
	// Example: "a\n=====\nb" with count 3 gives "a" and "b" here, and the resize below adds "".
	// With count 0 the whole input is pushed and then dropped.
	parts.push_back(input.substr(std::min(begin, input.size())));
	parts.resize(count);
	return parts;
}

void start_audio()
{
	// This flag is separate from start()'s, so the mixer is set up once however the two calls
	// interleave.
	static bool started = false;
	if (started) {
		return;
	}
	started = true;
	tav::audio::static_start();
	SDL_AudioSpec spec{};
	spec.freq = 22050;
	spec.format = AUDIO_S16LSB;
	spec.channels = 1;
	spec.samples = 1024;
	// The spec is mono, signed 16-bit little-endian at 22050 Hz. A format the mixer cannot write
	// returns false, and the fuzzer stops because its targets would mix nothing.
	if (!tav::audio::internal::start_without_device(spec)) {
		std::fprintf(stderr, "cannot set the mixer up\n");
		std::abort();
	}
}

} // namespace fuzz
