#pragma once

// What a socket's Run sends and where its reply goes (the HTTP client implements it).
class BKXPlayerSocketObserver {
public:
    virtual ~BKXPlayerSocketObserver() = default;
    // The request bytes and their count.
    virtual const char* GetSendData() = 0;
    virtual int GetSendDataLength() = 0;
    // The complete reply body.
    virtual void OnReceiveComplete(const char* text, int length) = 0;
    // The reply's length so far; 0 on a receive error.
    virtual void OnReceiveProgress(int length) = 0;
};
