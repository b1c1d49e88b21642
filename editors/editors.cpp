// The particle editor's state, which its screen, its value editors, its dialogs and its files all read and write.
#include "editors/internal/particle_editor.h"

ParticleEditorState particleEditor;
