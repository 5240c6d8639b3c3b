#include "core/api_error.h"

#include <array>

#include <fmt/format.h>

#include "core/json/codec_io.h"
#include "core/json/decoder.h"
#include "core/text.h"

namespace quillet::core {

namespace {

struct CodeInfo {
  std::string_view wire;
  std::string_view text;
  bool retryable;
};

constexpr std::array<CodeInfo, kErrorCodeCount> kCodes = {{
    {"NOT_FOUND", "NotFound", false},
    {"FORBIDDEN", "Forbidden", false},
    {"INVALID_ARGUMENT", "InvalidArgument", false},
    {"REVISION_CONFLICT", "RevisionConflict", false},
    {"EDITOR_DIRTY", "EditorDirty", false},
    {"EDITOR_BUSY", "EditorBusy", true},
    {"VALIDATION_FAILED", "ValidationFailed", false},
    {"RELATED_DATA_LOSS", "RelatedDataLoss", false},
    {"DRAFT_SESSION_EXPIRED", "DraftSessionExpired", false},
    {"DRAFT_CAPABILITY_UNAVAILABLE", "DraftCapabilityUnavailable", true},
    {"REQUIRES_SAVED_MEMO", "RequiresSavedMemo", false},
    {"NOT_A_DRAFT", "NotADraft", false},
    {"ALREADY_SAVED", "AlreadySaved", false},
    {"STALE_CONFLICT", "StaleConflict", false},
    {"APP_NOT_RUNNING", "AppNotRunning", true},
    {"CAPABILITY_UNAVAILABLE", "CapabilityUnavailable", true},
    {"BUSY", "Busy", true},
    {"LIMIT_EXCEEDED", "LimitExceeded", false},
    {"IDEMPOTENCY_CONFLICT", "IdempotencyConflict", false},
    {"IO_ERROR", "IoError", false},
    {"CANCELLED", "Cancelled", false},
}};

const CodeInfo& info(ErrorCode code) { return kCodes[static_cast<std::size_t>(code)]; }

}  // namespace

std::string_view wire_name(ErrorCode code) { return info(code).wire; }
std::string_view text_name(ErrorCode code) { return info(code).text; }
bool default_retryable(ErrorCode code) { return info(code).retryable; }

std::optional<ErrorCode> error_code_from_wire(std::string_view wire) {
  for (std::size_t k = 0; k < kCodes.size(); ++k) {
    if (kCodes[k].wire == wire) return static_cast<ErrorCode>(k);
  }
  return std::nullopt;
}

const json::UnitEnumSpec& describe(const ErrorCode*) {
  static const auto spec = [] {
    std::vector<std::string> names;
    for (const CodeInfo& c : kCodes) names.emplace_back(c.wire);
    return json::unit_enum<ErrorCode>("ErrorCode", std::move(names)).api_module("");
  }();
  return spec;
}

const json::RecordSpec& describe(const ApiError*) {
  static const auto spec = json::record<ApiError>("ApiError", json::closed)
                               .field<&ApiError::code>("code")
                               .field<&ApiError::message>("message")
                               .field<&ApiError::retryable>("retryable")
                               .field<&ApiError::details>("details")
                               .api_module("")
                               .build();
  return spec;
}

ApiError ApiError::make(ErrorCode code, std::string message, bool retryable, nlohmann::json details) {
  return ApiError{code, std::move(message), retryable, std::move(details)};
}

ApiError ApiError::with_default_retry(ErrorCode code, std::string message) {
  return ApiError{code, std::move(message), default_retryable(code), nullptr};
}

std::string api_error_text(const ApiError& e) { return fmt::format("{}: {}", text_name(e.code), e.message); }

std::string json_debug(const nlohmann::json& value) {
  using Json = nlohmann::json;
  switch (value.type()) {
    case Json::value_t::boolean: return value.get<bool>() ? "Bool(true)" : "Bool(false)";
    case Json::value_t::number_unsigned: return fmt::format("Number({})", value.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("Number({})", value.get<std::int64_t>());
    case Json::value_t::number_float: return fmt::format("Number({})", json::format_float(value.get<double>()));
    case Json::value_t::string: return fmt::format("String({})", json::debug_quoted(value.get_ref<const std::string&>()));
    case Json::value_t::array: {
      std::string out = "Array [";
      bool first = true;
      for (const Json& item : value) {
        if (!first) out += ", ";
        first = false;
        out += json_debug(item);
      }
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "Object {";
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += json::debug_quoted(key) + ": " + json_debug(item);
      }
      return out + "}";
    }
    default: return "Null";
  }
}

std::string api_error_debug(const ApiError& e) {
  return fmt::format("ApiError {{ code: {}, message: {}, retryable: {}, details: {} }}", text_name(e.code),
                     json::debug_quoted(e.message), e.retryable, json_debug(e.details));
}

std::string api_error_json_text(const ApiError& e) { return json::to_text(e); }

Error into_error(ApiError e) {
  std::string text = api_error_text(e);
  return Error(std::move(text), std::move(e));
}

std::unexpected<Error> api_failure(ErrorCode code, std::string message, bool retryable) {
  return fail(into_error(ApiError::make(code, std::move(message), retryable)));
}

const ApiError* find_api_error(const Error& e) { return e.find<ApiError>(); }

ApiError argument_error(const json::DecodeError& e) {
  nlohmann::json details = nlohmann::json::object();
  details["argument_error"] = std::string(cut_chars(e.message, 256));
  details["argument_path"] = std::string(cut_chars(e.path, 256));
  return ApiError::make(ErrorCode::InvalidArgument, "Arguments do not match the operation schema", false,
                        std::move(details));
}

}  // namespace quillet::core
