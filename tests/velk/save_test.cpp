// Save files: the container, corrupt files, writes that fail or crash, play time, helpers.
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "data_folder.h"
#include "gl_window.h"
#include "sprock/error.h"
#include "sprock/image.h"
#include "temp_dir.h"
#include "velk/instance.h"
#include "velk/save.h"
#include "velk_fixture.h"

namespace {

using velk::bool_to_string;
using velk::Direction;
using velk::direction_to_string;
using velk::float_point_to_string;
using velk::float_size_to_string;
using velk::Globals;
using velk::image_to_string;
using velk::integer_point_to_string;
using velk::integer_size_to_string;
using velk::is_safe_data_path;
using velk::json_to_bool;
using velk::json_to_float_point;
using velk::json_to_image;
using velk::json_to_integer;
using velk::json_to_integer_point;
using velk::json_to_integer_size;
using velk::json_to_sprite;
using velk::load_savegame;
using velk::sanitise_save_string;
using velk::save_play_time;
using velk_test::Engine_Test;

// Compact save text used by most tests; save rewrites it in the tab-indented form whose exact
// bytes the first file test checks.
const std::string small_text = "{\"game\": {\"play_time\": 10},\"players\": [{\"name\": \"Wren\"}]}";

// Encodes v as four little-endian bytes, the layout of the length word that starts a save; for
// example 0x01020304 gives the bytes 04 03 02 01.
std::string le32(uint32_t v)
{
	return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
}

// The buffer starts at compressBound so compress has room for any input, then is cut down to the
// size compress writes back into size.
std::string zlib_compress(const std::string &text)
{
	uLongf size = compressBound(text.size());
	std::string out(size, '\0');
	compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(text.data()),
	         text.size());
	out.resize(size);
	return out;
}

// The error text a load of the file gives, "" when it loads.
std::string load_error(const std::string &path)
{
	// Only tav::util::Error and its subclasses are caught here; any other exception propagates and
	// fails the calling test.
	try {
		load_savegame(path);
		return "";
	} catch (const tav::util::Error &e) {
		return e.error_message;
	}
}

// The size check comes first so that s.size() - end.size() cannot wrap around as an unsigned
// value.
bool ends_with(const std::string &s, const std::string &end)
{
	return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Each test gets its own temporary folder; the clock and g() used by the play-time tests come from
// Engine_Test.
class Save_File_Test : public Engine_Test {
protected:
	test_support::Temp_Dir folder;
};

TEST_F(Save_File_Test, WritesLengthWordAndZlibStreamOfCanonicalText)
{
	std::string path = folder / "save1.dat";
	ASSERT_TRUE(velk::save(small_text, path));
	std::string file = velk_test::file_bytes(path);
	ASSERT_GT(file.size(), 4u);
	// Reassembles the little-endian length word; the last byte is widened to uint32_t before the
	// shift by 24 so the shift never lands in the sign bit of an int.
	uint32_t length =
	    uint8_t(file[0]) | uint8_t(file[1]) << 8 | uint8_t(file[2]) << 16 | uint32_t(uint8_t(file[3])) << 24;
	std::string text(length, '\0');
	uLongf size = length;
	// uncompress takes the length word as the buffer size and overwrites size with the bytes it
	// produced, so the equality below shows the word holds the exact text size.
	ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(text.data()), &size,
	                     reinterpret_cast<const Bytef *>(file.data() + 4), file.size() - 4),
	          Z_OK);
	EXPECT_EQ(size, length);
	// The stored text is the canonical form: one tab per nesting level, a newline after each
	// member and no trailing newline.
	EXPECT_EQ(
	    text,
	    "{\n\t\"game\": {\n\t\t\"play_time\": 10\n\t},\n\t\"players\": [\n\t\t{\n\t\t\t\"name\": \"Wren\"\n"
	    "\t\t}\n\t]\n}");
	// save writes through a ".tmp" file beside the target and leaves none behind when it succeeds.
	EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(Save_File_Test, WriteReadWriteGivesTheSameBytes)
{
	std::string first = folder / "a.dat";
	std::string second = folder / "b.dat";
	ASSERT_TRUE(velk::save(small_text, first));
	auto json = load_savegame(first);
	// The loaded tree is printed back with to_string(0) and saved again; identical bytes show that
	// loading and saving canonical text changes nothing.
	ASSERT_TRUE(velk::save(json->get_root()->to_string(0), second));
	EXPECT_EQ(velk_test::file_bytes(first), velk_test::file_bytes(second));
}

