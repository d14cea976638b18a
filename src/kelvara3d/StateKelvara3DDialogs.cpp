// The game page's dialogs as Dear ImGui modals over half-transparent black: Info, Settings, the text prompt and
// the chat line, and the Speak button's chat.
#include <SDL.h>
#include <imgui.h>

#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "platform/Promise.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/UiShell.h"
#include "platform/ui/Widgets.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::Console;
using platform::ui::Widgets;

namespace {

constexpr const char* kCancelGlyph = "\xef\x80\x8d";  // U+F00D
constexpr const char* kSendGlyph = "\xef\x87\x98";    // U+F1D8
// One popup id for every kind of dialog; the "##" keeps ImGui from drawing it as a label.
constexpr const char* kModalId = "##dialog";

// A circular icon button on a 20 % black disc, as the top bar draws them.
bool discButton(const char* glyph, const std::string& tooltip) {
  const float diameter = 40;
  ImGui::PushID(tooltip.c_str());
  const bool clicked = ImGui::InvisibleButton("##disc", ImVec2(diameter, diameter));
  ImGui::PopID();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 centre(min.x + diameter / 2, min.y + diameter / 2);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddCircleFilled(centre, diameter / 2, IM_COL32(0, 0, 0, 51));
  ImFont* font = platform::ui::Fonts::get(20);
  const ImVec2 extent = font->CalcTextSizeA(20, FLT_MAX, 0, glyph);
  draw->AddText(font, 20, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), IM_COL32_WHITE, glyph);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip.c_str());
  Widgets::recordLastItem("button", "", tooltip);
  return clicked;
}

// Whether this frame's click landed outside the current window.
bool tappedOutside() {
  // Only a left click counts. The window tested is the current one, so this must run between that
  // window's begin and end calls; info and prompt use it, while settings and chat do not.
  if (!ImGui::IsMouseClicked(0)) return false;
  const ImVec2 min = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  return !ImGui::IsMouseHoveringRect(min, ImVec2(min.x + size.x, min.y + size.y), false);
}

}  // namespace

// One struct serves all four kinds; each kind uses only its own fields. `opened` and `focused`
// make sure OpenPopup and the keyboard focus happen once per dialog rather than every frame.
// `done` is only set for settings, and `answer` for prompt and chat.
struct StateKelvara3D::Dialog {
  enum class Kind { info, settings, prompt, chat };
  Kind kind = Kind::info;
  std::string title;
  std::string text;
  // 512 bytes for ImGui's text input: up to 511 characters plus the terminating zero.
  std::array<char, 512> field{};
  bool soundOn = true;
  bool musicOn = true;
  bool resetGame = false;
  bool opened = false;
  bool focused = false;
  std::optional<platform::Promise<void>> done;
  std::optional<platform::Promise<std::optional<std::string>>> answer;

  void finish(std::optional<std::string> value) {
    // Promises already completed are skipped, so a second finish on the same dialog changes
    // nothing. A nullopt value means the dialog was cancelled.
    if (answer && !answer->isCompleted()) answer->setValue(std::move(value));
    if (done && !done->isCompleted()) done->setValue();
  }
};

void StateKelvara3D::openDialog(std::shared_ptr<Dialog> dialog) {
  // One dialog at a time: a new one cancels the one still open.
  if (dialog_) dialog_->finish(std::nullopt);
  // The new popup opens on the next buildDialog, because its `opened` starts false.
  dialog_ = std::move(dialog);
}

bool StateKelvara3D::dialogOpen() const {
  return dialog_ != nullptr;
}

void StateKelvara3D::help() {
  // Info has no promise, so nothing waits on it.
  auto dialog = std::make_shared<Dialog>();
  dialog->kind = Dialog::Kind::info;
  dialog->title = "Info";
  openDialog(std::move(dialog));
}

platform::Future<void> StateKelvara3D::settings() {
  auto dialog = std::make_shared<Dialog>();
  dialog->kind = Dialog::Kind::settings;
  dialog->title = "Settings";
  // A working copy: nothing changes before Ok.
  dialog->soundOn = !(audioHooks.soundMuted ? audioHooks.soundMuted() : muteSetting);
  dialog->musicOn = !(audioHooks.musicMuted ? audioHooks.musicMuted() : musicMuteSetting);
  dialog->resetGame = false;
  dialog->done.emplace();
  auto closed = dialog->done->future();
  openDialog(std::move(dialog));
  return closed;
}

