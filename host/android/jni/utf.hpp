// Text between Java and the game. Java strings are UTF-16; the game's text is UTF-8. JNI's own
// "UTF" functions use modified UTF-8 (a character outside the BMP becomes two 3-byte surrogate
// halves, NUL becomes two bytes), which the game's JSON reader rejects, so the glue converts
// the UTF-16 itself. Pure functions, no JNI: the desktop tests can use them too.
#pragma once

#include <string>
#include <string_view>

namespace bellhop::jni {

// UTF-16 to UTF-8. A surrogate half without its partner becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16. Ill-formed input (overlong forms, encoded surrogates, values past U+10FFFF,
// cut-off sequences, stray bytes) becomes U+FFFD, one for each maximal ill-formed part, as the
// Unicode standard recommends.
std::u16string utf8ToUtf16(std::string_view text);

}  // namespace bellhop::jni
