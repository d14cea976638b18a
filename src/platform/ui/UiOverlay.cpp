#include "platform/ui/UiOverlay.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <stdexcept>

#include "platform/ui/Pictures.h"
#include "platform/ui/UiShell.h"

namespace platform::ui {

UiOverlay::~UiOverlay() {
  // Left without `shutdown`: its context may be gone, so the pictures' names there are only dropped.
  if (started_) Pictures::forget();
}

void UiOverlay::draw(UiShell& shell) {
  ImGui::SetCurrentContext(shell.imguiContext());
  if (!started_) {
    if (!ImGui_ImplOpenGL3_Init("#version 410")) throw std::runtime_error("ImGui's OpenGL3 back end did not start");
    started_ = true;
    // A new context holds none of the pictures; names left by one that went without a shutdown are not its own.
    Pictures::forget();
  }
  // Makes the back end's shaders, buffers and font texture on first use, in this context.
  ImGui_ImplOpenGL3_NewFrame();
  if (ImDrawData* data = shell.drawData()) {
    Pictures::resolve(data);
    ImGui_ImplOpenGL3_RenderDrawData(data);
  }
}

void UiOverlay::shutdown(UiShell& shell) {
  if (!started_) return;
  ImGui::SetCurrentContext(shell.imguiContext());
  // The pictures' textures go with the back end's own objects, in the context they were made in.
  Pictures::release();
  ImGui_ImplOpenGL3_Shutdown();
  started_ = false;
}

}  // namespace platform::ui
