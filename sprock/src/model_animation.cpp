// Model animation: the clock with its one-shot end callback, posing the skeleton and skinning on the CPU.
#include <algorithm>
#include <cmath>

#include "sprock/model.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::gfx {

namespace {

// Keys are never interpolated: an animation advances in whole keys of this many milliseconds.
int key_interval(const Model::Instance &instance)
{
	return instance.ticks_per_second > 0 ? 1000 / instance.ticks_per_second : 0;
}

// The animation's length in keys: the frame count of its first track by name.
size_t frame_count(const Model::Animation *animation)
{
	if (animation == nullptr || animation->bones.empty()) {
		return 0;
	}
	return animation->bones.begin()->second->frames.size();
}

int tick_step()
{
	return sprock::logic_rate > 0 ? 1000 / sprock::logic_rate : 0;
}

} // namespace

// ---- choosing an animation ----

void Model::set_animation(const std::string &name, void (*callback)(void *), void *data)
{
	Instance &state = *instance;
	state.end_callback = callback;
	state.end_callback_data = data;
	if (name == state.current_animation) {
		return;
	}
	state.current_animation = name;
	if (name.empty()) {
		return;
	}
	Node *mesh = find("Model");
	Animation *animation = get_animation(name);
	if (mesh == nullptr || animation == nullptr) {
		return;
	}
	// Each vertex's tracks line up entry for entry with its weights; a bone the animation does not
	// move gets a null track so that the two lists stay aligned.
	for (auto &influence : mesh->influences) {
		influence.bones.clear();
		for (Weights *weights : influence.weights) {
			auto track = animation->bones.find(weights->name);
			influence.bones.push_back(track == animation->bones.end() ? nullptr : track->second.get());
		}
	}
}

Model::Animation *Model::get_animation(const std::string &name)
{
	auto found = instance->animations.find(name);
	return found == instance->animations.end() ? nullptr : found->second.get();
}

std::string Model::get_current_animation()
{
	return instance->current_animation;
}

int Model::get_current_frame()
{
	const Instance &state = *instance;
	if (state.current_animation.empty()) {
		return 0;
	}
	Animation *animation = get_animation(state.current_animation);
	if (animation == nullptr) {
		return -1;
	}
	const size_t frames = frame_count(animation);
	const int interval = key_interval(state);
	if (frames == 0 || interval == 0) {
		return 0;
	}
	return int((uint32_t(state.elapsed) / uint32_t(interval)) % frames);
}

void Model::reset()
{
	instance->elapsed = 0;
}

void Model::start()
{
	instance->running = true;
}

void Model::stop()
{
	instance->running = false;
}

// ---- the clock ----

void Model::update_all()
{
	// A callback may delete or load models, so each path is looked up again when its turn comes.
	std::vector<std::string> paths;
	paths.reserve(loaded_models.size());
	for (auto &entry : loaded_models) {
		paths.push_back(entry.first);
	}
	for (auto &path : paths) {
		auto entry = loaded_models.find(path);
		if (entry == loaded_models.end() || !entry->second->running) {
			continue;
		}
		Instance &state = *entry->second;
		state.elapsed = int32_t(uint32_t(state.elapsed) + uint32_t(tick_step()));
		if (state.end_callback == nullptr) {
			continue;
		}
		auto animation = state.animations.find(state.current_animation);
		if (animation == state.animations.end()) {
			continue;
		}
		const int64_t length = int64_t(key_interval(state)) * int64_t(frame_count(animation->second.get()));
		if (length <= 0 || state.elapsed < length) {
			continue;
		}
		// One-shot: cleared before it is called, so the callback may set a new one.
		void (*callback)(void *) = state.end_callback;
		void *data = state.end_callback_data;
		state.end_callback = nullptr;
		state.elapsed = int32_t(uint32_t(state.elapsed) % uint32_t(length));
		callback(data);
	}
}

// ---- posing and skinning ----

void Model::Node::animate(Animation *animation, int k, const glm::mat4 *parent_transform)
{
	const glm::mat4 *for_children = parent_transform;
	auto found = animation->bones.find(name);
	if (found != animation->bones.end()) {
		Bone &track = *found->second;
		if (track.frames.empty()) {
			track.combined = *parent_transform;
		}
		else {
			// A track shorter than the animation holds its last key.
			const size_t key = std::min(size_t(std::max(k, 0)), track.frames.size() - 1);
			track.combined = *parent_transform * track.frames[key];
		}
		for_children = &track.combined;
	}
	for (auto &child : children) {
		child->animate(animation, k, for_children);
	}
}

