// Where memo attachment files lie and which names they may be stored under.
//
// Every attachment is one file directly inside the memo files directory, named by its stored file name, the name
// the `memo_files` table and memo texts use. A stored name is valid on every platform, so it can travel to any
// file system; an outside name that is not gets a name derived from its digest.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "memo_files/root.h"

namespace quillet::documents {

// The memo files directory is the memo files module's: the one the installed file generation selects.
using memo_files::memo_files_root;

// True for 1 to 255 bytes of UTF-8, neither "." nor "..", no reserved device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, COM/LPT with a superscript 1-3, CONIN$, CONOUT$, compared without ASCII case on the part before the
// first dot, trailing white space removed), not ending in a space or a dot, and without control characters
// (U+0000-U+001F, U+007F-U+009F) or any of < > : " / \ | ? *.
bool is_valid_stored_file_name(std::string_view name);

// The stored form of an outside name: the name itself when it is a valid stored name, else "import-" followed by
// sha256_hex of the name and, when the final slash-separated component has an extension of 1 to 16 ASCII letters
// or digits after a dot that is not its first character, "." and that extension (its case kept). Never fails.
std::string imported_file_name(std::string_view name);

// Replaces, in a memo text, the occurrences of `old_name` that stand as a link target by `new_name`, then does the
// same with the percent-encoded forms of both names. An occurrence stands as a link target when it follows one of
// " ' ( / : < (or "]:" and optional white space, as in a reference definition) and is followed by the end of the
// text, white space or one of " # ' ) > ?.
std::string replace_file_reference(std::string_view text, std::string_view old_name, std::string_view new_name);

// Every byte other than ASCII letters, digits and - . _ ~ as "%" and two upper-case hexadecimal digits.
std::string percent_encode_name(std::string_view text);

}  // namespace quillet::documents
