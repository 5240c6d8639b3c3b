#include "application_api_types/discovery/intent_lexicon.h"

#include <array>
#include <utility>

#include "application_api_types/discovery/text_tables.h"
#include "core/text.h"

namespace quillet::application_api_types {

namespace {

using discovery_tables::TextRow;

const std::vector<TextRow>& verb_synonyms() {
  static const std::vector<TextRow> rows = {
      {{"read", "read_text", "read_range", "input_read", "voice_read", "result_read", "message_read", "read_document",
        "read_attachment"},
       "прочитай прочитать прочесть читать чтение read reading подведи итоги резюме суммируй summarize "
       "summarise summary summarizing summarising"},
      {{"edit", "apply", "update", "replace"},
       "измени изменить редактировать отредактируй исправить изменение edit update replace change "
       "modify"},
      {{"create", "create_many", "create_fragments"}, "создай создать создание добавь добавить create new add"},
      {{"add", "add_slots"}, "добавь добавить добавление add"},
      {{"save", "commit"}, "сохрани сохранить сохранение save commit"},
      {{"count"}, "сколько количество посчитай подсчитай посчитать count total"},
      {{"find", "search", "search_semantic"}, "найди найти поиск искать search find"},
      {{"list", "exports", "messages", "contents", "backlinks", "neighbors", "voice_list", "attachments",
        "occurrences"},
       "перечисли список перечислить list browse"},
      {{"get", "get_draft", "voice_get", "get_selection"}, "получить сведения детали get inspect details"},
      {{"status", "operation"}, "состояние статус status state inspect"},
      {{"delete", "remove", "delete_many", "remove_many", "remove_slots"}, "удали удалить удаление delete remove"},
      {{"move", "move_many"}, "перенеси переместить перемещение move"},
      {{"export", "export_many"}, "экспорт экспортировать выгрузить export"},
      {{"import"}, "импорт импортировать загрузить import"},
      {{"run", "start", "run_now", "voice_start"}, "запусти запустить выполнить start run execute"},
      {{"begin"}, "начни начать начинай begin start initiate"},
      {{"write"}, "запиши записать передай передать write transmit"},
      {{"cancel", "voice_cancel"}, "отмени отменить отмена cancel abort"},
      {{"continue", "resume", "correct"}, "продолжи продолжить возобнови возобновить continue resume followup"},
      {{"set_active"},
       "включи включить выключи выключить активируй активировать деактивируй activate deactivate "
       "enable disable"},
      {{"set_pinned"}, "закрепи закрепить открепи открепить pin unpin"},
      {{"pause"}, "приостанови приостановить пауза pause suspend"},
      {{"stop", "voice_stop"}, "останови остановить заверши завершить stop finish"},
      {{"set"}, "напиши написать установи установить задай задать set write"},
      {{"send"}, "отправь отправить напиши написать send message"},
      {{"configure"}, "настрой настроить конфигурация configure setup"},
      {{"complete"}, "выполнено отметь выполненным complete done"},
      {{"uncomplete"}, "невыполненным сними выполненность uncomplete undone"},
      {{"context"}, "получить сведения контекст inspect context"},
      {{"identity"}, "получить сведения identify identity"},
      {{"capabilities"}, "перечисли перечислить discover capabilities"},
      {{"domains"}, "перечисли перечислить discover domains"},
      {{"scopes"}, "перечисли перечислить enumerate scopes"},
      {{"choices"}, "перечисли перечислить enumerate choices"},
      {{"export_get"}, "скачай скачать скачивание download downloading"},
      {{"release", "export_release"}, "освободи освободить освобождение release free"},
      {{"preview_resolution"}, "предпросмотр предварительно последствия preview impact"},
      {{"delete_preview"}, "предпросмотр предварительно последствия preview deletion impact"},
      {{"resolve"}, "разреши разрешить раскрой раскрыть resolve"},
      {{"discard"}, "отклони отклонить отбрось отбросить удали удалить discard"},
      {{"dismiss"}, "скрой скрыть убери убрать удали удалить dismiss"},
      {{"select_text_layer"}, "выбери выбрать слой select layer"},
      {{"reorder"}, "упорядочи упорядочить переставь переставить reorder rearrange"},
      {{"copy", "duplicate"}, "скопируй скопировать дублируй дублировать copy duplicate"},
      {{"open"}, "открой открыть открытие open"},
      {{"validate"}, "проверь проверить validate check"},
      {{"deep_analyze"}, "проанализируй проанализировать исследуй исследовать analyze analyse investigate"},
      {{"mark_read"}, "отметь прочитанным прочитано mark read"},
      {{"mark_viewed"}, "отметь просмотренным прочитанным просмотрено mark viewed read"},
      {{"capture"}, "сними снимок скриншот screenshot capture"},
  };
  return rows;
}

// The verb words of selections.update, in place of those of update.
constexpr std::string_view kRelocationPhrase =
    "перенеси перенести перемести переместить передвинь передвинуть сдвинь сдвинуть измени изменить move relocate "
    "reanchor re-anchor reposition update change";

const std::vector<TextRow>& operation_terms() {
  static const std::vector<TextRow> rows = {
      {{"plans.create", "selections.create_action"}, "напомни напомнить напоминать запланируй поставить"},
      {{"plans.update"},
       "reschedule move postpone defer shift перенеси перенести перепланируй перепланировать отложи "
       "отложить сдвинь сдвинуть"},
      {{"documents.edit"}, "замени заменить преобразуй преобразовать преврати"},
      {{"uploads.commit"}, "прикрепи прикрепить прикрепление attach attaching"},
      {{"recovery.continue"}, "открой открыть open"},
      {{"resources.remove_slots"}, "убери убрать"},
      {{"views.update"},
       "сортируй сортировать отсортируй отсортировать фильтруй фильтровать sort sorting filter "
       "filtering"},
      {{"tags.update", "memos.update", "folders.update", "categories.update"},
       "rename renamed renaming переименуй переименовать переименование"},
      {{"exports.get", "attachments.get"}, "скачай скачать скачивание download downloading"},
  };
  return rows;
}

constexpr std::array<std::string_view, 5> kLabelAssigningOperations = {
    "memos.update", "memos.tags.add", "memos.tags.replace", "memos.categories.add", "memos.categories.replace"};
constexpr std::string_view kLabelAssignmentPhrase =
    "assign assignment classify classification присвой присвоить назначь назначить классифицируй";

const std::vector<TextRow>& subject_terms() {
  static const std::vector<TextRow> rows = {
      {{"views.update"},
       "текущий текущее текущем открытый список списка представление экран current open list view "
       "screen sidebar"},
      {{"comments.add", "comments.set"},
       "комментарий комментарии комментария обсуждение ответ ответить фрагмент отрывок цитата comment "
       "comments reply discussion thread passage fragment quote"},
      {{"resources.list", "resources.add_slots", "resources.operation", "resources.remove_slots"},
       "слот слоты slot slots capacity pool"},
      {{"assistant.send"},
       "чат чате чата чату чаты чатах сообщение сообщения сообщении разговор беседа chat chats "
       "conversation message"},
      {{"selections.update", "selections.create_action"},
       "фрагмент фрагменты отрывок цитата слова слово выделенный выделение выделения anchor highlight "
       "selected selection passage fragment quote annotation"},
      {{"recovery.continue"},
       "восстановленная восстановленный восстановленную копия recovery recovered retained copy unsaved"},
      {{"shared_folders.list", "memos.copy_to_shared_folder", "memos.move_to_shared_folder",
        "memos.cancel_shared_folder_move"},
       "общая общей общую облачная облачную папка папки папку синхронизация shared cloud folder "
       "folders sync placement"},
  };
  return rows;
}

std::vector<std::string_view> words_of(std::optional<std::string_view> phrase) {
  if (!phrase) return {};
  return discovery_tables::split_words(*phrase);
}

}  // namespace

std::string_view operation_verb(std::string_view operation_id) {
  const std::size_t dot = operation_id.rfind('.');
  const std::string_view verb = dot == std::string_view::npos ? operation_id : operation_id.substr(dot + 1);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kCompound = {{
      {"cancel_shared_folder_move", "cancel"},
      {"copy_to_shared_folder", "copy"},
      {"move_to_shared_folder", "move"},
      {"create_action", "create"},
  }};
  for (const auto& [compound, plain] : kCompound)
    if (verb == compound) return plain;
  return verb;
}

IntentTerms operation_intent_terms(std::string_view operation_id) {
  IntentTerms terms;
  terms.verb_words = operation_id == "selections.update"
                         ? discovery_tables::split_words(kRelocationPhrase)
                         : words_of(discovery_tables::find_text(verb_synonyms(), operation_verb(operation_id)));
  terms.operation_words = words_of(discovery_tables::find_text(operation_terms(), operation_id));
  for (std::string_view id : kLabelAssigningOperations)
    if (id == operation_id) terms.label_words = discovery_tables::split_words(kLabelAssignmentPhrase);
  return terms;
}

std::optional<std::string_view> operation_subject_terms(std::string_view operation_id) {
  return discovery_tables::find_text(subject_terms(), operation_id);
}

nlohmann::json observed_link_removal_example(std::string_view suffix) {
  auto placeholder = [suffix](std::string_view stem) { return core::concat({"observed-", stem, "-", suffix}); };
  nlohmann::json item = nlohmann::json::object();
  item["link_id"] = placeholder("link");
  item["expected_revision"] = placeholder("link-revision");
  item["source"] = {{"memo_id", placeholder("left-memo")},
                    {"selection_id", placeholder("left-selection")},
                    {"expected_revision", placeholder("left-revision")}};
  item["target"] = {{"memo_id", "observed-shared-memo"},
                    {"selection_id", "observed-shared-selection"},
                    {"expected_revision", "observed-shared-owner-revision"}};
  return item;
}

}  // namespace quillet::application_api_types
