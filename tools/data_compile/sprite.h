// Sprites written as text: frames drawn as grids, and animations naming frames with
// their durations. Compiled into a sprite folder (sprite.json, and a JSON description and
// a TGA sheet per animation).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pixels.h"
#include "source.h"

namespace data_compile {

struct Sprite_Frame_Use {
	std::string frame;
	int duration = 0;
};

struct Sprite_Animation {
	std::string name;
	std::vector<Sprite_Frame_Use> frames;
	int line = 0;
};

// The source:
//     legend ... end
//     size <width> <height>          (of the frames that follow)
//     frame <name>
//     <height rows of width characters>
//     frame <name> = mirror <frame>  (flipped left to right)
//     anim <name> <frame> <ms> [<frame> <ms> ...]
// The first animation is the one a new sprite shows.
struct Sprite_Source {
	std::map<std::string, Picture> frames;
	std::vector<Sprite_Animation> animations;
};

Sprite_Source read_sprite(Source &source);
// The sprite folder's files by their names in it ("sprite.json", "walk_s.json", "walk_s.tga").
std::map<std::string, std::string> compile_sprite(const Sprite_Source &sprite, const Palette &palette);

} // namespace data_compile
