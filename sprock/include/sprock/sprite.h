// Animated 2D pictures: named animations of frames cut from sheet images, each frame with
// its own duration, on a clock that every live sprite shares through a registry.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sprock/geometry.h"

namespace tav::gfx {

class Image;

using tav::util::Point;
using tav::util::Size;

class Sprite {
public:
	struct Animation {
		Animation();
		~Animation();
		Animation(const Animation &) = delete;
		Animation &operator=(const Animation &) = delete;

		std::unique_ptr<Image> sheet;
		std::vector<std::unique_ptr<Image>> frames; // sub-images of the sheet, in order
		std::vector<unsigned> delays;               // milliseconds, one per frame
		int length = 0;                             // the sum of the delays
		bool random_start = false;
		bool looping = true;
		// The union of the frames' opaque boxes; -1 while unknown.
		Point<int> opaque_topleft{-1, -1};
		Point<int> opaque_bottomright{-1, -1};
	};

	// The animation state of one sprite object.
	struct Instance {
		bool started = false;
		unsigned elapsed = 0;
		std::string current;
		void (*end_callback)(void *) = nullptr;
		void *callback_data = nullptr;
		std::map<std::string, std::unique_ptr<Animation>> animations;
	};

	// Every live sprite loaded from one folder, in creation order.
	struct Loaded_Sprite {
		std::vector<Instance *> instances;
	};

	// One animation of a sprite made in code: its frames' durations; every frame is a
	// transparent picture of frame_size.
	struct Animation_Timing {
		std::string name;
		std::vector<unsigned> durations;
	};

	// The longest animation accepted, so the clock's sums stay in range.
	static constexpr unsigned max_length = 24u * 3600u * 1000u;

	// The sprite in the folder "gfx/sprites/" + name.
	explicit Sprite(std::string name);
	// With absolute the names are used without the "gfx/sprites/" prefix.
	Sprite(std::string json_filename, std::string folder, bool absolute);
	// A sprite made in code and registered under `folder`; the first animation is current.
	Sprite(std::string folder, const std::vector<Animation_Timing> &animations, Size<int> frame_size);
	~Sprite();
	Sprite(const Sprite &) = delete;
	Sprite &operator=(const Sprite &) = delete;

	// Reads folder + "/sprite.json" and each animation's ".json" and ".tga" beside it.
	// Throws FileNotFoundError, LoadError (bad JSON, a bad name or frame) or Error (a missing
	// key, "Duplicate animation!").
	void load(std::string json_filename, std::string folder, bool absolute);

	// Stores the end callback even when there is no such animation (then returns false);
	// otherwise makes it current, restarts the clock and starts it.
	bool set_animation(std::string name, void (*callback)(void *) = nullptr, void *data = nullptr);
	// Forgets the end callback when its data is `data`, so an owner going away is never called.
	void clear_end_callback(void *data);
	std::string get_animation() const { return instance->current; }
	std::string get_previous_animation() const { return previous; }

	void start() { instance->started = true; }
	void stop() { instance->started = false; }
	bool is_started() const { return instance->started; }
	void reset() { instance->elapsed = 0; }
	void set_reverse(bool value) { reverse = value; }
	bool is_reversed() const { return reverse; }
	void get_filenames(std::string &json, std::string &folder_name) const;
	// Copies the other's clock and started flag, and with also_animation its current name.
	void sync_with(const Sprite *other, bool also_animation);

	int get_length() const;
	bool is_finished() const;
	int get_num_frames() const;
	// Frame i of the current animation; null when out of range.
	Image *get_image(int i) const;
	std::vector<unsigned> get_frame_times() const;
	int get_current_frame() const;
	Image *get_current_image() const;
	void get_bounds(Point<int> &topleft, Point<int> &bottomright) const;
	unsigned get_elapsed() const { return instance->elapsed; }

	// ---- class-wide ----
	static void static_start();
	// One logic tick of every live sprite's clock; due end callbacks run.
	static void update_all();

	static std::map<std::string, Loaded_Sprite> loaded_sprites;

private:
	const Animation *current_animation() const;
	void add_animation(const std::string &name, std::unique_ptr<Animation> animation);
	void register_instance();
	void unregister_instance();

	std::unique_ptr<Instance> instance;
	std::string previous;
	bool reverse = false;
	std::string json_filename;
	std::string folder;
};

namespace internal {
// The frame shown `elapsed` ms into an animation of these delays (walked from the last frame
// when reversed).
int sprite_frame(const std::vector<unsigned> &delays, int length, unsigned elapsed, bool reverse);
// True for names made of letters, digits, '_' and '-' only: they become file names.
bool is_safe_animation_name(const std::string &name);
} // namespace internal

} // namespace tav::gfx
