// The universe interface as scripts see it, one row per declaration, type or enumeration, with its engines.
#pragma once

namespace qvtest {

enum class Engines { both, server, client };

// `text` forms: "type <Name> <flags>" (ref or value, then nocount, scoped, pod), "<Type>: <declaration>" for a
// property, method, "factory <declaration>" or "construct <declaration>", "global: <declaration>" for a global
// function or property, and "enum <Name>: <name>=<value> ..." with every value in registration order.
struct InterfaceRow {
    Engines on;
    const char* text;
};

struct InterfaceRows {
    const InterfaceRow* first;
    const InterfaceRow* last;
    const InterfaceRow* begin() const { return first; }
    const InterfaceRow* end() const { return last; }
};

InterfaceRows universeInterfaceTable();

}
