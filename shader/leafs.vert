#version 120

// Falling leaves: the vertex carries the corner offset, the spin angle and z;
// the texture coordinates the atlas u, the tumble angle with the corner's
// height as its sign, x and y.
varying vec2 uv;
varying float tumble;
void main()
{
    vec3 centre = vec3(gl_MultiTexCoord0.z, gl_MultiTexCoord0.w, gl_Vertex.w);
    float spin = gl_Vertex.z;
    float b = gl_MultiTexCoord0.y;
    vec2 c = gl_Vertex.xy;
    vec2 r = vec2(c.x * cos(spin) - c.y * sin(spin), c.x * sin(spin) + c.y * cos(spin));
    vec3 offset = vec3(r.x, r.y * cos(b), r.y * sin(b));
    uv = vec2(gl_MultiTexCoord0.x, b > 0.0 ? 1.0 : 0.0);
    tumble = abs(cos(b));
    gl_Position = gl_ModelViewProjectionMatrix * vec4(centre + offset, 1.0);
}
