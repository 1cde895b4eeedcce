// Data files, whole-file reads, directory listing and stream helpers of the utilities.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "util_fixture.h"

namespace {

namespace sprock = tav::sprock;
namespace util = tav::util;
using test_support::Scoped_Cwd;
using test_support::write_file;

// Gives the folder expected when use_cwd is off: SDL's base path plus "data/", or a bare "data/"
// when SDL reports no base path. The SDL string is freed after it is copied.
std::string executable_data_folder()
{
	char *base = SDL_GetBasePath();
	std::string folder = base ? std::string(base) + "data/" : "data/";
	SDL_free(base);
	return folder;
}

// Runs f and returns the message of the util::Error it throws, or "<no error>" when it returns
// normally, so whole message strings can be compared.
template <typename F> std::string error_message(F &&f)
{
	try {
		f();
	} catch (const util::Error &e) {
		return e.error_message;
	}
	return "<no error>";
}

// The data folder of the working directory (use_cwd), with a few files in it.
class Util_Data_Test : public Util_Test {
protected:
	// Builds data/ with a plain text file, a file holding a NUL, an empty file, and a binary file
	// in a subfolder whose name has a space. outside.txt sits next to data/ so the refusal of
	// names that climb out can be checked. use_cwd makes open_file look in the working directory,
	// which cwd sets to work.
	void SetUp() override
	{
		Util_Test::SetUp();
		std::filesystem::create_directories(work.path() + "/data/sub");
		write_file(work / "data/a.txt", "hello, world\n");
		write_file(work / "data/nul.txt", std::string("abc\0de", 6));
		write_file(work / "data/empty.txt", "");
		write_file(work / "data/sub/b c.bin", std::string("\x00\x01\xff", 3));
		write_file(work / "outside.txt", "secret");
		sprock::use_cwd = true;
	}

