#include "application_api_types/discovery/operation_guidance.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "application_api_types/discovery/intent_lexicon.h"
#include "application_api_types/discovery/text_tables.h"
#include "core/json/parse.h"
#include "core/text.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {

using discovery_tables::TextRow;

struct NamespaceRow {
  std::vector<std::string_view> namespaces;
  std::string_view domain;
  std::string_view keywords;  // Russian words, then English words
};

const std::vector<NamespaceRow>& namespace_table() {
  static const std::vector<NamespaceRow> rows = {
      {{"app", "tools", "views", "schema", "screen", "navigation", "operations", "list_selection", "request_context"},
       "context",
       "текущий открытый окно контекст снимок отправка выделение инструменты возможности current open "
       "context snapshot invocation selection tools discover window"},
      {{"jobs", "reports", "agents", "analysis"},
       "agents",
       "агент задание задача отчёт статус анализ agent job report status analysis"},
      {{"tags"}, "organization", "тег теги tag tags"},
      {{"links"}, "organization", "связь связи соединение link links relation connect"},
      {{"labels"}, "organization", "метка метки тег теги категория категории label labels tag category"},
      {{"folders"}, "organization", "папка папки folder folders"},
      {{"categories"}, "organization", "категория категории category categories"},
      {{"references"}, "organization", "ссылка ссылки reference references"},
      {{"shared_folders"}, "organization", "общая облачная папка синхронизация shared cloud folder sync placement"},
      {{"help"}, "help", "инструкция помощь как настроить справка help manual guide instructions how configure"},
      {{"memos"}, "memos", "заметки заметка метаданные название memo note notes metadata title"},
      {{"plans"}, "planning", "напоминание личное срок расписание повторение reminder due schedule recurrence"},
      {{"plan_options"},
       "planning",
       "план агент инструкция инструкции настройки параметры источник переопределение наследование "
       "plan agent AI instruction instructions options settings source override fallback"},
      {{"queue", "notifications"}, "resources", "ресурсы очередь уведомления resource queue notification"},
      {{"resources"}, "resources", "ресурсы ресурс слот слоты resource resources slot slots capacity pool"},
      {{"drafts"}, "drafts", "черновик предложение review draft"},
      {{"editor", "comments", "selections"},
       "editor",
       "редактор выделение несохранённый комментарий editor selection unsaved comment"},
      {{"recovery", "conflicts"}, "recovery", "конфликт восстановить версия conflict recover version"},
      {{"uploads"}, "files", "загрузка загрузить файл вложение upload staging chunk file attachment"},
      {{"capture"}, "files", "аудиозапись запись микрофон recording capture audio microphone"},
      {{"exports"}, "files", "экспорт выгрузка файл скачивание export download file"},
      {{"imports"}, "files", "импорт markdown import markdown"},
      {{"outputs"}, "files", "результат расшифровка транскрибация output transcript transcription result"},
      {{"drawings"}, "files", "рисунок диаграмма холст drawing diagram canvas scene"},
      {{"processing"}, "files", "обработка улучшение перевод processing process enhancement translation transform"},
      {{"attachments"}, "files", "вложение файл attachment file bytes"},
      {{"memo_options"},
       "files",
       "заметка настройки параметры обработка улучшение перевод инструкция memo processing style "
       "translate translation options settings instruction custom action"},
      {{"documents"},
       "content",
       "текст содержимое документ заметка заметки document memo note notes body content source"},
      {{"assistant"}, "conversation", "чат разговор история сообщение chat conversation history message"},
  };
  return rows;
}

const std::vector<TextRow>& topic_words() {
  static const std::vector<TextRow> rows = {
      {{"tags.update", "folders.update", "categories.update"}, "название имя name title"},
      {{"memos.update"},
       "название имя name title метки метка labels tag_ids category_ids теги категории tags categories"},
      {{"memos.tags.add", "memos.tags.replace"}, "метка метки tag_ids label_ids"},
      {{"memos.categories.add", "memos.categories.replace"}, "метка метки category_ids label_ids"},
      {{"documents.edit"}, "замена форматирование чекбокс text passage paragraph wording"},
      {{"operations.get", "operations.find", "operations.result_read"},
       "квитанция операция операции история повтор receipt operation history idempotency retry"},
      {{"editor.get_draft"}, "несохраненный несохранённый черновой буфер"},
      {{"assistant.exports", "assistant.export_get", "assistant.export_release"},
       "файл файлы ответ ответа чата file files binary reply response downloadable"},
      {{"selections.create_action"}, "напоминание агент комментарий ссылка reminder agent comment link"},
      {{"memos.cancel_shared_folder_move"}, "перемещение перенос move moving relocation"},
  };
  return rows;
}

constexpr std::string_view kAgentControlMiddle =
    " Read reports.get for the report revision; the report ID is not a memo ID. ";
