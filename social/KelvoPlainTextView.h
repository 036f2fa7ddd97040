#pragma once

#include "social/KelvoBuilds.h"

#include "platform/ui/UITextView.h"

// The message composer's text view: its text sits at the edges, so its content inset always reads
// zero, whatever was set and whatever the platform sets itself.
template <class Build> class KelvoPlainTextView final : public platform::ui::UITextView {
public:
    platform::ui::UIEdgeInsets contentInset() const override { return {}; }
    void setContentInset(const platform::ui::UIEdgeInsets&) override {}
    const char* className() const override { return "MyUITextView"; }
};