TEST_F(Save_File_Test, CorruptFilesGiveCleanErrors)
{
	// stream is a valid compression of small_text and n its exact length, the building blocks of
	// each malformed file below.
	std::string stream = zlib_compress(small_text);
	uint32_t n = static_cast<uint32_t>(small_text.size());
	struct Case {
		const char *name;
		std::string bytes;
		const char *error; // "" for a file that loads
	};
	// Errors are matched as substrings. A file under 5 bytes, a length of 0 or a length above the
	// cap fails on size before decompressing; a length short of the text or a damaged stream fails
	// in uncompress; a length larger than the text still loads, since uncompress only needs enough
	// room; a valid stream that is not JSON fails in the parser.
	const Case cases[] = {
	    {"empty", "", "Bad size in savegame!"},
	    {"one byte", "\x01", "Bad size in savegame!"},
	    {"two bytes", "\x01\x02", "Bad size in savegame!"},
	    {"three bytes", "\x01\x02\x03", "Bad size in savegame!"},
	    {"length word only", le32(n), "Bad size in savegame!"},
	    {"length zero", le32(0) + stream, "Bad size in savegame!"},
	    {"length 0xffffffff", le32(0xffffffffu) + stream, "Bad size in savegame!"},
	    {"length just over the 32 MiB cap", le32(32u * 1024 * 1024 + 1) + stream,
	     "Bad size in savegame!"},
	    {"length one short", le32(n - 1) + stream, "uncompress failed!"},
	    {"length 1", le32(1) + stream, "uncompress failed!"},
	    {"length larger than the text", le32(n + 100) + stream, ""},
	    {"stream cut in half", le32(n) + stream.substr(0, stream.size() / 2), "uncompress failed!"},
	    {"stream cut by one byte", le32(n) + stream.substr(0, stream.size() - 1), "uncompress failed!"},
	    {"not zlib", le32(n) + std::string(40, 'x'), "uncompress failed!"},
	    {"flipped byte", le32(n) + stream.substr(0, 10) + char(stream[10] ^ 0x55) + stream.substr(11),
	     "uncompress failed!"},
	    {"valid stream, not JSON", le32(5) + zlib_compress("hello"), "Unexpected"},
	    {"valid stream, unfinished JSON", le32(9) + zlib_compress("{\"game\": "), "Premature end"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = folder / "corrupt.dat";
		test_support::write_file(path, c.bytes);
		std::string error = load_error(path);
		// An empty expected error means the file must load; otherwise the message must contain the
		// expected text, and the actual message is printed when it does not.
		if (std::string(c.error).empty()) {
			EXPECT_EQ(error, "");
		} else {
			EXPECT_NE(error.find(c.error), std::string::npos) << error;
		}
	}
}

TEST_F(Save_File_Test, FilesThatCannotBeSavesAreRejected)
{
	std::string missing = folder / "missing.dat";
	// The message ends with the path followed directly by "not found!", and the exception is a
	// FileNotFoundError, which load_error also catches as a tav::util::Error.
	EXPECT_TRUE(ends_with(load_error(missing), missing + "not found!"));
	EXPECT_THROW(load_savegame(missing), tav::util::FileNotFoundError);

	// A directory given as a save path gives the size error.
	EXPECT_NE(load_error(folder.path()).find("Bad size in savegame!"), std::string::npos);

	// A huge (sparse) file is refused before anything is read into memory.
	std::string huge = folder / "huge.dat";
	test_support::write_file(huge, le32(100));
	// resize_file extends the file with a hole, so 200 MiB are claimed without being written; the
	// size error shows the file size is judged before the contents are read.
	std::filesystem::resize_file(huge, 200ull * 1024 * 1024);
	EXPECT_NE(load_error(huge).find("Bad size in savegame!"), std::string::npos);
}

// The process's address space now, from /proc/self/status (VmSize, in kB).
rlim_t address_space_in_use()
{
	// Reads whitespace-separated words until "VmSize:" and takes the number after it, in kB;
	// returns 0 when no such entry is found.
	std::ifstream status("/proc/self/status");
	std::string word;
	while (status >> word) {
		if (word == "VmSize:") {
			rlim_t kb = 0;
			status >> kb;
			return kb * 1024;
		}
	}
	return 0;
}

// Leaves the process only this much more address space than it uses now.
void limit_address_space(rlim_t spare)
{
	// Soft and hard limits are both set to current use plus spare, so the process cannot raise its
	// own limit again afterwards.
	rlim_t limit = address_space_in_use() + spare;
	struct rlimit rl = {limit, limit};
	setrlimit(RLIMIT_AS, &rl);
}

// Sets the death-test style for one test and puts the previous one back.
class Death_Test_Style {
public:
	// The current flag is copied into a std::string before being overwritten, so the destructor
	// can restore it.
	explicit Death_Test_Style(const char *style) : old(GTEST_FLAG_GET(death_test_style))
	{
		GTEST_FLAG_SET(death_test_style, style);
	}
	~Death_Test_Style() { GTEST_FLAG_SET(death_test_style, old); }
	// Copying is deleted so that exactly one object restores the saved style.
	Death_Test_Style(const Death_Test_Style &) = delete;
	Death_Test_Style &operator=(const Death_Test_Style &) = delete;

private:
	std::string old;
};

// Lengths and sizes from the file decide no allocation: with only 64 MiB of address space to
// spare, every hostile file still gives its error instead of running out of memory.
TEST_F(Save_File_Test, HostileSizesLoadWithLittleMemory)
{
	// Both files are written by the parent before EXPECT_EXIT; the 3 GiB sparse file is far larger
	// than the 64 MiB the child may add.
	const std::string stream = zlib_compress(small_text);
	const std::string big_length = folder / "big_length.dat";
	test_support::write_file(big_length, le32(0xffffffffu) + stream);
	const std::string huge_file = folder / "huge.dat";
	test_support::write_file(huge_file, le32(100));
	std::filesystem::resize_file(huge_file, 3ull * 1024 * 1024 * 1024);
	// The child runs the test afresh (it writes its own files) and limits only its own memory.
	Death_Test_Style own_start("threadsafe");
	// The child exits with 0 only if both loads give the size error; any other message exits with
	// 1, and running out of memory ends it abnormally, both failing the test. _exit skips
	// destructors and exit handlers in the child.
	EXPECT_EXIT(
	    {
		    limit_address_space(64 * 1024 * 1024);
		    bool clean = load_error(big_length).find("Bad size in savegame!") != std::string::npos &&
		                 load_error(huge_file).find("Bad size in savegame!") != std::string::npos;
		    _exit(clean ? 0 : 1);
	    },
	    ::testing::ExitedWithCode(0), "");
}

TEST_F(Save_File_Test, TextThatDoesNotParseLeavesTheOldFile)
{
	std::string path = folder / "save1.dat";
	ASSERT_TRUE(velk::save(small_text, path));
	std::string before = velk_test::file_bytes(path);
	// An unfinished object and an empty text both make save return false, and the existing file
	// keeps its bytes.
	EXPECT_FALSE(velk::save("{\"game\": {\"gold\": 5", path));
	EXPECT_FALSE(velk::save("", path));
	EXPECT_EQ(velk_test::file_bytes(path), before);
	EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(Save_File_Test, FolderThatDoesNotExistCreatesNothing)
{
	std::string path = folder / "nowhere/save1.dat";
	EXPECT_FALSE(velk::save(small_text, path));
	// save does not create a missing folder; it fails and the folder stays absent.
	EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
}

// Shared with failing_write across calls: each partial write subtracts the bytes it let through,
// so with 20 the first writes pass 20 bytes in total and every later call fails with
// failing_errno.
int fail_after_bytes = 0; // the failing write lets this many bytes through first
int failing_errno = ENOSPC;

// A replacement for write that passes at most fail_after_bytes bytes to the real write, returning
// a short count, and once that budget is spent fails with errno set, as a full disk would.
ssize_t failing_write(int fd, const void *data, size_t size)
{
	if (fail_after_bytes <= 0) {
		errno = failing_errno;
		return -1;
	}
	size_t n = std::min<size_t>(size, static_cast<size_t>(fail_after_bytes));
	fail_after_bytes -= static_cast<int>(n);
	return ::write(fd, data, n);
}

int failing_fsync(int)
{
	errno = EIO;
	return -1;
}

// The descriptor is really closed before EIO is reported, so the test holds no open descriptor
// while save sees a failed close.
int failing_close(int fd)
{
	::close(fd);
	errno = EIO;
	return -1;
}

// EXDEV is the error rename gives across file systems; with it the temporary file is never moved
// into place.
int failing_rename(const char *, const char *)
{
	errno = EXDEV;
	return -1;
}

// Writes half the buffer and then ends the process at once with code 3, without flushing or
// cleanup, leaving a partly written temporary file as a crash would.
ssize_t crashing_write(int fd, const void *data, size_t size)
{
	::write(fd, data, size / 2);
	_exit(3);
}

TEST_F(Save_File_Test, FailedWriteKeepsThePreviousSaveAndSaysSo)
{
	struct Case {
		const char *name;
		void (*inject)();
	};
	// Each case replaces one entry of save_file_ops, the table of file operations save calls, so
	// that exactly one step of the save fails.
	const Case cases[] = {
	    {"disk full at once",
	     [] {
		     fail_after_bytes = 0;
		     velk::internal::save_file_ops.write = failing_write;
	     }},
	    {"disk full halfway",
	     [] {
		     fail_after_bytes = 20;
		     velk::internal::save_file_ops.write = failing_write;
	     }},
	    {"flush fails", [] { velk::internal::save_file_ops.fsync = failing_fsync; }},
	    {"close fails", [] { velk::internal::save_file_ops.close = failing_close; }},
	    {"rename fails", [] { velk::internal::save_file_ops.rename = failing_rename; }},
	};
	std::string path = folder / "save2.dat";
	ASSERT_TRUE(velk::save(small_text, path));
	const std::string before = velk_test::file_bytes(path);
	const std::string other_text = "{\"game\": {\"play_time\": 99},\"players\": [{\"name\": \"Bran\"}]}";
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The table is reset before each injection and again right after save, so no replacement
		// carries over into the checks or into the next case.
		velk::internal::save_file_ops = velk::internal::default_save_file_ops();
		c.inject();
		EXPECT_FALSE(velk::save(other_text, path));
		velk::internal::save_file_ops = velk::internal::default_save_file_ops();
		// After each failure the previous file is byte for byte the same, still loads, and no .tmp
		// file remains.
		EXPECT_EQ(velk_test::file_bytes(path), before);
		EXPECT_EQ(load_error(path), "");
		EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
	}
	// Once the real operations are back, the same text saves and the file changes, showing the
	// failures came from the injected operations.
	EXPECT_TRUE(velk::save(other_text, path));
	EXPECT_NE(velk_test::file_bytes(path), before);
}

TEST_F(Save_File_Test, CrashInTheMiddleOfAWriteKeepsThePreviousSave)
{
	std::string path = folder / "auto1.dat";
	ASSERT_TRUE(velk::save(small_text, path));
	const std::string before = velk_test::file_bytes(path);
	// The crashing child must write where this test looks: "fast" forks this very process, with
	// this folder and this file, where "threadsafe" would run the test again from the start in a
	// folder of its own.
	Death_Test_Style fork_here("fast");
	// The child swaps in crashing_write and saves; exit code 3 shows the child died inside that
	// write.
	EXPECT_EXIT(
	    {
		    velk::internal::save_file_ops.write = crashing_write;
		    velk::save("{\"game\": {\"play_time\": 1},\"players\": [{\"name\": \"Bran\"}]}", path);
	    },
	    ::testing::ExitedWithCode(3), "");
	// The target still holds the earlier save after the crash.
	EXPECT_EQ(velk_test::file_bytes(path), before);
	EXPECT_EQ(load_error(path), "");
	// The half-written temporary file does not stop the next save.
	EXPECT_TRUE(velk::save(small_text, path));
	EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(Save_File_Test, PlayTimeIsAddedToTheFileAndBankedWithoutLosingFractions)
{
	std::string path = folder / "save3.dat";
	ASSERT_TRUE(velk::save(small_text, path));
	// The fixture's clock is set before the Instance is built, and the Instance takes play_start
	// from it, giving the 1000 checked below.
	clock.set(1000);
	g().instance = std::make_unique<Globals::Instance>(nullptr);
	g().instance->play_time = 7;
	EXPECT_EQ(g().instance->play_start, 1000u);

	// Trace: 6500 - 1000 = 5500 ticks gives 5 whole units, so the file goes 10 + 5 = 15 and the
	// instance 7 + 5 = 12, while play_start moves by 5 * 1000 to 6000 and the leftover 500 ticks
	// carry over.
	clock.set(6500);
	ASSERT_TRUE(save_play_time(path));
	auto json = load_savegame(path);
	EXPECT_EQ(json->get_root()->find("\"game\"")->find("\"play_time\"")->value, "15");
	EXPECT_EQ(g().instance->play_time, 12);
	EXPECT_EQ(g().instance->play_start, 6000u);

	// 7600 - 6000 = 1600 ticks gives one more unit (file 16, instance 13), and 600 ticks carry
	// over again.
	clock.set(7600);
	ASSERT_TRUE(save_play_time(path));
	EXPECT_EQ(load_savegame(path)->get_root()->find("\"game\"")->find("\"play_time\"")->value, "16");
	EXPECT_EQ(g().instance->play_time, 13);
}

TEST_F(Save_File_Test, PlayTimeOfFilesWithoutOneIsNotWritten)
{
	g().instance = std::make_unique<Globals::Instance>(nullptr);
	EXPECT_FALSE(save_play_time(folder / "missing.dat"));
	// A missing file gives false; a save without a "game" object, or with one but no "play_time",
	// also gives false and its bytes stay unchanged.
	for (const std::string text : {"{\"players\": []}", "{\"game\": {\"gold\": 1}}"}) {
		std::string path = folder / "x.dat";
		ASSERT_TRUE(velk::save(text, path));
		std::string before = velk_test::file_bytes(path);
		EXPECT_FALSE(save_play_time(path));
		EXPECT_EQ(velk_test::file_bytes(path), before);
	}
	test_support::write_file(folder / "bad.dat", "\x01\x02");
	// A file too short to hold a length word throws LoadError instead of returning false.
	EXPECT_THROW(save_play_time(folder / "bad.dat"), tav::util::LoadError);
}

TEST(Save_Helpers, Writers)
{
	// Floats are written with six decimals; points use "x" and "y", sizes use "w" and "h".
	EXPECT_EQ(integer_point_to_string({3, -4}), "{ \"x\": 3, \"y\": -4 }");
	EXPECT_EQ(float_point_to_string({0.5f, -2.0f}), "{ \"x\": 0.500000, \"y\": -2.000000 }");
	EXPECT_EQ(integer_size_to_string({1, 2}), "{ \"w\": 1, \"h\": 2 }");
	EXPECT_EQ(float_size_to_string({0.25f, 3.0f}), "{ \"w\": 0.250000, \"h\": 3.000000 }");
	// Directions 1 to 4 map to "n", "e", "s" and "w"; 0, 5 and -1 all give an empty string.
	const std::pair<int, const char *> directions[] = {{0, ""},  {1, "n"}, {2, "e"}, {3, "s"},
	                                                   {4, "w"}, {5, ""},  {-1, ""}};
	for (auto [d, text] : directions) {
		EXPECT_EQ(direction_to_string(static_cast<Direction>(d)), text) << d;
	}
	EXPECT_EQ(bool_to_string(true), "true");
	EXPECT_EQ(bool_to_string(false), "false");
}

TEST(Save_Helpers, Readers)
{
	// Reader inputs include missing members, booleans in other spellings, numbers beyond int range
	// and a number followed by letters.
	std::string text =
	    "{\"p\": { \"x\": 7 },\"b1\": true,\"b2\": True,\"b3\": \"true\",\"big\": 99999999999,"
	    "\"small\": -99999999999,\"junk\": 12abc,\"f\": { \"x\": 0.5, \"y\": -1.25 },\"s\": { \"w\": 3 }}";
	SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	tav::util::JSON json(rw);
	SDL_RWclose(rw);
	auto *root = json.get_root();
	// A missing "y" member reads as 0.
	EXPECT_EQ(json_to_integer_point(root->find("\"p\"")), (tav::util::Point<int>{7, 0}));
	EXPECT_TRUE(json_to_bool(root->find("\"b1\"")));
	// Only the bare lowercase literal true reads as true; "True", the quoted string and a null
	// node all read as false.
	EXPECT_FALSE(json_to_bool(root->find("\"b2\"")));
	EXPECT_FALSE(json_to_bool(root->find("\"b3\"")));
	EXPECT_FALSE(json_to_bool(nullptr));
	// Numbers beyond int range clamp to INT_MAX and INT_MIN, "12abc" reads as its leading digits,
	// 12, and a null node gives 0.
	EXPECT_EQ(json_to_integer(root->find("\"big\"")), 2147483647);
	EXPECT_EQ(json_to_integer(root->find("\"small\"")), -2147483647 - 1);
	EXPECT_EQ(json_to_integer(root->find("\"junk\"")), 12);
	EXPECT_EQ(json_to_integer(nullptr), 0);
	EXPECT_EQ(json_to_float_point(root->find("\"f\"")), (tav::util::Point<float>{0.5f, -1.25f}));
	EXPECT_EQ(json_to_integer_size(root->find("\"s\"")), (tav::util::Size<int>{3, 0}));
	EXPECT_EQ(json_to_sprite(nullptr), nullptr);
}

TEST(Save_Helpers, StringsAndPaths)
{
	// Quotes, backslashes, newline, tab and DEL are dropped, while spaces and bytes above 0x7f
	// pass through unchanged.
	EXPECT_EQ(sanitise_save_string("Wr\"en\\\n\t\x7f ok"), "Wren ok");
	EXPECT_EQ(sanitise_save_string("Caf\xc3\xa9"), "Caf\xc3\xa9");
	for (const char *good : {"gfx/sprites/wren", "gfx/sprites/wren/sprite.json", "a", "x_y-z.1"}) {
		EXPECT_TRUE(is_safe_data_path(good)) << good;
	}
	// Rejected forms are the empty path, absolute paths, any ".." or "." component, empty
	// components or a trailing slash, spaces, backslashes and quotes.
	for (const char *bad : {"", "/etc/passwd", "../x", "gfx/../../x", "gfx//x", "gfx/", "./x", "a b", "a\\b",
	                        "a\"b", "gfx/sprites/.."}) {
		EXPECT_FALSE(is_safe_data_path(bad)) << bad;
	}
}

TEST_F(Save_File_Test, SpritesWithUnsafeNamesAreNotLoaded)
{
	// Each case puts a disallowed path in one of the three fields, and json_to_sprite throws
	// LoadError for each instead of loading.
	const char *cases[] = {
	    "{ \"json_filename\": \"../../etc/x.json\", \"image_directory\": \"gfx/sprites/x\", \"animation\": "
	    "\"a\" }",
	    "{ \"json_filename\": \"gfx/sprites/x/sprite.json\", \"image_directory\": \"/tmp\", \"animation\": "
	    "\"a\" }",
	    "{ \"json_filename\": \"gfx/sprites/x/sprite.json\", \"image_directory\": \"gfx/sprites/x\", "
	    "\"animation\": \"../a\" }",
	};
	for (const char *sprite : cases) {
		std::string text = std::string("{\"s\": ") + sprite + "}";
		SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
		tav::util::JSON json(rw);
		SDL_RWclose(rw);
		EXPECT_THROW(json_to_sprite(json.get_root()->find("\"s\"")), tav::util::LoadError) << sprite;
	}
}

TEST(Save_Helpers, ImagesWithoutOrWithUnsafeFileNames)
{
	// A null node reads as no image and a null image writes as the JSON literal null; an object
	// without "filename" also reads as null.
	EXPECT_EQ(json_to_image(nullptr), nullptr);
	EXPECT_EQ(image_to_string(nullptr), "null");
	std::string text =
	    "{\"none\": {},\"up\": { \"filename\": \"../secret.tga\" },\"abs\": { \"filename\": \"/x.tga\" }}";
	SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	tav::util::JSON json(rw);
	SDL_RWclose(rw);
	EXPECT_EQ(json_to_image(json.get_root()->find("\"none\"")), nullptr);
	EXPECT_THROW(json_to_image(json.get_root()->find("\"up\"")), tav::util::LoadError);
	EXPECT_THROW(json_to_image(json.get_root()->find("\"abs\"")), tav::util::LoadError);
}

TEST(Save_Image_GL, ImageNameWritesAndReadsBack)
{
	test_support::GL_Window window({576, 324}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	test_support::Data_Folder data;
	// A 2x2 image with four bytes per pixel, encoded as TGA and written into the test data folder
	// so json_to_image can find it by its relative name.
	const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
	std::vector<unsigned char> tga = tav::gfx::Image_Base::encode_tga(pixels, {2, 2}, false);
	data.write("gfx/images/mark.tga", std::string(tga.begin(), tga.end()));

	std::string text = "{\"i\": { \"filename\": \"gfx/images/mark.tga\" }}";
	SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	tav::util::JSON json(rw);
	SDL_RWclose(rw);
	// The reader returns an owned raw pointer, which unique_ptr frees at the end of the test.
	std::unique_ptr<tav::gfx::Image> image(json_to_image(json.get_root()->find("\"i\"")));
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->size, (tav::util::Size<int>{2, 2}));
	// Writing the image back gives only its filename.
	EXPECT_EQ(image_to_string(image.get()), "{ \"filename\": \"gfx/images/mark.tga\" }");
}

} // namespace
