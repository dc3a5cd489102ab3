/*
 * Builds, measures and compares NUL-terminated text in buffers the caller owns, with no
 * allocation. Copying with refusal is an append to an emptied buffer, and two-digit numbers take
 * the same append, so one bounds check serves them all.
 */
#include "text/text.h"

uint32_t TextLength(const char* text, uint32_t max)
{
    uint32_t n = 0;
    while (n < max && text[n] != 0) n++;
    return n;
}

bool TextCopy(char* dest, uint32_t size, const char* source)
{
    if (size == 0) return false;
    dest[0] = 0;
    return TextAppend(dest, size, source);
}

bool TextAppend(char* dest, uint32_t size, const char* source)
{
    uint32_t used = TextLength(dest, size);
    // No NUL within size, or a size of 0: there is no end to append to.
    if (used >= size) return false;
    // The cap makes an oversized source fail the next test without being read further. With size 8
    // and 5 used, "abc" counts 3 and is refused; "ab" fits, its NUL in dest[7].
    uint32_t add = TextLength(source, size - used);
    if (used + add >= size) return false;
    for (uint32_t i = 0; i < add; i++) dest[used + i] = source[i];
    dest[used + add] = 0;
    return true;
}

void TextCopyCut(char* dest, uint32_t size, const char* source)
{
    if (size == 0) return;
    uint32_t n = TextLength(source, size - 1);
    for (uint32_t i = 0; i < n; i++) dest[i] = source[i];
    dest[n] = 0;
}

bool TextContains(const char* text, const char* part)
{
    for (; *text != 0; text++) {
        // A NUL in text differs from any remaining character of part, so the match cannot run past
        // the end.
        uint32_t i = 0;
        while (part[i] != 0 && text[i] == part[i]) i++;
        if (part[i] == 0) return true;
    }
    return part[0] == 0;
}

bool TextEqualsWithin(const char* a, const char* b, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        if (a[i] != b[i]) return false;
        // Both texts end here; bytes after the NUL are not compared.
        if (a[i] == 0) return true;
    }
    return true;
}

static char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool TextEqualsNoCaseWithin(const char* a, const char* b, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

// Writes value in decimal, with at least minDigits digits, and a NUL at
// dest, which holds NumberTextSize characters.
static void WriteDigits(char* dest, uint32_t value, uint32_t minDigits)
{
    char digits[NumberTextSize];
    uint32_t n = 0;
    // Digits come out lowest first, and zero still yields one.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || n < minDigits);
    while (n > 0) *dest++ = digits[--n];
    *dest = 0;
}

void FormatInt(char* dest, int32_t value)
{
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *dest++ = '-';
        // Unsigned negation also holds for -2147483648, whose magnitude no int32_t can hold.
        magnitude = 0u - magnitude;
    }
    WriteDigits(dest, magnitude, 1);
}

bool AppendTwoDigits(char* dest, uint32_t size, uint32_t value)
{
    char digits[NumberTextSize];
    // Two is a minimum: 5 gives "05", 123 stays "123".
    WriteDigits(digits, value, 2);
    return TextAppend(dest, size, digits);
}
