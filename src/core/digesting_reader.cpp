#include "core/digesting_reader.h"

#include <limits>
#include <string_view>

namespace quillet::core {

Result<std::size_t> BackupEntryDigestReader::read(char* buffer, std::size_t size) {
  const std::size_t n = QUILLET_TRY(entry_(buffer, size));
  sha_.update(std::string_view(buffer, n));
  if (n > std::numeric_limits<std::uint64_t>::max() - bytes_read_) return fail("Backup entry size overflow");
  bytes_read_ += n;
  return n;
}

Result<std::size_t> CallInputDigestReader::read(char* buffer, std::size_t size) {
  const std::size_t n = QUILLET_TRY(read_some(file_.get(), buffer, size));
  sha_.update(std::string_view(buffer, n));
  return n;
}

}  // namespace quillet::core