	test_support::Temp_Dir work;
	// Declared after work, so the working directory changes only once the folder exists. Members
	// are destroyed in reverse order, so it is restored before the folder is removed.
	Scoped_Cwd cwd{work.path()};
};

TEST_F(Util_Data_Test, open_file_gives_a_stream_and_its_size)
{
	int size = -1;
	util::Data_File file(util::open_file("a.txt", &size));
	ASSERT_NE(file, nullptr);
	// size receives the file's byte count: 13 for "hello, world\n".
	EXPECT_EQ(size, 13);
	char buf[32] = {};
	EXPECT_EQ(SDL_RWread(file.get(), buf, 1, sizeof buf), 13u);
	EXPECT_STREQ(buf, "hello, world\n");
}

TEST_F(Util_Data_Test, open_file_whole_with_a_size_gives_the_bytes_in_a_block)
{
	int size = -1;
	// With whole set and a size pointer, open_file returns a heap block of the file's bytes rather
	// than a stream. It is released here as an unsigned char array.
	std::unique_ptr<unsigned char[]> block(
	    reinterpret_cast<unsigned char *>(util::open_file("sub/b c.bin", &size, true)));
	ASSERT_EQ(size, 3);
	EXPECT_EQ(std::memcmp(block.get(), "\x00\x01\xff", 3), 0);

	// Without a size pointer, whole is ignored: a stream comes back.
	util::Data_File file(util::open_file("a.txt", nullptr, true));
	EXPECT_EQ(util::SDL_fgetc(file.get()), 'h');
}

TEST_F(Util_Data_Test, a_missing_data_file_reports_the_full_path)
{
	// The message names the searched path with the "data/" prefix, not just the name passed in. A
	// folder name gives the same not-found message, with or without a size pointer.
	EXPECT_EQ(error_message([] { util::open_file("nope.txt"); }), "File not found: data/nope.txt");
	EXPECT_EQ(error_message([] { util::load_text("nope.txt"); }), "File not found: data/nope.txt");
	// A folder is not a file.
	EXPECT_EQ(error_message([] { util::open_file("sub", nullptr); }), "File not found: data/sub");
	EXPECT_EQ(error_message([] {
		          int size;
		          util::open_file("sub", &size, true);
	          }),
	          "File not found: data/sub");

	// With use_cwd off the search moves to the executable's data folder, so a.txt in the working
	// directory is no longer found.
	sprock::use_cwd = false;
	EXPECT_EQ(error_message([] { util::open_file("gfx/images/nope.tga"); }),
	          "File not found: " + executable_data_folder() + "gfx/images/nope.tga");
	EXPECT_THROW(util::open_file("a.txt"), util::FileNotFoundError) << "not read from the working directory";
}

TEST_F(Util_Data_Test, names_that_leave_the_data_folder_are_refused)
{
	// Names with parent steps that leave the folder, absolute paths, the empty name and even
	// "sub/.." are refused, and every loader throws LoadError for them. Dots inside a component,
	// hidden names and a leading "./" pass, and "./a.txt" still loads.
	const char *refused[] = {"../outside.txt", "sub/../../outside.txt", "..", "/etc/passwd", "", "sub/.."};
	for (const char *name : refused) {
		EXPECT_FALSE(util::is_safe_data_name(name)) << name;
		EXPECT_THROW(util::open_file(name), util::LoadError) << name;
		EXPECT_THROW(util::load_text(name), util::LoadError) << name;
		EXPECT_THROW(util::slurp_file(name), util::LoadError) << name;
	}
	const char *allowed[] = {"a.txt", "sub/b c.bin", "..a", "a..", "sub/.hidden", "./a.txt"};
	for (const char *name : allowed) {
		EXPECT_TRUE(util::is_safe_data_name(name)) << name;
	}
	EXPECT_EQ(util::load_text("./a.txt"), "hello, world\n");
}

TEST_F(Util_Data_Test, load_text_and_slurp_file)
{
	EXPECT_EQ(util::load_text("a.txt"), "hello, world\n");
	// load_text returns text up to the first NUL. An empty file raises "Load error" with the bare
	// name, unlike not-found messages, which carry the "data/" prefix.
	EXPECT_EQ(util::load_text("nul.txt"), "abc") << "the text ends at the first NUL byte";
	EXPECT_EQ(error_message([] { util::load_text("empty.txt"); }), "Load error: empty.txt");

	int size = -1;
	// slurp_file keeps every byte, the NUL included, and reports the count through size when one
	// is given.
	std::unique_ptr<unsigned char[]> bytes(util::slurp_file("nul.txt", &size));
	ASSERT_EQ(size, 6);
	EXPECT_EQ(std::memcmp(bytes.get(), "abc\0de", 6), 0);
	std::unique_ptr<unsigned char[]> without_size(util::slurp_file("a.txt"));
	EXPECT_EQ(without_size[0], 'h');
	EXPECT_EQ(error_message([] { util::slurp_file("empty.txt"); }), "Load error: empty.txt");
	EXPECT_THROW(util::slurp_file("nope"), util::FileNotFoundError);
}

TEST_F(Util_Data_Test, slurp_file_from_filesystem_reads_a_real_path)
{
	int size = -1;
	// slurp_file_from_filesystem takes the path as given, not under data/ and not put through the
	// name check, so outside.txt is read. Its messages carry that same path, and a folder counts
	// as not found.
	std::unique_ptr<unsigned char[]> bytes(util::slurp_file_from_filesystem(work / "outside.txt", &size));
	ASSERT_EQ(size, 6);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes.get()), 6), "secret");

	std::string missing = work / "missing.txt";
	EXPECT_EQ(error_message([&] { util::slurp_file_from_filesystem(missing); }),
	          "File not found: " + missing);
	std::string empty = work / "data/empty.txt";
	EXPECT_EQ(error_message([&] { util::slurp_file_from_filesystem(empty); }), "Load error: " + empty);
	EXPECT_EQ(error_message([&] { util::slurp_file_from_filesystem(work.path()); }),
	          "File not found: " + work.path());
}

TEST_F(Util_Data_Test, a_file_not_found_is_caught_as_an_error)
{
	try {
		util::load_text("deep/inside/nope.json");
		FAIL() << "no error";
	} catch (const util::Error &e) {
		EXPECT_EQ(e.error_message, "File not found: data/deep/inside/nope.json");
	}
}

TEST_F(Util_Data_Test, close_file_and_free_data_without_a_data_source)
{
	SDL_RWops *file = util::open_file("a.txt");
	util::close_file(file);
	// close_file must accept nullptr.
	util::close_file(nullptr);
	SDL_RWops *own = util::open_file("a.txt");
	SDL_RWclose(own);
	util::free_data(own); // nothing behind it to release
}

