// Tests of the model data: loading and the choice of reader, the node tree and the registry of clocks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model_test_support.h"

namespace model_test {

using tav::gfx::Model;

namespace {

class Model_Files : public testing::Test {
protected:
	void SetUp() override { Model::static_start(); }
	void TearDown() override { Model::static_start(); }

	Temp_Dir dir;
};

} // namespace

TEST_F(Model_Files, TextModelLoadsWithLinesCountedFromTheHeader)
{
	std::string path = dir.write("a.x", x_header + "Frame A {\n}\n");
	Model model(path, true);
	ASSERT_EQ(model.nodes.size(), 1u);
	EXPECT_EQ(model.nodes[0]->name, "A");

	// The header line is line 1 of the file, so the body's first line is line 2.
	std::string bad = dir.write("b.x", x_header + "Frame A {\nMesh B {\n");
	EXPECT_EQ(error_of([&] { Model m(bad, true); }), "Load error: Expected { on line 3");
}

struct Header_Case {
	const char *name;
	std::string bytes;
	std::string error;
};

class Model_Headers : public Model_Files, public testing::WithParamInterface<Header_Case> {};

TEST_P(Model_Headers, AreRejectedWithTheirMessage)
{
	std::string path = dir.write("model", GetParam().bytes);
	EXPECT_EQ(error_of([&] { Model model(path, true); }), GetParam().error);
	EXPECT_TRUE(Model::loaded_models.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, Model_Headers,
    testing::Values(Header_Case{"Empty", "", "Load error: Error reading model header!"},
		    Header_Case{"ThreeBytes", "xof", "Load error: Error reading model header!"},
		    Header_Case{"ShortXHeader", "xof 0303txt", "Load error: Error reading model header!"},
		    Header_Case{"BinaryX", "xof 0303bin 0032", "Load error: Binary .X not supported!"},
		    Header_Case{"CompressedX", "xof 0303bzip0032", "Load error: Binary .X not supported!"},
		    Header_Case{"Unknown", "GIF89a", "Load error: This model type cannot be loaded by this program"},
		    Header_Case{"ZeroFirstByte", std::string("\0qm \0\0\0\0", 8),
				"Load error: This model type cannot be loaded by this program"}),
    [](const testing::TestParamInfo<Header_Case> &info) { return std::string(info.param.name); });

TEST_F(Model_Files, MissingFileIsNotFound)
{
	std::string path = dir.file("nothing.x");
	EXPECT_EQ(error_of([&] { Model model(path, true); }), "File not found: Model " + path + " not found!");
}

TEST_F(Model_Files, RegistryFollowsTheLatestModelOfAPath)
{
	std::string path = dir.write("a.x", x_header + "Frame A {\n}\n");
	auto first = std::make_unique<Model>(path, true);
	EXPECT_EQ(Model::loaded_models.at(path), first->instance.get());
	auto second = std::make_unique<Model>(path, true);
	EXPECT_EQ(Model::loaded_models.at(path), second->instance.get());

	// Destroying the model the registry no longer names leaves the entry alone...
	first.reset();
	EXPECT_EQ(Model::loaded_models.at(path), second->instance.get());
	// ...and destroying the named one removes it, so no tick reaches a freed clock.
	second.reset();
	EXPECT_EQ(Model::loaded_models.count(path), 0u);
	Model::update_all();
}

TEST_F(Model_Files, FailedLoadLeavesNoRegistryEntry)
{
	std::string path = dir.write("bad.x", x_header + "Frame A {\n");
	EXPECT_NE(error_of([&] { Model model(path, true); }), "");
	EXPECT_TRUE(Model::loaded_models.empty());
}

TEST(Model, FindSearchesTreesInOrderParentsFirst)
{
	auto model = read_x("Frame T1 {\nFrame X {\nFrame Y {\n}\n}\nFrame Y {\n}\n}\n"
			    "Frame Y {\n}\n");
	Model::Node *first_tree = model->nodes[0].get();
	// The deeper "Y" in the first child comes before the first tree's second child.
	EXPECT_EQ(model->find("Y"), first_tree->children[0]->children[0].get());
	EXPECT_EQ(model->find("T1"), first_tree);
	EXPECT_EQ(model->find("y"), nullptr);
	EXPECT_EQ(model->find("Missing"), nullptr);
	EXPECT_EQ(model->get_nodes(), (std::vector<Model::Node *>{first_tree, model->nodes[1].get()}));
}

TEST(Model, EmptyModelHasAFreshClock)
{
	Model model;
	EXPECT_TRUE(model.nodes.empty());
	EXPECT_EQ(model.get_current_animation(), "");
	EXPECT_EQ(model.get_current_frame(), 0);
	EXPECT_FALSE(model.instance->running);
	EXPECT_EQ(model.instance->elapsed, 0);
	EXPECT_EQ(model.instance->ticks_per_second, 60);
	EXPECT_EQ(model.instance->end_callback, nullptr);

	auto node = std::make_unique<Model::Node>();
	node->name = "Added";
	Model::Node *added = node.get();
	model.add_node(std::move(node));
	EXPECT_EQ(model.find("Added"), added);
	EXPECT_EQ(added->parent, nullptr);
	EXPECT_EQ(model.calc_frame("", 0), nullptr); // no "Model" node
}

} // namespace model_test
