// Natives for the call tests, registered through the registration tables with their direct marks: each calling
// convention with mixed arguments, a virtual and a multiply-inherited method, a stack-alignment probe.
#pragma once
#include <angelscript.h>

#include <cstdint>
#include <vector>

// Registers on `engine`; each native appends what it received to the call trace:
//   int64 mixInts(int8, uint8, int16, uint16, int, uint, int64, uint64, bool)       9 integer arguments
//   double mixFloats(float, double, float, double, float, double, float, double, float)  9 float arguments
//   double sevenAndNine(...)                 7 integers and 9 floats, interleaved
//   float halve(float), int8 narrow(int), bool isOdd(int), double twice(double)
//   void addTo(int &inout, int), int readRef(const int &in), void writeOut(int &out, int)
//   int stackMisalignment(), int stackMisalignmentAfter7(7 ints), ...After8(8 ints)   0 when rsp was 16-aligned
//   Shape@ square()   a Shape whose virtual area is the derived class's
//   Tally@ tally(), int64 countOf(Tally@)   the one tally (reset by resetCallNatives), null giving -1
//   Tally: int64 add(int64), int64 scaled(int) (virtual), both of a base that is not the first; int64 plus(int64)
//          (object first), int64 sumWith(int, int, int, int, int, int) (object last, so on the stack),
//          int& slot(uint), void setCount(int) (one-integer methods)
//   int raiseIfNegative(int)   not direct: raises "Negative value"
void registerCallNatives(AngelScript::asIScriptEngine* engine);

// Registers `int raiseMarkedDirect()`, marked direct although it raises: the fault the checking mode reports.
void registerWronglyDirectNative(AngelScript::asIScriptEngine* engine);

// Back to the state before any script ran, the trace emptied: both runs of a comparison start alike.
void resetCallNatives();
// What the natives received since the last reset, in call order (floats by their bits).
std::vector<int64_t> callTrace();
