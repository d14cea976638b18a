#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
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
  // Makes the context current on the calling thread; false when refused.
  std::function<bool()> makeCurrent;
  // Makes the context current before `makeCurrent` current again on the calling thread (none on a thread of its own).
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
// context that linked a program holds the linked code itself, every other context a copy; a context rewrites its
// code in place when it first builds a variant of the program (a variant found in the cache builds nothing), and
// the linking context's rewritten code differs from the copies'. So:
// - programs are linked in a third context of their own (`linkProgram`), which never draws: the UI thread's
//   context and the thread's then both hold copies, rewritten alike;
// - for a program the UI thread's context has built a variant of (`noteBuilt`: the renderer tells when a shown frame
//   draws what the thread had not made), the thread first builds one of its own in a state nobody draws with, so
//   that its later variants carry the rewritten code too;
// - for a program the UI thread's context has only found variants of, its code is still as linked, which a program
//   used here never is after its first build: the thread draws with a fresh copy of the program instead, compiled
//   and linked from the same sources, used for that one draw and deleted (of the UI thread's program objects the
//   thread touches none but the program it draws with).
// So that the UI thread's context finds what the first frame draws, the draws can be made before it
// (`waitUntilMade`).
//
// On the UI thread, `queueDraw` reads what the current context holds for the draw about to be made (program, vertex
// arrays, textures, draw target, blending, depth and stencil settings, and the like) and queues it; the thread makes
// the same draw in its context, with nothing written: the draw target's own attachments are used, for their formats,
// behind an empty scissor box. The vertices and indices come from buffers of the thread's own, laid out as the UI
// thread's are, since the UI thread may give its buffers new storage while the thread draws. Textures and targets
// the UI thread deleted meanwhile make that draw fail, which only loses it.
class WebGLWarmUpContext {
 public:
  struct Functions;
  // What the context held for one draw.
  struct Draw;
  // What a copy of a program is made from: its sources as compiled and the attribute bound to location 0 before
  // linking (empty for none).
  struct ProgramSource {
    std::string vertex;
    std::string fragment;
    std::string attributeAtZero;
  };
  // The unit each sampler of a program reads, by name (an array's elements one by one).
  using SamplerUnits = std::vector<std::pair<std::string, int>>;

  // Looks up the GL entry points through `library` (on the UI thread) and starts the thread, which makes the
  // context of `hooks` current. The thread runs at a lower priority than the UI thread. `linker`, when given, is
  // the context `linkProgram` links in.
  WebGLWarmUpContext(terravox_gl::OpenGLLibrary& library, SharedContextHooks hooks, SharedContextHooks linker = {});
  // Drops the draws still queued, waits for the one under way, then releases and destroys the contexts.
  ~WebGLWarmUpContext();
  WebGLWarmUpContext(const WebGLWarmUpContext&) = delete;
  WebGLWarmUpContext& operator=(const WebGLWarmUpContext&) = delete;

  // Links `program` in the linking context, or in the current one without it (or when it cannot be made current);
  // the current context stays current. UI thread.
  void linkProgram(uint32_t program);
  // Queues the draw of `count` vertices (or indices of `indexType`, `indexSize` bytes each) in GL primitive `mode`
  // with the state the current context holds. UI thread. Nothing is queued while the current draw framebuffer is
  // the window's own.
  // `currentValueSizes` gives, for each attribute location, the number of components of the current value the
  // context was last given (1 for none), which the driver reads for a location without an array.
  // `program` names the program for `noteBuilt`; names must not be reused for another program. `source` is what a
  // copy of it is made from (null: the thread draws with the program itself).
  // Answers the draw's ticket for `madeThrough`, or -1 when nothing was queued.
  int64_t queueDraw(int64_t program, const std::shared_ptr<const ProgramSource>& source, int mode, int indexType,
                    int indexSize, int64_t count, const std::vector<int>& currentValueSizes);
  // Whether the thread is done with the queued draw of this ticket (made, lost or withdrawn).
  bool madeThrough(int64_t ticket) const;
  // Waits until the thread is done with the queued draws up to this ticket (at once for -1). UI thread.
  void waitUntilMade(int64_t ticket);
  // For the draw of this ticket, which the UI thread's context is about to make too: answers whether the thread has
  // made it already, and withdraws it while it is still queued. UI thread.
  bool withdraw(int64_t ticket);
  // Tells the thread that the UI thread's context built a variant of the program named `program` (see above). Any
  // thread.
  void noteBuilt(int64_t program);
  // Draws queued or under way.
  int waiting() const { return waiting_.load(); }
  // A new program compiled and linked in the current context from `source`, its samplers reading `units`; 0 when
  // it does not link. Any thread; the caller deletes it.
  uint32_t copyProgram(const ProgramSource& source, const SamplerUnits& units) const;
  // The sampler units of the current context's program (see ProgramSource).
  SamplerUnits samplerUnits() const;
  // Draws made or lost, and of those the ones made with a fresh copy of their program (tests and profiling).
  int64_t made() const { return made_.load(); }
  int64_t madeWithCopies() const { return madeWithCopies_.load(); }
  // False once the context could not be made current on the thread: nothing queued will be made.
  bool working() const { return !failed_.load(); }

 private:
  // What the current context holds for the draw; null when it cannot be made elsewhere.
  std::shared_ptr<Draw> capture(int mode, int indexType, int indexSize, int64_t count,
                                const std::vector<int>& currentValueSizes);
  void run();
  // Whether the thread is done with the draws up to the ticket; mutex_ held.
  bool doneWith(int64_t ticket) const;
  // Counts the queued draws as lost and forgets them; mutex_ held.
  void dropQueue();
  // Makes the draw in the current context, with `program` for the draw's own; with `apart`, in a colour mask and
  // depth test nobody draws with. False when it could not be made.
  bool make(const Draw& draw, uint32_t program, bool apart = false) const;

  std::unique_ptr<Functions> gl_;
  SharedContextHooks hooks_;
  SharedContextHooks linker_;
  int textureUnits_ = 16;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  // Told when a draw is made or lost.
  std::condition_variable madeWake_;
  std::deque<std::pair<int64_t, std::shared_ptr<const Draw>>> queue_;
  // The ticket of the draw the thread is making, or -1.
  int64_t inProgress_ = -1;
  std::unordered_set<int64_t> withdrawn_;
  bool stopping_ = false;
  int64_t queued_ = 0;
  std::atomic<int> waiting_{0};
  std::atomic<int64_t> made_{0};
  std::atomic<int64_t> madeWithCopies_{0};
  std::atomic<bool> failed_{false};
  // Guarded by mutex_: the programs the UI thread's context built a variant of.
  std::unordered_set<int64_t> builtElsewhere_;
  std::thread thread_;
};

}  // namespace terravox::engine
