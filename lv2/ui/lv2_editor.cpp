// Lv2Editor: the host's features read once, the content opened in the parent window, idle.
#include "lv2/ui/lv2_editor.h"

#include <lv2/atom/atom.h>

#include <cmath>
#include <cstring>

#include "ui/frame.h"
#include "ui/x11/x11_window_factory.h"

namespace Tindral::lv2 {

namespace {

// The array ends with a null pointer. A null result means either that the feature is absent or
// that its data is null; hasFeature tells the two apart.
const void* feature(const LV2_Feature* const* features, const char* uri) {
  if (!features) return nullptr;
  for (const LV2_Feature* const* f = features; *f; ++f)
    if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
  return nullptr;
}

bool hasFeature(const LV2_Feature* const* features, const char* uri) {
  if (!features) return false;
  for (const LV2_Feature* const* f = features; *f; ++f)
    if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return true;
  return false;
}

// Both ends count as usable. Infinity and NaN are refused before they can reach the size
// calculation.
bool usableScale(double scale) {
  return std::isfinite(scale) && scale >= 0.5 && scale <= 8;
}

}  // namespace

// Without a usable map both URIDs stay 0, and the option methods then treat no key as the scale
// factor. The zoom handler captures this, which holds because the editor is created on the heap
// and cannot be copied.
Lv2Editor::Lv2Editor(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
                     const LV2UI_Resize* resize, const LV2_URID_Map* map)
    : host_(write, controller, touch, map), content_(host_, EditorContext{}), resize_(resize) {
  if (map && map->map) {
    scaleFactorUrid_ = map->map(map->handle, LV2_UI__scaleFactor);
    floatUrid_ = map->map(map->handle, LV2_ATOM__Float);
  }
  content_.setZoomHandler([this](int32_t) { applySize(); });
}

// Closes the content while host_ and loop_, declared before it and so destroyed after it, still
// exist.
Lv2Editor::~Lv2Editor() {
  content_.close();
}

std::unique_ptr<Lv2Editor> Lv2Editor::create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                             LV2UI_Widget* widget, const LV2_Feature* const* features) {
  // The parent is a window id, so 0 is no window; a host without ui:parent gets no UI
  // rather than a stray top-level window.
  if (!write || !widget || !hasFeature(features, LV2_UI__parent)) return nullptr;
  void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
  if (!parent) return nullptr;

  std::unique_ptr<Lv2Editor> editor(
      new Lv2Editor(write, controller, static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch)),
                    static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize)),
                    static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map))));
  // On failure the unique_ptr destroys the editor, and *widget is left as it was.
  if (!editor->content_.open(parent, ui::PlatformType::kX11EmbedWindowID,
                             ui::FrameConfig{editor->loop_, &ui::x11WindowFactory()}))
    return nullptr;
  // Read after the window is open, so that a scale found here can be applied to the frame. A bad
  // value is not fatal: the scale stays 1.
  if (const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options)))
    editor->setOptions(options);
  // Needed even after setOptions, since setScale returns early when the scale is still 1 and the
  // host would not be told the size.
  editor->applySize();
  // The sound's name and the playing settings are the DSP's: ask for them, the answers
  // name the preset bar and set the playing controls.
  editor->host_.requestDspState();
  *widget = editor->content_.getFrame()->getPlatformWindow()->nativeHandle();
  return editor;
}

int Lv2Editor::idle() {
  loop_->runOnce(0);
  return 0;
}

uint32_t Lv2Editor::setOptions(const LV2_Options_Option* options) {
  if (!options) return LV2_OPTIONS_ERR_UNKNOWN;
  // Only an entry with both a zero key and a null value ends the list.
  for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
    // The test for 0 keeps an unmapped URID from matching an entry whose key is 0.
    if (scaleFactorUrid_ == 0 || o->key != scaleFactorUrid_) continue;
    if (o->type != floatUrid_ || o->size != sizeof(float) || !o->value) return LV2_OPTIONS_ERR_BAD_VALUE;
    float scale = 0;
    std::memcpy(&scale, o->value, sizeof scale);
    if (!usableScale(scale)) return LV2_OPTIONS_ERR_BAD_VALUE;
    setScale(scale);
  }
  return LV2_OPTIONS_SUCCESS;
}

uint32_t Lv2Editor::getOptions(LV2_Options_Option* options) const {
  if (!options) return LV2_OPTIONS_ERR_UNKNOWN;
  uint32_t status = LV2_OPTIONS_SUCCESS;
  for (LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
    if (scaleFactorUrid_ != 0 && o->key == scaleFactorUrid_) {
      o->type = floatUrid_;
      o->size = sizeof(float);
      // Hands out a pointer to the member, not a copy: it is valid while the editor lives, and
      // what it points to changes with the next setScale.
      o->value = &scaleOption_;
    } else {
      // The error is added to the status and the loop goes on, so one unknown key does not keep
      // the scale factor from being answered.
      status |= LV2_OPTIONS_ERR_BAD_KEY;
    }
  }
  return status;
}

void Lv2Editor::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  scaleOption_ = static_cast<float>(scale);
  applySize();
}

// Combines the host's scale with the user's zoom: a scale of 2 at 150 percent zoom gives 3.
double Lv2Editor::pixelScale() const {
  return scale_ * content_.getZoomPercent() / 100.0;
}

// Runs for both a new scale and a new zoom. The frame is scaled even when the host offers no
// resize feature; only the report to the host is skipped then.
void Lv2Editor::applySize() {
  ui::CFrame* frame = content_.getFrame();
  if (!frame) return;
  frame->setScaleFactor(pixelScale());
  if (!resize_ || !resize_->ui_resize) return;
  resize_->ui_resize(resize_->handle, static_cast<int>(std::lround(EditorContent::kWidth * pixelScale())),
                     static_cast<int>(std::lround(content_.getHeight() * pixelScale())));
}

}  // namespace Tindral::lv2
