#pragma once

#include "social/KelvoPlainTextView.h"

// The message text view of the iPad build.
using MyUITextViewIPad = KelvoPlainTextView<KelvoPadBuild>;
