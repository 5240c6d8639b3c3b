// A file operation's request as the application retains it for a cold retry: the import, upload begin and upload
// commit requests, never a written chunk. Written {"operation": id, "arguments": request}.
#pragma once

#include <variant>

#include "application_api_types/imports/document_import.h"
#include "application_api_types/uploads/upload_contracts.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

using RetainedFileRequest = std::variant<DocumentImportRequest, UploadBeginRequest, UploadCommitRequest>;
const core::json::AdjacentSpec& describe(const RetainedFileRequest*);

}  // namespace quillet::application_api_types
