#version 120
// The plane colour inside the disc; each empire's arc at the rim in the empire's own colour, dimmer for a weak hold
// (a strength of 12 or more is full colour, the weakest keeps 0.35 of it, as the arcs' lengths do).
uniform vec3 plane_color;
uniform float system_visible;
uniform float system_dist;
uniform float empire1_strength;
uniform float empire2_strength;
uniform float empire3_strength;
uniform float empire4_strength;
uniform float empire1_startrad;
uniform float empire2_startrad;
uniform float empire3_startrad;
uniform float empire4_startrad;
uniform float empire1_endrad;
uniform float empire2_endrad;
uniform float empire3_endrad;
uniform float empire4_endrad;
uniform vec3 empire1_color;
uniform vec3 empire2_color;
uniform vec3 empire3_color;
uniform vec3 empire4_color;
varying vec2 along;

float hold(float strength)
{
    return strength > 0.0 ? clamp(strength / 12.0, 0.35, 1.0) : 0.0;
}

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
    vec3 ring = empire1_color * hold(empire1_strength) * inArc(angle, empire1_startrad, empire1_endrad)
              + empire2_color * hold(empire2_strength) * inArc(angle, empire2_startrad, empire2_endrad)
              + empire3_color * hold(empire3_strength) * inArc(angle, empire3_startrad, empire3_endrad)
              + empire4_color * hold(empire4_strength) * inArc(angle, empire4_startrad, empire4_endrad);
    float fade = clamp(system_visible, 0.0, 1.0) * (1.0 - clamp(system_dist, 0.0, 1.0) * 0.5);
    vec3 colour = plane_color * (1.0 - r) * 0.35 + ring * rim;
    gl_FragColor = vec4(colour, (0.25 * (1.0 - r) + rim * 0.8) * fade);
}
