// GLSL programs: stages that programs may share, uniform setters by name, texture units,
// and release and rebuild of every program when the OpenGL context is lost.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tav::gfx {

class Image_Base;

class Shader {
public:
	// A hint kept with a stage; the GLSL 1.20 header does not use it.
	enum Precision {
		LOW = 1,
		MEDIUM = 2,
		HIGH = 3,
	};

	// One compilable stage. Programs that share it hold a reference each; the last one
	// to go deletes it, so a sharer never points at a freed stage.
	struct OpenGL_Shader {
		GLenum type = 0;
		Precision precision = LOW;
		GLuint shader = 0;
		std::string source;
		int references = 0;
	};

	// The record of one program that survives context loss.
	struct Internal {
		bool opengl = true;
		bool owns_vertex = false;
		bool owns_fragment = false;
		OpenGL_Shader *vertex = nullptr;
		OpenGL_Shader *fragment = nullptr;
		GLuint program = 0;
		int position_location = -1;
		int normal_location = -1;
		int texcoord_location = -1;
		int colour_location = -1;
		float *last_position = nullptr;
		float *last_normal = nullptr;
		float *last_texcoord = nullptr;
		float *last_colour = nullptr;
		std::map<std::string, int> uniform_locations;

		void use();
		void release(bool flag);
		void reload(bool flag);
		void unbind(Internal *previous);
		int get_uniform_location(const std::string &name);
		void set_texture(const std::string &sampler, Image_Base *image, int unit);
	};

	static void static_start();

	static OpenGL_Shader *load_opengl_vertex_shader(std::string source, Precision precision);
	static OpenGL_Shader *load_opengl_fragment_shader(std::string source, Precision precision);
	static std::string add_opengl_header(bool vertex, Precision precision, std::string source);
	static GLuint compile_opengl_vertex_shader(std::string source);
	static GLuint compile_opengl_fragment_shader(std::string source);
	static GLuint compile_opengl_shader(GLenum type, std::string source);

	// Registers and builds the program at once; a stage that does not compile or a program
	// that does not link throws, and the Shader is not made.
	Shader(OpenGL_Shader *vertex, OpenGL_Shader *fragment, bool owns_vertex, bool owns_fragment);
	~Shader();
	Shader(const Shader &) = delete;
	Shader &operator=(const Shader &) = delete;

	void use();
	void set_opengl_attributes(float *position, float *normal, float *texcoord, float *colour);
	void set_matrix(std::string name, glm::mat4 &matrix);
	void set_float(std::string name, float value);
	void set_int(std::string name, int value);
	void set_bool(std::string name, bool value);
	bool set_colour(std::string name, SDL_Color colour);
	bool set_float_vector(std::string name, int components, const float *values, int count);
	void set_texture(std::string sampler, Image_Base *image, int unit);
	GLuint get_opengl_shader();

	static std::vector<std::pair<std::string, Image_Base *>> get_bound_images();
	static void rebind_opengl_texture0();
	static void release_all(bool flag);
	static void reload_all(bool flag);
	static void audit();

	// Class-wide state.
	static std::vector<Internal *> loaded_shaders;
	static std::vector<std::pair<std::string, Image_Base *>> bound_images;
	static Internal *last_shader;
	static GLuint opengl_texture0;
	static int d3d_vertex_shader_count;
	static int d3d_fragment_shader_count;

	Internal *internal;

private:
	void destroy_internal();
};

namespace internal {
// The built-in GLSL texts (without the version header).
const char *vertex_source_2d();
const char *fragment_source_untextured();
const char *fragment_source_textured();
const char *vertex_source_model();
const char *fragment_source_model();
} // namespace internal

} // namespace tav::gfx
