/*
 * Plays one background track and many overlapping effects through SDL_mixer, with file contents
 * fetched through CCFileUtils. The device is opened by the first call that loads or plays
 * something or asks whether music can play; a failed attempt is remembered, and later calls then
 * do nothing. Effects are decoded once and cached by path, while the track keeps its file bytes
 * for as long as it is loaded. playEffect returns an id, and m_channelIds records which mixer
 * channel last received which id, so that later calls can find the sound. The playback and volume
 * methods hold m_lock, and the helpers they call rely on that.
 */
#include "SimpleAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>

#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

namespace simpleaudioengine_detail {

const int kFrequency = 44100;
const int kChannelsOut = 2;
const int kChunkSize = 1024;
// Mixing channels at start; more are added when a burst of effects needs them.
const size_t kInitialChannels = 32;
const size_t kMaxChannels = 256;

// Guards only the pointer below; the state inside an engine is guarded by its own m_lock.
std::mutex g_sharedLock;
CocosDenshion::SimpleAudioEngine* g_sharedEngine = nullptr;

// Stored volumes thus stay within 0 to 1, which VolumeLevel needs to stay within the mixer's
// range: 1.7 becomes 1 and -0.5 becomes 0.
float ClampVolume(float volume) {
    if (!(volume > 0.f)) return 0.f;  // NaN included
    return volume > 1.f ? 1.f : volume;
}

int VolumeLevel(float volume) {
    // Adding a half rounds to the nearest step instead of down. With a maximum of 128, 0.7 gives
    // 89.6 and so level 90.
    return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
}

// The whole file as bytes SDL can be given, or null (logged).
cocos2d::CCByteArray* ReadSound(const char* path) {
    cocos2d::CCByteArray* data = cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path, "rb", false);
    if (!data) {
        cocos2d::CCLog("SimpleAudioEngine: cannot read %s", path);
        return nullptr;
    }
    // SDL_RWFromConstMem takes its size as an int, so a longer file could not be passed on. On
    // success the caller owns the reference and has to release it.
    if (data->getLength() == 0 || data->getLength() > static_cast<uint32_t>(INT_MAX)) {
        cocos2d::CCLog("SimpleAudioEngine: %s is empty or too large", path);
        data->release();
        return nullptr;
    }
    return data;
}

}  // namespace simpleaudioengine_detail

namespace CocosDenshion {

using cocos2d::CCLog;

// Creating the engine opens no device; that waits for ensureDevice.
SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::mutex> lock(simpleaudioengine_detail::g_sharedLock);
    if (!simpleaudioengine_detail::g_sharedEngine) simpleaudioengine_detail::g_sharedEngine = new SimpleAudioEngine();
    return simpleaudioengine_detail::g_sharedEngine;
}

// Pointers from sharedEngine are invalid after this. A later sharedEngine call builds a new
// engine, with both volumes back at 1 and nothing loaded.
void SimpleAudioEngine::end() {
    std::lock_guard<std::mutex> lock(simpleaudioengine_detail::g_sharedLock);
    delete simpleaudioengine_detail::g_sharedEngine;
    simpleaudioengine_detail::g_sharedEngine = nullptr;
}

// Ids begin at 1 because 0 is what playEffect returns when no sound was started.
SimpleAudioEngine::SimpleAudioEngine()
    : m_eDevice(kDeviceUnopened),
      m_bSubsystemStarted(false),
      m_fMusicVolume(1.f),
      m_fEffectsVolume(1.f),
      m_pMusic(nullptr),
      m_pMusicData(nullptr),
      m_bMusicStarted(false),
      m_bMusicLoop(false),
      m_uNextId(1) {}

SimpleAudioEngine::~SimpleAudioEngine() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    closeDevice();
}

