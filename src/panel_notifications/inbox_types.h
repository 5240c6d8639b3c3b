// The request, result and cursor records of the inbox's commands and pages, declared once for the codec layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application_api_types/core_types/contract_refs.h"
#include "application_api_types/notifications/notifications.h"
#include "core/json/codec.h"
#include "panel_notifications/upsert.h"

namespace quillet::panel_notifications {

// The precondition of one inbox item, the mutation request and its result are the application API's records.
using application_api_types::NotificationMutationRequest;
using application_api_types::NotificationPrecondition;

// The result of a batch write; its ids are in request order, the deleted drafts ascending, the status
// "committed".
using application_api_types::NotificationMutationResult;

// The kinds of inbox item (in the order of InboxItemKind) and the list request are the application API's.
using application_api_types::NotificationKind;
using application_api_types::NotificationListRequest;

// The position of the next notification page: digests of the query and of the matching list, and an offset.
struct NotificationCursor {
  std::string query;
  std::string snapshot;
  std::uint64_t offset = 0;
};
const core::json::RecordSpec& describe(const NotificationCursor*);

// The position after which the next review-draft page starts.
struct ReviewDraftCursor {
  std::string created_at;
  std::string memo_id;
};
const core::json::RecordSpec& describe(const ReviewDraftCursor*);

}  // namespace quillet::panel_notifications

namespace quillet::panel_notifications {

const core::json::UnitEnumSpec& describe(const InboxOwnerLifecycle*);

// One listed inbox item of a notification page, copied from its feed item, and a page of them.
using application_api_types::NotificationPage;
using application_api_types::NotificationSnapshot;

}  // namespace quillet::panel_notifications
