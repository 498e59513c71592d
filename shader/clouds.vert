#version 120

// Cloud puffs: stream A (size with the corner's side as its sign, elevation,
// centre z), the texture coordinates (atlas u, facing angle with the corner's
// height as its sign, centre x, group height) and the colour (the puff's
// offset) meet as a camera-facing quad turned by the elevation.
//
// The light is worked out at the corners: the top-to-bottom shading runs
// straight along the puff's height, and the sun (80 km off) barely turns
// across a puff, so the pixels need only carry it across. The quad faces the
// camera, so its depth along the view axis is one value.
uniform float clouds_col;
uniform float black;
uniform vec3 sunpos;
uniform float dist_sun_cloud;
uniform float y_cloud_shadow;
uniform float top_cloud_light;
varying vec3 eye;
varying vec2 uv;
varying float size;
varying float top;       // the shading from above, before its floor
varying vec3 glow;       // the glow in front of the sun, times the puff's colour
varying float puffDepth;
varying float aloft;
varying vec2 across;     // the place in the puff's disc, -1..1 each way, in the eye's x and y
varying vec3 sunEye;     // towards the sun, in eye space
void main()
{
    vec3 centre = vec3(gl_MultiTexCoord0.z, gl_MultiTexCoord0.w, gl_Vertex.z) + gl_Color.rgb;
    vec2 corner = vec2(sign(gl_Vertex.x), sign(gl_MultiTexCoord0.y));
    float turn = gl_Vertex.y * 0.5;
    vec2 c = vec2(corner.x * cos(turn) - corner.y * sin(turn), corner.x * sin(turn) + corner.y * cos(turn));
    // The quad spans 0.6 x size each way: a puff is a cloud, not a sky. The
    // shading and the soft edges go by this extent.
    size = 0.6 * abs(gl_Vertex.x);
    vec4 e = gl_ModelViewMatrix * vec4(centre, 1.0);
    e.xy += c * size;
    across = c;
    vec3 world = centre + vec3(0.0, c.y * size, 0.0);
    eye = e.xyz;
    puffDepth = e.z;
    uv = vec2(gl_MultiTexCoord0.x, corner.y > 0.0 ? 1.0 : 0.0);
    float heightInPuff = corner.y * 0.5 + 0.5;
    // A puff is lit from the sun's side and from above, shaded underneath,
    // and glows where it stands in front of the sun.
    vec3 toSun = normalize(sunpos - world);
    sunEye = normalize(gl_NormalMatrix * toSun);
    float behind = max(dot(normalize(gl_ModelViewMatrixInverse[2].xyz) * -1.0, toSun), 0.0);
    float silver = pow(behind, 8.0) * (1.0 - dist_sun_cloud);
    top = mix(y_cloud_shadow, 1.0, heightInPuff) * top_cloud_light;
    glow = vec3(1.0, 0.95, 0.8) * silver * clouds_col * black;
    // Clouds belong in the sky: puffs whose middle sits low over the island
    // fade out (they stood as grey curtains on the coast).
    aloft = smoothstep(200.0, 700.0, centre.y);
    gl_Position = gl_ProjectionMatrix * e;
}
