// The story's milestones that battles set and read.
#pragma once

// The first battle of the story has begun: the second member has joined the party.
constexpr int milestone_first_battle = 7;
// Gayan's scripted final blow has left the party standing at 1 hit point.
constexpr int milestone_final_blow = 34;
// The last ability has been used on Gayan: the last battle ends once his scene allows.
constexpr int milestone_last_ability = 35;
