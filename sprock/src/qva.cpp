// The data source: "QVA2" archives (memory, appended to the executable, *.qva) and the data folder.
#include "sprock/qva.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "sprock/error.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::util {

namespace {

constexpr uint32_t qva_magic = 0x51564132; // "QVA2"
// An info line holds at most this many characters before its line feed.
constexpr size_t max_info_line = 998;
// The data-area size is decimal digits; more than this cannot fit an int anyway.
constexpr size_t max_header_digits = 10;
// zlib cannot expand data by more than about 1032 to 1; a larger claim is a lie
// that would only make us allocate memory for nothing.
constexpr int64_t max_zlib_ratio = 1032;
constexpr int64_t zlib_slack = 64;

const char *corrupt_header = "Invalid QVA: corrupt header";
const char *corrupt_info = "Invalid QVA: corrupt info section";
const char *sizes_past_data = "Invalid QVA: total file sizes > data size";

// Reads lines from a window [pos, end) of a stream, a buffer at a time.
class Line_Reader {
public:
	Line_Reader(SDL_RWops *file, int64_t pos, int64_t end) : file(file), pos(pos), end(end) {}

	// Reads up to and including the next line feed or up to max_length bytes,
	// whichever comes first. False when no byte was left.
	bool read_line(std::string &line, bool &ended_with_lf, size_t max_length)
	{
		line.clear();
		ended_with_lf = false;
		bool got_any = false;
		while (line.size() < max_length) {
			int c = next();
			if (c < 0)
				break;
			got_any = true;
			if (c == '\n') {
				ended_with_lf = true;
				break;
			}
			line.push_back(static_cast<char>(c));
		}
		return got_any;
	}

	// The next byte, or -1 at the end.
	int next()
	{
		if (buffer_pos == buffer_len && !fill())
			return -1;
		return buffer[buffer_pos++];
	}

private:
	bool fill()
	{
		if (pos >= end)
			return false;
		size_t want = static_cast<size_t>(std::min<int64_t>(sizeof(buffer), end - pos));
		if (SDL_RWseek(file, pos, RW_SEEK_SET) < 0)
			return false;
		size_t got = SDL_RWread(file, buffer, 1, want);
		if (got == 0)
			return false;
		pos += static_cast<int64_t>(got);
		buffer_pos = 0;
		buffer_len = got;
		return true;
	}

