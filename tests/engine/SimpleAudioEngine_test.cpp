/*
 * Runs the audio engine on SDL's dummy driver and checks it twice over, by its own answers and by
 * SDL_mixer's channel and music state. The fixture's openWith ends any earlier engine, picks the
 * driver through the environment and writes a temporary bundle of sound files, so it has to run
 * before a test first asks for the shared engine. Log lines go to a global list that the tests
 * search. TearDown ends the engine first, while its files and the log handler are still in place.
 */
#include "SimpleAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

using CocosDenshion::SimpleAudioEngine;

namespace simpleaudioengine_test {

// Global because the log handler is a plain function pointer with no room for a context. openWith
// clears it, so a count covers one test.
std::vector<std::string> g_audioLog;
void CaptureAudioLog(const char* line) { g_audioLog.push_back(line); }

int CountLogged(const char* part) {
    int n = 0;
    for (const std::string& line : g_audioLog)
        if (line.find(part) != std::string::npos) ++n;
    return n;
}

// Appends the low bytes of value, least significant first, as RIFF wants whatever the host's byte
// order. 22050 is 0x5622, so four bytes come out as 22 56 00 00.
void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit mono PCM WAV file with a sine tone.
std::string MakeWav(int milliseconds) {
    const uint32_t rate = 22050;
    // Rounds down: 1000 ms give 22050 samples, 50 ms give 1102. The product fits 32 bits up to
    // about 194 seconds.
    const uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
    std::string wav = "RIFF";
    // The RIFF size leaves out the first eight bytes: 36 more header bytes plus two per sample, so
    // 2240 for the 50 ms beep.
    PutLe(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // PCM
    PutLe(wav, 1, 2);  // mono
    PutLe(wav, rate, 4);
    PutLe(wav, rate * 2, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        const double v = std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate) * 8000.0;
        // Going through int16_t keeps the two's complement bits of negative samples, so -1 is
        // written as FF FF. Casting a negative double straight to an unsigned type would be
        // undefined.
        PutLe(wav, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF, 2);
    }
    return wav;
}

void WriteBundleFile(const std::string& path, const std::string& bytes) {
    // An ofstream does not create missing folders, so they are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // engine reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh engine over the given SDL audio driver and a temporary bundle with
// a tone, a short beep and a file that is no sound at all.
class AudioEngineFixture : public ::testing::Test {
protected:
    void openWith(const char* driver) {
        SimpleAudioEngine::end();
        // SDL reads this variable when its audio subsystem starts, hence the end() before it.
        setenv("SDL_AUDIODRIVER", driver, 1);
        // mkdtemp writes the real name over the X characters, so this must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/simpleaudioengine_test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        WriteBundleFile(m_root + "/sounds/tone.wav", MakeWav(1000));
        WriteBundleFile(m_root + "/sounds/beep.wav", MakeWav(50));
        // Present and readable but not decodable, which is a different failure from a missing
        // file.
        WriteBundleFile(m_root + "/sounds/garbage.ogg", std::string(2000, 'x'));
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(m_root);
        g_audioLog.clear();
        cocos2d::CCSetLogHandler(CaptureAudioLog);
    }
    void TearDown() override {
        SimpleAudioEngine::end();
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCFileUtils::purgeFileUtils();
        unsetenv("SDL_AUDIODRIVER");
        // With an error code, remove_all reports a failed removal without throwing out of the
        // teardown. An empty m_root means no folder was made.
        std::error_code ec;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
    }
    // Asks for the engine on each call, because a pointer kept across end() would be stale.
    SimpleAudioEngine* audio() { return SimpleAudioEngine::sharedEngine(); }

    std::string m_root;
};

class AudioEngineDummy : public AudioEngineFixture {
protected:
    void SetUp() override {
        openWith("dummy");
        // A skip in SetUp also keeps the test body from running.
        if (!audio()->willPlayBackgroundMusic()) GTEST_SKIP() << "SDL has no dummy audio driver";
    }
};

// Has no SetUp of its own: the test calls openWith with the driver it wants.
class AudioEngineNoDevice : public AudioEngineFixture {};

struct VolumeCase {
    float in;
    float out;
};

// Values outside 0 to 1 go to the nearer end. NaN needs its own row because comparisons with it
// are false, so a simple pair of range checks could let it through.
const VolumeCase kVolumes[] = {
    {0.25f, 0.25f}, {-1.f, 0.f}, {0.f, 0.f}, {1.f, 1.f}, {2.f, 1.f},
    {std::numeric_limits<float>::quiet_NaN(), 0.f}, {std::numeric_limits<float>::infinity(), 1.f},
};

}  // namespace simpleaudioengine_test

using simpleaudioengine_test::AudioEngineDummy;
using simpleaudioengine_test::AudioEngineNoDevice;

TEST_F(AudioEngineDummy, EffectPlaysPausesResumesAndStops) {
    const unsigned int id = audio()->playEffect("sounds/tone.wav", true);
    ASSERT_NE(id, 0u);
    // Mix_Playing counts paused channels as playing too, so the pause is checked with Mix_Paused.
    EXPECT_EQ(Mix_Playing(-1), 1);

    audio()->pauseEffect(id);
    EXPECT_EQ(Mix_Paused(-1), 1);
    audio()->resumeEffect(id);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_Playing(-1), 1);

