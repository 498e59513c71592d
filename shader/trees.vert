#version 120

// Far trees as upright sheets: the vertex carries the tree's foot or top and
// the packed angle towards the eye (minus 180); the second texture
// coordinate carries the size (scale + 1 at the foot, -scale at the top) and
// the atlas column's edge tells the left from the right corner. The sheets
// are rebuilt only when the camera rests for a frame, so each turns to this
// frame's camera itself and keeps the packed angle for a camera right above.
uniform vec3 cam;
varying vec3 world;
varying vec3 eye;
varying vec2 uv;

void main()
{
    vec2 toEye = cam.xz - gl_Vertex.xz;
    float a = dot(toEye, toEye) > 1e-4 ? atan(toEye.x, toEye.y) : gl_Vertex.w + 180.0;
    float t = gl_MultiTexCoord0.t;
    float size = t > 0.0 ? t - 1.0 : -t;
    float side = fract(gl_MultiTexCoord0.s * 4.0) > 0.5 ? 1.0 : -1.0;
    vec3 across = vec3(cos(a), 0.0, -sin(a));
    vec4 p = vec4(gl_Vertex.xyz + across * side * size * 1.3, 1.0);
    world = p.xyz;
    eye = (gl_ModelViewMatrix * p).xyz;
    uv = vec2(gl_MultiTexCoord0.s, t > 0.0 ? 1.0 : 0.0);
    
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
