#version 120

// Birds: the vertex carries the bird's position and heading, the colour its
// wing corner (span, lift, depth) which is turned by the heading.
varying vec2 uv;
varying float lift;
void main()
{
    float a = gl_Vertex.w;
    vec3 corner = gl_Color.rgb;
    vec3 turned = vec3(corner.x * cos(a) + corner.z * sin(a), corner.y, -corner.x * sin(a) + corner.z * cos(a));
    vec4 p = vec4(gl_Vertex.xyz + turned, 1.0);
    uv = gl_MultiTexCoord0.st;
    lift = corner.y;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
