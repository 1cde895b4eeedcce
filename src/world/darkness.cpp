// Darkness and torchlight: the tileable darkness images, their drawing and drift, and the
// torch and beam lighting drawn at twice the resolution through the depth buffer.
#include "world/darkness.h"

#include <glm/glm.hpp>

#include <cmath>
#include <random>
#include <utility>

#include "core/general.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mt19937ar.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "world/area_hooks.h"

using tav::util::Point;
using tav::util::Size;

namespace {

// The starting grid and the doubling rounds that make it 512 x 256.
constexpr int grid_rows = 16;
constexpr int grid_columns = 32;
constexpr int doubling_rounds = 4;
// The largest cell after the rounds (9 x 9 x 9 x 9) plus one: cells fall into three bands.
constexpr double cell_bands_divisor = 6562.0;

// Z offsets of the lighting: under the platform's projection a more negative z lies deeper, so
// with the "less" test the beam marks and torch discs keep the darkness out, and the coloured
// beams pass over everything.
constexpr float beam_mark_z = -0.025f;
// Each entry of the primitives list is a depth offset held in tav::sprock::z_add while one kind of
// shape is drawn.
constexpr float torch_disc_z = -0.05f;
// Darkness has the same z as the torch discs, so over a disc its depth equals the stored one and
// fails the strict less test.
constexpr float darkness_z = -0.05f;
constexpr float beam_colour_z = -0.02f;
constexpr int light_segments = 6;

// The hh3 light band: clear up to this column, fading in up to the next, faint colour beyond.
constexpr int band_clear_until = 30;
// Both are tile columns: each is multiplied by tile_size and measured from the map's left edge at
// offset.x. With 16-pixel tiles, the fade runs from 480 to 608 pixels in.
constexpr int band_full_from = 38;

using Grid = std::vector<int>;

// Each new cell is the sum of the nine old cells under its 3 x 3 neighbourhood in the doubled
// grid, wrapping at every edge. For new row 0, the rows read are the last old row, 0 and 0. Four
// rounds on 0/1 cells give sums up to 9^4 = 6561.
Grid double_grid(const Grid &old, int rows, int columns)
{
	const int h = rows * 2;
	const int w = columns * 2;
	Grid grid(static_cast<size_t>(h * w));
	for (int i = 0; i < h; i++) {
		const int near_rows[3] = {((i - 1 + h) % h) / 2, i / 2, ((i + 1) % h) / 2};
		for (int j = 0; j < w; j++) {
			const int near_columns[3] = {((j - 1 + w) % w) / 2, j / 2, ((j + 1) % w) / 2};
			int sum = 0;
			for (int r : near_rows) {
				for (int c : near_columns) {
					sum += old[static_cast<size_t>(r * columns + c)];
				}
			}
			grid[static_cast<size_t>(i * w + j)] = sum;
		}
	}
	return grid;
}

SDL_Color beam_colour()
{
	const SDL_Color p = tav::sprock::palette[12];
	SDL_Color beam = make_translucent(p, 0.1f);
	// The alpha is set to 25 outright, whatever make_translucent gave.
	beam.a = 25;
	return beam;
}

// Keeps the render target, the matrices and the depth offset of the caller, and gives them back.
class Draw_State_Keeper {
public:
	// A null target is taken to mean the backbuffer, as the destructor reads it.
	Draw_State_Keeper() : target(tav::gfx::get_target_image()) { tav::gfx::get_matrices(modelview, projection); }
	~Draw_State_Keeper()
	{
		// The depth offset is set to 0 on the way out.
		tav::sprock::z_add = 0.0f;
		if (target) {
			tav::gfx::set_target_image(target);
		}
		else {
			tav::gfx::set_target_backbuffer();
		}
		tav::gfx::set_matrices(modelview, projection);
		tav::gfx::update_projection();
	}
	Draw_State_Keeper(const Draw_State_Keeper &) = delete;
	Draw_State_Keeper &operator=(const Draw_State_Keeper &) = delete;

private:
	tav::gfx::Image *target;
	glm::mat4 modelview{1.0f};
	glm::mat4 projection{1.0f};
};

float random_fraction()
{
	// Steps of 1/1000, drawn through tav::util::rand rather than a local generator, so the flicker
	// changes with every draw.
	return static_cast<float>(tav::util::rand(0, 1000)) / 1000.0f;
}

} // namespace

