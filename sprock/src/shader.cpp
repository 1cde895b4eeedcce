// GLSL programs, their stages, uniforms and texture units, and their rebuild after
// the OpenGL context is lost.
#include "sprock/shader.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

#include "sprock/error.h"
#include "sprock/gl.h"
#include "sprock/image_base.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::gfx {

// Every live program record, in creation order. The constructor adds to it and destroy_internal
// takes out; release_all and reload_all walk it to drop and rebuild the GL objects after the
// context is lost.
std::vector<Shader::Internal *> Shader::loaded_shaders;
// Indexed by texture unit: the sampler name and the root image bound there, with {"", nullptr} in
// unused slots. All programs share it, and unbind empties it.
std::vector<std::pair<std::string, Image_Base *>> Shader::bound_images;
// The record whose program glUseProgram last selected, so use() can skip a repeated switch; null
// after unbind or release of that record.
Shader::Internal *Shader::last_shader = nullptr;
// The GL texture name that set_texture last bound to unit 0, or 0; rebind_opengl_texture0 restores
// it.
GLuint Shader::opengl_texture0 = 0;
// These counters are only reset and printed in this file.
int Shader::d3d_vertex_shader_count = 0;
int Shader::d3d_fragment_shader_count = 0;

namespace {

// Each vertex is 12 interleaved floats: 3 position, 3 normal, 2 texcoord and 4 colour, matching
// the component counts in set_opengl_attributes (3+3+2+4 = 12, so 48 bytes).
const int vertex_stride = 12 * sizeof(float);

// Deletes only the GL object and keeps the record and its source, so compile_stage can build it
// again. The GL call is skipped when its entry point is null.
void delete_stage_object(Shader::OpenGL_Shader *stage)
{
	if (stage != nullptr && stage->shader != 0) {
		if (glDeleteShader_ptr != nullptr) {
			glDeleteShader_ptr(stage->shader);
		}
		stage->shader = 0;
	}
}

// Stages are reference counted: each Shader constructor adds one per non-null stage. The last drop
// deletes both the GL object and the record.
void drop_stage(Shader::OpenGL_Shader *stage)
{
	if (stage == nullptr) {
		return;
	}
	if (--stage->references <= 0) {
		delete_stage_object(stage);
		delete stage;
	}
}

// Compiles only a stage that has no GL object, so calling it on a built stage does nothing.
void compile_stage(Shader::OpenGL_Shader *stage)
{
	if (stage != nullptr && stage->shader == 0) {
		stage->shader = Shader::compile_opengl_shader(stage->type, stage->source);
	}
}

} // namespace

// ---- built-in GLSL ----

const char *internal::vertex_source_2d()
{
	return "uniform mat4 modelview;\n"
		   "uniform mat4 proj;\n"
		   "attribute vec3 in_position;\n"
		   "attribute vec2 in_texcoord;\n"
		   "attribute vec4 in_colour;\n"
		   "varying vec2 texcoord;\n"
		   "varying vec4 colour;\n"
		   "void main()\n"
		   "{\n"
		   "	colour = in_colour;\n"
		   "	texcoord = in_texcoord;\n"
		   "	gl_Position = proj * modelview * vec4(in_position, 1.0);\n"
		   "}\n";
}

const char *internal::fragment_source_untextured()
{
	return "varying vec4 colour;\n"
		   "void main()\n"
		   "{\n"
		   "	gl_FragColor = colour;\n"
		   "}\n";
}

const char *internal::fragment_source_textured()
{
	return "uniform sampler2D tex;\n"
		   "varying vec4 colour;\n"
		   "varying vec2 texcoord;\n"
		   "void main()\n"
		   "{\n"
		   "	gl_FragColor = texture2D(tex, texcoord) * colour;\n"
		   "}\n";
}

const char *internal::vertex_source_model()
{
	return "uniform mat4 modelview;\n"
		   "uniform mat4 proj;\n"
		   "attribute vec3 in_position;\n"
		   "attribute vec3 in_normal;\n"
		   "attribute vec2 in_texcoord;\n"
		   "attribute vec4 in_colour;\n"
		   "varying vec2 texcoord;\n"
		   "varying vec4 colour;\n"
		   "void main()\n"
		   "{\n"
		   "	colour = in_colour;\n"
		   "	texcoord = in_texcoord;\n"
		   "	gl_Position = proj * modelview * vec4(in_position, 1.0);\n"
		   "}\n";
}

const char *internal::fragment_source_model()
{
	return "uniform sampler2D tex;\n"
		   "uniform vec4 tint;\n"
		   "varying vec4 colour;\n"
		   "varying vec2 texcoord;\n"
		   "void main()\n"
		   "{\n"
		   "	vec4 pix = texture2D(tex, texcoord);\n"
		   "	gl_FragColor = vec4(pix.rgb + colour.rgb * (1.0 - pix.a), 1.0) * tint;\n"
		   "}\n";
}

