// Fuzz target: the WAV sample loader and the mixer playing what it loaded.
#include "sample_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::fuzz_sample("sample.wav", data, size);
	return 0;
}
