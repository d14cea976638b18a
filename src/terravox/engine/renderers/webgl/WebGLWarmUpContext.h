#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace terravox_gl {
class OpenGLLibrary;
}

namespace terravox::engine {

// A GL context that shares the renderer's objects (programs, buffers, textures) and may be made current on another
// thread, as the window system gives it out.
struct SharedContextHooks {
  // Makes the context current on the calling thread (the warm-up thread); false when refused.
  std::function<bool()> makeCurrent;
  // Leaves the calling thread without it.
  std::function<void()> release;
  // Destroys it; called on the UI thread once no thread has it current.
  std::function<void()> destroy;
};

// Makes the first draws of the renderer's warm-up passes in a second context, on a thread of its own, so that the
// UI thread does not wait while the driver finishes a program for a new state. A software driver (llvmpipe)
// generates a program's machine code at its first draw with each state, which takes 50 ms to a second, and cannot
// be split; made here, it is kept in the driver's shader cache, where the UI thread's context finds it at its own
// first draw of the same state.
//
// The driver keys its shader cache on a variant's state and on the program's code as the context holds it. The
// context that linked the program holds the linked code itself, every other context a copy; each context rewrites
// its code in place when it first builds a variant of the program (a variant found in the cache builds nothing),
// and the linking context's rewritten code differs from the copies'. The UI thread's context links every program,
// so it finds in the cache only what the thread built before its own first build of that program, as long as it
// has not built one itself: the thread's first draw of the program. The thread keeps the first draw it made of each
// program; before the UI thread's context draws the program, `prime` makes that same draw there, found in the cache.
//
// On the UI thread, `queueDraw` reads what the current context holds for the draw about to be made (program, vertex
// arrays, textures, draw target, blending, depth and stencil settings, and the like) and queues it; the thread makes
// the same draw in its context, with nothing written: the draw target's own attachments are used, for their formats,
// behind an empty scissor box. Objects the UI thread deleted meanwhile make that draw fail, which only loses it.
class WebGLWarmUpContext {
 public:
  struct Functions;
  // What the context held for one draw.
  struct Draw;

  // Looks up the GL entry points through `library` (on the UI thread) and starts the thread, which makes the
  // context current. The thread runs at a lower priority than the UI thread.
  WebGLWarmUpContext(terravox_gl::OpenGLLibrary& library, SharedContextHooks hooks);
  // Drops the draws still queued, waits for the one under way, then releases and destroys the context.
  ~WebGLWarmUpContext();
  WebGLWarmUpContext(const WebGLWarmUpContext&) = delete;
  WebGLWarmUpContext& operator=(const WebGLWarmUpContext&) = delete;

  // Queues the draw of `count` vertices (or indices of `indexType`, `indexSize` bytes each) from `start` in GL
  // primitive `mode` with the state the current context holds. UI thread. Nothing is queued while the current draw
  // framebuffer is the window's own.
  // `currentValueSizes` gives, for each attribute location, the number of components of the current value the
  // context was last given (1 for none), which the driver reads for a location without an array.
  // `program` names the program for `takeFirstDraws`; names must not be reused for another program.
  void queueDraw(int64_t program, int mode, int indexType, int indexSize, int64_t start, int64_t count,
                 const std::vector<int>& currentValueSizes);
  // The first draw the thread made of each program since the last call, by program name. UI thread.
  std::vector<std::pair<int64_t, std::shared_ptr<const Draw>>> takeFirstDraws();
  // Makes `draw` in the current context (the UI thread's), into the draw target it was queued for, nothing of it
  // shown; `currentValueSizes` as for queueDraw. The current values, vertex array and array buffer are kept; the
  // context's other bindings, switches and settings are left changed, for the caller to set its own again. False
  // when the draw could not be made.
  bool prime(const Draw& draw, const std::vector<int>& currentValueSizes);
  // Draws queued or under way.
  int waiting() const { return waiting_.load(); }
  // Draws made (tests and profiling).
  int64_t made() const { return made_.load(); }
  // False once the context could not be made current on the thread: nothing queued will be made.
  bool working() const { return !failed_.load(); }

 private:
  // What the current context holds for the draw; null when it cannot be made elsewhere.
  std::shared_ptr<Draw> capture(int mode, int indexType, int indexSize, int64_t start, int64_t count,
                                const std::vector<int>& currentValueSizes);
  void run();
  // Makes the draw in the current context; false when it could not be made.
  bool make(const Draw& draw) const;

  std::unique_ptr<Functions> gl_;
  SharedContextHooks hooks_;
  int textureUnits_ = 16;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<const Draw>> queue_;
  bool stopping_ = false;
  std::atomic<int> waiting_{0};
  std::atomic<int64_t> made_{0};
  std::atomic<bool> failed_{false};
  // Thread: the programs it made a draw of. Guarded by mutex_: their first draws, not yet taken.
  std::unordered_set<int64_t> programsMade_;
  std::vector<std::pair<int64_t, std::shared_ptr<const Draw>>> firstDraws_;
  std::thread thread_;
};

}  // namespace terravox::engine
