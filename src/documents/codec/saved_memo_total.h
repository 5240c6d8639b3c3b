// Recognising a plain request for the total number of saved memos, which an agent run verifies against the
// observed count: such a run's task context records the request's fingerprint in its objective intent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::documents {

// The request fingerprint when `text` is one of the accepted phrasings of "count all saved memos" (English or
// Russian, with "ё" or "е"), after trimming white space and trailing "?" and ".", collapsing inner white space
// and lower-casing; none otherwise, for a text over 256 bytes, or when the run has an `instance`. The
// fingerprint is the SHA-256 (lower-case hex) of the compact JSON array [request_text, null], which covers
// the unchanged `request_text`.
std::optional<std::string> saved_memo_total_intent(std::string_view text, std::string_view request_text,
                                                   std::optional<std::string_view> instance = std::nullopt);

}  // namespace quillet::documents
