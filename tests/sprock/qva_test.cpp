// Tests of the data source: archives in memory, in files and appended to a program,
// hostile archives, the data folder and the search of the working directory.
#include "sprock/qva.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "byte_streams.h"
#include "sprock/error.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "temp_dir.h"

using tav::util::Error;
using tav::util::QVA;
using test_support::read_stream;
using test_support::Temp_Dir;
using test_support::zlib_compress;

namespace {

// Writes archives byte by byte as the format describes, independently of the tool.
struct Archive {
	// Builds QVA archives by hand and checks how the reader takes them from a memory buffer, from
	// a file, from the tail of a program and from a search of the working directory, and how it
	// falls back to a data folder. Archive writes the format directly: "QVA2", the size of the
	// data area in decimal and a line feed, the zlib blocks of all entries back to back, then one
	// info line per entry with uncompressed size, compressed size and name. The fixtures reset the
	// global settings before and after each test, so a setting one test changes does not reach the
	// next. QVA_Memory keeps its bytes in a member, and QVA_Data_Source points the global data
	// source at that reader so the util file functions go through it.
	struct Entry {
		std::string name;
		std::string data;
	};
	// The order of this list fixes both the order of the blocks in the data area and the order of
	// the info lines.
	std::vector<Entry> entries;

	// Returns the archive itself so that calls can be chained.
	Archive &add(std::string name, std::string data)
	{
		entries.push_back({std::move(name), std::move(data)});
		return *this;
	}

	// No separators or padding between blocks: an entry's block starts at the sum of the
	// compressed sizes of the entries listed before it.
	std::string data_area() const
	{
		std::string area;
		for (const Entry &e : entries)
			area += zlib_compress(e.data);
		return area;
	}

	// The compressed size is found by compressing a second time; it matches data_area only because
	// zlib_compress gives the same bytes for the same input.
	std::string info() const
	{
		std::string lines;
		for (const Entry &e : entries)
			lines += std::to_string(e.data.size()) + " " + std::to_string(zlib_compress(e.data).size()) +
			         " " + e.name + "\n";
		return lines;
	}

	// For example, one entry "a" holding "hello" whose block is 13 bytes gives "QVA213\n", the 13
	// bytes, then "5 13 a\n".
	std::string bytes() const
	{
		std::string area = data_area();
		return "QVA2" + std::to_string(area.size()) + "\n" + area + info();
	}
};

// Emits the four bytes lowest first, so 0x01020304 becomes 04 03 02 01, the byte order of the
// count that follows an archive appended to a program.
std::string little_endian(uint32_t value)
{
	std::string out;
	for (int shift = 0; shift < 32; shift += 8)
		out.push_back(static_cast<char>(value >> shift & 0xff));
	return out;
}

// The settings block at its defaults, info messages echoed to standard output.
class QVA_Base : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		tav::sprock::error_level = 2;
	}
	void TearDown() override { tav::sprock::set_default_settings(); }

	// The error a file archive gives, or "" when it loads.
	static std::string load_error(const std::string &bytes)
	{
		Temp_Dir dir;
		test_support::write_file(dir / "t.qva", bytes);
		try {
			QVA::load_file(dir / "t.qva");
		} catch (const Error &e) {
			return e.error_message;
		}
		return "";
	}
};

class QVA_Memory : public QVA_Base {
protected:
	// The buffer member lives as long as the fixture, so the pointer handed to QVA refers to bytes
	// that still exist after the argument goes away.
	void make(const std::string &bytes)
	{
		buffer = bytes;
		qva = std::make_unique<QVA>(reinterpret_cast<unsigned char *>(buffer.data()), int(buffer.size()));
	}
	std::string buffer;
	std::unique_ptr<QVA> qva;
};

} // namespace

