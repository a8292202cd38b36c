#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Batches of items from one thread to another, in order. The taker sleeps
// until a batch or the end comes; the giver never waits: a batch given
// before the one before was taken goes after it. Three vectors go round
// (the giver's, the one given, the taker's), each keeping its room.
template <class T>
class BatchHandoff {
public:
    // `room`: the items a batch is reserved for, in each of the vectors
    // that go round between the two threads.
    explicit BatchHandoff(size_t room) : room_(room) { handed_.reserve(room); }

    // A vector with the room of a batch, for either thread.
    std::vector<T> batch() const {
        std::vector<T> v;
        v.reserve(room_);
        return v;
    }
    // Appends `items` to what the taker has yet to take, leaving `items`
    // empty (with the room of an earlier batch, when one was taken).
    void give(std::vector<T>& items) {
        {
            const std::lock_guard lock(mutex_);
            if (handed_.empty())
                handed_.swap(items);
            else
                handed_.insert(handed_.end(), items.begin(), items.end());
        }
        items.clear();
        given_or_ended_.notify_one();
    }
    // No more batches come.
    void end() {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        given_or_ended_.notify_one();
    }
    // Waits for what was given since the last take and swaps it into
    // `items` (empty: its room goes back to the giver). False once the end
    // came and everything given was taken.
    bool take(std::vector<T>& items) {
        std::unique_lock lock(mutex_);
        given_or_ended_.wait(lock, [this] { return !handed_.empty() || ended_; });
        if (handed_.empty()) return false;
        items.swap(handed_);
        return true;
    }

private:
    const size_t room_;
    std::mutex mutex_;
    std::condition_variable given_or_ended_;
    std::vector<T> handed_;
    bool ended_ = false;
};

// A thread of its own that hands each batch given to `work`, in order,
// until finish(). Made last among its owner's members (the thread starts
// at once), it ends first.
template <class T>
class BatchThread {
public:
    // Throws std::system_error when no thread can be started.
    BatchThread(size_t room, std::function<void(const std::vector<T>&)> work)
        : handoff_(room), work_(std::move(work)), thread_(&BatchThread::run, this) {}
    BatchThread(const BatchThread&) = delete;
    BatchThread& operator=(const BatchThread&) = delete;
    ~BatchThread() { finish(); }

    // See BatchHandoff.
    void give(std::vector<T>& items) { handoff_.give(items); }
    std::vector<T> batch() const { return handoff_.batch(); }
    // Returns once every batch given was worked on, the thread ended.
    void finish() {
        if (!thread_.joinable()) return;
        handoff_.end();
        thread_.join();
    }

private:
    void run() {
        std::vector<T> items = handoff_.batch();
        while (handoff_.take(items)) {
            work_(items);
            items.clear();
        }
    }

    BatchHandoff<T> handoff_;
    std::function<void(const std::vector<T>&)> work_;
    std::thread thread_;
};
