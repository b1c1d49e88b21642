#version 120
// Lit by the first light, with a thin rim in the owner's colour that pulses red while the planet is attacked.
uniform sampler2D surface;
uniform vec3 owner;
uniform float attacked;
uniform float pulse;
varying vec3 normal;
varying vec3 toLight;

void main()
{
    vec3 n = normalize(normal);
    float lit = 0.35 + 0.65 * max(dot(n, normalize(toLight)), 0.0);
    vec3 colour = texture2D(surface, gl_TexCoord[0].xy).rgb * lit;
    float rim = smoothstep(0.8, 1.0, 1.0 - abs(n.z));
    float alarm = attacked * (0.5 + 0.5 * sin(pulse * 6.2831853));
    colour += rim * (owner * 0.35 + vec3(0.8, 0.0, 0.0) * alarm);
    gl_FragColor = vec4(min(colour, vec3(1.0)), 1.0);
}