	SDL_RWops *file;
	int64_t pos;
	int64_t end;
	unsigned char buffer[65536];
	size_t buffer_pos = 0;
	size_t buffer_len = 0;
};

// A non-empty run of decimal digits that fits an int, else -1.
bool is_digits(const std::string &text)
{
	return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int64_t parse_count(const std::string &digits)
{
	if (digits.empty() || digits.size() > max_header_digits)
		return -1;
	int64_t value = 0;
	for (char c : digits) {
		if (c < '0' || c > '9')
			return -1;
		value = value * 10 + (c - '0');
	}
	return value <= INT_MAX ? value : -1;
}

bool read_exactly(SDL_RWops *file, void *buffer, size_t size)
{
	auto *bytes = static_cast<unsigned char *>(buffer);
	while (size > 0) {
		size_t got = SDL_RWread(file, bytes, 1, size);
		if (got == 0)
			return false;
		bytes += got;
		size -= got;
	}
	return true;
}

bool is_directory(const std::string &path)
{
	struct stat st;
	return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string glob_escape(const std::string &path)
{
	std::string escaped;
	for (char c : path) {
		if (c == '*' || c == '?' || c == '[' || c == '\\')
			escaped.push_back('\\');
		escaped.push_back(c);
	}
	return escaped;
}

// The path from the root, for messages: a name relative to the working directory gets its folder.
std::string absolute_path(const std::string &path)
{
	if (!path.empty() && path[0] == '/')
		return path;
	char folder[4096];
	if (::getcwd(folder, sizeof folder) == nullptr)
		return path;
	return path == "." ? std::string(folder) : std::string(folder) + "/" + path;
}

SDL_RWops *as_stream(unsigned char *block)
{
	return reinterpret_cast<SDL_RWops *>(block);
}

} // namespace

std::string QVA::data_folder()
{
	if (tav::sprock::use_cwd)
		return "data/";
	std::string base;
	if (char *path = SDL_GetBasePath()) {
		base = path;
		SDL_free(path);
	}
	return base + "data/";
}

QVA::QVA(unsigned char *data, int size)
{
	if (data != nullptr && size > 0)
		archive = SDL_RWFromConstMem(data, size);
	if (archive == nullptr)
		throw Error("No datafile detected in buffer!");
	try {
		load(0, size);
	} catch (const Error &) {
		SDL_RWclose(archive);
		throw Error("No datafile detected in buffer!");
	}
}

QVA::QVA(std::string exe_path) : exe_mode(true)
{
	archive = SDL_RWFromFile(exe_path.c_str(), "rb");
	if (archive == nullptr)
		throw FileNotFoundError("Can't open exe (" + exe_path + ")");
	try {
		int64_t file_size = SDL_RWsize(archive);
		int64_t extra = tav::sprock::qva_extra_bytes_after_exe_data;
		int64_t trailer = file_size - 4 - extra;
		if (file_size < 0 || extra < 0 || trailer < 4)
			throw Error("trailer");
		unsigned char count_bytes[4];
		if (SDL_RWseek(archive, trailer, RW_SEEK_SET) < 0 || !read_exactly(archive, count_bytes, 4))
			throw Error("trailer");
		int64_t count = static_cast<int64_t>(count_bytes[0]) | static_cast<int64_t>(count_bytes[1]) << 8 |
		                static_cast<int64_t>(count_bytes[2]) << 16 |
		                static_cast<int64_t>(count_bytes[3]) << 24;
		if (count < 4 || count > trailer)
			throw Error("trailer");
		base_offset = trailer - count;
		load(base_offset, trailer);
	} catch (const Error &) {
		SDL_RWclose(archive);
		throw Error("No data in executable!");
	}
	infomsg("Using EXE data.\n");
}

QVA::QVA()
{
	List_Directory archives("*.qva");
	std::string name;
	for (name = archives.next(); !name.empty(); name = archives.next()) {
		archive = SDL_RWFromFile(name.c_str(), "rb");
		if (archive != nullptr)
			break;
	}
	if (archive != nullptr) {
		infomsg("Using %s.\n", name.c_str());
		try {
			load(0, SDL_RWsize(archive));
			return;
		} catch (const Error &e) {
			infomsg("Couldn't load QVA (%s), trying to load from the filesystem...\n",
			        e.error_message.c_str());
			archive_problem = string_printf("The data archive %s is damaged (%s).",
			                                absolute_path(name).c_str(), e.error_message.c_str());
			entries.clear();
			SDL_RWclose(archive);
			archive = nullptr;
		}
	}
	// Look where folder mode will read from, so that finding a folder means
	// its files can be opened.
	if (is_directory(data_folder())) {
		infomsg("Using data/.\n");
		folder_mode = true;
		return;
	}
	if (!archive_problem.empty())
		throw Error(archive_problem);
	throw Error(string_printf("No data archive (*.qva) in %s and no data folder %s.",
	                          absolute_path(".").c_str(), absolute_path(data_folder()).c_str()));
}

QVA::QVA(File_Tag, SDL_RWops *file) : archive(file)
{
	try {
		load(0, SDL_RWsize(archive));
	} catch (const Error &) {
		SDL_RWclose(archive);
		throw;
	}
}

std::unique_ptr<QVA> QVA::load_file(const std::string &path)
{
	SDL_RWops *file = SDL_RWFromFile(path.c_str(), "rb");
	if (file == nullptr)
		throw FileNotFoundError(path);
	return std::unique_ptr<QVA>(new QVA(File_Tag{}, file));
}

QVA::~QVA()
{
	for (auto &[name, info] : entries) {
		if (info.data) {
			infomsg("Unfreed QVA data (unclosed file): %s!\n", name.c_str());
			info.data.reset();
		}
	}
	for (auto &stream : open_folder_streams) {
		(void)stream;
		infomsg("Unclosed file!\n");
	}
	open_folder_streams.clear();
	if (archive != nullptr)
		SDL_RWclose(archive);
}

void QVA::load(int64_t base, int64_t archive_end)
{
	if (archive_end < base)
		throw Error(corrupt_header);
	Line_Reader reader(archive, base, archive_end);

	// Big-endian; a stream too short for the magic reads as 0.
	uint32_t magic = 0;
	for (int i = 0; i < 4; i++) {
		int byte = reader.next();
		if (byte < 0) {
			magic = 0;
			break;
		}
		magic = magic << 8 | static_cast<uint32_t>(byte);
	}
	if (magic != qva_magic)
		throw Error(string_printf("QVA magic is unknown! (0x%x)", magic));

	bool lf;
	std::string header;
	reader.read_line(header, lf, max_header_digits + 1);
	int64_t data_size = parse_count(header);
	if (!lf || data_size < 0)
		throw Error(corrupt_header);
	int64_t data_start = 4 + static_cast<int64_t>(header.size()) + 1;
	int64_t info_start = data_start + data_size;
	if (info_start > archive_end - base || info_start > INT_MAX)
		throw Error(corrupt_header);

	Line_Reader info_reader(archive, base + info_start, archive_end);
	std::string line;
	int64_t running_offset = data_start;
	int64_t total = 0;
	while (info_reader.read_line(line, lf, max_info_line + 1)) {
		if (line.empty() && lf)
			break;
		// A longer line cannot be an entry; reading on would shift every later entry.
		if (line.size() > max_info_line)
			throw Error(corrupt_info);
		size_t first = line.find(' ');
		size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
		if (second == std::string::npos)
			throw Error(corrupt_info);
		const std::string compressed_digits = line.substr(first + 1, second - first - 1);
		int64_t uncompressed = parse_count(line.substr(0, first));
		int64_t compressed = parse_count(compressed_digits);
		// Sizes that add up past the data area are refused at the first entry that goes past it;
		// a number too long for an int goes past it too.
		if (compressed > data_size - total || (compressed < 0 && is_digits(compressed_digits)))
			throw Error(sizes_past_data);
		if (uncompressed < 0 || compressed < 0 || uncompressed > compressed * max_zlib_ratio + zlib_slack)
			throw Error(corrupt_info);
		Info info;
		info.offset = static_cast<int>(std::min<int64_t>(running_offset, INT_MAX));
		info.compressed_size = static_cast<int>(compressed);
		info.uncompressed_size = static_cast<int>(uncompressed);
		entries[line.substr(second + 1)] = std::move(info);
		running_offset += compressed;
		total += compressed;
	}
	if (total > data_size)
		throw Error(sizes_past_data);
	base_offset = base;
}

SDL_RWops *QVA::open(std::string name, int *size, bool whole)
{
	if (folder_mode)
		return open_from_folder(name, size, whole);
	return open_from_archive(name, size, whole);
}

SDL_RWops *QVA::open_from_archive(const std::string &name, int *size, bool whole)
{
	auto it = entries.find(name);
	if (it == entries.end())
		return nullptr;
	Info &info = it->second;
	if (size != nullptr)
		*size = info.uncompressed_size;

	// A block that is already shared stays as it is: other streams are reading it.
	if (!info.data) {
		std::unique_ptr<unsigned char[]> compressed(new unsigned char[info.compressed_size]);
		if (SDL_RWseek(archive, base_offset + info.offset, RW_SEEK_SET) < 0 ||
		    !read_exactly(archive, compressed.get(), info.compressed_size))
			return nullptr;
		std::unique_ptr<unsigned char[]> block(new unsigned char[info.uncompressed_size]);
		uLongf length = static_cast<uLongf>(info.uncompressed_size);
		int result =
		    uncompress(block.get(), &length, compressed.get(), static_cast<uLong>(info.compressed_size));
		// A shorter result would leave the rest of the block unwritten.
		if (result != Z_OK || length != static_cast<uLongf>(info.uncompressed_size))
			return nullptr;
		info.data = std::move(block);
	}
	info.use_count++;

	if (whole) {
		info.use_count--;
		if (info.use_count == 0)
			return as_stream(info.data.release());
		auto *copy = new unsigned char[info.uncompressed_size];
		std::memcpy(copy, info.data.get(), static_cast<size_t>(info.uncompressed_size));
		return as_stream(copy);
	}

	SDL_RWops *stream = SDL_RWFromConstMem(info.data.get(), info.uncompressed_size);
	if (stream == nullptr) {
		release_entry(info);
		return nullptr;
	}
	open_archive_streams[stream] = name;
	return stream;
}

SDL_RWops *QVA::open_from_folder(const std::string &name, int *size, bool whole)
{
	if (!is_safe_data_name(name))
		return nullptr;
	std::string path = data_folder() + name;
	SDL_RWops *file = SDL_RWFromFile(path.c_str(), "rb");
	if (file == nullptr)
		return nullptr;
	int64_t length = SDL_RWsize(file);
	if (length < 0 || length > INT_MAX) {
		SDL_RWclose(file);
		return nullptr;
	}
	if (size != nullptr)
		*size = static_cast<int>(length);
	std::unique_ptr<unsigned char[]> block(new unsigned char[length]);
	bool read_ok = read_exactly(file, block.get(), static_cast<size_t>(length));
	SDL_RWclose(file);
	// A short read is a failure, never a partly filled block.
	if (!read_ok)
		return nullptr;
	if (whole)
		return as_stream(block.release());

	SDL_RWops *stream = SDL_RWFromConstMem(block.get(), static_cast<int>(length));
	if (stream == nullptr)
		return nullptr;
	open_folder_streams[stream] = std::move(block);
	return stream;
}

void QVA::release_entry(Info &info)
{
	info.use_count--;
	if (info.use_count <= 0) {
		info.use_count = 0;
		info.data.reset();
	}
}

void QVA::close(SDL_RWops *file)
{
	if (file == nullptr)
		return;
	free_data(file);
	SDL_RWclose(file);
}

void QVA::free_data(SDL_RWops *file)
{
	if (auto it = open_archive_streams.find(file); it != open_archive_streams.end()) {
		auto entry = entries.find(it->second);
		open_archive_streams.erase(it);
		if (entry != entries.end())
			release_entry(entry->second);
		return;
	}
	open_folder_streams.erase(file);
}

bool QVA::exists(std::string name)
{
	return !folder_mode && entries.count(name) > 0;
}

std::vector<std::string> QVA::get_all_filenames()
{
	std::vector<std::string> names;
	if (!folder_mode) {
		names.reserve(entries.size());
		for (const auto &entry : entries)
			names.push_back(entry.first);
		return names;
	}
	std::string root = data_folder();
	list_folder(root.substr(0, root.size() - 1), root, names);
	return names;
}

// Depth first: a sub-folder's whole content comes before the folder's next entry.
// Whatever lists nothing (a file, an empty folder) is a data file.
void QVA::list_folder(const std::string &path, const std::string &root, std::vector<std::string> &names)
{
	List_Directory listing(glob_escape(path) + "/*");
	for (std::string entry = listing.next(); !entry.empty(); entry = listing.next()) {
		bool has_content = !List_Directory(glob_escape(entry) + "/*").next().empty();
		if (has_content)
			list_folder(entry, root, names);
		else if (entry.compare(0, root.size(), root) == 0)
			names.push_back(entry.substr(root.size()));
		else
			names.push_back(entry);
	}
}

} // namespace tav::util