platform::Future<std::optional<std::string>> StateKelvara3D::promptDialog(std::string title, std::string text,
                                                                          std::string initialvalue) {
  auto dialog = std::make_shared<Dialog>();
  dialog->kind = Dialog::Kind::prompt;
  dialog->title = std::move(title);
  dialog->text = std::move(text);
  // At most 511 bytes are copied. The last byte stays zero from `field{}`, so a longer initial
  // value is cut short but still terminated.
  std::strncpy(dialog->field.data(), initialvalue.c_str(), dialog->field.size() - 1);
  dialog->answer.emplace();
  auto answered = dialog->answer->future();
  openDialog(std::move(dialog));
  return answered;
}

platform::Future<std::optional<std::string>> StateKelvara3D::chatDialog() {
  auto dialog = std::make_shared<Dialog>();
  dialog->kind = Dialog::Kind::chat;
  dialog->answer.emplace();
  auto answered = dialog->answer->future();
  openDialog(std::move(dialog));
  return answered;
}

platform::Future<void> StateKelvara3D::msg() {
  std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  setState([this] { setFocusSuspended(true); });
  std::optional<std::string> line;
  try {
    // Gives nullopt on Cancel, or when another dialog replaces this one.
    line = co_await chatDialog();
  } catch (const std::exception& error) {
    Console::print(std::string("the chat line failed: ") + error.what());
  }
  // The page may have closed during the await. Focus suspension is then never lifted, and the line
  // is dropped.
  auto self = weak.lock();
  if (!self) co_return;
  self->setState([&] { self->setFocusSuspended(false); });
  // An empty message is never pushed.
  if (line && !line->empty()) terravox::You::msg.push_back(*line);
}

