#pragma once

#include <array>
#include <cstdint>
#include <string>

// The game parameters a room search asks the lobby server for: a few numbered parameters, each with the
// kind of comparison the server makes and its value as text. Parameters never set are not sent.
class CLobbyParameterAndQuery {
public:
    static constexpr int32_t kParameterCount = 8;
    // The server compares the room's value with the text as it stands.
    static constexpr int32_t kKindText = 2;

    struct SParameter {
        bool set = false;
        int32_t kind = 0;
        std::string text;
    };

    // False (nothing stored) for an index outside 0 to kParameterCount - 1.
    bool SetParameter(int32_t index, int32_t kind, const std::string& text);
    // The parameter of that index; null outside the parameters or when it was never set.
    const SParameter* GetParameter(int32_t index) const;

private:
    std::array<SParameter, kParameterCount> m_parameters;
};
