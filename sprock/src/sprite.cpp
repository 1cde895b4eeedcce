// Sprites: loading the description files, the animation clock and its end callbacks, and the
// registry through which one call per tick reaches every live sprite.
#include "sprock/sprite.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unordered_set>

#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/json.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::gfx {

// Keyed by folder path, including the "gfx/sprites/" prefix for relative loads. Each entry lists
// the instances loaded from that folder, and an entry goes when its last instance leaves.
std::map<std::string, Sprite::Loaded_Sprite> Sprite::loaded_sprites;

namespace {

using tav::util::JSON;

// Instances that exist; an end callback may destroy sprites while the tick walks them.
std::unordered_set<const Sprite::Instance *> live_instances;

// Keys are looked up with their quotes, e.g. x is searched for as "x" in quotes.
JSON::Node *find_key(JSON::Node *node, const char *key)
{
	return node->find(std::string("\"") + key + "\"");
}

// The integer of a value's text, read the way the description files have always been read
// (base 10, a quoted number reads 0), clamped into int.
long read_int(JSON::Node *node)
{
	long value = std::strtol(node->value.c_str(), nullptr, 10);
	// With a 64-bit long, "3000000000" reads 3000000000 and becomes 2147483647.
	return std::clamp<long>(value, INT_MIN, INT_MAX);
}

// Throws the given message when the key is absent.
int required_int(JSON::Node *hash, const char *key, const char *missing)
{
	JSON::Node *node = find_key(hash, key);
	if (node == nullptr) {
		throw tav::util::Error(missing);
	}
	return (int)read_int(node);
}

// -1 marks an unset coordinate, so the first frame's box is taken whole and later ones widen it:
// (2,3)-(10,12) then (0,5)-(8,14) gives (0,3)-(10,14).
void union_box(Sprite::Animation &animation, Point<int> tl, Point<int> br)
{
	Point<int> &a = animation.opaque_topleft;
	Point<int> &b = animation.opaque_bottomright;
	if (a.x == -1 || a.x > tl.x) a.x = tl.x;
	if (a.y == -1 || a.y > tl.y) a.y = tl.y;
	if (b.x == -1 || b.x < br.x) b.x = br.x;
	if (b.y == -1 || b.y < br.y) b.y = br.y;
}

// Reads base.json for the frames and base.tga for the sheet. Each frame becomes a sub-image of the
// sheet, with its delay, and the opaque boxes of all frames are joined.
std::unique_ptr<Sprite::Animation> load_animation(const std::string &base)
{
	JSON description(base + ".json");
	JSON::Node *frames = find_key(description.get_root(), "frames");
	if (frames == nullptr) {
		throw tav::util::Error("Invalid sprite JSON::Node, no frames hash");
	}
	auto animation = std::make_unique<Sprite::Animation>();
	// Sheets keep their pixels while an animation is built, so frames get tight boxes.
	Image_Base::Keep_Data_Scope keep;
	animation->sheet = std::make_unique<Image>(base + ".tga", true, false);
	Size<int> sheet = animation->sheet->size;
	unsigned length = 0;
	for (JSON::Node *entry : frames->children) {
		JSON::Node *frame = find_key(entry, "frame");
		if (frame == nullptr) {
			throw tav::util::Error("JSON::Node parsing error, frame missing frame hash");
		}
		int x = required_int(frame, "x", "JSON::Node parsing error, frame missing x");
		int y = required_int(frame, "y", "JSON::Node parsing error, frame missing y");
		int w = required_int(frame, "w", "JSON::Node parsing error, frame missing w");
		int h = required_int(frame, "h", "JSON::Node parsing error, frame missing h");
		int duration = required_int(entry, "duration", "JSON::Node parsing error, frame missing duration");
		// Frames and durations come from a file: a rectangle must lie on the sheet and the
		// clock's sums must stay in range.
		if (x < 0 || y < 0 || w <= 0 || h <= 0 || w > sheet.w - x || h > sheet.h - y) {
			throw tav::util::LoadError(tav::util::string_printf("%s.json: frame %d,%d %dx%d lies outside the %dx%d sheet",
				base.c_str(), x, y, w, h, sheet.w, sheet.h));
		}
		// Negative is tested before the unsigned cast, and comparing against max_length - length
		// keeps the running length at or below max_length without wrapping.
		if (duration < 0 || (unsigned)duration > Sprite::max_length - length) {
			throw tav::util::LoadError(tav::util::string_printf(
				"%s.json: frame duration %d is negative or makes the animation longer than a day", base.c_str(),
				duration));
		}
		auto image = std::make_unique<Image>(animation->sheet.get(), Point<int>{x, y}, Size<int>{w, h});
		Point<int> tl, br;
		image->get_bounds(tl, br);
		union_box(*animation, tl, br);
		animation->frames.push_back(std::move(image));
		animation->delays.push_back((unsigned)duration);
		length += (unsigned)duration;
	}
	// An empty frames hash gets here with no frames.
	if (animation->frames.empty()) {
		throw tav::util::LoadError(base + ".json: an animation needs at least one frame");
	}
	animation->length = (int)length;
	return animation;
}

} // namespace