void StateKelvara3D::buildDialog(platform::ui::UiShell& shell) {
  if (!dialog_) return;
  // A local copy keeps this dialog alive for the whole frame, even if dialog_ is replaced or
  // cleared.
  std::shared_ptr<Dialog> dialog = dialog_;
  if (!dialog->opened) {
    ImGui::OpenPopup(kModalId);
    dialog->opened = true;
  }
  const float width = static_cast<float>(shell.width());
  const float height = static_cast<float>(shell.height());
  // The dim colour and padding only need to last until BeginPopupModal, so they are popped right
  // after it. Chat is pinned to the bottom-right corner by pivot (1, 1); the other kinds are
  // centred.
  ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, ImVec4(0, 0, 0, 0.5f));
  if (dialog->kind == Dialog::Kind::chat) {
    ImGui::SetNextWindowPos(ImVec2(width, height), ImGuiCond_Always, ImVec2(1, 1));
  } else {
    ImGui::SetNextWindowPos(ImVec2(width / 2, height / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  if (dialog->kind == Dialog::Kind::prompt || dialog->kind == Dialog::Kind::chat) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  } else {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20, 16));
  }
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  const bool visible = ImGui::BeginPopupModal(kModalId, nullptr, flags);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  // ImGui calls EndPopup only when BeginPopupModal returned true, so returning early here is
  // required.
  if (!visible) return;

  std::optional<std::string> result;
  bool close = false;
  switch (dialog->kind) {
    case Dialog::Kind::info: {
      Widgets::text(dialog->title, 22);
      ImGui::BeginChild("##infocolumn", ImVec2(520, 180), false);
      // The line starts at half the width left over, clamped at 0: a 300 px line in the 520 px
      // column starts at x = 110.
      auto centred = [](const std::string& line, float size) {
        ImFont* font = platform::ui::Fonts::get(size);
        const float lineWidth = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, line.c_str()).x;
        ImGui::SetCursorPosX(std::max(0.0f, (ImGui::GetWindowWidth() - lineWidth) / 2));
        Widgets::text(line, size);
      };
      centred("Marenta 1522", 22);
      centred("Help the Knights Hospitaller stave off the coming invasion", 15);
      ImGui::Dummy(ImVec2(1, 10));
      // The maker's group: the product's web page, when the build names one.
      const std::string address = productPageAddress();
      // With an empty address, no link is drawn.
      if (!address.empty()) {
        ImFont* font = platform::ui::Fonts::get(15);
        const float lineWidth = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, address.c_str()).x;
        ImGui::SetCursorPosX(std::max(0.0f, (ImGui::GetWindowWidth() - lineWidth) / 2));
        platform::ui::ButtonStyle link;
        link.background = 0x00000000;
        link.textColor = 0xFF2196F3;
        link.fontSize = 15;
        // SDL_OpenURL returns 0 on success; a failure is printed along with SDL's error text.
        if (Widgets::button(address, link) && SDL_OpenURL(address.c_str()) != 0) {
          Console::print(std::string("cannot open the web page: ") + SDL_GetError());
        }
      }
      ImGui::Dummy(ImVec2(1, 55));
      ImGui::EndChild();
      if (Widgets::button("Ok") || tappedOutside()) close = true;
      break;
    }
    case Dialog::Kind::settings: {
      Widgets::text(dialog->title, 22);
      // The "##" label hides ImGui's own checkbox text and keeps each row's ID distinct; the
      // visible label is drawn after it on the same line.
      auto row = [](const char* label, bool& value) {
        ImGui::Checkbox((std::string("##") + label).c_str(), &value);
        platform::ui::Widgets::recordLastItem("checkbox", label, value ? "on" : "off");
        ImGui::SameLine();
        platform::ui::Widgets::text(label);
      };
      row("Sound On", dialog->soundOn);
      row("Music On", dialog->musicOn);
      row("Reset Game", dialog->resetGame);
      if (Widgets::button("Cancel")) close = true;
      ImGui::SameLine();
      // Only Ok copies the working values back and saves them; Cancel leaves every setting as it
      // was.
      if (Widgets::button("Ok")) {
        close = true;
        const bool mute = !dialog->soundOn;
        const bool musicMute = !dialog->musicOn;
        muteSetting = mute;
        musicMuteSetting = musicMute;
        if (persistenceSetHook) persistenceSetHook("mute", mute);
        if (persistenceSetHook) persistenceSetHook("musicmute", musicMute);
        // The same path as a resume: the weather and the outdoor ambience fall silent with the rest, and come back.
        if (audioHooks.apply) audioHooks.apply();
        // The reset is deferred until after the popup has closed and its promise has been
        // finished.
        if (dialog->resetGame) resetAfterClose_ = true;
      }
      break;
    }
    case Dialog::Kind::prompt: {
      ImGui::Dummy(ImVec2(1, 4));
      ImGui::Indent(12);
      Widgets::text(dialog->title, 20);
      Widgets::text(dialog->text, 15);
      // The focus is requested once, so later frames don't pull it back from other widgets.
      if (!dialog->focused) {
        ImGui::SetKeyboardFocusHere();
        dialog->focused = true;
      }
      ImGui::InputText("##prompt", dialog->field.data(), dialog->field.size());
      Widgets::recordLastItem("textfield", dialog->field.data());
      if (Widgets::button("Cancel")) close = true;
      ImGui::SameLine();
      if (Widgets::button("Ok")) {
        close = true;
        // Ok returns the text even when it is empty; Cancel and a click outside return nullopt.
        result = std::string(dialog->field.data());
      }
      ImGui::Unindent(12);
      ImGui::Dummy(ImVec2(1, 4));
      if (!close && tappedOutside()) close = true;
      break;
    }
    case Dialog::Kind::chat: {
      // The chat line has no click-outside close; only its two buttons end it.
      ImGui::BeginChild("##chatrow", ImVec2(400, 100), false);
      ImGui::SetCursorPos(ImVec2(0, 30));
      ImGui::SetNextItemWidth(300);
      if (!dialog->focused) {
        ImGui::SetKeyboardFocusHere();
        dialog->focused = true;
      }
      ImGui::InputTextWithHint("##chat", "Your message", dialog->field.data(), dialog->field.size());
      Widgets::recordLastItem("textfield", dialog->field.data(), "Your message");
      ImGui::SameLine();
      if (discButton(kCancelGlyph, "Cancel")) close = true;
      ImGui::SameLine();
      if (discButton(kSendGlyph, "Send")) {
        close = true;
        result = std::string(dialog->field.data());
      }
      ImGui::EndChild();
      break;
    }
  }
  // Must be called between BeginPopupModal and EndPopup.
  if (close) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (!close) return;
  // Cleared only while it still points at this dialog, so a dialog opened in the meantime stays.
  if (dialog_ == dialog) dialog_ = nullptr;
  // Runs after dialog_ is cleared, so a dialog opened by whatever awaits this result is not wiped
  // by the line above.
  dialog->finish(std::move(result));
  if (resetAfterClose_) {
    resetAfterClose_ = false;
    resetGame();
  }
}

void StateKelvara3D::resetGame() {
  // The page closes first: its close pays the gold still promised, and that must not land in the cleared store.
  close(true).onComplete([reset = persistenceResetHook](const platform::Future<void>&) {
    // Without a reset hook, the saved game is left untouched.
    if (!reset) return;
    reset().onComplete([](const platform::Future<void>& done) {
      if (!done.hasError()) return;
      try {
        // get() rethrows the stored error so that its message can be printed; nothing else is done
        // with the failure.
        done.get();
      } catch (const std::exception& error) {
        Console::print(std::string("clearing the saved game failed: ") + error.what());
      }
    });
  });
}

}  // namespace kelvara3d
