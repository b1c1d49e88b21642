// Orders from the galaxy view: the formation move to a picked point and the cargo transfer dialog. Main thread.
#pragma once
#include <irrlicht/vector3d.h>

#include <string>
#include <vector>

#include "render/view/selection.h"

struct GUIEvent;
class generic_object;

// The formation move: `act` gathers the selected units (a reference each), the destructor gives the orders, with
// Shift read then: appended, else replacing the ordinary orders and setting the destination at once. Units whose
// fleet is among the gathered ones are left to their fleet; foreign, immobile and AI-less units are skipped.
class GiveMoveToPointOrder : public SelectedObjectAction {
public:
    GiveMoveToPointOrder(const irr::core::vector3df& target, const irr::core::vector3df& direction, float spacing);
    ~GiveMoveToPointOrder() override;
    void act(graphicsObject* object) override;
    // The k-th unit's place: rows behind the target, alternating sides outward within a row.
    irr::core::vector3df place(unsigned k) const;

    irr::core::vector3df target, direction, side;
    float spacing;
    unsigned count = 0;
    unsigned columns; // max(7, selected / 7)
    std::vector<generic_object*> units;
};

// The console's fixed height added to every picked point (0 at start).
void setMoveYOffset(float offset);
float moveYOffset();

// The cargo dialog's ids in the GUI callback table: the window and Cancel, and Transfer.
constexpr int cargoWindowId = -1000;
constexpr int cargoTransferId = -999;
// The edit box's amount: "all" (any case) and "N%" are fractions (capped at 1) in percent mode, else a plain
// number. True when the amount is above 0.
bool parseCargoAmount(const std::wstring& text, float& amount, bool& percent);
void openCargoTransferDialog(generic_object* source, generic_object* target);
bool cargoTransferCallback(const GUIEvent& event);
// The session's "Initialize GUI" stage, after the table was emptied.
void bindCargoTransferCallbacks();
// The session's end: the dialog's objects go.
void releaseCargoDialog();
