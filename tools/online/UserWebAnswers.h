#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tools::online {

// The stand-in web service's user, friend, message and news functions: the signed-in player's two friends
// (61), a user record by name (70; the own one for "bob", the stand-ins' player), the player's online state
// (97), the message table (74), the two news feeds (88, 204) and an avatar picture (101), a PNG served as a
// status character and its Base64. Without an avatar the picture reply is empty, as the service answers for a
// user who has none.
class UserWebAnswers {
public:
    struct Friend {
        const char* id;
        const char* name;
        int state;
    };
    struct Answer {
        // What the log line names ("friends", "user", ...).
        std::string what;
        // The whole reply, "f|N|r|s|" or "f|N|r|e|" and its payload.
        std::string reply;
    };
    static constexpr const char* kAvatarStatus = "1";
    // The avatar picture: four coloured quadrants, so that a scaled copy still shows where each went; 64 x 64, the
    // texel area the menus draw an avatar's texture from (a smaller picture would repeat across it).
    static constexpr unsigned kAvatarSize = 64;

    explicit UserWebAnswers(bool serveAvatar) : m_serveAvatar(serveAvatar) {}

    // The reply to a request record of one of these functions; none for any other function.
    std::optional<Answer> Reply(const std::string& record) const;

    static const std::vector<Friend>& Friends();
    // The PNG file every known user's avatar request is answered with.
    static const std::string& AvatarPicture();
    // The colour (0xRRGGBB) of the avatar's pixel at x, y.
    static unsigned AvatarColour(unsigned x, unsigned y);

private:
    bool m_serveAvatar;
};

} // namespace tools::online