namespace world {

std::vector<unsigned char> darkness_pixels(int seed, float base_alpha, SDL_Color colour)
{
	// The same generator as the platform's, seeded alone: the picture depends on the seed only
	// and the game's own random sequence goes on untouched.
	std::mt19937 generator(static_cast<uint32_t>(seed));
	auto draw = [&generator](int lo, int hi) { return tav::util::range_from_draw(generator(), lo, hi); };

	int rows = grid_rows;
	int columns = grid_columns;
	Grid grid(static_cast<size_t>(rows * columns));
	auto cell = [&grid, &columns](int x, int y) -> int & { return grid[static_cast<size_t>(y * columns + x)]; };
	for (int y = 0; y < rows; y++) {
		// One draw fills two neighbouring columns, so the first noise comes in 2-wide blocks.
		// columns is even, so x + 1 stays in range.
		for (int x = 0; x < columns; x += 2) {
			const int v = draw(0, 1);
			cell(x, y) = v;
			cell(x + 1, y) = v;
		}
	}
	// Edges that match when copies are laid side by side: one corner value, row ends, column ends.
	const Point<int> corners[4] = {{0, 0}, {columns - 1, 0}, {0, rows - 1}, {columns - 1, rows - 1}};
	// One corner is picked at random, and all four take its value, so the corners agree when
	// copies are laid side by side.
	const Point<int> chosen = corners[draw(0, 3)];
	const int corner_value = cell(chosen.x, chosen.y);
	for (const Point<int> &c : corners) {
		cell(c.x, c.y) = corner_value;
	}
	for (int y = 1; y < rows - 1; y++) {
		// For each inner row, one end's value is copied to the other. Rows 0 and rows - 1 are
		// skipped because their ends are corners, which are already set.
		const int v = draw(0, 1) == 1 ? cell(columns - 1, y) : cell(0, y);
		cell(0, y) = v;
		cell(columns - 1, y) = v;
	}
	for (int x = 1; x < columns - 1; x++) {
		// In each inner column, either the top value goes to the bottom or the bottom to the top,
		// at random.
		if (draw(0, 1) == 0) {
			cell(x, rows - 1) = cell(x, 0);
		}
		else {
			cell(x, 0) = cell(x, rows - 1);
		}
	}
	for (int round = 0; round < doubling_rounds; round++) {
		// The grid doubles each round, from 16 x 32 to 32 x 64, 64 x 128, 128 x 256 and 256 x 512
		// (rows by columns).
		grid = double_grid(grid, rows, columns);
		rows *= 2;
		columns *= 2;
	}

	std::vector<unsigned char> pixels(grid.size() * 4);
	for (size_t i = 0; i < grid.size(); i++) {
		// The band is truncated to 0 to 2: a sum of 3000 gives 3000 / 6562 * 3 ≈ 1.37, so band 1.
		const int band = static_cast<int>(grid[i] / cell_bands_divisor * 3.0);
		// Bands 0, 1 and 2 add 0, 63 (63.5 truncated) and 127. With base_alpha 0.25, band 2 gives
		// 127 + 63.75, stored as 190.
		const int alpha = static_cast<int>(std::trunc(band * 127 * 0.5) + base_alpha * 255.0f);
		// The colour is premultiplied by the alpha: r = 200 at alpha 126 gives 98.
		const float b = alpha / 255.0f;
		pixels[i * 4 + 0] = static_cast<unsigned char>(b * colour.r);
		pixels[i * 4 + 1] = static_cast<unsigned char>(b * colour.g);
		pixels[i * 4 + 2] = static_cast<unsigned char>(b * colour.b);
		pixels[i * 4 + 3] = static_cast<unsigned char>(alpha);
	}
	return pixels;
}

Point<float> torch_centre(Point<float> offset, Point<float> tile, int tile_size)
{
	// The torch sits at the horizontal middle of the tile and a third of the way down, where
	// tile_size / 3 is integer division. With 16-pixel tiles, tile (2,3) and offset 0, this gives
	// (39.5, 53).
	return {offset.x + tile_size * tile.x + (tile_size / 2 - 0.5f), offset.y + tile_size * tile.y + tile_size / 3};
}

Point<float> beam_end(Point<float> offset, Point<float> tile, int tile_size)
{
	// The same x as torch_centre but halfway down: the same tile gives (39.5, 56).
	return {offset.x + tile_size * tile.x + (tile_size / 2 - 0.5f), offset.y + tile_size * tile.y + tile_size * 0.5f};
}

int darkness_tile_start(float drift, float offset, int size)
{
	// Take drift 0, offset 600 and size 512. shifted is 0 - 512 + 600 = 88, and the % gives -88,
	// which the check below turns into 424. Drift 300.5 with offset -10 gives shifted -222 and
	// start 222.
	const float shifted = static_cast<float>(static_cast<int>(drift) % size - size) + offset;
	int start = (-static_cast<int>(shifted)) % size;
	// A map drawn to the right of the screen's edge would otherwise leave a strip uncovered.
	if (start < 0) {
		start += size;
	}
	return start;
}

} // namespace world