// ---- stages ----

void Shader::static_start()
{
	// Resets the bookkeeping without deleting anything: records still listed are forgotten, not
	// released.
	loaded_shaders.clear();
	bound_images.clear();
	last_shader = nullptr;
	opengl_texture0 = 0;
	d3d_vertex_shader_count = 0;
	d3d_fragment_shader_count = 0;
}

// Both the vertex flag and the precision are ignored; every stage gets the same version line.
std::string Shader::add_opengl_header(bool, Precision, std::string source)
{
	return "#version 120\n" + source;
}

// The record gets no GL object here; Internal::reload compiles it on first use.
Shader::OpenGL_Shader *Shader::load_opengl_vertex_shader(std::string source, Precision precision)
{
	auto *stage = new OpenGL_Shader;
	stage->type = GL_VERTEX_SHADER;
	stage->precision = precision;
	stage->source = add_opengl_header(true, precision, source);
	return stage;
}

Shader::OpenGL_Shader *Shader::load_opengl_fragment_shader(std::string source, Precision precision)
{
	auto *stage = new OpenGL_Shader;
	stage->type = GL_FRAGMENT_SHADER;
	stage->precision = precision;
	stage->source = add_opengl_header(false, precision, source);
	return stage;
}

GLuint Shader::compile_opengl_vertex_shader(std::string source)
{
	return compile_opengl_shader(GL_VERTEX_SHADER, source);
}

GLuint Shader::compile_opengl_fragment_shader(std::string source)
{
	return compile_opengl_shader(GL_FRAGMENT_SHADER, source);
}

// On failure the compile log, at most 511 characters, is read and the shader object deleted before
// the throw. Any type other than GL_VERTEX_SHADER is named "Fragment" in the message.
GLuint Shader::compile_opengl_shader(GLenum type, std::string source)
{
	GLuint shader = glCreateShader_ptr(type);
	const char *text = source.c_str();
	glShaderSource_ptr(shader, 1, &text, nullptr);
	glCompileShader_ptr(shader);
	GLint status = 0;
	glGetShaderiv_ptr(shader, GL_COMPILE_STATUS, &status);
	if (status == GL_TRUE) {
		return shader;
	}
	// Zero-filled, so the message is terminated even if the driver writes no log.
	char log[512] = {0};
	glGetShaderInfoLog_ptr(shader, sizeof log, nullptr, log);
	glDeleteShader_ptr(shader);
	throw tav::util::Error(tav::util::string_printf("%s shader error: %s",
		type == GL_VERTEX_SHADER ? "Vertex" : "Fragment", log));
}

// ---- the program record ----

void Shader::Internal::reload(bool)
{
	// Records whose opengl flag is false have no GL objects to build.
	if (!opengl) {
		return;
	}
	// A shared stage whose owner is gone is built by whichever program needs it.
	if (owns_vertex || (vertex != nullptr && vertex->shader == 0)) {
		compile_stage(vertex);
	}
	if (owns_fragment || (fragment != nullptr && fragment->shader == 0)) {
		compile_stage(fragment);
	}
	// A program already linked is kept. Only after release sets it to 0 is it linked again, but
	// its stages above are still rebuilt first.
	if (program != 0) {
		return;
	}
	// Both stage records are dereferenced here, so a Shader must be built with non-null vertex and
	// fragment stages.
	program = glCreateProgram_ptr();
	glAttachShader_ptr(program, vertex->shader);
	glAttachShader_ptr(program, fragment->shader);
	glLinkProgram_ptr(program);
	// A program that does not link would draw nothing, silently.
	GLint status = 0;
	glGetProgramiv_ptr(program, GL_LINK_STATUS, &status);
	// program returns to 0 so a later reload tries again; a throw from the constructor destroys
	// the record.
	if (status != GL_TRUE) {
		char log[512] = {0};
		glGetProgramInfoLog_ptr(program, sizeof log, nullptr, log);
		glDeleteProgram_ptr(program);
		program = 0;
		throw tav::util::GLError(std::string("shader link error: ") + log);
	}
}

// Deletes the program and the stages this record owns, keeping stage records and sources so reload
// can rebuild. Cached uniform and attribute locations belong to the deleted program, so they are
// cleared.
void Shader::Internal::release(bool)
{
	// Unbinding first leaves last_shader never pointing at a record without a program.
	if (last_shader == this) {
		unbind(this);
	}
	if (owns_vertex) {
		delete_stage_object(vertex);
	}
	if (owns_fragment) {
		delete_stage_object(fragment);
	}
	if (program != 0) {
		if (glDeleteProgram_ptr != nullptr) {
			glDeleteProgram_ptr(program);
		}
		program = 0;
	}
	uniform_locations.clear();
	// -1 makes set_opengl_attributes look each location up again.
	position_location = normal_location = texcoord_location = colour_location = -1;
	// Null last pointers force every attribute pointer to be sent again.
	last_position = last_normal = last_texcoord = last_colour = nullptr;
}

