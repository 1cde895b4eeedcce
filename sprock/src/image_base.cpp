// The image store: texture records shared by file, uploads, render targets, sub-images
// and the release and rebuild of textures around a lost OpenGL context.
#include "sprock/image_base.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/gl.h"
#include "sprock/image.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::gfx {

// Images loaded by name share one Internal record per filename through loaded_images, counted by
// use_count. Uploaded pixels, SDL surfaces and render targets each get their own unlisted record
// and carry the NOT_LOADED filename. A record holds the GL texture and, for a target, a
// framebuffer with an optional depth or depth-stencil renderbuffer; sub-images get a record that
// points at the parent and never own GL objects. release drops one reference and, for the last
// user, unbinds the texture from the current shader and deletes the GL objects. release_all and
// reload_all free and rebuild the textures of listed records, and bound_fbo tracks the framebuffer
// currently bound.
GLuint bound_fbo = 0;

const std::string Image_Base::NOT_LOADED = "--NOT LOADED--";

std::vector<Image_Base::Internal *> Image_Base::loaded_images;
bool Image_Base::keep_data = false;
bool Image_Base::ignore_palette = false;
bool Image_Base::premultiply_alpha = true;
bool Image_Base::create_depth_buffer = false;
bool Image_Base::create_stencil_buffer = false;
bool Image_Base::linear_filter = false;
bool Image_Base::save_rle = false;
bool Image_Base::save_rgba = false;
bool Image_Base::save_palettes = true;
bool Image_Base::dumping_colours = false;

namespace {

// GL goes through loaded function pointers; with OpenGL off or not yet loaded, uploads and target
// binds do nothing.
bool gl_ready()
{
	return tav::sprock::opengl && glGenTextures_ptr != nullptr;
}

// Checks the alpha byte of each RGBA pixel; a single value other than 255 is enough.
bool any_partial_alpha(const unsigned char *pixels, Size<int> size)
{
	size_t n = (size_t)size.w * size.h;
	for (size_t i = 0; i < n; i++) {
		if (pixels[i * 4 + 3] != 255) {
			return true;
		}
	}
	return false;
}

void check_size(Size<int> size, const char *what)
{
	if (size.w <= 0 || size.h <= 0) {
		throw tav::util::GLError(tav::util::string_printf("%s of size %dx%d", what, size.w, size.h));
	}
}

} // namespace

// ---- the texture record ----

Image_Base::Internal::Internal()
{
	filename = "";
	// Depth and stencil choices are taken from the class-wide flags when the record is made, so
	// later changes affect only new records.
	want_depth = Image_Base::create_depth_buffer;
	want_stencil = Image_Base::create_stencil_buffer;
}

Image_Base::Internal::~Internal()
{
	destroy_data();
}

void Image_Base::Internal::destroy_data()
{
	delete[] loaded_data;
	loaded_data = nullptr;
}

bool Image_Base::Internal::is_transparent(Point<int> p)
{
	// With no kept pixels, or outside the image, a point counts as not transparent.
	if (loaded_data == nullptr || p.x < 0 || p.y < 0 || p.x >= size.w || p.y >= size.h) {
		return false;
	}
	// Rows are stored bottom-up. In a 4x4 image, point 1,0 reads pixel 1 + 4 * 3 = 13, whose alpha
	// is byte 55.
	return loaded_data[(p.x + (size_t)size.w * (size.h - 1 - p.y)) * 4 + 3] == 0;
}

bool Image_Base::Internal::reload(bool keep, bool filesystem)
{
	std::unique_ptr<unsigned char[]> pixels(
		read_tga(filename, size, nullptr, &opaque_topleft, &opaque_bottomright, &has_partial_alpha, filesystem));
	if (!pixels) {
		return false;
	}
	upload(pixels.get());
	// Pixels are kept only on request and only if no copy is held yet; otherwise the unique_ptr
	// frees them.
	if (keep && loaded_data == nullptr) {
		loaded_data = pixels.release();
	}
	return true;
}

