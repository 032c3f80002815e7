// The choice of sound device at start: the mixer when an audio output opens, otherwise the silent
// recording device, so a machine without sound (a server, CI) runs the game all the same.
#pragma once

#include <memory>

#include "engine/audio/RecordingSoundDevice.h"

namespace torva {

class Log;

// Never null. The fallback writes one line to `log`; `now` is the silent device's time source
// (seconds; none gives the process's steady clock).
std::unique_ptr<SoundDevice> OpenSoundDevice(Log& log, RecordingSoundDevice::TimeSource now = {});

}  // namespace torva
