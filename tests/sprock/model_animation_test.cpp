// Tests of model animation: skinning on the CPU, the key rule of the clock and the one-shot end callback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model_test_support.h"
#include "sprock/sprock.h"

namespace model_test {

using tav::gfx::Model;

namespace {

const std::vector<glm::vec3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<glm::ivec3> one_face = {{0, 1, 2}};

glm::vec3 position(const float *array, int vertex)
{
	return glm::vec3(array[12 * vertex], array[12 * vertex + 1], array[12 * vertex + 2]);
}

// Positions of the skinned triangle in file order (the vertex array holds the corners reversed).
std::vector<glm::vec3> corners(const float *array)
{
	return {position(array, 2), position(array, 1), position(array, 0)};
}

void expect_near(const std::vector<glm::vec3> &actual, const std::vector<glm::vec3> &expected)
{
	ASSERT_EQ(actual.size(), expected.size());
	for (size_t i = 0; i < actual.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5);
		EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5);
		EXPECT_NEAR(actual[i].z, expected[i].z, 1e-5);
	}
}

std::string set_of(const std::string &name, const std::string &tracks)
{
	return "AnimationSet " + name + " {\n" + tracks + "}\n";
}

// Models whose clock the registry advances: loaded from a file at a given logic rate.
class Model_Clock : public testing::Test {
protected:
	void SetUp() override
	{
		Model::static_start();
		saved_rate = tav::sprock::logic_rate;
		tav::sprock::logic_rate = 60;
	}
	void TearDown() override
	{
		tav::sprock::logic_rate = saved_rate;
		Model::static_start();
	}

	std::unique_ptr<Model> load(const std::string &body, const std::string &name = "model.x")
	{
		return std::make_unique<Model>(dir.write(name, x_header + body), true);
	}

	// A model with one animation "run" of the given number of keys.
	std::unique_ptr<Model> keyed(int keys, int ticks_per_second = 60, const std::string &name = "model.x")
	{
		std::vector<glm::vec3> offsets(keys, glm::vec3(0));
		return load("AnimTicksPerSecond {\n" + std::to_string(ticks_per_second) + ";\n}\n" +
				skinned_model_text(triangle, one_face, {{"Bone", {{0, 1.0f}}}}, {"Bone"},
						   set_of("run", translation_track("Bone", offsets))),
			    name);
	}

	static void count_call(void *data) { ++*static_cast<int *>(data); }

	Temp_Dir dir;
	int saved_rate = 0;
};

} // namespace

