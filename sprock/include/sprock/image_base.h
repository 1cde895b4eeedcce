// The image store: one OpenGL texture per image (shared by images of one file), its
// pixels when kept, render targets, sub-images, TGA reading and writing, and the release
// and rebuild of textures when the OpenGL context is lost.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <string>
#include <vector>

#include "sprock/geometry.h"

namespace tav::gfx {

using tav::util::Point;
using tav::util::Size;

// The framebuffer bound for drawing; 0 is the window.
extern GLuint bound_fbo;

class Image_Base {
public:
	// The texture record, shared by every image of one file.
	struct Internal {
		unsigned char *loaded_data = nullptr;
		std::string filename;
		Size<int> size;
		int use_count = 1;
		bool is_target = false;
		GLuint texture = 0;
		GLuint framebuffer = 0;
		GLuint depth_buffer = 0;
		GLuint stencil_buffer = 0;
		Image_Base *parent = nullptr;
		Point<int> offset;
		Point<int> opaque_topleft{-1, -1};
		Point<int> opaque_bottomright{-1, -1};
		bool want_depth = false;
		bool want_stencil = false;
		bool has_partial_alpha = false;
		// Where the file was read from, so a rebuild reads the same place again.
		bool from_filesystem = false;

		Internal();
		~Internal();
		// Reads the file again and uploads; false when a filesystem file is missing.
		bool reload(bool keep, bool from_filesystem);
		void upload(unsigned char *pixels);
		void unbind();
		void release();
		void destroy_data();
		bool is_transparent(Point<int> p);
	};

	// The 18-byte file header and, in memory, the file's colour map as R, G, B, unused.
	struct TGA_Header {
		unsigned char id_length = 0;
		unsigned char colour_map_type = 0;
		unsigned char image_type = 0;
		unsigned short first_colour_map_index = 0;
		unsigned short colour_map_length = 0;
		unsigned char colour_map_entry_size = 0;
		short x_origin = 0;
		short y_origin = 0;
		short width = 0;
		short height = 0;
		unsigned char pixel_depth = 0;
		unsigned char image_descriptor = 0;
		SDL_Color colour_map[256] = {};
		// Indices colour_map_first .. colour_map_first + colour_map_entries - 1 of
		// colour_map hold colours read from the file; other indices are invalid.
		int colour_map_first = 0;
		int colour_map_entries = 0;
	};

	static const std::string NOT_LOADED;

	Image_Base(std::string name, bool absolute_path = false, bool from_filesystem = false);
	Image_Base(unsigned char *pixels, Size<int> size, bool owns);
	Image_Base(SDL_Surface *surface);
	Image_Base(Size<int> size);
	Image_Base(Image_Base *parent, Point<int> offset, Size<int> size);
	virtual ~Image_Base();
	Image_Base(const Image_Base &) = delete;
	Image_Base &operator=(const Image_Base &) = delete;

	void release();
	void reload(bool from_filesystem);
	Image_Base *get_root();
	unsigned char *get_loaded_data();
	void destroy_data();
	void get_bounds(Point<int> &topleft, Point<int> &bottomright);
	void set_bounds(Point<int> topleft, Point<int> bottomright);
	void set_target();
	void release_target();

	// Writes the kept pixels as a TGA file; throws tav::util::Error.
	bool save(std::string filename);

	// ---- TGA ----
	static unsigned char *read_tga(std::string filename, Size<int> &size, SDL_Color *palette_out,
		Point<int> *topleft, Point<int> *bottomright, bool *has_partial_alpha, bool from_filesystem);
	// Decodes a TGA file from an open stream (read_tga without the opening); `name` for messages.
	static unsigned char *read_tga(SDL_RWops *file, const std::string &name, Size<int> &size,
		Point<int> *topleft, Point<int> *bottomright, bool *has_partial_alpha);
	static bool merge_bytes(unsigned char *dst, unsigned char *src, int bytes_per_pixel, TGA_Header *header,
		bool *partial);
	static int find_colour_in_palette(unsigned char *rgba);
	// The bytes of a TGA file holding `pixels` (the writer's whole output).
	static std::vector<unsigned char> encode_tga(const unsigned char *pixels, Size<int> size,
		bool has_partial_alpha);

	// ---- class-wide ----
	static void static_start();
	static void release_all(bool flag);
	static void reload_all(bool flag);
	static int get_unfreed_count();
	static void audit();

	static std::vector<Internal *> loaded_images;
	static bool keep_data;

	// Keeps the pixels of images loaded while it lives, then restores the old setting.
	class Keep_Data_Scope {
	public:
		Keep_Data_Scope() : old(keep_data) { keep_data = true; }
		~Keep_Data_Scope() { keep_data = old; }
		Keep_Data_Scope(const Keep_Data_Scope &) = delete;
		Keep_Data_Scope &operator=(const Keep_Data_Scope &) = delete;

	private:
		bool old;
	};

	static bool ignore_palette;
	static bool premultiply_alpha;
	static bool create_depth_buffer;
	static bool create_stencil_buffer;
	static bool linear_filter;
	static bool save_rle;
	static bool save_rgba;
	static bool save_palettes;
	static bool dumping_colours;

	std::string filename;
	Size<int> size;
	bool batching = false;
	Internal *internal = nullptr;
	unsigned char *owned_pixels = nullptr;

private:
	void upload_surface(SDL_Surface *surface);
	void compute_sub_image_bounds();
};

namespace internal {
// The path under "out/" for an archive name, or "" when the name could leave that
// folder (absolute, "..", empty parts, control characters).
std::string dump_path(const std::string &name);
// Writes every TGA among `names` (archive names) under "out/". Throws on the first
// image that cannot be loaded or saved; names that could leave "out/" are skipped.
int dump_images(const std::vector<std::string> &names);
} // namespace internal

} // namespace tav::gfx
