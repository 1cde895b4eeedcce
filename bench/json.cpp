// Parsing and writing back a save-like JSON text of about 1 MB.
#include <benchmark/benchmark.h>

#include <string>

#include "sprock/json.h"

using tav::util::JSON;

namespace {

// Written the way the engine writes its save text: quoted keys, bare numbers,
// nested hashes and arrays, one member a line.
std::string save_like_text(size_t target)
{
	std::string text = "{\n\t\"game\": {\n\t\t\"version\": 1,\n\t\t\"milestones\": [";
	for (int i = 0; i < 200; i++)
		text += (i ? ", " : "") + std::to_string(i % 2);
	text += "],\n\t\t\"areas\": [\n";
	// Areas are added until the text reaches the target, so it overshoots by less than one area's
	// block of 20 entity lines; with 1 << 20 it ends just past 1 MB.
	for (int area = 0; text.size() < target; area++) {
		text += "\t\t\t{\n\t\t\t\t\"name\": \"area" + std::to_string(area) + "\",\n\t\t\t\t\"entities\": [\n";
		for (int e = 0; e < 20; e++) {
			text += "\t\t\t\t\t{\"name\": \"npc" + std::to_string(e) + "\", \"position\": [" +
			        std::to_string(e * 3) + ", " + std::to_string(area % 40) +
			        "], \"direction\": " + std::to_string(e % 4) +
			        ", \"solid\": true, \"dialogue\": \"text/dialogue/npc" + std::to_string(e) +
			        "/English.utf8\", \"speed\": 0.0625}" + (e < 19 ? ",\n" : "\n");
		}
		// Each area block ends with a comma, so a last, minimal area closes the array with no
		// comma after it.
		text += "\t\t\t\t]\n\t\t\t},\n";
	}
	text += "\t\t\t{\"name\": \"last\"}\n\t\t]\n\t}\n}";
	return text;
}

void BM_JSON_Parse_1MB(benchmark::State &state)
{
	const std::string text = save_like_text(1 << 20);
	for (auto _ : state) {
		// A new memory stream is made for each iteration, so every pass parses the whole text from
		// its start.
		SDL_RWops *stream = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
		JSON json(stream);
		benchmark::DoNotOptimize(json.get_root());
		SDL_RWclose(stream);
	}
	// Throughput is counted in bytes of the source text.
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JSON_Parse_1MB)->Unit(benchmark::kMillisecond);

void BM_JSON_To_String_1MB(benchmark::State &state)
{
	const std::string text = save_like_text(1 << 20);
	SDL_RWops *stream = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	// The text is parsed once, outside the loop, so only to_string on the parsed tree is timed.
	JSON json(stream);
	SDL_RWclose(stream);
	for (auto _ : state)
		benchmark::DoNotOptimize(json.get_root()->to_string(0));
	// These are source-text bytes, not the length of the written string, so the figure compares
	// with the parse benchmark's.
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JSON_To_String_1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
