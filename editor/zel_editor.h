// ZelEditor: the editor as a VST 3 plug-in view. It is the view bridge (ui/vst) over the
// editor's content (editor/editor_content.h): attaching to a host's window opens the
// content on the host's run loop, removing it closes it, and the host's keys and content
// scale reach the content's frame. The standalone program opens it the same way: it gives
// the controller a view creator that makes the editor with its hooks, makes the editor
// with createView("editor"), hands it the program's loop (setProgramRunLoop) and attaches
// it like a host does (attached() with "X11EmbedWindowID" into its top-level window).
#pragma once

#include "editor/editor_content.h"
#include "ui/vst/vstgui_editor.h"

namespace Tindral {

class ZelEditor : public ui::VSTGUIEditor, public EditorContent {
 public:
  // host is what the editor edits; it must outlive the editor. viewOwner is the VST 3
  // controller this plug-in view belongs to (the view keeps it alive and tells it of its
  // attachment), or null.
  ZelEditor(EditorHost& host, const EditorContext& context,
            Steinberg::Vst::EditController* viewOwner = nullptr);
  ~ZelEditor() override;

  // VSTGUIEditor: opens the content on this attachment's loop and windows (false when
  // already open or the window cannot be opened); close releases it. It may be opened
  // again.
  bool open(void* parent, const ui::PlatformType& platformType) override;
  void close() override;

  // The frame and the edit brackets are the content's.
  using EditorContent::beginEdit;
  using EditorContent::endEdit;
  using EditorContent::getFrame;
  using EditorContent::getKnobMode;
};

}  // namespace Tindral