void Image_Base::Internal::upload(unsigned char *pixels)
{
	if (Image_Base::dumping_colours) {
		size_t n = (size_t)size.w * size.h;
		for (size_t i = 0; i < n; i++) {
			if (pixels[i * 4 + 3] != 0) {
				printf("rgb: %d %d %d\n", pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2]);
			}
		}
	}
	// A record that already has a texture keeps it, so a new one is made only after release has
	// zeroed the id.
	if (texture != 0 || !gl_ready()) {
		return;
	}
	glGenTextures_ptr(1, &texture);
	if (texture == 0) {
		throw tav::util::GLError("glGenTextures failed");
	}
	glActiveTexture_ptr(GL_TEXTURE0);
	glBindTexture_ptr(GL_TEXTURE_2D, texture);
	// RGBA, four bytes per pixel, rows packed back to back.
	glTexImage2D_ptr(GL_TEXTURE_2D, 0, GL_RGBA, size.w, size.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
	GLint filter = Image_Base::linear_filter ? GL_LINEAR : GL_NEAREST;
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	if (!is_target) {
		Shader::rebind_opengl_texture0();
		return;
	}

	glGenFramebuffers_ptr(1, &framebuffer);
	glBindFramebuffer_ptr(GL_FRAMEBUFFER, framebuffer);
	glFramebufferTexture2D_ptr(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
	if (want_depth) {
		glGenRenderbuffers_ptr(1, &depth_buffer);
		glBindRenderbuffer_ptr(GL_RENDERBUFFER, depth_buffer);
		// With stencil wanted, one packed depth-stencil buffer serves both attachments.
		glRenderbufferStorage_ptr(GL_RENDERBUFFER, want_stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
			size.w, size.h);
		glFramebufferRenderbuffer_ptr(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_buffer);
		if (want_stencil) {
			glFramebufferRenderbuffer_ptr(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_buffer);
		}
	}
	GLenum status = glCheckFramebufferStatus_ptr(GL_FRAMEBUFFER);
	// The target in use before stays in use, complete or not.
	glBindFramebuffer_ptr(GL_FRAMEBUFFER, bound_fbo);
	// On failure the texture and framebuffer just made are deleted before throwing.
	if (status != GL_FRAMEBUFFER_COMPLETE) {
		release();
		throw tav::util::GLError("Incomplete framebuffer!");
	}
	Shader::rebind_opengl_texture0();
}

void Image_Base::Internal::unbind()
{
	// With no shader in use, nothing can be showing this texture.
	if (tav::sprock::current_shader == nullptr) {
		return;
	}
	auto bound = Shader::get_bound_images();
	for (size_t unit = 0; unit < bound.size(); unit++) {
		Image_Base *image = bound[unit].second;
		if (image != nullptr && image->internal == this) {
			// Only the first unit showing this record is cleared.
			tav::sprock::current_shader->set_texture(bound[unit].first, nullptr, (int)unit);
			return;
		}
	}
}

void Image_Base::Internal::release()
{
	// Sub-images use their parent's GL objects, so they never delete any.
	if (parent != nullptr) {
		return;
	}
	if (framebuffer != 0 && framebuffer == bound_fbo) {
		bound_fbo = 0;
	}
	// Without the delete entry point, the ids are only forgotten.
	bool gl = glDeleteTextures_ptr != nullptr;
	if (depth_buffer != 0 && gl) {
		glDeleteRenderbuffers_ptr(1, &depth_buffer);
	}
	if (stencil_buffer != 0 && gl) {
		glDeleteRenderbuffers_ptr(1, &stencil_buffer);
	}
	if (framebuffer != 0 && gl) {
		glDeleteFramebuffers_ptr(1, &framebuffer);
	}
	if (texture != 0 && gl) {
		glDeleteTextures_ptr(1, &texture);
	}
	// Zeroed ids let upload build everything again on the next reload.
	depth_buffer = stencil_buffer = framebuffer = texture = 0;
}

// ---- constructors ----

Image_Base::Image_Base(std::string name, bool absolute_path, bool from_filesystem)
{
	// Plain names are looked up under gfx/images/; absolute or filesystem names are used as given.
	filename = (absolute_path || from_filesystem) ? name : "gfx/images/" + name;
	reload(from_filesystem);
}

Image_Base::Image_Base(unsigned char *pixels, Size<int> size_, bool owns)
{
	filename = NOT_LOADED;
	size = size_;
	auto record = std::make_unique<Internal>();
	record->filename = NOT_LOADED;
	record->size = size;
	record->has_partial_alpha = any_partial_alpha(pixels, size);
	try {
		record->upload(pixels);
	}
	catch (...) {
		// The array stays the caller's unless it was handed over.
		if (owns) {
			delete[] pixels;
		}
		throw;
	}
	// The record passes to internal only after the upload succeeds; on a throw, the unique_ptr
	// frees it.
	internal = record.release();
	if (owns) {
		// A handed-over array lives until the destructor.
		owned_pixels = pixels;
	}
}

Image_Base::Image_Base(SDL_Surface *surface)
{
	filename = NOT_LOADED;
	upload_surface(surface);
}

void Image_Base::upload_surface(SDL_Surface *surface)
{
	SDL_Surface *converted = nullptr;
	if (surface->format->format != SDL_PIXELFORMAT_ABGR8888) {
		converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
		if (converted == nullptr) {
			throw tav::util::Error("SDL_ConvertSurface returned 0");
		}
		surface = converted;
	}
	size = {surface->w, surface->h};
	std::unique_ptr<unsigned char[]> packed;
	unsigned char *pixels = static_cast<unsigned char *>(surface->pixels);
	// Rows padded beyond w * 4 bytes are copied into a tight buffer, since the upload reads rows
	// back to back.
	if (surface->pitch != surface->w * 4) {
		packed.reset(new unsigned char[(size_t)surface->w * surface->h * 4]);
		for (int y = 0; y < surface->h; y++) {
			memcpy(packed.get() + (size_t)y * surface->w * 4, pixels + (size_t)y * surface->pitch,
				(size_t)surface->w * 4);
		}
		pixels = packed.get();
	}
	auto record = std::make_unique<Internal>();
	record->filename = NOT_LOADED;
	record->size = size;
	record->has_partial_alpha = any_partial_alpha(pixels, size);
	try {
		record->upload(pixels);
	}
	catch (...) {
		// converted is null when no conversion was needed; SDL_FreeSurface does nothing with null.
		SDL_FreeSurface(converted);
		throw;
	}
	SDL_FreeSurface(converted);
	internal = record.release();
}

Image_Base::Image_Base(Size<int> size_)
{
	check_size(size_, "render target");
	filename = NOT_LOADED;
	size = size_;
	auto record = std::make_unique<Internal>();
	record->filename = NOT_LOADED;
	record->size = size;
	record->is_target = true;
	// Targets are drawn into, so they are treated as possibly partly transparent.
	record->has_partial_alpha = true;
	// A target starts as fully transparent black.
	std::vector<unsigned char> zeros((size_t)size.w * size.h * 4, 0);
	record->upload(zeros.data());
	internal = record.release();
}

Image_Base::Image_Base(Image_Base *parent, Point<int> offset, Size<int> size_)
{
	Size<int> whole = parent->size;
	// Frame rectangles come from data files: a rectangle outside its parent would read
	// pixels that do not exist.
	if (size_.w <= 0 || size_.h <= 0 || offset.x < 0 || offset.y < 0 || offset.x + size_.w > whole.w ||
		offset.y + size_.h > whole.h) {
		throw tav::util::LoadError(tav::util::string_printf("sub-image %d,%d %dx%d lies outside its %dx%d image",
			offset.x, offset.y, size_.w, size_.h, whole.w, whole.h));
	}
	filename = NOT_LOADED;
	size = size_;
	internal = new Internal;
	internal->size = size;
	internal->parent = parent;
	internal->offset = offset;
	// Partial alpha is inherited from the parent, not measured for the region.
	internal->has_partial_alpha = parent->internal != nullptr && parent->internal->has_partial_alpha;
	compute_sub_image_bounds();
}

// Finds the smallest box around pixels with nonzero alpha, in sub-image coordinates. With no kept
// parent pixels, the whole sub-image counts as opaque; if every pixel is clear, both corners stay
// -1,-1.
void Image_Base::compute_sub_image_bounds()
{
	Image_Base *parent = internal->parent;
	const unsigned char *data = parent->get_loaded_data();
	Point<int> &tl = internal->opaque_topleft;
	Point<int> &br = internal->opaque_bottomright;
	tl = br = {-1, -1};
	if (data == nullptr) {
		tl = {0, 0};
		br = {size.w - 1, size.h - 1};
		return;
	}
	int W = parent->size.w, H = parent->size.h;
	Point<int> offset = internal->offset;
	for (int i = 0; i < size.h; i++) {
		for (int j = 0; j < size.w; j++) {
			int x = offset.x + j, y = offset.y + i;
			// Parent rows are stored bottom-up, so row y is read from H - 1 - y.
			if (data[((size_t)x + (size_t)W * (H - 1 - y)) * 4 + 3] == 0) {
				continue;
			}
			if (tl.x == -1 || j < tl.x) tl.x = j;
			if (tl.y == -1 || i < tl.y) tl.y = i;
			if (br.x == -1 || j > br.x) br.x = j;
			if (br.y == -1 || i > br.y) br.y = i;
		}
	}
}

Image_Base::~Image_Base()
{
	release();
	delete[] owned_pixels;
	owned_pixels = nullptr;
}

// ---- operations ----

void Image_Base::release()
{
	if (internal == nullptr) {
		return;
	}
	// File records are shared: the count drops, and only the last user unlists and destroys the
	// record.
	if (filename != NOT_LOADED) {
		auto it = std::find(loaded_images.begin(), loaded_images.end(), internal);
		if (--internal->use_count <= 0) {
			internal->unbind();
			if (it != loaded_images.end()) {
				loaded_images.erase(it);
			}
			internal->release();
			delete internal;
		}
	}
	else {
		internal->unbind();
		internal->release();
		delete internal;
	}
	// A second release (or the destructor after one) must not count down again.
	internal = nullptr;
}

void Image_Base::reload(bool from_filesystem)
{
	if (filename == NOT_LOADED) {
		return;
	}
	// A record already loaded under the same filename is shared instead of being read again.
	for (Internal *record : loaded_images) {
		if (record->filename == filename) {
			record->use_count++;
			internal = record;
			size = record->size;
			return;
		}
	}
	auto record = std::make_unique<Internal>();
	record->filename = filename;
	record->from_filesystem = from_filesystem;
	// keep_data decides whether pixels stay in memory for is_transparent and for sub-image bounds.
	if (!record->reload(keep_data, from_filesystem)) {
		throw tav::util::FileNotFoundError(filename);
	}
	internal = record.release();
	size = internal->size;
	loaded_images.push_back(internal);
}

Image_Base *Image_Base::get_root()
{
	Image_Base *image = this;
	while (image->internal != nullptr && image->internal->parent != nullptr) {
		image = image->internal->parent;
	}
	return image;
}

unsigned char *Image_Base::get_loaded_data()
{
	return internal != nullptr ? internal->loaded_data : nullptr;
}

void Image_Base::destroy_data()
{
	if (internal != nullptr) {
		internal->destroy_data();
	}
}

void Image_Base::get_bounds(Point<int> &topleft, Point<int> &bottomright)
{
	if (internal == nullptr) {
		topleft = bottomright = {-1, -1};
		return;
	}
	topleft = internal->opaque_topleft;
	bottomright = internal->opaque_bottomright;
}

void Image_Base::set_bounds(Point<int> topleft, Point<int> bottomright)
{
	if (internal != nullptr) {
		internal->opaque_topleft = topleft;
		internal->opaque_bottomright = bottomright;
	}
}

void Image_Base::set_target()
{
	if (!gl_ready() || internal == nullptr) {
		return;
	}
	glBindFramebuffer_ptr(GL_FRAMEBUFFER, internal->framebuffer);
	bound_fbo = internal->framebuffer;
	glViewport_ptr(0, 0, size.w, size.h);
	glDisable_ptr(GL_SCISSOR_TEST);
	// The work image gets the screen's default projection; any other target gets a top-left-origin
	// pixel projection of its own size.
	if (this == static_cast<Image_Base *>(internal::gfx_context.work_image)) {
		set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, tav::sprock::scale);
	}
	else {
		glm::mat4 modelview(1.0f);
		// The bottom and top are swapped, so y grows downward and 0,0 is the top-left pixel.
		glm::mat4 proj = glm::ortho(0.0f, (float)size.w, (float)size.h, 0.0f, -1.0f, 1.0f);
		set_matrices(modelview, proj);
	}
	update_projection();
}

