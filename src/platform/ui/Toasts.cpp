/*
 * Keeps queued messages together with the event-loop time at which each one ends. Every reader
 * first drops the expired ones, so `texts` and `draw` see only live toasts, in the order they were
 * shown.
 */
#include "platform/ui/Toasts.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace platform::ui {

void Toasts::show(std::string text, double seconds) {
  const auto now = EventLoop::current().now();
  // A number of seconds becomes the loop's duration, so the default 3.0 ends the toast 3 s after
  // `now`.
  const auto duration = std::chrono::duration_cast<EventLoop::Duration>(std::chrono::duration<double>(seconds));
  toasts_.push_back({std::move(text), now + duration});
}

void Toasts::expire() {
  EventLoop* loop = EventLoop::currentOrNull();
  // Without a current loop nothing expires, and toasts stay until a loop exists or `clear` runs.
  if (loop == nullptr) return;
  const auto now = loop->now();
  std::erase_if(toasts_, [&](const Toast& toast) { return toast.until <= now; });
}

std::vector<std::string> Toasts::texts() {
  expire();
  std::vector<std::string> result;
  for (const Toast& toast : toasts_) result.push_back(toast.text);
  return result;
}

void Toasts::draw(double viewWidth, double viewHeight) {
  expire();
  if (toasts_.empty()) return;
  // The window is anchored at its bottom centre, 40 px above the view's bottom edge.
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(viewWidth / 2), static_cast<float>(viewHeight - 40)),
                          ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowBgAlpha(0.8f);
  // No inputs and no focus on appearing, so the toast never takes clicks or focus from the page
  // beneath it.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  if (ImGui::Begin("##toasts", nullptr, flags)) {
    for (const Toast& toast : toasts_) ImGui::TextUnformatted(toast.text.c_str());
  }
  ImGui::End();
}

}  // namespace platform::ui
