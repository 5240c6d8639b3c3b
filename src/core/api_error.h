// The error of every application operation: a code from a closed list of 21, a message, whether repeating the
// request may succeed, and structured details (JSON null when there are none).
//
// Deep inside an operation an ApiError travels as the payload of the general error value (`into_error`) and is
// recovered by type (`find_api_error`), never by its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/json/codec.h"

namespace quillet::core {

// In their fixed order; the wire form is the upper snake case name ("NOT_FOUND").
enum class ErrorCode : std::uint8_t {
  NotFound,
  Forbidden,
  InvalidArgument,
  RevisionConflict,
  EditorDirty,
  EditorBusy,
  ValidationFailed,
  RelatedDataLoss,
  DraftSessionExpired,
  DraftCapabilityUnavailable,
  RequiresSavedMemo,
  NotADraft,
  AlreadySaved,
  StaleConflict,
  AppNotRunning,
  CapabilityUnavailable,
  Busy,
  LimitExceeded,
  IdempotencyConflict,
  IoError,
  Cancelled,
};

inline constexpr std::size_t kErrorCodeCount = 21;

std::string_view wire_name(ErrorCode code);
// The text name used in renderings: the wire form in upper camel case ("IoError").
std::string_view text_name(ErrorCode code);
std::optional<ErrorCode> error_code_from_wire(std::string_view wire);
// Whether an error of this code is retryable when a caller asks for the code's own default.
bool default_retryable(ErrorCode code);

const json::UnitEnumSpec& describe(const ErrorCode*);

struct ApiError {
  ErrorCode code = ErrorCode::IoError;
  std::string message;
  bool retryable = false;
  nlohmann::json details;  // null when there are none

  // An error with an explicit retryable flag.
  static ApiError make(ErrorCode code, std::string message, bool retryable, nlohmann::json details = nullptr);
  // An error whose retryable flag is its code's default.
  static ApiError with_default_retry(ErrorCode code, std::string message);
};

const json::RecordSpec& describe(const ApiError*);

// "NotFound: message".
std::string api_error_text(const ApiError& e);
// ApiError { code: NotFound, message: "message", retryable: false, details: Null }
std::string api_error_debug(const ApiError& e);
// Writes the record directly: code, message, retryable, details in this order.
std::string api_error_json_text(const ApiError& e);

// Carries an ApiError in the general error value; its message is api_error_text.
Error into_error(ApiError e);
// A failure carrying ApiError::make(code, message, retryable), ready to return as any Result.
std::unexpected<Error> api_failure(ErrorCode code, std::string message, bool retryable = false);
const ApiError* find_api_error(const Error& e);

// The refusal of arguments that do not decode: INVALID_ARGUMENT "Arguments do not match the operation schema",
// not retryable, details {"argument_error", "argument_path"}, each cut to its first 256 characters.
ApiError argument_error(const json::DecodeError& e);

// The debug form of a JSON value: Null, Bool(true), Number(5), String("x"), Array [..], Object {"k": ..}.
std::string json_debug(const nlohmann::json& value);

}  // namespace quillet::core
