#version 120
// The surface texture drifting over itself, in the star's own (emissive) colour.
uniform sampler2D surface;
uniform float cycle;
uniform float seed;
varying vec3 normal;
varying vec3 toLight;

void main()
{
    float t = fract(cycle + seed) * 6.2831853;
    vec2 uv = gl_TexCoord[0].xy;
    vec4 a = texture2D(surface, uv + vec2(t * 0.01, 0.0));
    vec4 b = texture2D(surface, uv * 1.3 - vec2(0.0, sin(t) * 0.02));
    vec3 glow = gl_FrontMaterial.emission.rgb;
    gl_FragColor = vec4(min(mix(a.rgb, b.rgb, 0.5) * glow * 1.1, vec3(1.0)), 1.0);
}
