#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The social feature's main view controller (iPhone build): the game opens it with startKELVO and
// closes it with quitKELVO, and hands it trophies and the remembered login. One instance per process.
// So far it keeps what the game tells it; the views, pages and the bridge to the web application come
// with the social feature itself. Main thread only.
class kelvoViewController {
public:
    static kelvoViewController& sharedSingleton();

    virtual ~kelvoViewController() = default;

    // Shows the social feature: mode, the game's view and application (not kept here), the device
    // token text and a start flag.
    void startKELVO(int32_t mode, const void* gameView, const void* application, const std::string& deviceToken,
                    bool flag);
    // Closes it (the argument is 0).
    void quitKELVO(int32_t reason);
    bool isInKelvo() const { return m_isInKelvo; }

    void NotifyTrophy(int32_t trophyId);
    // The remembered login: the remember flag and the user data (kept in memory only).
    void SaveUserInfo(bool remember, const void* data, std::size_t size);
    // Copies the remembered data into the buffer (at most its size); the bytes copied.
    std::size_t ReadUserInfo(void* buffer, std::size_t size) const;
    void setSaveFileName(const std::string& name) { m_saveFileName = name; }

    int32_t startMode() const { return m_startMode; }
    bool startFlag() const { return m_startFlag; }
    const std::string& deviceToken() const { return m_deviceToken; }
    const std::string& saveFileName() const { return m_saveFileName; }
    const std::vector<int32_t>& notifiedTrophies() const { return m_trophies; }
    // Back to closed with nothing remembered (tests).
    void reset();

protected:
    bool m_isInKelvo = false;
    int32_t m_startMode = 0;
    bool m_startFlag = false;
    std::string m_deviceToken;
    std::string m_saveFileName;
    std::vector<int32_t> m_trophies;
    bool m_rememberUser = false;
    std::vector<uint8_t> m_userInfo;
};
