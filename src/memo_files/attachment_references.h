// References from memo text to attachment files: which link destinations name an attachment, which file names a
// text references, and the two rewrites of a text when attachments go away ("unlink") or get new stored names.
//
// A text names an attachment by its stored file name, written as a relative link destination: an inline link or
// image, a link reference definition, a src, href, poster or srcset attribute of raw HTML, or a line of a drawing
// block (`collect_source_references` finds them). Only a fenced block whose info string, trimmed, is exactly
// "excalidraw" counts as a drawing here: the lines of "```Excalidraw" or "```excalidraw json" blocks are no
// attachment references (nothing lists, unlinks or renames them). A destination that holds a colon (a URL, an "attachment:"
// version token, a "doc:" revision), a slash or a backslash never names an attachment. Code blocks, inline code
// and the attribute blocks of annotation spans are never searched and never changed.
//
// All functions are pure: they touch neither the database nor files.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::memo_files {

// A link destination that names an attachment, split so that a rewrite keeps what surrounds the name.
struct AttachmentDestination {
  std::string prefix;     // "./" or empty
  std::string file_name;  // compared as exact bytes: case matters, no Unicode normalisation
  std::string suffix;     // from the first "?" or "#" to the end, or empty
  friend bool operator==(const AttachmentDestination&, const AttachmentDestination&) = default;
};

// Decodes each "%" followed by two hexadecimal digits into its byte; any other "%" stays. When the decoded bytes
// are not valid UTF-8, the destination comes back exactly as given.
std::string decode_link_destination(std::string_view destination);

// The attachment a destination names, or none: decoded, an optional "./" prefix, then a file name up to the first
// "?" or "#" that is not empty, not "." or "..", and holds no "/", ":" or "\".
std::optional<AttachmentDestination> parse_attachment_destination(std::string_view destination);

// The file names that the references of `text` name, in byte order, each once.
std::set<std::string> referenced_attachment_names(std::string_view text);

// Removes the references to `names` from a memo text: a link keeps its label as plain text, an image, a reference
// definition and a drawing block that names one of the files go entirely. Nothing else changes (surrounding white
// space and line breaks stay). Fails, leaving the caller's text as it was, with "Cannot unlink attachment label"
// or "Cannot unlink attachment delimiter" when a link's label cannot be found, and with the retryable ApiError
// CAPABILITY_UNAVAILABLE "Remove unsupported HTML attachment references before deleting the attachment" when a
// reference to one of the names remains that this rewrite does not remove (raw HTML, for instance).
core::Result<std::string> unlink_attachment_references(std::string_view text, const std::set<std::string>& names);

// Replaces the file name of every reference to a key of `renames` by its value, keeping the reference's "./"
// prefix and its "?"/"#" suffix. The new name is written as it is, without percent-encoding.
std::string rename_attachment_references(std::string_view text, const std::map<std::string, std::string>& renames);

}  // namespace quillet::memo_files
