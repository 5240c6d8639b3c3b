#include "memos/selection_source/selection_annotation.h"

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "core/json/write.h"
#include "core/log.h"
#include "core/text.h"
#include "memo_files/annotation_spans.h"
#include "memos/selection_source/annotation_markup.h"
#include "memos/selection_source/scanning.h"

namespace quillet::memos {

namespace {

namespace api = application_api_types;
using core::ApiError;
using core::ErrorCode;
using markdown::Range;

constexpr std::size_t kReportedQuoteMatches = 8;
constexpr std::size_t kQuoteContextBytes = 64;

constexpr std::string_view kQuoteRepairGuidance =
    "Choose the intended candidate by its surrounding source and copy its target object; no candidate is selected "
    "for you. These ranges address this inspected source or document.candidate: retain its version and "
    "candidate. Select inline content, excluding list/table/block markers; an existing annotation needs its "
    "existing selection identity. For no match or omitted candidates, read the relevant source range. Do not "
    "repeat the unchanged exact quote.";

constexpr std::string_view kSelectionSourceRepairGuidance =
    "Select editable inline content only. List bullets/numbers, table cell delimiters and block/fence markers are "
    "structural: exclude them from the target. Preserve inline Markdown such as **bold** when selecting formatted "
    "source. Do not repeat the unchanged invalid target.";

// The refusal of a quote that is absent or ambiguous, with the first matches as range targets and the source
// around each.
ApiError quote_match_refusal(std::string_view source, std::size_t quote_length, const std::vector<std::size_t>& matches) {
  const bool ambiguous = !matches.empty();
  nlohmann::json candidates = nlohmann::json::array();
  for (std::size_t k = 0; k < matches.size() && k < kReportedQuoteMatches; ++k) {
    const std::size_t match = matches[k];
    const std::size_t match_end = match + quote_length;
    std::size_t before = match > kQuoteContextBytes ? match - kQuoteContextBytes : 0;
    while (!core::is_char_boundary(source, before)) ++before;
    const std::size_t after = core::floor_char_boundary(source, std::min(source.size(), match_end + kQuoteContextBytes));
    candidates.push_back({{"target", {{"kind", "range"}, {"start", match}, {"end", match_end}}},
                          {"before", source.substr(before, match - before)},
                          {"after", source.substr(match_end, after - match_end)}});
  }
  nlohmann::json report = {
      {"reason", ambiguous ? "selection_quote_ambiguous" : "selection_quote_not_found"},
      {"offset_encoding", "utf8_bytes"},
      {"candidate_targets", std::move(candidates)},
      {"has_more_matches", matches.size() > kReportedQuoteMatches},
      {"repair_guidance", kQuoteRepairGuidance},
  };
  return ApiError::make(ErrorCode::ValidationFailed,
                        ambiguous ? "Selection quote must occur exactly once; choose the intended versioned UTF-8 range"
                                  : "Selection quote was not found in the selected source",
                        false, std::move(report));
}

// Where the quote starts at a character boundary of the source, overlapping matches apart; at most one more than
// the report shows.
std::vector<std::size_t> find_quote_matches(std::string_view source, std::string_view quote) {
  std::vector<std::size_t> matches;
  for (std::size_t p = source.find(quote); p != std::string_view::npos && matches.size() <= kReportedQuoteMatches;
       p = source.find(quote, p + 1)) {
    if (core::is_char_boundary(source, p)) matches.push_back(p);
  }
  return matches;
}

bool overlaps(Range a, Range b) { return a.start < b.end && a.end > b.start; }

// Walks the scanner's events and collects the stretches of inline content that the selection covers: the share
// of each paragraph, heading and table cell, and of the inline content that sits directly in a list item. Fails
// when the selection cuts into code or raw HTML.
class EditableSegmentWalk {
 public:
  EditableSegmentWalk(std::string_view source, Range selection) : source_(source), selection_(selection) {}

