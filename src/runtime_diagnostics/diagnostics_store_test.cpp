#include "runtime_diagnostics/diagnostics_store.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json/parse.h"
#include "core/json/write.h"
#include "core/text.h"

namespace quillet::runtime_diagnostics {
namespace {

using namespace std::chrono_literals;
using core::json::write_compact;

Json parse(std::string_view text) {
  auto value = core::json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : Json();
}

// A store on clocks the test moves by hand.
struct ManualClocks {
  std::chrono::steady_clock::time_point monotonic{std::chrono::steady_clock::time_point{} + 1h};
  std::optional<std::uint64_t> unix_seconds = 1'700'000'000;

  DiagnosticsClocks clocks() {
    return DiagnosticsClocks{[this] { return monotonic; }, [this] { return unix_seconds; }};
  }
};

std::string sample_text(std::uint32_t pid, std::uint64_t started, std::optional<std::uint64_t> current,
                        std::string_view phase = "requestFinished") {
  const std::string bytes = current ? std::to_string(*current) : "null";
  return R"({"kind":"llmMemory","processId":)" + std::to_string(pid) + R"(,"processStartedMs":)" +
         std::to_string(started) + R"(,"phase":")" + std::string(phase) + R"(","metalDeviceCount":1,)" +
         R"("metalCurrentAllocatedBytes":)" + bytes + R"(,"metalRecommendedWorkingSetBytes":1000})";
}

// ---------------------------------------------------------------------------------------------------------------
// Runtime lines and runtime events.

TEST(RuntimeLines, OnlyRuntimeLinesAreConsumedAndOnlyReadablePayloadsRecorded) {
  const std::string exactly_max = core::concat({"\"", std::string(kMaxRuntimePayloadBytes - 2, 'x'), "\""});
  const std::string one_more = core::concat({"\"", std::string(kMaxRuntimePayloadBytes - 1, 'x'), "\""});
  struct Case {
    const char* name;
    std::string line;
    bool consumed;
    std::optional<std::string> recorded;  // compact JSON of the value appended to the runtime events
  };
  const Case cases[] = {
      {"the prefix alone", "---RUNTIME---", true, std::nullopt},
      {"object with blanks around", " \t---RUNTIME---{\"kind\":\"microphone\",\"channels\":1}  \r", true,
       R"({"channels":1,"kind":"microphone"})"},
      {"white space after the prefix", "---RUNTIME--- {\"kind\":\"llm\"}", true, R"({"kind":"llm"})"},
      {"an array", "---RUNTIME---[1,\"a\"]", true, R"([1,"a"])"},
      {"a string", "---RUNTIME---\"loaded\"", true, R"("loaded")"},
      {"unreadable json", "---RUNTIME---{\"kind\":", true, std::nullopt},
      {"two values", "---RUNTIME---{} {}", true, std::nullopt},
      {"exactly 8192 bytes", "---RUNTIME---" + exactly_max, true, exactly_max},
      {"8193 bytes", "---RUNTIME---" + one_more, true, std::nullopt},
      {"twelve characters of the prefix", "---RUNTIME--", false, std::nullopt},
      {"something before the prefix", "x---RUNTIME---{}", false, std::nullopt},
      {"a reply line", "The corrected text.", false, std::nullopt},
      {"an empty line", "", false, std::nullopt},
      {"the ready line", "---READY---", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticsStore store;
    EXPECT_EQ(store.consume_runtime_line(c.line), c.consumed);
    const std::vector<Json> events = store.runtime_events();
    if (c.recorded) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(write_compact(events[0]), *c.recorded);
    } else {
      EXPECT_TRUE(events.empty());
    }
    EXPECT_TRUE(store.model_memory().empty());
  }
}

TEST(RuntimeLines, AWrittenLineReadsBackAsTheSameEvent) {
  const Json event = parse(R"({"kind":"llm","model":"m \u00e9","list":[1,{"b":null,"a":true}]})");
  const std::string line = runtime_line(event);
  EXPECT_EQ(line, "---RUNTIME---{\"kind\":\"llm\",\"list\":[1,{\"a\":true,\"b\":null}],\"model\":\"m \u00e9\"}\n");
  DiagnosticsStore store;
  EXPECT_TRUE(store.consume_runtime_line(line));
  EXPECT_EQ(store.runtime_events(), std::vector<Json>{event});
}

TEST(RuntimeEvents, KeepsTheLast16InArrivalOrder) {
  DiagnosticsStore store;
  for (int i = 0; i < 17; ++i) store.record_runtime_event(Json{{"kind", "llm"}, {"n", i}});
  const std::vector<Json> events = store.runtime_events();
  ASSERT_EQ(events.size(), DiagnosticsStore::kMaxRuntimeEvents);
  for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]["n"], static_cast<int>(i) + 1);
}

