#version 120
// The plane disc of many systems in one draw: as the single disc's program, with each system's values from its
// corners (the arc colours come dimmed by their holds).
varying vec2 along;
varying vec4 plane;
varying vec3 ring1;
varying vec3 ring2;
varying vec3 ring3;
varying vec3 ring4;
varying vec4 arcFrom;
varying vec4 arcTo;

float inArc(float angle, float from, float to)
{
    return (to > from) ? step(from, angle) * step(angle, to) : max(step(from, angle), step(angle, to));
}

void main()
{
    float r = length(along);
    if (r > 1.0)
        discard;
    float angle = atan(along.y, along.x);
    if (angle < 0.0)
        angle += 6.2831853;
    float rim = smoothstep(0.85, 0.97, r) * (1.0 - smoothstep(0.97, 1.0, r));
    vec3 ring = ring1 * inArc(angle, arcFrom.x, arcTo.x) + ring2 * inArc(angle, arcFrom.y, arcTo.y)
              + ring3 * inArc(angle, arcFrom.z, arcTo.z) + ring4 * inArc(angle, arcFrom.w, arcTo.w);
    vec3 colour = plane.rgb * (1.0 - r) * 0.35 + ring * rim;
    gl_FragColor = vec4(colour, (0.25 * (1.0 - r) + rim * 0.8) * plane.a);
}
