#include "slots/pool.h"

#include <future>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/uuid.h"
#include "llm_provider/backend.h"
#include "slots/slot_settings.h"

namespace quillet::slots {
namespace {

using namespace std::chrono_literals;

class FakeBackend final : public llm_provider::LlmBackend {
 public:
  bool is_local_helper() const override { return true; }
  std::uint8_t route_mark() const override { return 0; }
  bool route_interrupted() const override { return interrupted; }
  core::Result<std::string> exchange(std::string_view) override { return std::string(); }
  void stop() override { ++stops; }
  bool interrupted = false;
  int stops = 0;
};

class FakeHelper final : public llm_provider::EmbeddingHelper {
 public:
  bool is_running() const override { return running; }
  bool route_interrupted() const override { return false; }
  core::Result<void> start() override {
    running = true;
    return {};
  }
  core::Result<std::vector<float>> embed(std::string_view) override { return std::vector<float>{1.0f}; }
  void stop() override { running = false; }
  bool running = false;
};

// A pool on a clock the test moves.
class SlotPoolTest : public ::testing::Test {
 protected:
  TimePoint now = TimePoint{} + 1000s;
  SlotPool pool{[this] { return now; }};

  std::shared_ptr<LlmSlot> loaded_llm_slot(std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>()) {
    auto slot = pool.add_llm_slot();
    slot->install_model(std::move(backend), "model-a");
    return slot;
  }
};

TEST_F(SlotPoolTest, RetiresOnlyLoadedIdleSlotsPastTheLimitAndKeepsTheFirstAsStandby) {
  auto first = std::make_shared<FakeBackend>();
  auto second = std::make_shared<FakeBackend>();
  auto third = std::make_shared<FakeBackend>();
  auto standby = loaded_llm_slot(first);
  auto idle = loaded_llm_slot(second);
  auto recent = loaded_llm_slot(third);
  auto empty = pool.add_llm_slot();
  now += 200s;
  recent->record_use(now - 10s);

  EXPECT_EQ(retire_llm_slots(pool, 180s, /*keep_standby=*/true), 1u);
  EXPECT_EQ(pool.llm_slots(), (std::vector<std::shared_ptr<LlmSlot>>{standby, recent, empty}));
  EXPECT_TRUE(idle->retiring());
  EXPECT_EQ(second->stops, 1);
  EXPECT_EQ(first->stops, 0);

  // Without the standby flag the standby slot goes as well; the recently used one stays.
  EXPECT_EQ(retire_llm_slots(pool, 180s, false), 1u);
  EXPECT_EQ(pool.llm_slots(), (std::vector<std::shared_ptr<LlmSlot>>{recent, empty}));
  EXPECT_EQ(first->stops, 1);
}

TEST_F(SlotPoolTest, BusySlotsAreNeverRetired) {
  auto claimed = loaded_llm_slot();
  claimed->set_claim("rec-1");
  auto held = loaded_llm_slot();
  held->set_holder("live");
  auto calling = loaded_llm_slot();
  ASSERT_TRUE(begin_llm_slot_call(*calling, "s").has_value());
  auto locked = loaded_llm_slot();
  ASSERT_TRUE(locked->try_lock_for_call());
  now += 1h;
  EXPECT_EQ(retire_llm_slots(pool, 0s, false), 0u);
  EXPECT_EQ(pool.llm_slots().size(), 4u);
  // Once the claim ends the slot can go.
  EXPECT_FALSE(claimed->release_claim("another-session"));
  EXPECT_TRUE(claimed->release_claim("rec-1"));
  EXPECT_EQ(retire_llm_slots(pool, 0s, false), 1u);
}

TEST_F(SlotPoolTest, OnlyAReleasedClaimChangesTheSlot) {
  auto slot = pool.add_asr_slot();
  slot->set_claim("rec-1");
  const std::uint64_t claimed = slot->revision();
  // A waiter for a change of the slot wakes for the one release that ends a claim.
  auto woken = std::async(std::launch::async, [&] { return slot->wait_for_revision_after(claimed); });
  struct Step {
    const char* name;
    const char* session;
    bool released;
    std::optional<std::string> claim_after;
    std::uint64_t revision_after;
  };
  const std::vector<Step> steps = {
      {"another session's release", "rec-2", false, "rec-1", claimed},
      {"a release that differs in case", "REC-1", false, "rec-1", claimed},
      {"the session's release", "rec-1", true, std::nullopt, claimed + 1},
      {"the same release again", "rec-1", false, std::nullopt, claimed + 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(slot->release_claim(step.session), step.released);
    EXPECT_EQ(slot->claim_session(), step.claim_after);
    EXPECT_EQ(slot->revision(), step.revision_after);
  }
  EXPECT_EQ(woken.get(), claimed + 1);
}

TEST_F(SlotPoolTest, BusyQuestionsPerClass) {
  auto asr = pool.add_asr_slot();
  auto llm = loaded_llm_slot();
  auto embedding = pool.add_embedding_slot(std::make_shared<FakeHelper>());
  struct Case {
    const char* name;
    std::function<void()> make_busy;
    std::function<void()> undo;
    SlotClass busy_class;
  } cases[] = {
      {"claimed speech slot", [&] { asr->set_claim("s"); }, [&] { asr->release_claim("s"); }, SlotClass::Asr},
      {"held speech slot", [&] { asr->set_holder("h"); }, [&] { asr->set_holder(std::nullopt); }, SlotClass::Asr},
      {"LLM call in flight", [&] { (void)begin_llm_slot_call(*llm, std::nullopt); }, [&] { end_llm_slot_call(*llm); },
       SlotClass::Llm},
      {"LLM slot locked", [&] { (void)llm->try_lock_for_call(); }, [&] { llm->unlock_after_call(); }, SlotClass::Llm},
      {"embedding slot retiring", [&] { embedding->mark_retiring(); }, [] {}, SlotClass::Embedding},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto cls : {SlotClass::Asr, SlotClass::Llm, SlotClass::Embedding}) EXPECT_FALSE(pool_has_busy_slot(pool, cls));
    c.make_busy();
    for (auto cls : {SlotClass::Asr, SlotClass::Llm, SlotClass::Embedding})
      EXPECT_EQ(pool_has_busy_slot(pool, cls), cls == c.busy_class) << slot_class_name(cls);
    c.undo();
  }
}

TEST_F(SlotPoolTest, InUseMeansACallOrAValidModel) {
  auto backend = std::make_shared<FakeBackend>();
  auto slot = loaded_llm_slot(backend);
  EXPECT_TRUE(llm_slot_in_use(*slot));
  backend->interrupted = true;  // the route changed: the model no longer counts
  EXPECT_FALSE(llm_slot_in_use(*slot));
  ASSERT_TRUE(slot->try_lock_for_call());
  EXPECT_TRUE(llm_slot_in_use(*slot));
  slot->unlock_after_call();

  auto empty = pool.add_llm_slot();
  EXPECT_FALSE(llm_slot_in_use(*empty));
  // The load generation rises with each model put in, not with a backend taken out and put back.
  EXPECT_EQ(empty->load_generation(), 0u);
  empty->install_model(std::make_shared<FakeBackend>(), "m");
  auto taken = empty->take_backend();
  EXPECT_FALSE(llm_slot_in_use(*empty));
  empty->return_backend(taken);
  EXPECT_EQ(empty->load_generation(), 1u);
}

TEST_F(SlotPoolTest, ARetiringSlotRefusesCalls) {
  auto slot = loaded_llm_slot();
  slot->mark_retiring();
  auto begun = begin_llm_slot_call(*slot, std::nullopt);
  ASSERT_FALSE(begun.has_value());
  EXPECT_EQ(begun.error().message(), "Model slot is retiring");
  EXPECT_EQ(slot->in_flight(), 0u);
}

TEST_F(SlotPoolTest, EmbeddingSlotIsMadeOnlyWhenThePoolIsEmptyAndTheLimitAllows) {
  EXPECT_EQ(pool.first_or_new_embedding_slot(1), nullptr);  // no helper factory yet
  int made = 0;
  pool.set_embedding_helper_factory([&] {
    ++made;
    return std::make_shared<FakeHelper>();
  });
  EXPECT_EQ(pool.first_or_new_embedding_slot(0), nullptr);
  auto slot = pool.first_or_new_embedding_slot(1);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(pool.first_or_new_embedding_slot(1), slot);
  EXPECT_EQ(made, 1);
}

// A new slot's index is one more than the largest in its list: gaps left by retired slots are not filled, and
// each class counts on its own. Messages name a slot by its class and index.
TEST_F(SlotPoolTest, SlotIndexesAndLabels) {
  auto first = loaded_llm_slot();
  auto middle = loaded_llm_slot();
  auto last = loaded_llm_slot();
  now += 200s;
  first->record_use(now);
  last->record_use(now);
  EXPECT_EQ(retire_llm_slots(pool, 180s, /*keep_standby=*/false), 1u);  // the middle one, index 1
  auto added = pool.add_llm_slot();
  EXPECT_EQ(added->index(), 3u);
  EXPECT_EQ(added->label(), "LLM slot 3");
  EXPECT_EQ(added->busy_error().message(), "LLM slot 3 is busy: another task is using this model");
  EXPECT_EQ(pool.add_asr_slot()->label(), "ASR slot 0");
  auto embedding = pool.add_embedding_slot(nullptr);
  EXPECT_EQ(embedding->label(), "Embedding slot 0");
  EXPECT_EQ(embedding->no_model_error().message(), "Embedding slot 0 has no loaded model");
}

TEST_F(SlotPoolTest, StandbyModelsComeFromTheInstalledLoader) {
  keep_standby_models(pool);  // nothing installed: nothing happens
  int calls = 0;
  pool.set_standby_loader([&](SlotPool&) { ++calls; });
  keep_standby_models(pool);
  EXPECT_EQ(calls, 1);
}

TEST(SlotSettingsCache, ReloadsAfterFiveSecondsOrWhenEmptied) {
  TimePoint now{};
  int loads = 0;
  settings::AppSettings stored;
  stored.max_llm_slots = 3;
  stored.keep_standby_slots = false;
  bool fail = false;
  SlotSettingsCache cache(
      [&]() -> core::Result<settings::AppSettings> {
        ++loads;
        if (fail) return core::fail("no database");
        return stored;
      },
      [&] { return now; });

  EXPECT_EQ(cache.get(), (SlotSettings{2, 3, 1, false}));
  stored.max_llm_slots = 5;
  now += 4s;
  EXPECT_EQ(cache.get().max_llm_slots, 3u);
  now += 1s;
  EXPECT_EQ(cache.get().max_llm_slots, 5u);
  EXPECT_EQ(loads, 2);
  stored.max_asr_slots = 7;
  cache.invalidate();
  EXPECT_EQ(cache.get().max_asr_slots, 7u);
  // Unreadable settings give the defaults (a standby slot kept).
  fail = true;
  cache.invalidate();
  EXPECT_EQ(cache.get(), SlotSettings{});
}

TEST(EmbeddingSlotRecord, NewSlotsHaveTheirOwnIdentityAndNoState) {
  const TimePoint made = TimePoint{} + 5s;
  auto helper = std::make_shared<FakeHelper>();
  auto first = new_embedding_slot(3, made, helper);
  auto second = new_embedding_slot(3, made, helper);
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_NE((*first)->slot_id(), (*second)->slot_id());
  for (const auto& slot : {*first, *second}) {
    const std::string& id = slot->slot_id();
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(id[14], '4') << id;  // the version nibble
    EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;  // the variant bits 10
    EXPECT_EQ(id, core::Uuid::parse_canonical(id)->to_string());
    EXPECT_EQ(slot->slot_class(), SlotClass::Embedding);
    EXPECT_EQ(slot->index(), 3u);
    EXPECT_EQ(slot->created(), made);
    EXPECT_FALSE(slot->has_model());
    EXPECT_FALSE(slot->loading());
    EXPECT_FALSE(slot->retiring());
    EXPECT_EQ(slot->in_flight(), 0u);
    EXPECT_EQ(slot->claim_session(), std::nullopt);
    EXPECT_EQ(slot->holder(), std::nullopt);
    EXPECT_EQ(slot->revision(), 0u);
  }

  SlotPool pool;
  auto pooled = pool.add_embedding_slot(helper);
  ASSERT_NE(pooled, nullptr);
  EXPECT_TRUE(core::Uuid::parse_canonical(pooled->slot_id()).has_value());
}

TEST(EmbeddingSlotRecord, AnAbandonedStartLeavesTheSlotNotLoading) {
  auto slot = *new_embedding_slot(0, TimePoint{}, nullptr);
  std::uint64_t woken_at = 0;
  std::thread waiter([&] { woken_at = slot->wait_for_revision_after(0); });
  slot->set_loading(true);
  waiter.join();
  EXPECT_EQ(woken_at, 1u);
  EXPECT_TRUE(slot->loading());
  clear_slot_loading(*slot);
  EXPECT_FALSE(slot->loading());
  EXPECT_EQ(slot->revision(), 2u);  // one change for setting the mark, one for clearing it
}

}  // namespace
}  // namespace quillet::slots
