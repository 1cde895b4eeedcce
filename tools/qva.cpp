// The archive tool: packs a folder into a "QVA2" archive, lists and extracts
// its entries, and appends an archive to a program.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sprock/error.h"
#include "sprock/qva.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace fs = std::filesystem;
using tav::util::Error;
using tav::util::QVA;

namespace {

// Printed on standard error whenever the command word or its argument count does not match; run
// then returns 2.
const char *usage_text =
    "usage: qva pack DIR OUT.qva     write an archive of every file under DIR\n"
    "       qva list ARCHIVE         print the entry names, one a line\n"
    "       qva cat ARCHIVE NAME     write one entry to standard output\n"
    "       qva append EXE ARCHIVE   append an archive to a program\n"
    "ARCHIVE may also be a program with an archive appended. \"+error-level N\" sets the log level.\n";

// The reader takes at most this many characters in an info line.
constexpr size_t max_info_line = 998;

// A failure the tool reports on standard error before it exits with 1.
struct Tool_Error {
	std::string message;
};

// Writes to path + ".tmp" and renames it over path, so a failed write or rename leaves the old
// file at path untouched and removes the temporary.
void write_file_atomically(const std::string &path, const std::string &bytes)
{
	std::string temporary = path + ".tmp";
	SDL_RWops *file = SDL_RWFromFile(temporary.c_str(), "wb");
	if (file == nullptr)
		throw Tool_Error{"cannot write " + temporary + ": " + SDL_GetError()};
	// Writing the whole buffer as one object returns 1 only when every byte went out; empty
	// content makes no write call and counts as written.
	bool written = bytes.empty() || SDL_RWwrite(file, bytes.data(), bytes.size(), 1) == 1;
	if (SDL_RWclose(file) != 0 || !written) {
		std::remove(temporary.c_str());
		throw Tool_Error{"cannot write " + temporary};
	}
	std::error_code error;
	// std::filesystem::rename replaces an existing file at path, which lets append rewrite the
	// program in place.
	fs::rename(temporary, path, error);
	if (error) {
		std::remove(temporary.c_str());
		throw Tool_Error{"cannot rename " + temporary + " to " + path + ": " + error.message()};
	}
}

std::string read_real_file(const std::string &path)
{
	std::error_code error;
	// An empty file returns an empty string without a read; when file_size itself fails, the read
	// below is still tried.
	if (fs::file_size(path, error) == 0 && !error)
		return {};
	int size = 0;
	// The returned buffer is released with delete[] when data leaves scope.
	std::unique_ptr<unsigned char[]> data(tav::util::slurp_file_from_filesystem(path, &size));
	return std::string(reinterpret_cast<const char *>(data.get()), static_cast<size_t>(size));
}

// Every file under dir by its "/"-separated name relative to dir, in byte order.
std::vector<std::string> files_under(const fs::path &dir, const fs::path &skip)
{
	std::vector<std::string> names;
	std::error_code error;
	fs::recursive_directory_iterator it(dir, error), end;
	if (error)
		throw Tool_Error{"cannot list " + dir.string() + ": " + error.message()};
	for (; it != end; it.increment(error)) {
		if (error)
			throw Tool_Error{"cannot list " + dir.string() + ": " + error.message()};
		if (!it->is_regular_file())
			continue;
		// Drops the output archive when it sits under dir; skip is empty when the output did not
		// exist yet, since equivalent needs both paths to exist.
		if (!skip.empty() && fs::equivalent(it->path(), skip, error))
			continue;
		names.push_back(it->path().lexically_relative(dir).generic_string());
	}
	// Sorting makes the entry order, and so the archive bytes, independent of the order the
	// directory walk returns.
	std::sort(names.begin(), names.end());
	return names;
}

std::string compress_entry(const std::string &name, const std::string &data)
{
	// compressBound is the worst-case output size; the string is shrunk to the real length after
	// compress2 at level 9.
	uLongf length = compressBound(static_cast<uLong>(data.size()));
	std::string compressed(length, '\0');
	if (compress2(reinterpret_cast<Bytef *>(compressed.data()), &length,
	              reinterpret_cast<const Bytef *>(data.data()), static_cast<uLong>(data.size()), 9) != Z_OK)
		throw Tool_Error{"cannot compress " + name};
	compressed.resize(length);
	return compressed;
}

int pack(const std::string &dir, const std::string &out)
{
	if (!fs::is_directory(dir))
		throw Tool_Error{dir + " is not a folder"};
	// Packing into the folder being packed must not take in the archive itself.
	fs::path skip = fs::exists(out) ? fs::path(out) : fs::path();
	std::string data_area;
	std::string info;
	for (const std::string &name : files_under(dir, skip)) {
		if (name.find('\n') != std::string::npos)
			throw Tool_Error{"a name holds a line feed: " + name};
		std::string content = read_real_file((fs::path(dir) / name).string());
		if (content.size() > INT_MAX)
			throw Tool_Error{name + " is too large"};
		std::string compressed = compress_entry(name, content);
		// For example, a 1200-byte file "a/b.txt" that compresses to 300 bytes gives the info line
		// "1200 300 a/b.txt".
		std::string line =
		    std::to_string(content.size()) + " " + std::to_string(compressed.size()) + " " + name;
		if (line.size() > max_info_line)
			throw Tool_Error{"name too long for an archive: " + name};
		data_area += compressed;
		info += line + "\n";
		// Checked after each entry, so the data area stops growing once it passes INT_MAX / 2.
		if (data_area.size() > INT_MAX / 2)
			throw Tool_Error{"the archive would be too large"};
	}
	// The layout is "QVA2", the data area's length in decimal, a line feed, the compressed entries
	// back to back, then the info lines in the same order: 300 data bytes start "QVA2300\n".
	write_file_atomically(out, "QVA2" + std::to_string(data_area.size()) + "\n" + data_area + info);
	return 0;
}

// A standalone archive, else a program with one appended.
std::unique_ptr<QVA> open_archive(const std::string &path)
{
	try {
		return QVA::load_file(path);
	} catch (const Error &as_archive) {
		// Only an unknown-magic failure leads to trying the file as a program; any other load
		// error is reported as it stands.
		if (as_archive.error_message.rfind("QVA magic is unknown!", 0) != 0)
			throw Tool_Error{path + ": " + as_archive.error_message};
		try {
			return std::make_unique<QVA>(path);
		} catch (const Error &as_program) {
			throw Tool_Error{path + ": not an archive (" + as_archive.error_message +
			                 ") and no archive appended (" + as_program.error_message + ")"};
		}
	}
}

int list(const std::string &archive)
{
	auto qva = open_archive(archive);
	for (const std::string &name : qva->get_all_filenames())
		std::printf("%s\n", name.c_str());
	return std::fflush(stdout) == 0 ? 0 : 1;
}

int cat(const std::string &archive, const std::string &name)
{
	auto qva = open_archive(archive);
	if (!qva->exists(name))
		throw Tool_Error{archive + " has no entry " + name};
	int size = 0;
	std::unique_ptr<unsigned char[]> data(reinterpret_cast<unsigned char *>(qva->open(name, &size, true)));
	// A null buffer from open is reported as a corrupt entry.
	if (!data)
		throw Tool_Error{archive + ": the entry " + name + " is corrupt"};
	// An empty entry writes nothing, so a zero-size fwrite is never counted as a failure.
	if (size > 0 && std::fwrite(data.get(), static_cast<size_t>(size), 1, stdout) != 1)
		throw Tool_Error{"cannot write to standard output"};
	return std::fflush(stdout) == 0 ? 0 : 1;
}

int append(const std::string &exe, const std::string &archive)
{
	// Throws Error for anything load_file refuses, before the program is touched; the loaded
	// archive is discarded.
	QVA::load_file(archive); // refuses what the program could not read
	if (!fs::is_regular_file(exe))
		throw Tool_Error{exe + " is not a file"};
	std::string bytes = read_real_file(exe);
	std::string appended = read_real_file(archive);
	// The archive's length follows it as four bytes, low byte first: 300 becomes 2C 01 00 00.
	uint32_t count = static_cast<uint32_t>(appended.size());
	bytes += appended;
	for (int shift = 0; shift < 32; shift += 8)
		bytes.push_back(static_cast<char>(count >> shift & 0xff));
	// Then qva_extra_bytes_after_exe_data zero bytes; a negative setting adds none.
	bytes.append(static_cast<size_t>(std::max(0, tav::sprock::qva_extra_bytes_after_exe_data)), '\0');
	// Read before the rewrite and set again after it, because the renamed temporary does not carry
	// the program's permissions.
	fs::perms mode = fs::status(exe).permissions();
	write_file_atomically(exe, bytes);
	fs::permissions(exe, mode);
	return 0;
}

// Takes "+error-level N" out of the arguments.
std::vector<std::string> read_switches(int argc, char **argv)
{
	std::vector<std::string> args;
	for (int i = 1; i < argc; i++) {
		// A trailing "+error-level" with no value stays an ordinary argument, which makes the
		// count mismatch and shows the usage; a non-numeric value sets level 0.
		if (std::strcmp(argv[i], "+error-level") == 0 && i + 1 < argc) {
			tav::sprock::error_level = std::atoi(argv[++i]);
			continue;
		}
		args.push_back(argv[i]);
	}
	return args;
}

int run(const std::vector<std::string> &args)
{
	const std::string command = args.empty() ? "" : args[0];
	if (command == "pack" && args.size() == 3)
		return pack(args[1], args[2]);
	if (command == "list" && args.size() == 2)
		return list(args[1]);
	if (command == "cat" && args.size() == 3)
		return cat(args[1], args[2]);
	if (command == "append" && args.size() == 3)
		return append(args[1], args[2]);
	std::fputs(usage_text, stderr);
	return 2;
}

} // namespace

int main(int argc, char **argv)
{
	// Defaults are set before the switches are read so that "+error-level" overrides them.
	tav::sprock::set_default_settings();
	try {
		return run(read_switches(argc, argv));
	} catch (const Tool_Error &e) {
		std::fprintf(stderr, "qva: %s\n", e.message.c_str());
	} catch (const Error &e) {
		std::fprintf(stderr, "qva: %s\n", e.error_message.c_str());
	} catch (const std::exception &e) {
		std::fprintf(stderr, "qva: %s\n", e.what());
	}
	// Reached only after one of the handlers above has printed the failure.
	return 1;
}
