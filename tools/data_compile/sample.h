// Sound samples described as text: voices of filtered noise or plain waves, each with a
// pitch and a volume that glide through given points. Rendered and written as Ogg Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source.h"

namespace data_compile {

struct Sample_Voice {
	enum Kind { NOISE, SINE, SQUARE, SAW, TRIANGLE };
	Kind kind = NOISE;
	double start = 0, end = 0; // seconds
	// Points spread evenly over the voice, joined by straight lines. For noise the pitch is
	// the filter's cutoff (or centre, with band).
	std::vector<double> pitch{440};
	std::vector<double> volume{1};
	bool band = false;
	double vibrato_depth = 0, vibrato_rate = 0; // Hz of swing, swings per second
	int line = 0;
};

// The source:
//     rate <8000-48000>           frames per second (mono)
//     length <seconds>
//     seed <number>               (noise is the same on every build)
//     voice <noise|sine|square|saw|triangle> <from s> <to s>
//     pitch <Hz> [<Hz> ...]       (applies to the voice above it)
//     volume <0-1> [<0-1> ...]
//     band                        (noise: a band around the pitch instead of everything below it)
//     vibrato <Hz> <per second>
struct Sample_Source {
	int rate = 22050;
	double length = 1;
	uint32_t seed = 1;
	std::vector<Sample_Voice> voices;
};

Sample_Source read_sample(Source &source);
// The sound as values from -1 to 1, rate x length of them.
std::vector<float> render_sample(const Sample_Source &sample);
// A mono Ogg Vorbis stream of the values; the same values always give the same bytes.
std::string encode_ogg_vorbis(const std::vector<float> &values, int rate, int serial);
std::string compile_sample(const Sample_Source &sample);

} // namespace data_compile
