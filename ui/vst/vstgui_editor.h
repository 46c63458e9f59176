// VSTGUIEditor: a VST 3 plug-in view whose content is a CFrame in an X11 child window.
#pragma once

#include "ui/editor_interface.h"
#include "ui/frame.h"
#include "ui/run_loop.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>

namespace Tindral::ui {

// The editor subclass builds its frame in open() and opens it with
// frame->open(parent, type, frameConfig()), then releases it in close(); its controls' edit
// brackets (VSTGUIEditorInterface) are the subclass's to route. Everything is called on the
// host's UI thread. The view has a fixed size in frame coordinates; it is drawn at the
// host's content scale factor times the user's zoom and reports its size scaled by both,
// asking the host to resize when either changes.
class VSTGUIEditor : public Steinberg::Vst::EditorView,
                     public VSTGUIEditorInterface,
                     public Steinberg::IPlugViewContentScaleSupport {
 public:
  // controller: the VST 3 controller the view belongs to (kept alive while the view lives
  // and told when it is attached and removed), or null.
  explicit VSTGUIEditor(Steinberg::Vst::EditController* controller, Steinberg::ViewRect* size = nullptr);
  ~VSTGUIEditor() override;

  // Creates `frame` and opens it on parent; false when it did not open.
  virtual bool open(void* parent, const PlatformType& platformType) = 0;
  // Closes and releases `frame`, setting it to null.
  virtual void close() = 0;

  CFrame* getFrame() const { return frame; }
  double getContentScaleFactor() const { return scale_; }
  // The user's size (1 = 100 %); values that are not positive and finite are ignored.
  void setZoom(double zoom);
  double getZoom() const { return zoom_; }
  // The loop this view's frame, window and timers run on while attached: the host's own
  // (offered by its IPlugFrame), else the program's loop; null while removed.
  const std::shared_ptr<RunLoop>& getRunLoop() const { return runLoop_; }
  // The loop to run on when the IPlugFrame offers none (the standalone program's own).
  void setProgramRunLoop(std::shared_ptr<RunLoop> loop) { programLoop_ = std::move(loop); }
  // What open() passes to CFrame::open: the loop of this attachment and the X11 windows.
  FrameConfig frameConfig() const;

  // IPlugView
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                        Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }

  // IPlugViewContentScaleSupport
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

  OBJ_METHODS(VSTGUIEditor, EditorView)
  DEFINE_INTERFACES
  DEF_INTERFACE(Steinberg::IPlugViewContentScaleSupport)
  END_DEFINE_INTERFACES(EditorView)
  REFCOUNT_METHODS(EditorView)

 protected:
  CFrame* frame = nullptr;

 private:
  Steinberg::tresult keyEvent(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers,
                              bool down);

  // The rectangle and the frame follow scale_ x zoom_; asks the host to resize when attached.
  void applySize();

  double scale_ = 1;
  double zoom_ = 1;
  Steinberg::int32 baseWidth_ = 0;
  Steinberg::int32 baseHeight_ = 0;
  std::shared_ptr<RunLoop> runLoop_;
  std::shared_ptr<RunLoop> programLoop_;
};

}  // namespace Tindral::ui
