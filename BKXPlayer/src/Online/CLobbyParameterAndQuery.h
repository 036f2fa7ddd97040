#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The numbered game parameters of a lobby (a room's settings, or a room search's filter) and the query
// block the lobby requests carry. How many parameters there are (at most 10) and the type byte of each
// come from the bundle's "oconf.bar" ("GAME_PARAM_COUNT", then "GAME_PARAM_TYPE": types separated by
// "|"). Each set parameter is a record: its index, its type byte, a 16-bit big-endian text length and the
// text. The extra entry (index 11) carries a number; it is sent when above 0.
class CLobbyParameterAndQuery {
public:
    static constexpr int32_t kMaxParameters = 10;
    static constexpr int32_t kExtraIndex = 11;
    static constexpr int32_t kDefaultExtraType = 7;
    // The server compares the room's value with the text as it stands.
    static constexpr int32_t kKindText = 2;

    struct SParameter {
        bool set = false;
        int32_t kind = 0;
        std::string text;
    };

    CLobbyParameterAndQuery();

    // Each form changes nothing for an index outside 0 to count - 1 or a null text.
    // With the index's configured type.
    void setParameter(int32_t index, const char* text);
    void setParameter(int32_t index, int32_t type, const char* text);
    void setParameter(int32_t index, int32_t type, int32_t value);
    void setExtraParameter(int32_t type, int32_t value);
    // The count byte and the set records in index order, then the extra record; empty when nothing is set.
    std::string buildQuery() const;

    // The form the match setup uses: false (nothing stored) for an index outside the parameters.
    bool SetParameter(int32_t index, int32_t kind, const std::string& text);
    // The parameter of that index; null outside the parameters or when it was never set.
    const SParameter* GetParameter(int32_t index) const;

    int32_t count() const { return m_count; }
    int32_t type(int32_t index) const { return m_types[static_cast<size_t>(index)]; }
    // The encoded record of a parameter; empty while unset.
    std::string record(int32_t index) const;

private:
    int32_t m_count = 0;
    std::array<uint8_t, kMaxParameters> m_types{};
    std::array<SParameter, kMaxParameters> m_parameters;
    int32_t m_extraType = 0;
    int32_t m_extraValue = 0;
};
