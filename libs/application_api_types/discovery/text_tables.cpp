#include "application_api_types/discovery/text_tables.h"

#include <algorithm>

#include "core/text.h"

namespace quillet::application_api_types::discovery_tables {

std::optional<std::string_view> find_text(const std::vector<TextRow>& rows, std::string_view key) {
  for (const TextRow& row : rows)
    if (std::find(row.keys.begin(), row.keys.end(), key) != row.keys.end()) return row.text;
  return std::nullopt;
}

std::vector<std::string_view> split_words(std::string_view phrase) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  std::size_t word_start = std::string_view::npos;
  while (pos < phrase.size()) {
    auto decoded = core::decode_char(phrase, pos);
    const std::size_t width = decoded ? decoded->length : 1;
    const bool space = decoded && core::is_unicode_white_space(decoded->value);
    if (space && word_start != std::string_view::npos) {
      words.push_back(phrase.substr(word_start, pos - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = pos;
    }
    pos += width;
  }
  if (word_start != std::string_view::npos) words.push_back(phrase.substr(word_start));
  return words;
}

// Texts that take the place of an operation's description as its guidance.
const std::vector<TextRow>& replacing_guidance() {
  static const std::vector<TextRow> rows = {
      {{"memos.get"},
       "Read saved title, labels, folder and revision without body text. For facts written inside a "
       "memo use documents.read, not metadata fields."},
      {{"memos.count"},
       "Count all matching saved notes without reading bodies or confusing page length with the total."},
      {{"memos.create"},
       "Create a new saved memo. For a new memo with a whole-memo reminder or agent schedule, supply "
       "plan here: memo and plan commit atomically. Existing memos use plans.create; creating a plan "
       "does not require reading a source when all facts are in the user request."},
      {{"memos.update"},
       "Change a saved memo title or assign tags and categories together at its observed revision: "
       "tag_ids/category_ids use portable label identities. For a title-only rename, set title and "
       "omit document/plan changes; unspecified fields stay unchanged. Optional source text and one "
       "explicit plan change can commit atomically."},
      {{"memos.tags.add", "memos.tags.replace", "memos.categories.add", "memos.categories.replace"},
       "Assign portable label identities to the specified memo at its revision. add preserves existing "
       "assignments; replace supplies the whole set. For tags and categories together use memos.update."},
      {{"tags.create", "categories.create"},
       "Create a named label and return its actual name and portable identity. To assign newly created "
       "tags and categories together use memos.update tag_ids/category_ids at the memo revision. "
       "Creating a label does not assign it."},
      {{"documents.read"},
       "Read persisted body facts before summarizing, calculating a deadline or editing. Saved memos "
       "use source text; drafts support source and processed layers. Continue versioned ranges until "
       "the required source is covered."},
      {{"documents.edit"},
       "Save only exact unique replacements in text already read at the observed memo revision; "
       "preserve unrelated content. Reread after a conflict."},
      {{"references.resolve"},
       "Resolve the entire inline reference, including both pairs of brackets. Copy an observed "
       "reference verbatim, or construct the documented reference from its exact observed identity. "
       "Ordinary Markdown destinations such as (memo:ID) are unsupported URI links, not application "
       "references."},
      {{"folders.create"},
       "Create a logical folder under its observed parent revision. Optional contents moves initial "
       "memo/folder members atomically; supply their observed revisions and exact source-parent "
       "revisions. Read folder metadata with folders.get, including group_root for the root. No "
       "separate move is needed when initial contents is supplied."},
      {{"plans.create"},
       "Add a personal reminder (kind=reminder) or agent schedule (kind=agent) to an existing memo or "
       "selection using its observed owner revision. For a new memo with a whole-memo plan, "
       "memos.create commits both atomically. Read source facts only when needed to determine "
       "arguments. due_time is structured, never a bare string. For a source-relative deadline use "
       "elapsed_offset with the original anchor and signed amount/unit; native code computes elapsed "
       "time. No recurrence means one occurrence; no extra alerts means an empty alert_minutes list."},
      {{"plan_options.get"},
       "Read a saved plan's AI action instruction and its source. action_text_source=memo or selection "
       "uses that source text; memo_override or selection_override uses custom_action_text. Whole-memo "
       "plans share the memo override; selections own theirs. This is plan configuration, not a "
       "running job's captured input."},
      {{"agents.set_active"},
       "Change this device's Active flag for an existing saved agent plan (kind=agent), preserving its "
       "schedule and instruction without launching or cancelling a job. Ordinary reminder plans have "
       "no agent active state; running executions use jobs/queue controls. If only the memo is known, "
       "read plans.list(memo_id). Each item supplies kind, plan_id, revision, memo_id and "
       "owner_revision: copy revision into expected_revision and owner_revision into "
       "owner.expected_revision. plans.get reads one already known plan."},
      {{"memo_options.get"},
       "Read a memo's saved processing preferences (style, translation, subtitles) and custom AI "
       "instruction using its memo_id. For the current microphone recording, read capture.status and "
       "change its per-run choices with capture.configure. A capture_id identifies the recording, not "
       "its memo."},
      {{"memo_options.update"},
       "Change a memo's saved processing preferences and custom AI instruction using owner.memo_id and "
       "that memo's revision. To change the current microphone recording's processing choices, use "
       "capture.configure with the capture_id and control revision from capture.status."},
      {{"selections.create_action"},
       "Create the requested action on selected text atomically. action=create_plan requires plan with "
       "kind=reminder or agent and the requested time/alerts/recurrence; an explicit new-agent "
       "instruction uses plan_custom_action_text. action=create_comment requires nonempty comment. "
       "action=create_link requires link_to. No plain selection action exists. A unique source quote "
       "or current UTF-8 range identifies the text. For an existing selection, modify its actual "
       "related record instead of creating it again."},
      {{"selections.update"},
       "Move an existing selection anchor to another exact quote or UTF-8 byte range in the same memo. "
       "Preserve the document text, selection identity, comment, plans and links. Read selections.list "
       "for selection_id and the current memo revision."},
      {{"selections.remove"},
       "Remove an entire annotated fragment, keeping its text. related_policy=remove deletes its "
       "comments, reminders and links in the same commit; reject refuses related plans/links. Read "
       "selections.list/get for identities; linked peer owners need related_memos revisions. For "
       "several fragments use selections.remove_many."},
      {{"selections.remove_many"},
       "Remove selected annotated fragments from one memo in one commit, keeping their text. "
       "selection_ids is their exact set; related_policy=remove also removes their comments, reminders "
       "and links atomically. Read selections.list/get; linked peer owners need related_memos "
       "revisions. A single owner revision covers this whole set."},
      {{"links.remove"},
       "Remove one relationship. For several selected relationships use links.remove_many, especially "
       "with a shared owner; separate writes invalidate shared owner revisions."},
      {{"links.remove_many"},
       "Remove several selected relationships in one transaction, including shared endpoints. From "
       "each links.list item, copy link_id and revision; map left to source and right to target, with "
       "each endpoint's revision as expected_revision."},
      {{"uploads.begin"},
       "Prepare a complete small file in one call with name, mime_type and text or data_base64. Omit "
       "byte_count/sha256: native code calculates them, returns uploaded_bytes=byte_count, and that "
       "upload is ready for documents.import or uploads.commit without uploads.write. Copy a binary "
       "reader's bytes unchanged; do not calculate hashes with the model. For larger/chunked files, "
       "provide full byte_count/sha256 without payload and use uploads.write. Complete inline files "
       "are limited to 256 KiB."},
      {{"uploads.write"},
       "Send one verified base64 chunk to an incomplete upload at its acknowledged uploaded_bytes "
       "offset and revision. A chunked upload begins with byte_count/sha256 and no text/data_base64; "
       "inline begin already uploads the whole file and needs no write. chunk_sha256 hashes the "
       "decoded chunk. Copy the returned revision into the next write, commit or cancel; no "
       "intervening get is needed when known. Up to 256 KiB decoded per chunk."},
      {{"uploads.commit"},
       "Attach a fully uploaded file to the observed memo or draft owner revision. For a complete "
       "small file, group begin(text or data_base64)→commit in one flow, binding upload_id and "
       "revision from begin. For a larger chunked file, write verified chunks first and use the latest "
       "returned revision. owner is the memo precondition. Optional append_to also appends its link to "
       "that layer atomically."},
      {{"uploads.cancel"},
       "Cancel a private upload using its upload_id and latest acknowledged revision from begin or "
       "write. If the request first starts a new upload, group begin and cancel with returned-field "
       "bindings. No file is attached by cancellation."},
      {{"capture.status"},
       "Read the current microphone recording with no arguments, or a known recording by capture_id. "
       "The result contains capture_id, memo_id, revision, phase and configure_available. Use "
       "capture_id and revision for recording controls; memo_id belongs to document tools."},
      {{"capture.configure"},
       "Change improvement, translation, subtitles or custom AI instructions for an active microphone "
       "recording in one call. Read capture.status first and use its capture_id and revision when "
       "configure_available=true. An ended recording cannot be configured or restarted by this call; "
       "capture.start creates a new recording when requested."},
      {{"outputs.list"},
       "Find retained results when the user names a memo: filter memo_id by its observed identity. The "
       "filter matches original and resulting memos. Copy a matching item's session_id to outputs.get; "
       "a memo ID is not a session ID. Follow next_cursor when needed."},
      {{"outputs.get"},
       "Read a retained result using its capture/processing session_id from outputs.list or a launch "
       "receipt. If only the memo is known, first use outputs.list with that memo_id. The returned "
       "parent /revision authorizes outputs.apply; text-part revisions authorize only text reads."},
      {{"outputs.apply"},
       "Apply a pending result to its original memo: omit mode (default guarded_owner). Choose "
       "review_draft only when a separate review draft is requested. guarded_owner still protects "
       "changed, deleted or unsaved owners by retaining a review draft; check the returned destination "
       "and outputs.get.application before claiming the original was updated. expected_revision is "
       "outputs.get /revision, not a text-part revision."},
      {{"views.update"},
       "Change the current mounted UI: list sort/direction, search, label/date/completion filters, "
       "periods, schedule kind, folders, or document controls. Discover its scope with views.list and "
       "refresh it with views.get; use /scope/revision. action.kind=sort with sort=name sorts the "
       "rendered list by name. Applied-to-view acknowledges the UI change; listing memo search results "
       "alone does not change list settings."},
      {{"navigation.open"},
       "Use views.list and choose an item whose screen is navigation. Immediately before navigating, "
       "refresh that scope with views.get (omit expected_revision) and bind returned /scope/scope_id "
       "and /scope/revision in the same flow. Earlier UI work can invalidate an old view revision. The "
       "returned state.kind must be navigation; app.context.scope describes the application container "
       "instead."},
      {{"editor.get_draft", "editor.get_selection"},
       "For the current document, observe app.context's document.memo_id. For a specific closed memo, "
       "open it with navigation.open before reading."},
      {{"recovery.continue"},
       "Continue the selected retained copy in its owner's observed editor. This updates a working "
       "draft; applied_to_draft is not a save. Copy target editor fields from editor.get_draft. If "
       "saving was requested and the result has editing_conflict=true, use its exact "
       "editing_conflict_id in conflicts.get, then preview/resolve that editing review with "
       "choice.kind=local to publish the continued working version. Bind returned IDs and "
       "preview_token; never reconstruct opaque IDs. Without an editing conflict, editor.save persists "
       "the draft. Opening or inspecting a copy alone does not authorize publication."},
      {{"jobs.list"},
       "Find executions by state or report_id. For finished work, filter state=completed instead of "
       "repeatedly reading the newest active/interrupted jobs. next_cursor means more matching jobs "
       "remain; pass it with the same filters and limit. Inspect jobs.get for a candidate's available "
       "input/result before choosing a reader."},
      {{"jobs.input_read"},
       "Read a job's retained task input only when jobs.get.task_input is non-null. Copy "
       "task_input.revision into expected_revision, not the job revision. Null means this job has no "
       "separately retained input; changing a revision cannot create it. Locate another intended job "
       "through jobs.list filters/pages when the request permits."},
      {{"jobs.result_read"},
       "Read a completed analysis whose jobs.get.result is non-null. Other agent answers use "
       "reports.read with the observed report_id. Find completed candidates with "
       "jobs.list(state=completed), following next_cursor. First result page may omit "
       "expected_revision; use its returned result_revision for continuation, never the job revision."},
      {{"jobs.set_pinned"},
       "Pin or unpin the specified live agent/analysis job. jobs.get supplies its job revision and "
       "control availability. A job without a live queue task cannot be pinned. For requested new work "
       "controlled before execution, agents.run with start_paused=true keeps it available; pin before "
       "resume/run_now. Never substitute the current worker for the requested job."},
      {{"agents.run"},
       "Start a separate application agent job with its own report. Execute this current worker's "
       "assigned payload here; returning its answer saves its report without another agents.run. "
       "instruction contains only the child's concrete subtask; keep caller-side control, waiting, "
       "result reading and cleanup here. For controls or queued settings before execution, use "
       "start_paused=true and resume/run_now only after those controls succeed: an immediately started "
       "short job can finish even between calls in one flow. For work on an observed memo or plan, use "
       "target with matching versions; otherwise state the precise source scope and result. Do not ask "
       "a child to rediscover work already known here. Accepted/queued is not completed; inspect "
       "jobs.get when its result is needed and do other ready work meanwhile."},
      {{"reports.delete"},
       "Retire the requested terminal report. Its retained job input, analysis result and report text "
       "become unavailable: read/export anything still needed first. Preserve input sources not "
       "requested for deletion; use a separate disposable report for incidental cleanup. reports.get "
       "supplies the report revision; jobs.list(report_id=...) finds its linked executions."},
      {{"analysis.deep_analyze"},
       "Extract task-relevant evidence from provided sources, especially large or numerous inputs. "
       "Prefer answering directly when short observed data already contains the needed facts; another "
       "analysis solely to rephrase it adds no evidence. Explicitly requested analysis remains "
       "available. The description and input contract define supported source forms."},
      {{"schema.get"},
       "Read exact input/output contracts and examples. Use operation for one canonical dotted ID, or "
       "operations for 1..16 distinct chosen IDs in one lookup. Batch results are ordered items. Group "
       "needed lookups with ready work; reuse already presented complete contracts. Loading schemas "
       "grants no permission."},
  };
  return rows;
}

// Texts appended right after an operation's description; each begins with a space.
const std::vector<TextRow>& appended_guidance() {
  static const std::vector<TextRow> rows = {
      {{"app.context"},
       " The scope describes application context, not a navigation target. For navigation call "
       "views.list and choose an item whose returned screen is navigation."},
      {{"comments.list", "comments.get"},
       " Read existing annotations. If the user requests a new comment on text without a selection, "
       "selections.create_action with action=create_comment creates both atomically; another getter "
       "cannot create the missing annotation. An empty list alone is not a request to create one."},
      {{"comments.add"},
       " Read comments.get or comments.list for the exact selection and current owner revision. An "
       "added reply is a new event: do not replace an existing message or repeat an acknowledged "
       "append. Existing messages may be edited/removed using their observed message_id."},
      {{"comments.set"},
       " This edits one observed message_id in an existing selection_id. To reply without changing "
       "history use comments.add. For a requested new comment on unannotated text, use "
       "selections.create_action with action=create_comment, the source quote/range and comment; no "
       "separate selection creation is needed."},
      {{"comments.remove"},
       " For an entire annotated fragment use selections.remove or selections.remove_many, which "
       "remove all its associations atomically."},
      {{"conflicts.get"},
       " Use the exact review ID from conflicts.list or an editor/recovery result's "
       "editing_conflict_id. Never reconstruct opaque IDs. With only a memo reference, first list "
       "reviews using owner:{kind:\"memo\",resource_id:MEMO_ID} and select the intended review. A memo "
       "ID and a review ID are distinct. For an editing review created by recovery.continue, requested "
       "publication of the continued working copy uses preview/resolve with choice.kind=local."},
      {{"assistant.read"},
       " For files belonging to this reply, assistant.exports lists its binary artifacts and "
       "assistant.export_get reads the chosen file using the same chat/message owner."},
      {{"queue.pause", "queue.resume"},
       " Use the specified other live task. queue.get supplies its queue revision; a jobs.get revision "
       "is not interchangeable. Resume requires a paused task. For requested new agent work, "
       "start_paused=true keeps its returned job_id available as queue.get.task_id before controls. "
       "Never target your own running worker."},
      {{"plans.update"},
       " Correct an existing plan in place. due_time is a field patch: action=set with value=PlanTime "
       "changes it; omission keeps it and action=clear removes it. Current plan and owner revisions "
       "come from plans.get or the latest plan acknowledgement."},
  };
  return rows;
}

const std::vector<RelatedRow>& related_operations_table() {
  static const std::vector<RelatedRow> rows = {
      {{"memos.get"}, {"documents.read"}},
      {{"memos.create"}, {"plans.create"}},
      {{"memos.update"}, {"memos.get", "tags.create", "categories.create"}},
      {{"memos.tags.add", "memos.tags.replace", "memos.categories.add", "memos.categories.replace"},
       {"memos.update", "memos.get"}},
      {{"tags.create"}, {"memos.update", "categories.create", "memos.get"}},
      {{"categories.create"}, {"memos.update", "tags.create", "memos.get"}},
      {{"documents.read"}, {"documents.read_range", "memos.get"}},
      {{"documents.edit", "documents.replace"}, {"documents.read", "documents.validate"}},
      {{"drafts.select_text_layer"}, {"drafts.get", "documents.replace"}},
      {{"folders.create"}, {"folders.get", "memos.get"}},
      {{"shared_folders.list", "memos.copy_to_shared_folder", "memos.move_to_shared_folder",
        "memos.cancel_shared_folder_move"},
       {"shared_folders.list", "memos.copy_to_shared_folder", "memos.move_to_shared_folder",
        "memos.cancel_shared_folder_move", "operations.get", "operations.find"}},
      {{"plans.create"}, {"memos.create", "documents.read", "plans.list", "plans.get"}},
      {{"plans.update"}, {"plans.get", "plans.list"}},
      {{"agents.set_active", "plan_options.get"}, {"plans.list", "plans.get"}},
      {{"memo_options.get"}, {"memos.get", "capture.status", "capture.configure"}},
      {{"memo_options.update"}, {"memo_options.get", "capture.status", "capture.configure"}},
      {{"comments.list", "comments.get"},
       {"comments.add", "comments.set", "comments.remove", "selections.create_action", "selections.list"}},
      {{"comments.add"},
       {"comments.get", "comments.list", "comments.set", "comments.remove", "selections.create_action"}},
      {{"comments.set"}, {"comments.add", "selections.create_action", "comments.list", "comments.get"}},
      {{"comments.remove"}, {"selections.remove", "selections.remove_many", "comments.list", "comments.get"}},
      {{"selections.create_action"}, {"plans.create", "documents.read", "comments.get"}},
      {{"selections.update"}, {"selections.list", "memos.get"}},
      {{"selections.remove"}, {"selections.remove_many", "selections.list", "selections.get", "comments.remove"}},
      {{"selections.remove_many"}, {"selections.remove", "selections.list", "selections.get", "comments.remove"}},
      {{"links.remove"}, {"links.list", "links.remove_many"}},
      {{"links.remove_many"}, {"links.list", "links.remove"}},
      {{"attachments.remove"}, {"attachments.list", "attachments.remove_many"}},
      {{"attachments.remove_many"}, {"attachments.list", "attachments.remove"}},
      {{"uploads.begin"}, {"documents.import", "uploads.commit", "uploads.write", "uploads.cancel", "uploads.get"}},
      {{"uploads.write"}, {"uploads.begin", "uploads.commit", "uploads.cancel", "uploads.get"}},
      {{"uploads.commit"}, {"uploads.begin", "uploads.write", "uploads.get", "memos.get"}},
      {{"uploads.cancel"}, {"uploads.begin", "uploads.get"}},
      {{"capture.status"}, {"capture.configure", "capture.start"}},
      {{"capture.configure"}, {"capture.status", "capture.start"}},
      {{"outputs.list", "outputs.read_text"}, {"outputs.get"}},
      {{"outputs.get"}, {"outputs.list", "outputs.read_text", "outputs.apply"}},
      {{"outputs.apply"}, {"outputs.list", "outputs.get", "outputs.read_text"}},
      {{"processing.read_text"}, {"processing.status"}},
      {{"app.context"}, {"screen.read_document", "editor.get_draft", "memos.get", "plans.list", "memos.neighbors"}},
      {{"request_context.read"}, {"jobs.get", "app.context", "documents.read"}},
      {{"views.update", "navigation.open"}, {"views.list", "views.get"}},
      {{"list_selection.update"}, {"list_selection.get", "list_selection.choices"}},
      {{"editor.save", "editor.apply"}, {"app.context", "editor.get_draft"}},
      {{"editor.get_draft", "editor.get_selection"}, {"app.context", "navigation.open"}},
      {{"recovery.continue"},
       {"app.context", "editor.get_draft", "recovery.list", "conflicts.get", "conflicts.preview_resolution",
        "conflicts.resolve", "editor.save"}},
      {{"conflicts.get"}, {"conflicts.list", "conflicts.read", "conflicts.preview_resolution"}},
      {{"conflicts.preview_resolution"}, {"conflicts.list", "conflicts.get", "conflicts.read"}},
      {{"jobs.list"}, {"jobs.get", "jobs.input_read", "jobs.result_read"}},
      {{"jobs.input_read"}, {"jobs.get", "jobs.list"}},
      {{"jobs.result_read"}, {"jobs.get", "jobs.list", "reports.read"}},
      {{"jobs.set_pinned"}, {"jobs.get", "agents.run"}},
      {{"agents.run"}, {"jobs.get", "jobs.input_read", "reports.read", "agents.correct"}},
      {{"agents.cancel", "agents.correct"}, {"reports.get", "jobs.list"}},
      {{"reports.delete"}, {"reports.get", "jobs.list", "jobs.get", "jobs.input_read", "jobs.result_read"}},
      {{"queue.pause", "queue.resume"}, {"queue.get", "agents.run"}},
      {{"resources.operation"}, {"resources.list", "resources.add_slots", "resources.remove_slots"}},
      {{"resources.add_slots", "resources.remove_slots"}, {"resources.list", "resources.operation"}},
      {{"notifications.mark_read"}, {"notifications.list", "notifications.get"}},
      {{"assistant.read"}, {"assistant.exports", "assistant.export_get"}},
      {{"assistant.exports"}, {"assistant.export_get"}},
      {{"assistant.export_get", "assistant.export_release"}, {"assistant.exports"}},
      {{"assistant.voice_read"}, {"assistant.voice_get"}},
  };
  return rows;
}

// Schema-valid example requests with placeholder identities, as compact JSON texts.
const std::vector<TextRow>& example_request_texts() {
  static const std::vector<TextRow> rows = {
      {{"memos.get"}, R"json({"memo_id":"observed-memo-id"})json"},
      {{"memos.create"},
       R"json({"idempotency_key":"runtime-owned-key","markdown":"Document text.","title":"Example memo"})json"},
      {{"memos.update"},
       R"json({"expected_revision":"observed-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("memo_id":"observed-memo-id","title":"Updated memo"})json"},
      {{"documents.read"}, R"json({"memo_id":"observed-memo-id","text_layer":"source"})json"},
      {{"drafts.select_text_layer"},
       R"json({"expected_revision":"observed-draft-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("memo_id":"observed-draft-id","text_layer":"source"})json"},
      {{"references.resolve"}, R"json({"reference":"[[memo:observed-memo-id]]"})json"},
      {{"app.context"}, R"json({"metadata_groups":["labels"]})json"},
      {{"views.update"},
       R"json({"action":{"kind":"sort","sort":"name"},"expected_revision":"observed-view-revision",)json"
       R"json("idempotency_key":"runtime-owned-key","scope_id":"observed-view-scope-id"})json"},
      {{"navigation.open"},
       R"json({"expected_revision":"observed-navigation-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("scope_id":"observed-navigation-scope-id","target":{"kind":"memo",)json"
       R"json("memo_id":"observed-memo-id"}})json"},
      {{"request_context.read"},
       R"json({"expected_revision":"observed-context-revision","job_id":"observed-job-id","length":2048,)json"
       R"json("part":"selection"})json"},
      {{"plans.create"},
       R"json({"alert_minutes":[],"due_time":{"date_time":"2035-06-10T09:30:00","disambiguation":"reject",)json"
       R"json("kind":"device_local"},"idempotency_key":"runtime-owned-key","kind":"reminder",)json"
       R"json("owner":{"expected_revision":"observed-revision","memo_id":"observed-memo-id"},)json"
       R"json("recurrence":null,"target":{"kind":"memo"}})json"},
      {{"plans.update"},
       R"json({"due_time":{"action":"set","value":{"date_time":"2035-06-10T09:30:00",)json"
       R"json("disambiguation":"reject","kind":"device_local"}},"expected_revision":"observed-plan-revision",)json"
       R"json("idempotency_key":"runtime-owned-key","owner":{"expected_revision":"observed-memo-revision",)json"
       R"json("memo_id":"observed-memo-id"},"plan_id":"observed-plan-id"})json"},
      {{"agents.set_active"},
       R"json({"active":true,"expected_revision":"observed-plan-revision",)json"
       R"json("idempotency_key":"runtime-owned-key","owner":{"expected_revision":"observed-memo-revision",)json"
       R"json("memo_id":"observed-memo-id"},"plan_id":"observed-plan-id"})json"},
      {{"plan_options.get"}, R"json({"memo_id":"observed-memo-id","plan_id":"observed-plan-id"})json"},
      {{"memo_options.get"}, R"json({"memo_id":"observed-memo-id"})json"},
      {{"folders.create"},
       R"json({"idempotency_key":"runtime-owned-key","name":"Example folder",)json"
       R"json("parent":{"expected_revision":"observed-folder-revision",)json"
       R"json("folder_id":"observed-parent-folder-id"}})json"},
      {{"shared_folders.list"}, R"json({"memo_ids":["observed-memo-id"]})json"},
      {{"memos.copy_to_shared_folder"},
       R"json({"destination_folder_id":"observed-destination-id",)json"
       R"json("expected_placement_revision":"observed-placement-revision","expected_routing_revision":1,)json"
       R"json("idempotency_key":"runtime-owned-key","memo_ids":["observed-memo-id"]})json"},
      {{"memos.move_to_shared_folder"},
       R"json({"destination_folder_id":"observed-destination-id",)json"
       R"json("expected_placement_revision":"observed-placement-revision","expected_routing_revision":1,)json"
       R"json("idempotency_key":"runtime-owned-key","memo_ids":["observed-memo-id"],)json"
       R"json("reviewed_source_folder_ids":["observed-source-id"],"source_folder_id":"observed-source-id"})json"},
      {{"memos.cancel_shared_folder_move"},
       R"json({"expected_generation":"observed-generation","idempotency_key":"runtime-owned-key",)json"
       R"json("move_id":"observed-move-id"})json"},
      {{"comments.add"},
       R"json({"comment":"Reply to the discussion","expected_revision":"observed-owner-revision",)json"
       R"json("idempotency_key":"runtime-owned-key","memo_id":"observed-memo-id",)json"
       R"json("selection_id":"observed-selection-id"})json"},
      {{"selections.create_action"},
       R"json({"action":"create_comment","comment":"Review this passage.",)json"
       R"json("expected_revision":"observed-owner-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("memo_id":"observed-memo-id","target":{"kind":"exact","quote":"Selected words"}})json"},
      {{"selections.update"},
       R"json({"expected_revision":"observed-memo-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("memo_id":"observed-memo-id","selection_id":"observed-selection-id","target":{"kind":"exact",)json"
       R"json("quote":"Another passage"}})json"},
      {{"selections.remove"},
       R"json({"expected_revision":"observed-memo-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("memo_id":"observed-memo-id","related_policy":"remove","selection_id":"observed-selection-id"})json"},
      {{"selections.remove_many"},
       R"json({"expected_revision":"observed-memo-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("memo_id":"observed-memo-id","related_policy":"remove","selection_ids":["observed-selection-a",)json"
       R"json("observed-selection-b"]})json"},
      {{"attachments.remove"},
       R"json({"attachment_id":"observed-attachment-id","expected_revision":"observed-attachment-revision",)json"
       R"json("idempotency_key":"runtime-owned-key","owner":{"expected_revision":"observed-memo-revision",)json"
       R"json("memo_id":"observed-memo-id"},"unlink":true})json"},
      {{"uploads.begin"},
       R"json({"idempotency_key":"runtime-owned-key","mime_type":"text/markdown","name":"note.md",)json"
       R"json("text":"# Heading\n\nContent.\n"})json"},
      {{"uploads.begin"},
       R"json({"byte_count":1,"idempotency_key":"runtime-owned-key","mime_type":"text/plain",)json"
       R"json("name":"note.txt","sha256":"559aead08264d5795d3909718cdd05abd49572e84fe55590eef31a88a08fdffd"})json"},
      {{"uploads.write"},
       R"json({"chunk_sha256":"559aead08264d5795d3909718cdd05abd49572e84fe55590eef31a88a08fdffd",)json"
       R"json("data_base64":"QQ==","expected_revision":"observed-upload-revision",)json"
       R"json("idempotency_key":"runtime-owned-key","offset":0,"upload_id":"observed-upload-id"})json"},
      {{"uploads.commit"},
       R"json({"expected_revision":"observed-upload-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("owner":{"expected_revision":"observed-memo-revision","memo_id":"observed-memo-id"},)json"
       R"json("upload_id":"observed-upload-id"})json"},
      {{"uploads.cancel"},
       R"json({"expected_revision":"observed-upload-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("upload_id":"observed-upload-id"})json"},
      {{"capture.status"}, R"json({})json"},
      {{"capture.configure"},
       R"json({"capture_id":"observed-recording-id","expected_revision":"observed-control-revision",)json"
       R"json("idempotency_key":"runtime-owned-key","processing":{"all_disabled":true,"source_language":null,)json"
       R"json("style":"fix_transcript","target_language":"","use_style":false,"use_subtitles":false,)json"
       R"json("use_translate":false}})json"},
      {{"outputs.list"}, R"json({"limit":20,"memo_id":"observed-memo-id"})json"},
      {{"outputs.get"}, R"json({"session_id":"observed-session-id"})json"},
      {{"outputs.apply"},
       R"json({"expected_revision":"observed-output-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("session_id":"observed-session-id"})json"},
      {{"recovery.continue"},
       R"json({"expected_recovery_revision":"observed-recovery-revision",)json"
       R"json("idempotency_key":"runtime-owned-key","recovery_id":"observed-recovery-id",)json"
       R"json("target":{"editor_session_id":"observed-editor-session-id",)json"
       R"json("expected_draft_revision":"observed-draft-revision",)json"
       R"json("expected_revision":"observed-memo-revision","memo_id":"observed-owner-id",)json"
       R"json("text_layer":"source"}})json"},
      {{"jobs.list"}, R"json({"limit":20,"state":"completed"})json"},
      {{"jobs.input_read"},
       R"json({"expected_revision":"observed-task-input-revision","job_id":"observed-job-id","offset":0})json"},
      {{"jobs.result_read"},
       R"json({"job_id":"observed-completed-analysis-job-id","offset":0,"pointer":"/result"})json"},
      {{"jobs.set_pinned"},
       R"json({"expected_revision":"observed-job-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("job_id":"observed-other-live-job-id","pinned":true})json"},
      {{"agents.run"},
       R"json({"idempotency_key":"runtime-owned-key","instruction":"Return a brief acknowledgement."})json"},
      {{"agents.run"},
       R"json({"idempotency_key":"runtime-owned-key","instruction":"Return a brief acknowledgement.",)json"
       R"json("start_paused":true})json"},
      {{"agents.cancel"},
       R"json({"expected_revision":"observed-report-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("report_id":"observed-report-id"})json"},
      {{"agents.correct"},
       R"json({"expected_revision":"observed-report-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("instruction":"Include the updated findings.","report_id":"observed-report-id"})json"},
      {{"reports.delete"},
       R"json({"expected_revision":"observed-report-revision","idempotency_key":"runtime-owned-key",)json"
       R"json("report_id":"observed-disposable-report-id"})json"},
      {{"queue.pause", "queue.resume"},
       R"json({"idempotency_key":"runtime-owned-key","task":{"expected_revision":"observed-queue-revision",)json"
       R"json("task_id":"observed-other-live-task-id"}})json"},
      {{"assistant.voice_read"},
       R"json({"expected_revision":"observed-transcript-revision","voice_id":"observed-voice-id"})json"},
  };
  return rows;
}

}  // namespace quillet::application_api_types::discovery_tables