TEST_F(QVA_Memory, OpensEntriesAsStreamsAndWholeBlocks)
{
	// One block of 100000 bytes, so its uncompressed size is far larger than its compressed size.
	std::string big(100000, 'q');
	make(Archive()
	         .add("gfx/images/a.tga", "AAAA")
	         .add("text/with spaces in name.utf8", "1:x\n")
	         .add("big", big)
	         .bytes());

	int size = -1;
	// size receives the uncompressed length, 4 here.
	SDL_RWops *stream = qva->open("text/with spaces in name.utf8", &size);
	ASSERT_NE(stream, nullptr);
	EXPECT_EQ(size, 4);
	EXPECT_EQ(read_stream(stream), "1:x\n");
	qva->close(stream);

	// With the third argument true, open returns the whole entry as one block, which
	// unique_ptr<unsigned char[]> then deletes with delete[].
	std::unique_ptr<unsigned char[]> whole(reinterpret_cast<unsigned char *>(qva->open("big", &size, true)));
	ASSERT_TRUE(whole);
	ASSERT_EQ(size, 100000);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(whole.get()), size), big);

	EXPECT_EQ(qva->open("missing", &size), nullptr);
	// Names must match in full: a prefix of an existing name is not found, and neither is a bare
	// file name without its folders.
	EXPECT_EQ(qva->open("text/with", &size), nullptr);
	EXPECT_TRUE(qva->exists("gfx/images/a.tga"));
	EXPECT_FALSE(qva->exists("a.tga"));
	// The names come back in sorted order, not in the order they were added.
	EXPECT_EQ(qva->get_all_filenames(),
	          (std::vector<std::string>{"big", "gfx/images/a.tga", "text/with spaces in name.utf8"}));
	EXPECT_FALSE(qva->is_folder_mode());
}

TEST_F(QVA_Memory, LaterDuplicateWinsAndOffsetsAdvancePastBoth)
{
	// Two entries named "x": the later one wins, and "y" is still read correctly, so the offsets
	// count both "x" blocks.
	make(Archive().add("x", "first").add("x", "second").add("y", "third").bytes());
	for (auto [name, content] : {std::pair{"x", "second"}, std::pair{"y", "third"}}) {
		SDL_RWops *stream = qva->open(name);
		ASSERT_NE(stream, nullptr) << name;
		EXPECT_EQ(read_stream(stream), content);
		qva->close(stream);
	}
}

TEST_F(QVA_Memory, TwoStreamsShareOneBlockFreedAtTheSecondClose)
{
	make(Archive().add("a", "shared bytes").bytes());
	// Both streams come from the same entry; the checks below show the block outlives the first
	// close.
	SDL_RWops *first = qva->open("a");
	SDL_RWops *second = qva->open("a");
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(read_stream(first), "shared bytes");
	qva->close(first);
	// Still readable: the block lives while a stream uses it (the sanitizer
	// would catch a read of freed memory).
	EXPECT_EQ(read_stream(second), "shared bytes");
	// A stream closed by the caller itself is released through free_data.
	SDL_RWclose(second);
	qva->free_data(second);
	// Destroying the reader prints no "Unfreed" line, so both streams' data was released.
	testing::internal::CaptureStdout();
	qva.reset();
	EXPECT_EQ(testing::internal::GetCapturedStdout().find("Unfreed"), std::string::npos);
}

// A whole copy taken while a stream is part-way through holds all ten bytes, and the stream then
// carries on from offset 3.
TEST_F(QVA_Memory, OpeningWhileOpenKeepsTheFirstStreamsBytes)
{
	make(Archive().add("a", "0123456789").bytes());
	SDL_RWops *first = qva->open("a");
	char head[4] = {};
	ASSERT_EQ(SDL_RWread(first, head, 1, 3), 3u);
	std::unique_ptr<unsigned char[]> whole(reinterpret_cast<unsigned char *>(qva->open("a", nullptr, true)));
	ASSERT_TRUE(whole);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(whole.get()), 10), "0123456789");
	EXPECT_EQ(read_stream(first), "3456789");
	qva->close(first);
}

TEST_F(QVA_Memory, UnclosedStreamIsReportedAndFreedAtDestruction)
{
	make(Archive().add("left open", "x").bytes());
	SDL_RWops *stream = qva->open("left open");
	ASSERT_NE(stream, nullptr);
	testing::internal::CaptureStdout();
	// Destruction names the entry left open.
	qva.reset();
	EXPECT_NE(testing::internal::GetCapturedStdout().find("Unfreed QVA data (unclosed file): left open!\n"),
	          std::string::npos);
	// Closes the SDL stream, which the reader's destruction left open.
	SDL_RWclose(stream);
}

