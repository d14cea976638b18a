#pragma once

#include <functional>
#include <utility>

#include "terravox_gl_plugin/GlBackend.h"

namespace terravox_gl_plugin {

// Makes a back end's context current for the plug-in's own work and puts back the previous one on leaving.
class ContextLoan {
 public:
  explicit ContextLoan(GlBackend& backend) : restore_(backend.borrowContext()) {}
  ~ContextLoan() { restore_(); }
  ContextLoan(const ContextLoan&) = delete;
  ContextLoan& operator=(const ContextLoan&) = delete;

 private:
  std::function<void()> restore_;
};

}  // namespace terravox_gl_plugin
