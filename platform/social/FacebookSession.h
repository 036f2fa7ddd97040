#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::social {

// The social network's client package. Here it is a scripted stand-in (FacebookScript): whether a
// login is stored, how the dialogs end and what each request method answers. Callbacks come on the
// run loop of the thread that asked, in a later pass, except the login a resume finds, which is told
// before resume returns. Main thread only; delegates are not owned, and a session that is gone tells
// nothing.

// A decoded answer: a single value as text ("1" for yes), or records keyed by element name (a list
// of bare values, such as friend ids, as one-entry records).
struct FBAnswer {
    std::string text;
    std::vector<std::map<std::string, std::string>> records;
};

struct FBError {
    long code = 0;
    std::string description;
};

class FBSession;

class FBRequest {
public:
    FBRequest(std::string method, std::map<std::string, std::string> parameters)
        : m_method(std::move(method)), m_parameters(std::move(parameters)) {}
    const std::string& method() const { return m_method; }
    const std::map<std::string, std::string>& parameters() const { return m_parameters; }

private:
    std::string m_method;
    std::map<std::string, std::string> m_parameters;
};

class FBSessionDelegate {
public:
    virtual ~FBSessionDelegate() = default;
    virtual void sessionDidLogin(FBSession&) = 0;
    virtual void sessionDidNotLogin(FBSession&) {}
    virtual void sessionDidLogout(FBSession&) {}
};

class FBRequestDelegate {
public:
    virtual ~FBRequestDelegate() = default;
    virtual void requestDidLoad(FBRequest&, const FBAnswer&) = 0;
    virtual void requestDidFailWithError(FBRequest&, const FBError&) = 0;
};

class FBDialogDelegate {
public:
    virtual ~FBDialogDelegate() = default;
    virtual void dialogDidFailWithError(const FBError&) {}
};

// What the stand-in package does.
struct FacebookScript {
    // One answer of a request method: the decoded result, or a failure.
    struct Reply {
        bool failed = false;
        FBAnswer answer;
        FBError error;
    };
    bool storedLogin = false;
    int64_t userId = 0;
    // The login dialog: true completes the login, false is a cancel.
    bool loginCompletes = true;
    bool permissionDialogFails = false;
    // The answers of each method in order; the last one repeats. A method without answers fails with
    // code 1.
    std::map<std::string, std::vector<Reply>> replies;
};

// The script the package follows from now on, and what it saw (tests and scripted runs).
void SetFacebookScript(FacebookScript script);
struct FacebookActivity {
    std::vector<FBRequest> requests;
    int loginDialogs = 0;
    int permissionDialogs = 0;
    int logouts = 0;
};
FacebookActivity FacebookActivitySoFar();

class FBSession : public std::enable_shared_from_this<FBSession> {
public:
    // The application's key and secret go to the package only.
    static std::shared_ptr<FBSession> sessionForApplication(const std::string& key, const std::string& secret,
                                                            FBSessionDelegate* delegate);
    FBSession(std::string key, std::string secret, FBSessionDelegate* delegate)
        : m_key(std::move(key)), m_secret(std::move(secret)), m_delegate(delegate) {}

    // True when a stored login was found; its login callback has then been told already.
    bool resume();
    bool isConnected() const { return m_connected; }
    int64_t uid() const;
    void logout();
    void showLoginDialog();
    void showPermissionDialog(const std::string& permission, FBDialogDelegate* delegate);
    void request(const std::string& method, const std::map<std::string, std::string>& parameters,
                 FBRequestDelegate* delegate);
    // The pair the session was made with (tests check where it came from).
    bool madeWith(const std::string& key, const std::string& secret) const { return m_key == key && m_secret == secret; }
    // Made with a key and a secret: without both the package signs nobody in.
    bool hasApplication() const { return !m_key.empty() && !m_secret.empty(); }
    void setDelegate(FBSessionDelegate* delegate) { m_delegate = delegate; }

private:
    void later(std::function<void(FBSession&)> step);

    std::string m_key;
    std::string m_secret;
    FBSessionDelegate* m_delegate;
    bool m_connected = false;
};

} // namespace platform::social
