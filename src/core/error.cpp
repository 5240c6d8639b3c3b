#include "core/error.h"

#include <cstring>

#include <fmt/format.h>

namespace quillet::core {

Error Error::os(int errnum) {
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not live in `buffer`.
  const char* text = strerror_r(errnum, buffer, sizeof buffer);
  return Error(fmt::format("{} (os error {})", text, errnum), OsError{errnum});
}

Error Error::os(int errnum, std::string_view context) {
  Error e = os(errnum);
  e.message_ = fmt::format("{}: {}", context, e.message_);
  return e;
}

Error Error::wrap(std::string outer) const& {
  Error e(std::move(outer));
  e.cause_ = std::make_shared<const Error>(*this);
  return e;
}

Error Error::wrap(std::string outer) && {
  Error e(std::move(outer));
  e.cause_ = std::make_shared<const Error>(std::move(*this));
  return e;
}

std::string Error::full_text() const {
  std::string text = message_;
  for (const Error* e = cause_.get(); e != nullptr; e = e->cause_.get()) {
    text += ": ";
    text += e->message_;
  }
  return text;
}

}  // namespace quillet::core
