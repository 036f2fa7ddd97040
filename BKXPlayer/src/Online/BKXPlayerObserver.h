#pragma once

// What the game hears of its web-service requests: one call for each outcome.
class BKXPlayerObserver {
public:
    virtual ~BKXPlayerObserver() = default;
    // The transport failed, or the reply was not a protocol reply.
    virtual void OnNetworkError() = 0;
    // The request in flight took too long; function is its function number (-1 when none was recorded).
    virtual void OnRequestTimeout(int function) = 0;
    // The reply said success; text is the rest of the reply after its "s|" field.
    virtual void OnRequestSuccess(int function, const char* text, int length) = 0;
    // The reply said error (code is its error code), or the request was refused before sending.
    virtual void OnRequestFailure(int function, int code) = 0;
};
