#pragma once

#include <cstddef>

namespace bkf {

// The framework's string and memory functions; all but Strcpy_s and Stricmp behave as the C ones.
std::size_t Strlen(const char* text);
char* Strcpy(char* destination, const char* source);
int Strcmp(const char* a, const char* b);
int Strncmp(const char* a, const char* b, std::size_t count);
const char* Strstr(const char* text, const char* part);
const char* Strrchr(const char* text, int character);
void* Memset(void* destination, int value, std::size_t count);
void* Memcpy(void* destination, const void* source, std::size_t count);

// Copies at most size - 1 characters and always terminates (nothing at all for size 0).
char* Strcpy_s(char* destination, std::size_t size, const char* source);
// Compares after turning 'a'..'z' into upper case; -1, 0 or 1.
int Stricmp(const char* a, const char* b);

} // namespace bkf
