// Model drawing: the skinned "Model" mesh through the vertex cache, one run of triangles per texture.
#include <algorithm>
#include <vector>

#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/model.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "sprock/vertex_cache.h"

namespace tav::gfx {

namespace {

bool is_white(SDL_Color colour)
{
	return colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
}

// Multiplies the colour floats of a vertex array by a tint for one draw and puts them back after.
class Scoped_Tint {
public:
	Scoped_Tint(float *vertices, int count, SDL_Color tint) : vertices(vertices), count(count)
	{
		if (is_white(tint)) {
			this->count = 0;
			return;
		}
		const float factor[4] = {tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f};
		saved.resize(size_t(4) * count);
		for (int i = 0; i < count; i++) {
			for (int c = 0; c < 4; c++) {
				saved[4 * i + c] = vertices[12 * i + 8 + c];
				vertices[12 * i + 8 + c] *= factor[c];
			}
		}
	}
	~Scoped_Tint()
	{
		for (int i = 0; i < count; i++) {
			for (int c = 0; c < 4; c++) {
				vertices[12 * i + 8 + c] = saved[4 * i + c];
			}
		}
	}
	Scoped_Tint(const Scoped_Tint &) = delete;
	Scoped_Tint &operator=(const Scoped_Tint &) = delete;

private:
	float *vertices;
	int count;
	std::vector<float> saved;
};

} // namespace

void Model::draw(SDL_Color colour, bool textured)
{
	if (!sprock::opengl) {
		return;
	}
	Node *mesh = find("Model");
	if (mesh == nullptr) {
		return;
	}
	float *vertices = calc_frame(instance->current_animation, get_current_frame());
	const int triangles = std::min(mesh->num_triangles, int(mesh->vertices.size() / 36));
	if (vertices == nullptr || triangles <= 0) {
		return;
	}
	Vertex_Cache *cache = Vertex_Cache::instance();

	const bool materials = int(mesh->triangle_materials.size()) >= triangles;
	if (textured && !mesh->textures.empty() && materials && sprock::model_shader != nullptr) {
		Shader *previous = sprock::current_shader;
		sprock::current_shader = sprock::model_shader;
		sprock::model_shader->use();
		sprock::model_shader->set_colour("tint", colour);
		update_projection();
		// One draw per run of triangles of one texture: a single run per texture when the
		// triangles come grouped by material, as the readers leave them.
		for (int start = 0; start < triangles;) {
			const int material = mesh->triangle_materials[start];
			int end = start + 1;
			while (end < triangles && mesh->triangle_materials[end] == material) {
				end++;
			}
			if (material >= 0 && material < int(mesh->textures.size())) {
				cache->start(mesh->textures[material].get(), false);
				cache->cache_3d_immediate(vertices + size_t(36) * start, end - start);
			}
			start = end;
		}
		sprock::current_shader = previous;
		if (previous != nullptr) {
			previous->use();
		}
		update_projection();
		return;
	}

	Scoped_Tint tint(vertices, 3 * triangles, colour);
	cache->start(false);
	cache->cache_3d_immediate(vertices, triangles);
}

void Model::draw()
{
	draw(sprock::white, false);
}

void Model::draw_tinted(SDL_Color colour)
{
	draw(colour, false);
}

void Model::draw_textured()
{
	draw(sprock::white, true);
}

void Model::draw_tinted_textured(SDL_Color colour)
{
	draw(colour, true);
}

} // namespace tav::gfx
