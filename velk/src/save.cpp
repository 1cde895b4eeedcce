// Save files, the whole save text and the JSON conversion helpers.
#include "velk/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/instance.h"

using tav::util::JSON;

namespace velk {

namespace {

// The largest file a save can be: the length word and the compressed largest text.
const size_t max_save_file_size = 4 + compressBound(max_save_text_size);

// Closes the memory reader on every way out, including a parse that throws.
struct Rw_Closer {
	void operator()(SDL_RWops *rw) const { SDL_RWclose(rw); }
};

// Parses text held in memory.
std::unique_ptr<JSON> parse_json(const char *data, size_t size)
{
	// SDL's memory reader takes an int size, so larger text is refused.
	if (size > INT_MAX) {
		throw tav::util::LoadError("save text too large");
	}
	std::unique_ptr<SDL_RWops, Rw_Closer> rw(SDL_RWFromConstMem(data, static_cast<int>(size)));
	if (!rw) {
		throw tav::util::LoadError(std::string("cannot read save text from memory: ") + SDL_GetError());
	}
	return std::make_unique<JSON>(rw.get());
}

// Parses the text and prints it again, so only JSON that parses is saved, always in the same
// printed form. A parse failure throws.
std::string canonical_text(const std::string &text)
{
	std::unique_ptr<JSON> json = parse_json(text.data(), text.size());
	JSON::Node *root = json->get_root();
	if (!root) {
		throw tav::util::LoadError("save text has no root");
	}
	return root->to_string(0);
}

// The length word is little-endian whatever the platform's byte order.
void put_le32(unsigned char *p, uint32_t v)
{
	p[0] = v & 0xff;
	p[1] = (v >> 8) & 0xff;
	p[2] = (v >> 16) & 0xff;
	p[3] = (v >> 24) & 0xff;
}

uint32_t get_le32(const unsigned char *p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The whole file for a canonical text, decompressed again and compared before it is trusted.
bool build_save_file(const std::string &text, std::vector<unsigned char> &file)
{
	// Empty and oversized texts are refused, matching the length checks that load_savegame makes.
	if (text.empty() || text.size() > max_save_text_size) {
		tav::util::errormsg("Save text of %zu bytes is not saved.\n", text.size());
		return false;
	}
	// compressBound is the worst case, so compress always has room. The vector is then cut to the
	// real size.
	uLongf compressed_size = compressBound(text.size());
	file.assign(4 + compressed_size, 0);
	const Bytef *source = reinterpret_cast<const Bytef *>(text.data());
	if (compress(file.data() + 4, &compressed_size, source, text.size()) != Z_OK) {
		tav::util::errormsg("compress failed while saving.\n");
		return false;
	}
	file.resize(4 + compressed_size);
	put_le32(file.data(), static_cast<uint32_t>(text.size()));

	// Decompresses the result and compares it byte by byte with the text, so a file that would not
	// read back is never written.
	std::vector<unsigned char> check(text.size());
	uLongf check_size = check.size();
	if (uncompress(check.data(), &check_size, file.data() + 4, compressed_size) != Z_OK ||
	    check_size != text.size() || memcmp(check.data(), text.data(), text.size()) != 0) {
		tav::util::errormsg("Compressed save did not read back the same; not saved.\n");
		return false;
	}
	return true;
}

// "a/b/c" gives "a/b", "c" gives "." and "/c" gives "/".
std::string folder_of(const std::string &path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos) {
		return ".";
	}
	return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename in the folder survive a power cut. The new file is already in place.
void sync_folder(const std::string &path)
{
	// If the folder cannot be opened nothing is flushed. The rename has already happened by then.
	int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0) {
		return;
	}
	if (::fsync(fd) != 0) {
		tav::util::errormsg("Could not flush the folder of %s: %s\n", path.c_str(), strerror(errno));
	}
	::close(fd);
}

// Retries on EINTR and carries on after short writes. A zero-byte write is reported as EIO so the
// caller has an errno. Writes go through save_file_ops so they can be replaced.
bool write_all(int fd, const unsigned char *data, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t n = internal::save_file_ops.write(fd, data + done, size - done);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			if (n == 0) {
				errno = EIO;
			}
			return false;
		}
		done += static_cast<size_t>(n);
	}
	return true;
}

