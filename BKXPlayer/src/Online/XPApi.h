#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The lobby and web-service library's small utilities: texts, separator-delimited fields, numbers,
// files, paths, the clock, device information and the debug log.

// Field n (from 0) of a separator-delimited record, copied into out (at most outSize - 1 bytes,
// zero-terminated); empty when there is no field n. Always 0.
int XP_API_GET_FIELD(const char* record, char* out, size_t outSize, int n, char separator);
template <size_t N> int XP_API_GET_FIELD(const char* record, char (&out)[N], int n, char separator) {
    return XP_API_GET_FIELD(record, out, N, n, separator);
}
// The same, answering the offset of the field's first character, or -1 when it is missing or empty.
int XP_API_GET_FIELD_POS(const char* record, char* out, size_t outSize, int n, char separator);
template <size_t N> int XP_API_GET_FIELD_POS(const char* record, char (&out)[N], int n, char separator) {
    return XP_API_GET_FIELD_POS(record, out, N, n, separator);
}
// Copies from the first character of field n up to the end of the text or the first character of field
// n + 1 (so the separator after field n comes along); answers the field's offset. A missing field gives
// an empty copy and -1.
int XP_API_GET_FIELD_DUP(const char* record, std::string& out, int n, char separator);

// Integer to text in a radix of 2 to 36 ("0"-"9", then "A"-"Z"), "-" before a negative value. out holds
// at least 34 bytes. Answers out.
char* XP_API_ITOA(int value, char* out, int radix);
int XP_API_ATOI(const char* text);
double XP_API_ATOF(const char* text);
// 0 for null.
int XP_API_STRLEN(const char* text);
// A zero-filled copy (delete[] it); null for null.
char* XP_API_STRDUP(const char* text);
inline char* XP_API_STRCPY(char* out, const char* text) {
    return std::strcpy(out, text);
}
inline char* XP_API_STRNCPY(char* out, const char* text, size_t count) {
    return std::strncpy(out, text, count);
}
inline char* XP_API_STRCAT(char* out, const char* text) {
    return std::strcat(out, text);
}
inline int XP_API_STRCMP(const char* a, const char* b) {
    return std::strcmp(a, b);
}
inline int XP_API_STRNCMP(const char* a, const char* b, size_t count) {
    return std::strncmp(a, b, count);
}
int XP_API_STRICMP(const char* a, const char* b);
// The first occurrence of c when first is 1, else the last.
const char* XP_API_STRCHR(const char* text, char c, int first);
// Copies text to out with "A"-"Z" lowered; nothing when either is null.
void XP_API_TOLOWER(const char* text, char* out);
// Removes leading blanks in place; answers text.
char* XP_API_TRIM_LEADING_SPACES(char* text);
inline void* XP_API_MEMCPY(void* out, const void* in, size_t size) {
    return std::memcpy(out, in, size);
}
inline void* XP_API_MEMSET(void* out, int value, size_t size) {
    return std::memset(out, value & 0xFF, size);
}

// A draw of the library's own generator plus the sum of the text's characters (as signed bytes). The
// generator is seeded from the clock on the first draw unless XP_API_SEED_RAND seeded it.
int XP_API_RAND(const char* text);
void XP_API_SEED_RAND(uint32_t seed);

// Milliseconds of the run loops' clock (virtual under virtual time), as a 64-bit count.
int64_t XP_API_GET_TIME_MS();

// The library's debug log: formats the line and hands it to the installed sink; without one it is
// dropped. The formats are the library's own texts.
using XPLogSink = void (*)(const char* line);
void SetXPlayerLogSink(XPLogSink sink);
__attribute__((format(printf, 1, 2))) void XP_API_LOG(const char* format, ...);

// Eight process-wide file slots. Open answers the handle 1..8, or 0 when all are taken or the open fails.
constexpr int kXPFileSlots = 8;
int XP_API_FILE_OPEN(const char* path, const char* mode);
size_t XP_API_FILE_READ(void* buffer, size_t size, size_t count, int handle);
size_t XP_API_FILE_WRITE(const void* buffer, size_t size, size_t count, int handle);
// The stream's length, with the position left at the start; -1 for a bad handle.
long XP_API_FILE_SIZE(int handle);
void XP_API_FILE_CLOSE(int handle);
// Closes every slot (tests).
void XP_API_FILE_CLOSE_ALL();

// The sandbox's Documents folder, "/", name.
std::string XP_API_DOCUMENT_PATH(const char* name);
// The application bundle's folder, "/", name (read-only resources such as "oconf.bar").
std::string XP_API_RESOURCE_PATH(const char* name);
// The hardware model ("hw.machine") and the system's version.
void XP_API_GET_DEVICE_INFO(std::string& model, std::string& version);
