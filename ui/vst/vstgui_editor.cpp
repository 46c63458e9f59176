// VSTGUIEditor: attaching to the host's window and run loop, keys, size and content scale.
#include "ui/vst/vstgui_editor.h"

#include "ui/vst/host_keys.h"
#include "ui/vst/host_run_loop.h"
#include "ui/x11/x11_window_factory.h"

#include "pluginterfaces/base/funknown.h"

#include <cmath>
#include <cstring>

namespace Tindral::ui {

using namespace Steinberg;

namespace {
constexpr const char* kX11EmbedWindowID = "X11EmbedWindowID";

bool isX11Embed(FIDString type) {
  return type && std::strcmp(type, kX11EmbedWindowID) == 0;
}
}  // namespace

VSTGUIEditor::VSTGUIEditor(Vst::EditController* controller, ViewRect* size) : EditorView(controller, size) {}

VSTGUIEditor::~VSTGUIEditor() = default;

FrameConfig VSTGUIEditor::frameConfig() const {
  return FrameConfig{runLoop_, &x11WindowFactory()};
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported(FIDString type) {
  return isX11Embed(type) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached(void* parent, FIDString type) {
  if (!isX11Embed(type) || !parent || isAttached() || frame) return kResultFalse;

  // The host's loop is the only one that runs inside a host; each attachment wraps the
  // loop of its own IPlugFrame. A caller without one (the standalone program) gives its
  // own loop beforehand.
  FUnknownPtr<Linux::IRunLoop> hostLoop(plugFrame);
  if (hostLoop)
    runLoop_ = std::make_shared<HostRunLoop>(hostLoop);
  else
    runLoop_ = programLoop_;
  if (!runLoop_) return kResultFalse;

  if (!open(parent, PlatformType::kX11EmbedWindowID)) {
    if (frame) close();
    runLoop_.reset();
    return kResultFalse;
  }
  if (frame && scale_ * zoom_ != 1) frame->setScaleFactor(scale_ * zoom_);
  return EditorView::attached(parent, type);
}

tresult PLUGIN_API VSTGUIEditor::removed() {
  if (frame) close();
  if (frame) {
    // A subclass that left its frame behind still must not leave a window behind.
    frame->close();
    frame = nullptr;
  }
  runLoop_.reset();
  return EditorView::removed();
}

tresult VSTGUIEditor::keyEvent(char16 key, int16 keyCode, int16 modifiers, bool down) {
  if (!frame) return kResultFalse;
  KeyboardEvent event;
  if (!keyboardEventFromHost(key, keyCode, modifiers,
                             down ? KeyboardEvent::Type::KeyDown : KeyboardEvent::Type::KeyUp, event))
    return kResultFalse;
  frame->platformKeyboardEvent(event);
  return event.consumed ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
  return keyEvent(key, keyCode, modifiers, true);
}

tresult PLUGIN_API VSTGUIEditor::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
  return keyEvent(key, keyCode, modifiers, false);
}

tresult PLUGIN_API VSTGUIEditor::onSize(ViewRect* newSize) {
  if (!newSize) return kInvalidArgument;
  // The editor has one size (times the scale factor); any other is refused.
  return newSize->getWidth() == rect.getWidth() && newSize->getHeight() == rect.getHeight() ? kResultTrue
                                                                                            : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::setContentScaleFactor(ScaleFactor factor) {
  if (!std::isfinite(factor) || factor <= 0) return kInvalidArgument;
  double scale = factor;
  if (scale == scale_) return kResultTrue;
  scale_ = scale;
  applySize();
  return kResultTrue;
}

void VSTGUIEditor::setZoom(double zoom) {
  if (!std::isfinite(zoom) || zoom <= 0 || zoom == zoom_) return;
  zoom_ = zoom;
  applySize();
}

void VSTGUIEditor::applySize() {
  // The rectangle holds the scaled size; the unscaled one is taken once, before the first
  // change, so that rounding never accumulates over several changes.
  if (baseWidth_ == 0 && baseHeight_ == 0) {
    baseWidth_ = rect.getWidth();
    baseHeight_ = rect.getHeight();
  }
  const double s = scale_ * zoom_;
  rect.right = rect.left + static_cast<int32>(std::lround(baseWidth_ * s));
  rect.bottom = rect.top + static_cast<int32>(std::lround(baseHeight_ * s));
  if (frame) frame->setScaleFactor(s);
  if (plugFrame && isAttached()) plugFrame->resizeView(this, &rect);
}

}  // namespace Tindral::ui
