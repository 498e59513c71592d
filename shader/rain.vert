#version 120

// Rain sheets: tall quads near the eye; the texture repeats 64 x 32 times.
uniform float posy;
uniform float ymodyf;
varying vec2 uv;
varying vec3 eye;
void main()
{
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    eye = e.xyz;
    // Streaks fall with the phase; the higher the eye, the longer they look.
    uv = vec2(gl_MultiTexCoord0.s, gl_MultiTexCoord0.t * posy * 10.0 + ymodyf * 4.0);
    gl_Position = gl_ProjectionMatrix * e;
}