void Image_Base::release_target()
{
	if (!gl_ready()) {
		return;
	}
	glBindFramebuffer_ptr(GL_FRAMEBUFFER, 0);
	bound_fbo = 0;
	// Back to the window, with its projection restored for the real screen size.
	set_screen_size(tav::sprock::real_screen_size);
}

// ---- class-wide ----

void Image_Base::static_start()
{
	// Restores every class-wide setting to its starting value and empties the record list.
	loaded_images.clear();
	keep_data = false;
	ignore_palette = false;
	premultiply_alpha = true;
	create_depth_buffer = false;
	create_stencil_buffer = false;
	linear_filter = false;
	save_rle = false;
	save_rgba = false;
	save_palettes = true;
	dumping_colours = false;
	bound_fbo = 0;
}

void Image_Base::release_all(bool)
{
	tav::util::infomsg("Releasing %d textures...\n", (int)loaded_images.size());
	// Records stay listed and counted; only their GL objects go, so reload_all can rebuild them.
	for (Internal *record : loaded_images) {
		if (record->parent == nullptr) {
			record->unbind();
			record->release();
		}
	}
}

void Image_Base::reload_all(bool)
{
	for (Internal *record : loaded_images) {
		// Pixels are not kept on this reload, whatever keep_data says.
		record->reload(false, record->from_filesystem);
	}
}

int Image_Base::get_unfreed_count()
{
	for (Internal *record : loaded_images) {
		tav::util::infomsg("Unfreed: %s.\n", record->filename.c_str());
	}
	return (int)loaded_images.size();
}

void Image_Base::audit()
{
	tav::util::debugmsg("d3d_depth_buffer_count=%d\n", 0);
	tav::util::debugmsg("d3d_video_texture_count=%d\n", 0);
	tav::util::debugmsg("d3d_system_texture_count=%d\n", 0);
	tav::util::debugmsg("d3d_surface_level_count=%d\n", 0);
}

} // namespace tav::gfx