TEST_F(Util_Data_Test, list_directory)
{
	write_file(work / "data/z.txt", "");
	// Matches come back with the pattern's folder prefix in name order, then "" for every later
	// call. A pattern with no matches gives "" from the first call.
	util::List_Directory list("data/*.txt");
	EXPECT_EQ(list.next(), "data/a.txt");
	EXPECT_EQ(list.next(), "data/empty.txt");
	EXPECT_EQ(list.next(), "data/nul.txt");
	EXPECT_EQ(list.next(), "data/z.txt");
	EXPECT_EQ(list.next(), "");
	EXPECT_EQ(list.next(), "");

	util::List_Directory none("data/*.nothing");
	EXPECT_EQ(none.next(), "");
	EXPECT_EQ(none.next(), "");
}

// ---- stream helpers ----

TEST(Util_Streams, fgets_keeps_the_line_feed_and_stops_at_n_minus_one_bytes)
{
	const char text[] = "abcdef\n";
	SDL_RWops *file = SDL_RWFromConstMem(text, 7);
	// With a 4-byte buffer each read keeps at most 3 bytes plus the terminator, so "abcdef\n"
	// comes back as "abc", "def", "\n", and then nullptr at the end.
	char buf[4];
	const char *expected[] = {"abc", "def", "\n"};
	for (const char *piece : expected) {
		ASSERT_NE(util::SDL_fgets(file, buf, sizeof buf), nullptr);
		EXPECT_STREQ(buf, piece);
	}
	EXPECT_EQ(util::SDL_fgets(file, buf, sizeof buf), nullptr);
	SDL_RWclose(file);

	const char lines[] = "one\ntwo";
	file = SDL_RWFromConstMem(lines, 7);
	char line[100];
	EXPECT_STREQ(util::SDL_fgets(file, line, sizeof line), "one\n");
	EXPECT_STREQ(util::SDL_fgets(file, line, sizeof line), "two");
	// With the stream used up, the call returns nullptr, even for n = 1.
	EXPECT_EQ(util::SDL_fgets(file, line, 1), nullptr);
	SDL_RWclose(file);
}

TEST(Util_Streams, fgetc_gives_bytes_as_unsigned_then_minus_one)
{
	const unsigned char bytes[] = {0x00, 0x7f, 0xff};
	SDL_RWops *file = SDL_RWFromConstMem(bytes, 3);
	// Bytes come back as 0 to 255, so 0xff gives 255 and -1 is left to mean end of stream.
	EXPECT_EQ(util::SDL_fgetc(file), 0);
	EXPECT_EQ(util::SDL_fgetc(file), 0x7f);
	EXPECT_EQ(util::SDL_fgetc(file), 0xff);
	EXPECT_EQ(util::SDL_fgetc(file), -1);
	SDL_RWclose(file);
}

TEST(Util_Streams, writers_report_success_and_failure)
{
	char buf[8] = {};
	// Only 7 of the 8 bytes are writable, so buf keeps a trailing zero and reads as a C string.
	SDL_RWops *file = SDL_RWFromMem(buf, 7);
	// Only the low byte is written, so 0x141 becomes 0x41, 'A', and fputc returns 1. fputs returns
	// 0 on success and -1 when the text does not fit; fprintf returns the number of bytes written.
	EXPECT_EQ(util::SDL_fputc(0x141, file), 1);
	EXPECT_EQ(util::SDL_fputs("bcd", file), 0);
	EXPECT_EQ(util::SDL_fprintf(file, "%d", 12), 2);
	EXPECT_STREQ(buf, "Abcd12");
	EXPECT_EQ(util::SDL_fputs("xy", file), -1) << "only one byte of room was left";
	EXPECT_EQ(util::SDL_fputc('z', file), -1);
	SDL_RWclose(file);
}

TEST(Util_Streams, fprintf_writes_long_output_whole)
{
	std::vector<char> buf(5000, '\0');
	SDL_RWops *file = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
	std::string long_name(3000, 'n');
	// 3000 characters plus two quotes give 3002 bytes, all written; that byte count is the return
	// value.
	EXPECT_EQ(util::SDL_fprintf(file, "\"%s\"", long_name.c_str()), 3002);
	EXPECT_EQ(std::string(buf.data()), "\"" + long_name + "\"");
	SDL_RWclose(file);
}

} // namespace
