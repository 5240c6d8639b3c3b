#include "application_api_types/references/reference_requests.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kReferenceRequestsModule = "references";
}

const json::RecordSpec& describe(const ReferenceRequest*) {
  static const auto spec =
      json::record<ReferenceRequest>("ReferenceRequest", json::closed)
          .api_module(kReferenceRequestsModule)
          .field<&ReferenceRequest::reference>(
              "reference", json::doc("Complete inline reference: [[memo:ENCODED_ID]], [[agent:ENCODED_REPORT_ID]],\n"
                                     "or [[reminder:ENCODED_PLAN_ID@YYYY-MM-DD]]. IDs use percent-encoded UTF-8.\n"
                                     "Bare IDs and memo:ID URI strings are not references. A historical |title\n"
                                     "suffix is readable but never authoritative; new references omit it."))
          .build();
  return spec;
}

const json::RecordSpec& describe(const ResolvedReference*) {
  using R = ResolvedReference;
  static const auto spec = json::record<R>("ResolvedReference", json::open)
                               .api_module(kReferenceRequestsModule)
                               .field<&R::reference>("reference")
                               .field<&R::target>("target")
                               .field<&R::memo>("memo")
                               .field<&R::title>("title")
                               .field<&R::kind>("kind")
                               .field<&R::plan>("plan")
                               .field<&R::report>("report")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReferenceListRequest*) {
  using R = ReferenceListRequest;
  static const auto spec = json::record<R>("ReferenceListRequest", json::closed)
                               .api_module(kReferenceRequestsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::direction>("direction", json::defaulted)
                               .field<&R::text_layer>("text_layer", json::defaulted)
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ReferencePage*) {
  using P = ReferencePage;
  static const auto spec = json::record<P>("ReferencePage", json::open)
                               .api_module(kReferenceRequestsModule)
                               .field<&P::memo>("memo")
                               .field<&P::items>("items")
                               .field<&P::next_cursor>("next_cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoNeighborsRequest*) {
  using R = MemoNeighborsRequest;
  static const auto spec = json::record<R>("MemoNeighborsRequest", json::closed)
                               .api_module(kReferenceRequestsModule)
                               .field<&R::memo_id>("memo_id")
                               .field<&R::limit>("limit", json::defaulted)
                               .field<&R::cursor>("cursor")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const MemoNeighbors*) {
  using N = MemoNeighbors;
  static const auto spec = json::record<N>("MemoNeighbors", json::open)
                               .api_module(kReferenceRequestsModule)
                               .field<&N::memo>("memo")
                               .field<&N::parent>("parent")
                               .field<&N::items>("items")
                               .field<&N::next_cursor>("next_cursor")
                               .build();
  return spec;
}

}  // namespace quillet::application_api_types