// Switching programs first unbinds the current one, which clears the shared texture slots;
// selecting the same record again costs no GL call.
void Shader::Internal::use()
{
	if (last_shader == this) {
		return;
	}
	if (last_shader != nullptr) {
		unbind(last_shader);
	}
	glUseProgram_ptr(program);
	last_shader = this;
}

// Each slot is recorded as empty through previous->set_texture, which for unit 0 zeroes
// opengl_texture0. No glBindTexture runs, so the GL textures stay bound. The attribute pointers
// cleared are those of the record this is called on.
void Shader::Internal::unbind(Internal *previous)
{
	for (size_t unit = 0; unit < bound_images.size(); unit++) {
		previous->set_texture(bound_images[unit].first, nullptr, (int)unit);
	}
	bound_images.clear();
	// last_shader is cleared only when previous is the current program.
	if (previous == last_shader) {
		last_shader = nullptr;
	}
	last_position = last_normal = last_texcoord = last_colour = nullptr;
}

// Misses are cached as -1 too, so GL is asked about each name once per linked program. release
// clears the cache.
int Shader::Internal::get_uniform_location(const std::string &name)
{
	auto it = uniform_locations.find(name);
	if (it != uniform_locations.end()) {
		return it->second;
	}
	int location = glGetUniformLocation_ptr(program, name.c_str());
	uniform_locations[name] = location;
	return location;
}

// A negative unit is ignored, and a sub-image is replaced by its root, whose texture is bound. The
// slot list grows as needed: unit 2 on an empty list gives three slots, the first two {"",
// nullptr}. A null image only records the empty slot.
void Shader::Internal::set_texture(const std::string &sampler, Image_Base *image, int unit)
{
	if (unit < 0) {
		return;
	}
	if (image != nullptr) {
		image = image->get_root();
	}
	if (bound_images.size() <= (size_t)unit) {
		bound_images.resize(unit + 1, {"", nullptr});
	}
	bound_images[unit] = {sampler, image};
	if (image != nullptr) {
		// An image without internal data binds texture 0.
		GLuint texture = image->internal != nullptr ? image->internal->texture : 0;
		glActiveTexture_ptr(GL_TEXTURE0 + unit);
		glBindTexture_ptr(GL_TEXTURE_2D, texture);
		if (unit == 0) {
			opengl_texture0 = texture;
		}
		// glUniform writes to the program in use, so this record should be the one use() selected;
		// a program without that sampler uniform skips the write.
		int location = get_uniform_location(sampler);
		if (location != -1) {
			glUniform1i_ptr(location, unit);
		}
	}
	else if (unit == 0) {
		opengl_texture0 = 0;
	}
}

// ---- Shader ----

Shader::Shader(OpenGL_Shader *vertex, OpenGL_Shader *fragment, bool owns_vertex, bool owns_fragment)
{
	// The record joins loaded_shaders before it is built. If reload throws, destroy_internal takes
	// it out again and drops the stage references, then the exception passes on. The owns flags
	// decide which stages release deletes.
	internal = new Internal;
	internal->owns_vertex = owns_vertex;
	internal->owns_fragment = owns_fragment;
	internal->vertex = vertex;
	internal->fragment = fragment;
	if (vertex != nullptr) {
		vertex->references++;
	}
	if (fragment != nullptr) {
		fragment->references++;
	}
	loaded_shaders.push_back(internal);
	try {
		internal->reload(false);
	}
	catch (...) {
		destroy_internal();
		throw;
	}
}

Shader::~Shader()
{
	destroy_internal();
}

// Order matters: unbind while the program exists, delete the GL objects, leave the list, then drop
// the stage references. A shared stage's GL object goes only with its last reference. A second
// call does nothing once internal is null.
void Shader::destroy_internal()
{
	if (internal == nullptr) {
		return;
	}
	if (last_shader == internal) {
		internal->unbind(internal);
	}
	internal->release(false);
	loaded_shaders.erase(std::remove(loaded_shaders.begin(), loaded_shaders.end(), internal), loaded_shaders.end());
	drop_stage(internal->vertex);
	drop_stage(internal->fragment);
	delete internal;
	internal = nullptr;
}

void Shader::use()
{
	internal->use();
}