void Model::compute_frame(Node *mesh, Animation *animation, int k, float *out)
{
	const Node *root = mesh;
	while (root->parent != nullptr) {
		root = root->parent;
	}
	const glm::mat4 &root_transform = root->transform;

	bool posed = false;
	if (animation != nullptr && frame_count(animation) > 0) {
		if (Node *armature = find("Armature")) {
			const glm::mat4 identity(1.0f);
			armature->animate(animation, k, &identity);
			posed = true;
		}
	}

	const size_t count = std::min({size_t(std::max(mesh->num_vertices, 0)), mesh->vertices.size() / 12,
				       posed ? mesh->influences.size() : SIZE_MAX});
	for (size_t i = 0; i < count; i++) {
		const float *v = &mesh->vertices[12 * i];
		const glm::vec4 bind(v[0], v[1], v[2], 1.0f);
		glm::vec4 position = bind;
		if (posed) {
			const Influence &influence = mesh->influences[i];
			glm::vec4 sum(0.0f);
			for (size_t j = 0; j < influence.weights.size(); j++) {
				const Weights *weights = influence.weights[j];
				const Bone *track = j < influence.bones.size() ? influence.bones[j] : nullptr;
				if (weights == nullptr || track == nullptr || i >= weights->values.size()) {
					continue;
				}
				sum += weights->values[i] * (track->combined * (weights->offset * bind));
			}
			// The division normalises weights that do not add up to 1; a vertex without any
			// weight keeps its bind-pose position.
			if (sum.w != 0.0f && std::isfinite(sum.w)) {
				position = glm::vec4(glm::vec3(sum) / sum.w, 1.0f);
			}
		}
		const glm::vec4 placed = root_transform * position;
		out[12 * i] = placed.x;
		out[12 * i + 1] = placed.y;
		out[12 * i + 2] = placed.z;
	}
}

float *Model::calc_frame(const std::string &name, int k)
{
	Node *mesh = find("Model");
	if (mesh == nullptr) {
		return nullptr;
	}
	Animation *animation = get_animation(name);
	if (animation != nullptr && animation->precalculated) {
		auto stored = precalculated_frames.find(name);
		if (stored != precalculated_frames.end() && !stored->second.empty()) {
			const int tps = instance->ticks_per_second;
			const float ratio = tps > 0 ? float(animation->precalculated_rate) / float(tps) : 0.0f;
			const float wanted = std::max(0.0f, ratio * float(k));
			const size_t j = std::min(size_t(std::min(wanted, 1e9f)), stored->second.size() - 1);
			return stored->second[j].data();
		}
	}
	if (!name.empty() && animation == nullptr) {
		util::errormsg("Animation %s not found in model!\n", name.c_str());
		return nullptr;
	}
	compute_frame(mesh, name.empty() ? nullptr : animation, k, mesh->animated_vertices.data());
	return mesh->animated_vertices.data();
}

// ---- precalculation ----

void Model::precalculate_animation(const std::string &name, int rate)
{
	Node *mesh = find("Model");
	Animation *animation = get_animation(name);
	if (mesh == nullptr || animation == nullptr) {
		util::errormsg("Animation %s not found in model!\n", name.c_str());
		return;
	}
	const int tps = instance->ticks_per_second;
	const size_t frames = frame_count(animation);
	const double wanted = tps > 0 ? double(frames) * (double(rate) / double(tps)) : 0.0;
	if (rate <= 0 || frames == 0 || wanted > 65536.0) {
		util::errormsg("Cannot precalculate animation %s at %d frames per second\n", name.c_str(), rate);
		return;
	}
	// At least one array, so that every key has one to show.
	const size_t count = std::max<size_t>(1, size_t(wanted));
	animation->precalculated_rate = rate;
	std::vector<std::vector<float>> arrays(count, mesh->vertices);
	for (size_t i = 0; i < count; i++) {
		const int k = int(std::min<size_t>(size_t(float(tps) / float(rate) * float(i)), frames - 1));
		compute_frame(mesh, animation, k, arrays[i].data());
	}
	precalculated_frames[name] = std::move(arrays);
	animation->precalculated = true;
}

void Model::precalculate_animations(int rate)
{
	std::vector<std::string> names;
	for (auto &entry : instance->animations) {
		names.push_back(entry.first);
	}
	for (auto &name : names) {
		set_animation(name, nullptr, nullptr);
		precalculate_animation(name, rate);
	}
}

} // namespace tav::gfx
