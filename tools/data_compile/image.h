// Single pictures written as text (the mouse cursor, the window icon, battle backgrounds).
#pragma once

#include <string>

#include "pixels.h"
#include "source.h"

namespace data_compile {

// The source:
//     size <width> <height>
//     [scale <factor>]        (each pixel drawn factor x factor in the file)
//     legend ... end
//     pixels
//     <height rows of width characters>
Picture read_image(Source &source);

} // namespace data_compile