std::unique_ptr<tav::gfx::Image> gen_hh_darkness(int seed, float base_alpha, SDL_Color colour)
{
	const std::vector<unsigned char> pixels = world::darkness_pixels(seed, base_alpha, colour);
	// The vector is freed on return, so the Image is built on its own new[] copy of the pixels.
	auto *kept = new unsigned char[pixels.size()];
	std::copy(pixels.begin(), pixels.end(), kept);
	return std::make_unique<tav::gfx::Image>(kept, world::darkness_image_size, true);
}

// ---- the darkness of a dark room ----

void Area_Hooks_Ferrowyn::make_darkness(int seed_a, int seed_b, SDL_Color colour)
{
	// The recipe is kept so that found_device can rebuild the same images after the device is
	// lost.
	darkness_recipe = Darkness_Recipe{{seed_a, seed_b}, colour};
	// The first layer carries a base alpha of 0.25, the second none. The second starts 128 x 64
	// pixels off, so the two layers don't line up.
	darkness_images[0] = gen_hh_darkness(seed_a, 0.25f, colour);
	darkness_images[1] = gen_hh_darkness(seed_b, 0.0f, colour);
	darkness_offsets[0] = {0.0f, 0.0f};
	darkness_offsets[1] = {128.0f, 64.0f};
}

void Area_Hooks_Ferrowyn::drift_darkness()
{
	// The two layers move in opposite directions, 0.04 across and 0.02 down per call.
	darkness_offsets[0].x += 0.04f;
	darkness_offsets[0].y += 0.02f;
	darkness_offsets[1].x -= 0.04f;
	darkness_offsets[1].y -= 0.02f;
}

void Area_Hooks_Ferrowyn::lost_device()
{
	// torch_work_image is left null here. draw_torches builds it again on its next outer pass,
	// since it checks for null.
	torch_work_image.reset();
	darkness_images[0].reset();
	darkness_images[1].reset();
}

void Area_Hooks_Ferrowyn::found_device()
{
	if (!darkness_recipe) {
		return; // not a dark room
	}
	// make_darkness resets both offsets, so the drift so far is saved and put back. The same seeds
	// give the same pictures.
	const Point<float> kept[2] = {darkness_offsets[0], darkness_offsets[1]};
	const Darkness_Recipe recipe = *darkness_recipe;
	make_darkness(recipe.seeds[0], recipe.seeds[1], recipe.colour);
	darkness_offsets[0] = kept[0];
	darkness_offsets[1] = kept[1];
}

void Area_Hooks_Ferrowyn::draw_darkness(Point<float> offset, float alpha)
{
	// All four channels are equal because the pixels are premultiplied: the tint scales colour and
	// alpha alike. For example, alpha 0.5 gives 127.
	const auto t = static_cast<unsigned char>(static_cast<unsigned>(alpha * 255.0f));
	const SDL_Color tint{t, t, t, t};
	const Size<int> screen = tav::sprock::screen_size;
	for (int i = 0; i < 2; i++) {
		tav::gfx::Image *image = darkness_images[i].get();
		// The layer is null before make_darkness and after lost_device, and is then skipped.
		if (!image) {
			continue;
		}
		const Size<int> size = image->size;
		const int sx = world::darkness_tile_start(darkness_offsets[i].x, offset.x, size.w);
		const int sy = world::darkness_tile_start(darkness_offsets[i].y, offset.y, size.h);
		// The two extra tiles cover the partial tiles at each end, since the start shifts the grid
		// by up to a whole tile.
		const int columns = screen.w / size.w + 2;
		const int rows = screen.h / size.h + 2;
		image->start_batch();
		for (int r = 0; r < rows; r++) {
			for (int c = 0; c < columns; c++) {
				image->draw_tinted(tint, Point<float>(static_cast<float>(c * size.w - sx),
				                                      static_cast<float>(r * size.h - sy)));
			}
		}
		image->end_batch();
	}
}

