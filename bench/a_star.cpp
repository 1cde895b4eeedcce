// A* across a 128 x 128 maze whose only route winds through most of it.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sprock/a_star.h"

using tav::util::A_Star;
using tav::util::Point;
using tav::util::Size;

namespace {

// A perfect maze (one route between any two cells) carved by a depth-first walk
// with a fixed seed: cells on odd coordinates, walls between them.
class Maze : public tav::util::Solid_Map {
public:
	explicit Maze(int size) : size(size), solid(size * size, true)
	{
		std::mt19937 random(12345);
		std::vector<Point<int>> stack = {{1, 1}};
		set_free({1, 1});
		while (!stack.empty()) {
			Point<int> at = stack.back();
			std::vector<Point<int>> next;
			for (Point<int> step :
			     {Point<int>{0, -2}, Point<int>{-2, 0}, Point<int>{2, 0}, Point<int>{0, 2}}) {
				Point<int> to = at + step;
				if (to.x > 0 && to.y > 0 && to.x < size - 1 && to.y < size - 1 && is_solid(-1, to))
					next.push_back(to);
			}
			if (next.empty()) {
				stack.pop_back();
				continue;
			}
			Point<int> to = next[random() % next.size()];
			set_free({(at.x + to.x) / 2, (at.y + to.y) / 2});
			set_free(to);
			stack.push_back(to);
		}
	}

	Size<int> get_size() const override { return {size, size}; }
	bool is_solid(int, Point<int> cell) const override
	{
		if (cell.x < 0 || cell.y < 0 || cell.x >= size || cell.y >= size)
			return true;
		return solid[cell.y * size + cell.x];
	}

private:
	void set_free(Point<int> cell) { solid[cell.y * size + cell.x] = false; }

	int size;
	std::vector<bool> solid;
};

void BM_A_Star_Maze_128(benchmark::State &state)
{
	Maze maze(128);
	A_Star a_star(&maze, {}, {});
	size_t length = 0;
	for (auto _ : state) {
		auto path = a_star.find_path({1, 1}, {125, 125});
		length = path.size();
		benchmark::DoNotOptimize(path);
	}
	if (length == 0)
		state.SkipWithError("no path through the maze");
	state.counters["path_length"] = static_cast<double>(length);
}
BENCHMARK(BM_A_Star_Maze_128)->Unit(benchmark::kMillisecond);

// The same map with nothing in the way but the edge: the search runs straight.
void BM_A_Star_Open_128(benchmark::State &state)
{
	class Open : public tav::util::Solid_Map {
		Size<int> get_size() const override { return {128, 128}; }
		bool is_solid(int, Point<int> c) const override
		{
			return c.x < 0 || c.y < 0 || c.x >= 128 || c.y >= 128;
		}
	} open;
	A_Star a_star(&open, {}, {});
	for (auto _ : state)
		benchmark::DoNotOptimize(a_star.find_path({0, 0}, {127, 127}));
}
BENCHMARK(BM_A_Star_Open_128)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
