// 3D models described as text: a skeleton of bones, simple solid shapes hung on them, and
// animations that turn and move the bones key by key. Compiled into the engine's vqm form.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "source.h"

namespace tav::gfx {
class Model;
}

namespace data_compile {

// The source:
//     ticks <keys per second>                       (30 without)
//     light <x> <y> <z>                             (optional: shading from that direction is
//                                                    baked into the colours)
//     colour <name> <r> <g> <b> [<a>]               (0-255)
//     bone <name> <parent | -> <x> <y> <z>          (its pivot, in model space)
//     box <bone | -> <colour> <centre x y z> <size x y z>
//     ball <bone | -> <colour> <centre x y z> <radius x y z> <bands 2-32>
//     cone <bone | -> <colour> <base x y z> <tip x y z> <radius> <sides 3-64>
//     sheet <bone | -> <colour> <x y z> <x y z> <x y z> [<x y z> ...]
//                                                   (a thin surface seen from both sides)
//     anchor <vertex> <bone | -> <x> <y> <z>        (a hidden point: vertex number <vertex> of
//                                                    the mesh lies there and moves with the bone)
//     animation <name> <frames>
//     turn <bone> <x|y|z> <frame> <degrees> [<frame> <degrees> ...]
//     swing <bone> <x|y|z> <degrees> <period in frames> [<phase in degrees>]
//     move <bone> <frame> <dx> <dy> <dz> [<frame> <dx> <dy> <dz> ...]
// turn, swing and move belong to the animation above them; keys are joined by straight
// lines and held before the first and after the last. The mesh is the node "Model", the
// bones hang under the node "Armature".
struct Model_Motion {
	enum Kind { TURN, SWING, MOVE };
	Kind kind = TURN;
	int axis = 0; // x, y, z
	// TURN: (frame, degrees); MOVE: (frame, dx, dy, dz); SWING: degrees, period, phase.
	std::vector<std::array<double, 4>> keys;
	double amplitude = 0, period = 1, phase = 0;
};

struct Model_Bone {
	std::string name;
	int parent = -1;
	std::array<float, 3> pivot{};
};

struct Model_Animation {
	std::string name;
	int frames = 0;
	std::vector<std::pair<int, Model_Motion>> motions; // by bone index, in source order
};

struct Model_Source {
	int ticks = 30;
	bool lit = false;
	std::array<float, 3> light{};
	std::vector<Model_Bone> bones;
	// The mesh: 12 floats a vertex (position, normal, texture coordinates, premultiplied
	// colour) and the bone of each vertex (-1 for none).
	std::vector<float> vertices;
	std::vector<int> vertex_bones;
	std::vector<Model_Animation> animations;
};

Model_Source read_model(Source &source);
// The model as the engine holds it.
std::unique_ptr<tav::gfx::Model> build_model(const Model_Source &model);
// The vqm bytes.
std::string compile_model(const Model_Source &model);

} // namespace data_compile
