// A recording platform and camera for the galaxy view: a fixed 800 x 600 screen whose rays fall straight down
// through (x, y), and camera moves written as text.
#pragma once
#include <irrlicht/irrlicht.h>

#include <sstream>
#include <string>
#include <vector>

#include "controls/galaxy_view_input.h"

namespace qvtest {

// The two classes stand in for the screen and the camera, so code driving the galaxy view can be
// tested without a window. Queries are answered from public fields that a test sets beforehand,
// such as the cursor, clock, focus and picked object, or from fixed values. Calls that change
// something leave a trace: the platform counts cursor placements and clips and stores selection
// boxes, while the camera appends a line of text per move. A test sets the fields, runs the code
// under test, then reads the counters, the boxes and the moves.
class RecordingPlatform : public GalaxyViewPlatform {
public:
    bool viewActive() const override { return true; }
    bool galaxyExists() const override { return true; }
    irr::core::position2di cursor() const override { return at; }
    // Moves the position that cursor() reports next. A test that writes `at` directly imitates the
    // user's hand and leaves the count alone.
    void setCursor(const irr::core::position2di& p) override
    {
        at = p;
        ++cursorPuts;
    }
    bool cursorVisible() const override { return visible; }
    void showCursor(bool shown) override { visible = shown; }
    irr::core::dimension2du screenSize() const override { return {800, 600}; }
    // Irrlicht counts a rectangle's edges as inside, so the default guiRect still covers pixel (0,
    // 0).
    bool overGuiElement(const irr::core::position2di& p) const override { return guiRect.isPointInside(p); }
    // Screen Y becomes world Z: pixel (400, 300) gives a ray along x = 400, z = 300, the same line
    // the camera looks down.
    irr::core::line3df rayThrough(const irr::core::position2di& p) const override
    {
        return {irr::core::vector3df(float(p.X), 1000, float(p.Y)), irr::core::vector3df(float(p.X), -1000, float(p.Y))};
    }
    uint32_t now() const override { return time; }
    bool windowFocused() const override { return focused; }
    void applyCursorClip() override { ++clips; }
    irr::core::vector3df cameraPosition() const override { return {400, 1000, 300}; }
    irr::core::vector3df cameraTarget() const override { return {400, 0, 300}; }
    float galaxyRadius() const override { return 100000.f; }
    graphicsObject* pick(const irr::core::line3df&) override { return under; }
    graphicsObject* findSystem(const irr::core::line3df&) override { return nullptr; }
    void boxSelect(const irr::core::position2di& p1, const irr::core::position2di& p2) override
    {
        // The corners keep the order they were passed in, so a drag up or to the left gives a box
        // whose first corner is the larger.
        boxes.push_back({p1.X, p1.Y, p2.X, p2.Y});
    }

    irr::core::position2di at{400, 300};
    bool visible = true;
    irr::core::recti guiRect{0, 0, 0, 0};
    uint32_t time = 10000;
    bool focused = true;
    int clips = 0, cursorPuts = 0;
    graphicsObject* under = nullptr;
    std::vector<irr::core::recti> boxes;
};

class RecordingCamera : public GalaxyViewCamera {
public:
    void pan(float across, float vertical) override { record("pan", across, vertical); }
    // The unnamed middle argument is left out of the text, so a test cannot see it in `moves`.
    void panPlanar(float across, float, float forward) override { record("planar", across, forward); }
    void moveForward(float amount) override { record("forward", amount); }
    void zoom(float steps) override { record("zoom", steps); }
    void zoomToPoint(const irr::core::vector3df&, float steps, float minimum) override
    {
        record("zoomTo", steps, minimum);
    }
    void zoomToRay(const irr::core::line3df&, float steps) override { record("zoomRay", steps); }
    void yaw(float rate) override { record("yaw", rate); }
    void pitch(float rate) override { record("pitch", rate); }
    void roll(float rate) override { record("roll", rate); }
    float distance() const override { return 180.f; }
    float panScale() const override { return 1.f; }
    bool freeform() const override { return freeformMode; }
    irr::core::vector3df up() const override { return {0, 1, 0}; }
    graphicsObject* followed() const override { return following; }
    // Besides the text, the object is kept so that followed() answers as the code under test
    // expects; the text holds the radii alone.
    void follow(graphicsObject* object, float radii) override
    {
        following = object;
        record("follow", radii);
    }
    void stopFollowing() override
    {
        following = nullptr;
        record("stop");
    }
    void reaimAtTarget() override { record("reaim"); }
    float sidewaysRate() const override { return side; }
    float forwardRate() const override { return ahead; }
    // The rate setters write no text; tests read `side` and `ahead` instead.
    void setSidewaysRate(float rate) override { side = rate; }
    void setForwardRate(float rate) override { ahead = rate; }

    // Both numbers are written even when the move has fewer: yaw(1) gives "yaw 1 0" and
    // stopFollowing() gives "stop 0 0".
    void record(const char* what, float a = 0, float b = 0)
    {
        std::ostringstream line;
        line << what << ' ' << a << ' ' << b;
        moves.push_back(line.str());
    }
    // Each move ends in a semicolon, as in "yaw 1 0;stop 0 0;", and no moves give an empty string.
    std::string all() const
    {
        std::string text;
        for (const std::string& m : moves)
            text += m + ";";
        return text;
    }

    std::vector<std::string> moves;
    bool freeformMode = false;
    graphicsObject* following = nullptr;
    float side = 0, ahead = 0;
};


} // namespace qvtest
