// A callback for the tests of the calls a sprite makes: each call counts one in the int it is given.
#pragma once

inline void count_call(void *data)
{
	++*static_cast<int *>(data);
}
