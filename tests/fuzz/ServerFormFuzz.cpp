// libFuzzer target: the input is a request body as a client would send it. It is decoded as a
// form; every field is read as each record a request carries, and a state that reads is stored
// as the server stores it and read back from there, as the next poll would.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/GameState.h"
#include "core/ScoreController.h"
#include "server/services/Form.h"
#include "server/services/UntrustedJson.h"
#include "server/storage/StateText.h"

namespace torva::server {
namespace {

void ReadAsRecords(const std::string& value) {
    (void)ReadUntrusted<Player>(value);
    (void)ReadUntrusted<NetDataLogin>(value);
    (void)ReadUntrusted<Data>(value);
    if (const auto state = ReadUntrusted<GameState>(value)) {
        if (const auto stored = StateText::FromState(*state)) {
            GameMessage message;
            message.text = value.substr(0, 64);
            (void)stored->Read();
            (void)stored->Reply("12", 3, message);
        }
    }
}

}  // namespace
}  // namespace torva::server

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto form = torva::server::Form::Decode(body);
    if (!form) return 0;
    for (const auto& [name, value] : form->Fields()) torva::server::ReadAsRecords(value);
    return 0;
}
