// ZelEditor: the content opened and closed as the view bridge attaches and removes it.
#include "editor/zel_editor.h"

namespace Tindral {

ZelEditor::ZelEditor(EditorHost& host, const EditorContext& context,
                     Steinberg::Vst::EditController* viewOwner)
    : VSTGUIEditor(viewOwner), EditorContent(host, context) {
  setRect(Steinberg::ViewRect(0, 0, static_cast<Steinberg::int32>(kWidth),
                              static_cast<Steinberg::int32>(getHeight())));
}

ZelEditor::~ZelEditor() {
  if (frame) close();
}

bool ZelEditor::open(void* parent, const ui::PlatformType& platformType) {
  if (frame) return false;
  if (!EditorContent::open(parent, platformType, frameConfig())) return false;
  // The bridge reaches the same frame for the host's keys and content scale.
  frame = EditorContent::getFrame();
  return true;
}

void ZelEditor::close() {
  frame = nullptr;
  EditorContent::close();
}

}  // namespace Tindral
