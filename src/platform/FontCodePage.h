#pragma once
// Byte values to characters as the Windows-1252 (ANSI) code page maps them.

namespace platform {

// The Unicode code point of byte b. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same value.
char32_t windows1252ToUnicode(unsigned char b);

}  // namespace platform