bool SimpleAudioEngine::ensureDevice() {
    // Once an attempt was made, its outcome is the answer until closeDevice sets the state back to
    // unopened.
    if (m_eDevice != kDeviceUnopened) return m_eDevice == kDeviceOpen;
    // Tried once: without a device the game runs silent.
    m_eDevice = kDeviceUnavailable;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        CCLog("SimpleAudioEngine: no audio device (%s); sound is off", SDL_GetError());
        return false;
    }
    m_bSubsystemStarted = true;
    // Loads the Ogg and MP3 decoders now rather than at the first file.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(simpleaudioengine_detail::kFrequency, MIX_DEFAULT_FORMAT, simpleaudioengine_detail::kChannelsOut,
                      simpleaudioengine_detail::kChunkSize) != 0) {
        CCLog("SimpleAudioEngine: no audio device (%s); sound is off", Mix_GetError());
        // Undoes the steps above in reverse, and clearing the flag keeps closeDevice from quitting
        // the subsystem a second time.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_bSubsystemStarted = false;
        return false;
    }
    Mix_AllocateChannels(static_cast<int>(simpleaudioengine_detail::kInitialChannels));
    // The table has one slot per mixer channel, indexed by channel number, so it must change size
    // together with Mix_AllocateChannels.
    m_channelIds.assign(simpleaudioengine_detail::kInitialChannels, 0);
    // Volumes set while no device was open were only stored; here they reach the mixer.
    Mix_Volume(-1, effectsVolumeLevel());
    Mix_VolumeMusic(musicVolumeLevel());
    m_eDevice = kDeviceOpen;
    return true;
}

// Playback stops before the sounds are freed, and the sounds are freed before the mixer closes.
// Works in every device state, including after a failed open.
void SimpleAudioEngine::closeDevice() {
    if (m_eDevice == kDeviceOpen) {
        Mix_HaltChannel(-1);
        freeMusic();
        for (auto& effect : m_effects) Mix_FreeChunk(effect.second);
        m_effects.clear();
        m_channelIds.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (m_bSubsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_bSubsystemStarted = false;
    m_eDevice = kDeviceUnopened;
}

int SimpleAudioEngine::musicVolumeLevel() const {
    return simpleaudioengine_detail::VolumeLevel(m_fMusicVolume);
}

int SimpleAudioEngine::effectsVolumeLevel() const {
    return simpleaudioengine_detail::VolumeLevel(m_fEffectsVolume);
}

// --- music ---

bool SimpleAudioEngine::loadMusic(const std::string& path) {
    // Playing the loaded track again needs no reading or decoding. A file changed on disk is
    // therefore not noticed until the track has been freed.
    if (m_pMusic && m_strMusicPath == path) return true;
    // Decoded aside: a file that fails leaves the current music alone.
    cocos2d::CCByteArray* data = simpleaudioengine_detail::ReadSound(path.c_str());
    if (!data) return false;
    // SDL reads straight from these bytes without copying them, and music is decoded while it
    // plays, so the data has to be kept alongside the track.
    SDL_RWops* rw = SDL_RWFromConstMem(data->getData(), static_cast<int>(data->getLength()));
    // The 1 passes ownership of rw to the mixer, which closes it on failure as well.
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
        CCLog("SimpleAudioEngine: cannot decode %s (%s)", path.c_str(), Mix_GetError());
        data->release();
        return false;
    }
    freeMusic();
    m_pMusic = music;
    m_pMusicData = data;
    m_strMusicPath = path;
    return true;
}

// The track goes before its bytes because it still reads from them. Calling this with nothing
// loaded is harmless.
void SimpleAudioEngine::freeMusic() {
    if (m_pMusic) {
        Mix_HaltMusic();
        Mix_FreeMusic(m_pMusic);
        m_pMusic = nullptr;
    }
    if (m_pMusicData) {
        m_pMusicData->release();
        m_pMusicData = nullptr;
    }
    m_strMusicPath.clear();
    m_bMusicStarted = false;
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* pszFilePath) {
    if (!pszFilePath || !*pszFilePath) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ensureDevice()) return;
    // Unlike playBackgroundMusic, this stops and frees a different track before the new one is
    // read, so a failed load leaves no music at all.
    if (m_pMusic && m_strMusicPath != pszFilePath) freeMusic();
    loadMusic(pszFilePath);
}

