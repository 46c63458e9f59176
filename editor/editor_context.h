// EditorContext: what the product an editor runs in gives it, passed in when the editor is
// made (several editors of several products may live in one process, each with its own).
#pragma once

namespace Tindral {

class StandaloneHooks;

struct EditorContext {
  // The standalone program's playing, recording and status texts; null in a plug-in. With
  // them the editor is taller and shows the play panel. Not owned; outlives the editor.
  StandaloneHooks* standalone = nullptr;
};

}  // namespace Tindral
