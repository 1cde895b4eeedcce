// The one batcher of coloured, optionally textured triangles through which all drawing
// reaches OpenGL; several caches side by side, chosen by id.
#pragma once

#include <SDL.h>

#include <map>

#include "sprock/geometry.h"

namespace tav::gfx {

class Image_Base;

using tav::util::Point;
using tav::util::Size;

class Vertex_Cache {
public:
	// Floats per vertex: position 3, normal 3, texture coordinates 2, colour 4.
	static const int FLOATS_PER_VERTEX = 12;

	static Vertex_Cache *instance();
	static void static_start();
	static void destroy();

	void select_cache(unsigned id);
	unsigned get_current_cache();
	void start(bool repeat = false);
	void start(Image_Base *image, bool repeat = false);
	bool is_started();
	void end();
	void reset();
	void maybe_resize_cache(int n);

	// One triangle, a colour per corner.
	void cache(SDL_Color *colours, Point<float> a, Point<float> b, Point<float> c);
	// A quad with four free corners (top-left, top-right, bottom-right, bottom-left).
	void cache(SDL_Color *colours, Point<float> source, Size<float> source_size, Point<float> p1,
		Point<float> p2, Point<float> p3, Point<float> p4, int flags);
	// Axis-aligned quads.
	void cache_z_range(SDL_Color *colours, Point<float> source, Size<float> source_size, Point<float> dest,
		float z_top, float z_bottom, Size<float> dest_size, int flags);
	void cache_z(SDL_Color *colours, Point<float> source, Size<float> source_size, Point<float> dest, float z,
		Size<float> dest_size, int flags);
	void cache(SDL_Color *colours, Point<float> source, Size<float> source_size, Point<float> dest,
		Size<float> dest_size, int flags);
	// Rotated and scaled quads about a pivot in source pixels; only with a texture.
	void cache_z(SDL_Color *colours, Point<float> pivot, Point<int> source, Size<int> source_size,
		Point<float> dest, float angle, float scale_x, float scale_y, float z, int flags);
	void cache(SDL_Color *colours, Point<float> pivot, Point<int> source, Size<int> source_size,
		Point<float> dest, float angle, float scale, int flags);
	// Indexed triangles, and a caller's ready vertex array drawn in place.
	void cache_3d(SDL_Color tint, float *positions, int *indices, float *normals, float *texcoords,
		float *colours, int triangles);
	void cache_3d_immediate(float *vertices, int triangles);

	// What the current cache holds (for tests and tools).
	const float *get_vertices();
	unsigned get_vertex_count();
	unsigned get_capacity();
	Image_Base *get_texture();

	static Vertex_Cache *v;

private:
	Vertex_Cache();
	~Vertex_Cache();

	float *append(int vertices);
	void put(float *vertex, float x, float y, float z, float u, float v, const SDL_Color &c);
	void texture_size(float &w, float &h);

	float **buffer = nullptr;
	unsigned *count = nullptr;
	unsigned *capacity = nullptr;
	bool *started = nullptr;
	bool *repeat = nullptr;
	Image_Base **texture = nullptr;

	std::map<unsigned, float *> buffers;
	std::map<unsigned, unsigned> counts;
	std::map<unsigned, unsigned> capacities;
	std::map<unsigned, bool> started_flags;
	std::map<unsigned, bool> repeat_flags;
	std::map<unsigned, Image_Base *> textures;

	unsigned current_cache = 0;
};

} // namespace tav::gfx
