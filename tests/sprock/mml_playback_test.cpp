// Scores as sounds: play, pause, stop, volumes, the effects pause, the registry and the current music.
#include "audio_fixture.h"

#include "sprock/error.h"
#include "sprock/util.h"

using audio_test::peak;
using audio_test::sounding_length;
using tav::audio::MML;

namespace {

// Scores under data/audio/mml/ of a temporary working folder, read through the data files.
class Mml_Play : public audio_test::Offline_Audio {
protected:
	// The base SetUp runs first. It creates dir, where use_cwd makes play_music look for
	// data/audio/mml/<name>.
	void SetUp() override
	{
		Offline_Audio::SetUp();
		tav::sprock::use_cwd = true;
		tav::util::mkdir(dir / "data");
		tav::util::mkdir(dir / "data/audio");
		tav::util::mkdir(dir / "data/audio/mml");
		// a.mml is one whole note at tempo 120: 88200 frames.
		data_score("music/a.mml", "A @TYPE3 c1\n");
		data_score("music/b.mml", "A @TYPE3 o5 c1\n");
	}

	void data_score(const std::string &name, const std::string &text)
	{
		tav::util::mkdir(dir / "data/audio/mml/music");
		test_support::write_file(dir / ("data/audio/mml/" + name), text);
	}

	// Track 0's playing position, in frames.
	int time_of(MML *mml) { return mml->get_internal()->tracks.at(0)->get_time(); }

