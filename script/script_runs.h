// Script runs and the script garbage collector of one engine never overlap. The collector reads the references of
// every collectable object (arrays, dictionaries, script objects) and frees what it finds unreachable, while
// running scripts change those same objects; neither side locks an object for the other. So every run of a
// context of the server or client engine goes through `runScript`, and the collector runs only while no thread
// runs a script of its engine.
#pragma once

namespace AngelScript {
class asIScriptContext;
class asIScriptEngine;
}

// Executes the prepared context. The thread's first run of that engine (not a nested one) waits while the
// engine's garbage is being collected. Returns what the context's Execute returned.
int runScript(AngelScript::asIScriptContext* context);
// The same for a context that the caller knows to be of the server engine (a hook's cached context): the engine is
// not asked for again.
int runServerScript(AngelScript::asIScriptContext* context);

// One garbage-collection call with these AngelScript flags, made only while no other thread runs a script of the
// engine: new runs wait until it ends. Runs that are under way are never waited for (one of them may wait for a
// lock that a thread about to start a run holds); when runs keep overlapping for a while the call is skipped and
// false returned, and the next step tries again. Engines other than the server and client engine collect at once.
bool collectGarbageBetweenRuns(AngelScript::asIScriptEngine* engine, unsigned flags);
