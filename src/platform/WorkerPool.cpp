#include "platform/WorkerPool.h"

#include <algorithm>

namespace platform {

namespace {

// Jobs not yet delivered, over every pool.
std::atomic<size_t>& undeliveredEverywhere() {
  static std::atomic<size_t> count{0};
  return count;
}

}  // namespace

WorkerPool::Delivery::Delivery(WorkerPool* pool, EventLoop::Handle loop)
    : count_(pool->undeliveredCount_), loop_(std::move(loop)) {
  ++*count_;
  ++undeliveredEverywhere();
}

WorkerPool::Delivery::~Delivery() {
  // The count drops when the posted task is destroyed: after it ran, when the loop went with it still queued,
  // or at once when the loop was already gone and refused it.
  class Drop {
   public:
    explicit Drop(std::shared_ptr<std::atomic<size_t>> count) : counter_(std::move(count)) {}
    ~Drop() {
      --*counter_;
      --undeliveredEverywhere();
    }
    Drop(const Drop&) = delete;
    Drop& operator=(const Drop&) = delete;

   private:
    std::shared_ptr<std::atomic<size_t>> counter_;
  };
  loop_.post([drop = std::make_shared<Drop>(std::move(count_))] {});
}

size_t WorkerPool::undeliveredInAll() {
  return undeliveredEverywhere().load();
}

WorkerPool::WorkerPool(size_t threadCount) : threadCount_(std::max<size_t>(threadCount, 1)) {
  threads_.reserve(threadCount_);
  for (size_t i = 0; i < threadCount_; ++i) {
    threads_.emplace_back([this](std::stop_token stop) { work(stop); });
  }
}

WorkerPool::~WorkerPool() {
  shutdown();
}

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool(std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 4));
  return pool;
}

bool WorkerPool::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::work(std::stop_token stop) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
}

void WorkerPool::shutdown() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    dropped.swap(queue_);
  }
  for (auto& thread : threads_) thread.request_stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  // Destroyed outside the lock: dropping a job fails its future, which posts to the job's loop.
}

}  // namespace platform