// Each attribute's location is looked up and enabled once. A pointer is sent again only when it
// differs from the last one sent. An attribute the program lacks, such as in_normal with
// vertex_source_2d, stays -1 and is looked up again on every call.
void Shader::set_opengl_attributes(float *position, float *normal, float *texcoord, float *colour)
{
	if (!internal->opengl) {
		return;
	}
	struct Attribute {
		const char *name;
		int *location;
		float **last;
		float *pointer;
		int components;
	};
	Attribute attributes[] = {
		{"in_position", &internal->position_location, &internal->last_position, position, 3},
		{"in_normal", &internal->normal_location, &internal->last_normal, normal, 3},
		{"in_texcoord", &internal->texcoord_location, &internal->last_texcoord, texcoord, 2},
		{"in_colour", &internal->colour_location, &internal->last_colour, colour, 4},
	};
	for (Attribute &a : attributes) {
		if (*a.location == -1) {
			int location = glGetAttribLocation_ptr(internal->program, a.name);
			if (location != -1) {
				*a.location = location;
				glEnableVertexAttribArray_ptr(location);
			}
		}
		if (*a.location != -1 && *a.last != a.pointer) {
			*a.last = a.pointer;
			glVertexAttribPointer_ptr(*a.location, a.components, GL_FLOAT, GL_FALSE, vertex_stride, a.pointer);
		}
	}
}

// glm matrices are column-major, so no transpose is asked for.
void Shader::set_matrix(std::string name, glm::mat4 &matrix)
{
	if (!internal->opengl) {
		return;
	}
	int location = internal->get_uniform_location(name);
	if (location != -1) {
		glUniformMatrix4fv_ptr(location, 1, GL_FALSE, glm::value_ptr(matrix));
	}
}

void Shader::set_float(std::string name, float value)
{
	if (!internal->opengl) {
		return;
	}
	int location = internal->get_uniform_location(name);
	if (location != -1) {
		glUniform1f_ptr(location, value);
	}
}

void Shader::set_int(std::string name, int value)
{
	if (!internal->opengl) {
		return;
	}
	int location = internal->get_uniform_location(name);
	if (location != -1) {
		glUniform1i_ptr(location, value);
	}
}

void Shader::set_bool(std::string name, bool value)
{
	set_int(name, value ? 1 : 0);
}

// Channels map from 0–255 to 0–1, e.g. 128 becomes about 0.502. Returns false when not OpenGL or
// when the uniform is absent.
bool Shader::set_colour(std::string name, SDL_Color colour)
{
	if (!internal->opengl) {
		return false;
	}
	int location = internal->get_uniform_location(name);
	if (location == -1) {
		return false;
	}
	float v[4] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
	glUniform4fv_ptr(location, 1, v);
	return true;
}

// count is the number of vectors, so values must hold components × count floats. Returns false for
// components outside 1–4.
bool Shader::set_float_vector(std::string name, int components, const float *values, int count)
{
	if (!internal->opengl || components < 1 || components > 4) {
		return false;
	}
	int location = internal->get_uniform_location(name);
	if (location == -1) {
		return false;
	}
	switch (components) {
	case 1: glUniform1fv_ptr(location, count, values); break;
	case 2: glUniform2fv_ptr(location, count, values); break;
	case 3: glUniform3fv_ptr(location, count, values); break;
	case 4: glUniform4fv_ptr(location, count, values); break;
	}
	return true;
}

void Shader::set_texture(std::string sampler, Image_Base *image, int unit)
{
	if (!internal->opengl) {
		return;
	}
	internal->set_texture(sampler, image, unit);
}

// 0 when the program is not built or has been released.
GLuint Shader::get_opengl_shader()
{
	return internal->program;
}

// Returns a copy of the shared slot list.
std::vector<std::pair<std::string, Image_Base *>> Shader::get_bound_images()
{
	return bound_images;
}

// Does nothing when unit 0 has no recorded texture; otherwise unit 0 is left as the active texture
// unit.
void Shader::rebind_opengl_texture0()
{
	if (opengl_texture0 != 0) {
		glActiveTexture_ptr(GL_TEXTURE0);
		glBindTexture_ptr(GL_TEXTURE_2D, opengl_texture0);
	}
}

// current_shader is cleared because its program no longer exists.
void Shader::release_all(bool flag)
{
	for (Internal *record : loaded_shaders) {
		record->release(flag);
	}
	tav::sprock::current_shader = nullptr;
}

// Rebuilds in creation order. A throw stops the walk, leaving the later records unbuilt.
void Shader::reload_all(bool flag)
{
	for (Internal *record : loaded_shaders) {
		record->reload(flag);
	}
}

void Shader::audit()
{
	tav::util::debugmsg("d3d_vertex_shader_count=%d\n", d3d_vertex_shader_count);
	tav::util::debugmsg("d3d_fragment_shader_count=%d\n", d3d_fragment_shader_count);
}

} // namespace tav::gfx
