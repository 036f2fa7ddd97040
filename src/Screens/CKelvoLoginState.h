#pragma once

#include "Game/TextInput.h"
#include "Screens/CMenuGameState.h"
#include "Screens/StateTypeIds.h"
#include "social/LoginLimits.h"

#include <cstdint>

// The social feature's login panel: the menus draw it and two native text fields over it take the user name and
// the password. What is typed reaches the online session only through the game thread's copy of each field, cut
// to the session's fields; neither text is ever logged. While an accepted invitation is being checked
// (pending state 2) no field is made and the stored credentials sign in, or the panel asks for the missing one.
// The fields follow the panel: made while it is on top and not hidden, made again after an orientation change.
class CKelvoLoginState : public CMenuGameState {
public:
    static constexpr int kTypeId = StateTypeId::kKelvoLogin;
    // The remember-me switch and the panel's screens: no user name, no password, signing in.
    static constexpr int32_t kRememberMeSwitch = 150171;
    static constexpr int32_t kNoUserNameScreen = 150172;
    static constexpr int32_t kNoPasswordScreen = 150174;
    static constexpr int32_t kSigningInScreen = 150176;
    // The pending invitation's states this panel reads and writes: being checked, credentials missing.
    static constexpr int32_t kInviteChecking = 2;
    static constexpr int32_t kInviteCredentialsMissing = 3;
    // The fields' buffers: the longest name or password the game takes and its terminator.
    static constexpr uint32_t kFieldBytes = kelvo::kLoginTextBufferBytes;

    CKelvoLoginState() = default;
    ~CKelvoLoginState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Exit() override;
    void Suspend() override;
    void Resume() override;
    void Update() override;

    // The fields are made again at the next update (the screen turned).
    void RequestTextFieldRefresh() { m_refreshPending = true; }
    // On: both fields are made when either is missing, then shown. Off: the fields are removed and let go.
    void SetTextFieldsVisible(bool on);

    bool HasTextFields() const { return m_userField.textInput != nullptr && m_passwordField.textInput != nullptr; }
    bool AreFieldsHidden() const { return m_fieldsHidden; }
    const TextInputHandle& GetUserField() const { return m_userField; }
    const TextInputHandle& GetPasswordField() const { return m_passwordField; }

private:
    struct SFieldRect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };
    void CreateTextFields();
    void ComputeFieldRects();
    // The fields' texts into the session's login (the remember-me choice kept).
    void CopyTypedText();
    // Sign in with the credentials the session holds, or go to the screen of the missing one.
    void CheckCredentials(bool markMissing);
    void Leave();

    TextInputHandle m_userField;
    TextInputHandle m_passwordField;
    SFieldRect m_userRect;
    SFieldRect m_passwordRect;
    bool m_skipNextUpdate = false;
    bool m_refreshPending = false;
    bool m_fieldsHidden = false;
};
