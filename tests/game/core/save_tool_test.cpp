// The save-file tool: any file survives compressing and decompressing byte for byte in the
// engine's container; damaged files, missing files and an output equal to the input give a
// message and status 1 and write nothing.
#include "core/save_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <random>

#include "temp_dir.h"

namespace {

using test_support::read_file;
using test_support::Temp_Dir;
using test_support::write_file;

// The same seed always gives the same bytes, so a failing case repeats exactly; each byte is the
// low eight bits of one generator output.
std::string random_bytes(size_t size, unsigned seed)
{
	std::mt19937 generator(seed);
	std::string bytes(size, '\0');
	for (char &c : bytes) {
		c = static_cast<char>(generator() & 0xff);
	}
	return bytes;
}

// All 256 values in order, zero and the high bytes included, to show none is changed on the way
// through.
std::string all_byte_values()
{
	std::string bytes;
	for (int i = 0; i < 256; i++) {
		bytes.push_back(static_cast<char>(i));
	}
	return bytes;
}

// Four bytes, least significant first: 256 gives 00 01 00 00.
std::string le32(uint32_t n)
{
	return std::string{static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff), static_cast<char>(n >> 16 & 0xff),
		static_cast<char>(n >> 24 & 0xff)};
}

// One zlib stream of text, made here with zlib itself.
std::string zlib_stream(const std::string &text)
{
	// compressBound gives a buffer large enough for any input; compress writes the real length
	// back into size, and the resize trims the rest.
	uLongf size = compressBound(static_cast<uLong>(text.size()));
	std::string packed(size, '\0');
	compress(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(text.data()),
		static_cast<uLong>(text.size()));
	packed.resize(size);
	return packed;
}

// Runs the tool as the program would, capturing what it prints.
int run(const std::vector<std::string> &args, std::string *printed = nullptr)
{
	// Capturing must always be paired with GetCapturedStdout, even when the caller wants no text.
	testing::internal::CaptureStdout();
	std::optional<int> status = run_save_tool(args);
	std::string out = testing::internal::GetCapturedStdout();
	if (printed) {
		*printed = out;
	}
	// -100 stands apart from every status, for when the arguments did not select the tool at all.
	return status.value_or(-100);
}

struct Round_Trip_Case {
	const char *name;
	std::string content;
	// The uncompressed size the tool is expected to write into the first four bytes of its output.
	uint32_t expected_length_word;
};

TEST(Save_Tool, AnyFileRoundTripsByteForByte)
{
	const Round_Trip_Case cases[] = {
		{"save text", "{\"a\": 1}", 8},
		{"empty file", "", 0},
		{"every byte value", all_byte_values(), 256},
		{"random bytes", random_bytes(5000, 7), 5000},
		{"long repeated text", std::string(200000, 'w'), 200000},
	};
	for (const Round_Trip_Case &c : cases) {
		Temp_Dir dir;
		write_file(dir / "in", c.content);
		ASSERT_EQ(run({"ferrowyn", "+compress-save", dir / "in", dir / "save.dat"}), 0) << c.name;
		auto packed = read_file(dir / "save.dat");
		// Even an empty file packs to more than the length word, since a zlib stream of nothing
		// still has a header and check.
		ASSERT_TRUE(packed && packed->size() > 4) << c.name;
		EXPECT_EQ(packed->substr(0, 4), le32(c.expected_length_word)) << c.name;

		// One byte more than the content, so output that runs long either fails uncompress or
		// shows in the comparison below; for the empty file the buffer is one byte.
		std::string unpacked(c.content.size() + 1, '\0');
		uLongf size = static_cast<uLongf>(unpacked.size());
		// The packed file is read with zlib directly, past the length word, to show the container
		// is a plain zlib stream and not only something the tool itself reads back.
		ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(unpacked.data()), &size,
					  reinterpret_cast<const Bytef *>(packed->data() + 4), static_cast<uLong>(packed->size() - 4)),
			Z_OK)
			<< c.name;
		EXPECT_EQ(unpacked.substr(0, size), c.content) << c.name;

		// Then the tool's own reverse path must give the original bytes.
		ASSERT_EQ(run({"ferrowyn", "+decompress-save", dir / "save.dat", dir / "out"}), 0) << c.name;
		EXPECT_EQ(read_file(dir / "out"), std::optional<std::string>(c.content)) << c.name;
	}
}

struct Damaged_Case {
	const char *name;
	std::string file;
	const char *expected_message;
};

