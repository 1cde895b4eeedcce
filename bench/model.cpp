// Models: reading the same skinned mesh from .X text and from vqm, and skinning it once per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "sprock/model.h"

using tav::gfx::Model;

namespace {

// A grid of quads (2 × cells² triangles) skinned to a chain of bones, each position weighted by the two
// bones nearest to it along x, with an animation of 30 keys that bends the chain.
std::string grid_model(int cells, int bones)
{
	std::ostringstream x;
	x << "xof 0303txt 0032\nFrame Model {\nMesh {\n" << (cells + 1) * (cells + 1) << ";\n";
	for (int j = 0; j <= cells; j++) {
		for (int i = 0; i <= cells; i++) {
			x << float(i) / cells << ";" << float(j) / cells << ";0;" << (i == cells && j == cells ? ";\n" : ",\n");
		}
	}
	x << 2 * cells * cells << ";\n";
	for (int j = 0; j < cells; j++) {
		for (int i = 0; i < cells; i++) {
			int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 2, d = a + cells + 1;
			bool last = i == cells - 1 && j == cells - 1;
			x << "3;" << a << "," << b << "," << c << ";,\n3;" << a << "," << c << "," << d << (last ? ";;\n" : ";,\n");
		}
	}
	for (int bone = 0; bone < bones; bone++) {
		std::vector<std::pair<int, float>> weights;
		for (int j = 0; j <= cells; j++) {
			for (int i = 0; i <= cells; i++) {
				float along = float(i) / cells * (bones - 1);
				float weight = 1.0f - std::abs(along - bone);
				if (weight > 0) {
					weights.push_back({j * (cells + 1) + i, weight});
				}
			}
		}
		x << "SkinWeights {\n\"B" << bone << "\";\n" << weights.size() << ";\n";
		for (size_t k = 0; k < weights.size(); k++) {
			x << weights[k].first << (k + 1 < weights.size() ? "," : ";") << "\n";
		}
		for (size_t k = 0; k < weights.size(); k++) {
			x << weights[k].second << (k + 1 < weights.size() ? "," : ";") << "\n";
		}
		x << "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n}\n";
	}
	x << "}\n}\nFrame Armature {\n";
	for (int bone = 0; bone < bones; bone++) {
		x << "Frame B" << bone << " {\n";
	}
	for (int bone = 0; bone <= bones; bone++) {
		x << "}\n";
	}
	x << "AnimationSet bend {\n";
	for (int bone = 0; bone < bones; bone++) {
		x << "Animation {\n{B" << bone << "}\n";
		const char *lists[3] = {"0;", "1;", "2;"};
		for (int type = 0; type < 3; type++) {
			x << "AnimationKey {\n" << lists[type] << "\n30;\n";
			for (int k = 0; k < 30; k++) {
				x << k << ";";
				if (type == 0) {
					float half = 0.01f * k;
					x << "4;" << std::cos(half) << ",0,0," << std::sin(half) << ";;";
				}
				else {
					x << (type == 1 ? "3;1,1,1;;" : "3;0.1,0,0;;");
				}
				x << (k < 29 ? ",\n" : ";\n");
			}
			x << "}\n";
		}
		x << "}\n";
	}
	x << "}\n";
	return x.str();
}

// The grid as a .X file and as a vqm file in the temporary folder, made once.
struct Files {
	std::string x_path, vqm_path;

	Files()
	{
		const std::string base = "/tmp/ferrowyn-bench-model-" + std::to_string(getpid());
		x_path = base + ".x";
		vqm_path = base + ".vqm";
		std::FILE *file = std::fopen(x_path.c_str(), "wb");
		const std::string text = grid_model(40, 8);
		std::fwrite(text.data(), 1, text.size(), file);
		std::fclose(file);
		Model(x_path, true).save_binary_model(vqm_path);
	}
	~Files()
	{
		std::remove(x_path.c_str());
		std::remove(vqm_path.c_str());
	}
};

const Files &files()
{
	static Files made;
	return made;
}

void read_text(benchmark::State &state)
{
	const std::string &path = files().x_path;
	for (auto _ : state) {
		Model model(path, true);
		benchmark::DoNotOptimize(model.nodes.data());
	}
}
BENCHMARK(read_text)->Unit(benchmark::kMillisecond);

void read_vqm(benchmark::State &state)
{
	const std::string &path = files().vqm_path;
	for (auto _ : state) {
		Model model(path, true);
		benchmark::DoNotOptimize(model.nodes.data());
	}
}
BENCHMARK(read_vqm)->Unit(benchmark::kMillisecond);

// One drawn frame's CPU work: posing the skeleton and skinning 9,600 vertices of up to two bones each.
void skin_frame(benchmark::State &state)
{
	Model model(files().vqm_path, true);
	model.set_animation("bend", nullptr, nullptr);
	int k = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(model.calc_frame("bend", k));
		k = (k + 1) % 30;
	}
	state.SetItemsProcessed(state.iterations() * model.find("Model")->num_vertices);
}
BENCHMARK(skin_frame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
