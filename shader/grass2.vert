#version 120

// Near grass: three vertices per blade; a negative fourth value marks the tip,
// a negative x the left foot. The blade's foot is moved by pos; the tip sways
// with the vegetation clock and the wind strength.
uniform float wind;
uniform float windstrength;
uniform vec2 winds;
uniform vec2 pos;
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
    bool tip = gl_Vertex.w < 0.0;
    bool left = gl_Vertex.x < 0.0;
    vec3 base = vec3(abs(gl_Vertex.x) + pos.x, gl_Vertex.y, (left ? -gl_Vertex.z : gl_Vertex.z) + pos.y);
    vec4 e = gl_ModelViewMatrix * vec4(base, 1.0);
    if (tip) {
        float phase = wind + base.x * 0.7 + base.z * 0.5;
        vec3 lean = vec3(sin(phase) + winds.x * 50.0, 0.0, cos(phase * 0.8) + winds.y * 50.0) * windstrength * 40.0;
        e += gl_ModelViewMatrix * vec4(lean.x, 0.9, lean.z, 0.0);
    } else {
        e.x += left ? -0.35 : 0.35;
    }
    world = base;
    uv = vec2(abs(gl_Vertex.w), tip ? 0.0 : 1.0);
    shade = tip ? 1.0 : 0.55;
    shadowCoords(e);
    gl_Position = gl_ProjectionMatrix * e;
}
