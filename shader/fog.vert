#version 120

// Mist puffs: stream A (size with the corner's side as its sign, elevation,
// centre z, rotation in degrees), the texture coordinates (atlas u, facing
// angle with the corner's height as its sign, centre x, ground height) and
// the colour (position x, height offset, position z, distance to the eye).
// A puff is a low bank lying on the ground: a camera-facing quad as wide as
// twice its size and a third as high, its middle a little above the ground,
// with its picture turning slowly inside it.
varying vec3 eye;
varying vec2 uv;          // across the quad, 0..1, turned by the rotation
varying float atlasLeft;  // the left edge of the puff's column in the atlas
varying float heightInPuff;
varying float size;
varying vec3 view;  // world-space direction from the eye
// What a puff keeps across its quad, worked out at the corners: its share of
// the lowland (its ground is one height) and the glow in front of the sun,
// whose direction from a puff 80 km away barely turns across it.
varying float lowland;
varying float silver;
uniform vec3 sunpos;
uniform float dist_sun_cloud;
void main()
{
    size = abs(gl_Vertex.x);
    vec2 corner = vec2(sign(gl_Vertex.x), sign(gl_MultiTexCoord0.y));
    float ground = gl_MultiTexCoord0.w;
    vec3 centre = vec3(gl_Color.r, ground + gl_Color.g + size * 0.12, gl_Color.b);
    vec4 e = gl_ModelViewMatrix * vec4(centre, 1.0);
    e.xy += corner * vec2(size, size * 0.34);
    eye = e.xyz;
    view = mat3(gl_ModelViewMatrixInverse) * e.xyz;
    float turn = gl_Vertex.w * 0.017453292;
    uv = mat2(cos(turn), sin(turn), -sin(turn), cos(turn)) * (corner * 0.5) + 0.5;
    atlasLeft = corner.x > 0.0 ? gl_MultiTexCoord0.x - 0.25 : gl_MultiTexCoord0.x;
    heightInPuff = corner.y * 0.5 + 0.5;
    gl_Position = gl_ProjectionMatrix * e;
    // Valleys and lower slopes: none over the sea and the shore, none on the tops.
    lowland = smoothstep(10.0, 60.0, ground) * (1.0 - smoothstep(250.0, 500.0, ground));
    vec3 toSun = normalize(sunpos - (gl_ModelViewMatrixInverse * e).xyz);
    float behind = max(dot(normalize(gl_ModelViewMatrixInverse[2].xyz) * -1.0, toSun), 0.0);
    silver = pow(behind, 8.0) * (1.0 - dist_sun_cloud);
}