void SimpleAudioEngine::playBackgroundMusic(const char* pszFilePath, bool bLoop) {
    if (!pszFilePath || !*pszFilePath) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ensureDevice() || !loadMusic(pszFilePath)) return;
    // A count of -1 repeats without end.
    if (Mix_PlayMusic(m_pMusic, bLoop ? -1 : 0) != 0) {
        CCLog("SimpleAudioEngine: cannot play %s (%s)", pszFilePath, Mix_GetError());
        m_bMusicStarted = false;
        return;
    }
    // Both flags are kept for rewindBackgroundMusic, which has to start the track again in the
    // same way.
    m_bMusicStarted = true;
    m_bMusicLoop = bLoop;
}

void SimpleAudioEngine::stopBackgroundMusic(bool bReleaseData) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice != kDeviceOpen) return;
    Mix_HaltMusic();
    m_bMusicStarted = false;
    // Without the release the track stays loaded, and playing the same path again starts from
    // memory.
    if (bReleaseData) freeMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice != kDeviceOpen || !m_pMusic) return;
    if (Mix_PlayingMusic()) Mix_PauseMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice != kDeviceOpen || !m_pMusic) return;
    Mix_ResumeMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A track that was stopped or has run to its end is not started again by a rewind.
    if (m_eDevice != kDeviceOpen || !m_pMusic || !m_bMusicStarted || !Mix_PlayingMusic()) return;
    // Restarting works for every format; seeking does not.
    const bool paused = Mix_PausedMusic() != 0;
    Mix_HaltMusic();
    if (Mix_PlayMusic(m_pMusic, m_bMusicLoop ? -1 : 0) != 0) {
        m_bMusicStarted = false;
        return;
    }
    // Starting the track cleared the pause, so a track that was paused is held again, now at its
    // beginning.
    if (paused) Mix_PauseMusic();
}

// Tells whether there is a device, not whether a track is loaded, and opens the device if that was
// not yet tried.
bool SimpleAudioEngine::willPlayBackgroundMusic() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return ensureDevice();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice != kDeviceOpen || !m_pMusic) return false;
    // Mix_PlayingMusic also counts a paused track as playing, hence the second test.
    return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_fMusicVolume;
}

// Works without a device too: the value is stored and ensureDevice applies it on opening. The
// getter returns the clamped value, so 1.5 reads back as 1.
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_fMusicVolume = simpleaudioengine_detail::ClampVolume(volume);
    if (m_eDevice == kDeviceOpen) Mix_VolumeMusic(musicVolumeLevel());
}

float SimpleAudioEngine::getEffectsVolume() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_fEffectsVolume;
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_fEffectsVolume = simpleaudioengine_detail::ClampVolume(volume);
    // Channel -1 addresses all channels, so effects already sounding change as well.
    if (m_eDevice == kDeviceOpen) Mix_Volume(-1, effectsVolumeLevel());
}

// --- effects ---

