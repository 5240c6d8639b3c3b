#include "automation_ipc/connection.h"

#include <exception>
#include <optional>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "core/json/codec_io.h"

namespace quillet::automation_ipc {

namespace client = automation_client;
namespace json = core::json;
using automation_access::ApiRequestContext;
using client::IoErrorKind;
using core::ErrorCode;
using Json = nlohmann::json;

core::ApiError instance_changed_error() {
  return core::ApiError::make(ErrorCode::CapabilityUnavailable, "Runtime instance or API version changed; reconnect",
                              true, Json{{"completion", "not_started"}, {"reconnect", true}});
}

core::ApiError access_changed_error() {
  return core::ApiError::make(ErrorCode::Forbidden,
                              "Client access changed before response delivery; completion is unknown", false,
                              Json{{"completion", "unknown"}});
}

core::ApiError worker_failed_error() { return core::ApiError::make(ErrorCode::IoError, "Runtime worker failed", false); }

core::ApiError streamed_request_too_large_error(std::uint64_t limit) {
  return core::ApiError::make(ErrorCode::LimitExceeded, fmt::format("Streamed request exceeds {} bytes", limit), false,
                              Json{{"limit", limit}});
}

namespace {

core::Error invalid_message() { return client::io_error(IoErrorKind::InvalidData, "Invalid IPC message"); }

// The ApiError that a failure of an injected function carries; a failure without one is a worker failure.
core::ApiError carried_api_error(const core::Error& error) {
  if (const core::ApiError* api = core::find_api_error(error)) return *api;
  return worker_failed_error();
}

// One connection being served.
class ConnectionRun {
 public:
  ConnectionRun(int fd, const ConnectionSettings& settings, const ApiFunctions& functions)
      : fd_(fd), settings_(settings), functions_(functions) {}

  core::Result<void> serve() {
    const std::string first = QUILLET_TRY(client::read_ipc_packet(fd_, settings_.packet_timeout));
    std::optional<client::IpcRequest> request;
    std::optional<client::StreamedRequest> streamed;
    if (auto ordinary = json::decode_text<client::IpcRequest>(first)) {
      request = std::move(*ordinary);
    } else if (auto header = json::decode_text<client::StreamedRequest>(first)) {
      QUILLET_TRY(client::check_transfer_digest(header->transfer));
      streamed = std::move(*header);
    } else {
      return core::fail(invalid_message());
    }
    const client::RequestIdentity identity =
        request ? client::identity_of(*request) : streamed->streamed_request;

    if (!current_instance(identity)) return reply_failure(instance_changed_error());
    if (auto admitted = admit(identity); !admitted) return reply_failure(carried_api_error(admitted.error()));

    if (streamed) {
      if (streamed->transfer.byte_count > settings_.max_streamed_request_bytes) {
        return reply_failure(streamed_request_too_large_error(settings_.max_streamed_request_bytes));
      }
      request = QUILLET_TRY(receive_body(*streamed));
    }

    core::Result<Json> outcome = run_operation(std::move(*request));
    if (!functions_.check_credential(identity.credential)) {
      return reply_failure(access_changed_error());
    }
    if (!outcome) return reply_failure(carried_api_error(outcome.error()));
    return reply_success(std::move(*outcome), identity.credential);
  }

 private:
  bool current_instance(const client::RequestIdentity& identity) const {
    if (identity.api_version != client::kApiVersion) return false;
    return identity.instance_id == settings_.instance_id ||
           (identity.instance_id.empty() && identity.operation == client::kIdentityOperation);
  }

  core::Result<void> admit(const client::RequestIdentity& identity) const {
    const ApiRequestContext context = QUILLET_TRY(functions_.check_credential(identity.credential));
    return functions_.admit_operation(context.read_only, identity.operation);
  }

  core::Result<void> confirm_access(const client::Credential& credential) const {
    if (!functions_.check_credential(credential)) {
      return core::fail(client::io_error(IoErrorKind::PermissionDenied, "IPC access was revoked"));
    }
    return {};
  }

  core::Result<client::IpcRequest> receive_body(const client::StreamedRequest& header) {
    QUILLET_TRY(client::write_ipc_packet(fd_, client::ready_reply_text(), settings_.packet_timeout));
    const client::Credential& credential = header.streamed_request.credential;
    const std::string body = QUILLET_TRY(client::read_transfer(
        fd_, header.transfer, [&] { return confirm_access(credential); }, settings_.packet_timeout));
    auto request = json::decode_text<client::IpcRequest>(body);
    if (!request) return core::fail(invalid_message());
    if (client::identity_of(*request) != header.streamed_request) {
      return core::fail(
          client::io_error(IoErrorKind::InvalidData, "IPC request identity changed during transfer"));
    }
    return std::move(*request);
  }

  // The operation under the caller identity that a fresh credential check yields, with this run's endpoint
  // identity.
  core::Result<Json> run_operation(client::IpcRequest request) const {
    try {
      ApiRequestContext context = QUILLET_TRY(functions_.check_credential(request.credential));
      context.endpoint_identity = automation_access::EndpointIdentity{
          settings_.data_dir, settings_.profile_id, settings_.instance_id, client::kApiVersion};
      auto result = functions_.call_operation(context, request.operation, std::move(request.arguments));
      if (!result && core::find_api_error(result.error()) == nullptr) {
        return core::fail(core::into_error(worker_failed_error()));
      }
      return result;
    } catch (...) {
      return core::fail(core::into_error(worker_failed_error()));
    }
  }

  core::Result<void> reply_failure(const core::ApiError& error) {
    return send_reply(client::failure_reply_text(error), nullptr);
  }

  core::Result<void> reply_success(Json result, const client::Credential& credential) {
    const std::string text = QUILLET_TRY(client::success_reply_text(std::move(result)));
    return send_reply(text, &credential);
  }

  // Sends a reply text, streamed when it exceeds one packet; with `credential`, access is confirmed before
  // each packet.
  core::Result<void> send_reply(std::string_view text, const client::Credential* credential) {
    const client::BeforePacket confirm = [this, credential]() -> core::Result<void> {
      if (credential == nullptr) return {};
      return confirm_access(*credential);
    };
    if (text.size() <= client::kMaxPacketBytes) {
      QUILLET_TRY(confirm());
      return client::write_ipc_packet(fd_, text, settings_.packet_timeout);
    }
    QUILLET_TRY(confirm());
    QUILLET_TRY(client::write_ipc_packet(fd_, client::streamed_response_text(client::transfer_for_bytes(text)),
                                         settings_.packet_timeout));
    return client::write_packets(fd_, text, confirm, settings_.packet_timeout);
  }

  int fd_;
  const ConnectionSettings& settings_;
  const ApiFunctions& functions_;
};

}  // namespace

core::Result<void> handle_ipc_connection(core::UniqueFd stream, const ConnectionSettings& settings,
                                         const ApiFunctions& functions) {
  ConnectionRun run(stream.get(), settings, functions);
  try {
    return run.serve();
  } catch (const std::exception& e) {
    return core::fail(client::io_error(IoErrorKind::Other, e.what()));
  }
}

}  // namespace quillet::automation_ipc
