// The general error value of the program and the result type built on it.
//
// Failures travel as values: a function that can fail returns `Result<T>`, which holds either the value or an
// `Error`. An `Error` is a message, an optional cause (the error it wraps) and an optional typed payload that
// callers recover by type anywhere in the chain of causes, never by text.
#pragma once

#include <any>
#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace quillet::core {

// Payload of an error that came from the operating system; its message is the system's text.
struct OsError {
  int code = 0;
};

class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  // An error that carries a typed payload, found again with find<P>().
  template <class P>
  Error(std::string message, P payload) : message_(std::move(message)), payload_(std::move(payload)) {}

  // The error for an errno value: the system's description followed by " (os error N)".
  static Error os(int errnum);
  // Same, with the system's description preceded by `context` and ": ".
  static Error os(int errnum, std::string_view context);

  // A new error with message `outer` whose cause is this error.
  [[nodiscard]] Error wrap(std::string outer) const&;
  [[nodiscard]] Error wrap(std::string outer) &&;
  // The same, the new error carrying `payload`.
  template <class P>
  [[nodiscard]] Error wrap(std::string outer, P payload) && {
    Error e = std::move(*this).wrap(std::move(outer));
    e.payload_ = std::move(payload);
    return e;
  }

  // The error's own message, without its causes.
  const std::string& message() const noexcept { return message_; }
  // The message followed by the message of each cause, joined by ": ".
  std::string full_text() const;
  const Error* cause() const noexcept { return cause_.get(); }

  // True when this error or one of its causes came from the operating system with errno `code`.
  bool is_os_error(int code) const noexcept {
    const OsError* os = find<OsError>();
    return os != nullptr && os->code == code;
  }

  // The first payload of type P in this error or any of its causes, or null.
  template <class P>
  const P* find() const noexcept {
    for (const Error* e = this; e != nullptr; e = e->cause_.get()) {
      if (const P* p = std::any_cast<P>(&e->payload_)) return p;
    }
    return nullptr;
  }

 private:
  std::string message_;
  std::any payload_;
  std::shared_ptr<const Error> cause_;
};

template <class T = void>
using Result = std::expected<T, Error>;

// Shorthand for returning a failure: `return fail("Invalid path");`.
inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error(std::move(message))); }
inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

}  // namespace quillet::core

// Evaluates an expression that yields std::expected; on failure returns its error from the enclosing function,
// otherwise the expression's value is the value of the macro (void for std::expected<void, E>).
//   auto text = QUILLET_TRY(read_file(path));
#define QUILLET_TRY(...)                                                  \
  __extension__({                                                         \
    auto&& quillet_try_result_ = (__VA_ARGS__);                           \
    if (!quillet_try_result_.has_value())                                 \
      return ::std::unexpected(std::move(quillet_try_result_).error());   \
    *std::move(quillet_try_result_);                                      \
  })