  core::Result<std::vector<Range>> run() {
    using markdown::Element;
    using markdown::EventType;
    const markdown::Document doc = markdown::parse(source_, markdown::Options::all());
    for (const markdown::Event& event : doc.events) {
      const Range r = event.range;
      switch (event.type) {
        case EventType::start:
          if (starts_block(event.element)) flush_item_entry();
          switch (event.element) {
            case Element::paragraph:
            case Element::table_cell:
              block_ = r;
              in_block_ = true;
              break;
            case Element::heading:
              // A heading's share is its inline content: its marker, closing sequence, underline and attribute
              // block stay outside the brackets.
              block_.reset();
              in_block_ = in_heading_ = true;
              break;
            case Element::item:
              items_.emplace_back();
              break;
            case Element::code_block:
              ++code_depth_;
              if (overlaps(r, selection_)) return opaque_failure();
              break;
            case Element::html_block:
              if (overlaps(r, selection_)) return opaque_failure();
              break;
            case Element::link:
            case Element::image:
              inline_event(r);
              break;
            default:
              break;
          }
          break;
        case EventType::end:
          switch (event.element) {
            case Element::paragraph:
            case Element::table_cell:
              if (in_block_ && block_) add_clipped({block_->start, r.end});
              in_block_ = false;
              break;
            case Element::heading:
              if (block_) add_clipped(*block_);
              in_block_ = in_heading_ = false;
              break;
            case Element::item:
              if (!items_.empty()) {
                if (items_.back()) add_clipped(*items_.back());
                items_.pop_back();
              }
              break;
            case Element::code_block:
              if (code_depth_ > 0) --code_depth_;
              break;
            default:
              break;
          }
          break;
        case EventType::rule:
          flush_item_entry();
          break;
        case EventType::code:
          if (overlaps(r, selection_) && (r.start < selection_.start || r.end > selection_.end))
            return core::fail("Selection splits an inline code span");
          inline_event(r);
          break;
        case EventType::html:
        case EventType::inline_html:
          if (overlaps(r, selection_)) return opaque_failure();
          if (in_heading_) extend(block_, r);
          break;
        case EventType::task_marker:
          // The marker is list syntax: the paragraph's share starts after it and the blanks that follow it, so
          // that a bracket never touches the marker (which would make it text).
          if (in_block_ && block_ && !in_heading_) {
            std::size_t content = std::max(block_->start, r.end);
            while (content < source_.size() && (source_[content] == ' ' || source_[content] == '\t')) ++content;
            block_->start = content;
          }
          break;
        case EventType::text:
        case EventType::soft_break:
        case EventType::hard_break:
          inline_event(r);
          break;
        default:
          if (in_heading_) extend(block_, r);
          break;
      }
    }
    return std::move(segments_);
  }

 private:
  static bool starts_block(markdown::Element element) {
    using markdown::Element;
    switch (element) {
      case Element::paragraph:
      case Element::heading:
      case Element::block_quote:
      case Element::code_block:
      case Element::list:
      case Element::table:
        return true;
      default:
        return false;
    }
  }

  static core::Result<std::vector<Range>> opaque_failure() {
    return core::fail("Selection is inside an opaque source block");
  }

  static void extend(std::optional<Range>& entry, Range r) {
    if (!entry) {
      entry = r;
    } else {
      entry->end = std::max(entry->end, r.end);
    }
  }

  // Text, code, breaks, links and images: part of a heading's content, or of the inline content that stands
  // directly in a list item.
  void inline_event(Range r) {
    if (in_heading_) {
      extend(block_, r);
    } else if (!in_block_ && code_depth_ == 0 && !items_.empty()) {
      extend(items_.back(), r);
    }
  }

  void flush_item_entry() {
    if (items_.empty() || !items_.back()) return;
    add_clipped(*items_.back());
    items_.back().reset();
  }

  // The share of `r` inside the selection, without trailing line breaks, when more than white space is left.
  void add_clipped(Range r) {
    const std::size_t start = std::max(r.start, selection_.start);
    std::size_t end = std::min(r.end, selection_.end);
    if (start >= end) return;
    while (end > start && (source_[end - 1] == '\n' || source_[end - 1] == '\r')) --end;
    if (core::is_blank(source_.substr(start, end - start))) return;
    segments_.push_back({start, end});
  }

