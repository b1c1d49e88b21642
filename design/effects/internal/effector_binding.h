// Binding the function texts of an effector definition: a native from the effector registries (with template
// arguments from the text) or a server script function "module::function" of the fixed declaration.
#pragma once
#include <string>

#include "design/effects/effector_def.h"

// One part of a CanAttack or AutoAttack list.
void bindTargetWeigher(const char* file, int line, const effector_def& def, const std::wstring& part,
                       TargetWeigher& out);
// OnFire; Tick (whose natives take no arguments); Progress.
void bindOnFire(const char* file, int line, const effector_def& def, const std::wstring& text, EffectorTrigger& out);
void bindTick(const char* file, int line, const effector_def& def, const std::wstring& text, EffectorTrigger& out);
void bindProgress(const char* file, int line, const effector_def& def, const std::wstring& text,
                  EffectorProgress& out);
