/*
 * Opens shared libraries with dlopen and finds their symbols with dlsym, unless a Substitute is
 * registered for the requested name, in which case the library carries that symbol map and no
 * handle. Substitutes live in a process-wide map guarded by one mutex; each Substitute keeps the
 * entry it replaced and puts it back when destroyed, so nested ones unwind in reverse order of
 * creation. Nothing here calls dlclose, so a library opened stays loaded.
 */
#include "platform/NativeLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace platform {

namespace {

std::mutex& substitutesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, std::shared_ptr<const NativeLibrary::Symbols>>& substitutes() {
  static std::map<std::string, std::shared_ptr<const NativeLibrary::Symbols>> registered;
  return registered;
}

std::shared_ptr<const NativeLibrary::Symbols> substituteFor(const std::string& fileName) {
  std::lock_guard lock(substitutesMutex());
  auto found = substitutes().find(fileName);
  return found == substitutes().end() ? nullptr : found->second;
}

std::string loaderError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown error";
}

}  // namespace

NativeLibrary NativeLibrary::openPath(const std::string& name, const std::string& path) {
  NativeLibrary library;
  library.name_ = name;
  // The substitute is found by the name, not the path, so openBesideExecutable's full path still
  // reaches a substitute registered under the bare file name.
  if (auto symbols = substituteFor(name)) {
    library.substitute_ = std::move(symbols);
    return library;
  }
  // RTLD_NOW resolves every undefined reference at open, so a library missing one fails here
  // rather than at a later call; RTLD_LOCAL keeps its symbols from resolving references of
  // libraries opened later.
  library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library.handle_ == nullptr) {
    throw std::invalid_argument("Failed to load dynamic library '" + path + "': " + loaderError());
  }
  return library;
}

NativeLibrary NativeLibrary::open(const std::string& fileName) {
  return openPath(fileName, fileName);
}

NativeLibrary NativeLibrary::openBesideExecutable(const std::string& fileName) {
  std::error_code error;
  // Only a bare file name is tried beside the executable; a name with a slash, or a process whose
  // /proc/self/exe cannot be read, goes to the loader as given. Example: "libfoo.so" with the
  // executable at /opt/game/bin/game tries /opt/game/bin/libfoo.so first.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && fileName.find('/') == std::string::npos) {
    const auto beside = executable.parent_path() / fileName;
    if (std::filesystem::exists(beside, error)) return openPath(fileName, beside.string());
  }
  return openPath(fileName, fileName);
}

void* NativeLibrary::lookup(const std::string& symbol) const {
  if (substitute_) {
    auto found = substitute_->find(symbol);
    if (found == substitute_->end() || found->second == nullptr) {
      throw std::invalid_argument("Failed to lookup symbol '" + symbol + "': " + name_ +
                                  ": undefined symbol: " + symbol);
    }
    return found->second;
  }
  if (handle_ == nullptr) throw std::invalid_argument("Failed to lookup symbol '" + symbol + "': no library");
  // dlerror is cleared first so that the message loaderError reads after a failed dlsym belongs to
  // this call, not to an earlier one.
  dlerror();
  void* address = dlsym(handle_, symbol.c_str());
  if (address == nullptr) throw std::invalid_argument("Failed to lookup symbol '" + symbol + "': " + loaderError());
  return address;
}

bool NativeLibrary::providesSymbol(const std::string& symbol) const {
  if (substitute_) return substitute_->count(symbol) != 0;
  return handle_ != nullptr && dlsym(handle_, symbol.c_str()) != nullptr;
}

NativeLibrary::Substitute::Substitute(std::string fileName, Symbols symbols) : fileName_(std::move(fileName)) {
  std::lock_guard lock(substitutesMutex());
  auto& slot = substitutes()[fileName_];
  previous_ = std::move(slot);
  slot = std::make_shared<const Symbols>(std::move(symbols));
}

NativeLibrary::Substitute::~Substitute() {
  std::lock_guard lock(substitutesMutex());
  // Destruction restores the map this Substitute replaced, or erases the name when there was none.
  if (previous_) {
    substitutes()[fileName_] = std::move(previous_);
  } else {
    substitutes().erase(fileName_);
  }
}

}  // namespace platform