// ---- pure rules ----

int internal::sprite_frame(const std::vector<unsigned> &delays, int length, unsigned elapsed, bool reverse)
{
	if (length <= 0 || delays.empty()) {
		return 0;
	}
	unsigned t = elapsed % (unsigned)length;
	int n = (int)delays.size();
	for (int k = 0; k < n; k++) {
		int i = reverse ? n - 1 - k : k;
		if (t < delays[i]) {
			return i;
		}
		t -= delays[i];
	}
	// Reached only when the delays add up to no more than t.
	return reverse ? 0 : n - 1;
}

// Only ASCII letters, digits, '_' and '-' pass, and an empty name fails, so names such as "../x"
// are refused.
bool internal::is_safe_animation_name(const std::string &name)
{
	if (name.empty()) {
		return false;
	}
	return std::all_of(name.begin(), name.end(), [](unsigned char c) {
		return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
	});
}

// ---- construction ----

Sprite::Animation::Animation() = default;
Sprite::Animation::~Animation()
{
	// Sub-images before the sheet they point into.
	frames.clear();
	sheet.reset();
}

Sprite::Sprite(std::string name)
{
	load(name + "/sprite.json", name, false);
	start();
}

Sprite::Sprite(std::string json, std::string folder_name, bool absolute)
{
	load(json, folder_name, absolute);
	start();
}

// Each animation gets a blank, zero-filled RGBA sheet with its frames side by side, frame i at x =
// i × width, and an opaque box of the whole frame. The first timing's name becomes current. A
// repeated name replaces the earlier animation.
Sprite::Sprite(std::string folder_name, const std::vector<Animation_Timing> &timings, Size<int> frame_size)
{
	if (timings.empty() || frame_size.w <= 0 || frame_size.h <= 0) {
		throw tav::util::Error("A sprite made in code needs an animation and a frame size");
	}
	auto fresh = std::make_unique<Instance>();
	for (const Animation_Timing &timing : timings) {
		if (timing.durations.empty()) {
			throw tav::util::Error("A sprite made in code needs a frame in every animation");
		}
		auto animation = std::make_unique<Animation>();
		int n = (int)timing.durations.size();
		Size<int> sheet_size{frame_size.w * n, frame_size.h};
		auto *pixels = new unsigned char[(size_t)sheet_size.w * sheet_size.h * 4]();
		animation->sheet = std::make_unique<Image>(pixels, sheet_size, true);
		unsigned length = 0;
		for (int i = 0; i < n; i++) {
			animation->frames.push_back(
				std::make_unique<Image>(animation->sheet.get(), Point<int>{i * frame_size.w, 0}, frame_size));
			animation->delays.push_back(timing.durations[i]);
			// Adds at most what is left below max_length, so the stored length never exceeds it.
			length += std::min(timing.durations[i], max_length - length);
		}
		animation->length = (int)length;
		animation->opaque_topleft = {0, 0};
		animation->opaque_bottomright = {frame_size.w - 1, frame_size.h - 1};
		if (fresh->current.empty()) {
			fresh->current = timing.name;
		}
		fresh->animations[timing.name] = std::move(animation);
	}
	instance = std::move(fresh);
	folder = folder_name;
	register_instance();
	start();
}

Sprite::~Sprite()
{
	unregister_instance();
}

// Leaving live_instances too makes an update_all walk already in progress skip this instance.
void Sprite::unregister_instance()
{
	if (!instance) {
		return;
	}
	auto it = loaded_sprites.find(folder);
	if (it != loaded_sprites.end()) {
		auto &list = it->second.instances;
		list.erase(std::remove(list.begin(), list.end(), instance.get()), list.end());
		if (list.empty()) {
			loaded_sprites.erase(it);
		}
	}
	live_instances.erase(instance.get());
}

void Sprite::register_instance()
{
	loaded_sprites[folder].instances.push_back(instance.get());
	live_instances.insert(instance.get());
}

// Relative paths get the "gfx/sprites/" prefix. Each child value of the root names an animation,
// read from folder/name.json and folder/name.tga.
void Sprite::load(std::string json, std::string folder_name, bool absolute)
{
	if (!absolute) {
		json = "gfx/sprites/" + json;
		folder_name = "gfx/sprites/" + folder_name;
	}
	// Built aside and swapped in whole, so a failed load leaves nothing half made.
	auto fresh = std::make_unique<Instance>();
	// The description always comes from the folder's sprite.json; json is only recorded in
	// json_filename.
	JSON description(folder_name + "/sprite.json");
	for (JSON::Node *child : description.get_root()->children) {
		const std::string &name = child->value;
		// The names become file names.
		if (!internal::is_safe_animation_name(name)) {
			throw tav::util::LoadError(folder_name + "/sprite.json: animation name \"" + name +
				"\" may hold only letters, digits, '_' and '-'");
		}
		std::unique_ptr<Animation> animation = load_animation(folder_name + "/" + name);
		// The duplicate test runs after the animation's files were read.
		if (fresh->animations.count(name) != 0) {
			throw tav::util::Error("Duplicate animation!");
		}
		if (fresh->current.empty()) {
			fresh->current = name;
		}
		fresh->animations[name] = std::move(animation);
	}
	if (fresh->animations.empty()) {
		throw tav::util::LoadError(folder_name + "/sprite.json lists no animations");
	}
	// A reload keeps only started; elapsed, the current name and the callback come fresh.
	if (instance) {
		fresh->started = instance->started;
		// Called before folder changes, so the instance leaves the old folder's entry.
		unregister_instance(); // leave the registry under the old folder
	}
	instance = std::move(fresh);
	json_filename = json;
	folder = folder_name;
	register_instance();
}

