// The records that travel between the back end and the renderer window: the request events it receives and the
// outcomes it answers with, each declared once on the codec layer.
//
// Outcomes are JSON objects with exactly one member, "Ok" or "Err". The answer records inside them are decoded
// strictly (a missing, repeated or unknown member is refused; RenderedSelection alone skips unknown members) and
// each may equally be given as a JSON array of its member values in declaration order.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "application_api_types/bridge/outcome.h"
#include "application_api_types/documents/dialect_report.h"
#include "core/api_error.h"
#include "core/json/codec.h"

namespace quillet::renderer_relay {

// A text that travels as a bare JSON string; `Role` tells apart the texts of one outcome (a rendered text and a
// failure text), which a std::variant needs as distinct types.
template <class Role>
struct TextOf {
  std::string text;
  bool operator==(const TextOf&) const = default;
};

struct RenderedRole {};
struct FailureRole {};
using RenderedText = TextOf<RenderedRole>;
using FailureText = TextOf<FailureRole>;

// --- Markdown parsing ---

// "markdown-parse-request": {requestId, markdown, expiresAt}, in this order.
struct MarkdownParseRequest {
  std::string request_id;
  std::string markdown;
  std::uint64_t expires_at = 0;  // milliseconds since the Unix epoch
  bool operator==(const MarkdownParseRequest&) const = default;
};
const core::json::RecordSpec& describe(const MarkdownParseRequest*);

// What the renderer parsed: the digest of the text it parsed and the node tree as JSON text.
struct Parsed {
  std::string source_digest;
  std::string node_json;
  bool operator==(const Parsed&) const = default;
};
const core::json::RecordSpec& describe(const Parsed*);

// {"Ok": Parsed} or {"Err": failure text}.
using ParseOutcome = std::variant<Parsed, FailureText>;
const core::json::SingleKeySpec& describe(const ParseOutcome*);

// --- Diagram previews ---

enum class DiagramKind : std::uint8_t { Mermaid, Excalidraw };
const core::json::UnitEnumSpec& describe(const DiagramKind*);

// "diagram-preview-request": {requestId, kind, source, dark}, in this order.
struct DiagramPreviewRequest {
  std::string request_id;
  DiagramKind kind = DiagramKind::Mermaid;
  std::string source;
  bool dark = false;
  bool operator==(const DiagramPreviewRequest&) const = default;
};
const core::json::RecordSpec& describe(const DiagramPreviewRequest*);

// {"Ok": text} or {"Err": failure text}: the renderer's answer to a diagram preview, and the result message the
// Markdown relay sends on its result channel.
using TextOutcome = std::variant<RenderedText, FailureText>;
const core::json::SingleKeySpec& describe(const TextOutcome*);

// --- Export renders ---

// The renderer's finished export render: the digest of the source it worked from and the rendered Markdown.
struct ExportRenderResult {
  std::string source_digest;
  std::string markdown;
  bool operator==(const ExportRenderResult&) const = default;
};
const core::json::RecordSpec& describe(const ExportRenderResult*);

// {"Ok": ExportRenderResult} or {"Err": ApiError}.
using ExportRenderOutcome = application_api_types::BridgeOutcome<ExportRenderResult>;
const core::json::SingleKeySpec& describe(const ExportRenderOutcome*);

// --- Dialect checks and plain text ---

// "automation-dialect-request": {requestId, before, candidate, expiresAt}, in this order.
struct DialectCheckRequest {
  std::string request_id;
  std::string before;
  std::string candidate;
  std::uint64_t expires_at = 0;
  bool operator==(const DialectCheckRequest&) const = default;
};
const core::json::RecordSpec& describe(const DialectCheckRequest*);

// "automation-plain-text-request": {requestId, text, expiresAt}, in this order.
struct PlainTextRequest {
  std::string request_id;
  std::string text;
  std::uint64_t expires_at = 0;
  bool operator==(const PlainTextRequest&) const = default;
};
const core::json::RecordSpec& describe(const PlainTextRequest*);

// The plain text of a Markdown text, as the renderer made it.
struct PlainTextRole {};
using PlainText = TextOf<PlainTextRole>;

// {"Ok": DialectReport} or {"Err": ApiError}.
using DialectOutcome = std::variant<application_api_types::DialectReport, core::ApiError>;
// {"Ok": plain text} or {"Err": ApiError}.
using PlainTextOutcome = std::variant<PlainText, core::ApiError>;
const core::json::SingleKeySpec& describe(const PlainTextOutcome*);

}  // namespace quillet::renderer_relay

namespace quillet::application_api_types {
// The dialect outcome's alternatives live in other namespaces, so its declaration is found beside the report.
const core::json::SingleKeySpec& describe(const renderer_relay::DialectOutcome*);
}  // namespace quillet::application_api_types

namespace quillet::core::json {

template <class Role>
struct Codec<renderer_relay::TextOf<Role>> {
  static bool decode(Decoder& d, renderer_relay::TextOf<Role>& out) { return detail::decode_string(d, out.text); }
  static void to_value(const renderer_relay::TextOf<Role>& v, Json& out) { detail::to_value_string(v.text, out); }
  static void write(const renderer_relay::TextOf<Role>& v, TextWriter& w) { detail::write_string(w, v.text); }
  static void schema(SchemaContext&, Json& out) { detail::schema_string(out); }
};

}  // namespace quillet::core::json
