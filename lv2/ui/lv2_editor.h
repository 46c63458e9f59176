// Lv2Editor: one instance of Tindral's LV2 UI (ui:X11UI). It opens the editor's content in
// the host's parent window, tells the host its size, and runs the content's window and
// timers on a loop of its own that the host's idle calls pump: no thread, no waiting, the
// keyboard taken only while a preset is being named.
//
// Everything runs on the host's UI thread: instantiation, port events, idle, the options
// and cleanup.
#pragma once

#include <cstdint>
#include <memory>

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "editor/editor_content.h"
#include "lv2/ui/lv2_editor_host.h"
#include "ui/poll_run_loop.h"

namespace Tindral::lv2 {

class Lv2Editor {
 public:
  // Null when the host gives no parent window or the window cannot be opened. widget
  // receives the editor's X window.
  static std::unique_ptr<Lv2Editor> create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                           LV2UI_Widget* widget, const LV2_Feature* const* features);
  ~Lv2Editor();
  Lv2Editor(const Lv2Editor&) = delete;
  Lv2Editor& operator=(const Lv2Editor&) = delete;

  void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
    host_.portEvent(port, bufferSize, format, buffer);
  }
  // One round of the loop without waiting: the X events that arrived and the due timers.
  // 0 while the editor is open.
  int idle();
  // ui:scaleFactor among options (a float); the other options are left alone.
  uint32_t setOptions(const LV2_Options_Option* options);
  uint32_t getOptions(LV2_Options_Option* options) const;

  EditorContent& content() { return content_; }
  Lv2EditorHost& host() { return host_; }
  double scaleFactor() const { return scale_; }

 private:
  Lv2Editor(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
            const LV2UI_Resize* resize, const LV2_URID_Map* map);
  void setScale(double scale);
  // Tells the host the window's size in pixels (the content's at the scale factor).
  void reportSize() const;

  std::shared_ptr<ui::PollRunLoop> loop_ = std::make_shared<ui::PollRunLoop>();
  Lv2EditorHost host_;
  EditorContent content_;
  const LV2UI_Resize* resize_;
  LV2_URID scaleFactorUrid_ = 0;
  LV2_URID floatUrid_ = 0;
  double scale_ = 1;
  float scaleOption_ = 1;  // what getOptions hands out
};

}  // namespace Tindral::lv2
