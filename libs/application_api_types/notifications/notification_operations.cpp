#include "application_api_types/notifications/notification_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/notifications/notifications.h"

namespace quillet::application_api_types {

OperationDescriptor build_notification_mutation_operation(std::string_view id, std::string_view description) {
  return describe_operation(uncited_operation(id, description, "notification", Effect::Write,
                                              ResultKind::NotificationMutation, ResourceKind::Notification),
                            request_contract<NotificationMutationRequest>(),
                            result_contract<NotificationMutationResult>());
}

std::vector<OperationDescriptor> build_notification_operations() {
  constexpr std::string_view kGet =
      "Read one current live grouped inbox identity with complete title/error text and optional observed version. "
      "Never reads dismissed/archived items; use memo/report tools for their independent live owners.";
  constexpr std::string_view kList =
      "List live inbox items with observed owner versions and bounded pagination. Reminder offsets share one "
      "occurrence; report identities remain distinct.";
  constexpr std::string_view kMarkRead =
      "Mark an observed batch read atomically. A stale item rejects the whole batch.";
  constexpr std::string_view kDismiss =
      "Dismiss an observed batch recoverably. Only current review drafts are deleted; saved owners survive. Newly "
      "unused linked anchors are unwrapped atomically. Dirty affected editors block dismissal.";

  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(4);
  descriptors.push_back(describe_operation(uncited_operation("notifications.get", kGet, "notification", Effect::Read,
                                                             ResultKind::Notification, ResourceKind::Notification),
                                           request_contract<NotificationGetRequest>(),
                                           result_contract<NotificationSnapshot>()));
  descriptors.push_back(describe_operation(uncited_operation("notifications.list", kList, "notification", Effect::Read,
                                                             ResultKind::NotificationPage, ResourceKind::Notification),
                                           request_contract<NotificationListRequest>(),
                                           result_contract<NotificationPage>()));
  descriptors.push_back(build_notification_mutation_operation("notifications.mark_read", kMarkRead));
  descriptors.push_back(build_notification_mutation_operation("notifications.dismiss", kDismiss));
  return descriptors;
}

}  // namespace quillet::application_api_types