TEST_F(QVA_Memory, EntryThatDoesNotDecompressGivesNull)
{
	// "bad": usize claims 20 bytes that its zlib stream does not hold;
	// "junk": its data is not a zlib stream at all.
	std::string good = zlib_compress("12345");
	std::string junk = "not zlib";
	std::string area = good + junk;
	// Written by hand, since Archive would record the true sizes: "bad" claims 20 bytes from the
	// block of "12345".
	std::string bytes = "QVA2" + std::to_string(area.size()) + "\n" + area + "20 " +
	                    std::to_string(good.size()) + " bad\n5 " + std::to_string(junk.size()) + " junk\n";
	make(bytes);
	int size = 0;
	EXPECT_EQ(qva->open("bad", &size), nullptr);
	EXPECT_EQ(qva->open("bad", &size, true), nullptr);
	EXPECT_EQ(qva->open("junk", &size), nullptr);
}

TEST_F(QVA_Memory, EmptyInfoLineEndsTheSection)
{
	Archive a;
	a.add("kept", "1");
	std::string area = a.data_area();
	// The blank line after the last info line ends the section, so "not an entry" is neither
	// listed nor an error.
	make("QVA2" + std::to_string(area.size()) + "\n" + area + a.info() + "\nnot an entry\n");
	EXPECT_EQ(qva->get_all_filenames(), std::vector<std::string>{"kept"});
}

TEST_F(QVA_Memory, SizesAddingUpToTheDataSizeLoad)
{
	Archive a;
	a.add("one", "1").add("two", "22");
	std::string area = a.data_area();
	EXPECT_EQ(load_error("QVA2" + std::to_string(area.size()) + "\n" + area + a.info()), "");
	// A gap at the end of the data area is ignored.
	EXPECT_EQ(load_error("QVA2" + std::to_string(area.size() + 3) + "\n" + area + "xyz" + a.info()), "");
	// The same data area, but the last entry claims one byte more.
	std::string info = "1 " + std::to_string(zlib_compress("1").size()) + " one\n2 " +
	                   std::to_string(zlib_compress("22").size() + 1) + " two\n";
	EXPECT_EQ(load_error("QVA2" + std::to_string(area.size()) + "\n" + area + info),
	          "Invalid QVA: total file sizes > data size");
}

