// Markdown event scanner with exact source byte ranges.
//
// `parse` reads a UTF-8 Markdown text as CommonMark (blocks and inlines) and reports it as a flat list of events in
// document order: the start and end of each element, and the leaves between them (text, code spans, math, raw
// HTML, breaks, rules). Every event carries the half-open byte range of the source that it covers. Links and
// images carry their destination as resolved (backslash escapes and entities decoded, angle brackets removed),
// where that destination is written, and their label; the link reference definitions that the text holds are
// kept with their ranges and are looked up the CommonMark way (case folded, white space collapsed).
//
// Ranges are what the scanner is for: code that rewrites memo text deletes and replaces exactly these bytes. So
// every construct that decides where a link, an image, a code span, a code block, raw HTML or a reference
// definition begins and ends is recognised: CommonMark's containers (block quotes, list items, lazy continuation
// lines), leaf blocks, backslash escapes, entities, code spans, autolinks, raw HTML, links and images of every
// form (with the rule that links do not nest), and the extensions below. Emphasis, strong emphasis,
// strikethrough, superscript, subscript and smart punctuation never move any of those boundaries (CommonMark
// parses code spans, raw HTML, autolinks and links before them), so the scanner leaves them as text and reports
// no events for them.
//
// The scan never fails, whatever the bytes (invalid UTF-8 is read byte by byte), and it runs in time close to
// linear in the length of the text. Containers nest at most `kMaxNesting` deep; a marker beyond that is text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet::markdown {

// A half-open byte range of the source text.
struct Range {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Range&, const Range&) = default;
};

// The extensions the scanner can recognise. Each is off by default (plain CommonMark).
struct Options {
  bool tables = false;             // pipe tables: a header row, a delimiter row, body rows
  bool footnotes = false;          // "[^label]: ..." definitions and "[^label]" references
  bool task_lists = false;         // "[ ]" or "[x]" at the start of a list item
  bool heading_attributes = false; // a trailing "{...}" block of a heading is attributes, not content
  bool metadata_blocks = false;    // "---" ... "---"/"..." or "+++" ... "+++" at the very start of the text
  bool math = false;               // "$...$" and "$$...$$", opaque like code spans
  bool alerts = false;             // "> [!NOTE]" and the other four alert markers on a block quote's first line
  bool definition_lists = false;  // a paragraph followed by ": definition" lines
  bool wiki_links = false;         // "[[target]]", "[[target|text]]" and "![[target]]"

  // Every extension on.
  static Options all();
};

// Containers, leaf blocks and inline elements that have a start and an end event.
enum class Element : std::uint8_t {
  paragraph,
  heading,             // Event::data: the level, 1 to 6
  block_quote,         // Event::data: 0, or the alert kind 1 to 5 (note, tip, important, warning, caution)
  code_block,          // Event::data: index into Document::code_blocks
  html_block,
  list,                // Event::data: 1 for an ordered list, 0 for a bullet list
  item,
  footnote_definition,
  table,
  table_head,
  table_row,
  table_cell,
  metadata_block,
  definition_list,
  definition_title,
  definition,
  link,                // Event::data: index into Document::links
  image,               // Event::data: index into Document::links
};

enum class EventType : std::uint8_t {
  start,               // an element begins; `element` says which; `range` covers the whole element
  end,                 // an element ends; same `element`, `range` and `data` as its start
  text,                // plain text (inline text, one line of a code block or of a metadata block)
  code,                // an inline code span, backticks included
  math,                // inline math "$...$", dollars included
  display_math,        // display math "$$...$$", dollars included
  html,                // one line of an HTML block, its line ending included
  inline_html,         // one piece of raw HTML inside inline content (tag, comment, declaration, ...)
  soft_break,          // a line ending inside inline content
  hard_break,          // a hard line break (two spaces or a backslash before the line ending)
  rule,                // a thematic break
  footnote_reference,  // "[^label]"
  task_marker,         // "[ ]" or "[x]"; data: 1 when checked
};

struct Event {
  EventType type = EventType::text;
  Element element = Element::paragraph;  // meaningful for start and end only
  Range range;
  std::uint32_t data = 0;
};

enum class LinkType : std::uint8_t {
  inline_link,  // [text](destination "title")
  reference,    // [text][label]
  collapsed,    // [text][]
  shortcut,     // [text]
  autolink,     // <scheme:...>
  email,        // <name@host>
  wiki,         // [[target]] or [[target|text]]
};

struct Link {
  LinkType type = LinkType::inline_link;
  std::string destination;   // resolved; for reference forms, the definition's; "mailto:" added for email
  std::string title;         // resolved; empty when there is none
  Range text;                // the link text or image description (between the brackets; for autolinks the
                             // address between the angle brackets; for wiki links the shown text)
  Range destination_range;   // where the destination is written: inside the parentheses (inside the angle
                             // brackets when it is written in them), in the reference definition, between an
                             // autolink's angle brackets, or the wiki target
  std::string label;         // reference forms: the label as written (for collapsed and shortcut forms, the
                             // link text); empty for the other forms
  Range label_range;         // where `label` is written (empty range at the link's start when there is none)
};

struct CodeBlock {
  bool fenced = false;
  std::string info;          // the info string, trimmed, escapes and entities resolved; empty when indented
  Range info_range;          // where the info string is written (trimmed); empty when there is none
};

struct ReferenceDefinition {
  std::string label;          // as written between the brackets
  std::string destination;    // resolved
  std::string title;          // resolved; empty when there is none
  Range range;                // from the opening bracket to the end of the destination or of the title
  Range destination_range;    // inside the angle brackets when it is written in them
};

struct Document {
  std::vector<Event> events;
  std::vector<Link> links;
  std::vector<CodeBlock> code_blocks;
  // The first definition of each label, in document order; later definitions of the same label are not kept
  // (CommonMark uses the first), but their text is consumed like theirs.
  std::vector<ReferenceDefinition> definitions;

  // The definition a link with this label would use (the label as written, without brackets), or null.
  const ReferenceDefinition* find_definition(std::string_view label) const;

  const Link& link(const Event& event) const { return links[event.data]; }
  const CodeBlock& code_block(const Event& event) const { return code_blocks[event.data]; }

  // Normalised label (see `normalize_label`) to index into `definitions`.
  std::unordered_map<std::string, std::size_t> definition_index;
};

inline constexpr std::size_t kMaxNesting = 128;

// Scans `text`. Never fails.
Document parse(std::string_view text, const Options& options = {});

// The CommonMark normal form of a link label: Unicode case folding, inner runs of white space collapsed to one
// space, leading and trailing white space removed.
std::string normalize_label(std::string_view label);

// Resolves backslash escapes of ASCII punctuation and entity and numeric character references.
std::string unescape(std::string_view text);

}  // namespace quillet::markdown
