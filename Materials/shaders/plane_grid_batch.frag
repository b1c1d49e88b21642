#version 120
// The grid of many systems in one draw: as the single grid's program, with each system's colour and fade from its
// corners.
varying vec2 along;
varying vec4 plane;

void main()
{
    if (length(along) > 1.0)
        discard;
    vec2 cell = abs(fract(along * 5.0) - 0.5);
    float line = 1.0 - smoothstep(0.0, 0.04, 0.5 - max(cell.x, cell.y));
    gl_FragColor = vec4(plane.rgb * line * 0.3 * plane.a, 1.0);
}
