#pragma once

#include "BKXPlayer/src/Online/BKXPlayerWebComponent.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Signs a player in to the web service (function 15), registers accounts (11), keeps the session alive
// (16, every 90000 ms while logged in) and asks for the lobby server's address (107). The password goes
// only over the component's verified TLS connection: a component made without TLS refuses to send it.
class BKXPlayerLogin : public BKXPlayerWebComponent {
public:
    enum : int {
        kFunctionRegister = 11,
        kFunctionLogin = 15,
        kFunctionKeepAlive = 16,
        kFunctionLogout = 17,
        kFunction83 = 83,
        kFunctionItems = 95,
        kFunctionLobbyServer = 107,
        kFunction127 = 127,
    };
    static constexpr int64_t kKeepAlivePeriodMs = 90000;
    // Failure codes of local refusals and of incomplete login replies.
    static constexpr int kMissingUser = 46;
    static constexpr int kMissingPassword = 47;
    static constexpr int kIncompleteReply = 40;

    explicit BKXPlayerLogin(bool secure);
    ~BKXPlayerLogin() override;

    void Update() override;
    int OnResponse(int function) override;
    int OnError(int function) override;

    // Null texts are left out of the record.
    int SendLogin(const char* user, const char* password, const char* mac, int o, const char* d, const char* l,
                  int kelvo, const char* sid);
    int sendRegister(const char* user, const char* password, const char* e, const char* c, int ef, const char* mac,
                     int o, const char* d, int kelvo);
    int SendKeepAlive();
    int SendGetLobbyServer();

    bool IsLoggedIn() const { return m_loggedIn; }
    int32_t GetSessionNumber() const { return m_sessionNumber; }
    int64_t GetLastKeepAliveTime() const { return m_lastKeepAliveTime; }
    const std::string& GetToken() const { return m_token; }
    int32_t GetTokenLifetime() const { return m_tokenLifetime; }
    const std::string& GetSessionId() const { return m_sessionId; }
    const std::string& GetUn() const { return m_un; }
    const std::string& GetN() const { return m_n; }
    const std::string& GetGct() const { return m_gct; }
    const std::string& GetLanguage() const { return m_language; }
    const std::string& GetSuggestedName() const { return m_suggestedName; }
    const std::string& GetLoginErrorA() const { return m_loginErrorA; }
    const std::string& GetLoginErrorB() const { return m_loginErrorB; }
    int64_t GetReply127Value() const { return m_reply127; }

    struct Item {
        int32_t first = 0;
        int32_t second = 0;
        std::string text;
    };
    const std::vector<Item>& GetItems() const { return m_items; }
    const std::string& GetReply83Text(int index) const { return m_reply83Texts[index]; }
    int32_t GetReply83Number(int index) const { return m_reply83Numbers[index]; }

private:
    int OnLogin();
    // The unread rest of the reply split at every separator.
    std::vector<std::string_view> RestFields() const;
    void ParseReply83();
    void ParseItems();

    int32_t m_sessionNumber = 0;
    bool m_loggedIn = false;
    int64_t m_lastKeepAliveTime = 0;
    // Fields 0, 2, 4, 5 and 6 of a function-83 reply (index 1 and 3 stay empty), and the numbers 1 and 3.
    std::string m_reply83Texts[7];
    int32_t m_reply83Numbers[4] = {};
    std::vector<Item> m_items;
    std::string m_n;
    std::string m_un;
    std::string m_language;
    std::string m_gct;
    std::string m_suggestedName;
    std::string m_token;
    int32_t m_tokenLifetime = 0;
    std::string m_sessionId;
    std::string m_loginErrorA;
    std::string m_loginErrorB;
    int64_t m_reply127 = 0;
};
