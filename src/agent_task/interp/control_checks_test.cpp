#include "agent_task/interp/control_checks.h"

#include <gtest/gtest.h>

#include "application_api_types/queue/queue_records.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::agent_task::interp {
namespace {

namespace api = application_api_types;

std::vector<api::OperationDescriptor> control_catalogue() {
  std::vector<api::OperationDescriptor> catalogue;
  const std::pair<const char*, api::ResultKind> ops[] = {
      {"reports.delete", api::ResultKind::ReportDeletion}, {"reports.get", api::ResultKind::Report},
      {"jobs.pause", api::ResultKind::JobSubmission},      {"jobs.resume", api::ResultKind::JobSubmission},
      {"queue.pause", api::ResultKind::QueueControl},      {"queue.resume", api::ResultKind::QueueControl},
      {"queue.run_now", api::ResultKind::QueueControl},    {"queue.get", api::ResultKind::QueueTask},
      {"queue.list", api::ResultKind::QueuePage}};
  for (const auto& [id, kind] : ops) {
    auto& d = catalogue.emplace_back();
    d.id = id;
    d.tool_name = api::tool_name_for(id);
    d.result_kind = kind;
  }
  return catalogue;
}

ScopeVar control_value(std::string tool, const char* value) {
  ScopeVar var;
  var.source = ToolSource{std::move(tool)};
  var.value = *core::json::parse(value);
  return var;
}

TEST(ControlChecks, AcknowledgementIdentityText) {
  EXPECT_EQ(native_acknowledgement_identity("reports.delete", "abc"), core::sha256_hex(R"(["reports.delete","abc"])"));
  EXPECT_EQ(std::string(R"(["reports.delete","abc"])").size(), 24u);
  EXPECT_EQ(native_acknowledgement_identity("", ""), core::sha256_hex(R"(["",""])"));
  EXPECT_NE(native_acknowledgement_identity("a", "b"), native_acknowledgement_identity("b", "a"));
  EXPECT_EQ(native_acknowledgement_identity("op", "x\n\"é"), core::sha256_hex("[\"op\",\"x\\n\\\"é\"]"));
}

TEST(ControlChecks, ReportDeletedAfter) {
  const auto catalogue = control_catalogue();
  const AcknowledgementIndex index = {{native_acknowledgement_identity("reports.delete", "d1"), 7},
                                      {native_acknowledgement_identity("reports.delete", "d2"), 3}};
  ScopeVar by_agent = control_value("reports_delete", R"({"report_id":"r","status":"committed","operation_id":"d1"})");
  by_agent.source = AgentSource{"goal"};
  struct Case {
    const char* name;
    ScopeVar value;
    std::optional<std::uint32_t> position;
  };
  const Case cases[] = {
      {"committed and acknowledged later",
       control_value("reports_delete", R"({"report_id":"r","status":"committed","operation_id":"d1"})"), 7},
      {"accepted", control_value("reports_delete", R"({"report_id":"r","status":"accepted","operation_id":"d1"})"),
       std::nullopt},
      {"another report",
       control_value("reports_delete", R"({"report_id":"s","status":"committed","operation_id":"d1"})"), std::nullopt},
      {"acknowledged before the earliest",
       control_value("reports_delete", R"({"report_id":"r","status":"committed","operation_id":"d2"})"), std::nullopt},
      {"not acknowledged",
       control_value("reports_delete", R"({"report_id":"r","status":"committed","operation_id":"d9"})"), std::nullopt},
      {"empty operation id",
       control_value("reports_delete", R"({"report_id":"r","status":"committed","operation_id":""})"), std::nullopt},
      {"another operation",
       control_value("reports_get", R"({"report_id":"r","status":"committed","operation_id":"d1"})"), std::nullopt},
      {"produced by an agent step", by_agent, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(report_deleted_after("r", index, 3, c.value, catalogue), c.position);
  }
  // A position equal to the earliest is not later.
  EXPECT_EQ(report_deleted_after("r", index, 7, cases[0].value, catalogue), std::nullopt);
}

TEST(ControlChecks, ClassesAndTargets) {
  struct ClassCase {
    const char* operation;
    ControlClass cls;
  };
  const ClassCase classes[] = {{"jobs.pause", ControlClass::Pause},    {"queue.pause", ControlClass::Pause},
                               {"jobs.resume", ControlClass::Start},   {"queue.resume", ControlClass::Start},
                               {"queue.run_now", ControlClass::Start}, {"jobs.cancel", ControlClass::None},
                               {"Jobs.pause", ControlClass::None},     {"jobs.pause ", ControlClass::None}};
  for (const ClassCase& c : classes) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(control_operation_class(c.operation), c.cls);
  }

  const auto catalogue = control_catalogue();
  struct Case {
    const char* name;
    CommittedApplicationCall call;
    ScopeVar value;
    std::optional<ControlTarget> target;
  };
  const Case cases[] = {
      {"job pause",
       {"jobs.pause", "out", "o1"},
       control_value("jobs_pause", R"({"operation_id":"o1","status":"committed","job_id":"j","report_id":"r"})"),
       ControlTarget(JobControlTarget{"j", "r"})},
      {"accepted counts too",
       {"jobs.resume", "out", "o1"},
       control_value("jobs_resume", R"({"operation_id":"o1","status":"accepted","job_id":"j","report_id":"r"})"),
       ControlTarget(JobControlTarget{"j", "r"})},
      {"a job with an empty report is no target",
       {"jobs.pause", "out", "o1"},
       control_value("jobs_pause", R"({"operation_id":"o1","status":"committed","job_id":"j","report_id":""})"),
       std::nullopt},
      {"queue pause",
       {"queue.pause", "out", "o1"},
       control_value("queue_pause", R"({"operation_id":"o1","status":"accepted","task_id":"t"})"),
       ControlTarget(QueueTaskControlTarget{"t"})},
      {"another operation id",
       {"queue.pause", "out", "o2"},
       control_value("queue_pause", R"({"operation_id":"o1","status":"accepted","task_id":"t"})"),
       std::nullopt},
      {"rejected",
       {"queue.pause", "out", "o1"},
       control_value("queue_pause", R"({"operation_id":"o1","status":"rejected","task_id":"t"})"),
       std::nullopt},
      {"a tool of another operation",
       {"queue.pause", "out", "o1"},
       control_value("queue_resume", R"({"operation_id":"o1","status":"accepted","task_id":"t"})"),
       std::nullopt},
      {"no control",
       {"reports.delete", "out", "o1"},
       control_value("reports_delete", R"({"operation_id":"o1","status":"committed","task_id":"t"})"),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<std::string, ScopeVar> vars = {{"out", c.value}};
    EXPECT_EQ(control_call_target(vars, c.call, catalogue), c.target);
  }
}

TEST(ControlChecks, LaterOppositeControl) {
  const auto catalogue = control_catalogue();
  // The current control: a job pause acknowledged at position 5.
  const ControlTarget job = JobControlTarget{"t1", "r1"};
  struct Later {
    const char* operation;
    const char* value;
    std::uint32_t position;
  };
  const auto snapshot = [](api::QueueTaskKind kind, std::string report) {
    api::QueueTaskSnapshot task;
    task.task_id = "t1";
    task.kind = kind;
    task.report_id = std::move(report);
    return task;
  };
  struct Case {
    const char* name;
    Later later;
    std::optional<api::QueueTaskSnapshot> snapshot;  // a queue page read in the scope
    bool answered;
  };
  const char* job_resume = R"({"operation_id":"o","status":"committed","job_id":"t1","report_id":"r1"})";
  const char* run_now = R"({"operation_id":"o","status":"accepted","task_id":"t1"})";
  const Case cases[] = {
      {"a later job resume", {"jobs.resume", job_resume, 6}, std::nullopt, true},
      {"a job resume acknowledged before", {"jobs.resume", job_resume, 4}, std::nullopt, false},
      {"a later pause is no opposite", {"jobs.pause", job_resume, 6}, std::nullopt, false},
      {"a queue start without a snapshot tying the task to the report",
       {"queue.run_now", run_now, 6},
       std::nullopt,
       false},
      {"a queue start of the job's agent task",
       {"queue.run_now", run_now, 6},
       snapshot(api::QueueTaskKind::Agent, "r1"),
       true},
      {"a snapshot of another report", {"queue.run_now", run_now, 6}, snapshot(api::QueueTaskKind::Agent, "r2"), false},
      {"a snapshot of a task of another kind",
       {"queue.run_now", run_now, 6},
       snapshot(api::QueueTaskKind::Text, "r1"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scope scope;
    scope.vars["later"] = control_value(api::tool_name_for(c.later.operation), c.later.value);
    scope.committed_application_calls["fp"] = CommittedApplicationCall{c.later.operation, "later", "o"};
    if (c.snapshot) {
      ScopeVar page = control_value("queue_list", "{}");
      page.value["items"] = Json::array({core::json::to_value(*c.snapshot)});
      scope.vars["queue"] = std::move(page);
      scope.order.push_back("queue");
    }
    const AcknowledgementIndex index = {{native_acknowledgement_identity(c.later.operation, "o"), c.later.position}};
    EXPECT_EQ(later_opposite_control_acknowledged(scope, index, ControlClass::Pause, 5, job, catalogue), c.answered);
  }
}

}  // namespace
}  // namespace quillet::agent_task::interp