// Writes the bytes to "<path>.tmp", flushes them to disk and renames the file over path.
bool replace_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
	// The temporary file sits next to path, so the rename stays within one folder. O_NOFOLLOW
	// refuses a symbolic link at that name, and O_TRUNC drops a leftover from an earlier failed
	// save.
	const std::string temporary = path + ".tmp";
	int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
	if (fd < 0) {
		tav::util::errormsg("Cannot save %s: %s\n", path.c_str(), strerror(errno));
		return false;
	}
	// The steps stop at the first failure, but close always runs. A close error counts only if
	// nothing failed before it.
	const char *failed = nullptr;
	if (!write_all(fd, bytes.data(), bytes.size())) {
		failed = "write";
	} else if (internal::save_file_ops.fsync(fd) != 0) {
		failed = "flush";
	}
	int close_result = internal::save_file_ops.close(fd);
	if (!failed && close_result != 0) {
		failed = "close";
	}
	if (!failed && internal::save_file_ops.rename(temporary.c_str(), path.c_str()) != 0) {
		failed = "rename";
	}
	if (failed) {
		// errno is kept before unlink, which may change it.
		int error = errno;
		::unlink(temporary.c_str());
		tav::util::errormsg("Cannot save %s (%s failed: %s); the previous file is kept.\n", path.c_str(),
		                    failed, strerror(error));
		return false;
	}
	sync_folder(path);
	return true;
}

// Closes the descriptor however load_savegame leaves, by return or by throw.
struct Fd_Closer {
	int fd;
	~Fd_Closer() { ::close(fd); }
};

// Unlike write_all, an early end of file is a failure, because fstat gave the file's length.
bool read_all(int fd, unsigned char *data, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t n = ::read(fd, data + done, size - done);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			return false;
		}
		done += static_cast<size_t>(n);
	}
	return true;
}

// Accepts ASCII letters, digits, '_', '-' and '.' only.
bool is_plain_name_char(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
	       c == '-' || c == '.';
}

// An area name is one part of a data path ("misc/maps/<name>.map").
bool is_safe_area_name(const std::string &name)
{
	return name.find('/') == std::string::npos && is_safe_data_path(name);
}

// Prints with %f's six decimals. A value too long for the buffer is printed again into a string
// sized from the first call's length. An encoding error gives zero.
std::string format_float(float value)
{
	char buffer[64];
	int n = snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
	if (n < 0) {
		return "0.000000";
	}
	if (static_cast<size_t>(n) < sizeof buffer) {
		return buffer;
	}
	std::string big(static_cast<size_t>(n) + 1, '\0');
	snprintf(big.data(), big.size(), "%f", static_cast<double>(value));
	big.resize(static_cast<size_t>(n));
	return big;
}

// A missing node or text without a leading number gives 0.
float json_to_float(JSON::Node *node)
{
	return node ? strtof(node->value.c_str(), nullptr) : 0.0f;
}

// Built on first use and kept for the whole program. set_sprite_io replaces its contents.
Sprite_Io &sprite_io()
{
	static Sprite_Io io = internal::graphics_sprite_io();
	return io;
}

} // namespace

namespace internal {

// The POSIX calls that replace_file and write_all use. save_file_ops can be swapped for other
// functions.
Save_File_Ops default_save_file_ops()
{
	return {::write, ::fsync, ::close, ::rename};
}

Save_File_Ops save_file_ops = default_save_file_ops();

} // namespace internal

// ---- save files ----

