#include "scanner/walker/parse_pipeline.h"

#include <algorithm>
#include <utility>

#include "core/text/file_names.h"
#include "core/usable_cpus.h"
#include "scanner/parser/filename_parser.h"
#include "scanner/walker/classification.h"
#include "scanner/walker/name_issues.h"

namespace velmaris::scanner {
namespace {

// Files per batch: large enough that handing over costs little, small enough
// that the first rows reach the store early.
constexpr std::size_t kBatchFiles = 256;

// Reuses the existing string's buffer when the target already holds one, instead of constructing a
// fresh optional for every file.
void assign(std::optional<std::string>& target, std::optional<std::string_view> value) {
  if (!value) {
    target.reset();
  } else if (target) {
    target->assign(*value);
  } else {
    target.emplace(*value);
  }
}

}  // namespace

void parse_walked_file(const WalkedFile& walked, ScannedFile& file, std::vector<FolderWarning>& warnings) {
  const std::string_view name = walked.name_valid ? std::string_view(walked.raw_name) : std::string_view();
  // The last component of the path text: the name with invalid bytes replaced.
  const std::string_view path(walked.path);
  // With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken.
  const std::string_view name_text = path.substr(path.rfind('/') + 1);
  file.id = walked.id;
  file.filename.assign(name);
  file.path = walked.path;
  file.extension = extension_of(walked.raw_name);
  file.size_bytes = walked.size_bytes;
  file.media_type = media_type_for_extension(file.extension);
  file.is_corrupt = is_corrupt(file.size_bytes, file.extension);
  // An invalid name was turned into an empty view above, so it parses as empty.
  const ParsedFileName parsed = parse_file_name(text::stem_of(name));
  assign(file.artist, parsed.artist);
  assign(file.title, parsed.title);
  assign(file.brand, parsed.brand);
  file.content_tag = detect_content_tag_in_folder(walked.tag_facts, name, name_text, file.media_type);
  append_name_issues(name, file.path, warnings);
}

unsigned default_parse_threads() {
  const unsigned cpus = usable_cpu_count();
  // On one CPU there are no workers and add() parses inline. Otherwise half the CPUs, clamped to
  // 1..4: 2 or 3 CPUs give 1, 8 give 4, and 16 still give 4.
  if (cpus <= 1) return 0;
  return std::clamp(cpus / 2, 1u, 4u);
}

ParsePipeline::ParsePipeline(unsigned workers, Deliver deliver) : workers_(workers), deliver_(std::move(deliver)) {
  for (unsigned i = 0; i < workers_; ++i) threads_.emplace_back([this] { work(); });
}

ParsePipeline::~ParsePipeline() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so a worker cannot test the predicate, miss the notify and then sleep
    // forever.
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ParsePipeline::parse(Batch& batch) const {
  // out only grows, so ScannedFiles from an earlier use keep their strings. warnings restarts per
  // batch, and warning_ends[i] records where file i's warnings end.
  batch.out.resize(std::max(batch.out.size(), batch.size));
  batch.warnings.clear();
  batch.warning_ends.clear();
  for (std::size_t i = 0; i < batch.size; ++i) {
    parse_walked_file(batch.in[i], batch.out[i], batch.warnings);
    batch.warning_ends.push_back(batch.warnings.size());
  }
}

void ParsePipeline::add(WalkedFile& walked) {
  if (!filling_) {
    if (spare_.empty()) {
      filling_ = std::make_unique<Batch>();
    } else {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
    filling_->size = 0;
    filling_->done = false;
  }
  Batch& batch = *filling_;
  // A slot is added only when a recycled batch has fewer than needed; the swap hands the caller
  // back the old slot's buffers.
  if (batch.in.size() <= batch.size) batch.in.emplace_back();
  WalkedFile& slot = batch.in[batch.size++];
  std::swap(slot, walked);  // both keep their strings' capacity
  if (batch.size == kBatchFiles) hand_over();
}

void ParsePipeline::hand_over() {
  std::unique_ptr<Batch> batch = std::move(filling_);
  // finish() may call this with nothing filling or with an empty batch; neither is queued, and an
  // empty one is kept for reuse.
  if (!batch || batch->size == 0) {
    if (batch) spare_.push_back(std::move(batch));
    return;
  }
  if (workers_ == 0) {
    parse(*batch);
    deliver(*batch);
    spare_.push_back(std::move(batch));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    todo_.push_back(batch.get());
    flight_.push_back(std::move(batch));
  }
  work_ready_.notify_one();
  // Enough batches in flight to keep every worker busy; beyond that the walk
  // waits for the oldest, which bounds the memory held.
  const std::size_t most_in_flight = 2 * static_cast<std::size_t>(workers_) + 2;
  // First delivers whatever is already done at the front, without waiting.
  deliver_front(false);
  while (true) {
    std::size_t in_flight = 0;
    {
      std::lock_guard lock(mutex_);
      in_flight = flight_.size();
    }
    if (in_flight < most_in_flight) break;
    deliver_front(true);
  }
}

void ParsePipeline::deliver_front(bool wait) {
  while (true) {
    std::unique_ptr<Batch> front;
    {
      std::unique_lock lock(mutex_);
      if (flight_.empty()) return;
      // Only the front batch is waited for, so a later batch that finished early is never
      // delivered ahead of it.
      if (wait) batch_done_.wait(lock, [&] { return flight_.front()->done; });
      if (!flight_.front()->done) return;
      front = std::move(flight_.front());
      flight_.pop_front();
    }
    // The callback runs outside the lock, so workers can go on marking batches done meanwhile.
    deliver(*front);
    spare_.push_back(std::move(front));
    // After one wait, later batches are taken only if they are already done.
    wait = false;
  }
}

void ParsePipeline::deliver(Batch& batch) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i < batch.size; ++i) {
    const std::size_t end = batch.warning_ends[i];
    // File i's warnings are the slice between the previous file's end and its own; a file with
    // none gets an empty span.
    deliver_(batch.out[i], std::span<const FolderWarning>(batch.warnings.data() + begin, end - begin));
    begin = end;
  }
}

void ParsePipeline::finish() {
  // Hands over the partly filled batch first, then delivers batch by batch until flight_ is empty.
  hand_over();
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (flight_.empty()) return;
    }
    deliver_front(true);
  }
}

void ParsePipeline::work() {
  while (true) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !todo_.empty(); });
      if (stopping_) return;
      batch = todo_.front();
      todo_.pop_front();
    }
    // Parsing runs without the lock: each batch is popped by one worker only, and the walk thread
    // leaves it alone until it sees done.
    parse(*batch);
    {
      std::lock_guard lock(mutex_);
      // Set under the lock that deliver_front's wait predicate reads, so the waiter sees it after
      // the notify.
      batch->done = true;
    }
    batch_done_.notify_all();
  }
}

}  // namespace velmaris::scanner
