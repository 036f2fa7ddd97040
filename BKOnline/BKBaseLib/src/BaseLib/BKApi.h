#pragma once

#include <cstdint>

// The back-end library's porting layer: the text, memory and clock helpers every class of it uses.
// The clocks read the program's run-loop clock (virtual under --virtual-time), in 64 bits: no wrap.

// Both null: 0; exactly one null: 1 (logged); else strcmp.
int BK_API_STRCMP(const char* a, const char* b);
int BK_API_STRCASECMP(const char* a, const char* b);
// 0 for null.
int BK_API_STRLEN(const char* text);
void* BK_API_MEMCPY(void* destination, const void* source, uint32_t count);
void* BK_API_MEMSET(void* destination, int value, uint32_t count);
// A zero-filled copy (delete[] it); null for null.
char* BK_API_STRDUP(const char* text);
int BK_API_ATOI(const char* text);
// The value in the base (2 to 36, digits then capital letters), "-" before a negative one; answers out.
char* BK_API_ITOA(int value, char* out, int base);
// The capital hexadecimal digit of a value 0 to 15.
int BK_API_HEXCHAR(const uint8_t* value);
// Seconds and milliseconds of the run-loop clock.
int64_t BK_API_TIME();
int64_t BK_API_TIME_MS();