bool save(const std::string &text, const std::string &path)
{
	// Reprints, compresses, checks and writes the file. Any failure leaves the previous file and
	// returns false.
	try {
		std::string canonical = canonical_text(text);
		std::vector<unsigned char> file;
		if (!build_save_file(canonical, file) || !replace_file(path, file)) {
			return false;
		}
	} catch (const tav::util::Error &e) {
		tav::util::errormsg("Cannot save %s: %s\n", path.c_str(), e.error_message.c_str());
		return false;
	} catch (const std::exception &e) {
		tav::util::errormsg("Cannot save %s: %s\n", path.c_str(), e.what());
		return false;
	}
	// Sets the file's times to now. A failure here is only reported, because the save has already
	// been written.
	if (utime(path.c_str(), nullptr) != 0) {
		tav::util::errormsg("Cannot touch %s: %s\n", path.c_str(), strerror(errno));
	}
	return true;
}

std::unique_ptr<JSON> load_savegame(const std::string &path)
{
	// A save file is a 4-byte little-endian text length followed by zlib data.
	int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		throw tav::util::FileNotFoundError(path + "not found!");
	}
	Fd_Closer closer{fd};

	struct stat info;
	// Checks happen before reading: the file must be regular, longer than the length word and no
	// larger than the largest save could be, so an oversized file is never read into memory.
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 4 ||
	    static_cast<unsigned long long>(info.st_size) > max_save_file_size) {
		throw tav::util::LoadError("Bad size in savegame!");
	}
	std::vector<unsigned char> file(static_cast<size_t>(info.st_size));
	if (!read_all(fd, file.data(), file.size())) {
		throw tav::util::LoadError("SDL_Rwread failed while loading save");
	}

	// The stored length must be between 1 and the text limit. It sizes the output buffer.
	uint32_t length = get_le32(file.data());
	if (length == 0 || length > max_save_text_size) {
		throw tav::util::LoadError("Bad size in savegame!");
	}
	std::vector<char> text(length);
	uLongf text_size = length;
	// zlib fails if the data expands past the stored length. The text is parsed at its real
	// decompressed size, which may be smaller.
	if (uncompress(reinterpret_cast<Bytef *>(text.data()), &text_size, file.data() + 4, file.size() - 4) !=
	    Z_OK) {
		throw tav::util::LoadError("uncompress failed!");
	}
	return parse_json(text.data(), text_size);
}

// Adds the time played since the last bank to the file's play time and saves the file in place. A
// missing file returns false, while other load errors leave as exceptions.
bool save_play_time(const std::string &path)
{
	std::unique_ptr<JSON> json;
	try {
		json = load_savegame(path);
	} catch (const tav::util::FileNotFoundError &) {
		return false;
	}
	JSON::Node *root = json->get_root();
	if (!root) {
		tav::util::errormsg("JSON has no root.\n");
		return false;
	}
	JSON::Node *game = root->find("\"game\"");
	if (!game) {
		tav::util::errormsg("Save has no game section.\n");
		return false;
	}
	JSON::Node *play_time = game->find("\"play_time\"");
	if (!play_time) {
		tav::util::errormsg("Save has no play_time.\n");
		return false;
	}
	Globals::Instance *instance = globals ? globals->instance.get() : nullptr;
	if (!instance) {
		tav::util::errormsg("No game in progress; play time of %s not updated.\n", path.c_str());
		return false;
	}
	int before = instance->play_time;
	instance->bank_play_time();
	// Example: play_time 100 before banking and 160 after adds 60 seconds. The clamp keeps the
	// total between 0 and INT_MAX.
	long long seconds = static_cast<long long>(instance->play_time) - before;
	long long total = std::clamp<long long>(json_to_integer(play_time) + seconds, 0, INT_MAX);
	play_time->value = std::to_string(total);
	return save(root->to_string(0), path);
}

