// The orbit camera's record in save files.
#include "app/save_sections.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "render/internal/shell_render.h"
#include "render/orbit_camera.h"

#include <cmath>

#include <irrlicht/irrlicht.h>

namespace {

constexpr int32_t versionWithCameraRecord = 17; // older files name the followed object's UID instead

bool sane(float value) { return std::isfinite(value) && std::fabs(value) < 1e30f; }
float sanitised(float value) { return sane(value) ? value : 0.f; }
bool isFiniteAndNear(const irr::core::vector3df& v) { return sane(v.X) && sane(v.Y) && sane(v.Z); }

// The target is kept; offset and position only for the record's shape: this camera derives them from its angles.
class CameraSection : public SaveSection {
public:
    void write(SaveFileWriter& out) const override
    {
        const OrbitCamera& c = orbitCamera;
        writeVector(c.node ? c.node->getTarget() : c.anchor + c.destination, out);
        for (int i = 0; i < 2; ++i)
            writeVector({}, out);
        for (float value : {c.pitch, c.yaw, c.distance, c.orientation.X, c.orientation.Y, c.orientation.Z,
                            c.orientation.W})
            out.write(value);
        out.write(uint8_t(c.quaternionMode ? 1 : 0));
        out.write(uint32_t(0)); // the followed object: the camera follows none after a load
    }

    void read(SaveFileReader& in) override
    {
        if (in.version() < versionWithCameraRecord) {
            in.read<int32_t>();
            return;
        }
        OrbitCamera& c = orbitCamera;
        // A loaded game looks where the saved one did; the followed object is not kept.
        const irr::core::vector3df target = readVector(in);
        c.destination = isFiniteAndNear(target) ? target : irr::core::vector3df();
        c.anchor = irr::core::vector3df();
        for (int i = 0; i < 2; ++i)
            readVector(in);
        for (float* value : {&c.pitch, &c.yaw, &c.distance, &c.orientation.X, &c.orientation.Y, &c.orientation.Z,
                             &c.orientation.W})
            *value = sanitised(in.read<float>());
        c.quaternionMode = in.read<uint8_t>() != 0;
        in.read<uint32_t>();
    }
};

CameraSection cameraSection;

} // namespace

void installCameraSaveSection() { installSaveSection(SaveSectionKind::camera, cameraSection); }
