// Operations of the document store on the application database that its neighbours share.
#pragma once

#include <string_view>

#include "core/error.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// Removes a memo's embedding chunks: the vectors of its chunks in `vec_memo_chunks`, then its `memo_vec_chunk`
// rows. The vector table is virtual, so no cascade reaches it: the chunk rowids are read first and each vector is
// deleted by rowid. A memo without chunks is no error. Runs inside the caller's transaction; the first database
// error ends it (an error while deleting vectors leaves the chunk rows in place).
core::Result<void> delete_memo_vector_chunks(core::Connection& db, std::string_view memo_id);

}  // namespace quillet::documents
