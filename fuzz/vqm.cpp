// Fuzz target: the vqm reader (the input follows the 4-byte tag).
#include "model_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::fuzz_model("vqm ", data, size);
	return 0;
}