// Every broken archive is refused while loading, before anything is allocated for its entries.
TEST_F(QVA_Base, HostileArchivesGiveClearErrors)
{
	// In each case the error text is fixed; the empty file and the three-byte file both report the
	// magic as 0x0, so input shorter than four bytes reads as that value. The 2000000000 case is
	// within int range yet far beyond what a block of a few compressed bytes can inflate to.
	std::string z = zlib_compress("hello");
	std::string cz = std::to_string(z.size());
	std::string good_header = "QVA2" + cz + "\n" + z;
	struct Case {
		const char *what;
		std::string bytes;
		std::string error;
	};
	// clang-format off
	const Case cases[] = {
		{"magic QVA1", "QVA1" + cz + "\n" + z + "5 " + cz + " a\n", "QVA magic is unknown! (0x51564131)"},
		{"empty file", "", "QVA magic is unknown! (0x0)"},
		{"three bytes", "QVA", "QVA magic is unknown! (0x0)"},
		{"magic only", "QVA2", "Invalid QVA: corrupt header"},
		{"no line feed after the size", "QVA2" + cz, "Invalid QVA: corrupt header"},
		{"size not a number", "QVA2x1\n" + z, "Invalid QVA: corrupt header"},
		{"negative size", "QVA2-5\n" + z, "Invalid QVA: corrupt header"},
		{"huge size", "QVA299999999999999999999\n" + z, "Invalid QVA: corrupt header"},
		{"size past the end of the file", "QVA2100000\n" + z + "5 " + cz + " a\n",
		 "Invalid QVA: corrupt header"},
		{"no second space", good_header + "5 " + cz + "\n", "Invalid QVA: corrupt info section"},
		{"no space", good_header + "5\n", "Invalid QVA: corrupt info section"},
		{"negative compressed size", good_header + "5 -8 a\n", "Invalid QVA: corrupt info section"},
		{"negative size", good_header + "-5 " + cz + " a\n", "Invalid QVA: corrupt info section"},
		{"uncompressed size beyond int", good_header + "4000000000 " + cz + " a\n",
		 "Invalid QVA: corrupt info section"},
		{"uncompressed size no zlib stream can give", good_header + "2000000000 " + cz + " a\n",
		 "Invalid QVA: corrupt info section"},
		{"compressed size beyond the data", good_header + "5 4000000 a\n",
		 "Invalid QVA: total file sizes > data size"},
		{"compressed size beyond an int", good_header + "5 99999999999 a\n",
		 "Invalid QVA: total file sizes > data size"},
		{"compressed size not a number", good_header + "5 x9 a\n", "Invalid QVA: corrupt info section"},
		{"sizes beyond the data", good_header + "5 " + cz + " a\n5 " + cz + " b\n",
		 "Invalid QVA: total file sizes > data size"},
		{"info line of 2000 characters", good_header + "5 " + cz + " " + std::string(2000, 'n') + "\n",
		 "Invalid QVA: corrupt info section"},
	};
	// clang-format on
	for (const Case &c : cases)
		EXPECT_EQ(load_error(c.bytes), c.error) << c.what;
}

TEST_F(QVA_Base, LongestInfoLineStillLoads)
{
	std::string z = zlib_compress("hello");
	std::string prefix = "5 " + std::to_string(z.size()) + " ";
	// The prefix and the name make 998 characters, 999 with the line feed, and that still loads,
	// whereas the 2000-character line above is refused.
	std::string name(998 - prefix.size(), 'n');
	EXPECT_EQ(load_error("QVA2" + std::to_string(z.size()) + "\n" + z + prefix + name + "\n"), "");
}

TEST_F(QVA_Base, BrokenMemoryArchiveReportsNoDatafile)
{
	// The memory constructor gives one message for every broken buffer, whatever the cause that
	// load_file would name, and a null buffer throws as well.
	for (std::string bytes : {std::string("QVA1\n"), std::string("QVA2"), std::string("")}) {
		try {
			QVA qva(reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size()));
			ADD_FAILURE() << "loaded " << bytes;
		} catch (const Error &e) {
			EXPECT_EQ(e.error_message, "No datafile detected in buffer!");
		}
	}
	EXPECT_THROW(QVA(nullptr, 10), Error);
}

class QVA_Exe : public QVA_Base {
protected:
	// The program bytes only have to come before the archive; their content is not checked here.
	std::string program = "\x7f"
	                      "ELF pretend program bytes";
	Temp_Dir dir;
	// Initialised from dir, which is declared first and so is constructed first.
	std::string path = dir / "game";

	std::string error_for(const std::string &bytes)
	{
		test_support::write_file(path, bytes);
		try {
			// Constructing from a path treats the file as a program with an archive appended to
			// it.
			QVA qva(path);
		} catch (const Error &e) {
			return e.error_message;
		}
		return "";
	}
};

TEST_F(QVA_Exe, FindsTheArchiveAppendedToTheProgram)
{
	std::string archive = Archive().add("a.txt", "appended data").bytes();
	// Layout: program, archive, then the archive length as a four-byte little-endian count at the
	// very end.
	test_support::write_file(path, program + archive + little_endian(archive.size()));
	testing::internal::CaptureStdout();
	auto qva = std::make_unique<QVA>(path);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("Using EXE data.\n"), std::string::npos);
	EXPECT_TRUE(qva->is_exe_mode());
	SDL_RWops *stream = qva->open("a.txt");
	ASSERT_NE(stream, nullptr);
	EXPECT_EQ(read_stream(stream), "appended data");
	qva->close(stream);
	EXPECT_EQ(qva->get_all_filenames(), std::vector<std::string>{"a.txt"});
}

