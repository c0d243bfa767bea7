#pragma once
// Work handed to a second thread and run there one job after the other, in the order it
// was handed over, while the caller goes on with the next. At most `depth` jobs are in
// flight: the caller waits for room before it prepares the next one, so that the job
// numbered n may reuse what the job n - depth used.
//
// The caller's thread keeps everything else: it alone hands over, waits, and reads what a
// finished job left behind. A job touches only what the caller leaves alone until the
// job is done (Done() counts it, or Wait() returned).
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace archive {

class WorkAhead {
  public:
    explicit WorkAhead(std::size_t depth) : depth_(depth) {}
    ~WorkAhead(); // runs what was handed over to its end, then ends the thread
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // Waits until fewer than `depth` jobs are in flight.
    void WaitForRoom();
    // Hands `job` over, to run after every job handed over before it. False when the
    // second thread cannot be started: the job is then not run, and the caller does the
    // work itself.
    bool Hand(std::function<void()> job);
    // Waits until every job handed over has run.
    void Wait();
    // How many jobs have run to their end, counted from the first one handed over.
    std::size_t Done();

  private:
    void Run();

    const std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable work_;     // a job was handed over, or the end has come
    std::condition_variable finished_; // a job has run
    std::deque<std::function<void()>> jobs_;
    std::size_t handed_ = 0, done_ = 0;
    bool ending_ = false;
    std::thread thread_; // started with the first job
};

} // namespace archive
