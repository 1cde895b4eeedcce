// A library loaded at run time with a thread-local block of its own, like the OpenGL driver's.
extern "C" char *touch_block();

namespace {
thread_local char block[40] = {1};
}

extern "C" char *touch_block()
{
	block[1]++;
	return block;
}
