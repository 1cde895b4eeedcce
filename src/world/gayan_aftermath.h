// What follows the won battle against Gayan in the mountain pass: happy music when the battle
// has gone, the party lying beaten, Gayan's scene (he steps forward, talks, jumps and laughs with
// the party) and then the credits of the pass's script (world/regions/credits.h).
//
// The area game's battle_ended calls play_gayan_aftermath for a won Battle_Gayan; it sets no
// milestone and saves nothing, and it always ends in the credits.
#pragma once

namespace velk {
class Battle_Game;
class System;
} // namespace velk

// Queues the scene on the area game (null when there is no area game or no current area): the
// battle (not owned) gets "music/happy.mml" as the music that plays once it has gone.
velk::System *play_gayan_aftermath(velk::Battle_Game *battle);

// The scene's last step (data is not read): the pass's script begins the credits' fade to black
// now, the red corner triangle hides, and a game played through (not loaded, not a boss retry)
// earns the achievement for reaching the credits. Outside the pass it only logs.
void start_credits(void *data);
