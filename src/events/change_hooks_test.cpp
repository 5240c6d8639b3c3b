#include "events/change_hooks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillet::events {
namespace {

TEST(WriteOnceCell, KeepsTheFirstValue) {
  WriteOnceCell<int> cell;
  EXPECT_EQ(cell.get(), nullptr);
  EXPECT_TRUE(cell.set(1));
  EXPECT_FALSE(cell.set(2));
  ASSERT_NE(cell.get(), nullptr);
  EXPECT_EQ(*cell.get(), 1);
}

TEST(ChangeHooks, NothingHappensBeforeInstallation) {
  ChangeHooks hooks;
  hooks.notify_memo_embedding("m1");
  hooks.notify_memos_changed();
  hooks.notify_documents_saved();
}

TEST(ChangeHooks, SecondInstallationKeepsTheWriteOnceHooksAndReplacesDocumentsSaved) {
  ChangeHooks hooks;
  std::vector<std::string> calls;
  EXPECT_TRUE(hooks.set_memo_embedding([&](std::string_view id) { calls.push_back("embed1 " + std::string(id)); }));
  EXPECT_TRUE(hooks.set_memos_changed([&] { calls.push_back("memos1"); }));
  hooks.set_documents_saved([&] { calls.push_back("docs1"); });

  EXPECT_FALSE(hooks.set_memo_embedding([&](std::string_view id) { calls.push_back("embed2 " + std::string(id)); }));
  EXPECT_FALSE(hooks.set_memos_changed([&] { calls.push_back("memos2"); }));
  hooks.set_documents_saved([&] { calls.push_back("docs2"); });

  hooks.notify_memo_embedding("m7");
  hooks.notify_memos_changed();
  hooks.notify_documents_saved();
  EXPECT_EQ(calls, (std::vector<std::string>{"embed1 m7", "memos1", "docs2"}));
}

}  // namespace
}  // namespace quillet::events
