// The revive spot's healing and its save text.
#include "core/story/revive_spot.h"

#include "sprock/mml.h"
#include "velk/instance.h"
#include "velk/output.h"

namespace {

// The sound, or null when it is an MML score still playing from an earlier use.
tav::audio::Sound *sound_to_start()
{
	if (static_cast<size_t>(Revive_Entity::sound_item) >= velk::globals->item_sounds.size())
		return nullptr;
	tav::audio::Sound *sound = velk::globals->item_sounds[Revive_Entity::sound_item].get();
	if (auto *score = dynamic_cast<tav::audio::MML *>(sound); score && score->is_playing())
		return nullptr;
	return sound;
}

} // namespace

Revive_Entity::Revive_Entity() : velk::Map_Entity("revive") {}

Revive_Entity::Revive_Entity(tav::util::JSON::Node *node) : velk::Map_Entity(node) {}

Revive_Entity::~Revive_Entity() = default;

void Revive_Entity::activate(velk::Map_Entity *)
{
	if (velk::globals == nullptr)
		return;
	velk::play_sound(sound_to_start());
	if (velk::globals->instance == nullptr)
		return;
	for (velk::Player_Stats &member : velk::globals->instance->players) {
		member.base.status = 0;
		member.base.hp = member.base.fixed.max_hp;
		member.base.mp = member.base.fixed.max_mp;
	}
}

std::string Revive_Entity::save()
{
	return "\"type\": \"revive\"," + velk::Map_Entity::save();
}
