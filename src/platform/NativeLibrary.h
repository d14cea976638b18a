#pragma once

#include <map>
#include <memory>
#include <string>

namespace platform {

// A native shared library opened at run time, and the addresses of its exported symbols. Libraries stay loaded
// for the life of the process (GL drivers and our GL plug-in do not survive being unloaded and loaded again).
// Used for the GL library and for the GL plug-in.
class NativeLibrary {
 public:
  using Symbols = std::map<std::string, void*>;

  // Opens `fileName` through the loader's search path; throws std::invalid_argument with the loader's reason.
  static NativeLibrary open(const std::string& fileName);
  // Opens `fileName` from the folder of the running executable when it is there, else like `open`.
  static NativeLibrary openBesideExecutable(const std::string& fileName);

  const std::string& name() const { return name_; }
  // The address of an exported symbol; throws std::invalid_argument when the library lacks it.
  void* lookup(const std::string& symbol) const;
  bool providesSymbol(const std::string& symbol) const;

  // While it lives, opening `fileName` either way gives a stand-in library with exactly these symbols instead
  // of a file; tests put recording fakes in place of a native library this way. Substitutes nest.
  class Substitute {
   public:
    Substitute(std::string fileName, Symbols symbols);
    ~Substitute();
    Substitute(const Substitute&) = delete;
    Substitute& operator=(const Substitute&) = delete;

   private:
    std::string fileName_;
    std::shared_ptr<const Symbols> previous_;
  };

 private:
  static NativeLibrary openPath(const std::string& name, const std::string& path);

  std::string name_;
  void* handle_ = nullptr;
  std::shared_ptr<const Symbols> substitute_;
};

}  // namespace platform
