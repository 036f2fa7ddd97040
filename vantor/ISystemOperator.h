#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor {

// What the engine asks of the operating system beyond files: the clipboard's narrow text.
class ISystemOperator : public virtual IReferenceCounted {
public:
    // Puts a copy of the text on the clipboard; null clears it.
    virtual void copyToClipboard(const char* text) = 0;
    // The clipboard's text, valid until the next copy; null when the clipboard is empty.
    virtual const char* getTextFromClipboard() const = 0;
};

} // namespace vantor