TEST_F(QVA_Exe, ExtraBytesAfterTheCountAreSkipped)
{
	// The reader skips this many bytes at the end of the file before it reads the count, here the
	// three bytes "SIG".
	tav::sprock::qva_extra_bytes_after_exe_data = 3;
	std::string archive = Archive().add("a.txt", "x").bytes();
	test_support::write_file(path, program + archive + little_endian(archive.size()) + "SIG");
	QVA qva(path);
	EXPECT_TRUE(qva.exists("a.txt"));
}

TEST_F(QVA_Exe, BadTrailersGiveNoDataInExecutable)
{
	// The cases are a count past the file, a count that reaches one byte before the program, a
	// zero count, and a count two bytes short that puts the start inside the archive.
	std::string archive = Archive().add("a.txt", "x").bytes();
	// clang-format off
	const std::pair<const char *, std::string> cases[] = {
		{"no archive", program},
		{"count larger than the file", program + archive + little_endian(0xfffffff0u)},
		{"count one byte too large", program + archive + little_endian(archive.size() + program.size() + 1)},
		{"count zero", program + archive + little_endian(0)},
		{"count too small", program + archive + little_endian(archive.size() - 2)},
		{"shorter than a count", "ab"},
		{"empty", ""},
	};
	// clang-format on
	for (const auto &[what, bytes] : cases)
		EXPECT_EQ(error_for(bytes), "No data in executable!") << what;

	// Skipping more bytes than the file holds, or a negative number of bytes, also finds no data.
	tav::sprock::qva_extra_bytes_after_exe_data = 1 << 30;
	EXPECT_EQ(error_for(program + archive + little_endian(archive.size())), "No data in executable!");
	tav::sprock::qva_extra_bytes_after_exe_data = -8;
	EXPECT_EQ(error_for(program + archive + little_endian(archive.size())), "No data in executable!");
}

TEST_F(QVA_Exe, MissingProgramIsFileNotFound)
{
	try {
		QVA qva(dir / "nothing");
		FAIL();
	} catch (const tav::util::FileNotFoundError &e) {
		// A missing program throws FileNotFoundError, not an Error about the archive, and the
		// message gives the path.
		EXPECT_EQ(e.error_message, "File not found: Can't open exe (" + (dir / "nothing") + ")");
	}
}

class QVA_Search : public QVA_Base {
protected:
	void SetUp() override
	{
		QVA_Base::SetUp();
		// Makes the default constructor search the current directory, which cwd below has already
		// moved into dir.
		tav::sprock::use_cwd = true;
	}
	Temp_Dir dir;
	// Declared after dir so the folder exists before the working directory changes into it.
	test_support::Scoped_Cwd cwd{dir.path()};

	// Runs the search; returns what it logged, and the error when it threw.
	std::string search(std::unique_ptr<QVA> &qva, std::string &error)
	{
		// Capture starts before construction so the log is returned even when the constructor
		// throws; on success error is left as it was.
		testing::internal::CaptureStdout();
		try {
			qva = std::make_unique<QVA>();
		} catch (const Error &e) {
			error = e.error_message;
		}
		return testing::internal::GetCapturedStdout();
	}
};

TEST_F(QVA_Search, UsesTheAlphabeticallyFirstArchive)
{
	// b.qva is written first, yet a.qva is used: the choice goes by name, not by creation order.
	test_support::write_file("b.qva", Archive().add("from", "b").bytes());
	test_support::write_file("a.qva", Archive().add("from", "a").bytes());
	std::unique_ptr<QVA> qva;
	std::string error;
	std::string log = search(qva, error);
	ASSERT_TRUE(qva) << error;
	EXPECT_NE(log.find("Using a.qva.\n"), std::string::npos) << log;
	SDL_RWops *stream = qva->open("from");
	EXPECT_EQ(read_stream(stream), "a");
	qva->close(stream);
}