    audio()->stopEffect(id);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioEngineDummy, StaleIdsLeaveALaterEffectOnTheSameChannelAlone) {
    const unsigned int first = audio()->playEffect("sounds/tone.wav", true);
    ASSERT_NE(first, 0u);
    audio()->stopEffect(first);
    const unsigned int second = audio()->playEffect("sounds/tone.wav", true);
    ASSERT_NE(second, 0u);
    // The channel may be reused but the id must not be, or the calls below with the old id would
    // reach the new effect.
    EXPECT_NE(second, first);

    audio()->pauseEffect(first);
    EXPECT_EQ(Mix_Paused(-1), 0);
    audio()->stopEffect(first);
    audio()->stopEffect(0);
    audio()->stopEffect(12345);
    EXPECT_EQ(Mix_Playing(-1), 1);

    audio()->stopEffect(second);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioEngineDummy, AllEffectsPauseResumeAndStopTogetherWithoutTouchingMusic) {
    audio()->playBackgroundMusic("sounds/tone.wav", true);
    std::set<unsigned int> ids;
    for (int i = 0; i < 3; ++i) ids.insert(audio()->playEffect("sounds/tone.wav", true));
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.count(0u), 0u);
    // Still three with music on: SDL_mixer plays music outside the numbered channels.
    EXPECT_EQ(Mix_Playing(-1), 3);

    audio()->pauseAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 3);
    audio()->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    audio()->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineDummy, ABurstOfEffectsGetsMoreChannelsUpToALimit) {
    std::set<unsigned int> ids;
    int refused = 0;
    // Looping tones never free their channels, so 300 requests fill all 256 and the remaining 44
    // are refused with id 0.
    for (int i = 0; i < 300; ++i) {
        const unsigned int id = audio()->playEffect("sounds/tone.wav", true);
        if (id == 0) {
            ++refused;
        } else {
            ids.insert(id);
        }
    }
    EXPECT_EQ(ids.size(), 256u);
    EXPECT_EQ(refused, 44);
    EXPECT_EQ(Mix_Playing(-1), 256);
    audio()->stopAllEffects();
}

TEST_F(AudioEngineDummy, UnplayableFilesGiveNoId) {
    const char* cases[] = {"sounds/missing.wav", "sounds/garbage.ogg", "", nullptr, "../outside.wav"};
    for (const char* path : cases) {
        SCOPED_TRACE(path ? path : "(null)");
        audio()->preloadEffect(path);
        EXPECT_EQ(audio()->playEffect(path, false), 0u);
        audio()->unloadEffect(path);
    }
    EXPECT_EQ(Mix_Playing(-1), 0);
    // At least one, as both the preload and the play attempt may log the failure.
    EXPECT_GE(simpleaudioengine_test::CountLogged("cannot decode sounds/garbage.ogg"), 1);
}

TEST_F(AudioEngineDummy, UnloadingAPlayingEffectStopsItAndItCanBeLoadedAgain) {
    audio()->preloadEffect("sounds/beep.wav");
    const unsigned int id = audio()->playEffect("sounds/beep.wav", true);
    ASSERT_NE(id, 0u);
    audio()->unloadEffect("sounds/beep.wav");
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio()->stopEffect(id);  // already gone: nothing happens
    EXPECT_NE(audio()->playEffect("sounds/beep.wav", true), 0u);
    audio()->stopAllEffects();
}

