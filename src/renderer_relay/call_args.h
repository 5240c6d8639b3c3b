// The arguments of the relays' front-end commands, each read by its camel-case key from the call's JSON text,
// and the shell's refusal of arguments that do not decode.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "core/json/codec.h"
#include "renderer_relay/records.h"

namespace quillet::renderer_relay {

struct RequestIdArgs {
  std::string request_id;
};
const core::json::RecordSpec& describe(const RequestIdArgs*);

struct StartMarkdownParseArgs {
  std::string request_id;
  std::string markdown;
};
const core::json::RecordSpec& describe(const StartMarkdownParseArgs*);

struct RenderDiagramPreviewArgs {
  std::string request_id;
  DiagramKind kind = DiagramKind::Mermaid;
  std::string source;
  bool dark = false;
};
const core::json::RecordSpec& describe(const RenderDiagramPreviewArgs*);

// requestId and outcome of an answering command.
template <class Outcome>
struct AnswerArgs {
  std::string request_id;
  Outcome outcome;
};
using ParseAnswerArgs = AnswerArgs<ParseOutcome>;
using PreviewAnswerArgs = AnswerArgs<TextOutcome>;
using ExportAnswerArgs = AnswerArgs<ExportRenderOutcome>;
using DialectAnswerArgs = AnswerArgs<DialectOutcome>;
using PlainTextAnswerArgs = AnswerArgs<PlainTextOutcome>;
const core::json::RecordSpec& describe(const ParseAnswerArgs*);
const core::json::RecordSpec& describe(const PreviewAnswerArgs*);
const core::json::RecordSpec& describe(const ExportAnswerArgs*);
const core::json::RecordSpec& describe(const DialectAnswerArgs*);
const core::json::RecordSpec& describe(const PlainTextAnswerArgs*);

// "invalid args `<key>` for command `<command>`: <reason>", the key being the argument that failed; a missing
// argument gives the reason "command <command> missing required key <key>".
std::string argument_refusal(std::string_view command, const core::json::DecodeError& error);

// Decodes the call's arguments text as Args: repeated members are refused, members Args does not name skipped.
template <class Args>
std::expected<Args, std::string> decode_call_arguments(std::string_view arguments, std::string_view command) {
  auto decoded = core::json::decode_text<Args>(arguments);
  if (!decoded) return std::unexpected(argument_refusal(command, decoded.error()));
  return std::move(*decoded);
}

}  // namespace quillet::renderer_relay