TEST_F(QVA_Search, CorruptFirstArchiveFallsBackToTheDataFolderNotTheSecondArchive)
{
	// a.qva is damaged while b.qva is valid; the reader goes to data/ and never tries b.qva.
	test_support::write_file("a.qva", "QVA2");
	test_support::write_file("b.qva", Archive().add("from", "b").bytes());
	std::filesystem::create_directory("data");
	test_support::write_file("data/from", "folder");
	std::unique_ptr<QVA> qva;
	std::string error;
	std::string log = search(qva, error);
	ASSERT_TRUE(qva) << error;
	EXPECT_NE(
	    log.find("Couldn't load QVA (Invalid QVA: corrupt header), trying to load from the filesystem...\n"),
	    std::string::npos)
	    << log;
	EXPECT_NE(log.find("Using data/.\n"), std::string::npos) << log;
	EXPECT_EQ(log.find("b.qva"), std::string::npos) << log;
	EXPECT_TRUE(qva->is_folder_mode());
}

TEST_F(QVA_Search, NothingFoundThrows)
{
	test_support::write_file("a.qva", "QVA1");
	// "data" is a plain file, so no folder fallback exists and the error names the damaged archive
	// by its full path.
	test_support::write_file("data", "a file, not a folder");
	std::unique_ptr<QVA> qva;
	std::string error;
	std::string log = search(qva, error);
	// The archive that was there is named, with what is wrong with it.
	EXPECT_EQ(error,
	          "The data archive " + dir.path() + "/a.qva is damaged (QVA magic is unknown! (0x51564131)).");
	EXPECT_NE(log.find("Couldn't load QVA (QVA magic is unknown! (0x51564131)), trying to load from the "
	                   "filesystem...\n"),
	          std::string::npos)
	    << log;
}

TEST_F(QVA_Search, WithoutArchiveOrFolderTheErrorNamesWhereItLooked)
{
	std::unique_ptr<QVA> qva;
	std::string error;
	search(qva, error);
	EXPECT_EQ(error,
	          "No data archive (*.qva) in " + dir.path() + " and no data folder " + dir.path() + "/data/.");
}

TEST_F(QVA_Search, ADamagedArchiveBesideADataFolderIsNamedAsTheProblem)
{
	test_support::write_file("a.qva", "QVA2");
	std::filesystem::create_directory("data");
	std::unique_ptr<QVA> qva;
	std::string error;
	search(qva, error);
	ASSERT_TRUE(qva) << error;
	// The folder is used, but the reason the archive was passed over is kept and can be asked for.
	EXPECT_EQ(qva->get_archive_problem(),
	          "The data archive " + dir.path() + "/a.qva is damaged (Invalid QVA: corrupt header).");
}

TEST_F(QVA_Search, FolderModeReadsTheDataFolder)
{
	std::filesystem::create_directories("data/sub/deeper");
	std::filesystem::create_directories("data/empty");
	test_support::write_file("data/a.txt", "alpha");
	test_support::write_file("data/sub/b c.txt", "beta");
	test_support::write_file("data/sub/deeper/data", "a file named data");
	// A folder named data inside the data folder keeps its place in the name.
	std::filesystem::create_directories("data/sub/data");
	test_support::write_file("data/sub/data/x", "in a folder named data");
	test_support::write_file("data/z", "");
	test_support::write_file("secret", "outside");
	std::unique_ptr<QVA> qva;
	std::string error;
	search(qva, error);
	ASSERT_TRUE(qva) << error;

	int size = 0;
	// In folder mode names are paths relative to data/ with "/" separators, and spaces are kept.
	SDL_RWops *stream = qva->open("sub/b c.txt", &size);
	ASSERT_NE(stream, nullptr);
	EXPECT_EQ(size, 4);
	EXPECT_EQ(read_stream(stream), "beta");
	qva->close(stream);

	std::unique_ptr<unsigned char[]> whole(
	    reinterpret_cast<unsigned char *>(qva->open("a.txt", &size, true)));
	ASSERT_TRUE(whole);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(whole.get()), size), "alpha");
	// An empty file in whole mode still gives a non-null block, with size 0.
	std::unique_ptr<unsigned char[]> empty(reinterpret_cast<unsigned char *>(qva->open("z", &size, true)));
	EXPECT_TRUE(empty);
	EXPECT_EQ(size, 0);

	// exists reports false for a file in the data folder, even though open finds it.
	EXPECT_FALSE(qva->exists("a.txt"));
	EXPECT_EQ(qva->open("missing"), nullptr);
	// Names that climb out of data/ through "..", or an absolute path to a file outside it, give
	// null.
	EXPECT_EQ(qva->open("../secret"), nullptr);
	EXPECT_EQ(qva->open("sub/../../secret"), nullptr);
	EXPECT_EQ(qva->open(std::filesystem::absolute("secret").string()), nullptr);
	// The empty folder appears in the listing under its own name, and "secret" outside data/ does
	// not.
	EXPECT_EQ(qva->get_all_filenames(), (std::vector<std::string>{"a.txt", "empty", "sub/b c.txt",
	                                                              "sub/data/x", "sub/deeper/data", "z"}));
}