constexpr std::string_view kClockTimeSentence =
    " For a human clock time without an explicit offset choose the device_local variant of PlanTime. Use instant "
    "for explicitly offset-bearing timestamps.";

std::string_view namespace_of(std::string_view id) { return id.substr(0, id.find('.')); }

const NamespaceRow* find_namespace(std::string_view id) {
  const std::string_view ns = namespace_of(id);
  for (const NamespaceRow& row : namespace_table())
    for (std::string_view name : row.namespaces)
      if (name == ns) return &row;
  return nullptr;
}

std::string guidance_text(std::string_view id, std::string_view description) {
  std::string text;
  if (auto replacing = discovery_tables::find_text(discovery_tables::replacing_guidance(), id)) {
    text = std::string(*replacing);
  } else if (auto appended = discovery_tables::find_text(discovery_tables::appended_guidance(), id)) {
    text = core::concat({description, *appended});
  } else if (id == "agents.cancel") {
    text = core::concat({description, kAgentControlMiddle,
                         "A successful cancellation request is distinct from the eventual settled job state."});
  } else if (id == "agents.correct") {
    text = core::concat(
        {description, kAgentControlMiddle,
         "Pass the follow-up in instruction; do not edit a memo or execute the follow-up in this response."});
  } else {
    text = std::string(description);
  }
  if (id == "plans.create" || id == "plans.update" || id == "selections.create_action") text += kClockTimeSentence;
  return text;
}

std::vector<nlohmann::json> example_requests(std::string_view id) {
  std::vector<nlohmann::json> examples;
  if (id == "links.remove_many") {
    nlohmann::json request = nlohmann::json::object();
    request["idempotency_key"] = "runtime-owned-key";
    request["items"] = {observed_link_removal_example("a"), observed_link_removal_example("b")};
    examples.push_back(std::move(request));
    return examples;
  }
  for (const TextRow& row : discovery_tables::example_request_texts()) {
    if (std::find(row.keys.begin(), row.keys.end(), id) == row.keys.end()) continue;
    auto parsed = json::parse(row.text);
    if (!parsed) {
      std::fprintf(stderr, "example request of %.*s: %s\n", static_cast<int>(id.size()), id.data(),
                   parsed.error().text().c_str());
      std::abort();
    }
    examples.push_back(std::move(*parsed));
  }
  return examples;
}

void append_words(std::vector<std::string>& out, const std::vector<std::string_view>& words) {
  for (std::string_view word : words) out.emplace_back(word);
}

}  // namespace

const json::RecordSpec& describe(const OperationGuidance*) {
  static const auto spec =
      json::record<OperationGuidance>("OperationGuidance", json::open)
          .api_module("discovery")
          .field<&OperationGuidance::domain>("domain")
          .field<&OperationGuidance::use_when>("use_when")
          .field<&OperationGuidance::search_terms>("search_terms")
          .field<&OperationGuidance::related_operations>("related_operations")
          .field<&OperationGuidance::examples>(
              "examples", json::doc("Schema-valid examples use illustrative placeholders, never live targets."))
          .build();
  return spec;
}

std::string_view discovery_domain_of(std::string_view id) {
  const NamespaceRow* row = find_namespace(id);
  return row == nullptr ? std::string_view{} : row->domain;
}

std::string unclassified_namespace_text(std::string_view operation_id) {
  return core::concat({"Classify the new application operation namespace: ", namespace_of(operation_id)});
}

OperationGuidance operation_discovery(std::string_view id, std::string_view description) {
  const NamespaceRow* row = find_namespace(id);
  if (row == nullptr) {
    std::fprintf(stderr, "%s\n", unclassified_namespace_text(id).c_str());
    std::abort();
  }
  OperationGuidance guidance;
  guidance.domain = std::string(row->domain);
  guidance.use_when = guidance_text(id, description);
  for (const discovery_tables::RelatedRow& related : discovery_tables::related_operations_table()) {
    if (std::find(related.keys.begin(), related.keys.end(), id) == related.keys.end()) continue;
    append_words(guidance.related_operations, related.related);
    break;
  }
  guidance.examples = example_requests(id);
  const IntentTerms intent = operation_intent_terms(id);
  append_words(guidance.search_terms, discovery_tables::split_words(row->keywords));
  append_words(guidance.search_terms, intent.verb_words);
  append_words(guidance.search_terms, intent.operation_words);
  append_words(guidance.search_terms, intent.label_words);
  if (auto topic = discovery_tables::find_text(topic_words(), id))
    append_words(guidance.search_terms, discovery_tables::split_words(*topic));
  if (auto subject = operation_subject_terms(id))
    append_words(guidance.search_terms, discovery_tables::split_words(*subject));
  return guidance;
}

}  // namespace quillet::application_api_types