TEST(Save_Tool, ADamagedFileGivesAMessageAndWritesNothing)
{
	const std::string text = "{\"game\": {\"gold\": 5}}";
	const std::string stream = zlib_stream(text);
	// The text is 21 bytes. Fewer than four bytes, a bare length word, 0xffffffff and 33 MiB must
	// all be refused as a size before anything is inflated; a stream that is garbage, cut short,
	// or paired with a length of 5 or 100 instead of 21 must fail in the inflating.
	const Damaged_Case cases[] = {
		{"empty", "", "Size is wrong!\n"},
		{"length word only", le32(4), "Size is wrong!\n"},
		{"three bytes", std::string("\x08\x00\x00", 3), "Size is wrong!\n"},
		{"garbage stream", le32(4) + "garbage", "Error uncompressing!\n"},
		{"length word of 4 GiB", le32(0xffffffffu) + stream, "Size is wrong!\n"},
		{"length word past the limit", le32(33 * 1024 * 1024) + stream, "Size is wrong!\n"},
		{"length smaller than the text", le32(5) + stream, "Error uncompressing!\n"},
		{"length larger than the text", le32(100) + stream, "Error uncompressing!\n"},
		{"stream cut short", le32(21) + stream.substr(0, stream.size() / 2), "Error uncompressing!\n"},
	};
	for (const Damaged_Case &c : cases) {
		Temp_Dir dir;
		write_file(dir / "bad.dat", c.file);
		std::string printed;
		EXPECT_EQ(run({"ferrowyn", "+decompress-save", dir / "bad.dat", dir / "out"}, &printed), 1) << c.name;
		EXPECT_EQ(printed, c.expected_message) << c.name;
		EXPECT_FALSE(read_file(dir / "out").has_value()) << c.name;
		// Neither the output nor a leftover out.tmp beside it may remain.
		EXPECT_FALSE(read_file(dir / "out.tmp").has_value()) << c.name;
	}
}

TEST(Save_Tool, AFailureLeavesAnExistingOutputAsItWas)
{
	Temp_Dir dir;
	write_file(dir / "bad.dat", le32(4) + "garbage");
	// An earlier file at the output path must keep its contents when the input is bad.
	write_file(dir / "out", "kept");
	EXPECT_EQ(run({"ferrowyn", "+decompress-save", dir / "bad.dat", dir / "out"}), 1);
	EXPECT_EQ(read_file(dir / "out"), std::optional<std::string>("kept"));
}

TEST(Save_Tool, MissingInputOrUnwritableOutputFails)
{
	Temp_Dir dir;
	std::string printed;
	EXPECT_EQ(run({"ferrowyn", "+compress-save", dir / "none", dir / "out"}, &printed), 1);
	EXPECT_EQ(printed, "Can't open " + (dir / "none") + "!\n");
	EXPECT_EQ(run({"ferrowyn", "+decompress-save", dir / "none", dir / "out"}, &printed), 1);
	EXPECT_EQ(printed, "Can't open " + (dir / "none") + "!\n");

	write_file(dir / "in", "{}");
	EXPECT_EQ(run({"ferrowyn", "+compress-save", dir / "in", dir / "no/such/folder/out"}, &printed), 1);
	EXPECT_EQ(printed, "Can't open " + (dir / "no/such/folder/out") + "!\n");
	// A folder as input also fails with status 1 and leaves no output; its message is not checked.
	EXPECT_EQ(run({"ferrowyn", "+compress-save", dir.path(), dir / "out"}, &printed), 1);
	EXPECT_FALSE(read_file(dir / "out").has_value());
}

TEST(Save_Tool, TheInputIsNeverItsOwnOutput)
{
	Temp_Dir dir;
	write_file(dir / "in", "{\"a\": 1}");
	// A hard link gives a second name for the same file, so telling input and output apart by
	// their path text is not enough; the "/./" path is a different spelling of the same name.
	ASSERT_EQ(::link((dir / "in").c_str(), (dir / "same").c_str()), 0);
	const std::vector<std::vector<std::string>> calls = {
		{"ferrowyn", "+compress-save", dir / "in", dir / "in"},
		{"ferrowyn", "+compress-save", dir / "in", dir.path() + "/./in"},
		{"ferrowyn", "+decompress-save", dir / "in", dir / "same"},
	};
	for (const auto &call : calls) {
		std::string printed;
		EXPECT_EQ(run(call, &printed), 1) << call[3];
		EXPECT_EQ(printed, "Input and output are the same file!\n") << call[3];
		EXPECT_EQ(read_file(dir / "in"), std::optional<std::string>("{\"a\": 1}")) << call[3];
	}
}

struct Tool_Switch_Case {
	std::vector<std::string> args;
	// Whether run_save_tool returns a status at all, rather than nothing.
	bool is_tool;
};

TEST(Save_Tool, OnlyASwitchWithTwoPathsRunsTheTool)
{
	Temp_Dir dir;
	write_file(dir / "in", "{}");
	// The switch needs both paths after it; other switches placed before it do not stop the tool
	// from running.
	const Tool_Switch_Case cases[] = {
		{{"ferrowyn"}, false},
		{{"ferrowyn", "+compress-save", dir / "in"}, false},
		{{"ferrowyn", "+windowed", "+compress-save"}, false},
		{{"ferrowyn", "+compress-save", dir / "in", dir / "a.dat"}, true},
		{{"ferrowyn", "+mute", "+fps", "+compress-save", dir / "in", dir / "b.dat"}, true},
	};
	for (const Tool_Switch_Case &c : cases) {
		testing::internal::CaptureStdout();
		bool ran = run_save_tool(c.args).has_value();
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(ran, c.is_tool) << c.args.size();
	}
	// The output shows the case with extra switches really compressed, not only returned a status.
	EXPECT_TRUE(read_file(dir / "b.dat").has_value());
}

} // namespace
