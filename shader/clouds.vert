#version 120

// Cloud puffs: stream A (size with the corner's side as its sign, elevation,
// centre z), the texture coordinates (atlas u, facing angle with the corner's
// height as its sign, centre x, group height) and the colour (the puff's
// offset) meet as a camera-facing quad turned by the elevation.
varying vec3 world;
varying vec3 eye;
varying vec2 uv;
varying float heightInPuff;
varying float size;
varying float base;
void main()
{
    vec3 centre = vec3(gl_MultiTexCoord0.z, gl_MultiTexCoord0.w, gl_Vertex.z) + gl_Color.rgb;
    size = abs(gl_Vertex.x);
    vec2 corner = vec2(sign(gl_Vertex.x), sign(gl_MultiTexCoord0.y));
    float turn = gl_Vertex.y * 0.5;
    vec2 c = vec2(corner.x * cos(turn) - corner.y * sin(turn), corner.x * sin(turn) + corner.y * cos(turn));
    vec4 e = gl_ModelViewMatrix * vec4(centre, 1.0);
    e.xy += c * size;
    world = centre + vec3(0.0, c.y * size, 0.0);
    eye = e.xyz;
    uv = vec2(gl_MultiTexCoord0.x, corner.y > 0.0 ? 1.0 : 0.0);
    heightInPuff = corner.y * 0.5 + 0.5;
    base = centre.y;
    gl_Position = gl_ProjectionMatrix * e;
}