// Writes the instance members, then "areas" with the current area first, followed by every left
// area except one named like the current area, so the fresh text wins. read_saved_areas takes the
// first area as current.
std::string save_text(const std::string &instance_text, const std::string &current_area_name,
                      const std::string &current_area_text,
                      const std::map<std::string, std::string> &left_areas)
{
	std::string text = "{" + instance_text + ",\"areas\": {";
	text += saved_area_member(current_area_name, current_area_text);
	for (const auto &[name, stored] : left_areas) {
		if (name != current_area_name) {
			text += "," + stored;
		}
	}
	text += "}}";
	return text;
}

// Reads every area into left_areas keyed by name, replacing its contents only after all names
// pass. Returns the first area's name, which save_text writes as the current area. Throws if there
// are no areas or any name is bad.
std::string read_saved_areas(JSON::Node *root, std::map<std::string, std::string> &left_areas)
{
	JSON::Node *areas = root ? root->find("\"areas\"") : nullptr;
	if (!areas || areas->children.empty()) {
		throw tav::util::LoadError("Save has no areas!");
	}
	std::map<std::string, std::string> read;
	for (JSON::Node *area : areas->children) {
		std::string name = tav::util::trim_quotes(area->key);
		if (!is_safe_area_name(name)) {
			throw tav::util::LoadError("Bad area name in savegame!");
		}
		// Where two areas share a name, the later one wins.
		read[name] = area->to_string(0);
	}
	left_areas = std::move(read);
	return tav::util::trim_quotes(areas->children.front()->key);
}

std::string saved_area_member(const std::string &area_name, const std::string &area_text)
{
	return "\"" + sanitise_save_string(area_name) + "\": " + area_text;
}

// ---- strings in save texts ----

std::string sanitise_save_string(const std::string &text)
{
	// Drops double quotes, backslashes, bytes below 0x20 and 0x7f. Bytes from 0x80 are kept, so
	// UTF-8 survives: a"b\c becomes abc.
	std::string clean;
	clean.reserve(text.size());
	for (char c : text) {
		unsigned char u = static_cast<unsigned char>(c);
		if (c == '"' || c == '\\' || u < 0x20 || u == 0x7f) {
			continue;
		}
		clean += c;
	}
	return clean;
}

// A relative path of plain parts: "maps/town.map" passes, while "", "/x", "a//b", "a/", "../x" and
// "a/./b" all fail.
bool is_safe_data_path(const std::string &path)
{
	if (path.empty() || path.front() == '/') {
		return false;
	}
	size_t start = 0;
	// <= lets a trailing slash produce a last, empty part, which is then refused.
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos) {
			end = path.size();
		}
		std::string part = path.substr(start, end - start);
		if (part.empty() || part == "." || part == ".." ||
		    !std::all_of(part.begin(), part.end(), is_plain_name_char)) {
			return false;
		}
		start = end + 1;
	}
	return true;
}

// ---- writers ----

std::string integer_point_to_string(tav::util::Point<int> p)
{
	return "{ \"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) + " }";
}

std::string float_point_to_string(tav::util::Point<float> p)
{
	return "{ \"x\": " + format_float(p.x) + ", \"y\": " + format_float(p.y) + " }";
}

std::string integer_size_to_string(tav::util::Size<int> s)
{
	return "{ \"w\": " + std::to_string(s.w) + ", \"h\": " + std::to_string(s.h) + " }";
}

std::string float_size_to_string(tav::util::Size<float> s)
{
	return "{ \"w\": " + format_float(s.w) + ", \"h\": " + format_float(s.h) + " }";
}

// Any other direction gives an empty string.
std::string direction_to_string(Direction direction)
{
	switch (direction) {
	case DIRECTION_NORTH:
		return "n";
	case DIRECTION_EAST:
		return "e";
	case DIRECTION_SOUTH:
		return "s";
	case DIRECTION_WEST:
		return "w";
	default:
		return "";
	}
}

std::string bool_to_string(bool value)
{
	return value ? "true" : "false";
}

