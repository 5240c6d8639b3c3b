// Where the local model files and the LLM helper program are.
#pragma once

#include <filesystem>

#include "core/error.h"

namespace quillet::slots {

// The directory of the local model files: QUILLET_MODELS_DIR when it holds a non-empty value after trimming,
// else "models" in the data directory. Created with its parents when missing and returned in canonical form.
// Fails with "Cannot create directory {}: {}", "Cannot canonicalize {}: {}", or, without any data directory,
// "Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable.".
core::Result<std::filesystem::path> models_dir();

// The LLM helper program: "ravelin" beside the running executable when it is there, else "ravelin" in the
// models directory, else the bare name "ravelin".
std::filesystem::path llm_helper_program();

}  // namespace quillet::slots