TEST(RuntimeEvents, OnlyAnObjectWithTheStringKindLlmMemoryIsASample) {
  DiagnosticsStore store;
  store.record_runtime_event(parse(R"({"kind":"speech","backend":"cloud"})"));
  store.record_runtime_event(parse(R"({"kind":5})"));
  store.record_runtime_event(parse(R"(["llmMemory"])"));
  store.record_runtime_event(parse(R"({"phase":"modelLoaded"})"));
  EXPECT_EQ(store.runtime_events().size(), 4u);
  EXPECT_TRUE(store.model_memory().empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Memory samples.

TEST(MemorySamples, SamplesThatFailTheStrictReadAreDropped) {
  const std::string valid = sample_text(7, 1000, 100);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"an extra member", R"({"kind":"llmMemory","processId":7,"processStartedMs":1,"phase":"contextReady",)"
                          R"("metalDeviceCount":1,"extra":true})"},
      {"a phase outside the four", sample_text(7, 1, 100, "modelUnloaded")},
      {"a phase in other case", sample_text(7, 1, 100, "ModelLoaded")},
      {"a negative process id", R"({"kind":"llmMemory","processId":-7,"processStartedMs":1,"phase":"contextReady",)"
                                R"("metalDeviceCount":1})"},
      {"a process id beyond 32 bits", R"({"kind":"llmMemory","processId":4294967296,"processStartedMs":1,)"
                                      R"("phase":"contextReady","metalDeviceCount":1})"},
      {"a fraction", R"({"kind":"llmMemory","processId":7,"processStartedMs":1.5,"phase":"contextReady",)"
                     R"("metalDeviceCount":1})"},
      {"a negative byte count", R"({"kind":"llmMemory","processId":7,"processStartedMs":1,"phase":"contextReady",)"
                                R"("metalDeviceCount":1,"metalCurrentAllocatedBytes":-1})"},
      {"a missing member", R"({"kind":"llmMemory","processId":7,"phase":"contextReady","metalDeviceCount":1})"},
      {"process id 0", sample_text(0, 1, 100)},
      {"17 devices", R"({"kind":"llmMemory","processId":7,"processStartedMs":1,"phase":"contextReady",)"
                     R"("metalDeviceCount":17})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticsStore store;
    store.record_runtime_event(parse(c.text));
    EXPECT_TRUE(store.model_memory().empty());
    EXPECT_TRUE(store.runtime_events().empty());
  }
  DiagnosticsStore store;
  store.record_runtime_event(parse(valid));
  store.record_runtime_event(parse(R"({"kind":"llmMemory","processId":8,"processStartedMs":1,)"
                                   R"("phase":"contextReset","metalDeviceCount":16})"));
  EXPECT_EQ(store.model_memory().size(), 2u) << "the baseline and 16 devices with absent byte members are kept";
}

TEST(MemorySamples, EntryHasAllMembersInKeyOrderWithThePeak) {
  DiagnosticsStore store;
  store.record_runtime_event(parse(R"({"processStartedMs":99,"kind":"llmMemory","processId":7,)"
                                   R"("phase":"contextReady","metalDeviceCount":0})"));
  ASSERT_EQ(store.model_memory().size(), 1u);
  EXPECT_EQ(write_compact(store.model_memory()[0]),
            R"({"kind":"llmMemory","metalCurrentAllocatedBytes":null,"metalDeviceCount":0,)"
            R"("metalRecommendedWorkingSetBytes":null,"peakMetalAllocatedBytes":null,"phase":"contextReady",)"
            R"("processId":7,"processStartedMs":99})");
}

TEST(MemorySamples, OneEntryPerInstanceWithItsPeak) {
  struct Step {
    std::uint32_t pid;
    std::uint64_t started;
    std::optional<std::uint64_t> current;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // (pid, started, current, peak) of each entry, oldest first
    std::vector<std::tuple<std::uint32_t, std::uint64_t, Json, Json>> expected;
  };
  const Case cases[] = {
      {"peak survives a fall", {{7, 1, 100}, {7, 1, 300}, {7, 1, 200}}, {{7, 1, 200, 300}}},
      {"null then a value", {{7, 1, std::nullopt}, {7, 1, 50}}, {{7, 1, 50, 50}}},
      {"a value then null keeps the peak", {{7, 1, 80}, {7, 1, std::nullopt}}, {{7, 1, nullptr, 80}}},
      {"same id, new start: two instances", {{7, 1, 10}, {7, 2, 5}}, {{7, 1, 10, 10}, {7, 2, 5, 5}}},
      {"the latest instance moves to the end", {{7, 1, 10}, {8, 1, 20}, {7, 1, 5}}, {{8, 1, 20, 20}, {7, 1, 5, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticsStore store;
    for (const Step& s : c.steps) store.record_runtime_event(parse(sample_text(s.pid, s.started, s.current)));
    const std::vector<Json> entries = store.model_memory();
    ASSERT_EQ(entries.size(), c.expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& [pid, started, current, peak] = c.expected[i];
      EXPECT_EQ(entries[i]["processId"], pid);
      EXPECT_EQ(entries[i]["processStartedMs"], started);
      EXPECT_EQ(entries[i]["metalCurrentAllocatedBytes"], current);
      EXPECT_EQ(entries[i]["peakMetalAllocatedBytes"], peak);
    }
  }
}

TEST(MemorySamples, KeepsTheLast32Instances) {
  DiagnosticsStore store;
  for (std::uint32_t pid = 1; pid <= 33; ++pid) store.record_runtime_event(parse(sample_text(pid, 5, pid)));
  const std::vector<Json> entries = store.model_memory();
  ASSERT_EQ(entries.size(), DiagnosticsStore::kMaxModelMemoryEntries);
  EXPECT_EQ(entries.front()["processId"], 2);
  EXPECT_EQ(entries.back()["processId"], 33);

  // An update of a held instance does not push out the oldest.
  store.record_runtime_event(parse(sample_text(2, 5, 1)));
  EXPECT_EQ(store.model_memory().size(), DiagnosticsStore::kMaxModelMemoryEntries);
  EXPECT_EQ(store.model_memory().front()["processId"], 3);
}

TEST(MemorySamples, ConcurrentSamplesOfOneInstanceLeaveOneEntry) {
  DiagnosticsStore store;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 200; ++i) {
        store.record_runtime_event(parse(sample_text(7, 1, static_cast<std::uint64_t>(t * 1000 + i))));
        store.record_runtime_event(Json{{"kind", "llm"}});
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<Json> entries = store.model_memory();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["peakMetalAllocatedBytes"], 3199);
  EXPECT_EQ(store.runtime_events().size(), DiagnosticsStore::kMaxRuntimeEvents);
}

// ---------------------------------------------------------------------------------------------------------------
// Operations.

TEST(OperationOutcome, FirstMatchingRuleAfterLowerCasing) {
  struct Case {
    const char* message;
    const char* outcome;
  };
  const Case cases[] = {
      {"Request CANCELLED after timeout", "cancelled"},
      {"operation aborted", "cancelled"},
      {"Embedding engine busy (memo indexing). Try again in a moment.", "model_busy"},
      {"No free LLM slot", "model_busy"},
      {"No FREE Slot available", "model_busy"},
      {"Not enough free disk space", "failed"},
      {"Out of memory while loading the model", "memory_limit"},
      {"failed to allocate buffer", "memory_limit"},
      {"request timeout", "timeout"},
      {"The helper timed out", "timeout"},
      {"Deadline exceeded", "timeout"},
      {"Could not load model", "model_load_failed"},
      {"Embedding model not installed", "model_load_failed"},
      {"upload failed", "model_load_failed"},  // "load" is a plain substring
      {"Broken pipe", "failed"},
      {"", "failed"},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_operation_outcome(c.message), c.outcome) << c.message;
}

TEST(OperationTraces, FinishAddsElapsedAndOutcomeAndLeavesTheRegistry) {
  ManualClocks clocks;
  DiagnosticsStore store(clocks.clocks());
  OperationTrace trace = store.begin_operation_trace({{"kind", "embeddingRequest"}, {"inputs", 2}});
  EXPECT_EQ(trace.id(), 0u);
  EXPECT_TRUE(trace.registered());
  trace.object()["inputBytes"] = 40;  // added after the start: not in the registered copy
  clocks.monotonic += 1500ms + 999us;

  std::vector<Json> active = store.snapshot_active_operations();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(write_compact(active[0]), R"({"elapsedMs":1500,"inputs":2,"kind":"embeddingRequest"})");

  clocks.monotonic += 500ms;
  store.finish_operation_trace(std::move(trace), "Request TIMED OUT");
  EXPECT_TRUE(store.snapshot_active_operations().empty());
  ASSERT_EQ(store.recent_operations().size(), 1u);
  EXPECT_EQ(write_compact(store.recent_operations()[0]),
            R"({"elapsedMs":2000,"inputBytes":40,"inputs":2,"kind":"embeddingRequest","outcome":"timeout"})");
}

TEST(OperationTraces, ElapsedTimeAndOutcomeReplaceMembersOfTheirNames) {
  ManualClocks clocks;
  DiagnosticsStore store(clocks.clocks());
  OperationTrace trace = store.begin_operation_trace({{"kind", "llm"}, {"elapsedMs", "x"}, {"outcome", 1}});
  clocks.monotonic -= 5s;  // the clock went back
  EXPECT_EQ(store.snapshot_active_operations().at(0)["elapsedMs"], 0);
  store.finish_operation_trace(std::move(trace));
  EXPECT_EQ(write_compact(store.recent_operations().at(0)), R"({"elapsedMs":0,"kind":"llm","outcome":"ok"})");
}

TEST(OperationTraces, ATraceDroppedUnfinishedOnlyLeavesTheRegistry) {
  DiagnosticsStore store;
  {
    OperationTrace trace = store.begin_operation_trace({{"kind", "speech"}});
    OperationTrace moved = std::move(trace);  // the moved-from trace deregisters nothing
    EXPECT_EQ(store.snapshot_active_operations().size(), 1u);
  }
  EXPECT_TRUE(store.snapshot_active_operations().empty());
  EXPECT_TRUE(store.recent_operations().empty());
}

TEST(OperationTraces, EndingUnknownOrEndedWorkChangesNothing) {
  DiagnosticsStore store;
  OperationTrace first = store.begin_operation_trace({{"kind", "llm"}, {"n", 1}});
  OperationTrace second = store.begin_operation_trace({{"kind", "llm"}, {"n", 2}});
  store.end_active_work(second.id() + 100);
  EXPECT_EQ(store.snapshot_active_operations().size(), 2u);
  store.end_active_work(first.id());
  store.end_active_work(first.id());
  const std::vector<Json> active = store.snapshot_active_operations();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0]["n"], 2);
  // The trace whose work was ended early finishes normally and frees nothing more.
  store.finish_operation_trace(std::move(first), std::nullopt);
  EXPECT_EQ(store.snapshot_active_operations().size(), 1u);
  EXPECT_EQ(store.recent_operations().size(), 1u);
}

TEST(OperationTraces, At32RunningTheNextIsNotRegisteredButStillRecorded) {
  DiagnosticsStore store;
  std::vector<OperationTrace> running;
  for (int i = 0; i < 32; ++i) running.push_back(store.begin_operation_trace({{"kind", "llm"}, {"n", i}}));
  OperationTrace extra = store.begin_operation_trace({{"kind", "llm"}, {"n", 32}});
  EXPECT_FALSE(extra.registered());
  std::vector<Json> active = store.snapshot_active_operations();
  ASSERT_EQ(active.size(), DiagnosticsStore::kMaxActiveOperations);
  for (std::size_t i = 0; i < active.size(); ++i) EXPECT_EQ(active[i]["n"], i) << "in the order they began";

  store.finish_operation_trace(std::move(extra), std::nullopt);
  ASSERT_EQ(store.recent_operations().size(), 1u);
  EXPECT_EQ(store.recent_operations()[0]["n"], 32);
  EXPECT_EQ(store.snapshot_active_operations().size(), 32u) << "finishing the unregistered trace frees nothing";

  store.finish_operation_trace(std::move(running[5]), "cancelled by the user");
  OperationTrace next = store.begin_operation_trace({{"kind", "llm"}, {"n", 33}});
  EXPECT_TRUE(next.registered());
  active = store.snapshot_active_operations();
  ASSERT_EQ(active.size(), 32u);
  EXPECT_EQ(active.back()["n"], 33);
}

TEST(OperationTraces, RecentOperationsKeepTheLast12) {
  DiagnosticsStore store;
  for (int i = 0; i < 13; ++i) store.record_runtime_diagnostic(Json{{"kind", "capture"}, {"n", i}});
  const std::vector<Json> recent = store.recent_operations();
  ASSERT_EQ(recent.size(), DiagnosticsStore::kMaxRecentOperations);
  for (std::size_t i = 0; i < recent.size(); ++i) EXPECT_EQ(recent[i]["n"], static_cast<int>(i) + 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Sync errors.

TEST(SyncErrors, OnlyARepeatOfTheLastEntryIsCounted) {
  ManualClocks clocks;
  DiagnosticsStore store(clocks.clocks());
  store.record_sync_error("first");
  clocks.unix_seconds = 1'700'000'060;
  store.record_sync_error("first");
  store.record_sync_error("second");
  store.record_sync_error("first");
  std::vector<Json> entries = store.sync_errors();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(write_compact(entries[0]), R"({"lastSeenUnixSeconds":1700000060,"message":"first",)"
                                       R"("occurrences":2,"operation":"diagnosticCleanup","provider":null})");
  EXPECT_EQ(entries[1]["message"], "second");
  EXPECT_EQ(entries[1]["occurrences"], 1);
  EXPECT_EQ(entries[2]["message"], "first");
  EXPECT_EQ(entries[2]["occurrences"], 1);

  clocks.unix_seconds = std::nullopt;  // a clock before 1970
  store.record_sync_error("first");
  entries = store.sync_errors();
  EXPECT_EQ(entries[2]["occurrences"], 2);
  EXPECT_EQ(entries[2]["lastSeenUnixSeconds"], nullptr);
}

TEST(SyncErrors, RedactedStoppedRunsSkippedAndBoundedTo8) {
  DiagnosticsStore store;
  store.record_sync_error("Sync stopped");
  store.record_sync_error("write failed: Sync stopped by the user");
  EXPECT_TRUE(store.sync_errors().empty());
  store.record_sync_error("sync stopped");  // the test is case-sensitive
  EXPECT_EQ(store.sync_errors().size(), 1u);

  store.record_sync_error("upload failed: Authorization: Bearer sk-abc " + std::string(4000, 'x'));
  const std::string message = store.sync_errors().back()["message"];
  EXPECT_EQ(message.size(), 3000u);
  EXPECT_THAT(message, ::testing::StartsWith("upload failed: Authorization=[redacted] [redacted] xxx"));

  // Two texts that redact alike are one repeated message.
  store.record_sync_error("read /a/b failed");
  store.record_sync_error("read /c/d failed");
  EXPECT_EQ(store.sync_errors().back()["occurrences"], 2);

  for (int i = 0; i < 8; ++i) store.record_sync_error("error " + std::to_string(i));
  const std::vector<Json> entries = store.sync_errors();
  ASSERT_EQ(entries.size(), DiagnosticsStore::kMaxSyncErrors);
  EXPECT_EQ(entries.front()["message"], "error 0");
  EXPECT_EQ(entries.back()["message"], "error 7");
}

// ---------------------------------------------------------------------------------------------------------------
// The report and the process.

TEST(DiagnosticsReport, HoldsTheSixListsUnderTheirKeys) {
  ManualClocks clocks;
  DiagnosticsStore store(clocks.clocks());
  store.record_runtime_event(Json{{"kind", "microphone"}});
  store.record_runtime_event(parse(sample_text(7, 1, 10)));
  OperationTrace running = store.begin_operation_trace({{"kind", "speech"}});
  store.record_runtime_diagnostic(Json{{"kind", "capture"}});
  store.record_sync_error("failed");
  const std::vector<core::log::RecordedWarning> warnings = {
      {core::log::Level::Warn, "quillet::memos", 12},
      {core::log::Level::Error, "quillet::db", std::nullopt},
  };
  const Json report = store.report(warnings);
  std::vector<std::string> keys;
  for (const auto& [key, value] : report.items()) {
    keys.push_back(key);
    EXPECT_TRUE(value.is_array()) << key;
    EXPECT_EQ(value.size(), key == "warnings" ? 2u : 1u) << key;
  }
  EXPECT_THAT(keys, ::testing::ElementsAre("activeOperations", "modelMemory", "recentOperations", "runtimes",
                                           "syncErrors", "warnings"));
  EXPECT_EQ(write_compact(report["warnings"]),
            R"([{"level":"WARN","line":12,"module":"quillet::memos"},{"level":"ERROR","line":null,"module":"quillet::db"}])");
}

TEST(DiagnosticsProcess, TheHelperWritesRuntimeLinesInsteadOfStoring) {
  const std::size_t stored_before = diagnostics_store().runtime_events().size();
  set_runtime_event_destination(RuntimeEventDestination::StandardOutput);
  ::testing::internal::CaptureStdout();
  record_runtime_event(Json{{"kind", "llm"}, {"device", "cpu"}});
  record_runtime_event(parse(sample_text(0, 0, std::nullopt)));  // written whatever it is
  const std::string written = ::testing::internal::GetCapturedStdout();
  set_runtime_event_destination(RuntimeEventDestination::Store);
  EXPECT_EQ(written, "---RUNTIME---{\"device\":\"cpu\",\"kind\":\"llm\"}\n" +
                         runtime_line(parse(sample_text(0, 0, std::nullopt))));
  EXPECT_EQ(diagnostics_store().runtime_events().size(), stored_before);

  record_runtime_event(Json{{"kind", "llm"}});
  EXPECT_EQ(diagnostics_store().runtime_events().size(), stored_before + 1);
  EXPECT_TRUE(consume_runtime_line("---RUNTIME---{\"kind\":\"speech\"}"));
  EXPECT_EQ(diagnostics_report()["runtimes"].back()["kind"], "speech");
}

}  // namespace
}  // namespace quillet::runtime_diagnostics
