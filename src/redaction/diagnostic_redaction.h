// Redaction of diagnostic texts: failure texts that the program keeps for diagnostics or shows in sync status may
// name the sync folder, provider URIs, file paths and credentials. Redaction masks them before the text is kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::redaction {

// The most characters a redacted text keeps.
inline constexpr std::size_t kRedactedTextMaxChars = 3000;

// `text` with its sensitive parts masked, in this order:
//  1. when `sync_folder` is not empty, every occurrence of it becomes "[sync folder]";
//  2. seven patterns, each applied to the result of the one before and replacing every match from left to right
//     (letter case ignored where noted; white space is Unicode white space):
//     - a JSON member whose double-quoted name contains a secret-bearing key word (below), ":" and a string value:
//       the value becomes "[redacted]" (quotes kept), as in {"api_key": "[redacted]"};
//     - "bearer" (any case), white space and a token: "Bearer [redacted]";
//     - a secret-bearing key (authorization, api key, access token, refresh token, password or secret, any case,
//       the two-word keys written with "_", "-" or nothing between the words), optional white space, ":" or
//       "=", optional white space and a double-quoted, single-quoted or bare value: the key as written followed
//       by "=[redacted]";
//     - a provider key standing alone, known by its prefix ("sk-", "AIza", "AKIA"/"ASIA", "ghp_" and kin,
//       "github_pat_", "xox?-", "gsk_", "hf_") and a run of key characters: "[redacted]";
//     - a URI (a scheme, "://" and what follows up to white space, a quote or an angle bracket):
//       "[provider URI]";
//     - a quoted absolute path ("/..." or a drive letter, ":" and "\"), quotes included: "[path]";
//     - an unquoted absolute path up to white space, a quote or an angle bracket: "[path]";
//  3. only the first 3000 characters are kept.
// Bytes that are not well-formed UTF-8 become U+FFFD first, so a malformed byte can never cut a secret short.
// Never fails; the patterns match in time linear in the text's length.
std::string redact_diagnostic_text(std::string_view text, std::string_view sync_folder = {});

// The text of a sync failure shown to the user: what follows the first ": " of `raw` (all of it when there is
// none); then a fixed sentence for a document "incomplete or modified outside" the application, for a file
// "changed since selection" and for "Provider did not retain the complete write"; otherwise that text redacted
// with `sync_folder`. Never fails.
std::string sync_error_text(std::string_view raw, std::string_view sync_folder);

}  // namespace quillet::redaction
