#version 120
// A shield as bright as its strength: "Shields" value over its maximum, rippling; none at all without a maximum.
uniform sampler2D pattern;
uniform vec4 shields;
uniform float cycle;
varying vec3 normal;
varying vec3 toLight;

void main()
{
    float strength = shields.y > 0.0 ? clamp(shields.x / shields.y, 0.0, 1.0) : 0.0;
    vec2 uv = gl_TexCoord[0].xy + vec2(cycle, cycle * 0.5);
    float ripple = texture2D(pattern, uv).r;
    float edge = 1.0 - abs(normalize(normal).z);
    vec3 colour = vec3(0.3, 0.6, 1.0) * strength * (0.4 + 0.6 * ripple) * (0.3 + edge);
    gl_FragColor = vec4(colour, 1.0);
}
