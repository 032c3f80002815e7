// The sound device choice.
#include "engine/audio/SoundOutput.h"

#include <chrono>
#include <string>

#include "engine/Log.h"
#include "engine/audio/MixerSoundDevice.h"

namespace torva {

// Tries the mixer and returns it at once when it opens; otherwise logs the error text and builds a
// recording device, first giving it steady-clock seconds when the caller passed no time source.
std::unique_ptr<SoundDevice> OpenSoundDevice(Log& log, RecordingSoundDevice::TimeSource now) {
    std::string error;
    if (auto mixer = MixerSoundDevice::Open(&error)) return mixer;
    log.Write("sound: no audio output (" + error + "), playing silently");
    if (!now) {
        now = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    }
    return std::make_unique<RecordingSoundDevice>(std::move(now));
}

}  // namespace torva
