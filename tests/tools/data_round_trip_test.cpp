// The built game data read back through the engine's own loaders: the archive holds the
// data folder byte for byte, every text file and score loads, and the texts the engine
// shows exist in every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include "../sprock/audio_fixture.h"
#include "sprock/qva.h"
#include "sprock/translation.h"
#include "sprock/util.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string data_dir = FERROWYN_DATA_DIR;

// Every file of the data folder by its data name, in byte order.
std::vector<std::string> data_files(const std::string &under = "")
{
	std::vector<std::string> names;
	for (const auto &entry : fs::recursive_directory_iterator(data_dir)) {
		if (!entry.is_regular_file())
			continue;
		std::string name = entry.path().lexically_relative(data_dir).generic_string();
		if (name.compare(0, under.size(), under) == 0)
			names.push_back(name);
	}
	std::sort(names.begin(), names.end());
	return names;
}

std::string data_file(const std::string &name)
{
	auto bytes = test_support::read_file(data_dir + "/" + name);
	return bytes ? *bytes : std::string();
}

const std::vector<std::string> languages = {"English", "French", "Spanish", "Brazilian"};

// The texts the engine itself shows, and the party members' names.
const std::vector<int> engine_text_ids = {0, 1, 12, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
	1014, 1015, 1355, 1733, 1736, 1737};

TEST(Data_Round_Trip, ArchiveHoldsTheDataFolderByteForByte)
{
	std::unique_ptr<tav::util::QVA> archive = tav::util::QVA::load_file(FERROWYN_ARCHIVE);
	std::vector<std::string> names = archive->get_all_filenames();
	ASSERT_EQ(names, data_files());
	for (const std::string &name : names) {
		int size = 0;
		std::unique_ptr<unsigned char[]> bytes(reinterpret_cast<unsigned char *>(archive->open(name, &size, true)));
		ASSERT_TRUE(bytes) << name;
		EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes.get()), size), data_file(name)) << name;
	}
}

TEST(Data_Round_Trip, EveryLanguageHasTheEngineTexts)
{
	for (const std::string &language : languages) {
		tav::util::Translation t(data_file("text/" + language + ".utf8"));
		for (int id : engine_text_ids)
			EXPECT_FALSE(t.translate(id).empty()) << language << " text " << id;
	}
}

TEST(Data_Round_Trip, PartyNamesAreFoundByTheirEnglishText)
{
	tav::util::Translation english(data_file("text/English.utf8"));
	EXPECT_EQ(english.get_id("Wren"), 0);
	EXPECT_EQ(english.get_id("Brann"), 1);
}

TEST(Data_Round_Trip, FormattedTextsTakeTheirArguments)
{
	// The engine formats these with printf; Spanish puts the name before the quantity.
	for (const std::string &language : languages) {
		tav::util::Translation t(data_file("text/" + language + ".utf8"));
		EXPECT_NE(tav::util::string_printf(t.translate(1001).c_str(), 37).find("37"), std::string::npos);
		std::string found = language == "Spanish" ? tav::util::string_printf(t.translate(1004).c_str(), "Tonic", 3)
		                                          : tav::util::string_printf(t.translate(1004).c_str(), 3, "Tonic");
		EXPECT_NE(found.find("3"), std::string::npos) << language;
		EXPECT_NE(found.find("Tonic"), std::string::npos) << language;
	}
}

TEST(Data_Round_Trip, DialogueTextsExistInEveryLanguage)
{
	std::vector<std::string> files = data_files("text/dialogue/");
	ASSERT_FALSE(files.empty());
	for (const std::string &language : languages) {
		tav::util::Translation t(data_file("text/" + language + ".utf8"));
		for (const std::string &file : files) {
			std::string text = data_file(file);
			size_t start = 0;
			while (start < text.size()) {
				size_t end = text.find('\n', start);
				std::string line = text.substr(start, end - start);
				start = end == std::string::npos ? text.size() : end + 1;
				int id = std::atoi(line.substr(line.find('|') + 1).c_str());
				EXPECT_FALSE(t.translate(id).empty()) << file << " text " << id << " in " << language;
			}
		}
	}
}

// Every score is parsed and synthesised by the engine's own player.
class Data_Scores : public audio_test::Offline_Audio {};

TEST_F(Data_Scores, SoundEffectsSoundAndEndWithinSeconds)
{
	std::vector<std::string> names = data_files("audio/mml/sfx/");
	ASSERT_GE(names.size(), 10u);
	for (const std::string &name : names) {
		tav::audio::MML score(data_dir + "/" + name, true);
		score.play(1.0f, false);
		std::vector<float> out = render(44100 * 5);
		EXPECT_TRUE(score.is_done()) << name << " lasts longer than five seconds";
		EXPECT_GT(audio_test::peak(out, 0, (int)out.size()), 0.1f) << name << " is silent";
		score.stop();
	}
}

TEST_F(Data_Scores, MusicLoopsWithoutGoingSilent)
{
	for (std::string name : {"music/battle.mml", "music/victory.mml", "music/gameover.mml", "music/boss.mml"}) {
		tav::audio::MML score(data_dir + "/audio/mml/" + name, true);
		score.play(1.0f, true);
		std::vector<float> out = render(44100 * 40);
		EXPECT_FALSE(score.is_done()) << name;
		// No second of the first forty is silent: the loop comes round without a gap.
		for (int second = 0; second < 40; second++)
			EXPECT_GT(audio_test::peak(out, second * 44100, (second + 1) * 44100), 0.01f) << name << " at " << second << " s";
		score.stop();
	}
}

} // namespace
