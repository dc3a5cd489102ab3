// Bounded text helpers for the module's fixed-size buffers.
//
// Every size below counts the terminating NUL. A copy or append that would not
// fit does nothing and answers false: a path is never cut into a different
// path.
#pragma once

#include <stdint.h>

// Characters before the first NUL, looking at no more than max of them.
uint32_t TextLength(const char* text, uint32_t max);

// dest = source. On false, dest is left empty.
bool TextCopy(char* dest, uint32_t size, const char* source);

// dest += source. On false, dest is left as it was.
bool TextAppend(char* dest, uint32_t size, const char* source);

// Copies at most size - 1 characters of source and always terminates.
void TextCopyCut(char* dest, uint32_t size, const char* source);

bool TextContains(const char* text, const char* part);

// a and b are equal within their first count characters, byte for byte:
// both end at the same place before count, or the count characters match.
// With count the size of the buffers, it is whole-text equality; with a
// shorter count, a test of the start only.
bool TextEqualsWithin(const char* a, const char* b, uint32_t count);

// TextEqualsWithin with ASCII letters in any case.
bool TextEqualsNoCaseWithin(const char* a, const char* b, uint32_t count);

// Room for any 32-bit number in decimal, with sign and NUL.
enum { NumberTextSize = 12 };

// "%d" of value.
void FormatInt(char* dest, int32_t value);

// dest += "%02d" of value. On false, dest is left as it was.
bool AppendTwoDigits(char* dest, uint32_t size, uint32_t value);
