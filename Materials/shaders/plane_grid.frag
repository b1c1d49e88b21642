#version 120
// Grid lines every tenth of the disc, added over the scene; gone beyond the disc's edge.
uniform vec3 plane_color;
uniform float system_visible;
uniform float system_dist;
varying vec2 along;

void main()
{
    if (length(along) > 1.0)
        discard;
    vec2 cell = abs(fract(along * 5.0) - 0.5);
    float line = 1.0 - smoothstep(0.0, 0.04, 0.5 - max(cell.x, cell.y));
    float fade = clamp(system_visible, 0.0, 1.0) * (1.0 - clamp(system_dist, 0.0, 1.0));
    gl_FragColor = vec4(plane_color * line * 0.3 * fade, 1.0);
}
