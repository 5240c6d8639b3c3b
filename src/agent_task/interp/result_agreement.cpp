#include "agent_task/interp/result_agreement.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/write.h"

namespace quillet::agent_task::interp {

namespace {

// One array or object pair being walked: the candidate's keys are taken before any entry is removed.
struct AgreementFrame {
  Json* candidate;
  const Json* observed;
  std::vector<std::string> keys;  // object pairs only
  std::size_t next = 0;           // the element or key whose verdict comes next
};

// Pushes a frame for a pair with children to walk, or gives the verdict of a pair without.
std::optional<bool> open_agreement_pair(std::vector<AgreementFrame>& frames, Json& candidate, const Json& observed) {
  if (candidate.is_array()) {
    if (!observed.is_array() || observed.size() != candidate.size()) return false;
    frames.push_back({&candidate, &observed, {}, 0});
    return std::nullopt;
  }
  if (candidate.is_object() && observed.is_object()) {
    AgreementFrame frame{&candidate, &observed, {}, 0};
    frame.keys.reserve(candidate.size());
    for (const auto& entry : candidate.items()) frame.keys.push_back(entry.key());
    frames.push_back(std::move(frame));
    return std::nullopt;
  }
  return core::json::json_equal(candidate, observed);
}

}  // namespace

bool retain_agreeing_json(Json& candidate, const Json& observed) {
  std::vector<AgreementFrame> frames;
  std::optional<bool> verdict = open_agreement_pair(frames, candidate, observed);
  while (!frames.empty()) {
    AgreementFrame& frame = frames.back();
    const bool is_array = frame.candidate->is_array();
    if (verdict.has_value()) {
      if (!*verdict) {
        if (is_array) {  // a disagreeing element makes the whole array disagree
          frames.pop_back();
          continue;
        }
        frame.candidate->erase(frame.keys[frame.next]);
      }
      ++frame.next;
      verdict.reset();
    }
    const std::size_t count = is_array ? frame.candidate->size() : frame.keys.size();
    if (frame.next == count) {
      frames.pop_back();
      verdict = true;
      continue;
    }
    if (is_array) {
      verdict = open_agreement_pair(frames, (*frame.candidate)[frame.next], (*frame.observed)[frame.next]);
    } else {
      const std::string& key = frame.keys[frame.next];
      const auto found = frame.observed->find(key);
      verdict = found == frame.observed->end() ? std::optional<bool>(false)
                                               : open_agreement_pair(frames, (*frame.candidate)[key], *found);
    }
  }
  return *verdict;
}

}  // namespace quillet::agent_task::interp
