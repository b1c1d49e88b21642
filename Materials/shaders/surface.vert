#version 120
// Spheres and bubbles: the normal and the way to the first light in eye space, the texture co-ordinates as given.
varying vec3 normal;
varying vec3 toLight;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    normal = normalize(gl_NormalMatrix * gl_Normal);
    toLight = gl_LightSource[0].position.xyz - eye.xyz * gl_LightSource[0].position.w;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
