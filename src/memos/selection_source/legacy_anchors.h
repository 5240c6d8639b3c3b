// Link attributes of annotation spans and the legacy anchors built from them.
//
// Older memo texts name a selection's plan (data-plan) and the selection in another memo it links to
// (data-linked-memo, data-linked-annotation) in the span's attribute block. These are read with a lax reader:
// the first `name="` anywhere in the block, the value up to the first double quote not escaped by a backslash,
// and only the pair backslash-double-quote decoded. For values in the canonical form (identifiers without
// escapes) it gives what the strict attribute parser gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::memos {

// One annotation span's link attributes, in span order. The id and the selected text are slices of the text read,
// so that spans nested deeply cost no copies of their inner text; the values are decoded copies.
struct AnnotationLinkRecord {
  std::string_view id;
  std::string_view selected_text;  // the Markdown between "[" and "]", nested markup included
  std::optional<std::string> plan;
  std::optional<std::string> linked_memo;
  std::optional<std::string> linked_annotation;
  friend bool operator==(const AnnotationLinkRecord&, const AnnotationLinkRecord&) = default;
};

// One record per span of `text`, in the order of the spans' closing brackets; the records point into `text`.
// Linear in the length of the text. Never fails.
std::vector<AnnotationLinkRecord> read_annotation_link_attributes(std::string_view text);

// The raw value of attribute `name` in an attribute text, or none when it is not written there (or its value
// has no closing quote).
std::optional<std::string> read_raw_attribute_value(std::string_view attribute_text, std::string_view name);

// One selection of one text layer as the legacy attributes describe it.
struct LegacyAnchor {
  std::string id;
  std::string text;  // the plain text of its spans, joined with line feeds
  std::optional<std::string> plan;
  std::optional<std::string> linked_memo;
  std::optional<std::string> linked_selection;
  friend bool operator==(const LegacyAnchor&, const LegacyAnchor&) = default;
};

// Merges the records of one text into one anchor per id, in order of first appearance. Spans of one id must not
// give different values for one attribute: "selection {id} has conflicting legacy {plan|linked memo|linked
// selection} attributes".
core::Result<std::vector<LegacyAnchor>> merge_legacy_anchors(const std::vector<AnnotationLinkRecord>& records);

// The plain text of a piece of Markdown: every text, the text and inline code of its inlines and the content of
// its code blocks (fenced and indented, each line with its line feed), and a line feed for each line break;
// emphasis, link, HTML and other markup dropped. Read with tables, strikethrough and task lists.
std::string markdown_plain_text(std::string_view markdown);

}  // namespace quillet::memos