void Area_Hooks_Ferrowyn::draw_beam(Point<float> from, Point<float> to, float radius, bool cone)
{
	const SDL_Color light = beam_colour();
	tav::gfx::draw_filled_circle(light, to, radius, light_segments);
	// Only from.y is read: the cone is centred on to.x, is half the radius wide at the top and the
	// full radius wide at the bottom, and is built from the two triangles below.
	if (!cone) {
		return;
	}
	const Point<float> top_left{to.x - radius / 2, from.y};
	const Point<float> top_right{to.x + radius / 2, from.y};
	const Point<float> bottom_left{to.x - radius, to.y};
	const Point<float> bottom_right{to.x + radius, to.y};
	tav::gfx::draw_filled_triangle(light, top_left, top_right, bottom_right);
	tav::gfx::draw_filled_triangle(light, bottom_left, bottom_right, top_left);
}

void Area_Hooks_Ferrowyn::draw_torches(SDL_Color colour, Point<float> offset, std::vector<Point<float>> torches,
                                       std::vector<Point<float>> beams, bool use_darkness, int depth,
                                       bool light_band)
{
	const int ts = tav::sprock::tile_size;
	const Size<int> screen = tav::sprock::screen_size;
	std::unique_ptr<Draw_State_Keeper> keeper;
	// Depth 0 is the outer call, which prepares the doubled work image. Depth 1 is the nested call
	// at its end, which draws into the same target.
	if (depth == 0) {
		// The work image is rebuilt when the screen size differs from the one it was made for, or
		// after lost_device dropped it.
		if (!torch_work_image || work_size != screen) {
			torch_work_image.reset();
			const bool had_depth = tav::gfx::Image_Base::create_depth_buffer;
			// create_depth_buffer is a shared flag: it is switched on only while this image is
			// made, then put back.
			tav::gfx::Image_Base::create_depth_buffer = true;
			torch_work_image = std::make_unique<tav::gfx::Image>(Size<int>{screen.w * 2, screen.h * 2});
			tav::gfx::Image_Base::create_depth_buffer = had_depth;
			work_size = screen;
		}
		keeper = std::make_unique<Draw_State_Keeper>();
		tav::gfx::set_target_image(torch_work_image.get());
		tav::gfx::set_default_projection(torch_work_image->size, Point<int>{0, 0}, 2.0f);
		tav::gfx::update_projection();
		// The work image is cleared only in the outer pass; the nested pass draws over what the
		// outer one left.
		tav::gfx::clear(tav::sprock::transparent);
	}

	std::vector<float> radii;
	for (size_t i = 0; i < torches.size(); i++) {
		// Each radius is drawn from the start: torch_radius plus up to 1.5 times torch_flicker.
		radii.push_back(torch_radius + torch_flicker * 1.5f * random_fraction());
	}
	float beam_r = beam_radius;
	if (depth == 1) {
		// The nested pass narrows the beams by a quarter of torch_radius plus a fresh share of
		// torch_flicker.
		beam_r -= torch_radius * 0.25f + torch_flicker * random_fraction();
	}
	std::vector<Point<float>> beam_ends;
	for (const Point<float> &b : beams) {
		beam_ends.push_back(world::beam_end(offset, b, ts));
	}

	// The beams and torch discs go into the depth buffer only.
	tav::gfx::enable_depth_test(true);
	tav::gfx::enable_depth_write(true);
	// Depth is cleared in each pass, so the nested pass marks only its own, smaller lights.
	tav::gfx::clear_depth_buffer(1.0f);
	tav::gfx::set_depth_mode(tav::gfx::COMPARE_LESS);
	// With colour writes off, the beam and disc marks change only the depth buffer.
	tav::gfx::enable_colour_write(false);

	tav::sprock::z_add = beam_mark_z;
	tav::gfx::draw_primitives_start();
	for (const Point<float> &end : beam_ends) {
		draw_beam(offset, end, beam_r, true);
	}
	tav::gfx::draw_primitives_end();

	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	// The band is drawn only in the outer pass and only with a tilemap, with the depth test off
	// and colour on. It is transparent left of clear_x and faint right of full_x, and two
	// triangles with per-vertex colours fade between them over the map's full height.
	if (depth == 0 && light_band && map) {
		const Size<int> m = map->get_size();
		const float height = static_cast<float>(m.h * ts);
		const SDL_Color p = tav::sprock::palette[18];
		const SDL_Color faint = make_translucent(p, 0.1f);
		const SDL_Color clear = tav::sprock::transparent;
		const float clear_x = offset.x + band_clear_until * ts;
		const float full_x = offset.x + band_full_from * ts;
		tav::gfx::enable_depth_test(false);
		tav::gfx::enable_colour_write(true);
		tav::gfx::draw_primitives_start();
		tav::gfx::draw_filled_rectangle(clear, offset, Size<float>(static_cast<float>(band_clear_until * ts), height));
		tav::gfx::draw_filled_rectangle(faint, Point<float>(full_x, offset.y),
		                                Size<float>(static_cast<float>((m.w - band_full_from) * ts), height));
		SDL_Color first[3] = {faint, clear, faint};
		tav::gfx::draw_filled_triangle(first, Point<float>(full_x, offset.y + height), Point<float>(clear_x, offset.y),
		                               Point<float>(full_x, offset.y));
		SDL_Color second[3] = {clear, clear, faint};
		tav::gfx::draw_filled_triangle(second, Point<float>(clear_x, offset.y + height),
		                               Point<float>(clear_x, offset.y), Point<float>(full_x, offset.y + height));
		tav::gfx::draw_primitives_end();
		tav::gfx::enable_depth_test(true);
		// This puts back the depth-only state that the torch discs need.
		tav::gfx::enable_colour_write(false);
	}

	tav::sprock::z_add = torch_disc_z;
	tav::gfx::draw_primitives_start();
	for (size_t i = 0; i < torches.size(); i++) {
		// The nested pass shrinks each disc by a further quarter of torch_radius, plus a fresh
		// share of flicker, in both passes.
		const float shrink = torch_flicker * random_fraction() + depth * torch_radius * 0.25f;
		tav::gfx::draw_filled_circle(tav::sprock::black, world::torch_centre(offset, torches[i], ts), radii[i] - shrink,
		                             light_segments);
	}
	tav::gfx::draw_primitives_end();

	// The darkness or wash lands only where no light was marked.
	tav::gfx::set_depth_mode(tav::gfx::COMPARE_LESS);
	tav::gfx::enable_colour_write(true);
	tav::gfx::enable_depth_write(false);
	tav::gfx::enable_depth_test(true);
	tav::sprock::z_add = darkness_z;
	if (use_darkness) {
		draw_darkness(offset, 0.5f);
	}
	else {
		const SDL_Color black = tav::sprock::black;
		auto wash = [](unsigned char dark, unsigned char own) {
			// A channel is 10% of black's plus 2.5% of its own: dark 255 and own 255 give 25 +
			// 6.375, stored as 31.
			return static_cast<unsigned char>(static_cast<int>(dark * 0.1f) + own * 0.025f);
		};
		const SDL_Color w{wash(black.r, colour.r), wash(black.g, colour.g), wash(black.b, colour.b),
		                  wash(black.a, colour.a)};
		tav::gfx::draw_filled_rectangle(w, Point<float>(0, 0),
		                                Size<float>(static_cast<float>(screen.w), static_cast<float>(screen.h)));
	}

	tav::sprock::z_add = beam_colour_z;
	// The coloured beams write depth again at beam_colour_z.
	tav::gfx::enable_depth_write(true);
	tav::gfx::draw_primitives_start();
	for (const Point<float> &end : beam_ends) {
		draw_beam(offset, end, beam_r, true);
	}
	tav::gfx::draw_primitives_end();
	tav::sprock::z_add = 0.0f;

	if (depth == 1) {
		// The end discs once more, on top.
		tav::gfx::enable_depth_write(false);
		// The end discs are drawn with no depth test, so they land over everything the nested pass
		// drew. The depth mode is then left at COMPARE_LESSEQUAL for the outer call.
		tav::gfx::enable_depth_test(false);
		tav::gfx::draw_primitives_start();
		for (const Point<float> &end : beam_ends) {
			draw_beam(offset, end, beam_r, false);
		}
		tav::gfx::draw_primitives_end();
		tav::gfx::set_depth_mode(tav::gfx::COMPARE_LESSEQUAL);
		return;
	}
	// Outside the outer disc the darkness is laid twice. In the ring between the outer and the
	// smaller nested disc it is laid once, and inside the nested disc not at all.
	draw_torches(colour, offset, torches, beams, use_darkness, 1, light_band);
	// The caller's target is restored first, so the stretch below draws into it rather than into
	// the work image.
	keeper.reset(); // back to the caller's target and matrices
	if (tav::gfx::Image *work = torch_work_image.get()) {
		// The doubled work image is drawn down to screen size.
		work->stretch_region(Point<float>(0, 0), work->size, Point<float>(0, 0), screen, 0);
	}
}
