#version 120
// A thin shell around a planet: nearly clear face-on, bright at the rim, dim on the night side.
uniform sampler2D haze;
varying vec3 normal;
varying vec3 toLight;

void main()
{
    vec3 n = normalize(normal);
    float rim = pow(1.0 - abs(n.z), 3.0);
    float day = clamp(dot(n, normalize(toLight)) * 0.8 + 0.4, 0.1, 1.0);
    vec3 tint = texture2D(haze, gl_TexCoord[0].xy).rgb;
    gl_FragColor = vec4(tint * rim * day * 9.0, 1.0); // the haze texture is stored dim
}
