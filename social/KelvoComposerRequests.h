#pragma once

#include "platform/net/NSURLConnection.h"

#include <cstddef>
#include <string>

// What the composers send to the social web application and how they read what comes back.

// The composers keep at most this much of an answer; they never look into it.
constexpr std::size_t kKelvoAnswerCap = 64u * 1024u;

// The address of the path over HTTPS on the web application's host ("scheme://host[:port]" setting).
std::string KelvoSecureAddress(const std::string& webAddress, const std::string& path);

// Appends "&key=" and the value, percent-encoded (so "&" or "=" in a name cannot split the form).
// False, nothing appended, when the value cannot be encoded.
bool KelvoAppendFormField(std::string& body, const char* key, const std::string& value);

// The value percent-encoded for one path segment ("/" included), so it cannot add segments.
std::string KelvoPathSegment(const std::string& value);

// "%XX" escapes decoded; a malformed escape stays as it stands.
std::string KelvoPercentDecode(const std::string& text);

// A composer's form POST: 10 s time-out, the answer cut at kKelvoAnswerCap, no header of its own.
platform::net::NSURLRequest KelvoComposerPost(const std::string& address, std::string body);
