// Where local model files lie: the models directory (an environment override for development, else "models"
// in the default data directory), the speech model variants' directories and the single model files, the
// exact test of whether a speech model variant is installed, and the ONNX Runtime library.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "settings/app_settings.h"

namespace quillet::slots {

// QUILLET_MODELS_DIR trimmed of white space at both ends; none when unset, not UTF-8 or blank.
std::optional<std::string> models_dir_override();

// "models" in the default data directory, created with its parents when missing, then canonicalised. Errors:
// "System error: Cannot determine user data directory. Both XDG_DATA_HOME and HOME are unavailable.",
// "System error: Cannot create directory {}: {}", "System error: Cannot canonicalize {}: {}".
core::Result<std::filesystem::path> default_models_dir();

// The override (created when missing, then canonicalised) when set, else default_models_dir().
core::Result<std::filesystem::path> models_dir();

// The directory of a speech model variant. A name holding "..", "/" or "\" is refused with "Path is not in safe
// directory: Directory name contains path separators: {}". Otherwise always a path: the name in models_dir()
// (canonical when it exists, and absolute), else in default_models_dir(), else the bare name.
core::Result<std::filesystem::path> voice_model_dir(std::string_view name);

// The path of a model file ("llm.gguf", "embedding.gguf", "silero_vad_v4.onnx"), with the same refusal ("Path
// is not in safe directory: Filename contains path separators: {}") and the same fallbacks as voice_model_dir.
core::Result<std::filesystem::path> model_file_path(std::string_view name);

// "parakeet-tdt-0.6b-v3-fp32" for Fp32, "parakeet-tdt-0.6b-v3-onnx" for Int8.
std::string_view voice_variant_dir_name(settings::VoiceVariant variant);

// True when the variant's directory exists, each of its model files has exactly its expected size, and the
// voice-activity model "silero_vad_v4.onnx" has 1807522 bytes. Looks at the files on every call; every error
// counts as not installed.
bool voice_variant_installed(settings::VoiceVariant variant);

// The ONNX Runtime library ("libonnxruntime.so.1", then "libonnxruntime.so"), looked for beside the running
// executable and then in the working tree's "third_party/lib": the first regular file found, or none.
std::optional<std::filesystem::path> locate_onnx_runtime();

}  // namespace quillet::slots
