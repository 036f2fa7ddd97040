/*
 * Plays sound through SDL, whose audio thread asks for frames by way of Callback and the stored
 * pull function. Open leaves the device paused, so nothing is pulled until Resume. A nonzero
 * m_device means that this object holds both an open device and one reference to SDL's audio
 * subsystem, which the destructor gives back.
 */
#include "platform/audio/DeviceOutput.h"

#include <SDL.h>

#include <cstdio>

namespace platform::audio {

namespace {

// The audio part of SDL, brought up once per use.
bool StartSdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "[audio] no audio device: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

bool DeviceOutput::Open(int32_t wantedRate, int32_t bufferFrames, Pull pull) {
    if (!StartSdlAudio())
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = wantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(bufferFrames);
    wanted.callback = &DeviceOutput::Callback;
    // SDL keeps this pointer, so the object must stay at its address while the device is open.
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    m_pull = std::move(pull);
    // Only the rate may differ from what was asked; SDL converts the rest, so Callback can count
    // on 4 bytes a frame.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_device == 0) {
        std::fprintf(stderr, "[audio] no audio device: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_rate = obtained.freq;
    return true;
}

DeviceOutput::~DeviceOutput() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void DeviceOutput::Resume() {
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, 0);
}

void DeviceOutput::Pause() {
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, 1);
}

void DeviceOutput::Callback(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<DeviceOutput*>(self);
    // 4096 bytes, for example, are 1024 stereo frames.
    device->m_pull(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

int32_t DeviceOutput::ProbeRate(int32_t wantedRate) {
    DeviceOutput probe;
    if (!probe.Open(wantedRate, 1024, [](int16_t*, int32_t) {}))
        return 0;
    return probe.Rate();
}

} // namespace platform::audio
