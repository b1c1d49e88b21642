#version 120
// The discs or grids of many systems in one draw. The four corners of a disc carry the same values:
//   colour: the plane colour (rgb);
//   normal: the fade, then the first two empires' arc colours;
//   first extra co-ordinates: the third and fourth arc colours, the first arc's ends;
//   second extra co-ordinates: the second, third and fourth arcs' ends.
// An arc colour is 0xRRGGBB as a whole number, already dimmed by the empire's hold; an arc's ends are whole steps of
// 1/4095 of a turn, start * 4096 + end. Whole numbers below 2^24 are exact in a float; they are unpacked here, per
// corner, so that nothing packed is interpolated.
varying vec2 along;
varying vec4 plane;   // colour, fade
varying vec3 ring1;
varying vec3 ring2;
varying vec3 ring3;
varying vec3 ring4;
varying vec4 arcFrom;
varying vec4 arcTo;

vec3 unpackColour(float c)
{
    float r = floor(c / 65536.0);
    float g = floor((c - r * 65536.0) / 256.0);
    return vec3(r, g, c - r * 65536.0 - g * 256.0) / 255.0;
}

vec2 unpackArc(float a)
{
    float from = floor(a / 4096.0);
    return vec2(from, a - from * 4096.0) * (6.2831853 / 4095.0);
}

void main()
{
    along = gl_MultiTexCoord0.xy * 2.0 - 1.0;
    plane = vec4(gl_Color.rgb, gl_Normal.x);
    ring1 = unpackColour(gl_Normal.y);
    ring2 = unpackColour(gl_Normal.z);
    ring3 = unpackColour(gl_MultiTexCoord1.x);
    ring4 = unpackColour(gl_MultiTexCoord1.y);
    vec2 a1 = unpackArc(gl_MultiTexCoord1.z);
    vec2 a2 = unpackArc(gl_MultiTexCoord2.x);
    vec2 a3 = unpackArc(gl_MultiTexCoord2.y);
    vec2 a4 = unpackArc(gl_MultiTexCoord2.z);
    arcFrom = vec4(a1.x, a2.x, a3.x, a4.x);
    arcTo = vec4(a1.y, a2.y, a3.y, a4.y);
    gl_Position = ftransform();
}
