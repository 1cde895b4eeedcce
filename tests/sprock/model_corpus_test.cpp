// Every model file at hand, written elsewhere or by us: it loads, converts to vqm and reads back
// identically, or it is rejected with a clear message. Never a crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "skip.h"
#include "model_test_support.h"
#include "build_paths.h"

namespace model_test {

using tav::gfx::Model;

namespace {

namespace fs = std::filesystem;

// What the files from elsewhere give: the text models all name their meshes, which the subset we read
// does not allow; the binary and compressed forms are not read at all.
const std::map<std::string, std::string> shared_outcomes = {
    {"BCN_Epileptic.X", "Load error: Expected { on line 150"},
    {"BCN_Epileptic.txt", "Load error: This model type cannot be loaded by this program"},
    {"LICENSE", "Load error: This model type cannot be loaded by this program"},
    {"Testwuson.X", "Load error: Expected { on line 150"},
    {"anim_test.txt", "Load error: This model type cannot be loaded by this program"},
    {"anim_test.x", "Load error: Expected { on line 10"},
    {"empty.x", "Load error: Error reading model header!"},
    {"fromtruespace_bin32.x", "Load error: Binary .X not supported!"},
    {"kwxport_test_cubewithvcolors.source.txt", "Load error: This model type cannot be loaded by this program"},
    {"kwxport_test_cubewithvcolors.x", "Load error: Expected { on line 159"},
    {"malformed_skinweights_oob.x", "Load error: Expected { on line 56"},
    {"test.txt", "Load error: This model type cannot be loaded by this program"},
    {"test.x", "Load error: Expected { on line 7"},
    {"test_cube_binary.x", "Load error: Binary .X not supported!"},
    {"test_cube_compressed.x", "Load error: Binary .X not supported!"},
    {"test_cube_text.x", "Load error: Expected { on line 56"},
};

// Our own fixtures: "" loads.
const std::map<std::string, std::string> own_outcomes = {
    {"waving_quad.x", ""},
    {"skin_weight_beyond_mesh.x", "Load error: SkinWeights position index 1000000 is out of range on line 116"},
};

// Converts a loaded model to vqm, reads it back and writes it again.
void expect_round_trip(Model &model, const Temp_Dir &dir)
{
	const std::string first = dir.file("first.vqm");
	ASSERT_TRUE(model.save_binary_model(first));
	Model back(first, true);
	expect_same_model(model, back);
	const std::string second = dir.file("second.vqm");
	ASSERT_TRUE(back.save_binary_model(second));
	EXPECT_EQ(read_file(second), read_file(first));
}

// Loads or rejects every file of a folder; returns how many loaded. Files named in outcomes must give
// exactly that result.
int check_folder(const fs::path &folder, const std::map<std::string, std::string> &outcomes)
{
	Temp_Dir dir;
	int loaded = 0;
	std::map<std::string, bool> seen;
	for (const auto &entry : fs::directory_iterator(folder)) {
		if (!entry.is_regular_file()) {
			continue;
		}
		const std::string name = entry.path().filename().string();
		SCOPED_TRACE(name);
		seen[name] = true;
		std::unique_ptr<Model> model;
		std::string error = error_of([&] { model = std::make_unique<Model>(entry.path().string(), true); });
		if (error.empty()) {
			loaded++;
			expect_round_trip(*model, dir);
		}
		else {
			EXPECT_THAT(error, testing::AnyOf(testing::StartsWith("Load error: "),
							  testing::StartsWith("File not found: ")));
			EXPECT_GT(error.size(), std::string("Load error: ").size() + 5);
		}
		auto expected = outcomes.find(name);
		if (expected != outcomes.end()) {
			EXPECT_EQ(error, expected->second);
		}
	}
	for (auto &[name, outcome] : outcomes) {
		EXPECT_TRUE(seen[name]) << name << " is missing from " << folder;
	}
	return loaded;
}

class Model_Corpus : public testing::Test {
protected:
	void SetUp() override { Model::static_start(); }
	void TearDown() override { Model::static_start(); }

	Without_Textures no_textures;
};

} // namespace

TEST_F(Model_Corpus, SharedFilesLoadOrAreRejectedClearly)
{
	const fs::path folder = fs::path(test_support::shared_testdata_dir()) / "x-models";
	if (!fs::is_directory(folder)) {
		SKIP_OR_FAIL("no shared test data at " << folder);
	}
	check_folder(folder, shared_outcomes);
}

TEST_F(Model_Corpus, OwnFixturesLoadAndRoundTrip)
{
	const fs::path folder = fs::path(test_support::test_data_dir()) / "models";
	EXPECT_EQ(check_folder(folder, own_outcomes), 1);
}

TEST_F(Model_Corpus, FixtureIsTheModelItDescribes)
{
	Model model(std::string(test_support::test_data_dir()) + "/models/waving_quad.x", true);
	EXPECT_EQ(model.instance->ticks_per_second, 30);
	Model::Node *mesh = model.find("Model");
	ASSERT_NE(mesh, nullptr);
	EXPECT_EQ(mesh->num_triangles, 2);
	EXPECT_EQ(mesh->texture_names,
		  (std::vector<std::string>{"gfx/textures/quad_front.tga", "gfx/textures/quad_back.tga"}));
	EXPECT_EQ(mesh->weights.size(), 2u);
	ASSERT_NE(model.get_animation("wave"), nullptr);
	EXPECT_EQ(model.get_animation("wave")->bones.size(), 2u);

	// The bind pose sits 2 units away along -z, the scene frame's translation.
	model.set_animation("wave", nullptr, nullptr);
	const float *pose = model.calc_frame("", 0);
	for (int v = 0; v < mesh->num_vertices; v++) {
		EXPECT_FLOAT_EQ(pose[12 * v + 2], -2.0f);
	}
	// At key 1 the shoulder has turned: the quad's top corners leave the z = -2 plane.
	const float *turned = model.calc_frame("wave", 1);
	float deepest = 0.0f;
	for (int v = 0; v < mesh->num_vertices; v++) {
		deepest = std::max(deepest, std::fabs(turned[12 * v + 2] + 2.0f));
	}
	EXPECT_GT(deepest, 0.1f);
}

} // namespace model_test