TEST_F(QVA_Search, UnclosedFolderStreamIsReported)
{
	std::filesystem::create_directory("data");
	test_support::write_file("data/a", "x");
	std::unique_ptr<QVA> qva;
	std::string error;
	search(qva, error);
	ASSERT_TRUE(qva) << error;
	SDL_RWops *stream = qva->open("a");
	ASSERT_NE(stream, nullptr);
	testing::internal::CaptureStdout();
	qva.reset();
	// Folder mode reports an unclosed stream with a different message from archive mode.
	EXPECT_NE(testing::internal::GetCapturedStdout().find("Unclosed file!\n"), std::string::npos);
	SDL_RWclose(stream);
}

// open_file and its companions go through the data source when there is one.
class QVA_Data_Source : public QVA_Memory {
protected:
	void SetUp() override
	{
		QVA_Memory::SetUp();
		// "nul" holds a zero byte in its middle, written with an explicit length so the bytes
		// after it are kept.
		make(Archive().add("text/a.utf8", "abc").add("nul", std::string("ab\0cd", 5)).bytes());
		// Routes tav::util file calls through this reader; TearDown clears the pointer before the
		// reader is destroyed.
		tav::sprock::qva = qva.get();
	}
	void TearDown() override
	{
		tav::sprock::qva = nullptr;
		QVA_Memory::TearDown();
	}
};

TEST_F(QVA_Data_Source, OpenFileReadsThroughTheArchive)
{
	int size = 0;
	SDL_RWops *file = tav::util::open_file("text/a.utf8", &size);
	EXPECT_EQ(size, 3);
	EXPECT_EQ(read_stream(file), "abc");
	tav::util::close_file(file);

	std::unique_ptr<unsigned char[]> whole(
	    reinterpret_cast<unsigned char *>(tav::util::open_file("text/a.utf8", &size, true)));
	EXPECT_EQ(std::string(reinterpret_cast<char *>(whole.get()), size), "abc");

	// whole without a size pointer is a stream.
	file = tav::util::open_file("text/a.utf8", nullptr, true);
	EXPECT_EQ(read_stream(file), "abc");
	SDL_RWclose(file);
	tav::util::free_data(file);

	EXPECT_EQ(tav::util::load_text("text/a.utf8"), "abc");
	// load_text stops at the zero byte, giving "ab".
	EXPECT_EQ(tav::util::load_text("nul"), "ab");
	testing::internal::CaptureStdout();
	qva.reset();
	EXPECT_EQ(testing::internal::GetCapturedStdout().find("Unfreed"), std::string::npos);
	// The reader was destroyed just above, so the global is cleared here instead of waiting for
	// TearDown.
	tav::sprock::qva = nullptr;
}

TEST_F(QVA_Data_Source, MissingFileNamesTheEntry)
{
	try {
		tav::util::open_file("text/missing.utf8");
		FAIL();
	} catch (const tav::util::FileNotFoundError &e) {
		// The message gives the entry name as it was asked for.
		EXPECT_EQ(e.error_message, "File not found: text/missing.utf8");
	}
}
