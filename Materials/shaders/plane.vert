#version 120
// The disc and grid of a system: the texture co-ordinates run 0 to 1 across the disc.
varying vec2 along;

void main()
{
    along = gl_MultiTexCoord0.xy * 2.0 - 1.0;
    gl_Position = ftransform();
}
