#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace iap {

// One purchase as the game sees it: the product id, the quantity, the state the transaction manager drives,
// and what the e-commerce server told about it in three typed maps (keys compared byte by byte, so "Id" and
// "id" are two entries). States: 2 accepted by the platform store, waiting for validation; 3 validating;
// 4 validated purchase; 5 validated restore; 6 consumable waiting for its delivery confirmation; 7 completing;
// -3 to -7 the platform store failed it (client invalid, cancelled, payment invalid, not allowed, other);
// -10001 the e-commerce server did not validate it (it may be retried). 4, 5 and negative states are the
// finished ones the store hands to the game.
class StoreTransactionInfo {
public:
    enum EState : int32_t {
        STATE_NEW = 0,
        STATE_ACCEPTED = 2,
        STATE_VALIDATING = 3,
        STATE_PURCHASED = 4,
        STATE_RESTORED = 5,
        STATE_CONFIRMING = 6,
        STATE_COMPLETING = 7,
        STATE_CLIENT_INVALID = -3,
        STATE_CANCELLED = -4,
        STATE_PAYMENT_INVALID = -5,
        STATE_NOT_ALLOWED = -6,
        STATE_PLATFORM_FAILED = -7,
        STATE_NOT_VALIDATED = -10001,
    };

    StoreTransactionInfo() = default;
    virtual ~StoreTransactionInfo() = default;
    StoreTransactionInfo(const StoreTransactionInfo&) = delete;
    StoreTransactionInfo& operator=(const StoreTransactionInfo&) = delete;

    // Never null.
    const char* GetId() const { return m_id.c_str(); }
    // The platform store's identifier of the payment, kept after the payment is released; never null.
    const char* GetTransactionId() const { return m_transactionId.c_str(); }
    uint32_t GetQuantity() const { return m_quantity; }
    int32_t GetState() const { return m_transactionState; }
    // Null, 0 and 0.0 for an absent or null key. Texts stay valid until their entry is replaced.
    const char* GetString(const char* key) const;
    int32_t GetInt(const char* key) const;
    double GetDouble(const char* key) const;

    // Finished for the store front: validated, or failed.
    bool IsFinished() const;

    // The lines Print writes: the header, the state, then the texts, integers and numbers in key order.
    std::vector<std::string> FormatLines() const;
    // Writes FormatLines to the web-tools log at INFO.
    void Print() const;

protected:
    std::string m_id;
    std::string m_transactionId;
    uint32_t m_quantity = 0;
    int32_t m_transactionState = STATE_NEW;
    std::map<std::string, std::string> m_stringInfo;
    std::map<std::string, int32_t> m_intInfo;
    std::map<std::string, double> m_doubleInfo;
    // Carried for callers; the store neither reads nor changes it.
    bool m_flag = false;
};

} // namespace iap