// A null sprite is written as JSON null. json_to_sprite turns a node without children back into
// null.
std::string sprite_to_string(tav::gfx::Sprite *sprite)
{
	if (!sprite) {
		return "null";
	}
	Sprite_Description d = sprite_io().describe(sprite);
	return "{ \"json_filename\": \"" + sanitise_save_string(d.json_filename) + "\", \"image_directory\": \"" +
	       sanitise_save_string(d.image_directory) + "\", \"animation\": \"" +
	       sanitise_save_string(d.animation) + "\" }";
}

std::string image_to_string(tav::gfx::Image *image)
{
	if (!image) {
		return "null";
	}
	return "{ \"filename\": \"" + sanitise_save_string(image->filename) + "\" }";
}

// ---- readers ----

int json_to_integer(JSON::Node *node)
{
	// strtol clamped to the int range. A missing node or non-numeric text gives 0.
	if (!node) {
		return 0;
	}
	long value = strtol(node->value.c_str(), nullptr, 10);
	return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

void read_json_integer(JSON::Node *node, const char *key, int &field)
{
	// When the key is absent, field keeps its value.
	if (JSON::Node *child = node->find(key)) {
		field = json_to_integer(child);
	}
}

bool json_to_bool(JSON::Node *node)
{
	// Only the literal true counts. A missing node is false.
	return node && node->value == "true";
}

tav::util::Point<int> json_to_integer_point(JSON::Node *node)
{
	if (!node) {
		return {};
	}
	return {json_to_integer(node->find("\"x\"")), json_to_integer(node->find("\"y\""))};
}

tav::util::Point<float> json_to_float_point(JSON::Node *node)
{
	if (!node) {
		return {};
	}
	return {json_to_float(node->find("\"x\"")), json_to_float(node->find("\"y\""))};
}

tav::util::Size<int> json_to_integer_size(JSON::Node *node)
{
	if (!node) {
		return {};
	}
	return {json_to_integer(node->find("\"w\"")), json_to_integer(node->find("\"h\""))};
}

tav::util::Size<float> json_to_float_size(JSON::Node *node)
{
	if (!node) {
		return {};
	}
	return {json_to_float(node->find("\"w\"")), json_to_float(node->find("\"h\""))};
}

tav::gfx::Sprite *json_to_sprite(JSON::Node *node)
{
	// Every path read from the save is checked before loading. The animation may be empty but may
	// hold only plain name characters, so no slashes.
	if (!node || node->children.empty()) {
		return nullptr;
	}
	auto text = [node](const char *key) {
		JSON::Node *child = node->find(key);
		return child ? tav::util::trim_quotes(child->value) : std::string();
	};
	Sprite_Description d{text("\"json_filename\""), text("\"image_directory\""), text("\"animation\"")};
	bool animation_ok =
	    d.animation.empty() || std::all_of(d.animation.begin(), d.animation.end(), is_plain_name_char);
	if (!is_safe_data_path(d.json_filename) || !is_safe_data_path(d.image_directory) || !animation_ok) {
		throw tav::util::LoadError("Bad sprite in savegame!");
	}
	return sprite_io().load(d);
}

tav::gfx::Image *json_to_image(JSON::Node *node)
{
	// The caller owns the new image. A node without a filename gives null.
	JSON::Node *filename = node ? node->find("\"filename\"") : nullptr;
	if (!filename) {
		return nullptr;
	}
	std::string name = tav::util::trim_quotes(filename->value);
	if (!is_safe_data_path(name)) {
		throw tav::util::LoadError("Bad image in savegame!");
	}
	return new tav::gfx::Image(name, true, false);
}

// ---- sprites ----

void set_sprite_io(Sprite_Io io)
{
	// Replaces how all later sprites are described, loaded and destroyed.
	sprite_io() = std::move(io);
}

const Sprite_Io &get_sprite_io()
{
	return sprite_io();
}

void destroy_sprite(tav::gfx::Sprite *sprite)
{
	// Null is ignored. Destruction goes through the current sprite io.
	if (sprite) {
		sprite_io().destroy(sprite);
	}
}

} // namespace velk
