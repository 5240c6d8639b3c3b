#include "llm_provider/helper_requests.h"

#include <fmt/format.h>

#include "core/crypto.h"
#include "llm_provider/backend.h"

namespace quillet::llm_provider {

std::string llm_request_line(std::string_view command, std::uint64_t n_batch, std::string_view prompt,
                             std::string_view content) {
  return fmt::format("{}:{}:{}|B64:{}", command, n_batch, core::base64_encode(prompt), core::base64_encode(content));
}

core::Result<std::string> send_llm_command(LlmBackend& backend, std::string_view command, std::uint64_t n_batch,
                                           std::string_view prompt, std::string_view content) {
  return backend.exchange(llm_request_line(command, n_batch, prompt, content));
}

}  // namespace quillet::llm_provider
