// Save files (a zlib stream of the save text behind a length word), the whole save text,
// and the helpers with which engine classes write and read their JSON members.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "sprock/geometry.h"
#include "sprock/json.h"
#include "velk/general.h"

namespace tav::gfx {
class Image;
class Sprite;
} // namespace tav::gfx

namespace velk {

// ---- save files ----

// No save text is larger: the writer refuses, the reader rejects a length word above it.
constexpr size_t max_save_text_size = 32 * 1024 * 1024;

// Writes a save file from a save text, which is first parsed and stored in canonical form.
// The file is built and checked in memory, written to "<path>.tmp", flushed to disk and
// renamed over path, so a failure at any point leaves the previous file as it was.
// False on any failure (logged), also for a text that does not parse.
bool save(const std::string &text, const std::string &path);

// The parsed save text of a file. Throws tav::util::FileNotFoundError when it cannot be
// opened, tav::util::LoadError for a bad size, a failed read, a failed decompression or text
// that does not parse.
std::unique_ptr<tav::util::JSON> load_savegame(const std::string &path);

// Adds the play time since the instance's play_start to the file's "play_time" (and banks it
// in the instance) and rewrites the file. False for a missing file or one without play time
// (logged); other load errors are thrown as by load_savegame.
bool save_play_time(const std::string &path);

// The whole game as save text: the instance and every area, the current one (entities set
// standing first) with the party. Empty when there is no game in an area to save, or while the
// party changes areas (it then stands in neither area).
std::string save();
// Writes save() to a save file as save(text, path) does; false (logged) when there is nothing to
// save or it cannot be written.
bool save(const std::string &path);

// The whole save text: "{", the instance's text, then "areas" with the current area first
// (name, text with the party) and every other stored area in name order.
std::string save_text(const std::string &instance_text, const std::string &current_area_name,
                      const std::string &current_area_text,
                      const std::map<std::string, std::string> &left_areas);

// One member of "areas" as a save holds it: the area's name, quoted, then its state text.
std::string saved_area_member(const std::string &area_name, const std::string &area_text);

// Reads the "areas" member of a save root into left_areas (area name -> the member's text,
// key included) and returns the name of the current area, the first member. Throws
// tav::util::LoadError when there is no area or an area name is not a plain name.
std::string read_saved_areas(tav::util::JSON::Node *root, std::map<std::string, std::string> &left_areas);

// ---- strings in save texts ----

// The text without the characters that would break a save text or read back differently
// (double quote, backslash, control characters). The reader knows no escapes.
std::string sanitise_save_string(const std::string &text);
// A name usable as a data path: letters, digits, "_", "-", ".", "/" between parts; no
// empty part, no "." or ".." part, not absolute.
bool is_safe_data_path(const std::string &path);

// ---- writers (the caller writes the quoted key and the colon) ----
std::string integer_point_to_string(tav::util::Point<int> p);
std::string float_point_to_string(tav::util::Point<float> p);
std::string integer_size_to_string(tav::util::Size<int> s);
std::string float_size_to_string(tav::util::Size<float> s);
// "n", "e", "s", "w", or "" for any other value.
std::string direction_to_string(Direction direction);
std::string bool_to_string(bool value);
std::string sprite_to_string(tav::gfx::Sprite *sprite);
// "{ \"filename\": \"...\" }" with the image's file name; "null" for none.
std::string image_to_string(tav::gfx::Image *image);

// ---- readers (a null node reads as 0, false or empty) ----
// strtol base 10, held within the range of int.
int json_to_integer(tav::util::JSON::Node *node);
// Sets field from node's member key (quoted, as stored: "\"gold\""); leaves it without one.
void read_json_integer(tav::util::JSON::Node *node, const char *key, int &field);
// True exactly when the value text is true.
bool json_to_bool(tav::util::JSON::Node *node);
tav::util::Point<int> json_to_integer_point(tav::util::JSON::Node *node);
tav::util::Point<float> json_to_float_point(tav::util::JSON::Node *node);
tav::util::Size<int> json_to_integer_size(tav::util::JSON::Node *node);
tav::util::Size<float> json_to_float_size(tav::util::JSON::Node *node);
// A new sprite (caller owns) from its description; null for a null node. Throws
// tav::util::LoadError for file or animation names that are not plain data names.
tav::gfx::Sprite *json_to_sprite(tav::util::JSON::Node *node);
// A new image (caller owns) of the file named by "filename", taken as given; null without
// "filename". Throws tav::util::LoadError for a name that is not a plain data name.
tav::gfx::Image *json_to_image(tav::util::JSON::Node *node);

// ---- sprites ----

// What a save text holds of a sprite.
struct Sprite_Description {
	std::string json_filename;
	std::string image_directory;
	std::string animation;
};

// The save code reaches sprites only through these, so save data is written and read
// without a graphics context. The graphics-backed set is installed when the engine starts;
// tests install fakes.
struct Sprite_Io {
	// A new sprite loaded from the two names (taken as they are), set to the animation.
	std::function<tav::gfx::Sprite *(const Sprite_Description &)> load;
	std::function<Sprite_Description(tav::gfx::Sprite *)> describe;
	std::function<void(tav::gfx::Sprite *)> destroy;
};
void set_sprite_io(Sprite_Io io);
const Sprite_Io &get_sprite_io();
// Deletes a sprite through the installed functions; nothing for null.
void destroy_sprite(tav::gfx::Sprite *sprite);

namespace internal {

// The system calls with which save files are written, replaceable so that tests can fail them.
struct Save_File_Ops {
	ssize_t (*write)(int fd, const void *data, size_t size);
	int (*fsync)(int fd);
	int (*close)(int fd);
	int (*rename)(const char *from, const char *to);
};
extern Save_File_Ops save_file_ops;
Save_File_Ops default_save_file_ops();

// The sprite functions backed by tav::gfx::Sprite, the default set.
Sprite_Io graphics_sprite_io();

} // namespace internal

} // namespace velk