Mix_Chunk* SimpleAudioEngine::effectFor(const std::string& path) {
    // Only successes are cached; a file that could not be read or decoded is tried again on the
    // next call.
    auto it = m_effects.find(path);
    if (it != m_effects.end()) return it->second;
    cocos2d::CCByteArray* data = simpleaudioengine_detail::ReadSound(path.c_str());
    if (!data) return nullptr;
    // The chunk holds decoded samples; the file's bytes are not needed after.
    SDL_RWops* rw = SDL_RWFromConstMem(data->getData(), static_cast<int>(data->getLength()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    data->release();
    if (!chunk) {
        CCLog("SimpleAudioEngine: cannot decode %s (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    // The cache owns the chunk from here on, until unloadEffect or closeDevice frees it.
    m_effects[path] = chunk;
    return chunk;
}

// Gives the channel still playing this id, or -1. If id 7 ended on channel 3 and id 9 then started
// there, the slot holds 9 and a search for 7 finds nothing. A paused channel counts as playing,
// which is how resumeEffect can find it.
int SimpleAudioEngine::channelOf(unsigned int id) {
    if (id == 0) return -1;
    for (size_t ch = 0; ch < m_channelIds.size(); ++ch) {
        if (m_channelIds[ch] != id) continue;
        // A channel that has finished may be reused by a later effect.
        return Mix_Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
    }
    return -1;
}

unsigned int SimpleAudioEngine::playEffect(const char* pszFilePath, bool bLoop) {
    if (!pszFilePath || !*pszFilePath) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ensureDevice()) return 0;
    Mix_Chunk* chunk = effectFor(pszFilePath);
    if (!chunk) return 0;
    // The first -1 asks for any free channel; the call returns -1 when none is left.
    int channel = Mix_PlayChannel(-1, chunk, bLoop ? -1 : 0);
    if (channel < 0 && m_channelIds.size() < simpleaudioengine_detail::kMaxChannels) {
        // The channels double from 32 to 64, 128 and 256, and at that cap a further effect is
        // refused. Sounds already playing keep their channels and ids.
        size_t grown = m_channelIds.size() * 2;
        if (grown > simpleaudioengine_detail::kMaxChannels) grown = simpleaudioengine_detail::kMaxChannels;
        Mix_AllocateChannels(static_cast<int>(grown));
        m_channelIds.resize(grown, 0);
        // New channels start at full volume.
        Mix_Volume(-1, effectsVolumeLevel());
        channel = Mix_PlayChannel(-1, chunk, bLoop ? -1 : 0);
    }
    // A channel without a slot in the table could never be found by id again, so its sound is
    // halted and reported as not played.
    if (channel < 0 || static_cast<size_t>(channel) >= m_channelIds.size()) {
        if (channel >= 0) Mix_HaltChannel(channel);
        CCLog("SimpleAudioEngine: no channel for %s", pszFilePath);
        return 0;
    }
    const unsigned int id = m_uNextId;
    // Skips 0 on wrapping, as that means no sound.
    m_uNextId = m_uNextId == UINT_MAX ? 1 : m_uNextId + 1;
    // Replaces the id of the effect that used this channel before, which makes the older id stop
    // matching.
    m_channelIds[static_cast<size_t>(channel)] = id;
    return id;
}

void SimpleAudioEngine::pauseEffect(unsigned int nSoundId) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice != kDeviceOpen) return;
    const int channel = channelOf(nSoundId);
    if (channel >= 0) Mix_Pause(channel);
}

void SimpleAudioEngine::pauseAllEffects() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice == kDeviceOpen) Mix_Pause(-1);
}

void SimpleAudioEngine::resumeEffect(unsigned int nSoundId) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice != kDeviceOpen) return;
    const int channel = channelOf(nSoundId);
    if (channel >= 0) Mix_Resume(channel);
}

// Also resumes effects that were paused one by one through pauseEffect.
void SimpleAudioEngine::resumeAllEffects() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice == kDeviceOpen) Mix_Resume(-1);
}

void SimpleAudioEngine::stopEffect(unsigned int nSoundId) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice != kDeviceOpen) return;
    const int channel = channelOf(nSoundId);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    // The id is dropped at once, so a later call with it finds no channel.
    m_channelIds[static_cast<size_t>(channel)] = 0;
}

void SimpleAudioEngine::stopAllEffects() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice != kDeviceOpen) return;
    Mix_HaltChannel(-1);
    // Slots are zeroed rather than removed because the mixer's channels remain allocated.
    for (unsigned int& id : m_channelIds) id = 0;
}

void SimpleAudioEngine::preloadEffect(const char* pszFilePath) {
    if (!pszFilePath || !*pszFilePath) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The decoded chunk stays in the cache, so playEffect can later start it without touching the
    // file.
    if (ensureDevice()) effectFor(pszFilePath);
}

void SimpleAudioEngine::unloadEffect(const char* pszFilePath) {
    if (!pszFilePath) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_eDevice != kDeviceOpen) return;
    auto it = m_effects.find(pszFilePath);
    if (it == m_effects.end()) return;
    // A chunk must not be freed while a channel still mixes it.
    for (size_t ch = 0; ch < m_channelIds.size(); ++ch) {
        // Mix_GetChunk reports the chunk a channel used last, so this can match a channel that has
        // already finished; halting that one changes nothing audible.
        if (Mix_GetChunk(static_cast<int>(ch)) == it->second) {
            Mix_HaltChannel(static_cast<int>(ch));
            m_channelIds[ch] = 0;
        }
    }
    // Freed before the erase, which would invalidate the iterator that leads to the chunk.
    Mix_FreeChunk(it->second);
    m_effects.erase(it);
}

}  // namespace CocosDenshion
