#version 120

// Far grass: three vertices per blade; a positive height marks the tip
// (height + 1), a negative one the foot, whose x sign tells left from right.
// The tips lean with the wind scroll.
uniform vec2 winds;
varying vec3 world;
varying vec2 uv;
varying float shade;

varying vec4 sc0, sc1, sc2, sc3;
// Shadow coordinates of the four cascades from the eye-space position.
void shadowCoords(vec4 eye)
{
    sc0 = gl_TextureMatrix[2] * eye;
    sc1 = gl_TextureMatrix[3] * eye;
    sc2 = gl_TextureMatrix[4] * eye;
    sc3 = gl_TextureMatrix[5] * eye;
}

void main()
{
    vec3 base = vec3(abs(gl_Vertex.x), abs(gl_Vertex.y), gl_Vertex.z);
    bool tip = gl_Vertex.y > 0.0;
    if (tip)
        base.y -= 1.0;
    vec4 eyeBase = gl_ModelViewMatrix * vec4(base, 1.0);
    vec4 e = eyeBase;
    if (tip) {
        vec4 lean = gl_ModelViewMatrix * vec4(sin(winds.x * 300.0 + base.x) * 0.3, 1.2, cos(winds.y * 300.0 + base.z) * 0.3, 0.0);
        e += lean;
    } else {
        e.x += gl_Vertex.x < 0.0 ? -0.5 : 0.5;
    }
    world = base;
    uv = vec2(gl_Vertex.w, tip ? 0.0 : 1.0);
    shade = tip ? 1.0 : 0.6;
    shadowCoords(e);
    gl_Position = gl_ProjectionMatrix * e;
}
