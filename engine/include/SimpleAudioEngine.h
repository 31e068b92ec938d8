#pragma once
// Background music and sound effects over SDL2_mixer. Files are read through
// CCFileUtils::getFileData (bundle, packs, downloads) and decoded from memory:
// WAV, Ogg Vorbis and MP3.
//
// The audio device is opened once, on the first call that needs it. When it
// cannot be opened (no sound card, no driver) one line is logged and every
// call does nothing: effect ids are 0 and nothing reports as playing.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace cocos2d {
class CCByteArray;
}

namespace CocosDenshion {

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* sharedEngine();
    // Stops everything, frees all sounds and closes the device; the next
    // sharedEngine() starts afresh.
    static void end();

    // Loads the music without playing it (stops a different one).
    void preloadBackgroundMusic(const char* pszFilePath);
    void playBackgroundMusic(const char* pszFilePath, bool bLoop = false);
    // With bReleaseData the music's data is freed as well.
    void stopBackgroundMusic(bool bReleaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Back to the start; paused music stays paused.
    void rewindBackgroundMusic();
    // Whether music can be played at all (the device is open).
    bool willPlayBackgroundMusic();
    // Playing and not paused.
    bool isBackgroundMusicPlaying();

    // Volumes run from 0 to 1; values outside are clamped.
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);

    // The id of the started effect; 0 when nothing was played (no device,
    // missing or undecodable file, no free channel).
    unsigned int playEffect(const char* pszFilePath, bool bLoop = false);
    // Ids of effects that have ended (or were never played) are ignored.
    void pauseEffect(unsigned int nSoundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int nSoundId);
    void resumeAllEffects();
    void stopEffect(unsigned int nSoundId);
    void stopAllEffects();

    // Decodes the effect and keeps it for later plays.
    void preloadEffect(const char* pszFilePath);
    // Stops the effect wherever it plays and frees it.
    void unloadEffect(const char* pszFilePath);

private:
    SimpleAudioEngine();
    ~SimpleAudioEngine();
    SimpleAudioEngine(const SimpleAudioEngine&) = delete;
    SimpleAudioEngine& operator=(const SimpleAudioEngine&) = delete;

    // Opens the device on first use; false when there is none.
    bool ensureDevice();
    void closeDevice();
    // The decoded effect, loading it when needed; null when it cannot be had.
    Mix_Chunk* effectFor(const std::string& path);
    // The music of path in the music slot; false when it cannot be loaded.
    bool loadMusic(const std::string& path);
    void freeMusic();
    // The channel effect id plays on, or -1 when it has ended or is unknown.
    int channelOf(unsigned int id);
    int musicVolumeLevel() const;
    int effectsVolumeLevel() const;

    enum DeviceState { kDeviceUnopened, kDeviceOpen, kDeviceUnavailable };

    std::recursive_mutex m_lock;
    DeviceState m_eDevice;
    bool m_bSubsystemStarted;
    float m_fMusicVolume;
    float m_fEffectsVolume;

    // One music slot. SDL_mixer reads the music's bytes while it plays, so
    // they are kept with it.
    std::string m_strMusicPath;
    Mix_Music* m_pMusic;
    cocos2d::CCByteArray* m_pMusicData;
    bool m_bMusicStarted;
    bool m_bMusicLoop;

    std::map<std::string, Mix_Chunk*> m_effects;
    // Which effect id each channel was last started for.
    std::vector<unsigned int> m_channelIds;
    unsigned int m_uNextId;
};

}  // namespace CocosDenshion
