#pragma once

#include "social/KelvoPlainTextView.h"

// The message text view of the iPhone build.
using MyUITextView = KelvoPlainTextView<KelvoPhoneBuild>;
