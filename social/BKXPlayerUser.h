#pragma once

#include <cstdint>

namespace kelvo {

// The social bridge's user web component. So far it carries the game identifier the web service
// knows the game by: the "PRX" line of the bundle's server configuration file "oconf.bar" (0 when
// the file or the line is missing).
class BKXPlayerUser {
public:
    BKXPlayerUser();
    virtual ~BKXPlayerUser() = default;
    BKXPlayerUser(const BKXPlayerUser&) = delete;
    BKXPlayerUser& operator=(const BKXPlayerUser&) = delete;

    int32_t gameId() const { return m_gameId; }

private:
    int32_t m_gameId = 0;
};

// The iPad build's user component: the same work for the iPad bridge.
class BKXPlayerUserIPad : public BKXPlayerUser {};

} // namespace kelvo
