#version 120

// Far trees into the depth and shadow passes: the sheets of the colour pass;
// sh turns them towards a cross so that a light from aside still sees them.
uniform vec3 cam;
uniform float sh;
varying vec2 uv;
varying float dist;
void main()
{
    float a = gl_Vertex.w + 180.0 + sh * 1.5707963;
    float t = gl_MultiTexCoord0.t;
    float size = t > 0.0 ? t - 1.0 : -t;
    float side = fract(gl_MultiTexCoord0.s * 4.0) > 0.5 ? 1.0 : -1.0;
    vec4 p = vec4(gl_Vertex.xyz + vec3(cos(a), 0.0, -sin(a)) * side * size * 1.3, 1.0);
    dist = distance(cam, p.xyz);
    uv = vec2(gl_MultiTexCoord0.s, t > 0.0 ? 1.0 : 0.0);
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
