#include "memo_files/attachment_references.h"

#include <vector>

#include "core/api_error.h"
#include "core/text.h"
#include "markdown/drawing_blocks.h"
#include "markdown/markdown.h"
#include "memo_files/source_references.h"

namespace quillet::memo_files {
namespace {

using markdown::Range;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The file name a destination names when it is one of `names`.
bool names_one_of(std::string_view destination, const std::set<std::string>& names) {
  std::optional<AttachmentDestination> parsed = parse_attachment_destination(destination);
  return parsed && names.contains(parsed->file_name);
}

// A fenced block is a drawing whose lines reference attachments only when its info string, trimmed, is exactly
// "excalidraw". The drawing reader is more lenient (first word, any letter case), so its other blocks are left out
// here; the unlink step below uses the same rule, so every reference listed here is one it can remove.
bool is_attachment_drawing_info(std::string_view info) { return core::trim(info) == "excalidraw"; }

// The references of `text` that can name an attachment: every source reference except the lines of drawing blocks
// that do not count as attachment drawings.
std::vector<SourceReference> attachment_reference_candidates(std::string_view text) {
  std::vector<SourceReference> references = collect_source_references(text);
  std::erase_if(references, [](const SourceReference& r) {
    return r.drawing_info && !is_attachment_drawing_info(*r.drawing_info);
  });
  return references;
}

}  // namespace

std::string decode_link_destination(std::string_view destination) {
  std::string out;
  out.reserve(destination.size());
  for (std::size_t i = 0; i < destination.size(); ++i) {
    const char c = destination[i];
    if (c == '%' && i + 2 < destination.size()) {
      const int high = hex_value(destination[i + 1]);
      const int low = hex_value(destination[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(c);
  }
  if (!core::is_valid_utf8(out)) return std::string(destination);
  return out;
}

std::optional<AttachmentDestination> parse_attachment_destination(std::string_view destination) {
  const std::string decoded = decode_link_destination(destination);
  std::string_view rest = decoded;
  AttachmentDestination out;
  if (rest.starts_with("./")) {
    out.prefix = "./";
    rest.remove_prefix(2);
  }
  const std::size_t mark = rest.find_first_of("?#");
  if (mark == 0) return std::nullopt;
  const std::string_view name = rest.substr(0, mark);
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/:\\") != std::string_view::npos) {
    return std::nullopt;
  }
  out.file_name = std::string(name);
  if (mark != std::string_view::npos) out.suffix = std::string(rest.substr(mark));
  return out;
}

std::set<std::string> referenced_attachment_names(std::string_view text) {
  std::set<std::string> names;
  for (const SourceReference& reference : attachment_reference_candidates(text)) {
    if (auto parsed = parse_attachment_destination(reference.target)) names.insert(std::move(parsed->file_name));
  }
  return names;
}

core::Result<std::string> unlink_attachment_references(std::string_view text, const std::set<std::string>& names) {
  // 1. Protected regions: code, raw HTML (a link label may hold a tag whose attribute values hold brackets), and
  // the attribute block of every annotation span.
  const RangeSet protected_ranges = reference_protected_ranges(text, true);

  const markdown::Document doc = markdown::parse(text, markdown::Options::all());
  std::vector<Range> deletions;

  // 2. Reference definitions, as the parser reports their span.
  for (const markdown::ReferenceDefinition& definition : doc.definitions) {
    if (names_one_of(definition.destination, names)) deletions.push_back(definition.range);
  }

  // 3. Drawing blocks, links and images. The lines of drawing blocks are read once, for the whole text, so that a
  // block inside a container (a block quote, a list item) is read with its container's markers taken off.
  std::optional<std::vector<markdown::DrawingBlockReference>> drawing_lines;
  for (const markdown::Event& event : doc.events) {
    if (event.type != markdown::EventType::start) continue;
    if (event.element == markdown::Element::code_block) {
      const markdown::CodeBlock& block = doc.code_block(event);
      if (!block.fenced || !is_attachment_drawing_info(block.info)) continue;
      if (!drawing_lines) drawing_lines = markdown::drawing_block_references(text);
      for (const markdown::DrawingBlockReference& line : *drawing_lines) {
        if (line.range.start < event.range.start || line.range.end > event.range.end) continue;
        if (names_one_of(line.text, names)) {
          deletions.push_back(event.range);
          break;
        }
      }
      continue;
    }
    if (protected_ranges.contains(event.range.start)) continue;
    if (event.element == markdown::Element::link) {
      if (!names_one_of(doc.link(event).destination, names)) continue;
      const std::optional<std::size_t> label_end =
          find_label_close(text, event.range.start, event.range.end, protected_ranges);
      if (!label_end) return core::fail("Cannot unlink attachment label");
      if (text[event.range.start] != '[') return core::fail("Cannot unlink attachment delimiter");
      deletions.push_back({event.range.start, event.range.start + 1});
      deletions.push_back({*label_end, event.range.end});
    } else if (event.element == markdown::Element::image) {
      if (names_one_of(doc.link(event).destination, names)) deletions.push_back(event.range);
    }
  }

  // 4. Merge overlapping and touching ranges, then copy what lies between them.
  std::string result;
  result.reserve(text.size());
  std::size_t kept = 0;
  const RangeSet merged(std::move(deletions));
  for (const Range& r : merged.ranges()) {
    result.append(text.substr(kept, r.start - kept));
    kept = r.end;
  }
  result.append(text.substr(kept));

  // 5. A reference in a form removed by none of the steps above stays: refuse rather than leave it dangling.
  for (const std::string& name : referenced_attachment_names(result)) {
    if (names.contains(name)) {
      return core::api_failure(core::ErrorCode::CapabilityUnavailable,
                               "Remove unsupported HTML attachment references before deleting the attachment", true);
    }
  }
  return result;
}

std::string rename_attachment_references(std::string_view text, const std::map<std::string, std::string>& renames) {
  if (renames.empty()) return std::string(text);
  // The references come in text order and do not overlap: one pass copies the text with each replacement.
  std::string result;
  result.reserve(text.size());
  std::size_t copied = 0;
  for (const SourceReference& reference : attachment_reference_candidates(text)) {
    std::optional<AttachmentDestination> parsed = parse_attachment_destination(reference.target);
    if (!parsed || reference.start < copied) continue;
    const auto renamed = renames.find(parsed->file_name);
    if (renamed == renames.end()) continue;
    result.append(text.substr(copied, reference.start - copied));
    result += parsed->prefix + renamed->second + parsed->suffix;
    copied = reference.end;
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace quillet::memo_files