TEST(Model_Skinning, OneBoneMovesItsWeightedVertices)
{
	const glm::mat4 root = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5));
	auto model = read_x(skinned_model_text(triangle, one_face, {{"Bone", {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}}},
					       {"Bone"}, set_of("move", translation_track("Bone", {{0, 0, 0}, {1, 0, 0}})),
					       root));
	model->set_animation("move", nullptr, nullptr);
	// Key 0 is the bind pose, moved by the transform of the mesh's top-level frame.
	expect_near(corners(model->calc_frame("move", 0)), {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
	const float *frame = model->calc_frame("move", 1);
	EXPECT_EQ(frame, model->find("Model")->animated_vertices.data());
	expect_near(corners(frame), {{1, 0, 5}, {2, 0, 5}, {1, 1, 5}});
	// Only positions change; the bind pose stays as loaded.
	expect_near(corners(model->find("Model")->vertices.data()), triangle);
	EXPECT_EQ(frame[8], 1.0f);
}

TEST(Model_Skinning, WeightsAreNormalisedAndBlended)
{
	// Position 0: half a weight on A alone. Position 1: A and B half each. Position 2: no weight.
	auto model = read_x(skinned_model_text(triangle, one_face, {{"A", {{0, 0.5f}, {1, 0.5f}}}, {"B", {{1, 0.5f}}}},
					       {"A", "B"},
					       set_of("move", translation_track("A", {{2, 0, 0}}) +
								  translation_track("B", {{0, 2, 0}}))));
	model->set_animation("move", nullptr, nullptr);
	// A moves by (2, 0, 0); B, A's child in the skeleton, by (2, 2, 0). Half a weight on A alone moves
	// fully with A, an even blend moves halfway between, and position 2 keeps its place.
	expect_near(corners(model->calc_frame("move", 0)), {{2, 0, 0}, {3, 1, 0}, {0, 1, 0}});
}

TEST(Model_Skinning, ABoneWithoutATrackDoesNotShiftTheOthers)
{
	// Two unrelated bones under the armature; the animation moves only B.
	std::string text = "Frame Model {\n" +
			   mesh_text(triangle, one_face, {{"A", {{0, 0.5f}}}, {"B", {{0, 0.5f}, {1, 1.0f}}}}) +
			   "}\nFrame Armature {\nFrame A {\n}\nFrame B {\n}\n}\n" +
			   set_of("move", translation_track("B", {{0, 3, 0}}));
	auto model = read_x(text);
	model->set_animation("move", nullptr, nullptr);
	const auto &influence = model->find("Model")->influences[2]; // position 0
	ASSERT_EQ(influence.weights.size(), 2u);
	EXPECT_EQ(influence.bones[0], nullptr);
	EXPECT_EQ(influence.bones[1], model->get_animation("move")->bones["B"].get());
	// Position 0 follows B alone (its weight for A has no track); position 1 follows B.
	expect_near(corners(model->calc_frame("move", 0)), {{0, 3, 0}, {1, 3, 0}, {0, 1, 0}});
}

TEST(Model_Skinning, UntrackedBonesPassTheirAncestorsTransformOn)
{
	std::string text = skinned_model_text(triangle, one_face, {{"Upper", {{0, 1.0f}}}}, {"Lower", "Middle", "Upper"},
					      set_of("move", translation_track("Lower", {{1, 0, 0}}) +
								 translation_track("Upper", {{0, 1, 0}})));
	auto model = read_x(text);
	model->set_animation("move", nullptr, nullptr);
	model->calc_frame("move", 0);
	const glm::mat4 &upper = model->get_animation("move")->bones["Upper"]->combined;
	EXPECT_EQ(upper[3], glm::vec4(1, 1, 0, 1));
	expect_near({corners(model->calc_frame("move", 0))[0]}, {{1, 1, 0}});
}

TEST(Model_Skinning, UnknownAnimationsComputeNothing)
{
	auto model = read_x(skinned_model_text(triangle, one_face, {{"Bone", {{0, 1.0f}}}}, {"Bone"},
					       set_of("move", translation_track("Bone", {{1, 0, 0}}))));
	model->set_animation("missing", nullptr, nullptr);
	EXPECT_EQ(model->get_current_animation(), "missing");
	EXPECT_EQ(model->get_current_frame(), -1);
	EXPECT_EQ(model->calc_frame("missing", 0), nullptr);
	// The empty name is the bind pose.
	expect_near(corners(model->calc_frame("", 0)), triangle);
}

TEST(Model_Skinning, AnimationWithoutKeysShowsTheBindPose)
{
	auto model = read_x(skinned_model_text(triangle, one_face, {{"Bone", {{0, 1.0f}}}}, {"Bone"},
					       "AnimationSet still {\nAnimation {\n{Bone}\n}\n}\n"));
	model->set_animation("still", nullptr, nullptr);
	EXPECT_EQ(model->get_current_frame(), 0);
	expect_near(corners(model->calc_frame("still", 0)), triangle);
}

TEST(Model_Skinning, PrecalculatedArraysHoldTheirKeys)
{
	std::vector<glm::vec3> offsets;
	for (int k = 0; k < 5; k++) {
		offsets.push_back(glm::vec3(float(k), 0, 0));
	}
	auto model = read_x(skinned_model_text(triangle, one_face, {{"Bone", {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}}},
					       {"Bone"}, set_of("move", translation_track("Bone", offsets))));
	model->set_animation("move", nullptr, nullptr);
	// 24 arrays per second of a 60-key animation of 5 keys: 2 arrays, holding keys 0 and 2.
	model->precalculate_animation("move", 24);
	const auto &arrays = model->precalculated_frames.at("move");
	ASSERT_EQ(arrays.size(), 2u);
	EXPECT_EQ(position(arrays[0].data(), 0).x, 0.0f);
	EXPECT_EQ(position(arrays[1].data(), 0).x, 2.0f);
	EXPECT_TRUE(model->get_animation("move")->precalculated);
	// Key k shows array trunc(24 / 60 × k).
	EXPECT_EQ(model->calc_frame("move", 4), arrays[1].data());
	EXPECT_EQ(model->calc_frame("move", 2), arrays[0].data());
	EXPECT_EQ(model->calc_frame("move", 99), arrays[1].data());
	// A rate too low for one array per animation still gives one.
	model->precalculate_animations(1);
	EXPECT_EQ(model->precalculated_frames.at("move").size(), 1u);
}

struct Frame_Case {
	int32_t elapsed;
	int ticks_per_second;
	int keys;
	int frame;
};

class Model_Frames : public Model_Clock, public testing::WithParamInterface<Frame_Case> {};

TEST_P(Model_Frames, FollowTheClockInWholeKeys)
{
	const Frame_Case &c = GetParam();
	auto model = keyed(c.keys, c.ticks_per_second);
	model->set_animation("run", nullptr, nullptr);
	model->instance->elapsed = c.elapsed;
	EXPECT_EQ(model->get_current_frame(), c.frame);
}

INSTANTIATE_TEST_SUITE_P(Clock, Model_Frames,
			 testing::Values(Frame_Case{0, 60, 4, 0}, Frame_Case{15, 60, 4, 0}, Frame_Case{16, 60, 4, 1},
					 Frame_Case{100, 60, 4, 2}, Frame_Case{64, 60, 4, 0},
					 Frame_Case{100, 24, 4, 2},     // 41 ms keys
					 Frame_Case{100, 2000, 4, 0},   // keys shorter than a millisecond
					 Frame_Case{100, 0, 4, 0},      // no key rate at all
					 Frame_Case{-16, 60, 4, 3}));   // past 2^31 ms the clock counts on unsigned

TEST_F(Model_Clock, EndCallbackFiresWhenTheAnimationHasPlayedOnce)
{
	auto model = keyed(30);
	int calls = 0;
	model->set_animation("run", count_call, &calls);
	model->reset();
	model->start();
	for (int tick = 1; tick < 30; tick++) {
		Model::update_all();
	}
	EXPECT_EQ(calls, 0);
	EXPECT_EQ(model->instance->elapsed, 29 * 16);
	Model::update_all(); // the 30th tick reaches 30 × 16 = 480 ms
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(model->instance->elapsed, 0);
	EXPECT_EQ(model->instance->end_callback, nullptr);
	// One-shot: the clock runs on without calling again.
	for (int tick = 0; tick < 100; tick++) {
		Model::update_all();
	}
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(model->instance->elapsed, 1600);
	EXPECT_EQ(model->get_current_frame(), (1600 / 16) % 30);
}

namespace {

struct Chain {
	Model *model;
	int calls = 0;

	static void stop_and_rewind(void *data)
	{
		auto *chain = static_cast<Chain *>(data);
		chain->calls++;
		chain->model->stop();
		chain->model->reset();
	}
	static void set_next(void *data)
	{
		auto *chain = static_cast<Chain *>(data);
		chain->calls++;
		chain->model->set_animation("run", stop_and_rewind, chain);
	}
};

} // namespace

TEST_F(Model_Clock, CallbackMaySetTheNextOneOrStopTheClock)
{
	auto model = keyed(2);
	Chain chain{model.get()};
	model->set_animation("run", Chain::set_next, &chain);
	model->start();
	Model::update_all();
	Model::update_all(); // 32 ms: the first callback sets a second one
	EXPECT_EQ(chain.calls, 1);
	EXPECT_EQ(model->instance->end_callback, &Chain::stop_and_rewind);
	Model::update_all();
	Model::update_all(); // the second stops and rewinds the clock
	EXPECT_EQ(chain.calls, 2);
	EXPECT_FALSE(model->instance->running);
	Model::update_all();
	EXPECT_EQ(model->instance->elapsed, 0);
}

TEST_F(Model_Clock, OnlyRunningClocksOfRegisteredModelsAdvance)
{
	auto running = keyed(4, 60, "a.x");
	auto stopped = keyed(4, 60, "b.x");
	Model unregistered;
	running->start();
	unregistered.start();
	Model::update_all();
	Model::update_all();
	EXPECT_EQ(running->instance->elapsed, 32);
	EXPECT_EQ(stopped->instance->elapsed, 0);
	EXPECT_EQ(unregistered.instance->elapsed, 0);
	running->stop();
	Model::update_all();
	EXPECT_EQ(running->instance->elapsed, 32);
	running->reset();
	EXPECT_EQ(running->instance->elapsed, 0);

	// The tick is 1000 / logic rate in whole milliseconds.
	tav::sprock::logic_rate = 30;
	running->start();
	Model::update_all();
	EXPECT_EQ(running->instance->elapsed, 33);
}

TEST_F(Model_Clock, CallbackMayDeleteModels)
{
	struct Owners {
		std::unique_ptr<Model> first, second;
	};
	Owners owners{keyed(1, 60, "a.x"), keyed(1, 60, "b.x")};
	// The first model's callback deletes both: the second is not touched afterwards.
	owners.first->set_animation("run", [](void *data) {
		auto *o = static_cast<Owners *>(data);
		o->first.reset();
		o->second.reset();
	}, &owners);
	owners.first->start();
	owners.second->start();
	Model::update_all();
	EXPECT_EQ(owners.first, nullptr);
	EXPECT_TRUE(Model::loaded_models.empty());
	Model::update_all();
}

TEST_F(Model_Clock, CallbackWaitsForAnAnimationItCanMeasure)
{
	auto model = load(skinned_model_text(triangle, one_face, {{"Bone", {{0, 1.0f}}}}, {"Bone"},
					     "AnimationSet still {\nAnimation {\n{Bone}\n}\n}\n"));
	int calls = 0;
	model->set_animation("still", count_call, &calls);
	model->start();
	Model::update_all();
	model->set_animation("missing", count_call, &calls);
	Model::update_all();
	EXPECT_EQ(calls, 0);
	EXPECT_EQ(model->instance->elapsed, 32);
}

TEST_F(Model_Clock, ChoosingTheSameAnimationOnlyReplacesTheCallback)
{
	auto model = keyed(4);
	int calls = 0;
	model->set_animation("run", nullptr, nullptr);
	model->instance->elapsed = 40;
	model->start();
	Model::Node *mesh = model->find("Model");
	mesh->influences[2].bones.clear();
	model->set_animation("run", count_call, &calls);
	EXPECT_EQ(model->instance->end_callback, &count_call);
	EXPECT_TRUE(mesh->influences[2].bones.empty());
	EXPECT_EQ(model->instance->elapsed, 40);
	// Another name rebuilds the lists and still leaves the clock alone.
	model->set_animation("", nullptr, nullptr);
	model->set_animation("run", nullptr, nullptr);
	EXPECT_EQ(mesh->influences[2].bones.size(), 1u);
	EXPECT_EQ(model->instance->elapsed, 40);
	EXPECT_TRUE(model->instance->running);
}

} // namespace model_test
