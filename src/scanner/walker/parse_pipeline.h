#pragma once

// The part of a walk that needs no file system: classifying each recorded
// file, parsing artist, title and brand from its name, tagging it and noting
// its name's problems. The walking thread hands each file over as it finds
// it; worker threads parse batches of them; the parsed files come back to
// the walking thread in walk order (the order of add()), so the rows, the
// totals and the warnings are exactly those of a walk that parsed as it went.
//
// Thread safety: add, deliver_ready and finish belong to one thread (the
// walk's); the deliver callback runs on that thread only.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "scanner/parser/content_tag.h"
#include "scanner/walker/scan_types.h"

namespace velmaris::scanner {

// What the walk knows of a recorded file before it is parsed.
struct WalkedFile {
  std::string raw_name;  // the name as listed (bytes)
  bool name_valid = true;
  std::string path;  // the path text, invalid UTF-8 replaced
  std::uint64_t size_bytes = 0;
  FolderTagFacts tag_facts;
  std::string id;
};

// Parses one walked file into `file` (whose strings are reused), appending
// its name's problems to `warnings`.
void parse_walked_file(const WalkedFile& walked, ScannedFile& file, std::vector<FolderWarning>& warnings);

// Worker threads a walk parses on by default: half the CPUs the process may
// use (usable_cpu_count), at most 4 (the walk and the storing thread keep the
// others busy); 0 on one CPU.
unsigned default_parse_threads();

class ParsePipeline {
 public:
  // Receives each parsed file with its name's warnings, in walk order.
  using Deliver = std::function<void(const ScannedFile& file, std::span<const FolderWarning> warnings)>;

  // `workers` threads parse; with 0, add() parses at once on the caller's
  // thread.
  ParsePipeline(unsigned workers, Deliver deliver);
  ParsePipeline(const ParsePipeline&) = delete;
  ParsePipeline& operator=(const ParsePipeline&) = delete;
  // Stops the workers; files not yet delivered are dropped.
  ~ParsePipeline();

  // Takes the next walked file (its strings are moved from). May deliver
  // earlier files; blocks only while too many batches are being parsed.
  void add(WalkedFile& walked);
  // Delivers every file still pending, in order.
  void finish();

 private:
  struct Batch {
    std::vector<WalkedFile> in;
    std::size_t size = 0;
    std::vector<ScannedFile> out;
    std::vector<FolderWarning> warnings;
    std::vector<std::size_t> warning_ends;  // per file: end of its warnings
    bool done = false;
  };

  void parse(Batch& batch) const;
  void hand_over();
  // Delivers the finished batches at the front; with `wait`, waits for the
  // front one first.
  void deliver_front(bool wait);
  void deliver(Batch& batch);
  void work();

  const unsigned workers_;
  Deliver deliver_;
  std::unique_ptr<Batch> filling_;
  std::vector<std::unique_ptr<Batch>> spare_;  // walk thread's

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable batch_done_;
  std::deque<Batch*> todo_;                    // waiting for a worker
  std::deque<std::unique_ptr<Batch>> flight_;  // handed over, in walk order
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace velmaris::scanner
