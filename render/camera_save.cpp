// The orbit camera's record in save files.
#include "app/save_sections.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "render/internal/shell_render.h"
#include "render/orbit_camera.h"

#include <cmath>

namespace {

constexpr int32_t versionWithCameraRecord = 17; // older files name the followed object's UID instead

bool sane(float value) { return std::isfinite(value) && std::fabs(value) < 1e30f; }
float sanitised(float value) { return sane(value) ? value : 0.f; }

// Target, offset and position are kept for the record's shape; this camera derives them from its angles.
class CameraSection : public SaveSection {
public:
    void write(SaveFileWriter& out) const override
    {
        for (int i = 0; i < 3; ++i)
            writeVector({}, out);
        const OrbitCamera& c = orbitCamera;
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
        for (int i = 0; i < 3; ++i)
            readVector(in);
        OrbitCamera& c = orbitCamera;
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
