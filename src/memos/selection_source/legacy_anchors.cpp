#include "memos/selection_source/legacy_anchors.h"

#include <mutex>
#include <unordered_map>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <fmt/format.h>

#include "memo_files/annotation_spans.h"

namespace quillet::memos {

std::optional<std::string> read_raw_attribute_value(std::string_view attribute_text, std::string_view name) {
  const std::string opener = std::string(name) + "=\"";
  const std::size_t at = attribute_text.find(opener);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + opener.size();
  bool escaped = false;
  for (std::size_t i = from; i < attribute_text.size(); ++i) {
    char c = attribute_text[i];
    if (c == '\\') {
      escaped = !escaped;
      continue;
    }
    if (c == '"' && !escaped) {
      std::string_view raw = attribute_text.substr(from, i - from);
      std::string value;
      value.reserve(raw.size());
      for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] == '\\' && k + 1 < raw.size() && raw[k + 1] == '"') {
          value += '"';
          ++k;
        } else {
          value += raw[k];
        }
      }
      return value;
    }
    escaped = false;
  }
  return std::nullopt;
}

std::vector<AnnotationLinkRecord> read_annotation_link_attributes(std::string_view text) {
  std::vector<AnnotationLinkRecord> records;
  for (const auto& span : memo_files::parse_annotation_spans(text)) {
    records.push_back({span.id, text.substr(span.open + 1, span.close - span.open - 1),
                       read_raw_attribute_value(span.attributes, "data-plan"),
                       read_raw_attribute_value(span.attributes, "data-linked-memo"),
                       read_raw_attribute_value(span.attributes, "data-linked-annotation")});
  }
  return records;
}

namespace {

void register_extensions() {
  static std::once_flag once;
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

}  // namespace

std::string markdown_plain_text(std::string_view markdown) {
  register_extensions();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (const char* name : {"table", "strikethrough", "tasklist"}) {
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
      cmark_parser_attach_syntax_extension(parser, extension);
  }
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  cmark_node* document = cmark_parser_finish(parser);

  std::string out;
  cmark_iter* iter = cmark_iter_new(document);
  for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE; event = cmark_iter_next(iter)) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_CODE_BLOCK:
        if (const char* literal = cmark_node_get_literal(node)) out += literal;
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        out += '\n';
        break;
      default:
        break;
    }
  }
  cmark_iter_free(iter);
  cmark_node_free(document);
  cmark_parser_free(parser);
  return out;
}

core::Result<std::vector<LegacyAnchor>> merge_legacy_anchors(const std::vector<AnnotationLinkRecord>& records) {
  std::vector<LegacyAnchor> anchors;
  std::unordered_map<std::string, std::size_t> index;
  for (const AnnotationLinkRecord& record : records) {
    std::string text = markdown_plain_text(record.selected_text);
    auto [found, inserted] = index.try_emplace(std::string(record.id), anchors.size());
    if (inserted) {
      anchors.push_back(
          {std::string(record.id), std::move(text), record.plan, record.linked_memo, record.linked_annotation});
      continue;
    }
    LegacyAnchor& anchor = anchors[found->second];
    if (!anchor.text.empty() && !text.empty()) {
      anchor.text += '\n';
      anchor.text += text;
    } else if (anchor.text.empty()) {
      anchor.text = std::move(text);
    }
    const std::tuple<std::optional<std::string>&, const std::optional<std::string>&, std::string_view> merges[] = {
        {anchor.plan, record.plan, "plan"},
        {anchor.linked_memo, record.linked_memo, "linked memo"},
        {anchor.linked_selection, record.linked_annotation, "linked selection"},
    };
    for (const auto& [earlier, later, label] : merges) {
      if (!later) continue;
      if (!earlier) {
        earlier = later;
      } else if (*earlier != *later) {
        return core::fail(fmt::format("selection {} has conflicting legacy {} attributes", record.id, label));
      }
    }
  }
  return anchors;
}

}  // namespace quillet::memos
