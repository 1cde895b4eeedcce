// Small maths the game's drawings share: pi as a float and a random fraction.
#pragma once

#include <numbers>

#include "sprock/mt19937ar.h"

// Pi as a float, for the drawings' angles.
inline constexpr float pi = std::numbers::pi_v<float>;

// A random fraction from 0 to 1 in steps of a thousandth, from the game's generator.
inline float unit_draw()
{
	return tav::util::rand(0, 1000) / 1000.0f;
}
