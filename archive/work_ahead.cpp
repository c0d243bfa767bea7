/*
 * One worker thread, started by the first Hand, runs queued jobs in order under one mutex; Hand
 * counts handed_, Run counts done_ and signals finished_, and the waits compare those counts.
 */
#include "archive/work_ahead.h"

#include <system_error>

namespace archive {

WorkAhead::~WorkAhead() {
    // A thread never started means no job was handed over, so there is nothing to end or join.
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    work_.notify_one();
    thread_.join();
}

void WorkAhead::WaitForRoom() {
    std::unique_lock lock(mutex_);
    // With depth 2, five handed and three done, it waits until done_ reaches four.
    finished_.wait(lock, [this] { return handed_ - done_ < depth_; });
}

bool WorkAhead::Hand(std::function<void()> job) {
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return false;
        }
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++handed_;
    }
    work_.notify_one();
    return true;
}

void WorkAhead::Wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_ == handed_; });
}

std::size_t WorkAhead::Done() {
    std::lock_guard lock(mutex_);
    return done_;
}

void WorkAhead::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return !jobs_.empty() || ending_; });
        // The thread ends only once the queue is empty, so jobs still queued at destruction run
        // first.
        if (jobs_.empty()) return; // ending, with nothing left to run
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked while the job runs, so the caller can hand over more or call Done meanwhile.
        lock.unlock();
        job();
        lock.lock();
        ++done_;
        finished_.notify_one();
    }
}

} // namespace archive
