// The checks of translation files, dialogue files and the palette: what they accept, and
// that each rejection names the line and the reason.
#include <gtest/gtest.h>

#include "text.h"

namespace data_compile {
namespace {

// `name` becomes the test's suffix through the lambda given to the instantiation. `line` is 0 for
// whole-file faults such as bad UTF-8. `reason_part` must occur somewhere in the reason.
struct Text_Rejection {
	const char *name;
	std::string bytes;
	int line;
	const char *reason_part;
};

// Lets the test framework print a failing case by its name rather than by its raw bytes, some of
// which are not printable.
std::ostream &operator<<(std::ostream &out, const Text_Rejection &r)
{
	return out << r.name;
}

class Translation_Rejection : public ::testing::TestWithParam<Text_Rejection> {};

TEST_P(Translation_Rejection, NamesTheLineAndTheReason)
{
	const Text_Rejection &r = GetParam();
	try {
		check_translation("English.utf8", r.bytes);
		// Reached only when check_translation returns normally, which every case must not do.
		FAIL() << "accepted";
	} catch (const Source_Error &e) {
		EXPECT_EQ(e.line, r.line);
		EXPECT_NE(e.reason.find(r.reason_part), std::string::npos) << e.what();
		// The message must start with "English.utf8:<line>: ", or with "English.utf8: " when the
		// line is 0. rfind with position 0 is a starts-with test.
		std::string where = r.line > 0 ? "English.utf8:" + std::to_string(r.line) : "English.utf8";
		EXPECT_EQ(std::string(e.what()).rfind(where + ": ", 0), 0u) << e.what();
	}
}

// A "|" must be followed by hexadecimal digits. A "g", or the line's end after one digit, is
// rejected.
INSTANTIATE_TEST_SUITE_P(Cases, Translation_Rejection,
	::testing::Values(
		// A comment with a colon would become text 0 in the game.
		Text_Rejection{"CommentWithColon", "0:Wren\n# Note: names\n", 2, "colon"},
		Text_Rejection{"NoColon", "0:Wren\nhello\n", 2, "<id>:<text>"},
		Text_Rejection{"IdNotANumber", "x1:Wren\n", 1, "<id>:<text>"},
		Text_Rejection{"IdWithBlank", " 1:Wren\n", 1, "<id>:<text>"},
		Text_Rejection{"DuplicateId", "5:a\n6:b\n5:c\n", 3, "already given on line 1"},
		Text_Rejection{"EmptyText", "5:\n", 1, "empty"},
		Text_Rejection{"TrailingBlank", "5:word \n", 1, "ends in blanks"},
		Text_Rejection{"CarriageReturn", "5:a\r\n", 1, "carriage return"},
		Text_Rejection{"BadColourCode", "5:a |0g b\n", 1, "hexadecimal"},
		Text_Rejection{"ShortColourCode", "5:a |0\n", 1, "hexadecimal"},
		Text_Rejection{"NotUtf8", "5:\xff\n", 0, "UTF-8"}),
	[](const ::testing::TestParamInfo<Text_Rejection> &info) { return std::string(info.param.name); });

TEST(Translation_Check, ReadsIdsTextsAndSkipsCommentsAndBlankLines)
{
	Translation_File f = check_translation("t", "# People\n0:Wren\n\n1001:Found %d gold.\n12:a: b\n");
	ASSERT_EQ(f.texts.size(), 3u);
	EXPECT_EQ(f.texts.at(0), "Wren");
	EXPECT_EQ(f.texts.at(12), "a: b");
	EXPECT_EQ(f.lines.at(1001), 4);
}

TEST(Translation_Check, PrintfConversionsIgnoreDoubledPercent)
{
	// "%%" yields nothing, the length modifier stays with the conversion as in "ld", and width and
	// precision are dropped, so "%5.2f" gives "f".
	EXPECT_EQ(printf_conversions("%d of %s, 100%% and %ld %5.2f"),
		(std::vector<std::string>{"d", "s", "ld", "f"}));
	EXPECT_TRUE(printf_conversions("no formats").empty());
}

// The path names the language, so errors from each file report that language.
Translation_File language(const std::string &path, const std::string &bytes)
{
	return check_translation(path, bytes);
}

// Conversions are compared regardless of order, so "%d … %s" matches "%s … %d".
TEST(Language_Check, SameIdsAndConversionsInAnyOrderPass)
{
	Translation_File english = language("English", "0:Wren\n1004:Found %d × %s.\n");
	Translation_File spanish = language("Spanish", "0:Wren\n1004:Has encontrado %s × %d.\n");
	EXPECT_NO_THROW(check_languages(english, {spanish}));
}

TEST(Language_Check, RejectsMissingExtraAndMismatchedTexts)
{
	Translation_File english = language("English", "0:Wren\n1001:Found %d gold.\n");
	struct Case {
		std::string bytes;
		int line;
		std::string part;
	} cases[] = {
		{"0:Wren\n", 0, "text 1001 is missing"},
		{"0:Wren\n1001:%d or\n7:x\n", 3, "not in English"},
		{"0:Wren\n1001:Trouvé %s.\n", 2, "same % conversions"},
	};
	for (const Case &c : cases) {
		try {
			check_languages(english, {language("French", c.bytes)});
			// ADD_FAILURE lets the loop go on to the remaining cases.
			ADD_FAILURE() << c.bytes << " accepted";
		} catch (const Source_Error &e) {
			EXPECT_EQ(e.line, c.line) << c.bytes;
			EXPECT_NE(e.reason.find(c.part), std::string::npos) << e.what();
		}
	}
}

TEST(Language_Check, TextsSharedInEnglishMustAgreeInEachLanguage)
{
	// A name is found by its English text, which then stands for only one of its ids.
	Translation_File english = language("English", "1:Key\n2:Key\n");
	EXPECT_NO_THROW(check_languages(english, {language("French", "1:Clé\n2:Clé\n")}));
	// English gives ids 1 and 2 the same text, so each translation must also give them one text.
	EXPECT_THROW(check_languages(english, {language("French", "1:Clé\n2:Clef\n")}), Source_Error);
}

class Dialogue_Check : public ::testing::Test {
protected:
	// Dialogue lines may refer only to ids 300 and 305.
	Translation_File english = check_translation("English.utf8", "300:Hello.\n305:Again.\n");
};

TEST_F(Dialogue_Check, ReadsMilestonesAndTextIds)
{
	// Each line is "milestones|text id". The milestones are separated by commas, and nothing
	// before the bar means none.
	auto lines = check_dialogue("d", "12,14|305\n|300\n", english);
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[0].milestones, (std::vector<int>{12, 14}));
	EXPECT_EQ(lines[0].text_id, 305);
	EXPECT_TRUE(lines[1].milestones.empty());
}

TEST_F(Dialogue_Check, RejectsWhatTheGameWouldMisread)
{
	struct Case {
		std::string bytes;
		int line;
		std::string part;
	} cases[] = {
		{"5|305\n\n|300\n", 2, "empty line"},
		{"12,,14|305\n|300\n", 1, "single commas"},
		{"12 |305\n|300\n", 1, "single commas"},
		{"300\n", 1, "expected"},
		{"|30x\n", 1, "must be a number"},
		{"|999\n", 1, "not in English.utf8"},
		{"|300\n5|305\n", 2, "last line must have no milestones"},
		{"|300\r\n", 1, "carriage return"},
	};
	for (const Case &c : cases) {
		try {
			check_dialogue("d", c.bytes, english);
			ADD_FAILURE() << c.bytes << " accepted";
		} catch (const Source_Error &e) {
			EXPECT_EQ(e.line, c.line) << c.bytes;
			EXPECT_NE(e.reason.find(c.part), std::string::npos) << e.what();
		}
	}
}

// Writes the header, one comment line, then a colour per line: red i, green 0, blue 255, then a
// tab and a name. Colour 7 therefore reads back as r 7, b 255.
std::string palette_of(int colours)
{
	std::string text = "GIMP Palette\n# comment\n";
	for (int i = 0; i < colours; i++)
		text += std::to_string(i) + " 0 255\tname " + std::to_string(i) + "\n";
	return text;
}

TEST(Palette_Check, AcceptsExactly256ColoursWithNames)
{
	auto colours = check_palette("p", palette_of(256));
	ASSERT_EQ(colours.size(), 256u);
	EXPECT_EQ(colours[7].r, 7);
	EXPECT_EQ(colours[7].b, 255);
}

TEST(Palette_Check, RejectsWhatTheGameWouldSkipOrMisread)
{
	struct Case {
		std::string bytes;
		int line;
		std::string part;
	} cases[] = {
		{"GIMP palette\n", 1, "GIMP Palette"},
		{palette_of(255), 0, "255 colours"},
		{palette_of(256) + "1 2 3\n", 259, "more than 256"},
		{"GIMP Palette\nName: x\n", 2, "expected a comment"},
		{"GIMP Palette\n1 2 256\n", 2, "0 to 255"},
		{"GIMP Palette\n1 -2 3\n", 2, "0 to 255"},
	};
	for (const Case &c : cases) {
		try {
			check_palette("p", c.bytes);
			ADD_FAILURE() << c.bytes.substr(0, 40) << " accepted";
		} catch (const Source_Error &e) {
			EXPECT_EQ(e.line, c.line);
			EXPECT_NE(e.reason.find(c.part), std::string::npos) << e.what();
		}
	}
}

} // namespace
} // namespace data_compile