// ---- animation state ----

bool Sprite::set_animation(std::string name, void (*callback)(void *), void *data)
{
	instance->end_callback = callback;
	instance->callback_data = data;
	if (instance->animations.count(name) == 0) {
		return false;
	}
	previous = instance->current;
	instance->current = name;
	instance->elapsed = 0;
	instance->started = true;
	return true;
}

// Clears only when the data matches, so one owner cannot drop another's callback.
void Sprite::clear_end_callback(void *data)
{
	if (instance->callback_data == data) {
		instance->end_callback = nullptr;
		instance->callback_data = nullptr;
	}
}

void Sprite::get_filenames(std::string &json, std::string &folder_name) const
{
	json = json_filename;
	folder_name = folder;
}

// The copied name must exist in this sprite's animations, or the getters below report none.
void Sprite::sync_with(const Sprite *other, bool also_animation)
{
	instance->started = other->instance->started;
	instance->elapsed = other->instance->elapsed;
	if (also_animation) {
		instance->current = other->instance->current;
	}
}

const Sprite::Animation *Sprite::current_animation() const
{
	auto it = instance->animations.find(instance->current);
	return it == instance->animations.end() ? nullptr : it->second.get();
}

int Sprite::get_length() const
{
	const Animation *a = current_animation();
	return a ? a->length : 0;
}

// A missing or zero-length animation counts as finished at once.
bool Sprite::is_finished() const
{
	return instance->elapsed >= (unsigned)get_length();
}

int Sprite::get_num_frames() const
{
	const Animation *a = current_animation();
	return a ? (int)a->frames.size() : 0;
}

Image *Sprite::get_image(int i) const
{
	const Animation *a = current_animation();
	if (a == nullptr || i < 0 || i >= (int)a->frames.size()) {
		return nullptr;
	}
	return a->frames[i].get();
}

std::vector<unsigned> Sprite::get_frame_times() const
{
	const Animation *a = current_animation();
	return a ? a->delays : std::vector<unsigned>{};
}

int Sprite::get_current_frame() const
{
	const Animation *a = current_animation();
	if (a == nullptr) {
		return 0;
	}
	return internal::sprite_frame(a->delays, a->length, instance->elapsed, reverse);
}

Image *Sprite::get_current_image() const
{
	return get_image(get_current_frame());
}

// (-1,-1) for both corners when there is no current animation.
void Sprite::get_bounds(Point<int> &topleft, Point<int> &bottomright) const
{
	const Animation *a = current_animation();
	topleft = a ? a->opaque_topleft : Point<int>{-1, -1};
	bottomright = a ? a->opaque_bottomright : Point<int>{-1, -1};
}

// ---- class-wide ----

void Sprite::static_start()
{
	loaded_sprites.clear();
	live_instances.clear();
}

void Sprite::update_all()
{
	// Integer milliseconds per tick: 60 gives 16, dropping the remainder; a rate of 0 or below
	// advances nothing.
	unsigned step = tav::sprock::logic_rate > 0 ? 1000u / (unsigned)tav::sprock::logic_rate : 0u;
	// A snapshot, because callbacks may create or destroy sprites and change loaded_sprites;
	// sprites made during this tick wait for the next one.
	std::vector<Instance *> all;
	for (auto &entry : loaded_sprites) {
		all.insert(all.end(), entry.second.instances.begin(), entry.second.instances.end());
	}
	for (Instance *i : all) {
		if (live_instances.count(i) == 0) {
			continue; // destroyed by an earlier callback in this tick
		}
		if (i->started) {
			i->elapsed += step;
		}
		// An instance that has not started is still checked for its end callback.
		if (i->end_callback == nullptr) {
			continue;
		}
		auto it = i->animations.find(i->current);
		unsigned length = it == i->animations.end() ? 0u : (unsigned)it->second->length;
		if (i->elapsed < length) {
			continue;
		}
		// Cleared before the call, so the callback may set the animation (and a new one) again.
		void (*callback)(void *) = i->end_callback;
		void *data = i->callback_data;
		i->end_callback = nullptr;
		// Wraps the clock into the next cycle: length 250 and elapsed 256 give 6. A zero-length
		// animation keeps its clock, and its callback fires on the first tick.
		if (length > 0) {
			i->elapsed %= length;
		}
		callback(data);
	}
}

} // namespace tav::gfx