TEST_F(AudioEngineDummy, VolumesAreClampedAndReachTheMixer) {
    for (const simpleaudioengine_test::VolumeCase& c : simpleaudioengine_test::kVolumes) {
        SCOPED_TRACE(c.in);
        audio()->setBackgroundMusicVolume(c.in);
        audio()->setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), c.out);
        EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), c.out);
        // Rounds to the mixer's scale of 128: 0.25 gives 32.5, cut to 32. Passing -1 below reads a
        // level without changing it.
        const int level = static_cast<int>(c.out * MIX_MAX_VOLUME + 0.5f);
        EXPECT_EQ(Mix_VolumeMusic(-1), level);
        EXPECT_EQ(Mix_Volume(0, -1), level);
    }
    // Channels added for a burst play at the chosen volume too.
    audio()->setEffectsVolume(0.5f);
    unsigned int last = 0;
    // Forty looping effects at once need channels 0 to 39, so channel 39 is in use when its volume
    // is read.
    for (int i = 0; i < 40; ++i) last = audio()->playEffect("sounds/tone.wav", true);
    ASSERT_NE(last, 0u);
    EXPECT_EQ(Mix_Volume(39, -1), MIX_MAX_VOLUME / 2);
    audio()->stopAllEffects();
}

TEST_F(AudioEngineDummy, MusicPlaysPausesResumesRewindsAndStops) {
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("sounds/tone.wav", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio()->rewindBackgroundMusic();  // stays paused
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->rewindBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    // Stopped with its data kept, the same music starts again.
    audio()->stopBackgroundMusic(false);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // Resuming applies to paused music; after a stop it must not start anything.
    audio()->resumeBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("sounds/tone.wav", false);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    audio()->stopBackgroundMusic(true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(AudioEngineDummy, MusicThatCannotBeLoadedStartsNothing) {
    audio()->playBackgroundMusic("sounds/missing.ogg", true);
    audio()->playBackgroundMusic("sounds/garbage.ogg", true);
    audio()->playBackgroundMusic(nullptr, true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    // Preloading then playing uses the loaded music; a bad file later
    // leaves the playing one alone.
    audio()->preloadBackgroundMusic("sounds/tone.wav");
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("sounds/tone.wav", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("sounds/garbage.ogg", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineDummy, EndReleasesEverythingAndTheNextEngineStartsAfresh) {
    audio()->setEffectsVolume(0.5f);
    audio()->playBackgroundMusic("sounds/tone.wav", true);
    ASSERT_NE(audio()->playEffect("sounds/tone.wav", true), 0u);
    SimpleAudioEngine::end();
    // Asked of SDL_mixer directly, because audio() would bring up a new engine.
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    // The 0.5 set above went with the old engine; a new one starts at full volume.
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.f);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_NE(audio()->playEffect("sounds/tone.wav", true), 0u);
}

// With a driver that cannot open, the engine logs once and then ignores
// every call.
TEST_F(AudioEngineNoDevice, NoDeviceMakesEveryCallAHarmlessNoOp) {
    openWith("nonexistent");
    SimpleAudioEngine* a = audio();
    EXPECT_FALSE(a->willPlayBackgroundMusic());
    a->preloadBackgroundMusic("sounds/tone.wav");
    a->playBackgroundMusic("sounds/tone.wav", true);
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    a->pauseBackgroundMusic();
    a->resumeBackgroundMusic();
    a->rewindBackgroundMusic();
    a->stopBackgroundMusic(true);
    a->preloadEffect("sounds/beep.wav");
    EXPECT_EQ(a->playEffect("sounds/beep.wav", true), 0u);
    a->pauseEffect(1);
    a->resumeEffect(1);
    a->stopEffect(1);
    a->pauseAllEffects();
    a->resumeAllEffects();
    a->stopAllEffects();
    a->unloadEffect("sounds/beep.wav");
    // Volumes are still clamped and remembered without a device, so 3 reads back as 1.
    a->setEffectsVolume(3.f);
    a->setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(a->getEffectsVolume(), 1.f);
    EXPECT_FLOAT_EQ(a->getBackgroundMusicVolume(), 0.5f);
    EXPECT_FALSE(a->willPlayBackgroundMusic());
    EXPECT_EQ(simpleaudioengine_test::CountLogged("no audio device"), 1);
    // The failed opening must not leave SDL's audio subsystem initialised.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}
