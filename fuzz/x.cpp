// Fuzz target: the .X text reader (the input follows the 16-byte text header).
#include "model_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::fuzz_model("xof 0303txt 0032", data, size);
	return 0;
}