  std::string_view source_;
  Range selection_;
  std::vector<Range> segments_;
  std::vector<std::optional<Range>> items_;  // one entry per open list item
  std::optional<Range> block_;               // the open paragraph's or cell's range, or a heading's content so far
  bool in_block_ = false;
  bool in_heading_ = false;
  std::size_t code_depth_ = 0;
};

// Whether every byte of `text` between `from` and `to` belongs to a white-space character.
bool only_white_space_between(std::string_view text, std::size_t from, std::size_t to) {
  while (from < to) {
    const std::size_t length = selection_scan::white_space_at(text, from);
    if (length == 0) return false;
    from += length;
  }
  return true;
}

}  // namespace

std::expected<Range, ApiError> resolve_selection_target(std::string_view source, const api::SelectionTarget& target) {
  Range range;
  if (const auto* exact = std::get_if<api::ExactSelectionTarget>(&target)) {
    if (exact->quote.empty()) {
      return std::unexpected(ApiError::make(ErrorCode::InvalidArgument, "Selection quote must be nonempty", false));
    }
    const std::vector<std::size_t> matches = find_quote_matches(source, exact->quote);
    if (matches.size() != 1) return std::unexpected(quote_match_refusal(source, exact->quote.size(), matches));
    range = {matches.front(), matches.front() + exact->quote.size()};
  } else {
    const auto& given = std::get<api::RangeSelectionTarget>(target);
    range = {given.start.value, given.end.value};
  }
  if (range.start >= range.end || !core::is_char_boundary(source, range.start) ||
      !core::is_char_boundary(source, range.end)) {
    return std::unexpected(ApiError::make(ErrorCode::InvalidArgument,
                                          "Selection range must be nonempty and respect UTF-8 boundaries", false));
  }
  return range;
}

core::Result<std::string> annotate_selection_source(std::string_view source, std::size_t start, std::size_t end,
                                                    std::string_view selection_id,
                                                    std::optional<std::string_view> comment) {
  if (selection_id.empty() || !std::all_of(selection_id.begin(), selection_id.end(), selection_scan::is_id_byte))
    return core::fail("Invalid selection ID");
  if (start >= end || !core::is_char_boundary(source, start) || !core::is_char_boundary(source, end))
    return core::fail("Invalid UTF-8 source range");
  const Range selection{start, end};
  for (const memo_files::AnnotationSpan& span : memo_files::parse_annotation_spans(source)) {
    if (overlaps({span.open, span.end}, selection)) return core::fail("Selections cannot overlap");
  }

  auto segments = EditableSegmentWalk(source, selection).run();
  if (!segments) return std::unexpected(std::move(segments.error()));
  if (segments->empty()) return core::fail("Selection has no editable inline content");
  std::sort(segments->begin(), segments->end(), [](Range a, Range b) { return a.start < b.start; });
  std::size_t covered = start;
  for (const Range& segment : *segments) {
    if (segment.start > covered && !only_white_space_between(source, covered, segment.start))
      return core::fail("Selection includes block syntax; target its inline content");
    covered = std::max(covered, segment.end);
  }
  if (!only_white_space_between(source, covered, end))
    return core::fail("Selection includes block syntax; target its inline content");

  std::string closing = core::concat({"]{#", selection_id, " ", kAnnotationClass});
  if (comment && !comment->empty()) {
    closing += " data-comment=";
    core::json::append_escaped(closing, *comment);
  }
  closing += '}';

  std::string annotated(source);
  for (auto it = segments->rbegin(); it != segments->rend(); ++it) {
    annotated.insert(it->end, closing);
    annotated.insert(it->start, 1, '[');
  }
  return annotated;
}

ApiError selection_source_error(const core::Error& failure) {
  QUILLET_LOG_DEBUG("quillet::memos", "Selection source validation failed: {}", failure.message());
  return ApiError::make(ErrorCode::ValidationFailed,
                        "Selection source or comment is malformed, overlapping, or outside editable inline content",
                        false, {{"repair_guidance", kSelectionSourceRepairGuidance}});
}

}  // namespace quillet::memos
