// The orbit camera's section of save files: its wanted view, its modes and the UID of what it follows, as raw
// little-endian 4-byte values (104 bytes; 88 before the angles were saved).
#include "app/save_sections.h"
#include "foundation/save_file.h"
#include "render/internal/shell_render.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

#include <cmath>

#include <irrlicht/irrlicht.h>

namespace {

constexpr int32_t versionWithCameraRecord = 17; // older files hold only the followed object's UID
constexpr int32_t versionWithCameraAngles = 52; // angle mode's yaw and pitch (before: the standard tilt on load)

using irr::core::quaternion;
using irr::core::vector3df;

void writeVector(SaveFileWriter& out, const vector3df& v)
{
    out.write(v.X);
    out.write(v.Y);
    out.write(v.Z);
}

void writeQuaternion(SaveFileWriter& out, const quaternion& q)
{
    for (float value : {q.X, q.Y, q.Z, q.W})
        out.write(value);
}

// A damaged file must not aim the camera at NaN or at the far end of float range.
vector3df readVector(SaveFileReader& in)
{
    vector3df v;
    v.X = in.read<float>();
    v.Y = in.read<float>();
    v.Z = in.read<float>();
    if (std::isnan(v.X) || std::isnan(v.Y) || std::isnan(v.Z) || !(double(v.getLength()) <= 1e30))
        return {};
    return v;
}

quaternion readQuaternion(SaveFileReader& in)
{
    quaternion q;
    q.X = in.read<float>();
    q.Y = in.read<float>();
    q.Z = in.read<float>();
    q.W = in.read<float>();
    const double axis = std::sqrt(double(q.X) * q.X + double(q.Y) * q.Y + double(q.Z) * q.Z);
    if (std::isnan(q.X) || std::isnan(q.W) || !(axis <= 1e30))
        return quaternion();
    return q;
}

float readAmount(SaveFileReader& in, float repaired)
{
    const float value = in.read<float>();
    return std::isnan(value) || value > 1e30f ? repaired : value;
}

float readAngle(SaveFileReader& in)
{
    const float value = in.read<float>();
    return std::isfinite(value) ? value : 0.f;
}

// The object the file names, when it still exists with graphics: far, so the distance suits its size.
void followSaved(OrbitCamera& camera, unsigned uid)
{
    generic_object* object = uid ? findObjectByID(uid) : nullptr;
    if (object && object->getGraphics())
        cameraFollowObject(camera, sceneGraphics(object->getGraphics()), true);
    else
        cameraStopFollowing(camera);
}

class CameraSection : public SaveSection {
public:
    void write(SaveFileWriter& out) const override
    {
        const OrbitCamera& c = renderState.orbitCamera;
        writeVector(out, c.anchor);
        writeVector(out, c.offset);
        writeVector(out, c.destination);
        writeQuaternion(out, c.currentOrientation);
        writeQuaternion(out, c.targetOrientation);
        for (float angle : {c.currentYaw, c.currentPitch, c.targetYaw, c.targetPitch})
            out.write(angle);
        out.write(c.positionMode);
        out.write(c.targetMode);
        out.write(c.distance);
        out.write(c.shake);
        const generic_object* followed = c.followed ? c.followed->getObject() : nullptr;
        out.write(uint32_t(followed ? followed->getUID() : 0));
    }

    // Each group is repaired as it is read; a short read throws {4, "Unexpected EOF"} and leaves what was read.
    void read(SaveFileReader& in) override
    {
        OrbitCamera& c = renderState.orbitCamera;
        if (in.version() < versionWithCameraRecord) {
            followSaved(c, unsigned(in.read<int32_t>()));
            return;
        }
        c.anchor = readVector(in);
        c.offset = readVector(in);
        c.destination = readVector(in);
        c.currentOrientation = readQuaternion(in);
        c.targetOrientation = readQuaternion(in);
        if (in.version() < versionWithCameraAngles) {
            cameraSetTopDown(c, 40.f);
        } else {
            // Not finite would poison every later frame's placement: such an angle reads as 0.
            for (float* angle : {&c.currentYaw, &c.currentPitch, &c.targetYaw, &c.targetPitch})
                *angle = readAngle(in);
        }
        c.positionMode = in.read<int32_t>();
        c.targetMode = in.read<int32_t>();
        c.distance = readAmount(in, 1000.f);
        c.shake = readAmount(in, 0.f);
        followSaved(c, in.read<uint32_t>());
    }
};

CameraSection cameraSection;

} // namespace

void installCameraSaveSection() { installSaveSection(SaveSectionKind::camera, cameraSection); }
