// The vertex cache: batches of 12-float vertices drawn with one call per batch.
#include "sprock/vertex_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/gl.h"
#include "sprock/image_base.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"

namespace tav::gfx {

// The single shared instance; instance() creates it on first use and destroy() deletes it and
// clears the pointer.
Vertex_Cache *Vertex_Cache::v = nullptr;

namespace {

// Shrinks each texture rectangle slightly inward so that sampling stays inside the source region's
// edges. Most methods add or subtract it in normalised units. The non-repeating path of
// cache_z_range applies it in pixels before dividing.
const float inset = 0.00001f;

float clamp01(float f)
{
	return std::clamp(f, 0.0f, 1.0f);
}

} // namespace

Vertex_Cache *Vertex_Cache::instance()
{
	if (v == nullptr) {
		v = new Vertex_Cache();
	}
	return v;
}

// Forgets any instance without deleting it, so the next instance() call builds a new one.
void Vertex_Cache::static_start()
{
	v = nullptr;
}

void Vertex_Cache::destroy()
{
	delete v;
	v = nullptr;
}

// Selects cache 0 so the per-cache pointers are set before any other method uses them.
Vertex_Cache::Vertex_Cache()
{
	select_cache(0);
}

// Each buffer came from realloc, so it is released with free; entries still null are passed to
// free unchanged.
Vertex_Cache::~Vertex_Cache()
{
	for (auto &entry : buffers) {
		free(entry.second);
	}
}

// Each cache id owns one entry in six parallel maps, and the first selection of an id creates it
// empty, with no buffer, zero count and zero capacity. The members buffer, count, capacity,
// started, repeat and texture point into those entries, so every other method works on whichever
// cache was selected last.
void Vertex_Cache::select_cache(unsigned id)
{
	if (buffers.find(id) == buffers.end()) {
		buffers[id] = nullptr;
		counts[id] = 0;
		capacities[id] = 0;
		started_flags[id] = false;
		repeat_flags[id] = false;
		textures[id] = nullptr;
	}
	current_cache = id;
	buffer = &buffers[id];
	count = &counts[id];
	capacity = &capacities[id];
	started = &started_flags[id];
	repeat = &repeat_flags[id];
	texture = &textures[id];
}

unsigned Vertex_Cache::get_current_cache()
{
	return current_cache;
}

// Starts an untextured batch. The count is left alone, so vertices appended before this call stay
// in the batch.
void Vertex_Cache::start(bool repeat_flag)
{
	*texture = nullptr;
	*repeat = repeat_flag;
	*started = true;
}

// The batch texture is whatever get_root() returns for the image; a null image gives an untextured
// batch.
void Vertex_Cache::start(Image_Base *image, bool repeat_flag)
{
	*texture = image != nullptr ? image->get_root() : nullptr;
	*repeat = repeat_flag;
	*started = true;
}

bool Vertex_Cache::is_started()
{
	return *started;
}

// Drops the pending vertices without drawing them; the buffer and its capacity are kept for reuse.
void Vertex_Cache::reset()
{
	*texture = nullptr;
	*repeat = false;
	*started = false;
	*count = 0;
}

// Grows only when the free slots, capacity minus count, are fewer than n. The growth rounds n down
// to a multiple of 1024 and adds 1024, so it always exceeds n. For example, capacity 1024, count
// 1000 and n 30 leave 24 free, so capacity becomes 2048; n 2500 adds 3072. The sums are done in 64
// bits so that overflow is caught before realloc. On any failure MemoryError is thrown, and buffer
// and capacity keep their old values.
void Vertex_Cache::maybe_resize_cache(int n)
{
	if (n < 0) {
		return;
	}
	if (*capacity - *count >= (unsigned)n) {
		return;
	}
	unsigned long long growth = (unsigned long long)(n / 1024) * 1024 + 1024;
	unsigned long long new_capacity = *capacity + growth;
	unsigned long long bytes = new_capacity * FLOATS_PER_VERTEX * sizeof(float);
	if (new_capacity > std::numeric_limits<unsigned>::max() || bytes > std::numeric_limits<size_t>::max()) {
		throw tav::util::MemoryError("out of memory in maybe_resize_cache");
	}
	auto *grown = static_cast<float *>(realloc(*buffer, (size_t)bytes));
	if (grown == nullptr) {
		throw tav::util::MemoryError("out of memory in maybe_resize_cache");
	}
	*buffer = grown;
	*capacity = (unsigned)new_capacity;
}

// Returns the first of the new slots and advances the count past them; the caller must fill every
// slot. The pointer is only usable until the next growth, because realloc may move the buffer.
float *Vertex_Cache::append(int vertices)
{
	maybe_resize_cache(vertices);
	float *out = *buffer + (size_t)*count * FLOATS_PER_VERTEX;
	*count += vertices;
	return out;
}

// The 12 floats are: position 0-2, normal 3-5, texture coordinate 6-7 and colour 8-11. end() hands
// these same offsets to the shader. Colour bytes become 0..1, so 255 gives 1.0 and 128 gives about
// 0.502.
void Vertex_Cache::put(float *vertex, float x, float y, float z, float u, float v_coord, const SDL_Color &c)
{
	vertex[0] = x;
	vertex[1] = y;
	vertex[2] = z;
	// Normals and, for untextured batches, texture coordinates are not read by the 2D
	// shaders; zero them so no uninitialised memory reaches the driver.
	vertex[3] = vertex[4] = vertex[5] = 0.0f;
	vertex[6] = u;
	vertex[7] = v_coord;
	vertex[8] = c.r / 255.0f;
	vertex[9] = c.g / 255.0f;
	vertex[10] = c.b / 255.0f;
	vertex[11] = c.a / 255.0f;
}

// Dereferences the batch texture, so callers check it for null first.
void Vertex_Cache::texture_size(float &w, float &h)
{
	w = (float)(*texture)->size.w;
	h = (float)(*texture)->size.h;
}

// colours must hold three entries, one per corner in order a, b, c; the texture coordinates are
// zero.
void Vertex_Cache::cache(SDL_Color *colours, Point<float> a, Point<float> b, Point<float> c)
{
	float *out = append(3);
	float z = tav::sprock::z_add;
	put(out, a.x, a.y, z, 0, 0, colours[0]);
	put(out + FLOATS_PER_VERTEX, b.x, b.y, z, 0, 0, colours[1]);
	put(out + 2 * FLOATS_PER_VERTEX, c.x, c.y, z, 0, 0, colours[2]);
}

namespace {

struct Quad_Corner {
	float x, y, z, u, v;
};

// Two triangles: (top-left, top-right, bottom-right), (top-left, bottom-right, bottom-left).
const int quad_order[6] = {0, 1, 2, 0, 2, 3};

} // namespace

// Expands only inside member functions, since it calls append and put. corners and colours each
// need four entries. Both are indexed through quad_order, so a corner keeps its colour in both
// triangles.
#define TAV_PUT_QUAD(corners, colours)                                                                         \
	do {                                                                                                       \
		float *out = append(6);                                                                                \
		for (int i = 0; i < 6; i++) {                                                                          \
			const Quad_Corner &q = corners[quad_order[i]];                                                     \
			put(out + i * FLOATS_PER_VERTEX, q.x, q.y, q.z, q.u, q.v, colours[quad_order[i]]);                 \
		}                                                                                                      \
	} while (0)

// Turns a pixel source rectangle into texture coordinates, then flips V with 1 - v. For a 256x256
// texture and source (32,64) size 16x16: ul 0.12501, ur 0.18749, vt 0.74999, vb 0.68751. Flag bit
// 1 mirrors horizontally and bit 2 vertically. p1..p4 are taken as top-left, top-right,
// bottom-right, bottom-left. Without a texture every coordinate stays 0.
void Vertex_Cache::cache(SDL_Color *colours, Point<float> source, Size<float> source_size, Point<float> p1,
	Point<float> p2, Point<float> p3, Point<float> p4, int flags)
{
	float ul = 0, vt = 0, ur = 0, vb = 0;
	if (*texture != nullptr) {
		float W, H;
		texture_size(W, H);
		ul = clamp01(source.x / W + inset);
		vt = clamp01(source.y / H + inset);
		ur = clamp01((source.x + source_size.w) / W - inset);
		vb = clamp01((source.y + source_size.h) / H - inset);
		vt = 1.0f - vt;
		vb = 1.0f - vb;
		if (flags & 1) {
			std::swap(ul, ur);
		}
		if (flags & 2) {
			std::swap(vt, vb);
		}
	}
	float z = tav::sprock::z_add;
	Quad_Corner corners[4] = {
		{p1.x, p1.y, z, ul, vt}, {p2.x, p2.y, z, ur, vt}, {p3.x, p3.y, z, ur, vb}, {p4.x, p4.y, z, ul, vb}};
	TAV_PUT_QUAD(corners, colours);
}

// The top edge gets z_top and the bottom edge z_bottom, each plus z_add. In repeat mode the flags
// are ignored and V is not flipped. There, the far coordinates are the dest size over the source
// size, less the inset, clamped into 0..1.
void Vertex_Cache::cache_z_range(SDL_Color *colours, Point<float> source, Size<float> source_size,
	Point<float> dest, float z_top, float z_bottom, Size<float> dest_size, int flags)
{
	float ul = 0, vt = 0, ur = 0, vb = 0;
	if (*texture != nullptr) {
		float W, H;
		texture_size(W, H);
		if (!*repeat) {
			ul = clamp01((source.x + inset) / W);
			vt = clamp01((source.y + inset) / H);
			ur = clamp01((source.x + source_size.w - inset) / W);
			vb = clamp01((source.y + source_size.h - inset) / H);
			vt = 1.0f - vt;
			vb = 1.0f - vb;
			if (flags & 1) {
				std::swap(ul, ur);
			}
			if (flags & 2) {
				std::swap(vt, vb);
			}
		}
		else {
			ul = clamp01(source.x / W + inset);
			vt = clamp01(source.y / H + inset);
			ur = clamp01(dest_size.w / source_size.w - inset);
			vb = clamp01(dest_size.h / source_size.h - inset);
		}
	}
	float zt = z_top + tav::sprock::z_add;
	float zb = z_bottom + tav::sprock::z_add;
	float w = dest_size.w, h = dest_size.h;
	Quad_Corner corners[4] = {{dest.x, dest.y, zt, ul, vt}, {dest.x + w, dest.y, zt, ur, vt},
		{dest.x + w, dest.y + h, zb, ur, vb}, {dest.x, dest.y + h, zb, ul, vb}};
	TAV_PUT_QUAD(corners, colours);
}

// Same depth at both edges.
void Vertex_Cache::cache_z(SDL_Color *colours, Point<float> source, Size<float> source_size, Point<float> dest,
	float z, Size<float> dest_size, int flags)
{
	cache_z_range(colours, source, source_size, dest, z, z, dest_size, flags);
}

// Depth 0 at both edges, which still receives z_add inside cache_z_range.
void Vertex_Cache::cache(SDL_Color *colours, Point<float> source, Size<float> source_size, Point<float> dest,
	Size<float> dest_size, int flags)
{
	cache_z_range(colours, source, source_size, dest, 0.0f, 0.0f, dest_size, flags);
}

// Draws nothing without a texture. Corners are measured from the pivot in source pixels, scaled
// per axis, rotated by angle in radians, then placed at dest. With angle 0, scale 1, pivot (8,8),
// a 16x16 source and dest (100,100), the corners are (92,92), (108,92), (108,108) and (92,108).
// Unlike the other quad methods, these texture coordinates are not clamped.
void Vertex_Cache::cache_z(SDL_Color *colours, Point<float> pivot, Point<int> source, Size<int> source_size,
	Point<float> dest, float angle, float scale_x, float scale_y, float z, int flags)
{
	if (*texture == nullptr) {
		return;
	}
	float W, H;
	texture_size(W, H);
	float ul = source.x / W + inset;
	float vt = source.y / H + inset;
	float ur = (source.x + source_size.w) / W - inset;
	float vb = (source.y + source_size.h) / H - inset;
	vt = 1.0f - vt;
	vb = 1.0f - vb;
	if (flags & 1) {
		std::swap(ul, ur);
	}
	if (flags & 2) {
		std::swap(vt, vb);
	}
	float c = cosf(angle), s = sinf(angle);
	float w = (float)source_size.w, h = (float)source_size.h;
	Point<float> corner[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
	float zz = z + tav::sprock::z_add;
	float us[4] = {ul, ur, ur, ul};
	float vs[4] = {vt, vt, vb, vb};
	Quad_Corner corners[4];
	for (int i = 0; i < 4; i++) {
		float x = corner[i].x * scale_x - pivot.x * scale_x;
		float y = corner[i].y * scale_y - pivot.y * scale_y;
		corners[i] = {dest.x + c * x - s * y, dest.y + s * x + c * y, zz, us[i], vs[i]};
	}
	TAV_PUT_QUAD(corners, colours);
}

// Uniform scale at depth 0.
void Vertex_Cache::cache(SDL_Color *colours, Point<float> pivot, Point<int> source, Size<int> source_size,
	Point<float> dest, float angle, float scale, int flags)
{
	cache_z(colours, pivot, source, source_size, dest, angle, scale, scale, 0.0f, flags);
}

// Each triangle reads three entries of indices. Every index picks 3 position floats, 3 normal
// floats, 2 texture floats and 4 colour floats. A null normals, texcoords or colours array gives
// zeros, zeros or the tint alone. Vertex colours are multiplied by the tint: a tint green of 128
// (about 0.502) times 0.5 gives about 0.251.
void Vertex_Cache::cache_3d(SDL_Color tint, float *positions, int *indices, float *normals, float *texcoords,
	float *colours, int triangles)
{
	if (triangles <= 0) {
		return;
	}
	float *out = append(triangles * 3);
	float tr = tint.r / 255.0f, tg = tint.g / 255.0f, tb = tint.b / 255.0f, ta = tint.a / 255.0f;
	for (int t = 0; t < triangles; t++) {
		for (int k = 0; k < 3; k++) {
			int i = indices[3 * t + k];
			float *vx = out + (size_t)(3 * t + k) * FLOATS_PER_VERTEX;
			memcpy(vx, positions + 3 * i, 3 * sizeof(float));
			if (normals != nullptr) {
				memcpy(vx + 3, normals + 3 * i, 3 * sizeof(float));
			}
			else {
				vx[3] = vx[4] = vx[5] = 0.0f;
			}
			if (texcoords != nullptr) {
				vx[6] = texcoords[2 * i];
				vx[7] = texcoords[2 * i + 1];
			}
			else {
				vx[6] = vx[7] = 0.0f;
			}
			if (colours != nullptr) {
				vx[8] = tr * colours[4 * i];
				vx[9] = tg * colours[4 * i + 1];
				vx[10] = tb * colours[4 * i + 2];
				vx[11] = ta * colours[4 * i + 3];
			}
			else {
				vx[8] = tr;
				vx[9] = tg;
				vx[10] = tb;
				vx[11] = ta;
			}
		}
	}
}

// Draws the caller's array, already in the 12-float layout, by lending it to the current cache for
// one end() call. The cache's own buffer is put back even if end() throws, so the destructor never
// frees the caller's array. Any vertices already pending in this cache are dropped, because the
// count is overwritten.
void Vertex_Cache::cache_3d_immediate(float *vertices, int triangles)
{
	float *own = *buffer;
	*buffer = vertices;
	*count = triangles > 0 ? (unsigned)triangles * 3 : 0;
	try {
		end();
	}
	catch (...) {
		*buffer = own;
		throw;
	}
	*buffer = own;
}

// The batch state is cleared before any early return, so an empty or undrawable batch still leaves
// the cache ready for the next start. Nothing is drawn with zero vertices, OpenGL off, no current
// shader or no draw function.
void Vertex_Cache::end()
{
	Image_Base *tex = *texture;
	unsigned n = *count;
	*texture = nullptr;
	*repeat = false;
	*started = false;
	*count = 0;
	if (n == 0 || !tav::sprock::opengl || tav::sprock::current_shader == nullptr || glDrawArrays_ptr == nullptr) {
		return;
	}

	Shader *shader = tav::sprock::current_shader;
	Shader *textured = internal::gfx_context.textured_shader;
	if (tex != nullptr) {
		// A textured batch under the default shader is drawn with the textured shader instead, and
		// the projection is updated after switching.
		if (shader == tav::sprock::default_shader && textured != nullptr) {
			shader = textured;
			tav::sprock::current_shader = shader;
			shader->use();
			update_projection();
		}
		shader->set_texture("tex", tex, 0);
		shader->set_bool("use_tex", true);
	}
	else {
		shader->set_bool("use_tex", false);
	}

	float *b = *buffer;
	// Attribute pointers at offsets 0, 3, 6 and 8 match the layout written by put.
	shader->set_opengl_attributes(b, b + 3, b + 6, b + 8);
	glDrawArrays_ptr(GL_TRIANGLES, 0, (GLsizei)n);

	// After a textured draw, the default shader is restored whenever the textured shader is
	// current, whether it was swapped in above or set by the caller.
	if (tex != nullptr && tav::sprock::current_shader == textured && tav::sprock::default_shader != nullptr) {
		tav::sprock::current_shader = tav::sprock::default_shader;
		tav::sprock::default_shader->use();
	}
}

// The pointer stays valid only until the buffer next grows.
const float *Vertex_Cache::get_vertices()
{
	return *buffer;
}

unsigned Vertex_Cache::get_vertex_count()
{
	return *count;
}

unsigned Vertex_Cache::get_capacity()
{
	return *capacity;
}

Image_Base *Vertex_Cache::get_texture()
{
	return *texture;
}

} // namespace tav::gfx
