#include "renderer_relay/headless_renderer.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "automation_ipc/renderer_bridge.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "markdown/markdown.h"
#include "renderer_relay/call_args.h"

namespace quillet::renderer_relay {

namespace json = core::json;

namespace {

std::string_view element_name(markdown::Element element) {
  using markdown::Element;
  switch (element) {
    case Element::paragraph: return "paragraph";
    case Element::heading: return "heading";
    case Element::block_quote: return "block_quote";
    case Element::code_block: return "code_block";
    case Element::html_block: return "html_block";
    case Element::list: return "list";
    case Element::item: return "list_item";
    case Element::footnote_definition: return "footnote_definition";
    case Element::table: return "table";
    case Element::table_head: return "table_head";
    case Element::table_row: return "table_row";
    case Element::table_cell: return "table_cell";
    case Element::metadata_block: return "metadata_block";
    case Element::definition_list: return "definition_list";
    case Element::definition_title: return "definition_title";
    case Element::definition: return "definition";
    case Element::link: return "link";
    case Element::image: return "image";
  }
  return "element";
}

std::string_view leaf_name(markdown::EventType type) {
  using markdown::EventType;
  switch (type) {
    case EventType::text: return "text";
    case EventType::code: return "code";
    case EventType::math: return "math";
    case EventType::display_math: return "display_math";
    case EventType::html: return "html";
    case EventType::inline_html: return "inline_html";
    case EventType::soft_break: return "soft_break";
    case EventType::hard_break: return "hard_break";
    case EventType::rule: return "rule";
    case EventType::footnote_reference: return "footnote_reference";
    case EventType::task_marker: return "task_marker";
    case EventType::start:
    case EventType::end: break;
  }
  return "leaf";
}

std::string_view source_of(std::string_view text, markdown::Range range) {
  if (range.start > text.size() || range.end < range.start) return {};
  return text.substr(range.start, std::min(range.end, text.size()) - range.start);
}

nlohmann::json element_node(const markdown::Document& document, const markdown::Event& event) {
  using markdown::Element;
  nlohmann::json node = {{"type", element_name(event.element)}, {"content", nlohmann::json::array()}};
  switch (event.element) {
    case Element::heading: node["attrs"] = {{"level", event.data}}; break;
    case Element::list: node["attrs"] = {{"ordered", event.data == 1}}; break;
    case Element::block_quote: node["attrs"] = {{"alert", event.data}}; break;
    case Element::code_block: node["attrs"] = {{"info", document.code_block(event).info}}; break;
    case Element::link:
    case Element::image: {
      const markdown::Link& link = document.link(event);
      node["attrs"] = {{"destination", link.destination}, {"title", link.title}};
      break;
    }
    default: break;
  }
  return node;
}

// The text of a code span without its backtick fences and the one space that pads both ends.
std::string_view code_span_text(std::string_view span) {
  const std::size_t open = span.find_first_not_of('`');
  if (open == std::string_view::npos) return {};
  const std::size_t close = span.find_last_not_of('`');
  std::string_view inner = span.substr(open, close + 1 - open);
  if (inner.size() >= 2 && inner.front() == ' ' && inner.back() == ' ' &&
      inner.find_first_not_of(' ') != std::string_view::npos)
    inner = inner.substr(1, inner.size() - 2);
  return inner;
}

bool is_block(markdown::Element element) {
  using markdown::Element;
  switch (element) {
    case Element::link:
    case Element::image:
    case Element::table_cell: return false;
    default: return true;
  }
}

void answer_markdown_parse(RendererRelays& relays, std::string_view payload) {
  auto request = json::decode_text<MarkdownParseRequest>(payload);
  if (!request) return;
  const ParseAnswerArgs answer{request->request_id,
                               Parsed{core::sha256_hex(request->markdown), markdown_node_json(request->markdown)}};
  (void)relays.markdown_parse_response({kRendererWindow, json::to_text(answer)});
}

void answer_plain_text(RendererRelays& relays, std::string_view payload) {
  auto request = json::decode_text<PlainTextRequest>(payload);
  if (!request) return;
  const PlainTextAnswerArgs answer{request->request_id, PlainText{markdown_plain_text(request->text)}};
  (void)relays.automation_plain_text_response({kRendererWindow, json::to_text(answer)});
}

void refuse_diagram_preview(RendererRelays& relays, std::string_view payload) {
  auto request = json::decode_text<DiagramPreviewRequest>(payload);
  if (!request) return;
  const PreviewAnswerArgs answer{request->request_id, FailureText{"Document renderer is unavailable"}};
  (void)relays.diagram_preview_response({kRendererWindow, json::to_text(answer)});
}

// Dialect checks and export renders carry their request id like every request; the rest is not read.
std::optional<std::string> request_id_of(std::string_view payload) {
  auto request = json::decode_text<RequestIdArgs>(payload);
  if (!request) return std::nullopt;
  return std::move(request->request_id);
}

void refuse_dialect_check(RendererRelays& relays, std::string_view payload) {
  auto id = request_id_of(payload);
  if (!id) return;
  const DialectAnswerArgs answer{*id, renderer_unavailable_error()};
  (void)relays.automation_renderer_response({kRendererWindow, json::to_text(answer)});
}

void refuse_export_render(RendererRelays& relays, std::string_view payload) {
  auto id = request_id_of(payload);
  if (!id) return;
  const ExportAnswerArgs answer{*id, renderer_unavailable_error()};
  (void)relays.automation_export_response({kRendererWindow, json::to_text(answer)});
}

}  // namespace

std::string markdown_node_json(std::string_view markdown) {
  const markdown::Document document = markdown::parse(markdown, markdown::Options::all());
  std::vector<nlohmann::json> open;
  open.push_back({{"type", "doc"}, {"content", nlohmann::json::array()}});
  for (const markdown::Event& event : document.events) {
    if (event.type == markdown::EventType::start) {
      open.push_back(element_node(document, event));
    } else if (event.type == markdown::EventType::end) {
      if (open.size() < 2) continue;
      nlohmann::json node = std::move(open.back());
      open.pop_back();
      open.back()["content"].push_back(std::move(node));
    } else {
      nlohmann::json leaf = {{"type", leaf_name(event.type)}};
      if (event.type == markdown::EventType::task_marker) leaf["checked"] = event.data == 1;
      else if (event.type != markdown::EventType::soft_break && event.type != markdown::EventType::hard_break &&
               event.type != markdown::EventType::rule)
        leaf["text"] = source_of(markdown, event.range);
      open.back()["content"].push_back(std::move(leaf));
    }
  }
  while (open.size() > 1) {
    nlohmann::json node = std::move(open.back());
    open.pop_back();
    open.back()["content"].push_back(std::move(node));
  }
  return open.front().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string markdown_plain_text(std::string_view markdown) {
  const markdown::Document document = markdown::parse(markdown, markdown::Options::all());
  std::string out;
  const auto end_line = [&] {
    if (!out.empty() && out.back() != '\n') out += '\n';
  };
  int code_blocks = 0;
  for (const markdown::Event& event : document.events) {
    const std::string_view source = source_of(markdown, event.range);
    switch (event.type) {
      case markdown::EventType::start:
        if (event.element == markdown::Element::code_block) ++code_blocks;
        break;
      case markdown::EventType::end:
        if (event.element == markdown::Element::code_block) --code_blocks;
        if (is_block(event.element)) end_line();
        break;
      case markdown::EventType::text:
        if (code_blocks > 0) {
          out += source;
          end_line();
        } else {
          out += markdown::unescape(source);
        }
        break;
      case markdown::EventType::code: out += code_span_text(source); break;
      case markdown::EventType::soft_break:
      case markdown::EventType::hard_break: out += '\n'; break;
      default: break;
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void attach_headless_renderer(RendererRelays& relays) {
  relays.set_listener([&relays](std::string_view name, std::string_view payload) {
    if (name == "markdown-parse-request") answer_markdown_parse(relays, payload);
    else if (name == "automation-plain-text-request") answer_plain_text(relays, payload);
    else if (name == "diagram-preview-request") refuse_diagram_preview(relays, payload);
    else if (name == "automation-dialect-request") refuse_dialect_check(relays, payload);
    else if (name == "automation-export-request") refuse_export_render(relays, payload);
  });
}

void start_headless_renderer() {
  attach_headless_renderer(process_renderer_relays());
  automation_ipc::set_renderer_ready(true);
}

}  // namespace quillet::renderer_relay
