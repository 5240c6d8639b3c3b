// Requests to the local LLM helper: the request line of its line protocol and the one-call entry that sends it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::llm_provider {

class LlmBackend;

// The request line (without its line feed): the command, ":", the batch size in decimal, ":", the prompt in
// padded standard base64, "|", "B64:" and the content in padded standard base64. An empty text gives an empty
// field.
std::string llm_request_line(std::string_view command, std::uint64_t n_batch, std::string_view prompt,
                             std::string_view content);

// Sends one request to `backend` and returns its reply text, or the exchange's error.
core::Result<std::string> send_llm_command(LlmBackend& backend, std::string_view command, std::uint64_t n_batch,
                                           std::string_view prompt, std::string_view content = {});

}  // namespace quillet::llm_provider
