// Reduction of an operation's canonical result to what its raw output confirms: the completion facts encode a
// decoded result again, and keep of that canonical value only the parts the raw output states.
#pragma once

#include "agent_task/run_records.h"

namespace quillet::agent_task::interp {

// Reduces `candidate` in place to what `observed` confirms and tells whether the two agree:
// - an array agrees with an array of the same length whose elements agree pairwise, in order; the first pair
//   that disagrees makes the result false at once; elements are never removed;
// - an object facing an object always agrees: each of its entries (in key order) stays, reduced, when
//   `observed` has that key with an agreeing value, and is removed otherwise;
// - anything else agrees only with an equal value, number forms included (1 and 1.0 differ), and is left as is.
// Keys that only `observed` holds play no part. When the result is false `candidate` may be partly reduced, and
// the caller discards it. Walks with a stack of its own: any depth is safe. Pure apart from `candidate`.
bool retain_agreeing_json(Json& candidate, const Json& observed);

}  // namespace quillet::agent_task::interp
