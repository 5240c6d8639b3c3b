// The media of a memo text (images, drawings and raw HTML) and the check that a replacement text keeps them sound.
//
// Media already present in the baseline (the stored text, after the attachment changes that the writing operation
// makes itself, and any further texts the caller names) pass as they are; only new or changed media are checked.
// A medium that names a local attachment is handed to a resolver, which decides whether the memo may show that
// attachment as this kind of medium.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::documents {

enum class MediaKind : std::uint8_t { Image, Drawing, Html };

struct MediaEntry {
  MediaKind kind = MediaKind::Image;
  // Image: the destination as the Markdown reader resolves it. Drawing: the text of the block, trimmed of Unicode
  // white space. Html: the raw HTML piece as written (one line of an HTML block, or one inline piece).
  std::string text;
  friend auto operator<=>(const MediaEntry&, const MediaEntry&) = default;
};

// The media of `text` in document order: the start of every image (inline, reference or wiki form); every fenced
// code block whose info string's first word is "excalidraw" in any ASCII letter case; every raw HTML piece except
// a lone line-break tag. Nothing inside the attribute block of an annotation span counts. Never fails.
std::vector<MediaEntry> collect_document_media(std::string_view text);

// True for "<br>", "<br/>" and "<br />" in any letter case, with white space around the tag or inside its angle
// brackets; false for a br tag with attributes and for any other fragment.
bool is_line_break_tag(std::string_view fragment);

// True when `text` is an absolute http or https address with a host (scheme in any letter case). A small reading
// of the URL standard's rules for these two schemes: outer spaces and control characters and inner tabs and line
// breaks are ignored, slashes and backslashes after the scheme are skipped, user information before an "@" is
// dropped, the port must be decimal and at most 65535, and the host, its percent-escapes decoded, must be
// non-empty and free of the characters forbidden in a domain (a bracketed IPv6 host may only hold hexadecimal
// digits, ":" and "."). A host whose last label (a trailing dot aside) is all decimal digits or "0x" followed by
// hexadecimal digits must be an IPv4 address: one to four labels, each decimal, "0x" hexadecimal or "0"-led octal,
// every label but the last at most 255 and the last below 256 to the power of 5 minus the number of labels (so
// "127.1" and "4294967295" pass, "1.2.3.4.5", "999.1.1.1" and "1.2.3.09" do not). Internationalised names are not
// checked further.
bool is_web_address_with_host(std::string_view text);

// Decides whether a local attachment name (percent-decoded, without "./") may stand as a medium of this kind
// (Image or Drawing) in the memo; an error refuses the candidate.
using LocalMediaResolver = std::function<core::Result<void>(std::string_view name, MediaKind kind)>;

// Matches the media of `candidate` against those of the baseline texts and checks every new or changed medium.
// An entry may occur without checks as often as the one baseline text that holds it most often has it (counts of
// several texts are not added). Each other entry, in document order, is checked by its kind:
// - Html: ApiError CAPABILITY_UNAVAILABLE, retryable, "Changed HTML requires the supported media service";
// - an Image whose destination begins "data:image/" must be a base64 data URL: else VALIDATION_FAILED "Invalid
//   embedded image data";
// - an Image whose destination is an http or https address with a host passes;
// - any other Image, and a Drawing, names a local attachment: decoded, one leading "./" removed, it must not be
//   empty, "." or "..", nor hold "#", "/", ":", "?" or "\" (VALIDATION_FAILED "Media must reference an
//   attachment available to this memo"), and is then handed to `resolve`, whose error is returned unchanged.
// The first failure is returned.
core::Result<void> check_document_media(const std::vector<std::string>& baseline_texts, std::string_view candidate,
                                        const LocalMediaResolver& resolve);

}  // namespace quillet::documents
