#pragma once

// The game's side of the online services: the lobby account, its log-in and the match services.
// So far what the application's frame asks of it. Its constructor publishes it through Get();
// destroying it clears that pointer.
class COnlineHub {
public:
    COnlineHub();
    COnlineHub(const COnlineHub&) = delete;
    COnlineHub& operator=(const COnlineHub&) = delete;
    virtual ~COnlineHub();

    static COnlineHub* Get() { return s_instance; }

    // Once per frame.
    virtual void Update() {}
    // The player's lobby account is logged in.
    virtual bool IsLoggedIn() const { return false; }

private:
    static COnlineHub* s_instance;
};
