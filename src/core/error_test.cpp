#include "core/error.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace quillet::core {
namespace {

struct SlotsBusy {
  int slots = 0;
};

Result<int> parse_positive(int v) {
  if (v <= 0) return fail("not positive");
  return v;
}

Result<int> doubled(int v) {
  int x = QUILLET_TRY(parse_positive(v));
  return 2 * x;
}

TEST(Error, ChainTextAndPayloadByType) {
  Error inner("Slots busy", SlotsBusy{3});
  Error outer = inner.wrap("Cannot start").wrap("Task failed");
  EXPECT_EQ(outer.message(), "Task failed");
  EXPECT_EQ(outer.full_text(), "Task failed: Cannot start: Slots busy");
  ASSERT_NE(outer.find<SlotsBusy>(), nullptr);
  EXPECT_EQ(outer.find<SlotsBusy>()->slots, 3);
  // A payload is found by type only: an error whose text looks the same carries none.
  EXPECT_EQ(Error("Slots busy").find<SlotsBusy>(), nullptr);
  EXPECT_EQ(outer.find<OsError>(), nullptr);
}

TEST(Error, OsErrorKeepsTextAndCode) {
  Error e = Error::os(ENOENT);
  EXPECT_EQ(e.message(), "No such file or directory (os error 2)");
  ASSERT_NE(e.find<OsError>(), nullptr);
  EXPECT_EQ(e.find<OsError>()->code, ENOENT);
}

TEST(Error, TryPropagates) {
  EXPECT_EQ(doubled(4).value(), 8);
  auto r = doubled(-1);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "not positive");
}

}  // namespace
}  // namespace quillet::core
