// 3D models: node trees with meshes, skin weights and skeletal animations, read from .X text or vqm.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tav::gfx {

class Image;

// A small skinned model for 3D effects over the 2D game. The node named "Model" is the mesh that is
// animated and drawn; the node named "Armature" roots the skeleton that the animations move.
//
// Vertex arrays hold 12 floats per vertex (position 3, normal 3, texture coordinates 2, colour 4), the
// vertex cache's own layout, three vertices per triangle.
class Model {
public:
	// The layout of the vertex arrays: floats per vertex, and per triangle.
	static constexpr int floats_per_vertex = 12;
	static constexpr int floats_per_triangle = 3 * floats_per_vertex;

	// One bone's influence on one mesh.
	struct Weights {
		std::string name;	  // the bone (node) these weights follow
		std::vector<float> values; // one weight per vertex of the mesh; 0 = no influence
		glm::mat4 offset{1.0f};	  // takes a bind-pose position into the bone's space
	};

	// One animation track: the keyed local transforms of one node in one animation.
	struct Bone {
		std::string name;
		std::vector<glm::mat4> frames;
		glm::mat4 combined{1.0f}; // the node's transform at the frame most recently posed
	};

	// The skin weights that move one vertex and, entry for entry, the current animation's tracks for
	// the same bones. A track entry is null when the animation does not move that bone.
	struct Influence {
		std::vector<Weights *> weights;
		std::vector<Bone *> bones;
	};

	struct Animation {
		std::string name;
		std::map<std::string, std::unique_ptr<Bone>> bones; // tracks by node name
		bool precalculated = false;
		int precalculated_rate = 0; // precalculated vertex arrays per second of animation
	};

	// A model's animation state; the class-wide registry reaches it to advance its clock.
	struct Instance {
		std::map<std::string, std::unique_ptr<Animation>> animations;
		std::string current_animation;
		void (*end_callback)(void *) = nullptr;
		void *end_callback_data = nullptr;
		bool running = false;
		int32_t elapsed = 0;	   // milliseconds; unsigned where it is divided
		int ticks_per_second = 60; // animation keys per second of animation
	};

	// One frame of the model file: a named transform with an optional mesh and child frames.
	class Node {
	public:
		Node();
		~Node();
		Node(const Node &) = delete;
		Node &operator=(const Node &) = delete;

		// This node or the first node of its subtree (depth-first, in order) with exactly this name.
		Node *find(const std::string &name);
		// Poses this subtree for key k of an animation below the parent's transform.
		void animate(Animation *animation, int k, const glm::mat4 *parent);

		std::string name;
		Node *parent = nullptr;
		glm::mat4 transform{1.0f};
		std::vector<float> vertices;	       // bind pose, num_vertices × 12 floats
		std::vector<float> animated_vertices;  // the array drawn; positions rewritten per frame
		std::vector<int> triangle_materials;   // material of each triangle, empty without materials
		std::vector<std::string> texture_names; // data path of each material's texture
		std::vector<std::unique_ptr<Image>> textures; // one per material while textures are loaded
		int num_triangles = 0;
		int num_vertices = 0;
		std::vector<Influence> influences; // one per vertex
		std::vector<std::unique_ptr<Weights>> weights;
		std::vector<std::unique_ptr<Node>> children;
		glm::vec3 min;
		glm::vec3 max;
	};

	Model();
	// Loads "gfx/models/" + filename from the data files, or filename itself from the file system
	// with absolute_path. Throws the tav::util::Error family when the file is missing or bad.
	Model(std::string filename, bool absolute_path);
	~Model();
	Model(const Model &) = delete;
	Model &operator=(const Model &) = delete;

	void read(std::string filename, bool absolute_path);

	// Empties the registry of loaded models; once per process, before any model is loaded.
	static void static_start();
	// One logic tick of every registered running animation clock.
	static void update_all();

	std::vector<Node *> get_nodes();
	// The first node with exactly this name: earlier trees first, parents before children.
	Node *find(const std::string &name);
	// Appends a top-level node; the model takes it over.
	void add_node(std::unique_ptr<Node> node);

	// ---- animation ----
	void set_animation(const std::string &name, void (*callback)(void *), void *data);
	Animation *get_animation(const std::string &name);
	std::string get_current_animation();
	// The current key index: 0 without an animation, -1 when the current name is unknown.
	int get_current_frame();
	void reset();
	void start();
	void stop();
	// Skins the "Model" node for key k of the named animation ("" = bind pose) and returns the vertex
	// array that holds the result, or null when there is nothing to compute.
	float *calc_frame(const std::string &name, int k);
	void precalculate_animation(const std::string &name, int rate);
	void precalculate_animations(int rate);

	// ---- drawing, with the current matrices ----
	// Draws the "Model" node at the current key: textured through the model shader, tinted by colour,
	// or untextured with the current shader and its vertex colours multiplied by colour.
	void draw(SDL_Color colour, bool textured);
	void draw();
	void draw_tinted(SDL_Color colour);
	void draw_textured();
	void draw_tinted_textured(SDL_Color colour);

	// ---- vqm ----
	// Writes the model as a vqm file; false when the file cannot be written whole.
	bool save_binary_model(std::string path);

	std::vector<std::unique_ptr<Node>> nodes;
	std::unique_ptr<Instance> instance;
	std::map<std::string, std::vector<std::vector<float>>> precalculated_frames;

	// Path a model was opened from -> its animation state; the latest model of a path wins.
	static std::map<std::string, Instance *> loaded_models;
	// Whether loading makes the texture images (which needs the OpenGL context). Read when a model is
	// loaded; tools and tests that only need the data turn it off around the load.
	static bool load_textures;

	// Readers of the two file forms; each gets the bytes behind the magic. They throw LoadError.
	void read_text_model(const unsigned char *data, size_t size);
	void read_binary_model(const unsigned char *data, size_t size);

	// Limits that keep a damaged or hostile file from exhausting the stack or memory.
	static constexpr size_t max_file_size = 64 * 1024 * 1024;
	static constexpr int max_depth = 64;
	static constexpr int max_triangles = 1 << 20;
	static constexpr size_t max_name_length = 1024;

	// A texture name from a model file is a relative path inside the data files: no leading '/', no
	// "." or ".." parts, no empty parts, no backslashes or control characters.
	static bool is_safe_texture_path(const std::string &path);

private:
	// Writes bind-pose positions or skinned positions for key k into out (num_vertices × 12 floats).
	void compute_frame(Node *mesh, Animation *animation, int k, float *out);
};

} // namespace tav::gfx
