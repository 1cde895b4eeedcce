// Building widget trees in the widget library's tests.
#pragma once

#include "wulx3/widget.h"

// Makes child the last child of parent (whose tree owns it from then on) and returns it.
template <typename T> T *add(WULX_Widget *parent, T *child)
{
	child->set_parent(parent);
	return child;
}
