#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace terravox::engine::detail {

// The text operations of program source assembly, as plain scanners: shader bodies run to tens of kilobytes and
// are assembled once per program key at start-up, where a backtracking regular expression would be slow and could
// exhaust the stack.

// Raised for an include that names no chunk, that includes itself (directly or through others), or that nests
// deeper than the guard allows.
class ShaderIncludeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Looks a chunk up by name; null when there is none.
using ChunkLookup = std::function<const std::string*(std::string_view name)>;

// Replaces every line part `[ \t]*#include +<name>` (name of letters, digits, '_', '.' and '/') by the named chunk,
// whose own includes are expanded first, recursively. The text around each include stays as it was.
std::string resolveIncludes(std::string_view text, const ChunkLookup& lookup);

// Expands every `#pragma unroll_loop_start for ( int i = A; i < B; i ++ ) { body } #pragma unroll_loop_end`
// (blanks as in GLSL) into B - A copies of the body with `[ i ]` written as `[<n>]` and UNROLLED_LOOP_INDEX as
// <n>. The body is at least one character and runs to the first `}` that is followed by white space and the end
// pragma, so a body may hold an inner `{ ... }`. A marker that does not start such a loop is left as it is, and so
// is a loop of more than 1024 iterations (GLSL runs it as a loop).
std::string unrollLoops(std::string_view text);

// Every occurrence of `from` replaced by `to`, as plain text.
void replaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace terravox::engine::detail