	// This is a member built from the base's dir, which already exists because base members are
	// constructed first.
	test_support::Scoped_Cwd cwd{dir.path()};
};

TEST_F(Mml_Play, SameMusicPlayingIsNotRestarted)
{
	tav::audio::play_music("music/a.mml");
	MML *music = tav::sprock::music;
	ASSERT_NE(music, nullptr);
	EXPECT_EQ(music->get_name(), "music/a.mml");
	render(1000);
	// The same name as the current music does nothing, so the position keeps counting to 2000.
	tav::audio::play_music("music/a.mml");
	EXPECT_EQ(tav::sprock::music, music);
	render(1000);
	EXPECT_EQ(time_of(music), 2000);
}

TEST_F(Mml_Play, PausedMusicResumesAndStoppedMusicStartsOver)
{
	tav::audio::play_music("music/a.mml");
	MML *music = tav::sprock::music;
	render(1000);
	tav::audio::pause_music();
	EXPECT_FALSE(music->is_playing());
	EXPECT_EQ(sounding_length(render(500)), 0);
	// After a pause, play_music resumes from 1000. After stop_music the same object stays current
	// but restarts from 0.
	tav::audio::play_music("music/a.mml");
	EXPECT_EQ(time_of(music), 1000);
	render(500);
	EXPECT_EQ(time_of(music), 1500);
	tav::audio::stop_music();
	EXPECT_EQ(tav::sprock::music, music);
	EXPECT_EQ(time_of(music), 0);
	tav::audio::play_music("music/a.mml");
	render(300);
	EXPECT_EQ(time_of(music), 300);
}

TEST_F(Mml_Play, AnotherNameReplacesTheMusic)
{
	tav::audio::play_music("music/a.mml");
	render(100);
	tav::audio::play_music("music/b.mml");
	ASSERT_NE(tav::sprock::music, nullptr);
	EXPECT_EQ(tav::sprock::music->get_name(), "music/b.mml");
	EXPECT_TRUE(tav::sprock::music->is_playing());
}

TEST_F(Mml_Play, MissingMusicLeavesTheCurrentOnePlaying)
{
	tav::audio::play_music("music/a.mml");
	MML *music = tav::sprock::music;
	// The failed load throws before the current music is touched.
	EXPECT_THROW(tav::audio::play_music("music/missing.mml"), tav::util::Error);
	EXPECT_EQ(tav::sprock::music, music);
	EXPECT_TRUE(music->is_playing());
}

TEST_F(Mml_Play, MusicLoopsAtTheMusicVolume)
{
	tav::sprock::music_volume = 0.5f;
	tav::audio::play_music("music/a.mml");
	// The score loops at 88200, so frames just after that sound again.
	auto out = render(88200 + 1000);
	EXPECT_NEAR(peak(out, 1000, 80000), 0.5f, 0.01f);
	EXPECT_GT(peak(out, 88200, 89200), 0.1f);
	EXPECT_FLOAT_EQ(tav::sprock::music->get_master_volume(), 0.5f);
}

TEST_F(Mml_Play, EffectScoreFreezesWhileEffectsArePausedAndMusicGoesOn)
{
	tav::audio::play_music("music/a.mml");
	auto effect = score("A @TYPE3 o6 c1\n");
	effect->play(false);
	render(1000);
	// Pausing effects freezes the effect's clock at 1000 while the music reaches 2000.
	tav::audio::pause_sfx(true);
	render(1000);
	EXPECT_EQ(time_of(tav::sprock::music), 2000);
	EXPECT_EQ(time_of(effect.get()), 1000);
	EXPECT_TRUE(effect->is_playing());
	tav::audio::pause_sfx(false);
	render(1000);
	EXPECT_EQ(time_of(effect.get()), 2000);
}

TEST_F(Mml_Play, EffectPlaysAtTheEffectVolume)
{
	tav::sprock::sfx_volume = 0.25f;
	auto effect = score("A @TYPE3 c4\nB r4\n");
	effect->play(false);
	EXPECT_FLOAT_EQ(effect->get_master_volume(), 0.25f);
	// With two tracks, each gets half of the 0.25 effect volume.
	EXPECT_FLOAT_EQ(effect->get_internal()->tracks[1]->get_volume_share(), 0.125f);
	EXPECT_NEAR(peak(render(20000), 1000, 20000), 0.125f, 0.005f);
}

TEST_F(Mml_Play, PlayingAgainStartsOverAndPausedScoreResumes)
{
	auto mml = score("A @TYPE3 c1\n");
	mml->play(1.0f, false);
	render(1000);
	// Playing a playing score rewinds it. Playing a paused one resumes it at its position.
	mml->play(1.0f, false);
	EXPECT_EQ(time_of(mml.get()), 0);
	render(700);
	mml->pause();
	EXPECT_FALSE(mml->is_playing());
	mml->play(1.0f, false);
	EXPECT_EQ(time_of(mml.get()), 700);
}

TEST_F(Mml_Play, PauseAllHoldsEveryScore)
{
	auto a = score("A @TYPE3 c1\n");
	auto b = score("A @TYPE3 e1\n");
	a->play(true);
	b->play(true);
	render(100);
	MML::pause_all();
	EXPECT_FALSE(a->is_playing());
	EXPECT_FALSE(b->is_playing());
	EXPECT_EQ(sounding_length(render(100)), 0);
}

TEST_F(Mml_Play, TwoScoresOfOneFileAreIndependent)
{
	auto first = score("A @TYPE3 c2\n");
	test_support::write_file(dir / "same.mml", "A @TYPE3 c2\n");
	// Each object built from the file keeps its own tracks and clock.
	MML a(dir / "same.mml", true);
	MML b(dir / "same.mml", true);
	a.play(0.5f, false);
	render(1000);
	b.play(0.5f, false);
	render(1000);
	EXPECT_EQ(time_of(&a), 2000);
	EXPECT_EQ(time_of(&b), 1000);
	b.stop();
	EXPECT_TRUE(a.is_playing());
	EXPECT_EQ(time_of(&b), 0);
}

TEST_F(Mml_Play, DestroyedScoreLeavesTheMixer)
{
	auto mml = score("A @TYPE3 c1\n");
	mml->play(true);
	render(100);
	// Destroying a playing score removes it from the mixer, so nothing sounds afterwards.
	mml.reset();
	EXPECT_EQ(sounding_length(render(100)), 0);
}

TEST_F(Mml_Play, MasterVolumeReachesTheTracksAndTheirSamples)
{
	file("flat.wav", audio_test::float_wav(44100, std::vector<float>(5000, 0.5f)));
	auto mml = score("@S0 {" + (dir / "flat.wav") + "}\nA @S0 c4\n");
	mml->play(1.0f, false);
	// The sample's 0.5 frames are scaled by the master volume: 0.5 * 0.5 = 0.25 once it is halved.
	EXPECT_NEAR(render(10)[5], 0.5f, 1e-6f);
	mml->set_master_volume(0.5f);
	EXPECT_NEAR(render(10)[5], 0.25f, 1e-6f);
	mml->stop();
	EXPECT_EQ(sounding_length(render(100)), 0);
}

TEST_F(Mml_Play, MutedAudioPlaysNoScore)
{
	// Ending audio mutes it. Scores and music then load but do not play.
	tav::audio::end();
	ASSERT_TRUE(tav::audio::internal::audio_context.mute);
	auto mml = score("A c4\n");
	mml->play(1.0f, true);
	EXPECT_FALSE(mml->is_playing());
	tav::audio::play_music("music/a.mml");
	ASSERT_NE(tav::sprock::music, nullptr);
	EXPECT_FALSE(tav::sprock::music->is_playing());
}

} // namespace
